// SPDX-License-Identifier: MIT
/* Pixelwren core: readers. A reader takes one file of any format the core knows (told
 * by its content), gives the header's facts before any pixel, then the picture, or an
 * animation frame by frame. Create it, set limits if need be, give it its input, then
 * call pw_reader_info and pw_reader_next. One reader is for one thread at a time; any
 * number of readers may work on their own threads at once. */
#ifndef PIXELWREN_READER_H
#define PIXELWREN_READER_H

#include "image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pw_reader pw_reader;

/* What a file's header says. */
typedef struct pw_info {
    pw_format format;
    uint32_t width, height;
    uint32_t bits_per_pixel; /* as stored: 1, 2, 4, 8, 16, 24, 32 or 48 (PNG 16-bit RGB), ...; a flic: 8, 15, 16 or 24 */
    pw_pixels pixels;        /* what pw_reader_next gives when the image is left to it */
    uint32_t colors;         /* palette entries the file holds; 0 for true colour */
    uint32_t frames;         /* 1 for a still picture */
    uint32_t delay_ms;       /* an animation's speed from its header (GIF: the first frame's); 0 */
    uint32_t speed;          /* that speed exactly, as the header counts it: speed / ticks_per_second s */
    uint32_t ticks_per_second; /* 70 for FLI, 1000 for FLC, 100 for GIF; 0 for a still */
} pw_info;

PW_API pw_result pw_reader_create(pw_reader** reader);
/* Frees the reader and closes a path it opened; null is allowed. */
PW_API void pw_reader_free(pw_reader* reader);
/* Sets the limits; call before pw_reader_info (fields of 0 keep the defaults). */
PW_API pw_result pw_reader_set_limits(pw_reader* reader, const pw_limits* limits);
/* Told of each frame decoded (done of frames) or each row band of a still. */
PW_API pw_result pw_reader_set_progress(pw_reader* reader, pw_progress_fn progress, void* user);

/* The input: a path, size bytes at data (not copied: they must stay until the reader is
 * freed), or callbacks (copied; user is given to them). One input a reader. */
PW_API pw_result pw_reader_set_path(pw_reader* reader, const char* path);
PW_API pw_result pw_reader_set_memory(pw_reader* reader, const void* data, size_t size);
PW_API pw_result pw_reader_set_callbacks(pw_reader* reader, const pw_read_callbacks* callbacks, void* user);

/* Reads and checks the header (once; later calls give the same facts). */
PW_API pw_result pw_reader_info(pw_reader* reader, pw_info* info);
/* The delays of the file's first count frames (count at most pw_info.frames), as
 * pw_reader_next will give them, told before any frame is decoded: a GIF's from each
 * frame's own control block, a flic's and a still's the header's. */
PW_API pw_result pw_reader_delays(pw_reader* reader, uint32_t* delays_ms, uint32_t count);
/* Decodes the next frame (a still picture is one frame) into *image: when *image is null
 * a new image of the kind pw_info names is made, which the caller then owns; else the
 * image given is filled, which must have the file's width and height (indexed, with the
 * frame's palette; or RGB, the frame's colours). delay_ms (may be null) gets the frame's
 * delay. PW_END when no frame is left. On PW_ERROR_TRUNCATED, PW_ERROR_CORRUPT and
 * PW_ERROR_CANCELLED the image (a new one too, then the caller's) holds what was
 * decoded: a partial picture. */
PW_API pw_result pw_reader_next(pw_reader* reader, pw_image** image, uint32_t* delay_ms);
/* Back to the first frame; the input must be memory, a path, or callbacks with seek. */
PW_API pw_result pw_reader_rewind(pw_reader* reader);
/* The reason for the reader's last failure in words ("BMP: RLE8 data ends inside a run
 * at row 12"), or "" when nothing failed. Valid until the next call on the reader. */
PW_API const char* pw_reader_error(const pw_reader* reader);

#ifdef __cplusplus
}
#endif

#endif
