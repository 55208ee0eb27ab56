#include "view3d/ZYRD3DView8.h"

#include "afx/AfxDiagnostics.h"
#include "afx/CDC.h"
#include "afx/CWinApp.h"
#include "diag/HResultName.h"
#include "view3d/Direct3DCreateHook.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cerrno>
#include <cstdio>

char g_szError[ZYRD_ERROR_BUFFER_SIZE] = "";

namespace {

// Formats into buffer, replacing what it held, and ends the text with "\n". Text that would not fit is
// cut short so that the newline and the terminating NUL still do; nothing is written past size.
void FormatLineV(char* buffer, std::size_t size, const char* format, std::va_list arguments) {
    if (size < 2) {
        return;
    }
    int length = std::vsnprintf(buffer, size - 1, format, arguments);
    std::size_t textLength = length > 0 ? std::min(static_cast<std::size_t>(length), size - 2) : 0;
    buffer[textLength] = '\n';
    buffer[textLength + 1] = '\0';
}

void FormatLine(char* buffer, std::size_t size, const char* format, ...) ZYRD_PRINTF_FORMAT(3, 4);

void FormatLine(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    FormatLineV(buffer, size, format, arguments);
    va_end(arguments);
}

} // namespace

IMPLEMENT_DYNCREATE(CZYRD3DView8, CView)

BEGIN_MESSAGE_MAP(CZYRD3DView8, CView)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CZYRD3DView8::CZYRD3DView8()
    : m_nFrameMoveInterval(0), m_nFrameMoveTimer(0), m_szTrace{}, m_ClearColor(0),
      m_pD3D(nullptr), m_DisplayMode{}, m_CapsHAL{}, m_CapsREF{}, m_pCaps(&m_CapsREF), m_PresentParams{},
      m_pDevice(nullptr), m_Viewport{}, m_fWidth(0.0f), m_fHeight(0.0f), m_fHalfWidth(0.0f),
      m_fHalfHeight(0.0f), m_hrDevice(D3DERR_INVALIDDEVICE), m_bInitPending(TRUE), m_nResetTimer(0) {}

// By now a derived view's hooks are out of reach, so only the defaults run here; a view that had a
// window closed its device at WM_DESTROY already.
CZYRD3DView8::~CZYRD3DView8() {
    Close3D();
}

// ---- Hooks: the defaults.

HRESULT CZYRD3DView8::InitDeviceObjects() {
    return S_OK;
}

HRESULT CZYRD3DView8::InvalidateDeviceObjects() {
    return S_OK;
}

HRESULT CZYRD3DView8::RestoreDeviceObjects() {
    return S_OK;
}

HRESULT CZYRD3DView8::DestroyDeviceObjects() {
    return S_OK;
}

HRESULT CZYRD3DView8::Render() {
    return S_OK;
}

HRESULT CZYRD3DView8::FrameMove() {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return S_OK;
}

void CZYRD3DView8::PreDraw3D(CDC* /*pDC*/) {}

void CZYRD3DView8::PostDraw3D(CDC* /*pDC*/) {}

// ---- Diagnostics.

void CZYRD3DView8::Trace(const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    FormatLineV(m_szTrace, sizeof m_szTrace, format, arguments);
    va_end(arguments);
    AfxEchoDiagnostic(m_szTrace);
}

void CZYRD3DView8::ReportError(const char* where, const char* what, HRESULT code) {
    if (code == S_OK) {
        return;
    }
    FormatLine(g_szError, sizeof g_szError, "ERROR: %s: %s returned 0x%X ('%s')",
               where != nullptr ? where : "", what != nullptr ? what : "", static_cast<unsigned>(code),
               HResultName(code));
    AfxEchoDiagnostic(g_szError);
}

// ---- Frame-move timer.

BOOL CZYRD3DView8::StartFrameMoveTimer(UINT intervalMs) {
    StopFrameMoveTimer();
    m_nFrameMoveInterval = intervalMs;
    if (intervalMs == 0) {
        return TRUE;
    }
    m_nFrameMoveTimer = static_cast<UINT>(::SetTimer(m_hWnd, ZYRD_FRAMEMOVE_TIMER_ID, intervalMs, nullptr));
    if (m_nFrameMoveTimer != 0) {
        return TRUE;
    }
    Trace("Failed starting FrameMove timer, %d ms", static_cast<int>(m_nFrameMoveInterval));
    return FALSE;
}

void CZYRD3DView8::StopFrameMoveTimer() {
    if (m_nFrameMoveTimer == 0) {
        return;
    }
    ::KillTimer(m_hWnd, m_nFrameMoveTimer);
    m_nFrameMoveTimer = 0;
    m_nFrameMoveInterval = 0;
}

// ---- Opening and closing.

void CZYRD3DView8::OnInitialUpdate() {
    HRESULT result = Open3D();
    if (result != S_OK) {
        ReportError("OnInitialUpdate", "Open3D", result);
    }
    CView::OnInitialUpdate();
}

void CZYRD3DView8::OnDestroy() {
    Close3D();
    CView::OnDestroy();
}

namespace {

// Steps of Open3D with names of their own. Each reports its failure under Open3D.

// Adapter 0 and its current display mode.
HRESULT ReadDisplayMode(CZYRD3DView8& view, IDirect3D8& direct3D, D3DDISPLAYMODE* mode) {
    if (direct3D.GetAdapterCount() == 0) {
        view.ReportError("Open3D", "GetAdapterCount (no adapters)", E_FAIL);
        return E_FAIL;
    }
    HRESULT result = direct3D.GetAdapterDisplayMode(0, mode);
    if (result != S_OK) {
        view.ReportError("Open3D", "GetAdapterDisplayMode", result);
        return result;
    }
    view.Trace("%s: GetAdapterDisplayMode -> %d x %d (%dHz)", "Open3D", static_cast<int>(mode->Width),
               static_cast<int>(mode->Height), static_cast<int>(mode->RefreshRate));
    return S_OK;
}

// The hardware device, else the reference device. *caps is set to the record of each type before
// its device is created, so it ends on the type that was made (or tried last).
HRESULT CreateDeviceHalThenRef(CZYRD3DView8& view, D3DCAPS8** caps, D3DCAPS8* capsHal, D3DCAPS8* capsRef) {
    *caps = capsHal;
    HRESULT result = view.Create3DDevice(D3DDEVTYPE_HAL);
    if (result == S_OK) {
        return S_OK;
    }
    view.ReportError("Open3D", "Create3DDevice (HAL)", result);
    *caps = capsRef;
    result = view.Create3DDevice(D3DDEVTYPE_REF);
    if (result != S_OK) {
        view.ReportError("Open3D", "Create3DDevice (REF)", result);
    }
    return result;
}

// The derived view's objects for its first ready device: InitDeviceObjects, then
// RestoreDeviceObjects. A failure closes the view again.
HRESULT CreateDeviceObjects(CZYRD3DView8& view) {
    HRESULT result = view.InitDeviceObjects();
    if (result != S_OK) {
        view.ReportError("Open3D", "InitDeviceObjects", result);
        view.Close3D();
        return result;
    }
    result = view.RestoreDeviceObjects();
    if (result != S_OK) {
        view.ReportError("Open3D", "RestoreDeviceObjects", result);
        view.Close3D();
        return result;
    }
    return S_OK;
}

} // namespace

HRESULT CZYRD3DView8::Open3D() {
    Trace("%s: Direct3D = 0x%" PRIXPTR, "Open3D", reinterpret_cast<std::uintptr_t>(m_pD3D));
    if (m_pD3D != nullptr) {
        Trace("%s: Direct3D already initialized", "Open3D");
        return S_OK;
    }
    m_pD3D = CreateDirect3D8(D3D_SDK_VERSION);
    if (m_pD3D == nullptr) {
        ReportError("Open3D", "Direct3DCreate", E_FAIL);
        return E_FAIL;
    }
    // A device that cannot be made now (a window too large for it, a display mode being changed) may
    // be made later: each status test tries again, the first one at the paint that follows.
    return OpenDevice();
}

HRESULT CZYRD3DView8::OpenDevice() {
    HRESULT result = ReadDisplayMode(*this, *m_pD3D, &m_DisplayMode);
    if (result != S_OK) {
        return result;
    }
    m_CapsHAL = {};
    m_CapsREF = {};
    m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_CapsHAL);
    m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &m_CapsREF);
    result = CreateDeviceHalThenRef(*this, &m_pCaps, &m_CapsHAL, &m_CapsREF);
    if (result != S_OK) {
        SayWhenOutOfMemory(result);
        return result;
    }
    Trace("Open3D: DeviceType = %s, BackBufferCount = %d", m_pCaps == &m_CapsHAL ? "HAL" : "REF",
          static_cast<int>(m_PresentParams.BackBufferCount));

    m_pDevice->GetViewport(&m_Viewport);
    TakeClientSize();

    // A device that needs a reset is reset inside the status test, and that reset runs the two hooks.
    m_bInitPending = TRUE;
    CheckDeviceState();
    if (m_hrDevice != S_OK || !m_bInitPending) {
        return S_OK;
    }
    m_bInitPending = FALSE;
    return CreateDeviceObjects(*this);
}

HRESULT CZYRD3DView8::Create3DDevice(D3DDEVTYPE type) {
    HRESULT depthSupport = m_pD3D->CheckDeviceFormat(0, type, m_DisplayMode.Format, D3DUSAGE_DEPTHSTENCIL,
                                                     D3DRTYPE_SURFACE, D3DFMT_D16);
    m_PresentParams = {};
    m_PresentParams.BackBufferWidth = 0; // the device takes its window's client size
    m_PresentParams.BackBufferHeight = 0;
    m_PresentParams.BackBufferFormat = m_DisplayMode.Format;
    m_PresentParams.BackBufferCount = 0;
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    m_PresentParams.hDeviceWindow = m_hWnd;
    m_PresentParams.Windowed = TRUE;
    m_PresentParams.EnableAutoDepthStencil = depthSupport == S_OK ? TRUE : FALSE;
    m_PresentParams.AutoDepthStencilFormat = depthSupport == S_OK ? D3DFMT_D16 : D3DFMT_UNKNOWN;

    DWORD behavior =
        type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    HRESULT result = m_pD3D->CreateDevice(0, type, m_hWnd, behavior, &m_PresentParams, &m_pDevice);
    if (result != S_OK) {
        ReportError("Create3DDevice", "Direct3D::CreateDevice", result);
    }
    return result;
}

D3DDEVTYPE CZYRD3DView8::GetDeviceType() const {
    if (m_pDevice == nullptr) {
        return static_cast<D3DDEVTYPE>(0);
    }
    return m_pCaps == &m_CapsHAL ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
}

void CZYRD3DView8::Close3D() {
    if (m_pDevice != nullptr) {
        Trace("Close3D: Shutting down 3D");
        InvalidateDeviceObjects();
        DestroyDeviceObjects();
    }
    if (m_nResetTimer != 0) {
        ::KillTimer(m_hWnd, m_nResetTimer);
        m_nResetTimer = 0;
    }
    StopFrameMoveTimer();
    m_hrDevice = D3DERR_INVALIDDEVICE;
    m_bInitPending = FALSE;
    if (m_pDevice != nullptr) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    if (m_pD3D != nullptr) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    m_DisplayMode = {};
    m_CapsHAL = {};
    m_CapsREF = {};
    m_PresentParams = {};
    m_Viewport = {};
    m_fWidth = m_fHeight = m_fHalfWidth = m_fHalfHeight = 0.0f;
}

// ---- Status, recovery and reset.

void CZYRD3DView8::CheckDeviceState() {
    if (m_pDevice == nullptr && m_pD3D != nullptr) {
        // Open3D ran but could not make the device: try again. Success ends in a status test of its own.
        if (OpenDevice() != S_OK && m_pD3D != nullptr) {
            m_hrDevice = D3DERR_INVALIDDEVICE;
            StartResetTimer();
        }
        return;
    }
    if (m_pDevice == nullptr) {
        m_hrDevice = D3DERR_INVALIDDEVICE;
        return;
    }
    m_hrDevice = m_pDevice->TestCooperativeLevel();
    if (m_hrDevice == D3DERR_DEVICENOTRESET) {
        m_hrDevice = Reset3D();
        if (m_hrDevice != S_OK) {
            // Retried at every recovery tick: without the timer a failed reset from a paint or a resize
            // would wait for the next paint, which a device that is not ready never asks for.
            StartResetTimer();
            return;
        }
    }
    m_hrDevice = m_pDevice->TestCooperativeLevel();
    m_bOutOfMemorySaid = m_bOutOfMemorySaid && m_hrDevice != S_OK;
    if (m_hrDevice != S_OK) {
        StartResetTimer();
    } else if (m_nResetTimer != 0) {
        ::KillTimer(m_hWnd, m_nResetTimer);
        m_nResetTimer = 0;
    }
}

void CZYRD3DView8::SayWhenOutOfMemory(HRESULT result) {
    if ((result != E_OUTOFMEMORY && result != D3DERR_OUTOFVIDEOMEMORY) || m_bOutOfMemorySaid) {
        return;
    }
    m_bOutOfMemorySaid = true;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    std::fprintf(stderr,
                 "%s: not enough memory to draw a %d x %d frame; the window stays empty until a smaller "
                 "one fits\n",
                 program_invocation_short_name, static_cast<int>(client.right),
                 static_cast<int>(client.bottom));
}

void CZYRD3DView8::StartResetTimer() {
    if (m_nResetTimer != 0) {
        return;
    }
    m_nResetTimer =
        static_cast<UINT>(::SetTimer(m_hWnd, ZYRD_RESET_TIMER_ID, ZYRD_RESET_TIMER_INTERVAL_MS, nullptr));
    if (m_nResetTimer == 0) {
        Trace("ERROR: StartResetTimer failed to start timer");
    }
}

void CZYRD3DView8::TakeClientSize() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_fWidth = static_cast<float>(client.right);
    m_fHeight = static_cast<float>(client.bottom);
    m_fHalfWidth = m_fWidth / 2.0f;
    m_fHalfHeight = m_fHeight / 2.0f;
}

HRESULT CZYRD3DView8::Reset3D() {
    Trace("Reset3D: Device = 0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(m_pDevice));
    if (m_pDevice == nullptr) {
        return D3DERR_INVALIDDEVICE;
    }
    if (!m_bInitPending) {
        ReportError("Reset3D", "InvalidateDeviceObjects", InvalidateDeviceObjects());
    }
    HRESULT result = m_pDevice->Reset(&m_PresentParams);
    if (result != S_OK) {
        ReportError("Reset3D", "IDirect3DDevice8::Reset", result);
        SayWhenOutOfMemory(result);
        Trace("Reset3D: Rendering disabled");
        return result;
    }
    Trace("Reset3D: Rendering enabled");

    TakeClientSize();
    m_pDevice->GetViewport(&m_Viewport);

    if (m_bInitPending) {
        m_bInitPending = FALSE;
        InitDeviceObjects(); // a failure here is left for RestoreDeviceObjects and Render to meet
    }
    result = RestoreDeviceObjects();
    if (result != S_OK) {
        ReportError("Reset3D", "RestoreDeviceObjects", result);
    }
    return S_OK;
}

// ---- Window messages.

void CZYRD3DView8::OnDraw(CDC* pDC) {
    CheckDeviceState();
    if (m_hrDevice != S_OK) {
        return; // not ready: the window keeps what it showed
    }
    PreDraw3D(pDC);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_ClearColor, 1.0f, 0);
    const char* step = "BeginScene";
    HRESULT result = m_pDevice->BeginScene();
    if (result == S_OK) {
        step = "Render";
        result = Render();
        m_pDevice->EndScene();
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    if (result != S_OK) {
        ReportError("OnDraw", step, result);
    }
    PostDraw3D(pDC);
}

// The presented back buffer covers the whole client area, so the background is never erased.
BOOL CZYRD3DView8::OnEraseBkgnd(CDC* /*pDC*/) {
    return TRUE;
}

void CZYRD3DView8::OnTimer(UINT nIDEvent) {
    // An id of 0 stands for "no timer", so a tick with id 0 belongs to neither.
    if (nIDEvent != 0 && nIDEvent == m_nResetTimer) {
        CheckDeviceState();
    } else if (nIDEvent != 0 && nIDEvent == m_nFrameMoveTimer) {
        FrameMove();
    }
    Default();
}

void CZYRD3DView8::OnSize(UINT /*nType*/, int cx, int cy) {
    // The stored size is compared as the double the float widens to, so any change of a pixel counts.
    bool sizeChanged = static_cast<double>(cx) != static_cast<double>(m_fWidth) ||
                       static_cast<double>(cy) != static_cast<double>(m_fHeight);
    if (m_hrDevice == S_OK && sizeChanged) {
        CWaitCursor waitCursor; // the application's wait cursor, removed however this block is left
        Reset3D();              // a failure is reported inside; the status test decides
        CheckDeviceState();
    }
    Default();
}
