/*
 * Starts a private X server and drives the programs on it from outside, as a user at the screen
 * would. VirtualDisplay::Start puts the server's name in DISPLAY, and that variable is the shared
 * state: spawned tools inherit it through environ, and XOpenDisplay(nullptr) reads it, so Start
 * has to succeed before the other calls can reach that server. Most queries and input go through
 * RunTool, whose captured text is parsed into windows, rectangles or pixels, while property reads,
 * the framing probe and the close request open short Xlib connections of their own. Input calls
 * report that a request went out, not its effect, which WaitUntil can poll for.
 */
#include "e2e/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace felvaro::e2e {

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Stop() {
    // The guard makes a second Stop harmless, such as the destructor's after an explicit one. It
    // also keeps 0 away from kill, where it would mean this process's whole group.
    if (m_serverPid > 0) {
        kill(m_serverPid, SIGTERM);
        // Reaps the server, so that Stop returns only after it has ended and no zombie stays
        // behind.
        waitpid(m_serverPid, nullptr, 0);
        m_serverPid = 0;
    }
}

bool VirtualDisplay::Start(std::string* error, int depth) {
    // Xvfb picks a free display number itself and writes it to the descriptor given with -displayfd once
    // it accepts connections.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        *error = "no pipe";
        return false;
    }
    std::string descriptor = std::to_string(pipeEnds[1]);
    std::string screen = "1280x1024x" + std::to_string(depth);
    // With -noreset the server keeps its state when its last client disconnects, which happens
    // here often, as each tool run is a client that comes and goes.
    const char* argv[] = {"Xvfb",      "-displayfd", descriptor.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp",        "-noreset",         nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The server now holds the only write end, so if it dies before writing a number, the read
    // below sees end of file instead of blocking forever.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        *error = "Xvfb cannot be started (is the xvfb package installed?)";
        return false;
    }
    // Stored before the number is read, so that Stop or the destructor still ends the server when
    // Start fails below.
    m_serverPid = pid;
    std::string number;
    char digit = 0;
    while (read(pipeEnds[0], &digit, 1) == 1 && digit != '\n') {
        number += digit;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        *error = "Xvfb started but gave no display number";
        return false;
    }
    m_name = ":" + number;
    // Changes the environment of the whole process, so two displays started in one process would
    // share the later one's name. Stop leaves the variable as it is.
    setenv("DISPLAY", m_name.c_str(), 1);
    return true;
}

// Standard error is not captured and stays that of this process. The first argument is the
// program's name, so the list must not be empty.
int RunTool(const std::vector<std::string>& arguments, std::string* output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the read loop would never see end of file, as this process would itself
    // still hold a write end.
    close(pipeEnds[1]);
    std::string text;
    char buffer[65536];
    ssize_t count = 0;
    // Drained before waitpid: a program that writes more than the pipe holds, as a screenshot
    // does, would otherwise block on its write while this process waited for its exit.
    while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    // Filled for a nonzero exit status too, but left untouched on the paths that return -1.
    if (output != nullptr) {
        *output = std::move(text);
    }
    return WEXITSTATUS(status);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last look after the time is up, since the condition may have come true during
            // the final sleep. It is thus called at least once, even with a timeout of zero.
            return condition();
        }
        // Another process has to act; there is nothing in this one to wait on.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return true;
}

namespace {

// Reads one header number of a binary PPM (P6), skipping white space and comments.
bool ReadPpmNumber(const std::string& data, size_t& at, int& value) {
    while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
        if (data[at] == '#') {
            at = data.find('\n', at);
            if (at == std::string::npos) {
                return false;
            }
        }
        // Steps over one white-space character, or over the newline that ended a comment. After
        // the number, the position stays on the first character behind its digits.
        ++at;
    }
    size_t start = at;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
        ++at;
    }
    // No digit here means the end of the data or a stray character, a minus sign included.
    if (start == at) {
        return false;
    }
    value = std::atoi(data.substr(start, at - start).c_str());
    return true;
}

std::optional<Image> DecodePpm(const std::string& data) {
    if (data.compare(0, 2, "P6") != 0) {
        return std::nullopt;
    }
    size_t at = 2;
    int width = 0, height = 0, maximum = 0;
    // The maximum must be 255 because the samples are read below as one byte each, without
    // scaling.
    if (!ReadPpmNumber(data, at, width) || !ReadPpmNumber(data, at, height) ||
        !ReadPpmNumber(data, at, maximum) || maximum != 255 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    ++at; // the single white-space character before the samples
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Checked before the pixels are allocated, so a truncated picture is refused: 2 by 1 pixels
    // need 6 bytes after the header. Extra bytes at the end are ignored.
    if (data.size() < at + count * 3) {
        return std::nullopt;
    }
    Image image{width, height, std::vector<Rgb>(count)};
    for (size_t index = 0; index < count; ++index) {
        // Read as unsigned, since a plain char may be signed and would turn 0xFF into -1 instead
        // of 255.
        const auto* sample = reinterpret_cast<const unsigned char*>(data.data() + at + index * 3);
        image.pixels[index] = {sample[0], sample[1], sample[2]};
    }
    return image;
}

} // namespace

std::optional<Image> TakeScreenshot() {
    std::string data;
    if (RunTool({"import", "-window", "root", "-depth", "8", "ppm:-"}, &data) != 0) {
        return std::nullopt;
    }
    return DecodePpm(data);
}

std::vector<WindowId> FindWindows(int processId, const std::string& titlePattern) {
    std::string output;
    // With --all a window must match both the process and the title; xdotool's default accepts
    // either. The exit status is ignored: no output simply gives an empty list.
    RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(processId), "--name",
             "^" + titlePattern + "$"},
            &output);
    std::vector<WindowId> windows;
    std::istringstream lines(output);
    for (WindowId window = 0; lines >> window;) {
        windows.push_back(window);
    }
    return windows;
}

std::string WindowTitle(WindowId window) {
    std::string output;
    if (RunTool({"xdotool", "getwindowname", std::to_string(window)}, &output) != 0) {
        return {};
    }
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

Rect WindowGeometry(WindowId window) {
    std::string output;
    if (RunTool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}, &output) != 0) {
        return {};
    }
    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Each line is tried against the four formats, and sscanf leaves a variable alone when the
        // prefix differs. X=10 and WIDTH=300 give left 10 and right 310.
        std::sscanf(line.c_str(), "X=%d", &x);
        std::sscanf(line.c_str(), "Y=%d", &y);
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
    }
    return {x, y, x + width, y + height};
}

int ChildWindowCount(WindowId window) {
    std::string output;
    if (RunTool({"xwininfo", "-children", "-id", std::to_string(window)}, &output) != 0) {
        return -1;
    }
    // "     2 children:", "     1 child:" or "     0 children."
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int count = 0;
        char word[16] = {};
        // The letters stop at the colon or full stop, so "2 children:" gives 2 and "children", and
        // the prefix test takes the singular as well. A line starting with a window id such as
        // 0x1a gives 0 and "x" and is passed over.
        if (std::sscanf(line.c_str(), " %d %15[a-z]", &count, word) == 2 &&
            std::string(word).rfind("child", 0) == 0) {
            return count;
        }
    }
    return -1;
}

namespace {

// The one window a property of the root window names; 0 when it is not set.
WindowId RootWindowProperty(const char* name) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    WindowId window = 0;
    // True asks for an existing atom only; the result is 0 when no client has ever used the name.
    Atom property = XInternAtom(display, name, True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (property != 0 &&
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the type
        // of the cast.
        window = reinterpret_cast<const unsigned long*>(data)[0];
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return window;
}

} // namespace

bool WindowManagerTakesNewWindows(std::chrono::milliseconds timeout) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(display);
    // A window created on the root has the root as its parent until a window manager reparents it
    // into a frame, so a different parent is the sign looked for.
    auto framed = [&](Window window) {
        Window rootOfTree = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool known = XQueryTree(display, window, &rootOfTree, &parent, &children, &count) != 0;
        if (children != nullptr) {
            XFree(children);
        }
        return known && parent != root;
    };
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < deadline) {
        // A window mapped while the window manager starts may never be taken: each try maps a new one.
        Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
        XMapWindow(display, probe);
        XSync(display, False);
        // A quarter of the time for each probe: with 2000 ms, a new window is tried about every
        // 500 ms. A probe begun just before the deadline can overrun it by that much.
        taken = WaitUntil([&] { return framed(probe); }, timeout / 4);
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return taken;
}

WindowId ActiveWindow() {
    return RootWindowProperty("_NET_ACTIVE_WINDOW");
}

bool PressKeys(WindowId window, const std::string& keys) {
    // No key is sent when the focus call fails, so the keys do not go to another window on that
    // account.
    return RunTool({"xdotool", "windowfocus", std::to_string(window)}) == 0 && TypeKeys(keys);
}

bool TypeKeys(const std::string& keys) {
    return RunTool({"xdotool", "key", "--clearmodifiers", keys}) == 0;
}

bool ClickAt(int x, int y, int count) {
    // Clicks of a double click come closer together than any toolkit's double-click time.
    return RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                    std::to_string(count), "--delay", "80", "1"}) == 0;
}

// Does not wait for the new size, which a window manager may also alter; WindowGeometry tells what
// came of it.
bool ResizeWindow(WindowId window, int widthPx, int heightPx) {
    return RunTool({"xdotool", "windowsize", std::to_string(window), std::to_string(widthPx),
                    std::to_string(heightPx)}) == 0;
}

bool RequestClose(WindowId window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. That program decides what to do, so true does not mean that the window has closed.
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

} // namespace felvaro::e2e
