// Presentation surfaces and display modes: the part of the window system that the graphics layer uses.
#pragma once

#include "win32/windef.h"

// The mode of one screen. BitsPerPixel is 32 for an X8R8G8B8 desktop.
struct DISPLAYMODEINFO {
    DWORD Width;
    DWORD Height;
    DWORD RefreshRate;
    DWORD BitsPerPixel;
};

// Number of screens; 0 when no display is attached.
UINT GetScreenCount();

// Mode of a screen; screen 0 is the primary one. FALSE for a screen that does not exist.
BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode);

// FALSE while nothing can be shown on the display (for example while the session is locked); devices
// count as lost meanwhile.
BOOL IsDisplayAvailable();

// Copies a frame of 32-bit X8R8G8B8 pixels (top row first, pitchBytes bytes a row) into the client area of
// the window, scaled to the client size when the sizes differ. FALSE for a window that does not exist or
// bad arguments. The window keeps showing the frame until the next one is presented.
BOOL PresentToWindow(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes);

// Copies what the client area of the window shows now into pixels: X8R8G8B8 pixels written as
// 0xFFRRGGBB, top row first, pitchBytes a row; widthPx and heightPx must be the client size. Where
// nothing was drawn the window shows black. FALSE for a window that does not exist, bad arguments, or a
// host that cannot read what its windows show.
BOOL ReadWindowPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes);

// The memory a window's client area is shown from, lent to a presenter while the window paints so that it
// can draw its frame there and present it without a copy.
struct WINDOWPIXELS {
    DWORD* Pixels; // the top-left client pixel; X8R8G8B8 pixels written as 0xFFRRGGBB, top row first
    UINT WidthPx;  // the client size in pixels
    UINT HeightPx;
    UINT PitchBytes;
    // Changes whenever the memory stops holding what the presenter drew there last (the window moved or
    // was resized, the host drew something else there, the memory is new). While Pixels, PitchBytes and
    // Version stay the same, the pixels are exactly what the presenter left.
    UINT_PTR Version;
};

// TRUE while the window paints and its host lets the window's presenter draw straight into what the window
// shows; FALSE otherwise (then the presenter draws into its own memory and presents that). The memory is
// the presenter's only until that paint ends: ask again at each step of a frame, never keep the pointer.
// PresentToWindow with Pixels and the window's size puts what was drawn there on the screen as it is.
BOOL GetWindowPixels(HWND hWnd, WINDOWPIXELS* pixels);

// After the paint that lent the window's memory with version has ended: copies that memory's pixels
// (widthPx by heightPx, the client size then and now) into pixels, pitchBytes a row, while they are still
// exactly what the presenter left there, so that a presenter can take its frame back when it needs it.
// FALSE when the window is lending now, drew something else there since, changed size, or bad arguments.
BOOL ReadLentWindowPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                          UINT pitchBytes);

// Called on the user-interface thread after the mode of any screen changed or screens came or went.
typedef void (*DISPLAYCHANGEPROC)(void* context);

// Returns a cookie for RemoveDisplayChangeListener, 0 on failure.
UINT_PTR AddDisplayChangeListener(DISPLAYCHANGEPROC proc, void* context);
void RemoveDisplayChangeListener(UINT_PTR cookie);

// An OpenGL context that the host made for a window, with the framebuffer that shows in it. The graphics
// layer makes it current, draws into Framebuffer() (by GL's convention: bottom row first) and calls
// Present, which shows the whole framebuffer in the window: a buffer swap that does not wait for the
// screen's refresh, or on a host without a screen a read-back into the window's presented frames. One
// context a surface, used only on the user-interface thread.
class OpenGLSurface {
public:
    virtual ~OpenGLSurface() = default;
    OpenGLSurface(const OpenGLSurface&) = delete;
    OpenGLSurface& operator=(const OpenGLSurface&) = delete;

    // Makes the context current. FALSE when that fails (the window, the display or the context is gone).
    virtual BOOL MakeCurrent() = 0;
    // While current: the framebuffer object that Present shows (0: the window's own) and its size in
    // pixels, which follows the window's client size. A surface without a window has a 1x1 framebuffer.
    virtual UINT GetFramebuffer() = 0;
    virtual SIZE GetFramebufferSize() = 0;
    // Shows what the framebuffer holds now. FALSE when it cannot be shown (window gone, context lost).
    virtual BOOL Present() = 0;
    // While current, with the scissor test off: shows the source rectangle of another framebuffer object
    // of this context, one that holds its top row first (row 0 at the top, as the graphics layer draws),
    // stretched over the whole window, in one step: a blit into the window's framebuffer and a swap, or on
    // a host without a screen one read-back into the window's presented frames. The framebuffer bindings
    // are left changed. FALSE when it cannot be shown (window gone, context lost).
    virtual BOOL PresentFramebuffer(UINT framebuffer, const RECT& source) = 0;
    // TRUE once the context has been reset (a GPU fault, a driver restart) and lost what it held: the
    // surface is of no more use and a new one must be made. Contexts made with reset notification answer
    // from glGetGraphicsResetStatus (call it while current); others never report a reset.
    virtual BOOL IsContextLost() = 0;

protected:
    OpenGLSurface() = default;
};

// An OpenGL 3.3 core context (or later) for the window, or with hWnd NULL a context of no window, for
// asking the driver what it can do. NULL when the host has no OpenGL, or the driver refused the context.
// The caller deletes the surface; a surface outlives its window harmlessly (MakeCurrent then fails).
OpenGLSurface* CreateOpenGLSurface(HWND hWnd);
// FALSE on a desktop where a window's OpenGL surface is known to stay blank under some compositors (a
// native Wayland session): a graphics device then uses OpenGL only when asked for it by name.
BOOL OpenGLWindowsShowEverywhere();
