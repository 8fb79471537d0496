// SPDX-License-Identifier: MIT
// Runs and copies. In a byte run a run pays for itself from three equal units on, where
// its two bytes cost no more than the units copied plus the copy packet it splits. In the
// deltas every packet also has its skip byte, so a run between copies must save more.
#include "flic/flic_packets.h"

#include <algorithm>
#include <climits>

namespace pwcore::flic {

namespace {

constexpr int32_t kMostUnits = 127;
constexpr int32_t kLeastRun = 3;

bool sameUnit(const uint8_t* a, const uint8_t* b, int32_t unit) {
    return a[0] == b[0] && (unit == 1 || a[1] == b[1]);
}

// Equal units from i on, at most 127.
int32_t runAt(const uint8_t* bytes, int32_t i, int32_t units, int32_t unit) {
    const int32_t end = units - i < kMostUnits ? units : i + kMostUnits;
    const uint8_t* first = bytes + i * unit;
    int32_t j = i + 1;
    while (j < end && sameUnit(first, bytes + j * unit, unit)) ++j;
    return j - i;
}

class PacketWriter {
public:
    PacketWriter(PacketForm form, uint8_t skip, Bytes& out) : form_(form), skip_(skip), out_(out) {}

    void run(const uint8_t* value, int32_t n) {
        header(form_.runsPositive ? n : -n);
        out_.insert(out_.end(), value, value + form_.unit);
    }
    // Copies in packets of at most 127 units.
    void copies(const uint8_t* from, int32_t n) {
        while (n > 0) {
            const int32_t k = n < kMostUnits ? n : kMostUnits;
            header(form_.runsPositive ? -k : k);
            out_.insert(out_.end(), from, from + k * form_.unit);
            from += k * form_.unit;
            n -= k;
        }
    }
    uint32_t packets() const { return packets_; }

private:
    void header(int32_t count) {
        if (form_.skips) out_.push_back(packets_ == 0 ? skip_ : 0);
        out_.push_back(static_cast<uint8_t>(static_cast<int8_t>(count)));
        ++packets_;
    }

    PacketForm form_;
    uint8_t skip_;
    Bytes& out_;
    uint32_t packets_ = 0;
};


// Byte run: a run of three units or more, which costs no more than the units it replaces.
uint32_t putRunsGreedily(const uint8_t* bytes, int32_t units, PacketWriter& packets, int32_t unit) {
    int32_t copyFrom = 0;
    int32_t i = 0;
    while (i < units) {
        const int32_t run = runAt(bytes, i, units, unit);
        if (run >= kLeastRun) {
            packets.copies(bytes + copyFrom * unit, i - copyFrom);
            packets.run(bytes + i * unit, run);
            copyFrom = i + run;
        }
        i += run;
    }
    packets.copies(bytes + copyFrom * unit, units - copyFrom);
    return packets.packets();
}

// Units from i up to the first of two equal ones (units when none are): ones that no
// run takes, as a run of one unit costs what a copy packet of it costs.
int32_t unequalUnits(const uint8_t* bytes, int32_t i, int32_t units, int32_t unit) {
    int32_t j = i;
    while (j + 1 < units && !sameUnit(bytes + j * unit, bytes + (j + 1) * unit, unit)) ++j;
    return (j + 1 < units ? j : units) - i;
}

// The deltas, where each packet costs its skip and count. From i, up to kWindow stretches
// of units, each either units all equal (at most 127) or unequal ones, which are copied:
// for each stretch of equal units, whether it is a run packet or part of a copy, at the
// fewest bytes. State 0: no copy open, 1: a copy open; state says which holds at i and
// then which holds after the last stretch. Gives the stretches, lengths their lengths.
constexpr int32_t kWindow = 256;

struct Stretches {
    int32_t lengths[kWindow];
    bool asRun[kWindow];
    int32_t count;
};

void chooseRuns(const uint8_t* bytes, int32_t i, int32_t units, int32_t unit, int& state, Stretches& out) {
    constexpr int64_t kHeader = 2, kNever = INT64_MAX / 4;
    uint8_t from[kWindow][2];  // for each stretch and the state after it, the state before
    int64_t cost[2] = {state == 0 ? 0 : kNever, state == 1 ? 0 : kNever};
    int32_t n = 0;
    for (; i < units && n < kWindow; ++n) {
        const int32_t unequal = unequalUnits(bytes, i, units, unit);
        const int32_t r = unequal > 0 ? unequal : runAt(bytes, i, units, unit);
        const int64_t opened = cost[0] + kHeader + r * unit, continued = cost[1] + r * unit;
        from[n][0] = cost[1] < cost[0] ? 1 : 0;
        from[n][1] = continued <= opened ? 1 : 0;
        const int64_t run = unequal > 0 ? kNever : std::min(cost[0], cost[1]) + kHeader + unit;
        cost[1] = std::min(opened, continued);
        cost[0] = run;
        out.lengths[n] = r;
        i += r;
    }
    out.count = n;
    state = cost[1] < cost[0] ? 1 : 0;
    for (int32_t k = n - 1, s = state; k >= 0; --k) {
        out.asRun[k] = s == 0;
        s = from[k][s];
    }
}

uint32_t putRunsCheapest(const uint8_t* bytes, int32_t units, PacketWriter& packets, int32_t unit) {
    Stretches stretches;
    int state = 0;
    int32_t copyFrom = 0;
    int32_t i = 0;
    while (i < units) {
        chooseRuns(bytes, i, units, unit, state, stretches);
        for (int32_t k = 0; k < stretches.count; ++k) {
            const int32_t length = stretches.lengths[k];
            if (stretches.asRun[k]) {
                packets.copies(bytes + copyFrom * unit, i - copyFrom);
                packets.run(bytes + i * unit, length);
                copyFrom = i + length;
            }
            i += length;
        }
    }
    packets.copies(bytes + copyFrom * unit, units - copyFrom);
    return packets.packets();
}

}  // namespace

uint32_t putPackets(const uint8_t* bytes, int32_t units, PacketForm form, uint8_t skip, Bytes& out) {
    PacketWriter packets(form, skip, out);
    return form.skips ? putRunsCheapest(bytes, units, packets, form.unit)
                      : putRunsGreedily(bytes, units, packets, form.unit);
}

}  // namespace pwcore::flic
