// SPDX-License-Identifier: MIT
// The pieces of a flic that the core's reader and the kit's player share: the header's
// fields and depth, and the walk over a frame's sub-chunks under each reader's rules for
// a size that cannot be right.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/flic/flic_header.h"
#include "core/flic/flic_walk.h"
#include "support/test_names.h"

namespace core = pwcore::flic;

namespace {

// The core keeps chunks inside their frame, reads sizes as unsigned and refuses a bad size before
// the visitor sees it. The kit lets a chunk run past its frame, reads 0x80000000 as negative, and
// shows a bad chunk to the visitor before the walk fails.
constexpr core::WalkRules kCoreRules{.insideFrame = true, .signedSizes = false, .visitBadSize = false};
constexpr core::WalkRules kKitRules{.insideFrame = false, .signedSizes = true, .visitBadSize = true};

// Lays the fields out low byte first, whatever the machine's own order. The fixed ones are 7
// frames, a width of 0x40 + 1 * 256 = 320 and a height of 200; the size field and the rest of the
// header stay zero.
std::vector<uint8_t> header(uint16_t type, uint16_t depth, uint32_t speed) {
    std::vector<uint8_t> h(core::kHeaderSize, 0);
    const uint8_t fields[] = {0, 0, 0, 0, uint8_t(type), uint8_t(type >> 8), 7, 0, 0x40, 1, 200, 0,
                              uint8_t(depth), uint8_t(depth >> 8), 0, 0, uint8_t(speed), uint8_t(speed >> 8),
                              uint8_t(speed >> 16), uint8_t(speed >> 24)};
    std::memcpy(h.data(), fields, sizeof fields);
    return h;
}

struct HeaderCase {
    const char* name;
    uint16_t type;
    uint16_t depth;
    uint32_t speed;
    // A FLI has only the low 16 bits: 0x12340007 is read as 7.
    uint32_t wantSpeed;  // the speed as the type's units read it
    uint32_t wantDepth;
    uint32_t wantDelayMs;
    bool indexed;  // a type the kit's player takes
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// A FLI counts seventieths of a second, so 7 gives 7 * 1000 / 70 = 100 ms and 70 gives 1000 ms.
// The FLC types give milliseconds as they stand. The unknown type has its speed cut like a FLI's,
// 0x00010046 to 70, but keeps the depth that its header states.
const HeaderCase kHeaders[] = {
    {"FliReadsSixteenBitsOfSpeedAndIgnoresItsDepth", core::kFliType, 24, 0x12340007, 7, 8, 100, true},
    {"FlcReadsThirtyTwoBitsOfMilliseconds", core::kFlcType, 8, 0x00010000, 0x00010000, 8, 0x00010000, true},
    {"FlcSayingSixteenBitsHoldsFiveFiveFive", core::kFlcType, 16, 40, 40, 15, 40, true},
    {"ExtendedSixteenBitsHoldsFiveSixFive", core::kExtendedType, 16, 40, 40, 16, 40, false},
    {"ADepthOfZeroMeansEight", core::kExtendedType, 0, 40, 40, 8, 40, false},
    {"AnUnknownTypeIsReadAsFli", 0x1234, 24, 0x00010046, 70, 24, 1000, false},
};

class FlicHeaderFields : public testing::TestWithParam<HeaderCase> {};

TEST_P(FlicHeaderFields, GiveTheSizeSpeedDepthAndDelayOfTheirType) {
    const HeaderCase& c = GetParam();
    const std::vector<uint8_t> h = header(c.type, c.depth, c.speed);
    const core::HeaderFields f = core::headerFields(h.data());
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.frames, 7u);
    EXPECT_EQ(f.width, 320u);
    EXPECT_EQ(f.height, 200u);
    EXPECT_EQ(f.speed, c.wantSpeed);
    EXPECT_EQ(core::depthOf(f.type, f.depth), c.wantDepth);
    EXPECT_EQ(core::delayMsOf(f), c.wantDelayMs);
    // The kit's player takes the palette types only, by type, whatever their depth field says.
    EXPECT_EQ(core::isIndexedType(f.type), c.indexed);
}

INSTANTIATE_TEST_SUITE_P(Types, FlicHeaderFields, testing::ValuesIn(kHeaders), pwtest::NameField());

struct SpeedCase {
    const char* name;
    uint16_t type;
    uint32_t speed;
    // Milliseconds are divided by 55 and rounded down for the FLC types: 110 gives 2, and 40 gives
    // 0. What passes 16 bits is held at 0xFFFF.
    uint16_t wantTicks;          // the kit's 55 ms clock ticks
    // Kept as a fraction because seventieths do not come out whole: a FLI speed of 5 is 5000 / 70
    // ms, about 71.43.
    uint32_t wantNumerator;      // milliseconds, exactly: numerator / denominator
    uint32_t wantDenominator;
    // Ends are rounded from the start of the flic, so errors do not add up. At 25 ms the ends 2.5,
    // 5 and 7.5 give 3, 5 and 8. At the longest FLI speed the third end is 280864, where three
    // rounded frames of 93621 would give 280863.
    uint64_t wantHundredths[3];  // the ends of frames 1, 2 and 3
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

const SpeedCase kSpeeds[] = {
    {"FliSeventiethsRoundEachEndNotEachFrame", core::kFliType, 5, 1, 5000, 70, {7, 14, 21}},
    {"FliLongestSpeedStaysInTheTicksField", core::kFliType, 0xFFFF, 17027, 65535000, 70, {93621, 187243, 280864}},
    {"FlcHalfHundredthsAlternate", core::kFlcType, 25, 0, 25, 1, {3, 5, 8}},
    {"FlcMillisecondsInWholeTicks", core::kFlcType, 110, 2, 110, 1, {11, 22, 33}},
    {"DeepFlcIsTimedAsFlc", core::kExtendedType, 40, 0, 40, 1, {4, 8, 12}},
    {"FlcBeyondTheTicksFieldWaitsTheLongest", core::kFlcType, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF, 1,
     {429496730, 858993459, 1288490189}},
};

class FlicSpeeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(FlicSpeeds, ConvertToTheKitsTicksExactMillisecondsAndRoundedHundredths) {
    const SpeedCase& c = GetParam();
    const std::vector<uint8_t> h = header(c.type, 8, c.speed);
    const core::HeaderFields f = core::headerFields(h.data());
    EXPECT_EQ(core::kitTicksOf(f), c.wantTicks);
    const core::DelayMs exact = core::exactDelayMs(f);
    EXPECT_EQ(exact.numerator, c.wantNumerator);
    EXPECT_EQ(exact.denominator, c.wantDenominator);
    for (uint64_t frame = 1; frame <= 3; ++frame)
        EXPECT_EQ(core::hundredthsAtEnd(f.speed, core::unitsPerSecond(f.type), frame), c.wantHundredths[frame - 1])
            << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(Types, FlicSpeeds, testing::ValuesIn(kSpeeds), pwtest::NameField());

struct DeepCase {
    const char* name;
    uint16_t type;
    uint16_t depth;
    bool deep;
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

// The type is weighed before the depth: the extended type is deep even at 8 bits, a FLC only at
// 15, 16 or 24, and a FLI not even when it says 24.
const DeepCase kDeep[] = {
    {"ExtendedOfAnyDepth", core::kExtendedType, 8, true},
    {"FlcOfFifteenBits", core::kFlcType, 15, true},
    {"FlcOfSixteenBits", core::kFlcType, 16, true},
    {"FlcOfTwentyFourBits", core::kFlcType, 24, true},
    {"FlcOfEightBits", core::kFlcType, 8, false},
    {"FlcOfNoDepth", core::kFlcType, 0, false},
    {"FlcOfADepthNobodyKnows", core::kFlcType, 32, false},
    {"FliSayingTwentyFour", core::kFliType, 24, false},
};

class DeepFlics : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepFlics, AreLeftToTheCoreByTypeAndDepth) {
    const DeepCase& c = GetParam();
    EXPECT_EQ(core::isDeepFlic(c.type, c.depth), c.deep);
}

INSTANTIATE_TEST_SUITE_P(Headers, DeepFlics, testing::ValuesIn(kDeep), pwtest::NameField());

// A frame's sub-chunks as a list of heads; the walk's reader gives them in order and
// ends where the list does, as where the data ends.
struct Heads {
    std::vector<core::ChunkHead> list;
    size_t next = 0;
    bool operator()(core::ChunkHead& head) {
        if (next == list.size()) return false;
        // Moves on with each call, so one Heads serves one walk.
        head = list[next++];
        return true;
    }
};

struct WalkCase {
    const char* name;
    core::WalkRules rules;
    std::vector<core::ChunkHead> heads;
    uint16_t count;
    // Signed, because a chunk under the kit's rules may take more than is left: 16 - 10 - 20 =
    // -14.
    int64_t room;
    int stopAt;  // the visit that answers false, or -1
    core::WalkEnd wantEnd;
    // The count when the walk is whole, otherwise the index of the chunk it ended at.
    uint16_t wantIndex;
    std::vector<uint16_t> wantVisited;  // types, in order
    int64_t wantRoom;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Where the core lacks room for a head, 16 - 12 leaves 4 bytes, fewer than the 6 of a head. A
// visited chunk is taken off the room even when its size is bad: the kit's 5 leaves 11. The kit's
// two gibibytes are judged as negative but taken off as the unsigned number, hence 16 -
// 0x80000000.
const WalkCase kWalks[] = {
    {"EveryCountedChunkIsVisited", kCoreRules, {{10, 4}, {6, 13}}, 2, 16, -1, core::WalkEnd::whole, 2, {4, 13}, 0},
    {"TheCoreRefusesAChunkPastItsFrame", kCoreRules, {{10, 4}, {20, 15}}, 2, 16, -1, core::WalkEnd::badSize, 1, {4}, 6},
    {"TheKitLetsAChunkRunPastItsFrame", kKitRules, {{10, 4}, {20, 15}}, 2, 16, -1, core::WalkEnd::whole, 2, {4, 15}, -14},
    {"TheCoreStopsWhereTheFrameHasNoRoomForAHead", kCoreRules, {{12, 4}, {6, 13}}, 2, 16, -1, core::WalkEnd::noRoom, 1, {4}, 4},
    {"TheCoreRefusesASizeBelowItsHeadUnvisited", kCoreRules, {{5, 13}}, 1, 16, -1, core::WalkEnd::badSize, 0, {}, 16},
    {"TheKitVisitsASizeBelowItsHeadThenFails", kKitRules, {{5, 13}, {6, 4}}, 2, 16, -1, core::WalkEnd::badSize, 0, {13}, 11},
    {"TheKitReadsTwoGibibytesAsBelowItsHead", kKitRules, {{0x80000000u, 16}}, 1, 16, -1, core::WalkEnd::badSize, 0, {16}, 16 - 0x80000000ll},
    {"TheCoreTakesTwoGibibytesThatItsFrameHolds", kCoreRules, {{0x80000000u, 16}}, 1, 0x80000010ll, -1, core::WalkEnd::whole, 1, {16}, 16},
    {"TheDataEndingInAHeadEndsTheWalk", kKitRules, {{6, 13}}, 3, 100, -1, core::WalkEnd::ended, 1, {13}, 94},
    {"AVisitorThatAnswersNoEndsTheWalk", kCoreRules, {{6, 13}, {6, 13}, {6, 13}}, 3, 100, 1, core::WalkEnd::stopped, 1, {13, 13}, 88},
    {"AFrameOfNoChunksIsWhole", kCoreRules, {}, 0, 0, -1, core::WalkEnd::whole, 0, {}, 0},
};

class FlicSubChunkWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FlicSubChunkWalk, EndsWhereItsRulesSay) {
    const WalkCase& c = GetParam();
    Heads heads{c.heads};
    std::vector<uint16_t> visited;
    int visits = 0;
    // A copy, because the walk lowers the room it is given and the test reads the remainder
    // afterwards.
    int64_t room = c.room;
    auto visit = [&](const core::ChunkHead& head, uint16_t index, bool sizeFits) {
        EXPECT_EQ(index, visited.size());
        // With a boundless room only the size itself is judged, against the head and by its sign.
        // The kit's chunk of 20 bytes in a room of 6 must therefore still be reported as fitting.
        EXPECT_EQ(sizeFits, core::sizeFit(head.size, UINT64_MAX, c.rules) == core::SizeFit::fits) << "type " << head.type;
        visited.push_back(head.type);
        // A stopAt of -1 matches no visit. With 1 the second visit answers false, yet it is
        // already recorded and its bytes are gone from the room: 100 - 6 - 6 = 88.
        return visits++ != c.stopAt;
    };
    const core::Walk walk = core::walkSubChunks(c.count, room, c.rules, heads, visit);
    EXPECT_EQ(static_cast<int>(walk.end), static_cast<int>(c.wantEnd));
    EXPECT_EQ(walk.index, c.wantIndex);
    EXPECT_EQ(visited, c.wantVisited);
    EXPECT_EQ(room, c.wantRoom);
}

INSTANTIATE_TEST_SUITE_P(Rules, FlicSubChunkWalk, testing::ValuesIn(kWalks), pwtest::NameField());

}  // namespace
