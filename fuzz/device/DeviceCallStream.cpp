/*
 * Turns a string of input bytes into a bounded series of Direct3D 8 calls on one device and aborts
 * the process as soon as an answer differs from what a model of the device predicts.
 * RunDeviceCallStream builds a StreamRunner, whose Run creates or resets the device, lets input
 * bytes pick one Do method after another, and then releases what the run made. A Do method
 * typically draws its arguments from the shared input, makes the call, checks the answer against
 * the Shadow and updates it. Results and presented frames are collected in the outcome, so that
 * two device types fed the same bytes can be compared.
 */
#include "device/DeviceCallStream.h"

#include "win32/windows.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace felvaro::fuzz {

namespace {

// Counts turns of the loop in Run, not device calls: one turn can make several, as a prepared draw
// does.
constexpr int MaxCalls = 96;
// Bounds the window's and the back buffer's sides. Viewports, clear rectangles and source
// rectangles are drawn from a range slightly wider than this, so that their edges also fall
// outside.
constexpr int MaxSidePx = 64;
// Enough for 341 vertices of the smallest known format (12 bytes) or 2048 indices of 16 bits, so
// that counts up to 40 often fit and raw 32-bit counts do not.
constexpr UINT MaxBufferBytes = 4096;
constexpr size_t MaxBuffers = 4;
// The largest stride SetStreamSource is expected to take with a buffer. DoStreamSource draws up to
// 300, so both sides of the limit are tried.
constexpr UINT MaxStreamStride = 255;
// The largest primitive count a draw may have. It also keeps VertexCountOf from overflowing: three
// times this is 0x02FFFFFD, which fits a UINT.
constexpr UINT MaxPrimitiveCount = 0x00FFFFFF;
// A Clear with a bit outside this set is expected to fail, as the 0x10 among DoClear's choices
// does.
constexpr DWORD KnownClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
// Textures the device refused count as well, so that the list has the same length and the same
// indices on every device type.
constexpr size_t MaxTextures = 4;
// Just above 64, so that powers of two, other sizes and a full chain of seven levels all occur.
constexpr UINT MaxTextureSidePx = 70;
// Stage numbers are drawn up to 9, so that 8 and 9 test the refusal of a stage that does not
// exist.
constexpr DWORD TextureStages = 8;
// Recorded in place of a result that depends on what the device type offers (its caps and formats), so
// that runs of two device types still compare call for call.
constexpr HRESULT DeviceDependent = 1;
// Both marks lie below -1, so that they are neither an index nor "none", and the renumbering in
// DoReleaseTexture, which lowers only values above the erased index, leaves them alone.
constexpr int ReleasedBound = -2;
constexpr int ReleasedBoundDefault = -3;
constexpr size_t MaxImages = 4;
constexpr LONG MaxImageSidePx = 16;
// The desktop of the harness: smaller than the largest window, so that a window may reach beyond it.
constexpr UINT DesktopWidthPx = 48;
constexpr UINT DesktopHeightPx = 32;

// Aborts instead of returning an error: libFuzzer takes the abort for a crash and keeps the input
// that led to it.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "device call stream: %s\n", what.c_str());
    std::abort();
}

// Compares the exact code, so a different success code fails just as a wrong error does.
void Expect(HRESULT actual, HRESULT expected, const char* call) {
    if (actual != expected) {
        char line[160];
        // snprintf cuts a message that is too long and still ends it with a null. The casts match
        // %lX and show a failure with its eight digits, as 0x8876086C for D3DERR_INVALIDCALL.
        std::snprintf(line, sizeof line, "%s returned 0x%08lX, expected 0x%08lX", call,
                      static_cast<unsigned long>(actual), static_cast<unsigned long>(expected));
        Fail(line);
    }
}

// For calls whose one way to fail is a bad argument or state. Where a lost device or an absent
// surface gives another code, the caller picks that code itself.
HRESULT ExpectedIf(bool valid) {
    return valid ? D3D_OK : D3DERR_INVALIDCALL;
}

bool IsFinite(const D3DCOLORVALUE& color) {
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
           std::isfinite(color.a);
}

// Vertex formats whose size this stream knows; any other format is tried too, with its draws unchecked.
struct KnownFormat {
    // The two fields must agree: the size is the sum of the parts the format names. A wrong sum
    // would make this stream expect the wrong vertex ranges in draws.
    DWORD fvf;
    // Zero stands for no format at all, as DoCreateBuffer uses it, and then no smallest buffer
    // length is asked for.
    UINT sizeBytes;
};
// The sizes are added up by hand: position 12 bytes (16 with 1/w), normal 12, each colour 4, each
// texture coordinate 4, two per set unless a size says otherwise. The format with two sets is 12 +
// 4 + 4 + 16 = 36.
constexpr KnownFormat KnownFormats[] = {
    {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
    {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
    {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, 28},
    {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 32},
    {D3DFVF_XYZ, 12},
    {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
    {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1), 36},
    // Pre-transformed: window x, y, depth z and 1/w.
    {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
    {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, 32},
    {D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 28},
};

// Gives the length of the rows DoLockTexture writes, so a size too large would write past the
// lock. The default serves the 16-bit formats of TextureFormats, such as R5G6B5 and A8L8; a new
// format of another size needs its own case.
UINT TexelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    default:
        return 2;
    }
}

// Formats a texture is asked for: those the devices take, and some they refuse.
constexpr D3DFORMAT TextureFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
    D3DFMT_X4R4G4B4, D3DFMT_A8,       D3DFMT_L8,     D3DFMT_A8L8,     D3DFMT_R8G8B8,   D3DFMT_D16,
};

// An input byte selects the entry, so a change of order or length changes what a saved input does.
// DoRenderState also tries raw numbers, so a state missing here can still be reached.
constexpr D3DRENDERSTATETYPE RenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_SPECULARENABLE,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_CLIPPING,
    D3DRS_DITHERENABLE,
    D3DRS_FOGENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_BLENDOP,
    D3DRS_COLORWRITEENABLE,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGVERTEXMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0,
    D3DRS_WRAP7,
};

// The render states that hold a float in their bits.
bool IsFloatState(D3DRENDERSTATETYPE state) {
    // These states take a DWORD whose bits are a float. DoRenderState uses this to give them real
    // distances and densities, which small integers would hardly ever form.
    return state == D3DRS_FOGSTART || state == D3DRS_FOGEND || state == D3DRS_FOGDENSITY;
}

// Floats a pipeline has to survive: zeros of both signs, NaN, infinities, denormals, extremes; else
// the raw bits of four bytes, or a small value on a grid.
float TakeFloat(FuzzedDataProvider& input) {
    // Static, so the table is built once. Its length takes part in the choice below and can change
    // freely, though that shifts which byte gives which value.
    static const float specials[] = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     -1.0f,
                                     0.5f,
                                     2.0f,
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::denorm_min(),
                                     1e-40f,
                                     std::numeric_limits<float>::max(),
                                     -std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::min(),
                                     1e20f,
                                     -1e-20f};
    // Of the 256 values 48 give a special, 32 raw bits and 176 a grid value. With the input used
    // up this is 0, and the result is 0.0f.
    const uint8_t kind = input.ConsumeIntegral<uint8_t>();
    if (kind < 48) {
        // With sixteen entries each one is reached by three bytes: -0.0f by 1, 17 and 33.
        return specials[kind % (sizeof specials / sizeof specials[0])];
    }
    if (kind < 80) {
        const uint32_t bits = input.ConsumeIntegral<uint32_t>();
        float value;
        // The bits are copied, not converted, so that NaNs of every payload and denormals come
        // through unchanged.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Steps of 1/16 from -8 to 7.9375: the byte 24 gives 1.5. Such values land near the view
    // volume, where geometry is actually drawn.
    return static_cast<float>(input.ConsumeIntegral<int8_t>()) / 16.0f;
}

D3DCOLORVALUE TakeColor(FuzzedDataProvider& input) {
    // Values in braces are evaluated from left to right, so the bytes go to r, g, b and a in that
    // order with any compiler. Arguments of a function call would have no such order.
    return {TakeFloat(input), TakeFloat(input), TakeFloat(input), TakeFloat(input)};
}

D3DVECTOR TakeVector(FuzzedDataProvider& input) {
    return {TakeFloat(input), TakeFloat(input), TakeFloat(input)};
}

// A quarter of the matrices look like projections, a quarter are translations and half have
// sixteen free cells, so that both ordinary and degenerate transforms reach the pipeline.
D3DMATRIX TakeMatrix(FuzzedDataProvider& input) {
    D3DMATRIX matrix{};
    const uint8_t kind = input.ConsumeIntegral<uint8_t>();
    if (kind % 4 == 0) { // a perspective projection, as a scene sets
        matrix._11 = TakeFloat(input);
        matrix._22 = TakeFloat(input);
        matrix._33 = TakeFloat(input);
        // With _34 at 1 and _44 left at 0 by the braces above, w comes out as the view-space z,
        // which makes the later division a perspective one.
        matrix._34 = 1.0f;
        matrix._43 = TakeFloat(input);
        return matrix;
    }
    if (kind % 4 == 1) { // identity with a translation
        matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
        matrix._41 = TakeFloat(input);
        matrix._42 = TakeFloat(input);
        matrix._43 = TakeFloat(input);
        return matrix;
    }
    // D3DMATRIX holds its sixteen floats row after row without gaps, so a pointer to _11 reaches
    // _44 as element 15.
    float* cells = &matrix._11;
    for (int index = 0; index < 16; ++index) {
        cells[index] = TakeFloat(input);
    }
    return matrix;
}

// What this stream knows of one buffer it made.
struct ShadowBuffer {
    // Decides which of the two pointers below is set; the other stays null. It is fixed when the
    // buffer is made, and code that uses a buffer must look at it first.
    bool isIndex = false;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    std::vector<BYTE> bytes; // the contents as written
    // DoLock needs the dynamic bit: without it the discard and no-overwrite flags must be refused.
    DWORD usage = 0;
    // A buffer of the default pool makes DoReset expect a refusal for as long as it is in the
    // list.
    D3DPOOL pool = D3DPOOL_MANAGED;
    // Bytes of one index, 2 or 4. It has no meaning for a vertex buffer.
    UINT indexSize = 2;
    // Locks nest, so they are counted: each accepted Lock adds one and each accepted Unlock takes
    // one away. A draw from the buffer must fail until the count is back at 0.
    int lockCount = 0;

    // Gives up the stream's one reference. The pointer is not cleared, so the caller must drop the
    // entry afterwards. The device may still hold the buffer, hence the count returned is not
    // checked.
    ULONG Release() { return isIndex ? indices->Release() : vertices->Release(); }
};

// What this stream knows of one texture it asked for; texture is null when the device refused it (a device
// type may refuse what another makes, and the stream goes on alike on both).
struct ShadowTexture {
    IDirect3DTexture8* texture = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD usage = 0;
    // Empty when the device refused the texture, which makes every level number count as missing.
    std::vector<SIZE> levels; // the size of each level
    // A flag and not a count: a level that is already locked must refuse a second lock, unlike a
    // buffer.
    std::vector<bool> locked; // each level
};

// An image surface this stream made.
struct ShadowImage {
    IDirect3DSurface8* surface = nullptr;
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// Bytes of a texel of the formats this stream makes image surfaces of; 0 for those it must be refused.
UINT ImageTexelBytes(D3DFORMAT format) {
    // The answer 0 doubles as "not supported": DoCreateImage expects a refusal for just these
    // formats, so adding a case here also changes which creations must succeed.
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
        return 2;
    default:
        return 0;
    }
}

// The texels of a surface, row after row without padding; empty when it cannot be locked.
std::vector<BYTE> ReadTexels(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    std::vector<BYTE> texels;
    if (surface->GetDesc(&desc) != D3D_OK ||
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        return texels;
    }
    // The description gives the width in texels, while the pitch used below may hold padding after
    // the row. Copying by this length leaves the padding out.
    const size_t rowBytes = size_t(desc.Width) * ImageTexelBytes(desc.Format);
    for (UINT y = 0; y < desc.Height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        texels.insert(texels.end(), row, row + rowBytes);
    }
    // The lock is closed before the texels are returned, so that the caller's next lock or copy
    // meets an unlocked surface.
    Expect(surface->UnlockRect(), D3D_OK, "UnlockRect of an image surface");
    return texels;
}

// What the device's state must be, as far as the calls made so far decide it.
struct Shadow {
    // The back buffer's size as it really is: a side asked for as 0 has been replaced by the
    // window's in AfterReset.
    UINT widthPx = 0;
    UINT heightPx = 0;
    bool hasDepth = false;
    bool inScene = false;
    // Set by a failed Reset and cleared by the next one that succeeds. Meanwhile presents and back
    // buffer copies that are otherwise valid answer D3DERR_DEVICELOST, while the setters go on as
    // usual.
    bool lost = false;
    D3DVIEWPORT8 viewport{};
    // Draws are checked only while this is set. A raw format the device accepts empties it, and a
    // known format fills it again.
    std::optional<UINT> vertexSize; // of the current vertex format; none when unknown
    int stream = -1;                // index into buffers; -1 none
    // Tells a -1 in stream that means "nothing bound", where a draw must fail, from one that means
    // "cannot tell", where the draw's answer is left unchecked.
    bool streamKnown = true;        // false once a bound buffer was released
    // Never 0 while a stream is bound, since SetStreamSource must refuse that. DoDraw divides by
    // it and relies on this.
    UINT stride = 0;
    int indexBuffer = -1;
    bool indicesKnown = true;
    // Added to the vertex numbers of an indexed draw. It may be any 32-bit value, so sums with it
    // are made in 64 bits.
    UINT baseVertexIndex = 0;
    // A new back buffer holds nothing defined: a frame is known only once Clear filled all of it, and
    // until a draw succeeds.
    bool clearedOnly = false;
    // Whether the device draws the stage states and textures set: what its ValidateDevice said after the
    // last change of them.
    bool stagesDrawable = true;
    // Each stage's texture: an index into the textures, -1 none, or one the stream released that the
    // stage still holds (ReleasedBound, ReleasedBoundDefault for one of the default pool, which blocks
    // Reset).
    int boundTextures[TextureStages] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

class StreamRunner {
public:
    // The input provider keeps the pointer and does not copy the bytes, so data must outlive the
    // runner. The device is not made here but in Run.
    StreamRunner(D3DDEVTYPE type, DeviceLifetime lifetime, const uint8_t* data, size_t size)
        : m_type(type), m_lifetime(lifetime), m_input(data, size) {}

    // Meant for one call per runner: the input is used up and the outcome grows in members that
    // are not cleared.
    StreamOutcome Run();

private:
    void Record(HRESULT result) { m_outcome.results.push_back(result); }
    // The device call is evaluated as the argument, so results are recorded in the order of the
    // calls. Calls whose answer differs between device types, such as those on textures, go around
    // this and leave no record.
    HRESULT Call(HRESULT result) {
        Record(result);
        return result;
    }
    // A draw's result, given what it must answer apart from its stage states (none when this stream
    // cannot tell): whether the stages are drawable is the device type's to say, so only a draw that fails
    // on its other checks answers alike on every type. Then checks the answer.
    void CheckDraw(HRESULT result, std::optional<HRESULT> apartFromStages, const char* call) {
        // An unknown answer counts as D3D_OK here and is therefore recorded as DeviceDependent.
        // Only a failure that was predicted without the stages is recorded as it came.
        Record(apartFromStages.value_or(D3D_OK) != D3D_OK ? result : DeviceDependent);
        if (apartFromStages) {
            // Stages that cannot be drawn turn an expected success into D3DERR_INVALIDCALL; an
            // expected failure stays what it was.
            Expect(result,
                   *apartFromStages == D3D_OK && !m_shadow.stagesDrawable ? D3DERR_INVALIDCALL
                                                                          : *apartFromStages,
                   call);
        }
        // A refused draw leaves the pixels alone, so the flag survives it. It never becomes true
        // here, only in DoClear.
        m_shadow.clearedOnly = m_shadow.clearedOnly && result != D3D_OK;
    }

    D3DPRESENT_PARAMETERS TakePresentParameters();
    void AfterReset(const D3DPRESENT_PARAMETERS& parameters);
    ShadowBuffer* TakeBuffer();
    void FillBytes(BYTE* data, size_t length, bool isIndex, UINT indexSize);

    void DoRenderState();
    void DoTransform();
    void DoViewport();
    void DoMaterial();
    void DoLight();
    void DoTextureStage();
    void DoVertexShader();
    void DoCreateBuffer(bool isIndex);
    void DoLock();
    void DoStreamSource();
    void DoIndices();
    void PrepareDraw(bool indexed);
    void DoDraw();
    void DoDrawIndexed();
    void DoClear();
    void DoPresent();
    void DoReset();
    void DoRelease();
    void DoGetWithNull();
    void DoCreateTexture();
    void DoLockTexture();
    void DoSetTexture();
    void DoReleaseTexture();
    void NoteStagesChanged();
    ShadowTexture* TakeTexture();
    void DoCreateImage();
    void DoFrontBuffer();
    void DoCopyRects();
    void DoDepthSurface();
    ShadowImage* TakeImage();
    RECT TakeRect();

    bool PresentWhole(HeadlessHost::Frame* frame);
    HRESULT DrawValidation(D3DPRIMITIVETYPE type, UINT count) const;

    D3DDEVTYPE m_type;
    DeviceLifetime m_lifetime;
    // One cursor shared by every method. Adding, removing or reordering a draw changes what all
    // bytes after it mean, for saved inputs too.
    FuzzedDataProvider m_input;
    // The first runner built in the process also sets up the harness through this initializer.
    DeviceHarness& m_harness = GetDeviceHarness();
    // Owned by this runner when each run has a new device; otherwise the harness keeps it for the
    // next run.
    IDirect3DDevice8* m_device = nullptr;
    Shadow m_shadow;
    // The Shadow refers to entries by index, so erasing one means renumbering those references, as
    // DoRelease does.
    std::vector<ShadowBuffer> m_buffers;
    // Indices into this list stand in boundTextures, and DoReleaseTexture keeps them in step.
    std::vector<ShadowTexture> m_textures;
    // Nothing refers to these by index from one call to the next, so the oldest can be dropped
    // without renumbering.
    std::vector<ShadowImage> m_images;
    StreamOutcome m_outcome;
};

D3DPRESENT_PARAMETERS StreamRunner::TakePresentParameters() {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    // A copying swap leaves the back buffer's contents as they were. DoClear compares frames
    // presented before and after a clear, and DoCopyRects presents after a copy, so both need
    // this.
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.hDeviceWindow = m_harness.window;
    parameters.Windowed = TRUE;
    // 0 takes the window's client size. The OpenGL device presents scaled to the window, the software
    // device at the back buffer's size, so a size other than the window's is chosen only now and then.
    RECT client{};
    GetClientRect(m_harness.window, &client);
    // Cases 2 and 3 leave both sides at 0, so half of the choices take the window's size that way
    // and a quarter name it outright.
    switch (m_input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        // Either side may come out as 0 on its own; AfterReset then resolves that side alone.
        parameters.BackBufferWidth = m_input.ConsumeIntegralInRange<UINT>(0, MaxSidePx);
        parameters.BackBufferHeight = m_input.ConsumeIntegralInRange<UINT>(0, MaxSidePx);
        break;
    case 1:
        parameters.BackBufferWidth = UINT(client.right);
        parameters.BackBufferHeight = UINT(client.bottom);
        break;
    default:
        break;
    }
    // One bit decides both fields, so a depth format is never given without the depth buffer, nor
    // the other way round.
    const bool depth = m_input.ConsumeBool();
    parameters.EnableAutoDepthStencil = depth;
    parameters.AutoDepthStencilFormat = depth ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    return parameters;
}

// Must follow each successful creation or reset, with the same parameters and before the window
// changes size again, since the sides are worked out from its client area.
void StreamRunner::AfterReset(const D3DPRESENT_PARAMETERS& parameters) {
    RECT client{};
    GetClientRect(m_harness.window, &client);
    Shadow fresh;
    // Each side is resolved by itself: 0 by 30 in a window of 40 by 20 gives a back buffer of 40
    // by 30.
    fresh.widthPx = parameters.BackBufferWidth != 0 ? parameters.BackBufferWidth : UINT(client.right);
    fresh.heightPx = parameters.BackBufferHeight != 0 ? parameters.BackBufferHeight : UINT(client.bottom);
    fresh.hasDepth = parameters.EnableAutoDepthStencil != FALSE;
    fresh.viewport = {0, 0, fresh.widthPx, fresh.heightPx, 0.0f, 1.0f};
    // Every state goes back to its default: no stream, no indices, a default vertex format whose size
    // this stream does not assume.
    m_shadow = fresh;
    DWORD passes = 0;
    // A fresh Shadow takes the stages for drawable, and this checks that the device agrees before
    // any draw relies on it.
    Expect(m_device->ValidateDevice(&passes), D3D_OK, "ValidateDevice of the default stages");
    D3DVIEWPORT8 viewport{};
    Expect(m_device->GetViewport(&viewport), D3D_OK, "GetViewport after reset");
    // Compares the rectangle only. The later checks of viewports and clears take this as their
    // starting point.
    if (viewport.X != 0 || viewport.Y != 0 || viewport.Width != fresh.widthPx ||
        viewport.Height != fresh.heightPx) {
        Fail("the viewport after a reset is not the whole back buffer");
    }
}

// One of the buffers made so far, or null.
ShadowBuffer* StreamRunner::TakeBuffer() {
    if (m_buffers.empty()) {
        return nullptr;
    }
    // The range goes one past the last entry, which stands for null: with three buffers the
    // choices are 0 to 3, and 3 gives none. The pointer goes stale when m_buffers grows or
    // shrinks.
    const size_t index = m_input.ConsumeIntegralInRange<size_t>(0, m_buffers.size());
    return index < m_buffers.size() ? &m_buffers[index] : nullptr;
}

// Vertex bytes are floats of every kind with colours between them; index bytes mostly small indices.
void StreamRunner::FillBytes(BYTE* data, size_t length, bool isIndex, UINT indexSize) {
    // Ends even when the input is used up: the values are then zeros and the position still moves
    // on.
    for (size_t at = 0; at < length;) {
        if (isIndex) {
            uint32_t index = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<uint32_t>(0, 40)
                                                   : m_input.ConsumeIntegral<uint32_t>();
            // The last piece may be cut short: 7 bytes of 16-bit indices are written as 2, 2, 2
            // and 1. For a 16-bit index the low half of the value is stored, as the platform is
            // little-endian.
            const size_t count = std::min<size_t>(indexSize, length - at);
            std::memcpy(data + at, &index, count);
            at += count;
        } else {
            // Written four bytes at a time without regard to the vertex format, so a colour is
            // simply the bits of whichever float falls on it.
            const float value = TakeFloat(m_input);
            const size_t count = std::min<size_t>(sizeof value, length - at);
            std::memcpy(data + at, &value, count);
            at += count;
        }
    }
}

void StreamRunner::DoRenderState() {
    const auto state = m_input.ConsumeBool()
                           ? m_input.PickValueInArray(RenderStates)
                           : static_cast<D3DRENDERSTATETYPE>(m_input.ConsumeIntegralInRange<DWORD>(0, 260));
    // Small values cover the switches and most enumerations, and raw ones go far beyond them.
    DWORD value = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<DWORD>(0, 9)
                                        : m_input.ConsumeIntegral<DWORD>();
    if (IsFloatState(state) && m_input.ConsumeBool()) {
        const float distance = TakeFloat(m_input);
        std::memcpy(&value, &distance, sizeof value);
    }
    // Which states and values a device takes is not predicted here. The answer is only recorded,
    // and an accepted value must read back unchanged.
    if (Call(m_device->SetRenderState(state, value)) == D3D_OK) {
        DWORD readBack = 0;
        Expect(m_device->GetRenderState(state, &readBack), D3D_OK, "GetRenderState of a state set");
        if (readBack != value) {
            Fail("GetRenderState does not give the value set");
        }
    }
}

void StreamRunner::DoTransform() {
    static const D3DTRANSFORMSTATETYPE kept[] = {D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION,
                                                 D3DTS_TEXTURE0, D3DTS_TEXTURE3, D3DTS_TEXTURE7};
    // One call in eight uses a raw state number. Its answer is recorded but not judged, unless the
    // matrix is null.
    const bool known = m_input.ConsumeIntegralInRange<int>(0, 7) != 0;
    const auto state = known
                           ? m_input.PickValueInArray(kept)
                           : static_cast<D3DTRANSFORMSTATETYPE>(m_input.ConsumeIntegralInRange<int>(0, 300));
    const bool null = m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    // Drawn even when null is passed, so that the choice does not shift the bytes that follow.
    const D3DMATRIX matrix = TakeMatrix(m_input);
    const HRESULT result = Call(m_device->SetTransform(state, null ? nullptr : &matrix));
    if (null) {
        // A missing matrix must be refused whatever the state number is, so this comes before the
        // test for a known state.
        Expect(result, D3DERR_INVALIDCALL, "SetTransform with no matrix");
    } else if (known) {
        Expect(result, D3D_OK, "SetTransform");
        D3DMATRIX readBack{};
        Expect(m_device->GetTransform(state, &readBack), D3D_OK, "GetTransform");
        // Compared as bytes, because a NaN is not equal to itself and -0.0f equals 0.0f; a float
        // comparison would miss or invent differences.
        if (std::memcmp(&readBack, &matrix, sizeof matrix) != 0) {
            Fail("GetTransform does not give the matrix set, bit for bit");
        }
    }
}

void StreamRunner::DoViewport() {
    D3DVIEWPORT8 viewport{};
    viewport.X = m_input.ConsumeIntegralInRange<DWORD>(0, MaxSidePx + 4);
    viewport.Y = m_input.ConsumeIntegralInRange<DWORD>(0, MaxSidePx + 4);
    // Half of the widths are raw 32-bit numbers, which test that the device's own range check does
    // not wrap around.
    viewport.Width = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<DWORD>(0, MaxSidePx + 4)
                                           : m_input.ConsumeIntegral<DWORD>();
    viewport.Height = m_input.ConsumeIntegralInRange<DWORD>(0, MaxSidePx + 4);
    viewport.MinZ = m_input.ConsumeBool() ? 0.0f : TakeFloat(m_input);
    viewport.MaxZ = m_input.ConsumeBool() ? 1.0f : TakeFloat(m_input);
    const bool null = m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    const HRESULT result = Call(m_device->SetViewport(null ? nullptr : &viewport));
    // False for NaN too, since every comparison with NaN is false.
    const auto inUnit = [](float z) { return z >= 0.0f && z <= 1.0f; };
    // Added in 64 bits: X of 4 and a width of 0xFFFFFFFF would wrap to 3 in 32 bits and seem to
    // fit.
    const bool inside = uint64_t(viewport.X) + viewport.Width <= m_shadow.widthPx &&
                        uint64_t(viewport.Y) + viewport.Height <= m_shadow.heightPx;
    const bool valid = !null && viewport.Width != 0 && viewport.Height != 0 && inside &&
                       inUnit(viewport.MinZ) && inUnit(viewport.MaxZ);
    // Any other fault still has to be refused, even when the range is reversed as well.
    if (!valid || viewport.MinZ <= viewport.MaxZ) { // a reversed depth range is left to the device
        Expect(result, ExpectedIf(valid), "SetViewport");
    }
    if (result == D3D_OK) {
        // Kept because a Clear touches only what lies inside the viewport, and DoClear works out
        // the pixels from it.
        m_shadow.viewport = viewport;
        D3DVIEWPORT8 readBack{};
        Expect(m_device->GetViewport(&readBack), D3D_OK, "GetViewport");
        if (std::memcmp(&readBack, &viewport, sizeof viewport) != 0) {
            Fail("GetViewport does not give the viewport set");
        }
    }
}

void StreamRunner::DoMaterial() {
    D3DMATERIAL8 material{};
    material.Diffuse = TakeColor(m_input);
    material.Ambient = TakeColor(m_input);
    material.Specular = TakeColor(m_input);
    material.Emissive = TakeColor(m_input);
    material.Power = TakeFloat(m_input);
    const bool null = m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    const HRESULT result = Call(m_device->SetMaterial(null ? nullptr : &material));
    // One NaN or infinity among the seventeen floats is enough for a refusal. Denormals and the
    // largest float are finite and must be accepted.
    const bool finite = IsFinite(material.Diffuse) && IsFinite(material.Ambient) &&
                        IsFinite(material.Specular) && IsFinite(material.Emissive) &&
                        std::isfinite(material.Power);
    Expect(result, ExpectedIf(!null && finite), "SetMaterial");
    if (result == D3D_OK) {
        D3DMATERIAL8 readBack{};
        Expect(m_device->GetMaterial(&readBack), D3D_OK, "GetMaterial");
        if (std::memcmp(&readBack, &material, sizeof material) != 0) {
            Fail("GetMaterial does not give the material set");
        }
    }
}

void StreamRunner::DoLight() {
    const DWORD index = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<DWORD>(0, 9)
                                              : m_input.ConsumeIntegral<DWORD>();
    // Half of the calls switch a light and the other half describe one. The index may be one that
    // was never described.
    if (m_input.ConsumeBool()) {
        const BOOL enable = m_input.ConsumeBool();
        if (Call(m_device->LightEnable(index, enable)) == D3D_OK) {
            // Starts as the opposite of what was set, so that a getter that answers D3D_OK without
            // writing is caught.
            BOOL readBack = !enable;
            Expect(m_device->GetLightEnable(index, &readBack), D3D_OK, "GetLightEnable");
            // Compared as truth values, because any BOOL other than 0 means enabled.
            if ((readBack != FALSE) != (enable != FALSE)) {
                Fail("GetLightEnable does not give the state set");
            }
        }
        return;
    }
    D3DLIGHT8 light{};
    // The defined types are 1 to 3, so 0 and 4 try a type that does not exist.
    light.Type = static_cast<D3DLIGHTTYPE>(m_input.ConsumeIntegralInRange<int>(0, 4));
    light.Diffuse = TakeColor(m_input);
    light.Specular = TakeColor(m_input);
    light.Ambient = TakeColor(m_input);
    light.Position = TakeVector(m_input);
    light.Direction = TakeVector(m_input);
    light.Range = TakeFloat(m_input);
    light.Falloff = TakeFloat(m_input);
    light.Attenuation0 = TakeFloat(m_input);
    light.Attenuation1 = TakeFloat(m_input);
    light.Attenuation2 = TakeFloat(m_input);
    light.Theta = TakeFloat(m_input);
    light.Phi = TakeFloat(m_input);
    const bool null = m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    // Which lights a device accepts is left to it. Only a null light has a fixed answer, and an
    // accepted light must read back byte for byte.
    const HRESULT result = Call(m_device->SetLight(index, null ? nullptr : &light));
    if (null) {
        Expect(result, D3DERR_INVALIDCALL, "SetLight with no light");
    }
    if (result == D3D_OK) {
        D3DLIGHT8 readBack{};
        Expect(m_device->GetLight(index, &readBack), D3D_OK, "GetLight");
        if (std::memcmp(&readBack, &light, sizeof light) != 0) {
            Fail("GetLight does not give the light set");
        }
    }
}

void StreamRunner::DoTextureStage() {
    // DoSetTexture has no case of its own in Run, so one turn in eight of this one goes there.
    if (m_input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        DoSetTexture();
        return;
    }
    const DWORD stage = m_input.ConsumeIntegralInRange<DWORD>(0, 9);
    const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(m_input.ConsumeIntegralInRange<int>(0, 30));
    const DWORD value = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<DWORD>(0, 26)
                                              : m_input.ConsumeIntegral<DWORD>();
    if (Call(m_device->SetTextureStageState(stage, type, value)) == D3D_OK) {
        DWORD readBack = 0;
        Expect(m_device->GetTextureStageState(stage, type, &readBack), D3D_OK, "GetTextureStageState");
        if (readBack != value) {
            Fail("GetTextureStageState does not give the value set");
        }
        // Reached only when a state was accepted, since a refused call gives no reason to ask the
        // device again.
        NoteStagesChanged();
    }
}

// The device's own answer decides whether draws may follow; that it holds for the draws is checked there.
void StreamRunner::NoteStagesChanged() {
    // Asked after each accepted change, so that CheckDraw knows whether a valid draw has to
    // succeed. The answer is not recorded, because device types may differ in the stages they can
    // draw.
    DWORD passes = 0;
    const HRESULT result = m_device->ValidateDevice(&passes);
    m_shadow.stagesDrawable = result == D3D_OK;
    if (result == D3D_OK && passes != 1) {
        Fail("ValidateDevice asks for a number of passes other than one");
    }
}

// One of the textures asked for so far, or null (also when the device refused the one picked).
ShadowTexture* StreamRunner::TakeTexture() {
    if (m_textures.empty()) {
        return nullptr;
    }
    // One past the end stands for null, as in TakeBuffer. An entry the device refused is returned
    // like any other with its texture null, so callers that use the texture test both pointers.
    const size_t index = m_input.ConsumeIntegralInRange<size_t>(0, m_textures.size());
    return index < m_textures.size() ? &m_textures[index] : nullptr;
}

// Sizes of every kind below a small bound, any level count, usages and pools right and wrong; the answer
// is checked against the device's own format answer and caps.
void StreamRunner::DoCreateTexture() {
    // Returns before any input is used. Refused textures are counted too, so both device types
    // stop at the same turn.
    if (m_textures.size() >= MaxTextures) {
        return;
    }
    const UINT width = m_input.ConsumeIntegralInRange<UINT>(0, MaxTextureSidePx);
    const UINT height = m_input.ConsumeIntegralInRange<UINT>(0, MaxTextureSidePx);
    const UINT levels = m_input.ConsumeIntegralInRange<UINT>(0, 8);
    static const DWORD usages[] = {0, 0, D3DUSAGE_DYNAMIC, D3DUSAGE_RENDERTARGET, 0x80000000u};
    const DWORD usage = m_input.PickValueInArray(usages);
    // The managed pool stands twice to be picked more often, and 5 is no pool at all.
    static const D3DPOOL pools[] = {D3DPOOL_MANAGED, D3DPOOL_MANAGED, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM,
                                    static_cast<D3DPOOL>(5)};
    const D3DPOOL pool = m_input.PickValueInArray(pools);
    const D3DFORMAT format = m_input.PickValueInArray(TextureFormats);

    D3DCAPS8 caps{};
    Expect(m_device->GetDeviceCaps(&caps), D3D_OK, "GetDeviceCaps");
    UINT chain = 1;
    // Counts the levels down to one texel along the longer side: 64 by 16 gives 64, 32, 16, 8, 4,
    // 2, 1, which is 7, and 70 gives 7 as well.
    for (UINT side = std::max(width, height); side > 1; side >>= 1) {
        ++chain;
    }
    // A power of two shares no bit with the number below it: 48 & 47 is 32, so 48 is none. Zero
    // passes this test and is refused separately.
    const bool powers = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    // With the conditional cap, other sizes are taken for a single level only. A level count of 0
    // asks for the whole chain and so does not qualify.
    const bool sizeTaken = width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight &&
                           (!(caps.TextureCaps & D3DPTEXTURECAPS_POW2) || powers ||
                            ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && levels == 1));
    // The device is held to its own word: creation must agree with what CheckDeviceFormat says for
    // the same type, usage and format.
    const bool formatTaken = m_harness.direct3D->CheckDeviceFormat(0, m_type, D3DFMT_X8R8G8B8, usage,
                                                                   D3DRTYPE_TEXTURE, format) == D3D_OK;
    // All conditions must hold together. A dynamic texture in the managed pool is refused even
    // though each is fine alone.
    const bool valid = width != 0 && height != 0 && levels <= chain && formatTaken && sizeTaken &&
                       (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM) &&
                       !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
    ShadowTexture made;
    // Not passed through Call, because the answer depends on the device type's caps and formats
    // and would make records of two types differ.
    const HRESULT result = m_device->CreateTexture(width, height, levels, usage, format, pool, &made.texture);
    Expect(result, ExpectedIf(valid), "CreateTexture");
    if (result != D3D_OK && made.texture != nullptr) {
        Fail("a failed texture creation handed out a texture");
    }
    made.format = format;
    made.pool = pool;
    made.usage = usage;
    if (made.texture != nullptr) {
        // A count of 0 means the full chain, so 64 by 16 must then have 7 levels.
        if (made.texture->GetLevelCount() != (levels == 0 ? chain : levels)) {
            Fail("a texture has another number of levels than asked for");
        }
        for (UINT level = 0; level < made.texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc{};
            Expect(made.texture->GetLevelDesc(level, &desc), D3D_OK, "GetLevelDesc");
            // Each side halves on its own and stops at 1: 70 by 3 gives 35 by 1 and then 17 by 1.
            if (desc.Width != std::max(1u, width >> level) || desc.Height != std::max(1u, height >> level) ||
                desc.Format != format || desc.Pool != pool) {
                Fail("a level's description is not the halved size, the format and the pool");
            }
            made.levels.push_back({LONG(desc.Width), LONG(desc.Height)});
        }
        made.locked.assign(made.levels.size(), false);
    }
    // Added even when refused, with a null texture, so that later bytes pick the same entry on a
    // device type that made it.
    m_textures.push_back(std::move(made));
}

// A lock of a level with a rectangle (or none) and flags, right and wrong; what it gives is written
// (the sanitizer checks the writes stay in the texture's memory) and then unlocked or left locked.
void StreamRunner::DoLockTexture() {
    ShadowTexture* shadow = TakeTexture();
    const UINT level = m_input.ConsumeIntegralInRange<UINT>(0, 8);
    const bool whole = m_input.ConsumeBool();
    // Neither ordered nor cut to the level, so that empty, reversed and outlying rectangles all
    // occur.
    RECT rect{m_input.ConsumeIntegralInRange<LONG>(-2, MaxTextureSidePx + 2),
              m_input.ConsumeIntegralInRange<LONG>(-2, MaxTextureSidePx + 2),
              m_input.ConsumeIntegralInRange<LONG>(-2, MaxTextureSidePx + 2),
              m_input.ConsumeIntegralInRange<LONG>(-2, MaxTextureSidePx + 2)};
    static const DWORD flagChoices[] = {0,
                                        0,
                                        D3DLOCK_READONLY,
                                        D3DLOCK_DISCARD,
                                        D3DLOCK_NO_DIRTY_UPDATE,
                                        D3DLOCK_NOOVERWRITE,
                                        D3DLOCK_READONLY | D3DLOCK_DISCARD};
    const DWORD flags = m_input.PickValueInArray(flagChoices);
    const bool unlock = m_input.ConsumeBool();
    const bool dirty = m_input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const uint32_t fill = m_input.ConsumeIntegral<uint32_t>();
    // Comes after all arguments were drawn: a device that refused this texture must use as many
    // bytes as one that made it, or the rest of the two streams would differ.
    if (shadow == nullptr || shadow->texture == nullptr) {
        return;
    }
    IDirect3DTexture8* texture = shadow->texture;
    const bool levelExists = level < shadow->levels.size();
    if (unlock) {
        // An unlock is accepted only for a level that is locked. The test of the level comes
        // first, as it guards the index into locked.
        Expect(texture->UnlockRect(level), ExpectedIf(levelExists && shadow->locked[level]), "UnlockRect");
        if (levelExists) {
            shadow->locked[level] = false;
        }
        return;
    }
    if (dirty) {
        // A dirty rectangle is measured against the first level, whatever level was drawn above.
        const bool inside = rect.left >= 0 && rect.top >= 0 && rect.left < rect.right &&
                            rect.top < rect.bottom && rect.right <= shadow->levels[0].cx &&
                            rect.bottom <= shadow->levels[0].cy;
        Expect(texture->AddDirtyRect(whole ? nullptr : &rect), ExpectedIf(whole || inside), "AddDirtyRect");
        return;
    }
    // A missing level gets a size of 0 by 0, so even a whole lock counts as outside and is
    // refused.
    const SIZE size = levelExists ? shadow->levels[level] : SIZE{};
    const RECT area = whole ? RECT{0, 0, size.cx, size.cy} : rect;
    const bool inside = area.left >= 0 && area.top >= 0 && area.left < area.right && area.top < area.bottom &&
                        area.right <= size.cx && area.bottom <= size.cy;
    const bool dynamic = (shadow->usage & D3DUSAGE_DYNAMIC) != 0;
    // No-overwrite alone and read-only with discard are refused. The default pool and the discard
    // flag both need a dynamic texture: a managed one locked with discard fails, and with no flags
    // it succeeds.
    const bool valid = levelExists && !shadow->locked[level] && inside && flags != D3DLOCK_NOOVERWRITE &&
                       flags != (D3DLOCK_READONLY | D3DLOCK_DISCARD) &&
                       (dynamic || (shadow->pool != D3DPOOL_DEFAULT && !(flags & D3DLOCK_DISCARD)));
    D3DLOCKED_RECT locked{};
    const HRESULT result = texture->LockRect(level, &locked, whole ? nullptr : &rect, flags);
    Expect(result, ExpectedIf(valid), "LockRect");
    if (result != D3D_OK) {
        return;
    }
    // The lock may stay open beyond this call. A later unlock draw closes it, and until then a
    // second lock of the level must fail.
    shadow->locked[level] = true;
    if (!(flags & D3DLOCK_READONLY)) {
        const size_t rowBytes = size_t(area.right - area.left) * TexelBytes(shadow->format);
        for (LONG row = 0; row < area.bottom - area.top; ++row) {
            // The pointer given is the rectangle's first texel, not the level's, so rows count
            // from 0. The pitch leads to the next row and only the rectangle's part of a row is
            // written.
            std::memset(static_cast<BYTE*>(locked.pBits) + size_t(row) * size_t(locked.Pitch),
                        int(fill & 0xFF), rowBytes);
        }
    }
}

// A texture (or none) on a stage, of every pool; a texture of the system-memory pool is refused.
void StreamRunner::DoSetTexture() {
    const DWORD stage = m_input.ConsumeIntegralInRange<DWORD>(0, TextureStages + 1);
    ShadowTexture* shadow = TakeTexture();
    // A refused texture is skipped without a call. Both draws were already made, so the input
    // stays in step with a device type that made it.
    if (shadow != nullptr && shadow->texture == nullptr) {
        return;
    }
    const HRESULT result = m_device->SetTexture(stage, shadow != nullptr ? shadow->texture : nullptr);
    const bool valid = stage < TextureStages && (shadow == nullptr || shadow->pool != D3DPOOL_SYSTEMMEM);
    Expect(result, ExpectedIf(valid), "SetTexture");
    if (result != D3D_OK) {
        return;
    }
    // Stored as an index so that a later release can find every stage that holds this texture. It
    // must be noted before any texture is erased.
    m_shadow.boundTextures[stage] = shadow != nullptr ? static_cast<int>(shadow - m_textures.data()) : -1;
    IDirect3DBaseTexture8* bound = nullptr;
    Expect(m_device->GetTexture(stage, &bound), D3D_OK, "GetTexture");
    if (bound != (shadow != nullptr ? shadow->texture : nullptr)) {
        Fail("GetTexture does not give the texture set");
    }
    if (bound != nullptr) {
        // GetTexture hands out a reference of its own. Kept, it would upset the count that
        // DoReleaseTexture checks.
        bound->Release();
    }
    NoteStagesChanged();
}

// The stream's reference goes; a texture still bound lives on with one reference for each stage.
void StreamRunner::DoReleaseTexture() {
    ShadowTexture* shadow = TakeTexture();
    if (shadow == nullptr) {
        return;
    }
    const int index = static_cast<int>(shadow - m_textures.data());
    if (shadow->texture != nullptr) {
        // A texture on stages 0 and 2 must report 2 references after the stream's own is gone; an
        // unbound one must report 0.
        const ULONG bindings = static_cast<ULONG>(
            std::count(std::begin(m_shadow.boundTextures), std::end(m_shadow.boundTextures), index));
        if (shadow->texture->Release() != bindings) {
            Fail("a released texture keeps other references than its bindings");
        }
    }
    const int released = shadow->pool == D3DPOOL_DEFAULT ? ReleasedBoundDefault : ReleasedBound;
    for (int& bound : m_shadow.boundTextures) {
        // Releasing entry 1 turns the stages 0, 1, 2, -1 into 0, -2, 1, -1 for a managed texture:
        // its own stage gets the mark, and higher indices move down with the erase below.
        bound = bound == index ? released : bound > index ? bound - 1 : bound;
    }
    m_textures.erase(m_textures.begin() + index);
}

void StreamRunner::DoVertexShader() {
    // Five calls in six set a format of known size, so that most draws can be checked.
    if (m_input.ConsumeIntegralInRange<int>(0, 5) != 0) {
        const KnownFormat format = m_input.PickValueInArray(KnownFormats);
        Expect(Call(m_device->SetVertexShader(format.fvf)), D3D_OK, "SetVertexShader of a plain format");
        m_shadow.vertexSize = format.sizeBytes;
        return;
    }
    const DWORD fvf = m_input.ConsumeIntegral<DWORD>();
    if (Call(m_device->SetVertexShader(fvf)) == D3D_OK) {
        // The size of a raw format is not worked out here, so draws go unchecked until a known
        // format is set or a reset puts a fresh Shadow in place.
        m_shadow.vertexSize.reset();
    }
}

void StreamRunner::DoCreateBuffer(bool isIndex) {
    if (m_buffers.size() >= MaxBuffers) {
        return;
    }
    const UINT length = m_input.ConsumeIntegralInRange<UINT>(0, MaxBufferBytes);
    static const DWORD usages[] = {0, D3DUSAGE_WRITEONLY, D3DUSAGE_DYNAMIC,
                                   D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x80000000u};
    const DWORD usage = m_input.PickValueInArray(usages);
    static const D3DPOOL pools[] = {D3DPOOL_MANAGED, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_DEFAULT};
    const D3DPOOL pool = m_input.PickValueInArray(pools);
    // Conditions shared by both kinds of buffer. The smallest length is tested per kind below,
    // since it depends on the index or the vertex size.
    const bool wellFormed =
        length != 0 && usage != 0x80000000u && !(usage & D3DUSAGE_DYNAMIC && pool == D3DPOOL_MANAGED);
    ShadowBuffer buffer;
    buffer.isIndex = isIndex;
    buffer.usage = usage;
    buffer.pool = pool;
    HRESULT result;
    if (isIndex) {
        const bool wide = m_input.ConsumeBool();
        buffer.indexSize = wide ? 4 : 2;
        // One index buffer in sixteen is asked for in a depth format, which must be refused
        // however good the other arguments are.
        const D3DFORMAT format = m_input.ConsumeIntegralInRange<int>(0, 15) == 0
                                     ? D3DFMT_D16
                                     : (wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
        result = Call(m_device->CreateIndexBuffer(length, usage, format, pool, &buffer.indices));
        if (format == D3DFMT_D16) {
            Expect(result, D3DERR_INVALIDCALL, "CreateIndexBuffer of a depth format");
        } else {
            // A buffer must hold at least one index.
            Expect(result, ExpectedIf(wellFormed && length >= buffer.indexSize), "CreateIndexBuffer");
        }
    } else {
        // Half of the buffers name no format; any length but 0 is then long enough.
        const KnownFormat format =
            m_input.ConsumeBool() ? m_input.PickValueInArray(KnownFormats) : KnownFormat{0, 0};
        result = Call(m_device->CreateVertexBuffer(length, usage, format.fvf, pool, &buffer.vertices));
        // A buffer with a vertex format must hold at least one vertex of it.
        Expect(result, ExpectedIf(wellFormed && length >= format.sizeBytes), "CreateVertexBuffer");
    }
    if (result != D3D_OK) {
        // The pointers started as null, so a refusal must have left both that way; otherwise a
        // reference would be lost.
        if (buffer.indices != nullptr || buffer.vertices != nullptr) {
            Fail("a failed buffer creation handed out a buffer");
        }
        return;
    }
    buffer.bytes.assign(length, 0);
    BYTE* data = nullptr;
    // Offset and size of 0 lock everything. The lock is closed again below, so lockCount rightly
    // starts at 0.
    const HRESULT locked =
        isIndex ? buffer.indices->Lock(0, 0, &data, 0) : buffer.vertices->Lock(0, 0, &data, 0);
    Expect(locked, D3D_OK, "Lock of a whole new buffer");
    // The shadow copy is filled first and then copied into the buffer. Both are thus equal from
    // the start, and nothing has to be read back from a write-only buffer.
    FillBytes(buffer.bytes.data(), length, isIndex, buffer.indexSize);
    std::memcpy(data, buffer.bytes.data(), length);
    Expect(isIndex ? buffer.indices->Unlock() : buffer.vertices->Unlock(), D3D_OK, "Unlock");
    // From here the list holds the reference, until DoRelease or the end of Run gives it up.
    // Pointers taken earlier into the list are stale afterwards.
    m_buffers.push_back(std::move(buffer));
}

void StreamRunner::DoLock() {
    ShadowBuffer* buffer = TakeBuffer();
    if (buffer == nullptr) {
        return;
    }
    const auto length = static_cast<UINT>(buffer->bytes.size());
    if (m_input.ConsumeBool()) {
        const HRESULT result = Call(buffer->isIndex ? buffer->indices->Unlock() : buffer->vertices->Unlock());
        // An Unlock without an open lock must be refused, and the count then stays at 0.
        Expect(result, ExpectedIf(buffer->lockCount > 0), "Unlock");
        buffer->lockCount -= result == D3D_OK ? 1 : 0;
        return;
    }
    // Goes up to 8 bytes beyond the end, so that an offset or a size just too large is tried
    // often.
    const UINT offset = m_input.ConsumeIntegralInRange<UINT>(0, length + 8);
    const UINT size = m_input.ConsumeBool() ? 0 : m_input.ConsumeIntegralInRange<UINT>(0, length + 8);
    static const DWORD flagChoices[] = {
        0, D3DLOCK_READONLY, D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, D3DLOCK_NOSYSLOCK, 0x4u};
    const DWORD flags = m_input.PickValueInArray(flagChoices);
    const bool nullPointer = m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    BYTE* data = nullptr;
    BYTE** out = nullPointer ? nullptr : &data;
    const HRESULT result = Call(buffer->isIndex ? buffer->indices->Lock(offset, size, out, flags)
                                                : buffer->vertices->Lock(offset, size, out, flags));
    // A size of 0 means up to the end: in 100 bytes, offset 40 gives 40 + 60 = 100. With offset
    // 104 the min keeps the subtraction from wrapping, the end is 104, and the lock counts as
    // outside.
    const uint64_t end = uint64_t(offset) + (size == 0 ? length - std::min(offset, length) : size);
    const bool knownFlags = flags != 0x4u;
    const bool dynamicOnly = (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0;
    // An offset equal to the length with size 0 is an empty range and still valid. Discard and
    // no-overwrite need a dynamic buffer.
    const bool valid = !nullPointer && knownFlags && offset <= length && end <= length &&
                       (!dynamicOnly || (buffer->usage & D3DUSAGE_DYNAMIC));
    Expect(result, ExpectedIf(valid), "Lock");
    if (result != D3D_OK) {
        return;
    }
    ++buffer->lockCount;
    // Writes the locked range (the sanitizer checks it is the buffer's own memory) unless read-only.
    if (!(flags & D3DLOCK_READONLY)) {
        // The shadow is written first and then copied, so that both hold the same bytes for later
        // read-only locks and for the index checks of DoDrawIndexed.
        FillBytes(buffer->bytes.data() + offset, size_t(end - offset), buffer->isIndex, buffer->indexSize);
        std::memcpy(data, buffer->bytes.data() + offset, size_t(end - offset));
    } else if (std::memcmp(data, buffer->bytes.data() + offset, size_t(end - offset)) != 0) {
        Fail("a locked buffer does not hold what was written into it");
    }
}

void StreamRunner::DoStreamSource() {
    // One call in sixteen names stream 1, which must be refused.
    const UINT number = m_input.ConsumeIntegralInRange<int>(0, 15) == 0 ? 1 : 0;
    ShadowBuffer* buffer = TakeBuffer();
    if (buffer != nullptr && buffer->isIndex) {
        // An index buffer cannot be a stream, so picking one becomes a call that unbinds the
        // stream.
        buffer = nullptr;
    }
    const UINT stride = m_input.ConsumeBool() ? m_input.PickValueInArray(KnownFormats).sizeBytes
                                              : m_input.ConsumeIntegralInRange<UINT>(0, 300);
    const HRESULT result =
        Call(m_device->SetStreamSource(number, buffer != nullptr ? buffer->vertices : nullptr, stride));
    // The stride matters only with a buffer: null with stride 0 or 300 is accepted.
    const bool valid = number == 0 && (buffer == nullptr || (stride != 0 && stride <= MaxStreamStride));
    Expect(result, ExpectedIf(valid), "SetStreamSource");
    if (result == D3D_OK) {
        m_shadow.stream = buffer != nullptr ? static_cast<int>(buffer - m_buffers.data()) : -1;
        // A refused call leaves the old binding, and so the shadow, as it was. Without a buffer
        // the device's stride is not followed.
        m_shadow.stride = buffer != nullptr ? stride : 0;
        m_shadow.streamKnown = true;
    }
}

void StreamRunner::DoIndices() {
    ShadowBuffer* buffer = TakeBuffer();
    if (buffer != nullptr && !buffer->isIndex) {
        // A vertex buffer picked here becomes a call that unbinds the indices.
        buffer = nullptr;
    }
    const UINT base =
        m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<UINT>(0, 8) : m_input.ConsumeIntegral<UINT>();
    // Must succeed with any base, even a raw 32-bit one; whether the base fits the stream is only
    // judged at the draw.
    Expect(Call(m_device->SetIndices(buffer != nullptr ? buffer->indices : nullptr, base)), D3D_OK,
           "SetIndices");
    m_shadow.indexBuffer = buffer != nullptr ? static_cast<int>(buffer - m_buffers.data()) : -1;
    m_shadow.baseVertexIndex = base;
    m_shadow.indicesKnown = true;
}

// Ten triangles take 30 vertices as a list and 12 as a strip or fan, which is the default case.
// Call it only after DrawValidation has passed the type and the count: a raw count could overflow.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    default:
        return count + 2;
    }
}

// The answer every draw shares: a scene, a known type, a count in range, a stream not locked with a
// stride that holds a vertex of the format. Empty when this stream cannot tell.
HRESULT StreamRunner::DrawValidation(D3DPRIMITIVETYPE type, UINT count) const {
    const bool knownType = type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
    // A null stream covers only "nothing bound"; the callers turn away an unknown one before they
    // ask.
    const ShadowBuffer* stream = m_shadow.stream >= 0 ? &m_buffers[size_t(m_shadow.stream)] : nullptr;
    // The vertex and index ranges are not part of this; the callers check them afterwards, when
    // the stream and its stride are known to be usable.
    const bool valid = m_shadow.inScene && knownType && count != 0 && count <= MaxPrimitiveCount &&
                       stream != nullptr && stream->lockCount == 0 &&
                       m_shadow.stride >= m_shadow.vertexSize.value_or(0);
    return ExpectedIf(valid);
}

D3DPRIMITIVETYPE TakePrimitiveType(FuzzedDataProvider& input) {
    // The defined types are 1 to 6, so 0 and 7 try a type that does not exist.
    return static_cast<D3DPRIMITIVETYPE>(input.ConsumeIntegralInRange<int>(0, 7));
}

UINT TakeCount(FuzzedDataProvider& input) {
    // One count in eight is raw, one lies at the limit or one above it, and the rest are small
    // enough for a buffer to hold.
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return input.ConsumeIntegral<UINT>();
    case 1:
        return MaxPrimitiveCount + input.ConsumeIntegralInRange<UINT>(0, 1);
    default:
        return input.ConsumeIntegralInRange<UINT>(0, 40);
    }
}

// Most draws of random calls fail on their first check. Now and then a draw first gets what it needs
// (a scene, a plain vertex format, a stream of the right stride, indices, unlocked buffers), each through
// the ordinary checked calls, so that the checks of ranges and the pipeline behind them are reached.
void StreamRunner::PrepareDraw(bool indexed) {
    if (!m_input.ConsumeBool()) {
        return;
    }
    if (m_buffers.empty() || (indexed && std::none_of(m_buffers.begin(), m_buffers.end(),
                                                      [](const ShadowBuffer& b) { return b.isIndex; }))) {
        // Makes one buffer at most. With none at all a vertex buffer comes first, even for an
        // indexed draw, and a later prepared draw adds the index buffer. The creation may be
        // refused, so the draw after it can still fail.
        DoCreateBuffer(indexed && !m_buffers.empty());
    }
    if (!m_shadow.inScene) {
        Expect(Call(m_device->BeginScene()), D3D_OK, "BeginScene");
        m_shadow.inScene = true;
    }
    // Must come before the loop below, which uses the vertex size as the stride.
    if (!m_shadow.vertexSize) {
        const KnownFormat format = m_input.PickValueInArray(KnownFormats);
        Expect(Call(m_device->SetVertexShader(format.fvf)), D3D_OK, "SetVertexShader of a plain format");
        m_shadow.vertexSize = format.sizeBytes;
    }
    for (size_t index = 0; index < m_buffers.size(); ++index) {
        ShadowBuffer& buffer = m_buffers[index];
        // A locked buffer makes a draw fail, so all nested locks are closed, one recorded call for
        // each.
        while (buffer.lockCount > 0) {
            Expect(Call(buffer.isIndex ? buffer.indices->Unlock() : buffer.vertices->Unlock()), D3D_OK,
                   "Unlock");
            --buffer.lockCount;
        }
        // Binds only where nothing usable is bound, so the first vertex buffer of the list is
        // taken and a binding made by DoStreamSource is kept.
        if (!buffer.isIndex && (m_shadow.stream < 0 || !m_shadow.streamKnown)) {
            Expect(Call(m_device->SetStreamSource(0, buffer.vertices, *m_shadow.vertexSize)), D3D_OK,
                   "SetStreamSource");
            m_shadow.stream = static_cast<int>(index);
            m_shadow.stride = *m_shadow.vertexSize;
            m_shadow.streamKnown = true;
        }
        if (indexed && buffer.isIndex && (m_shadow.indexBuffer < 0 || !m_shadow.indicesKnown)) {
            Expect(Call(m_device->SetIndices(buffer.indices, 0)), D3D_OK, "SetIndices");
            m_shadow.indexBuffer = static_cast<int>(index);
            m_shadow.baseVertexIndex = 0;
            m_shadow.indicesKnown = true;
        }
    }
}

void StreamRunner::DoDraw() {
    PrepareDraw(false);
    const D3DPRIMITIVETYPE type = TakePrimitiveType(m_input);
    const UINT start =
        m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<UINT>(0, 64) : m_input.ConsumeIntegral<UINT>();
    const UINT count = TakeCount(m_input);
    const HRESULT result = m_device->DrawPrimitive(type, start, count);
    // Either unknown makes the range impossible to judge. The draw was still made, so that the
    // sanitizer watches it.
    if (!m_shadow.streamKnown || !m_shadow.vertexSize) {
        CheckDraw(result, std::nullopt, "DrawPrimitive");
        return;
    }
    HRESULT expected = DrawValidation(type, count);
    if (expected == D3D_OK) {
        const ShadowBuffer& stream = m_buffers[size_t(m_shadow.stream)];
        // Whole vertices only: 100 bytes at a stride of 16 hold 6. The stride is not 0 here, since
        // a bound stream never has one.
        const uint64_t available = stream.bytes.size() / m_shadow.stride;
        // One triangle of a list from vertex 2 needs 2 + 3 = 5 vertices and fits 6; from vertex 4
        // it does not. The sum is 64-bit because start may be any UINT.
        expected = ExpectedIf(uint64_t(start) + VertexCountOf(type, count) <= available);
    }
    CheckDraw(result, expected, "DrawPrimitive");
}

void StreamRunner::DoDrawIndexed() {
    PrepareDraw(true);
    const D3DPRIMITIVETYPE type = TakePrimitiveType(m_input);
    const UINT minIndex =
        m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<UINT>(0, 8) : m_input.ConsumeIntegral<UINT>();
    const UINT numVertices =
        m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<UINT>(0, 48) : m_input.ConsumeIntegral<UINT>();
    const UINT startIndex =
        m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<UINT>(0, 16) : m_input.ConsumeIntegral<UINT>();
    const UINT count = TakeCount(m_input);
    const HRESULT result = m_device->DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, count);
    if (!m_shadow.streamKnown || !m_shadow.indicesKnown || !m_shadow.vertexSize) {
        CheckDraw(result, std::nullopt, "DrawIndexedPrimitive");
        return;
    }
    HRESULT expected = DrawValidation(type, count);
    const ShadowBuffer* indices =
        m_shadow.indexBuffer >= 0 ? &m_buffers[size_t(m_shadow.indexBuffer)] : nullptr;
    // These conditions belong to indexed draws alone and override what the shared checks said.
    if (indices == nullptr || indices->lockCount != 0 || numVertices == 0) {
        expected = D3DERR_INVALIDCALL;
    }
    if (expected == D3D_OK) {
        const ShadowBuffer& stream = m_buffers[size_t(m_shadow.stream)];
        const uint64_t indexCount = VertexCountOf(type, count);
        const uint64_t firstVertex = uint64_t(m_shadow.baseVertexIndex) + minIndex;
        // The index range is tested in bytes and the vertex range in whole vertices. The loop
        // below reads the shadow indices only when both hold, which also limits it to what a
        // buffer can store.
        bool valid = (uint64_t(startIndex) + indexCount) * indices->indexSize <= indices->bytes.size() &&
                     firstVertex + numVertices <= stream.bytes.size() / m_shadow.stride;
        for (uint64_t position = 0; valid && position < indexCount; ++position) {
            // Starts at 0 so that a 16-bit index leaves the upper half clear.
            uint32_t index = 0;
            std::memcpy(&index, indices->bytes.data() + (startIndex + position) * indices->indexSize,
                        indices->indexSize);
            // With minIndex 2 and numVertices 4 the indices 2 to 5 are allowed. The base is left
            // out: it shifts the vertices, not the numbers in the buffer.
            valid = index >= minIndex && uint64_t(index) < uint64_t(minIndex) + numVertices;
        }
        expected = ExpectedIf(valid);
    }
    CheckDraw(result, expected, "DrawIndexedPrimitive");
}

// Presents the whole back buffer and copies the frame the window received.
bool StreamRunner::PresentWhole(HeadlessHost::Frame* frame) {
    const HRESULT result = Call(m_device->Present(nullptr, nullptr, nullptr, nullptr));
    // An open scene is reported before a lost device, so the order of the two tests matters.
    Expect(result, m_shadow.inScene ? D3DERR_INVALIDCALL : (m_shadow.lost ? D3DERR_DEVICELOST : D3D_OK),
           "Present");
    if (result != D3D_OK) {
        return false;
    }
    const HeadlessHost::Frame* presented = m_harness.host->PresentedFrame(m_harness.window);
    RECT client{};
    GetClientRect(m_harness.window, &client);
    // A device may show the back buffer at its own size or scaled to the window, so either size is
    // accepted. Callers that compare pixels must check for the first.
    const bool backBufferSize = presented != nullptr && presented->widthPx == m_shadow.widthPx &&
                                presented->heightPx == m_shadow.heightPx;
    const bool windowSize = presented != nullptr && presented->widthPx == UINT(client.right) &&
                            presented->heightPx == UINT(client.bottom);
    if (presented == nullptr || !(backBufferSize || windowSize) ||
        presented->pixels.size() != size_t(presented->widthPx) * presented->heightPx) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "Present gave the window a frame of %ux%u for a back buffer of %ux%u",
                      presented != nullptr ? presented->widthPx : 0,
                      presented != nullptr ? presented->heightPx : 0, m_shadow.widthPx, m_shadow.heightPx);
        Fail(line);
    }
    *frame = *presented;
    // The flag tells whoever compares the outcomes that these pixels come from clears alone,
    // without any drawing.
    m_outcome.frames.push_back({*presented, m_shadow.clearedOnly});
    return true;
}

void StreamRunner::DoClear() {
    const DWORD count = m_input.ConsumeIntegralInRange<DWORD>(0, 4);
    std::vector<D3DRECT> rects(count);
    for (D3DRECT& rect : rects) {
        // The corners are not put in order, so that empty and reversed rectangles occur; they must
        // clear nothing.
        rect.x1 = m_input.ConsumeIntegralInRange<LONG>(-8, MaxSidePx + 8);
        rect.y1 = m_input.ConsumeIntegralInRange<LONG>(-8, MaxSidePx + 8);
        rect.x2 = m_input.ConsumeIntegralInRange<LONG>(-8, MaxSidePx + 8);
        rect.y2 = m_input.ConsumeIntegralInRange<LONG>(-8, MaxSidePx + 8);
    }
    // A null pointer with a count above 0 must be refused; with no rectangles the pointer does not
    // matter.
    const bool nullRects = count > 0 && m_input.ConsumeIntegralInRange<int>(0, 15) == 0;
    static const DWORD flagChoices[] = {D3DCLEAR_TARGET,
                                        D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                                        D3DCLEAR_ZBUFFER,
                                        D3DCLEAR_TARGET,
                                        0,
                                        D3DCLEAR_STENCIL,
                                        D3DCLEAR_TARGET | 0x10u};
    const DWORD flags = m_input.PickValueInArray(flagChoices);
    const auto color = m_input.ConsumeIntegral<D3DCOLOR>();
    const float z = m_input.ConsumeBool() ? 1.0f : TakeFloat(m_input);

    // The frame before, when one can be had without changing what this stream tests.
    HeadlessHost::Frame before;
    // The state is tested first, because a present inside a scene or on a lost device fails. The
    // present is recorded like any other.
    const bool compare =
        !m_shadow.inScene && !m_shadow.lost && m_input.ConsumeBool() && PresentWhole(&before);

    const HRESULT result =
        Call(m_device->Clear(count, nullRects ? nullptr : rects.data(), flags, color, z, 0));
    // Stencil is refused because the depth format used, D16, has none. The depth value matters
    // only when depth is cleared, and a NaN fails the range.
    const bool valid = flags != 0 && (flags & ~KnownClearFlags) == 0 && !(flags & D3DCLEAR_STENCIL) &&
                       !nullRects && (!(flags & D3DCLEAR_ZBUFFER) || (z >= 0.0f && z <= 1.0f));
    Expect(result, ExpectedIf(valid), "Clear");
    const D3DVIEWPORT8& whole = m_shadow.viewport;
    // Only a clear of every pixel makes the frame known: no rectangles and a viewport over the
    // whole back buffer. A partial clear leaves the flag as it was.
    if (result == D3D_OK && (flags & D3DCLEAR_TARGET) && count == 0 && !m_shadow.lost && whole.X == 0 &&
        whole.Y == 0 && whole.Width == m_shadow.widthPx && whole.Height == m_shadow.heightPx) {
        m_shadow.clearedOnly = true;
    }
    if (!compare) {
        return;
    }
    HeadlessHost::Frame after;
    // Pixels are compared only in frames that are the back buffer itself.
    if (!PresentWhole(&after) || after.widthPx != m_shadow.widthPx || after.heightPx != m_shadow.heightPx ||
        before.widthPx != after.widthPx || before.heightPx != after.heightPx) {
        return;
    }
    // Inside the viewport and one of the rectangles (the whole viewport with none) the colour; elsewhere
    // what was there before.
    const D3DVIEWPORT8& viewport = m_shadow.viewport;
    // After a refused clear, or one of depth alone, every pixel must still be what it was.
    const bool clearsColor = result == D3D_OK && (flags & D3DCLEAR_TARGET);
    for (UINT y = 0; y < after.heightPx; ++y) {
        for (UINT x = 0; x < after.widthPx; ++x) {
            // The sums cannot wrap, as a viewport is stored only after it was found to lie within
            // the back buffer.
            bool inside = clearsColor && x >= viewport.X && x < viewport.X + viewport.Width &&
                          y >= viewport.Y && y < viewport.Y + viewport.Height;
            if (inside && count > 0) {
                inside = std::any_of(rects.begin(), rects.end(), [&](const D3DRECT& rect) {
                    // Compared as signed numbers, since corners may be negative. The right and
                    // bottom edges are outside: in a viewport from 10 on, a rectangle from -8 to
                    // 15 clears x from 10 to 14.
                    return LONG(x) >= rect.x1 && LONG(x) < rect.x2 && LONG(y) >= rect.y1 && LONG(y) < rect.y2;
                });
            }
            const DWORD expected = inside ? color : before.pixels[size_t(y) * after.widthPx + x];
            const DWORD actual = after.pixels[size_t(y) * after.widthPx + x];
            // The top byte is left out because an X8R8G8B8 back buffer gives it no meaning, while
            // the clear colour may have any value there.
            if ((actual & 0xFFFFFF) != (expected & 0xFFFFFF)) {
                char line[160];
                std::snprintf(
                    line, sizeof line, "after Clear pixel (%u, %u) is 0x%06lX, expected 0x%06lX (%s)", x, y,
                    static_cast<unsigned long>(actual & 0xFFFFFF),
                    static_cast<unsigned long>(expected & 0xFFFFFF), inside ? "cleared" : "untouched");
                Fail(line);
            }
        }
    }
}

void StreamRunner::DoPresent() {
    if (m_input.ConsumeBool()) {
        HeadlessHost::Frame frame;
        PresentWhole(&frame);
        return;
    }
    RECT source{m_input.ConsumeIntegralInRange<LONG>(-2, MaxSidePx + 2),
                m_input.ConsumeIntegralInRange<LONG>(-2, MaxSidePx + 2),
                m_input.ConsumeIntegralInRange<LONG>(-2, MaxSidePx + 2),
                m_input.ConsumeIntegralInRange<LONG>(-2, MaxSidePx + 2)};
    // A destination rectangle must be refused even when the source is valid, so one fixed
    // rectangle is enough.
    RECT dest{0, 0, 1, 1};
    const bool withDest = m_input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const HRESULT result = Call(m_device->Present(&source, withDest ? &dest : nullptr, nullptr, nullptr));
    // The source must have an area and lie wholly inside the back buffer; nothing is clipped to
    // fit.
    const bool validSource = source.left >= 0 && source.top >= 0 && source.right <= LONG(m_shadow.widthPx) &&
                             source.bottom <= LONG(m_shadow.heightPx) && source.left < source.right &&
                             source.top < source.bottom;
    HRESULT expected = ExpectedIf(!m_shadow.inScene && !withDest && validSource);
    // Bad arguments are reported before the loss of the device, so only an otherwise valid call
    // answers D3DERR_DEVICELOST.
    if (expected == D3D_OK && m_shadow.lost) {
        expected = D3DERR_DEVICELOST;
    }
    Expect(result, expected, "Present of a source rectangle");
}

void StreamRunner::DoReset() {
    if (m_input.ConsumeBool()) {
        // The resize happens before the parameters are drawn, so that a size taken from the window
        // is the new one. It stays even if the reset is then refused.
        m_harness.host->SetClientSize(m_harness.window, m_input.ConsumeIntegralInRange<int>(1, MaxSidePx),
                                      m_input.ConsumeIntegralInRange<int>(1, MaxSidePx));
    }
    D3DPRESENT_PARAMETERS parameters = TakePresentParameters();
    const bool defaultPool =
        std::any_of(m_buffers.begin(), m_buffers.end(),
                    [](const ShadowBuffer& buffer) { return buffer.pool == D3DPOOL_DEFAULT; }) ||
        std::any_of(m_textures.begin(), m_textures.end(),
                    [](const ShadowTexture& texture) {
                        // An entry the device refused holds nothing and so does not block the
                        // reset.
                        return texture.texture != nullptr && texture.pool == D3DPOOL_DEFAULT;
                    }) ||
        std::find(std::begin(m_shadow.boundTextures), std::end(m_shadow.boundTextures),
                  ReleasedBoundDefault) != std::end(m_shadow.boundTextures);
    const HRESULT result = Call(m_device->Reset(&parameters));
    // Buffers and textures of the default pool must be released before a reset.
    Expect(result, defaultPool ? D3DERR_INVALIDCALL : D3D_OK, "Reset");
    if (result != D3D_OK) {
        // The rest of the shadow is kept: a failed reset does not put the states back to their
        // defaults, and a later reset can bring the device back.
        m_shadow.lost = true;
        Expect(Call(m_device->TestCooperativeLevel()), D3DERR_DEVICENOTRESET,
               "TestCooperativeLevel after a failed Reset");
        return;
    }
    // Replaces the whole Shadow, which also ends the scene and drops every binding. The resources
    // themselves stay in their lists and can be bound again.
    AfterReset(parameters);
    Expect(Call(m_device->TestCooperativeLevel()), D3D_OK, "TestCooperativeLevel after Reset");
}

void StreamRunner::DoRelease() {
    ShadowBuffer* buffer = TakeBuffer();
    if (buffer == nullptr) {
        return;
    }
    // Must be worked out before the erase below, after which the pointer names another entry or
    // none.
    const int index = static_cast<int>(buffer - m_buffers.data());
    buffer->Release();
    // What a draw meets after its bound buffer went is not this stream's to say.
    const auto renumber = [&](int* bound, bool* known) {
        // Releasing entry 1 turns a binding of 3 into 2, while a binding of 1 becomes -1 and
        // unknown, so that draws go unchecked until something is bound again.
        if (*bound == index) {
            *bound = -1;
            *known = false;
        } else if (*bound > index) {
            --*bound;
        }
    };
    renumber(&m_shadow.stream, &m_shadow.streamKnown);
    renumber(&m_shadow.indexBuffer, &m_shadow.indicesKnown);
    m_buffers.erase(m_buffers.begin() + index);
}

void StreamRunner::DoGetWithNull() {
    // Each getter must answer a null result pointer with D3DERR_INVALIDCALL, whatever state the
    // device is in.
    switch (m_input.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
        Expect(Call(m_device->GetTransform(D3DTS_WORLD, nullptr)), D3DERR_INVALIDCALL, "GetTransform(NULL)");
        break;
    case 1:
        Expect(Call(m_device->GetViewport(nullptr)), D3DERR_INVALIDCALL, "GetViewport(NULL)");
        break;
    case 2:
        Expect(Call(m_device->GetMaterial(nullptr)), D3DERR_INVALIDCALL, "GetMaterial(NULL)");
        break;
    case 3:
        Expect(Call(m_device->GetRenderState(D3DRS_LIGHTING, nullptr)), D3DERR_INVALIDCALL,
               "GetRenderState(NULL)");
        break;
    case 4:
        Expect(Call(m_device->GetVertexShader(nullptr)), D3DERR_INVALIDCALL, "GetVertexShader(NULL)");
        break;
    case 5:
        Expect(Call(m_device->GetLight(0, nullptr)), D3DERR_INVALIDCALL, "GetLight(0, NULL)");
        break;
    case 6:
        Expect(Call(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr)), D3DERR_INVALIDCALL,
               "GetBackBuffer(NULL)");
        break;
    case 7:
        Expect(Call(m_device->GetRenderTarget(nullptr)), D3DERR_INVALIDCALL, "GetRenderTarget(NULL)");
        break;
    case 8:
        Expect(Call(m_device->GetDepthStencilSurface(nullptr)), D3DERR_INVALIDCALL,
               "GetDepthStencilSurface(NULL)");
        break;
    default:
        Expect(Call(m_device->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, nullptr)), D3DERR_INVALIDCALL,
               "CreateImageSurface(NULL)");
        break;
    }
}

// One of the image surfaces made so far, or null.
ShadowImage* StreamRunner::TakeImage() {
    if (m_images.empty()) {
        return nullptr;
    }
    // One past the end stands for null, so that calls with a missing surface occur too.
    const size_t index = m_input.ConsumeIntegralInRange<size_t>(0, m_images.size());
    return index < m_images.size() ? &m_images[index] : nullptr;
}

// Small rectangles near the corner, where the small surfaces are, now and then reaching out of them.
RECT StreamRunner::TakeRect() {
    RECT rect;
    rect.left = m_input.ConsumeIntegralInRange<LONG>(-1, MaxImageSidePx + 1);
    rect.top = m_input.ConsumeIntegralInRange<LONG>(-1, MaxImageSidePx + 1);
    // The sides are -1 to 8, so now and then a rectangle is empty or reversed and must be refused.
    rect.right = rect.left + m_input.ConsumeIntegralInRange<LONG>(-1, 8);
    rect.bottom = rect.top + m_input.ConsumeIntegralInRange<LONG>(-1, 8);
    return rect;
}

void StreamRunner::DoCreateImage() {
    static const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                        D3DFMT_A8R8G8B8, D3DFMT_D16,      D3DFMT_UNKNOWN};
    // Half of the images get the desktop's size, because GetFrontBuffer takes no other and would
    // otherwise hardly ever succeed.
    const bool desktop = m_input.ConsumeBool();
    const UINT width = desktop ? DesktopWidthPx : m_input.ConsumeIntegralInRange<UINT>(0, MaxImageSidePx);
    const UINT height = desktop ? DesktopHeightPx : m_input.ConsumeIntegralInRange<UINT>(0, MaxImageSidePx);
    const D3DFORMAT format = m_input.PickValueInArray(formats);
    // The oldest goes before the new one is made, and so is lost even when the creation is
    // refused. All draws come earlier, so the bytes used do not depend on the list.
    if (m_images.size() >= MaxImages) {
        m_images.front().surface->Release();
        m_images.erase(m_images.begin());
    }
    IDirect3DSurface8* surface = nullptr;
    const HRESULT result = Call(m_device->CreateImageSurface(width, height, format, &surface));
    Expect(result, ExpectedIf(width > 0 && height > 0 && ImageTexelBytes(format) != 0), "CreateImageSurface");
    if (result != D3D_OK) {
        if (surface != nullptr) {
            Fail("a refused CreateImageSurface left a surface");
        }
        return;
    }
    // The size test also catches a surface that cannot be locked, for which ReadTexels gives
    // nothing.
    const std::vector<BYTE> texels = ReadTexels(surface);
    if (texels.size() != size_t(width) * height * ImageTexelBytes(format) ||
        std::any_of(texels.begin(), texels.end(), [](BYTE texel) { return texel != 0; })) {
        Fail("a new image surface does not hold its size of zero texels");
    }
    // Texels that tell every place from every other, for the copies to move around.
    D3DLOCKED_RECT locked{};
    Expect(Call(surface->LockRect(&locked, nullptr, 0)), D3D_OK, "LockRect of an image surface");
    const UINT rowBytes = width * ImageTexelBytes(format);
    const auto seed = m_input.ConsumeIntegral<BYTE>();
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = static_cast<BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (UINT x = 0; x < rowBytes; ++x) {
            // Numbers the bytes on from the seed: with 32 bytes in a row and a seed of 5, byte 3
            // of row 2 is 5 + 64 + 3 = 72. The value wraps at 256.
            row[x] = static_cast<BYTE>(seed + y * rowBytes + x);
        }
    }
    Expect(Call(surface->UnlockRect()), D3D_OK, "UnlockRect of an image surface");
    m_images.push_back({surface, width, height, format});
}

// The desktop as the window shows it: the window sits at the desktop's top-left corner.
void StreamRunner::DoFrontBuffer() {
    ShadowImage* image = TakeImage();
    const HRESULT result = Call(m_device->GetFrontBuffer(image != nullptr ? image->surface : nullptr));
    // The image must match the desktop exactly in format and size. Without an image the call
    // passes null and must be refused.
    const bool valid = image != nullptr && image->format == D3DFMT_A8R8G8B8 &&
                       image->width == DesktopWidthPx && image->height == DesktopHeightPx;
    // A wrong surface is reported before a lost device.
    Expect(result, !valid ? D3DERR_INVALIDCALL : (m_shadow.lost ? D3DERR_DEVICELOST : D3D_OK),
           "GetFrontBuffer");
    if (result != D3D_OK) {
        return;
    }
    const std::vector<BYTE> texels = ReadTexels(image->surface);
    RECT client{};
    GetClientRect(m_harness.window, &client);
    for (UINT y = 0; y < DesktopHeightPx; ++y) {
        for (UINT x = 0; x < DesktopWidthPx; ++x) {
            // Coordinates can be compared directly because the harness puts the window at 0, 0. A
            // window larger than the desktop is cut off by the loop's bounds.
            const bool inWindow = LONG(x) < client.right && LONG(y) < client.bottom;
            const DWORD expected =
                0xFF000000u | (inWindow ? m_harness.host->SurfacePixel(m_harness.window, int(x), int(y)) : 0);
            DWORD actual = 0;
            std::memcpy(&actual, texels.data() + (size_t(y) * DesktopWidthPx + x) * 4, 4);
            if (actual != expected) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "front buffer pixel (%u, %u) is 0x%08lX, the desktop shows 0x%08lX", x, y,
                              static_cast<unsigned long>(actual), static_cast<unsigned long>(expected));
                Fail(line);
            }
        }
    }
}

// Copies between image surfaces and the back buffer (X8R8G8B8, the shadow's size); the pixels copied are
// checked against a model of the copy, or against the frame the back buffer presents.
void StreamRunner::DoCopyRects() {
    const int kind = m_input.ConsumeIntegralInRange<int>(0, 3); // image to image, from, into, within the back
    const bool fromBack = kind == 1 || kind == 3;
    const bool toBack = kind == 2 || kind == 3;
    ShadowImage* source = fromBack ? nullptr : TakeImage();
    ShadowImage* target = toBack ? nullptr : TakeImage();
    // Describes the back buffer like an image, so that one set of range checks serves all four
    // kinds. Its surface is null; the real one is fetched below.
    const ShadowImage back{nullptr, m_shadow.widthPx, m_shadow.heightPx, D3DFMT_X8R8G8B8};
    const ShadowImage* from = fromBack ? &back : source;
    const ShadowImage* to = toBack ? &back : target;
    const UINT count = m_input.ConsumeIntegralInRange<UINT>(0, 3);
    std::vector<RECT> rects(count);
    std::vector<POINT> points(count);
    for (UINT index = 0; index < count; ++index) {
        rects[index] = TakeRect();
        // Mostly near the rectangle itself, so that copies within one surface overlap.
        const bool near = m_input.ConsumeBool();
        const LONG x = m_input.ConsumeIntegralInRange<LONG>(-3, near ? 3 : MaxImageSidePx + 1);
        const LONG y = m_input.ConsumeIntegralInRange<LONG>(-3, near ? 3 : MaxImageSidePx + 1);
        points[index] = near ? POINT{rects[index].left + x, rects[index].top + y} : POINT{x, y};
    }
    // With no rectangles the arrays are empty and null is passed. Otherwise null stands for the
    // whole source, even though the count stays above 0.
    const bool nullRects = count == 0 || m_input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const bool nullPoints = count == 0 || m_input.ConsumeIntegralInRange<int>(0, 3) == 0;
    IDirect3DSurface8* backBuffer = nullptr;
    if (fromBack || toBack) {
        Expect(Call(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)), D3D_OK,
               "GetBackBuffer");
        D3DLOCKED_RECT locked{};
        // The parameters never ask for a lockable back buffer, so this must fail. It is why the
        // copied pixels are checked against a presented frame instead.
        Expect(Call(backBuffer->LockRect(&locked, nullptr, 0)), D3DERR_INVALIDCALL,
               "LockRect of a back buffer that is not lockable");
    }
    IDirect3DSurface8* sourceSurface =
        fromBack ? backBuffer : (source != nullptr ? source->surface : nullptr);
    IDirect3DSurface8* targetSurface = toBack ? backBuffer : (target != nullptr ? target->surface : nullptr);

    // The regions the call copies, and whether every one lies inside both surfaces.
    std::vector<RECT> sources = nullRects ? std::vector<RECT>{} : rects;
    std::vector<POINT> destinations;
    // Formats must be equal, as a copy does not convert. A missing surface is caught first, before
    // either pointer is used.
    bool valid = from != nullptr && to != nullptr && from->format == to->format;
    if (valid && nullRects) {
        sources = {RECT{0, 0, LONG(from->width), LONG(from->height)}};
    }
    for (size_t index = 0; valid && index < sources.size(); ++index) {
        const RECT& rect = sources[index];
        // Without points a region goes to the same place it came from. With null rectangles the
        // single whole region takes the first point.
        const POINT at = nullPoints ? POINT{rect.left, rect.top} : points[index];
        destinations.push_back(at);
        // Nothing is clipped: one region that leaves either surface refuses the whole call. The
        // loop stops there, and the short list of destinations is only used after a success.
        valid = rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
                rect.right <= LONG(from->width) && rect.bottom <= LONG(from->height) && at.x >= 0 &&
                at.y >= 0 && at.x + (rect.right - rect.left) <= LONG(to->width) &&
                at.y + (rect.bottom - rect.top) <= LONG(to->height);
    }
    // Read before the call, since the model needs what the surfaces held until then. When both are
    // the same image the two reads are equal.
    const std::vector<BYTE> before = target != nullptr ? ReadTexels(target->surface) : std::vector<BYTE>{};
    const std::vector<BYTE> sourceBefore =
        source != nullptr ? ReadTexels(source->surface) : std::vector<BYTE>{};
    const HRESULT result = Call(m_device->CopyRects(sourceSurface, nullRects ? nullptr : rects.data(), count,
                                                    targetSurface, nullPoints ? nullptr : points.data()));
    HRESULT expected = ExpectedIf(valid);
    // Only copies that touch the back buffer depend on the device being present; copies between
    // images go on while it is lost.
    if (valid && (fromBack || toBack) && m_shadow.lost) {
        expected = D3DERR_DEVICELOST;
    }
    Expect(result, expected, "CopyRects");
    if (result == D3D_OK && toBack) {
        // The back buffer now holds pixels that no clear put there, so the next frames are no
        // longer known.
        m_shadow.clearedOnly = false;
    }
    if (result == D3D_OK && !fromBack && !toBack) {
        // The model: each region in turn reads what the surfaces hold at that moment.
        std::vector<BYTE> model = before;
        const UINT texelBytes = ImageTexelBytes(to->format);
        for (size_t index = 0; index < sources.size(); ++index) {
            // A copy, so that a region overlapping itself reads the old texels and not rows just
            // written. Within one image it starts from what earlier regions left; between two
            // images the source never changes.
            const std::vector<BYTE> reading = source == target ? model : sourceBefore;
            const RECT& rect = sources[index];
            for (LONG y = rect.top; y < rect.bottom; ++y) {
                // Rows count in texels of the whole surface and the sum is scaled to bytes at the
                // end, matching the unpadded layout ReadTexels gives.
                std::memcpy(model.data() + (size_t(destinations[index].y + (y - rect.top)) * to->width +
                                            size_t(destinations[index].x)) *
                                               texelBytes,
                            reading.data() + (size_t(y) * from->width + size_t(rect.left)) * texelBytes,
                            size_t(rect.right - rect.left) * texelBytes);
            }
        }
        if (ReadTexels(target->surface) != model) {
            Fail("CopyRects between image surfaces gave other texels than the copy's model");
        }
    }
    // Presenting is refused inside a scene, so the pixels are checked only outside one.
    if (result == D3D_OK && fromBack && !toBack && !m_shadow.inScene) {
        HeadlessHost::Frame frame;
        if (PresentWhole(&frame) && frame.widthPx == m_shadow.widthPx &&
            frame.heightPx == m_shadow.heightPx) {
            // The last region copied to a place holds the back buffer's pixels of its rectangle.
            const std::vector<BYTE> texels = ReadTexels(target->surface);
            // Only the last region is checked, because a later one may have overwritten parts of
            // those before it.
            const RECT& rect = sources.back();
            for (LONG y = rect.top; y < rect.bottom; ++y) {
                for (LONG x = rect.left; x < rect.right; ++x) {
                    DWORD copied = 0;
                    std::memcpy(&copied,
                                texels.data() + (size_t(destinations.back().y + (y - rect.top)) * to->width +
                                                 size_t(destinations.back().x + (x - rect.left))) *
                                                    4,
                                4);
                    // The top byte must read as 0xFF: the back buffer stores no alpha, and the
                    // copy is expected to give it as opaque.
                    if (copied != (0xFF000000u | frame.pixels[size_t(y) * frame.widthPx + size_t(x)])) {
                        Fail("CopyRects from the back buffer gave other pixels than the frame it presents");
                    }
                }
            }
        }
    }
    if (backBuffer != nullptr) {
        // Gives back the reference from GetBackBuffer. It is reached for refused copies as well,
        // as there is no early return above.
        backBuffer->Release();
    }
}

void StreamRunner::DoDepthSurface() {
    IDirect3DSurface8* depth = nullptr;
    const HRESULT result = Call(m_device->GetDepthStencilSurface(&depth));
    // The answer follows from the parameters of the last reset: no depth buffer was asked for, so
    // none is found.
    Expect(result, m_shadow.hasDepth ? D3D_OK : D3DERR_NOTFOUND, "GetDepthStencilSurface");
    if (result != D3D_OK) {
        return;
    }
    D3DLOCKED_RECT locked{};
    // The depth buffer can be neither locked nor copied, not even onto itself, so it can be seen
    // only through its effect on draws.
    Expect(Call(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY)), D3DERR_INVALIDCALL,
           "LockRect of the depth buffer");
    Expect(Call(m_device->CopyRects(depth, nullptr, 0, depth, nullptr)), D3DERR_INVALIDCALL,
           "CopyRects of the depth buffer");
    depth->Release();
}

StreamOutcome StreamRunner::Run() {
    m_harness.host->SetClientSize(m_harness.window, m_input.ConsumeIntegralInRange<int>(1, MaxSidePx),
                                  m_input.ConsumeIntegralInRange<int>(1, MaxSidePx));
    D3DPRESENT_PARAMETERS parameters = TakePresentParameters();
    const DWORD processing =
        m_type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // A reference to the harness's slot for this type, so that the assignment below stores the
    // device for the next run.
    IDirect3DDevice8*& kept = m_harness.kept[m_type == D3DDEVTYPE_HAL ? 1 : 0];
    if (m_lifetime == DeviceLifetime::ResetEachRun && kept != nullptr) {
        // Nothing of the last run is left but the device itself, so a reset must succeed.
        m_device = kept;
        Expect(m_device->Reset(&parameters), D3D_OK, "Reset at the start of a run");
    } else {
        const HRESULT created =
            m_harness.direct3D->CreateDevice(0, m_type, m_harness.window, processing, &parameters, &m_device);
        // Not a failure: a device type may be missing on the machine. The outcome then has created
        // false and holds no results.
        if (created != D3D_OK || m_device == nullptr) {
            return m_outcome;
        }
        if (m_lifetime == DeviceLifetime::ResetEachRun) {
            kept = m_device;
        }
    }
    m_outcome.created = true;
    AfterReset(parameters);
    // Stops at the bound or when the input is used up. A turn that runs out midway still finishes,
    // with every further draw giving the lowest value.
    for (int call = 0; call < MaxCalls && m_input.remaining_bytes() > 0; ++call) {
        switch (m_input.ConsumeIntegralInRange<int>(0, 27)) {
        case 0:
            DoRenderState();
            break;
        case 1:
            DoTransform();
            break;
        case 2:
            DoViewport();
            break;
        case 3:
            DoMaterial();
            break;
        case 4:
            DoLight();
            break;
        case 5:
            DoTextureStage();
            break;
        case 6:
            DoVertexShader();
            break;
        case 7:
            DoCreateBuffer(false);
            break;
        case 8:
            DoCreateBuffer(true);
            break;
        case 9:
            DoLock();
            break;
        case 10:
            DoStreamSource();
            break;
        case 11:
            DoIndices();
            break;
        case 12:
            Expect(Call(m_device->BeginScene()), ExpectedIf(!m_shadow.inScene), "BeginScene");
            // Right for both answers: a refused BeginScene means that a scene was already open.
            m_shadow.inScene = true;
            break;
        case 13:
            Expect(Call(m_device->EndScene()), ExpectedIf(m_shadow.inScene), "EndScene");
            // Likewise for EndScene, which is refused only when no scene was open.
            m_shadow.inScene = false;
            break;
        case 14:
            DoDraw();
            break;
        case 15:
            DoDrawIndexed();
            break;
        case 16:
            DoClear();
            break;
        case 17:
            DoPresent();
            break;
        case 18:
            DoReset();
            break;
        case 19:
            DoRelease();
            break;
        case 21:
            DoCreateImage();
            break;
        case 22:
            DoFrontBuffer();
            break;
        case 23:
            DoCopyRects();
            break;
        case 24:
            DoDepthSurface();
            break;
        case 25:
            DoCreateTexture();
            break;
        case 26:
            DoLockTexture();
            break;
        case 27:
            DoReleaseTexture();
            break;
        // Number 20 has no case of its own and lands here.
        default:
            DoGetWithNull();
            break;
        }
    }
    // Bound buffers may live on in the device until it is released or reset; only the stream's
    // references go here.
    for (ShadowBuffer& buffer : m_buffers) {
        buffer.Release();
    }
    for (ShadowImage& image : m_images) {
        image.surface->Release();
    }
    // Textures still bound are the device's and go with its last release; a device kept for the next run
    // lets them go now, since one of the default pool would block the reset that starts the run.
    if (m_lifetime == DeviceLifetime::ResetEachRun) {
        for (DWORD stage = 0; stage < TextureStages; ++stage) {
            Expect(m_device->SetTexture(stage, nullptr), D3D_OK, "SetTexture(NULL) at the end of a run");
        }
    }
    for (ShadowTexture& texture : m_textures) {
        if (texture.texture != nullptr) {
            texture.texture->Release();
        }
    }
    // A count other than 0 would mean that some call above kept a reference. The buffers, images
    // and textures must therefore be released first.
    if (m_lifetime == DeviceLifetime::NewEachRun && m_device->Release() != 0) {
        Fail("the device is still referenced after its last Release");
    }
    return m_outcome;
}

} // namespace

DeviceHarness& GetDeviceHarness() {
    // A local static is built once, on first use, and serves every run of the process. The host,
    // the window and the Direct3D object are never released.
    static DeviceHarness harness = [] {
        DeviceHarness made;
        made.host = new HeadlessHost;
        made.host->Install();
        // One screen of 48 by 32 pixels, the size that DoFrontBuffer takes for the desktop.
        made.host->SetScreens({{DesktopWidthPx, DesktopHeightPx, 60, 32}});
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = "FelvaroFuzzWindow";
        RegisterClass(&windowClass);
        // Placed at 0, 0, which DoFrontBuffer relies on when it maps window pixels to the desktop.
        // The size is only a start, since Run sets a new client size each time.
        made.window = CreateWindowEx(0, "FelvaroFuzzWindow", "Fuzz", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     16, 16, nullptr, nullptr, nullptr, nullptr);
        made.direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        // Without these no run can work, so the process stops here instead of reporting runs
        // without a device.
        if (made.window == nullptr || made.direct3D == nullptr) {
            Fail("no window or no Direct3D object");
        }
        return made;
    }();
    return harness;
}

StreamOutcome RunDeviceCallStream(D3DDEVTYPE type, DeviceLifetime lifetime, const uint8_t* data,
                                  size_t size) {
    // The runner lives for this one expression, so data is needed only until the call returns. The
    // same bytes with another type give an outcome that can be compared entry by entry.
    return StreamRunner(type, lifetime, data, size).Run();
}

} // namespace felvaro::fuzz
