// Where 3D views obtain their Direct3D object: the platform's Direct3DCreate8, offering the device the
// program's command line named when it named one, unless the fault plan in force makes it fail or puts
// a test's function in its place (ViewFaults::Direct3DCreate).
#pragma once

#include "d3d/d3d8.h"

typedef IDirect3D8* (*DIRECT3DCREATE8PROC)(UINT sdkVersion);

// The Direct3D object from the function currently in place (one reference, or null).
IDirect3D8* CreateDirect3D8(UINT sdkVersion);
