/*
 * Plays a GIF frame by frame and gives each composed screen as palette indices with a colour
 * table. open() has to succeed first, since it sets the handle that the other methods read and
 * fills the screen with the background. Each next() draws a frame over that screen, indexes the
 * result and only then applies the frame's disposal, leaving the screen ready for the following
 * frame. The colour assignments last from one frame to the next.
 */
#include "gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <unordered_set>

namespace {

uint32_t rgbOf(const GifColorType& c) { return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue; }

std::string frameText(int k) { return "frame " + std::to_string(k + 1); }

struct Rect {
    int left, top, width, height;
};

Rect rectOf(const SavedImage& image) {
    const GifImageDesc& d = image.ImageDesc;
    return {d.Left, d.Top, d.Width, d.Height};
}

GraphicsControlBlock controlOf(GifFileType* gif, int k) {
    // These values stand for a frame without a graphics control extension: no disposal, no delay
    // and no transparent colour.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, k, &gcb);
    return gcb;
}

}  // namespace

GifFrames::~GifFrames() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
}

bool GifFrames::open(const std::string& path, std::string& why) {
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (!gif_ || DGifSlurp(gif_) != GIF_OK) {
        // Without a handle the reason comes from the open call, otherwise from the handle, which
        // the destructor closes even after a failed read.
        const char* reason = GifErrorString(gif_ ? gif_->Error : error);
        why = std::string("cannot be read as GIF") + (reason ? std::string(": ") + reason : std::string());
        return false;
    }
    if (gif_->ImageCount < 1 || gif_->SWidth < 1 || gif_->SHeight < 1) {
        why = "is a GIF without frames";
        return false;
    }
    const ColorMapObject* map = gif_->SColorMap;
    // With no global colour table, or an index beyond its end, the background stays 0, black.
    if (map && gif_->SBackGroundColor < map->ColorCount) background_ = rgbOf(map->Colors[gif_->SBackGroundColor]);
    screen_.assign(static_cast<size_t>(width()) * static_cast<size_t>(height()), background_);
    return true;
}

int GifFrames::width() const { return gif_->SWidth; }
int GifFrames::height() const { return gif_->SHeight; }
int GifFrames::count() const { return gif_->ImageCount; }

uint32_t GifFrames::delay(int k) const {
    const int d = controlOf(gif_, k).DelayTime;
    return d > 0 ? static_cast<uint32_t>(d) : 10u;
}

bool GifFrames::draw(int k, std::string& why) {
    const SavedImage& image = gif_->SavedImages[k];
    const Rect r = rectOf(image);
    if (r.left < 0 || r.top < 0 || r.left + r.width > width() || r.top + r.height > height()) {
        why = frameText(k) + " lies outside the GIF's " + std::to_string(width()) + " x " +
              std::to_string(height()) + " screen; the frames of a flic share one size";
        return false;
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif_->SColorMap;
    if (!map) {
        why = frameText(k) + " has no colour table";
        return false;
    }
    const GraphicsControlBlock gcb = controlOf(gif_, k);
    // The copy has to be taken before any pixel is drawn, as dispose() brings it back once the
    // frame has been indexed.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved_ = screen_;
    for (int y = 0; y < r.height; ++y) {
        const GifByteType* in = image.RasterBits + static_cast<size_t>(y) * static_cast<size_t>(r.width);
        uint32_t* out = screen_.data() + static_cast<size_t>(r.top + y) * static_cast<size_t>(width()) + r.left;
        for (int x = 0; x < r.width; ++x) {
            // Transparent pixels keep what earlier frames left. NO_TRANSPARENT_COLOR is negative,
            // so no raster byte equals it.
            if (in[x] == gcb.TransparentColor) continue;
            out[x] = in[x] < map->ColorCount ? rgbOf(map->Colors[in[x]]) : 0;
        }
    }
    return true;
}

void GifFrames::dispose(int k) {
    const GraphicsControlBlock gcb = controlOf(gif_, k);
    if (gcb.DisposalMode == DISPOSE_PREVIOUS && !saved_.empty()) {
        // The swap puts back the screen as it was before the frame; clearing then marks the copy
        // as used.
        screen_.swap(saved_);
        saved_.clear();
        return;
    }
    if (gcb.DisposalMode != DISPOSE_BACKGROUND) return;
    const Rect r = rectOf(gif_->SavedImages[k]);
    for (int y = 0; y < r.height; ++y) {
        uint32_t* row = screen_.data() + static_cast<size_t>(r.top + y) * static_cast<size_t>(width()) + r.left;
        std::fill(row, row + r.width, background_);
    }
}

// Works in two passes, so that entries this frame still shows are marked before new colours take
// others. If entries 0 and 1 hold red and blue and the frame shows red and green, red keeps 0 and
// green replaces blue in 1. An entry is dropped from indexOf_ only if assigned: unassigned ones
// hold 0, and erasing that would lose a real black's index.
bool GifFrames::index(std::vector<uint8_t>& indices, PwColorTable& table, std::string& why) {
    std::array<bool, 256> inUse{};
    std::vector<uint32_t> fresh;
    std::unordered_set<uint32_t> seen;
    for (uint32_t c : screen_) {
        const auto known = indexOf_.find(c);
        if (known != indexOf_.end())
            inUse[known->second] = true;
        else if (seen.insert(c).second)
            fresh.push_back(c);
    }
    size_t entry = 0;
    for (uint32_t c : fresh) {
        while (entry < 256 && inUse[entry]) ++entry;
        // Known colours sit in distinct entries, so running out means that the frame itself has
        // over 256 colours.
        if (entry == 256) {
            why = frameText(next_) + " shows more than 256 colours";
            return false;
        }
        // An entry that no pixel of this frame shows takes the new colour.
        if (assigned_[entry]) indexOf_.erase(colorOf_[entry]);
        colorOf_[entry] = c;
        assigned_[entry] = inUse[entry] = true;
        indexOf_[c] = static_cast<uint8_t>(entry);
    }
    indices.resize(screen_.size());
    // Each colour on the screen has an index by now, so this lookup adds nothing to the map.
    for (size_t p = 0; p < screen_.size(); ++p) indices[p] = indexOf_[screen_[p]];
    table.first = 0;
    table.count = 256;
    for (size_t e = 0; e < 256; ++e) {
        const uint32_t c = colorOf_[e];
        table.colors[e] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    return true;
}

bool GifFrames::next(std::vector<uint8_t>& indices, PwColorTable& table, std::string& why) {
    if (!draw(next_, why) || !index(indices, table, why)) return false;
    // Disposal waits until the indices are made, or it would wipe the frame before it was read.
    // After a failure next_ does not advance.
    dispose(next_++);
    return true;
}
