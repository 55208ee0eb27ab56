#include "scene/FelvaroView.h"

#include "afx/CWinApp.h"
#include "math3d/Matrix.h"
#include "math3d/Quaternion.h"
#include "math3d/Vector.h"
#include "scene/SceneAllocation.h"
#include "scene/SceneRandom.h"
#include "win32/windows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The cube spans -3..3 on each axis. Top vertices carry the normal (0, 1, 0), bottom ones (0, -1, 0);
// the sides share these eight vertices, so they shade as a gradient between the two.
constexpr CubeVertex CubeVertices[CubeVertexCount] = {
    {{-3, 3, -3}, {0, 1, 0}},   // 0
    {{-3, 3, 3}, {0, 1, 0}},    // 1
    {{3, 3, 3}, {0, 1, 0}},     // 2
    {{3, 3, -3}, {0, 1, 0}},    // 3
    {{-3, -3, -3}, {0, -1, 0}}, // 4
    {{-3, -3, 3}, {0, -1, 0}},  // 5
    {{3, -3, 3}, {0, -1, 0}},   // 6
    {{3, -3, -3}, {0, -1, 0}},  // 7
};

// A triangle list, two triangles a face. For each (a, b, c), (b - a) x (c - a) points out of the cube:
// clockwise as seen from outside, so the device's default culling of counter-clockwise triangles
// keeps exactly the faces that look at the camera.
constexpr WORD CubeIndices[CubeIndexCount] = {
    0, 1, 2, 0, 2, 3, // top, y = 3
    4, 7, 6, 4, 6, 5, // bottom, y = -3
    2, 1, 5, 2, 5, 6, // z = 3
    0, 3, 7, 0, 7, 4, // z = -3
    3, 2, 6, 3, 6, 7, // x = 3
    1, 0, 4, 1, 4, 5, // x = -3
};

constexpr UINT VertexBufferBytes = sizeof(CubeVertices);
constexpr UINT IndexBufferBytes = sizeof(CubeIndices);
static_assert(VertexBufferBytes == 192 && IndexBufferBytes == 72);

// -pi/6: each of the camera's two turns is 30 degrees.
constexpr float CameraTurnAngle = -0.52359879f;
static_assert(std::bit_cast<std::uint32_t>(CameraTurnAngle) == 0xBF060A92u);
constexpr float CameraDistance = 24.0f;

// pi/4 vertical field of view; depth from 1 to 300.
constexpr float FieldOfView = 0.78539819f;
static_assert(std::bit_cast<std::uint32_t>(FieldOfView) == 0x3F490FDBu);
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 300.0f;

constexpr D3DCOLORVALUE MaterialColour = {0.6f, 0.6f, 1.0f, 1.0f};
static_assert(std::bit_cast<std::uint32_t>(MaterialColour.r) == 0x3F19999Au);
constexpr D3DCOLOR ClearColour = 0xFF545454;  // every frame starts from this grey (0x54 = 84 of 255)
constexpr D3DCOLOR AmbientLevel = 0xFFCCCCCC; // 0.8 in red, green and blue
constexpr D3DCOLORVALUE WhiteLight = {1.0f, 1.0f, 1.0f, 0.0f};
constexpr float LightRange = 300.0f;
constexpr UINT FrameMoveIntervalMs = 100;

constexpr const char* RestoreContext = "RestoreDeviceObjects";

D3DMATRIX IdentityMatrix() {
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    return identity;
}

// Turns the pure quaternion v by the Hamilton product r * v * q with r the inverse of q, which is the
// rotation by -angle about axis, then brings its vector part back to unit length.
void TurnDirection(Quaternion* v, const Quaternion& q, const Quaternion& r) {
    MultiplyQuaternion(v, MultiplyQuaternion(v, &q, v), &r);
    NormalizeVector(AsVector(v), AsVector(v));
}

void TurnAboutAxis(const D3DVECTOR& axis, Quaternion* direction, Quaternion* up) {
    Quaternion q;
    Quaternion r;
    QuaternionFromAxisAngle(&q, &axis, CameraTurnAngle);
    InvertQuaternion(&r, &q);
    TurnDirection(direction, q, r);
    TurnDirection(up, q, r);
}

// One light channel from one draw: 0 gives 0.5 and 32767 exactly 1.0 (65534 is twice 32767).
float DrawLightChannel() {
    return static_cast<float>(DrawSceneRandom()) / 65534.0f + 0.5f;
}

} // namespace

IMPLEMENT_DYNCREATE(CFelvaroView, CZYRD3DView8)

BEGIN_MESSAGE_MAP(CFelvaroView, CZYRD3DView8)
END_MESSAGE_MAP()

// The eye and the matrices are zeroed rather than left indeterminate; InitDeviceObjects and
// RestoreDeviceObjects set them before anything uses them.
CFelvaroView::CFelvaroView()
    : m_pCubeVertices(nullptr), m_pCubeIndices(nullptr), m_pMaterial(nullptr), m_vEye(), m_matView(),
      m_matProj(), m_matWorld(), m_pVB(nullptr), m_pIB(nullptr) {
    m_ClearColor = ClearColour;
}

CFelvaroView::~CFelvaroView() {
    ReleaseBuffers();
    FreeSceneData();
}

BOOL CFelvaroView::PreCreateWindow(CREATESTRUCT& cs) {
    return CView::PreCreateWindow(cs);
}

HRESULT CFelvaroView::InitDeviceObjects() {
    if (m_pDevice == nullptr) {
        return E_FAIL;
    }
    // The base calls this only while nothing is held; freeing first keeps a call out of that order
    // from leaking the previous blocks.
    FreeSceneData();

    m_pCubeVertices = NewSceneArray<CubeVertex>(CubeVertexCount);
    if (m_pCubeVertices == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::copy(std::begin(CubeVertices), std::end(CubeVertices), m_pCubeVertices);

    m_pCubeIndices = NewSceneArray<WORD>(CubeIndexCount);
    if (m_pCubeIndices == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::copy(std::begin(CubeIndices), std::end(CubeIndices), m_pCubeIndices);

    m_pMaterial = NewSceneObject<D3DMATERIAL8>(); // zeroed: Specular, Emissive and Power stay 0
    if (m_pMaterial == nullptr) {
        return E_OUTOFMEMORY;
    }
    m_pMaterial->Diffuse = MaterialColour;
    m_pMaterial->Ambient = MaterialColour;

    m_matWorld = IdentityMatrix();
    PlaceCamera();
    // The program's --seed= when it was given, so that a run's colours can be had again.
    UINT seed = ::GetTickCount();
    if (const CWinApp* pApp = AfxGetApp()) {
        pApp->GetSeedOption(&seed);
    }
    std::srand(seed);
    return S_OK;
}

// The camera starts looking down -z with y up, is turned 30 degrees about x (tilting the view down
// onto the cube) and then 30 degrees about y, and is pulled back 24 units along the turned direction.
void CFelvaroView::PlaceCamera() {
    Quaternion direction = {0.0f, 0.0f, -1.0f, 0.0f};
    Quaternion up = {0.0f, 1.0f, 0.0f, 0.0f};
    TurnAboutAxis(D3DVECTOR{1.0f, 0.0f, 0.0f}, &direction, &up);
    TurnAboutAxis(D3DVECTOR{0.0f, 1.0f, 0.0f}, &direction, &up);
    direction.x *= CameraDistance;
    direction.y *= CameraDistance;
    direction.z *= CameraDistance;
    direction.w *= CameraDistance;

    m_vEye = {direction.x, direction.y, direction.z};
    const D3DVECTOR origin = {0.0f, 0.0f, 0.0f};
    LookAtMatrixLH(&m_matView, &m_vEye, &origin, AsVector(&up));
}

HRESULT CFelvaroView::DestroyDeviceObjects() {
    FreeSceneData();
    return S_OK;
}

HRESULT CFelvaroView::RestoreDeviceObjects() {
    if (m_pDevice == nullptr) {
        return D3DERR_INVALIDDEVICE;
    }
    // After a failed InitDeviceObjects on the reset path there is nothing to put on the device; the
    // caller reports this result.
    if (!HasSceneData()) {
        return E_FAIL;
    }
    // Normally InvalidateDeviceObjects has released both; a restore out of that order must not leak.
    ReleaseBuffers();

    HRESULT hr = SetTransforms();
    if (hr != S_OK) {
        return hr;
    }
    hr = CreateCubeVertexBuffer();
    if (hr != S_OK) {
        return hr;
    }
    hr = CreateCubeIndexBuffer();
    if (hr != S_OK) {
        return hr;
    }

    m_pDevice->SetRenderState(D3DRS_AMBIENT, AmbientLevel);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    SetCameraLight(WhiteLight);
    StartFrameMoveTimer(FrameMoveIntervalMs);
    return S_OK;
}

BOOL CFelvaroView::HasSceneData() const {
    return m_pCubeVertices != nullptr && m_pCubeIndices != nullptr && m_pMaterial != nullptr;
}

// The aspect is a plain division: a client area of zero height gives a non-finite aspect, which the
// devices take like any other matrix (the cube then covers no pixel).
HRESULT CFelvaroView::SetTransforms() {
    HRESULT hr = m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
    if (hr != S_OK) {
        return hr;
    }
    hr = m_pDevice->SetTransform(D3DTS_VIEW, &m_matView);
    if (hr != S_OK) {
        return hr;
    }
    const float aspect = m_fWidth / m_fHeight;
    PerspectiveFovMatrixLH(&m_matProj, FieldOfView, aspect, NearPlane, FarPlane);
    return m_pDevice->SetTransform(D3DTS_PROJECTION, &m_matProj);
}

HRESULT CFelvaroView::CreateCubeVertexBuffer() {
    IDirect3DVertexBuffer8* pBuffer = nullptr;
    HRESULT hr =
        m_pDevice->CreateVertexBuffer(VertexBufferBytes, 0, D3DFVF_CUBEVERTEX, D3DPOOL_MANAGED, &pBuffer);
    if (hr != S_OK) {
        ReportError(RestoreContext, "CreateVertexBuffer", hr);
        return hr;
    }
    m_pVB = pBuffer;

    BYTE* pData = nullptr;
    hr = m_pVB->Lock(0, VertexBufferBytes, &pData, 0);
    if (hr == S_OK && pData == nullptr) { // a device that answers success without memory
        m_pVB->Unlock();
        hr = E_FAIL;
    }
    if (hr != S_OK) {
        ReportError(RestoreContext, "Lock (Vertex Buffer)", hr);
        return hr;
    }
    std::memcpy(pData, m_pCubeVertices, VertexBufferBytes);
    m_pVB->Unlock();
    return S_OK;
}

HRESULT CFelvaroView::CreateCubeIndexBuffer() {
    IDirect3DIndexBuffer8* pBuffer = nullptr;
    HRESULT hr = m_pDevice->CreateIndexBuffer(IndexBufferBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pBuffer);
    if (hr != S_OK) {
        ReportError(RestoreContext, "CreateIndexBuffer", hr);
        return hr;
    }
    m_pIB = pBuffer;

    BYTE* pData = nullptr;
    hr = m_pIB->Lock(0, IndexBufferBytes, &pData, 0);
    if (hr == S_OK && pData == nullptr) {
        m_pIB->Unlock();
        hr = E_FAIL;
    }
    if (hr != S_OK) {
        ReportError(RestoreContext, "Lock (Index Buffer)", hr);
        return hr;
    }
    std::memcpy(pData, m_pCubeIndices, IndexBufferBytes);
    m_pIB->Unlock();
    return S_OK;
}

// Light 0: a point light at the eye, range 300, no attenuation factors. A point light ignores its
// direction; it is set to the eye's direction from the origin all the same.
void CFelvaroView::SetCameraLight(const D3DCOLORVALUE& diffuse) {
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Position = m_vEye;
    NormalizeVector(&light.Direction, &m_vEye);
    light.Range = LightRange;
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, TRUE);
}

HRESULT CFelvaroView::InvalidateDeviceObjects() {
    StopFrameMoveTimer();
    ReleaseBuffers();
    return S_OK;
}

HRESULT CFelvaroView::FrameMove() {
    if (m_pDevice == nullptr) {
        return D3DERR_INVALIDDEVICE;
    }
    // Four draws, in this order, for red, green, blue and alpha.
    D3DCOLORVALUE colour;
    colour.r = DrawLightChannel();
    colour.g = DrawLightChannel();
    colour.b = DrawLightChannel();
    colour.a = DrawLightChannel();
    SetCameraLight(colour);
    ::InvalidateRect(m_hWnd, nullptr, FALSE); // CWnd's own InvalidateRect would hide this one
    return S_OK;
}

HRESULT CFelvaroView::Render() {
    if (m_pDevice == nullptr) {
        return D3DERR_INVALIDDEVICE;
    }
    // Missing objects come from a failed InitDeviceObjects or RestoreDeviceObjects, which has been
    // reported where it happened; answering S_OK keeps that report from being replaced at every paint.
    if (m_pVB == nullptr || m_pIB == nullptr || m_pMaterial == nullptr) {
        return S_OK;
    }
    m_pDevice->SetStreamSource(0, m_pVB, sizeof(CubeVertex));
    m_pDevice->SetVertexShader(D3DFVF_CUBEVERTEX);
    m_pDevice->SetIndices(m_pIB, 0);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetMaterial(m_pMaterial);
    // Stage 0 passes the lit vertex colour through.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, CubeVertexCount, 0, CubeTriangleCount);
    return S_OK;
}

void CFelvaroView::ReleaseBuffers() {
    if (m_pVB != nullptr) {
        m_pVB->Release();
        m_pVB = nullptr;
    }
    if (m_pIB != nullptr) {
        m_pIB->Release();
        m_pIB = nullptr;
    }
}

void CFelvaroView::FreeSceneData() {
    delete[] m_pCubeVertices;
    m_pCubeVertices = nullptr;
    delete[] m_pCubeIndices;
    m_pCubeIndices = nullptr;
    delete m_pMaterial;
    m_pMaterial = nullptr;
}
