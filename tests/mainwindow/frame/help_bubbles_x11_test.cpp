// The balloons of the new-phrase wizard on the real window: each step shows
// its own text at its own control, the balloon moves with the window and
// goes with it, Escape closes it, and a ticked "Do not show again" is kept
// over a restart.
#include "editors/phrase_frame.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/window_looks_fixture.h"
#include "ui/balloons.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

constexpr int kWizardFlag = 43; // "ShowPhraseWiz"

void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(50);
        test::SettleEvents();
    }
}

TBubbleWizForm *WizardBalloon()
{
    return qobject_cast<TBubbleWizForm *>(CurrentBubble.data());
}

// How far a balloon lies from a control's rectangle on the screen (0: they touch or overlap).
int Gap(const QWidget *Balloon, const QWidget *Control)
{
    const QRect b = Balloon->geometry();
    const QRect c(Control->mapToGlobal(QPoint()), Control->size());
    const int dx = std::max({0, c.left() - b.right(), b.left() - c.right()});
    const int dy = std::max({0, c.top() - b.bottom(), b.top() - c.bottom()});
    return std::max(dx, dy);
}

class HelpBubblesOnScreen : public WindowLooksOnScreen
{
protected:
    void SetUp() override
    {
        DlgFlags[kWizardFlag] = true;
        WindowLooksOnScreen::SetUp();
        fWnd->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    }
    void TearDown() override
    {
        CloseBubble();
        DlgFlags[kWizardFlag] = true;
        WindowLooksOnScreen::TearDown();
    }
    // A new phrase in the folder, its wizard's first balloon at its node.
    TBubbleWizForm *NewPhrase()
    {
        fWnd->NewItems().CreateNewPhrase(fFolder);
        Settle();
        return WizardBalloon();
    }
};

} // namespace

TEST_F(HelpBubblesOnScreen, EachStepHasItsTextAtItsControlAndTheBalloonFollowsTheWindow)
{
    TBubbleWizForm *first = NewPhrase();
    ASSERT_NE(first, nullptr);
    const QString firstText = first->MsgLbl->text();
    EXPECT_FALSE(firstText.isEmpty());

    // The window moves: the balloon moves with it.
    const QPoint balloonAt = first->pos();
    fWnd->move(fWnd->pos() + QPoint(40, 30));
    Settle();
    ASSERT_EQ(WizardBalloon(), first);
    EXPECT_EQ(first->pos(), balloonAt + QPoint(40, 30));

    // Next: the text field's balloon, pointing into it.
    first->NextBtn->click();
    Settle();
    TBubbleWizForm *second = WizardBalloon();
    ASSERT_NE(second, nullptr);
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    EXPECT_NE(second->MsgLbl->text(), firstText);
    EXPECT_LE(Gap(second, frame->RichMemo), 30);
    const QString secondText = second->MsgLbl->text();

    // Next again: the trigger list's balloon, at the list.
    second->NextBtn->click();
    Settle();
    TBubbleWizForm *third = WizardBalloon();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->MsgLbl->text(), secondText);
    EXPECT_NE(third->MsgLbl->text(), firstText);
    EXPECT_LE(Gap(third, frame->TriggersControl()), 30);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
        QStringLiteral("/wizard_balloon_triggers.png"));

    // Escape in the window closes it.
    QTest::keyClick(fWnd.get(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(CurrentBubble.data(), nullptr);
}

TEST_F(HelpBubblesOnScreen, TheBalloonGoesWithItsWindow)
{
    ASSERT_NE(NewPhrase(), nullptr);
    fWnd->hide();
    Settle();
    EXPECT_EQ(CurrentBubble.data(), nullptr);
}

TEST_F(HelpBubblesOnScreen, DoNotShowAgainIsKeptOverARestart)
{
    TBubbleWizForm *balloon = NewPhrase();
    ASSERT_NE(balloon, nullptr);
    balloon->CheckBox->setChecked(true);
    QTest::keyClick(balloon, Qt::Key_Escape);
    Settle();
    ASSERT_EQ(CurrentBubble.data(), nullptr);
    EXPECT_FALSE(DlgFlags[kWizardFlag]);
    fWnd->SaveSettings(QString(), true);
    fWnd.reset();

    // The next start reads the flag from the settings, not from memory.
    DlgFlags[kWizardFlag] = true;
    fWnd = fHome.StartWindow();
    EXPECT_FALSE(DlgFlags[kWizardFlag]);
    fWnd->resize(1100, 700);
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TCustomQozData *folder = nullptr;
    for (TCustomQozData *f = main.FirstChild(); f && !folder; f = f->NextData())
        if (f->AsFolder() && f->AsFolder()->FirstChild())
            folder = f->AsFolder()->FirstChild();
    ASSERT_NE(folder, nullptr);
    fWnd->NewItems().CreateNewPhrase(folder);
    Settle();
    EXPECT_EQ(WizardBalloon(), nullptr);
}
