/*
 * WaitCursor sets the application's override cursor to the wait shape while it lives. release()
 * takes its own override away early and only once, so the destructor of an inner one that was
 * already released leaves an outer one showing.
 */
#include "platform/ui/wait_cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

namespace {

bool waitCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

TEST(WaitCursorTest, ShownWhileItLivesAndRemovedOnceWhenReleasedEarly) {
    ASSERT_FALSE(waitCursorShown());
    {
        ceui::WaitCursor outer;
        EXPECT_TRUE(outer.shown());
        EXPECT_TRUE(waitCursorShown());
        {
            ceui::WaitCursor inner;
            inner.release();
            inner.release();  // a second release must not remove the outer one
            EXPECT_FALSE(inner.shown());
            EXPECT_TRUE(waitCursorShown());
        }
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_FALSE(waitCursorShown());
}

}  // namespace
