// The program key: every field of it must reach the shaders' code, or two draws that need different
// programs would share one from the cache; and every key the stages can make must compile.
#include "d3d/gl/GlPrograms.h"

#include "support/HeadlessFixture.h"
#include "win32/surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using gl::ArgSource;
using gl::CoordSource;
using gl::ProgramKey;
using gl::StageOp;

struct KeyChange {
    std::string Name;
    std::function<void(ProgramKey*)> Apply; // from the base key, one field to another value
};

// Every stage active, sampling a texture with a transform, each operation reading all three arguments:
// so that a change of any stage field changes the code.
ProgramKey StagesBase() {
    ProgramKey key;
    key.Stages.StageCount = gl::TextureUnitCount;
    for (unsigned unit = 0; unit < gl::TextureUnitCount; ++unit) {
        gl::StageKey& stage = key.Stages.Stages[unit];
        stage.ColorOp = stage.AlphaOp = StageOp::Lerp;
        for (gl::StageArg* args : {stage.ColorArgs, stage.AlphaArgs}) {
            args[0].Source = ArgSource::Diffuse;
            args[1].Source = ArgSource::Texture;
            args[2].Source = ArgSource::Current;
        }
        stage.Textured = true;
        key.Stages.Coords[unit].InputSize = 2;
        key.Stages.Coords[unit].TransformCount = 3;
        key.Stages.Coords[unit].Projected = true;
    }
    return key;
}

void AddStageChanges(unsigned unit, std::vector<KeyChange>* changes) {
    const std::string stage = "Stage" + std::to_string(unit);
    const auto add = [&](const std::string& name, std::function<void(ProgramKey*)> apply) {
        changes->push_back({stage + name, std::move(apply)});
    };
    for (int op = static_cast<int>(StageOp::SelectArg1); op < static_cast<int>(StageOp::Lerp); ++op) {
        const auto value = static_cast<StageOp>(op);
        if (value == StageOp::Premodulate || value == StageOp::BumpEnvMap ||
            value == StageOp::BumpEnvMapLuminance) {
            continue; // refused by the device core
        }
        add("ColorOp" + std::to_string(op),
            [=](ProgramKey* key) { key->Stages.Stages[unit].ColorOp = value; });
        add("AlphaOp" + std::to_string(op),
            [=](ProgramKey* key) { key->Stages.Stages[unit].AlphaOp = value; });
    }
    for (int index = 0; index < 3; ++index) {
        const std::string arg = "Arg" + std::to_string(index);
        for (int source = 0; source <= static_cast<int>(gl::LastArgSource); ++source) {
            const auto value = static_cast<ArgSource>(source);
            if (value == StagesBase().Stages.Stages[0].ColorArgs[index].Source) {
                continue;
            }
            add("Color" + arg + "Source" + std::to_string(source),
                [=](ProgramKey* key) { key->Stages.Stages[unit].ColorArgs[index].Source = value; });
            add("Alpha" + arg + "Source" + std::to_string(source),
                [=](ProgramKey* key) { key->Stages.Stages[unit].AlphaArgs[index].Source = value; });
        }
        add("Color" + arg + "Complement",
            [=](ProgramKey* key) { key->Stages.Stages[unit].ColorArgs[index].Complement = true; });
        add("Color" + arg + "AlphaReplicate",
            [=](ProgramKey* key) { key->Stages.Stages[unit].ColorArgs[index].AlphaReplicate = true; });
        add("Alpha" + arg + "Complement",
            [=](ProgramKey* key) { key->Stages.Stages[unit].AlphaArgs[index].Complement = true; });
    }
    add("ResultTemp", [=](ProgramKey* key) { key->Stages.Stages[unit].ResultTemp = true; });
    add("Untextured", [=](ProgramKey* key) { key->Stages.Stages[unit].Textured = false; });
    for (int source = 1; source <= static_cast<int>(gl::LastCoordSource); ++source) {
        add("CoordSource" + std::to_string(source),
            [=](ProgramKey* key) { key->Stages.Coords[unit].Source = static_cast<CoordSource>(source); });
    }
    for (std::uint8_t set = 1; set < gl::TextureUnitCount; ++set) {
        add("CoordSet" + std::to_string(set), [=](ProgramKey* key) { key->Stages.Coords[unit].Set = set; });
    }
    for (std::uint8_t size : {0, 1, 3, 4}) {
        add("InputSize" + std::to_string(size),
            [=](ProgramKey* key) { key->Stages.Coords[unit].InputSize = size; });
    }
    for (std::uint8_t count : {0, 1, 2, 4}) {
        add("TransformCount" + std::to_string(count),
            [=](ProgramKey* key) { key->Stages.Coords[unit].TransformCount = count; });
    }
    add("NotProjected", [=](ProgramKey* key) { key->Stages.Coords[unit].Projected = false; });
    for (std::uint8_t wrap : {1, 2, 3}) {
        add("Wrap" + std::to_string(wrap), [=](ProgramKey* key) { key->Stages.Coords[unit].Wrap = wrap; });
    }
}

// Every value but the base's of each field, so that a field packed in too few bits shows too; the
// stages' fields on the first and the last stage.
std::vector<KeyChange> KeyChanges() {
    std::vector<KeyChange> changes = {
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
        {"Lighting", [](ProgramKey* key) { key->Lighting = true; }},
        {"HasNormal", [](ProgramKey* key) { key->HasNormal = true; }},
        {"HasDiffuse", [](ProgramKey* key) { key->HasDiffuse = true; }},
        {"HasSpecular", [](ProgramKey* key) { key->HasSpecular = true; }},
        {"NormalizeNormals", [](ProgramKey* key) { key->NormalizeNormals = true; }},
        {"SpecularLighting", [](ProgramKey* key) { key->SpecularLighting = true; }},
        {"LocalViewer", [](ProgramKey* key) { key->LocalViewer = true; }},
        {"Flat", [](ProgramKey* key) { key->Flat = true; }},
        {"AddSpecular", [](ProgramKey* key) { key->AddSpecular = true; }},
        {"SevenStages", [](ProgramKey* key) { key->Stages.StageCount = 7; }},
    };
    AddStageChanges(0, &changes);
    AddStageChanges(gl::TextureUnitCount - 1, &changes);
    return changes;
}

std::string ProgramSources(const ProgramKey& key) {
    return gl::VertexShaderSource(key) + gl::GeometryShaderSource(key) + gl::FragmentShaderSource(key);
}

// Each change must give its own entry in the cache and its own code; no two changes may pack alike.
TEST(ProgramKeyTest, KeysDifferingInOneFieldAreDifferentProgramsWithDifferentCode) {
    const ProgramKey base = StagesBase();
    const std::string baseSources = ProgramSources(base);
    std::map<gl::PackedProgramKey, std::string> packedKeys = {{gl::PackProgramKey(base), "Base"}};
    for (const KeyChange& change : KeyChanges()) {
        SCOPED_TRACE(change.Name);
        ProgramKey changed = base;
        change.Apply(&changed);
        const auto [other, added] = packedKeys.emplace(gl::PackProgramKey(changed), change.Name);
        EXPECT_TRUE(added) << "packs like " << other->second;
        EXPECT_NE(ProgramSources(changed), baseSources);
    }
}

DWORD Op(StageOp op) {
    return static_cast<DWORD>(op);
}

gl::RawStageStates RawStates(DWORD colorOp, DWORD alphaOp) {
    gl::RawStageStates states{};
    states.ColorOp = colorOp;
    states.ColorArg0 = states.AlphaArg0 = D3DTA_SPECULAR | D3DTA_COMPLEMENT;
    states.ColorArg1 = states.AlphaArg1 = D3DTA_TEXTURE;
    states.ColorArg2 = states.AlphaArg2 = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
    states.AlphaOp = alphaOp;
    states.ResultArg = D3DTA_CURRENT;
    return states;
}

// States that cannot change the picture make no program of their own: arguments an operation does not
// read, the alpha operation under a colour DOTPRODUCT3 (whose result is the alpha too), and the texture
// of a stage that reads none.
TEST(ProgramKeyTest, StatesThatCannotChangeThePictureShareOneKey) {
    const auto packedStage = [](const gl::RawStageStates& states, bool textured) {
        ProgramKey key;
        key.Stages.StageCount = 1;
        key.Stages.Stages[0] = gl::MakeStageKey(states, textured);
        return gl::PackProgramKey(key);
    };
    gl::RawStageStates select = RawStates(D3DTOP_SELECTARG1, D3DTOP_SELECTARG2);
    gl::RawStageStates otherArgs = select;
    otherArgs.ColorArg0 = otherArgs.ColorArg2 = otherArgs.AlphaArg0 = otherArgs.AlphaArg1 = D3DTA_TFACTOR;
    EXPECT_EQ(packedStage(select, true), packedStage(otherArgs, true));
    otherArgs.ColorArg1 = D3DTA_TFACTOR;
    EXPECT_NE(packedStage(select, true), packedStage(otherArgs, true));

    EXPECT_EQ(packedStage(RawStates(Op(StageOp::DotProduct3), D3DTOP_MODULATE), true),
              packedStage(RawStates(Op(StageOp::DotProduct3), Op(StageOp::Add)), true));

    gl::RawStageStates untextured = RawStates(D3DTOP_SELECTARG2, D3DTOP_SELECTARG2);
    EXPECT_EQ(packedStage(untextured, true), packedStage(untextured, false));
    EXPECT_NE(packedStage(RawStates(Op(StageOp::BlendTextureAlpha), D3DTOP_SELECTARG2), true),
              packedStage(RawStates(Op(StageOp::BlendTextureAlpha), D3DTOP_SELECTARG2), false));
}

// The generated code is only checked by the driver's compiler: each key of the table must compile and
// link, one stage at a time in the middle of three so that the registers pass through.
class ProgramCompileTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        m_surface.reset(CreateOpenGLSurface(nullptr));
        if (m_surface == nullptr || !m_surface->MakeCurrent()) {
            GTEST_SKIP() << "no OpenGL context on this machine";
        }
    }
    void TearDown() override {
        m_programs.Release();
        m_surface.reset();
        HeadlessFixture::TearDown();
    }

    gl::ProgramCache m_programs;
    std::unique_ptr<OpenGLSurface> m_surface;
};

TEST_F(ProgramCompileTest, EveryStageKeyCompiles) {
    ProgramKey base = StagesBase();
    base.Stages.StageCount = 3;
    base.HasNormal = true;
    for (const KeyChange& change : KeyChanges()) {
        if (change.Name.rfind("Stage0", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(change.Name);
        ProgramKey key = base;
        change.Apply(&key);
        std::swap(key.Stages.Stages[0], key.Stages.Stages[1]);
        std::swap(key.Stages.Coords[0], key.Stages.Coords[1]);
        EXPECT_NE(m_programs.Find(key), nullptr);
    }
    for (const bool lighting : {false, true}) {
        ProgramKey key = StagesBase();
        key.Lighting = lighting;
        key.Stages.Coords[2].Source = CoordSource::CameraReflection;
        key.Stages.Coords[5].Source = CoordSource::CameraPosition;
        key.Stages.Coords[3].Wrap = 3;
        key.Flat = lighting; // flat colours through the geometry program too
        EXPECT_NE(m_programs.Find(key), nullptr) << "all eight stages, lighting " << lighting;
    }
}

} // namespace
} // namespace felvaro::test
