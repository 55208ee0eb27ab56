#include "OctahedronView.h"

#include "resource.h"

#include "math3d/Matrix.h"
#include "math3d/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr float Pi = 3.14159265f;
constexpr DWORD TurnPeriodMs = 4000; // one whole turn
constexpr UINT FrameMoveIntervalMs = 40;
constexpr DWORD RateIntervalMs = 1000;

// The camera looks from 5 units in front of the octahedron (its vertices are 1 from the centre) at the
// centre, with a quarter-turn vertical field of view.
constexpr D3DVECTOR Eye = {0.0f, 0.0f, -5.0f};
constexpr float FieldOfView = Pi / 4.0f;
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 100.0f;

// Orange under a white light coming from above right and in front; a fifth of white as the ambient
// level, so a face turned away from the light still shows.
constexpr D3DCOLORVALUE MaterialColour = {1.0f, 0.6f, 0.2f, 1.0f};
constexpr D3DCOLOR AmbientLevel = 0xFF333333;
constexpr D3DVECTOR LightDirection = {-1.0f, -2.0f, 3.0f};
constexpr D3DCOLOR ClearColour = 0xFF202040; // dark blue

constexpr UINT VertexBufferBytes = sizeof(OctahedronVertex) * OctahedronVertexCount;
static_assert(sizeof(OctahedronVertex) == 32, "the device reads 32 bytes a vertex");

D3DMATRIX IdentityMatrix() {
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    return identity;
}

// A turn by angle about the y axis, for row vectors (v' = v * M).
D3DMATRIX RotationY(float angle) {
    D3DMATRIX rotation = IdentityMatrix();
    rotation._11 = std::cos(angle);
    rotation._13 = -std::sin(angle);
    rotation._31 = std::sin(angle);
    rotation._33 = std::cos(angle);
    return rotation;
}

// The face in the octant of the signs (sx, sy, sz) joins the vertices on the three axes there. The
// device culls counter-clockwise triangles, so each face is written clockwise as seen from outside:
// (b - a) x (c - a) must point out of the octahedron, which (x, 0, 0), (0, y, 0), (0, 0, z) does when
// sx * sy * sz is positive; otherwise the last two swap. The vertex on the vertical axis takes v = 1 and
// the two around the middle v = 0, so every face shows the same texture from its middle to its tip, and a
// quarter turn looks as the picture did before it.
void BuildFaces(OctahedronVertex* vertices) {
    const float invSqrt3 = 1.0f / std::sqrt(3.0f);
    UINT next = 0;
    for (UINT octant = 0; octant < OctahedronFaceCount; ++octant) {
        const float sx = (octant & 1) != 0 ? -1.0f : 1.0f;
        const float sy = (octant & 2) != 0 ? -1.0f : 1.0f;
        const float sz = (octant & 4) != 0 ? -1.0f : 1.0f;
        const D3DVECTOR normal = {sx * invSqrt3, sy * invSqrt3, sz * invSqrt3};
        OctahedronVertex corners[3] = {{{sx, 0.0f, 0.0f}, normal, 0.0f, 0.0f},
                                       {{0.0f, sy, 0.0f}, normal, 0.5f, 1.0f},
                                       {{0.0f, 0.0f, sz}, normal, 1.0f, 0.0f}};
        if (sx * sy * sz < 0.0f) {
            std::swap(corners[1], corners[2]);
        }
        for (const OctahedronVertex& corner : corners) {
            vertices[next++] = corner;
        }
    }
}

// Level level of the texture, side texels a side: the upper half of its rows white, the lower half the
// band colour. Each level is the one above averaged two by two, which for these halves is the same rule
// at the level's size (a 1x1 level takes the upper half's white: it has no lower half).
void FillTextureLevel(BYTE* bits, INT pitch, UINT side) {
    for (UINT row = 0; row < side; ++row) {
        auto* texels = reinterpret_cast<D3DCOLOR*>(bits + static_cast<size_t>(row) * pitch);
        const D3DCOLOR colour = row < side / 2 || side == 1 ? 0xFFFFFFFF : OctahedronBandColour;
        for (UINT column = 0; column < side; ++column) {
            texels[column] = colour;
        }
    }
}

} // namespace

IMPLEMENT_DYNCREATE(COctahedronView, CZYRD3DView8)

BEGIN_MESSAGE_MAP(COctahedronView, CZYRD3DView8)
ON_COMMAND(ID_VIEW_PAUSE, &COctahedronView::OnViewPause)
ON_UPDATE_COMMAND_UI(ID_VIEW_PAUSE, &COctahedronView::OnUpdateViewPause)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_FRAMERATE, &COctahedronView::OnUpdateFrameRate)
END_MESSAGE_MAP()

COctahedronView::COctahedronView()
    : m_pVertices(nullptr), m_pVB(nullptr), m_pTexture(nullptr), m_matView(), m_fAngle(0.0f),
      m_dwTurnStartMs(0), m_bPaused(FALSE), m_dwPausedAtMs(0), m_dwRateStartMs(0), m_nFramesCounted(0),
      m_dwFrameStartMs(0), m_dwDrawMs(0), m_szFrameRate{} {
    m_ClearColor = ClearColour;
}

COctahedronView::~COctahedronView() {
    ReleaseTexture();
    ReleaseVertexBuffer();
    delete[] m_pVertices;
}

// ---- The device-object hooks.

HRESULT COctahedronView::InitDeviceObjects() {
    // Called while nothing is held; freeing first keeps a call out of that order from leaking.
    DestroyDeviceObjects();
    m_pVertices = new (std::nothrow) OctahedronVertex[OctahedronVertexCount];
    if (m_pVertices == nullptr) {
        return E_OUTOFMEMORY;
    }
    BuildFaces(m_pVertices);
    const D3DVECTOR at = {0.0f, 0.0f, 0.0f};
    const D3DVECTOR up = {0.0f, 1.0f, 0.0f};
    LookAtMatrixLH(&m_matView, &Eye, &at, &up);
    m_fAngle = 0.0f;
    m_dwTurnStartMs = m_dwPausedAtMs = m_dwRateStartMs = ::GetTickCount();
    return S_OK;
}

HRESULT COctahedronView::RestoreDeviceObjects() {
    // After a failed InitDeviceObjects there is nothing to put on the device; the view reports this.
    if (m_pDevice == nullptr || m_pVertices == nullptr) {
        return E_FAIL;
    }
    // Normally InvalidateDeviceObjects has released it; a restore out of that order must not leak.
    ReleaseTexture();
    ReleaseVertexBuffer();
    HRESULT hr = CreateVertexBuffer();
    if (hr == S_OK) {
        hr = CreateTexture();
    }
    if (hr != S_OK) {
        return hr;
    }
    // A reset forgets every state, so all of it is set again here, at the new size.
    hr = SetTransforms();
    if (hr != S_OK) {
        return hr;
    }
    SetLightAndMaterial();
    SetTextureStage();
    if (!m_bPaused) {
        StartFrameMoveTimer(FrameMoveIntervalMs);
    }
    return S_OK;
}

HRESULT COctahedronView::InvalidateDeviceObjects() {
    StopFrameMoveTimer();
    ReleaseTexture();
    ReleaseVertexBuffer();
    return S_OK;
}

HRESULT COctahedronView::DestroyDeviceObjects() {
    delete[] m_pVertices;
    m_pVertices = nullptr;
    return S_OK;
}

HRESULT COctahedronView::CreateVertexBuffer() {
    IDirect3DVertexBuffer8* pBuffer = nullptr;
    HRESULT hr = m_pDevice->CreateVertexBuffer(VertexBufferBytes, 0, D3DFVF_OCTAHEDRONVERTEX, D3DPOOL_MANAGED,
                                               &pBuffer);
    if (hr != S_OK) {
        ReportError("RestoreDeviceObjects", "CreateVertexBuffer", hr);
        return hr;
    }
    m_pVB = pBuffer;
    BYTE* pData = nullptr;
    hr = m_pVB->Lock(0, VertexBufferBytes, &pData, 0);
    if (hr != S_OK) {
        ReportError("RestoreDeviceObjects", "Lock", hr);
        ReleaseVertexBuffer(); // Render must not draw a buffer that was never filled
        return hr;
    }
    std::memcpy(pData, m_pVertices, VertexBufferBytes);
    m_pVB->Unlock();
    return S_OK;
}

// A texture of the managed pool survives a reset on its own, but like everything else here it is made
// again at each restore, so that it is always made where it is released.
HRESULT COctahedronView::CreateTexture() {
    IDirect3DTexture8* pTexture = nullptr;
    HRESULT hr = m_pDevice->CreateTexture(OctahedronTextureSize, OctahedronTextureSize, 0, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &pTexture);
    if (hr != S_OK) {
        ReportError("RestoreDeviceObjects", "CreateTexture", hr);
        return hr;
    }
    m_pTexture = pTexture;
    for (UINT level = 0; level < m_pTexture->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked = {};
        hr = m_pTexture->LockRect(level, &locked, nullptr, 0);
        if (hr != S_OK) {
            ReportError("RestoreDeviceObjects", "LockRect", hr);
            ReleaseTexture(); // Render must not draw a texture that was never filled
            return hr;
        }
        FillTextureLevel(static_cast<BYTE*>(locked.pBits), locked.Pitch,
                         std::max(1u, OctahedronTextureSize >> level));
        m_pTexture->UnlockRect(level);
    }
    return S_OK;
}

// Stage 0 modulates the texture with the lit colour, filtered between texels and between levels.
void COctahedronView::SetTextureStage() {
    m_pDevice->SetTexture(0, m_pTexture);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

// The world turn is set again at every frame by Render; the projection follows the view's shape.
HRESULT COctahedronView::SetTransforms() {
    D3DMATRIX world = RotationY(m_fAngle);
    HRESULT hr = m_pDevice->SetTransform(D3DTS_WORLD, &world);
    if (hr == S_OK) {
        hr = m_pDevice->SetTransform(D3DTS_VIEW, &m_matView);
    }
    if (hr == S_OK) {
        D3DMATRIX projection;
        PerspectiveFovMatrixLH(&projection, FieldOfView, m_fWidth / m_fHeight, NearPlane, FarPlane);
        hr = m_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
    }
    if (hr != S_OK) {
        ReportError("RestoreDeviceObjects", "SetTransform", hr);
    }
    return hr;
}

void COctahedronView::SetLightAndMaterial() {
    D3DMATERIAL8 material = {};
    material.Diffuse = MaterialColour;
    material.Ambient = MaterialColour;
    m_pDevice->SetMaterial(&material);

    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    NormalizeVector(&light.Direction, &LightDirection);
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, TRUE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_pDevice->SetRenderState(D3DRS_AMBIENT, AmbientLevel);
}

// The device lets its stage go first, so that the texture is gone once the view has released it.
void COctahedronView::ReleaseTexture() {
    if (m_pTexture != nullptr) {
        if (m_pDevice != nullptr) {
            m_pDevice->SetTexture(0, nullptr);
        }
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
}

void COctahedronView::ReleaseVertexBuffer() {
    if (m_pVB != nullptr) {
        m_pVB->Release();
        m_pVB = nullptr;
    }
}

// ---- Animation and drawing.

HRESULT COctahedronView::FrameMove() {
    const DWORD elapsedMs = (::GetTickCount() - m_dwTurnStartMs) % TurnPeriodMs;
    m_fAngle = 2.0f * Pi * static_cast<float>(elapsedMs) / static_cast<float>(TurnPeriodMs);
    return CZYRD3DView8::FrameMove(); // the repaint
}

HRESULT COctahedronView::Render() {
    if (m_pVB == nullptr || m_pTexture == nullptr) {
        return S_OK; // the frame shows the clear colour alone
    }
    D3DMATRIX world = RotationY(m_fAngle);
    HRESULT hr = m_pDevice->SetTransform(D3DTS_WORLD, &world);
    if (hr != S_OK) {
        return hr;
    }
    m_pDevice->SetStreamSource(0, m_pVB, sizeof(OctahedronVertex));
    m_pDevice->SetVertexShader(D3DFVF_OCTAHEDRONVERTEX);
    return m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, OctahedronFaceCount);
}

void COctahedronView::PreDraw3D(CDC* /*pDC*/) {
    m_dwFrameStartMs = ::GetTickCount();
}

// Also called after a BeginScene that failed, a frame that was not presented: such a frame is rare
// enough to count like the others.
void COctahedronView::PostDraw3D(CDC* /*pDC*/) {
    const DWORD nowMs = ::GetTickCount();
    ++m_nFramesCounted;
    m_dwDrawMs += nowMs - m_dwFrameStartMs;
    if (nowMs - m_dwRateStartMs >= RateIntervalMs) {
        std::snprintf(m_szFrameRate, sizeof m_szFrameRate, "%u frames a second, %u ms each",
                      m_nFramesCounted * RateIntervalMs / (nowMs - m_dwRateStartMs),
                      m_dwDrawMs / m_nFramesCounted);
        m_dwRateStartMs = nowMs;
        m_nFramesCounted = 0;
        m_dwDrawMs = 0;
    }
}

// ---- Commands.

void COctahedronView::OnViewPause() {
    const DWORD nowMs = ::GetTickCount();
    m_bPaused = !m_bPaused;
    if (m_bPaused) {
        m_dwPausedAtMs = nowMs;
        StopFrameMoveTimer();
    } else {
        m_dwTurnStartMs += nowMs - m_dwPausedAtMs; // the turn goes on from where it stopped
        if (m_pVB != nullptr) {                    // else RestoreDeviceObjects starts it
            StartFrameMoveTimer(FrameMoveIntervalMs);
        }
    }
}

void COctahedronView::OnUpdateViewPause(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bPaused ? 1 : 0);
}

void COctahedronView::OnUpdateFrameRate(CCmdUI* pCmdUI) {
    pCmdUI->Enable();
    pCmdUI->SetText(m_szFrameRate);
}
