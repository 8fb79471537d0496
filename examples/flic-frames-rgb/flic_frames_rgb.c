// SPDX-License-Identifier: MIT
/* flic_frames_rgb IN.FLC [LAST.ppm]: decodes every frame of a flic (or any animation the
 * core reads) into one RGB buffer that the program allocates itself and lends to the core
 * through pw_image_wrap, so that no pixel memory is made per frame. Prints a line for
 * each frame with its delay and a checksum of its pixels, then "IN: N frames of WxH";
 * writes the last frame as a binary PPM file when LAST is given.
 * Exit status: 0 done, 1 IN could not be read or LAST written, 2 usage. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <pixelwren/pixelwren.h>

static int failed(const char* file, pw_result result, const char* reason) {
    fprintf(stderr, "flic_frames_rgb: %s: %s (%s)\n", file, reason[0] ? reason : pw_strerror(result),
            pw_strerror(result));
    return 1;
}

/* FNV-1a over the visible bytes of each row: the padding at the end of a row is the
 * program's own and never written by the core. */
static uint32_t checksum(const uint8_t* rows, size_t stride, uint32_t width, uint32_t height) {
    uint32_t hash = 2166136261u;
    uint32_t x, y;
    for (y = 0; y < height; ++y)
        for (x = 0; x < 3 * width; ++x) hash = (hash ^ rows[y * stride + x]) * 16777619u;
    return hash;
}

static int write_ppm(const char* path, const uint8_t* rows, size_t stride, uint32_t width, uint32_t height) {
    FILE* file = fopen(path, "wb");
    uint32_t y;
    int ok = file != NULL;
    if (ok) ok = fprintf(file, "P6\n%u %u\n255\n", (unsigned)width, (unsigned)height) > 0;
    for (y = 0; ok && y < height; ++y) ok = fwrite(rows + y * stride, 3, width, file) == width;
    if (file && fclose(file) != 0) ok = 0;
    if (!ok) {
        remove(path);
        return failed(path, PW_ERROR_WRITE, "cannot be written");
    }
    return 0;
}

/* Every frame of reader into frame; the count of frames decoded goes to *count. */
static int decode_frames(const char* in, pw_reader* reader, pw_image* frame, uint32_t* count) {
    for (;;) {
        uint32_t delay = 0;
        const pw_result result = pw_reader_next(reader, &frame, &delay);
        if (result == PW_END) return 0;
        if (result != PW_OK) return failed(in, result, pw_reader_error(reader));
        ++*count;
        printf("frame %u: %u ms, checksum %08x\n", (unsigned)*count, (unsigned)delay,
               (unsigned)checksum(pw_image_const_pixels(frame), pw_image_stride(frame), pw_image_width(frame),
                                  pw_image_height(frame)));
    }
}

static int play(const char* in, const char* last, pw_reader* reader) {
    pw_info info;
    pw_image* frame = NULL;
    uint8_t* pixels;
    size_t stride;
    uint32_t count = 0;
    int status;
    pw_result result = pw_reader_info(reader, &info);
    if (result != PW_OK) return failed(in, result, pw_reader_error(reader));
    /* Rows of whole 32-bit words, as many drawing interfaces want them. */
    stride = ((size_t)info.width * 3 + 3) & ~(size_t)3;
    pixels = malloc(stride * info.height);
    if (!pixels) return failed(in, PW_ERROR_MEMORY, "no memory for its frames");
    /* The reader fills an RGB image with each frame's colours whatever the file holds. */
    result = pw_image_wrap(&frame, PW_PIXELS_RGB, info.width, info.height, pixels, stride);
    if (result != PW_OK) {
        free(pixels);
        return failed(in, result, "");
    }
    status = decode_frames(in, reader, frame, &count);
    if (status == 0) {
        printf("%s: %u frames of %ux%u\n", in, (unsigned)count, (unsigned)info.width, (unsigned)info.height);
        if (last && count > 0) status = write_ppm(last, pixels, stride, info.width, info.height);
    }
    pw_image_free(frame); /* the wrapped memory stays the program's */
    free(pixels);
    return status;
}

int main(int argc, char** argv) {
    pw_reader* reader = NULL;
    pw_result result;
    int status;
    if (argc != 2 && argc != 3) {
        fputs("usage: flic_frames_rgb IN.FLC [LAST.ppm]\n", stderr);
        return 2;
    }
    result = pw_reader_create(&reader);
    if (result != PW_OK) return failed(argv[1], result, "");
    result = pw_reader_set_path(reader, argv[1]);
    status = result == PW_OK ? play(argv[1], argc == 3 ? argv[2] : NULL, reader)
                             : failed(argv[1], result, pw_reader_error(reader));
    pw_reader_free(reader);
    return status;
}
