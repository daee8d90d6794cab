// The designer of a "forminput" field: option text read into its controls
// and written back, kind changes that keep the entries, and the rows' buttons.
#include "macroforms/form_designer.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_state.h"

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace bvx;

namespace
{
QList<QStringList> Data(const QList<TParamSection *> &Rows)
{
    QList<QStringList> d;
    for (const TParamSection *s : Rows)
        d << s->SectionData();
    return d;
}
} // namespace

TEST(FormDesigner, OptionTextRoundTrips)
{
    struct Case {
        QString in;
        QString out;
        int kind;
    };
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
    EXPECT_EQ(d.GetParameters(), QStringLiteral("-text ") + QString(256, u'x') + QStringLiteral(" -type 0 -def "));
}

TEST(FormDesigner, TablesAndKindChangesKeepTheEntries)
{
    TMacroDlgSuperForm d;
    d.SetParameters("-type 2 -rowlabels a|b");
    EXPECT_EQ(d.CurFormType(), 11);
    EXPECT_EQ(Data(d.RowSections), (QList<QStringList>{{"a", "", ""}, {"b", "", ""}}));
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"", "", ""}}));

    d.SetParameters("-type 4 -items a|b -vals 1|2");
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a", "1"}, {"b", "2"}}));
    d.SetCurFormType(0);
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a"}}));
    d.SetCurFormType(4);
    EXPECT_EQ(Data(d.Sections), (QList<QStringList>{{"a", "1"}, {"b", "2"}}));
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
    QTest::keyClicks(d.Sections[0]->ValCols[0], "x");
    d.Sections[0]->DelBtn->click();
    EXPECT_EQ(d.Sections.size(), 1);
    EXPECT_TRUE(d.Sections[0]->Empty());
    // + adds a row; its value follows its text until changed.
    d.Sections[0]->AddBtn->click();
    ASSERT_EQ(d.Sections.size(), 2);
    QTest::keyClicks(d.Sections[1]->ValCols[0], "Red");
    EXPECT_EQ(d.Sections[1]->ValCols[1]->text(), "Red");
    d.Sections[1]->DelBtn->click();
    EXPECT_EQ(d.Sections.size(), 1);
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
        EXPECT_EQ(mark && mark->isVisible(), c.marked) << c.text;
    }
    TMacroDlgSuperForm d;
    d.SetParameters("-type 4 -items a");
    QTest::keyClicks(d.Sections[0]->ValCols[0], "|b");
    const QAction *mark = d.Sections[0]->ValCols[0]->findChild<QAction *>(QStringLiteral("SplitWarning"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
}

TEST(FormDesigner, TheParameterDialogHostsTheDesigner)
{
    InstallFormDesigner();
    std::unique_ptr<QWidget> made(CreateMacroFrame(134));
    auto *frame = qobject_cast<TMacroDlgSuperForm *>(made.get());
    ASSERT_NE(frame, nullptr) << "the forminput row makes the designer";
    made.release();
    TMacroInsertDialog dlg;
    dlg.SetParameters(frame, QStringLiteral("-text Colour -type 4 -items Red|Green -vals r|g"), 134, true, false,
                      false);
    dlg.show();
    QApplication::processEvents();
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
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dlg.focusWidget(), frame->TextEdit) << chain.join(u' ').toStdString();

    // Ctrl+N in the first entry's value adds one row right after it, even
    // though the key passes several watched widgets on its way.
    ASSERT_EQ(frame->Sections.size(), 2);
    QLineEdit *first = frame->Sections[0]->ValCols[1];
    first->setFocus();
    ASSERT_EQ(dlg.focusWidget(), first);
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(frame->Sections.size(), 3);
    EXPECT_TRUE(frame->Sections[1]->Empty());
    EXPECT_EQ(frame->Sections[2]->SectionData().first(), QStringLiteral("Green"));
    EXPECT_EQ(dlg.focusWidget(), frame->Sections[1]->ValCols[0]);
    // A plain N is typed, not a new row.
    QTest::keyClick(frame->Sections[1]->ValCols[0], Qt::Key_N);
    QApplication::processEvents();
    EXPECT_EQ(frame->Sections.size(), 3);

    // A kind with more parts asks the host for more height.
    const int before = dlg.height();
    frame->SetParameters(QStringLiteral("-type 2 -rowlabels a|b|c|d|e|f"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GT(dlg.height(), before);
    ASSERT_EQ(frame->RowSections.size(), 6);
    QWidget *lastRow = frame->RowSections.last();
    EXPECT_LE(lastRow->mapTo(frame, QPoint(0, lastRow->height())).y(), frame->height())
        << "the sixth row stays inside the dialog";
}
