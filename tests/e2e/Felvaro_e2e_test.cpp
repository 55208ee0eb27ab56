// The felvaro program from the outside: started as a process on a virtual X display of its own, driven
// with real key presses and window requests, and judged by screenshots, window titles and exit status.
#include "e2e/Desktop.h"
#include "e2e/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <fcntl.h>
#include <sys/resource.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace felvaro::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* ProgramPath = FELVARO_PROGRAM;
constexpr Rgb ClearColour = {0x54, 0x54, 0x54};
constexpr auto StartTimeout = 20s; // a cold start under the sanitizers is slow

// Where the camera's projection puts the cube (side 6 at the origin) in a view of the given size: the
// camera at (-6 sqrt 3, 12, -18) looking at the origin with up (0.25, 0.8660254, 0.4330127), a vertical
// field of view of pi/4 and the view's aspect ratio. Pixel (x, y) is covered when its centre is inside.
Rect ExpectedCubeBounds(int widthPx, int heightPx) {
    struct Vector {
        double x, y, z;
    };
    auto dot = [](Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](Vector a, Vector b) {
        return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto normalize = [&](Vector a) {
        double length = std::sqrt(dot(a, a));
        return Vector{a.x / length, a.y / length, a.z / length};
    };
    const Vector eye = {-6 * std::sqrt(3.0), 12, -18};
    const Vector zAxis = normalize({-eye.x, -eye.y, -eye.z});
    const Vector xAxis = normalize(cross({0.25, 0.8660254, 0.4330127}, zAxis));
    const Vector yAxis = cross(zAxis, xAxis);
    const double cotHalfFov = 1 / std::tan(std::acos(-1.0) / 8);
    const double aspect = static_cast<double>(widthPx) / heightPx;
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (int corner = 0; corner < 8; ++corner) {
        Vector toCorner = {(corner & 1 ? 3 : -3) - eye.x, (corner & 2 ? 3 : -3) - eye.y,
                           (corner & 4 ? 3 : -3) - eye.z};
        double depth = dot(toCorner, zAxis);
        double ndcX = cotHalfFov / aspect * dot(toCorner, xAxis) / depth;
        double ndcY = cotHalfFov * dot(toCorner, yAxis) / depth;
        double windowX = (ndcX + 1) / 2 * widthPx;
        double windowY = (1 - ndcY) / 2 * heightPx;
        minX = std::min(minX, windowX);
        maxX = std::max(maxX, windowX);
        minY = std::min(minY, windowY);
        maxY = std::max(maxY, windowY);
    }
    return {static_cast<int>(std::ceil(minX - 0.5)), static_cast<int>(std::ceil(minY - 0.5)),
            static_cast<int>(std::ceil(maxX - 0.5)), static_cast<int>(std::ceil(maxY - 0.5))};
}

// What the program's view shows in one screenshot: where the view is (the dark-grey area between the
// bars), where the cube is inside it, and the cube's mean colour.
struct ViewPicture {
    Rect view; // screen coordinates
    Rect cube; // view coordinates
    Rgb meanCube;
    Rgb viewCorner;
};

// The view is the one large dark-grey area of the window: the longest run of rows that are mostly the
// clear colour, and within them the columns that are. Text and icons elsewhere hold grey pixels too,
// but never whole rows of them.
std::optional<ViewPicture> FindView(const Image& screen, const Rect& window) {
    auto isClear = [&](int x, int y) { return screen.At(x, y) == ClearColour; };
    int bestTop = 0, bestBottom = 0;
    for (int y = window.top, runTop = -1; y <= window.bottom; ++y) {
        int clear = 0;
        for (int x = window.left; y < window.bottom && x < window.right; ++x) {
            clear += isClear(x, y) ? 1 : 0;
        }
        bool viewRow = y < window.bottom && clear * 4 > window.Width();
        if (viewRow && runTop < 0) {
            runTop = y;
        } else if (!viewRow && runTop >= 0) {
            if (y - runTop > bestBottom - bestTop) {
                bestTop = runTop;
                bestBottom = y;
            }
            runTop = -1;
        }
    }
    if (bestBottom - bestTop < 16) {
        return std::nullopt;
    }
    int left = -1, right = -1;
    for (int x = window.left; x < window.right; ++x) {
        int clear = 0;
        for (int y = bestTop; y < bestBottom; ++y) {
            clear += isClear(x, y) ? 1 : 0;
        }
        if (clear * 4 > bestBottom - bestTop) {
            left = left < 0 ? x : left;
            right = x + 1;
        }
    }
    ViewPicture picture;
    picture.view = {left, bestTop, right, bestBottom};
    picture.viewCorner = screen.At(left, bestTop);
    Rect cube = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1};
    long sums[3] = {}, count = 0;
    for (int y = bestTop; y < bestBottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (isClear(x, y)) {
                continue;
            }
            Rgb pixel = screen.At(x, y);
            sums[0] += pixel.red;
            sums[1] += pixel.green;
            sums[2] += pixel.blue;
            ++count;
            cube = {std::min(cube.left, x - left), std::min(cube.top, y - bestTop),
                    std::max(cube.right, x - left + 1), std::max(cube.bottom, y - bestTop + 1)};
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    picture.cube = cube;
    picture.meanCube = {static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
                        static_cast<int>(sums[2] / count)};
    return picture;
}

void ExpectBoundsNear(const Rect& actual, const Rect& expected, int tolerancePx) {
    EXPECT_NEAR(actual.left, expected.left, tolerancePx);
    EXPECT_NEAR(actual.top, expected.top, tolerancePx);
    EXPECT_NEAR(actual.right, expected.right, tolerancePx);
    EXPECT_NEAR(actual.bottom, expected.bottom, tolerancePx);
}

class FelvaroProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_display.Start(&error)) << error;
        char folder[] = "/tmp/felvaro-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        std::filesystem::create_directories(m_folder / "config");
        // Qt says so on every start when the session has none.
        std::filesystem::create_directories(m_folder / "runtime");
        std::filesystem::permissions(m_folder / "runtime", std::filesystem::perms::owner_all);
    }

    void TearDown() override {
        m_program.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Starts felvaro (or another program) with its settings in this test's folder.
    ProgramProcess& Start(const std::vector<std::string>& arguments, const char* program = ProgramPath) {
        m_program = std::make_unique<ProgramProcess>();
        std::vector<std::pair<std::string, std::string>> environment = {
            {"XDG_CONFIG_HOME", (m_folder / "config").string()},
            {"XDG_RUNTIME_DIR", (m_folder / "runtime").string()},
            {"QT_QPA_PLATFORM", "xcb"}};
        environment.insert(environment.end(), m_environment.begin(), m_environment.end());
        EXPECT_TRUE(m_program->Start(program, arguments, environment, m_folder.string()));
        return *m_program;
    }

    // The program's main window once it is up, titled "<document> - Felvaro"; 0 if it did not come.
    WindowId WaitForMainWindow(const std::string& documentTitle) {
        std::vector<WindowId> windows;
        WaitUntil(
            [&] {
                windows = FindWindows(m_program->Id(), documentTitle + " - Felvaro");
                return !windows.empty() || !m_program->IsRunning();
            },
            StartTimeout);
        EXPECT_EQ(windows.size(), 1u) << "stderr: " << m_program->ErrorOutput();
        return windows.empty() ? 0 : windows.front();
    }

    // The view as the screenshots show it, once it shows the cube and satisfies the condition; the last
    // picture seen (or nullopt) when the time ran out first.
    std::optional<ViewPicture>
    WaitForCube(WindowId window, std::chrono::milliseconds timeout = StartTimeout,
                const std::function<bool(const ViewPicture&)>& condition = nullptr) {
        std::optional<ViewPicture> picture;
        WaitUntil(
            [&] {
                std::optional<Image> screen = TakeScreenshot();
                picture = screen ? FindView(*screen, WindowGeometry(window)) : std::nullopt;
                return picture && (!condition || condition(*picture));
            },
            timeout);
        return picture;
    }

    // The cube drawn for the view's present size. Until the device has drawn a frame at a new size, the
    // window shows the previous frame scaled, so the first pictures after a size change may not match.
    std::optional<ViewPicture> WaitForProjectedCube(WindowId window,
                                                    const std::function<bool(const Rect&)>& viewWanted) {
        return WaitForCube(window, StartTimeout, [&](const ViewPicture& picture) {
            Rect expected = ExpectedCubeBounds(picture.view.Width(), picture.view.Height());
            return viewWanted(picture.view) && std::abs(picture.cube.left - expected.left) <= 2 &&
                   std::abs(picture.cube.top - expected.top) <= 2 &&
                   std::abs(picture.cube.right - expected.right) <= 2 &&
                   std::abs(picture.cube.bottom - expected.bottom) <= 2;
        });
    }

    // Lit where the projection puts it: the blue material under the grey ambient level and a light of at
    // least half strength, so brighter than the background and never redder than blue.
    static void ExpectLitCubeWhereTheProjectionPutsIt(const ViewPicture& picture) {
        EXPECT_EQ(picture.viewCorner, ClearColour);
        ExpectBoundsNear(picture.cube, ExpectedCubeBounds(picture.view.Width(), picture.view.Height()), 2);
        EXPECT_GT(picture.meanCube.blue, ClearColour.blue + 60);
        EXPECT_GE(picture.meanCube.blue, picture.meanCube.red);
    }

    VirtualDisplay m_display;
    std::filesystem::path m_folder;
    std::unique_ptr<ProgramProcess> m_program;
    // More of the program's environment, set by a fixture for every start.
    std::vector<std::pair<std::string, std::string>> m_environment;
};

TEST_F(FelvaroProgramTest, ShowsTheLitCubeOverDarkGreyWhereTheProjectionPutsIt) {
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    std::optional<ViewPicture> picture = WaitForProjectedCube(window, [](const Rect&) { return true; });
    ASSERT_TRUE(picture) << "no view with a cube on the screen";
    ExpectLitCubeWhereTheProjectionPutsIt(*picture);
}

// What the desktop knows a program's windows by (the X11 window class, from which task bars and window
// rules group them) is the program's own name: felvaro's for felvaro, and another program's for a
// program of its own on the framework.
TEST_F(FelvaroProgramTest, WindowClassIsTheProgramsOwnName) {
    auto windowClass = [](WindowId window) {
        std::string output;
        EXPECT_EQ(RunTool({"xprop", "-id", std::to_string(window), "WM_CLASS"}, &output), 0);
        return output;
    };
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowClass(window), "WM_CLASS(STRING) = \"felvaro\", \"felvaro\"\n");

    ProgramProcess& torus = Start({}, FELVARO_NAMED_PROGRAM);
    std::vector<WindowId> torusWindows;
    WaitUntil(
        [&] {
            torusWindows = FindWindows(torus.Id(), "Torus Viewer");
            return !torusWindows.empty() || !torus.IsRunning();
        },
        StartTimeout);
    ASSERT_EQ(torusWindows.size(), 1u) << "stderr: " << torus.ErrorOutput();
    EXPECT_EQ(windowClass(torusWindows.front()), "WM_CLASS(STRING) = \"torus-viewer\", \"torus-viewer\"\n");
}

// The device each choice opens, told from outside by the native child window the OpenGL device draws
// into, and the cube each draws where the projection puts it. This machine's OpenGL is a software
// rasteriser, so by default the program keeps its own software device.
TEST_F(FelvaroProgramTest, EachDeviceChoiceDrawsTheCubeOnItsDevice) {
    struct DeviceCase {
        const char* name;
        std::vector<std::string> arguments;
        bool openGL;
    };
    const DeviceCase cases[] = {
        {"hal", {"--device=hal"}, true},
        {"default", {}, false},
        {"ref", {"--device=ref"}, false},
    };
    for (const DeviceCase& device : cases) {
        SCOPED_TRACE(device.name);
        Start(device.arguments);
        WindowId window = WaitForMainWindow("Untitled");
        ASSERT_NE(window, 0u);
        std::optional<ViewPicture> picture = WaitForProjectedCube(window, [](const Rect&) { return true; });
        ASSERT_TRUE(picture) << "no view with a cube on the screen";
        ExpectLitCubeWhereTheProjectionPutsIt(*picture);
        EXPECT_EQ(ChildWindowCount(window) > 0, device.openGL) << "stderr: " << m_program->ErrorOutput();
        EXPECT_EQ(m_program->ErrorOutput().find("OpenGL device cannot be opened"), std::string::npos)
            << m_program->ErrorOutput();
        m_program.reset();
    }
}

TEST_F(FelvaroProgramTest, LightColourChangesBetweenScreenshots) {
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    std::optional<ViewPicture> first = WaitForCube(window);
    ASSERT_TRUE(first);
    // A new colour every 100 ms: a later screenshot shows another one (the bound is for a loaded machine).
    bool changed = WaitUntil(
        [&] {
            std::optional<Image> screen = TakeScreenshot();
            std::optional<ViewPicture> later =
                screen ? FindView(*screen, WindowGeometry(window)) : std::nullopt;
            return later && !(later->meanCube == first->meanCube);
        },
        10s);
    EXPECT_TRUE(changed) << "the cube kept the colour " << first->meanCube.red << "," << first->meanCube.green
                         << "," << first->meanCube.blue;
}

TEST_F(FelvaroProgramTest, ResizingTheWindowReprojectsTheCube) {
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    std::optional<ViewPicture> before = WaitForCube(window);
    ASSERT_TRUE(before);
    ASSERT_TRUE(ResizeWindow(window, 420, 700)); // from landscape to portrait: the aspect ratio turns
    std::optional<ViewPicture> after = WaitForProjectedCube(window, [&](const Rect& view) {
        return view.Width() < before->view.Width() && view.Height() > view.Width();
    });
    ASSERT_TRUE(after) << "no view after the resize";
    ASSERT_GT(after->view.Height(), after->view.Width()) << "the view did not take the new size";
    ExpectBoundsNear(after->cube, ExpectedCubeBounds(after->view.Width(), after->view.Height()), 2);
}

// On a desktop with a window manager (openbox, started by the test on the test's display, with nothing
// of the user's configuration).
class FelvaroOnADesktopTest : public FelvaroProgramTest {
protected:
    void SetUp() override {
        FelvaroProgramTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_STRNE(FELVARO_OPENBOX, "") << "openbox is not installed (scripts/bootstrap installs it)";
        std::filesystem::path folder = m_folder / "openbox";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(m_windowManager.Start(FELVARO_OPENBOX, {"--sm-disable"},
                                          {{"XDG_CONFIG_HOME", folder.string()}}, folder.string()));
        ASSERT_TRUE(WindowManagerTakesNewWindows(StartTimeout))
            << "openbox does not take windows: " << m_windowManager.ErrorOutput();
    }

    // Floats the toolbar as a person does, by a double click on its gripper, and returns the floating
    // toolbar's window once it is up (0 when it did not come).
    WindowId FloatTheToolbar(WindowId window) {
        std::optional<ViewPicture> picture = WaitForCube(window);
        if (!picture) {
            return 0;
        }
        // The docked toolbar ends on the view's top edge; its gripper is left of the first button, on the
        // buttons' row, which ends 4 pixels above the view and is 22 high.
        if (!ClickAt(picture->view.left + 5, picture->view.top - 15, 2)) {
            return 0;
        }
        std::vector<WindowId> toolbars;
        WaitUntil(
            [&] {
                toolbars = FindWindows(m_program->Id(), "Toolbar");
                return !toolbars.empty();
            },
            StartTimeout);
        return toolbars.size() == 1 ? toolbars.front() : 0;
    }

    // The property of the window as xprop prints it ("_NET_WM_WINDOW_TYPE(ATOM) = ..."); empty when unset.
    static std::string WindowProperty(WindowId window, const char* name) {
        std::string output;
        if (RunTool({"xprop", "-id", std::to_string(window), name}, &output) != 0 ||
            output.find("not found.") != std::string::npos) {
            return {};
        }
        return output;
    }

    ProgramProcess m_windowManager;
    std::unique_ptr<ProgramProcess> m_firstProgram;
};

// The floating toolbar is a tool window titled by its bar, which window managers keep out of the taskbar
// and Alt+Tab; a click on it leaves the keyboard with the main window, so F10 still enters the menus.
TEST_F(FelvaroOnADesktopTest, FloatingToolbarIsAToolWindowThatLeavesTheKeyboardWithTheMainWindow) {
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, StartTimeout));
    WindowId toolbar = FloatTheToolbar(window);
    ASSERT_NE(toolbar, 0u) << "the toolbar did not float; stderr: " << m_program->ErrorOutput();
    EXPECT_EQ(WindowTitle(toolbar), "Toolbar");
    // The types in the order of preference, a normal window's last for window managers that know no other.
    std::string type = WindowProperty(toolbar, "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(type.find(" = _NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << type;
    // Transient for the main window: taskbars, pagers and Alt+Tab list the main window alone.
    std::ostringstream mainWindow;
    mainWindow << "window id # 0x" << std::hex << window;
    std::string transientFor = WindowProperty(toolbar, "WM_TRANSIENT_FOR");
    EXPECT_NE(transientFor.find(mainWindow.str()), std::string::npos) << transientFor;

    // The middle of the bar: Cut or Copy, which are disabled and do nothing.
    Rect bar = WindowGeometry(toolbar);
    ASSERT_TRUE(ClickAt(bar.left + bar.Width() / 2, bar.top + bar.Height() / 2));
    ASSERT_TRUE(TypeKeys("F10"));
    ASSERT_TRUE(TypeKeys("Down"));
    // The File menu's popup: a window of the program's beside the main window and the toolbar.
    EXPECT_TRUE(WaitUntil([&] { return FindWindows(m_program->Id(), ".*").size() > 2; }, 10s))
        << "F10 and Down opened no menu; active window " << ActiveWindow() << ", main " << window
        << ", toolbar " << toolbar;
    EXPECT_EQ(ActiveWindow(), window) << "the toolbar took the keyboard";
}

// Closing the floating toolbar (its close request, which a window manager's close box and Alt+F4 send)
// hides it as View > Toolbar does: the toggle's check goes with it, so the next toggle shows it again.
TEST_F(FelvaroOnADesktopTest, ClosingTheFloatingToolbarHidesItAsTheViewToggleDoes) {
    ProgramProcess& program = Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    WindowId toolbar = FloatTheToolbar(window);
    ASSERT_NE(toolbar, 0u) << "the toolbar did not float; stderr: " << program.ErrorOutput();
    ASSERT_TRUE(RequestClose(toolbar));
    EXPECT_TRUE(WaitUntil([&] { return FindWindows(program.Id(), "Toolbar").empty(); }, 10s))
        << "still shown";
    EXPECT_TRUE(program.IsRunning()) << "closing the toolbar ended the program";
    // View > Toolbar with the keys: one toggle shows the bar again, floating where it was.
    ASSERT_TRUE(PressKeys(window, "alt+v"));
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(program.Id(), ".*").size() > 1; }, 10s));
    ASSERT_TRUE(TypeKeys("t"));
    EXPECT_TRUE(WaitUntil([&] { return !FindWindows(program.Id(), "Toolbar").empty(); }, 10s))
        << "the first toggle after the close did not show the toolbar";
}

// The program opened twice: the window manager places each new window, so the second does not open
// exactly over the first, and gives each the keyboard as it comes up.
TEST_F(FelvaroOnADesktopTest, SecondInstanceIsPlacedByTheWindowManagerAndTakesTheKeyboard) {
    std::vector<WindowId> windows;
    for (const char* instance : {"first", "second"}) {
        SCOPED_TRACE(instance);
        if (m_program != nullptr) {
            m_firstProgram = std::move(m_program);
        }
        Start({});
        WindowId window = WaitForMainWindow("Untitled");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitForCube(window));
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, StartTimeout))
            << "active: " << ActiveWindow();
        windows.push_back(window);
    }
    Rect firstPlace = WindowGeometry(windows[0]);
    Rect secondPlace = WindowGeometry(windows[1]);
    EXPECT_FALSE(firstPlace.left == secondPlace.left && firstPlace.top == secondPlace.top)
        << "the second window opened exactly over the first, at " << firstPlace.left << "," << firstPlace.top;
}

// One object of the program's accessible tree as a screen reader reads it over AT-SPI.
struct AccessibleObject {
    int depth = 0;
    std::string role; // AT-SPI's name of the role: "push button", "menu item", "dialog"
    std::string name;
    std::string description;
    std::string keyBinding; // of the object's first action: a menu item's shortcut
};

// The objects in the order of the tree, each after its parent, from felvaro_accessible_tree's lines.
std::vector<AccessibleObject> ParseAccessibleTree(const std::string& lines) {
    std::vector<AccessibleObject> objects;
    std::istringstream input(lines);
    for (std::string line; std::getline(input, line);) {
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        if (fields.size() == 5) {
            objects.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return objects;
}

// The descendants of objects[parent] with the role, in the tree's order.
std::vector<AccessibleObject> DescendantsWithRole(const std::vector<AccessibleObject>& objects, size_t parent,
                                                  const std::string& role) {
    std::vector<AccessibleObject> found;
    for (size_t index = parent + 1; index < objects.size() && objects[index].depth > objects[parent].depth;
         ++index) {
        if (objects[index].role == role) {
            found.push_back(objects[index]);
        }
    }
    return found;
}

std::optional<size_t> FindObject(const std::vector<AccessibleObject>& objects, const std::string& role,
                                 const std::string& name) {
    for (size_t index = 0; index < objects.size(); ++index) {
        if (objects[index].role == role && objects[index].name == name) {
            return index;
        }
    }
    return std::nullopt;
}

// What a screen reader reads: a D-Bus session bus of the test's own, the AT-SPI bus and registry that its
// launcher brings up for that session, and the program with its accessibility bridge on (as it is when a
// screen reader runs). felvaro_accessible_tree reads the program's tree from the registry.
class FelvaroForAScreenReaderTest : public FelvaroProgramTest {
protected:
    void SetUp() override {
        if (std::string(FELVARO_ACCESSIBLE_TREE).empty()) {
            GTEST_SKIP() << "dbus-daemon, at-spi2-core or libatspi2.0-dev is missing (scripts/bootstrap "
                            "installs them): the accessible tree cannot be read";
        }
        FelvaroProgramTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::string bus = "unix:path=" + (m_folder / "session-bus").string();
        ASSERT_TRUE(m_sessionBus.Start(FELVARO_DBUS_DAEMON, {"--session", "--nofork", "--address=" + bus}, {},
                                       m_folder.string()));
        // The bus answers once its socket is there; the launcher gives up on a session bus it cannot reach.
        ASSERT_TRUE(
            WaitUntil([&] { return std::filesystem::exists(m_folder / "session-bus"); }, StartTimeout))
            << m_sessionBus.ErrorOutput();
        m_environment = {{"DBUS_SESSION_BUS_ADDRESS", bus},
                         {"AT_SPI_BUS_ADDRESS", ""},
                         {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
        ASSERT_TRUE(m_busLauncher.Start(FELVARO_ATSPI_BUS_LAUNCHER, {}, m_environment, m_folder.string()));
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        unsetenv("AT_SPI_BUS_ADDRESS");
        // The registry has to be there before the program starts: the program joins it only as it comes up.
        ASSERT_TRUE(WaitUntil(
            [] {
                return RunTool({FELVARO_ACCESSIBLE_TREE, "--registry"}) == 0;
            },
            StartTimeout))
            << m_busLauncher.ErrorOutput();
    }

    void TearDown() override {
        m_program.reset();
        for (ProgramProcess* process : {&m_busLauncher, &m_sessionBus}) {
            if (process->Id() > 0 && process->IsRunning()) {
                kill(process->Id(), SIGTERM);
                process->WaitForExit(10s);
            }
        }
        FelvaroProgramTest::TearDown();
    }

    // The program's tree once it satisfies the condition; the last tree read when the time ran out first.
    std::vector<AccessibleObject>
    WaitForAccessibleTree(const std::function<bool(const std::vector<AccessibleObject>&)>& condition) {
        std::vector<AccessibleObject> objects;
        WaitUntil(
            [&] {
                std::string lines;
                RunTool({FELVARO_ACCESSIBLE_TREE, std::to_string(m_program->Id())}, &lines);
                objects = ParseAccessibleTree(lines);
                return condition(objects);
            },
            StartTimeout);
        return objects;
    }

    ProgramProcess m_sessionBus;
    ProgramProcess m_busLauncher;
};

// Each toolbar button is named by its command, as its tooltip is, and described by the command's prompt.
TEST_F(FelvaroForAScreenReaderTest, ToolbarButtonsAreReadByTheirCommandsAndPrompts) {
    struct ButtonCase {
        const char* name;
        const char* description;
    };
    // Print's command has no string, neither tooltip nor prompt: its button is there and not checked.
    const ButtonCase buttons[] = {
        {"New", "Create a new document"},
        {"Open", "Open an existing document"},
        {"Save", "Save the active document"},
        {"Cut", "Cut the selection and put it on the Clipboard"},
        {"Copy", "Copy the selection and put it on the Clipboard"},
        {"Paste", "Insert Clipboard contents"},
        {nullptr, nullptr},
        {"About", "Display program information, version number and copyright"},
    };
    Start({});
    ASSERT_NE(WaitForMainWindow("Untitled"), 0u);
    std::vector<AccessibleObject> tree =
        WaitForAccessibleTree([](const std::vector<AccessibleObject>& objects) {
            std::optional<size_t> bar = FindObject(objects, "tool bar", "Toolbar");
            return bar && DescendantsWithRole(objects, *bar, "push button").size() == 8 &&
                   DescendantsWithRole(objects, *bar, "push button").back().name == "About";
        });
    std::optional<size_t> bar = FindObject(tree, "tool bar", "Toolbar");
    ASSERT_TRUE(bar) << "no tool bar named Toolbar; stderr: " << m_program->ErrorOutput();
    std::vector<AccessibleObject> read = DescendantsWithRole(tree, *bar, "push button");
    ASSERT_EQ(read.size(), std::size(buttons));
    for (size_t index = 0; index < read.size(); ++index) {
        if (buttons[index].name == nullptr) {
            continue;
        }
        SCOPED_TRACE(buttons[index].name);
        EXPECT_EQ(read[index].name, buttons[index].name);
        EXPECT_EQ(read[index].description, buttons[index].description);
    }
}

// A menu item is read by its name alone; its shortcut is read as the item's key binding.
TEST_F(FelvaroForAScreenReaderTest, MenuItemsAreReadByTheirNamesWithTheirShortcutsApart) {
    struct ItemCase {
        const char* name;
        const char* shortcut; // nullptr: the item has none of its own (the toolkit offers its mnemonic)
    };
    const ItemCase items[] = {
        {"New", "Ctrl+N"},
        {"Open...", "Ctrl+O"},
        {"Save", "Ctrl+S"},
        {"Save As...", nullptr},
        {"Recent File", ""},
        {"Exit", nullptr},
        {"Undo", "Ctrl+Z"},
        {"Cut", "Ctrl+X"},
        {"Copy", "Ctrl+C"},
        {"Paste", "Ctrl+V"},
        {"Toolbar", nullptr},
        {"Status Bar", nullptr},
        {"About Felvaro...", nullptr},
    };
    Start({});
    ASSERT_NE(WaitForMainWindow("Untitled"), 0u);
    auto menuItems = [](const std::vector<AccessibleObject>& objects) {
        std::vector<AccessibleObject> found;
        for (size_t index = 0; index < objects.size(); ++index) {
            if (objects[index].role == "popup menu") {
                std::vector<AccessibleObject> inMenu = DescendantsWithRole(objects, index, "menu item");
                found.insert(found.end(), inMenu.begin(), inMenu.end());
            }
        }
        return found;
    };
    std::vector<AccessibleObject> read =
        menuItems(WaitForAccessibleTree([&](const std::vector<AccessibleObject>& objects) {
            return menuItems(objects).size() >= std::size(items);
        }));
    ASSERT_EQ(read.size(), std::size(items)) << "stderr: " << m_program->ErrorOutput();
    for (size_t index = 0; index < read.size(); ++index) {
        SCOPED_TRACE(items[index].name);
        EXPECT_EQ(read[index].name, items[index].name);
        if (items[index].shortcut != nullptr) {
            EXPECT_EQ(read[index].keyBinding, items[index].shortcut);
        }
    }
}

// The About box is read as a dialog, named by its title.
TEST_F(FelvaroForAScreenReaderTest, AboutBoxIsReadAsADialogWithItsTitle) {
    Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(PressKeys(window, "alt+h"));
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(m_program->Id(), ".*").size() > 1; }, 10s));
    ASSERT_TRUE(TypeKeys("a"));
    ASSERT_TRUE(
        WaitUntil([&] { return !FindWindows(m_program->Id(), "About Felvaro").empty(); }, StartTimeout));
    std::vector<AccessibleObject> tree =
        WaitForAccessibleTree([](const std::vector<AccessibleObject>& objects) {
            return FindObject(objects, "dialog", "About Felvaro").has_value();
        });
    std::vector<std::string> windows;
    for (const AccessibleObject& object : tree) {
        if (object.depth == 1) {
            windows.push_back(object.role + " '" + object.name + "'");
        }
    }
    EXPECT_TRUE(FindObject(tree, "dialog", "About Felvaro"))
        << "the program's windows read as: " << ::testing::PrintToString(windows);
}

// Whatever way the desktop asks the program to end (the window's own keys and close box, the signals a
// session, a terminal or `kill` sends), it closes as File > Exit does.
TEST_F(FelvaroProgramTest, EachWayOfAskingToEndClosesWithStatusZero) {
    struct CloseCase {
        const char* name;
        bool (*close)(WindowId window, int processId);
    };
    const CloseCase cases[] = {
        {"Alt+F4", [](WindowId window, int) { return PressKeys(window, "alt+F4"); }},
        {"close box", [](WindowId window, int) { return RequestClose(window); }},
        {"SIGTERM", [](WindowId, int processId) { return kill(processId, SIGTERM) == 0; }},
        {"SIGINT", [](WindowId, int processId) { return kill(processId, SIGINT) == 0; }},
        {"SIGHUP", [](WindowId, int processId) { return kill(processId, SIGHUP) == 0; }},
    };
    for (const CloseCase& closeCase : cases) {
        SCOPED_TRACE(closeCase.name);
        ProgramProcess& program = Start({});
        WindowId window = WaitForMainWindow("Untitled");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitForCube(window));
        ASSERT_TRUE(closeCase.close(window, program.Id()));
        std::optional<int> status = program.WaitForExit(10s);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 0) << program.ErrorOutput();
    }
}

// A request to end while a prompt is up closes the prompt first; the code that opened it carries on over
// windows that still exist. With the main window up the program then closes as File > Exit does; at
// start-up, with nothing of its own shown yet, it ends by the signal, as the signal's default would.
TEST_F(FelvaroProgramTest, RequestToEndWhileAPromptIsUpClosesThePromptThenEnds) {
    const std::string missing = (m_folder / "gone.fvr").string();
    // The recent-file list names a file that is gone: choosing it shows "Cannot open".
    std::filesystem::create_directories(m_folder / "config/Local AppWizard-Generated Applications");
    auto writeRecentList = [&] {
        std::ofstream(m_folder / "config/Local AppWizard-Generated Applications/Felvaro.ini")
            << "[Recent File List]\nFile1=" << missing << "\n";
    };
    // Opens the menu with its key, waits for its popup, then chooses the item with its key.
    auto chooseFromMenu = [this](WindowId window, const char* menuKey, const char* itemKey) {
        // The popup is a second window of the program's beside the main window.
        return PressKeys(window, menuKey) &&
               WaitUntil([&] { return FindWindows(m_program->Id(), ".*").size() > 1; }, 10s) &&
               TypeKeys(itemKey);
    };
    struct PromptCase {
        const char* name;
        bool atStart;
        const char* promptTitle; // a pattern
        const char* menuKey;
        const char* itemKey;
        int signal;
        int status;
    };
    const PromptCase cases[] = {
        {"Cannot open at start, SIGTERM", true, "Felvaro", nullptr, nullptr, SIGTERM, 128 + SIGTERM},
        {"Cannot open at start, SIGHUP", true, "Felvaro", nullptr, nullptr, SIGHUP, 128 + SIGHUP},
        {"Cannot open a recent file, SIGTERM", false, "Felvaro", "alt+f", "1", SIGTERM, 0},
        {"Cannot open a recent file, SIGINT", false, "Felvaro", "alt+f", "1", SIGINT, 0},
        {"Cannot open a recent file, SIGHUP", false, "Felvaro", "alt+f", "1", SIGHUP, 0},
        {"Open dialog, SIGTERM", false, "Open", "ctrl+o", nullptr, SIGTERM, 0},
        {"About box, SIGTERM", false, "About Felvaro", "alt+h", "a", SIGTERM, 0},
    };
    for (const PromptCase& prompt : cases) {
        SCOPED_TRACE(prompt.name);
        writeRecentList();
        ProgramProcess& program =
            Start(prompt.atStart ? std::vector<std::string>{missing} : std::vector<std::string>{});
        if (!prompt.atStart) {
            WindowId window = WaitForMainWindow("Untitled");
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(WaitForCube(window));
            ASSERT_TRUE(prompt.itemKey != nullptr ? chooseFromMenu(window, prompt.menuKey, prompt.itemKey)
                                                  : PressKeys(window, prompt.menuKey));
        }
        ASSERT_TRUE(
            WaitUntil([&] { return !FindWindows(program.Id(), prompt.promptTitle).empty(); }, StartTimeout))
            << "no prompt; stderr: " << program.ErrorOutput();
        ASSERT_EQ(kill(program.Id(), prompt.signal), 0);
        // nullopt: still running after one request to end.
        EXPECT_EQ(program.WaitForExit(10s), prompt.status) << program.ErrorOutput();
        // Nothing of the program's own went wrong on the way out (the sanitizers' reports included).
        EXPECT_EQ(program.ErrorOutput().find("ERROR"), std::string::npos) << program.ErrorOutput();
        m_program.reset();
    }
}

TEST_F(FelvaroProgramTest, LosingTheDisplayEndsWithStatusOneAndOneLine) {
    ProgramProcess& program = Start({});
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForCube(window));
    m_display.Stop();
    std::optional<int> status = program.WaitForExit(10s);
    ASSERT_TRUE(status) << "still running without its display";
    EXPECT_EQ(*status, 1);
    std::string error = program.ErrorOutput();
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// The file named is the program's, even when its name looks like a switch of the toolkit underneath.
TEST_F(FelvaroProgramTest, FileNamedOnTheCommandLineOpens) {
    struct FileCase {
        const char* fileName;
        std::vector<std::string> arguments;
        const char* title; // a pattern
    };
    const FileCase cases[] = {
        {"drawing.fvr", {"drawing.fvr"}, "drawing\\.fvr"},
        {"-reverse", {"--", "-reverse"}, "-reverse"},
    };
    for (const FileCase& fileCase : cases) {
        SCOPED_TRACE(fileCase.fileName);
        std::ofstream(m_folder / fileCase.fileName) << "anything readable\n";
        ProgramProcess& program = Start(fileCase.arguments);
        WindowId window = WaitForMainWindow(fileCase.title);
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(WaitForCube(window));
        ASSERT_TRUE(RequestClose(window));
        EXPECT_EQ(program.WaitForExit(10s), 0);
    }
}

TEST_F(FelvaroProgramTest, MissingFileShowsTheMessageAndExitsNonZero) {
    std::filesystem::path missing = m_folder / "missing.fvr";
    ProgramProcess& program = Start({missing.string()});
    // The framework's message box, captioned with the program's name, and no main window behind it.
    std::vector<WindowId> boxes;
    WaitUntil(
        [&] {
            boxes = FindWindows(program.Id(), "Felvaro");
            return !boxes.empty() || !program.IsRunning();
        },
        StartTimeout);
    ASSERT_EQ(boxes.size(), 1u) << "stderr: " << program.ErrorOutput();
    EXPECT_TRUE(FindWindows(program.Id(), ".* - Felvaro").empty());
    // The box carries the program's icon for the desktop (its 32 by 32 picture among others), as xprop
    // reads it off the window, not the toolkit's generic one.
    std::string icon;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return RunTool({"xprop", "-id", std::to_string(boxes.front()), "_NET_WM_ICON"}, &icon) == 0 &&
                   icon.find("Icon (32 x 32)") != std::string::npos;
        },
        10s))
        << icon;
    ASSERT_TRUE(PressKeys(boxes.front(), "Return"));
    std::optional<int> status = program.WaitForExit(10s);
    ASSERT_TRUE(status) << "still running after the message was answered";
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(FindWindows(program.Id(), ".*").empty());
}

// A standard stream that is closed, full or read by nobody costs the program at most a message: it never
// blocks on it, is never killed by it, and says when --help or --version could not be written.
TEST_F(FelvaroProgramTest, StandardStreamsThatCannotBeWrittenNeitherHangNorKill) {
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]); // nobody reads
    struct StreamCase {
        const char* name;
        std::vector<std::string> arguments;
        int outputTarget;
        int errorTarget;
        int status;
        const char* errorOutput; // the whole of standard error, when it goes to its file
    };
    const StreamCase cases[] = {
        {"help onto a full device",
         {"--help"},
         full,
         StreamTarget::File,
         1,
         "felvaro: write error: No space left on device\n"},
        {"version onto a full device",
         {"--version"},
         full,
         StreamTarget::File,
         1,
         "felvaro: write error: No space left on device\n"},
        {"help onto a closed output", {"--help"}, StreamTarget::Closed, StreamTarget::File, 0, ""},
        {"a diagnostic into a pipe nobody reads", {"--frobnicate"}, StreamTarget::File, pipeEnds[1], 2, ""},
        {"a diagnostic with no standard error",
         {"--frobnicate"},
         StreamTarget::File,
         StreamTarget::Closed,
         2,
         ""},
    };
    for (const StreamCase& stream : cases) {
        SCOPED_TRACE(stream.name);
        ProgramProcess program;
        ASSERT_TRUE(program.Start(ProgramPath, stream.arguments, {{"DISPLAY", ""}}, m_folder.string(),
                                  stream.outputTarget, stream.errorTarget));
        EXPECT_EQ(program.WaitForExit(10s), stream.status);
        if (stream.errorTarget == StreamTarget::File) {
            EXPECT_EQ(program.ErrorOutput(), stream.errorOutput);
        }
    }
    close(full);
    close(pipeEnds[1]);
}

// Started without a standard error, the program's diagnostics (here: settings that cannot be saved) go
// nowhere; the display's connection, opened next, never receives them.
TEST_F(FelvaroProgramTest, StartedWithoutStandardErrorItRunsAndEnds) {
    std::ofstream(m_folder / "not-a-folder") << "a file where the settings folder should be\n";
    std::ofstream(m_folder / "drawing.fvr") << "anything readable\n";
    m_program = std::make_unique<ProgramProcess>();
    ASSERT_TRUE(m_program->Start(ProgramPath, {"drawing.fvr"},
                                 {{"XDG_CONFIG_HOME", (m_folder / "not-a-folder" / "config").string()},
                                  {"XDG_RUNTIME_DIR", (m_folder / "runtime").string()},
                                  {"QT_QPA_PLATFORM", "xcb"}},
                                 m_folder.string(), StreamTarget::File, StreamTarget::Closed));
    WindowId window = WaitForMainWindow("drawing\\.fvr");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitForCube(window));
    ASSERT_TRUE(RequestClose(window));
    EXPECT_EQ(m_program->WaitForExit(10s), 0);
}

// Resource limits below what the toolkit needs end the start with one line naming the limit, where the
// toolkit would crash or hang.
TEST_F(FelvaroProgramTest, ResourceLimitsTooLowEndTheStartWithOneLine) {
    struct LimitCase {
        const char* name;
        const char* ulimit;
        const char* named; // in the line
    };
    std::vector<LimitCase> cases = {
        {"open files", "ulimit -n 12", "(ulimit -n)"},
        {"stack", "ulimit -s 80", "(ulimit -s)"},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than this for itself.
    cases.push_back({"address space", "ulimit -v 150000", "(ulimit -v)"});
#endif
    for (const LimitCase& limit : cases) {
        SCOPED_TRACE(limit.name);
        ProgramProcess program;
        ASSERT_TRUE(program.Start("/bin/sh",
                                  {"-c", std::string(limit.ulimit) + " && exec \"$0\"", ProgramPath},
                                  {{"XDG_CONFIG_HOME", (m_folder / "config").string()},
                                   {"XDG_RUNTIME_DIR", (m_folder / "runtime").string()},
                                   {"QT_QPA_PLATFORM", "xcb"}},
                                  m_folder.string()));
        std::optional<int> status = program.WaitForExit(10s);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 1);
        std::string error = program.ErrorOutput();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.rfind("felvaro: the limit on ", 0), 0u) << error;
        EXPECT_NE(error.find(limit.named), std::string::npos) << error;
    }
}

// A soft limit below the need is raised where the hard limit allows it: the program starts as usual.
TEST_F(FelvaroProgramTest, ASoftLimitBelowTheNeedIsRaised) {
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 64) {
        GTEST_SKIP() << "the hard limit on open files here is below what the program needs";
    }
    m_program = std::make_unique<ProgramProcess>();
    ASSERT_TRUE(m_program->Start("/bin/sh", {"-c", "ulimit -Sn 12 && exec \"$0\"", ProgramPath},
                                 {{"XDG_CONFIG_HOME", (m_folder / "config").string()},
                                  {"XDG_RUNTIME_DIR", (m_folder / "runtime").string()},
                                  {"QT_QPA_PLATFORM", "xcb"}},
                                 m_folder.string()));
    WindowId window = WaitForMainWindow("Untitled");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitForCube(window));
    ASSERT_TRUE(RequestClose(window));
    EXPECT_EQ(m_program->WaitForExit(10s), 0);
    EXPECT_EQ(m_program->ErrorOutput().find("felvaro: the limit"), std::string::npos)
        << m_program->ErrorOutput();
}

TEST_F(FelvaroProgramTest, APseudoColourDisplayIsRefusedWithOneLine) {
    VirtualDisplay eightBit;
    std::string why;
    ASSERT_TRUE(eightBit.Start(&why, 8)) << why;
    ProgramProcess& program = Start({});
    std::optional<int> status = program.WaitForExit(StartTimeout);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(program.ErrorOutput(),
              "felvaro: the display has 8-bit colour, and the program needs at least 15-bit colour\n");
}

TEST_F(FelvaroProgramTest, APlatformThatIsNotInstalledIsNamedInTheAdvice) {
    ProgramProcess program;
    ASSERT_TRUE(program.Start(ProgramPath, {}, {{"QT_QPA_PLATFORM", "nonesuch"}}, m_folder.string()));
    EXPECT_EQ(program.WaitForExit(StartTimeout), 1);
    std::string error = program.ErrorOutput();
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("QT_QPA_PLATFORM is set to 'nonesuch'"), std::string::npos) << error;
    EXPECT_EQ(error.find("xvfb-run"), std::string::npos) << "a virtual display would not help: " << error;
}

// What the program answers without opening any window: no display is given at all.
TEST_F(FelvaroProgramTest, AnswersWithoutAWindowWhenNoneIsNeededOrPossible) {
    struct CommandCase {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* output;      // expected at the start of standard output
        const char* errorOutput; // expected somewhere in standard error
    };
    const CommandCase cases[] = {
        {"help", {"--help"}, 0, "Usage: felvaro [OPTION]... [FILE]\n", ""},
        {"short help", {"-h"}, 0, "Usage: felvaro [OPTION]... [FILE]\n", ""},
        {"version", {"--version"}, 0, "felvaro 1.0.0.1\n", ""},
        {"no display", {}, 1, "", "xvfb-run -a"},
        {"unknown option", {"--frobnicate"}, 2, "", "unrecognized option '--frobnicate'"},
        {"two files", {"a.fvr", "b.fvr"}, 2, "", "extra operand 'b.fvr'"},
        {"unknown device", {"--device=gpu"}, 2, "", "unknown device 'gpu' (hal or ref)"},
        {"frames", {"--render-frames=2", "--frame-size=32x24", "--output=frames", "--seed=3"}, 0, "", ""},
        {"bad frame size",
         {"--render-frames=1", "--frame-size=0x24", "--output=frames"},
         2,
         "",
         "--frame-size=0x24: the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels"},
        {"frames without a folder", {"--render-frames=1"}, 2, "", "needs --output=DIR"},
        {"frame size without frames", {"--frame-size=64x48"}, 2, "", "go with --render-frames=N\nTry"},
        {"bad seed", {"--seed=x"}, 2, "", "--seed=x: the seed must be a whole number"},
    };
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.name);
        ProgramProcess program;
        ASSERT_TRUE(
            program.Start(ProgramPath, command.arguments,
                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_CONFIG_HOME", m_folder.string()}},
                          m_folder.string()));
        EXPECT_EQ(program.WaitForExit(10s), command.status);
        EXPECT_EQ(program.Output().rfind(command.output, 0), 0u) << program.Output();
        EXPECT_NE(program.ErrorOutput().find(command.errorOutput), std::string::npos)
            << program.ErrorOutput();
        if (command.status == 1) {
            // One clear line, not a crash report.
            std::string error = program.ErrorOutput();
            EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        }
    }
    // The frames were drawn without any display, two files and nothing else.
    std::vector<std::string> frames;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "frames")) {
        frames.push_back(entry.path().filename().string());
    }
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"frame-0001.png", "frame-0002.png"}));
}

// --help lists every option the program takes: the framework's (the device, the frames, the seed of the
// light's colours) and its own, and says where FELVARO_DEVICE still counts.
TEST_F(FelvaroProgramTest, HelpListsEveryOptionItTakes) {
    ProgramProcess program;
    ASSERT_TRUE(program.Start(ProgramPath, {"--help"}, {{"DISPLAY", ""}}, m_folder.string()));
    EXPECT_EQ(program.WaitForExit(10s), 0);
    const std::string help = program.Output();
    for (const char* option : {"--device=hal", "--device=ref", "--render-frames=N", "--frame-size=WxH",
                               "--output=DIR", "--seed=S", "--help", "--version",
                               "the device FELVARO_DEVICE names, hal or ref, when it is\n"
                               "                    set"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option << " missing from:\n" << help;
    }
}

} // namespace
} // namespace felvaro::e2e
