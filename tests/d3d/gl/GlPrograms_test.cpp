// The program key: every field of it must reach the shaders' code, or two draws that need different
// programs would share one from the cache.
#include "d3d/gl/GlPrograms.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace felvaro::test {
namespace {

using gl::ProgramKey;

struct KeyChange {
    const char* Name;
    std::function<void(ProgramKey*)> Apply; // from the default key, one field to another value
};

// Every value but the default of each field, so that a field packed in too few bits shows too.
const KeyChange KeyChanges[] = {
    {"DiffuseSourceVertexDiffuse",
     [](ProgramKey* key) { key->DiffuseSource = device::MaterialSource::VertexDiffuse; }},
    {"DiffuseSourceVertexSpecular",
     [](ProgramKey* key) { key->DiffuseSource = device::MaterialSource::VertexSpecular; }},
    {"AmbientSourceVertexDiffuse",
     [](ProgramKey* key) { key->AmbientSource = device::MaterialSource::VertexDiffuse; }},
    {"AmbientSourceVertexSpecular",
     [](ProgramKey* key) { key->AmbientSource = device::MaterialSource::VertexSpecular; }},
    {"SpecularSourceVertexDiffuse",
     [](ProgramKey* key) { key->SpecularSource = device::MaterialSource::VertexDiffuse; }},
    {"SpecularSourceVertexSpecular",
     [](ProgramKey* key) { key->SpecularSource = device::MaterialSource::VertexSpecular; }},
    {"EmissiveSourceVertexDiffuse",
     [](ProgramKey* key) { key->EmissiveSource = device::MaterialSource::VertexDiffuse; }},
    {"EmissiveSourceVertexSpecular",
     [](ProgramKey* key) { key->EmissiveSource = device::MaterialSource::VertexSpecular; }},
    {"FirstInputSpecular", [](ProgramKey* key) { key->FirstInput = device::StageInput::Specular; }},
    {"FirstInputWhite", [](ProgramKey* key) { key->FirstInput = device::StageInput::White; }},
    {"SecondInputDiffuse", [](ProgramKey* key) { key->SecondInput = device::StageInput::Diffuse; }},
    {"SecondInputSpecular", [](ProgramKey* key) { key->SecondInput = device::StageInput::Specular; }},
    {"Lighting", [](ProgramKey* key) { key->Lighting = true; }},
    {"HasNormal", [](ProgramKey* key) { key->HasNormal = true; }},
    {"HasDiffuse", [](ProgramKey* key) { key->HasDiffuse = true; }},
    {"HasSpecular", [](ProgramKey* key) { key->HasSpecular = true; }},
    {"NormalizeNormals", [](ProgramKey* key) { key->NormalizeNormals = true; }},
    {"SpecularLighting", [](ProgramKey* key) { key->SpecularLighting = true; }},
    {"LocalViewer", [](ProgramKey* key) { key->LocalViewer = true; }},
    {"Flat", [](ProgramKey* key) { key->Flat = true; }},
    {"Modulate", [](ProgramKey* key) { key->Modulate = true; }},
    {"AddSpecular", [](ProgramKey* key) { key->AddSpecular = true; }},
    {"AlphaFuncNever", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_NEVER; }},
    {"AlphaFuncLess", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_LESS; }},
    {"AlphaFuncEqual", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_EQUAL; }},
    {"AlphaFuncLessEqual", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_LESSEQUAL; }},
    {"AlphaFuncGreater", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_GREATER; }},
    {"AlphaFuncNotEqual", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_NOTEQUAL; }},
    {"AlphaFuncGreaterEqual", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_GREATEREQUAL; }},
    {"AlphaFuncAlways", [](ProgramKey* key) { key->AlphaFunc = D3DCMP_ALWAYS; }},
    {"FogInterpolated", [](ProgramKey* key) { key->Fog = device::PixelFog::Interpolated; }},
    {"FogDepth", [](ProgramKey* key) { key->Fog = device::PixelFog::Depth; }},
    {"FogEye", [](ProgramKey* key) { key->Fog = device::PixelFog::Eye; }},
    {"VertexFogExp", [](ProgramKey* key) { key->VertexFogMode = D3DFOG_EXP; }},
    {"VertexFogExp2", [](ProgramKey* key) { key->VertexFogMode = D3DFOG_EXP2; }},
    {"VertexFogLinear", [](ProgramKey* key) { key->VertexFogMode = D3DFOG_LINEAR; }},
    {"TableFogExp", [](ProgramKey* key) { key->TableFogMode = D3DFOG_EXP; }},
    {"TableFogExp2", [](ProgramKey* key) { key->TableFogMode = D3DFOG_EXP2; }},
    {"TableFogLinear", [](ProgramKey* key) { key->TableFogMode = D3DFOG_LINEAR; }},
    {"RangeFog", [](ProgramKey* key) { key->RangeFog = true; }},
    {"Blend", [](ProgramKey* key) { key->Blend = true; }},
};

std::string ProgramSources(const ProgramKey& key) {
    return gl::VertexShaderSource(key) + gl::FragmentShaderSource(key);
}

// Each change must give its own entry in the cache and its own code; no two changes may pack alike.
TEST(ProgramKeyTest, KeysDifferingInOneFieldAreDifferentProgramsWithDifferentCode) {
    const ProgramKey base;
    const std::string baseSources = ProgramSources(base);
    std::map<gl::PackedProgramKey, const char*> packedKeys = {{gl::PackProgramKey(base), "Default"}};
    for (const KeyChange& change : KeyChanges) {
        SCOPED_TRACE(change.Name);
        ProgramKey changed = base;
        change.Apply(&changed);
        const auto [other, added] = packedKeys.emplace(gl::PackProgramKey(changed), change.Name);
        EXPECT_TRUE(added) << "packs like " << other->second;
        EXPECT_NE(ProgramSources(changed), baseSources);
    }
}

} // namespace
} // namespace felvaro::test
