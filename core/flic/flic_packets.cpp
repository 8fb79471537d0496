// SPDX-License-Identifier: MIT
// Runs and copies: a run pays for itself from three equal units on, where its two or
// three bytes cost no more than the units copied plus the copy packet it splits.
#include "flic/flic_packets.h"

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

}  // namespace

uint32_t putPackets(const uint8_t* bytes, int32_t units, PacketForm form, uint8_t skip, Bytes& out) {
    PacketWriter packets(form, skip, out);
    int32_t copyFrom = 0;
    int32_t i = 0;
    while (i < units) {
        const int32_t run = runAt(bytes, i, units, form.unit);
        if (run >= kLeastRun) {
            packets.copies(bytes + copyFrom * form.unit, i - copyFrom);
            packets.run(bytes + i * form.unit, run);
            copyFrom = i + run;
        }
        i += run;
    }
    packets.copies(bytes + copyFrom * form.unit, units - copyFrom);
    return packets.packets();
}

}  // namespace pwcore::flic
