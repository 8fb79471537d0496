// SPDX-License-Identifier: MIT
// The tables that kit files keep for themselves, outside pwState, put back as they are at
// program start. Each function sits beside the tables it resets; pwResetState calls them
// all, so that a reset leaves the whole kit as a fresh process has it. Internal to the kit.
#pragma once

void resetBmpColors();        // kit/bmp/show_bmp.cpp: bmpColors
void resetPcxShownHeader();   // kit/pcx/show_pcx.cpp: the display's header copy
void resetPcxWrittenHeader(); // kit/pcx/make_pcx.cpp: the writer's header record
void resetFlicScratchHeader(); // kit/flic/flic_file.cpp: the header pwFlicOpen reads
void resetFlicTables();       // kit/flic/flic_palette.cpp: flicPalette, flicRemap, the merge tables
void resetFlicCanvas();       // kit/flic/flic_canvas.cpp: the flic's own pixel values
void resetReductionTables();  // kit/core/reduce_colors.cpp: the tables of pwReduceColors
void resetKeyTable();         // kit/core/key_down.cpp: pwKeyDown's key table
void resetShownColors();      // kit/core/shown_colors.cpp: the table of the picture last shown
void resetPngError();         // kit/png/png_session.cpp: the PNG library's last reason
