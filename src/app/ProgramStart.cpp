#include "app/ProgramStart.h"

#include "afx/CWinApp.h"
#include "res/Resources.h"
#include "win32/Host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* ProgramName(char* argv[]) {
    const char* path = argv != nullptr && argv[0] != nullptr && *argv[0] != '\0' ? argv[0] : "felvaro";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void PrintHelp(const char* name) {
    std::printf("Usage: %s [OPTION]... [FILE]\n"
                "Show a lit cube whose light changes colour, in a window of its own.\n"
                "\n"
                "With no FILE, start with a new, empty document; with FILE, open it. The document\n"
                "holds nothing, so any readable file opens, and Save writes nothing of the program's own.\n"
                "\n"
                "      --device=hal  draw through OpenGL, also on a software OpenGL driver\n"
                "      --device=ref  draw with the program's own software device only\n"
                "                    (default: OpenGL on a hardware driver, else the software device;\n"
                "                    the environment variable FELVARO_DEVICE takes the same values)\n"
                "  -h, --help        display this help and exit\n"
                "      --version     output version information and exit\n"
                "\n"
                "It needs a graphical display. Without one, run it on a virtual display:\n"
                "  xvfb-run -a %s [FILE]\n",
                name, name);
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
    // One line, naming the way that works without a screen.
    std::fprintf(stderr, "%s: cannot show its window (%s); to run it on a virtual display: xvfb-run -a %s\n",
                 s_name, reason.c_str(), s_path);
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
    const char* name = ProgramName(argv);
    if (!RegisterFelvaroResources()) {
        std::fprintf(stderr, "%s: the program's resources could not be registered\n", name);
        return ExitFailure;
    }
    StartRequest request = ReadStartRequest(argc, argv);
    switch (request.action) {
    case StartAction::ShowHelp:
        PrintHelp(name);
        return 0;
    case StartAction::ShowVersion:
        PrintVersion(name);
        return 0;
    case StartAction::Refuse:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name, request.error.c_str(),
                     name);
        return ExitUsage;
    case StartAction::Run:
        break;
    }
    // The device named reaches the views through the framework's ParseCommandLine, as on every program.

    s_name = name;
    s_path = argv[0];
    std::unique_ptr<Host> host = createHost(&ReportNoWindow);
    if (host == nullptr) {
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
