// SPDX-License-Identifier: MIT
#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "file_streams.h"
#include "test_hooks.h"

namespace {

// A save under way, as the signal handler needs it: plain fields in a fixed table, read
// there without a lock or an allocation.
struct PendingSave {
    volatile sig_atomic_t named = 0;  // temp stands in folder and must go if the process stops
    int fd = -1;                      // the handle's descriptor; -1 for a free entry
    int folder = -1;                  // the target's folder, open for the names below
    bool unnamed = false;             // written into a file with no name in any folder
    bool existed = false;             // a file stood at the target when the save began
    char temp[NAME_MAX + 1] = {};     // the temporary name in folder
    char title[NAME_MAX + 1] = {};    // the target's name in folder, its links followed
};

PendingSave pendingSaves[8];
bool namedOnly = false;

PendingSave* pendingOf(HFILE file) {
    for (PendingSave& p : pendingSaves)
        if (p.fd >= 0 && p.fd == file) return &p;
    return nullptr;
}

PendingSave* freePending() {
    for (PendingSave& p : pendingSaves)
        if (p.fd < 0) return &p;
    return nullptr;
}

// On a signal that ends the process, no temporary file stays behind; then the signal
// takes its default course once the handler returns. The default is put back here too,
// not left to SA_RESETHAND alone, which some runtimes' wrappers of the handler lose.
void removeTemporaryFiles(int signal) {
    const int saved = errno;
    for (PendingSave& p : pendingSaves)
        if (p.named) unlinkat(p.folder, p.temp, 0);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    errno = saved;
}

// Only where the signal would end the process anyway: a program's own handler, or a
// signal it ignores, stays as it is. Looked at for every save, since a program may leave
// a signal ignored for a while and give it back its default.
void watchSignals() {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
            continue;
        struct sigaction ours {};
        ours.sa_handler = removeTemporaryFiles;
        ours.sa_flags = SA_RESETHAND;
        sigemptyset(&ours.sa_mask);
        sigaction(signal, &ours, nullptr);
    }
}

std::string folderOf(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

std::string titleOf(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file a save replaces: target itself, or the one its symbolic links lead to, so that
// the links stay. A dangling link leads to the file to be made.
bool followLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[PATH_MAX];
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = 0;
        path = link[0] == '/' ? std::string(link) : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// "." NAME "." and six random characters, the name cut short as far as needed to keep
// the whole within the longest name a folder takes: it fits wherever the target's does,
// since every name is given relative to the open folder.
void temporaryName(const char* title, char* name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20) ^
                         (++counter * 0x9E3779B97F4A7C15ul);
    const size_t keep = std::min(std::strlen(title), static_cast<size_t>(NAME_MAX - 8));
    name[0] = '.';
    std::memcpy(name + 1, title, keep);
    name[keep + 1] = '.';
    for (size_t i = 0; i < 6; ++i, seed /= 62) name[keep + 2 + i] = kLetters[seed % 62];
    name[keep + 8] = 0;
}

// Gives temp a new name in folder, made by make (an open or a link of it); -1 on failure.
template <typename Make>
int underNewName(PendingSave& p, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName(p.title, p.temp);
        int result = make(p.temp);
        // Marked only once made: a signal must not remove another's file of that name.
        if (result >= 0) {
            p.named = 1;
            return result;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string descriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The new file, unnamed where the file system allows (and the system can name it again
// through /proc), else under a temporary name.
int createIn(PendingSave& p) {
    if (!namedOnly) {
        int fd = openat(p.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 && access(descriptorName(fd).c_str(), F_OK) == 0) {
            p.unnamed = true;
            return fd;
        }
        if (fd >= 0) close(fd);
    }
    p.unnamed = false;
    return underNewName(p, [&p](const char* name) {
        return openat(p.folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
}

// What stands at the target: nothing, or a regular file that the user may write. The
// new file gets the mode (and, where the system lets it, the owner) of the one it
// replaces, or what a new file would get.
bool checkTarget(const PendingSave& p, struct stat& st, bool& exists) {
    exists = fstatat(p.folder, p.title, &st, 0) == 0;
    if (!exists) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    else if (!S_ISREG(st.st_mode)) errno = EPERM;
    else if (faccessat(p.folder, p.title, W_OK, AT_EACCESS) == 0) return true;
    return false;
}

void takeOverModeAndOwner(int fd, bool exists, const struct stat& st) {
    mode_t mode;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not permitted: the new file stays the user's own.
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
}

void release(PendingSave& p) {
    p.named = 0;
    if (p.folder >= 0) close(p.folder);
    p.folder = -1;
    p.fd = -1;
}

bool fail(int error) {
    NoteFileError(error);
    return false;
}

// Splits target into its folder, opened, and the name in it, links followed.
bool openFolder(LPCSTR target, PendingSave& p, std::string& folder) {
    std::string path = target;
    if (!followLinks(path)) return false;
    const std::string title = titleOf(path);
    if (title.empty()) {
        errno = EISDIR;
        return false;
    }
    if (title.size() > NAME_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(p.title, title.c_str(), title.size() + 1);
    folder = folderOf(path);
    p.folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return p.folder >= 0;
}

bool writeTempPath(const PendingSave& p, const std::string& folder, char* tempPath, size_t room) {
    const std::string shown = p.unnamed ? descriptorName(p.fd) : folder + "/" + p.temp;
    if (shown.size() + 1 > room) return false;
    std::memcpy(tempPath, shown.c_str(), shown.size() + 1);
    return true;
}

}  // namespace

void platform::useNamedTemporaryFiles(bool named) { namedOnly = named; }

HFILE CreateTempBeside(LPCSTR target, char* tempPath, size_t room) {
    if (!target || !*target || !tempPath || room == 0) return HFILE_ERROR;
    tempPath[0] = 0;
    PendingSave* slot = freePending();
    if (!slot) {
        NoteFileError(EMFILE);
        return HFILE_ERROR;
    }
    PendingSave& p = *slot;
    struct stat st;
    bool exists = false;
    std::string folder;
    if (!openFolder(target, p, folder) || !checkTarget(p, st, exists)) {
        fail(errno);
        release(p);
        return HFILE_ERROR;
    }
    watchSignals();
    p.existed = exists;
    int fd = createIn(p);
    if (fd < 0) {
        fail(errno);
        release(p);
        return HFILE_ERROR;
    }
    takeOverModeAndOwner(fd, exists, st);
    HFILE file = AdoptHandle(fd);
    p.fd = file;
    if (file == HFILE_ERROR || !writeTempPath(p, folder, tempPath, room)) {
        if (file != HFILE_ERROR) _lclose(file);
        if (p.named) unlinkat(p.folder, p.temp, 0);
        if (file != HFILE_ERROR) NoteFileError(ENAMETOOLONG);
        release(p);
        return HFILE_ERROR;
    }
    return file;
}

namespace {

// Gives the unnamed file its name: the target's own where nothing stands there (no moment
// with a half-written file under any name), else a temporary one that the rename moves.
bool nameUnnamed(PendingSave& p, bool& atTarget) {
    const std::string self = descriptorName(p.fd);
    atTarget = false;
    if (!p.existed) {
        if (linkat(AT_FDCWD, self.c_str(), p.folder, p.title, AT_SYMLINK_FOLLOW) == 0) return atTarget = true;
        if (errno != EEXIST) return false;
    }
    return underNewName(p, [&p, &self](const char* name) {
        return linkat(AT_FDCWD, self.c_str(), p.folder, name, AT_SYMLINK_FOLLOW);
    }) == 0;
}

// The target as it stands now: a folder or a device made there since is not replaced.
bool targetStillTakes(const PendingSave& p) {
    struct stat st;
    if (fstatat(p.folder, p.title, &st, 0) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    return false;
}

bool place(PendingSave& p, HFILE file) {
    bool ok = FlushHandle(file) != FALSE;
    if (ok && !targetStillTakes(p)) ok = fail(errno);
    bool atTarget = false;
    if (ok && p.unnamed && !nameUnnamed(p, atTarget)) ok = fail(errno);
    if (_lclose(file) != 0 && ok) {
        // The system refused bytes at the close: what was linked goes again.
        if (atTarget) unlinkat(p.folder, p.title, 0);
        ok = false;
    }
    if (ok && !atTarget && renameat(p.folder, p.temp, p.folder, p.title) != 0) ok = fail(errno);
    if (!ok && p.named) unlinkat(p.folder, p.temp, 0);
    return ok;
}

}  // namespace

// No fsync: it would triple the time of every save. While the system runs, the rename
// shows either the earlier file or the whole new one. What a crash leaves depends on
// the file system: ext4 with its default auto_da_alloc, and btrfs, put the new data on
// disk before a rename over an existing file, so one file or the other survives.
// Elsewhere (XFS, ext4 mounted with noauto_da_alloc, and others) the rename can reach
// the disk first, and a crash soon after the save can leave the target empty or short.
BOOL CommitTempFile(HFILE file, LPCSTR, LPCSTR) {
    PendingSave* p = pendingOf(file);
    if (!p) return FALSE;
    const bool ok = place(*p, file);
    release(*p);
    return ok ? TRUE : FALSE;
}

void DiscardTempFile(HFILE file, LPCSTR) {
    PendingSave* p = pendingOf(file);
    if (file >= 0) _lclose(file);
    if (!p) return;
    if (p->named) unlinkat(p->folder, p->temp, 0);
    release(*p);
}
