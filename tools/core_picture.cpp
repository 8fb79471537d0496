// SPDX-License-Identifier: MIT
#include "core_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "../core/bmp/bmp_format.h"
#include "../core/flic/flic_header.h"
#include "reader_limits.h"

namespace flic = pwcore::flic;

namespace {

uint32_t word32(const std::vector<uint8_t>& bytes, size_t at) {
    if (bytes.size() < at + 4) return 0;
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// A true-colour BMP's channel bits: its masks' (bit fields), else 5-5-5 or 8-8-8.
uint32_t bmpChannelBits(const std::vector<uint8_t>& bytes, uint32_t bitsPerPixel) {
    if (!pwcore::bmpHasBitfields(word32(bytes, pwcore::kBmpCompressionAt))) return bitsPerPixel == 16 ? 15 : 24;
    uint32_t bits = 0;
    for (size_t at = pwcore::kBmpMasksAt; at < pwcore::kBmpMasksAt + 12; at += 4) bits += static_cast<uint32_t>(std::min(8, __builtin_popcount(word32(bytes, at))));
    return bits;
}

uint32_t trueColorsOf(const std::vector<uint8_t>& bytes, const pw_info& info) {
    if (info.format == PW_FORMAT_BMP) return uint32_t{1} << bmpChannelBits(bytes, info.bits_per_pixel);
    if (info.format == PW_FORMAT_PNG && bytes.size() > 25 && (bytes[25] == 0 || bytes[25] == 4)) return 256;
    return uint32_t{1} << 24;
}

struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
using Reader = std::unique_ptr<pw_reader, ReaderFree>;

// The image's rows in the other order, into a fresh image of the same kind and palette.
CoreImage upsideDown(const pw_image* image) {
    const pw_pixels kind = pw_image_kind(image);
    const uint32_t width = pw_image_width(image), height = pw_image_height(image);
    pw_image* flipped = nullptr;
    if (pw_image_create(&flipped, kind, width, height) != PW_OK) return nullptr;
    CoreImage owned(flipped);
    const size_t rowBytes = size_t{width} * (kind == PW_PIXELS_RGB ? 3 : 1);
    const uint8_t* from = pw_image_const_pixels(image);
    uint8_t* to = pw_image_pixels(flipped);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(to + size_t{height - 1 - y} * pw_image_stride(flipped), from + size_t{y} * pw_image_stride(image),
                    rowBytes);
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    if (kind == PW_PIXELS_INDEXED && pw_image_set_palette(flipped, palette, count) != PW_OK) return nullptr;
    return owned;
}

// An indexed picture's colours as true colour, for a grey PNG, which the kit fits.
CoreImage asRgb(const pw_image* image) {
    const uint32_t width = pw_image_width(image), height = pw_image_height(image);
    pw_image* rgb = nullptr;
    if (pw_image_create(&rgb, PW_PIXELS_RGB, width, height) != PW_OK) return nullptr;
    CoreImage owned(rgb);
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = pw_image_const_pixels(image) + size_t{y} * pw_image_stride(image);
        uint8_t* to = pw_image_pixels(rgb) + size_t{y} * pw_image_stride(rgb);
        for (uint32_t x = 0; x < width; ++x) {
            const pw_color c = from[x] < count ? palette[from[x]] : pw_color{0, 0, 0};
            to[3 * x] = c.red;
            to[3 * x + 1] = c.green;
            to[3 * x + 2] = c.blue;
        }
    }
    return owned;
}

// Fits true colour into 256 colours as the kit does: over its buffer's rows, which lie
// bottom row first.
CoreImage fitted(const pw_image* rgb, bool dither) {
    const CoreImage bottomUp = upsideDown(rgb);
    if (!bottomUp) return nullptr;
    const pw_quantize_options options{256, dither ? 1 : 0};
    pw_image* out = nullptr;
    if (pw_quantize(bottomUp.get(), &options, &out) != PW_OK) return nullptr;
    const CoreImage owned(out);
    return upsideDown(out);
}

// An indexed BMP's table as the window loads it: as many entries as lie between the
// headers and the pixels (246 below 8 bits, 256 at 8), and below 8 bits no more than the
// pixels' bits reach; entries past the file's end black.
std::vector<pw_color> bmpTable(const std::vector<uint8_t>& bytes, uint32_t bitsPerPixel) {
    const uint32_t headerSize = word32(bytes, 14);
    const size_t entrySize = headerSize == 12 ? 3 : 4;
    const int64_t tableBytes = int64_t{word32(bytes, 10)} - 14 - headerSize;
    if (tableBytes <= 0) return {};
    uint64_t entries = std::min<uint64_t>(static_cast<uint64_t>(tableBytes) / entrySize, bitsPerPixel == 8 ? 256 : 246);
    if (bitsPerPixel < 8) entries = std::min<uint64_t>(entries, uint64_t{1} << bitsPerPixel);
    std::vector<pw_color> table(entries, pw_color{0, 0, 0});
    for (size_t k = 0; k < table.size(); ++k) {
        const size_t at = 14 + headerSize + k * entrySize;
        if (at + 3 <= bytes.size()) table[k] = {bytes[at + 2], bytes[at + 1], bytes[at]};
    }
    return table;
}

// A PCX file's table: below 8 bits as many entries as the pixels' bits reach.
std::vector<pw_color> pcxTable(const pw_image* image, const std::vector<uint8_t>& bytes) {
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    std::vector<pw_color> table(palette, palette + count);
    const uint32_t bits = uint32_t{bytes.size() > 65 ? bytes[3] : 0u} * (bytes.size() > 65 ? bytes[65] : 0u);
    if (bits < 8) table.resize(size_t{1} << bits, pw_color{0, 0, 0});
    return table;
}

// The table an exact file of the picture keeps, as the window's display records it.
bool setOwnTable(pw_image* image, const std::vector<uint8_t>& bytes, const pw_info& info) {
    std::vector<pw_color> table;
    if (info.format == PW_FORMAT_BMP)
        table = bmpTable(bytes, info.bits_per_pixel);
    else if (info.format == PW_FORMAT_PCX)
        table = pcxTable(image, bytes);
    else
        return true;
    if (table.empty() || table.size() > 256) return false;
    return pw_image_set_palette(image, table.data(), static_cast<uint32_t>(table.size())) == PW_OK;
}

uint32_t bigWord32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes.size() < at + 4 ? 0 : uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

// An indexed PNG's PLTE entries, as many as its bits reach; -1 when its table is not whole.
int32_t pngTableEntries(const std::vector<uint8_t>& bytes) {
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigWord32(bytes, at);
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) return 0;
        if (std::memcmp(bytes.data() + at + 4, "PLTE", 4) == 0) {
            if (length % 3 != 0 || length > 768) return -1;
            const uint32_t reach = bytes.size() > 24 && bytes[24] < 8 ? 1u << bytes[24] : 256u;
            return static_cast<int32_t>(std::min(length / 3, reach));
        }
        if (length > bytes.size() - at - 8) return -1;
        at += size_t{length} + 12;
    }
    return -1;
}

// The colours the window's Info box counts for an indexed picture: the entries of the
// file's table as its palette query reads them; -1 when the core cannot say.
int32_t tableColors(const std::vector<uint8_t>& bytes, const pw_info& info) {
    if (info.format == PW_FORMAT_PNG) return pngTableEntries(bytes);
    if (info.format == PW_FORMAT_PCX)
        return bytes.size() >= 769 && bytes[1] >= 5 && bytes[bytes.size() - 769] == 0x0C ? 256 : 16;
    const uint32_t headerSize = word32(bytes, 14);
    const bool shortForm = headerSize == 12;
    const uint32_t compression = shortForm ? 0 : word32(bytes, 30);
    const int32_t masks = headerSize >= 52 || shortForm ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
    const int32_t tableBytes = static_cast<int32_t>(word32(bytes, 10) - 14 - headerSize);
    if (tableBytes < 0) return -1;
    if (tableBytes <= masks) return 0;
    const auto length = static_cast<uint16_t>(tableBytes - masks);
    return std::min(length / (shortForm ? 3 : 4), 256);
}

// The colours a true-colour picture's pixels can hold, as the Info box counts them.
int32_t trueColorsForInfo(const std::vector<uint8_t>& bytes, const pw_info& info) {
    if (info.format == PW_FORMAT_PNG && bytes.size() > 25 && (bytes[25] == 0 || bytes[25] == 4))
        return int32_t{1} << std::min<int>(bytes[24], 8);
    return static_cast<int32_t>(trueColorsOf(bytes, info));
}

bool isIndexedPng(const std::vector<uint8_t>& bytes) { return bytes.size() > 25 && bytes[25] == 3; }

std::string folderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

}  // namespace

std::string notWritten(const std::string& path, int error) {
    struct stat st;
    const char* reason = nullptr;
    if (error)
        reason = std::strerror(error);
    else if (stat(folderOf(path).c_str(), &st) != 0)
        reason = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        reason = std::strerror(ENOTDIR);
    else if (access(folderOf(path).c_str(), W_OK) != 0)
        reason = std::strerror(errno);
    else if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    return reason ? std::string("cannot be written: ") + reason : "cannot be written";
}

namespace {

pw_format coreFormat(OutputFormat format) {
    switch (format) {
        case OutputFormat::Bmp: return PW_FORMAT_BMP;
        case OutputFormat::Pcx: return PW_FORMAT_PCX;
        case OutputFormat::Png: return PW_FORMAT_PNG;
        case OutputFormat::Gif: return PW_FORMAT_GIF;
    }
    return PW_FORMAT_UNKNOWN;
}

}  // namespace

namespace {

// The format the first bytes name, as the window's messages call it.
const char* formatName(const std::vector<uint8_t>& bytes) {
    const pw_format format = pw_format_detect(bytes.data(), bytes.size(), PW_DETECT_READER);
    if (format == PW_FORMAT_BMP) return "BMP";
    if (format == PW_FORMAT_PNG) return "PNG";
    // The window's player knows the palette types alone: a deep-colour flic is none.
    if (flic::isIndexedType(flic::typeAt(bytes.data(), bytes.size()))) return "FLI or FLC";
    return "PCX";
}

// The fewest bytes in which a file of the format holds its headers: a shorter one is
// no such file at all, for the window as for the tool.
size_t smallestHeaders(const std::vector<uint8_t>& bytes) {
    const std::string name = formatName(bytes);
    return name == "BMP" ? 26 : name == "PNG" ? 33 : 128;
}

// A BMP of a kind the window does not show: the core does not decode it, or its header
// gives a depth that no BMP has.
bool unsupportedBmp(const std::vector<uint8_t>& bytes, pw_result result) {
    if (std::string(formatName(bytes)) != "BMP") return false;
    if (result == PW_ERROR_UNSUPPORTED) return true;
    if (result != PW_ERROR_CORRUPT || bytes.size() < 30) return false;
    const size_t at = pwcore::bmpDepthAt(word32(bytes, pwcore::kBmpFileHeaderSize));
    return !pwcore::bmpDepthExists(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::string refusalReason(const pw_reader* reader, pw_result result, const std::vector<uint8_t>& bytes,
                          bool header) {
    const std::string reason = pw_reader_error(reader);
    if (result == PW_ERROR_LIMIT) return reason.empty() ? "too large to show" : "too large to show: " + reason;
    if (result == PW_ERROR_FORMAT || (header && result == PW_ERROR_TRUNCATED && bytes.size() < smallestHeaders(bytes)))
        return std::string(formatName(bytes) == std::string("FLI or FLC") ? "not an " : "not a ") +
               formatName(bytes) + " file";
    if (unsupportedBmp(bytes, result)) return "cannot be shown: this kind of BMP file is not supported";
    return reason.empty() ? "cannot be shown" : "cannot be shown: " + reason;
}

namespace {

// The header's facts, or why the file is refused.
bool readHeader(pw_reader* reader, const std::vector<uint8_t>& bytes, pw_info& info, std::string& why) {
    const pw_limits limits = readerLimits();
    pw_result result = pw_reader_set_limits(reader, &limits);
    if (result == PW_OK) result = pw_reader_set_memory(reader, bytes.data(), bytes.size());
    if (result == PW_OK) result = pw_reader_info(reader, &info);
    if (result == PW_OK) return true;
    why = refusalReason(reader, result, bytes, true);
    return false;
}

// Decodes the next frame into image: Shown, Partial (a cut-off or damaged frame, what
// was decoded kept) or Refused, each with the core's reason.
Decoded decodeFrame(pw_reader* reader, const std::vector<uint8_t>* bytes, CoreImage& image, std::string& why) {
    pw_image* decoded = image.release();
    const pw_result result = pw_reader_next(reader, &decoded, nullptr);
    image.reset(decoded);
    if (result == PW_OK && image) return Decoded::Shown;
    if ((result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT) && image) {
        why = pw_reader_error(reader);
        return Decoded::Partial;
    }
    why = result == PW_END ? "" : bytes ? refusalReason(reader, result, *bytes, false) : pw_reader_error(reader);
    return Decoded::Refused;
}

// Gives the decoded still the values and table that the window's display records.
Decoded keptAsTheWindowShows(CoreImage image, const std::vector<uint8_t>& bytes, const pw_info& info, bool dither,
                             bool keepTrueColor, CorePicture& picture, std::string& why) {
    if (info.format == PW_FORMAT_PNG && pw_image_kind(image.get()) == PW_PIXELS_INDEXED && !isIndexedPng(bytes))
        image = asRgb(image.get());
    why = "cannot be shown: no memory for the picture";
    if (!image) return Decoded::Refused;
    picture.trueColor = pw_image_kind(image.get()) == PW_PIXELS_RGB;
    picture.infoColors = picture.trueColor ? trueColorsForInfo(bytes, info) : tableColors(bytes, info);
    if (picture.trueColor) {
        picture.trueColors = trueColorsOf(bytes, info);
        picture.image = keepTrueColor ? std::move(image) : fitted(image.get(), dither);
        return picture.image ? Decoded::Shown : Decoded::Refused;
    }
    // A table the file does not hold whole keeps the colours the core read.
    if (!setOwnTable(image.get(), bytes, info)) {
        uint32_t count = 0;
        why = "cannot be shown: the file holds no colour table";
        if (!pw_image_palette(image.get(), &count) || count == 0) return Decoded::Refused;
    }
    picture.image = std::move(image);
    return Decoded::Shown;
}

}  // namespace

Decoded decodeStill(const std::vector<uint8_t>& bytes, bool dither, CorePicture& picture, std::string& why,
                    bool keepTrueColor) {
    why = "cannot be shown: no memory for the picture";
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) return Decoded::Refused;
    const Reader reader(made);
    pw_info info{};
    if (!readHeader(made, bytes, info, why)) return Decoded::Refused;
    if (info.format != PW_FORMAT_BMP && info.format != PW_FORMAT_PCX && info.format != PW_FORMAT_PNG) {
        why = "not a BMP, PCX, PNG, GIF, FLI or FLC file";
        return Decoded::Refused;
    }
    CoreImage image;
    std::string reason;
    const Decoded decoded = decodeFrame(made, &bytes, image, reason);
    if (decoded == Decoded::Refused) {
        why = reason;
        return decoded;
    }
    if (keptAsTheWindowShows(std::move(image), bytes, info, dither, keepTrueColor, picture, why) != Decoded::Shown)
        return Decoded::Refused;
    why = reason;
    return decoded;
}

bool writeStill(const pw_image* image, OutputFormat format, const std::string& path, std::vector<uint8_t>* out,
                std::string& why) {
    CoreWriter writer;
    return writer.open(format, path, out != nullptr, why) && writer.add(image, 0, why) && writer.finish(out, why);
}

namespace {
std::atomic<int> runPngEffort{0};
}  // namespace

void setPngEffort(int effort) { runPngEffort.store(effort, std::memory_order_relaxed); }

int pngEffort() { return runPngEffort.load(std::memory_order_relaxed); }

CoreWriter::CoreWriter() = default;

CoreWriter::~CoreWriter() { pw_writer_free(writer_); }

bool CoreWriter::open(OutputFormat format, const std::string& path, bool toMemory, std::string& why) {
    path_ = path;
    toMemory_ = toMemory;
    if (pw_writer_create(&writer_, coreFormat(format)) != PW_OK) {
        why = "cannot be written: no memory";
        return false;
    }
    errno = 0;
    const pw_result output = toMemory ? pw_writer_set_memory(writer_) : pw_writer_set_path(writer_, path.c_str());
    if (output == PW_OK && pngEffort() != 0) pw_writer_set_effort(writer_, pngEffort());
    return output == PW_OK || failed(why);
}

bool CoreWriter::setLoops(uint32_t loops, std::string& why) {
    const pw_write_options options{loops, 0};
    if (pw_writer_set_options(writer_, &options) == PW_OK) return true;
    why = "cannot be written: " + std::string(pw_writer_error(writer_));
    return false;
}

bool CoreWriter::setThreads(unsigned threads, std::string& why) {
    if (pw_writer_set_threads(writer_, threads) == PW_OK) return true;
    why = "cannot be written: " + std::string(pw_writer_error(writer_));
    return false;
}

bool CoreWriter::add(const pw_image* image, uint32_t delayMs, std::string& why) {
    errno = 0;
    const pw_result result = pw_writer_add(writer_, image, delayMs);
    if (result == PW_OK) return true;
    // A picture the format cannot hold: the writer's reason names the format's limit.
    if (result != PW_ERROR_SIZE) return failed(why);
    why = "cannot be written: " + std::string(pw_writer_error(writer_));
    return false;
}

bool CoreWriter::finish(std::vector<uint8_t>* out, std::string& why) {
    errno = 0;
    if (pw_writer_finish(writer_) != PW_OK) return failed(why);
    if (!out) return true;
    const void* data = nullptr;
    size_t size = 0;
    if (pw_writer_memory(writer_, &data, &size) != PW_OK) return failed(why);
    out->assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

bool CoreWriter::failed(std::string& why) const {
    const int error = errno;
    why = toMemory_ ? "cannot be written" : notWritten(path_, error);
    return false;
}

bool coreOnlyFlic(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 14) return false;
    return flic::isDeepFlic(flic::le16At(bytes.data() + 4), flic::le16At(bytes.data() + 12));
}

CoreImage quantized(const pw_image* rgb, bool dither) {
    const pw_quantize_options options{256, dither ? 1 : 0};
    pw_image* out = nullptr;
    if (pw_quantize(rgb, &options, &out) != PW_OK) return nullptr;
    return CoreImage(out);
}

CoreFlic::CoreFlic() = default;

CoreFlic::~CoreFlic() { pw_reader_free(reader_); }

Decoded CoreFlic::open(const std::vector<uint8_t>& bytes, std::string& why) {
    strict_ = coreOnlyFlic(bytes);
    why = "cannot be shown: no memory for the flic";
    if (pw_reader_create(&reader_) != PW_OK || !readHeader(reader_, bytes, info_, why)) return Decoded::Refused;
    if (info_.format == PW_FORMAT_FLI || info_.format == PW_FORMAT_FLC) return Decoded::Shown;
    why = "not an FLI or FLC file";
    return Decoded::Refused;
}

Decoded CoreFlic::next(std::string& why) {
    const Decoded decoded = decodeFrame(reader_, nullptr, frame_, why);
    if (decoded == Decoded::Partial && strict_) return Decoded::Refused;
    if (decoded == Decoded::Refused || pw_image_kind(frame_.get()) == PW_PIXELS_RGB) return decoded;
    // The player's palette has 256 entries; those no chunk set stay black.
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(frame_.get(), &count);
    if (count == 256) return decoded;
    std::vector<pw_color> whole(palette, palette + count);
    whole.resize(256, pw_color{0, 0, 0});
    if (pw_image_set_palette(frame_.get(), whole.data(), 256) == PW_OK) return decoded;
    why = "no memory for the frame's palette";
    return Decoded::Refused;
}
