// SPDX-License-Identifier: MIT
#include "deep_flic.h"

#include <pixelwren/quantize.h>
#include <pixelwren/reader.h>

#include <fstream>

#include "flic/flic_header.h"
#include "playback.h"

namespace {

constexpr LPCSTR kCaption = "flic";
// The kit's other true-colour displays fit into entries 10 to 245, beside the system's.
constexpr uint16_t kFirstFree = 10, kFreeColors = 236;

// The open deep flic: its reader, the frame as decoded and as fitted. The reader keeps the
// frames before, which the deltas build on; ended once a frame failed, until a rewind.
struct DeepFlic {
    pw_reader* reader = nullptr;
    pw_image* rgb = nullptr;
    pw_image* indexed = nullptr;  // the frame as decoded, for an extended flic of 8 bits
    pw_image* fitted = nullptr;
    uint32_t bits = 0;
    bool ended = false;
    pw_result last = PW_OK;  // the reader's last answer
};

DeepFlic open;

void release(DeepFlic& flic) {
    pw_image_free(flic.fitted);
    pw_image_free(flic.indexed);
    pw_image_free(flic.rgb);
    pw_reader_free(flic.reader);
    flic = DeepFlic{};
}

// The fitted frame into the active buffer, whose rows lie bottom first, and its colours
// into the palette.
void showFitted(pw_image* fitted) {
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(fitted, &count);
    ColorTriple colors[kFreeColors] = {};
    for (uint32_t i = 0; i < count && i < kFreeColors; ++i) colors[i] = {palette[i].red, palette[i].green, palette[i].blue};
    const uint32_t width = pw_image_width(fitted), height = pw_image_height(fitted);
    const uint8_t* from = pw_image_const_pixels(fitted);
    for (uint32_t y = 0; y < height && y < pwState.height; ++y, from += pw_image_stride(fitted)) {
        uint8_t* row = pwBufferRow(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < width && x < pwState.stride; ++x) row[x] = static_cast<uint8_t>(from[x] + kFirstFree);
    }
    pwSetColors(kFirstFree, static_cast<uint16_t>(count < kFreeColors ? count : kFreeColors), colors);
}

// The indexed frame in its palette's colours, into flic.rgb.
pw_result widen(DeepFlic& flic) {
    const uint32_t width = pw_image_width(flic.indexed), height = pw_image_height(flic.indexed);
    if (!flic.rgb && pw_image_create(&flic.rgb, PW_PIXELS_RGB, width, height) != PW_OK) return PW_ERROR_MEMORY;
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(flic.indexed, &count);
    const pw_color none{};
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = pw_image_const_pixels(flic.indexed) + y * pw_image_stride(flic.indexed);
        uint8_t* to = pw_image_pixels(flic.rgb) + y * pw_image_stride(flic.rgb);
        for (uint32_t x = 0; x < width; ++x, to += 3) {
            const pw_color& c = from[x] < count ? palette[from[x]] : none;
            to[0] = c.red, to[1] = c.green, to[2] = c.blue;
        }
    }
    return PW_OK;
}

// The frame as the reader gives it, in flic.rgb.
pw_result readFrame(DeepFlic& flic) {
    if (flic.bits > 8) return pw_reader_next(flic.reader, &flic.rgb, nullptr);
    const pw_result result = pw_reader_next(flic.reader, &flic.indexed, nullptr);
    if (flic.indexed && (result == PW_OK || result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT)) {
        if (const pw_result widened = widen(flic); widened != PW_OK) return widened;
    }
    return result;
}

// The next frame decoded into flic.rgb: true when there was one, whole or partial.
bool decodeNext(DeepFlic& flic) {
    if (flic.ended) return false;
    const pw_result result = readFrame(flic);
    flic.last = result;
    if (result == PW_OK) return true;
    flic.ended = true;
    // A damaged frame shows what was decoded of it, and the flic ends there.
    return result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT;
}

// The decoded frame fitted and shown; false when it cannot be fitted.
bool fitAndShow(DeepFlic& flic) {
    const pw_quantize_options options{kFreeColors, 0};
    if (pw_quantize(flic.rgb, &options, &flic.fitted) != PW_OK) return false;
    showFitted(flic.fitted);
    return true;
}

uint16_t play(DeepFlic& flic, uint16_t count) {
    uint16_t decoded = 0;
    while (decoded < count && decodeNext(flic)) ++decoded;
    if (decoded > 0 && !fitAndShow(flic)) return 0;
    return decoded;
}

bool readHeader(const std::string& path, uint8_t* header) {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(header), pwcore::flic::kHeaderSize);
    return in.gcount() == pwcore::flic::kHeaderSize;
}

bool isDeepHeader(const uint8_t* header) {
    const pwcore::flic::HeaderFields fields = pwcore::flic::headerFields(header);
    return pwcore::flic::isDeepFlic(fields.type, fields.depth);
}

// A reader of app.filePath at its first frame, its facts in info; PW_OK or its failure.
pw_result openReader(DeepFlic& flic, pw_info& info) {
    pw_result result = pw_reader_create(&flic.reader);
    if (result == PW_OK) result = pw_reader_set_path(flic.reader, app.filePath);
    if (result == PW_OK) result = pw_reader_info(flic.reader, &info);
    flic.bits = info.bits_per_pixel;
    return result;
}

void enableFlicMenu() {
    for (UINT id : {kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo, kCmdBmpMake, kCmdPcxMake})
        EnableMenuItem(app.menu, id, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpInfo, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(app.menu, kCmdPcxInfo, MF_BYCOMMAND | MF_GRAYED);
}

// The Open's refusal, with the core's reason when it gives one.
CommandResult refused(CommandStatus status, const DeepFlic& flic, const char* what) {
    std::string format = std::string("%s ") + what;
    const char* reason = flic.reader ? pw_reader_error(flic.reader) : "";
    if (*reason) format += ": ";
    // The reason goes into a format: its own percent signs are doubled.
    for (const char* c = reason; *c; ++c) format += *c == '%' ? std::string("%%") : std::string(1, *c);
    return StopNamingFile(status, kCaption, (format + ".").c_str());
}

}  // namespace

bool IsDeepFlicFile(const std::string& path) {
    uint8_t header[128];
    return readHeader(path, header) && isDeepHeader(header);
}

bool DeepFlicOpen() { return open.reader != nullptr; }

uint32_t DeepFlicBits() { return open.bits; }

void CloseDeepFlic() { release(open); }

uint16_t PlayDeepFlicFrames(uint16_t count) { return open.reader ? play(open, count) : 0; }

void RewindDeepFlic() {
    if (open.reader && pw_reader_rewind(open.reader) == PW_OK) {
        open.ended = false;
        open.last = PW_OK;
    }
}

CommandResult DeepFlicOpenChosen() {
    DeepFlic next;
    pw_info info{};
    if (!readHeader(app.filePath, app.header) || openReader(next, info) != PW_OK) {
        // The header read went into app.header, which the flic shown still times by.
        CommandResult refusal =
            GiveBackPicture(refused(CommandStatus::NotTaken, next, "is not an FLI or FLC file it can show"));
        release(next);
        return refusal;
    }
    app.imageWidth = static_cast<int16_t>(info.width);
    app.imageHeight = static_cast<int16_t>(info.height);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) {
        release(next);
        return sized;
    }
    const uint16_t first = play(next, 1);
    // A flic of no frame at all shows an empty picture, as an 8-bit one does.
    if (first == 0 && next.last != PW_END) {
        CommandResult refusal = GiveBackPicture(refused(CommandStatus::NotShown, next, "cannot be shown"));
        release(next);
        return refusal;
    }
    CloseOpenFlic();
    open = next;
    app.playback.frame = first;
    PasteImage();
    KeepOpenedPicture();
    app.colorCount = 256;
    app.frameCount = static_cast<uint16_t>(info.frames);
    enableFlicMenu();
    ShowFlicTitle();
    return {};
}
