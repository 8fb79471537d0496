// SPDX-License-Identifier: MIT
// The keyboard's physical state, asked of the X server at the moment of the call, so
// that a loop which serves no event still sees a key being held.
#include <FL/Fl.H>

#include "desktop.h"

namespace platform {

namespace {

struct KeyPair {
    int virtualKey;
    int fltkKey;
};

constexpr KeyPair kKeys[] = {
    {0x08, FL_BackSpace},   {0x09, FL_Tab},          {0x0D, FL_Enter},       {0x10, FL_Shift_L},
    {0x11, FL_Control_L},   {0x12, FL_Alt_L},        {0x13, FL_Pause},       {0x14, FL_Caps_Lock},
    {0x1B, FL_Escape},      {0x20, ' '},             {0x21, FL_Page_Up},     {0x22, FL_Page_Down},
    {0x23, FL_End},         {0x24, FL_Home},         {0x25, FL_Left},        {0x26, FL_Up},
    {0x27, FL_Right},       {0x28, FL_Down},         {0x2C, FL_Print},       {0x2D, FL_Insert},
    {0x2E, FL_Delete},      {0x6A, FL_KP + '*'},     {0x6B, FL_KP + '+'},    {0x6D, FL_KP + '-'},
    {0x6E, FL_KP + '.'},    {0x6F, FL_KP + '/'},     {0x90, FL_Num_Lock},    {0x91, FL_Scroll_Lock},
    {0xBA, ';'},            {0xBB, '='},             {0xBC, ','},            {0xBD, '-'},
    {0xBE, '.'},            {0xBF, '/'},             {0xC0, '`'},            {0xDB, '['},
    {0xDC, '\\'},           {0xDD, ']'},             {0xDE, '\''},
};

// The right-hand twin of a modifier key, which counts as the same virtual key.
int rightHandOf(int fltkKey) {
    switch (fltkKey) {
        case FL_Shift_L: return FL_Shift_R;
        case FL_Control_L: return FL_Control_R;
        case FL_Alt_L: return FL_Alt_R;
        default: return 0;
    }
}

}  // namespace

int fltkKeyOf(int virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9') return virtualKey;
    if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 'a';
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return FL_KP + '0' + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) return FL_F + 1 + (virtualKey - 0x70);
    for (const KeyPair& pair : kKeys)
        if (pair.virtualKey == virtualKey) return pair.fltkKey;
    return 0;
}

int virtualKeyOf(int fltkKey) {
    if (fltkKey >= 'a' && fltkKey <= 'z') return fltkKey - 'a' + 'A';
    if (int left = fltkKey == FL_Shift_R ? FL_Shift_L
                   : fltkKey == FL_Control_R ? FL_Control_L
                   : fltkKey == FL_Alt_R     ? FL_Alt_L
                                             : 0)
        fltkKey = left;
    for (int virtualKey = 1; virtualKey < 256; ++virtualKey)
        if (fltkKeyOf(virtualKey) == fltkKey) return virtualKey;
    return 0;
}

bool DesktopBackend::keyIsDown(int virtualKey) {
    int key = fltkKeyOf(virtualKey);
    if (!key) return false;
    // Fl::get_key reads the server's key map afresh on every call.
    if (Fl::get_key(key)) return true;
    int twin = rightHandOf(key);
    return twin && Fl::get_key(twin);
}

}  // namespace platform
