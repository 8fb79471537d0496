// SPDX-License-Identifier: MIT
// The platform's object table: every handle the Windows-style calls hand out names one
// entry here. Internal to platform/.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "winapi.h"

namespace platform {

enum class Kind { Palette, DC, Bitmap, Brush, Menu, Window, Memory, Module, Icon, Cursor, Drop };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
};

HANDLE addObject(std::unique_ptr<Object> object);
Object* findObject(HANDLE handle);
void removeObject(HANDLE handle);

template <class T>
T* getObject(HANDLE handle) {
    Object* object = findObject(handle);
    return object && object->kind == T::kKind ? static_cast<T*>(object) : nullptr;
}

struct Palette : Object {
    static constexpr Kind kKind = Kind::Palette;
    Palette() : Object(kKind) {}
    bool stock = false;
    int count = 0;
    std::array<PALETTEENTRY, 256> entries{};
    std::array<uint8_t, 256> toSystem{};  // system entry of each logical entry, once realized
    bool realized = false;
};

struct Brush : Object {
    static constexpr Kind kKind = Kind::Brush;
    Brush() : Object(kKind) {}
    BYTE red = 0, green = 0, blue = 0;
};

// An 8-bit bottom-up bitmap with its own colour table, as WinG makes them.
struct Bitmap : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(kKind) {}
    bool stock = false;
    int width = 0, height = 0, stride = 0;
    std::unique_ptr<uint8_t[]> pixels;
    std::array<RGBQUAD, 256> colors{};
};

enum class DCType { Window, Screen, Memory };

struct DeviceContext : Object {
    static constexpr Kind kKind = Kind::DC;
    DeviceContext() : Object(kKind) {}
    DCType type = DCType::Screen;
    HWND window = 0;
    HPALETTE palette = 0;
    HBITMAP bitmap = 0;
    bool paintDC = false;
};

struct Memory : Object {
    static constexpr Kind kKind = Kind::Memory;
    Memory() : Object(kKind) {}
    ~Memory() override { std::free(block); }
    void* block = nullptr;
    DWORD size = 0;
    int locks = 0;
};

struct Module : Object {
    static constexpr Kind kKind = Kind::Module;
    Module() : Object(kKind) {}
    std::string name;
    int references = 0;
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = 0;
};

struct Menu : Object {
    static constexpr Kind kKind = Kind::Menu;
    Menu() : Object(kKind) {}
    std::vector<MenuItem> items;
};

// The files of one drop on a window, until the program's DragFinish.
struct DroppedFiles : Object {
    static constexpr Kind kKind = Kind::Drop;
    DroppedFiles() : Object(kKind) {}
    std::vector<std::string> paths;
};

struct Plain : Object {  // icons and cursors: nothing but a handle
    explicit Plain(Kind k) : Object(k) {}
};

}  // namespace platform
