// The fixture of the scene's tests: a headless host, an application object, and a 640x480 scene view
// inside a parent window. The view is a CFelvaroView with its fields opened to the test, counting its
// restores and recording the messages its window receives.
#pragma once

#include "afx/CWinApp.h"
#include "afx/CWnd.h"
#include "afx/afxpriv.h"
#include "afx/afxres.h"
#include "scene/FelvaroView.h"
#include "scene/SceneFaults.h"
#include "scene/SceneAllocation.h"
#include "scene/SceneRandom.h"
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace felvaro::test {

class ProbedFelvaroView : public CFelvaroView {
public:
    using CFelvaroView::m_CapsHAL;
    using CFelvaroView::m_CapsREF;
    using CFelvaroView::m_matProj;
    using CFelvaroView::m_matView;
    using CFelvaroView::m_matWorld;
    using CFelvaroView::m_pCaps;
    using CFelvaroView::m_pCubeIndices;
    using CFelvaroView::m_pCubeVertices;
    using CFelvaroView::m_pIB;
    using CFelvaroView::m_pMaterial;
    using CFelvaroView::m_pVB;
    using CFelvaroView::m_vEye;
    using CZYRD3DView8::Close3D;
    using CZYRD3DView8::m_bInitPending;
    using CZYRD3DView8::m_ClearColor;
    using CZYRD3DView8::m_fHeight;
    using CZYRD3DView8::m_fWidth;
    using CZYRD3DView8::m_hrDevice;
    using CZYRD3DView8::m_nFrameMoveInterval;
    using CZYRD3DView8::m_nFrameMoveTimer;
    using CZYRD3DView8::m_pDevice;

    HRESULT RestoreDeviceObjects() override {
        ++m_restoreCount;
        return CFelvaroView::RestoreDeviceObjects();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_messages.push_back(message);
        return CFelvaroView::WindowProc(message, wParam, lParam);
    }

    int m_restoreCount = 0;
    std::vector<UINT> m_messages;
};

inline constexpr int SceneWidthPx = 640;
inline constexpr int SceneHeightPx = 480;

// The host is installed before anything else of the fixture exists, so the application and the
// windows find it.
class InstalledHost : public HeadlessHost {
public:
    InstalledHost() { Install(); }
};

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        g_szError[0] = '\0';
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "SceneTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          SceneWidthPx, SceneHeightPx, nullptr, nullptr);
        m_host.SetClientSize(m_parent.m_hWnd, SceneWidthPx, SceneHeightPx);
        m_view = new ProbedFelvaroView;
        RECT rect{0, 0, SceneWidthPx, SceneHeightPx};
        m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &m_parent, AFX_IDW_PANE_FIRST);
        m_host.SetClientSize(m_view->m_hWnd, SceneWidthPx, SceneHeightPx);
        m_host.Pump();
    }

    ~SceneFixture() override {
        DestroyView();
        m_parent.DestroyWindow();
    }

    ProbedFelvaroView& View() { return *m_view; }
    HWND ViewWindow() const { return m_view->m_hWnd; }

    // The initial update as the framework sends it, and the paint it asks for.
    void Open() {
        ::SendMessage(ViewWindow(), WM_INITIALUPDATE, 0, 0);
        m_host.Pump();
    }
    void Paint() {
        ::InvalidateRect(ViewWindow(), nullptr, FALSE);
        m_host.Pump();
    }
    // The user gives the view a new client size: WM_SIZE, then the paint.
    void Resize(int widthPx, int heightPx) {
        m_host.SetClientSize(ViewWindow(), widthPx, heightPx);
        m_host.Pump();
        Paint();
    }
    // Destroys the view's window; the framework then deletes the view.
    void DestroyView() {
        if (m_view != nullptr) {
            m_view->DestroyWindow();
            m_view = nullptr;
        }
    }

    InstalledHost m_host;
    CWinApp m_app{"SceneTest"};
    CWnd m_parent;
    ProbedFelvaroView* m_view = nullptr;
};

// Draws from a fixed list, in order, for tests that need known light colours; the list repeats. Put in
// place through the fault plan in force, or a plan of its own when there is none.
class KnownDraws {
public:
    explicit KnownDraws(std::vector<int> values) {
        m_plan = ActiveFaultPlan();
        if (m_plan == nullptr) {
            m_plan = &m_ownPlan;
            SetActiveFaultPlan(m_plan);
        }
        s_values = std::move(values);
        s_next = 0;
        s_count = 0;
        m_plan->Replace(SceneFaults::Random, &Next);
    }
    ~KnownDraws() {
        m_plan->Replace(SceneFaults::Random, nullptr);
        if (m_plan == &m_ownPlan) {
            SetActiveFaultPlan(nullptr);
        }
    }
    KnownDraws(const KnownDraws&) = delete;
    KnownDraws& operator=(const KnownDraws&) = delete;

    static int Count() { return s_count; }

private:
    static int Next() {
        ++s_count;
        const int value = s_values[s_next];
        s_next = (s_next + 1) % s_values.size();
        return value;
    }
    FaultPlan m_ownPlan;
    FaultPlan* m_plan = nullptr;
    static inline std::vector<int> s_values;
    static inline std::size_t s_next = 0;
    static inline int s_count = 0;
};

} // namespace felvaro::test
