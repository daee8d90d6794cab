#include "ui/balloons.h"

#include "foundation/errors.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;

TEST(BubblePlacement, ChoosesTheFirstPositionThatFits)
{
    const QRect work(0, 0, 1000, 800);
    const QSize size(200, 100);
    struct Case {
        const char *name;
        QRect target;
        TBalloonPosition position;
        bool fixed;
        TBalloonPosition expected;
        QPoint topLeft;
        qint64 distance;
    };
    const Case cases[] = {
        {"bottom edge", QRect(300, 760, 50, 40), bpBottomLeft, false, bpBottomLeft,
         QPoint(327, 658), 0},
        {"top edge", QRect(300, 0, 50, 20), bpBottomLeft, false, bpTopLeft, QPoint(327, 22), 0},
        {"right edge", QRect(950, 400, 50, 20), bpBottomLeft, false, bpBottomRight,
         QPoint(768, 298), 0},
        {"fixed, clamped", QRect(300, 760, 50, 40), bpTopLeft, true, bpTopLeft, QPoint(327, 700),
         102},
        {"fixed right", QRect(300, 400, 50, 20), bpTopRight, true, bpTopRight, QPoint(118, 422), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int x = c.target.x() + c.target.width() - 3;
        const TBubblePlacement p =
            ChooseBubblePlacement(work, size, c.target, c.position, c.fixed, x, 20);
        EXPECT_EQ(p.Position, c.expected);
        EXPECT_EQ(p.TopLeft, c.topLeft);
        EXPECT_EQ(p.Distance, c.distance);
    }
}

TEST(BubblePlacement, TiesKeepTheEarlierCandidateAndLargeFormsEndAtTheUpperBound)
{
    const QRect work(0, 0, 1000, 800);
    // Fits neither above nor below, every candidate off by 202: the first stays.
    const TBubblePlacement tie = ChooseBubblePlacement(
        work, QSize(200, 500), QRect(400, 300, 50, 200), bpBottomLeft, false, 447, 20);
    EXPECT_EQ(tie.Position, bpBottomLeft);
    EXPECT_EQ(tie.TopLeft, QPoint(427, 0));
    EXPECT_EQ(tie.Distance, 202);

    const TBubblePlacement big = ChooseBubblePlacement(
        work, QSize(1200, 100), QRect(10, 400, 10, 10), bpTopLeft, true, 17, 20);
    EXPECT_EQ(big.TopLeft.x(), -200);
}

namespace
{

class Balloons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DlgFlags.fill(true);
        CloseBubble();
    }
    void TearDown() override
    {
        BubbleBusy = false;
        CloseBubble();
        DlgFlags.fill(true);
    }
    static QRect Target() { return QRect(200, 200, 40, 20); }
};

TBubbleHelpDlg *Help()
{
    return qobject_cast<TBubbleHelpDlg *>(CurrentBubble.data());
}

} // namespace

TEST_F(Balloons, HelpBalloonWithoutIndexChangesNoFlag)
{
    DlgFlags.fill(false);
    ShowHelpBubbleAt(Target(), QStringLiteral("Tip"), true, bpBottomLeft, false, -1);
    ASSERT_NE(Help(), nullptr);
    EXPECT_EQ(Help()->MsgLbl->text(), QStringLiteral("Tip"));
    EXPECT_EQ(Help()->CheckBox->text(), QStringLiteral("Do not show again"));
    Help()->CheckBox->setChecked(true);
    EXPECT_TRUE(CloseBubble());
    EXPECT_EQ(CurrentBubble, nullptr);
    for (bool f : DlgFlags)
        EXPECT_FALSE(f);
}

TEST_F(Balloons, FlagsDecideAndAreStoredOnClose)
{
    DlgFlags[5] = false;
    ShowHelpBubbleAt(Target(), QStringLiteral("Off"), true, bpBottomLeft, false, 5);
    EXPECT_EQ(CurrentBubble, nullptr);

    // A hidden check box sets the flag back to true.
    ShowHelpBubbleAt(Target(), QStringLiteral("Hidden box"), false, bpBottomLeft, false, 7);
    ASSERT_NE(Help(), nullptr);
    Help()->CheckBox->setChecked(true);
    DlgFlags[7] = false;
    CloseBubble();
    EXPECT_TRUE(DlgFlags[7]);

    EXPECT_THROW(ShowHelpBubbleAt(Target(), QStringLiteral("x"), true, bpBottomLeft, false, 51),
                 ERangeError);
}

TEST_F(Balloons, SecondBalloonStoresTheFirstOnesStateThenReplacesIt)
{
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("b"), &host);
    host.show();
    ShowHelpBubble(button, QStringLiteral("First"), true, false, 5);
    ASSERT_NE(Help(), nullptr);
    QPointer<TBubbleForm> first = CurrentBubble;
    Help()->CheckBox->setChecked(true);
    ShowHelpBubble(button, QStringLiteral("Second"), true, false, 6);
    EXPECT_FALSE(DlgFlags[5]);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(Help(), nullptr);
    EXPECT_EQ(Help()->MsgLbl->text(), QStringLiteral("Second"));
    ShowHelpBubble(nullptr, QStringLiteral("none"), true, false, 6);
    EXPECT_EQ(Help()->MsgLbl->text(), QStringLiteral("Second"));
}

TEST_F(Balloons, BusyGuardStopsReentry)
{
    BubbleBusy = true;
    EXPECT_FALSE(CloseBubble());
    ShowHelpBubbleAt(Target(), QStringLiteral("x"), false, bpBottomLeft, false, -1);
    EXPECT_EQ(CurrentBubble, nullptr);
    BubbleBusy = false;
}

TEST_F(Balloons, PlacedInsideTheWorkArea)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    const QRect target(work.right() - 5, work.bottom() - 5, 5, 5);
    ShowHelpBubbleAt(target, QStringLiteral("Corner"), false, bpBottomLeft, false, -1);
    ASSERT_NE(Help(), nullptr);
    EXPECT_TRUE(work.contains(Help()->geometry())) << Help()->x() << "," << Help()->y();
}

TEST_F(Balloons, WizardBalloon)
{
    QWidget host;
    auto *check = new QCheckBox(&host);
    QList<int> steps;
    DlgFlags[43] = false;
    ShowWizardBubble(check, &host, QStringLiteral("Step"), 1, 3, [&](int s) { steps << s; });
    EXPECT_EQ(CurrentBubble, nullptr);

    DlgFlags[43] = true;
    ShowWizardBubble(check, &host, QStringLiteral("Step"), 1, 3, [&](int s) { steps << s; });
    auto *wiz = qobject_cast<TBubbleWizForm *>(CurrentBubble.data());
    ASSERT_NE(wiz, nullptr);
    EXPECT_EQ(wiz->Step(), 1);
    EXPECT_EQ(wiz->MaxStep, 3);
    EXPECT_EQ(wiz->fWizardCtrl, &host);
    // The check box says what it does (no language data loaded here).
    EXPECT_EQ(wiz->CheckBox->text(), QStringLiteral("Do not show again"));
    wiz->NextBtn->click();
    EXPECT_EQ(steps, QList<int>{2});
    wiz->CheckBox->setChecked(true);
    CloseBubble();
    EXPECT_FALSE(DlgFlags[43]);
}

TEST_F(Balloons, WizardSteps)
{
    struct Case {
        int step, maxStep;
        bool back;
        const char *next;
    };
    for (const Case c : {Case{0, 0, false, "Finish"}, Case{0, 2, false, "Next >>"},
                         Case{1, 2, true, "Next >>"}, Case{2, 2, true, "Finish"}}) {
        SCOPED_TRACE(c.step * 10 + c.maxStep);
        TBubbleWizForm w;
        w.MaxStep = c.maxStep;
        w.SetStep(c.step);
        EXPECT_EQ(!w.BackBtn->isHidden(), c.back);
        EXPECT_EQ(w.NextBtn->text(), QLatin1String(c.next));
    }
    // The last step's Next hides the balloon without a step change.
    QList<int> steps;
    TBubbleWizForm w;
    w.fOnStepChange = [&](int s) { steps << s; };
    w.show();
    w.NextBtn->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(steps.isEmpty());
    TBubbleWizForm b;
    b.MaxStep = 2;
    b.SetStep(2);
    b.fOnStepChange = [&](int s) { steps << s; };
    b.BackBtn->click();
    EXPECT_EQ(steps, QList<int>{1});
    EXPECT_EQ(b.Formshape.TailHeight, 15);
}

TEST_F(Balloons, PermanentBalloonIsTheCallers)
{
    std::unique_ptr<TPermanentBubbleDlg> quiet(
        ShowPermanentBubble(Target(), QStringLiteral("Stay"), {}));
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->CloseBtn->isHidden());
    EXPECT_EQ(CurrentBubble, nullptr);

    int closed = 0;
    std::unique_ptr<TPermanentBubbleDlg> closable(ShowPermanentBubble(
        Target(), QStringLiteral("Stay"), [&](TPermanentBubbleDlg *) { ++closed; }));
    EXPECT_FALSE(closable->CloseBtn->isHidden());
    closable->CloseBtn->click();
    EXPECT_EQ(closed, 1);
    UpdatePermanentBubble(closable.get(), Target(), QStringLiteral("New text"));
    EXPECT_EQ(closable->MsgLbl->text(), QStringLiteral("New text"));
}
