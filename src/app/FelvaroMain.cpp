// The felvaro program: its one application object, and the process's entry, which readies the desktop
// (options, display, the host of real windows, resources) and hands over to the framework's entry point.
#include "app/FelvaroApp.h"
#include "app/ProgramStart.h"
#include "win32/qt/QtHost.h"

// Constructed before main; the framework's entry point finds it.
CFelvaroApp theApp;

int main(int argc, char* argv[]) {
    return RunFelvaroProgram(argc, argv, &CreateQtHost);
}
