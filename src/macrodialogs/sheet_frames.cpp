/*
 * Builds the editors for spreadsheet macro parameters: a cell range, a run of cells in one column
 * or row, and a text search. A shared base creates the file and sheet widgets, and the derived
 * constructors place them in their own grids. SetParameters fills in presets and then overwrites
 * them with the options found in the string; GetParameters writes the fields back as such a
 * string. The two must agree on option names, and on the value 1, which is left out when writing
 * and preset again when reading. Edits reach the owner through DoParamsChange, and the file name
 * also drives the OK button.
 */
#include "macrodialogs/sheet_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "ui/dialog_windows.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace bvx
{

using namespace frameparts;

namespace
{
// An empty field and "1" both count as not worth writing. SetParameters presets "1", so a field
// left empty comes back as "1" after a round trip. The comparison is exact: "01" or " 1" is
// written out as a value.
bool IsDefault(const QString &V)
{
    return V.isEmpty() || V == u"1";
}

QPlainTextEdit *Memo(QWidget *Parent, const char *Name)
{
    auto *m = new QPlainTextEdit(Parent);
    m->setObjectName(QLatin1String(Name));
    // Tab moves to the next field instead of entering a tab character, so the keyboard can walk
    // through the whole frame.
    m->setTabChangesFocus(true);
    return m;
}
} // namespace

// Only creates and connects the shared widgets. Each derived constructor has to add them to its
// grid; SheetLbl is made without a parent and gets one there.
TSheetFileFrame::TSheetFileFrame(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    FileEdit = Line(this, "FileEdit");
    SheetEdit = Line(this, "SheetEdit");
    SheetLbl = MakeLabel("SheetLbl", 1776, QStringLiteral("Sheet:"));
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    connect(FileEdit, &QLineEdit::textChanged, this, &TSheetFileFrame::FileEditChange);
    connect(SheetEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TSheetFileFrame::BrowsePathBtnClick);
}

void TSheetFileFrame::FileEditChange()
{
    // The callback may be unset. It gets true from six characters on: "a.csv" has five and gives
    // false, "ab.csv" gives true. Only the length counts, not whether the file exists.
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, FileEdit->text().size() > 5);
    DoParamsChange();
}

void TSheetFileFrame::BrowsePathBtnClick()
{
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets ".csv".
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    // A Filter set by the derived frame replaces the default one. Both have the bar form, as in
    // "CSV files|*.csv", and pass through QtFilter before the dialog sees them.
    const QString filter = Filter.isEmpty() ? MacroText(2079) + u'|' + MacroText(2077) : Filter;
    dlg.setNameFilter(QtFilter(filter));
    // Setting the text fires textChanged, which runs FileEditChange, so no call is needed here.
    // Cancelling keeps the old path.
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        FileEdit->setText(dlg.selectedFiles().first());
}

// ---- cell range ---------------------------------------------------------------------------

TMacroDlgXLS::TMacroDlgXLS(QWidget *Parent) : TSheetFileFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgXLS"));
    setMinimumSize(S(300), S(380));
    auto *g = new QGridLayout(this);
    ColMemo = Memo(this, "ColMemo");
    RowMemo = Memo(this, "RowMemo");
    EndColMemo = Memo(this, "EndColMemo");
    EndRowMemo = Memo(this, "EndRowMemo");
    ColSepMemo = Memo(this, "ColSepMemo");
    RowSepMemo = Memo(this, "RowSepMemo");
    ColSepLbl = MakeLabel("ColSepLbl", 1334, QStringLiteral("Column separator:"));
    RowSepLbl = MakeLabel("RowSepLbl", 1335, QStringLiteral("Row separator:"));
    g->addWidget(MakeLabel("Label1", 1772, QStringLiteral("File:")), 0, 0, 1, 2);
    g->addWidget(FileEdit, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(SheetLbl, 2, 0, 1, 2);
    g->addWidget(SheetEdit, 3, 0, 1, 2);
    // Each call of add uses two grid rows, label then memo, and moves r past both: the first pair
    // takes rows 4 and 5, the sixth 14 and 15. Only memo rows stretch, so the memos share the
    // spare height.
    int r = 4;
    const auto add = [&](QLabel *L, QPlainTextEdit *M) {
        g->addWidget(L, r++, 0, 1, 2);
        g->addWidget(M, r, 0, 1, 2);
        g->setRowStretch(r++, 1);
    };
    add(MakeLabel("RowLbl", 1073, QStringLiteral("Row:")), RowMemo);
    add(MakeLabel("EndRowLbl", 1332, QStringLiteral("End row:")), EndRowMemo);
    add(MakeLabel("ColLbl", 1072, QStringLiteral("Column:")), ColMemo);
    add(MakeLabel("EndColLbl", 1242, QStringLiteral("End column:")), EndColMemo);
    add(ColSepLbl, ColSepMemo);
    add(RowSepLbl, RowSepMemo);
    for (QPlainTextEdit *m : {ColMemo, RowMemo, ColSepMemo, RowSepMemo})
        connect(m, &QPlainTextEdit::textChanged, this, [this] { DoParamsChange(); });
    // The two end memos stay out of the loop above because they must also switch their separator
    // fields on or off, which happens before the change is reported.
    connect(EndColMemo, &QPlainTextEdit::textChanged, this, [this] {
        EndColMemoChange();
        DoParamsChange();
    });
    connect(EndRowMemo, &QPlainTextEdit::textChanged, this, [this] {
        EndRowMemoChange();
        DoParamsChange();
    });
    resize(S(320), S(420));
}

// Index 131 takes CSV files, so the sheet widgets are hidden and the browse filter is narrowed.
// Hiding doesn't clear SheetEdit; at its preset "1" it adds no option.
void TMacroDlgXLS::SetCurMacroIndex(int AIndex)
{
    const bool csv = AIndex == 131;
    SheetLbl->setVisible(!csv);
    SheetEdit->setVisible(!csv);
    Filter = csv ? MacroText(806, QStringLiteral("CSV files|*.csv")) : QString();
}

void TMacroDlgXLS::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    for (QPlainTextEdit *m : {RowMemo, ColMemo, EndRowMemo, EndColMemo})
        m->setPlainText(QStringLiteral("1"));
    SheetEdit->setText(QStringLiteral("1"));
    // Separators are preset only for an empty parameter string. With existing parameters a missing
    // separator stays empty, so loading and writing back doesn't add an option that wasn't there.
    RowSepMemo->setPlainText(Value.isEmpty() ? QStringLiteral("\r") : QString());
    ColSepMemo->setPlainText(Value.isEmpty() ? QStringLiteral(", ") : QString());
    // The position in this list is the index used with Has and Value below, so a new option
    // belongs at the end. The blank after each name keeps " -col " from matching the start of "
    // -colseparator ".
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -col "), QStringLiteral(" -row "),
                                            QStringLiteral(" -endcol "), QStringLiteral(" -endrow "),
                                            QStringLiteral(" -file "), QStringLiteral(" -sheet "),
                                            QStringLiteral(" -colseparator "), QStringLiteral(" -rowseparator ")});
    // Same order as options 0 to 3 of the scan.
    QPlainTextEdit *memos[] = {ColMemo, RowMemo, EndColMemo, EndRowMemo};
    for (int i = 0; i < 4; ++i)
        if (s.Has(i))
            memos[i]->setPlainText(s.Value(i));
    if (s.Has(4))
        FileEdit->setText(s.Value(4));
    if (s.Has(5))
        SheetEdit->setText(s.Value(5));
    // Separators are taken untrimmed, since blanks in them count, as in ", ".
    if (s.Has(6))
        ColSepMemo->setPlainText(s.Value(6));
    if (s.Has(7))
        RowSepMemo->setPlainText(s.Value(7));
    // Called directly because a line edit sends no signal when its text stays the same; the OK
    // button and the separator fields must match the loaded values in that case too.
    FileEditChange();
    EndRowMemoChange();
    EndColMemoChange();
}

// Column 2, row 3, end column 5, end row 1, file a.xls, sheet 1 and column separator ";" give
// "-col 2 -row 3 -endcol 5 -file a.xls -colseparator ;". End row and sheet are at their default
// and drop out, and the row separator goes with the end row.
QString TMacroDlgXLS::GetParameters()
{
    const QString endCol = EndColMemo->toPlainText(), endRow = EndRowMemo->toPlainText();
    QString out = QStringLiteral("-col ") + ColMemo->toPlainText() + QStringLiteral(" -row ") + RowMemo->toPlainText();
    // "A" is the letter for column 1, so it is left out as well and reads back as "1". A
    // lower-case "a" is written.
    if (!IsDefault(endCol) && endCol != u"A")
        out += QStringLiteral(" -endcol ") + endCol;
    if (!IsDefault(endRow))
        out += QStringLiteral(" -endrow ") + endRow;
    out += QStringLiteral(" -file ") + FileEdit->text();
    if (!IsDefault(SheetEdit->text()))
        out += QStringLiteral(" -sheet ") + SheetEdit->text();
    // A separator matters only between several columns, so it is written only with an end column
    // other than the default, even if the disabled memo still holds text.
    if (!IsDefault(endCol) && !ColSepMemo->toPlainText().isEmpty())
        out += QStringLiteral(" -colseparator ") + ColSepMemo->toPlainText();
    if (!IsDefault(endRow) && !RowSepMemo->toPlainText().isEmpty())
        out += QStringLiteral(" -rowseparator ") + RowSepMemo->toPlainText();
    return out;
}

// An end column of "1" or nothing disables the separator; "3" enables it. This is the same test
// GetParameters uses before writing it.
void TMacroDlgXLS::EndColMemoChange()
{
    const bool on = !IsDefault(EndColMemo->toPlainText());
    ColSepMemo->setEnabled(on);
    ColSepLbl->setEnabled(on);
}

void TMacroDlgXLS::EndRowMemoChange()
{
    const bool on = !IsDefault(EndRowMemo->toPlainText());
    RowSepMemo->setEnabled(on);
    RowSepLbl->setEnabled(on);
}

// ---- one column or row ----------------------------------------------------------------------

TMacroDlgExtractXLS::TMacroDlgExtractXLS(QWidget *Parent) : TSheetFileFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgExtractXLS"));
    auto *g = new QGridLayout(this);
    ColEdit = Line(this, "ColEdit");
    RowEdit = Line(this, "RowEdit");
    EndEdit = Line(this, "EndEdit");
    SepEdit = Line(this, "SepEdit");
    ColLbl = MakeLabel("ColLbl", 1072, QStringLiteral("Column:"));
    RowLbl = MakeLabel("RowLbl", 1073, QStringLiteral("Row:"));
    EndLbl = MakeLabel("EndLbl", 1332, QStringLiteral("End row:"));
    g->addWidget(MakeLabel("Label1", 1772, QStringLiteral("File:")), 0, 0, 1, 2);
    g->addWidget(FileEdit, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(SheetLbl, 2, 0, 1, 2);
    g->addWidget(SheetEdit, 3, 0, 1, 2);
    g->addWidget(ColLbl, 4, 0, 1, 2);
    g->addWidget(ColEdit, 5, 0, 1, 2);
    g->addWidget(RowLbl, 6, 0, 1, 2);
    g->addWidget(RowEdit, 7, 0, 1, 2);
    g->addWidget(EndLbl, 8, 0, 1, 2);
    g->addWidget(EndEdit, 9, 0, 1, 2);
    g->addWidget(MakeLabel("SepLbl", 1252, QStringLiteral("Separator:")), 10, 0, 1, 2);
    g->addWidget(SepEdit, 11, 0, 1, 2);
    g->setRowStretch(12, 1);
    for (QLineEdit *e : {ColEdit, RowEdit, EndEdit, SepEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    resize(S(320), S(330));
}

void TMacroDlgExtractXLS::SetCurMacroIndex(int AIndex)
{
    // The one EndEdit field and its -end option serve both macros; the label tells whether it
    // means a row (128) or a column (129). The texts are set in both branches so that a frame can
    // switch back and forth. Other indexes leave the labels alone.
    if (AIndex == 128) {
        RowLbl->setText(MacroText(1073, QStringLiteral("Row:")));
        EndLbl->setText(MacroText(1332, QStringLiteral("End row:")));
    } else if (AIndex == 129) {
        ColLbl->setText(MacroText(1072, QStringLiteral("Column:")));
        EndLbl->setText(MacroText(1242, QStringLiteral("End column:")));
    }
}

void TMacroDlgExtractXLS::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    for (QLineEdit *e : {RowEdit, ColEdit, EndEdit, SheetEdit})
        e->setText(QStringLiteral("1"));
    SepEdit->setText(Value.isEmpty() ? QStringLiteral(", ") : QString());
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -col "), QStringLiteral(" -row "), QStringLiteral(" -end "),
                                            QStringLiteral(" -file "), QStringLiteral(" -sheet "),
                                            QStringLiteral(" -separator ")});
    // Must follow the order of options 0 to 4. These values are trimmed, while the separator at
    // index 5 is taken as it stands to keep its blanks.
    QLineEdit *edits[] = {ColEdit, RowEdit, EndEdit, FileEdit, SheetEdit};
    for (int i = 0; i < 5; ++i)
        if (s.Has(i))
            edits[i]->setText(s.Value(i).trimmed());
    if (s.Has(5))
        SepEdit->setText(s.Value(5));
    FileEditChange();
}

QString TMacroDlgExtractXLS::GetParameters()
{
    QString out = QStringLiteral("-col ") + ColEdit->text() + QStringLiteral(" -row ") + RowEdit->text();
    if (!IsDefault(EndEdit->text()))
        out += QStringLiteral(" -end ") + EndEdit->text();
    out += QStringLiteral(" -file ") + FileEdit->text();
    if (!IsDefault(SheetEdit->text()))
        out += QStringLiteral(" -sheet ") + SheetEdit->text();
    // Unlike in the cell range frame, the separator doesn't depend on the end value: any text in
    // the field is written.
    if (!SepEdit->text().isEmpty())
        out += QStringLiteral(" -separator ") + SepEdit->text();
    return out;
}

// ---- find ----------------------------------------------------------------------------------

TMacroDlgFindXLS::TMacroDlgFindXLS(QWidget *Parent) : TSheetFileFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgFindXLS"));
    auto *g = new QGridLayout(this);
    SearchEdit = Line(this, "SearchEdit");
    // Its own number: 1783 is a menu caption.
    SearchLbl = MakeLabel("Label2", 47103, QStringLiteral("Search text:"));
    g->addWidget(MakeLabel("Label1", 1772, QStringLiteral("File:")), 0, 0, 1, 2);
    g->addWidget(FileEdit, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(SearchLbl, 2, 0, 1, 2);
    g->addWidget(SearchEdit, 3, 0, 1, 2);
    g->addWidget(SheetLbl, 4, 0, 1, 2);
    g->addWidget(SheetEdit, 5, 0, 1, 2);
    g->setRowStretch(6, 1);
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    resize(S(320), S(200));
}

void TMacroDlgFindXLS::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    SheetEdit->setText(QStringLiteral("1"));
    // The names stand here without the blanks the other two frames put around them, and the scan
    // gets its own flags to go with that. Change names and flags together.
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral("-search"), QStringLiteral("-file"), QStringLiteral("-sheet")},
        osNoLeadingBlank | osCutOneBefore | osTrimValues);
    // Search text and file have no preset and are set without a check; the sheet is checked so
    // that a missing option keeps the "1" from above.
    SearchEdit->setText(s.Value(0));
    FileEdit->setText(s.Value(1));
    if (s.Has(2))
        SheetEdit->setText(s.Value(2));
    FileEditChange();
}

QString TMacroDlgFindXLS::GetParameters()
{
    // -search and -file are written even when their fields are empty; only the sheet can drop out.
    QString out = QStringLiteral("-search ") + SearchEdit->text() + QStringLiteral(" -file ") + FileEdit->text();
    if (!IsDefault(SheetEdit->text()))
        out += QStringLiteral(" -sheet ") + SheetEdit->text();
    return out;
}

} // namespace bvx
