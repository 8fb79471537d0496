// Faults on writing: a full disk, a folder that refuses writing, a target that is a
// folder, a path into a missing folder. The writer gives 1, Make says so, and a file
// already there keeps every byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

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

    // A 64 x 64 picture of 200 colours is open in the program.
    pwtest::BmpFixture source;
    source.width = 64;
    source.height = 64;
    source.colors = pwtest::distinctColors(200);
    source.pixels = pwtest::indices(64, 64, [](int x, int y) { return (x * 7 + y * 3) % 200; });
    std::string sourcePath = program.env.folder.file("source.bmp");
    pwtest::writeBytes(sourcePath, source.bytes());
    program.screen().answerDialog(sourcePath);
    program.command(kCmdBmpOpen);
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

}  // namespace
