// SPDX-License-Identifier: MIT
// The ways tried, measured on the benchmark's 1024 x 768 pictures and the corpus's small
// ones against zlib at Pillow's settings (level 6 or 9, rows unfiltered for indexed
// pictures): libdeflate's level 6 writes true colour after each row's filter faster than
// zlib 6 does, though on indexed rows it misses what zlib finds in a dither; zlib's run matching (Z_RLE, level 1) over rows filtered
// Up is the smallest and fastest on shaded and flat indexed pictures; true colour
// deflates best after each row's own filter (the least signed sum). With effort 1 the
// filtering is chosen among more on the sample, then the rows deflated with zlib 9 (both
// strategies) and libdeflate 10 (12 on a small picture), the smallest kept.
#include "png/png_assemble.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "png/png_deflate.h"
#include "png/png_filter.h"

namespace pwcore {

namespace {

using Bytes = std::vector<uint8_t>;

struct Way {
    PngFilter filter;
    PngDeflate deflate;
};

constexpr PngDeflate kFast{true, 6, Z_DEFAULT_STRATEGY, 8};
constexpr PngDeflate kRuns{false, 1, Z_RLE, 8};
constexpr PngDeflate kMatches{false, 6, Z_DEFAULT_STRATEGY, 9};
constexpr PngDeflate kZlibBest{false, 9, Z_DEFAULT_STRATEGY, 9};
constexpr PngDeflate kZlibBestFiltered{false, 9, Z_FILTERED, 9};
constexpr PngDeflate kStrong{true, 10, Z_DEFAULT_STRATEGY, 8};
constexpr PngDeflate kStrongest{true, 12, Z_DEFAULT_STRATEGY, 8};

// Up to this many filtered bytes the whole picture is its own sample.
constexpr size_t kSmallBytes = 65536;
constexpr uint32_t kStrips = 4, kStripRows = 8;

size_t rowBytesOf(const PngPicture& p) {
    const size_t bitsPerPixel = size_t{p.bits} * (p.colorType == 2 ? 3 : 1);
    return (size_t{p.width} * bitsPerPixel + 7) / 8;
}

// Each row at the file's depth, most significant bits first.
void packRows(const PngPicture& p, PngRowAt rowAt, const void* user, size_t rowBytes, Bytes& packed) {
    const size_t pixelBytes = p.colorType == 2 ? 3 : 1;
    for (uint32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = rowAt(user, y);
        uint8_t* out = packed.data() + size_t{y} * rowBytes;
        if (p.bits == 8) {
            std::copy(row, row + size_t{p.width} * pixelBytes, out);
            continue;
        }
        const unsigned perByte = 8u / p.bits, mask = (1u << p.bits) - 1;
        std::fill(out, out + rowBytes, uint8_t{0});
        for (uint32_t x = 0; x < p.width; ++x)
            out[x / perByte] |= static_cast<uint8_t>((row[x] & mask) << (8 - p.bits * (x % perByte + 1)));
    }
}

// The rows a trial filters: all of them for a small picture, else four strips of eight.
std::vector<uint32_t> sampleRows(uint32_t height, size_t filteredBytes) {
    std::vector<uint32_t> rows;
    if (filteredBytes <= kSmallBytes || height < 8 * kStrips * kStripRows) {
        for (uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const uint32_t step = height / kStrips;
    for (uint32_t s = 0; s < kStrips; ++s)
        for (uint32_t k = 0; k < kStripRows; ++k) rows.push_back(s * step + (step - kStripRows) / 2 + k);
    return rows;
}

void filterRows(const PackedRows& rows, const std::vector<uint32_t>& which, PngFilter filter, Bytes& scratch,
                Bytes& out) {
    out.resize(which.size() * (rows.rowBytes + 1));
    for (size_t k = 0; k < which.size(); ++k)
        filterPngRow(rows, which[k], filter, out.data() + k * (rows.rowBytes + 1), scratch.data());
}

// The ways a trial on the sample chooses from.
std::vector<Way> candidates(const PngPicture& p, int effort) {
    if (effort <= 0) {
        if (p.colorType == 2) return {{PngFilter::adaptive, kFast}};
        // libdeflate 6 misses the distant repeats of an ordered dither that zlib 6 finds.
        return {{PngFilter::none, kMatches}, {PngFilter::up, kRuns}};
    }
    if (p.colorType == 2)
        return {{PngFilter::none, kFast}, {PngFilter::up, kFast}, {PngFilter::paeth, kFast},
                {PngFilter::adaptive, kFast}};
    return {{PngFilter::none, kFast}, {PngFilter::up, kFast}, {PngFilter::up, kRuns}, {PngFilter::adaptive, kFast}};
}

// The deflaters the chosen filtering is written with at the end, the smallest kept.
std::vector<PngDeflate> finalDeflaters(const Way& chosen, int effort, bool small) {
    if (effort <= 0) return {chosen.deflate};
    std::vector<PngDeflate> all{chosen.deflate, kZlibBest, small ? kStrongest : kStrong};
    if (chosen.filter != PngFilter::none) all.push_back(kZlibBestFiltered);
    return all;
}

// The way whose stream of the sample is the smallest; its stream kept in best when the
// sample is the whole picture. False when there was no memory.
bool chooseWay(const PackedRows& rows, int effort, const PngPicture& p, const std::vector<uint32_t>& sample,
               Bytes& scratch, Way& chosen, Bytes& best) {
    Bytes filtered, stream;
    size_t smallest = SIZE_MAX;
    for (const Way& way : candidates(p, effort)) {
        filterRows(rows, sample, way.filter, scratch, filtered);
        if (!deflatePng(filtered.data(), filtered.size(), way.deflate, stream)) return false;
        if (stream.size() >= smallest) continue;
        smallest = stream.size();
        chosen = way;
        best.swap(stream);
    }
    return true;
}

// Each chunk: its length, type and data, and the CRC of type and data.
class ChunkWriter {
public:
    ChunkWriter(PngWriteBytes write, void* user) : write_(write), user_(user) {}
    bool put(const uint8_t* bytes, size_t n) { return ok_ = ok_ && write_(user_, bytes, n); }
    bool chunk(const char (&type)[5], const uint8_t* data, uint32_t n) {
        uint8_t head[8] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        if (n) crc = crc32(crc, data, n);
        const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        return put(head, 8) && (n == 0 || put(data, n)) && put(tail, 4);
    }

private:
    PngWriteBytes write_;
    void* user_;
    bool ok_ = true;
};

bool writeChunks(const PngPicture& p, const Bytes& stream, PngWriteBytes write, void* user) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ChunkWriter out(write, user);
    const uint8_t ihdr[13] = {uint8_t(p.width >> 24),  uint8_t(p.width >> 16),  uint8_t(p.width >> 8),
                              uint8_t(p.width),        uint8_t(p.height >> 24), uint8_t(p.height >> 16),
                              uint8_t(p.height >> 8),  uint8_t(p.height),       p.bits,
                              p.colorType,             0,                       0,
                              0};
    if (!out.put(kSignature, 8) || !out.chunk("IHDR", ihdr, 13)) return false;
    if (p.colorType == 3 && !out.chunk("PLTE", p.plte, 3u * p.entries)) return false;
    // IDAT chunks of at most 1 GiB each: a chunk's length is 31 bits.
    constexpr size_t kMostIdat = size_t{1} << 30;
    for (size_t at = 0; at < stream.size(); at += kMostIdat) {
        const size_t n = stream.size() - at < kMostIdat ? stream.size() - at : kMostIdat;
        if (!out.chunk("IDAT", stream.data() + at, static_cast<uint32_t>(n))) return false;
    }
    return out.chunk("IEND", nullptr, 0);
}

// The rows filtered the chosen way and deflated by each final deflater, the smallest in best.
bool deflateWhole(const PackedRows& rows, const Way& chosen, int effort, bool whole, Bytes& scratch, Bytes& best) {
    const std::vector<PngDeflate> finals = finalDeflaters(chosen, effort, whole);
    if (whole && finals.size() == 1) return true;  // the trial's stream is the picture's
    Bytes filtered, stream;
    std::vector<uint32_t> all;
    for (uint32_t y = 0; y < rows.height; ++y) all.push_back(y);
    filterRows(rows, all, chosen.filter, scratch, filtered);
    for (size_t k = whole ? 1 : 0; k < finals.size(); ++k) {
        if (!deflatePng(filtered.data(), filtered.size(), finals[k], stream)) return false;
        if (k == 0 || stream.size() < best.size()) best.swap(stream);
    }
    return true;
}

PngWritten writeOrFail(const PngPicture& p, PngRowAt rowAt, const void* rowUser, int effort, PngWriteBytes write,
                       void* writeUser) {
    const size_t rowBytes = rowBytesOf(p);
    Bytes packed(rowBytes * p.height), scratch(rowBytes + 1), best;
    packRows(p, rowAt, rowUser, rowBytes, packed);
    const PackedRows rows{packed.data(), rowBytes, p.height, p.colorType == 2 ? 3u : 1u};
    const std::vector<uint32_t> sample = sampleRows(p.height, (rowBytes + 1) * p.height);
    const bool whole = sample.size() == p.height;
    Way chosen{};
    if (!chooseWay(rows, effort, p, sample, scratch, chosen, best) ||
        !deflateWhole(rows, chosen, effort, whole, scratch, best))
        return PngWritten::noMemory;
    return writeChunks(p, best, write, writeUser) ? PngWritten::ok : PngWritten::writeFailed;
}

}  // namespace

PngWritten writePngFile(const PngPicture& picture, PngRowAt rowAt, const void* rowUser, int effort, PngWriteBytes write,
                        void* writeUser) {
    try {
        return writeOrFail(picture, rowAt, rowUser, effort, write, writeUser);
    } catch (const std::bad_alloc&) {
        return PngWritten::noMemory;
    }
}

}  // namespace pwcore
