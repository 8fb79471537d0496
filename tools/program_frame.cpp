// SPDX-License-Identifier: MIT
#include "program_frame.h"

#include <cstring>

#include "tool_program.h"

namespace {

// The active buffer's top-left picture, whose rows lie bottom-up, as the file's values
// (value - first, as the exact writers store a picture) with the table's colours.
CoreImage shownPicture(const PwColorTable& table) {
    // The casts read both sides as unsigned 16-bit numbers: a stored -25536 means 40000.
    const uint32_t width = static_cast<uint16_t>(app.imageWidth), height = static_cast<uint16_t>(app.imageHeight);
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_INDEXED, width, height) != PW_OK) return nullptr;
    CoreImage image(made);
    for (uint32_t y = 0; y < height; ++y) {
        // The picture's top row is the buffer's row maxY: with maxY 199, y = 0 reads row 199 and y
        // = 1 row 198.
        const uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - static_cast<int32_t>(y)) * pwState.stride;
        uint8_t* out = pw_image_pixels(made) + size_t{y} * pw_image_stride(made);
        // With first at 10, a screen value of 12 becomes the file's value 2, which indexes the
        // colours set below.
        for (uint32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(row[x] - table.first);
    }
    pw_color colors[256];
    for (uint16_t i = 0; i < table.count; ++i) colors[i] = {table.colors[i].red, table.colors[i].green, table.colors[i].blue};
    if (pw_image_set_palette(made, colors, table.count) != PW_OK) return nullptr;
    return image;
}

}  // namespace

struct ProgramFrames::Program {
    explicit Program(int depth) : tool(depth, false) {}
    ToolProgram tool;
};

ProgramFrames::ProgramFrames(int depth) : depth_(depth) {}

// Defaulted here, where Program is complete; unique_ptr could not delete it from the header's
// forward declaration.
ProgramFrames::~ProgramFrames() = default;

CoreImage ProgramFrames::open(const std::string& path, std::string& why) {
    // Made at the first open and kept for the later ones.
    if (!program_) program_ = std::make_unique<Program>(depth_);
    ToolProgram& program = program_->tool;
    const FileKind kind = kindOfFile(path, why);
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return nullptr;
    if (program.open(path, kind, why) != ToolProgram::Opened::Shown) return nullptr;
    PwColorTable table;
    if (!program.ownColors(table)) {
        why = "its own colours are not known";
        return nullptr;
    }
    // shownPicture reads the global app and pwState, so it must run after this open and before
    // another changes them.
    CoreImage image = shownPicture(table);
    if (!image) why = "too large to show";
    return image;
}
