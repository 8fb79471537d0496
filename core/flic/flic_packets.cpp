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

// The deltas, where each packet costs its skip and count: from i, for each stretch of
// equal units (at most 127), up to kWindow stretches, whether it is a run packet or part
// of a copy, at the fewest bytes. State 0: no copy open, 1: a copy open (state says which
// holds at i, and state gives the state after the last). Gives the stretches chosen for.
constexpr int32_t kWindow = 512;

int32_t chooseRuns(const uint8_t* bytes, int32_t i, int32_t units, int32_t unit, int& state, bool* asRun) {
    constexpr int64_t kHeader = 2, kNever = INT64_MAX / 4;
    uint8_t from[kWindow][2];  // for each stretch and the state after it, the state before
    int64_t cost[2] = {state == 0 ? 0 : kNever, state == 1 ? 0 : kNever};
    int32_t n = 0;
    for (; i < units && n < kWindow; ++n) {
        const int32_t r = runAt(bytes, i, units, unit);
        const int64_t opened = cost[0] + kHeader + r * unit, continued = cost[1] + r * unit;
        from[n][0] = cost[1] < cost[0] ? 1 : 0;
        from[n][1] = continued <= opened ? 1 : 0;
        const int64_t run = std::min(cost[0], cost[1]) + kHeader + unit;
        cost[1] = std::min(opened, continued);
        cost[0] = run;
        i += r;
    }
    state = cost[1] < cost[0] ? 1 : 0;
    for (int32_t k = n - 1, s = state; k >= 0; --k) {
        asRun[k] = s == 0;
        s = from[k][s];
    }
    return n;
}

uint32_t putRunsCheapest(const uint8_t* bytes, int32_t units, PacketWriter& packets, int32_t unit) {
    bool asRun[kWindow];
    int state = 0;
    int32_t copyFrom = 0;
    int32_t i = 0;
    while (i < units) {
        const int32_t n = chooseRuns(bytes, i, units, unit, state, asRun);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t run = runAt(bytes, i, units, unit);
            if (asRun[k]) {
                packets.copies(bytes + copyFrom * unit, i - copyFrom);
                packets.run(bytes + i * unit, run);
                copyFrom = i + run;
            }
            i += run;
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
