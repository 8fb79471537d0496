// SPDX-License-Identifier: MIT
/* Pixelwren core: what every part of the interface shares. Results, formats, colours,
 * limits and progress. Every name carries the pw_ prefix (PW_ for constants and macros);
 * nothing here keeps state between calls, and nothing is printed. */
#ifndef PIXELWREN_COMMON_H
#define PIXELWREN_COMMON_H

#include <stddef.h>
#include <stdint.h>

#if defined(PW_BUILDING_CORE) && defined(__GNUC__)
#define PW_API __attribute__((visibility("default")))
#else
#define PW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define PW_VERSION_MAJOR 1
#define PW_VERSION_MINOR 0
#define PW_VERSION_PATCH 0

/* Every call gives one of these. PW_OK and PW_END are not failures: PW_END says that a
 * reader has no frame left. Each failure has its own value; pw_strerror names it and the
 * object's own error text (pw_reader_error, pw_writer_error) says what went wrong. */
typedef enum pw_result {
    PW_OK = 0,
    PW_END = 1,
    PW_ERROR_ARGUMENT = -1,    /* a null object, a size of 0, an option out of range */
    PW_ERROR_MEMORY = -2,      /* memory could not be had */
    PW_ERROR_OPEN = -3,        /* the path cannot be opened or created */
    PW_ERROR_READ = -4,        /* reading failed (the system or the read callback) */
    PW_ERROR_WRITE = -5,       /* writing failed (the system or the write callback) */
    PW_ERROR_FORMAT = -6,      /* not a file of a format the core knows */
    PW_ERROR_TRUNCATED = -7,   /* the data ends before the picture or frame does */
    PW_ERROR_CORRUPT = -8,     /* the data breaks its format's rules */
    PW_ERROR_UNSUPPORTED = -9, /* a valid file of a kind the core does not decode */
    PW_ERROR_LIMIT = -10,      /* larger than a limit set on the reader */
    PW_ERROR_CANCELLED = -11,  /* the progress callback asked to stop */
    PW_ERROR_STATE = -12,      /* a call out of order: no header read, a writer finished */
    PW_ERROR_COLORS = -13,     /* the picture's colours do not fit the output format */
    PW_ERROR_SIZE = -14        /* a size the format cannot store, or images that differ */
} pw_result;

/* The name of a result in words ("the data ends early"); never null. */
PW_API const char* pw_strerror(pw_result result);
/* The core's version as MAJOR * 10000 + MINOR * 100 + PATCH. */
PW_API uint32_t pw_version(void);

typedef enum pw_format {
    PW_FORMAT_UNKNOWN = 0,
    PW_FORMAT_BMP = 1,
    PW_FORMAT_PCX = 2,
    PW_FORMAT_PNG = 3,
    PW_FORMAT_GIF = 4,
    PW_FORMAT_FLI = 5, /* 320x200 flics: 6-bit colours, speed in 1/70 s */
    PW_FORMAT_FLC = 6  /* any size: 8-bit colours, speed in milliseconds */
} pw_format;

/* The lower-case name of a format ("bmp"), or "unknown". */
PW_API const char* pw_format_name(pw_format format);
/* The format whose usual file extension this is (any case, with or without the dot:
 * "png", ".PCX", "flc"), or PW_FORMAT_UNKNOWN. */
PW_API pw_format pw_format_from_extension(const char* extension);

/* How pw_format_detect tells a format from a file's first bytes. */
typedef enum pw_detect_rule {
    /* As pw_reader_open does: each format's signature, a PCX by its first four fields. */
    PW_DETECT_READER = 0,
    /* As the kit's programs do: a flic or a PCX file only with its whole 128-byte header,
     * a PCX by its first byte alone (the kit reads PCX versions the reader refuses). */
    PW_DETECT_WHOLE_HEADER = 1
} pw_detect_rule;

/* The format of the file whose first size bytes these are, by the rule given, or
 * PW_FORMAT_UNKNOWN (also for null bytes or an unknown rule). Give the whole file or at
 * least its first 128 bytes. */
PW_API pw_format pw_format_detect(const void* bytes, size_t size, pw_detect_rule rule);

typedef struct pw_color {
    uint8_t red, green, blue;
} pw_color;

/* Limits a reader holds to. A field of 0 takes the default that PW_DEFAULT_ names. */
typedef struct pw_limits {
    uint32_t max_width;
    uint32_t max_height;
    uint64_t max_pixels;  /* width x height of one picture */
    uint32_t max_frames;
    uint64_t max_memory;  /* the bytes a reader may allocate for its pictures */
} pw_limits;

#define PW_DEFAULT_MAX_WIDTH 65535u
#define PW_DEFAULT_MAX_HEIGHT 65535u
#define PW_DEFAULT_MAX_PIXELS (256u * 1024u * 1024u)
#define PW_DEFAULT_MAX_FRAMES 65535u
#define PW_DEFAULT_MAX_MEMORY (1024ull * 1024u * 1024u)

/* Told of work done (done of total steps: frames for animations, rows for pictures).
 * A return other than 0 cancels the work, which then fails with PW_ERROR_CANCELLED. */
typedef int (*pw_progress_fn)(void* user, uint64_t done, uint64_t total);

/* Read callbacks. read copies up to size bytes into buffer and gives how many it
 * copied: 0 at the end of the data, -1 on failure. seek (may be null: then a reader
 * cannot rewind) goes to an absolute offset from the start: 0 on success, -1 on failure. */
typedef struct pw_read_callbacks {
    int64_t (*read)(void* user, void* buffer, size_t size);
    int (*seek)(void* user, uint64_t offset);
} pw_read_callbacks;

/* Write callback: takes all size bytes, giving 0, or -1 on failure. */
typedef int (*pw_write_fn)(void* user, const void* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif
