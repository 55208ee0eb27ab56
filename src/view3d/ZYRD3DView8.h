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

    // Hooks for a derived view. The device-object hooks are called around the device's life:
    // InitDeviceObjects once per device when it first is ready, RestoreDeviceObjects after it and after
    // every successful reset, InvalidateDeviceObjects before every reset (unless InitDeviceObjects is still
    // owed) and at close, DestroyDeviceObjects at close. They must tolerate being called out of pairing.
    virtual HRESULT InitDeviceObjects();
    virtual HRESULT InvalidateDeviceObjects();
    virtual HRESULT RestoreDeviceObjects();
    virtual HRESULT DestroyDeviceObjects();
    // Draws the scene between BeginScene and EndScene; a failure is reported and the frame still presented.
    virtual HRESULT Render();
    // Runs at every frame-move tick; the default makes the whole client area due for repainting.
    virtual HRESULT FrameMove();
    // Around each frame drawn, with the paint device context.
    virtual void PreDraw3D(CDC* pDC);
    virtual void PostDraw3D(CDC* pDC);

    // Writes one printf-formatted line with a newline into m_szTrace, replacing the previous one. A null
    // format writes nothing.
    void Trace(const char* format, ...) ZYRD_PRINTF_FORMAT(2, 3);
    // Writes "ERROR: <where>: <what> returned 0x<code> ('<code's name>')" and a newline into g_szError,
    // replacing the previous line. A code of 0 writes nothing.
    void ReportError(const char* where, const char* what, HRESULT code);

    // Stops the frame-move timer, then starts it anew with the interval (0 leaves it stopped). FALSE when
    // the timer could not be started.
    BOOL StartFrameMoveTimer(UINT intervalMs);
    void StopFrameMoveTimer();

    // Opens the Direct3D object and the device on the view's window; 0 also when the view was already
    // open or the new device is not ready yet.
    HRESULT Open3D();
    // Creates the device of the type with the present parameters filled here; the creation's result.
    HRESULT Create3DDevice(D3DDEVTYPE type);
    // Releases everything; safe to call any number of times.
    void Close3D();
    // Tests the device and sets m_hrDevice; resets a device that can be reset, starts the recovery timer
    // while the device is not ready and stops it at the first good test.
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
};
