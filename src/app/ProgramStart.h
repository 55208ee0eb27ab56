// The start of the felvaro program on a Linux desktop, before and around the framework's entry point:
// the options every Linux program answers, the display check, the host of real windows and the program's
// resources (which the platform's loader would provide from the program file).
#pragma once

#include "d3d/device/DeviceChoice.h"

#include <memory>
#include <optional>
#include <string>

class Host;

// What the command line asks for before any window exists.
enum class StartAction {
    Run,         // start the program: no argument (a new document) or one file name (opened)
    ShowHelp,    // --help, -h
    ShowVersion, // --version
    Refuse,      // an unknown option or a second file name: the reason is in StartRequest::error
};

struct StartRequest {
    StartAction action = StartAction::Run;
    std::string error;
    std::optional<DeviceChoice> device; // --device=hal or --device=ref: the devices the program may draw with
};

StartRequest ReadStartRequest(int argc, char* argv[]);

// The version from the program's version block ("1.0.0.1"); empty when the block is missing.
std::string ProgramVersion();

// Makes the host of real windows, its windows known to the desktop by programName (the application
// object's). When none can be had it calls noWindow with the reason and returns null (or ends the process
// with status 1, if the toolkit gives up by itself).
using HostFactory = std::unique_ptr<Host> (*)(void (*noWindow)(const std::string& reason),
                                              const char* programName);

// The whole program: resources, options, display, host, then the framework's entry point with the one
// application object. Returns the process's exit code: 0 after a normal end, --help or --version; 1 when
// start-up failed (no display, a display of fewer than 15 bits of colour, resource limits too low for the
// toolkit, a file that cannot be opened) or --help or --version could not be written; 2 for a command
// line it does not accept. Closed standard streams are opened on /dev/null first, and SIGPIPE is ignored.
int RunFelvaroProgram(int argc, char* argv[], HostFactory createHost);
