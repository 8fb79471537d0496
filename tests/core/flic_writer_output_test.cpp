// SPDX-License-Identifier: MIT
// The flic writer's ways of getting its bytes out: written as they are made (a path or
// memory, the header filled in at the end) or gathered first (a callback, or progress
// asked for before the first frame), which must give one file; the first picture kept
// as its chunk and drawn back for the ring frame; and the sink writing over bytes it wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/flic/flic_encode.h"
#include "core/flic/flic_format.h"
#include "core/flic/flic_whole_picture.h"
#include "core/io/sink.h"
#include "core_helpers.h"

namespace fs = std::filesystem;
namespace flic = pwcore::flic;
using namespace coretest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 40;

// Noise first, which only an uncompressed chunk holds, then a band redrawn, a frame
// shown again, black, and the noise again.
std::vector<std::vector<uint8_t>> framePixels() {
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(size_t{kWidth} * kHeight);
    for (uint8_t& v : noise) v = static_cast<uint8_t>(rng());
    std::vector<uint8_t> band = noise;
    std::fill(band.begin() + 5 * kWidth, band.begin() + 9 * kWidth, 3);
    return {noise, band, band, std::vector<uint8_t>(noise.size(), 0), noise};
}

enum class Output { memory, path, callback, progressFirst, progressLater };

struct Made {
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> told;  // done * 100 + total of each progress call
    pw_result finished = PW_ERROR_STATE;
};

int keep(void* user, const void* data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
    return 0;
}

int tell(void* user, uint64_t done, uint64_t total) {
    auto* made = static_cast<Made*>(user);
    made->told.push_back(done * 100 + total);
    return 0;
}

// Each frame from a wrapped image whose rows lie further apart than its width, with
// bytes between them that no frame shows.
void addFrames(pw_writer* w, Output output, Made& made) {
    const std::vector<std::vector<uint8_t>> frames = framePixels();
    std::vector<pw_color> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    for (size_t k = 0; k < frames.size(); ++k) {
        if (k == 2) {
            ASSERT_EQ(pw_writer_repeat(w, 40), PW_OK);
            continue;
        }
        std::vector<uint8_t> rows(size_t{kHeight} * (kWidth + 5), 0xEE);
        for (uint32_t y = 0; y < kHeight; ++y)
            std::copy_n(frames[k].begin() + y * kWidth, kWidth, rows.begin() + y * (kWidth + 5));
        pw_image* image = nullptr;
        ASSERT_EQ(pw_image_wrap(&image, PW_PIXELS_INDEXED, kWidth, kHeight, rows.data(), kWidth + 5), PW_OK);
        Image owner(image);
        ASSERT_EQ(pw_image_set_palette(image, palette.data(), 256), PW_OK);
        ASSERT_EQ(pw_writer_add(w, image, 40), PW_OK);
        if (k == 0 && output == Output::progressLater) {
            ASSERT_EQ(pw_writer_set_progress(w, tell, &made), PW_OK);
        }
    }
}

std::vector<uint8_t> writtenBytes(pw_writer* w) {
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(w, &data, &size), PW_OK);
    const auto* p = static_cast<const uint8_t*>(data);
    return {p, p + size};
}

Made write(Output output, const std::string& path) {
    Made made;
    pw_writer* w = nullptr;
    EXPECT_EQ(pw_writer_create(&w, PW_FORMAT_FLC), PW_OK);
    Writer writer(w);
    pw_result set = PW_OK;
    if (output == Output::path) set = pw_writer_set_path(w, path.c_str());
    else if (output == Output::callback) set = pw_writer_set_callback(w, keep, &made.bytes);
    else set = pw_writer_set_memory(w);
    EXPECT_EQ(set, PW_OK);
    if (output == Output::progressFirst) {
        EXPECT_EQ(pw_writer_set_progress(w, tell, &made), PW_OK);
    }
    addFrames(w, output, made);
    made.finished = pw_writer_finish(w);
    if (output == Output::path) made.bytes = readBytes(path);
    else if (output != Output::callback && made.finished == PW_OK) made.bytes = writtenBytes(w);
    return made;
}

std::string scratchPath(const char* name) {
    return (fs::temp_directory_path() / ("pw_flic_out_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(FlicWriterOutput, EveryOutputGetsTheSameFileWhetherWrittenAsItComesOrGathered) {
    const Made gathered = write(Output::callback, "");
    ASSERT_EQ(gathered.finished, PW_OK);
    // The file the gathered bytes make holds the frames and brings back the first.
    Reader reader = readerOverMemory(gathered.bytes);
    const std::vector<Frame> got = decodeAll(reader.get());
    const std::vector<std::vector<uint8_t>> frames = framePixels();
    ASSERT_EQ(got.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(got[k].pixels, frames[k]) << "frame " << k + 1;
    const std::string path = scratchPath("same.flc");
    const struct {
        const char* name;
        Output output;
        std::vector<uint64_t> told;
    } cases[] = {
        {"memory", Output::memory, {}},
        {"a path", Output::path, {}},
        {"progress from the start", Output::progressFirst, {105, 205, 305, 405, 505}},
        {"progress set after the first frame", Output::progressLater, {105, 205, 305, 405, 505}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Made made = write(c.output, path);
        EXPECT_EQ(made.finished, PW_OK);
        EXPECT_EQ(made.bytes, gathered.bytes);
        EXPECT_EQ(made.told, c.told);
    }
    fs::remove(path);
}

// Frames already in the temporary file: a cancel at the end still leaves no file.
TEST(FlicWriterOutput, ACancelAfterFramesWentOutLeavesNoFile) {
    const std::string path = scratchPath("cancelled.flc");
    Made made;
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_FLC), PW_OK);
    Writer writer(w);
    ASSERT_EQ(pw_writer_set_path(w, path.c_str()), PW_OK);
    addFrames(w, Output::memory, made);
    ASSERT_EQ(pw_writer_set_progress(
                  w, [](void*, uint64_t done, uint64_t) { return done == 2 ? 1 : 0; }, nullptr),
              PW_OK);
    EXPECT_EQ(pw_writer_finish(w), PW_ERROR_CANCELLED);
    EXPECT_FALSE(fs::exists(path));
}

// Pictures whose chunks are runs, copies and both, at widths the byte run treats apart.
TEST(FlicWholePicture, DrawsBackEachWholeChunkAndRefusesOneCutShortOrOfAnotherType) {
    std::mt19937 rng(3);
    const struct {
        uint16_t width, height;
        int values;  // 1: one value throughout, 256: noise
    } shapes[] = {{64, 40, 256}, {37, 9, 3}, {300, 2, 256}, {1, 6, 1}, {1000, 3, 1}};
    for (const auto& s : shapes) {
        std::vector<uint8_t> pixels(size_t{s.width} * s.height);
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(rng() % s.values + 1);
        const flic::Picture picture{pixels.data(), s.width, s.height, s.width};
        for (uint16_t type : {uint16_t{flic::kByteRun}, uint16_t{flic::kLiteral}}) {
            SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + ", type " + std::to_string(type));
            flic::Bytes chunk, drawn;
            if (type == flic::kByteRun) flic::encodeByteRun(picture, chunk);
            else flic::encodeLiteral(picture, chunk);
            ASSERT_TRUE(flic::drawWholePicture(type, chunk, s.width, s.height, drawn));
            EXPECT_EQ(drawn, pixels);
            chunk.pop_back();
            EXPECT_FALSE(flic::drawWholePicture(type, chunk, s.width, s.height, drawn));
        }
        flic::Bytes chunk, drawn;
        flic::encodeByteRun(picture, chunk);
        EXPECT_FALSE(flic::drawWholePicture(flic::kDeltaByte, chunk, s.width, s.height, drawn));
    }
}

// More than a block, so that a path's patch lands both in the file and in what is
// still gathered.
TEST(SinkPatch, WritesOverBytesAlreadyWrittenAndRefusesOthersAndCallbacks) {
    const std::string path = scratchPath("patched.bin");
    std::vector<uint8_t> bytes(pwcore::Sink::kBlock + 1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    const uint8_t mark[4] = {1, 2, 3, 4};
    for (bool toPath : {false, true}) {
        SCOPED_TRACE(toPath ? "a path" : "memory");
        pwcore::Failure failure;
        pwcore::Sink sink;
        if (toPath) {
            ASSERT_EQ(sink.toPath(path.c_str(), failure), PW_OK);
        } else {
            sink.toMemory();
        }
        ASSERT_TRUE(sink.canPatch());
        ASSERT_TRUE(sink.write(bytes.data(), bytes.size()));
        EXPECT_TRUE(sink.patch(0, mark, 4));
        EXPECT_TRUE(sink.patch(bytes.size() - 4, mark, 4));
        EXPECT_FALSE(sink.patch(bytes.size() - 3, mark, 4)) << "past the bytes written";
        EXPECT_FALSE(sink.failed()) << "a refused patch writes nothing";
        ASSERT_EQ(sink.commit(failure), PW_OK);
        std::vector<uint8_t> expected = bytes;
        std::copy_n(mark, 4, expected.begin());
        std::copy_n(mark, 4, expected.end() - 4);
        EXPECT_EQ(toPath ? readBytes(path) : sink.memory(), expected);
    }
    fs::remove(path);
    std::vector<uint8_t> sent;
    pwcore::Sink sink;
    sink.toCallback(keep, &sent);
    ASSERT_TRUE(sink.write(bytes.data(), 8));
    EXPECT_FALSE(sink.canPatch());
    EXPECT_FALSE(sink.patch(0, mark, 4));
}

}  // namespace
