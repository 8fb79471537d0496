// SPDX-License-Identifier: MIT
#include "picture_colors.h"

#include <pixelwren/quantize.h>

#include <unordered_set>

#include "input_bytes.h"

namespace palettes {

namespace {

// Turns the bytes of a picture, an animation or a palette file into a list of colours.
// readPaletteFile picks the way by the file's name: the text and .act forms go to their own
// readers, while anything else is decoded as a picture by decodeFrame, whose first frame colorsOf
// then reduces to a palette. Failures come back as null or false with the reason in why, which
// callers pass on unchanged.
struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};

uint32_t packed(pw_color c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

std::string coreReason(const pw_reader* reader, pw_result result) {
    const std::string reason = pw_reader_error(reader);
    return "cannot be read: " + (reason.empty() ? std::string(pw_strerror(result)) : reason);
}

// A flic's palette has 256 entries, as its player keeps them; those no chunk set are black.
bool wholeFlicPalette(pw_image* image) {
    uint32_t count = 0;
    const pw_color* colors = pw_image_palette(image, &count);
    if (count >= 256) return true;
    // The entries are copied out first, because the call below replaces the palette they come
    // from. A palette of 16 entries gains 240 black ones.
    std::vector<pw_color> whole(colors, colors + count);
    whole.resize(256, pw_color{0, 0, 0});
    return pw_image_set_palette(image, whole.data(), 256) == PW_OK;
}

CoreImage refused(std::string& why, std::string reason) {
    why = std::move(reason);
    return nullptr;
}

}  // namespace

CoreImage decodeFrame(const std::vector<uint8_t>& bytes, long frame, std::string& why) {
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) return refused(why, "cannot be read: no memory");
    const std::unique_ptr<pw_reader, ReaderFree> reader(made);
    pw_info info{};
    pw_result result = pw_reader_set_memory(made, bytes.data(), bytes.size());
    if (result == PW_OK) result = pw_reader_info(made, &info);
    if (result != PW_OK) return refused(why, coreReason(made, result));
    // Frame 1 is not checked against the count, so it is tried even where the file states none.
    // Testing frame > 1 first also keeps a negative number out of the unsigned cast.
    if (frame > 1 && static_cast<uint64_t>(frame) > info.frames)
        return refused(why, "--frame " + std::to_string(frame) + " is past the last frame; the file has " +
                                std::to_string(info.frames) + (info.frames == 1 ? " frame" : " frames"));
    pw_image* image = nullptr;
    // The reader gives frames one after another, so frame 3 takes three calls, each handed the
    // same image. With a frame below 1 the loop would not run and image would stay null.
    for (long k = 1; k <= frame; ++k) {
        result = pw_reader_next(made, &image, nullptr);
        if (result == PW_OK) continue;
        pw_image_free(image);
        // The count in the file's information may promise more than is there: when the fifth call
        // meets the end, k is 5 and 4 frames are told.
        why = result == PW_END ? "frame " + std::to_string(frame) + " is not there: the file ends after " +
                                     std::to_string(k - 1)
                               : coreReason(made, result);
        return nullptr;
    }
    CoreImage owned(image);
    const bool flic = info.format == PW_FORMAT_FLI || info.format == PW_FORMAT_FLC;
    if (flic && pw_image_kind(image) == PW_PIXELS_INDEXED && !wholeFlicPalette(image))
        return refused(why, "cannot be read: no memory");
    return owned;
}

bool colorsOf(const pw_image* image, Palette& palette, bool& fitted, std::string& why) {
    palette = {};
    fitted = false;
    uint32_t count = 0;
    const pw_color* table = pw_image_palette(image, &count);
    if (pw_image_kind(image) == PW_PIXELS_INDEXED) {
        // The table is taken whole, in its order, with duplicates and entries that no pixel uses,
        // so that pixel values still match entry numbers.
        palette.colors.assign(table, table + count);
        if (count == 0) why = "holds no colours";
        return count > 0;
    }
    std::unordered_set<uint32_t> seen;
    // Both loops stop as soon as a 257th distinct colour is stored. That one extra entry is what
    // tells "too many" from exactly 256, which is still returned unfitted.
    for (uint32_t y = 0; y < pw_image_height(image) && palette.colors.size() <= kMostEntries; ++y) {
        const uint8_t* row = pw_image_const_pixels(image) + size_t{y} * pw_image_stride(image);
        for (uint32_t x = 0; x < pw_image_width(image) && palette.colors.size() <= kMostEntries; ++x) {
            const pw_color c{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
            if (seen.insert(packed(c)).second) palette.colors.push_back(c);
        }
    }
    if (palette.colors.size() <= kMostEntries) return true;
    const pw_quantize_options options{256, 0};
    pw_image* quantized = nullptr;
    // On failure the 257 colours gathered above stay in palette, so a caller must not use it after
    // false.
    if (pw_quantize(image, &options, &quantized) != PW_OK) {
        why = "cannot be fitted into 256 colours";
        return false;
    }
    const CoreImage owned(quantized);
    table = pw_image_palette(quantized, &count);
    palette.colors.assign(table, table + count);
    fitted = true;
    return true;
}

bool readPaletteFile(const std::string& path, Palette& palette, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readInput(path, bytes, why)) return false;
    const std::optional<Form> form = formOfName(path);
    if (form == Form::Jasc) return readJasc(bytes, palette, why);
    if (form == Form::Gimp) return readGimp(bytes, palette, why);
    if (form == Form::Act) return readAct(bytes, palette, why);
    // A .png and a name of no known form both end here. A null image skips colorsOf and keeps the
    // reason decodeFrame gave.
    const CoreImage image = decodeFrame(bytes, 1, why);
    bool fitted = false;
    return image && colorsOf(image.get(), palette, fitted, why);
}

}  // namespace palettes
