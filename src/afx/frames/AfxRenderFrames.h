// Frames without a window on the screen, for every program on the framework: the program's application
// object runs on the in-memory host with its virtual clock, and each frame its main view presents is
// written as a PNG file: what --render-frames=N --frame-size=WxH --output=DIR ask for (--device= and,
// for a program that takes one, --seed= apply as in a window).
//
// A program's main asks AfxWantsFrames first and, when it says yes, runs AfxRenderFrames instead of
// starting its host of real windows:
//
//     if (AfxWantsFrames(argc, argv)) {
//         return AfxRenderFrames(argc, argv);
//     }
#pragma once

#include "win32/windows.h"

// TRUE when the arguments (argv as main got it) hold --render-frames= before any "--".
BOOL AfxWantsFrames(int argc, char* argv[]);

// Runs the application object: start-up as in a window (InitInstance, the document, the frame and its
// view), the view given the size of --frame-size=, then the first N frames the view presents at that
// size, each written as <DIR>/frame-0001.png, frame-0002.png, ... (replaced whole, so a file is the old
// one or the new one, never half of one). Between two frames the virtual clock moves on a millisecond at
// a time until the program presents again (a view animated by a timer presents at its pace); a view
// that presents nothing for a second of that time is asked to repaint, as a window shown again would be.
// The folder is made if it is missing (its parent must exist). Then the main window is closed and the
// program ended.
//
// Returns the exit code: 0 when the N frames were written; 2, after one line on the standard error,
// for a command line it cannot carry out (a bad number, size or seed, --output= missing); 1, after one
// line, when the folder cannot be written, start-up failed (with the framework's message), the view
// presented no frame, or a file could not be written.
int AfxRenderFrames(int argc, char* argv[]);
