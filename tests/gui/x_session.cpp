#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace guitest {

namespace {

using Clock = std::chrono::steady_clock;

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
    XServer() { why_ = start(); }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& why() const { return why_; }

private:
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
            close(fds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&wait, 1, 100) <= 0) continue;
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            number += c;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return "Xvfb did not start";
        std::string display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("XAUTHORITY");
        Display* probe = XOpenDisplay(display.c_str());
        if (!probe) return "Xvfb started but " + display + " cannot be opened";
        XCloseDisplay(probe);
        return "";
    }

    pid_t pid_ = -1;
    std::string why_;
};

std::string quotedTitle(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
        if (std::strchr(".[]()*+?{}|^$\\", c)) pattern += '\\';
        pattern += c;
    }
    pattern += "$";
    std::string out = "'";
    for (char c : pattern) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

const std::string& startXServer() {
    static XServer server;
    return server.why();
}

bool Image::uniform(int left, int top, int right, int bottom, uint32_t rgb) const {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (at(x, y) != rgb) return false;
    return true;
}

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
        if (end == at) return std::nullopt;
        field = std::atoi(data.substr(at, end - at).c_str());
        at = end;
    }
    ++at;
    image.width = fields[0];
    image.height = fields[1];
    if (fields[2] != 255 || data.size() < at + static_cast<size_t>(image.width) * image.height * 3)
        return std::nullopt;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    for (size_t i = 0; i < image.pixels.size(); ++i, p += 3)
        image.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return image;
}

int whiteFromRow(const Image& image) {
    int row = image.height;
    while (row > 0 && image.uniform(0, row - 1, image.width, row, 0xFFFFFF)) --row;
    return row == image.height ? -1 : row;
}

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
        if (!found.empty() || Clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void focus(unsigned long window) {
    shell("timeout 5 xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
}

void key(const std::string& keys) { shell("xdotool key --delay 40 " + keys); }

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
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

bool coverAndUncover(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes target;
    Window root = DefaultRootWindow(display), child;
    int x = 0, y = 0;
    bool ok = XGetWindowAttributes(display, window, &target) != 0 &&
              XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    if (ok) {
        // Override-redirect: placed and stacked as asked even with a window manager.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        Window cover = XCreateWindow(display, root, x, y, target.width, target.height, 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, cover);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XDestroyWindow(display, cover);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return ok;
}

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
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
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
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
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
    return info.si_pid == 0;
}

std::string pwimagePath() { return PW_PWIMAGE; }

std::string answerScript(const std::string& title, const std::string& xdotoolArguments,
                         const std::string& shotFile) {
    std::string find = "xdotool search --onlyvisible --name " + quotedTitle(title);
    std::string script = "for i in $(seq 200); do id=$(" + find +
                         " | head -1); [ -n \"$id\" ] && break; sleep 0.05; done; "
                         "[ -n \"$id\" ] || exit 3; sleep 0.3; ";
    if (!shotFile.empty()) script += "import -window $id -depth 8 ppm:" + shotFile + "; ";
    return script + "xdotool windowfocus --sync $id; sleep 0.1; xdotool " + xdotoolArguments + "; ";
}

}  // namespace guitest
