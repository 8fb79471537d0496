// SPDX-License-Identifier: MIT
// A flic's frames saved by eight workers of one process are the files one worker saves,
// in every format: built with pwtool's in-process sources over the core alone, so that
// scripts/tsan shows any state the workers and the decoding thread share as a race.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core_commands.h"
#include "report.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of its own, removed with the object.
class FramesDir {
public:
    FramesDir() {
        std::string pattern = (fs::temp_directory_path() / "pw-frame-threads-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~FramesDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Saved {
    int status = -1;
    std::string messages;
    std::map<std::string, std::vector<uint8_t>> files;
};

// frames of flic into dir as format on workers threads, the messages gathered.
Saved framesInto(const std::vector<uint8_t>& flic, OutputFormat format, unsigned workers, const std::string& dir) {
    Saved saved;
    gatherMessages(&saved.messages);
    saved.status = framesOfFlic("a.fli", dir + "/%04d." + nameOf(format), format, -1, workers, flic);
    gatherMessages(nullptr);
    for (const auto& e : fs::directory_iterator(dir)) saved.files[e.path().filename().string()] = bytesOf(e.path());
    return saved;
}

class FrameThreads : public testing::TestWithParam<OutputFormat> {};

TEST_P(FrameThreads, EightWorkersSaveTheFilesOneWorkerSaves) {
    const char* corpus = std::getenv("PW_CORPUS_DIR");
    const fs::path path = fs::path(corpus ? corpus : PW_CORPUS_DIR) / "flic" / "a.fli";
    if (!fs::exists(path)) GTEST_SKIP() << "no corpus flic at " << path;
    const std::vector<uint8_t> flic = bytesOf(path);
    const FramesDir oneDir, eightDir;
    ASSERT_FALSE(oneDir.path().empty() || eightDir.path().empty()) << "no scratch folder";
    const Saved one = framesInto(flic, GetParam(), 1, oneDir.path());
    const Saved eight = framesInto(flic, GetParam(), 8, eightDir.path());
    EXPECT_EQ(one.status, 0) << one.messages;
    EXPECT_EQ(eight.status, one.status);
    EXPECT_EQ(eight.messages, one.messages);
    ASSERT_EQ(one.files.size(), 384u);
    ASSERT_EQ(eight.files.size(), one.files.size());
    for (const auto& [name, bytes] : one.files) EXPECT_TRUE(eight.files.at(name) == bytes) << name << " differs";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FrameThreads,
                         testing::Values(OutputFormat::Png, OutputFormat::Gif, OutputFormat::Bmp, OutputFormat::Pcx),
                         [](const testing::TestParamInfo<OutputFormat>& param) { return std::string(nameOf(param.param)); });

}  // namespace
