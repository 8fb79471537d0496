/*
 * Hands out bytes from a window, next_ and left_, over pwState.ioBuffer. A file source reloads the
 * window through refill() when it runs dry; a memory source has one window and ends with it. The
 * file handle and the buffer belong to the shared pwState, so two file readers cannot be in use at
 * once.
 */
#include "pcx_reader.h"

#include <cstring>

PcxReader::PcxReader(Source source, const char* name) : fromFile_(source == Source::file) {
    if (fromFile_) {
        pwState.file = name ? _lopen(name, OF_READ) : HFILE_ERROR;
        opened_ = pwState.file != HFILE_ERROR;
        ended_ = !opened_;
    } else {
        // The buffer is taken to hold the whole file, ioSize counting as its size.
        next_ = pwState.ioBuffer;
        left_ = pwState.ioBuffer ? pwState.ioSize : 0;
        opened_ = true;
    }
}

PcxReader::~PcxReader() {
    if (fromFile_ && opened_) {
        _lclose(pwState.file);
        pwState.file = HFILE_ERROR;
    }
}

bool PcxReader::refill() {
    if (ended_ || !fromFile_) {
        ended_ = true;
        return false;
    }
    // A failed read gives -1, which ioCount stores as 65535, so the end is judged from the signed
    // got.
    int32_t got = _lread(pwState.file, pwState.ioBuffer, pwState.ioSize);
    pwState.ioCount = static_cast<uint16_t>(got);
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    next_ = pwState.ioBuffer;
    left_ = static_cast<uint32_t>(got);
    return true;
}

uint32_t PcxReader::read(void* dest, uint32_t count) {
    auto* out = static_cast<uint8_t*>(dest);
    uint32_t done = 0;
    // Nothing buffered yet (the header, at the start): straight from the file, so that
    // the I/O buffer is left as it was.
    if (fromFile_ && left_ == 0 && !ended_) {
        // One read only: a short count is returned as it is, and ended_ is set only when nothing
        // came.
        int32_t got = _lread(pwState.file, out, count);
        pwState.ioCount = static_cast<uint16_t>(got);
        if (got <= 0) ended_ = true;
        return got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    // With 4 bytes left and count 10, this copies 4, refills, then copies 6.
    while (done < count && (left_ > 0 || refill())) {
        uint32_t n = count - done < left_ ? count - done : left_;
        std::memcpy(out + done, next_, n);
        next_ += n;
        left_ -= n;
        done += n;
    }
    return done;
}

uint32_t PcxReader::tail(uint8_t* dest, uint32_t count) {
    left_ = 0;
    ended_ = true;
    if (!opened_) return 0;
    if (!fromFile_) {
        if (!pwState.ioBuffer || pwState.ioSize < count) return 0;
        std::memcpy(dest, pwState.ioBuffer + pwState.ioSize - count, count);
        return count;
    }
    // Origin 2 counts from the file's end; seeking to before its start fails, so a shorter file
    // gives 0.
    if (_llseek(pwState.file, -static_cast<LONG>(count), 2) < 0) return 0;
    int32_t got = _lread(pwState.file, dest, count);
    pwState.ioCount = static_cast<uint16_t>(got);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}
