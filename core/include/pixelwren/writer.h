// SPDX-License-Identifier: MIT
/* Pixelwren core: writers of BMP, PCX, PNG, GIF, FLI and FLC. Create one for a format,
 * give it its output and options, add the picture (or the frames of an animation), and
 * finish. To a path, nothing is written until pw_writer_finish succeeds: the file is
 * made beside the target and renamed over it when whole, so that a failed or cancelled
 * write leaves no file and any earlier one as it was. */
#ifndef PIXELWREN_WRITER_H
#define PIXELWREN_WRITER_H

#include "image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pw_writer pw_writer;

/* How an animation is written. */
typedef struct pw_write_options {
    uint32_t loops;        /* GIF: times to play, 0 for ever */
    int round_colors;      /* FLI: a colour that 6 bits cannot hold becomes the nearest */
} pw_write_options;

PW_API pw_result pw_writer_create(pw_writer** writer, pw_format format);
/* Frees the writer; one never finished writes nothing. Null is allowed. */
PW_API void pw_writer_free(pw_writer* writer);
PW_API pw_result pw_writer_set_options(pw_writer* writer, const pw_write_options* options);
/* The threads a GIF's frames are coded on, before the first frame: 0 (the default) one
 * a core online, 1 the calling thread alone. The bytes are the same on any number. The
 * other formats are written on the calling thread. */
PW_API pw_result pw_writer_set_threads(pw_writer* writer, unsigned threads);
/* How hard a PNG writer works for a small file: 0 (the default) in about the time of
 * one plain compression, 1 trying stronger compression for a smaller file, in several
 * times that. The picture written is the same either way; other formats take it and
 * write as they always do. Before the first frame; PW_ERROR_ARGUMENT for other values. */
PW_API pw_result pw_writer_set_effort(pw_writer* writer, int effort);
/* Told of each frame written (done of frames added) while pw_writer_finish runs. */
PW_API pw_result pw_writer_set_progress(pw_writer* writer, pw_progress_fn progress, void* user);

/* The output: a path (written safely), memory (read with pw_writer_memory after
 * finishing), or a write callback. One output a writer, before the first frame. */
PW_API pw_result pw_writer_set_path(pw_writer* writer, const char* path);
PW_API pw_result pw_writer_set_memory(pw_writer* writer);
PW_API pw_result pw_writer_set_callback(pw_writer* writer, pw_write_fn write, void* user);

/* Adds a picture: the one picture of BMP, PCX and PNG, or the next frame of GIF, FLI
 * and FLC, shown for delay_ms. The image is copied; it stays the caller's. Indexed
 * images are written with their own indices and palette; RGB images as true colour
 * where the format holds it (BMP, PCX and PNG), else PW_ERROR_COLORS. */
PW_API pw_result pw_writer_add(pw_writer* writer, const pw_image* image, uint32_t delay_ms);
/* Writes out what was added. After it the writer takes no more frames. */
/* The frame added last shown again for delay_ms, as an animation's frame that changes
 * nothing (FLI and FLC: an empty frame, with no comparison of the pictures); other
 * formats refuse with PW_ERROR_STATE. */
PW_API pw_result pw_writer_repeat(pw_writer* writer, uint32_t delay_ms);
PW_API pw_result pw_writer_finish(pw_writer* writer);
/* The bytes a finished memory writer made, owned by the writer. */
PW_API pw_result pw_writer_memory(const pw_writer* writer, const void** data, size_t* size);
/* The reason for the writer's last failure in words, or "". */
PW_API const char* pw_writer_error(const pw_writer* writer);

#ifdef __cplusplus
}
#endif

#endif
