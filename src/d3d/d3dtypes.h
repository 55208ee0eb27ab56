// Value types of the graphics API with their published field order. Header-only: the math and
// diagnostics libraries use these without linking the devices.
#pragma once

#include "win32/windef.h"

typedef DWORD D3DCOLOR;

// Kept out of clang-format, which writes "(a) & 0xff" in a macro as if (a) were a cast.
// clang-format off
#define D3DCOLOR_ARGB(a, r, g, b)                                                                          \
    ((D3DCOLOR)((((a) & 0xff) << 24) | (((r) & 0xff) << 16) | (((g) & 0xff) << 8) | ((b) & 0xff)))
// clang-format on
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)

struct D3DVECTOR {
    float x;
    float y;
    float z;
};

struct D3DCOLORVALUE {
    float r;
    float g;
    float b;
    float a;
};

// Row-major, acting on row vectors (v' = v * M): translation sits in the fourth row.
struct D3DMATRIX {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
};
