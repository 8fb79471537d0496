// SPDX-License-Identifier: MIT
/* flic_to_gif IN.FLC OUT.gif: an FLI or FLC animation (or any file the core reads) written
 * as an animated GIF that plays for ever at the frames' own speed, true-colour frames
 * fitted into a palette first. Shows how far it got on stderr, through the progress
 * callbacks of the reader (frames decoded) and of the writer (frames written).
 * Exit status: 0 done, 1 IN could not be read or OUT written, 2 usage. */
#include <stdio.h>

#include <pixelwren/pixelwren.h>

static int failed(const char* file, pw_result result, const char* reason) {
    fprintf(stderr, "\nflic_to_gif: %s: %s (%s)\n", file, reason[0] ? reason : pw_strerror(result),
            pw_strerror(result));
    return 1;
}

/* The user pointer is the word for the work being done. Returning other than 0 would stop
 * it: the call under way then fails with PW_ERROR_CANCELLED and nothing is written. */
static int show_progress(void* user, uint64_t done, uint64_t total) {
    fprintf(stderr, "\rflic_to_gif: %s frame %llu of %llu", (const char*)user, (unsigned long long)done,
            (unsigned long long)total);
    return 0;
}

/* Adds every frame of reader to writer, fitting RGB frames into 256 colours. */
static int add_frames(const char* in, const char* out, pw_reader* reader, pw_writer* writer) {
    pw_image* frame = NULL; /* made by the first call, filled again by the others */
    pw_image* fitted = NULL;
    int status = 0;
    for (;;) {
        uint32_t delay = 0;
        pw_result result = pw_reader_next(reader, &frame, &delay);
        if (result == PW_END) break;
        if (result != PW_OK) {
            status = failed(in, result, pw_reader_error(reader));
            break;
        }
        if (pw_image_kind(frame) == PW_PIXELS_RGB) {
            result = pw_quantize(frame, NULL, &fitted);
            if (result != PW_OK) {
                status = failed(in, result, "");
                break;
            }
        }
        result = pw_writer_add(writer, fitted ? fitted : frame, delay);
        if (result != PW_OK) {
            status = failed(out, result, pw_writer_error(writer));
            break;
        }
    }
    pw_image_free(fitted);
    pw_image_free(frame);
    return status;
}

static int convert(const char* in, const char* out, pw_reader* reader, pw_writer* writer) {
    pw_write_options options = {0, 0}; /* loops: 0, for ever */
    pw_info info;
    pw_result result = pw_reader_set_path(reader, in);
    int status;
    if (result == PW_OK) result = pw_reader_set_progress(reader, show_progress, "read");
    if (result == PW_OK) result = pw_reader_info(reader, &info);
    if (result != PW_OK) return failed(in, result, pw_reader_error(reader));
    result = pw_writer_set_options(writer, &options);
    if (result == PW_OK) result = pw_writer_set_progress(writer, show_progress, "wrote");
    if (result == PW_OK) result = pw_writer_set_path(writer, out);
    if (result != PW_OK) return failed(out, result, pw_writer_error(writer));
    status = add_frames(in, out, reader, writer);
    if (status != 0) return status;
    result = pw_writer_finish(writer);
    if (result != PW_OK) return failed(out, result, pw_writer_error(writer));
    fprintf(stderr, "\n");
    printf("%s: %u frames of %ux%u\n", out, (unsigned)info.frames, (unsigned)info.width, (unsigned)info.height);
    return 0;
}

int main(int argc, char** argv) {
    pw_reader* reader = NULL;
    pw_writer* writer = NULL;
    pw_result result;
    int status;
    if (argc != 3) {
        fputs("usage: flic_to_gif IN.FLC OUT.gif\n", stderr);
        return 2;
    }
    result = pw_reader_create(&reader);
    if (result == PW_OK) result = pw_writer_create(&writer, PW_FORMAT_GIF);
    status = result == PW_OK ? convert(argv[1], argv[2], reader, writer) : failed(argv[1], result, "");
    pw_writer_free(writer); /* one never finished leaves nothing at OUT */
    pw_reader_free(reader);
    return status;
}
