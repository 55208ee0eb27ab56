// Where 3D views obtain their Direct3D object: the platform's Direct3DCreate8, or a replacement put in
// its place by a test.
#pragma once

#include "d3d/d3d8.h"

typedef IDirect3D8* (*DIRECT3DCREATE8PROC)(UINT sdkVersion);

// Makes every later view call proc instead of Direct3DCreate8; null puts Direct3DCreate8 back. Returns the
// function used until now. Process-wide; call it on the user-interface thread while no view opens.
DIRECT3DCREATE8PROC SetDirect3DCreate8Hook(DIRECT3DCREATE8PROC proc);

// The Direct3D object from the function currently in place (one reference, or null).
IDirect3D8* CreateDirect3D8(UINT sdkVersion);
