// SPDX-License-Identifier: MIT
// PNG and GIF in the window, Make by the typed extension, the names Make proposes, the
// folder the dialogs start in, and the folder's files for Page Down and Page Up.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/file_list.h"
#include "app/picture_formats.h"
#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/flic_writer.h"
#include "support/program_env.h"

namespace {

namespace fs = std::filesystem;

// A picture whose 16 colours stand at distinct places, so that a colour off by a place
// shows.
pwtest::BmpFixture picture() {
    // The picture is 7x3, the size of the window that PictureFormats makes, so a window pixel and
    // a picture pixel can be compared one to one.
    pwtest::BmpFixture f;
    f.width = 7;
    f.height = 3;
    f.bitsPerPixel = 8;
    f.colors = pwtest::distinctColors(16);
    // The three rows hold 0 to 6, 5 to 11, and 10 to 15 followed by 0, so each of the 16 colours
    // is used. The last pixel wraps: (6 + 5 * 2) % 16 = 0.
    f.pixels = pwtest::indices(7, 3, [](int x, int y) { return (x + 5 * y) % 16; });
    return f;
}

// Goes by the first bytes and never by the name, so a file whose extension and content disagree is
// told by its content. Each size is checked before the bytes are read, so a short or empty file
// gives "none".
std::string signatureOf(const std::string& path) {
    const std::vector<uint8_t> bytes = pwtest::readBytes(path);
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') return "PNG";
    // All six characters must match, so a GIF87a file counts as "none" here.
    if (bytes.size() >= 6 && std::string(bytes.begin(), bytes.begin() + 6) == "GIF89a") return "GIF";
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    // A first byte of 10 alone is weak evidence, so the file must also be as long as the 128-byte
    // PCX header.
    if (bytes.size() >= 128 && bytes[0] == 10) return "PCX";
    return "none";
}

class PictureFormats : public ::testing::Test {
protected:
    PictureFormats() : program(24, false, 7, 3) {}
    // The names typed without a folder end up here; the tests look for what Make wrote under this
    // path.
    std::string folder() const { return program.env.folder.file("cwd"); }
    // The name is relative to the test's own folder, not to cwd: "IN.BMP" lands beside cwd, and
    // "cwd/still.bmp" inside it. Folders in the name are made first, because writing the file
    // needs them to exist.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = program.env.folder.file(name);
        fs::create_directories(fs::path(path).parent_path());
        pwtest::writeBytes(path, bytes);
        return path;
    }
    // The answer is set before the command runs, because the dialog asks for it while the command
    // is running.
    CommandResult openWithBmpMenu(const std::string& path) {
        program.screen().answerDialog(path);
        return program.run(kCmdBmpOpen);
    }
    CommandResult make(UINT menu, const std::string& typed) {
        program.screen().answerDialog(typed);
        // Agrees in advance to replacing a file, so a name that already exists does not stop Make.
        program.screen().answerOverwrite(true);
        return program.run(menu);
    }
    // Goes row by row from the top left, the order in which the decoded files are read too, so the
    // two vectors can be compared directly.
    std::vector<uint32_t> shownPixels() const {
        std::vector<uint32_t> shown;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) shown.push_back(program.shown(x, y));
        return shown;
    }
    pwtest::Program program;
};

TEST_F(PictureFormats, MakeWritesTheFormatTheTypedExtensionNamesOrElseTheMenus) {
    PW_NEED_PILLOW();
    ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
    const std::vector<uint32_t> shown = shownPixels();
    struct Case {
        UINT menu;
        const char* typed;
        const char* file;  // in cwd, as the dialog makes it
        const char* format;
    };
    // A bare name gets the menu's extension and format. A known extension wins over the menu, in
    // capitals or small letters, and the name keeps its spelling. An extension that names no
    // picture format, as in notes.dat, stays in the name while the menu decides the content: a
    // PCX.
    const Case cases[] = {
        {kCmdBmpMake, "bare", "bare.bmp", "BMP"},   {kCmdPcxMake, "bare", "bare.pcx", "PCX"},
        {kCmdBmpMake, "made3.png", "made3.png", "PNG"}, {kCmdPcxMake, "Shot.PNG", "Shot.PNG", "PNG"},
        {kCmdBmpMake, "anim.Gif", "anim.Gif", "GIF"},   {kCmdBmpMake, "other.pcx", "other.pcx", "PCX"},
        {kCmdPcxMake, "other.bmp", "other.bmp", "BMP"}, {kCmdPcxMake, "notes.dat", "notes.dat", "PCX"},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const CommandResult made = make(c.menu, c.typed);
        EXPECT_TRUE(made.done()) << c.typed << ": " << made.text;
        // The paths are kept in the order of the cases, so that index i means the same file in the
        // decoded pictures and in the failure messages.
        paths.push_back(folder() + "/" + c.file);
        EXPECT_EQ(signatureOf(paths.back()), c.format) << c.typed;
    }
    // Every file shows what the window shows.
    const std::vector<pwtest::PillowPicture> decoded = pwtest::pillowDecode(paths);
    for (size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_TRUE(decoded[i].ok) << paths[i];
        // Read at the decoded file's own size, so a file with more or fewer pixels gives a vector
        // of another length and fails the comparison.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < decoded[i].height; ++y)
            for (int x = 0; x < decoded[i].width; ++x) pixels.push_back(decoded[i].at(x, y));
        EXPECT_EQ(pixels, shown) << paths[i];
    }
}

TEST_F(PictureFormats, MakeRefusesAFlicsExtensionAndWritesNothing) {
    // A picture is open and could be written, so the refusals below come from the typed name
    // alone.
    ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
    for (auto [menu, typed, caption] : {std::tuple{kCmdBmpMake, "x.fli", "BMP"}, std::tuple{kCmdPcxMake, "y.FLC", "PCX"}}) {
        const CommandResult made = make(menu, typed);
        EXPECT_EQ(made.status, CommandStatus::NotWritten) << typed;
        EXPECT_EQ(made.text, std::string(typed) + " names a flic: Make writes a BMP, PCX, PNG or GIF file.");
        // The caption is that of the menu used, since the typed extension gives no format that
        // Make could name instead.
        EXPECT_EQ(made.caption, caption);
        EXPECT_FALSE(fs::exists(folder() + "/" + typed)) << typed;
    }
}

// A PNG and a GIF that Make wrote open again through the BMP menu and by their content,
// showing the same pixels, and Info names their format.
TEST_F(PictureFormats, PngAndGifOpenThroughTheBmpMenuAndByContent) {
    ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
    const std::vector<uint32_t> shown = shownPixels();
    // Both files are written before either is opened, so each comes from the BMP and not from a
    // picture that has already been through the other format.
    for (const char* name : {"back.png", "back.gif"}) ASSERT_TRUE(make(kCmdBmpMake, name).done()) << name;
    struct Case {
        const char* name;
        const char* caption;
    };
    for (const Case& c : {Case{"back.png", "PNG"}, Case{"back.gif", "GIF"}}) {
        const std::string path = folder() + "/" + c.name;
        // IN.BMP shows the very pixels expected of the file opened next, so equal pixels alone
        // prove little. The status and the Info caption tell that the PNG or GIF was taken.
        ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
        const CommandResult opened = openWithBmpMenu(path);
        EXPECT_TRUE(opened.done()) << c.name << ": " << opened.text;
        EXPECT_EQ(shownPixels(), shown) << c.name;
        EXPECT_EQ(program.run(kCmdBmpInfo).caption, c.caption);
        EXPECT_FALSE(program.grayed(kCmdPcxMake)) << c.name << " can be written as the others";

        ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
        const CommandResult byContent = OpenByContent(path);
        EXPECT_TRUE(byContent.done()) << c.name << ": " << byContent.text;
        // OpenByContent is called directly and not as a menu command, so waiting messages are
        // handled here before the window's pixels are read.
        program.pump();
        EXPECT_EQ(shownPixels(), shown) << c.name << " by content";
    }
}

TEST_F(PictureFormats, ABrokenPngOrGifIsRefusedAndTheEarlierPictureStays) {
    ASSERT_TRUE(openWithBmpMenu(write("IN.BMP", picture().bytes())).done());
    const std::vector<uint32_t> shown = shownPixels();
    // The eight signature bytes are right, so the file is recognised as a PNG, but the three bytes
    // after them are too few even for a chunk's length.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
    // The signature is right again, but a GIF's screen descriptor takes seven bytes and only three
    // follow.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
    struct Case {
        std::string path;
        const char* text;
        const char* caption;
    };
    for (const Case& c : {Case{write("cut.png", png), "cut.png is not a PNG file.", "PNG"},
                          Case{write("cut.gif", gif), "cut.gif is not a GIF file.", "GIF"}}) {
        const CommandResult opened = openWithBmpMenu(c.path);
        EXPECT_EQ(opened.status, CommandStatus::NotTaken) << c.path;
        EXPECT_EQ(opened.text, c.text);
        // The BMP menu was used, yet the caption names the format that the file's first bytes
        // claim.
        EXPECT_EQ(opened.caption, c.caption);
        program.pump();
        EXPECT_EQ(shownPixels(), shown) << c.path;
        // The name is the program's, as a refused BMP's is; the picture and its facts stay.
        EXPECT_EQ(program.run(kCmdBmpInfo).text, fs::path(c.path).filename().string() + "\n7x3 pixels\n16 colors");
    }
}

// A flic of four 4x2 frames and its ring frame; Make proposes the frame shown, which
// Frame steps and Reset sets back, and the ring frame counts as the first.
TEST_F(PictureFormats, MakeProposesTheFlicsNameWithTheFrameShown) {
    using namespace pwtest::flic;
    // The first frame sets all 256 colours (768 bytes, three for each) and fills its 4x2 pixels, 8
    // bytes, with value 0.
    std::vector<Bytes> frames = {frame({chunk(4, colors({{0, std::vector<uint8_t>(768, 0x40)}})), chunk(16, Bytes(8, 0))})};
    // Adds four more frames, which makes five in the file while the header below says four: the
    // fifth is the ring frame.
    for (uint8_t k = 1; k <= 4; ++k) frames.push_back(frame({chunk(16, Bytes(8, k))}));
    const std::string path = program.env.folder.file("cwd/walk.cycle.fli");
    save(path, file(header(kFli, 4, 4, 2), frames));
    program.screen().answerDialog(path);
    ASSERT_TRUE(program.run(kCmdFlicOpen).done());
    // Runs a Make whose dialog is cancelled, so nothing is written, and returns the name that the
    // dialog was given. The newest dialog is the last in the list.
    auto proposed = [&](UINT menu) {
        program.screen().cancelDialog();
        program.run(menu);
        return program.screen().dialogsShown.back().proposedName;
    };
    // The name is cut at its first dot, so "walk.cycle.fli" gives "walk"; the frame number,
    // counted from 1 in four digits, and the menu's extension follow.
    EXPECT_EQ(proposed(kCmdBmpMake), "walk-0001.bmp");
    program.run(kCmdFlicFrame);
    program.run(kCmdFlicFrame);
    // Two steps from frame 1 lead to frame 3.
    EXPECT_EQ(proposed(kCmdPcxMake), "walk-0003.pcx");
    program.run(kCmdFlicFrame);
    EXPECT_EQ(proposed(kCmdBmpMake), "walk-0004.bmp");
    program.run(kCmdFlicFrame);
    EXPECT_EQ(proposed(kCmdBmpMake), "walk-0001.bmp") << "the ring frame shows the first picture";
    program.run(kCmdFlicReset);
    EXPECT_EQ(proposed(kCmdBmpMake), "walk-0001.bmp");
    // A still opened after it has no frame number.
    ASSERT_TRUE(openWithBmpMenu(write("cwd/still.bmp", picture().bytes())).done());
    EXPECT_EQ(proposed(kCmdBmpMake), "still.bmp");
}

TEST_F(PictureFormats, EachDialogStartsInTheFolderOfTheFileOpenedOrSavedLast) {
    const std::string in = write("pictures/IN.BMP", picture().bytes());
    // Make writes into this folder further down, so it has to exist by then.
    fs::create_directories(program.env.folder.file("saved"));
    program.screen().cancelDialog();
    program.run(kCmdPcxOpen);
    // The cancelled dialog is still recorded, which lets the test see where it started without
    // opening anything.
    EXPECT_EQ(program.screen().dialogsShown.back().folder, "") << "the current folder before any file";
    ASSERT_TRUE(openWithBmpMenu(in).done());
    program.screen().cancelDialog();
    program.run(kCmdPcxOpen);
    // The file was opened through the BMP menu and this is the PCX dialog: the folder is shared by
    // the formats.
    EXPECT_EQ(program.screen().dialogsShown.back().folder, program.env.folder.file("pictures"));
    // A full path typed into Make moves the start folder as well, here for the flic dialog that
    // follows.
    ASSERT_TRUE(make(kCmdBmpMake, program.env.folder.file("saved/OUT")).done());
    program.screen().cancelDialog();
    program.run(kCmdFlicOpen);
    EXPECT_EQ(program.screen().dialogsShown.back().folder, program.env.folder.file("saved"));
    ASSERT_TRUE(OpenByContent(in).done());
    program.screen().cancelDialog();
    program.run(kCmdBmpMake);
    EXPECT_EQ(program.screen().dialogsShown.back().folder, program.env.folder.file("pictures"))
        << "a file named on the command line or dropped counts too";
}

TEST(NameOrder, LettersWithoutCaseAndNumbersByValue) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Numbers compare by value, so 9 comes before 010, and an equal number passes the decision on:
    // x1y2 before x1y10. Names that are equal in this way still get a fixed order: "B.bmp" before
    // "b.bmp" and "007" before "7". A name that begins another comes first.
    const Case cases[] = {
        {"a2.bmp", "a10.bmp"},  {"frame9", "frame010"}, {"Apple.bmp", "banana.bmp"}, {"apple.bmp", "Banana.bmp"},
        {"a.bmp", "a.bmp.bak"}, {"x1y2", "x1y10"},      {"B.bmp", "b.bmp"},          {"img007", "img8"},
        {"007", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ComesBeforeInNameOrder(c.before, c.after)) << c.before << " before " << c.after;
        EXPECT_FALSE(ComesBeforeInNameOrder(c.after, c.before)) << c.after << " after " << c.before;
    }
    // No name comes before itself; together with the checks in both directions above, this is what
    // a comparison for std::sort must keep to.
    EXPECT_FALSE(ComesBeforeInNameOrder("same", "same"));
}

// One file named brings the folder's files that the program opens; a folder named brings
// its own, the first opened; Page Down and Page Up step through them.
TEST_F(PictureFormats, OneFileOrAFolderBringsTheFoldersFilesInNameOrder) {
    const std::string dir = program.env.folder.file("album");
    // All five hold BMP bytes whatever they are called, so "noext" and "Pic3.png" can be opened by
    // content, and ".hidden.bmp" is left out only for its leading dot.
    for (const char* name : {"pic10.bmp", "pic2.BMP", "Pic3.png", ".hidden.bmp", "noext"})
        write(std::string("album/") + name, picture().bytes());
    write("album/notes.txt", std::vector<uint8_t>(200, 'x'));
    // A folder with a picture's extension, which must not be listed as a file.
    fs::create_directories(dir + "/sub.bmp");
    const std::vector<std::string> want = {dir + "/noext", dir + "/pic2.BMP", dir + "/Pic3.png", dir + "/pic10.bmp"};
    EXPECT_EQ(OpenableFilesIn(dir), want) << "by content, hidden files and folders left out";

    // Opens the current file first, with step 0, then moves by the given step; the count includes
    // that first file.
    auto titles = [&](int steps, int step) {
        std::vector<std::string> seen;
        for (int i = 0; i < steps; ++i) {
            OpenListedFile(i == 0 ? 0 : step);
            seen.push_back(app.fileTitle);
        }
        return seen;
    };
    BrowseFiles({dir + "/pic2.BMP"});
    // Five titles from four files: after pic10.bmp the list wraps round to noext and comes back to
    // the start.
    EXPECT_EQ(titles(5, 1), (std::vector<std::string>{"pic2.BMP", "Pic3.png", "pic10.bmp", "noext", "pic2.BMP"}));
    BrowseFiles({dir + "/notes.txt"});
    // The order is noext, notes.txt, pic2.BMP, Pic3.png, pic10.bmp, so going back twice from
    // notes.txt passes noext and wraps to the last file.
    EXPECT_EQ(titles(3, -1), (std::vector<std::string>{"notes.txt", "noext", "pic10.bmp"}))
        << "a file the program does not open still takes its place in the order";
    BrowseFiles({dir});
    EXPECT_EQ(titles(2, 1), (std::vector<std::string>{"noext", "pic2.BMP"}));
    BrowseFiles({dir + "/pic10.bmp", dir + "/pic2.BMP"});
    // Neither sorted nor filled up with the folder's other files: pic10.bmp stays ahead of
    // pic2.BMP.
    EXPECT_EQ(titles(2, 1), (std::vector<std::string>{"pic10.bmp", "pic2.BMP"})) << "several files stay as named";
}

}  // namespace
