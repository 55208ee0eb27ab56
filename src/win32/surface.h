// Presentation surfaces and display modes: the part of the window system that the graphics layer uses.
#pragma once

#include "win32/windef.h"

// The mode of one screen. BitsPerPixel is 32 for an X8R8G8B8 desktop.
struct DISPLAYMODEINFO {
    DWORD Width;
    DWORD Height;
    DWORD RefreshRate;
    DWORD BitsPerPixel;
};

// Number of screens; 0 when no display is attached.
UINT GetScreenCount();

// Mode of a screen; screen 0 is the primary one. FALSE for a screen that does not exist.
BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode);

// FALSE while nothing can be shown on the display (for example while the session is locked); devices
// count as lost meanwhile.
BOOL IsDisplayAvailable();

// Copies a frame of 32-bit X8R8G8B8 pixels (top row first, pitchBytes bytes a row) into the client area of
// the window, scaled to the client size when the sizes differ. FALSE for a window that does not exist or
// bad arguments. The window keeps showing the frame until the next one is presented.
BOOL PresentToWindow(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes);

// Called on the user-interface thread after the mode of any screen changed or screens came or went.
typedef void (*DISPLAYCHANGEPROC)(void* context);

// Returns a cookie for RemoveDisplayChangeListener, 0 on failure.
UINT_PTR AddDisplayChangeListener(DISPLAYCHANGEPROC proc, void* context);
void RemoveDisplayChangeListener(UINT_PTR cookie);
