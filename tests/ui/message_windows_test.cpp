/*
 * Checks the layout, results and count-down of the message windows TCheckBoxDlg and TExMsgForm,
 * along with FitLabelText and THelpButton. The tests fill a window through its setters, then read
 * back geometry, captions and result(), without running a modal loop. Buttons are addressed by
 * code, 1 to 6. TCheckBoxDlg is placed by an explicit LayoutControls call in the layout tests,
 * while TExMsgForm has its new geometry as soon as a setter returns.
 */
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Expected distances pass through here, so the literal pixel numbers in the tests are scaled for
// the window under test.
int S(int Pixels, const QWidget *W)
{
    return ScaleFor96(Pixels, W);
}

// The visible buttons of a window ordered by their left edge.
template <class Dlg> QList<int> ButtonsLeftToRight(const Dlg &d)
{
    QList<int> out;
    // isHidden, not isVisible: a child of a window that was never shown is not visible, even when
    // nobody has hidden it.
    for (int i = 1; i <= 6; ++i)
        if (!d.Button(i)->isHidden())
            out << i;
    // Sorting by position turns the result into the order on screen, so comparing it with a list
    // catches a misplaced button as well as a missing one.
    std::sort(out.begin(), out.end(),
              [&](int a, int b) { return d.Button(a)->x() < d.Button(b)->x(); });
    return out;
}

} // namespace

TEST(MessageWindows, CheckBoxDialogLayout)
{
    struct Case {
        const char *name;
        QString text;
        TQozDlgButtons buttons;
        bool check;
        QList<int> order; // left to right
        bool wraps;
    };
    // 300 characters, enough to pass the label's 500-pixel limit and force wrapping.
    const QString longText = QString(QStringLiteral("word ")).repeated(60);
    const Case cases[] = {
        {"yes no help", QStringLiteral("Short"), DlgButtons({dbYes, dbNo, dbHelp}), false,
         {dbYes, dbNo, dbHelp}, false},
        {"all six", QStringLiteral("Short"),
         DlgButtons({dbYes, dbNo, dbOK, dbCancel, dbAll, dbHelp}), true,
         {dbYes, dbNo, dbOK, dbCancel, dbAll, dbHelp}, false},
        {"long label", longText, DlgButtons({dbOK}), true, {dbOK}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCheckBoxDlg d;
        d.SetLabel(c.text);
        d.SetButtons(c.buttons);
        d.CheckBox->setText(QStringLiteral("Do not show again"));
        d.CheckBox->setHidden(!c.check);
        // Must follow the text, button and check box settings, since the positions read below
        // depend on all of them.
        d.LayoutControls();
        EXPECT_EQ(ButtonsLeftToRight(d), c.order);
        // From the right edge: 8 pixels, then 6 between buttons.
        const QList<int> order = ButtonsLeftToRight(d);
        // Walks the row from right to left. Unscaled, in a window 527 wide, the last button must
        // end at 519 and the next one must end 6 pixels before that button's left edge.
        int right = d.width() - S(8, &d);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QPushButton *b = d.Button(*it);
            // QRect::right() is x + width - 1, so 1 is added to get the edge itself. The same
            // holds for bottom() below.
            EXPECT_EQ(b->geometry().right() + 1, right) << *it;
            right = b->x() - S(6, &d);
        }
        EXPECT_EQ(d.MessageLbl->wordWrap(), c.wraps);
        if (c.wraps) {
            EXPECT_EQ(d.width(), S(527, &d));
            EXPECT_EQ(d.MessageLbl->width(), S(500, &d));
        } else {
            EXPECT_GE(d.width(), S(350, &d));
        }
        // Safe to take first() because each case has at least one button.
        const int rowTop = d.Button(order.first())->y();
        if (c.check) {
            // Unscaled, with the label ending at 40, the check box starts at 64 and the buttons
            // follow 12 below it. Without a check box the buttons start at 52.
            EXPECT_EQ(d.CheckBox->y(), d.MessageLbl->geometry().bottom() + 1 + S(24, &d));
            EXPECT_EQ(rowTop, d.CheckBox->geometry().bottom() + 1 + S(12, &d));
        } else {
            EXPECT_EQ(rowTop, d.MessageLbl->geometry().bottom() + 1 + S(12, &d));
        }
        // 25 is the button height and 8 the margin under the row.
        EXPECT_EQ(d.height(), rowTop + S(25, &d) + S(8, &d));
    }
}

TEST(MessageWindows, CustomButtonAndResults)
{
    struct Case {
        int custom;
        bool atLeft;
    };
    // The low bits name the button and 0x80 decides its place: without it the custom button moves
    // to the left edge, with it the button stays in the row beside No.
    for (const Case c : {Case{dbYes, true}, Case{dbYes | 0x80, false}}) {
        SCOPED_TRACE(c.custom);
        TCheckBoxDlg d;
        d.SetLabel(QStringLiteral("Replace?"));
        d.SetButtons(DlgButtons({dbYes, dbNo}));
        d.CheckBox->hide();
        d.SetCustomBtn(c.custom, QStringLiteral("Replace all"));
        d.LayoutControls();
        QPushButton *b = d.Button(dbYes);
        // "Replace all" has 11 characters at 7 pixels each plus 12 of padding, 89 unscaled. The 7
        // is scaled before multiplying, so rounding matters at other scales.
        EXPECT_EQ(b->width(), S(7, &d) * 11 + S(12, &d));
        EXPECT_EQ(b->x() == S(8, &d), c.atLeft);
        if (!c.atLeft)
            EXPECT_EQ(b->geometry().right() + 1, d.Button(dbNo)->x() - S(6, &d));
    }
    // All closes with 12 here and with 8 in the plain message box.
    TCheckBoxDlg d;
    d.SetButtons(DlgButtons({dbAll}));
    d.Button(dbAll)->click();
    EXPECT_EQ(d.result(), 12);
    TExMsgForm f;
    f.SetButtons(DlgButtons({dbAll}));
    f.Button(dbAll)->click();
    EXPECT_EQ(f.result(), 8);
}

TEST(MessageWindows, CountDownLocksClosing)
{
    TCheckBoxDlg d;
    d.SetLabel(QStringLiteral("Delete everything?"));
    d.SetButtons(DlgButtons({dbOK, dbCancel}));
    d.CheckBox->hide();
    d.SetDelayBtn(dbOK, 3);
    // Three ticks of 20 ms end the count after about 60 ms, well inside the 500 ms that the loop
    // below allows.
    d.DelayTimer->setInterval(20);
    d.show();
    QPushButton *ok = d.Button(dbOK);
    QStringList captions{ok->text()};
    EXPECT_FALSE(ok->isEnabled());
    // The close box does nothing while counting.
    d.close();
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // Polling every 5 ms is finer than the tick, so each caption is seen; it is stored only when
    // it differs from the last one.
    for (int i = 0; i < 100 && !ok->isEnabled(); ++i) {
        QTest::qWait(5);
        if (captions.last() != ok->text())
            captions << ok->text();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("(3) &OK"), QStringLiteral("(2) &OK"),
                                     QStringLiteral("(1) &OK"), QStringLiteral("&OK")}));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrOk);

    // Cancel closes at once during a count-down, Escape too.
    for (bool escape : {false, true}) {
        TCheckBoxDlg c;
        c.SetButtons(DlgButtons({dbOK, dbCancel}));
        // OK is still locked here, which shows that the count-down blocks the close box but not
        // Cancel or Escape.
        c.SetDelayBtn(dbOK, 3);
        c.show();
        if (escape)
            QTest::keyClick(&c, Qt::Key_Escape);
        else
            QTest::mouseClick(c.Button(dbCancel), Qt::LeftButton);
        EXPECT_FALSE(c.isVisible()) << escape;
        EXPECT_EQ(c.result(), mrCancel);
    }

    // Code 0 removes the count-down, also the one of a custom caption.
    TCheckBoxDlg z;
    z.SetButtons(DlgButtons({dbOK}));
    z.SetCustomBtn(dbOK, QStringLiteral("Go"));
    z.SetDelayBtn(dbOK, 3);
    // The count-down works with the standard caption, not with the "Go" set just before.
    EXPECT_EQ(z.DelayCaption, QStringLiteral("&OK"));
    z.SetDelayBtn(0, 3);
    z.show();
    EXPECT_TRUE(z.Button(dbOK)->isEnabled());
    EXPECT_FALSE(z.DelayTimer->isActive());
    z.close();
    EXPECT_FALSE(z.isVisible());
}

TEST(MessageWindows, ExMsgFormCentresItsButtons)
{
    TExMsgForm f;
    f.SetLabel(QStringLiteral("Short"));
    f.SetButtons(DlgButtons({dbYes, dbNo, dbCancel}));
    // The form is as wide as three buttons with four gaps, but never narrower than MIN_WIDTH.
    EXPECT_EQ(f.width(), qMax(f.MIN_WIDTH, 3 * f.BTN_WIDTH + 4 * f.BTN_SPACE_W));
    EXPECT_EQ(ButtonsLeftToRight(f), (QList<int>{dbYes, dbNo, dbCancel}));
    // Each button is counted with one gap after it, the last one included. For example, with
    // buttons of 80, gaps of 10 and a form of 350, the first starts at (350 - 270) / 2 = 40.
    EXPECT_EQ(f.Button(dbYes)->x(), (f.width() - 3 * (f.BTN_WIDTH + f.BTN_SPACE_W)) / 2);
    EXPECT_EQ(f.Button(dbNo)->x() - f.Button(dbYes)->x(), f.BTN_WIDTH + f.BTN_SPACE_W);
    EXPECT_EQ(f.Button(dbYes)->y(), f.MsgLbl->geometry().bottom() + 1 + S(12, &f));
    EXPECT_EQ(f.height(), f.Button(dbYes)->y() + f.BTN_HEIGHT + f.BTN_SPACE_H);

    // A long text wraps at 500 and keeps all of its lines.
    const QString longText = QString(QStringLiteral("lorem ipsum ")).repeated(80);
    f.SetLabel(longText);
    EXPECT_EQ(f.width(), f.MAX_MSG_WIDTH + 2 * f.MsgLbl->x());
    EXPECT_TRUE(f.MsgLbl->wordWrap());
    EXPECT_GE(f.MsgLbl->height(), f.MsgLbl->heightForWidth(f.MAX_MSG_WIDTH));
}

TEST(MessageWindows, FitLabelText)
{
    QWidget owner;
    owner.resize(400, 400);
    auto *label = new QLabel(&owner);
    // Starts as null and is set by the first call; the second call gets the same memo back.
    QTextEdit *memo = nullptr;
    label->setText(QString(QStringLiteral("many words in a line ")).repeated(40));
    const int used = FitLabelText(label, 200, 60, memo);
    ASSERT_NE(memo, nullptr);
    // The return value is the height taken up, here the full limit of 60 because the text does not
    // fit and the memo replaces the label.
    EXPECT_EQ(used, 60);
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(memo->isHidden());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->height(), 60);
    EXPECT_EQ(memo->width(), 200);
    EXPECT_EQ(memo->toPlainText(), label->text());

    label->setText(QStringLiteral("short"));
    // A text that fits brings the label back and hides the memo instead of leaving both on screen.
    const int shortUsed = FitLabelText(label, 200, 60, memo);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(memo->isHidden());
    EXPECT_EQ(shortUsed, qMin(60, label->height()));
    EXPECT_EQ(label->width(), 200);
}

TEST(MessageWindows, HelpButtonOpensItsTopicFirst)
{
    QStringList calls;
    // The hook is shared by all help buttons and this one refers to the local list, so it has to
    // be reset before the test ends.
    THelpButton::HelpHook() = [&](const QString &k) { calls << QStringLiteral("help:") + k; };
    THelpButton b;
    b.HelpKeyword = QStringLiteral("changefont");
    QObject::connect(&b, &QPushButton::clicked, [&] { calls << QStringLiteral("click"); });
    b.click();
    THelpButton::HelpHook() = nullptr;
    // With no hook set, only the ordinary click is reported.
    b.click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("help:changefont"), QStringLiteral("click"),
                                  QStringLiteral("click")}));
}
