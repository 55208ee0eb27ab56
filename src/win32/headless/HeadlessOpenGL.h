// OpenGL for the in-memory host: contexts of Mesa's EGL surfaceless platform, each drawing into a
// framebuffer object of its window's client size; presenting reads the picture back once into the
// window's presented frames, so that tests look at OpenGL frames exactly as at the software device's.
#pragma once

#include "win32/windows.h"

#include <vector>

class HeadlessOpenGLSurface;

// The contexts one host made, with its fault switches.
class HeadlessOpenGL {
public:
    HeadlessOpenGL() = default;
    ~HeadlessOpenGL();
    HeadlessOpenGL(const HeadlessOpenGL&) = delete;
    HeadlessOpenGL& operator=(const HeadlessOpenGL&) = delete;

    // NULL when there is no EGL surfaceless platform, the driver refuses a 3.3 core context, or OpenGL
    // was switched off.
    OpenGLSurface* CreateSurface(HWND hWnd);

    // With FALSE, no context can be made (a machine without OpenGL).
    void SetAvailable(bool available) { m_available = available; }
    // Every context made so far reports that it was reset, as after a GPU fault.
    void LoseContexts();

private:
    friend class HeadlessOpenGLSurface;
    void Forget(HeadlessOpenGLSurface* surface);

    bool m_available = true;
    std::vector<HeadlessOpenGLSurface*> m_surfaces;
};
