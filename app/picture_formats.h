// SPDX-License-Identifier: MIT
// The still formats beyond the menus' own: PNG and GIF open through the BMP menu, by
// their content, and Make writes whichever of BMP, PCX, PNG and GIF the typed name's
// extension names.
#pragma once

#include <string>

#include "commands.h"

enum class PictureFormat { None, Bmp, Pcx, Png, Gif, Flic };

// The format a name's extension names, in any letter case; None for a name without an
// extension or with one of no format of the program's.
PictureFormat FormatOfName(const std::string& name);

// The name that the Save dialog proposes: the opened file's title up to its first dot,
// for a flic the frame shown ("a-0012"), and the extension in lower case ("a-0012.bmp");
// empty when no file was opened.
std::string ProposedSaveName(LPCSTR extension);

// The BMP menu's Open on the chosen file: a PNG or a GIF (told by its content) opens as
// its own, anything else as a BMP file.
CommandResult PictureOpenChosen();
CommandResult PngOpenChosen();
// A GIF shows its first frame, as a still.
CommandResult GifOpenChosen();
// True when the file starts as a GIF does.
bool IsGifFile(const std::string& path);

// Make from a menu of this format: asks for the name, then writes the format that the
// name's extension names, or the menu's for a name without one; a flic's extension is
// refused, since Make writes stills.
CommandResult MakeByName(PictureFormat menuFormat);

// The caption of the still shown ("BMP", "PNG" or "GIF"), for the BMP menu's Info.
LPCSTR ShownStillCaption();
void SetShownStillCaption(LPCSTR caption);
