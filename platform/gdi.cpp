// SPDX-License-Identifier: MIT
// Device contexts, palettes and the system palette, and the stretched copy of an
// 8-bit picture into a window's client area.
#include <algorithm>
#include <cstring>

#include "core.h"
#include "input.h"
#include "stretch.h"

namespace platform {

namespace {

// The first ten system entries at depths other than 4, and entries 0 to 9 of the default palette.
// resetGdi copies both from here, so the order matters: the position is the system index.
constexpr PALETTEENTRY kStaticLow[10] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}};
// These land at system entries 246 to 255, and at 10 to 19 of the default palette. White comes
// last, so it is system entry 255.
constexpr PALETTEENTRY kStaticHigh[10] = {
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},
    {0, 255, 0, 0},     {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},
    {0, 255, 255, 0},   {255, 255, 255, 0}};
// The whole system palette at depth 4. Its order differs from the two tables above: white is entry
// 15 here.
constexpr PALETTEENTRY kVga[16] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},   {128, 0, 128, 0}, {0, 128, 128, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0},   {255, 255, 255, 0}};

// Guards the entries that realizing and animating must leave alone: 9 and 246 are static, 10 and
// 245 are not.
bool isStaticEntry(int index) { return index < 10 || index > 245; }

// Packs a colour as 0x00RRGGBB, the form of surface pixels at depth 24: (255, 128, 0) gives
// 0xFF8000.
uint32_t rgbOf(BYTE r, BYTE g, BYTE b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// The system entry whose colour lies nearest, among the entries that hold colours.
uint8_t nearestSystemEntry(BYTE r, BYTE g, BYTE b) {
    // A linear search by squared distance in RGB. The strict comparison keeps the lowest index on
    // a tie, so black gives entry 0 even when free entries from 10 on are still black too.
    const State& s = state();
    int best = 0;
    long bestDistance = -1;
    // The size is 16 at depth 4, which keeps the zeroed entries behind the VGA colours out of the
    // search.
    for (int i = 0; i < s.systemPaletteSize; ++i) {
        const PALETTEENTRY& e = s.systemPalette[i];
        long dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

// A DC may still name a palette that DeleteObject has since removed; the default palette then
// stands in. buildTranslation uses the result without a null test, so resetGdi must have run
// before.
Palette* selectedPalette(const DeviceContext& dc) {
    Palette* p = getObject<Palette>(dc.palette);
    return p ? p : getObject<Palette>(state().stock[DEFAULT_PALETTE]);
}

// Maps a logical palette into the system palette. At depth 8 its reserved and
// non-collapsing entries take the free system entries 10 to 245 in order; others
// reuse an exact match first. At depth 4 nothing can be changed and every entry
// maps to the nearest of the 16 fixed colours.
UINT realizeInto(Palette& p, HPALETTE handle) {
    State& s = state();
    // Depth 24 comes this way too. The system palette is left as it is, so the backend gets no
    // notice, and the count returned is that of the entries mapped.
    if (screenDepth() != 8) {
        for (int i = 0; i < p.count; ++i)
            p.toSystem[i] = nearestSystemEntry(p.entries[i].peRed, p.entries[i].peGreen,
                                               p.entries[i].peBlue);
        p.realized = true;
        s.foregroundPalette = handle;
        return static_cast<UINT>(p.count);
    }
    // At depth 8 one palette at a time owns the free entries. The previous owner loses its flag
    // because its toSystem map is about to go stale; if it is this same palette, the flag is set
    // again at the end.
    if (Palette* old = getObject<Palette>(s.foregroundPalette)) old->realized = false;
    int nextFree = 10;
    UINT changed = 0;
    // Marks the slots filled in this pass. Colours left in 10 to 245 by an earlier palette must
    // not be matched, since a later entry of this loop may overwrite them.
    bool taken[256] = {};
    for (int i = 0; i < p.count; ++i) {
        const PALETTEENTRY& e = p.entries[i];
        // Such an entry skips the search for a match even if its colour is already there: a
        // reserved one will be animated, and sharing a slot would change other entries' pixels
        // with it.
        bool ownEntry = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) != 0;
        int slot = -1;
        if (!ownEntry) {
            for (int k = 0; k < 256 && slot < 0; ++k) {
                bool usable = isStaticEntry(k) || taken[k];
                const PALETTEENTRY& sys = s.systemPalette[k];
                if (usable && sys.peRed == e.peRed && sys.peGreen == e.peGreen &&
                    sys.peBlue == e.peBlue)
                    slot = k;
            }
        }
        // There are 236 free slots. With 256 entries flagged PC_NOCOLLAPSE, entries 0 to 235 take
        // slots 10 to 245 and the last 20 fall through to the nearest colour.
        if (slot < 0 && nextFree <= 245) {
            slot = nextFree++;
            s.systemPalette[slot] = {e.peRed, e.peGreen, e.peBlue, 0};
            taken[slot] = true;
            // Counts slots assigned, even when the colour written equals the one that was there.
            ++changed;
        }
        // Reached when the free slots have run out, so the search sees this palette's own colours
        // and the static ones, with no leftovers.
        if (slot < 0) slot = nearestSystemEntry(e.peRed, e.peGreen, e.peBlue);
        p.toSystem[i] = static_cast<uint8_t>(slot);
    }
    p.realized = true;
    s.foregroundPalette = handle;
    // Pixels at depth 8 are system indices, so a new system palette recolours what is on screen
    // without a surface write; the backend has to hear of it. The map and flags are complete by
    // then.
    if (changed) backend().systemPaletteChanged();
    return changed;
}

HGDIOBJ makeStock(std::unique_ptr<Object> object) { return addObject(std::move(object)); }

}  // namespace

int screenDepth() { return backend().screenDepth(); }

// The order counts: the system palette and its size must be set before the default palette is
// built, because at depth 4 that palette is mapped by searching them.
void resetGdi() {
    State& s = state();
    s.systemPalette.fill({0, 0, 0, 0});
    if (screenDepth() == 4) {
        std::copy(std::begin(kVga), std::end(kVga), s.systemPalette.begin());
        s.systemPaletteSize = 16;
    } else {
        std::copy(std::begin(kStaticLow), std::end(kStaticLow), s.systemPalette.begin());
        std::copy(std::begin(kStaticHigh), std::end(kStaticHigh), s.systemPalette.begin() + 246);
        s.systemPaletteSize = 256;
    }
    // Stock numbers not filled below stay 0, which is what GetStockObject then returns for them.
    std::fill(std::begin(s.stock), std::end(s.stock), 0);
    // Brushes carry no stock flag here; DeleteObject protects them by finding their handle in the
    // stock table.
    auto white = std::make_unique<Brush>();
    white->red = white->green = white->blue = 255;
    s.stock[WHITE_BRUSH] = makeStock(std::move(white));
    s.stock[BLACK_BRUSH] = makeStock(std::make_unique<Brush>());
    auto defaultPalette = std::make_unique<Palette>();
    defaultPalette->stock = true;
    defaultPalette->count = 20;
    for (int i = 0; i < 10; ++i) {
        defaultPalette->entries[i] = kStaticLow[i];
        defaultPalette->entries[10 + i] = kStaticHigh[i];
    }
    // Entries 0 to 9 map to themselves and 10 to 19 to the top of the system palette: 10 gives
    // 246, 19 gives 255.
    for (int i = 0; i < 20; ++i)
        defaultPalette->toSystem[i] = static_cast<uint8_t>(i < 10 ? i : 236 + i);
    if (screenDepth() == 4)
        for (int i = 0; i < 20; ++i)
            defaultPalette->toSystem[i] = nearestSystemEntry(
                defaultPalette->entries[i].peRed, defaultPalette->entries[i].peGreen,
                defaultPalette->entries[i].peBlue);
    s.stock[DEFAULT_PALETTE] = makeStock(std::move(defaultPalette));
    // A single zero pixel. Its handle is kept outside the stock table, so the stock flag is what
    // makes DeleteObject refuse it.
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->stock = true;
    bitmap->width = bitmap->height = bitmap->stride = 1;
    bitmap->pixels = std::make_unique<uint8_t[]>(1);
    s.stockBitmap = makeStock(std::move(bitmap));
}

// Gives a colour in the form surface pixels take: packed RGB at depth 24, otherwise a system
// palette index. White is 0xFFFFFF at depth 24 and 15 at depth 4.
uint32_t surfaceValueOf(BYTE r, BYTE g, BYTE b) {
    return screenDepth() == 24 ? rgbOf(r, g, b) : nearestSystemEntry(r, g, b);
}

// A handle that is no brush leaves the pixels as they were. The backend is not told, so showing
// the result is up to the caller.
void eraseSurface(Window& window, HBRUSH brushHandle) {
    const Brush* brush = getObject<Brush>(brushHandle);
    if (!brush) return;
    uint32_t value = surfaceValueOf(brush->red, brush->green, brush->blue);
    std::fill(window.surface.pixels.begin(), window.surface.pixels.end(), value);
}

// Keeps the top left part that old and new sizes share and makes the rest white. From 100 by 50 to
// 80 by 60, 80 columns of 50 rows are copied and rows 50 to 59 stay white.
void resizeSurface(Window& window, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    Surface resized;
    resized.width = width;
    resized.height = height;
    // The cast comes before the product, so that it is computed in size_t and not in int.
    resized.pixels.assign(static_cast<size_t>(width) * height, surfaceValueOf(255, 255, 255));
    const Surface& old = window.surface;
    // Rows are copied one by one because the two surfaces differ in row length.
    int rows = std::min(height, old.height), cols = std::min(width, old.width);
    for (int y = 0; y < rows; ++y)
        std::copy_n(old.pixels.begin() + static_cast<ptrdiff_t>(y) * old.width, cols,
                    resized.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    window.surface = std::move(resized);
}

// The pointer leads into the window itself, so it must not outlive the window; a resize replaces
// the pixels behind it.
const Surface* windowSurface(HWND handle) {
    Window* w = findWindow(handle);
    return w ? &w->surface : nullptr;
}

// This is the live array, not a copy: later realizing and animating show through it. At depth 4
// the first 16 entries hold the colours.
const PALETTEENTRY* systemPalette() { return state().systemPalette.data(); }

// Returns 0 for an unknown window or a place outside the surface, which cannot be told from a
// black pixel.
uint32_t shownColor(HWND handle, int x, int y) {
    const Surface* s = windowSurface(handle);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
    uint32_t v = s->pixels[static_cast<size_t>(y) * s->width + x];
    if (screenDepth() == 24) return v;
    // The colour is looked up at the time of the call, so the same pixel can give another colour
    // after AnimatePalette.
    const PALETTEENTRY& e = state().systemPalette[v & 0xFF];
    return rgbOf(e.peRed, e.peGreen, e.peBlue);
}

// The buffer must have room for the surface's full width. For an unknown window or row it is left
// untouched.
void shownRow(HWND handle, int y, uint32_t* out) {
    const Surface* s = windowSurface(handle);
    if (!s || y < 0 || y >= s->height) return;
    const uint32_t* row = s->pixels.data() + static_cast<size_t>(y) * s->width;
    if (screenDepth() == 24) {
        std::copy_n(row, s->width, out);
        return;
    }
    // Packing the 256 colours once leaves a single table lookup per pixel.
    uint32_t colors[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = state().systemPalette[i];
        colors[i] = rgbOf(e.peRed, e.peGreen, e.peBlue);
    }
    for (int x = 0; x < s->width; ++x) out[x] = colors[row[x] & 0xFF];
}

}  // namespace platform

using namespace platform;

// --- the operations ------------------------------------------------------------------

int GetDeviceCaps(HDC dcHandle, int index) {
    if (!getObject<DeviceContext>(dcHandle)) return 0;
    int depth = screenDepth();
    // Depth 4 is reported as four planes of one bit, and depth 8 as having 20 reserved colours,
    // the two static tables together. Unknown indices give 0.
    switch (index) {
        case BITSPIXEL: return depth == 4 ? 1 : depth;
        case PLANES: return depth == 4 ? 4 : 1;
        case NUMCOLORS: return depth == 4 ? 16 : (depth == 8 ? 20 : -1);
        case SIZEPALETTE: return depth == 8 ? 256 : 0;
        case NUMRESERVED: return depth == 8 ? 20 : 0;
        case RASTERCAPS: return depth == 8 ? RC_PALETTE : 0;
        default: return 0;
    }
}

// With no window the DC is of type Screen, which stretchIntoDC refuses. A new object is made per
// call with the default palette selected, so a palette selection does not carry over from one
// GetDC to the next.
HDC GetDC(HWND window) {
    if (window && !findWindow(window)) return 0;
    auto dc = std::make_unique<DeviceContext>();
    dc->type = window ? DCType::Window : DCType::Screen;
    dc->window = window;
    dc->palette = state().stock[DEFAULT_PALETTE];
    return addObject(std::move(dc));
}

// The window argument is ignored; the DC's own type decides, and a memory DC is refused.
int ReleaseDC(HWND, HDC dcHandle) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    if (!dc || dc->type == DCType::Memory) return 0;
    removeObject(dcHandle);
    return 1;
}

UINT GetSystemPaletteEntries(HDC dcHandle, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!getObject<DeviceContext>(dcHandle) || !entries) return 0;
    const State& s = state();
    UINT given = 0;
    // Clipped at the palette's end: with 256 entries, start 250 and count 10 give 6.
    for (UINT i = 0; i < count && start + i < static_cast<UINT>(s.systemPaletteSize); ++i) {
        entries[i] = s.systemPalette[start + i];
        ++given;
    }
    return given;
}

// The limit of 256 lets a pixel byte index any entry. The colours are copied, so the caller may
// free its structure; they reach the system palette when RealizePalette is called.
HPALETTE CreatePalette(const LOGPALETTE* logical) {
    if (!logical || logical->palNumEntries == 0 || logical->palNumEntries > 256) return 0;
    auto p = std::make_unique<Palette>();
    p->count = logical->palNumEntries;
    std::copy_n(logical->palPalEntry, p->count, p->entries.begin());
    return addObject(std::move(p));
}

// Changes the DC alone; the third argument is ignored. The old handle is returned so that the
// caller can put it back.
HPALETTE SelectPalette(HDC dcHandle, HPALETTE paletteHandle, BOOL) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    if (!dc || !getObject<Palette>(paletteHandle)) return 0;
    HPALETTE previous = dc->palette;
    dc->palette = paletteHandle;
    return previous;
}

UINT RealizePalette(HDC dcHandle) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    if (!dc) return 0;
    Palette* p = getObject<Palette>(dc->palette);
    // A stock palette is not realized: its map was fixed by resetGdi, and taking the free entries
    // would displace the foreground palette.
    if (!p || p->stock) return 0;
    return realizeInto(*p, dc->palette);
}

void AnimatePalette(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = getObject<Palette>(handle);
    if (!p || !entries) return;
    State& s = state();
    bool shown = false;
    for (UINT i = 0; i < count && start + i < static_cast<UINT>(p->count); ++i) {
        PALETTEENTRY& e = p->entries[start + i];
        // Other entries may share their system slot with equal colours, so changing them would
        // recolour unrelated pixels.
        if (!(e.peFlags & PC_RESERVED)) continue;
        // The entry keeps its own flags, not the caller's; otherwise one call could clear
        // PC_RESERVED and end the animation.
        e = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, e.peFlags};
        // Without ownership of the system entries the logical colour alone changes, and shows once
        // the palette is realized.
        if (p->realized && screenDepth() == 8 && s.foregroundPalette == handle) {
            uint8_t slot = p->toSystem[start + i];
            // A reserved entry can sit on a static slot if realizing ran out of free ones and took
            // the nearest colour.
            if (!isStaticEntry(slot)) {
                s.systemPalette[slot] = {e.peRed, e.peGreen, e.peBlue, 0};
                shown = true;
            }
        }
    }
    // One notice covers the whole range, however many entries changed.
    if (shown) backend().systemPaletteChanged();
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries) {
    Palette* p = getObject<Palette>(handle);
    if (!p || !entries) return 0;
    UINT given = 0;
    for (; given < count && start + given < static_cast<UINT>(p->count); ++given)
        entries[given] = p->entries[start + given];
    return given;
}

HGDIOBJ GetStockObject(int which) {
    if (which < 0 || which >= 20) return 0;
    return state().stock[which];
}

// Bitmaps are the sole objects selected here, and into memory DCs alone; palettes go through
// SelectPalette.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ object) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    if (!dc) return 0;
    if (getObject<Bitmap>(object)) {
        if (dc->type != DCType::Memory) return 0;
        HBITMAP previous = dc->bitmap;
        dc->bitmap = object;
        return previous;
    }
    return 0;
}

// Deletes palettes, bitmaps and brushes that are not stock; a DC is refused by its kind and goes
// through ReleaseDC.
BOOL DeleteObject(HGDIOBJ handle) {
    Object* o = findObject(handle);
    if (!o) return FALSE;
    State& s = state();
    if (auto* p = getObject<Palette>(handle)) {
        if (p->stock) return FALSE;
        // Clears the owner so that no later call takes a dead handle for the foreground palette.
        if (s.foregroundPalette == handle) s.foregroundPalette = 0;
    } else if (auto* b = getObject<Bitmap>(handle)) {
        if (b->stock) return FALSE;
    } else if (o->kind != Kind::Brush) {
        return FALSE;
    }
    for (HGDIOBJ st : s.stock)
        if (st == handle) return FALSE;
    removeObject(handle);
    return TRUE;
}

namespace platform {

// --- stretching ---------------------------------------------------------------------

namespace {

// The value each of the 256 pixel values shows as in the DC's window.
void buildTranslation(const DeviceContext& dc, const RGBQUAD* rgbTable, const WORD* indexTable,
                      uint32_t* out) {
    Palette* p = selectedPalette(dc);
    const int depth = screenDepth();
    // A complete table is built, whatever values the picture uses, so the one given must hold 256
    // entries.
    for (int i = 0; i < 256; ++i) {
        if (indexTable) {
            // An index past the palette's end falls back to entry 0.
            int logical = indexTable[i] < p->count ? indexTable[i] : 0;
            const PALETTEENTRY& e = p->entries[logical];
            if (depth == 24)
                out[i] = rgbOf(e.peRed, e.peGreen, e.peBlue);
            else if (depth == 8 && p->realized)
                out[i] = p->toSystem[logical];
            else
                out[i] = nearestSystemEntry(e.peRed, e.peGreen, e.peBlue);
        } else {
            const RGBQUAD& q = rgbTable[i];
            if (depth == 24) {
                out[i] = rgbOf(q.rgbRed, q.rgbGreen, q.rgbBlue);
                continue;
            }
            // An identity palette (the table's colours are the palette's own) maps
            // straight through; anything else takes the nearest system colour.
            const PALETTEENTRY* e = i < p->count ? &p->entries[i] : nullptr;
            // Searching by colour would lose animated entries. If entry 5 is reserved, black and
            // realized at slot 15, the nearest black is slot 0, and a later AnimatePalette of
            // entry 5 would not reach the pixels drawn.
            if (depth == 8 && p->realized && e && e->peRed == q.rgbRed &&
                e->peGreen == q.rgbGreen && e->peBlue == q.rgbBlue)
                out[i] = p->toSystem[i];
            else
                out[i] = nearestSystemEntry(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
}

}  // namespace

// Exactly one table is expected: indexTable wins if given, otherwise rgbTable is read. Returns the
// row count from stretchRows, or 0 if the DC has no live window.
int stretchIntoDC(HDC dcHandle, const DestRect& dest, const SourceImage& source,
                  const RGBQUAD* rgbTable, const WORD* indexTable) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    if (!dc || dc->type != DCType::Window) return 0;
    Window* window = findWindow(dc->window);
    if (!window) return 0;
    uint32_t translate[256];
    buildTranslation(*dc, rgbTable, indexTable, translate);
    RECT changed{};
    int rows = stretchRows(window->surface, dest, source, translate, changed);
    // While the window is painting, the backend is not told of the single copy.
    if (rows > 0 && !window->painting) backend().surfaceChanged(dc->window, changed);
    return rows;
}

}  // namespace platform

using namespace platform;

int StretchDIBits(HDC dc, int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc,
                  int widthSrc, int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD) {
    // Accepts uncompressed 8-bit pictures stored bottom-up; a negative height, which marks a
    // top-down one, is refused.
    if (!bits || !info || info->bmiHeader.biBitCount != 8 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight <= 0)
        return 0;
    SourceImage source;
    source.bits = static_cast<const uint8_t*>(bits);
    source.width = info->bmiHeader.biWidth;
    source.height = info->bmiHeader.biHeight;
    // Bitmap rows are padded to a multiple of four bytes: a width of 321 gives a stride of 324.
    source.stride = (source.width + 3) & ~3;
    // The caller counts source rows from the bottom of the bottom-up bitmap.
    int topRow = source.height - (ySrc + heightSrc);
    // The header's own size is used because longer header versions push the table back.
    const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
    // With a height of 200, ySrc 0 and heightSrc 50, topRow is 150: the bottom 50 rows.
    DestRect dest{xDest, yDest, widthDest, heightDest, xSrc, topRow, widthSrc, heightSrc};
    if (usage == DIB_PAL_COLORS)
        return stretchIntoDC(dc, dest, source, nullptr, reinterpret_cast<const WORD*>(table));
    return stretchIntoDC(dc, dest, source, reinterpret_cast<const RGBQUAD*>(table), nullptr);
}
