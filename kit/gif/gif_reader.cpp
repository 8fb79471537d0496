// SPDX-License-Identifier: MIT
// pwGifOpen and its kin: an animated GIF's frames read through giflib, record by record,
// so that no frame larger than the screen is ever allocated; then each frame drawn over
// the screen left by the ones before and their disposal, and given indices in at most
// 256 colours, by the core's composition (gif/gif_screen.h), which its reader shares.
#include "gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kit/core/exact_pixels.h"

namespace {

char lastReason[160];

void keepReason(const std::string& reason) {
    const size_t n = std::min(reason.size(), sizeof lastReason - 1);
    std::memcpy(lastReason, reason.data(), n);
    lastReason[n] = 0;
}

uint32_t rgbOf(const GifColorType& c) { return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue; }

std::string frameText(size_t k) { return "frame " + std::to_string(k + 1); }

// The graphics control extension that precedes an image; other extensions are skipped.
bool readExtension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif, &code, &data) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && data && data[0] >= 4) DGifExtensionToGCB(data[0], data + 1, &control);
    while (data)
        if (DGifGetExtensionNext(gif, &data) == GIF_ERROR) return false;
    return true;
}

// The rows in the order the file holds them: in four passes when interlaced.
bool readRows(GifFileType* gif, PwGifFrame& f, bool interlaced) {
    static const int kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = interlaced ? kFirst[pass] : 0; y < f.height; y += interlaced ? kStep[pass] : 1)
            if (DGifGetLine(gif, f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width), f.width) ==
                GIF_ERROR)
                return false;
    return true;
}

bool readImage(PwGifReader& r, const GraphicsControlBlock& control) {
    GifFileType* gif = r.gif;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& d = gif->Image;
    const size_t k = r.frames.size();
    if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Width > r.width() - d.Left ||
        d.Height > r.height() - d.Top) {
        keepReason(frameText(k) + " lies outside the GIF's " + std::to_string(r.width()) + " x " +
                   std::to_string(r.height()) + " screen");
        return false;
    }
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || k == 0xFFFF) {
        keepReason(map ? "more than 65535 frames" : frameText(k) + " has no colour table");
        return false;
    }
    PwGifFrame f{d.Left, d.Top, d.Width, d.Height, control.DisposalMode, control.TransparentColor,
                 control.DelayTime, {}, {}};
    for (int i = 0; i < map->ColorCount; ++i) f.colors.push_back(rgbOf(map->Colors[i]));
    f.pixels.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    if (!readRows(gif, f, d.Interlace)) return false;
    r.frames.push_back(std::move(f));
    return true;
}

const GraphicsControlBlock kNoControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

bool readRecords(PwGifReader& r) {
    GraphicsControlBlock control = kNoControl;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(r.gif, &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        if (type == EXTENSION_RECORD_TYPE && !readExtension(r.gif, control)) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (!readImage(r, control)) return false;
            control = kNoControl;
        }
    }
}

// The whole file, and the screen's background colour; false with the reason kept.
bool readWhole(PwGifReader& r, const char* path, int16_t& result) {
    int error = 0;
    r.gif = DGifOpenFileName(path, &error);
    if (!r.gif) {
        keepReason(GifErrorString(error) ? GifErrorString(error) : "");
        result = error == D_GIF_ERR_OPEN_FAILED ? PW_CANNOT_OPEN : PW_NOT_THIS_FORMAT;
        return false;
    }
    result = PW_NOT_THIS_FORMAT;
    r.screenWidth = r.gif->SWidth;
    r.screenHeight = r.gif->SHeight;
    if (r.width() < 1 || r.height() < 1 ||
        static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) > kPwMaxBufferBytes) {
        keepReason("a screen of " + std::to_string(r.width()) + " x " + std::to_string(r.height()) + " pixels");
        return false;
    }
    if (!readRecords(r)) {
        if (!*lastReason) keepReason(GifErrorString(r.gif->Error) ? GifErrorString(r.gif->Error) : "");
        return false;
    }
    if (r.frames.empty()) {
        keepReason("no frame");
        return false;
    }
    const ColorMapObject* map = r.gif->SColorMap;
    if (map && r.gif->SBackGroundColor < map->ColorCount) r.background = rgbOf(map->Colors[r.gif->SBackGroundColor]);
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
        uint8_t* row = activeRow(y);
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

PwGifReader::~PwGifReader() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
}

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

const char* pwGifReadError() { return lastReason; }

void pwGifClose(PwGifReader* gif) { delete gif; }
