#include "view3d/Direct3DCreateHook.h"
#include "view3d/ViewFaults.h"

#include "afx/CWinApp.h"
#include "d3d/Direct3DDeviceChoice.h"

namespace {

// The device the program's user named with --device= (read by the framework's ParseCommandLine)
// governs every Direct3D object a view makes from then on.
void ApplyCommandLineDevice() {
    const CWinApp* pApp = AfxGetApp();
    DeviceChoice choice = DeviceChoice::Automatic;
    if (pApp != nullptr && ParseDeviceChoice(pApp->GetDeviceOption(), &choice)) {
        Direct3DSetDeviceChoice(choice);
    }
}

} // namespace

IDirect3D8* CreateDirect3D8(UINT sdkVersion) {
    ApplyCommandLineDevice();
    if (FaultFires(ViewFaults::Direct3DCreate)) {
        return nullptr;
    }
    if (auto replacement = FaultReplacement(ViewFaults::Direct3DCreate)) {
        return replacement(sdkVersion);
    }
    return Direct3DCreate8(sdkVersion);
}
