#include "scene/FelvaroView.h"

#include "scene/SceneAllocation.h"
#include "scene/SceneRandom.h"
#include "support/FakeGraphics.h"
#include "support/FloatCompare.h"
#include "scene/SceneFaults.h"

#include "SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace felvaro::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;

// ---- The cube, material and camera as they must come out, written out here from their definitions.

// Position then normal of the eight vertices.
constexpr float ExpectedVertexFloats[8][6] = {
    {-3, 3, -3, 0, 1, 0},   // 0
    {-3, 3, 3, 0, 1, 0},    // 1
    {3, 3, 3, 0, 1, 0},     // 2
    {3, 3, -3, 0, 1, 0},    // 3
    {-3, -3, -3, 0, -1, 0}, // 4
    {-3, -3, 3, 0, -1, 0},  // 5
    {3, -3, 3, 0, -1, 0},   // 6
    {3, -3, -3, 0, -1, 0},  // 7
};
constexpr WORD ExpectedIndices[36] = {0, 1, 2, 0, 2, 3, 4, 7, 6, 4, 6, 5, 2, 1, 5, 2, 5, 6,
                                      0, 3, 7, 0, 7, 4, 3, 2, 6, 3, 6, 7, 1, 0, 4, 1, 4, 5};

std::vector<BYTE> Bytes(const void* data, std::size_t size) {
    const auto* first = static_cast<const BYTE*>(data);
    return {first, first + size};
}

std::array<float, 3> Components(const D3DVECTOR& v) {
    return {v.x, v.y, v.z};
}

std::array<float, 16> Components(const D3DMATRIX& m) {
    return {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
            m._31, m._32, m._33, m._34, m._41, m._42, m._43, m._44};
}

std::array<float, 4> Components(const D3DCOLORVALUE& c) {
    return {c.r, c.g, c.b, c.a};
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

bool SameBits(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

const std::array<float, 3> ExpectedEye = {-10.392305f, 12.0f, -18.0f};
const std::array<float, 3> ExpectedUp = {0.25f, 0.8660254f, 0.4330127f};
const std::array<float, 3> ExpectedLightDirection = {-0.4330127f, 0.5f, -0.75f};
const std::array<float, 16> ExpectedView = {
    0.8660254f, 0.25f,      0.4330127f, 0, // row 1
    0,          0.8660254f, -0.5f,      0, // row 2
    -0.5f,      0.4330127f, 0.75f,      0, // row 3
    0,          0,          24,         1, // row 4
};

// ---- Fixtures.

// A scene view on the graphics fake.
class SceneOnFake : public SceneFixture {
protected:
    SceneOnFake() { m_host.Faults().Replace(ViewFaults::Direct3DCreate, &FakeGraphics::Direct3DCreate8); }
    ~SceneOnFake() override {
        DestroyView();
        EXPECT_TRUE(m_graphics.AllReleased());
    }

    // Opens on the fake; every call answers success. Then the log starts afresh.
    void OpenReady() {
        Open();
        ASSERT_EQ(View().m_hrDevice, S_OK);
        ASSERT_EQ(View().m_restoreCount, 1);
        Log().Clear();
    }
    FakeCallLog& Log() { return m_graphics.Log(); }
    FakeDevice8& Device() { return *m_graphics.Device(); }

    // The nth call (1 = the first) of the method from now answers code; the others succeed.
    void FailNthCall(const char* method, int nth, HRESULT code) {
        m_graphics.SetAnswer(method, [remaining = nth, code](const FakeCall&) mutable {
            return --remaining == 0 ? code : D3D_OK;
        });
    }

    ::testing::AssertionResult BuffersAllReleased() const {
        for (const auto& buffer : m_graphics.VertexBuffers()) {
            if (buffer->RefCount() != 0) {
                return ::testing::AssertionFailure() << "a vertex buffer holds " << buffer->RefCount();
            }
        }
        for (const auto& buffer : m_graphics.IndexBuffers()) {
            if (buffer->RefCount() != 0) {
                return ::testing::AssertionFailure() << "an index buffer holds " << buffer->RefCount();
            }
        }
        return ::testing::AssertionSuccess();
    }

    FakeGraphics m_graphics;
};

// ---- The class as a whole.

TEST(FelvaroViewClass, IsCreatableByNameAndStartsEmpty) {
    const CRuntimeClass* runtimeClass = RUNTIME_CLASS(CFelvaroView);
    EXPECT_STREQ(runtimeClass->m_lpszClassName, "CFelvaroView");
    EXPECT_EQ(runtimeClass->m_pBaseClass, RUNTIME_CLASS(CZYRD3DView8));
    EXPECT_EQ(runtimeClass->m_wSchema, 0xFFFFu);

    CObject* object = runtimeClass->CreateObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CFelvaroView)));
    delete object;

    ProbedFelvaroView view;
    EXPECT_EQ(view.m_ClearColor, 0xFF545454u);
    EXPECT_EQ(view.m_pCubeVertices, nullptr);
    EXPECT_EQ(view.m_pCubeIndices, nullptr);
    EXPECT_EQ(view.m_pMaterial, nullptr);
    EXPECT_EQ(view.m_pVB, nullptr);
    EXPECT_EQ(view.m_pIB, nullptr);
}

// Without a device every hook answers at once: nothing is allocated, drawn, set or timed, and no draw is
// taken from the generator.
TEST(FelvaroViewClass, HooksWithoutDeviceTouchNothing) {
    KnownDraws draws({0});
    ProbedFelvaroView view;
    EXPECT_EQ(view.InitDeviceObjects(), E_FAIL);
    EXPECT_EQ(view.m_pCubeVertices, nullptr);
    EXPECT_EQ(view.m_pCubeIndices, nullptr);
    EXPECT_EQ(view.m_pMaterial, nullptr);
    EXPECT_EQ(view.RestoreDeviceObjects(), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(view.FrameMove(), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(view.Render(), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(view.InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(view.DestroyDeviceObjects(), S_OK);
    EXPECT_EQ(view.DestroyDeviceObjects(), S_OK);
    EXPECT_EQ(KnownDraws::Count(), 0);
    EXPECT_EQ(view.m_nFrameMoveTimer, 0u);
}

// ---- Scene data.

TEST_F(SceneOnFake, CameraLooksAtTheCubeFromTheTwoTurns) {
    OpenReady();
    EXPECT_TRUE(AreNear(Components(View().m_vEye), ExpectedEye));
    EXPECT_TRUE(AreNear(Components(View().m_matView), ExpectedView));
    // The up vector is not kept; it is the view matrix's second column, since it is already at right
    // angles to the view direction.
    const D3DMATRIX& view = View().m_matView;
    EXPECT_TRUE(AreNear(std::array<float, 3>{view._12, view._22, view._32}, ExpectedUp));
    const D3DMATRIX identity = Identity();
    EXPECT_TRUE(SameBits(&View().m_matWorld, &identity, sizeof identity));
}

// The generator is seeded with the tick count at InitDeviceObjects, so the light's colours differ
// from run to run.
TEST_F(SceneOnFake, InitSeedsTheGeneratorWithTheTickCount) {
    m_host.Advance(12345);
    OpenReady();
    const int drawn[3] = {DrawSceneRandom(), DrawSceneRandom(), DrawSceneRandom()};
    std::srand(12345);
    for (int value : drawn) {
        EXPECT_EQ(value, DrawSceneRandom());
    }
}

TEST_F(SceneOnFake, MaterialIsDiffuseAndAmbientOnly) {
    OpenReady();
    const D3DMATERIAL8& material = *View().m_pMaterial;
    const D3DCOLORVALUE tint = {0.6f, 0.6f, 1.0f, 1.0f};
    const D3DCOLORVALUE none = {0, 0, 0, 0};
    EXPECT_TRUE(SameBits(&material.Diffuse, &tint, sizeof tint));
    EXPECT_TRUE(SameBits(&material.Ambient, &material.Diffuse, sizeof tint));
    EXPECT_TRUE(SameBits(&material.Specular, &none, sizeof none));
    EXPECT_TRUE(SameBits(&material.Emissive, &none, sizeof none));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(material.Power), 0u);
}

// Every index names one of the eight vertices, all eight are used, every triangle faces outwards, each
// face has its two triangles, and every edge is shared by exactly two triangles running it in opposite
// directions: a closed, consistently wound cube.
TEST_F(SceneOnFake, IndicesWindAClosedCubeFacingOutwards) {
    OpenReady();
    EXPECT_TRUE(SameBits(View().m_pCubeVertices, ExpectedVertexFloats, sizeof ExpectedVertexFloats));
    const CubeVertex* vertices = View().m_pCubeVertices;
    const WORD* indices = View().m_pCubeIndices;

    std::set<WORD> used;
    std::map<std::pair<WORD, WORD>, int> directedEdges;
    std::map<std::string, int> trianglesPerFace;
    for (int triangle = 0; triangle < 12; ++triangle) {
        const WORD a = indices[3 * triangle], b = indices[3 * triangle + 1], c = indices[3 * triangle + 2];
        SCOPED_TRACE("triangle " + std::to_string(triangle));
        ASSERT_LE(std::max({a, b, c}), 7);
        used.insert({a, b, c});
        ++directedEdges[{a, b}];
        ++directedEdges[{b, c}];
        ++directedEdges[{c, a}];

        const D3DVECTOR& pa = vertices[a].position;
        const D3DVECTOR& pb = vertices[b].position;
        const D3DVECTOR& pc = vertices[c].position;
        const float ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
        const float vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
        const std::array<float, 3> normal = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const std::array<float, 3> centroid = {(pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3,
                                               (pa.z + pb.z + pc.z) / 3};
        // Outward: along the axis of the face the triangle lies on, away from the centre.
        int axis = -1;
        for (int k = 0; k < 3; ++k) {
            if (normal[k] != 0) {
                EXPECT_EQ(axis, -1) << "the normal is not along one axis";
                axis = k;
            }
        }
        ASSERT_NE(axis, -1);
        EXPECT_GT(normal[axis] * centroid[axis], 0.0f);
        ++trianglesPerFace[std::to_string(axis) + (centroid[axis] > 0 ? "+" : "-")];
    }
    EXPECT_EQ(used.size(), 8u);
    EXPECT_EQ(trianglesPerFace.size(), 6u);
    for (const auto& [face, count] : trianglesPerFace) {
        EXPECT_EQ(count, 2) << "face " << face;
    }
    for (const auto& [edge, count] : directedEdges) {
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        EXPECT_EQ(directedEdges.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
    }
}

// Each allocation of InitDeviceObjects failing in turn: E_OUTOFMEMORY, the blocks made before it kept
// (and filled), and nothing after it set. DestroyDeviceObjects then frees what was kept.
TEST_F(SceneOnFake, FailedAllocationKeepsWhatWasBuiltBeforeIt) {
    OpenReady();
    for (unsigned failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
        View().InvalidateDeviceObjects();
        View().DestroyDeviceObjects();
        View().m_matWorld = {};
        View().m_vEye = {};
        m_host.Faults().Fail(SceneFaults::Allocation, FaultRule::Once(failing));

        EXPECT_EQ(View().InitDeviceObjects(), E_OUTOFMEMORY);
        ASSERT_EQ(View().m_pCubeVertices != nullptr, failing > 1);
        ASSERT_EQ(View().m_pCubeIndices != nullptr, failing > 2);
        EXPECT_EQ(View().m_pMaterial, nullptr);
        if (failing > 1) {
            EXPECT_TRUE(SameBits(View().m_pCubeVertices, ExpectedVertexFloats, sizeof ExpectedVertexFloats));
        }
        if (failing > 2) {
            EXPECT_TRUE(SameBits(View().m_pCubeIndices, ExpectedIndices, sizeof ExpectedIndices));
        }
        EXPECT_EQ(View().m_matWorld._11, 0.0f);
        EXPECT_EQ(View().m_vEye.y, 0.0f);

        EXPECT_EQ(View().DestroyDeviceObjects(), S_OK);
        EXPECT_EQ(View().m_pCubeVertices, nullptr);
        EXPECT_EQ(View().m_pCubeIndices, nullptr);
    }
}

// ---- Putting the scene on the device.

// The device's record of a restore of the open scene, alone.
class RestoreOnFake : public SceneOnFake {
protected:
    void SetUp() override {
        SceneOnFake::SetUp();
        OpenReady();
        View().InvalidateDeviceObjects();
        Log().Clear();
        ASSERT_EQ(View().RestoreDeviceObjects(), S_OK);
    }
};

TEST_F(RestoreOnFake, CallsTheDeviceInItsOrder) {
    EXPECT_THAT(Log().Names(),
                ElementsAre("IDirect3DDevice8::SetTransform", "IDirect3DDevice8::SetTransform",
                            "IDirect3DDevice8::SetTransform", "IDirect3DDevice8::CreateVertexBuffer",
                            "IDirect3DVertexBuffer8::Lock", "IDirect3DVertexBuffer8::Unlock",
                            "IDirect3DDevice8::CreateIndexBuffer", "IDirect3DIndexBuffer8::Lock",
                            "IDirect3DIndexBuffer8::Unlock", "IDirect3DDevice8::SetRenderState",
                            "IDirect3DDevice8::SetRenderState", "IDirect3DDevice8::SetLight",
                            "IDirect3DDevice8::LightEnable"));
}

TEST_F(RestoreOnFake, SetsTheWorldViewAndProjectionTransforms) {
    const auto transforms = Log().All("IDirect3DDevice8::SetTransform");
    ASSERT_EQ(transforms.size(), 3u);
    EXPECT_EQ(transforms[0]->args[0], 256u);
    EXPECT_EQ(transforms[1]->args[0], 2u);
    EXPECT_EQ(transforms[2]->args[0], 3u);
    EXPECT_TRUE(SameBits(&*transforms[0]->matrix, &View().m_matWorld, sizeof(D3DMATRIX)));
    EXPECT_TRUE(SameBits(&*transforms[1]->matrix, &View().m_matView, sizeof(D3DMATRIX)));
    // 640 by 480: the cotangent of pi/8, divided by the aspect for x; depth 1..300 onto 0..1.
    const std::array<float, 16> projection = {
        1.8106601f, 0,          0,           0, // row 1
        0,          2.4142134f, 0,           0, // row 2
        0,          0,          1.0033445f,  1, // row 3
        0,          0,          -1.0033445f, 0, // row 4
    };
    EXPECT_TRUE(AreNear(Components(*transforms[2]->matrix), projection));
    EXPECT_TRUE(SameBits(&*transforms[2]->matrix, &View().m_matProj, sizeof(D3DMATRIX)));
}

TEST_F(RestoreOnFake, FillsTheVertexAndIndexBuffers) {
    struct BufferCase {
        const char* create;
        const char* lock;
        const char* unlock;
        std::vector<std::uint64_t> creation; // length, usage, format or FVF, pool
        std::uint64_t bytes;
        std::vector<BYTE> contents;
    };
    const BufferCase cases[] = {
        {"IDirect3DDevice8::CreateVertexBuffer",
         "IDirect3DVertexBuffer8::Lock",
         "IDirect3DVertexBuffer8::Unlock",
         {192u, 0u, 0x12u, D3DPOOL_MANAGED},
         192u,
         Bytes(ExpectedVertexFloats, sizeof ExpectedVertexFloats)},
        {"IDirect3DDevice8::CreateIndexBuffer",
         "IDirect3DIndexBuffer8::Lock",
         "IDirect3DIndexBuffer8::Unlock",
         {72u, 0u, D3DFMT_INDEX16, D3DPOOL_MANAGED},
         72u,
         Bytes(ExpectedIndices, sizeof ExpectedIndices)},
    };
    for (const BufferCase& buffer : cases) {
        SCOPED_TRACE(buffer.create);
        const FakeCall& create = Log().LastCall(buffer.create);
        ASSERT_GE(create.args.size(), 4u);
        EXPECT_EQ(std::vector<std::uint64_t>(create.args.begin(), create.args.begin() + 4), buffer.creation);
        const FakeCall& lock = Log().LastCall(buffer.lock);
        ASSERT_GE(lock.args.size(), 4u);
        EXPECT_EQ(lock.args[0], 0u);
        EXPECT_EQ(lock.args[1], buffer.bytes);
        EXPECT_EQ(lock.args[3], 0u);
        EXPECT_EQ(Log().LastCall(buffer.unlock).data, buffer.contents);
    }
}

TEST_F(RestoreOnFake, SetsAmbientLightingAndAWhitePointLightAtTheEye) {
    const auto states = Log().All("IDirect3DDevice8::SetRenderState");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_THAT(states[0]->args, ElementsAre(D3DRS_AMBIENT, 0xFFCCCCCCu));
    EXPECT_THAT(states[1]->args, ElementsAre(D3DRS_LIGHTING, 1u));

    const FakeCall& setLight = Log().LastCall("IDirect3DDevice8::SetLight");
    ASSERT_TRUE(setLight.light.has_value());
    const D3DLIGHT8& light = *setLight.light;
    EXPECT_EQ(setLight.args[0], 0u);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(Components(light.Diffuse), (std::array<float, 4>{1, 1, 1, 0}));
    EXPECT_EQ(Components(light.Specular), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Components(light.Ambient), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(SameBits(&light.Position, &View().m_vEye, sizeof(D3DVECTOR)));
    EXPECT_TRUE(AreNear(Components(light.Direction), ExpectedLightDirection));
    EXPECT_EQ(light.Range, 300.0f);
    EXPECT_EQ(
        (std::array<float, 5>{light.Falloff, light.Theta, light.Phi, light.Attenuation0, light.Attenuation1}),
        (std::array<float, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(light.Attenuation2, 0.0f);
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::LightEnable").args, ElementsAre(0u, 1u));
}

TEST_F(RestoreOnFake, StartsTheFrameMoveTimerAtATenthOfASecond) {
    EXPECT_EQ(View().m_nFrameMoveTimer, ZYRD_FRAMEMOVE_TIMER_ID);
    EXPECT_EQ(View().m_nFrameMoveInterval, 100u);
    m_host.RunFor(300);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetLight"), 4u) << "one restore and three frame-move ticks";
}

// A client area without height makes the aspect infinite, or not a number without width either; the
// projection keeps the plain division and goes to the device as it comes out.
TEST_F(SceneOnFake, ZeroHeightKeepsThePlainDivision) {
    OpenReady();
    View().InvalidateDeviceObjects();
    View().m_fHeight = 0.0f;
    ASSERT_EQ(View().RestoreDeviceObjects(), S_OK);
    EXPECT_EQ(View().m_matProj._11, 0.0f) << "the cotangent over an infinite aspect";
    EXPECT_TRUE(IsNear(View().m_matProj._22, 2.4142134));

    View().InvalidateDeviceObjects();
    View().m_fWidth = 0.0f;
    ASSERT_EQ(View().RestoreDeviceObjects(), S_OK);
    const FakeCall& projection = Log().LastCall("IDirect3DDevice8::SetTransform");
    ASSERT_TRUE(projection.matrix.has_value());
    EXPECT_TRUE(std::isnan(projection.matrix->_11));
}

struct RestoreFailure {
    const char* name;
    const char* method;
    int nth; // which call of the method fails
    HRESULT code;
    const char* errorLine; // null: nothing reported
    bool vertexBufferHeld;
    bool indexBufferHeld;
};

void PrintTo(const RestoreFailure& failure, std::ostream* out) {
    *out << failure.name;
}

const RestoreFailure RestoreFailures[] = {
    {"WorldTransform", "IDirect3DDevice8::SetTransform", 1, D3DERR_INVALIDCALL, nullptr, false, false},
    {"ViewTransform", "IDirect3DDevice8::SetTransform", 2, D3DERR_INVALIDCALL, nullptr, false, false},
    {"ProjectionTransform", "IDirect3DDevice8::SetTransform", 3, D3DERR_INVALIDCALL, nullptr, false, false},
    {"CreateVertexBuffer", "IDirect3DDevice8::CreateVertexBuffer", 1, D3DERR_OUTOFVIDEOMEMORY,
     "ERROR: RestoreDeviceObjects: CreateVertexBuffer returned 0x8876017C ('D3DERR_OUTOFVIDEOMEMORY')\n",
     false, false},
    {"LockVertexBuffer", "IDirect3DVertexBuffer8::Lock", 1, D3DERR_INVALIDCALL,
     "ERROR: RestoreDeviceObjects: Lock (Vertex Buffer) returned 0x8876086C ('D3DERR_INVALIDCALL')\n", true,
     false},
    {"CreateIndexBuffer", "IDirect3DDevice8::CreateIndexBuffer", 1, E_OUTOFMEMORY,
     "ERROR: RestoreDeviceObjects: CreateIndexBuffer returned 0x8007000E ('E_OUTOFMEMORY')\n", true, false},
    {"LockIndexBuffer", "IDirect3DIndexBuffer8::Lock", 1, D3DERR_INVALIDCALL,
     "ERROR: RestoreDeviceObjects: Lock (Index Buffer) returned 0x8876086C ('D3DERR_INVALIDCALL')\n", true,
     true},
};

class RestoreFailureTest : public SceneOnFake, public ::testing::WithParamInterface<RestoreFailure> {};

// A failing step ends the restore with its code: a transform silently, a buffer step with its report.
// What was created before stays held for the next InvalidateDeviceObjects; no state, light or timer
// follows the failure.
TEST_P(RestoreFailureTest, EndsWithTheCodeAndKeepsWhatWasMade) {
    const RestoreFailure& failure = GetParam();
    OpenReady();
    View().InvalidateDeviceObjects();
    Log().Clear();
    std::strcpy(g_szError, "earlier line\n");
    FailNthCall(failure.method, failure.nth, failure.code);

    EXPECT_EQ(View().RestoreDeviceObjects(), failure.code);
    EXPECT_STREQ(g_szError, failure.errorLine != nullptr ? failure.errorLine : "earlier line\n");
    EXPECT_EQ(View().m_pVB != nullptr, failure.vertexBufferHeld);
    EXPECT_EQ(View().m_pIB != nullptr, failure.indexBufferHeld);
    if (failure.indexBufferHeld || std::string(failure.name) == "CreateIndexBuffer") {
        // The vertex buffer was filled before the index buffer failed.
        EXPECT_EQ(m_graphics.VertexBuffers().back()->State().contents,
                  Bytes(ExpectedVertexFloats, sizeof ExpectedVertexFloats));
    }
    EXPECT_EQ(View().m_nFrameMoveTimer, 0u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetRenderState"), 0u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetLight"), 0u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::LightEnable"), 0u);

    EXPECT_EQ(View().InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(View().m_pVB, nullptr);
    EXPECT_EQ(View().m_pIB, nullptr);
    EXPECT_TRUE(BuffersAllReleased());
}

INSTANTIATE_TEST_SUITE_P(EachStep, RestoreFailureTest, ::testing::ValuesIn(RestoreFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneOnFake, InvalidateReleasesOnceAndStopsTheFrameMoveTicks) {
    OpenReady();
    EXPECT_EQ(View().InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(View().m_pVB, nullptr);
    EXPECT_EQ(View().m_pIB, nullptr);
    EXPECT_TRUE(BuffersAllReleased());
    EXPECT_EQ(View().m_nFrameMoveTimer, 0u);
    const std::size_t callsAfterFirst = Log().Calls().size();

    EXPECT_EQ(View().InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(Log().Calls().size(), callsAfterFirst) << "the second call released something again";
    m_host.RunFor(500);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetLight"), 0u) << "a frame move ran after the timer stopped";
}

// ---- Animation and drawing.

// The four draws become red, green, blue and alpha in the order drawn; 0 gives 0.5 and 32767 exactly 1.
// The light is otherwise the one of the restore, and the whole window becomes due for painting without
// an erase.
TEST_F(SceneOnFake, FrameMoveColoursTheLightFromFourDrawsInOrder) {
    OpenReady();
    KnownDraws draws({0, 32767, 16384, 1000});
    ::ValidateRect(ViewWindow(), nullptr);

    EXPECT_EQ(View().FrameMove(), S_OK);

    EXPECT_EQ(KnownDraws::Count(), 4);
    ASSERT_THAT(Log().Names(), ElementsAre("IDirect3DDevice8::SetLight", "IDirect3DDevice8::LightEnable"));
    const FakeCall& setLight = Log().LastCall("IDirect3DDevice8::SetLight");
    ASSERT_TRUE(setLight.light.has_value());
    const D3DLIGHT8& light = *setLight.light;
    EXPECT_EQ(light.Diffuse.r, 0.5f);
    EXPECT_EQ(light.Diffuse.g, 1.0f);
    EXPECT_EQ(light.Diffuse.b, 16384.0f / 65534.0f + 0.5f);
    EXPECT_EQ(light.Diffuse.a, 1000.0f / 65534.0f + 0.5f);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_TRUE(SameBits(&light.Position, &View().m_vEye, sizeof(D3DVECTOR)));
    EXPECT_TRUE(AreNear(Components(light.Direction), ExpectedLightDirection));
    EXPECT_EQ(light.Range, 300.0f);
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::LightEnable").args, ElementsAre(0u, 1u));

    RECT due{};
    ASSERT_TRUE(::GetUpdateRect(ViewWindow(), &due, FALSE));
    EXPECT_EQ(due.left, 0);
    EXPECT_EQ(due.top, 0);
    EXPECT_EQ(due.right, SceneWidthPx);
    EXPECT_EQ(due.bottom, SceneHeightPx);
    View().m_messages.clear();
    m_host.Pump();
    EXPECT_THAT(View().m_messages, ElementsAre(static_cast<UINT>(WM_PAINT)));
}

// A paint binds the cube and draws its 12 triangles from 8 vertices; the draw's own result does not
// become Render's.
TEST_F(SceneOnFake, RenderBindsTheCubeAndDrawsTwelveTriangles) {
    OpenReady();
    m_graphics.SetResult("IDirect3DDevice8::DrawIndexedPrimitive", D3DERR_INVALIDCALL);
    Paint();

    const auto names = Log().Names();
    const auto begin = std::find(names.begin(), names.end(), "IDirect3DDevice8::BeginScene");
    const auto end = std::find(names.begin(), names.end(), "IDirect3DDevice8::EndScene");
    ASSERT_NE(begin, names.end());
    ASSERT_NE(end, names.end());
    ASSERT_THAT(std::vector<std::string>(begin + 1, end),
                ElementsAre("IDirect3DDevice8::SetStreamSource", "IDirect3DDevice8::SetVertexShader",
                            "IDirect3DDevice8::SetIndices", "IDirect3DDevice8::SetTexture",
                            "IDirect3DDevice8::SetMaterial", "IDirect3DDevice8::SetTextureStageState",
                            "IDirect3DDevice8::SetTextureStageState",
                            "IDirect3DDevice8::DrawIndexedPrimitive"));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::SetStreamSource").args,
                ElementsAre(0u, FakeArg(View().m_pVB), 24u));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::SetVertexShader").args, ElementsAre(0x12u));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::SetIndices").args, ElementsAre(FakeArg(View().m_pIB), 0u));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::SetTexture").args, ElementsAre(0u, 0u));
    const FakeCall& setMaterial = Log().LastCall("IDirect3DDevice8::SetMaterial");
    ASSERT_TRUE(setMaterial.material.has_value());
    EXPECT_TRUE(SameBits(&*setMaterial.material, View().m_pMaterial, sizeof(D3DMATERIAL8)));
    const auto stages = Log().All("IDirect3DDevice8::SetTextureStageState");
    EXPECT_THAT(stages[0]->args, ElementsAre(0u, D3DTSS_COLORARG1, D3DTA_DIFFUSE));
    EXPECT_THAT(stages[1]->args, ElementsAre(0u, D3DTSS_COLOROP, D3DTOP_SELECTARG1));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::DrawIndexedPrimitive").args,
                ElementsAre(D3DPT_TRIANGLELIST, 0u, 8u, 0u, 12u));
    EXPECT_STREQ(g_szError, "") << "Render reported the draw's result";
}

// After the index buffer could not be made, paints still clear and present but bind and draw nothing,
// and the restore's report is not replaced by one from every frame.
TEST_F(SceneOnFake, PaintWithAMissingBufferShowsTheClearColourOnly) {
    OpenReady();
    View().InvalidateDeviceObjects();
    m_graphics.SetResult("IDirect3DDevice8::CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(View().RestoreDeviceObjects(), D3DERR_OUTOFVIDEOMEMORY);
    const std::string report = g_szError;
    Log().Clear();

    Paint();
    EXPECT_THAT(Log().NamesAmong({"IDirect3DDevice8::Clear", "IDirect3DDevice8::BeginScene",
                                  "IDirect3DDevice8::SetStreamSource", "IDirect3DDevice8::SetIndices",
                                  "IDirect3DDevice8::SetMaterial", "IDirect3DDevice8::DrawIndexedPrimitive",
                                  "IDirect3DDevice8::EndScene", "IDirect3DDevice8::Present"}),
                ElementsAre("IDirect3DDevice8::Clear", "IDirect3DDevice8::BeginScene",
                            "IDirect3DDevice8::EndScene", "IDirect3DDevice8::Present"));
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::Clear").args, ElementsAre(_, _, _, 0xFF545454u, _));
    EXPECT_EQ(g_szError, report);
}

// The device is not ready at the initial update, so the scene is built at the first reset, whose
// InitDeviceObjects fails unexamined. The restore then refuses to run on missing data (reported by the
// reset), paints show the clear colour only, and closing frees the part that was built.
TEST_F(SceneOnFake, FailedInitOnTheResetPathLeavesAnEmptyScene) {
    m_graphics.QueueResults("IDirect3DDevice8::TestCooperativeLevel", {D3DERR_DEVICENOTRESET});
    m_host.Faults().Fail(SceneFaults::Allocation, FaultRule::Once(2));
    Open();

    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_NE(View().m_pCubeVertices, nullptr);
    EXPECT_EQ(View().m_pCubeIndices, nullptr);
    EXPECT_STREQ(g_szError, "ERROR: Reset3D: RestoreDeviceObjects returned 0x80004005 ('E_FAIL')\n");
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetTransform"), 0u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::CreateVertexBuffer"), 0u);
    EXPECT_EQ(View().m_nFrameMoveTimer, 0u);

    Log().Clear();
    Paint();
    EXPECT_EQ(Log().Count("IDirect3DDevice8::Present"), 1u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::SetStreamSource"), 0u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::DrawIndexedPrimitive"), 0u);

    DestroyView(); // the fixture then checks every reference is released; the sanitizers check the blocks
}

// A view deleted while its scene is on the device (no WM_DESTROY reached its hooks) still lets go of
// its buffers before the base releases the device.
TEST_F(SceneOnFake, DeletingARestoredViewReleasesItsBuffers) {
    OpenReady();
    ASSERT_NE(View().m_pVB, nullptr);
    delete m_view;
    m_view = nullptr;
    EXPECT_TRUE(BuffersAllReleased());
}

} // namespace
} // namespace felvaro::test
