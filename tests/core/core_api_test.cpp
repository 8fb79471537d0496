// SPDX-License-Identifier: MIT
// The core's C interface apart from any one format: results in words, images, and the
// refusals of readers and writers used out of order or given what is not there.
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "core_helpers.h"

using namespace coretest;

namespace {

TEST(CoreResults, EveryResultHasWordsOfItsOwn) {
    std::set<std::string> texts;
    // The walk takes the codes to be consecutive, with PW_ERROR_SIZE the lowest and PW_END the
    // highest; a result added outside that span would go unchecked.
    for (int code = PW_ERROR_SIZE; code <= PW_END; ++code) {
        const char* text = pw_strerror(static_cast<pw_result>(code));
        ASSERT_NE(text, nullptr);
        // insert reports false in second when the set already holds the text, so two results
        // sharing the same words fail here and the message names the later one.
        EXPECT_TRUE(texts.insert(text).second) << "result " << code << " repeats \"" << text << "\"";
    }
    // A code outside the enumeration still gets words and not a null pointer, so a caller may
    // print whatever it was handed.
    EXPECT_STREQ(pw_strerror(static_cast<pw_result>(-999)), "an unknown result");
}

TEST(CoreFormats, AreToldByTheirExtensionInAnyCase) {
    // The leading dot is optional and case does not matter. An empty or null extension is an
    // ordinary question with the answer PW_FORMAT_UNKNOWN.
    const struct {
        const char* extension;
        pw_format format;
    } cases[] = {{"bmp", PW_FORMAT_BMP}, {".PCX", PW_FORMAT_PCX}, {"Png", PW_FORMAT_PNG}, {".gif", PW_FORMAT_GIF},
                 {"fli", PW_FORMAT_FLI}, {"FLC", PW_FORMAT_FLC},   {"jpg", PW_FORMAT_UNKNOWN}, {"", PW_FORMAT_UNKNOWN},
                 {nullptr, PW_FORMAT_UNKNOWN}};
    for (const auto& c : cases) {
        EXPECT_EQ(pw_format_from_extension(c.extension), c.format) << (c.extension ? c.extension : "(null)");
        // Each known format's own name must also work as an extension, so a name can be turned
        // back into its format. The unknown format has no such way back and is left out.
        if (c.format != PW_FORMAT_UNKNOWN) {
            EXPECT_EQ(pw_format_from_extension(pw_format_name(c.format)), c.format);
        }
    }
}

TEST(CoreImage, CreatedImagesStartBlackWithNoPaletteAndRowsOfTheirWidth) {
    pw_image* made = nullptr;
    ASSERT_EQ(pw_image_create(&made, PW_PIXELS_RGB, 5, 3), PW_OK);
    Image image(made);
    // An RGB pixel takes 3 bytes and a created image has no padding: 5 x 3 = 15 bytes a row, and 3
    // rows make the 45 bytes counted below.
    EXPECT_EQ(pw_image_stride(made), 15u);
    EXPECT_EQ(pw_image_kind(made), PW_PIXELS_RGB);
    const uint8_t* pixels = pw_image_const_pixels(made);
    EXPECT_EQ(std::count(pixels, pixels + 45, 0), 45);
    // Starting from 7 shows that the call itself writes the 0; a count left untouched would fail.
    uint32_t count = 7;
    pw_image_palette(made, &count);
    EXPECT_EQ(count, 0u);
}

TEST(CoreImage, AWrappedImageUsesTheCallersMemoryAndLeavesIt) {
    // Four rows of 10 bytes hold a picture only 3 pixels wide, so the stride reported has to be
    // the caller's 10 and not the width.
    std::vector<uint8_t> memory(4 * 10, 0xAB);
    pw_image* made = nullptr;
    ASSERT_EQ(pw_image_wrap(&made, PW_PIXELS_INDEXED, 3, 4, memory.data(), 10), PW_OK);
    EXPECT_EQ(pw_image_pixels(made), memory.data());
    EXPECT_EQ(pw_image_stride(made), 10u);
    // Freed by hand and not through an Image, because the memory must be looked at after the image
    // is gone. The vector still owns its bytes and releases them itself.
    pw_image_free(made);
    EXPECT_EQ(memory[0], 0xAB);
}

TEST(CoreImage, RefusesSizesKindsAndPalettesThatCannotBe) {
    // None of the refusals below may touch this pointer; the check for null after them covers them
    // all at once.
    pw_image* made = nullptr;
    uint8_t pixels[16];
    EXPECT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, 0, 4), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_image_create(&made, static_cast<pw_pixels>(9), 4, 4), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_image_create(nullptr, PW_PIXELS_INDEXED, 4, 4), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_image_wrap(&made, PW_PIXELS_RGB, 4, 1, pixels, 11), PW_ERROR_ARGUMENT);  // stride < 3 x 4
    EXPECT_EQ(pw_image_wrap(&made, PW_PIXELS_RGB, 4, 1, nullptr, 12), PW_ERROR_ARGUMENT);
    // The product of the two sizes is just under 2^64, so the arguments are valid in themselves
    // and it is the memory that cannot be had.
    EXPECT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, 0xFFFFFFFFu, 0xFFFFFFFFu), PW_ERROR_MEMORY);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, 2, 2), PW_OK);
    Image image(made);
    // One entry more than a one-byte pixel can name: 257 is refused and 256 is accepted.
    pw_color colors[257] = {};
    EXPECT_EQ(pw_image_set_palette(made, colors, 257), PW_ERROR_ARGUMENT);
    // The last entry is the one marked, so finding its blue part again shows that the whole table
    // was taken and not only its start.
    colors[255] = {1, 2, 3};
    EXPECT_EQ(pw_image_set_palette(made, colors, 256), PW_OK);
    uint32_t count = 0;
    EXPECT_EQ(pw_image_palette(made, &count)[255].blue, 3);
    EXPECT_EQ(count, 256u);
}

TEST(CoreReader, RefusesWorkWithoutInputAndASecondInput) {
    Reader reader = newReader();
    pw_info info{};
    EXPECT_EQ(pw_reader_info(reader.get(), &info), PW_ERROR_STATE);
    EXPECT_STREQ(pw_reader_error(reader.get()), "the reader has no input");
    const uint8_t bytes[1] = {0};
    ASSERT_EQ(pw_reader_set_memory(reader.get(), bytes, 1), PW_OK);
    EXPECT_EQ(pw_reader_set_memory(reader.get(), bytes, 1), PW_ERROR_STATE);
    // On a fresh reader this path gives PW_ERROR_OPEN, so PW_ERROR_STATE shows that the input
    // already set is noticed before the path is tried.
    EXPECT_EQ(pw_reader_set_path(reader.get(), "/"), PW_ERROR_STATE);
    // Having an input is not enough for a rewind: no header has been read from it yet.
    EXPECT_EQ(pw_reader_rewind(reader.get()), PW_ERROR_STATE);
}

TEST(CoreReader, TellsEmptyAndUnknownInputApartInWords) {
    const std::vector<uint8_t> empty, unknown = {'h', 'e', 'l', 'l', 'o', '\n'};
    pw_info info{};
    // Setting an input of no bytes succeeds, which readerOverMemory itself expects; the emptiness
    // is reported only when the header is asked for.
    Reader none = readerOverMemory(empty);
    EXPECT_EQ(pw_reader_info(none.get(), &info), PW_ERROR_FORMAT);
    EXPECT_STREQ(pw_reader_error(none.get()), "the input is empty");
    Reader text = readerOverMemory(unknown);
    EXPECT_EQ(pw_reader_info(text.get(), &info), PW_ERROR_FORMAT);
    EXPECT_STREQ(pw_reader_error(text.get()), "not a BMP, PCX, PNG, GIF, FLI or FLC file");
    // A failed header stays failed, and frames are refused for the same reason.
    pw_image* image = nullptr;
    EXPECT_EQ(pw_reader_next(text.get(), &image, nullptr), PW_ERROR_FORMAT);
    EXPECT_EQ(image, nullptr);
}

TEST(CoreReader, NamesThePathItCannotOpen) {
    // The reason has to hold both the path and what is wrong with it, and a folder gets words of
    // its own, apart from those for a missing file.
    const struct {
        const char* path;
        const char* words;
    } cases[] = {{"/nonexistent/picture.bmp", "No such file"}, {"/", "it is a folder"}};
    for (const auto& c : cases) {
        Reader reader = newReader();
        EXPECT_EQ(pw_reader_set_path(reader.get(), c.path), PW_ERROR_OPEN) << c.path;
        const std::string reason = pw_reader_error(reader.get());
        EXPECT_NE(reason.find(c.path), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
    }
}

TEST(CoreReader, AFailingReadCallbackIsAReadFailure) {
    pw_read_callbacks callbacks{};
    // A negative count means failure, whereas 0 would mean the end of the input. Setting the
    // callbacks reads nothing, so the failure first shows when the header is asked for.
    callbacks.read = [](void*, void*, size_t) -> int64_t { return -1; };
    Reader reader = newReader();
    ASSERT_EQ(pw_reader_set_callbacks(reader.get(), &callbacks, nullptr), PW_OK);
    pw_info info{};
    EXPECT_EQ(pw_reader_info(reader.get(), &info), PW_ERROR_READ);
    // Without seek the reader cannot go back; without read it has no input at all.
    pw_read_callbacks none{};
    Reader other = newReader();
    EXPECT_EQ(pw_reader_set_callbacks(other.get(), &none, nullptr), PW_ERROR_ARGUMENT);
}

TEST(CoreReader, TakesLimitsOnlyBeforeTheHeader) {
    const std::vector<uint8_t> unknown = {1, 2, 3};
    Reader reader = readerOverMemory(unknown);
    pw_limits limits{};
    limits.max_width = 10;
    EXPECT_EQ(pw_reader_set_limits(reader.get(), &limits), PW_OK);
    pw_info info{};
    // The result is left unlooked at because three bytes of no known format cannot give a header.
    // Even that failed attempt closes the time for setting limits.
    pw_reader_info(reader.get(), &info);
    EXPECT_EQ(pw_reader_set_limits(reader.get(), &limits), PW_ERROR_STATE);
}

TEST(CoreWriter, RefusesFormatsItDoesNotKnow) {
    pw_writer* writer = nullptr;
    // Both the named unknown format and a number outside the enumeration are refused, and the
    // pointer stays null so that there is nothing to free.
    EXPECT_EQ(pw_writer_create(&writer, PW_FORMAT_UNKNOWN), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_writer_create(&writer, static_cast<pw_format>(77)), PW_ERROR_ARGUMENT);
    EXPECT_EQ(writer, nullptr);
}

// Two frames of 4 x 2 written by the core in the format, each shown for delayMs.
std::vector<uint8_t> animation(pw_format format, uint32_t delayMs) {
    pw_image* frame = nullptr;
    EXPECT_EQ(pw_image_create(&frame, PW_PIXELS_INDEXED, 4, 2), PW_OK);
    Image owner(frame);
    // In 6 bits 255 is level 63 and 85 is level 21 (21 x 255 / 63), so the FLI writer takes them
    // without being told to round.
    const pw_color colors[2] = {{0, 0, 0}, {255, 85, 0}};  // colours that 6 bits hold
    pw_image_set_palette(frame, colors, 2);
    pw_writer* made = nullptr;
    EXPECT_EQ(pw_writer_create(&made, format), PW_OK);
    Writer writer(made);
    pw_writer_set_memory(made);
    for (uint8_t k = 0; k < 2; ++k) {
        // The first frame has pixel 0 set and the second has pixels 0 and 1, so the second differs
        // from the first and is a real change.
        pw_image_pixels(frame)[k] = 1;
        EXPECT_EQ(pw_writer_add(made, frame, delayMs), PW_OK) << pw_writer_error(made);
    }
    EXPECT_EQ(pw_writer_finish(made), PW_OK) << pw_writer_error(made);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(made, &data, &size), PW_OK);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied out because the writer that holds them is freed when this function
    // returns.
    return std::vector<uint8_t>(bytes, bytes + size);
}

TEST(CoreReader, GivesAnAnimationsSpeedAsItsHeaderCountsIt) {
    // delayMs is what the writer is asked for and headerMs what the reader gives back after the
    // format's own unit has rounded it. For FLI, 70 ms is 4.9 seventieths, stored as 5 and read
    // back as 71 ms. GIF counts hundredths, so 70 ms is exactly 7.
    const struct {
        pw_format format;
        uint32_t delayMs, speed, ticks, headerMs;
    } cases[] = {
        {PW_FORMAT_FLI, 100, 7, 70, 100},  // 7/70 s
        {PW_FORMAT_FLI, 70, 5, 70, 71},    // 5/70 s is 71.4 ms
        {PW_FORMAT_FLC, 33, 33, 1000, 33},
        {PW_FORMAT_GIF, 70, 7, 100, 70},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = animation(c.format, c.delayMs);
        Reader reader = readerOverMemory(bytes);
        pw_info info{};
        ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK) << pw_reader_error(reader.get());
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.frames, 2u) << pw_format_name(c.format);
        EXPECT_EQ(info.speed, c.speed) << pw_format_name(c.format) << " " << c.delayMs;
        EXPECT_EQ(info.ticks_per_second, c.ticks) << pw_format_name(c.format);
        EXPECT_EQ(info.delay_ms, c.headerMs) << pw_format_name(c.format) << " " << c.delayMs;
    }
}

}  // namespace
