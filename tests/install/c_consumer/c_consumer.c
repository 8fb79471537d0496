// SPDX-License-Identifier: MIT
/* c_consumer VERSION DIR: a C99 program on the installed core alone, as a user writes one.
 * It goes through the whole interface: version, result and format names, images of its
 * own and wrapped memory, the quantizer, and for BMP, PCX and PNG an indexed and an RGB
 * picture written to memory, to a callback and to a path, each read back from memory,
 * callbacks and the path and compared pixel for pixel with what was written.
 * Prints a line for each check group; a codec that is not in the library yet (its writer
 * cannot be made, or the reader does not know the bytes) is named on a line "pending: ...".
 * Exit status: 0 every check passed, 1 a check failed, 2 usage. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pixelwren/pixelwren.h>

// Each check function works alone and reports through CHECK, which counts failures and lets the
// run go on, so one run shows more than the first fault. main makes one indexed and one RGB
// picture and hands them to round_trip for each still format. There write_three_ways fills an
// outputs struct, and three readers then take the same picture from memory, callbacks and path
// through read_back. Each comparison ends in color_at, so pictures of different pixel kinds can be
// compared by colour. The writer that holds the memory output and the callback's bytes must
// outlive the readers.
#define WIDTH 13u /* odd: rows need padding in BMP and PCX */
#define HEIGHT 7u

// Counts failed checks, not faulty pictures: same_colors adds two for one picture with wrong
// pixels, the first pixel and the total. main turns it into the exit status.
static int failures = 0;

static void check(int ok, int line, const char* what, ...) {
    va_list args;
    if (ok) return;
    ++failures;
    fprintf(stderr, "c_consumer.c:%d: ", line);
    va_start(args, what);
    vfprintf(stderr, what, args);
    va_end(args);
    fputc('\n', stderr);
}
// Comparing with 0 first gives check an int whatever the type of the condition, and __LINE__ is
// that of the caller. The message's arguments are evaluated even when the check passes, so they
// must be valid in both cases.
#define CHECK(ok, ...) check((ok) != 0, __LINE__, __VA_ARGS__)

// The four colours must stay distinct: the indexed picture relies on them to show a wrong index as
// a wrong colour.
static const pw_color kColors[4] = {{200, 16, 16}, {16, 200, 16}, {16, 16, 200}, {240, 240, 40}};

/* --- bytes in memory, as a callback writes them and a callback reads them -------------- */

typedef struct bytes {
    // Grown by append with realloc and released by round_trip with free.
    unsigned char* data;
    // at <= size <= capacity holds throughout, and all zeros with null data is a valid empty
    // start. append moves only size, so bytes just written are read from the beginning without a
    // seek.
    size_t size, capacity, at;
} bytes;

static int append(void* user, const void* data, size_t size) {
    bytes* b = (bytes*)user;
    // Capacity doubles until the new bytes fit: with 200 bytes held in 256, adding 900 needs 1100,
    // so it goes 512, 1024, 2048.
    if (b->size + size > b->capacity) {
        size_t capacity = b->capacity ? b->capacity : 256;
        unsigned char* grown;
        while (capacity < b->size + size) capacity *= 2;
        grown = (unsigned char*)realloc(b->data, capacity);
        // A failed realloc leaves the old block alive and b->data still points to it, so the bytes
        // so far can still be freed. This is why the result goes into grown first.
        if (!grown) return -1;
        b->data = grown;
        b->capacity = capacity;
    }
    memcpy(b->data + b->size, data, size);
    b->size += size;
    return 0;
}

// Gives fewer bytes than asked near the end, and 0 once at has reached size.
static int64_t read_bytes(void* user, void* buffer, size_t size) {
    bytes* b = (bytes*)user;
    // Cannot wrap below zero, because seek_bytes refuses offsets past size and reads stop there.
    size_t left = b->size - b->at;
    if (size > left) size = left;
    memcpy(buffer, b->data + b->at, size);
    b->at += size;
    return (int64_t)size;
}

static int seek_bytes(void* user, uint64_t offset) {
    bytes* b = (bytes*)user;
    // Compared in 64 bits before the cast, so a large offset is not cut down to a valid one where
    // size_t is narrower. An offset equal to size is allowed; the next read then gives 0.
    if (offset > b->size) return -1;
    b->at = (size_t)offset;
    return 0;
}

static int count_calls(void* user, uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
    // user is the calls counter in write_through, which expects more than zero after a successful
    // write.
    ++*(int*)user;
    return 0;
}

/* --- pictures -------------------------------------------------------------------------- */

static pw_image* indexed_picture(void) {
    pw_image* image = NULL;
    uint32_t x, y;
    if (pw_image_create(&image, PW_PIXELS_INDEXED, WIDTH, HEIGHT) != PW_OK) return NULL;
    pw_image_set_palette(image, kColors, 4);
    // Each row starts two colours further on, so neighbouring rows differ and a row shifted by one
    // pixel shows. Pixel (5,3) gets (5 + 6) % 4 = 3, the last colour. Rows are found through the
    // stride, which may be larger than WIDTH.
    for (y = 0; y < HEIGHT; ++y)
        for (x = 0; x < WIDTH; ++x) pw_image_pixels(image)[y * pw_image_stride(image) + x] = (uint8_t)((x + 2 * y) % 4);
    return image;
}

static pw_image* rgb_picture(void) {
    pw_image* image = NULL;
    uint32_t x, y;
    if (pw_image_create(&image, PW_PIXELS_RGB, WIDTH, HEIGHT) != PW_OK) return NULL;
    for (y = 0; y < HEIGHT; ++y)
        for (x = 0; x < WIDTH; ++x) {
            uint8_t* p = pw_image_pixels(image) + y * pw_image_stride(image) + 3 * x;
            // None of the three values wraps in a byte at this size: red reaches 12 * 19 = 228,
            // green 6 * 36 = 216, and blue falls to 255 - 72 = 183. A larger WIDTH or HEIGHT could
            // change that.
            p[0] = (uint8_t)(x * 19);
            p[1] = (uint8_t)(y * 36);
            p[2] = (uint8_t)(255 - x * y);
        }
    return image;
}

/* The colour of pixel (x, y), whichever kind the image is. */
static pw_color color_at(const pw_image* image, uint32_t x, uint32_t y) {
    const uint8_t* row = pw_image_const_pixels(image) + y * pw_image_stride(image);
    pw_color c = {0, 0, 0};
    if (pw_image_kind(image) == PW_PIXELS_RGB) {
        c.red = row[3 * x];
        c.green = row[3 * x + 1];
        c.blue = row[3 * x + 2];
    } else {
        uint32_t count = 0;
        const pw_color* palette = pw_image_palette(image, &count);
        if (row[x] < count) c = palette[row[x]];
        else c.red = c.green = c.blue = 1; /* an index past the palette never matches below */
    }
    return c;
}

/* Counts the pixels whose colours differ; reports the first. */
static int same_colors(const char* what, const pw_image* want, const pw_image* got) {
    uint32_t x, y, differing = 0;
    // Sizes come first because the loops run over want's size and would read outside a smaller
    // got.
    if (pw_image_width(got) != pw_image_width(want) || pw_image_height(got) != pw_image_height(want)) {
        CHECK(0, "%s: %ux%u, written %ux%u", what, (unsigned)pw_image_width(got), (unsigned)pw_image_height(got),
              (unsigned)pw_image_width(want), (unsigned)pw_image_height(want));
        return 0;
    }
    for (y = 0; y < pw_image_height(want); ++y)
        for (x = 0; x < pw_image_width(want); ++x) {
            pw_color a = color_at(want, x, y), b = color_at(got, x, y);
            if (a.red == b.red && a.green == b.green && a.blue == b.blue) continue;
            // Only the first differing pixel is printed, so a wholly wrong picture does not fill
            // the output; the rest are just counted.
            if (differing++ == 0)
                CHECK(0, "%s: pixel (%u,%u) is %u,%u,%u, written %u,%u,%u", what, (unsigned)x, (unsigned)y, b.red,
                      b.green, b.blue, a.red, a.green, a.blue);
        }
    CHECK(differing == 0, "%s: %u pixels differ", what, (unsigned)differing);
    return differing == 0;
}

/* --- the parts of the interface that need no codec ------------------------------------- */

static void check_names(const char* version) {
    char expected[32];
    int r, f, other;
    // The number packs two decimal digits each for minor and patch: 10203 gives 1, then 102 % 100
    // = 2, then 3.
    sprintf(expected, "%u.%u.%u", (unsigned)(pw_version() / 10000), (unsigned)(pw_version() / 100 % 100),
            (unsigned)(pw_version() % 100));
    CHECK(strcmp(expected, version) == 0, "pw_version() says %s, the build %s", expected, version);
    CHECK(pw_version() == PW_VERSION_MAJOR * 10000u + PW_VERSION_MINOR * 100u + PW_VERSION_PATCH,
          "pw_version() is %u, the header's macros another", (unsigned)pw_version());
    // Walks the results as consecutive integers from PW_ERROR_SIZE to PW_END. Each name is
    // compared only with those before it, which covers each pair once.
    for (r = PW_ERROR_SIZE; r <= PW_END; ++r) {
        CHECK(pw_strerror((pw_result)r) != NULL && pw_strerror((pw_result)r)[0] != '\0', "result %d has no name", r);
        for (other = PW_ERROR_SIZE; other < r; ++other)
            CHECK(strcmp(pw_strerror((pw_result)r), pw_strerror((pw_result)other)) != 0,
                  "results %d and %d share the name \"%s\"", r, other, pw_strerror((pw_result)r));
    }
    for (f = PW_FORMAT_BMP; f <= PW_FORMAT_FLC; ++f) {
        char dotted[16];
        size_t i;
        sprintf(dotted, ".%s", pw_format_name((pw_format)f));
        // Starts after the dot and works only for names of lower-case letters. With the dot and
        // the capitals, this asks the lookup to ignore both.
        for (i = 1; dotted[i]; ++i) dotted[i] = (char)(dotted[i] - 'a' + 'A');
        CHECK((int)pw_format_from_extension(pw_format_name((pw_format)f)) == f, "format %d: its name gives another", f);
        CHECK((int)pw_format_from_extension(dotted) == f, "format %d: \"%s\" gives another", f, dotted);
    }
    CHECK(pw_format_from_extension("txt") == PW_FORMAT_UNKNOWN, "\"txt\" names a format");
    CHECK(strcmp(pw_format_name(PW_FORMAT_UNKNOWN), "unknown") == 0, "PW_FORMAT_UNKNOWN is not \"unknown\"");
    printf("names: version %s, %d results, 6 formats\n", version, PW_END - PW_ERROR_SIZE + 1);
}

static void check_images(void) {
    /* Rows of 40 bytes where 39 would do, with a byte beyond them that the core must not touch. */
    static uint8_t lent[40 * HEIGHT + 1];
    pw_image* wrapped = NULL;
    pw_image* image = indexed_picture();
    uint32_t count = 0;
    const pw_color* palette;
    CHECK(image != NULL, "pw_image_create failed for %ux%u", WIDTH, HEIGHT);
    if (!image) return;
    CHECK(pw_image_kind(image) == PW_PIXELS_INDEXED && pw_image_width(image) == WIDTH &&
              pw_image_height(image) == HEIGHT && pw_image_stride(image) >= WIDTH,
          "the indexed image is kind %d, %ux%u, stride %u", (int)pw_image_kind(image), (unsigned)pw_image_width(image),
          (unsigned)pw_image_height(image), (unsigned)pw_image_stride(image));
    palette = pw_image_palette(image, &count);
    // The order matters: the count is tested before memcmp reads four entries, and a null palette
    // stops it too. The palette is read before the image is freed.
    CHECK(count == 4 && palette && memcmp(palette, kColors, sizeof kColors) == 0, "the palette reads back as %u colours",
          (unsigned)count);
    pw_image_free(image);

    // A guard at index 280, just past the 7 rows of 40 bytes. The memset below fills exactly those
    // 280 bytes, padding included.
    lent[sizeof lent - 1] = 0xA5;
    CHECK(pw_image_wrap(&wrapped, PW_PIXELS_RGB, WIDTH, HEIGHT, lent, 40) == PW_OK, "pw_image_wrap failed");
    if (wrapped) {
        CHECK(pw_image_pixels(wrapped) == lent && pw_image_stride(wrapped) == 40, "the wrapped image moved or restrided");
        memset(pw_image_pixels(wrapped), 7, 40 * HEIGHT);
    }
    pw_image_free(wrapped);
    // Read after the wrapper is freed, since freeing it must leave the caller's memory alone.
    CHECK(lent[0] == 7 && lent[sizeof lent - 1] == 0xA5, "the lent memory was freed or overrun");
    // Cleared so that the next two checks can tell that a refused call hands out no image.
    wrapped = NULL;
    // The stride here is 38, one byte less than the 39 that 13 RGB pixels take.
    CHECK(pw_image_wrap(&wrapped, PW_PIXELS_RGB, WIDTH, HEIGHT, lent, 3 * WIDTH - 1) == PW_ERROR_ARGUMENT && !wrapped,
          "a stride shorter than a row is taken");
    CHECK(pw_image_create(&wrapped, PW_PIXELS_INDEXED, 0, HEIGHT) == PW_ERROR_ARGUMENT && !wrapped,
          "an image of width 0 is made");
    pw_image_free(NULL);
    printf("images: own, wrapped and refused\n");
}

/* Four colours in RGB fit a palette exactly. */
static void check_quantize(void) {
    pw_image* indexed = indexed_picture();
    pw_image* rgb = NULL;
    pw_image* fitted = NULL;
    pw_quantize_options options = {16, 0};
    uint32_t x, y;
    if (!indexed || pw_image_create(&rgb, PW_PIXELS_RGB, WIDTH, HEIGHT) != PW_OK) {
        CHECK(0, "the pictures for the quantizer cannot be made");
        // rgb was not made on this path. indexed may be null, which pw_image_free must accept, as
        // check_images tries.
        pw_image_free(indexed);
        return;
    }
    for (y = 0; y < HEIGHT; ++y)
        for (x = 0; x < WIDTH; ++x) {
            // Copies colours instead of indices, so the quantizer has to find the four colours
            // again from RGB alone.
            pw_color c = color_at(indexed, x, y);
            uint8_t* p = pw_image_pixels(rgb) + y * pw_image_stride(rgb) + 3 * x;
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
        }
    CHECK(pw_quantize(rgb, &options, &fitted) == PW_OK && fitted, "pw_quantize failed");
    if (fitted) {
        CHECK(pw_image_kind(fitted) == PW_PIXELS_INDEXED, "pw_quantize gave no indexed image");
        same_colors("quantize: 4 colours into 16", rgb, fitted);
    }
    options.colors = 1;
    CHECK(pw_quantize(rgb, &options, &fitted) == PW_ERROR_ARGUMENT, "pw_quantize took 1 colour");
    pw_image_free(fitted);
    pw_image_free(rgb);
    pw_image_free(indexed);
    printf("quantize: exact for 4 colours\n");
}

static void check_errors(void) {
    // The text has 30 characters, so the reader gets two zero bytes after it.
    static const unsigned char junk[32] = "this is no picture of any kind";
    pw_reader* reader = NULL;
    pw_image* image = NULL;
    pw_info info;
    CHECK(pw_reader_create(&reader) == PW_OK, "pw_reader_create failed");
    if (!reader) return;
    // Must come before any input is set. The same reader is then given input, so the early call
    // must not spoil it.
    CHECK(pw_reader_info(reader, &info) == PW_ERROR_STATE, "a reader without input reads a header");
    CHECK(pw_reader_set_memory(reader, junk, sizeof junk) == PW_OK, "pw_reader_set_memory failed");
    CHECK(pw_reader_info(reader, &info) == PW_ERROR_FORMAT, "text is taken for a picture");
    CHECK(pw_reader_error(reader)[0] != '\0', "the refusal gives no reason");
    // Asking for a frame after the header was refused must repeat the refusal and leave image
    // null.
    CHECK(pw_reader_next(reader, &image, NULL) == PW_ERROR_FORMAT && !image, "text gives a frame");
    pw_reader_free(reader);
    pw_reader_free(NULL);
    pw_writer_free(NULL);
    CHECK(pw_writer_create(NULL, PW_FORMAT_PNG) == PW_ERROR_ARGUMENT, "a writer is made into null");
    printf("errors: no input, not a picture\n");
}

/* --- round trips ----------------------------------------------------------------------- */

/* Reads back from the reader's input, set already, and compares with what was written.
 * Gives 0 when the reader does not know the format yet. */
static int read_back(const char* what, pw_reader* reader, pw_format format, const pw_image* written) {
    pw_info info;
    pw_image* image = NULL;
    uint32_t delay = 99;
    pw_result result = pw_reader_info(reader, &info);
    // Returns before the check below, so an unknown format is not counted as a failure. Other
    // errors are counted and give 1, which lets round_trip try the next reader.
    if (result == PW_ERROR_FORMAT) return 0;
    CHECK(result == PW_OK, "%s: pw_reader_info: %s (%s)", what, pw_strerror(result), pw_reader_error(reader));
    if (result != PW_OK) return 1;
    CHECK(info.format == format && info.width == WIDTH && info.height == HEIGHT && info.frames == 1,
          "%s: the header says %s %ux%u, %u frames", what, pw_format_name(info.format), (unsigned)info.width,
          (unsigned)info.height, (unsigned)info.frames);
    result = pw_reader_next(reader, &image, &delay);
    CHECK(result == PW_OK && image, "%s: pw_reader_next: %s (%s)", what, pw_strerror(result), pw_reader_error(reader));
    if (image) {
        // Held to the header's kind, not the written picture's: a reader may give back another
        // kind as long as the colours agree.
        CHECK(pw_image_kind(image) == info.pixels, "%s: a frame of another kind than the header's", what);
        same_colors(what, written, image);
    }
    CHECK(pw_reader_next(reader, &image, NULL) == PW_END, "%s: a second frame in a still picture", what);
    pw_image_free(image);
    return 1;
}

/* Writes picture through writer's output, set already, with a progress callback. */
static int write_through(const char* what, pw_writer* writer, const pw_image* picture) {
    int calls = 0;
    pw_result result = pw_writer_set_progress(writer, count_calls, &calls);
    // Each step runs only if the one before succeeded, so result keeps the first failure for the
    // message.
    if (result == PW_OK) result = pw_writer_add(writer, picture, 0);
    if (result == PW_OK) result = pw_writer_finish(writer);
    CHECK(result == PW_OK, "%s: writing: %s (%s)", what, pw_strerror(result), pw_writer_error(writer));
    CHECK(result != PW_OK || calls > 0, "%s: the progress callback was never called", what);
    return result == PW_OK;
}

typedef struct outputs {
    // Comes from the memory writer and is not freed here; round_trip keeps that writer until its
    // readers are gone. Only called.data is freed by this program.
    const void* memory;
    size_t memory_size;
    bytes called;
} outputs;

/* The picture written to memory, to a callback and to path. Gives 0 when the format
 * has no writer yet, -1 when a write failed, 1 when every output holds the same bytes. */
static int write_three_ways(const char* what, pw_format format, const pw_image* picture, const char* path,
                            pw_writer** memory_writer, outputs* out) {
    pw_writer* writer = NULL;
    pw_writer* to_path = NULL;
    int ok;
    // Any failure to create this writer counts as a missing codec. From here on failures are
    // counted and the result is -1.
    if (pw_writer_create(memory_writer, format) != PW_OK) return 0;
    ok = pw_writer_set_memory(*memory_writer) == PW_OK && write_through(what, *memory_writer, picture) &&
         pw_writer_memory(*memory_writer, &out->memory, &out->memory_size) == PW_OK;
    CHECK(ok, "%s: no bytes in memory", what);
    /* Only after the bytes are taken: a refused call leaves its failure on the writer. */
    CHECK(pw_writer_add(*memory_writer, picture, 0) == PW_ERROR_STATE, "%s: a finished writer takes a frame", what);
    // ok carries forward, so after a failure the later outputs are skipped and their writers stay
    // null.
    ok = ok && pw_writer_create(&writer, format) == PW_OK && pw_writer_set_callback(writer, append, &out->called) == PW_OK &&
         write_through(what, writer, picture);
    // Sizes are compared first, so memcmp stays inside both blocks.
    CHECK(!ok || (out->called.size == out->memory_size && memcmp(out->called.data, out->memory, out->memory_size) == 0),
          "%s: the callback got %u bytes, memory %u, or others", what, (unsigned)out->called.size,
          (unsigned)out->memory_size);
    ok = ok && pw_writer_create(&to_path, format) == PW_OK && pw_writer_set_path(to_path, path) == PW_OK &&
         write_through(what, to_path, picture);
    // The path writer is gone before round_trip reads the file. The memory writer stays with the
    // caller, which still needs its bytes.
    pw_writer_free(to_path);
    pw_writer_free(writer);
    return ok ? 1 : -1;
}

static void round_trip(pw_format format, const pw_image* picture, const char* kind, const char* dir) {
    char what[64], path[4096];
    pw_writer* writer = NULL;
    pw_reader* readers[3] = {NULL, NULL, NULL};
    outputs out = {NULL, 0, {NULL, 0, 0, 0}};
    pw_read_callbacks callbacks = {read_bytes, seek_bytes};
    int written, known = 1, i;
    sprintf(what, "%s %s", pw_format_name(format), kind);
    // Cutting the directory at 4000 characters leaves 96 bytes of path for the slash, the file
    // name and the final zero.
    sprintf(path, "%.4000s/%s-%s.%s", dir, kind, "picture", pw_format_name(format));
    written = write_three_ways(what, format, picture, path, &writer, &out);
    if (written == 0) {
        printf("pending: %s: the library has no %s writer yet\n", what, pw_format_name(format));
    } else if (written > 0) {
        for (i = 0; i < 3; ++i) CHECK(pw_reader_create(&readers[i]) == PW_OK, "pw_reader_create failed");
        if (readers[0] && readers[1] && readers[2]) {
            CHECK(pw_reader_set_memory(readers[0], out.memory, out.memory_size) == PW_OK, "%s: set_memory", what);
            CHECK(pw_reader_set_callbacks(readers[1], &callbacks, &out.called) == PW_OK, "%s: set_callbacks", what);
            CHECK(pw_reader_set_path(readers[2], path) == PW_OK, "%s: set_path %s", what, path);
            // Stops at the first reader that does not know the format, as the other two would get
            // the same bytes.
            for (i = 0; i < 3 && known; ++i) known = read_back(what, readers[i], format, picture);
            if (!known) printf("pending: %s: written, but the library has no %s reader yet\n", what, pw_format_name(format));
            else printf("%s: %u bytes, read back the same from memory, callbacks and path\n", what,
                        (unsigned)out.memory_size);
        }
        // Readers go first, because two of them read from the writer's memory and from out.called,
        // released just below. Readers that were not made are null, which check_errors tries as
        // well.
        for (i = 0; i < 3; ++i) pw_reader_free(readers[i]);
    }
    pw_writer_free(writer);
    free(out.called.data);
}

int main(int argc, char** argv) {
    pw_image* indexed;
    pw_image* rgb;
    int f;
    if (argc != 3) {
        fputs("usage: c_consumer VERSION DIR\n", stderr);
        return 2;
    }
    check_names(argv[1]);
    check_images();
    check_quantize();
    check_errors();
    indexed = indexed_picture();
    rgb = rgb_picture();
    CHECK(indexed && rgb, "the pictures to write cannot be made");
    if (indexed && rgb) {
        static const pw_format stills[3] = {PW_FORMAT_BMP, PW_FORMAT_PCX, PW_FORMAT_PNG};
        for (f = 0; f < 3; ++f) {
            round_trip(stills[f], indexed, "indexed", argv[2]);
            round_trip(stills[f], rgb, "rgb", argv[2]);
        }
    }
    pw_image_free(indexed);
    pw_image_free(rgb);
    if (failures) fprintf(stderr, "c_consumer: %d checks failed\n", failures);
    // Not the count itself: systems that keep only eight bits of the status would show 256
    // failures as 0. Pending codecs do not count, so they alone still give 0.
    return failures ? 1 : 0;
}
