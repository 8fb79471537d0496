// SPDX-License-Identifier: MIT
// Faults on writing: a full disk, a folder that refuses writing, a target that is a
// folder, a path into a missing folder. The writer gives 1, Make says so, and a file
// already there keeps every byte. Then what a save does to what stands at the target,
// names as long as the system takes, and saves stopped by a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "kit/core/file_writer.h"
#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/program_env.h"

namespace {

namespace fs = std::filesystem;

enum class Fault { DiskFull, FolderLocked, TargetIsFolder, MissingFolder };

const char* nameOf(Fault f) {
    switch (f) {
        case Fault::DiskFull: return "DiskFull";
        case Fault::FolderLocked: return "FolderLocked";
        case Fault::TargetIsFolder: return "TargetIsFolder";
        case Fault::MissingFolder: return "MissingFolder";
    }
    return "";
}

// Makes a folder refuse new files: by its mode for a normal user; for root, who passes
// every mode, by the file system's immutable flag. False when neither can be done here.
bool lockFolder(const fs::path& folder, bool lock) {
    if (geteuid() != 0) {
        fs::permissions(folder, lock ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
        return true;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// Lowers the largest file this process may write, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a short write, not a killed process
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A 64 x 64 picture of 200 colours, opened in the program.
void openPicture(pwtest::Program& program) {
    pwtest::BmpFixture source;
    source.width = 64;
    source.height = 64;
    source.colors = pwtest::distinctColors(200);
    source.pixels = pwtest::indices(64, 64, [](int x, int y) { return (x * 7 + y * 3) % 200; });
    std::string sourcePath = program.env.folder.file("source.bmp");
    pwtest::writeBytes(sourcePath, source.bytes());
    program.screen().answerDialog(sourcePath);
    program.command(kCmdBmpOpen);
}

struct Case {
    Fault fault;
    bool pcx;
};

class WriteFaults : public ::testing::TestWithParam<Case> {};

TEST_P(WriteFaults, TheWriterFailsTheProgramSaysSoAndTheOldFileStays) {
    const Case c = GetParam();
    pwtest::Program program(24, false, 64, 48);
    fs::path dir = program.env.folder.path() / "out";
    fs::create_directory(dir);

    openPicture(program);
    ASSERT_FALSE(program.grayed(kCmdBmpMake));

    const char* name = c.pcx ? "saved.pcx" : "saved.bmp";
    fs::path target = dir / name;
    const std::vector<uint8_t> earlier(3000, 0x5A);
    if (c.fault != Fault::MissingFolder && c.fault != Fault::TargetIsFolder)
        pwtest::writeBytes(target.string(), earlier);
    if (c.fault == Fault::TargetIsFolder) fs::create_directory(target);
    if (c.fault == Fault::MissingFolder) target = dir / "gone" / name;
    if (c.fault == Fault::FolderLocked && !lockFolder(dir, true))
        GTEST_SKIP() << "this file system cannot make a folder refuse writing";

    const size_t messages = program.screen().messageBoxes.size();
    int16_t direct;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (c.fault == Fault::DiskFull) limit = std::make_unique<FileSizeLimit>(2048);
        // The kit's writer first, then the menu's Make, which must say so.
        direct = c.pcx ? pwMakePcx(0, 63, 0, 63, target.c_str())
                       : pwMakeBmp(0, 63, 0, 63, 256, target.c_str());
        // The dialog of a missing folder refuses the path itself; its own message tells.
        program.screen().answerDialog(target.string());
        program.screen().answerOverwrite(true);
        program.command(c.pcx ? kCmdPcxMake : kCmdBmpMake);
    }
    if (c.fault == Fault::FolderLocked) lockFolder(dir, false);

    EXPECT_EQ(direct, 1);
    ASSERT_GT(program.screen().messageBoxes.size(), messages) << "Make said nothing";
    const auto& told = program.screen().messageBoxes.back();
    if (c.fault == Fault::MissingFolder) {
        // The Save dialog itself refuses a path into a folder that is not there.
        EXPECT_NE(told.text.find("does not exist"), std::string::npos) << told.text;
    } else {
        EXPECT_EQ(told.type & 0xF0, MB_ICONSTOP);
        EXPECT_EQ(told.caption, c.pcx ? "PCX" : "BMP");
        EXPECT_EQ(told.text, std::string("Cannot write ") + name + ".");
    }
    if (c.fault == Fault::DiskFull || c.fault == Fault::FolderLocked) {
        EXPECT_EQ(pwtest::readBytes(target.string()), earlier);
    }
    if (c.fault == Fault::TargetIsFolder) {
        EXPECT_TRUE(fs::is_directory(target));
    }
    // No temporary file is left behind.
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0u);
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (Fault f : {Fault::DiskFull, Fault::FolderLocked, Fault::TargetIsFolder, Fault::MissingFolder})
        for (bool pcx : {false, true}) out.push_back({f, pcx});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults, ::testing::ValuesIn(allCases()),
                         [](const auto& p) {
                             return std::string(nameOf(p.param.fault)) + (p.param.pcx ? "Pcx" : "Bmp");
                         });

// The names in folder, hidden ones too, with the bytes of each regular file and where
// each link leads: all that a save may have changed.
std::map<std::string, std::string> folderState(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            state[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) {
            const auto bytes = pwtest::readBytes(e.path().string());
            state[name] = std::string(bytes.begin(), bytes.end());
        } else
            state[name] = "(not a regular file)";
    }
    return state;
}

// The two ways a save writes: into an unnamed file, and, as where the file system has
// none, under a temporary name.
class BothWays : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { platform::useNamedTemporaryFiles(GetParam()); }
    void TearDown() override { platform::useNamedTemporaryFiles(false); }
};

std::string wayName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Named" : "Unnamed"; }

// What the Save dialog and the writer take, the save takes too: a name of 255 bytes, a
// path of 4095, whether a file stands there or not.
class LongNames : public BothWays {};

TEST_P(LongNames, ANameOrPathAsLongAsTheSystemTakesIsSaved) {
    pwtest::Program program(24, false, 64, 48);
    openPicture(program);
    const fs::path folder = program.env.folder.path() / "out";
    fs::create_directory(folder);
    ASSERT_EQ(pwMakeBmp(0, 63, 0, 63, 256, (folder / "short.bmp").c_str()), PW_OK);
    const std::vector<uint8_t> expected = pwtest::readBytes((folder / "short.bmp").string());

    // Folders of 200 bytes down to where a name of at most 255 makes the path 4095 long.
    std::string deep = folder.string();
    while (4095 - deep.size() - 1 > 255) {
        deep += "/" + std::string(std::min<size_t>(200, 4095 - deep.size() - 60), 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << deep.size();
    }
    const std::string longest = (folder / (std::string(251, 'n') + ".bmp")).string();
    const std::string deepest = deep + "/" + std::string(4095 - deep.size() - 1 - 4, 'p') + ".bmp";
    ASSERT_EQ(deepest.size(), 4095u);
    for (const std::string& target : {longest, deepest}) {
        for (bool existing : {false, true}) {
            if (existing) pwtest::writeBytes(target, {1, 2, 3});
            else unlink(target.c_str());
            platform::clearFileError();
            EXPECT_EQ(pwMakeBmp(0, 63, 0, 63, 256, target.c_str()), PW_OK)
                << target.size() << " bytes, " << std::strerror(platform::lastFileError());
            EXPECT_EQ(pwtest::readBytes(target), expected) << target.size() << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, LongNames, ::testing::Bool(), wayName);

// A save that a signal stops leaves the folder as it was: the earlier file whole and no
// temporary file. The writer runs in a child, which the signal ends.
class StoppedSaves : public BothWays {};

TEST_P(StoppedSaves, ASignalLeavesTheFolderAsItWas) {
    pwtest::Program program(24, false, 64, 48);
    pwtest::TempFolder tmp;
    const std::string target = tmp.file("out.pcx");
    pwtest::writeBytes(target, std::vector<uint8_t>(3000, 0x5A));
    const auto before = folderState(tmp.path());
    std::vector<int> signals = {SIGTERM, SIGHUP, SIGINT, SIGXFSZ};
    // Only an unnamed file outlives no kill -9.
    if (!GetParam()) signals.push_back(SIGKILL);
    for (int signal : signals) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(60);  // a save that never ends fails the test rather than stopping the suite
            static uint8_t block[200000];
            FileWriter out(target.c_str());
            if (signal == SIGXFSZ) {
                // The system itself stops the write at the file size limit.
                const rlimit small = {8192, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            out.put(block, sizeof block);
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << strsignal(signal) << ": status " << status;
        EXPECT_EQ(folderState(tmp.path()), before) << strsignal(signal);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, StoppedSaves, ::testing::Bool(), wayName);

// What stands at the target of a Make, and what the Make leaves there: a link is
// followed and kept, a file keeps its mode, and what is not a regular file the user may
// write is refused, untouched.
enum class Standing { LinkToFile, LinkToDevice, Fifo, ReadOnlyFile, FileOfItsOwnMode, HardLinkedFile };

struct TargetCase {
    Standing standing;
    const char* name;
    bool saved;
};

class AtTheTarget : public ::testing::TestWithParam<TargetCase> {};

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_P(AtTheTarget, AMakeFollowsLinksKeepsTheModeAndRefusesWhatItMayNotReplace) {
    const TargetCase c = GetParam();
    if (c.standing == Standing::ReadOnlyFile && geteuid() == 0) GTEST_SKIP() << "root may write every file";
    pwtest::Program program(24, false, 64, 48);
    openPicture(program);
    const fs::path out = program.env.folder.path() / "out";
    const fs::path elsewhere = program.env.folder.path() / "elsewhere";
    fs::create_directory(out);
    fs::create_directory(elsewhere);
    const fs::path fresh = elsewhere / "fresh.bmp";
    program.screen().answerDialog(fresh.string());
    program.command(kCmdBmpMake);
    const std::vector<uint8_t> made = pwtest::readBytes(fresh.string());
    ASSERT_FALSE(made.empty());
    fs::remove(fresh);

    const fs::path target = out / "saved.bmp";
    const fs::path real = elsewhere / "real.bmp";
    const std::vector<uint8_t> earlier(3000, 0x5A);
    switch (c.standing) {
        case Standing::LinkToFile:
            pwtest::writeBytes(real.string(), earlier);
            fs::permissions(real, fs::perms(0640));
            fs::create_symlink("../elsewhere/real.bmp", target);
            break;
        case Standing::LinkToDevice: fs::create_symlink("/dev/null", target); break;
        case Standing::Fifo: ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); break;
        case Standing::ReadOnlyFile:
        case Standing::FileOfItsOwnMode:
            pwtest::writeBytes(target.string(), earlier);
            fs::permissions(target, fs::perms(c.standing == Standing::ReadOnlyFile ? 0444 : 0604));
            break;
        case Standing::HardLinkedFile:
            pwtest::writeBytes(target.string(), earlier);
            fs::create_hard_link(target, real);
            break;
    }
    const auto outBefore = folderState(out);
    const auto elsewhereBefore = folderState(elsewhere);
    const mode_t modeBefore = modeOf(target);

    const size_t messages = program.screen().messageBoxes.size();
    program.screen().answerDialog(target.string());
    program.screen().answerOverwrite(true);
    program.command(kCmdBmpMake);

    if (!c.saved) {
        ASSERT_GT(program.screen().messageBoxes.size(), messages) << "Make said nothing";
        EXPECT_EQ(program.screen().messageBoxes.back().text, "Cannot write saved.bmp.");
        EXPECT_EQ(folderState(out), outBefore);
        EXPECT_EQ(folderState(elsewhere), elsewhereBefore);
        EXPECT_EQ(modeOf(target), modeBefore);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        return;
    }
    EXPECT_EQ(program.screen().messageBoxes.size(), messages) << program.screen().messageBoxes.back().text;
    EXPECT_EQ(pwtest::readBytes(target.string()), made);
    EXPECT_EQ(modeOf(target), modeBefore);
    if (c.standing == Standing::LinkToFile) {
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(fs::read_symlink(target), "../elsewhere/real.bmp");
    }
    // The other name of a hard-linked file keeps the earlier file; nothing else is left.
    if (c.standing == Standing::HardLinkedFile) {
        EXPECT_EQ(pwtest::readBytes(real.string()), earlier);
    }
    EXPECT_EQ(folderState(out).size(), outBefore.size());
    EXPECT_EQ(folderState(elsewhere).size(), elsewhereBefore.size());
}

INSTANTIATE_TEST_SUITE_P(Saves, AtTheTarget,
                         ::testing::Values(TargetCase{Standing::LinkToFile, "LinkToAFileIsFollowed", true},
                                           TargetCase{Standing::LinkToDevice, "LinkToADeviceIsRefused", false},
                                           TargetCase{Standing::Fifo, "FifoIsRefused", false},
                                           TargetCase{Standing::ReadOnlyFile, "ReadOnlyFileIsRefused", false},
                                           TargetCase{Standing::FileOfItsOwnMode, "FileKeepsItsMode", true},
                                           TargetCase{Standing::HardLinkedFile, "HardLinkedFileIsANewFile", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
