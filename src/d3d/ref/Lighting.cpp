#include "d3d/ref/Lighting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace felvaro::ref {

namespace {

// 1 / (a0 + a1*d + a2*d^2). When all three factors are 0 this device does not attenuate: the light keeps
// its full strength up to its range (the platform leaves that case undefined).
float Attenuation(const CameraLight& light, float distance) {
    if (light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f) {
        return 1.0f;
    }
    const float denominator =
        light.Attenuation0 + light.Attenuation1 * distance + light.Attenuation2 * distance * distance;
    // A denominator that is zero, negative or NaN gives FLT_MAX, so the result stays finite.
    // Factors 0, 0, 1 lead there at distance 0; factors 1, 0, 0.25 at distance 2 give 1 / (1 + 0 +
    // 1) = 0.5.
    return denominator > 1.0f / FLT_MAX ? 1.0f / denominator : FLT_MAX;
}

// Leaves the sum's alpha alone, as LightVertex takes alpha from the material. Nothing is clamped
// here, so a sum may pass 1 on the way.
void Accumulate(Color4* sum, const Color4& light, const Color4& material, float scale) {
    sum->R += light.R * material.R * scale;
    sum->G += light.G * material.G * scale;
    sum->B += light.B * material.B * scale;
}

float Saturate(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// In between the cones the factor is
// ((rho - cos(phi/2)) / (cos(theta/2) - cos(phi/2)))^falloff, rho being the cosine of the angle between
// the spot's direction and the way from the light to the vertex.
float SpotFactor(const CameraLight& light, const Float3& toLight) {
    // toLight runs against the direction the light shines in, hence the minus sign: a vertex on
    // the spot's axis gets rho = 1.
    const float rho = -Dot(toLight, light.Direction);
    if (rho > light.CosHalfTheta) {
        return 1.0f;
    }
    // When both cones are equal, this test and the one above leave no rho over, so the division
    // below does not meet a zero divisor.
    if (rho <= light.CosHalfPhi) {
        return 0.0f;
    }
    // With cosines 0.9 and 0.5, a rho of 0.7 gives 0.2 / 0.4 = 0.5, and a falloff of 2 turns that
    // into 0.25.
    const float ratio = (rho - light.CosHalfPhi) / (light.CosHalfTheta - light.CosHalfPhi);
    return light.Falloff == 1.0f ? ratio : std::pow(ratio, light.Falloff);
}

namespace {

// The material colours of one vertex, each the material's or one of the vertex's own.
struct VertexMaterial {
    Color4 Diffuse;
    Color4 Ambient;
    Color4 Specular;
    Color4 Emissive;
};

VertexMaterial PickVertexMaterial(const LightingSnapshot& lighting, const Color4& vertexDiffuse,
                                  const Color4& vertexSpecular) {
    VertexMaterial material;
    material.Diffuse =
        PickMaterialColor(lighting.DiffuseSource, lighting.MaterialDiffuse, vertexDiffuse, vertexSpecular);
    material.Ambient =
        PickMaterialColor(lighting.AmbientSource, lighting.MaterialAmbient, vertexDiffuse, vertexSpecular);
    material.Specular =
        PickMaterialColor(lighting.SpecularSource, lighting.MaterialSpecular, vertexDiffuse, vertexSpecular);
    material.Emissive =
        PickMaterialColor(lighting.EmissiveSource, lighting.MaterialEmissive, vertexDiffuse, vertexSpecular);
    return material;
}

// How a light reaches a vertex: the way to it (unit length) and its strength there, attenuated and cut
// by the spot's cones; strength 0 beyond its range.
struct IncidentLight {
    Float3 ToLight;
    float Strength = 0.0f;
};

IncidentLight LightReaching(const CameraLight& light, const Float3& cameraPos) {
    IncidentLight incident;
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
        // Position, range and attenuation play no part for a directional light. Its direction
        // already has unit length, so turning it round is enough.
        incident.ToLight = Scale(light.Direction, -1.0f);
        incident.Strength = 1.0f;
        return incident;
    }
    const Float3 offset = Subtract(light.Position, cameraPos);
    const float distance = Length(offset);
    // A vertex exactly at the range is still lit. Beyond it ToLight is not worked out, so a caller
    // must test Strength before using it, as LightVertex does.
    if (distance > light.Range) {
        return incident;
    }
    incident.ToLight = Normalize(offset);
    incident.Strength = Attenuation(light, distance);
    if (light.Type == D3DLIGHT_SPOT) {
        incident.Strength *= SpotFactor(light, incident.ToLight);
    }
    return incident;
}

} // namespace

LitColors LightVertex(const LightingSnapshot& lighting, const Float3& cameraPos, const Float3& normal,
                      const Color4& vertexDiffuse, const Color4& vertexSpecular) {
    const VertexMaterial material = PickVertexMaterial(lighting, vertexDiffuse, vertexSpecular);
    // Emission and global ambient light depend on no light in the table; with none enabled they
    // are the whole diffuse colour.
    Color4 diffuse = material.Emissive;
    Accumulate(&diffuse, lighting.GlobalAmbient, material.Ambient, 1.0f);
    Color4 specular;
    // The viewer looks down +z from the origin of camera space.
    const Float3 toViewer =
        lighting.LocalViewer ? Normalize(Scale(cameraPos, -1.0f)) : Float3{0.0f, 0.0f, -1.0f};
    for (UINT index = 0; index < lighting.LightCount; ++index) {
        const CameraLight& light = lighting.Lights[index];
        const IncidentLight incident = LightReaching(light, cameraPos);
        if (incident.Strength == 0.0f) {
            continue;
        }
        // Added before the facing test below, so a surface turned away from the light still
        // receives its ambient part.
        Accumulate(&diffuse, light.Ambient, material.Ambient, incident.Strength);
        const float normalDotLight = Dot(normal, incident.ToLight);
        // Without this test the negative cosine of a surface facing away would take light out of
        // the sum.
        if (normalDotLight <= 0.0f) {
            continue;
        }
        Accumulate(&diffuse, light.Diffuse, material.Diffuse, incident.Strength * normalDotLight);
        if (lighting.Specular) {
            const Float3 halfway = Normalize(Add(incident.ToLight, toViewer));
            // The max keeps a negative base out of pow, which gives NaN for a fractional power. A
            // cosine of 0.9 with Power 10 gives about 0.35; Power 0 gives 1 for any cosine.
            const float normalDotHalfway = std::max(Dot(normal, halfway), 0.0f);
            Accumulate(&specular, light.Specular, material.Specular,
                       incident.Strength * std::pow(normalDotHalfway, lighting.Power));
        }
    }
    LitColors lit;
    // Clamped once all lights are in: parts of 0.7 and 0.6 add up to 1.3 and end as 1.
    lit.Diffuse = {Saturate(diffuse.R), Saturate(diffuse.G), Saturate(diffuse.B),
                   Saturate(material.Diffuse.A)};
    lit.Specular = {Saturate(specular.R), Saturate(specular.G), Saturate(specular.B),
                    Saturate(material.Specular.A)};
    return lit;
}

} // namespace felvaro::ref
