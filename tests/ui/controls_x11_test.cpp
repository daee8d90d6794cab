// The pop-ups of the search box and the tag chips on a real display: top-level
// windows that never take the focus from the window the user types in.
#include "ui/search_edit.h"
#include "ui/tag_view.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(ControlsX11, PopupsShowWithoutTakingTheFocus)
{
    QWidget window;
    window.resize(400, 200);
    auto *box = new TSearchEdit(&window);
    box->setGeometry(10, 10, 240, 24);
    box->SetHistory({QStringLiteral("About"), QStringLiteral("Abc")});
    auto *tags = new TTagView(&window);
    tags->setGeometry(10, 60, 150, 21);
    tags->SetTags({QStringLiteral("first tag"), QStringLiteral("second tag"),
                   QStringLiteral("third tag"), QStringLiteral("fourth tag")});
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in the active window, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->SetFocus();
    ASSERT_TRUE(box->Edit->hasFocus());

    QTest::keyClicks(box->Edit, QStringLiteral("ab"));
    // Calling the timer's handler directly drops the list down without waiting for the typing
    // delay.
    box->DropDownTimerTimer();
    ASSERT_TRUE(box->DropDownShowing());
    EXPECT_TRUE(box->DropForm->isWindow());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box->DropForm));
    // Activation changes arrive from the window system with a delay. The pause gives a pop-up that
    // takes the focus time to do so before the checks.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(box->Edit->hasFocus());
    QTest::keyClicks(box->Edit, QStringLiteral("o"));
    EXPECT_EQ(box->Text(), QStringLiteral("abo")) << "typing still reaches the box";

    // Rendering with grab() makes the widget paint before LastVisibleTag and MoreBtnRect are read.
    tags->grab();
    // The four tags have indexes 0 to 3, so a value below 3 means that at least one does not fit.
    ASSERT_LT(tags->LastVisibleTag, 3);
    QTest::mouseClick(tags, Qt::LeftButton, {}, tags->MoreBtnRect.center());
    ASSERT_TRUE(tags->MoreTagsFrm);
    EXPECT_TRUE(tags->MoreTagsFrm->isWindow());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tags->MoreTagsFrm.get()));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(box->Edit->hasFocus());
}
