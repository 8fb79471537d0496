// SPDX-License-Identifier: MIT
// A kit ready for the flic player: a headless screen and an active buffer of a chosen
// size, the flic tables as at program start (the reset clears them).
#pragma once

#include <string>

#include "flic_writer.h"
#include "headless_env.h"

namespace pwtest {

// Makes flicRemap the identity, so that tests read the flic's own pixel values.
void identityRemap();
// Number of files this process holds open; a call that leaks a handle changes it.
int openFileCount();

class FlicKit {
public:
    FlicKit(uint16_t bufferWidth, uint16_t bufferHeight, int depth = 24);
    ~FlicKit();

    // Pixel (x, y) of the active buffer, row 0 at the top.
    uint8_t& pixel(int x, int y) const;
    // Sets every pixel of the active buffer to value.
    void fill(uint8_t value) const;
    // Writes the bytes to a file in the scratch folder and gives its path.
    std::string save(const std::string& name, const flic::Bytes& bytes);
    // Saves and opens the bytes; fails the test when they do not open.
    FlicContext open(const flic::Bytes& bytes, const std::string& name = "test.fli");
    // Where the file stands now.
    static long filePosition(HFILE file);

    Headless env;
    int16_t buffer = -1;
};

}  // namespace pwtest
