// SPDX-License-Identifier: MIT
#include "x_session.h"

#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

// Runs a private X server and acts on its windows as a user, a window manager or a file manager
// would. Starting the server sets DISPLAY in this process; the shell commands, the Xlib
// connections opened here and the spawned children find the server through it, so the start must
// come first. Simple actions go through shell() to xdotool, while close requests, drops and
// covering use a short-lived Xlib connection. Functions that take a number of seconds poll against
// a steady-clock deadline. The script builders only return text, whose parts share the shell
// variable $id, for a Child to run while the test is blocked in a dialog.
extern char** environ;

namespace guitest {

namespace {

using Clock = std::chrono::steady_clock;

// Looks through the PATH folders in order, or two standard ones when PATH is unset. Empty entries
// are skipped, since joining them would wrongly test the root folder.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// The X server of this test program; stopped when the program ends.
class XServer {
public:
    // The member initialisers have run by now, so start() may set pid_ and settings_ itself. A
    // failure is kept as text instead of thrown, and the destructor cleans up whatever was begun.
    XServer() { why_ = start(); }
    ~XServer() {
        // The check matters beyond the unstarted case: kill() with -1 would signal every process
        // the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting first means that the server has ended before its settings folders are
            // removed.
            waitpid(pid_, nullptr, 0);
        }
        if (!settings_.empty()) std::filesystem::remove_all(settings_);
    }
    const std::string& why() const { return why_; }

private:
    // Returns an empty string on success, otherwise the reason. The steps are ordered: tools,
    // server process, display number, environment, and last a trial connection.
    std::string start() {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!onPath(tool)) return std::string(tool) + " is not installed (scripts/setup installs it)";
        int fds[2];
        if (pipe(fds) != 0) return "no pipe for Xvfb's display number";
        pid_ = fork();
        if (pid_ < 0) return "cannot start Xvfb";
        if (pid_ == 0) {
            // The server goes with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The child keeps just the write end, whose number is handed to Xvfb below; the
            // descriptor stays open across exec.
            close(fds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            std::string fd = std::to_string(fds[1]);
            // With -displayfd the server picks a free display itself and writes its number and a
            // newline to the descriptor, so parallel runs need not agree on a number.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit skips the exit handlers and stream flushing that
            // belong to the parent's copy of the program.
            _exit(127);
        }
        // Without closing the parent's write end, read() would never report end of file when Xvfb
        // dies early, and the loop would run to its deadline.
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            // Short polls of 100 ms let the loop look at the deadline again even if nothing is
            // ever written.
            if (poll(&wait, 1, 100) <= 0) continue;
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            number += c;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return "Xvfb did not start";
        std::string display = ":" + number;
        // Changes this process's own environment, so later popen() and posix_spawn() children
        // inherit the display. The text "99\n" from the server becomes ":99".
        setenv("DISPLAY", display.c_str(), 1);
        useOwnSettings();
        unsetenv("XAUTHORITY");
        // A number on the pipe does not prove that clients can connect, so one connection is tried
        // before success is reported.
        Display* probe = XOpenDisplay(display.c_str());
        if (!probe) return "Xvfb started but " + display + " cannot be opened";
        XCloseDisplay(probe);
        return "";
    }

    // The desktop's choosers keep their state (GTK's location field, the recent files)
    // under the user's settings folders: the tests get folders of their own, so that
    // neither the user's settings nor an earlier run change what the tests see.
    void useOwnSettings() {
        // mkdtemp() overwrites the X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/pw-gui-settings-XXXXXX";
        // On failure settings_ stays empty, the variables keep their values, and the destructor
        // has no folder to remove.
        if (!mkdtemp(folder)) return;
        settings_ = folder;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const std::string path = settings_ + "/" + name;
            std::filesystem::create_directory(path);
            setenv(name, path.c_str(), 1);
        }
    }

    pid_t pid_ = -1;
    std::string why_;
    std::string settings_;
};

// Escapes twice, in this order: first for the regular expression that xdotool expects, then for
// the shell. The title a.b becomes '^a\.b$' with its quotes, and the anchors keep longer titles
// from matching.
std::string quotedTitle(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
        if (std::strchr(".[]()*+?{}|^$\\", c)) pattern += '\\';
        pattern += c;
    }
    pattern += "$";
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added, and the string opened again.
    for (char c : pattern) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

const std::string& startXServer() {
    // A function-local static runs the constructor at the first call only. Later calls return the
    // same reason without trying again, and the destructor runs at normal program exit.
    static XServer server;
    return server.why();
}

// The right and bottom edges are exclusive and the bounds are not checked against the image. An
// empty rectangle counts as uniform.
bool Image::uniform(int left, int top, int right, int bottom, uint32_t rgb) const {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (at(x, y) != rgb) return false;
    return true;
}

// Reads the whole PPM from the pipe before parsing it. A failed import shows up as missing or
// short data, since its exit status is not looked at.
std::optional<Image> screenshot(unsigned long window) {
    std::string command = "import -window " + std::to_string(window) + " -depth 8 ppm:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string data;
    char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) data.append(chunk, n);
    pclose(pipe);
    // P6, width, height, maximum, each after white space, then the pixels.
    Image image;
    int fields[3] = {};
    size_t at = 2;
    if (data.compare(0, 2, "P6") != 0) return std::nullopt;
    for (int& field : fields) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        size_t end = at;
        while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) ++end;
        // No digits where a number is due means a malformed or cut-off header.
        if (end == at) return std::nullopt;
        field = std::atoi(data.substr(at, end - at).c_str());
        at = end;
    }
    // Exactly one white-space byte ends the header; skipping more could eat pixel bytes that
    // happen to equal a space or newline. For "P6\n2 1\n255\n" the pixels start at index 11.
    ++at;
    image.width = fields[0];
    image.height = fields[1];
    // The maximum must be 255 for one byte per channel. A 2 x 1 image then needs 6 bytes after the
    // header; the cast keeps the product from being computed in int.
    if (fields[2] != 255 || data.size() < at + static_cast<size_t>(image.width) * image.height * 3)
        return std::nullopt;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    for (size_t i = 0; i < image.pixels.size(); ++i, p += 3)
        image.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return image;
}

// Climbs from the bottom edge while rows are white. With 10 rows of which 7 to 9 are white it
// returns 7; an all-white image gives 0, and a bottom row that is not white gives -1.
int whiteFromRow(const Image& image) {
    int row = image.height;
    while (row > 0 && image.uniform(0, row - 1, image.width, row, 0xFFFFFF)) --row;
    return row == image.height ? -1 : row;
}

// Blocks until the command closes its output and ends. An empty result can mean no output or a
// failed start, as the exit status is dropped.
std::string shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    return out;
}

std::vector<unsigned long> windowsNamed(const std::string& title, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<unsigned long> found;
        std::stringstream ids(shell("xdotool search --name " + quotedTitle(title) + " 2>/dev/null"));
        for (unsigned long id; ids >> id;) found.push_back(id);
        // The deadline is tested after the search, so even a wait of 0 seconds looks once. On
        // timeout the empty list is returned.
        if (!found.empty() || Clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<unsigned long> programWindows(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<unsigned long> found;
        // The alternative at the front accepts the bare title or one preceded by " - ": "a.bmp -
        // Image File Demo" matches, "My Image File Demo" does not.
        std::stringstream ids(shell("xdotool search --name '(^| - )Image File Demo$' 2>/dev/null"));
        for (unsigned long id; ids >> id;) found.push_back(id);
        if (!found.empty() || Clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string windowTitle(unsigned long window) {
    std::string name = shell("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

void focus(unsigned long window) {
    // With --sync xdotool waits for the focus to arrive; timeout bounds that at five seconds, so a
    // window that never takes it cannot hang the test.
    shell("timeout 5 xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
}

void key(const std::string& keys) { shell("xdotool key --delay 40 " + keys); }

namespace {

// Predicate for XCheckIfEvent(), used only to look: the pair holds the wanted keycode and a flag
// that is set when a matching press is seen.
Bool noteKeyPress(Display*, XEvent* event, XPointer wanted) {
    auto* key = reinterpret_cast<std::pair<unsigned, bool>*>(wanted);
    if (event->type == KeyPress && event->xkey.keycode == key->first) key->second = true;
    return False;  // leaves every event in the queue
}

}  // namespace

bool keyPressQueued(const std::string& keysymName, double seconds) {
    // FLTK's connection is null until the toolkit has opened its display, and then there is no
    // queue to inspect.
    if (!fl_display) return false;
    std::pair<unsigned, bool> key{XKeysymToKeycode(fl_display, XStringToKeysym(keysymName.c_str())), false};
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Pulls in what has already arrived on the socket without dispatching it, so a press still
        // waiting there is seen too.
        XEventsQueued(fl_display, QueuedAfterReading);
        XEvent unused;
        // As the predicate always returns False, the call removes no event and does not fill in
        // the event; the answer comes back through the pair.
        XCheckIfEvent(fl_display, &unused, noteKeyPress, reinterpret_cast<XPointer>(&key));
        if (key.second) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void askToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window, which is how
    // WM_PROTOCOLS messages reach a program.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Waits until the server has handled the request before the connection goes away.
    XSync(display, False);
    XCloseDisplay(display);
}

namespace {

// The drag's source side of one XDND drop, on its own connection to the server.
class DragSource {
    // These index atom_, and their order must match kNames in the constructor; kAtoms, being last,
    // is the number of names.
    enum { kAware, kEnter, kPosition, kStatus, kDrop, kFinished, kLeave, kSelection, kCopy, kUriList, kAtoms };

public:
    DragSource() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        // This window is never mapped. It owns the selection and is the address to which the
        // target sends its replies.
        source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        static const char* const kNames[kAtoms] = {"XdndAware", "XdndEnter",    "XdndPosition",  "XdndStatus",
                                                   "XdndDrop",  "XdndFinished", "XdndLeave",     "XdndSelection",
                                                   "XdndActionCopy", "text/uri-list"};
        XInternAtoms(display_, const_cast<char**>(kNames), kAtoms, False, atom_);
    }
    ~DragSource() {
        // Closing the connection also destroys the source window and ends its selection ownership,
        // so drop() must have finished serving the text by then.
        if (display_) XCloseDisplay(display_);
    }

    // Plays the protocol in order: enter, position until accepted, drop, then wait for the finish.
    // Returns an empty string on success, otherwise the step that failed.
    std::string drop(Window target, const std::string& uriList) {
        if (!display_) return "no connection to the X server";
        const long version = versionOf(target);
        if (version < 0) return "the window has no XdndAware property";
        // The dropped text travels as a selection, so ownership is taken before the target hears
        // of the drag and may ask for it.
        XSetSelectionOwner(display_, atom_[kSelection], source_, CurrentTime);
        // The top byte carries the lower of both sides' versions, so version 5 gives 0x05000000.
        // The lowest bit stays 0 because the one offered type fits in the message.
        send(target, atom_[kEnter], {long(source_), std::min(version, 5L) << 24, long(atom_[kUriList]), 0, 0});
        // As the pointer moves, a drag tells its position again and again; a window
        // that is busy refuses until the program waits for the user again.
        XEvent reply;
        bool accepted = false;
        for (int moves = 0; moves < 20 && !accepted; ++moves) {
            send(target, atom_[kPosition], {long(source_), 0, middleOf(target), CurrentTime, long(atom_[kCopy])});
            if (!await(atom_[kStatus], reply)) return "no XdndStatus came";
            // The lowest bit of the second word says whether the target would take the drop here.
            accepted = reply.xclient.data.l[1] & 1;
            if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (!accepted) {
            // Tells the target that the drag is over, so that it does not keep waiting for a drop.
            send(target, atom_[kLeave], {long(source_), 0, 0, 0, 0});
            return "the window refused the drop";
        }
        send(target, atom_[kDrop], {long(source_), 0, CurrentTime, 0, 0});
        // The target fetches the text between the drop and its finish message, so this wait is
        // given the text with which to answer.
        if (!await(atom_[kFinished], reply, uriList)) return "no XdndFinished came";
        return "";
    }

private:
    // Reads the protocol version the target announces, or -1 if the property is missing or empty.
    long versionOf(Window target) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long version = -1;
        if (XGetWindowProperty(display_, target, atom_[kAware], 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1)
            version = static_cast<long>(*reinterpret_cast<Atom*>(data));
        if (data) XFree(data);
        return version;
    }
    long middleOf(Window target) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, target, &attributes);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display_, target, DefaultRootWindow(display_), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
        // Root coordinates with x in the upper 16 bits and y in the lower: a 400 x 300 window at
        // 100,50 has its middle at 300,200, packed as 0x012C00C8.
        return (long(x) << 16) | y;
    }
    // Takes at most five words, the size of a format-32 client message; those not given stay zero.
    void send(Window target, Atom type, std::initializer_list<long> words) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (long w : words) event.xclient.data.l[i++] = w;
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }
    // Waits up to five seconds for the client message, answering the target's request
    // for the dropped text on the way.
    bool await(Atom type, XEvent& event, const std::string& text = "") {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            // XNextEvent() would block without limit on an empty queue, so pending events are
            // checked first to keep the deadline in force.
            if (!XPending(display_)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest) answer(event.xselectionrequest, text);
            // The caller's event is overwritten by whatever arrives, and holds the wanted message
            // only when this returns true.
            if (event.type == ClientMessage && event.xclient.message_type == type) return true;
        }
        return false;
    }
    void answer(const XSelectionRequestEvent& request, const std::string& text) {
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.time = request.time;
        // None is the refusal and stays in place if another type than text/uri-list was asked for;
        // the requestor gets a reply in both cases.
        notify.xselection.property = None;
        if (request.target == atom_[kUriList] && request.property != None) {
            // The data must be in the requestor's property before the notification goes out,
            // because that tells it to read.
            XChangeProperty(display_, request.requestor, request.property, atom_[kUriList], 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            notify.xselection.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &notify);
        XFlush(display_);
    }

    Display* display_;
    Window source_ = 0;
    Atom atom_[kAtoms] = {};
};

}  // namespace

std::string dropUris(unsigned long window, const std::string& uriList) {
    return DragSource().drop(window, uriList);
}

std::string fileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned bytes keep the shifts below within the hex table. A space, 0x20, becomes %20, and a
    // UTF-8 é becomes %C3%A9.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool coverAndUncover(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes target;
    Window root = DefaultRootWindow(display), child;
    int x = 0, y = 0;
    // The window's own x and y are relative to its parent, which may be a window manager's frame,
    // so its corner is translated to root coordinates.
    bool ok = XGetWindowAttributes(display, window, &target) != 0 &&
              XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    if (ok) {
        // Override-redirect: placed and stacked as asked even with a window manager.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        attributes.event_mask = ExposureMask;
        Window cover = XCreateWindow(display, root, x, y, target.width, target.height, 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapRaised(display, cover);
        XSync(display, False);
        // Once the cover is exposed it lies on the screen over the window, which its
        // going then exposes.
        XEvent event;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!XCheckWindowEvent(display, cover, ExposureMask, &event) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        XDestroyWindow(display, cover);
        // Makes sure that the server has processed the removal before the function returns.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return ok;
}

// On failure width and height keep the caller's values.
bool windowSize(unsigned long window, int& width, int& height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes;
    bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
    if (ok) {
        width = attributes.width;
        height = attributes.height;
    }
    XCloseDisplay(display);
    return ok;
}

// --- child processes -------------------------------------------------------------------

Child::~Child() {
    // Kills and reaps a child that was not waited for, so that no process or zombie outlives the
    // object. The check also keeps -1 from reaching kill().
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call; the list must end with a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The first argument is used as a path, without a search through PATH. The child inherits
    // environ, and with it DISPLAY.
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) == 0) return true;
    pid_ = -1;
    return false;
}

std::optional<int> Child::waitForExit(double seconds) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the process id may be reused by the system, so it is forgotten at once.
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // Follows the shell's convention: a child ended by signal 11 gives 139.
            return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return std::nullopt;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    // Looks without reaping, so that waitForExit() still gets the status.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    // The structure was zeroed, and waitid() leaves si_pid at 0 while the child has not ended.
    return info.si_pid == 0;
}

std::string pwimagePath() { return PW_PWIMAGE; }

std::string typeIntoChooser(const std::string& name) {
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "key ctrl+l ctrl+a type --delay 30 " + quoted + "'";
}

std::string untilDrawnScript() {
    // xwd's dumps are compared, as the cheapest screenshot; identify counts the colours
    // of the settled one (a window not yet drawn is one colour, and one not shown none).
    return "last=; for k in $(seq 150); do now=$(xwd -silent -id $id 2>/dev/null | md5sum); "
           "[ \"$now\" = \"$last\" ] && [ \"$(xwd -silent -id $id 2>/dev/null | identify -format %k xwd:- "
           "2>/dev/null)\" -gt 1 ] 2>/dev/null && break; last=$now; sleep 0.05; done; ";
}

std::string answerScript(const std::string& title, const std::string& xdotoolArguments,
                         const std::string& shotFile) {
    std::string find = "xdotool search --onlyvisible --name " + quotedTitle(title);
    // Takes the first match if several windows share the title, and leaves its id in $id for the
    // steps that follow.
    std::string script = "for i in $(seq 200); do id=$(" + find +
                         " | head -1); [ -n \"$id\" ] && break; sleep 0.05; done; "
                         "[ -n \"$id\" ] || exit 3; " + untilDrawnScript();
    if (!shotFile.empty()) script += "import -window $id -depth 8 ppm:" + shotFile + "; ";
    return script + "xdotool windowfocus --sync $id; xdotool " + xdotoolArguments + "; ";
}

std::string typeAndConfirmScript(const std::string& title, const std::string& name) {
    // The second wait reuses $id from the first part, so that Return is sent after the chooser has
    // settled with the typed name.
    return answerScript(title, typeIntoChooser(name)) + untilDrawnScript() + "xdotool key Return; ";
}

}  // namespace guitest
