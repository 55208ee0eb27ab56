#include "view3d/Direct3DCreateHook.h"
#include "view3d/ViewFaults.h"

IDirect3D8* CreateDirect3D8(UINT sdkVersion) {
    if (FaultFires(ViewFaults::Direct3DCreate)) {
        return nullptr;
    }
    if (auto replacement = FaultReplacement(ViewFaults::Direct3DCreate)) {
        return replacement(sdkVersion);
    }
    return Direct3DCreate8(sdkVersion);
}
