// The program's command line and the document file path. The input is split at NUL bytes into
// arguments for ReadStartRequest, which must answer as the command line asks; the last argument's bytes
// (every value but NUL and '/') also name a document that is saved (CMirrorFile, as a document's Save
// writes) and opened again (CFile) in a folder of its own: any such name of at most 255 bytes other than
// "." and ".." can be saved, and reads back what was written.
#include "afx/CFile.h"
#include "afx/CMirrorFile.h"
#include "app/ProgramStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "start_fuzzer: %s: '%s'\n", what, detail.c_str());
    std::abort();
}

// Never destroyed, so that the exit handler can still remove it.
const std::string& Folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
        auto* made = new std::string(std::string(base) + "/felvaro-fuzz-start-XXXXXX");
        if (mkdtemp(made->data()) == nullptr) {
            Fail("cannot make a folder", *made);
        }
        return made;
    }();
    // Every document is removed once checked, so the folder is empty at the end.
    static const bool removedAtExit = std::atexit([] { rmdir(Folder().c_str()); }) == 0;
    (void)removedAtExit;
    return *folder;
}

// What the command line asks for, read from the arguments as a person would: --help, -h and --version
// answer at once (the first of them, before "--"); otherwise an unknown option, a --device other than
// hal or ref, or a second file name refuses to start. The framework's frame and seed options are left to
// the framework.
StartAction ExpectedAction(const std::vector<std::string>& arguments) {
    bool refused = false;
    bool optionsEnded = false;
    int fileNames = 0;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return StartAction::ShowHelp;
        } else if (!optionsEnded && argument == "--version") {
            return StartAction::ShowVersion;
        } else if (!optionsEnded && argument.rfind("--device=", 0) == 0) {
            refused = refused || (argument != "--device=hal" && argument != "--device=ref");
        } else if (!optionsEnded &&
                   (argument.rfind("--render-frames=", 0) == 0 || argument.rfind("--frame-size=", 0) == 0 ||
                    argument.rfind("--output=", 0) == 0 || argument.rfind("--seed=", 0) == 0)) {
            // The framework's options with a value: the framework checks their values, after this.
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            refused = true;
        } else {
            refused = refused || ++fileNames > 1;
        }
    }
    return refused ? StartAction::Refuse : StartAction::Run;
}

// The device a command line that starts the program chooses: the last --device before "--", none without.
std::optional<DeviceChoice> ExpectedDevice(const std::vector<std::string>& arguments) {
    std::optional<DeviceChoice> device;
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--device=hal") {
            device = DeviceChoice::Hardware;
        } else if (argument == "--device=ref") {
            device = DeviceChoice::Software;
        }
    }
    return device;
}

void CheckCommandLine(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = "felvaro";
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const StartRequest request = ReadStartRequest(static_cast<int>(argv.size() - 1), argv.data());
    if (request.action != ExpectedAction(arguments)) {
        Fail("ReadStartRequest answered another action", arguments.empty() ? "" : arguments.back());
    }
    if ((request.action == StartAction::Refuse) != !request.error.empty()) {
        Fail("a refusal without a reason, or a reason without a refusal", request.error);
    }
    if (request.action == StartAction::Run && request.device != ExpectedDevice(arguments)) {
        Fail("the device taken is not the one the last --device names",
             arguments.empty() ? "" : arguments.back());
    }
}

void CheckDocumentName(const std::string& name, const std::string& content) {
    const std::string path = Folder() + "/" + name;
    const bool nameable = !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
                          name.find('/') == std::string::npos;
    CMirrorFile saved;
    CFileException error;
    if (!saved.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &error)) {
        if (nameable) {
            Fail("a document of this name cannot be saved", name);
        }
        return;
    }
    if (!saved.Write(content.data(), static_cast<UINT>(content.size())) || !saved.Close()) {
        Fail("a document of this name was not written", name);
    }
    CFile opened;
    if (!opened.Open(path.c_str(), CFile::modeRead, &error)) {
        Fail("a saved document cannot be opened", name);
    }
    std::string readBack(content.size() + 1, '\0');
    const UINT count = opened.Read(readBack.data(), static_cast<UINT>(readBack.size()));
    readBack.resize(count);
    opened.Close();
    if (readBack != content) {
        Fail("a saved document reads back otherwise", name);
    }
    if (unlink(path.c_str()) != 0) {
        Fail("the saved document is not where its name says", name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (size_t at = 0; at < size && arguments.size() < 8; ++at) {
        if (data[at] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[at]);
        }
    }
    if (arguments.size() < 8) {
        arguments.push_back(current);
    }
    CheckCommandLine(arguments);
    const std::string& name = arguments.back();
    if (!name.empty() && name.find('/') == std::string::npos) {
        CheckDocumentName(name, arguments.front());
    }
    return 0;
}
