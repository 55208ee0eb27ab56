// Runs the octahedron program on the in-memory host and checks what a person would see and what the
// program must give back: the lit and textured faces in the first frame, the turning, the Pause key, the
// frame-rate pane, a resize, a change of display mode (which loses the device) and, at the end, every
// reference released. Prints one line a check and ends with status 1 when any failed. Needs no display.
//
//   octahedron_check [REPORT] [-- PROGRAM-ARGUMENT...]
//
// REPORT, the check's own argument, is a file that gets the same lines. The arguments after "--" are
// the program's (--device=ref, say): only those reach the framework, so the check's own are never
// taken for a document to open.
#include "OctahedronApp.h"
#include "OctahedronFrame.h"
#include "OctahedronResources.h"
#include "OctahedronView.h"
#include "resource.h"

#include "d3d/Direct3DDeviceChoice.h"
#include "win32/headless/HeadlessHost.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The view with the fields a check reads opened, and its restores counted.
class CCheckedView : public COctahedronView {
    DECLARE_DYNCREATE(CCheckedView)

public:
    using COctahedronView::m_fHeight;
    using COctahedronView::m_hrDevice;
    using COctahedronView::m_pD3D;
    using COctahedronView::m_pDevice;
    using COctahedronView::m_pTexture;
    using COctahedronView::m_pVB;

    HRESULT RestoreDeviceObjects() override {
        ++m_nRestores;
        return COctahedronView::RestoreDeviceObjects();
    }
    int m_nRestores = 0;
};

IMPLEMENT_DYNCREATE(CCheckedView, COctahedronView)

int s_failures = 0;
FILE* s_report = nullptr;

// One line on the standard output and in the report, when there is one.
void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    if (s_report != nullptr) {
        std::fprintf(s_report, "%s\n", line.c_str());
    }
}

void Check(bool passed, const std::string& what) {
    Report(std::string(passed ? "ok" : "FAILED") + ": " + what);
    if (!passed) {
        ++s_failures;
    }
}

struct Rgb {
    int r, g, b;
};

Rgb RgbOf(DWORD pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

std::string Text(Rgb colour) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", colour.r, colour.g, colour.b);
    return text;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The faces that look at the camera when the octahedron stands at a quarter turn (every 1000 ms): their
// normals are (sx, sy, -1) / sqrt(3) for the signs of the quarter of the picture (right and up). The
// light travels along (-1, -2, 3) / sqrt(14), so a face takes (sx + 2 sy + 3) / sqrt(42) of it, plus the
// ambient 0.2 (0x33 / 255), times the material (1.0, 0.6, 0.2), clamped at 1:
//   right up   (6 / 6.4807 = 0.9258 + 0.2 = 1.1258): 255, 172.2, 57.4
//   left up    (4 / 6.4807 = 0.6172 + 0.2 = 0.8172): 208.4, 125.0, 41.7
//   right down (2 / 6.4807 = 0.3086 + 0.2 = 0.5086): 129.7, 77.8, 25.9
//   left down  (0 + 0.2):                              51.0, 30.6, 10.2
// Near the middle of the picture the texture is white, so these are the faces' colours there. Towards the
// tips (v above 0.5) it is the band colour (0x40, 0xA0, 0xFF), which multiplies the lit colour:
//   right up   255 * 0.251, 172.2 * 0.6275, 57.4 * 1.0:  64.0, 108.0, 57.4
//   left up    208.4, 125.0, 41.7 likewise:              52.3,  78.4, 41.7
//   right down 129.7, 77.8, 25.9 likewise:               32.6,  48.8, 25.9
//   left down  51.0, 30.6, 10.2 likewise:                12.8,  19.2, 10.2
// Two steps of tolerance cover the devices' rounding of colours to bytes.
struct FaceSample {
    const char* name;
    int sx, sy;
    Rgb colour;
    Rgb tip; // textured with the band colour
};
const FaceSample s_Faces[] = {
    {"right up", 1, 1, {255, 172, 57}, {64, 108, 57}},
    {"left up", -1, 1, {208, 125, 42}, {52, 78, 42}},
    {"right down", 1, -1, {130, 78, 26}, {33, 49, 26}},
    {"left down", -1, -1, {51, 31, 10}, {13, 19, 10}},
};

// A point of a front face towards its tip: 0.8 of the vertex on the vertical axis and 0.1 of each other
// one, (0.1, 0.8, -0.1) for the right up face, at texture coordinate v = 0.8, well inside the band. The
// camera 5 in front, with a vertical field of pi / 4, puts a point (x, y, z) at x / (z + 5) / tan(pi / 8)
// half heights right of the centre, and y likewise up: 0.0246 and 0.1971 of the height.
constexpr double TipRightOfHeight = 0.1 / 4.9 / 0.41421356 / 2.0;
constexpr double TipUpOfHeight = 0.8 / 4.9 / 0.41421356 / 2.0;
constexpr int ColourTolerance = 2;
constexpr Rgb ClearColour = {0x20, 0x20, 0x40};

class OctahedronCheck {
public:
    OctahedronCheck(HeadlessHost& host, COctahedronApp& app) : m_host(host), m_app(app) {}

    CFrameWnd* Frame() const { return static_cast<CFrameWnd*>(m_app.m_pMainWnd); }
    CCheckedView* View() const { return static_cast<CCheckedView*>(Frame()->GetActiveView()); }
    HWND ViewWindow() const { return View()->m_hWnd; }

    // The pixel of the last frame presented into the view at (x, y) from the picture's centre, y up.
    bool PixelFromCentre(int x, int y, Rgb* colour) const {
        const HeadlessHost::Frame* frame = m_host.PresentedFrame(ViewWindow());
        if (frame == nullptr) {
            return false;
        }
        const int column = static_cast<int>(frame->widthPx) / 2 + x;
        const int row = static_cast<int>(frame->heightPx) / 2 - y;
        *colour = RgbOf(frame->pixels[static_cast<size_t>(row) * frame->widthPx + column]);
        return true;
    }

    // The frame is the view's client size, shows the clear colour in its corner and each front face in
    // its lit colour. The samples lie well inside the faces: the octahedron's outline reaches
    // 1 / (5 tan(pi / 8)) = 0.48 of the half height from the centre, a sample 0.12 of it.
    void CheckQuarterTurnFrame(const std::string& when) {
        RECT client{};
        ::GetClientRect(ViewWindow(), &client);
        const HeadlessHost::Frame* frame = m_host.PresentedFrame(ViewWindow());
        Check(frame != nullptr && frame->widthPx == static_cast<UINT>(client.right) &&
                  frame->heightPx == static_cast<UINT>(client.bottom),
              when + ": a frame of the view's client size is presented");
        if (frame == nullptr) {
            return;
        }
        const Rgb corner = RgbOf(frame->pixels[0]);
        Check(Near(corner, ClearColour, 0),
              when + ": the corner shows the clear colour, got " + Text(corner));
        const int offset = static_cast<int>(0.06 * client.bottom);
        for (const FaceSample& face : s_Faces) {
            Rgb colour{};
            PixelFromCentre(face.sx * offset, face.sy * offset, &colour);
            Check(Near(colour, face.colour, ColourTolerance),
                  when + ": the " + face.name + " face is " + Text(face.colour) + ", got " + Text(colour));
            PixelFromCentre(face.sx * static_cast<int>(TipRightOfHeight * client.bottom + 0.5),
                            face.sy * static_cast<int>(TipUpOfHeight * client.bottom + 0.5), &colour);
            Check(Near(colour, face.tip, ColourTolerance), when + ": towards its tip the " + face.name +
                                                               " face is textured " + Text(face.tip) +
                                                               ", got " + Text(colour));
        }
    }

    // Runs the clock on to where the octahedron stands at a quarter turn again: every second from its
    // start, later by the time it was paused.
    void RunToQuarterTurn() { m_host.RunFor(1000 - (m_host.Now() - m_pausedMs) % 1000); }
    void Paused(DWORD milliseconds) { m_pausedMs += milliseconds; }

    std::string FrameRateText() const {
        m_app.OnIdle(0); // the idle update gives the panes their texts
        auto* frame = static_cast<COctahedronFrame*>(Frame());
        CStatusBar& statusBar = frame->StatusBar();
        return std::string(statusBar.GetPaneText(statusBar.CommandToIndex(ID_INDICATOR_FRAMERATE)));
    }

private:
    HeadlessHost& m_host;
    COctahedronApp& m_app;
    DWORD m_pausedMs = 0;
};

// The frame shows the program's own icon: its upper right quarter is the lit face's orange, its corners
// are transparent.
void CheckIcon(OctahedronCheck& check) {
    auto icon = reinterpret_cast<HICON>(::GetClassLongPtr(check.Frame()->m_hWnd, GCLP_HICON));
    ICONINFO info{};
    BITMAP bitmap{};
    if (icon == nullptr || !::GetIconInfo(icon, &info) ||
        ::GetObject(info.hbmColor, sizeof bitmap, &bitmap) != sizeof bitmap) {
        Check(false, "the frame has an icon");
        return;
    }
    const auto* pixels = static_cast<const DWORD*>(bitmap.bmBits);
    const LONG side = bitmap.bmWidth;
    const DWORD upperRight = pixels[side / 4 * side + side * 5 / 8];
    const DWORD corner = pixels[0];
    ::DeleteObject(info.hbmColor);
    Check(upperRight >> 24 == 0xFF && Near(RgbOf(upperRight), s_Faces[0].colour, 0) && corner >> 24 == 0,
          "the frame's icon is the program's octahedron");
}

void CheckTurning(HeadlessHost& host, OctahedronCheck& check) {
    check.CheckQuarterTurnFrame("first frame");

    // An eighth of a turn later the faces have moved: the lower left shows a face in the light.
    host.RunFor(500);
    Rgb lowerLeft{};
    const int offset = static_cast<int>(0.06 * check.View()->m_fHeight);
    check.PixelFromCentre(-offset, -offset, &lowerLeft);
    Check(!Near(lowerLeft, s_Faces[3].colour, 40),
          "after 500 ms it has turned: lower left " + Text(lowerLeft));
    check.RunToQuarterTurn();
    check.CheckQuarterTurnFrame("after 1 s");

    // The second from 1 s to 2 s draws one frame at each 40 ms tick.
    host.RunFor(1000);
    const std::string rate = check.FrameRateText();
    Check(rate == "25 frames a second, 0 ms each", "the frame-rate pane shows '" + rate + "'");

    // Space pauses: no frame is drawn until it is pressed again, and the turn goes on from where it
    // stopped, so a second after the restart it stands at a quarter turn again.
    const int presents = host.PresentCount(check.ViewWindow());
    host.PressKey(VK_SPACE);
    host.Pump();
    host.RunFor(300);
    check.Paused(300);
    Check(check.View()->IsPaused() && host.PresentCount(check.ViewWindow()) == presents,
          "Space pauses the turning");
    host.PressKey(VK_SPACE);
    host.Pump();
    check.RunToQuarterTurn();
    Check(!check.View()->IsPaused(), "Space again restarts it");
    check.CheckQuarterTurnFrame("a second after the restart");
}

void CheckResizeAndDeviceLoss(HeadlessHost& host, OctahedronCheck& check) {
    const int restores = check.View()->m_nRestores;
    host.SetClientSize(check.Frame()->m_hWnd, 400, 300);
    host.Pump();
    check.RunToQuarterTurn();
    Check(check.View()->m_nRestores == restores + 1, "a resize resets the device and restores the scene");
    check.CheckQuarterTurnFrame("after a resize to 400 by 300");

    // A new display mode loses the device; the next paint resets it and the scene is restored.
    host.SetDisplayMode(0, DISPLAYMODEINFO{1024, 768, 60, 32});
    check.RunToQuarterTurn();
    Check(check.View()->m_hrDevice == S_OK && check.View()->m_nRestores == restores + 2,
          "a change of display mode loses the device, and it is reset and restored");
    check.CheckQuarterTurnFrame("after a change of display mode");
}

// Holds one more reference to each of the view's objects while the program closes: once it has closed,
// dropping them must destroy each. A buffer and a texture hold their device and a device its Direct3D
// object, so they go in that order.
void CheckClosing(HeadlessHost& host, COctahedronApp& app, OctahedronCheck& check) {
    CCheckedView* view = check.View();
    IDirect3DDevice8* device = view->m_pDevice;
    IDirect3DVertexBuffer8* buffer = view->m_pVB;
    IDirect3DTexture8* texture = view->m_pTexture;
    IDirect3D8* direct3D = view->m_pD3D;
    if (device == nullptr || buffer == nullptr || texture == nullptr || direct3D == nullptr) {
        Check(false, "the view holds its device, its buffer, its texture and the Direct3D object");
        return;
    }
    device->AddRef();
    buffer->AddRef();
    texture->AddRef();
    direct3D->AddRef();
    check.Frame()->PostMessage(WM_CLOSE);
    const int exitCode = app.Run();
    Check(exitCode == 0 && app.m_pMainWnd == nullptr, "closing the window ends the program");
    const ULONG bufferCount = buffer->Release();
    const ULONG textureCount = texture->Release();
    const ULONG deviceCount = device->Release();
    const ULONG direct3DCount = direct3D->Release();
    Check(deviceCount == 0 && bufferCount == 0 && textureCount == 0 && direct3DCount == 0,
          "closing released every reference: device " + std::to_string(deviceCount) + ", buffer " +
              std::to_string(bufferCount) + ", texture " + std::to_string(textureCount) + ", Direct3D " +
              std::to_string(direct3DCount) + " left");
    Check(host.Failures().empty(), "the program never waited for something nobody would do");
}

// The check's own arguments and the program's, split at "--".
struct CheckArguments {
    const char* reportPath = nullptr;
    std::vector<char*> programArgv; // the program's name first, as AfxWinInit wants it
    bool valid = true;
};

CheckArguments SplitArguments(int argc, char* argv[]) {
    CheckArguments arguments;
    arguments.programArgv.push_back(argv[0]);
    int index = 1;
    for (; index < argc && std::strcmp(argv[index], "--") != 0; ++index) {
        if (argv[index][0] == '-' || arguments.reportPath != nullptr) {
            arguments.valid = false;
        }
        arguments.reportPath = argv[index];
    }
    for (++index; index < argc; ++index) {
        arguments.programArgv.push_back(argv[index]);
    }
    return arguments;
}

// The device choice the program's arguments ask for: the last --device= counts.
DeviceChoice ExpectedDeviceChoice(const std::vector<char*>& programArgv) {
    DeviceChoice expected = DeviceChoice::Automatic;
    for (const char* argument : programArgv) {
        if (std::strncmp(argument, "--device=", 9) == 0) {
            ParseDeviceChoice(argument + 9, &expected);
        }
    }
    return expected;
}

int RunChecks(std::vector<char*>& programArgv) {
    HeadlessHost host;
    host.Install();
    if (!RegisterOctahedronResources()) {
        std::printf("FAILED: the resources could not be registered\n");
        return 1;
    }
    {
        COctahedronApp app(RUNTIME_CLASS(CCheckedView));
        // The framework sees the program's arguments only.
        AfxWinInit(static_cast<int>(programArgv.size()), programArgv.data());
        // The host's pump stands in for the message loop: the frame's accelerators first, as Run does.
        host.SetPumpFilter([&app](MSG* pMsg) { return app.PreTranslateMessage(pMsg); });
        const BOOL started = app.InitApplication() && app.InitInstance();
        host.Pump();
        OctahedronCheck check(host, app);
        Check(started && check.Frame() != nullptr && check.View() != nullptr, "the program starts");
        // Where no hardware device can be had, the view has reported that and opened the software one.
        std::printf("opened with: %s", g_szError[0] != '\0' ? g_szError : "no error\n");
        g_szError[0] = '\0';
        // Only the program's arguments reached the framework: no document was opened, and the device
        // named (which the software device always satisfies) is the one in force.
        CDocument* document = check.Frame() != nullptr ? check.Frame()->GetActiveDocument() : nullptr;
        Check(document != nullptr && document->GetPathName().IsEmpty(),
              "the program starts with a new document");
        const DeviceChoice expected = ExpectedDeviceChoice(programArgv);
        Check(Direct3DGetDeviceChoice() == expected,
              "the graphics layer offers the devices the command line named");
        if (expected == DeviceChoice::Software && check.View() != nullptr) {
            Check(check.View()->GetDeviceType() == D3DDEVTYPE_REF, "the view opened the software device");
        }
        if (s_failures == 0) {
            CheckIcon(check);
            CheckTurning(host, check);
            CheckResizeAndDeviceLoss(host, check);
            Check(g_szError[0] == '\0', std::string("no error was reported since: ") + g_szError);
            CheckClosing(host, app, check);
        }
        host.SetPumpFilter(nullptr);
    }
    Report(s_failures == 0 ? "all checks passed" : "some checks FAILED");
    return s_failures;
}

} // namespace

int main(int argc, char* argv[]) {
    CheckArguments arguments = SplitArguments(argc, argv);
    if (!arguments.valid) {
        std::fprintf(stderr, "usage: %s [REPORT] [-- PROGRAM-ARGUMENT...]\n", argv[0]);
        return 2;
    }
    if (arguments.reportPath != nullptr && (s_report = std::fopen(arguments.reportPath, "w")) == nullptr) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], arguments.reportPath,
                     std::strerror(errno));
        return 1;
    }
    const int failures = RunChecks(arguments.programArgv);
    if (s_report != nullptr && std::fclose(s_report) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], arguments.reportPath,
                     std::strerror(errno));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
