// SPDX-License-Identifier: MIT
#include "scatter_read.h"

#include <unistd.h>

#include <cerrno>

#include "file_streams.h"

namespace {

constexpr size_t kPiecesPerCall = 64;

}  // namespace

int64_t ReadScatteredAt(HFILE file, const iovec* pieces, size_t count, int64_t offset) {
    if (file < 0 || (!pieces && count)) return -1;
    int64_t done = 0;
    size_t k = 0, into = 0;  // the piece being filled, and its bytes filled so far
    while (k < count) {
        iovec batch[kPiecesPerCall];
        size_t n = 0;
        batch[n++] = {static_cast<char*>(pieces[k].iov_base) + into, pieces[k].iov_len - into};
        for (size_t j = k + 1; n < kPiecesPerCall && j < count; ++j) batch[n++] = pieces[j];
        const ssize_t got = preadv(file, batch, static_cast<int>(n), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            NoteFileError(errno);
            return -1;
        }
        if (got == 0) break;  // the end of the file
        done += got;
        // A read can stop inside a piece; the next one goes on from there.
        auto left = static_cast<size_t>(got);
        while (k < count && left >= pieces[k].iov_len - into) {
            left -= pieces[k].iov_len - into;
            ++k;
            into = 0;
        }
        into += left;
    }
    return done;
}
