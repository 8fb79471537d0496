// SPDX-License-Identifier: MIT
#include "thumbnail.h"

#include "core_picture.h"
#include "thumbnail_scaler.h"

namespace {

// Row y (0 at the top) of the active buffer, whose rows lie bottom-up.
const uint8_t* rowOf(int y) { return pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride; }

// The colours of the buffer's values: value first + i shows colors[i], black past them.
RgbOfValue colorsOfTable(const PwColorTable& table) {
    RgbOfValue colors{};
    for (int v = 0; v < 256; ++v) {
        const auto i = static_cast<uint8_t>(v - table.first);
        if (i < table.count) colors[static_cast<size_t>(v)] = {table.colors[i].red, table.colors[i].green, table.colors[i].blue};
    }
    return colors;
}

// The active buffer's width x height picture averaged down into thumb, a row at a time.
void scaleInto(pw_image* thumb, int width, int height, const PwColorTable& table) {
    AreaScaler scaler(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pw_image_width(thumb),
                      pw_image_height(thumb), pw_image_pixels(thumb), pw_image_stride(thumb));
    const RgbOfValue colors = colorsOfTable(table);
    for (int y = 0; y < height; ++y) scaler.addIndexedRow(rowOf(y), colors);
}

}  // namespace

bool writeThumbnail(const ToolProgram& program, int size, const std::string& path, std::string& why) {
    PwColorTable table;
    if (!program.ownColors(table)) {
        why = "cannot be written: its own colours are not known";
        return false;
    }
    // The program keeps the sizes as 16 bits; past 32767 they are to be taken as unsigned.
    const int width = static_cast<uint16_t>(app.imageWidth), height = static_cast<uint16_t>(app.imageHeight);
    const ThumbnailSize to = thumbnailSize(width, height, size);
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_RGB, static_cast<uint32_t>(to.width), static_cast<uint32_t>(to.height)) !=
        PW_OK) {
        why = "cannot be written: no memory for the thumbnail";
        return false;
    }
    const CoreImage thumb(made);
    scaleInto(made, width, height, table);
    return writeStill(made, OutputFormat::Png, path, nullptr, why);
}
