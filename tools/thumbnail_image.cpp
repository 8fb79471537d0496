// SPDX-License-Identifier: MIT
#include "thumbnail_image.h"

// Turns a decoded picture into an RGB thumbnail by feeding its rows one by one to an AreaScaler,
// which writes straight into the new image's pixels. Indexed rows go through a full 256-entry
// colour table, so that a value past the palette still finds an entry.
RgbOfValue colorsOfPalette(const pw_image* image) {
    RgbOfValue colors{};
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    for (uint32_t v = 0; v < count && v < colors.size(); ++v) colors[v] = {palette[v].red, palette[v].green, palette[v].blue};
    return colors;
}

CoreImage thumbnailOf(const pw_image* image, ThumbnailSize to) {
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_RGB, to.width, to.height) !=
        PW_OK)
        return nullptr;
    CoreImage thumb(made);
    const uint32_t height = pw_image_height(image);
    AreaScaler scaler(pw_image_width(image), height, pw_image_width(made), pw_image_height(made),
                      pw_image_pixels(made), pw_image_stride(made));
    const uint8_t* row = pw_image_const_pixels(image);
    // An indexed picture is put in colours a row at a time, never whole.
    if (pw_image_kind(image) == PW_PIXELS_INDEXED) {
        const RgbOfValue colors = colorsOfPalette(image);
        for (uint32_t y = 0; y < height; ++y, row += pw_image_stride(image)) scaler.addIndexedRow(row, colors);
    } else {
        // addRow reads three bytes a pixel; the stride, not the width, leads to the next row.
        for (uint32_t y = 0; y < height; ++y, row += pw_image_stride(image)) scaler.addRow(row);
    }
    // Nothing is left to flush: adding the last source row completes the last target row.
    return thumb;
}
