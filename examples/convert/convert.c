// SPDX-License-Identifier: MIT
/* convert IN OUT: any picture or animation the core reads, written in the format that
 * OUT's extension names; a true-colour picture into GIF or a flic is fitted first. */
#include <stdio.h>
#include <string.h>

#include <pixelwren/pixelwren.h>

// The object's own reason is printed when it has one, else the result's name stands in for it. The
// return value is 1 so that callers can use it directly as the exit status.
static int fail(const char* name, pw_result result, const char* reason) {
    fprintf(stderr, "%s: %s (%s)\n", name, reason[0] ? reason : pw_strerror(result), pw_strerror(result));
    return 1;
}

int main(int argc, char** argv) {
    pw_reader* reader = NULL;
    pw_writer* writer = NULL;
    pw_info info;
    pw_result result;
    const char* dot;
    pw_format format;
    int status = 0;

    if (argc != 3) {
        fprintf(stderr, "usage: convert IN OUT\n");
        return 2;
    }
    // The last dot counts and stays in the string: clip.old.gif gives ".gif". A name without a dot
    // gives the empty string.
    dot = strrchr(argv[2], '.');
    format = pw_format_from_extension(dot ? dot : "");
    if (format == PW_FORMAT_UNKNOWN) return fail(argv[2], PW_ERROR_ARGUMENT, "no format of that name");

    if (pw_reader_create(&reader) != PW_OK || pw_writer_create(&writer, format) != PW_OK) return 1;
    result = pw_reader_set_path(reader, argv[1]);
    if (result == PW_OK) result = pw_reader_info(reader, &info);
    if (result != PW_OK) {
        status = fail(argv[1], result, pw_reader_error(reader));
        goto done;
    }
    result = pw_writer_set_path(writer, argv[2]);
    if (result != PW_OK) {
        status = fail(argv[2], result, pw_writer_error(writer));
        goto done;
    }
    for (;;) {
        // Both pointers start at NULL in each pass, so the reader makes a new image every time and
        // a fitted one never carries over to the next frame.
        pw_image* frame = NULL;
        pw_image* fitted = NULL;
        uint32_t delay = 0;
        result = pw_reader_next(reader, &frame, &delay);
        if (result == PW_END) break;
        if (result != PW_OK) {
            pw_image_free(frame);
            status = fail(argv[1], result, pw_reader_error(reader));
            goto done;
        }
        // This test and the still-format one below rely on the order of the pw_format values, so a
        // format added to that enum must keep it.
        if (pw_image_kind(frame) == PW_PIXELS_RGB && (format == PW_FORMAT_GIF || format >= PW_FORMAT_FLI))
            pw_quantize(frame, NULL, &fitted);
        result = pw_writer_add(writer, fitted ? fitted : frame, delay);
        // Both images are freed before result is checked, so the error path has none left to
        // release.
        pw_image_free(fitted);
        pw_image_free(frame);
        if (result != PW_OK) {
            status = fail(argv[2], result, pw_writer_error(writer));
            goto done;
        }
        if (format <= PW_FORMAT_PNG) break; /* a still format holds the first frame */
    }
    // Only the breaks lead here; a failure jumps past it, leaving the writer unfinished.
    result = pw_writer_finish(writer);
    if (result != PW_OK) status = fail(argv[2], result, pw_writer_error(writer));
done:
    pw_writer_free(writer); /* unfinished: nothing is left at OUT */
    pw_reader_free(reader);
    return status;
}
