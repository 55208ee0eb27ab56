// The front buffer of a windowed device, as GetFrontBuffer copies it: the desktop as it shows the device
// window.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

// Writes an image of the desktop, widthPx by heightPx (the primary screen's mode) A8R8G8B8 pixels,
// pitchBytes a row: the client area of window at its place on the screen, as the window shows it now,
// and opaque black around it, since the window system lets a program read only its own windows.
// D3DERR_NOTAVAILABLE when the host cannot read what the window shows; E_OUTOFMEMORY.
HRESULT CopyFrontBuffer(HWND window, BYTE* image, UINT widthPx, UINT heightPx, UINT pitchBytes);

} // namespace felvaro::device
