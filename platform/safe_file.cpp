#include "safe_file.h"

#include "file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

HFILE CreateTempBeside(LPCSTR target, char* tempPath, size_t room) {
    if (!target || !*target || !tempPath) return HFILE_ERROR;
    std::string path = target;
    size_t cut = path.rfind('/');
    std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string pattern = folder + "/." + name + ".XXXXXX";
    if (pattern.size() + 1 > room) {
        NoteFileError(ENAMETOOLONG);
        return HFILE_ERROR;
    }
    std::memcpy(tempPath, pattern.c_str(), pattern.size() + 1);
    int fd = mkostemp(tempPath, O_CLOEXEC);
    if (fd < 0) {
        NoteFileError(errno);
        return HFILE_ERROR;
    }
    // The new file gets the mode an earlier one had, or what a new file would get.
    struct stat st;
    mode_t mode;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    HFILE file = AdoptHandle(fd);
    if (file == HFILE_ERROR) unlink(tempPath);
    return file;
}

// No fsync: it would triple the time of every save. While the system runs, the rename
// shows either the earlier file or the whole new one. What a crash leaves depends on
// the file system: ext4 with its default auto_da_alloc, and btrfs, put the new data on
// disk before a rename over an existing file, so one file or the other survives.
// Elsewhere (XFS, ext4 mounted with noauto_da_alloc, and others) the rename can reach
// the disk first, and a crash soon after the save can leave the target empty or short.
BOOL CommitTempFile(HFILE file, LPCSTR tempPath, LPCSTR target) {
    bool ok = file >= 0 && FlushHandle(file);
    if (file >= 0 && _lclose(file) != 0) ok = false;
    // A folder of that name is not replaced: rename itself refuses it (EISDIR), so no
    // second stat is needed; saving many small files spends its time in such calls.
    if (ok && rename(tempPath, target) != 0) {
        NoteFileError(errno);
        ok = false;
    }
    if (!ok) unlink(tempPath);
    return ok ? TRUE : FALSE;
}

void DiscardTempFile(HFILE file, LPCSTR tempPath) {
    if (file >= 0) _lclose(file);
    if (tempPath && *tempPath) unlink(tempPath);
}
