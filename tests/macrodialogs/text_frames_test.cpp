// The text-function frames: texts into controls and back, the row switch of
// the position and replace frames, the output-adjustment form, and the
// explode frame's parent folder chosen in the item picker.
#include "dialogs/data_select.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/text_frames.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/spin_edit.h"
#include "ui/tree_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(TextFrames, SubstrKeepsTheCountOptionItWasWrittenWith)
{
    struct TCase {
        const char *Text, *Source;
        int From, Count;
        const char *Back;
    };
    const TCase cases[] = {
        {"Hello World -from 2 -count 3", "Hello World", 2, 3, nullptr},
        {"", "", 1, 1, " -from 1 -count 1"},
        {"abc -from 2 -to 3", "abc", 2, 3, nullptr},
        {"abc -from 1 -tod 4", "abc", 1, 4, nullptr},
        {"{#clipboard} -count 2", "{#clipboard}", 1, 2, "{#clipboard} -from 1 -count 2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgTextCopy f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Source));
        EXPECT_EQ(f.FromEdit->Position(), c.From);
        EXPECT_EQ(f.CountEdit->Position(), c.Count);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    TMacroDlgTextCopy inner;
    inner.SetOuterEmbedMode(true);
    inner.SetParameters(QString());
    EXPECT_EQ(inner.GetParameters(), QStringLiteral("%[%value%]% -from 1 -count 1"));
    EXPECT_FALSE(inner.DefPanel->isVisibleTo(&inner));
}

TEST(TextFrames, PositionSwitchesBetweenItsTwoRows)
{
    TMacroDlgTextPos f;
    f.SetCurMacroIndex(70);
    f.SetParameters(QStringLiteral("-text abc -expr b+"));
    EXPECT_TRUE(f.RegExCheck->isChecked());
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(f.GetCurMacroIndex(0), 70);
    f.RegExCheck->setChecked(false);
    EXPECT_EQ(f.GetCurMacroIndex(70), 35);
    EXPECT_TRUE(f.GetParameters().startsWith(QStringLiteral("abc -substr ")));
    // Plain: a leading "-substr" has no blank before it and stays in the text.
    TMacroDlgTextPos p;
    p.SetCurMacroIndex(35);
    p.SetParameters(QStringLiteral("-substr x"));
    EXPECT_EQ(p.MacroEditor->Text(), QStringLiteral("-substr x"));
    p.SetParameters(QStringLiteral("abc -substr b"));
    EXPECT_EQ(p.MacroEditorSub->Text(), QStringLiteral("b"));
    EXPECT_EQ(p.GetParameters(), QStringLiteral("abc -substr b"));
    // A regular expression over two lines is written as one, an open "{#" escaped.
    p.RegExCheck->setChecked(true);
    p.MacroEditorSub->SetText(QStringLiteral("a\r\nb  "));
    EXPECT_EQ(p.GetParameters(), QStringLiteral("-text abc -expr ab"));
}

TEST(TextFrames, ReplaceFillsSourceOldAndNew)
{
    TMacroDlgTextReplace f;
    f.SetCurMacroIndex(34);
    f.SetParameters(QStringLiteral("abc -oldtext a -newtext b"));
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(f.MacroEditorOld->Text(), QStringLiteral("a"));
    EXPECT_EQ(f.MacroEditorNew->Text(), QStringLiteral("b"));
    EXPECT_FALSE(f.MacroEditorOld->SingleLineMode());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("abc -oldtext a -newtext b"));
    f.RegExCheck->click();
    EXPECT_TRUE(f.MacroEditorOld->SingleLineMode());
    EXPECT_EQ(f.GetCurMacroIndex(34), 71);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text abc -expr a -repexpr b"));
    TMacroDlgTextReplace r;
    r.SetCurMacroIndex(71);
    r.SetParameters(QStringLiteral("-text {#clipboard} -expr x+ -repexpr y"));
    EXPECT_EQ(r.MacroEditor->Text(), QStringLiteral("{#clipboard}"));
    EXPECT_EQ(r.GetParameters(), QStringLiteral("-text {#clipboard} -expr x+ -repexpr y"));
    r.SetOuterEmbedMode(true);
    EXPECT_EQ(r.GetMacroFormBorderStyle(), TFormBorderStyle::bsDialog);
}

TEST(TextFrames, PlainTextTakesTheWholeParameters)
{
    TMacroDlgText f;
    f.SetParameters(QStringLiteral("a -b {#clipboard}"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("a -b {#clipboard}"));
}

TEST(TextFrames, ExplodeReadsDelimiterAndFolderAndWritesThemBack)
{
    struct TCase {
        const char *Text, *Source, *Delim, *Folder;
        const char *Back; // null: the text itself
    };
    const TCase cases[] = {
        {"a;b;c -delim ; -folder parts", "a;b;c", ";", "parts", nullptr},
        // Either order; values trimmed; the text keeps its own blanks.
        {"x, y -folder  parts  -delim ,", "x, y", ",", "parts", "x, y -delim , -folder parts"},
        {"{#clipboard} -delim |", "{#clipboard}", "|", "", nullptr},
        // Options inside a nested macro belong to it.
        {"{#replace a -oldtext -delim x -newtext y}", "{#replace a -oldtext -delim x -newtext y}", "", "",
         nullptr},
        // A delimiter of one blank stays one, so the text is still split.
        {"a b -delim   -folder p", "a b", " ", "p", "a b -delim   -folder p"},
        // Nothing but options: no blank in front of the first.
        {"-delim ; -folder p", "", ";", "p", nullptr},
        {"", "", "", "", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TExplodeForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Source));
        EXPECT_EQ(f.DelimEdit->text(), QString::fromUtf8(c.Delim));
        EXPECT_EQ(f.ParentEdit->text(), QString::fromUtf8(c.Folder));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    // A second text leaves nothing of the first.
    TExplodeForm f;
    f.SetParameters(QStringLiteral("a -delim ; -folder p"));
    f.SetParameters(QStringLiteral("b"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("b"));
}

namespace
{
// The item picker's answer, scripted: the tree is built, Choose picks a
// folder (none: Cancel), and the preselected item is kept in Preselected.
struct TPickerScript {
    TCustomQozData *Choose = nullptr;
    TCustomQozData *Preselected = nullptr;
    QString Caption;
    QStringList Rows;
};

// The row of Data anywhere in a tree.
QModelIndex RowOf(QAbstractItemModel *Model, const void *Data, const QModelIndex &Parent = {})
{
    for (int r = 0; r < Model->rowCount(Parent); ++r) {
        const QModelIndex i = Model->index(r, 0, Parent);
        if (TreeNodeData(i) == Data)
            return i;
        if (const QModelIndex found = RowOf(Model, Data, i); found.isValid())
            return found;
    }
    return {};
}

void RunPickerWith(TPickerScript &Script)
{
    SetModalRunner([&Script](QDialog &Dlg) {
        auto &p = dynamic_cast<TDataSelectDlg &>(Dlg);
        p.show();
        p.EnsureTree();
        Script.Preselected = p.SelectedData();
        Script.Caption = p.windowTitle();
        for (int r = 0; r < p.SourceTree->model()->rowCount(); ++r)
            Script.Rows << p.SourceTree->model()->index(r, 0).data().toString();
        if (!Script.Choose)
            return int(mrCancel);
        p.SourceTree->setCurrentIndex(RowOf(p.SourceTree->model(), Script.Choose));
        return int(mrOk);
    });
}
} // namespace

TEST(TextFrames, ExplodeBrowseNamesTheChosenFolderByItsAutotext)
{
    TreeFixture t;
    TQozFolder *plain = t.Folder(t.file, QStringLiteral("My Parts"));
    TQozFolder *named = t.Folder(t.file, QStringLiteral("Named"));
    named->AddDefaultAutotextTriggerWithText(QStringLiteral("nm"));
    // The program's lookups: an empty autotext is the main file.
    DataAutotextHook() = [&](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text.isEmpty())
            List.push_back(t.main.get());
        else if (Text == named->FirstAutotext())
            List.push_back(named);
        else if (Text == plain->FirstAutotext())
            List.push_back(plain);
    };
    TExplodeForm f;
    int changes = 0;
    f.OnParamsChange = [&changes] { ++changes; };
    f.SetParameters(QStringLiteral("a;b -delim ;"));

    // A folder without autotext gets a hidden one, which it keeps.
    TPickerScript script;
    script.Choose = plain;
    RunPickerWith(script);
    QTest::mouseClick(f.BrowseParentBtn, Qt::LeftButton);
    // Nothing named yet: the picker opens on its first row.
    EXPECT_EQ(script.Preselected, t.file);
    EXPECT_EQ(script.Rows, QStringList{QStringLiteral("Phrases")});
    const QString hidden = f.ParentEdit->text();
    EXPECT_TRUE(hidden.startsWith(QStringLiteral("##MyPar_"))) << hidden.toStdString();
    EXPECT_EQ(plain->FirstAutotext(), hidden);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("a;b -delim ; -folder ") + hidden);
    EXPECT_EQ(changes, 1);

    // Opened again, the picker shows that folder; a folder with an autotext
    // keeps it.
    script = TPickerScript{named};
    QTest::mouseClick(f.BrowseParentBtn, Qt::LeftButton);
    EXPECT_EQ(script.Preselected, plain);
    EXPECT_EQ(f.ParentEdit->text(), QStringLiteral("nm"));
    EXPECT_EQ(named->FirstAutotext(), QStringLiteral("nm"));
    EXPECT_EQ(named->GetTriggersForSearch().size(), 1u);

    // Cancel changes nothing.
    script = TPickerScript{};
    QTest::mouseClick(f.BrowseParentBtn, Qt::LeftButton);
    EXPECT_EQ(script.Preselected, named);
    EXPECT_EQ(f.ParentEdit->text(), QStringLiteral("nm"));
    EXPECT_EQ(changes, 2);
    SetModalRunner({});
    DataAutotextHook() = nullptr;
}

TEST(TextFrames, ExplodeFieldsOfferTheMacroMenuAndInsertAtTheCaret)
{
    TExplodeForm f;
    f.show();
    f.DelimEdit->setText(QStringLiteral("ab"));
    f.DelimEdit->setCursorPosition(1);
    // The menu as the user meets it: a right click, then the entry of a
    // text function (length) is chosen; the parameter-less row is inserted
    // without a dialog.
    QStringList offered;
    // The menu runs its own loop: the user's choice is made once it shows.
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&offered, &user] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction *group : menu->actions())
                if (group->menu())
                    for (QAction *a : group->menu()->actions())
                        if (ObjectTag(a) == 29) {
                            user.stop();
                            offered << a->text();
                            menu->close();
                            a->trigger();
                            return;
                        }
        }
    });
    user.start();
    // Where the row has a parameter dialog, the user confirms it as it opens.
    SetModalRunner([](QDialog &) { return int(mrOk); });
    EXPECT_TRUE(f.DelimEdit->contextMenuPolicy() == Qt::CustomContextMenu);
    emit f.DelimEdit->customContextMenuRequested(QPoint(2, 2));
    SetModalRunner({});
    ASSERT_EQ(offered.size(), 1);
    const QString text = f.DelimEdit->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("a{#length")) && text.endsWith(QStringLiteral("}b")))
        << text.toStdString();
    EXPECT_EQ(f.DelimEdit->cursorPosition(), text.size() - 1);
}
