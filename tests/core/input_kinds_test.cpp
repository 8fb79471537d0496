// SPDX-License-Identifier: MIT
// A file read from its path, from memory, or through callbacks that hand over a few
// bytes at a time (with and without seek) gives the same frames, the same end and the
// same reason, for every corpus file, broken ones included.
#include "core_helpers.h"

using namespace coretest;

namespace {

// Bytes handed out in odd small pieces, so that every read straddles the refills.
struct Trickle {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
    size_t step = 0;
};

int64_t trickleRead(void* user, void* buffer, size_t size) {
    auto* t = static_cast<Trickle*>(user);
    const size_t piece = std::min({size, t->bytes->size() - t->at, size_t{1} + (t->step++ * 7919) % 4093});
    std::memcpy(buffer, t->bytes->data() + t->at, piece);
    t->at += piece;
    return static_cast<int64_t>(piece);
}

int trickleSeek(void* user, uint64_t offset) {
    auto* t = static_cast<Trickle*>(user);
    if (offset > t->bytes->size()) return -1;
    t->at = static_cast<size_t>(offset);
    return 0;
}

// All a reader gave: header result and facts, frames, how it ended and why.
struct Outcome {
    pw_result header = PW_OK;
    pw_info info{};
    std::vector<Frame> frames;
    pw_result last = PW_OK;
    std::string reason;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.header == b.header && std::memcmp(&a.info, &b.info, sizeof a.info) == 0 && a.frames == b.frames &&
           a.last == b.last && a.reason == b.reason;
}

Outcome outcomeOf(pw_reader* reader) {
    Outcome o;
    o.header = pw_reader_info(reader, &o.info);
    if (o.header == PW_OK) o.frames = decodeAll(reader, &o.last);
    o.reason = pw_reader_error(reader);
    return o;
}

Outcome throughCallbacks(const std::vector<uint8_t>& bytes, bool withSeek) {
    Trickle trickle{&bytes};
    pw_read_callbacks callbacks{trickleRead, withSeek ? trickleSeek : nullptr};
    Reader reader = newReader();
    EXPECT_EQ(pw_reader_set_callbacks(reader.get(), &callbacks, &trickle), PW_OK);
    return outcomeOf(reader.get());
}

TEST(CoreInput, PathMemoryAndCallbacksGiveTheSameForEveryCorpusFile) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    size_t decoded = 0;
    for (const auto& file : files) {
        if (file.extension() == ".md") continue;
        const std::vector<uint8_t> bytes = readBytes(file);
        Reader fromPath = readerOverPath(file.string());
        const Outcome expected = outcomeOf(fromPath.get());
        Reader fromMemory = readerOverMemory(bytes);
        EXPECT_TRUE(outcomeOf(fromMemory.get()) == expected) << file << " from memory";
        EXPECT_TRUE(throughCallbacks(bytes, true) == expected) << file << " through callbacks";
        EXPECT_TRUE(throughCallbacks(bytes, false) == expected) << file << " through callbacks without seek";
        decoded += !expected.frames.empty();
    }
    // Most of the corpus is well-formed: a reader that refused it all would agree with itself.
    EXPECT_GT(decoded, files.size() / 2);
}

TEST(CoreInput, RewindGivesTheSameFramesAgainWhereTheInputCanGoBack) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    for (const char* name : {"flic/a.fli", "flic/2422.flc", "pcx/pil184.pcx", "bmp/g/pal8rle.bmp"}) {
        const std::vector<uint8_t> bytes = readBytes(corpusDir() / name);
        Reader reader = readerOverMemory(bytes);
        const std::vector<Frame> first = decodeAll(reader.get());
        ASSERT_FALSE(first.empty()) << name << ": " << pw_reader_error(reader.get());
        ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK) << name << ": " << pw_reader_error(reader.get());
        EXPECT_TRUE(decodeAll(reader.get()) == first) << name;

        Trickle trickle{&bytes};
        pw_read_callbacks once{trickleRead, nullptr};
        Reader forward = newReader();
        ASSERT_EQ(pw_reader_set_callbacks(forward.get(), &once, &trickle), PW_OK);
        decodeAll(forward.get());
        EXPECT_EQ(pw_reader_rewind(forward.get()), PW_ERROR_STATE) << name;
    }
}

TEST(CoreInput, AMemoryInputReadPastItsEndStillGoesBackToItsStart) {
    const auto path = corpusDir() / "bmp/b/shortfile.bmp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << corpusDir();
    const std::vector<uint8_t> bytes = readBytes(path);
    Reader reader = readerOverMemory(bytes);
    std::vector<Frame> partial;
    for (int pass = 0; pass < 2; ++pass) {
        pw_image* image = nullptr;
        EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_ERROR_TRUNCATED) << pass;
        Image owner(image);
        ASSERT_NE(image, nullptr);
        partial.push_back(frameOf(image, 0));
        ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK) << pw_reader_error(reader.get());
    }
    EXPECT_TRUE(partial[0] == partial[1]);
}

}  // namespace
