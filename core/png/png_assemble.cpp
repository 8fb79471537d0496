// SPDX-License-Identifier: MIT
// The ways tried, measured on the benchmark's 1024 x 768 pictures and the corpus's small
// ones against zlib at Pillow's settings and at the previous writer's (libpng's defaults):
// - indexed rows: zlib 6 over unfiltered rows finds the distant repeats of an ordered
//   dither; zlib's run matching (Z_RLE, level 1) over rows filtered Up is the smallest
//   and fastest on shaded and flat pictures;
// - true colour: each row's own filter (the least signed sum, as libpng chooses), then
//   libdeflate 6 (faster than zlib), zlib 6 with Z_FILTERED (the previous writer's way),
//   or Huffman coding alone, which on a noisy photo is both the smallest and the fastest;
// - a small picture is its own trial: each way costs little, and the ways of the previous
//   writer and of Pillow's optimize (zlib 9) are among them, so that the file is never
//   larger than theirs; a few more filters through libdeflate often do better still.
// Effort 1 starts from effort 0's file, ranks every filtering on the trial rows, and
// writes the best one again by Huffman coding alone and by zlib 9 or libdeflate 12
// (writeSmallest tells which), keeping the smallest stream of all.
#include "png/png_assemble.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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
constexpr PngDeflate kLibpngDefault{false, 6, Z_FILTERED, 8};
constexpr PngDeflate kHuffman{false, 1, Z_HUFFMAN_ONLY, 9};
constexpr PngDeflate kZlibBest{false, 9, Z_DEFAULT_STRATEGY, 9};
constexpr PngDeflate kZlibBestFiltered{false, 9, Z_FILTERED, 9};
constexpr PngDeflate kZlibBestHuffman{false, 9, Z_HUFFMAN_ONLY, 9};
constexpr PngDeflate kStrongest{true, 12, Z_DEFAULT_STRATEGY, 8};
constexpr PngDeflate kQuick{true, 1, Z_DEFAULT_STRATEGY, 8};

constexpr PngFilter kEveryFilter[] = {PngFilter::none, PngFilter::sub,   PngFilter::up,
                                      PngFilter::average, PngFilter::paeth, PngFilter::adaptive};

// Up to this many packed bytes (or below kSampledRows rows) the whole picture is its own
// trial, as the previous writer had it.
constexpr size_t kSmallBytes = 65536;
constexpr size_t kZlibBestMostBytes = 16384;
constexpr uint32_t kStrips = 4, kStripRows = 8, kSampledRows = 8 * kStrips * kStripRows;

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

// The rows a trial filters: all of them for a small picture, else strips of eight rows
// in the middle of equal parts of the picture: four for indexed rows (as the previous
// writer chose), eight for true colour, whose ways differ by less than a quarter of a
// percent and need the larger sample to be told apart.
std::vector<uint32_t> sampleRows(const PngPicture& p, size_t packedBytes) {
    std::vector<uint32_t> rows;
    if (packedBytes <= kSmallBytes || p.height < kSampledRows) {
        for (uint32_t y = 0; y < p.height; ++y) rows.push_back(y);
        return rows;
    }
    const uint32_t strips = p.colorType == 2 ? 2 * kStrips : kStrips, step = p.height / strips;
    for (uint32_t s = 0; s < strips; ++s)
        for (uint32_t k = 0; k < kStripRows; ++k) rows.push_back(s * step + (step - kStripRows) / 2 + k);
    return rows;
}

void filterRows(const PackedRows& rows, const std::vector<uint32_t>& which, PngFilter filter, Bytes& scratch,
                Bytes& out) {
    out.resize(which.size() * (rows.rowBytes + 1));
    for (size_t k = 0; k < which.size(); ++k)
        filterPngRow(rows, which[k], filter, out.data() + k * (rows.rowBytes + 1), scratch.data());
}

// The ways effort 0 chooses from, on the trial rows. For a small picture each kind keeps
// the fewest ways that found every smallest stream that all seven did before, over the
// corpus's pictures and every PNG that pwtool makes of them (thumbnails, frames, GIFs
// back): zlib 6 and 9 unfiltered and run matching over Up for any indexed rows, then
// libdeflate 6 over Sub at 8 bits or over each row's own filter below.
std::vector<Way> candidates(const PngPicture& p, bool small) {
    const PngFilter own = PngFilter::adaptive;
    if (p.colorType == 2 && small)
        return {{own, kFast}, {own, kLibpngDefault}, {own, kZlibBestFiltered}, {PngFilter::paeth, kFast}};
    if (p.colorType == 2) return {{own, kFast}, {own, kHuffman}};
    if (!small) return {{PngFilter::none, kMatches}, {PngFilter::up, kRuns}};
    // zlib 9 is the slowest trial by far on a frame-sized picture of long runs, which a
    // flic's frames written one a file pay hundreds of times; past 16 KiB of rows it is
    // left to --optimize.
    if (rowBytesOf(p) * p.height > kZlibBestMostBytes)
        return {{PngFilter::none, kMatches}, {PngFilter::up, kRuns}, {p.bits < 8 ? own : PngFilter::sub, kFast}};
    return {{PngFilter::none, kMatches}, {PngFilter::none, kZlibBest}, {PngFilter::up, kRuns},
            {p.bits < 8 ? own : PngFilter::sub, kFast}};
}

// A trial's result: the way, and on the whole picture its stream.
struct Trial {
    Way way{};
    size_t bytes = SIZE_MAX;
};

class Trials {
public:
    Trials(const PackedRows& rows, const std::vector<uint32_t>& sample, bool whole)
        : rows_(rows), sample_(sample), whole_(whole), scratch_(rows.rowBytes + 1) {}

    // The sample filtered and deflated this way; on the whole picture the smallest stream
    // so far is kept in best, and when cut is set a stream is given up once it is longer
    // (got.bytes left SIZE_MAX). False when there was no memory.
    bool tryWay(const Way& way, Trial& got, Bytes& best, bool cut = true) {
        if (whole_) done_.push_back(way);
        if (filtered_.empty() || filter_ != way.filter) filterRows(rows_, sample_, way.filter, scratch_, filtered_);
        filter_ = way.filter;
        const size_t most = whole_ && cut && !best.empty() ? best.size() - 1 : SIZE_MAX;
        if (!deflatePng(filtered_.data(), filtered_.size(), way.deflate, stream_, most)) return false;
        got = {way, stream_.empty() ? SIZE_MAX : stream_.size()};
        if (whole_ && !stream_.empty() && (best.empty() || stream_.size() < best.size())) best.swap(stream_);
        return !whole_ || !best.empty();
    }

    // The whole picture filtered as way says, its stream in best if smaller.
    bool tryWhole(const Way& way, Bytes& best) {
        if (tried(way)) return true;
        if (whole_) {
            Trial ignored;
            return tryWay(way, ignored, best);
        }
        done_.push_back(way);
        if (wholeRows_.empty() || wholeFilter_ != way.filter) {
            std::vector<uint32_t> all(rows_.height);
            for (uint32_t y = 0; y < rows_.height; ++y) all[y] = y;
            filterRows(rows_, all, way.filter, scratch_, wholeRows_);
        }
        wholeFilter_ = way.filter;
        const size_t most = best.empty() ? SIZE_MAX : best.size() - 1;
        if (!deflatePng(wholeRows_.data(), wholeRows_.size(), way.deflate, stream_, most)) return false;
        if (!stream_.empty() && (best.empty() || stream_.size() < best.size())) best.swap(stream_);
        return !best.empty();
    }

    size_t sampleBytes() const { return sample_.size() * (rows_.rowBytes + 1); }

private:
    // Whether the whole picture was written this way before.
    bool tried(const Way& way) const {
        const auto same = [&](const Way& w) {
            return w.filter == way.filter && w.deflate.libdeflate == way.deflate.libdeflate &&
                   w.deflate.level == way.deflate.level && w.deflate.strategy == way.deflate.strategy &&
                   w.deflate.memLevel == way.deflate.memLevel;
        };
        return std::any_of(done_.begin(), done_.end(), same);
    }

    const PackedRows& rows_;
    const std::vector<uint32_t>& sample_;
    bool whole_;
    Bytes scratch_, filtered_, stream_, wholeRows_;
    std::vector<Way> done_;
    PngFilter filter_{}, wholeFilter_{};
};

// Effort 0: the candidate whose stream of the trial rows is the smallest, written whole.
// Before effort 1 a small picture skips zlib 9, the slowest trial: writeSmallest runs it
// on the best filtering where it can win.
bool writeDefault(const PngPicture& p, bool whole, bool beforeSmallest, Trials& trials, Bytes& best, Trial& chosen) {
    Trial got;
    for (const Way& way : candidates(p, whole)) {
        if (beforeSmallest && whole && way.deflate.level == 9) continue;
        if (!trials.tryWay(way, got, best)) return false;
        if (got.bytes < chosen.bytes) chosen = got;
    }
    return whole || trials.tryWhole(chosen.way, best);
}

// Effort 1: every filtering ranked on the trial rows (libdeflate 1 on a small picture
// ranks them as libdeflate 6 does, for a sixth of the time), then the best two written
// whole by Huffman coding alone (a sample may rank the best second) and the best by one
// strong deflater: zlib 9 where the rows deflate
// to less than an eighth (its matching is then both smaller than libdeflate 12's or
// nearly so, and many times faster), else libdeflate 12. On the corpus's pictures and
// the benchmark's those win all but a few bytes of what every deflater over the best two
// filterings found.
bool writeSmallest(const PngPicture& p, bool whole, Trials& trials, Bytes& best) {
    Trial ranked[std::size(kEveryFilter)];
    for (size_t k = 0; k < std::size(kEveryFilter); ++k)
        if (!trials.tryWay({kEveryFilter[k], whole ? kQuick : kFast}, ranked[k], best, false)) return false;
    std::stable_sort(std::begin(ranked), std::end(ranked),
                     [](const Trial& a, const Trial& b) { return a.bytes < b.bytes; });
    const PngFilter filter = ranked[0].way.filter;
    const bool flat = ranked[0].bytes < trials.sampleBytes() / 8;
    const bool plain = filter == PngFilter::none || p.colorType == 3;
    const PngDeflate strong = !flat ? kStrongest : plain ? kZlibBest : kZlibBestFiltered;
    return trials.tryWhole({filter, kZlibBestHuffman}, best) &&
           trials.tryWhole({ranked[1].way.filter, kZlibBestHuffman}, best) && trials.tryWhole({filter, strong}, best);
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

PngWritten writeOrFail(const PngPicture& p, PngRowAt rowAt, const void* rowUser, int effort, PngWriteBytes write,
                       void* writeUser) {
    const size_t rowBytes = rowBytesOf(p);
    Bytes packed(rowBytes * p.height), best;
    packRows(p, rowAt, rowUser, rowBytes, packed);
    const PackedRows rows{packed.data(), rowBytes, p.height, p.colorType == 2 ? 3u : 1u};
    const std::vector<uint32_t> sample = sampleRows(p, packed.size());
    const bool whole = sample.size() == p.height;
    Trials trials(rows, sample, whole);
    Trial chosen;
    if (!writeDefault(p, whole, effort > 0, trials, best, chosen) || (effort > 0 && !writeSmallest(p, whole, trials, best)))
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
