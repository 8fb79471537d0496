// SPDX-License-Identifier: MIT
/* pcx_to_png IN OUT.png: the picture in IN (a PCX file, or any other file the core reads,
 * told by its content; an animation's first frame) written as a PNG file, with its own
 * palette or in true colour as IN has it. Prints "IN: WxH FORMAT".
 * Exit status: 0 done, 1 IN could not be read or OUT written, 2 usage. */
#include <stdio.h>

#include <pixelwren/pixelwren.h>

static int failed(const char* file, pw_result result, const char* reason) {
    /* The object's reason names the format and the place; the result's name is the rest. */
    fprintf(stderr, "pcx_to_png: %s: %s (%s)\n", file, reason[0] ? reason : pw_strerror(result),
            pw_strerror(result));
    return 1;
}

/* Reads the first picture of in into *image, the caller's to free. */
static int read_picture(const char* in, pw_image** image, pw_info* info) {
    pw_reader* reader = NULL;
    pw_result result = pw_reader_create(&reader);
    int status = 0;
    if (result != PW_OK) return failed(in, result, "");
    result = pw_reader_set_path(reader, in);
    if (result == PW_OK) result = pw_reader_info(reader, info);
    if (result == PW_OK) result = pw_reader_next(reader, image, NULL);
    if (result != PW_OK) {
        /* A truncated or damaged file may leave a partial picture: not written here. */
        status = failed(in, result, pw_reader_error(reader));
        pw_image_free(*image);
        *image = NULL;
    }
    pw_reader_free(reader);
    return status;
}

/* Writes image to out as PNG; nothing is left at out when it fails. */
static int write_png(const pw_image* image, const char* out) {
    pw_writer* writer = NULL;
    pw_result result = pw_writer_create(&writer, PW_FORMAT_PNG);
    int status = 0;
    if (result != PW_OK) return failed(out, result, "");
    result = pw_writer_set_path(writer, out);
    if (result == PW_OK) result = pw_writer_add(writer, image, 0);
    if (result == PW_OK) result = pw_writer_finish(writer);
    if (result != PW_OK) status = failed(out, result, pw_writer_error(writer));
    pw_writer_free(writer);
    return status;
}

int main(int argc, char** argv) {
    pw_image* image = NULL;
    pw_info info;
    int status;
    if (argc != 3) {
        fputs("usage: pcx_to_png IN OUT.png\n", stderr);
        return 2;
    }
    status = read_picture(argv[1], &image, &info);
    if (status == 0) {
        printf("%s: %ux%u %s\n", argv[1], (unsigned)info.width, (unsigned)info.height, pw_format_name(info.format));
        status = write_png(image, argv[2]);
    }
    pw_image_free(image);
    return status;
}
