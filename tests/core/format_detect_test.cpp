// SPDX-License-Identifier: MIT
// pw_format_detect: the one sniffer that the reader, the window and pwtool tell formats
// by, under the reader's rule and the kit's programs' whole-header rule.
#include "core_helpers.h"
#include "support/test_names.h"

using namespace coretest;

namespace {

// Pads the head with zeros up to size, or cuts it where size is smaller, so a case can sit exactly
// on a length limit without spelling out its bytes.
std::vector<uint8_t> bytesOf(std::initializer_list<uint8_t> head, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy(head.begin(), head.begin() + std::min(head.size(), size), bytes.begin());
    return bytes;
}

struct DetectCase {
    const char* name;
    std::vector<uint8_t> bytes;
    pw_format reader;       // PW_DETECT_READER
    pw_format wholeHeader;  // PW_DETECT_WHOLE_HEADER
};

// Typed as uint8_t because the character '\x89' is negative where char is signed, and a negative
// constant may not narrow into a braced list of uint8_t.
const uint8_t P = 0x89;

// The flic types lie low byte first at offset 4, so 0x11, 0xAF is 0xAF11; the BMP row holds the
// same bytes there and must still be a BMP. A FLC of 127 bytes is one short of the whole header,
// which parts the two rules. The last PCX rows part them the other way: the reader turns down an
// encoding of 0 and a version of 1, which the kit's rule takes.
const DetectCase kCases[] = {
    {"BmpByItsTwoLetters", bytesOf({'B', 'M'}, 2), PW_FORMAT_BMP, PW_FORMAT_BMP},
    {"BmpBeforeAFlicTypeInItsSizeField", bytesOf({'B', 'M', 0, 0, 0x11, 0xAF}, 128), PW_FORMAT_BMP, PW_FORMAT_BMP},
    {"PngByItsWholeSignature", bytesOf({P, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 8), PW_FORMAT_PNG, PW_FORMAT_PNG},
    {"PngCutShort", bytesOf({P, 'P', 'N', 'G', '\r', '\n', 0x1A}, 7), PW_FORMAT_UNKNOWN, PW_FORMAT_UNKNOWN},
    {"GifOfEachVersion", bytesOf({'G', 'I', 'F', '8', '7', 'a'}, 6), PW_FORMAT_GIF, PW_FORMAT_GIF},
    {"GifOfAVersionNobodyWrote", bytesOf({'G', 'I', 'F', '8', '8', 'a'}, 6), PW_FORMAT_UNKNOWN, PW_FORMAT_UNKNOWN},
    {"FliWithItsWholeHeader", bytesOf({0, 0, 0, 0, 0x11, 0xAF}, 128), PW_FORMAT_FLI, PW_FORMAT_FLI},
    {"DeepFlcWithItsWholeHeader", bytesOf({0, 0, 0, 0, 0x44, 0xAF}, 128), PW_FORMAT_FLC, PW_FORMAT_FLC},
    {"FlcShortOfItsHeader", bytesOf({0, 0, 0, 0, 0x12, 0xAF}, 127), PW_FORMAT_FLC, PW_FORMAT_UNKNOWN},
    {"PcxWithItsWholeHeader", bytesOf({10, 5, 1, 8}, 128), PW_FORMAT_PCX, PW_FORMAT_PCX},
    {"PcxShortOfItsHeader", bytesOf({10, 5, 1, 8}, 4), PW_FORMAT_PCX, PW_FORMAT_UNKNOWN},
    {"UncompressedPcxTheKitReads", bytesOf({10, 5, 0, 8}, 128), PW_FORMAT_UNKNOWN, PW_FORMAT_PCX},
    {"PcxOfAnUnknownVersion", bytesOf({10, 1, 1, 8}, 128), PW_FORMAT_UNKNOWN, PW_FORMAT_PCX},
    {"Nothing", {}, PW_FORMAT_UNKNOWN, PW_FORMAT_UNKNOWN},
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class FormatDetect : public testing::TestWithParam<DetectCase> {};

TEST_P(FormatDetect, TellsTheFormatByEachRule) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(pw_format_detect(c.bytes.data(), c.bytes.size(), PW_DETECT_READER), c.reader);
    EXPECT_EQ(pw_format_detect(c.bytes.data(), c.bytes.size(), PW_DETECT_WHOLE_HEADER), c.wholeHeader);
}

INSTANTIATE_TEST_SUITE_P(Heads, FormatDetect, testing::ValuesIn(kCases), pwtest::NameField());

TEST(FormatDetectArguments, NullBytesAndAnUnknownRuleTellNoFormat) {
    const uint8_t bmp[] = {'B', 'M'};
    // A length of 128 would do for a whole header, so it is the null pointer that is refused here,
    // not a short input.
    EXPECT_EQ(pw_format_detect(nullptr, 128, PW_DETECT_READER), PW_FORMAT_UNKNOWN);
    EXPECT_EQ(pw_format_detect(nullptr, 128, PW_DETECT_WHOLE_HEADER), PW_FORMAT_UNKNOWN);
    // The same two bytes are a BMP under both named rules, so only the rule can be the cause.
    EXPECT_EQ(pw_format_detect(bmp, sizeof bmp, static_cast<pw_detect_rule>(7)), PW_FORMAT_UNKNOWN);
}

// The reader's rule is the reader's own: a file it tells no format of, the reader
// refuses as no format it reads, and one it opens is of the format told.
TEST(FormatDetectCorpus, TheReadersRuleAgreesWithTheReaderOnEveryFile) {
    const std::vector<std::filesystem::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    for (const std::filesystem::path& file : files) {
        const std::vector<uint8_t> bytes = readBytes(file);
        const pw_format told = pw_format_detect(bytes.data(), bytes.size(), PW_DETECT_READER);
        Reader reader = readerOverMemory(bytes);
        pw_info info{};
        const pw_result header = pw_reader_info(reader.get(), &info);
        // The checks run one way each. A file whose format is told may still fail to open, for
        // instance because it is damaged after its first bytes, and that is no disagreement.
        if (told == PW_FORMAT_UNKNOWN) {
            EXPECT_EQ(header, PW_ERROR_FORMAT) << file;
        }
        if (header == PW_OK) {
            EXPECT_EQ(info.format, told) << file;
        }
    }
}

}  // namespace
