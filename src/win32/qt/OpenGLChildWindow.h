// The native child window that a view's OpenGL context draws into. It lies over the view's widget and
// shows what the context's buffer swaps put there; the pointer goes through it to the view and it never
// takes the keyboard, so input reaches the window system as without it. The X server keeps nothing of
// what such a window showed: each expose asks the view to paint again.
#pragma once

#include <QPointer>
#include <QWindow>

class WindowSurface;

class OpenGLChildWindow : public QWindow {
public:
    OpenGLChildWindow(WindowSurface& view, const QSurfaceFormat& format);
    ~OpenGLChildWindow() override;

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    QPointer<WindowSurface> m_view;
};
