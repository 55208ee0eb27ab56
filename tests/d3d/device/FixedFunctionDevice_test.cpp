// What the device core hands a device with each draw: the groups of settings changed since its last draw,
// so that a device keeping state of its own between draws sends only those.
#include "d3d/device/FixedFunctionDevice.h"

#include "d3d/DeviceFixture.h"
#include "d3d/device/DeviceCaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using device::FixedFunctionDevice;

// A device that draws nothing and keeps what each draw was told had changed.
class RecordingDevice final : public FixedFunctionDevice {
public:
    // Create calls the lambda to build the device. The lambda can use the private constructor
    // because it is written inside the class, and it captures by reference, so it must not be kept
    // after Make returns. A failed allocation gives null rather than an exception. The vector
    // behind changes is not copied and must outlive the device.
    static HRESULT Make(IDirect3D8* direct3D, HWND window, D3DPRESENT_PARAMETERS* parameters,
                        IDirect3DDevice8** device, std::vector<DWORD>* changes) {
        return Create(D3DCREATE_SOFTWARE_VERTEXPROCESSING, window, parameters, device,
                      [&] { return new (std::nothrow) RecordingDevice(direct3D, window, changes); });
    }

    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        device::FillCommonDeviceCaps(0, caps);
        caps->MaxSimultaneousTextures = 1; // a texture that is bound may be drawn
        caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
        caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP;
        return D3D_OK;
    }

private:
    RecordingDevice(IDirect3D8* direct3D, HWND window, std::vector<DWORD>* changes)
        : FixedFunctionDevice(direct3D, window), m_changes(changes) {}

    // Reports success without allocating anything, since Draw never writes a pixel.
    HRESULT CreateFrameBuffers(const device::PresentSetup& /*setup*/) override { return D3D_OK; }
    // Keeps the mask alone and ignores the rest of the input; one entry is added for each call, so
    // an empty vector means that the draw never got this far.
    void Draw(const DrawInput& input) override { m_changes->push_back(input.Changed); }
    void ClearRect(const RECT& /*rect*/, DWORD /*flags*/, D3DCOLOR /*color*/, float /*z*/) override {}
    BOOL PresentRect(HWND /*window*/, const RECT& /*source*/) override { return TRUE; }
    // There are no stored pixels to give, so this reports failure and leaves the caller's buffer
    // as it was.
    bool ReadBackBuffer(const RECT& /*rect*/, DWORD* /*pixels*/, UINT /*pitchBytes*/) override {
        return false;
    }
    bool WriteBackBuffer(const RECT& /*rect*/, const DWORD* /*pixels*/, UINT /*pitchBytes*/) override {
        return false;
    }

    // Not owned; the fixture's vector, which the device writes to until its last draw.
    std::vector<DWORD>* m_changes;
};

class ChangedSettingsTest : public GraphicsFixture {
protected:
    // Leaves the device ready to draw, with a stream and a vertex format set and a scene open. The
    // index buffer and the texture are created but not bound, so that the tests decide when those
    // groups change.
    void SetUp() override {
        GraphicsFixture::SetUp();
        m_parameters = WindowedParameters(m_window);
        ASSERT_EQ(RecordingDevice::Make(m_direct3D, m_window, &m_parameters, &m_device, &m_changes), D3D_OK);
        // Three vertices are just enough for the single triangle that DrawAndTakeChanges draws.
        ASSERT_EQ(m_device->CreateVertexBuffer(3 * sizeof(ColoredVertex), 0, ColoredFvf, D3DPOOL_MANAGED,
                                               &m_buffer),
                  D3D_OK);
        // Six bytes hold three 16-bit indices.
        ASSERT_EQ(m_device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_indices), D3D_OK);
        ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture), D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, m_buffer, sizeof(ColoredVertex)), D3D_OK);
        ASSERT_EQ(m_device->SetVertexShader(ColoredFvf), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    }

    // Runs even when an ASSERT stopped SetUp half way, hence the null checks. The resources go
    // before the device that made them, and the base fixture comes last because the device was
    // made from its window and Direct3D object.
    void TearDown() override {
        if (m_texture != nullptr) {
            m_texture->Release();
        }
        if (m_indices != nullptr) {
            m_indices->Release();
        }
        if (m_buffer != nullptr) {
            m_buffer->Release();
        }
        if (m_device != nullptr) {
            m_device->Release();
        }
        GraphicsFixture::TearDown();
    }

    // What the device was told had changed at one more draw.
    DWORD DrawAndTakeChanges() {
        // Earlier draws are dropped, so the last entry can only come from the draw below.
        m_changes.clear();
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        // All bits set stands for a draw that never reached the device; returning zero there would
        // pass as "nothing changed".
        return m_changes.empty() ? ~DWORD{0} : m_changes.back();
    }

    D3DPRESENT_PARAMETERS m_parameters{};
    IDirect3DDevice8* m_device = nullptr;
    IDirect3DVertexBuffer8* m_buffer = nullptr;
    IDirect3DIndexBuffer8* m_indices = nullptr;
    IDirect3DTexture8* m_texture = nullptr;
    std::vector<DWORD> m_changes;
};

// The second draw follows with no call between, so its zero shows that a draw uses up the marks it
// was handed.
TEST_F(ChangedSettingsTest, FirstDrawHasEverythingChangedAndTheNextNothing) {
    EXPECT_EQ(DrawAndTakeChanges(), DWORD{device::ChangedEverything});
    EXPECT_EQ(DrawAndTakeChanges(), 0u);
}

TEST_F(ChangedSettingsTest, EachCallMarksItsOwnGroupAndAFailedCallNone) {
    const D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const D3DVIEWPORT8 viewport{0, 0, 8, 8, 0.0f, 1.0f};
    const D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 1.0f;
    struct Case {
        const char* Name;
        std::function<HRESULT(IDirect3DDevice8*)> Call;
        // Also says whether the call should succeed: zero marks a call that must fail.
        DWORD Expected;
    };
    // The cases share one device and run in order, so light 0 has been set before LightEnable
    // turns it on. SetVertexShader and SetStreamSource repeat what SetUp already set and must
    // still be marked: a successful call counts as a change even when the value stays the same.
    const std::vector<Case> cases = {
        {"SetWorld", [&](auto* d) { return d->SetTransform(D3DTS_WORLD, &identity); }, device::ChangedWorld},
        {"SetView", [&](auto* d) { return d->SetTransform(D3DTS_VIEW, &identity); }, device::ChangedView},
        {"SetProjection", [&](auto* d) { return d->SetTransform(D3DTS_PROJECTION, &identity); },
         device::ChangedProjection},
        {"SetViewport", [&](auto* d) { return d->SetViewport(&viewport); }, device::ChangedViewport},
        {"SetMaterial", [&](auto* d) { return d->SetMaterial(&material); }, device::ChangedMaterial},
        {"SetLight", [&](auto* d) { return d->SetLight(0, &light); }, device::ChangedLights},
        {"LightEnable", [](auto* d) { return d->LightEnable(0, TRUE); }, device::ChangedLights},
        {"SetRenderState", [](auto* d) { return d->SetRenderState(D3DRS_LIGHTING, FALSE); },
         device::ChangedRenderStates},
        {"SetTextureStageState",
         [](auto* d) { return d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); },
         device::ChangedStageStates},
        {"SetVertexShader", [](auto* d) { return d->SetVertexShader(ColoredFvf); },
         device::ChangedVertexFormat},
        {"SetStreamSource", [&](auto* d) { return d->SetStreamSource(0, m_buffer, sizeof(ColoredVertex)); },
         device::ChangedStream},
        {"SetIndices", [&](auto* d) { return d->SetIndices(m_indices, 0); }, device::ChangedIndices},
        {"SetTexture", [&](auto* d) { return d->SetTexture(1, m_texture); }, device::ChangedTextures},
        {"SetTextureTransform", [&](auto* d) { return d->SetTransform(D3DTS_TEXTURE7, &identity); },
         device::ChangedTextureTransforms},
        {"FailedSetTransform",
         [&](auto* d) { return d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(24), &identity); }, 0},
        {"FailedSetTexture", [&](auto* d) { return d->SetTexture(8, m_texture); }, 0},
        {"FailedSetRenderState", [](auto* d) { return d->SetRenderState(D3DRS_FOGENABLE, 7); }, 0},
        {"FailedSetLight", [](auto* d) { return d->SetLight(0, nullptr); }, 0},
        {"FailedSetViewport", [](auto* d) { return d->SetViewport(nullptr); }, 0},
    };
    // Uses up the marks of creation and SetUp, without which the first case would see everything
    // changed.
    DrawAndTakeChanges();
    for (const Case& change : cases) {
        SCOPED_TRACE(change.Name);
        EXPECT_EQ(change.Call(m_device) == D3D_OK, change.Expected != 0);
        // The draw checks the exact mask, so a stray extra group fails too, and it also clears the
        // marks for the next case.
        EXPECT_EQ(DrawAndTakeChanges(), change.Expected);
    }
}

TEST_F(ChangedSettingsTest, ChangesMadeWhileLostReachTheFirstDrawAfterTheReset) {
    DrawAndTakeChanges();
    // On its own this would mark only the render states; the full mask expected at the end
    // therefore has to come from the reset.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    // The reset has dropped the stream and the vertex format, so both are set again before
    // drawing. The buffer itself is in the managed pool and lives through a reset.
    ASSERT_EQ(m_device->SetStreamSource(0, m_buffer, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(ColoredFvf), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(DrawAndTakeChanges(), DWORD{device::ChangedEverything}) << "a reset puts every setting back";
}

TEST_F(ChangedSettingsTest, ReleasingTheBoundStreamMarksItChanged) {
    ASSERT_EQ(m_device->SetIndices(m_indices, 0), D3D_OK);
    // Clears the mark left by SetIndices, so the index bit seen at the end cannot come from that
    // call.
    DrawAndTakeChanges();
    IDirect3DVertexBuffer8* other = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(3 * sizeof(ColoredVertex), 0, ColoredFvf, D3DPOOL_MANAGED, &other),
              D3D_OK);
    // A count of zero while the buffer is still bound shows that the binding is not part of the
    // count the caller sees. Nothing sets indices after this, so the index bit in the final mask
    // comes from this release.
    ASSERT_EQ(m_indices->Release(), 0u);
    // Keeps TearDown from releasing the buffer a second time.
    m_indices = nullptr;
    // The draw at the end still needs a stream, so the new buffer takes the place of the old one
    // before that is released.
    ASSERT_EQ(m_device->SetStreamSource(0, other, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(m_buffer->Release(), 0u);
    // Hands the new buffer to the fixture, whose TearDown releases it.
    m_buffer = other;
    EXPECT_EQ(DrawAndTakeChanges(), DWORD{device::ChangedStream | device::ChangedIndices});
}

} // namespace
} // namespace felvaro::test
