/*
 * Chooses the source of a Direct3D object: planned failure first, then replacement, then the
 * platform.
 */
#include "view3d/Direct3DCreateHook.h"
#include "faults/FaultPlan.h"

IDirect3D8* CreateDirect3D8(UINT sdkVersion) {
    if (FaultFires(FaultPoint::Direct3DCreate)) {
        // Open3D turns this null into E_FAIL.
        return nullptr;
    }
    if (auto replacement = FaultReplacement<DIRECT3DCREATE8PROC>(FaultPoint::Direct3DCreate)) {
        return replacement(sdkVersion);
    }
    return Direct3DCreate8(sdkVersion);
}
