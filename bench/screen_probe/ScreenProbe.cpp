// Reads the X screen for bench/measure.sh. Two commands, each printing one line on success:
//
//   screen_probe first-frame PID SINCE_US [LEFT TOP RIGHT BOTTOM]
//       Waits for the top-level window of process PID, then reads the pixel at the middle of its view
//       (the window less the margins given; the window's middle without them) every millisecond until it
//       shows a lit colour of the picture. Prints the window's id and the milliseconds from SINCE_US (the
//       start of the program, in microseconds of the real-time clock) to the moment the pixel was seen.
//   screen_probe view WINDOW [WIDTHxHEIGHT]
//       Waits until the window has that size (any size without one) and shows its view: a rectangle
//       with the background grey at its corners and a lit colour in its middle. Prints the margins
//       between the window's edges and the view (left, top, right, bottom) and the view's size.
//
// Both give up after 20 s and then say why on the standard error (exit status 1; 2 for a bad command).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr auto GiveUpAfter = std::chrono::seconds(20);
constexpr unsigned long BackgroundGrey = 0x545454;

struct Colour {
    int red;
    int green;
    int blue;
};

struct Rect {
    int x;
    int y;
    int width;
    int height;
};

struct Margins {
    int left;
    int top;
    int right;
    int bottom;
};

// The cube's colours under its light: the material is (0.6, 0.6, 1.0) and the ambient level 0.8, so
// blue is at least 0.8 and red and green at least 0.48, and the light adds more to blue than to either.
// The background grey, the black of a surface not yet painted and the greys and the blue highlight of the
// widgets all fail. The minimal Qt program's square is one of these colours.
bool IsLitColour(Colour colour) {
    return colour.blue >= 0xC0 && colour.red >= 0x70 && colour.green >= 0x70 &&
           colour.blue >= colour.red + 0x20 && colour.blue >= colour.green + 0x20;
}

int ChannelOf(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

Colour ColourOf(XImage* image, int x, int y) {
    unsigned long pixel = XGetPixel(image, x, y);
    return {ChannelOf(pixel, image->red_mask), ChannelOf(pixel, image->green_mask),
            ChannelOf(pixel, image->blue_mask)};
}

bool IsBackground(Colour colour) {
    return static_cast<unsigned long>(colour.red << 16 | colour.green << 8 | colour.blue) == BackgroundGrey;
}

long long RealTimeMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepMilliseconds(long milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

// A window that went away between two requests is an answer, not a failure of the probe.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

class ScreenReader {
public:
    explicit ScreenReader(Display* display) : m_display(display), m_root(DefaultRootWindow(display)) {
        m_pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        m_widthPx = DisplayWidth(display, DefaultScreen(display));
        m_heightPx = DisplayHeight(display, DefaultScreen(display));
    }

    // The shown top-level window of the process (the largest, should it have more than one).
    std::optional<Window> FindWindowOf(long pid) {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, m_root, &rootReturn, &parentReturn, &children, &count) == 0) {
            return std::nullopt;
        }
        std::optional<Window> found;
        long foundArea = 0;
        for (unsigned int index = 0; index < count; ++index) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_display, children[index], &attributes) == 0 ||
                attributes.map_state != IsViewable || attributes.c_class != InputOutput ||
                PidOf(children[index]) != pid) {
                continue;
            }
            long area = static_cast<long>(attributes.width) * attributes.height;
            if (area > foundArea) {
                found = children[index];
                foundArea = area;
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    // Where the window is on the screen, or nothing once it is gone or no longer shown.
    std::optional<Rect> PlaceOf(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
            return std::nullopt;
        }
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child) == 0) {
            return std::nullopt;
        }
        return Rect{x, y, attributes.width, attributes.height};
    }

    // The screen's pixels of that area, read from the root window, so that they are what is shown; the
    // area must lie on the screen.
    XImage* Read(const Rect& area) {
        if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
            area.x + area.width > m_widthPx || area.y + area.height > m_heightPx) {
            return nullptr;
        }
        return XGetImage(m_display, m_root, area.x, area.y, static_cast<unsigned int>(area.width),
                         static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    }

    std::optional<Colour> PixelAt(int x, int y) {
        XImage* image = Read(Rect{x, y, 1, 1});
        if (image == nullptr) {
            return std::nullopt;
        }
        Colour colour = ColourOf(image, 0, 0);
        XDestroyImage(image);
        return colour;
    }

private:
    long PidOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr && format == 32 && items == 1) {
            pid = *reinterpret_cast<long*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pid;
    }

    Display* m_display;
    Window m_root;
    Atom m_pidAtom;
    int m_widthPx;
    int m_heightPx;
};

bool TimedOut(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start > GiveUpAfter;
}

int FirstFrame(ScreenReader& screen, long pid, long long sinceUs, const Margins& margins) {
    auto start = std::chrono::steady_clock::now();
    std::optional<Window> window;
    while (!(window = screen.FindWindowOf(pid))) {
        if (TimedOut(start)) {
            std::fprintf(stderr, "screen_probe: process %ld shows no window\n", pid);
            return 1;
        }
        SleepMilliseconds(1);
    }
    // The window is placed again at each read: it may still move or change size as it opens.
    while (!TimedOut(start)) {
        std::optional<Rect> place = screen.PlaceOf(*window);
        if (!place) {
            std::fprintf(stderr, "screen_probe: the window of process %ld went away\n", pid);
            return 1;
        }
        int middleX = place->x + margins.left + (place->width - margins.left - margins.right) / 2;
        int middleY = place->y + margins.top + (place->height - margins.top - margins.bottom) / 2;
        std::optional<Colour> colour = screen.PixelAt(middleX, middleY);
        if (colour && IsLitColour(*colour)) {
            long long shownUs = RealTimeMicroseconds();
            std::printf("%lu %.1f\n", *window, static_cast<double>(shownUs - sinceUs) / 1000.0);
            return 0;
        }
        SleepMilliseconds(1);
    }
    std::fprintf(stderr, "screen_probe: the middle of the view of process %ld shows no lit colour\n", pid);
    return 1;
}

// The longest run of view pixels (background or lit) along one line of the image.
std::pair<int, int> LongestViewRun(XImage* image, int count, bool alongColumn, int at) {
    int bestStart = 0;
    int bestLength = 0;
    int runStart = 0;
    for (int index = 0; index <= count; ++index) {
        bool inView = false;
        if (index < count) {
            Colour colour = alongColumn ? ColourOf(image, at, index) : ColourOf(image, index, at);
            inView = IsBackground(colour) || IsLitColour(colour);
        }
        if (!inView) {
            if (index - runStart > bestLength) {
                bestStart = runStart;
                bestLength = index - runStart;
            }
            runStart = index + 1;
        }
    }
    return {bestStart, bestLength};
}

// The view within the window's picture: its extent down the window's middle column, then across the
// row through the middle of that. It counts once its corners show the background and its middle a lit
// colour.
std::optional<Rect> FindView(XImage* image, int widthPx, int heightPx) {
    auto [top, height] = LongestViewRun(image, heightPx, true, widthPx / 2);
    if (height < 3) {
        return std::nullopt;
    }
    auto [left, width] = LongestViewRun(image, widthPx, false, top + height / 2);
    if (width < 3) {
        return std::nullopt;
    }
    Rect view{left, top, width, height};
    int right = left + width - 1;
    int bottom = top + height - 1;
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        if (!IsBackground(ColourOf(image, x, y))) {
            return std::nullopt;
        }
    }
    if (!IsLitColour(ColourOf(image, left + width / 2, top + height / 2))) {
        return std::nullopt;
    }
    return view;
}

int View(ScreenReader& screen, Window window, int wantedWidthPx, int wantedHeightPx) {
    auto start = std::chrono::steady_clock::now();
    std::string seen = "the window is not shown";
    while (!TimedOut(start)) {
        std::optional<Rect> place = screen.PlaceOf(window);
        if (place && wantedWidthPx > 0 &&
            (place->width != wantedWidthPx || place->height != wantedHeightPx)) {
            seen = "the window is " + std::to_string(place->width) + "x" + std::to_string(place->height);
        } else if (place) {
            XImage* image = screen.Read(*place);
            if (image == nullptr) {
                seen = "the window is not wholly on the screen";
            } else {
                std::optional<Rect> view = FindView(image, place->width, place->height);
                XDestroyImage(image);
                if (view) {
                    std::printf("%d %d %d %d %d %d\n", view->x, view->y, place->width - view->x - view->width,
                                place->height - view->y - view->height, view->width, view->height);
                    return 0;
                }
                seen = "no view with a lit middle in the window";
            }
        }
        SleepMilliseconds(20);
    }
    std::fprintf(stderr, "screen_probe: %s\n", seen.c_str());
    return 1;
}

bool ParseNumber(const char* text, long long* value) {
    char* end = nullptr;
    *value = std::strtoll(text, &end, 0);
    return end != text && *end == '\0';
}

int Usage() {
    std::fprintf(stderr, "usage: screen_probe first-frame PID SINCE_US [LEFT TOP RIGHT BOTTOM]\n"
                         "       screen_probe view WINDOW [WIDTHxHEIGHT]\n");
    return 2;
}

int Run(ScreenReader& screen, int argc, char* argv[]) {
    std::string command = argc > 1 ? argv[1] : "";
    std::vector<long long> numbers;
    for (int index = 2; index < argc; ++index) {
        long long value = 0;
        if (command == "view" && index == 3) {
            int width = 0;
            int height = 0;
            if (std::sscanf(argv[index], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                return Usage();
            }
            numbers.push_back(width);
            numbers.push_back(height);
            continue;
        }
        if (!ParseNumber(argv[index], &value)) {
            return Usage();
        }
        numbers.push_back(value);
    }
    if (command == "first-frame" && (numbers.size() == 2 || numbers.size() == 6)) {
        Margins margins{};
        if (numbers.size() == 6) {
            margins = {static_cast<int>(numbers[2]), static_cast<int>(numbers[3]),
                       static_cast<int>(numbers[4]), static_cast<int>(numbers[5])};
        }
        return FirstFrame(screen, static_cast<long>(numbers[0]), numbers[1], margins);
    }
    if (command == "view" && (numbers.size() == 1 || numbers.size() == 3)) {
        int width = numbers.size() == 3 ? static_cast<int>(numbers[1]) : 0;
        int height = numbers.size() == 3 ? static_cast<int>(numbers[2]) : 0;
        return View(screen, static_cast<Window>(numbers[0]), width, height);
    }
    return Usage();
}

} // namespace

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "screen_probe: cannot open the X display '%s'\n", name != nullptr ? name : "");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    ScreenReader screen(display);
    int status = Run(screen, argc, argv);
    XCloseDisplay(display);
    return status;
}
