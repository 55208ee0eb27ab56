#include "view3d/Direct3DCreateHook.h"

namespace {

DIRECT3DCREATE8PROC s_direct3DCreate8 = &Direct3DCreate8;

} // namespace

DIRECT3DCREATE8PROC SetDirect3DCreate8Hook(DIRECT3DCREATE8PROC proc) {
    DIRECT3DCREATE8PROC previous = s_direct3DCreate8;
    s_direct3DCreate8 = proc != nullptr ? proc : &Direct3DCreate8;
    return previous;
}

IDirect3D8* CreateDirect3D8(UINT sdkVersion) {
    return s_direct3DCreate8(sdkVersion);
}
