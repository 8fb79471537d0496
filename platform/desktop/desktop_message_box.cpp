// SPDX-License-Identifier: MIT
// The message boxes of the desktop backend: a small modal window with the caption, the
// icon the type asks for, the text and its buttons: OK for the program's MB_OK boxes,
// Yes and No for the overwrite question, whose default is No so that a stray Enter
// loses nothing. FLTK's own boxes draw a fixed icon each and make their second button
// the default, so the boxes are built here.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "desktop.h"
#include "desktop_window.h"

namespace platform {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMostTextWidth = 520;

enum class Icon { Blank, Stop, Question, Exclamation, Information };

Icon iconOf(UINT type) {
    switch (type & 0x00F0) {
        case MB_ICONSTOP: return Icon::Stop;
        case MB_ICONQUESTION: return Icon::Question;
        case MB_ICONEXCLAMATION: return Icon::Exclamation;
        case MB_ICONINFORMATION: return Icon::Information;
        default: return Icon::Blank;
    }
}

class IconView : public Fl_Widget {
public:
    IconView(int x, int y, Icon icon) : Fl_Widget(x, y, kIconSize, kIconSize), icon_(icon) {}
    void draw() override {
        static const struct {
            Fl_Color disc, mark;
            const char* sign;
        } kLook[] = {{FL_BLACK, FL_BLACK, ""},
                     {FL_RED, FL_WHITE, "X"},
                     {FL_DARK_BLUE, FL_WHITE, "?"},
                     {FL_YELLOW, FL_BLACK, "!"},
                     {FL_BLUE, FL_WHITE, "i"}};
        const auto& look = kLook[static_cast<int>(icon_)];
        fl_color(look.disc);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(look.mark);
        fl_font(FL_HELVETICA_BOLD, 22);
        fl_draw(look.sign, x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
    }

private:
    Icon icon_;
};

// The text as given: no '&' underlines and no '@' symbols, which a file name may hold.
class PlainText : public Fl_Widget {
public:
    PlainText(int x, int y, int w, int h, const std::string& text)
        : Fl_Widget(x, y, w, h), text_(text) {}
    void draw() override {
        fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(text_.c_str(), x(), y(), w(), h(),
                FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
    }

private:
    std::string text_;
};

// The answer of the button pressed; the close box and Escape give the box's own.
struct Answer {
    int value;
};

void pressed(Fl_Widget* widget, void* answer) {
    Fl_Window* box = widget->window() ? widget->window() : static_cast<Fl_Window*>(widget);
    if (widget != box) static_cast<Answer*>(box->user_data())->value = static_cast<int>(reinterpret_cast<intptr_t>(answer));
    box->hide();
}

}  // namespace

int DesktopBackend::messageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) {
    return showBox(owner, text, caption, type, {{"OK", IDOK, true}}, IDOK);
}

bool DesktopBackend::confirmOverwrite(HWND owner, const std::string& path) {
    return showBox(owner, path + " already exists.\nDo you want to replace it?", "Save As", MB_ICONQUESTION,
                   {{"&Yes", 1, false}, {"&No", 0, true}}, 0) == 1;
}

int DesktopBackend::showBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                            const std::vector<BoxButton>& buttons, int onEscape) {
    const int buttonCount = static_cast<int>(buttons.size());
    Icon icon = iconOf(type);
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textWidth = kMostTextWidth, textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    textWidth = std::clamp(textWidth, 160, kMostTextWidth);
    textHeight = std::max(textHeight, kIconSize);

    int textLeft = kMargin + (icon == Icon::Blank ? 0 : kIconSize + kMargin);
    const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kMargin;
    int width = std::max(textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin);
    int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    Fl_Window box(width, height);
    box.copy_label(caption.c_str());
    if (icon != Icon::Blank) new IconView(kMargin, kMargin, icon);
    new PlainText(textLeft, kMargin, textWidth, textHeight, text);
    int left = (width - buttonsWidth) / 2;
    Fl_Button* defaultButton = nullptr;
    for (int i = 0; i < buttonCount; ++i, left += kButtonWidth + kMargin) {
        const int top = height - kMargin - kButtonHeight;
        Fl_Button* button = buttons[i].isDefault
                                ? new Fl_Return_Button(left, top, kButtonWidth, kButtonHeight, buttons[i].label)
                                : new Fl_Button(left, top, kButtonWidth, kButtonHeight, buttons[i].label);
        button->callback(pressed, reinterpret_cast<void*>(static_cast<intptr_t>(buttons[i].answer)));
        if (buttons[i].isDefault) defaultButton = button;
    }
    box.end();
    Answer answer{onEscape};
    box.user_data(&answer);
    box.callback(pressed);  // the close box and Escape
    box.set_modal();
    if (DesktopWindow* parent = find(owner))
        box.position(parent->x() + std::max((parent->w() - width) / 2, 0),
                     parent->y() + std::max((parent->h() - height) / 2, 0));
    box.show();
    // Space presses the button with the focus: the default one, as Enter does.
    if (defaultButton) defaultButton->take_focus();
    while (box.shown()) Fl::wait();
    Fl::flush();  // off the screen now, though the command goes on without serving events
    return answer.value;
}

}  // namespace platform
