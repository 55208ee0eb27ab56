// The reusable 3D view: a document view that owns a graphics device bound to its window, keeps the
// device usable through loss and resizing, draws one frame per paint message, and calls hooks through
// which a derived view builds, restores, animates and draws its scene.
#pragma once

#include "afx/CView.h"
#include "d3d/d3d8.h"

#include <cstddef>

#if defined(__GNUC__)
#define ZYRD_PRINTF_FORMAT(formatIndex, firstArgument)                                                       \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define ZYRD_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Size of g_szError. The longest report line the program writes is 121 characters and its NUL: where
// "RestoreDeviceObjects" (20), what "GetAdapterCount (no adapters)" (29), eight hexadecimal digits and the
// longest result-code name (37) in "ERROR: %s: %s returned 0x%X ('%s')\n". The rest is room for the texts
// of derived views; a longer line is cut short, keeping its newline.
inline constexpr std::size_t ZYRD_ERROR_BUFFER_SIZE = 256;
inline constexpr std::size_t ZYRD_TRACE_BUFFER_SIZE = 2048;

// The latest line written by CZYRD3DView8::ReportError from any view of the process; starts empty.
extern char g_szError[ZYRD_ERROR_BUFFER_SIZE];

// Window timer ids on the view's window.
inline constexpr UINT ZYRD_RESET_TIMER_ID = 54237;     // device recovery, every 500 ms while not ready
inline constexpr UINT ZYRD_FRAMEMOVE_TIMER_ID = 54239; // frame move, at the interval the derived view asks
inline constexpr UINT ZYRD_RESET_TIMER_INTERVAL_MS = 500;

class CZYRD3DView8 : public CView {
    DECLARE_DYNCREATE(CZYRD3DView8)

public:
    CZYRD3DView8();
    ~CZYRD3DView8() override;

    // Opens the device (reporting a failure) and then lets the base class update.
    void OnInitialUpdate() override;
    // One frame: a status test, then (when the device is ready) PreDraw3D, clear, Render between
    // BeginScene and EndScene, Present, PostDraw3D.
    void OnDraw(CDC* pDC) override;

    // ---- Hooks: the whole contract with a derived view.
    //
    // Every hook runs on the thread of the view's window, from the view's own operations below. The
    // base's destructor closes a device still open, but by then only these defaults can be reached, so a
    // derived view's destructor lets go of whatever it still holds. The status m_hrDevice says only
    // whether the device can draw: apart from a failed open, which closes the view, no hook's result
    // changes it. So each hook checks that what it uses exists, and tolerates being called out of
    // pairing: InvalidateDeviceObjects and DestroyDeviceObjects run at close even when
    // InitDeviceObjects or RestoreDeviceObjects failed or never ran, InvalidateDeviceObjects runs again
    // before a reset retried after a failed one (without a RestoreDeviceObjects between), and Render may
    // run after a failed RestoreDeviceObjects.
    //
    // A device reset (after a resize, or to recover a lost device) puts every state of the device back
    // to its default (transforms, lights, material, render states) and fails while a buffer of
    // D3DPOOL_DEFAULT is alive; buffers of D3DPOOL_MANAGED survive it. Hence the pairs: what lives in
    // memory is made in InitDeviceObjects and freed in DestroyDeviceObjects; what lives on the device is
    // set in RestoreDeviceObjects and released in InvalidateDeviceObjects.

    // Once for each new device, at the first moment it is ready: in Open3D (the initial update) when the
    // device is ready at once, else in the first reset that succeeds. m_pDevice, m_pCaps and the client
    // size (m_fWidth, m_fHeight) are set. In Open3D a failure is reported, the view closes (running
    // InvalidateDeviceObjects and DestroyDeviceObjects) and draws nothing until the next initial update
    // opens it again; in a reset the result is not looked at and RestoreDeviceObjects runs anyway.
    virtual HRESULT InitDeviceObjects();
    // Right after InitDeviceObjects, and after every reset that succeeds: the device has its default
    // state and m_fWidth, m_fHeight and m_Viewport hold the new size. In Open3D a failure closes the
    // view as above; after a reset it is reported and the device still counts as ready, so Render runs.
    virtual HRESULT RestoreDeviceObjects();
    // Before every reset (unless InitDeviceObjects is still owed for the device) and at close whenever
    // there is a device; m_pDevice is set, but the device may be lost, so its calls may fail. It must
    // release every D3DPOOL_DEFAULT buffer: while one is alive every reset fails (D3DERR_INVALIDCALL)
    // and the view draws nothing. Before a reset a failure is reported and the reset goes on; at close
    // the result is not looked at.
    virtual HRESULT InvalidateDeviceObjects();
    // At close (WM_DESTROY, or a failed open), whenever there is a device, after InvalidateDeviceObjects
    // and before the device and the Direct3D object are released. The result is not looked at.
    virtual HRESULT DestroyDeviceObjects();
    // On every paint whose status test finds the device ready, between BeginScene and EndScene, after
    // the back buffer was cleared to m_ClearColor. A failure is reported; the frame is still ended and
    // presented.
    virtual HRESULT Render();
    // On every tick of the frame-move timer (StartFrameMoveTimer), whatever the status: a view that must
    // not move while its objects are gone stops the timer in InvalidateDeviceObjects. The result is not
    // looked at. The default makes the whole client area due for repainting without erasing.
    virtual HRESULT FrameMove();
    // With the paint device context, at the start of each frame drawn while the status is 0 (before the
    // clear) and at its end (after Present). PostDraw3D runs also after a failed BeginScene, when
    // neither Render nor Present ran. Neither runs while the status is not 0: the window then keeps what
    // it showed.
    virtual void PreDraw3D(CDC* pDC);
    virtual void PostDraw3D(CDC* pDC);

    // Writes one printf-formatted line with a newline into m_szTrace, replacing the previous one. A null
    // format writes nothing. The line also goes to the standard error when the program's diagnostics
    // are echoed there (AfxEchoDiagnostic: in a terminal, or when FELVARO_TRACE asks).
    void Trace(const char* format, ...) ZYRD_PRINTF_FORMAT(2, 3);
    // Writes "ERROR: <where>: <what> returned 0x<code> ('<code's name>')" and a newline into g_szError,
    // replacing the previous line, and echoes it as Trace does. A code of 0 writes nothing.
    void ReportError(const char* where, const char* what, HRESULT code);

    // Stops the frame-move timer, then starts it anew with the interval (0 leaves it stopped). FALSE when
    // the timer could not be started.
    BOOL StartFrameMoveTimer(UINT intervalMs);
    void StopFrameMoveTimer();

    // Opens the Direct3D object and the device on the view's window; 0 also when the view was already
    // open or the new device is not ready yet. When the Direct3D object opened but the device could not
    // be made, each status test (CheckDeviceState) tries again.
    HRESULT Open3D();
    // Creates the device of the type with the present parameters filled here; the creation's result.
    HRESULT Create3DDevice(D3DDEVTYPE type);
    // The type the open device was made with (D3DDEVTYPE_HAL: the OpenGL device, D3DDEVTYPE_REF: the
    // software device); 0 while no device is open.
    D3DDEVTYPE GetDeviceType() const;
    // Releases everything; safe to call any number of times.
    void Close3D();
    // Tests the device and sets m_hrDevice; resets a device that can be reset, makes the device again
    // when Open3D could not, starts the recovery timer while the device is not ready and stops it at the
    // first good test.
    void CheckDeviceState();
    void StartResetTimer();
    // Resets the device with the stored present parameters and restores the derived view's objects.
    HRESULT Reset3D();

protected:
    UINT m_nFrameMoveInterval; // ms, as last requested; 0 = stopped
    UINT m_nFrameMoveTimer;    // id SetTimer returned; 0 = no timer
    char m_szTrace[ZYRD_TRACE_BUFFER_SIZE];
    D3DCOLOR m_ClearColor; // every frame's back buffer is cleared to it; a derived view sets it
    IDirect3D8* m_pD3D;    // one reference, released only by Close3D
    D3DDISPLAYMODE m_DisplayMode;
    D3DCAPS8 m_CapsHAL;
    D3DCAPS8 m_CapsREF;
    D3DCAPS8* m_pCaps;                     // m_CapsHAL or m_CapsREF, after the type the device was made with
    D3DPRESENT_PARAMETERS m_PresentParams; // as the device was created; every reset passes them unchanged
    IDirect3DDevice8* m_pDevice;           // one reference, released only by Close3D
    D3DVIEWPORT8 m_Viewport;
    float m_fWidth; // client size in pixels at creation and at the last successful reset
    float m_fHeight;
    float m_fHalfWidth;
    float m_fHalfHeight;
    HRESULT m_hrDevice;  // 0 = ready to draw; D3DERR_INVALIDDEVICE while there is no device
    BOOL m_bInitPending; // InitDeviceObjects still owed for the current device
    UINT m_nResetTimer;  // id SetTimer returned for the recovery timer; 0 = not running

    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // Sets m_fWidth, m_fHeight and their halves from the window's client size.
    void TakeClientSize();
    // The part of Open3D after the Direct3D object: display mode, capabilities, the device (hardware,
    // else reference), viewport and size, the status test and the derived view's objects.
    HRESULT OpenDevice();
    // A device that has no memory for a frame of the window's size leaves the window empty until one
    // fits. Unlike the view's other reports, which stay in memory, that is said on the standard error:
    // once, and again only after a frame could be drawn since.
    void SayWhenOutOfMemory(HRESULT result);

    bool m_bOutOfMemorySaid = false;
};
