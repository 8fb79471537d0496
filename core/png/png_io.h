// SPDX-License-Identifier: MIT
// The core's way to libpng: a read over a Source and a write through any write
// function, each with the messages of its own session (libpng's error and its last
// warning, kept and never printed) and the reader's limits. libpng leaves a failing call
// by longjmp; the setjmp is taken in the codec's small guarded functions, over which no
// object that needs a destructor may live. Internal to core/png.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "image/failure.h"
#include "image/limits.h"
#include "io/source.h"

namespace pwcore {

// What libpng said in one session, and why the input stopped when it did.
struct PngMessages {
    char error[160] = "";
    // libpng tells what is wrong with a header in a warning, then gives up with "Invalid
    // IHDR data": the last warning goes with the error.
    char warning[120] = "";
    bool inputEnded = false;
    bool inputFailed = false;
};

// Records code with the reason "PNG: <libpng's error> (<its last warning>)<tail>".
pw_result notePngFailure(const PngMessages& messages, pw_result code, const char* tail, Failure& failure);

// A libpng context and its info record, and the messages libpng's handlers fill. Made
// in place and never moved: libpng holds its address.
class PngSession {
public:
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }
    const PngMessages& messages() const { return messages_; }

protected:
    PngSession() = default;
    ~PngSession() = default;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PngMessages messages_;
};

// Where a read takes its bytes: read(user, into, count) copies up to count of them and
// gives how many came; failed(user), when given, tells a short read that failed from
// the end of the data. ended is libpng's error at the end, for the reason.
struct PngInput {
    size_t (*read)(void* user, uint8_t* into, size_t count);
    bool (*failed)(const void* user);
    void* user;
    const char* ended = "the data ends early";
};

// Where libpng's reads stand among the chunks, followed through the bytes it reads.
class PngChunkTrack {
public:
    void pass(const uint8_t* bytes, size_t count);
    // Whether the next read is of an IDAT chunk's data (not its header or CRC).
    bool atImageData() const { return idat_ && have_ == 0 && at_ + 4 < end_; }
    // The bytes of the IDAT chunk under way (data and CRC) not read yet; 0 between chunks.
    uint64_t imageDataLeft() const { return idat_ && have_ == 0 && at_ < end_ ? end_ - at_ : 0; }

private:
    uint64_t at_ = 0, end_ = 8;  // the signature comes first
    uint8_t head_[8] = {};       // a chunk's length and type as they come
    unsigned have_ = 0;
    bool idat_ = false;
};

// A read of the PNG that a Source or any other input gives.
class PngReading : public PngSession {
public:
    PngReading() = default;
    ~PngReading() { close(); }
    // Starts a read over in, held to limits; false when libpng had no memory.
    bool open(Source& in, const Limits& limits);
    bool open(const PngInput& in, const Limits& limits);
    void close();

    // Counts the rows libpng decodes, rows of them in all (set before the rows start).
    // Once the last is decoded, a read of more image data stops libpng, which would
    // inflate the rest of the stream whatever its length: the read ends there, with
    // stoppedAfterRows() true and the rows whole.
    void stopAfterRows(uint64_t rows);
    bool stoppedAfterRows() const { return stopped_; }
    uint64_t imageDataLeft() const { return track_.imageDataLeft(); }

private:
    static void readFromInput(png_structp png, png_bytep into, size_t count);
    static void rowDecoded(png_structp png, png_row_infop row, png_bytep data);
    PngInput in_{};
    PngChunkTrack track_;
    uint64_t rowsLeft_ = 0;
    bool rowsWhole_ = false;
    bool stopped_ = false;
};

// Runs steps() with libpng's errors caught: false when libpng gave up, its reason in
// the session's messages. libpng leaves steps by longjmp: nothing steps holds or calls
// may need its destructor run.
template <typename Steps>
bool pngGuarded(const PngSession& session, Steps&& steps) {
    if (setjmp(png_jmpbuf(session.png()))) return false;
    steps();
    return true;
}

// A write whose bytes go to write(png, bytes, count), which finds user through
// png_get_io_ptr and calls png_error when it cannot take them.
class PngWriting : public PngSession {
public:
    PngWriting() = default;
    ~PngWriting() { close(); }
    bool open(png_rw_ptr write, void* user);
    void close();
};

}  // namespace pwcore
