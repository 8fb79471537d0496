// SPDX-License-Identifier: MIT
// A batch's conversions on eight threads of one process must write what one thread
// writes: the same bytes, statuses and messages for every corpus picture and flic.
// Built with pwtool's in-process sources over the core alone, so that scripts/tsan
// shows any state the threads share as a race.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "batch_threads.h"

// A failed case names its format, not the enum's bytes.
void PrintTo(OutputFormat format, std::ostream* out) { *out << nameOf(format); }

namespace {

namespace fs = std::filesystem;

fs::path corpusDir() {
    const char* dir = std::getenv("PW_CORPUS_DIR");
    return dir ? dir : PW_CORPUS_DIR;
}

// The corpus's BMP, PCX and flic files, broken ones too, in a fixed order.
std::vector<std::string> batchInputs() {
    std::vector<std::string> files;
    for (const char* folder : {"bmp", "pcx", "flic"}) {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(corpusDir() / folder, error))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of its own, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "pw-batch-threads-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The inputs converted into dir as a batch on workers threads; outputs are named by
// their input's place, since the corpus holds names twice.
std::vector<BatchJob> convertInto(const std::vector<std::string>& inputs, const std::string& dir,
                                  OutputFormat format, unsigned workers) {
    std::vector<BatchJob> jobs(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        jobs[i].input = inputs[i];
        jobs[i].output = dir + "/" + std::to_string(i) + "." + nameOf(format);
    }
    Options o;
    o.command = "convert";
    convertOnThreads(o, format, workers, jobs);
    return jobs;
}

// The messages with the scratch folder's name taken out, which differs between runs.
std::string withoutDir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "DIR");
    return text;
}

// What the core wrote for at least one input of folder: the batch took that kind itself.
bool coreWroteSomeOf(const std::vector<BatchJob>& jobs, const std::string& folder) {
    const std::string marker = "/" + folder + "/";
    return std::any_of(jobs.begin(), jobs.end(), [&](const BatchJob& job) {
        return job.input.find(marker) != std::string::npos && job.done && job.status == 0 &&
               !readBytes(job.output).empty();
    });
}

class BatchThreads : public testing::TestWithParam<OutputFormat> {};

TEST_P(BatchThreads, EightWorkersWriteWhatOneWorkerWritesForEveryCorpusFile) {
    const std::vector<std::string> inputs = batchInputs();
    if (inputs.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    const ScratchDir oneDir, eightDir;
    ASSERT_FALSE(oneDir.path().empty() || eightDir.path().empty()) << "no scratch folder";
    const std::vector<BatchJob> one = convertInto(inputs, oneDir.path(), GetParam(), 1);
    const std::vector<BatchJob> eight = convertInto(inputs, eightDir.path(), GetParam(), 8);

    for (const char* folder : {"bmp", "pcx", "flic"})
        EXPECT_TRUE(coreWroteSomeOf(one, folder)) << "the core converted none of " << folder;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_EQ(eight[i].done, one[i].done);
        EXPECT_EQ(eight[i].status, one[i].status);
        EXPECT_EQ(withoutDir(eight[i].messages, eightDir.path()), withoutDir(one[i].messages, oneDir.path()));
        EXPECT_EQ(fs::exists(eight[i].output), fs::exists(one[i].output));
        EXPECT_TRUE(readBytes(eight[i].output) == readBytes(one[i].output)) << "the outputs differ";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BatchThreads,
                         testing::Values(OutputFormat::Png, OutputFormat::Gif, OutputFormat::Bmp, OutputFormat::Pcx),
                         [](const testing::TestParamInfo<OutputFormat>& param) { return std::string(nameOf(param.param)); });

}  // namespace
