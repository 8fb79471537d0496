// SPDX-License-Identifier: MIT
#include "plain_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/large_write.h"
#include "platform/safe_file.h"

namespace pwbench {

// Reads a file back whole, and saves a block of bytes by two routes with the same signature, so a
// timing loop can take either: bare system calls, or the platform's temp-file calls.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool saveBytesPlainly(const std::vector<uint8_t>& bytes, const std::string& target) {
    // mkostemp fills in the X's in place, so temp then holds the real name that rename needs.
    std::string temp = target + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
        // write may take less than asked, so at moves by n: 150000 bytes go as 65536, 65536 and
        // 18928 if none falls short.
        const ssize_t n = write(fd, bytes.data() + at, std::min<size_t>(65536, bytes.size() - at));
        ok = n > 0;
        at += ok ? static_cast<size_t>(n) : 0;
    }
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    return ok && rename(temp.c_str(), target.c_str()) == 0;
}

bool saveBytesSafely(const std::vector<uint8_t>& bytes, const std::string& target) {
    char temp[4352];
    const HFILE file = CreateTempBeside(target.c_str(), temp, sizeof temp);
    if (file == HFILE_ERROR) return false;
    // A short count fails too, so a partial file is never committed.
    if (WriteLarge(file, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
        DiscardTempFile(file, temp);
        return false;
    }
    return CommitTempFile(file, temp, target.c_str()) != FALSE;
}

}  // namespace pwbench
