#include "app/ProgramStart.h"

#include "afx/CWinApp.h"
#include "afx/frames/AfxRenderFrames.h"
#include "res/Resources.h"
#include "win32/Host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* ProgramName(char* argv[]) {
    const char* path = argv != nullptr && argv[0] != nullptr && *argv[0] != '\0' ? argv[0] : "felvaro";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Descriptors 0, 1 and 2 that the program was started without are opened on /dev/null, before anything
// else opens a file: otherwise the next file opened (the display's connection) would take the number, and
// a diagnostic written to standard error would go into it.
void OpenMissingStandardStreams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        // The lower ones are open by now, so open takes this number.
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) {
            return; // no /dev/null: nothing better can be done
        }
    }
}

// A limit the process needs at least, with the words for the line that says it is too low.
struct NeededLimit {
    int resource;
    rlim_t minimum;
    const char* what;   // "open files"
    const char* unit;   // of the numbers shown
    rlim_t unitBytes;   // 1 for a count
    const char* option; // of the shell's ulimit
};

// Below these the toolkit and the graphics drivers fail in ways that say nothing of the cause (a crash
// in a library, a thread that cannot start and a window that no longer ends). The program itself needs
// far less: a few descriptors and a few megabytes.
constexpr NeededLimit NeededLimits[] = {
    {RLIMIT_NOFILE, 64, "open files", "", 1, "-n"},
    {RLIMIT_STACK, 1024 * 1024, "stack size", " KB", 1024, "-s"},
    {RLIMIT_AS, 512 * 1024 * 1024, "address space", " KB", 1024, "-v"},
};

// Raises a soft limit that is too low where the hard limit allows it; FALSE, after one line, where it
// does not.
bool CheckLimits(const char* name) {
    for (const NeededLimit& needed : NeededLimits) {
        rlimit limit{};
        if (getrlimit(needed.resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
            limit.rlim_cur >= needed.minimum) {
            continue;
        }
        if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed.minimum) {
            rlimit raised{needed.minimum, limit.rlim_max};
            if (setrlimit(needed.resource, &raised) == 0) {
                continue;
            }
        }
        std::fprintf(stderr,
                     "%s: the limit on %s is %llu%s, and the program needs at least %llu%s (ulimit %s)\n",
                     name, needed.what, static_cast<unsigned long long>(limit.rlim_cur / needed.unitBytes),
                     needed.unit, static_cast<unsigned long long>(needed.minimum / needed.unitBytes),
                     needed.unit, needed.option);
        return false;
    }
    return true;
}

// What --help and --version wrote must have reached standard output: a full disk or a closed pipe gives
// status 1 and one line, as the standard tools do.
int EndOfOutput(const char* name) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    int error = errno;
    std::fprintf(stderr, "%s: write error: %s\n", name, std::strerror(error));
    return ExitFailure;
}

void PrintHelp(const char* name) {
    // The framework's options, --seed= among them: the light's colours are drawn at random.
    const CString frameworkOptions = CCommandLineInfo::GetOptionsHelp(TRUE);
    std::printf("Usage: %s [OPTION]... [FILE]\n"
                "Show a lit cube whose light changes colour, in a window of its own.\n"
                "\n"
                "With no FILE, start with a new, empty document; with FILE, open it. The document\n"
                "holds nothing, so any readable file opens, and Save writes nothing of the program's own.\n"
                "\n"
                "%s"
                "      --version     output version information and exit\n"
                "\n"
                "It needs a graphical display, except with --render-frames=. Without one, run it on\n"
                "a virtual display:\n"
                "  xvfb-run -a %s [FILE]\n"
                "or draw its frames into a folder: %s --render-frames=10 --output=frames\n",
                name, static_cast<LPCTSTR>(frameworkOptions), name, name);
}

std::string VersionValue(LPCSTR key) {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
    if (resource == nullptr) {
        return {};
    }
    LPCVOID block = LockResource(LoadResource(nullptr, resource));
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block, path.c_str(), &value, &length)) {
        return {};
    }
    return static_cast<const char*>(value);
}

void PrintVersion(const char* name) {
    std::printf("%s %s\n", name, ProgramVersion().c_str());
    std::string copyright = VersionValue("LegalCopyright");
    if (!copyright.empty()) {
        std::printf("%s\n", copyright.c_str());
    }
}

// For the line that says the window cannot be shown, which may come from inside the toolkit's start.
const char* s_name = "felvaro";
const char* s_path = "felvaro";

void ReportNoWindow(const std::string& reason) {
    // One line, naming what can help: a platform the toolkit was told to use, or a virtual display.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && platform[0] != '\0' && std::strncmp(platform, "xcb", 3) != 0) {
        std::fprintf(stderr,
                     "%s: cannot show its window (%s); QT_QPA_PLATFORM is set to '%s': unset it, or name "
                     "a platform that is installed (xcb)\n",
                     s_name, reason.c_str(), platform);
        return;
    }
    std::fprintf(stderr, "%s: cannot show its window (%s); to run it on a virtual display: xvfb-run -a %s\n",
                 s_name, reason.c_str(), s_path);
}

// The picture needs at least 15-bit colour; on fewer bits (a pseudo-colour display) the window would
// stay black.
bool HasEnoughColour(Host& host, const char* name) {
    DISPLAYMODEINFO mode{};
    if (!host.GetScreenDisplayMode(0, &mode) || mode.BitsPerPixel >= 15) {
        return true;
    }
    std::fprintf(stderr, "%s: the display has %u-bit colour, and the program needs at least 15-bit colour\n",
                 name, static_cast<unsigned>(mode.BitsPerPixel));
    return false;
}

// Set while the framework runs on the host. A library may end the process from inside the loop (Qt does,
// after one line, when the display goes away); the static destructors must not run then, since the
// application object's would destroy windows whose toolkit is half gone. The program's own end (saving
// its settings on the way out) cannot run without the loop either way.
bool s_frameworkRunning = false;

void EndWithoutDestructors(int status, void* /*argument*/) {
    if (s_frameworkRunning) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
}

} // namespace

StartRequest ReadStartRequest(int argc, char* argv[]) {
    StartRequest request;
    bool optionsEnded = false;
    int fileNames = 0;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            return {StartAction::ShowHelp, {}, {}};
        }
        if (!optionsEnded && std::strcmp(argument, "--version") == 0) {
            return {StartAction::ShowVersion, {}, {}};
        }
        // The framework's options with a value are the framework's to check (AfxRenderFrames, or
        // ProcessShellCommand, which refuses a bad one).
        if (!optionsEnded && CCommandLineInfo::IsFrameworkOption(argument) &&
            std::strncmp(argument, "--device=", 9) != 0) {
            continue;
        }
        // Read as the framework's command line reads it, which is what applies the device later.
        CString device;
        CString deviceError;
        const auto deviceOption = optionsEnded
                                      ? CCommandLineInfo::DeviceOption::NotDeviceOption
                                      : CCommandLineInfo::ReadDeviceOption(argument, device, deviceError);
        if (deviceOption != CCommandLineInfo::DeviceOption::NotDeviceOption) {
            DeviceChoice choice = DeviceChoice::Automatic;
            if (deviceOption == CCommandLineInfo::DeviceOption::Named && ParseDeviceChoice(device, &choice)) {
                request.device = choice;
            } else if (request.action == StartAction::Run) {
                request = {StartAction::Refuse, static_cast<LPCTSTR>(deviceError), {}};
            }
            continue;
        }
        if (!optionsEnded && argument[0] == '-' && argument[1] != '\0') {
            request = {StartAction::Refuse, std::string("unrecognized option '") + argument + "'", {}};
            continue; // a later --help still answers
        }
        if (++fileNames == 2 && request.action == StartAction::Run) {
            request = {
                StartAction::Refuse, std::string("one file at a time: extra operand '") + argument + "'", {}};
        }
    }
    return request;
}

std::string ProgramVersion() {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
    if (resource == nullptr) {
        return {};
    }
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(LockResource(LoadResource(nullptr, resource)), "\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    auto fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(fixed->dwFileVersionMS >> 16),
                  static_cast<unsigned>(fixed->dwFileVersionMS & 0xFFFF),
                  static_cast<unsigned>(fixed->dwFileVersionLS >> 16),
                  static_cast<unsigned>(fixed->dwFileVersionLS & 0xFFFF));
    return text;
}

int RunFelvaroProgram(int argc, char* argv[], HostFactory createHost) {
    OpenMissingStandardStreams();
    // A diagnostic written to a pipe nobody reads is lost, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    const char* name = ProgramName(argv);
    if (!RegisterFelvaroResources()) {
        std::fprintf(stderr, "%s: the program's resources could not be registered\n", name);
        return ExitFailure;
    }
    StartRequest request = ReadStartRequest(argc, argv);
    switch (request.action) {
    case StartAction::ShowHelp:
        PrintHelp(name);
        return EndOfOutput(name);
    case StartAction::ShowVersion:
        PrintVersion(name);
        return EndOfOutput(name);
    case StartAction::Refuse:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name, request.error.c_str(),
                     name);
        return ExitUsage;
    case StartAction::Run:
        break;
    }
    // The framework's options with a value (frames, seed) are checked as the framework reads them, before
    // any window: a bad one is a command line the program does not accept.
    if (CWinApp* app = AfxGetApp(); app != nullptr && AfxWinInit(argc, argv)) {
        CCommandLineInfo options;
        app->ParseCommandLine(options);
        if (!options.m_strError.IsEmpty()) {
            std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name,
                         static_cast<LPCTSTR>(options.m_strError), name);
            return ExitUsage;
        }
    }
    // The device named reaches the views through the framework's ParseCommandLine, as on every program.
    // Frames without a window need neither a display nor the toolkit.
    if (AfxWantsFrames(argc, argv)) {
        return AfxRenderFrames(argc, argv);
    }

    if (!CheckLimits(name)) {
        return ExitFailure;
    }

    s_name = name;
    s_path = argv[0];
    const CWinApp* app = AfxGetApp();
    std::unique_ptr<Host> host = createHost(&ReportNoWindow, app != nullptr ? app->m_pszExeName : nullptr);
    if (host == nullptr || !HasEnoughColour(*host, name)) {
        return ExitFailure;
    }
    SetWindowSystemHost(host.get());
    static bool s_exitWatched = on_exit(&EndWithoutDestructors, nullptr) == 0;
    s_frameworkRunning = s_exitWatched;
    int exitCode = AfxWinMain(argc, argv);
    s_frameworkRunning = false;
    // The framework has destroyed its windows; the host goes before the application object does.
    SetWindowSystemHost(nullptr);
    return exitCode;
}
