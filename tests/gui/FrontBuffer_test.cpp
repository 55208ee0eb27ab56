// Reading frames back on the Qt host: the front buffer a device copies is what the screen shows of its
// window, on both devices, read from the X server's root window as a person sees it; the back buffer
// keeps the frame presented while the view painted once that paint is over.
#include "GuiTestApp.h"

#include "d3d/Direct3DDeviceChoice.h"
#include "d3d/d3d8.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstring>

#include <string>
#include <vector>

namespace {

constexpr D3DCOLOR Cleared = 0xFF2060A0u;
constexpr D3DCOLOR Quad = 0xFFE0A020u;

struct ColoredVertex {
    float X, Y, Z;
    D3DCOLOR Color;
};

// The view of the test program with a device of the test's type; every paint draws one frame: the
// clear colour, and the quad over the left half of the view.
class FrontBufferTest : public GuiAppFixture, public ::testing::WithParamInterface<D3DDEVTYPE> {
protected:
    void SetUp() override {
        GuiAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (GetParam() == D3DDEVTYPE_HAL) {
            Direct3DSetDeviceChoice(DeviceChoice::Hardware);
        }
        m_direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        parameters.hDeviceWindow = ViewHandle();
        parameters.Windowed = TRUE;
        const DWORD processing = GetParam() == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                              : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        ASSERT_EQ(m_direct3D->CreateDevice(0, GetParam(), ViewHandle(), processing, &parameters, &m_device),
                  D3D_OK);
        const std::vector<ColoredVertex> quad = {{-1, -1, 0, Quad}, {-1, 1, 0, Quad}, {0, 1, 0, Quad},
                                                 {-1, -1, 0, Quad}, {0, 1, 0, Quad},  {0, -1, 0, Quad}};
        ASSERT_EQ(m_device->CreateVertexBuffer(UINT(quad.size() * sizeof(ColoredVertex)), 0,
                                               D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &m_quad),
                  D3D_OK);
        BYTE* bytes = nullptr;
        ASSERT_EQ(m_quad->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, quad.data(), quad.size() * sizeof(ColoredVertex));
        m_quad->Unlock();
        View()->m_draw = [this] { DrawFrame(); };
    }

    void TearDown() override {
        if (View() != nullptr) {
            View()->m_draw = nullptr;
        }
        if (m_quad != nullptr) {
            m_quad->Release();
        }
        if (m_device != nullptr) {
            m_device->Release();
        }
        if (m_direct3D != nullptr) {
            m_direct3D->Release();
        }
        Direct3DResetDeviceChoice();
        GuiAppFixture::TearDown();
    }

    void DrawFrame() {
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Cleared, 1.0f, 0);
        m_device->BeginScene();
        m_device->SetStreamSource(0, m_quad, sizeof(ColoredVertex));
        m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        ++m_frames;
    }

    // The front buffer as the device copies it: the whole desktop.
    QImage FrontBuffer() {
        D3DDISPLAYMODE mode{};
        EXPECT_EQ(m_direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
        IDirect3DSurface8* surface = nullptr;
        EXPECT_EQ(m_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface), D3D_OK);
        if (surface == nullptr) {
            return {};
        }
        QImage image;
        D3DLOCKED_RECT locked{};
        if (m_device->GetFrontBuffer(surface) == D3D_OK &&
            surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            image = QImage(static_cast<const uchar*>(locked.pBits), int(mode.Width), int(mode.Height),
                           locked.Pitch, QImage::Format_ARGB32)
                        .copy();
            surface->UnlockRect();
        }
        surface->Release();
        return image;
    }

    // Draws a frame in a paint of the view and waits until the screen shows it, the paint being over.
    void ShowAFrame() {
        const QWidget* view = ViewWidget();
        View()->Invalidate(FALSE);
        ASSERT_TRUE(WaitUntil([&] {
            return m_frames > 0 &&
                   felvaro::test::OnScreen(view, QPoint(view->width() / 4, view->height() / 2)) ==
                       (Quad & 0xFFFFFF) &&
                   felvaro::test::OnScreen(view, QPoint(3 * view->width() / 4, view->height() / 2)) ==
                       (Cleared & 0xFFFFFF);
        }));
        SettleInput();
    }

    // A surface's pixels, opaque.
    static QImage ImageOf(IDirect3DSurface8* surface) {
        D3DSURFACE_DESC description{};
        D3DLOCKED_RECT locked{};
        if (surface->GetDesc(&description) != D3D_OK ||
            surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
            return {};
        }
        QImage image = QImage(static_cast<const uchar*>(locked.pBits), int(description.Width),
                              int(description.Height), locked.Pitch, QImage::Format_RGB32)
                           .copy();
        surface->UnlockRect();
        return image;
    }

    IDirect3D8* m_direct3D = nullptr;
    IDirect3DDevice8* m_device = nullptr;
    IDirect3DVertexBuffer8* m_quad = nullptr;
    int m_frames = 0;
};

INSTANTIATE_TEST_SUITE_P(Devices, FrontBufferTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) {
                             return std::string(info.param == D3DDEVTYPE_HAL ? "OpenGL" : "Software");
                         });

TEST_P(FrontBufferTest, FrontBufferIsWhatTheScreenShowsOfTheView) {
    const QWidget* view = ViewWidget();
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const int width = view->width();
    const int height = view->height();
    ASSERT_GE(width, 8);
    View()->Invalidate(FALSE);
    ASSERT_TRUE(WaitUntil([&] {
        return m_frames > 0 &&
               felvaro::test::OnScreen(view, QPoint(width / 4, height / 2)) == (Quad & 0xFFFFFF) &&
               felvaro::test::OnScreen(view, QPoint(3 * width / 4, height / 2)) == (Cleared & 0xFFFFFF);
    }));
    SettleInput();

    const QImage front = FrontBuffer();
    ASSERT_FALSE(front.isNull());
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(front.size(), screen.size()) << "the front buffer of a windowed device is the desktop";
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb shown = screen.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFF;
            const QRgb read = front.pixel(origin.x() + x, origin.y() + y);
            if (read != (0xFF000000u | shown) && differing++ < 5) {
                ADD_FAILURE() << "at (" << x << ", " << y << ") the screen shows 0x" << std::hex << shown
                              << ", the front buffer holds 0x" << read;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // The frame's own colours, known to the test: the quad left, the clear colour right.
    EXPECT_EQ(front.pixel(origin.x() + width / 4, origin.y() + height / 2), Quad);
    EXPECT_EQ(front.pixel(origin.x() + 3 * width / 4, origin.y() + height / 2), Cleared);
}

// The software device draws a frame presented in a paint where the view is shown; once the paint is
// over, the back buffer (the swap effect keeps it after a present) must still hold that frame, read with
// a lock of the back buffer and with a copy out of it alike.
TEST_P(FrontBufferTest, BackBufferKeepsTheFramePresentedInAPaint) {
    ShowAFrame();
    if (HasFatalFailure()) {
        return;
    }
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QWidget* view = ViewWidget();
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const QImage shown = screen.copy(QRect(origin, view->size()));

    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC description{};
    ASSERT_EQ(back->GetDesc(&description), D3D_OK);
    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(description.Width, description.Height, D3DFMT_X8R8G8B8, &copy),
              D3D_OK);
    EXPECT_EQ(m_device->CopyRects(back, nullptr, 0, copy, nullptr), D3D_OK);
    const struct {
        const char* name;
        QImage image;
    } reads[] = {{"locked", ImageOf(back)}, {"copied", ImageOf(copy)}};
    copy->Release();
    back->Release();
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        ASSERT_EQ(read.image.size(), shown.size());
        EXPECT_EQ(read.image.pixel(shown.width() / 4, shown.height() / 2), Quad);
        EXPECT_EQ(read.image.pixel(3 * shown.width() / 4, shown.height() / 2), Cleared);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if ((read.image.pixel(x, y) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF) &&
                    differing++ < 5) {
                    ADD_FAILURE() << "at (" << x << ", " << y << ") the screen shows 0x" << std::hex
                                  << shown.pixel(x, y) << ", the back buffer holds 0x"
                                  << read.image.pixel(x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
