// The lights a device holds: any index may be set, at most MaxActiveLights are enabled at once.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/d3d8.h"

#include <vector>

namespace felvaro::device {

struct LightSlot {
    DWORD Index = 0;
    D3DLIGHT8 Light{};
    BOOL Enabled = FALSE;
};

class LightTable {
public:
    // D3DERR_INVALIDCALL for a null or malformed light (unknown type, negative or non-finite range or
    // attenuation, a zero direction where one is used, spot angles outside 0 <= Theta <= Phi <= pi).
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light);
    // D3DERR_INVALIDCALL for an index never set.
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) const;
    // Enabling an index never set first sets the platform's default light there (white directional light
    // along +z). D3DERR_INVALIDCALL when it would make more than MaxActiveLights lights enabled.
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;

    const std::vector<LightSlot>& Slots() const { return m_slots; }
    void Clear() { m_slots.clear(); }

private:
    LightSlot* Find(DWORD index);
    const LightSlot* Find(DWORD index) const;
    UINT CountEnabled() const;

    std::vector<LightSlot> m_slots;
};

} // namespace felvaro::device
