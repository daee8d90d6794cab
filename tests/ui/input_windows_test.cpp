/*
 * Exercises the spin edit, wait window, calendar, input form and auto-scrolling memo as real
 * widgets, mostly through simulated keys and clicks. Layout checks compare positions with
 * distances scaled for the screen, so they hold at other resolutions too. Windows are shown and
 * activated before tests that depend on focus or on painting. The input form depends on global
 * hooks and a remembered keep-on-top state, which its tests set up first and restore at the end.
 */
#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QDir>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Expected distances are written in pixels at 96 dpi and scaled for the widget's screen. A bare
// number would fail on a display with another scale.
int S(int Pixels, const QWidget *W)
{
    return ScaleFor96(Pixels, W);
}

} // namespace

TEST(SpinEdit, TypingStepsAndLimits)
{
    QWidget window;
    auto *spin = new TStdSpinEdit(&window);
    // A second field to take the focus, so that leaving the spin edit can be tested.
    auto *other = new QLineEdit(&window);
    spin->move(0, 0);
    other->move(0, 40);
    spin->SetMax(99);
    spin->SetMin(5);
    spin->SetDefaultValue(7);
    window.show();
    // Focus changes are delivered only in the active window, and the typed cases rely on the edit
    // losing focus.
    QApplication::setActiveWindow(&window);
    int changes = 0;
    spin->OnChange = [&](TStdSpinEdit *) { ++changes; };

    struct Case {
        const char *name;
        const char *typed;
        QString shown;
    };
    // The range is 5 to 99 and the default 7. Letters are not accepted, so the default remains. A
    // minus counts only in first place: "4-2" loses it and reads 42, while "-3" is a negative
    // number and is raised to 5.
    const Case cases[] = {
        {"above max", "200", QStringLiteral("99")},
        {"below min", "2", QStringLiteral("5")},
        {"letters", "abc", QStringLiteral("7")},
        {"minus in the middle", "4-2", QStringLiteral("42")},
        {"minus first", "-3", QStringLiteral("5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spin->Edit->setFocus();
        spin->Edit->selectAll();
        QTest::keyClick(spin->Edit, Qt::Key_Delete);
        // Clearing gives the default at once.
        EXPECT_EQ(spin->Edit->text(), QStringLiteral("7"));
        // The default that has just appeared must be selected, or the typed digits would be added
        // to the 7.
        spin->Edit->selectAll();
        QTest::keyClicks(spin->Edit, QLatin1String(c.typed));
        // Leaving the field ends the entry. The text is compared after that, when 200 has become
        // 99.
        other->setFocus();
        EXPECT_EQ(spin->Edit->text(), c.shown);
    }
    EXPECT_GT(changes, 0);

    // Steps by keys and modifiers; Page Up and Down go to the limits.
    spin->SetMax(500);
    spin->SetMin(0);
    struct Step {
        int start;
        int key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    // The plain step is 1, Ctrl makes it 10 and Shift 100. Both together reach 500, which is also
    // the maximum, so that row cannot tell a step of 500 from a larger one.
    const Step steps[] = {
        {0, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 500},
        {0, Qt::Key_Up, Qt::ShiftModifier, 100},
        {0, Qt::Key_Up, Qt::ControlModifier, 10},
        {20, Qt::Key_Down, Qt::NoModifier, 19},
        {20, Qt::Key_Down, Qt::ControlModifier, 10},
        {20, Qt::Key_PageUp, Qt::NoModifier, 500},
        {20, Qt::Key_PageDown, Qt::NoModifier, 0},
    };
    for (const Step &s : steps) {
        // Packs start value and key into one number to identify the failing row. The modifiers are
        // not part of it.
        SCOPED_TRACE(s.start * 1000 + s.key);
        spin->SetPosition(s.start);
        QTest::keyClick(spin->Edit, Qt::Key(s.key), s.mods);
        EXPECT_EQ(spin->Position(), s.expected);
    }
    // A click on the upper button steps up.
    spin->SetPosition(3);
    QTest::mouseClick(spin->findChild<QToolButton *>(QStringLiteral("UpBtn")), Qt::LeftButton);
    EXPECT_EQ(spin->Position(), 4);
}

TEST(SpinEdit, RangeProperties)
{
    TStdSpinEdit spin;
    // Order matters here: 50 is accepted while the range is still wide, and the lower maximum then
    // pulls it down to 30.
    spin.SetDefaultValue(50);
    spin.SetMax(30);
    EXPECT_EQ(spin.DefaultValue(), 30); // lowered with the maximum
    spin.SetMin(40);                    // above the maximum: ignored
    EXPECT_EQ(spin.Min(), 0);
    spin.SetDefaultValue(31); // outside the range: ignored
    EXPECT_EQ(spin.DefaultValue(), 30);
    spin.SetMin(10);
    EXPECT_EQ(spin.Position(), 10); // raised to the new minimum

    // Steps near the 32-bit limits clamp instead of wrapping.
    TStdSpinEdit big;
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written directly.
    big.SetMin(-2147483647 - 1);
    big.SuperSpeedIncrement = 2147483647;
    big.SetPosition(2147483600);
    // 2147483600 + 2147483647 is far beyond an int. Computed in 32 bits it would wrap to a
    // negative number; the result must stop at the maximum.
    big.StepBy(1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(big.Position(), 2147483647);
    big.SetPosition(-2147483600);
    big.StepBy(-1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(big.Position(), -2147483647 - 1);
    // A chosen step below Increment still moves by more than Increment.
    TStdSpinEdit odd;
    odd.Increment = 5;
    odd.SpeedIncrement = 2;
    // The step is 8: not the 2 that was set, which is below Increment, and not the plain 5.
    EXPECT_EQ(odd.StepFor(Qt::ControlModifier), 8);
    EXPECT_EQ(odd.StepFor(Qt::NoModifier), 5);
}

TEST(WaitForm, LayoutAndProgress)
{
    TWaitForm w;
    w.SetWaitString(QStringLiteral("Loading"));
    const int width = w.width();
    // The label is 300 units wide with equal margins left and right, so its x position is the
    // margin.
    EXPECT_EQ(width, S(300, &w) + 2 * w.WaitLbl->x());
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it. The same holds for the other checks of this kind.
    EXPECT_EQ(w.height(), w.WaitLbl->geometry().bottom() + 1 + S(8, &w));
    const int shortHeight = w.height();
    w.SetWaitString(QString(QStringLiteral("a rather long message ")).repeated(20));
    // A long text wraps: the window grows in height and keeps its width.
    EXPECT_EQ(w.width(), width);
    EXPECT_GT(w.height(), shortHeight);

    w.SetWaitString(QStringLiteral("Scanning"));
    // No layout call follows. The form must notice by itself that the bar, and later the button,
    // has become visible and make room for it.
    w.ProgressBar->show();
    w.ProgressBar->setRange(0, 100);
    w.ProgressBar->setValue(40);
    EXPECT_EQ(w.ProgressBar->y(), w.WaitLbl->geometry().bottom() + 1 + S(8, &w));
    EXPECT_EQ(w.ProgressBar->width(), w.width() - 2 * w.WaitLbl->x());
    EXPECT_EQ(w.height(), w.ProgressBar->geometry().bottom() + 1 + S(8, &w));
    w.CancelBtn->show();
    EXPECT_EQ(w.CancelBtn->y(), w.ProgressBar->geometry().bottom() + 1 + S(12, &w));
    EXPECT_EQ(w.height(), w.CancelBtn->geometry().bottom() + 1 + S(8, &w));
    w.show();
    // The bar is drawn filled to 40 % of its width.
    const QImage img = w.ProgressBar->grab().toImage();
    const int y = img.height() / 2;
    // Samples at 20 % and 80 % of the width lie on either side of the 40 % mark, giving one colour
    // of the filled part and one of the empty part.
    const QColor filled = img.pixelColor(img.width() / 5, y);
    const QColor empty = img.pixelColor(img.width() * 4 / 5, y);
    ASSERT_NE(filled, empty);
    int edge = 0;
    // Walks right from a point known to be filled to the first pixel of another colour. If there
    // is none, edge stays 0 and the comparison fails.
    for (int x = img.width() / 5; x < img.width(); ++x)
        if (img.pixelColor(x, y) != filled) {
            edge = x;
            break;
        }
    // Four pixels of tolerance leave room for the frame and rounding.
    EXPECT_NEAR(edge, img.width() * 40 / 100, 4);
    img.save(QDir::temp().filePath(QStringLiteral("bvx_wait_form.png")));
}

TEST(CalendarDialog, DoubleClickAfterTurningThePage)
{
    TCalendarDialog d;
    d.SetSelectedDate(QDate(2026, 3, 10));
    d.SetShowManual(true);
    const int manualHeight = d.height();
    d.SetShowManual(false);
    // Hiding the row for typed dates takes exactly its 36 units off the height, leaving no gap.
    EXPECT_EQ(manualHeight - d.height(), S(36, &d));
    EXPECT_TRUE(d.DateEdit->isHidden());
    d.SetShowManual(true);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    auto *view = d.Calendar->findChild<QAbstractItemView *>();
    ASSERT_NE(view, nullptr);
    // QCalendarWidget has no public access to its buttons, so the button is found by the object
    // name Qt gives it.
    auto *next = d.Calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(d.Calendar->monthShown(), 4);
    // The cell of 15 April in the shown page.
    auto cellOf = [&](int day) {
        QAbstractItemModel *m = view->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                // The outer rows can hold the day names and days of the neighbouring months, so
                // only the rows between them are searched.
                if (m->data(i).toInt() == day && r > 1 && r < 6)
                    return view->visualRect(i).center();
            }
        // A null point reports that the day was not found, and the caller asserts on it before
        // clicking.
        return QPoint();
    };
    const QPoint cell = cellOf(15);
    ASSERT_FALSE(cell.isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    // The first double click after turning the page leaves the window open; only the second one on
    // the same cell accepts the date.
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrOk);
    // The date is in April, so the click was taken in the page shown and not in March, where the
    // selection began.
    EXPECT_EQ(d.SelectedDate(), QDate(2026, 4, 15));
}

TEST(CalendarDialog, TypedDates)
{
    TCalendarDialog d;
    d.SetSelectedDate(QDate(2026, 3, 10));
    // The typed text is built with the current locale, because the field is expected to read the
    // short format of the machine the test runs on.
    const QString shortFmt = QLocale().toString(QDate(2026, 7, 4), QLocale::ShortFormat);
    d.DateEdit->clear();
    QTest::keyClicks(d.DateEdit, QStringLiteral("not a date"));
    // Text that is no date leaves the last valid selection in place.
    EXPECT_EQ(d.SelectedDate(), QDate(2026, 3, 10));
    d.DateEdit->clear();
    QTest::keyClicks(d.DateEdit, shortFmt);
    EXPECT_EQ(d.SelectedDate(), QDate(2026, 7, 4));
}

TEST(InputForm, SingleLineModeAndKinds)
{
    // The hooks are global. They are copied here and put back on the last line of the test.
    TInputFormHooks saved = InputFormHooks();
    InputFormHooks().TestInput = [](const QString &text, const QString &kind, bool) {
        // An e-mail test: the address trimmed, or nothing.
        const QString t = text.trimmed();
        if (kind == QLatin1String("email"))
            return t.contains(QLatin1Char('@')) && !t.contains(QLatin1Char(' ')) ? t.toLower()
                                                                                : QString();
        return t;
    };
    InputFormHooks().KindIndex = [](const QString &) { return 0; };

    TInputForm f;
    f.SetMode(true);
    const int singleHeight = f.height();
    // In single-line mode the window cannot be made taller than it is.
    EXPECT_EQ(f.maximumHeight(), singleHeight);
    EXPECT_EQ(f.InputMemo->height(), S(19, &f));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The lower part is checked from the bottom edge upwards: 8 units below the OK button, 10
    // above it, then 6 between the two check boxes.
    EXPECT_EQ(f.OkBtn->geometry().bottom() + 1, f.height() - S(8, &f));
    EXPECT_EQ(f.SavePosCheck->geometry().bottom() + 1, f.OkBtn->y() - S(10, &f));
    EXPECT_EQ(f.OnTopCheck->geometry().bottom() + 1, f.SavePosCheck->y() - S(6, &f));

    // Pasting two lines keeps the first.
    QApplication::clipboard()->setText(QStringLiteral("first line  \nsecond line"));
    f.InputMemo->setFocus();
    QTest::keyClick(f.InputMemo, Qt::Key_V, Qt::ControlModifier);
    // The second line is gone, and so are the two spaces at the end of the first.
    EXPECT_EQ(f.InputMemo->toPlainText(), QStringLiteral("first line"));

    // An e-mail kind: typed characters are not converted; a paste is.
    f.ReqType = QStringLiteral("email");
    f.InputMemo->clear();
    QTest::keyClicks(f.InputMemo, QStringLiteral("Ann@X.org"));
    EXPECT_EQ(f.InputMemo->toPlainText(), QStringLiteral("Ann@X.org"));
    f.InputMemo->clear();
    QApplication::clipboard()->setText(QStringLiteral(" Bob@Y.org"));
    QTest::keyClick(f.InputMemo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.InputMemo->toPlainText(), QStringLiteral("bob@y.org"));

    // OK with an invalid address keeps the window open with the help balloon.
    f.InputMemo->clear();
    QTest::keyClicks(f.InputMemo, QStringLiteral("no address"));
    QTest::mouseClick(f.OkBtn, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(CurrentBubble.isNull());
    // Removes the balloon so that it does not stay open over the valid attempt that follows.
    CloseBubble();
    f.InputMemo->clear();
    QTest::keyClicks(f.InputMemo, QStringLiteral("Ann@X.org"));
    QTest::keyClick(f.InputMemo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrOk);
    // The address was typed in mixed case and is converted only now, when the form is accepted.
    EXPECT_EQ(f.InputMemo->toPlainText(), QStringLiteral("ann@x.org"));
    InputFormHooks() = saved;
}

TEST(InputForm, KeepOnTopCarriesOverAndHooks)
{
    QStringList calls;
    OnMacroDialogCreate = [&](QWidget *) { calls << QStringLiteral("create"); };
    OnMacroDialogHide = [&](QWidget *) { calls << QStringLiteral("hide"); };
    // Sets a known start: the state is static and a form shown earlier may have changed it.
    TInputForm::LastOnTop() = true;
    {
        TInputForm f;
        f.show();
        EXPECT_TRUE(f.OnTopCheck->isChecked());
        EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
        // Unticking must take effect on the open window at once and also become the start value of
        // the next form. Closing with Escape does not undo it.
        QTest::mouseClick(f.OnTopCheck, Qt::LeftButton);
        EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::keyClick(f.InputMemo, Qt::Key_Escape);
        EXPECT_EQ(f.result(), mrCancel);
    }
    TInputForm next;
    next.show();
    EXPECT_FALSE(next.OnTopCheck->isChecked());
    EXPECT_FALSE(next.windowFlags() & Qt::WindowStaysOnTopHint);
    next.hide();
    // The hooks refer to the local list calls, so they must be gone before the function returns.
    // They are removed only after hide(), which still has to record its entry.
    OnMacroDialogCreate = nullptr;
    OnMacroDialogHide = nullptr;
    TInputForm::LastOnTop() = true;
    // One create and one hide for each form; changing the window flag in between must not add
    // another pair.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("create"), QStringLiteral("hide"),
                                  QStringLiteral("create"), QStringLiteral("hide")}));
}

TEST(AutoScrollMemo, ScrollBarsOnlyWhenNeeded)
{
    TAutoScrollMemo m;
    m.resize(300, 200);
    m.show();
    // Without wrapping a long line runs past the edge, which is what calls for a horizontal bar.
    m.SetWordWrap(false);
    m.setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(m.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One line of 500 characters in a memo 300 pixels wide: too wide but not too tall, so only the
    // horizontal bar appears.
    m.setPlainText(QString(QStringLiteral("long ")).repeated(100));
    EXPECT_EQ(m.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(m.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Turns the bar off although the text is still too wide, so the switch outranks the need.
    m.SetWantScroll(false);
    EXPECT_EQ(m.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
