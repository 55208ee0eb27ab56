/*
 * Keeps a device's lights in a list of slots that is searched by index, so sparse indices cost no
 * space. SetLight and LightEnable both add a slot when the index is new, and the getters fail for
 * an index without one. Slots stay in the order they were added, and disabling a light keeps its
 * slot.
 */
#include "d3d/device/LightTable.h"

#include <cmath>
#include <numbers>

namespace felvaro::device {

namespace {

bool IsFiniteNonNegative(float value) {
    return std::isfinite(value) && value >= 0.0f;
}

// Only the fields that the light's type uses are checked, so a directional light may carry any
// range or attenuation. The chained angle comparisons also reject NaN, since every comparison with
// NaN is false.
bool IsValidLight(const D3DLIGHT8& light) {
    const bool hasDirection =
        light.Direction.x != 0.0f || light.Direction.y != 0.0f || light.Direction.z != 0.0f;
    const bool finiteAttenuation = IsFiniteNonNegative(light.Attenuation0) &&
                                   IsFiniteNonNegative(light.Attenuation1) &&
                                   IsFiniteNonNegative(light.Attenuation2);
    switch (light.Type) {
    case D3DLIGHT_DIRECTIONAL:
        return hasDirection;
    case D3DLIGHT_POINT:
        return IsFiniteNonNegative(light.Range) && finiteAttenuation;
    case D3DLIGHT_SPOT:
        return hasDirection && IsFiniteNonNegative(light.Range) && finiteAttenuation &&
               std::isfinite(light.Falloff) && light.Theta >= 0.0f && light.Theta <= light.Phi &&
               light.Phi <= std::numbers::pi_v<float>;
    default:
        return false;
    }
}

D3DLIGHT8 DefaultLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

} // namespace

HRESULT LightTable::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (light == nullptr || !IsValidLight(*light)) {
        return D3DERR_INVALIDCALL;
    }
    // Replacing a light leaves its enabled state as it was.
    if (LightSlot* slot = Find(index)) {
        slot->Light = *light;
        return D3D_OK;
    }
    m_slots.push_back({index, *light, FALSE});
    return D3D_OK;
}

HRESULT LightTable::GetLight(DWORD index, D3DLIGHT8* light) const {
    const LightSlot* slot = Find(index);
    if (slot == nullptr || light == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *light = slot->Light;
    return D3D_OK;
}

HRESULT LightTable::LightEnable(DWORD index, BOOL enable) {
    LightSlot* slot = Find(index);
    const bool wasEnabled = slot != nullptr && slot->Enabled;
    // Checked before a slot is added, so a refused call leaves the table unchanged. Enabling a
    // light that is already on passes even at the limit, because it adds none to the count.
    if (enable && !wasEnabled && CountEnabled() >= MaxActiveLights) {
        return D3DERR_INVALIDCALL;
    }
    // Disabling an unknown index also creates its slot, after which GetLight succeeds for it.
    if (slot == nullptr) {
        m_slots.push_back({index, DefaultLight(), FALSE});
        slot = &m_slots.back();
    }
    // Any nonzero value is stored as TRUE, so enabling with 5 reads back as 1.
    slot->Enabled = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT LightTable::GetLightEnable(DWORD index, BOOL* enable) const {
    const LightSlot* slot = Find(index);
    if (slot == nullptr || enable == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *enable = slot->Enabled;
    return D3D_OK;
}

LightSlot* LightTable::Find(DWORD index) {
    for (LightSlot& slot : m_slots) {
        if (slot.Index == index) {
            return &slot;
        }
    }
    return nullptr;
}

const LightSlot* LightTable::Find(DWORD index) const {
    return const_cast<LightTable*>(this)->Find(index);
}

UINT LightTable::CountEnabled() const {
    UINT count = 0;
    for (const LightSlot& slot : m_slots) {
        count += slot.Enabled ? 1 : 0;
    }
    return count;
}

} // namespace felvaro::device
