// A scriptable fake of the graphics API's four interfaces for tests of the layers that drive a device.
//
//   FakeGraphics graphics;                                          // answers Direct3DCreate8 from now on
//   graphics.SetResult("IDirect3D8::CheckDeviceFormat", D3DERR_NOTAVAILABLE);      // no D16 depth buffer
//   graphics.QueueResults("IDirect3DDevice8::TestCooperativeLevel", {D3DERR_DEVICENOTRESET, D3D_OK});
//   graphics.SetAnswer("IDirect3D8::CreateDevice", RefuseDeviceType(D3DDEVTYPE_HAL));
//   ... run the code under test, with FakeGraphics::Direct3DCreate8 in place of the real one ...
//   EXPECT_THAT(graphics.Log().Names(), ElementsAre(...));
//   EXPECT_TRUE(graphics.AllReleased());
//
// Every method of every interface is recorded in one log, in call order (FakeCallLog.h), including AddRef
// and Release. A method's answer is, in this order: the next queued result, else the answer function, else
// the standing result, else D3D_OK. Methods are named "Interface::Method" everywhere. A scripted failure
// changes nothing (no device is made, no record filled, no pointer handed out). Besides its answers the fake
// keeps the state a caller can read back (transforms, lights, the material, buffer contents...), and checks
// what the platform would punish: a call on an object whose last reference was released, a Release too
// many, a buffer bound for drawing after its release, BeginScene inside a scene, drawing outside one.
//
// Reference counts are exactly the references handed to the code under test: creation gives one, AddRef
// and GetDirect3D/GetDevice one more, Release takes one. Binding a buffer to the device takes none, so a
// test sees every count reach 0 once the code has released all it was given. Objects stay readable after
// their last Release; they are freed with the FakeGraphics.
#pragma once

#include "d3d/d3d8.h"
#include "support/FakeCallLog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace felvaro::test {

class FakeGraphics;

// Reference counting and recording shared by the four fake objects.
class FakeObject {
public:
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    ULONG RefCount() const { return m_refCount; }
    const char* InterfaceName() const { return m_interfaceName; }
    // The interface pointer the code under test holds; FakeCall::object for this object's calls.
    const void* Self() const { return m_self; }

protected:
    FakeObject(FakeGraphics& graphics, const char* interfaceName, const void* self);
    ~FakeObject() = default;

    // AddRef and Release, logged; either fails the test on an object already released.
    ULONG LoggedAddRef();
    ULONG LoggedRelease();
    // A call record for one of this object's methods; fails the test when the object was released.
    FakeCall Begin(const char* method, std::vector<std::uint64_t> args = {}) const;
    // The scripted answer for the call being made.
    HRESULT Decide(const FakeCall& call) const;
    // Logs the call with its result and returns the result.
    HRESULT Finish(FakeCall call, HRESULT result) const;

    FakeGraphics& m_graphics;

private:
    const char* m_interfaceName;
    const void* m_self;
    ULONG m_refCount = 1;
};

class FakeDevice8;

class FakeDirect3D8 final : public IDirect3D8, public FakeObject {
public:
    explicit FakeDirect3D8(FakeGraphics& graphics);

    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;
};

// What a fake buffer holds: its description, its bytes and the range locked at the moment.
struct FakeBufferState {
    UINT length = 0;
    DWORD usage = 0;
    DWORD fvf = 0; // vertex buffers only
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    std::vector<BYTE> contents;
    bool locked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
};

// The two buffer interfaces have the same methods but for the description record.
template <class Interface, class Description> class FakeBuffer8 final : public Interface, public FakeObject {
public:
    FakeBuffer8(FakeGraphics& graphics, FakeDevice8& device, const char* interfaceName,
                FakeBufferState state);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** ppbData, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(Description* pDesc) override;

    const FakeBufferState& State() const { return m_state; }
    FakeDevice8& Device() const { return m_device; }

private:
    FakeDevice8& m_device;
    FakeBufferState m_state;
};

using FakeVertexBuffer8 = FakeBuffer8<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
using FakeIndexBuffer8 = FakeBuffer8<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;
extern template class FakeBuffer8<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
extern template class FakeBuffer8<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

// What a fake device holds; tests read it back.
struct FakeDeviceState {
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    HWND focusWindow = nullptr;
    DWORD behaviorFlags = 0;
    D3DPRESENT_PARAMETERS presentParameters{}; // as of creation or the last successful Reset
    D3DVIEWPORT8 viewport{};
    std::map<DWORD, D3DMATRIX> transforms; // a state never set reads back as identity
    std::map<DWORD, DWORD> renderStates;
    std::map<DWORD, D3DLIGHT8> lights;
    std::map<DWORD, BOOL> lightEnabled;
    D3DMATERIAL8 material{};
    std::map<std::pair<DWORD, DWORD>, DWORD> textureStageStates; // (stage, type)
    DWORD vertexShader = 0;
    FakeVertexBuffer8* streamSource = nullptr;
    UINT streamStride = 0;
    FakeIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;
    bool inScene = false;
    UINT resetCount = 0; // successful resets
};

class FakeDevice8 final : public IDirect3DDevice8, public FakeObject {
public:
    FakeDevice8(FakeGraphics& graphics, FakeDirect3D8& direct3D, FakeDeviceState state);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* pLight) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* pLight) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* pEnable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override;
    // The program above the view makes no textures, so the fake has none: CreateTexture answers
    // D3DERR_OUTOFVIDEOMEMORY, GetTexture null, ValidateDevice one pass.
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                          IDirect3DTexture8** ppTexture) override {
        if (ppTexture != nullptr) {
            *ppTexture = nullptr;
        }
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture8** ppTexture) override {
        if (ppTexture != nullptr) {
            *ppTexture = nullptr;
        }
        return D3D_OK;
    }
    HRESULT ValidateDevice(DWORD* pNumPasses) override {
        if (pNumPasses != nullptr) {
            *pNumPasses = 1;
        }
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT baseVertexIndex) override;
    // The program above the view reads no frames back, so the fake has no surfaces: the calls that would
    // make or hand one out answer D3DERR_NOTAVAILABLE with a null surface, and the copies D3DERR_INVALIDCALL.
    HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8** ppSurface) override {
        return NoSurface(ppSurface);
    }
    HRESULT CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8** ppBackBuffer) override {
        return NoSurface(ppBackBuffer);
    }
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override { return NoSurface(ppRenderTarget); }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override {
        return NoSurface(ppZStencilSurface);
    }

    const FakeDeviceState& State() const { return m_state; }
    FakeDirect3D8& Direct3D() const { return m_direct3D; }

private:
    static HRESULT NoSurface(IDirect3DSurface8** surface) {
        if (surface != nullptr) {
            *surface = nullptr;
        }
        return D3DERR_NOTAVAILABLE;
    }
    // Fails the test when a buffer bound for drawing has been released.
    void CheckBoundBuffers(const char* method) const;

    FakeDirect3D8& m_direct3D;
    FakeDeviceState m_state;
};

// Capabilities of a device type: all zero but the type.
inline D3DCAPS8 FakeCaps(D3DDEVTYPE deviceType) {
    D3DCAPS8 caps{};
    caps.DeviceType = deviceType;
    return caps;
}

// Values the fake reports, set by the test before the code under test asks.
struct FakeGraphicsSettings {
    bool direct3DCreateReturnsNull = false;
    UINT adapterCount = 1;
    D3DDISPLAYMODE displayMode{640, 480, 60, D3DFMT_X8R8G8B8};
    D3DCAPS8 capsHAL = FakeCaps(D3DDEVTYPE_HAL);
    D3DCAPS8 capsREF = FakeCaps(D3DDEVTYPE_REF);
    // The viewport a device reports after creation and after every successful Reset.
    D3DVIEWPORT8 viewport{0, 0, 640, 480, 0.0f, 1.0f};
    // The platform turns a requested back-buffer count of 0 into 1 and writes it back into the
    // caller's present parameters at creation and reset.
    UINT backBufferCountForZero = 1;
};

using FakeAnswer = std::function<HRESULT(const FakeCall& call)>;

// An answer for IDirect3D8::CreateDevice that refuses the one device type and creates every other.
FakeAnswer RefuseDeviceType(D3DDEVTYPE refused, HRESULT result = D3DERR_NOTAVAILABLE);

class FakeGraphics {
public:
    // The newest FakeGraphics answers Direct3DCreate8 until it is destroyed.
    FakeGraphics();
    ~FakeGraphics();
    FakeGraphics(const FakeGraphics&) = delete;
    FakeGraphics& operator=(const FakeGraphics&) = delete;

    // Stands in for the platform's Direct3DCreate8: a new fake Direct3D object with one reference from the
    // current FakeGraphics; null when settings say so, for a version other than D3D_SDK_VERSION, or when
    // no FakeGraphics exists (which also fails the test).
    static IDirect3D8* Direct3DCreate8(UINT sdkVersion);

    // Scripting. method is "Interface::Method", for example "IDirect3DDevice8::Reset"; an unknown name
    // fails the test at once rather than leaving a typo without effect. Only methods that return an
    // HRESULT take answers (AddRef, Release, GetAdapterCount and GetType do not).
    void SetResult(std::string_view method, HRESULT result);
    void QueueResults(std::string_view method, std::initializer_list<HRESULT> results);
    void SetAnswer(std::string_view method, FakeAnswer answer);
    // Forgets every answer (settings stay).
    void ClearAnswers();
    FakeGraphicsSettings& Settings() { return m_settings; }

    FakeCallLog& Log() { return m_log; }
    const FakeCallLog& Log() const { return m_log; }

    // Every object made so far, oldest first; the latest of each kind, or null when none was made.
    const std::vector<std::unique_ptr<FakeDirect3D8>>& Direct3Ds() const { return m_direct3Ds; }
    const std::vector<std::unique_ptr<FakeDevice8>>& Devices() const { return m_devices; }
    const std::vector<std::unique_ptr<FakeVertexBuffer8>>& VertexBuffers() const { return m_vertexBuffers; }
    const std::vector<std::unique_ptr<FakeIndexBuffer8>>& IndexBuffers() const { return m_indexBuffers; }
    FakeDirect3D8* Direct3D() const { return m_direct3Ds.empty() ? nullptr : m_direct3Ds.back().get(); }
    FakeDevice8* Device() const { return m_devices.empty() ? nullptr : m_devices.back().get(); }

    // Success when every object made has a count of 0; otherwise lists those still held and their counts.
    ::testing::AssertionResult AllReleased() const;

    // For the fake objects.
    HRESULT NextAnswer(const FakeCall& call);
    FakeDirect3D8& MakeDirect3D();
    FakeDevice8& MakeDevice(FakeDirect3D8& direct3D, FakeDeviceState state);
    FakeVertexBuffer8& MakeVertexBuffer(FakeDevice8& device, FakeBufferState state);
    FakeIndexBuffer8& MakeIndexBuffer(FakeDevice8& device, FakeBufferState state);

private:
    struct Script {
        std::deque<HRESULT> queued;
        FakeAnswer answer;
        bool hasStanding = false;
        HRESULT standing = D3D_OK;
    };
    Script& ScriptFor(std::string_view method);

    static FakeGraphics* s_current;
    FakeGraphics* m_previous;
    FakeGraphicsSettings m_settings;
    FakeCallLog m_log;
    std::map<std::string, Script, std::less<>> m_scripts;
    std::vector<std::unique_ptr<FakeDirect3D8>> m_direct3Ds;
    std::vector<std::unique_ptr<FakeDevice8>> m_devices;
    std::vector<std::unique_ptr<FakeVertexBuffer8>> m_vertexBuffers;
    std::vector<std::unique_ptr<FakeIndexBuffer8>> m_indexBuffers;
};

} // namespace felvaro::test
