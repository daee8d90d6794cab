/*
 * Exercises TSearchEdit, a search box with suggestions from its history, a delayed change report
 * and a hotkey mode. SearchFixture puts it in a shown window, since typing and focus depend on
 * that; the tests send keys to Edit, or to HkEdit in hotkey mode, and follow text, rows and change
 * count. DropDownTimer opens and later closes the list and DelayTimer holds back OnChange. The
 * tests call the timer handlers directly rather than wait for them.
 */
#include "ui/search_edit.h"

#include "ui/hotkey_edits.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QStringList Rows(const TDropDownForm &f)
{
    QStringList rows;
    for (int i = 0; i < f.List->count(); ++i)
        rows << f.List->item(i)->text();
    return rows;
}

struct SearchFixture {
    // Parent of both boxes, so it deletes them; the pointers below do not own anything.
    QWidget window;
    TSearchEdit *box;
    QLineEdit *other;
    int changes = 0;

    SearchFixture()
    {
        box = new TSearchEdit(&window);
        box->setGeometry(10, 10, 240, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 200, 100, 24);
        // All three begin with "ab" if case is ignored, which lets the tests tell matching from
        // leaving out the typed text itself.
        box->SetHistory({QStringLiteral("About"), QStringLiteral("ab"), QStringLiteral("Abc")});
        box->OnChange = [this] { ++changes; };
        window.resize(300, 300);
        window.show();
        // A widget has the focus only in the active window, so this comes before SetFocus.
        QApplication::setActiveWindow(&window);
        box->SetFocus();
    }

    // The list opens when its first timer elapses.
    void OpenList()
    {
        // The ASSERT macros only leave this helper, not the test that called it.
        ASSERT_TRUE(box->DropDownTimer.isActive());
        ASSERT_EQ(box->DropDownTimer.interval(), 800);
        box->DropDownTimerTimer();
        ASSERT_TRUE(box->DropDownShowing());
    }
};

} // namespace

TEST(SearchEdit, SuggestionsFromTheHistory)
{
    SearchFixture f;
    QTest::keyClicks(f.box->Edit, QStringLiteral("ab"));
    EXPECT_EQ(f.box->Text(), QStringLiteral("ab"));
    // One report for each typed character.
    EXPECT_EQ(f.changes, 2);
    EXPECT_FALSE(f.box->DropDownShowing()) << "the list waits for its timer";
    // "ab" is missing because it equals the text in the box. The rows are ready before the list is
    // shown.
    EXPECT_EQ(Rows(*f.box->DropForm),
              (QStringList{QStringLiteral("About"), QStringLiteral("Abc")}));
    f.OpenList();
    // The same timer now runs toward closing the list.
    EXPECT_EQ(f.box->DropDownTimer.interval(), 3000);
    EXPECT_TRUE(f.box->Edit->hasFocus()) << "the list never takes the focus";
    EXPECT_EQ(f.box->DropForm->width(), f.box->width());
    // The list overlaps the box by one pixel: with the box at 100 and 24 high, it starts at 123.
    EXPECT_EQ(f.box->DropForm->y(), f.box->mapToGlobal(QPoint(0, 0)).y() + f.box->height() - 1);

    // Down twice and Enter: the second row fills the box without a change report.
    QTest::keyClick(f.box->Edit, Qt::Key_Down);
    QTest::keyClick(f.box->Edit, Qt::Key_Down);
    EXPECT_EQ(f.box->DropForm->SelectedItem(), QStringLiteral("Abc"));
    QTest::keyClick(f.box->Edit, Qt::Key_Down);
    EXPECT_EQ(f.box->DropForm->SelectedItem(), QStringLiteral("Abc")) << "not below the last";
    QTest::keyClick(f.box->Edit, Qt::Key_Return);
    EXPECT_EQ(f.box->Text(), QStringLiteral("Abc"));
    EXPECT_FALSE(f.box->DropDownShowing());
    EXPECT_EQ(f.changes, 2);

    // A click on a row does the same.
    f.box->SetText(QStringLiteral("a"));
    // Read after SetText, so only what the click adds is measured.
    const int before = f.changes;
    f.OpenList();
    ASSERT_EQ(Rows(*f.box->DropForm),
              (QStringList{QStringLiteral("About"), QStringLiteral("ab"), QStringLiteral("Abc")}));
    QListWidget *list = f.box->DropForm->List;
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(f.box->Text(), QStringLiteral("About"));
    EXPECT_FALSE(f.box->DropDownShowing());
    EXPECT_EQ(f.changes, before);
}

TEST(SearchEdit, ListClosesOnItsTimerUnlessThePointerIsOnIt)
{
    SearchFixture f;
    QTest::keyClicks(f.box->Edit, QStringLiteral("ab"));
    f.OpenList();
    // With the pointer over the list, an elapsed timer keeps it open and stays active for another
    // try.
    QCursor::setPos(f.box->DropForm->geometry().center());
    f.box->DropDownTimerTimer();
    EXPECT_TRUE(f.box->DropDownShowing());
    EXPECT_TRUE(f.box->DropDownTimer.isActive());
    QCursor::setPos(QPoint(0, 0) + f.box->DropForm->geometry().bottomRight() + QPoint(50, 50));
    f.box->DropDownTimerTimer();
    EXPECT_FALSE(f.box->DropDownShowing());
}

TEST(SearchEdit, DeleteRemovesTheHighlightedHistoryEntry)
{
    SearchFixture f;
    QTest::keyClicks(f.box->Edit, QStringLiteral("ab"));
    f.OpenList();
    QTest::keyClick(f.box->Edit, Qt::Key_Down);
    // With a row highlighted the key belongs to the list: "About" leaves the history and the
    // highlight moves on to "Abc".
    QTest::keyClick(f.box->Edit, Qt::Key_Delete);
    EXPECT_EQ(f.box->Text(), QStringLiteral("ab")) << "the text is not edited";
    EXPECT_EQ(f.box->History(), (QStringList{QStringLiteral("ab"), QStringLiteral("Abc")}));
    EXPECT_EQ(Rows(*f.box->DropForm), QStringList{QStringLiteral("Abc")});
    EXPECT_EQ(f.box->DropForm->SelectedItem(), QStringLiteral("Abc"));
    QTest::keyClick(f.box->Edit, Qt::Key_Delete);
    EXPECT_FALSE(f.box->DropDownShowing()) << "an empty list closes";
    // With the list closed Delete edits again (the caret is at the end: nothing).
    QTest::keyClick(f.box->Edit, Qt::Key_Home);
    QTest::keyClick(f.box->Edit, Qt::Key_Delete);
    EXPECT_EQ(f.box->Text(), QStringLiteral("b"));
}

TEST(SearchEdit, EscapeHintColoursAndHistory)
{
    SearchFixture f;
    f.box->SetSearchHint(QStringLiteral("Search"));
    int keyUps = 0;
    f.box->OnKeyUp = [&](int &, Qt::KeyboardModifiers) { ++keyUps; };
    QTest::keyClicks(f.box->Edit, QStringLiteral("xy"));
    EXPECT_TRUE(f.box->IsSearching());
    QTest::keyClick(f.box->Edit, Qt::Key_Escape);
    EXPECT_EQ(f.box->Text(), QString());
    EXPECT_FALSE(f.box->IsSearching());
    // At least x, y and Escape, so Escape is reported as well although the box handles it.
    EXPECT_GE(keyUps, 3);

    // No results: the term is red and bold.
    QTest::keyClicks(f.box->Edit, QStringLiteral("zz"));
    f.box->SetHasResults(false);
    EXPECT_EQ(f.box->Edit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(f.box->Edit->font().bold());
    f.box->SetHasResults(true);
    EXPECT_FALSE(f.box->Edit->font().bold());

    // History: one character or a case variant adds nothing.
    for (const char *term : {"z", "ABOUT", "Zebra"}) {
        // "z" is too short, "ABOUT" matches "About" without regard to case, and only "Zebra" is
        // added, at the end.
        f.box->SetText(QString::fromLatin1(term));
        f.box->AddHistory();
    }
    EXPECT_EQ(f.box->History(), (QStringList{QStringLiteral("About"), QStringLiteral("ab"),
                                             QStringLiteral("Abc"), QStringLiteral("Zebra")}));

    // Unfocused and empty: the grey hint shows, and it is no term.
    f.box->ClearSearch();
    f.other->setFocus();
    // The hint is a placeholder, so Text() stays empty and it cannot be searched for by mistake.
    EXPECT_EQ(f.box->Edit->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(f.box->Text(), QString());
    EXPECT_FALSE(f.box->IsSearching());
    f.box->SetFocus();
    EXPECT_EQ(f.box->Edit->placeholderText(), QString());
}

TEST(SearchEdit, DelayedSearch)
{
    SearchFixture f;
    f.box->DelaySearch = true;
    f.box->SetSearchDelay(0);
    // A delay of 0 is raised to 1, and the timer's interval follows the setting.
    EXPECT_EQ(f.box->SearchDelay(), 1);
    EXPECT_EQ(f.box->DelayTimer.interval(), 1);
    f.box->SetSearchDelay(300);
    QTest::keyClicks(f.box->Edit, QStringLiteral("qq"));
    EXPECT_EQ(f.changes, 0);
    EXPECT_TRUE(f.box->DelayTimer.isActive());
    EXPECT_EQ(f.box->DelayTimer.interval(), 300);
    f.box->DelayTimerTimer();
    // Two characters lead to a single report once the delay is over, and the timer does not run
    // on.
    EXPECT_EQ(f.changes, 1);
    EXPECT_FALSE(f.box->DelayTimer.isActive());
}

TEST(SearchEdit, HotkeyModeAndButtons)
{
    SearchFixture f;
    f.box->SetHotkeyMode(true);
    f.box->SetFocus();
    ASSERT_TRUE(f.box->HkEdit->isVisible());
    EXPECT_FALSE(f.box->Edit->isVisible());
    // Starts the count afresh, so that only the key press below is measured.
    f.changes = 0;
    // QTest presses Ctrl and Alt as keys of their own before K, so one call gives three changes.
    // Releasing them afterwards must not clear the hotkey.
    QTest::keyClick(f.box->HkEdit, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.box->Hotkey(), TExShortcut(HotkeyCtrlBit | HotkeyAltBit | 'K'));
    EXPECT_TRUE(f.box->IsSearching());
    EXPECT_EQ(f.changes, 3) << "Ctrl, Ctrl+Alt, Ctrl+Alt+K";
    EXPECT_FALSE(f.box->DropForm->isVisible()) << "no suggestions for hotkeys";

    // The search button is a cancel button while searching.
    std::vector<TSearchButton> pressed;
    f.box->OnSearchButtonMouseUp = [&](TSearchButton b, Qt::MouseButton, Qt::KeyboardModifiers,
                                       QPoint, bool &) { pressed.push_back(b); };
    QTest::mouseClick(f.box, Qt::LeftButton, {}, f.box->SearchButtonRect().center());
    EXPECT_EQ(pressed, std::vector<TSearchButton>{sbtnCancel});
    EXPECT_EQ(f.box->Hotkey(), 0);
    EXPECT_FALSE(f.box->IsSearching());

    f.box->SetHotkeyMode(false);
    f.box->SetShowInfoButton(true);
    QTest::mouseClick(f.box, Qt::LeftButton, {}, f.box->InfoButtonRect().center());
    // Nothing is being searched any more, so the button that reported sbtnCancel before now
    // reports sbtnSearch.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, f.box->SearchButtonRect().center());
    EXPECT_EQ(pressed, (std::vector<TSearchButton>{sbtnCancel, sbtnInfo, sbtnSearch}));
    EXPECT_TRUE(f.box->Edit->isVisible());
}
