// The designer of a "forminput" field: option text read into its controls
// and written back, kind changes that keep the entries, and the rows' buttons.
#include "macroforms/form_designer.h"
#include "macroforms/form_field_builder.h"
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "phrasedata/menu_hints.h"
#include "phrasedata/menu_items_toolbars.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_state.h"

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace bvx;

namespace
{
// Where the user types into a value field.
QWidget *Typing(TEditValueFrame *Field)
{
    // The editor inside the frame takes keys and focus, so tests send keys to it and compare it
    // with the dialog's focusWidget().
    return Field->MacroEditor()->Editor();
}

// Reads the rows in list order, so one comparison covers their number, their order and how many
// values a row has: two strings for kind 4, three for kind 11.
QList<QStringList> Data(const QList<TParamSection *> &Rows)
{
    QList<QStringList> d;
    for (const TParamSection *s : Rows)
        d << s->SectionData();
    return d;
}
} // namespace

// Reads each option text into a new designer and writes it back. Where in and out differ, out
// shows what the designer drops, adds or fills in.
TEST(FormDesigner, OptionTextRoundTrips)
{
    struct Case {
        QString in;
        QString out;
        int kind;
    };
    // An empty text comes back as kind 0 with an empty default, "-hint Who" is dropped, and the
    // entries a|b without values give "-vals |", an empty value on either side of the bar. After
    // -lastenum the first blank ends the option name and the second belongs to the value, so both
    // must come back.
    const std::vector<Case> cases = {
        {"", "-type 0 -def ", 0},
        {"-text Colour -type 4 -items Red|Green -vals r|g -def Red -required",
         "-text Colour -type 4 -items Red|Green -vals r|g -def Red -required", 4},
        {"-text Name -type 0 -def Ann -hint Who -required email", "-text Name -type 0 -def Ann -required email", 0},
        {"-type 2 -vals Yes|No -def True", "-type 2 -vals Yes|No -def True", 2},
        // Entries without values still write their (empty) value lists.
        {"-type 4 -items a|b -readonly", "-type 4 -items a|b -vals | -readonly", 4},
        {"-text Pre-text -type 0 -def x", "-text Pre-text -type 0 -def x", 0},
        {"-type 5 -items A|B -vals 1|2 -uncheckedvals x|y -enum ; -lastenum  or",
         "-type 5 -items A|B -vals 1|2 -uncheckedvals x|y -enum ; -lastenum  or", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        TMacroDlgSuperForm d;
        d.SetParameters(c.in);
        EXPECT_EQ(d.CurFormType(), c.kind);
        EXPECT_EQ(d.GetParameters(), c.out);
    }
    TMacroDlgSuperForm d;
    d.SetParameters(QStringLiteral("-text ") + QString(300, u'x') + QStringLiteral(" -type 0"));
    // The label is cut from 300 to 256 characters, and the missing default is written as an empty
    // one.
    EXPECT_EQ(d.GetParameters(), QStringLiteral("-text ") + QString(256, u'x') + QStringLiteral(" -type 0 -def "));
}

TEST(FormDesigner, TablesAndKindChangesKeepTheEntries)
{
    TMacroDlgSuperForm d;
    d.SetParameters("-type 2 -rowlabels a|b");
    // The text says kind 2, but the row labels make it a table, which has the number 11; without
    // them kind 2 stays 2.
    EXPECT_EQ(d.CurFormType(), 11);
    EXPECT_EQ(Data(d.RowSections), (QList<QStringList>{{"a", "", ""}, {"b", "", ""}}));
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"", "", ""}}));

    d.SetParameters("-type 4 -items a|b -vals 1|2");
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a", "1"}, {"b", "2"}}));
    // Kind 0 shows only the first text of the first entry. The rest must be kept out of sight,
    // because going back to kind 4 has to bring both entries and their values back.
    d.SetCurFormType(0);
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a"}}));
    d.SetCurFormType(4);
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a", "1"}, {"b", "2"}}));
    // On the way to a table the items a|b turn into row labels and the values 1|2 into the
    // columns, each value filling the first two strings of its entry.
    d.SetCurFormType(11);
    EXPECT_EQ(Data(d.RowSections), (QList<QStringList>{{"a", "", ""}, {"b", "", ""}}));
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"1", "1", ""}, {"2", "2", ""}}));
}

TEST(FormDesigner, RowButtonsAddMirrorAndEmpty)
{
    TMacroDlgSuperForm d;
    d.SetParameters("-type 4");
    d.show();
    ASSERT_EQ(d.Sections.size(), 1);
    // − on the only row empties it.
    QTest::keyClicks(Typing(d.Sections[0]->ValCols[0]), "x");
    d.Sections[0]->DelBtn->click();
    EXPECT_EQ(d.Sections.size(), 1);
    EXPECT_TRUE(d.Sections[0]->Empty());
    // + adds a row; its value follows its text until changed.
    d.Sections[0]->AddBtn->click();
    ASSERT_EQ(d.Sections.size(), 2);
    QTest::keyClicks(Typing(d.Sections[1]->ValCols[0]), "Red");
    EXPECT_EQ(d.Sections[1]->ValCols[1]->Value(), "Red");
    // Once the second value is its own, the first no longer changes it.
    QTest::keyClick(Typing(d.Sections[1]->ValCols[1]), Qt::Key_End);
    // The End key before this puts the cursor behind the mirrored text, so the value becomes
    // "Red!" and differs from the first one, which ends the mirroring.
    QTest::keyClicks(Typing(d.Sections[1]->ValCols[1]), "!");
    QTest::keyClicks(Typing(d.Sections[1]->ValCols[0]), "dish");
    EXPECT_EQ(d.Sections[1]->SectionData(), (QStringList{"Reddish", "Red!"}));
    d.Sections[1]->DelBtn->click();
    EXPECT_EQ(d.Sections.size(), 1);
    // The picture is for looking at; nothing checks its content or whether it was saved.
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_form_designer.png"));
    d.SetParameters("-text Colour -type 4 -items Red|Green -vals r|g -def Red -required");
    d.resize(560, 480);
    QApplication::processEvents();
    d.grab().save(picture);
    std::printf("form designer: %s\n", qPrintable(picture));
}

TEST(FormDesigner, TextsTheFormWouldCutAreMarked)
{
    struct Case {
        const char *text;
        bool label;
        bool marked;
    };
    // For a label the risk is a blank followed by a hyphen and a word, as in "Size -single", which
    // reads like the next option; the hyphen in "Pre-text" has no blank before it. For an entry it
    // is a bar, which splits the list, unless it stands inside a macro.
    for (const Case &c : std::vector<Case>{{"Pre-text", true, false},
                                           {"Name -def x", true, true},
                                           {"Size -single", true, true},
                                           {"plain", false, false},
                                           {"a|b", false, true},
                                           {"{#calc 1|2}", false, false}}) {
        QLineEdit e;
        e.setText(QString::fromLatin1(c.text));
        MarkSplitRisk(&e, c.label);
        const QAction *mark = e.findChild<QAction *>(QStringLiteral("SplitWarning"));
        // A missing action counts as unmarked. The visible flag belongs to the action itself, so
        // the line edit need not be on screen.
        EXPECT_EQ(mark && mark->isVisible(), c.marked) << c.text;
    }
    TMacroDlgSuperForm d;
    d.SetParameters("-type 4 -items a");
    // Unlike an action, a label is visible only while its window is shown, so the isVisible()
    // checks below depend on this.
    d.show();
    QTest::keyClick(Typing(d.Sections[0]->ValCols[0]), Qt::Key_End);
    QTest::keyClicks(Typing(d.Sections[0]->ValCols[0]), "|b");
    const QLabel *mark = d.Sections[0]->ValCols[0]->findChild<QLabel *>(QStringLiteral("SplitWarning"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    // A bar inside a macro does not split the entry.
    d.Sections[0]->SetSectionData({QStringLiteral("{#calc 1|2}")});
    EXPECT_FALSE(mark->isVisible());
}

TEST(FormDesigner, TheParameterDialogHostsTheDesigner)
{
    InstallFormDesigner();
    std::unique_ptr<QWidget> made(CreateMacroFrame(134));
    auto *frame = qobject_cast<TMacroDlgSuperForm *>(made.get());
    ASSERT_NE(frame, nullptr) << "the forminput row makes the designer";
    // The unique_ptr frees the frame if the assert above fails. After that the dialog hosts it,
    // and the pointer must let go or it would delete the frame itself when the test ends.
    made.release();
    TMacroInsertDialog dlg;
    dlg.SetParameters(frame, QStringLiteral("-text Colour -type 4 -items Red|Green -vals r|g"), 134, true, false,
                      false);
    dlg.show();
    QApplication::processEvents();
    // The expected text has 47 characters, so cutting at 50 still lets an addition show: the
    // comparison fails if anything follows, such as an empty -def.
    EXPECT_EQ(dlg.GetParameters().left(50), QStringLiteral("-text Colour -type 4 -items Red|Green -vals r|g"));
    // The preview button sits at the host's bottom left.
    auto *preview = dlg.findChild<QPushButton *>(QStringLiteral("PreviewBtn"));
    ASSERT_NE(preview, nullptr);
    EXPECT_LT(preview->x(), dlg.OKBtn->x());
    EXPECT_GT(preview->y(), frame->y());
    // The label names the suggested variable.
    EXPECT_EQ(frame->GetAutoVarName(), QStringLiteral("Colour"));
    // Tab leads from the name past the kind button into the label.
    dlg.activateWindow();
    dlg.dlgVarNameCombo->setFocus();
    QWidget *w = dlg.dlgVarNameCombo;
    QStringList chain;
    for (int i = 0; i < 4; ++i) {
        w = w->nextInFocusChain();
        chain << w->objectName() + QLatin1Char(':') + QLatin1String(w->metaObject()->className());
    }
    // Each Tab goes to the widget that has the focus at that moment: first the name, then the kind
    // button.
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dlg.focusWidget(), frame->TextEdit) << chain.join(u' ').toStdString();

    // Ctrl+N in the first entry's value adds one row right after it, even
    // though the key passes several watched widgets on its way.
    ASSERT_EQ(frame->Sections.size(), 2);
    QWidget *first = Typing(frame->Sections[0]->ValCols[1]);
    frame->Sections[0]->ValCols[1]->setFocus();
    ASSERT_EQ(dlg.focusWidget(), first);
    // The key is pressed in the second value, yet the focus has to land in the first value of the
    // new row. If several widgets handled the same key, the count would pass 3.
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(frame->Sections.size(), 3);
    EXPECT_TRUE(frame->Sections[1]->Empty());
    EXPECT_EQ(frame->Sections[2]->SectionData().first(), QStringLiteral("Green"));
    EXPECT_EQ(dlg.focusWidget(), Typing(frame->Sections[1]->ValCols[0]));
    // A plain N is typed, not a new row.
    QTest::keyClick(Typing(frame->Sections[1]->ValCols[0]), Qt::Key_N);
    QApplication::processEvents();
    EXPECT_EQ(frame->Sections.size(), 3);

    // A kind with more parts asks the host for more height.
    const int before = dlg.height();
    frame->SetParameters(QStringLiteral("-type 2 -rowlabels a|b|c|d|e|f"));
    // One round of events can post the next, so several are run before the dialog's height is
    // read.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GT(dlg.height(), before);
    ASSERT_EQ(frame->RowSections.size(), 6);
    QWidget *lastRow = frame->RowSections.last();
    // The row's position is relative to its own parent, so its lower edge is mapped into the frame
    // before the two are compared.
    EXPECT_LE(lastRow->mapTo(frame, QPoint(0, lastRow->height())).y(), frame->height())
        << "the sixth row stays inside the dialog";
}

TEST(FormDesigner, DelimitersAndDefaultsHoldMacros)
{
    TMacroDlgSuperForm d;
    // Two blanks follow -lastenum and one ends the text. The first separates the option from its
    // value; the other two are part of the delimiter and have to survive reading and writing.
    const QString in = QStringLiteral("-type 5 -items A|B -vals 1|2 -enum {#asc 9} -lastenum  {#upper and} ");
    d.SetParameters(in);
    EXPECT_EQ(d.DelimEdit->Text(), QStringLiteral("{#asc 9}"));
    EXPECT_EQ(d.LastDelimEdit->Text(), QStringLiteral(" {#upper and} "));
    EXPECT_EQ(d.GetParameters(),
              QStringLiteral("-type 5 -items A|B -vals 1|2 -uncheckedvals | -enum {#asc 9} -lastenum  {#upper and} "));
    // A new table starts with a line break as its row delimiter, a macro.
    d.SetParameters(QStringLiteral("-type 0 -rowlabels a"));
    // Only the start is compared, which leaves the variable name open. The next check takes the
    // control's whole text, so the written -rowenum must match it exactly.
    EXPECT_TRUE(d.RowDelimEdit->Text().startsWith(QLatin1String("{#asc 13 -variablename ")))
        << d.RowDelimEdit->Text().toStdString();
    EXPECT_TRUE(d.GetParameters().contains(QStringLiteral("-rowenum ") + d.RowDelimEdit->Text()));
    d.SetParameters(QStringLiteral("-type 4 -items a|b -def {#date}"));
    EXPECT_EQ(d.MacroEditorDef->Text(), QStringLiteral("{#date}"));
    EXPECT_TRUE(d.GetParameters().endsWith(QLatin1String("-def {#date}"))) << d.GetParameters().toStdString();
}

TEST(FormDesigner, TheKindMenuSetsTheKindAndShowsASampleOfEach)
{
    TMacroDlgSuperForm d;
    d.SetParameters(QStringLiteral("-text Colour -type 4 -items a|b"));
    TExPopupMenu *menu = d.FormTypePopup();
    ASSERT_NE(menu, nullptr);
    TExMenuItem &items = menu->Items();
    // Seven kinds, then the tables' submenu with four.
    ASSERT_EQ(items.ChildCount(), 8);
    auto *tables = dynamic_cast<TExMenuItem *>(items.ChildMenu(7));
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->ChildCount(), 4);
    EXPECT_FALSE(tables->OnClick);

    struct Case {
        TExCustomMenuItem *entry;
        int kind;
        const char *field; // what the sample's first field is
        int width;
    };
    // The menu position is not the kind: entry 3 sets kind 4, entry 6 sets kind 7 and the
    // submenu's entry 2 sets 11. An empty class name skips the check of the field's class.
    const std::vector<Case> cases = {{items.ChildMenu(0), 0, "QLineEdit", 240},
                                     {items.ChildMenu(3), 4, "QComboBox", 240},
                                     {items.ChildMenu(6), 7, "", 240},
                                     {tables->ChildMenu(2), 11, "", 380}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TMenuHint hint;
        ASSERT_TRUE(c.entry->OnItemHint);
        c.entry->OnItemHint(c.entry, hint);
        EXPECT_EQ(hint.Format, hfCtrl);
        auto *root = static_cast<TFormScrollBox *>(hint.HintCtrl);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->width(), c.width);
        EXPECT_GT(root->height(), 20);
        EXPECT_EQ(root->FormControls(), 1);
        ASSERT_NE(root->FieldAt(0), nullptr);
        if (*c.field)
            EXPECT_TRUE(root->FieldAt(0)->inherits(c.field)) << root->FieldAt(0)->metaObject()->className();
        // Choosing the entry sets the kind.
        c.entry->OnClick(c.entry);
        // The cases share one designer, so the kind runs 4, 0, 4, 7, 11. Each entry has to change
        // it, and one that did nothing would show.
        EXPECT_EQ(d.CurFormType(), c.kind);
    }
}

TEST(FormDesigner, RowsScrollAndTheTableSplitterKeepsBothParts)
{
    TMacroInsertDialog dlg;
    InstallFormDesigner();
    auto *frame = qobject_cast<TMacroDlgSuperForm *>(CreateMacroFrame(134));
    ASSERT_NE(frame, nullptr);
    QStringList items;
    for (int i = 0; i < 40; ++i)
        items << QStringLiteral("Entry %1").arg(i);
    dlg.SetParameters(frame, QStringLiteral("-type 4 -items ") + items.join(u'|'), 134, true, false, false);
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(frame->Sections.size(), 40);
    auto *entries = frame->findChild<QScrollArea *>(QStringLiteral("ParamScrollBox"));
    ASSERT_NE(entries, nullptr);
    // Forty rows do not fit on the screen: the dialog stops at its height and
    // the rows scroll.
    EXPECT_LE(dlg.height(), dlg.screen()->availableGeometry().height());
    EXPECT_GT(entries->verticalScrollBar()->maximum(), 0);
    entries->ensureWidgetVisible(frame->Sections.last());
    QApplication::processEvents();
    EXPECT_GT(entries->verticalScrollBar()->value(), 0);

    frame->SetParameters(QStringLiteral("-type 2 -rowlabels a|b|c -vals 1|0"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    auto *splitter = frame->findChild<QSplitter *>(QStringLiteral("RowColSplitter"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_TRUE(splitter->widget(0)->isVisible()) << "a table shows its rows above the entries";
    // Dragged to an end, each part keeps at least 70 pixels.
    splitter->setSizes({10000, 0});
    QApplication::processEvents();
    // The sizes asked for leave this part nothing. A splitter part that may collapse would end at
    // 0, which the limit of 70 rules out.
    EXPECT_GE(splitter->sizes().value(1), 70);
    splitter->setSizes({0, 10000});
    QApplication::processEvents();
    EXPECT_GE(splitter->sizes().value(0), 70);
    // A double click on the handle sets the entries to a few rows' height.
    QSplitterHandle *handle = splitter->handle(1);
    QTest::mouseDClick(handle, Qt::LeftButton);
    QApplication::processEvents();
    const int row = frame->Sections.first()->sizeHint().height();
    EXPECT_LT(splitter->sizes().value(1), 6 * row);
    // The entries get at least four rows' height, or less in a low splitter, where the upper
    // part's 70 pixels and the handle come first. With rows of 30, a handle of 6 and a splitter of
    // 180 the limit is min(120, 180 - 70 - 6) = 104.
    EXPECT_GE(splitter->sizes().value(1), std::min(4 * row, splitter->height() - 70 - splitter->handleWidth()));
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_form_designer_table.png"));
    dlg.grab().save(picture);
    std::printf("form designer table: %s\n", qPrintable(picture));
}
