/*
 * Drives the scriptable graphics fake through the interface pointers that code under test would
 * hold, then reads back its answers, log, reference counts and buffer bytes. Calls reach the
 * fixture's instance through the static Direct3DCreate8, which the newest FakeGraphics answers.
 * Misuse the fake must report is wrapped in EXPECT_NONFATAL_FAILURE, which catches the failure and
 * matches part of its text, so rewording such a message in the fake breaks tests here.
 */
#include "support/FakeGraphics.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

namespace felvaro::test {
namespace {

using ::testing::ElementsAre;

class FakeGraphicsTest : public ::testing::Test {
protected:
    // The Direct3D reference taken here is not released and its pointer is not returned. A test
    // that expects AllReleased must fetch the object through m_graphics.Direct3D() and release it
    // as well as the device.
    IDirect3DDevice8* CreateDevice(D3DDEVTYPE type = D3DDEVTYPE_REF) {
        IDirect3D8* direct3D = FakeGraphics::Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.Windowed = TRUE;
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(direct3D->CreateDevice(0, type, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         &device),
                  D3D_OK);
        return device;
    }

    // GoogleTest builds a new fixture object for each test, so scripts, settings and logged calls
    // do not carry over.
    FakeGraphics m_graphics;
};

TEST_F(FakeGraphicsTest, QueuedResultsComeFirstThenTheAnswerThenTheStandingResult) {
    IDirect3DDevice8* device = CreateDevice();
    // The standing result is set before the queue to show that the order of scripting does not
    // matter: calls one and two use up the queue, and only the third falls back to
    // D3DERR_DEVICELOST.
    m_graphics.SetResult("IDirect3DDevice8::TestCooperativeLevel", D3DERR_DEVICELOST);
    m_graphics.QueueResults("IDirect3DDevice8::TestCooperativeLevel", {D3DERR_DEVICENOTRESET, D3D_OK});

    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // The standing result is still in place, so E_FAIL shows that an answer function outranks it
    // once the queue is empty.
    m_graphics.SetAnswer("IDirect3DDevice8::TestCooperativeLevel", [](const FakeCall&) { return E_FAIL; });
    EXPECT_EQ(device->TestCooperativeLevel(), E_FAIL);

    std::vector<HRESULT> logged;
    for (const FakeCall* call : m_graphics.Log().All("IDirect3DDevice8::TestCooperativeLevel")) {
        logged.push_back(call->Result());
    }
    EXPECT_THAT(logged, ElementsAre(D3DERR_DEVICENOTRESET, D3D_OK, D3DERR_DEVICELOST, E_FAIL));
}

TEST_F(FakeGraphicsTest, RefusedDeviceTypeGivesNullAndMakesNoDevice) {
    m_graphics.SetAnswer("IDirect3D8::CreateDevice", RefuseDeviceType(D3DDEVTYPE_HAL));
    IDirect3D8* direct3D = FakeGraphics::Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    // Starting from a non-null pointer makes the null check below prove that the refused call
    // cleared it.
    auto* device = reinterpret_cast<IDirect3DDevice8*>(&parameters); // anything but null

    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(m_graphics.Devices().empty());

    // The script stays installed; its answer depends on the device type in the call, so the same
    // function lets the reference device through.
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &parameters, &device), D3D_OK);
    EXPECT_EQ(device, m_graphics.Device());
    EXPECT_EQ(parameters.BackBufferCount, 1u) << "a count of 0 is written back as 1";
    const FakeCall* create = m_graphics.Log().Last("IDirect3D8::CreateDevice");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->presentParameters.has_value());
    EXPECT_EQ(create->presentParameters->BackBufferCount, 0u) << "the record is copied as passed";
}

TEST_F(FakeGraphicsTest, UnknownMethodNameFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(m_graphics.SetResult("IDirect3DDevice8::Rest", E_FAIL), "no scriptable method");
    // GetAdapterCount is a real method, but it returns a UINT, so a scripted HRESULT could not be
    // its answer.
    EXPECT_NONFATAL_FAILURE(m_graphics.SetResult("IDirect3D8::GetAdapterCount", E_FAIL),
                            "no scriptable method");
}

TEST_F(FakeGraphicsTest, CountsAreTheReferencesHandedOut) {
    IDirect3DDevice8* device = CreateDevice();
    // The accessor hands out a plain pointer without adding a reference. The count of 2 below is
    // one from creation and one from GetDirect3D.
    IDirect3D8* direct3D = m_graphics.Direct3D();
    IDirect3D8* again = nullptr;
    ASSERT_EQ(device->GetDirect3D(&again), D3D_OK);
    EXPECT_EQ(again, direct3D);
    EXPECT_EQ(m_graphics.Direct3D()->RefCount(), 2u);

    EXPECT_FALSE(m_graphics.AllReleased());
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(direct3D->Release(), 0u);
    EXPECT_TRUE(m_graphics.AllReleased());
}

TEST_F(FakeGraphicsTest, UseAfterTheLastReleaseFailsTheTest) {
    IDirect3DDevice8* device = CreateDevice();
    // Takes the count from 1 to 0. The fake still owns the object, so the two calls below reach a
    // live C++ object and can be reported.
    device->Release();
    EXPECT_NONFATAL_FAILURE(device->BeginScene(), "last reference was released");
    EXPECT_NONFATAL_FAILURE(device->Release(), "last reference was released");
}

TEST_F(FakeGraphicsTest, DrawingWithAReleasedBufferFailsTheTest) {
    IDirect3DDevice8* device = CreateDevice();
    IDirect3DVertexBuffer8* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(48, 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED, &vertices),
              D3D_OK);
    // The stride is six floats of 4 bytes, position and normal. Binding takes no reference, so the
    // Release below drops the count to 0 while the device still points at the buffer.
    device->SetStreamSource(0, vertices, 24);
    vertices->Release();
    // Opens a scene so that drawing outside one is not reported too; EXPECT_NONFATAL_FAILURE
    // accepts exactly one failure.
    device->BeginScene();
    EXPECT_NONFATAL_FAILURE(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), "released vertex buffer");
}

TEST_F(FakeGraphicsTest, UnlockRecordsTheBytesWrittenThroughLock) {
    IDirect3DDevice8* device = CreateDevice();
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    BYTE* data = nullptr;
    // Locks bytes 2 to 5 of 8, which is why the contents checked below have two zeros on either
    // side of the written values.
    ASSERT_EQ(indices->Lock(2, 4, &data, 0), D3D_OK);
    const BYTE written[4] = {1, 2, 3, 4};
    std::memcpy(data, written, sizeof written);
    EXPECT_EQ(indices->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "already locked";
    indices->Unlock();

    const FakeCall* unlock = m_graphics.Log().Last("IDirect3DIndexBuffer8::Unlock");
    ASSERT_NE(unlock, nullptr);
    EXPECT_THAT(unlock->data, ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(m_graphics.IndexBuffers().back()->State().contents, ElementsAre(0, 0, 1, 2, 3, 4, 0, 0));
    // The buffer is unlocked by now, so the refusal comes from the range alone: 4 + 8 = 12 exceeds
    // the length of 8.
    EXPECT_EQ(indices->Lock(4, 8, &data, 0), D3DERR_INVALIDCALL) << "a range past the end";
}

TEST_F(FakeGraphicsTest, ScriptedLockFailureHandsOutNoPointer) {
    IDirect3DDevice8* device = CreateDevice();
    IDirect3DVertexBuffer8* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(24, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vertices), D3D_OK);
    // Creation has already succeeded, so the one queued failure is spent on the Lock below.
    m_graphics.QueueResults("IDirect3DVertexBuffer8::Lock", {E_OUTOFMEMORY});
    BYTE* data = nullptr;
    EXPECT_EQ(vertices->Lock(0, 0, &data, 0), E_OUTOFMEMORY);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(m_graphics.VertexBuffers().back()->State().locked);
}

TEST_F(FakeGraphicsTest, LogKeepsTestNotesInOrderAmongCalls) {
    IDirect3DDevice8* device = CreateDevice();
    // Drops the calls made while creating the device, so the exact list below starts at the note.
    m_graphics.Log().Clear();
    m_graphics.Log().Note("Render");
    device->BeginScene();
    device->EndScene();
    EXPECT_THAT(m_graphics.Log().Names(),
                ElementsAre("Render", "IDirect3DDevice8::BeginScene", "IDirect3DDevice8::EndScene"));
    // The filter leaves out BeginScene but keeps the remaining entries in log order, notes
    // included.
    EXPECT_THAT(m_graphics.Log().NamesAmong({"Render", "IDirect3DDevice8::EndScene"}),
                ElementsAre("Render", "IDirect3DDevice8::EndScene"));
}

} // namespace
} // namespace felvaro::test
