// Pictures as PNG files through libpng: X8R8G8B8 pixels (the presented frames' format) written as 8-bit
// RGB, and read back the same way.
#pragma once

#include "win32/windows.h"

#include <string>
#include <vector>

struct PngPicture {
    UINT widthPx = 0;
    UINT heightPx = 0;
    std::vector<DWORD> pixels; // X8R8G8B8 (the X byte 0), top row first, widthPx a row
};

// Writes the picture as path, replacing the file whole (a temporary file beside it, renamed over it), so
// that a failed write leaves whatever was there. FALSE with the reason in *error ("No space left on
// device").
BOOL WritePngFile(const std::string& path, UINT widthPx, UINT heightPx, const DWORD* pixels,
                  std::string* error);

// Reads a PNG file of any colour type as 8-bit RGB. FALSE with the reason in *error.
BOOL ReadPngFile(const std::string& path, PngPicture* picture, std::string* error);
