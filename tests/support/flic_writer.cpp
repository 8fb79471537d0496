// SPDX-License-Identifier: MIT
#include "flic_writer.h"

#include <fstream>
#include <stdexcept>

namespace pwtest::flic {

// Builds flic files in memory as byte vectors, low byte first, and saves them to disk. The data
// grows from the inside out: sub-chunk data is wrapped by chunk, chunks by frame, and frames are
// joined behind a 128-byte header by file. The sizes are taken from the finished bytes of the
// level below, so an inner part must be complete before it is wrapped. No state is kept between
// calls.
void put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

Bytes& operator+=(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

Bytes header(uint16_t type, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed) {
    Bytes h;
    put32(h, 0);  // file size, not read
    put16(h, type);
    put16(h, frames);
    put16(h, width);
    put16(h, height);
    put16(h, 8);  // depth
    put16(h, 0);  // flags
    // Both branches write four bytes, so the header is 20 bytes long here either way. An FLI keeps
    // only the low 16 bits: a speed of 70000 is stored as 4464.
    if (type == kFli) {
        put16(h, static_cast<uint16_t>(speed));
        put16(h, 0);
    } else {
        put32(h, speed);
    }
    h.resize(128, 0);
    return h;
}

Bytes chunk(uint16_t type, const Bytes& data) {
    Bytes c;
    // The size counts the chunk's own 6-byte header: 10 bytes of data give 16.
    put32(c, static_cast<uint32_t>(6 + data.size()));
    put16(c, type);
    c += data;
    return c;
}

Bytes frame(const std::vector<Bytes>& subChunks, uint16_t type) {
    Bytes body;
    for (const Bytes& s : subChunks) body += s;
    Bytes f;
    put32(f, static_cast<uint32_t>(16 + body.size()));
    put16(f, type);
    put16(f, static_cast<uint16_t>(subChunks.size()));
    // Eight bytes are written by now, so this adds eight zeros and the sub-chunks start at offset
    // 16, as the size above counts.
    f.resize(16, 0);  // reserved
    f += body;
    return f;
}

Bytes frame(std::initializer_list<Bytes> subChunks, uint16_t type) {
    // The explicit vector selects the other overload; the list passed on as it is would call this
    // one again.
    return frame(std::vector<Bytes>(subChunks), type);
}

Bytes prefix(const Bytes& data) {
    Bytes p;
    put32(p, static_cast<uint32_t>(6 + data.size()));
    put16(p, kPrefixType);
    p += data;
    return p;
}

Bytes colors(const std::vector<ColorPacket>& packets) {
    Bytes d;
    put16(d, static_cast<uint16_t>(packets.size()));
    for (const ColorPacket& p : packets) {
        size_t count = p.rgb.size() / 3;
        if (count == 0 || count > 256) throw std::invalid_argument("a packet holds 1 to 256 colours");
        d.push_back(p.skip);
        // The count has a single byte, where 256 does not fit. As 0 means 256, an empty packet has
        // no encoding and is refused above.
        d.push_back(static_cast<uint8_t>(count == 256 ? 0 : count));
        d += Bytes(p.rgb.begin(), p.rgb.end());
    }
    return d;
}

Bytes solidByteRun(uint16_t width, uint16_t height, uint8_t value) {
    Bytes d;
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t left = width;
        d.push_back(0);  // packet count, not used
        while (left > 0) {
            // Each row is split on its own: a width of 300 gives runs of 127, 127 and 46.
            uint8_t n = static_cast<uint8_t>(left > 127 ? 127 : left);
            d.push_back(n);  // a run: n copies of the next byte
            d.push_back(value);
            left = static_cast<uint16_t>(left - n);
        }
    }
    return d;
}

Bytes file(const Bytes& head, const std::vector<Bytes>& chunks) {
    Bytes f = head;
    for (const Bytes& c : chunks) f += c;
    // The size field is not read, but a well-made file has it right.
    uint32_t size = static_cast<uint32_t>(f.size());
    // Overwrites the first four bytes, so head must have at least that many.
    for (int i = 0; i < 4; ++i) f[i] = static_cast<uint8_t>(size >> (8 * i));
    return f;
}

Bytes file(const Bytes& head, std::initializer_list<Bytes> chunks) {
    return file(head, std::vector<Bytes>(chunks));
}

void save(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace pwtest::flic
