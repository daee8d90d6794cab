// The macros that read cells of table files and spreadsheets into a phrase.
#include "foundation/system_files.h"
#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"

#include <QFileInfo>

namespace bvx
{

namespace
{

// File names may hold environment variables; they are expanded after the blanks around the name
// are cut off.
QString FileOption(const TMacroOptions &O, const QString &Name)
{
    return ExpandEnvVars(O.Value(Name).trimmed());
}

// Decides by the last suffix alone, without opening the file: "report.v2.XLSX" counts as a
// spreadsheet. HandleExtractCellMacro sends other files to the table reader.
bool IsSpreadsheet(const QString &File)
{
    const QString ext = QFileInfo(File).suffix().toLower();
    return ext == u"xls" || ext == u"xlsx";
}

// Empty text and text such as "3.5" or "C" give Default. Callers that must notice a missing number
// pass a negative one and test for it.
int WholeNumber(const QString &Text, int Default)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    return ok ? n : Default;
}

// Sets result, error and detail together and returns false, so that a handler can leave with
// "return Fail(...)" and no old result or detail stays behind.
bool Fail(int Id, const QString &Detail = QString())
{
    MacroResult.clear();
    MacroError = Id;
    MacroErrorDetail = Detail;
    return false;
}

// A spreadsheet that cannot be opened names itself in the error.
bool SheetFailed(const QString &File)
{
    const QString why = LastSpreadsheetError();
    return Fail(kMacroErrLaunch, why.isEmpty() ? File : why);
}

// A blank in front so that an option at the very start is found.
QString Framed(const QString &P)
{
    return P.startsWith(u' ') ? P : u' ' + P;
}

} // namespace

// Reads one cell, from a spreadsheet or a table file depending on the suffix. Row and column are
// required; the sheet falls back to 1.
bool HandleExtractCellMacro(const QString &P)
{
    const TMacroOptions o =
        ScanMacroOptions(P, {u"-row"_qs, u"-col"_qs, u"-file"_qs, u"-sheet"_qs});
    const QString file = FileOption(o, u"-file"_qs);
    const int row = WholeNumber(o.Value(u"-row"_qs), -1);
    const QString colText = o.Value(u"-col"_qs).trimmed();
    int col = WholeNumber(colText, -2);
    // -2 marks a column that is not a number. Its first character is then taken as a letter: "c"
    // gives 67 - 65 + 1 = 3. A typed "-2" also lands here, but "-" gives 45 - 65 + 1 = -19 and is
    // refused below.
    if (col == -2)
        col = colText.isEmpty() ? -1 : (colText[0].toUpper().unicode() - 'A' + 1);
    const int sheet = WholeNumber(o.Value(u"-sheet"_qs), 1);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Fail(kMacroErrFileNotFound, file);
    if (row < 0 || col < 0)
        return Fail(kMacroErrInvalidValue);
    if (!IsSpreadsheet(file)) {
        if (!LoadTableFile(file, true))
            return Fail(kMacroErrLaunch, LastTableFileError());
        // The macro counts from 1 and the table reader from 0, so row 2, column 3 is read as (1,
        // 2). The spreadsheet reader below takes the numbers unchanged.
        MacroResult = GetTableFileCell(row - 1, col - 1);
        return true;
    }
    if (!OpenExcelSheet(file, sheet))
        return SheetFailed(file);
    MacroResult = GetExcelCellText(row, col);
    return true;
}

namespace
{

// Both search macros run through here; WantColumn tells FindExcelCell which of the two numbers to
// give. A missing file is reported as an invalid value with the file name as detail.
bool FindInSheet(const QString &P, bool WantColumn)
{
    const TMacroOptions o = ScanMacroOptions(P, {u"-search"_qs, u"-file"_qs, u"-sheet"_qs});
    const QString file = FileOption(o, u"-file"_qs);
    const int sheet = WholeNumber(o.Value(u"-sheet"_qs), 1);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Fail(kMacroErrInvalidValue, file);
    if (!OpenExcelSheet(file, sheet))
        return SheetFailed(file);
    MacroResult = QString::number(FindExcelCell(o.Value(u"-search"_qs).trimmed(), WantColumn));
    return true;
}

// Reads part of one column or one row. Without -col and -row it starts at column 1, row 1.
bool SheetLine(const QString &P, bool Column)
{
    const TMacroOptions o =
        ScanMacroOptions(Framed(P), {u" -col "_qs, u" -row "_qs, u" -end "_qs, u" -file "_qs,
                                     u" -sheet "_qs, u" -separator "_qs});
    const QString file = FileOption(o, u" -file "_qs);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Fail(kMacroErrInvalidValue, file);
    const int sheet = WholeNumber(o.Value(u" -sheet "_qs), 1);
    if (!OpenExcelSheet(file, sheet))
        return SheetFailed(file);
    const QString sep = o.Value(u" -separator "_qs);
    const int col = ColumnIndexFromText(o.Value(u" -col "_qs), 1);
    const int row = WholeNumber(o.Value(u" -row "_qs), 1);
    // The end is read as a whole number in both cases, so a missing one, or a column letter, is
    // handed on as -1.
    if (Column)
        MacroResult = GetExcelColumnText(col, row, WholeNumber(o.Value(u" -end "_qs), -1), sep);
    else
        MacroResult = GetExcelRowText(col, row, WholeNumber(o.Value(u" -end "_qs), -1), sep);
    return true;
}

// Joins the cells of a rectangle, both ends included. Without -endcol and -endrow it is the single
// start cell; column 2, row 3 and end row 5 give three rows of one cell. The range is checked
// before the file is opened.
bool Block(const QString &P, bool Sheet)
{
    MacroResult.clear();
    // The blank behind each name matters: without it " -col" would also match the front of "
    // -colseparator", and " -row" that of " -rowseparator".
    const TMacroOptions o = ScanMacroOptions(
        Framed(P), {u" -col "_qs, u" -row "_qs, u" -endcol "_qs, u" -endrow "_qs, u" -file "_qs,
                    u" -sheet "_qs, u" -colseparator "_qs, u" -rowseparator "_qs});
    const int col = ColumnIndexFromText(o.Value(u" -col "_qs), -1);
    const int row = WholeNumber(o.Value(u" -row "_qs), -1);
    if (col < 0 || row < 0)
        return Fail(kMacroErrInvalidValue);
    const int endCol = ColumnIndexFromText(o.Value(u" -endcol "_qs), col);
    const int endRow = WholeNumber(o.Value(u" -endrow "_qs), row);
    // An end before the start is refused, not swapped.
    if (endCol < col || endRow < row)
        return Fail(kMacroErrInvalidValue);
    const QString file = FileOption(o, u" -file "_qs);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Fail(kMacroErrInvalidValue, file);
    if (Sheet) {
        if (!OpenExcelSheet(file, WholeNumber(o.Value(u" -sheet "_qs), 1)))
            return SheetFailed(file);
    } else if (!LoadTableFile(file, true)) {
        return Fail(kMacroErrLaunch, LastTableFileError());
    }
    const QString colSep = o.Value(u" -colseparator "_qs), rowSep = o.Value(u" -rowseparator "_qs);
    QString result;
    for (int r = row; r <= endRow; ++r) {
        if (!result.isEmpty())
            result += rowSep;
        // Start column, row and end column all drop by one for the table reader, which counts from
        // 0.
        result += Sheet ? GetExcelRowText(col, r, endCol, colSep)
                        : GetTableFileRowText(col - 1, r - 1, endCol - 1, colSep);
    }
    MacroResult = result;
    return true;
}

} // namespace

bool HandleGetXlsColMacro(const QString &P)
{
    return FindInSheet(P, true);
}

bool HandleGetXlsRowMacro(const QString &P)
{
    return FindInSheet(P, false);
}

bool HandleExtractXlsColMacro(const QString &P)
{
    return SheetLine(P, true);
}

bool HandleExtractXlsRowMacro(const QString &P)
{
    return SheetLine(P, false);
}

bool HandleXlsMacro(const QString &P)
{
    return Block(P, true);
}

// Unlike the xls macro this does not look at -sheet, though the option is still recognised.
bool HandleCsvMacro(const QString &P)
{
    return Block(P, false);
}

} // namespace bvx
