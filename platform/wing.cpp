// SPDX-License-Identifier: MIT
#include "wing.h"

#include <cstring>
#include <set>

#include "core.h"
#include "stretch.h"
#include "test_hooks.h"

namespace platform {

namespace {

// Acts as a small loadable display module: LoadLibrary gives its handle, GetProcAddress turns an
// ordinal into one of the functions here, and FreeLibrary drops a reference. Through those
// functions a caller makes a memory DC and an 8-bit bitmap, then blits from whichever bitmap the
// DC holds. Module, DCs and bitmaps are kept as objects in the shared state, and handles are
// looked up anew on each call. Two static switches make loading or single ordinals fail on demand.
std::set<uint16_t>& withheld() {
    static std::set<uint16_t> s;
    return s;
}
bool& loadFails() {
    static bool fail = false;
    return fail;
}

// Null for anything but a memory DC, which is how setColorTable and stretchBlt refuse other
// handles.
Bitmap* selectedBitmap(HDC dcHandle) {
    DeviceContext* dc = getObject<DeviceContext>(dcHandle);
    return dc && dc->type == DCType::Memory ? getObject<Bitmap>(dc->bitmap) : nullptr;
}

HDC createDC() {
    auto dc = std::make_unique<DeviceContext>();
    dc->type = DCType::Memory;
    dc->bitmap = state().stockBitmap;
    return addObject(std::move(dc));
}

HBITMAP createBitmap(HDC dcHandle, const BITMAPINFO* info, void** bits) {
    if (!getObject<DeviceContext>(dcHandle) || !info || !bits) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 8 || h.biWidth <= 0 || h.biHeight <= 0) return 0;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = h.biWidth;
    bitmap->height = h.biHeight;
    // Rows are padded to a multiple of four bytes: width 321 gives 324, width 320 stays 320.
    bitmap->stride = (h.biWidth + 3) & ~3;
    size_t size = static_cast<size_t>(bitmap->stride) * static_cast<size_t>(bitmap->height);
    bitmap->pixels.reset(new (std::nothrow) uint8_t[size]);
    if (!bitmap->pixels) return 0;
    // The table starts biSize bytes in, and 256 entries are read whatever biClrUsed says, so the
    // caller must supply them all.
    std::memcpy(bitmap->colors.data(),
                reinterpret_cast<const uint8_t*>(info) + h.biSize, sizeof(RGBQUAD) * 256);
    // Fetched before the move empties bitmap; the caller's pointer is set only once a handle
    // exists.
    void* pixels = bitmap->pixels.get();
    HBITMAP handle = addObject(std::move(bitmap));
    if (handle) *bits = pixels;
    return handle;
}

UINT setColorTable(HDC dcHandle, UINT start, UINT count, const RGBQUAD* colors) {
    Bitmap* bitmap = selectedBitmap(dcHandle);
    if (!bitmap || !colors) return 0;
    UINT done = 0;
    // Stops at the table's end: start 250 with count 10 copies 6 entries and returns 6.
    for (; done < count && start + done < 256; ++done) bitmap->colors[start + done] = colors[done];
    return done;
}

BOOL stretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                int srcWidth, int srcHeight) {
    Bitmap* bitmap = selectedBitmap(source);
    if (!bitmap) return FALSE;
    SourceImage image{bitmap->pixels.get(), bitmap->width, bitmap->height, bitmap->stride};
    DestRect rect{x, y, width, height, srcX, srcY, srcWidth, srcHeight};
    stretchIntoDC(dest, rect, image, bitmap->colors.data(), nullptr);
    return TRUE;
}

BOOL bitBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY) {
    return stretchBlt(dest, x, y, width, height, source, srcX, srcY, width, height);
}

FARPROC entryOf(uint16_t ordinal) {
    // A withheld ordinal gives the same null as an unknown one.
    if (withheld().count(ordinal)) return nullptr;
    switch (ordinal) {
        // The caller must cast the result back to the matching type in wing.h before calling it.
        case kWinGCreateDC: return reinterpret_cast<FARPROC>(&createDC);
        case kWinGCreateBitmap: return reinterpret_cast<FARPROC>(&createBitmap);
        case kWinGSetDIBColorTable: return reinterpret_cast<FARPROC>(&setColorTable);
        case kWinGStretchBlt: return reinterpret_cast<FARPROC>(&stretchBlt);
        case kWinGBitBlt: return reinterpret_cast<FARPROC>(&bitBlt);
        default: return nullptr;
    }
}

}  // namespace

void withholdWinGOrdinal(uint16_t ordinal) {
    // Ordinal 0 restores every withheld entry.
    if (ordinal == 0)
        withheld().clear();
    else
        withheld().insert(ordinal);
}

void failLoadLibrary(bool fail) { loadFails() = fail; }

int wingBitmapCount() {
    int n = 0;
    for (auto& o : state().objects)
        if (o && o->kind == Kind::Bitmap && !static_cast<Bitmap*>(o.get())->stock) ++n;
    return n;
}

}  // namespace platform

using namespace platform;

namespace {
constexpr const char* kWinGName = "WING.DLL";

// The module's name without a folder, as LoadLibrary compares it.
std::string baseName(const char* path) {
    std::string p = path;
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}
}  // namespace

// Only the built-in WinG module can be loaded; no file is ever read or run for it.
HMODULE LoadLibrary(LPCSTR name) {
    // 2 is below 32, so callers read it as an error code, not a handle.
    if (!name || loadFails() || upperCase(baseName(name)) != kWinGName) return 2;  // not found
    State& s = state();
    Module* module = getObject<Module>(s.wingModule);
    if (!module) {
        auto created = std::make_unique<Module>();
        created->name = kWinGName;
        module = created.get();
        s.wingModule = addObject(std::move(created));
    }
    ++module->references;
    return s.wingModule;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
    if (!getObject<Module>(handle)) return nullptr;
    // The pointer itself carries the number, as MAKEINTRESOURCE packs it; a value above 16 bits is
    // taken as a text name.
    auto ordinal = reinterpret_cast<uintptr_t>(name);
    if (ordinal > 0xFFFF) return nullptr;  // the module exports by ordinal only
    return entryOf(static_cast<uint16_t>(ordinal));
}

void FreeLibrary(HMODULE handle) {
    Module* module = getObject<Module>(handle);
    if (!module) return;
    // Loads and frees must pair up: after two loads, only the second free removes the module, and
    // the next load builds a new one.
    if (--module->references <= 0) {
        removeObject(handle);
        state().wingModule = 0;
    }
}

namespace platform {
bool wingModuleLoaded() { return getObject<Module>(state().wingModule) != nullptr; }
}  // namespace platform
