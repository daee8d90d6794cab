// The import preview offscreen: the fields it proposes for a table's
// columns, the choosers above the columns, the row ticks, the generated
// columns and when OK can be pressed.
#include "datatools/grid_import_dialog.h"
#include "datatools/main_data_tools.h"
#include "dialogs/generate_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

using T = TGridImportDlg;

// A table of rows, row 0 the header line.
struct TTable {
    // The first row decides the number of columns, so it has to be as wide as the table. An empty
    // table has 0 columns.
    QList<QStringList> Rows;
    int Cols() const { return Rows.isEmpty() ? 0 : int(Rows.first().size()); }
    // Serves the dialog one row at a time. The returned function points to this table, which
    // therefore must not move or go away while the dialog reads rows.
    T::TRowCallback Callback() const
    {
        return [this](int Row, int N, QStringList &Values) {
            // A row outside the table is answered with false and Values stays untouched.
            if (Row < 0 || Row >= Rows.size())
                return false;
            // mid copes with a row shorter than N and then returns fewer values.
            Values = Rows[Row].mid(0, N);
            return true;
        };
    }
};

// Fills the dialog as its owner would, starting with a semicolon and CR LF as delimiters. The row
// count includes the header line, since the dialog itself decides whether row 0 is data.
void Prepare(T &Dlg, const TTable &Table, bool Preview = false)
{
    Dlg.PrepareUI(QStringLiteral(";"), QStringLiteral("\r\n"), true, true, true, Preview, {}, {},
                  int(Table.Rows.size()), Table.Cols(), Table.Callback());
}

// Reads the fields of the first Cols columns. With the table's own column count this leaves out
// the generated columns to the right.
QList<int> Types(const T &Dlg, int Cols)
{
    QList<int> t;
    for (int c = 0; c < Cols; ++c)
        t << Dlg.ColumnType(c);
    return t;
}

// Picks entry Index from the opened list of the chooser above column Col.
void Choose(T &Dlg, int Col, int Index)
{
    QComboBox *combo = Dlg.HeaderCombo(Col);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(Index);
    // setCurrentIndex doesn't emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit combo->activated(Index);
}

} // namespace

// Known header names decide first, and the lengths of the cells fill in where names don't. A
// recognised header line is unticked, so it isn't imported as a phrase; otherwise row 0 counts as
// data and stays ticked.
TEST(GridImportDialog, ProposesTheFieldOfEachColumnFromItsHeaderOrItsLengths)
{
    // At 40 characters this makes Body the longest column, hence the text. The one-letter column
    // becomes the autotext and "Letter", between them, the description.
    const QString longText(40, u'x');
    struct TCase {
        const char *Name;
        TTable Table;
        QList<int> Want;
        bool HeaderRowTicked;
    } cases[] = {
        {"one column is the text", {{{"Hello"}, {"World"}}}, {T::ctText}, true},
        {"German headers", {{{"Beschreibung", "Inhalt"}, {"Gruss", "Viele Gruesse"}}}, {T::ctDescription, T::ctText},
         false},
        {"known names in any order",
         {{{"Hotkey", "Text", "Autotext", "Description"}, {"Ctrl+K", "Kind regards", "kr", "Regards"}}},
         {T::ctHotkey, T::ctText, T::ctAutotext, T::ctDescription},
         false},
        // "Text2" after "Text": the text is taken, the lengths decide.
        {"a second text column", {{{"Text", "Text2"}, {"a", "b"}}}, {T::ctText, T::ctDescription}, false},
        {"short, long and middle columns",
         {{{"ab", "Name", "Body"}, {"x", "Letter", longText}}},
         {T::ctAutotext, T::ctDescription, T::ctText},
         true},
        {"a column without header is text", {{{"Name", ""}, {"Letter", "Dear Sir"}}}, {T::ctDescription, T::ctText},
         true},
    };
    for (const TCase &c : cases) {
        T dlg;
        Prepare(dlg, c.Table);
        EXPECT_EQ(Types(dlg, c.Table.Cols()), c.Want) << c.Name;
        EXPECT_EQ(dlg.RowChecked(0), c.HeaderRowTicked) << c.Name;
        EXPECT_TRUE(dlg.RowChecked(1)) << c.Name;
    }
}

// Such an export has a fixed column order, so neither headers nor lengths are consulted, and a
// fourth column is not imported. Its macros are to be converted too.
TEST(GridImportDialog, ASnippetExportTakesAbbreviationTextAndLabelInThatOrder)
{
    TTable table{{{"kr", "Kind regards", "Regards", "x"}, {"ty", "Thank you", "Thanks", "y"}}};
    T dlg;
    Prepare(dlg, table);
    QTest::mouseClick(dlg.TERadio, Qt::LeftButton);
    ASSERT_TRUE(dlg.TERadio->isChecked());
    EXPECT_EQ(dlg.ColumnDelim(), QStringLiteral(","));
    EXPECT_EQ(dlg.LineDelim(), QStringLiteral("\r\n"));
    // The click changes the delimiters, after which the source has to be read again. This second
    // call plays that part, and the columns get their fields from it.
    Prepare(dlg, table);
    EXPECT_EQ(Types(dlg, 4), (QList<int>{T::ctAutotext, T::ctText, T::ctDescription, T::ctNone}));
    EXPECT_TRUE(dlg.ConvertSnippetMacros());
}

// Description, text and autotext belong to one column at a time. For the table's own columns the
// entry number in the chooser equals the field's value, which is why Choose can be given the
// field.
TEST(GridImportDialog, AFieldChosenForOneColumnLeavesTheOtherColumnThatHadIt)
{
    TTable table{{{"Description", "Text", "Autotext"}, {"Regards", "Kind regards", "kr"}}};
    T dlg;
    Prepare(dlg, table);
    ASSERT_EQ(Types(dlg, 3), (QList<int>{T::ctDescription, T::ctText, T::ctAutotext}));
    // Column 2 becomes the description: column 0 takes the first free field.
    Choose(dlg, 2, T::ctDescription);
    // Column 2 gave up the autotext when it took the description, so the autotext is the first
    // free field and goes to column 0.
    EXPECT_EQ(Types(dlg, 3), (QList<int>{T::ctAutotext, T::ctText, T::ctDescription}));
    const TTableFieldMap map = dlg.FieldMap();
    EXPECT_EQ(map.Description, 2);
    EXPECT_EQ(map.Text, 1);
    EXPECT_EQ(map.Autotext, 0);
    // -1 stands for a field that no column has.
    EXPECT_EQ(map.Hotkey, -1);
    EXPECT_EQ(map.Folder, -1);
    // Folder and not imported may stand above several columns.
    Choose(dlg, 0, T::ctFolder);
    Choose(dlg, 1, T::ctFolder);
    EXPECT_EQ(Types(dlg, 3), (QList<int>{T::ctFolder, T::ctFolder, T::ctDescription}));
}

// Each of description, text and autotext that the table lacks adds one generated column: a table
// of text alone gets 2, and one with all three gets none.
TEST(GridImportDialog, MissingFieldsGetGeneratedColumnsAndOKNeedsAFieldAndATickedRow)
{
    struct TCase {
        const char *Name;
        TTable Table;
        int Generated;
    } cases[] = {
        {"text only", {{{"Hello world"}, {"Goodbye"}}}, 2},
        {"description and text", {{{"Description", "Text"}, {"Hi", "Hello"}}}, 1},
        {"all three", {{{"Description", "Text", "Autotext"}, {"Hi", "Hello", "hi"}}}, 0},
    };
    for (const TCase &c : cases) {
        T dlg;
        Prepare(dlg, c.Table);
        EXPECT_EQ(dlg.ColCount(), c.Table.Cols() + c.Generated) << c.Name;
        EXPECT_EQ(dlg.OrigColCount(), c.Table.Cols()) << c.Name;
        EXPECT_TRUE(dlg.OKBtn->isEnabled()) << c.Name;
    }
    // No description, autotext or text column: OK is off.
    T dlg;
    TTable table{{{"Description", "Hotkey"}, {"Hi", "Ctrl+H"}, {"Bye", "Ctrl+B"}}};
    Prepare(dlg, table);
    ASSERT_TRUE(dlg.OKBtn->isEnabled());
    // The hotkey column remains, but a hotkey alone gives nothing to import.
    Choose(dlg, 0, T::ctNone);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    Choose(dlg, 0, T::ctDescription);
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    // Every row unticked: OK is off; one ticked again: on.
    for (int r = 0; r < dlg.RowCount(); ++r)
        dlg.SetRowChecked(r, false);
    EXPECT_EQ(dlg.ImportRowCount(), 0);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    // Row 2 is "Bye"; a single ticked row is enough.
    dlg.SetRowChecked(2, true);
    EXPECT_EQ(dlg.ImportRowCount(), 1);
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// A generated autotext is computed per row from a rule that the user sets in a second window.
// RunGenerate stands in for running that window: it changes the settings and returns the result,
// so nothing blocks the test.
TEST(GridImportDialog, AGeneratedAutotextColumnTakesTheFirstCharactersOfTheDescription)
{
    TTable table{{{"Description", "Text"}, {"Regards", "Kind regards"}, {"Thanks", "Thank you"}}};
    T dlg;
    dlg.RunGenerate = [](QDialog &D) {
        // The cast holds because the generate window for an autotext is the one this test opens.
        auto &g = static_cast<TGenAtextDlg &>(D);
        g.CountEdit->setValue(3);
        return int(QDialog::Accepted);
    };
    Prepare(dlg, table);
    // Two columns of the table and one generated, which has index 2.
    ASSERT_EQ(dlg.ColCount(), 3);
    Choose(dlg, 2, 1); // generate an autotext
    EXPECT_EQ(dlg.ColumnType(2), T::ctAutotext);
    EXPECT_EQ(dlg.FieldMap().Autotext, 2);
    // The grid row is one higher than the table row, as the choosers take the top row. Grid row 2
    // is therefore "Regards", cut to "Reg".
    EXPECT_EQ(dlg.PreviewGrid->item(2, 2)->text(), QStringLiteral("Reg"));
    // The rule works on any values passed in, not just on rows of the preview: "Welcome" gives
    // "Wel".
    EXPECT_EQ(dlg.GeneratedCell(2, {QStringLiteral("Welcome"), QStringLiteral("x")}), QStringLiteral("Wel"));
    // Cancel in the generate window leaves the column without a rule.
    dlg.RunGenerate = [](QDialog &) { return int(QDialog::Rejected); };
    dlg.HeaderCombo(2)->setCurrentIndex(0);
    emit dlg.HeaderCombo(2)->activated(0);
    EXPECT_EQ(dlg.ColumnType(2), T::ctNone);
    // Without a rule the cell is empty, even though a description is there.
    EXPECT_TRUE(dlg.GeneratedCell(2, {QStringLiteral("Welcome")}).isEmpty());
}

// The rows can be looked at, but the choosers, ticks and OK are out of reach.
TEST(GridImportDialog, APreviewShowsTheRowsButLetsNothingBeChanged)
{
    TTable table{{{"Description", "Text"}, {"Hi", "Hello"}}};
    T dlg;
    Prepare(dlg, table, true);
    dlg.show();
    // isVisible is false for every child of a hidden window, so without showing the dialog first
    // the two checks below would pass whatever the preview does.
    QTest::qWaitForWindowExposed(&dlg);
    EXPECT_FALSE(dlg.OKBtn->isVisible());
    EXPECT_FALSE(dlg.TipLbl->isVisible());
    EXPECT_FALSE(dlg.HeaderCombo(0)->isEnabled());
    // The autotext is lacking here, yet a preview adds no generated column for it.
    EXPECT_EQ(dlg.ColCount(), 2);
    EXPECT_FALSE(dlg.PreviewGrid->item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(dlg.PreviewGrid->item(2, 1)->text(), QStringLiteral("Hello"));
}

// The dialog can't split the source itself, so it calls its owner after every change of a
// delimiter. The count shows that each change is reported once.
TEST(GridImportDialog, ADelimiterChangeAsksTheOwnerToReadTheSourceAgain)
{
    TTable table{{{"a;b"}, {"c;d"}}};
    T dlg;
    int asked = 0;
    dlg.OnDelimiterChange = [&] { ++asked; };
    Prepare(dlg, table);
    EXPECT_EQ(asked, 0); // not while preparing
    dlg.DelimEdit->setFocus();
    QTest::keyClick(dlg.DelimEdit, Qt::Key_Backspace);
    QTest::keyClicks(dlg.DelimEdit, QStringLiteral(","));
    EXPECT_EQ(dlg.ColumnDelim(), QStringLiteral(","));
    // Deleting the semicolon is one change and typing the comma is another, so the empty state in
    // between is reported too.
    EXPECT_EQ(asked, 2);
    QTest::mouseClick(dlg.DelimCheck, Qt::LeftButton);
    // Unticked means no column delimiter at all. The field keeps its comma, which comes back with
    // the second click; the two clicks raise the count from 2 to 4.
    EXPECT_TRUE(dlg.ColumnDelim().isEmpty());
    EXPECT_FALSE(dlg.DelimEdit->isEnabled());
    QTest::mouseClick(dlg.DelimCheck, Qt::LeftButton);
    EXPECT_EQ(dlg.ColumnDelim(), QStringLiteral(","));
    EXPECT_EQ(asked, 4);
    dlg.LineDelimCombo->setCurrentIndex(1);
    EXPECT_EQ(dlg.LineDelim(), QStringLiteral("\t"));
    EXPECT_EQ(asked, 5);
    // A delimiter that isn't one of the usual choices has to come back unchanged.
    dlg.SetLineDelim(QStringLiteral("|"));
    EXPECT_EQ(dlg.LineDelim(), QStringLiteral("|"));
}
