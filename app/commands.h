// SPDX-License-Identifier: MIT
// The menu's commands: each tells what it did in a result, which the window shows in its
// message box and pwtool prints; one table routes a command id to its handler.
#pragma once

#include <string>

#include "app_state.h"

enum class CommandStatus {
    Done,        // did what was asked (an Info box is information, not a failure)
    NoFile,      // the file dialog gave no name: cancelled, or it refused one and said why
    NotTaken,    // Open did not take the file: not of the format, or too large to show
    NotShown,    // Open took the file but could not show the picture
    NotWritten,  // Make could not write the file
};

struct CommandResult {
    CommandStatus status = CommandStatus::Done;
    std::string text;  // the message box's text; empty when the command shows none
    std::string caption;
    UINT type = MB_OK;  // buttons and icon, as MessageBox takes them
    bool done() const { return status == CommandStatus::Done; }
};

// The one place where a result becomes the program's message box; none for an empty text.
void ShowResult(const CommandResult& result);
// The result of a command whose file dialog gave no name: no box of its own.
CommandResult NoFileChosen();
// A stop box of a command that did not do what was asked: format, with one %s for the
// title that the last dialog chose.
CommandResult StopNamingFile(CommandStatus status, LPCSTR caption, LPCSTR format);
// An information box of app.message.
CommandResult Information(LPCSTR caption);
// A picture's Info: its title, size and colour count in an information box.
CommandResult PictureInfo(LPCSTR caption);
// An Open's picture goes into a new buffer beside the one shown, so that a picture that
// cannot be shown leaves the program as it was before the Open's dialog chose the file
// (its picture, title, size, colours, menus). The dialog remembers that state; then:
// BufferForImage makes and opens a buffer of the image's size: Done, or, when none
// can be made, the stop message with the command's caption that says the picture is too
// large to show, with the earlier picture given back.
CommandResult BufferForImage(LPCSTR caption);
void RememberPictureBeforeOpen();
// The new picture was shown: the earlier buffer goes.
void KeepOpenedPicture();
// The new picture cannot be shown: its buffer goes and the earlier picture is the
// program's again. Gives refusal back, for the Open to return.
CommandResult GiveBackPicture(CommandResult refusal);
// The stop message with the command's caption that says the picture is too large to show.
CommandResult TooLargeToShow(LPCSTR caption);
// Whether a true-colour picture of the program's image size can be held at full colour
// to be fitted; TooLargeForFullColor refuses one that cannot, naming the limit.
bool FullColorFits();
CommandResult TooLargeForFullColor(LPCSTR caption);
// A PCX window's corners as the kit places them, 16-bit signed, and as the file's
// unsigned fields hold them (sides of 1 to 65535): a window that holds pixels but
// cannot be placed (reaching past 32767) is refused by PcxWindowTooLarge, naming the limit.
bool PcxWindowPlaced(const PcxHeader& header);
bool PcxWindowHoldsPixels(const PcxHeader& header);
CommandResult PcxWindowTooLarge(LPCSTR caption);
// Whether the writers' coordinates reach every pixel of the picture; when they do not,
// Make stops before asking for a name, with the message TooLargeToWrite gives: "TITLE is
// too large for BMP." for the caption "BMP".
bool PictureWithinWritersReach();
CommandResult TooLargeToWrite(LPCSTR caption);

// The program's keys, from WM_KEYDOWN and WM_CHAR: true when the key did something.
bool UseKey(HWND window, UINT virtualKey);
bool UseCharacter(HWND window, UINT character);

using CommandHandler = CommandResult (*)();
// The handler of a menu command; nullptr for an id without one (Quit belongs to the
// window, which it closes).
CommandHandler FindCommand(UINT id);

CommandResult BmpOpen();
// The Opens' own work on the file that their dialog chose (app.filePath).
CommandResult BmpOpenChosen();
CommandResult PcxOpenChosen();
CommandResult FlicOpenChosen();
CommandResult BmpMake();
CommandResult BmpInfo();
CommandResult PcxOpen();
CommandResult PcxMake();
CommandResult PcxInfo();
CommandResult FlicOpen();
CommandResult FlicPlay();
CommandResult FlicFrame();
CommandResult FlicReset();
CommandResult FlicInfo();
