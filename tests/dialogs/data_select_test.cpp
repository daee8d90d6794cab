/*
 * Drives the picker dialog through its tree, its search box and its modal call, on a small phrase
 * tree built anew for each fixture test. A dialog is given its data with SetRootData, then shown,
 * and EnsureTree fills the tree before a test reads it. A search hides SourceTree and lists its
 * hits in FilterTree; leaving the search brings the full tree back. Search parsing and picture
 * choice are also checked by direct calls, without a dialog. The modal runner and the picture
 * source are shared by the whole program, so the tests that replace them put them back.
 */
#include "dialogs/data_select.h"
#include "phrasefiles/tree_icons.h"

#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/search_edit.h"
#include "ui/tree_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// TreeNodeData gives an untyped const pointer. static_cast cannot remove const, so that has to go
// first.
TCustomQozData *ItemAt(QTreeView *, const QModelIndex &i)
{
    return static_cast<TCustomQozData *>(const_cast<void *>(TreeNodeData(i)));
}

// Descriptions of the visible tree's top-level rows.
QStringList Rows(QTreeView *t)
{
    QStringList out;
    for (int r = 0; r < t->model()->rowCount(); ++r)
        out << t->model()->index(r, 0).data().toString();
    return out;
}

// Every description of a tree, depth first, with folders in brackets.
QStringList Walk(QTreeView *t, const QModelIndex &parent = {})
{
    // Goes through the model and not the view, so rows inside collapsed folders are listed too.
    // The fixture's first folder comes out as "[Letters]", "abc reply", "ab note".
    QStringList out;
    for (int r = 0; r < t->model()->rowCount(parent); ++r) {
        const QModelIndex i = t->model()->index(r, 0, parent);
        TCustomQozData *d = ItemAt(t, i);
        out << (d && d->IsFolder() ? QLatin1Char('[') + i.data().toString() + QLatin1Char(']')
                                   : i.data().toString());
        out << Walk(t, i);
    }
    return out;
}

// Calls the handler of the delay timer directly, so the search has run when Type returns and no
// test has to wait for the timer.
void Type(TDataSelectDlg &d, const QString &text)
{
    d.FindEdit->SetText(text);
    d.DelayTimerTimer();
}

} // namespace

// A quote in front ties the match to the start and a pair of quotes asks for whole words. A
// capital letter makes the search case-sensitive, but not in a search of one character. In "xab
// ab" the first hit follows an x and fails, so the matcher has to go on to the second, which
// stands after a space and at the end.
TEST(PickerSearch, QuotesCaseAndWords)
{
    struct Case {
        const char *raw;
        const char *desc;
        bool match;
    };
    const Case cases[] = {
        {"ab", "xxAByy", true},
        {"Ab", "xxAByy", false}, // upper case: case-sensitive
        {"Ab", "xxAbyy", true},
        {"A", "xxayy", true},        // one character never is
        {"\"ab", "abc", true},       // must start
        {"\"ab", "xabc", false},
        {"\"ab\"", "ab cd", true},   // whole words
        {"\"ab\"", "abc", false},
        {"\"ab\"", "x (ab).", true},
        {"\"ab\"", "xab ab", true},  // a later occurrence counts
        {"\"ab\"", "x|ab;", true},
    };
    for (const Case &c : cases) {
        // Several cases share the same search text, so a failure names both it and, below, the
        // description it was tried on.
        SCOPED_TRACE(c.raw);
        const TPickerSearch s = ParsePickerSearch(QString::fromUtf8(c.raw));
        EXPECT_EQ(MatchPickerText(QString::fromUtf8(c.desc), s), c.match) << c.desc;
    }
    EXPECT_FALSE(ParsePickerSearch(QStringLiteral("A")).CaseSensitive);
    EXPECT_TRUE(ParsePickerSearch(QStringLiteral("\"ab\"")).WholeWord);
}

// Under the file lie Letters with two phrases, the empty folder Empty, Outer with Inner and "xy
// deep" inside it, and "abd top" directly. "ab" thus has three hits, two in a folder and one at
// the top, and "xy" has one hit two folders down.
class Picker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        letters = t.Folder(t.file, QStringLiteral("Letters"));
        t.Phrase(letters, QStringLiteral("abc reply"));
        t.Phrase(letters, QStringLiteral("ab note"));
        empty = t.Folder(t.file, QStringLiteral("Empty"));
        deep = t.Folder(t.Folder(t.file, QStringLiteral("Outer")), QStringLiteral("Inner"));
        target = t.Phrase(deep, QStringLiteral("xy deep"));
        t.Phrase(t.file, QStringLiteral("abd top"));
    }
    TreeFixture t;
    TQozFolder *letters = nullptr, *empty = nullptr, *deep = nullptr;
    TQozPhrase *target = nullptr;
};

TEST_F(Picker, NarrowsAndSearchesAgain)
{
    TDataSelectDlg d;
    d.SetRootData(t.main.get(), nullptr, atAny, false, false, false, false);
    d.show();
    d.EnsureTree();
    Type(d, QStringLiteral("ab"));
    EXPECT_TRUE(d.SourceTree->isHidden());
    EXPECT_EQ(Rows(d.FilterTree),
              (QStringList{QStringLiteral("abc reply"), QStringLiteral("ab note"),
                           QStringLiteral("abd top")}));
    Type(d, QStringLiteral("abc"));
    EXPECT_EQ(Rows(d.FilterTree), QStringList{QStringLiteral("abc reply")});
    // A new phrase between the searches only shows when the full tree is searched.
    Type(d, QStringLiteral("ab"));
    // The search before this left one hit. Going from "abc" back to "ab" must find three again, so
    // the shorter text has to be looked up in the full tree and not among the remaining hits.
    EXPECT_EQ(d.ResultCount(), 3);
    // The first hit is selected without a click, which is why OK is enabled straight after typing.
    EXPECT_EQ(d.SelectedData()->Description(), QStringLiteral("abc reply"));
    EXPECT_TRUE(d.OKBtn->isEnabled());
    // Escape in the search box empties it and shows the tree again.
    QTest::keyClick(d.FindEdit->Edit, Qt::Key_Escape);
    EXPECT_FALSE(d.Filtered());
    EXPECT_TRUE(d.FilterTree->isHidden());
    // Escape is used up by the search box here; it must not close the dialog as well.
    EXPECT_TRUE(d.isVisible());
}

// With atPhrases a folder stays only if it leads to a phrase: Empty goes, Inner stays because it
// holds target. With atFolders, in the second half, Empty is a valid choice and has to be there.
TEST_F(Picker, PhrasesOnlyLeavesNoEmptyFolderAndShowsThePreselected)
{
    TDataSelectDlg d;
    d.SetRootData(t.main.get(), target, atPhrases, false, false, false, false);
    d.show();
    d.EnsureTree();
    const QStringList all = Walk(d.SourceTree);
    EXPECT_FALSE(all.contains(QStringLiteral("[Empty]")));
    EXPECT_TRUE(all.contains(QStringLiteral("[Inner]")));
    EXPECT_FALSE(all.contains(QStringLiteral("[Trash]")));
    EXPECT_EQ(d.SelectedData(), target);
    const QModelIndex cur = d.SourceTree->currentIndex();
    EXPECT_TRUE(d.SourceTree->isExpanded(cur.parent()));
    // A row in a collapsed folder has an empty rectangle, which intersects nothing. The check
    // therefore covers both the unfolding of the parents and the scrolling to the row.
    EXPECT_TRUE(d.SourceTree->visualRect(cur).intersects(d.SourceTree->viewport()->rect()));
    EXPECT_TRUE(d.OKBtn->isEnabled());
    // A folder cannot be chosen for phrases.
    SelectTreeNodeByData(d.SourceTree, t.file, false);
    EXPECT_FALSE(d.OKBtn->isEnabled());

    TDataSelectDlg folders;
    folders.SetRootData(t.main.get(), nullptr, atFolders, false, false, false, false);
    folders.show();
    folders.EnsureTree();
    const QStringList onlyFolders = Walk(folders.SourceTree);
    for (const QString &s : onlyFolders)
        EXPECT_TRUE(s.startsWith(QLatin1Char('['))) << s.toStdString();
    EXPECT_TRUE(onlyFolders.contains(QStringLiteral("[Empty]")));
}

// The runner takes the place of the modal loop and acts as the user would, inside the
// SelectTargetData call. Cancel has to return null and leave copy false even though the box was
// ticked; OK returns the target and the state of the box.
TEST_F(Picker, RoutinesAnswerAsTheUserChose)
{
    struct Case {
        bool ok;
        bool tick;
        bool copy;
        bool chosen;
    };
    for (const Case c : {Case{false, true, false, false}, Case{true, true, true, true},
                         Case{true, false, false, true}}) {
        // Tells the cases apart as numbers: 1 is Cancel with a tick, 11 is OK with a tick, 10 is
        // OK without one.
        SCOPED_TRACE(c.ok * 10 + c.tick);
        SetModalRunner([&](QDialog &dlg) {
            // The cast to a reference throws if some other dialog is run, so the steps below
            // cannot act on the wrong window.
            auto &p = dynamic_cast<TDataSelectDlg &>(dlg);
            p.show();
            p.EnsureTree();
            EXPECT_FALSE(p.ExtraCheck->isHidden());
            EXPECT_EQ(p.ExtraCheck->text(), QStringLiteral("Copy it"));
            // The click goes 6 pixels from the left edge, onto the box itself. The check box may
            // be wider than its label, and a click on the empty part beside it does not toggle it.
            if (c.tick)
                QTest::mouseClick(p.ExtraCheck, Qt::LeftButton, {}, QPoint(6, p.ExtraCheck->height() / 2));
            Type(p, QStringLiteral("xy"));
            // Down in the search box must leave the single hit selected.
            QTest::keyClick(p.FindEdit->Edit, Qt::Key_Down);
            EXPECT_EQ(p.SelectedData(), target);
            QTest::mouseClick(c.ok ? p.OKBtn : p.CancelBtn, Qt::LeftButton);
            return p.result();
        });
        // Starts as the opposite of the expected answer, so a call that never writes copy fails.
        bool copy = !c.copy;
        TCustomQozData *r = SelectTargetData(QString(), QStringLiteral("Copy it"), copy,
                                             t.main.get(), nullptr, atAny, false, false, false);
        // The runner refers to local variables of this loop, so it is removed before they go away.
        SetModalRunner({});
        EXPECT_EQ(copy, c.copy);
        EXPECT_EQ(r, c.chosen ? static_cast<TCustomQozData *>(target) : nullptr);
    }
    // The history is read after the dialogs are gone, so the search text has to be kept outside
    // them.
    EXPECT_TRUE(PickerSearchHistory().contains(QStringLiteral("xy")));
}

TEST_F(Picker, TreeKeysAndDoubleClicks)
{
    TDataSelectDlg d;
    d.SetRootData(t.main.get(), nullptr, atAny, false, false, false, false);
    d.show();
    d.EnsureTree();
    d.SourceTree->setFocus();
    // A letter typed in the tree goes on to the search box, so the user can start a search without
    // clicking there first.
    QTest::keyClicks(d.SourceTree, QStringLiteral("x"));
    EXPECT_EQ(d.FindEdit->Text(), QStringLiteral("x"));
    Type(d, QStringLiteral("xy"));
    ASSERT_EQ(d.ResultCount(), 1);
    const QRect cell = d.FilterTree->visualRect(d.FilterTree->model()->index(0, 0));
    QTest::mouseClick(d.FilterTree->viewport(), Qt::LeftButton, {}, cell.center());
    // A double click on a hit does not accept it yet: it leaves the search and shows the item at
    // its place in the full tree. The second double click, in that tree, closes the dialog with
    // OK.
    QTest::mouseDClick(d.FilterTree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(d.FilterTree->isHidden());
    EXPECT_EQ(d.SelectedData(), target);
    // Measured again because the target now lies in another tree, at another position than its hit
    // had.
    const QRect row = d.SourceTree->visualRect(d.SourceTree->currentIndex());
    QTest::mouseClick(d.SourceTree->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(d.SourceTree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(d.result(), mrOk);
}

TEST_F(Picker, RowsShowThePictureOfTheirKindAndState)
{
    TQozPhrase *plain = t.Phrase(letters, QStringLiteral("plain"));
    plain->SetIconIndex(12);
    TQozFolder *tmpl = t.Folder(t.file, QStringLiteral("Templates"));
    tmpl->SetTemplate(true);
    TQozPhrase *inTemplate = t.Phrase(tmpl, QStringLiteral("form"));
    TCustomQozData *sep = t.file->InsertNew(t.file->LastChild(), dtSeparator, QString(), QString(), true);
    TCustomQozData *var = t.file->InsertNew(t.file->LastChild(), dtVariable, QStringLiteral("v"), QString(), true);
    // The expected picture depends on the kind of the item, on whether it is open and on a link:
    // letters gives 52 closed and 64 open, but 106 as soon as a link is passed. An icon of the
    // phrase's own, 12 for plain, comes before the default of 76.
    struct Case {
        const char *name;
        TCustomQozData *shown, *link;
        bool expanded;
        int index;
    } cases[] = {
        {"collapsed folder", letters, nullptr, false, 52},
        {"open folder", letters, nullptr, true, 64},
        {"template folder", tmpl, nullptr, false, 58},
        {"open template folder", tmpl, nullptr, true, 70},
        {"link to a folder", letters, target, false, 106},
        {"phrase with its icon", plain, nullptr, false, 12},
        {"phrase without icon", target, nullptr, false, 76},
        {"phrase in a template folder", inTemplate, nullptr, false, 95},
        {"separator", sep, nullptr, false, 94},
        {"variable", var, nullptr, false, 91},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.shown, nullptr);
        EXPECT_EQ(PickerImageIndex(c.shown, c.link, c.expanded), c.index);
    }
    // Items that may not be changed show the locked state.
    t.file->readOnly = true;
    // The flag is set on the file, yet it reaches items below it, even plain inside Letters. Both
    // pictures move by two: 12 to 14 and 91 to 93.
    EXPECT_EQ(PickerImageIndex(plain, nullptr, false), 14);
    EXPECT_EQ(PickerImageIndex(var, nullptr, false), 93);
    // Has to be reset before the dialog is drawn, or plain would ask for 14 and the check for 12
    // below would fail.
    t.file->readOnly = false;

    // The picker asks for a row's picture when it draws the row.
    QList<int> asked;
    // Records the indexes asked for and answers with a plain red square, which can be found again
    // among the drawn pixels.
    DataSelectImages() = [&asked](int Index) {
        asked << Index;
        QPixmap p(16, 16);
        p.fill(Qt::red);
        return QIcon(p);
    };
    TDataSelectDlg d;
    d.SetRootData(t.main.get(), plain, atAny, false, false, false, false);
    d.show();
    d.EnsureTree();
    // Grabbing the viewport paints it at once, so the rows in view ask for their pictures before
    // the source is taken away again.
    const QImage shot = d.SourceTree->viewport()->grab().toImage();
    DataSelectImages() = nullptr;
    EXPECT_TRUE(asked.contains(64)); // the open folder of the preselected phrase
    EXPECT_TRUE(asked.contains(12));
    // The folder row above the preselected (and so highlighted) phrase.
    const QRect row = d.SourceTree->visualRect(d.SourceTree->currentIndex().parent());
    bool red = false;
    // Looks along the middle of the row through its first 40 pixels and stops at the first red
    // one.
    for (int x = row.left(); x < row.left() + 40 && !red; ++x)
        red = shot.pixelColor(x, row.center().y()) == QColor(Qt::red);
    EXPECT_TRUE(red) << "no picture in the folder's row";
}

TEST_F(Picker, TheWheelScrollsTheTreeUnderThePointerByLines)
{
    // Enough rows to give the small window a long scroll range, so that none of the steps below
    // runs into an end.
    for (int i = 0; i < 80; ++i)
        t.Phrase(t.file, QStringLiteral("filler %1").arg(i));
    TDataSelectDlg d;
    d.SetRootData(t.main.get(), nullptr, atAny, false, false, false, false);
    d.resize(300, 260);
    d.show();
    d.EnsureTree();
    // The focus is in the search box on purpose: the wheel has to scroll the tree under the
    // pointer, not the widget with the focus.
    d.FindEdit->SetFocus();
    QApplication::processEvents();
    QScrollBar *bar = d.SourceTree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    // Taken from the application, because the number of lines per notch is a setting of the
    // desktop.
    const int lines = QApplication::wheelScrollLines();
    // Turns of the wheel away from the user (positive) scroll up, towards
    // the user down; Ctrl or Shift never turn it into a page.
    struct Case {
        // One notch is 120 units. The cases run in order on the same dialog, and the last two
        // belong together: -60 moves nothing but is remembered, and the next -60 completes the
        // notch.
        const char *name;
        int delta;
        Qt::KeyboardModifiers mods;
        int moved; // rows the view moves down
    } cases[] = {
        {"one notch down", -120, Qt::NoModifier, lines},
        {"two notches down", -240, Qt::NoModifier, 2 * lines},
        {"one notch up", 120, Qt::NoModifier, -lines},
        {"Ctrl scrolls lines, not a page", -120, Qt::ControlModifier, lines},
        {"Shift scrolls sideways", -120, Qt::ShiftModifier, 0},
        {"half a notch waits", -60, Qt::NoModifier, 0},
        {"the other half completes it", -60, Qt::NoModifier, lines},
    };
    // Starting at 20 leaves room upwards for the notch away from the user. With 3 lines per notch
    // the bar goes to 23, 29, 26, 29, stays there twice and ends at 32.
    bar->setValue(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = bar->value();
        QWidget *vp = d.SourceTree->viewport();
        const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, c.mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        EXPECT_EQ(bar->value() - before, c.moved);
        // Scrolling must not take the focus from the search box. Where the window never becomes
        // active, no widget can report focus, so the check is passed over there.
        EXPECT_TRUE(d.FindEdit->Edit->hasFocus() || !d.isActiveWindow());
    }
}
