// SPDX-License-Identifier: MIT
// pwGifOpen and its kin: an animated GIF's frames read whole at the start, through the
// core's byte source and its GIF reading (gif/gif_input.h, gif/gif_image.h), record by
// record, so that no frame larger than the screen is ever allocated and any failure is
// refused with the core's reason; then each frame drawn over the screen left by the ones
// before and their disposal, and given indices in at most 256 colours, by the core's
// composition (gif/gif_screen.h), which its reader shares.
#include "gif_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "gif/gif_image.h"
#include "gif/gif_input.h"
#include "kit/core/exact_pixels.h"

namespace {

char lastReason[256];  // room for any reason of the core's

void keepReason(const char* reason) {
    const size_t n = std::min(std::strlen(reason), sizeof lastReason - 1);
    std::memcpy(lastReason, reason, n);
    lastReason[n] = 0;
}

// The core's reason without the name of the format, which the kit's callers give.
void keepReason(const pwcore::Failure& failure) {
    const char* text = failure.text();
    keepReason(std::strncmp(text, "GIF: ", 5) == 0 ? text + 5 : text);
}

// giflib over the file, from its header on.
struct GifReading {
    pwcore::Source source;
    pwcore::GifInput input;
    pwcore::GifFile gif;
    pwcore::Failure failure;
};

bool refused(GifReading& g, const char* where) {
    pwcore::gifFailure(g.input, g.gif.get(), g.failure, where);
    keepReason(g.failure);
    return false;
}

bool readImage(PwGifReader& r, GifReading& g, const GraphicsControlBlock& control) {
    GifFileType* gif = g.gif.get();
    const auto k = static_cast<uint32_t>(r.frames.size());
    char where[64];
    std::snprintf(where, sizeof where, "in frame %u's descriptor", k + 1);
    if (DGifGetImageDesc(gif) == GIF_ERROR) return refused(g, where);
    pwcore::forgetGifImages(gif);
    if (pwcore::checkGifImage(gif, k, g.failure) != PW_OK) {
        keepReason(g.failure);
        return false;
    }
    if (k == 0xFFFF) {
        keepReason("more than 65535 frames");
        return false;
    }
    pwcore::GifImageFacts facts;
    pwcore::takeGifImage(gif, control, facts);
    const pwcore::GifPlacement& p = facts.placement;
    PwGifFrame f{static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.width),
                 static_cast<int>(p.height), p.disposal, p.transparent, facts.delay,
                 std::vector<uint32_t>(facts.colors, facts.colors + facts.colorCount), {}};
    f.pixels.resize(size_t{p.width} * p.height);
    uint32_t row = 0;
    if (!pwcore::readGifRows(gif, facts, f.pixels.data(), nullptr, row)) {
        std::snprintf(where, sizeof where, "in frame %u, at its row %u", k + 1, row);
        return refused(g, where);
    }
    r.frames.push_back(std::move(f));
    return true;
}

bool readRecords(PwGifReader& r, GifReading& g) {
    GraphicsControlBlock control = pwcore::kNoGifControl;
    for (;;) {
        char where[48];
        std::snprintf(where, sizeof where, "before frame %zu", r.frames.size() + 1);
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(g.gif.get(), &type) == GIF_ERROR) return refused(g, where);
        if (type == TERMINATE_RECORD_TYPE) return true;
        if (type == EXTENSION_RECORD_TYPE && !pwcore::readGifExtension(g.gif.get(), control))
            return refused(g, where);
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (!readImage(r, g, control)) return false;
            control = pwcore::kNoGifControl;
        }
    }
}

bool screenFits(const PwGifReader& r) {
    if (r.width() >= 1 && r.height() >= 1 &&
        static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) <= kPwMaxBufferBytes)
        return true;
    keepReason(("a screen of " + std::to_string(r.width()) + " x " + std::to_string(r.height()) + " pixels").c_str());
    return false;
}

// The whole file, and the screen's background colour; false with the reason kept.
bool readWhole(PwGifReader& r, const char* path, int16_t& result) {
    GifReading g;
    result = PW_CANNOT_OPEN;
    if (g.source.overPath(path, g.failure) != PW_OK) {
        // Told in giflib's words, as the kit's callers have always shown them; a folder
        // opens, but nothing can be read from it.
        std::error_code error;
        const bool folder = std::filesystem::is_directory(path, error);
        result = folder ? PW_NOT_THIS_FORMAT : PW_CANNOT_OPEN;
        keepReason(GifErrorString(folder ? D_GIF_ERR_READ_FAILED : D_GIF_ERR_OPEN_FAILED));
        return false;
    }
    result = PW_NOT_THIS_FORMAT;
    g.input.in = &g.source;
    g.gif = pwcore::openGif(g.input, g.failure);
    if (!g.gif) {
        keepReason(g.failure);
        return false;
    }
    r.screenWidth = g.gif->SWidth;
    r.screenHeight = g.gif->SHeight;
    if (!screenFits(r) || !readRecords(r, g)) return false;
    if (r.frames.empty()) {
        keepReason("no frame");
        return false;
    }
    const ColorMapObject* map = g.gif->SColorMap;
    if (map && g.gif->SBackGroundColor < map->ColorCount) {
        const GifColorType& c = map->Colors[g.gif->SBackGroundColor];
        r.background = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
    return true;
}

pwcore::GifPlacement placementOf(const PwGifFrame& f) {
    return {static_cast<uint32_t>(f.left), static_cast<uint32_t>(f.top), static_cast<uint32_t>(f.width),
            static_cast<uint32_t>(f.height), f.disposal, f.transparent};
}

void showScreen(const PwGifReader& r, PwColorTable& table) {
    // Every colour of the screen has its entry (entries.assign); runs of one colour take
    // the entry looked up for their first pixel.
    const uint32_t* screen = r.screen.pixels();
    uint32_t last = screen[0];
    uint8_t entry = r.entries.entryOf(last);
    for (int y = 0; y < r.height(); ++y) {
        uint8_t* row = pwBufferRow(y);
        const uint32_t* in = screen + static_cast<size_t>(y) * static_cast<size_t>(r.width());
        for (int x = 0; x < r.width(); ++x) {
            if (in[x] != last) {
                last = in[x];
                entry = r.entries.entryOf(last);
            }
            row[x] = entry;
        }
    }
    table.first = 0;
    table.count = 256;
    for (size_t e = 0; e < 256; ++e) {
        const uint32_t c = r.entries.colors()[e];
        table.colors[e] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
}

}  // namespace

int16_t pwGifOpen(const char* path, PwGifReader** gif) {
    keepReason("");
    if (!gif) return PW_CANNOT_OPEN;
    *gif = nullptr;
    if (!path) return PW_CANNOT_OPEN;
    std::unique_ptr<PwGifReader> r(new (std::nothrow) PwGifReader);
    if (!r) return PW_CANNOT_OPEN;
    int16_t result = PW_OK;
    try {
        if (!readWhole(*r, path, result)) return result;
    } catch (const std::bad_alloc&) {
        keepReason("out of memory");
        return PW_NOT_THIS_FORMAT;
    }
    *gif = r.release();
    return PW_OK;
}
uint16_t pwGifWidth(const PwGifReader* gif) { return gif ? static_cast<uint16_t>(gif->width()) : 0; }
uint16_t pwGifHeight(const PwGifReader* gif) { return gif ? static_cast<uint16_t>(gif->height()) : 0; }
uint16_t pwGifFrames(const PwGifReader* gif) { return gif ? static_cast<uint16_t>(gif->frames.size()) : 0; }

uint16_t pwGifDelay(const PwGifReader* gif, uint16_t k) {
    if (!gif || k >= gif->frames.size()) return 0;
    const int d = gif->frames[k].delay;
    // In hundredths of a second: a frame with no delay of its own is given a tenth of a second.
    return d > 0 ? static_cast<uint16_t>(d) : 10;
}

int16_t pwGifNextFrame(PwGifReader* gif, PwColorTable* table) {
    if (!gif || !table || gif->next >= gif->frames.size()) return PW_MAKE_FAILED;
    if (pwState.active < 0 || !pwState.bits || pwState.width < gif->width() || pwState.height < gif->height())
        return PW_MAKE_FAILED;
    const PwGifFrame& f = gif->frames[gif->next];
    // The screen, four bytes a pixel, is made only when a buffer of its size was.
    if (!gif->screenMade && !gif->screen.make(static_cast<uint32_t>(gif->width()),
                                              static_cast<uint32_t>(gif->height()), gif->background))
        return PW_MAKE_FAILED;
    gif->screenMade = true;
    const pwcore::GifPlacement place = placementOf(f);
    if (!gif->screen.draw(place, f.pixels.data(), f.colors.data(), f.colors.size(), nullptr)) return PW_MAKE_FAILED;
    if (!gif->entries.assign(gif->screen.pixels(), gif->screen.size())) return PW_GIF_TOO_MANY_COLORS;
    showScreen(*gif, *table);
    gif->screen.dispose(place);
    ++gif->next;
    return PW_OK;
}

// Empty after an open that succeeded. pwGifNextFrame reports through its result alone and leaves
// this text unchanged.
const char* pwGifReadError() { return lastReason; }

void pwGifClose(PwGifReader* gif) { delete gif; }
