// What every device of this graphics layer shares: the checking of each call against the platform's
// rules, the state a draw reads (transforms, lights, material, render and texture-stage states, the
// viewport, the bound buffers), scenes, buffers in system memory, and loss on a change of display mode.
// A device type derives from it and adds what differs: how it draws, clears, presents and resets.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/ReferenceCounted.h"
#include "d3d/d3d8.h"
#include "d3d/device/BufferStorage.h"
#include "d3d/device/DeviceSettings.h"
#include "d3d/device/FrameSurface.h"
#include "d3d/device/Primitives.h"
#include "d3d/device/PresentParameters.h"

#include <memory>
#include <vector>

namespace felvaro::device {

class VertexBuffer;
class IndexBuffer;
class Texture;

class FixedFunctionDevice : public ReferenceCounted<IDirect3DDevice8> {
public:
    // The last release first drops the textures the device still binds, while the device type is whole.
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** direct3D) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    // Also refuses (D3DERR_INVALIDCALL) a format CheckTextureFormat refuses and sizes the caps do not take
    // (MaxTextureWidth/Height; D3DPTEXTURECAPS_POW2, with NONPOW2CONDITIONAL for one level only).
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** vertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** indexBuffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    // Takes a texture of this device in the default or managed pool (a system-memory texture cannot be
    // drawn, as the caps say without D3DDEVCAPS_TEXTURESYSTEMMEMORY), or null.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    // The states checked against the device's caps (ValidateStageStates), then the device type's own
    // ValidateStates.
    HRESULT ValidateDevice(DWORD* passes) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                      IDirect3DSurface8* destination, const POINT* destinationPoints) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;

    // CreateDevice of a device type: checks the behaviour flags and the focus window, makes the device
    // with make() (null: out of memory) and applies the parameters. On failure *device is null and the
    // device made is released.
    template <typename MakeDevice>
    static HRESULT Create(DWORD behaviorFlags, HWND focusWindow, D3DPRESENT_PARAMETERS* parameters,
                          IDirect3DDevice8** device, const MakeDevice& make) {
        if (device == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *device = nullptr;
        if (!AreValidCreationArguments(behaviorFlags, focusWindow)) {
            return D3DERR_INVALIDCALL;
        }
        FixedFunctionDevice* created = make();
        if (created == nullptr) {
            return E_OUTOFMEMORY;
        }
        const HRESULT initialized = created->Initialize(parameters);
        if (initialized != D3D_OK) {
            created->Release();
            return initialized;
        }
        *device = created;
        return D3D_OK;
    }

    // Book-keeping of the buffers this device made; a destroyed buffer is unbound.
    void OnBufferCreated(D3DPOOL pool);
    void OnBufferDestroyed(const VertexBuffer* buffer, D3DPOOL pool);
    void OnBufferDestroyed(const IndexBuffer* buffer, D3DPOOL pool);
    // Book-keeping of the textures this device made (a bound texture is never destroyed: it is referenced).
    void OnTextureCreated(Texture* texture);
    void OnTextureDestroyed(Texture* texture);

protected:
    // What one checked draw reads from the bound buffers.
    struct DrawInput {
        D3DPRIMITIVETYPE Type = D3DPT_TRIANGLELIST;
        UINT PrimitiveCount = 0;
        const BYTE* FirstVertex = nullptr; // the first vertex the draw reads, in the stream's memory
        UINT VertexCount = 0;              // how many vertices from FirstVertex it may read
        IndexSource Indices;               // Indices.Indices null: not indexed
        UINT StartVertex = 0;              // DrawPrimitive: the stream's vertex at FirstVertex
        UINT StartIndex = 0;               // DrawIndexedPrimitive: the first index read
        DWORD Changed = ChangedEverything; // ChangedSettings since the device last drew
    };

    FixedFunctionDevice(IDirect3D8* direct3D, HWND focusWindow);

    static bool AreValidCreationArguments(DWORD behaviorFlags, HWND focusWindow);
    ~FixedFunctionDevice() override;

    // Registers for display changes, then applies the parameters.
    HRESULT Initialize(D3DPRESENT_PARAMETERS* parameters);

    // Builds the buffers the parameters ask for, or answers why it cannot; leaves the device as it was
    // when it fails. On success the caller resets every state.
    virtual HRESULT CreateFrameBuffers(const PresentSetup& setup) = 0;
    // Draws a checked draw; the device is not lost.
    virtual void Draw(const DrawInput& input) = 0;
    // Clears one rectangle of the back buffer (inside the viewport and the buffer, maybe empty).
    virtual void ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) = 0;
    // Shows the source rectangle of the back buffer in the window. FALSE when it cannot.
    virtual BOOL PresentRect(HWND window, const RECT& source) = 0;
    // Copies a rectangle inside the back buffer out as X8R8G8B8 pixels written 0xFFRRGGBB, top row first,
    // pitchBytes a row; or writes such pixels into it. FALSE when the device cannot reach its buffers now
    // (its context is gone); the device is then lost.
    virtual bool ReadBackBuffer(const RECT& rect, DWORD* pixels, UINT pitchBytes) = 0;
    virtual bool WriteBackBuffer(const RECT& rect, const DWORD* pixels, UINT pitchBytes) = 0;
    // A buffer of this device goes: a copy kept elsewhere may go with it.
    virtual void BufferDestroyed(const BufferStorage* /*storage*/) {}
    // Why a device that is not lost by a display change cannot be used now (0: it can).
    virtual HRESULT DeviceFault() { return D3D_OK; }
    // D3D_OK when the device type makes textures of format with usage; by default what every device takes
    // (CheckCommonDeviceFormat). A type overrides it to answer as its CheckDeviceFormat does.
    virtual HRESULT CheckTextureFormat(DWORD usage, D3DFORMAT format);
    // The device type's own part of ValidateDevice, after the checks against its caps have passed.
    virtual HRESULT ValidateStates() { return D3D_OK; }
    // Every texture of this device alive now (for a device that drops what it keeps of them).
    const std::vector<Texture*>& LiveTextures() const { return m_textures; }

    bool IsLost();
    UINT BackBufferWidth() const { return m_backBufferWidth; }
    UINT BackBufferHeight() const { return m_backBufferHeight; }
    bool HasDepth() const { return m_hasDepth; }
    // The window the device presents into unless Present names another.
    HWND DeviceWindow() const { return m_window; }

    DeviceSettings m_state;
    bool m_lost = false;

private:
    friend class FrameSurface;

    // The back buffer's surface: its texels filled from the back buffer for a lock, and a rectangle of
    // them written back when the lock ends.
    HRESULT FillFromBackBuffer(Surface& surface);
    void WriteIntoBackBuffer(const Surface& surface, const RECT& rect);
    // The surface, when it is one of this device's; null otherwise.
    Surface* OwnSurface(IDirect3DSurface8* surface);
    bool IsBackBuffer(const Surface& surface) const;
    HRESULT HandOutFrameSurface(FrameSurface::Buffer buffer, IDirect3DSurface8** surface);
    bool FrameSurfacesReferenced() const;
    // Lets go of the surfaces of the frame buffers (none is referenced), for new buffers.
    void ForgetFrameSurfaces(bool lockableBackBuffer);
    HRESULT CopyBetween(Surface& source, const RECT& sourceRect, Surface& destination,
                        POINT destinationPoint);

    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters);
    void ResetState();
    void UnbindTextures();
    static void OnDisplayChange(void* context);
    HRESULT ValidateDrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    // Hands a checked draw to the device with what changed since its last one; a lost device draws nothing,
    // and no device draws stage states its caps refuse (D3DERR_INVALIDCALL).
    HRESULT Submit(DrawInput input);
    // result, noting the group as changed when it is D3D_OK.
    HRESULT NoteChange(DWORD changed, HRESULT result);

    IDirect3D8* m_direct3D;
    HWND m_focusWindow;
    HWND m_window = nullptr;
    UINT_PTR m_displayListener = 0;
    UINT m_backBufferWidth = 0;
    UINT m_backBufferHeight = 0;
    bool m_hasDepth = false;
    bool m_inScene = false;
    UINT m_defaultPoolResources = 0; // buffers and textures: while any lives, Reset fails
    std::vector<Texture*> m_textures;
    DWORD m_changed = ChangedEverything; // ChangedSettings since the last draw the device was given
    HRESULT m_stageCheck = D3D_OK;       // ValidateStageStates of the stages as they were last checked
    // Made at the first call that hands them out, for the frame buffers of the moment.
    std::unique_ptr<FrameSurface> m_backBufferSurface;
    std::unique_ptr<FrameSurface> m_depthSurface;
    bool m_lockableBackBuffer = false;
};

} // namespace felvaro::device
