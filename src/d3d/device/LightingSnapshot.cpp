/*
 * Gathers the lighting inputs of a draw from the device settings into one self-contained value.
 * Material colours and flags are copied, each material colour gets a resolved source, and the
 * enabled lights are moved into camera space with their cone angles turned into cosines. Later
 * changes to the settings do not affect a snapshot already made.
 */
#include "d3d/device/LightingSnapshot.h"

#include <cmath>

namespace felvaro::device {

namespace {

// A vertex colour is used only if ColorVertex is on and the vertices carry that colour; otherwise
// the material stands in. With the source set to D3DMCS_COLOR2 and no specular colour in the
// vertices, the result is Material, not the diffuse colour.
MaterialSource ResolveSource(DWORD source, bool colorVertex, bool hasDiffuse, bool hasSpecular) {
    if (colorVertex && source == D3DMCS_COLOR1 && hasDiffuse) {
        return MaterialSource::VertexDiffuse;
    }
    if (colorVertex && source == D3DMCS_COLOR2 && hasSpecular) {
        return MaterialSource::VertexSpecular;
    }
    return MaterialSource::Material;
}

CameraLight ToCameraSpace(const D3DLIGHT8& light, const D3DMATRIX& view) {
    CameraLight cameraLight;
    cameraLight.Type = light.Type;
    cameraLight.Position = TransformAffinePoint({light.Position.x, light.Position.y, light.Position.z}, view);
    // Normalized after the transform, since a view matrix that scales would change the length.
    cameraLight.Direction =
        Normalize(TransformDirection({light.Direction.x, light.Direction.y, light.Direction.z}, view));
    cameraLight.Diffuse = ToColor4(light.Diffuse);
    cameraLight.Specular = ToColor4(light.Specular);
    cameraLight.Ambient = ToColor4(light.Ambient);
    cameraLight.Range = light.Range;
    cameraLight.Falloff = light.Falloff;
    cameraLight.Attenuation0 = light.Attenuation0;
    cameraLight.Attenuation1 = light.Attenuation1;
    cameraLight.Attenuation2 = light.Attenuation2;
    // Theta and Phi are full cone angles, so half of each is measured from the axis: a Phi of pi/2
    // gives cos(pi/4), about 0.707. Cosine falls as the angle grows, so for a valid spot light
    // CosHalfTheta is at least CosHalfPhi.
    cameraLight.CosHalfTheta = std::cos(light.Theta * 0.5f);
    cameraLight.CosHalfPhi = std::cos(light.Phi * 0.5f);
    return cameraLight;
}

} // namespace

LightingSnapshot MakeLightingSnapshot(const DeviceSettings& state, bool hasDiffuse, bool hasSpecular) {
    const RenderStateValues& render = state.Render;
    LightingSnapshot lighting;
    lighting.GlobalAmbient = ToColor4(static_cast<D3DCOLOR>(render.Ambient));
    lighting.MaterialDiffuse = ToColor4(state.Material.Diffuse);
    lighting.MaterialAmbient = ToColor4(state.Material.Ambient);
    lighting.MaterialSpecular = ToColor4(state.Material.Specular);
    lighting.MaterialEmissive = ToColor4(state.Material.Emissive);
    lighting.Power = state.Material.Power;
    const bool colorVertex = render.ColorVertex != FALSE;
    lighting.DiffuseSource =
        ResolveSource(render.DiffuseMaterialSource, colorVertex, hasDiffuse, hasSpecular);
    lighting.AmbientSource =
        ResolveSource(render.AmbientMaterialSource, colorVertex, hasDiffuse, hasSpecular);
    lighting.SpecularSource =
        ResolveSource(render.SpecularMaterialSource, colorVertex, hasDiffuse, hasSpecular);
    lighting.EmissiveSource =
        ResolveSource(render.EmissiveMaterialSource, colorVertex, hasDiffuse, hasSpecular);
    lighting.Specular = render.SpecularEnable != FALSE;
    lighting.LocalViewer = render.LocalViewer != FALSE;
    for (const LightSlot& slot : state.Lights.Slots()) {
        // Enabled lights are packed from the front in slot order: if only the first and third
        // slots are on, they become Lights[0] and Lights[1]. The limit keeps the writes within
        // MaxActiveLights entries.
        if (slot.Enabled && lighting.LightCount < MaxActiveLights) {
            lighting.Lights[lighting.LightCount++] = ToCameraSpace(slot.Light, state.View);
        }
    }
    return lighting;
}

} // namespace felvaro::device
