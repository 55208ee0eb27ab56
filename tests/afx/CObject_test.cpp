// Run-time classes: names, bases, schema, creation by class and kind tests.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CObjectTest, RuntimeClassRecordsNameBaseAndSchema) {
    const CRuntimeClass* pClass = RUNTIME_CLASS(CTestView);
    EXPECT_STREQ(pClass->m_lpszClassName, "CTestView");
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CView));
    // 0xFFFF is the schema of a class declared without serialization support.
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pClass->m_nObjectSize, static_cast<int>(sizeof(CTestView)));
    EXPECT_STREQ(RUNTIME_CLASS(CView)->m_pBaseClass->m_lpszClassName, "CWnd");
}

TEST(CObjectTest, CreateObjectMakesAnObjectOfThatClass) {
    // These tests use no fixture, so the counters are reset by hand. Otherwise documents counted
    // earlier would upset the exact counts below.
    g_events = TestEvents{};
    std::unique_ptr<CObject> object(RUNTIME_CLASS(CTestDoc)->CreateObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRuntimeClass(), RUNTIME_CLASS(CTestDoc));
    EXPECT_EQ(g_events.nDocumentsAlive, 1); // the class's own constructor ran
    // Deletes through a CObject pointer, so the count returns to 0 only if the destructor is
    // virtual.
    object.reset();
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

TEST(CObjectTest, ClassesWithoutDynamicCreationCreateNothing) {
    // Both classes have run-time information but no creation function, and CreateObject answers
    // that with null.
    EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CObjectTest, IsKindOfFollowsTheBaseChain) {
    g_events = TestEvents{};
    std::unique_ptr<CObject> view(RUNTIME_CLASS(CTestView)->CreateObject());
    // The first five cases climb the chain from CTestView to CObject. The last two lie on other
    // branches: CFrameWnd shares the base CWnd with the view and must still give FALSE.
    struct Case {
        const CRuntimeClass* pClass;
        BOOL bExpected;
    } cases[] = {{RUNTIME_CLASS(CTestView), TRUE}, {RUNTIME_CLASS(CView), TRUE},
                 {RUNTIME_CLASS(CWnd), TRUE},      {RUNTIME_CLASS(CCmdTarget), TRUE},
                 {RUNTIME_CLASS(CObject), TRUE},   {RUNTIME_CLASS(CDocument), FALSE},
                 {RUNTIME_CLASS(CFrameWnd), FALSE}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.pClass->m_lpszClassName);
        EXPECT_EQ(view->IsKindOf(each.pClass), each.bExpected);
    }
    // A downcast to a class outside the chain gives null, otherwise the same pointer.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDocument, view.get()), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CView, view.get()), view.get());
}

} // namespace
