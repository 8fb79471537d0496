// SPDX-License-Identifier: MIT
// "-" on the command line: standard input as IN, standard output as OUT. The kit opens
// and writes files by path, so standard input, like any input that can be read only once
// (a FIFO), is read once into memory and opened there, and standard output goes through a
// file in a private folder; both go away with this object, or with a signal that ends
// the program (signal_cleanup.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_format.h"
#include "signal_cleanup.h"

// The name messages give an argument: "standard input" or "standard output" for "-".
std::string inputName(const std::string& in);
std::string outputName(const std::string& out);

class StreamFiles {
public:
    StreamFiles() = default;
    ~StreamFiles();
    StreamFiles(const StreamFiles&) = delete;
    StreamFiles& operator=(const StreamFiles&) = delete;

    // The file to open for IN: IN itself, or for standard input or a FIFO, a file that
    // holds what it gave. Empty, with why, when that fails.
    std::string input(const std::string& in, std::string& why);
    // The same for an IN already read into bytes: IN itself when it is a file that opens
    // again, else a file that holds the bytes.
    std::string input(const std::string& in, const std::vector<uint8_t>& bytes, std::string& why);
    // The file to write for OUT: OUT itself, or one that finishOutput copies to
    // standard output. Empty, with why, when no such file can be made.
    std::string output(const std::string& out, OutputFormat format, std::string& why);
    // Copies what was written to standard output, when OUT was "-".
    bool finishOutput(std::string& why);

private:
    bool makeFolder(std::string& why);
    std::string keep(int from, std::string& why);
    int keeper(std::string& path, std::string& why);
    std::string folder_;
    SignalCleanup cleanup_;
    int inMemory_ = -1;
    std::string toStandardOutput_;
};

// Whether binary output can go to standard output (which is not a terminal).
bool standardOutputTakesBinary();
// Writes what stdio holds for standard output; false, with why, when it could not be.
bool flushStandardOutput(std::string& why);
