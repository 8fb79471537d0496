// SPDX-License-Identifier: MIT
// Whether Make can write the picture: the writers take 16-bit signed coordinates, so a
// side of more than 32768 pixels lies beyond their reach, whatever the format's fields.
#include <string>

#include "commands.h"

bool PictureWithinWritersReach() {
    constexpr uint32_t kReach = 32768;  // coordinates 0 to 32767
    return static_cast<uint16_t>(app.imageWidth) <= kReach && static_cast<uint16_t>(app.imageHeight) <= kReach;
}

CommandResult TooLargeToWrite(LPCSTR caption) {
    // The format's own fields hold more: the limit is the writers' reach.
    std::string format = "%s is too large for ";
    format += caption;
    format += ": the program writes at most 32768 pixels a side.";
    return StopNamingFile(CommandStatus::NotWritten, caption, format.c_str());
}
