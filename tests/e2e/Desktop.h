// The X display as a person at it would use it: windows found by their title, screenshots, keys typed,
// windows resized and closed with the close box. Through the desktop's own tools (xdotool, ImageMagick's
// import) and, for the close box, the request a window manager sends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace felvaro::e2e {

// An X server of its own for one test (Xvfb, 1280 by 1024 at 24 bits), so tests running side by side
// never see each other's windows. Sets DISPLAY for this process and the programs it starts.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // FALSE with the reason in *error when the server could not be started. The screen has that many
    // bits a pixel (24: X8R8G8B8 pixels; 16: R5G6B5; 15: X1R5G5B5).
    bool Start(std::string* error, int depth = 24);
    // Ends the server, as when the display goes away under its programs.
    void Stop();
    const std::string& Name() const { return m_name; } // ":42"

private:
    int m_serverPid = 0;
    std::string m_name;
};

// Runs a program (found on PATH) with the arguments and returns its exit status (-1 when it could not be
// run or did not exit normally), with what it wrote on standard output in *output when not null.
int RunTool(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Calls condition until it is true or the time is up; between calls it lets the other programs run for a
// short while. Returns the last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // top row first
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The whole screen, through `import -window root`; nullopt when it could not be taken.
std::optional<Image> TakeScreenshot();

using WindowId = unsigned long;

// The visible windows of the process whose title matches the regular expression exactly (xdotool's
// search).
std::vector<WindowId> FindWindows(int processId, const std::string& titlePattern);
std::string WindowTitle(WindowId window);
// The window's position on the screen and its size; empty when it does not exist.
Rect WindowGeometry(WindowId window);

// How many X windows the window holds directly: a toolkit's native child windows, such as a surface
// that OpenGL draws into; -1 when it cannot be told.
int ChildWindowCount(WindowId window);

// A window manager has taken the screen and frames the windows mapped now (one that is still starting
// misses them): it took a small window of this process's own into a frame within the time.
bool WindowManagerTakesNewWindows(std::chrono::milliseconds timeout);
// The window that the window manager made active (_NET_ACTIVE_WINDOW); 0 when none is.
WindowId ActiveWindow();

// Gives the window the keyboard focus and types the key combination ("alt+F4") as real key presses.
bool PressKeys(WindowId window, const std::string& keys);
// Types the key combination into whatever has the keyboard now (an open menu, say).
bool TypeKeys(const std::string& keys);
// Moves the pointer to the point of the screen and clicks the left button there, count times in a row
// (2: a double click).
bool ClickAt(int x, int y, int count = 1);
bool ResizeWindow(WindowId window, int widthPx, int heightPx);
// What the close box of a window manager does: the WM_DELETE_WINDOW request of the window's protocols.
bool RequestClose(WindowId window);

} // namespace felvaro::e2e
