#pragma once
// Reading cells of spreadsheet files (.xlsx and .xls) for the table macros
// and the imports: one sheet is open at a time, kept in memory until it is
// closed or another one is opened. Rows and columns count from 1.

#include <QString>

namespace bvx
{

// Opens sheet SheetIndex (1-based; below 1 the first) of FileName; the same
// file and sheet again reuses the open sheet. False when the file cannot be
// read; the reason is LastSpreadsheetError() and nothing stays open.
bool OpenExcelSheet(const QString &FileName, int SheetIndex);
// Forgets the open sheet; true.
bool CloseExcel();
QString LastSpreadsheetError();

// The text of a cell; empty outside the used range or below 1.
QString GetExcelCellText(int Row, int Col);
// One column from FromRow to ToRow (0 or below: the last used row), the
// separator put before a cell once the text is not empty.
QString GetExcelColumnText(int Col, int FromRow, int ToRow, const QString &Separator);
// One row from FromCol to ToCol (0 or below: the last used column).
QString GetExcelRowText(int FromCol, int Row, int ToCol, const QString &Separator);
// The column (WantColumn) or row of the first cell, searched column by column
// after A1, whose whole value equals Text (case ignored); 0 when none.
int FindExcelCell(const QString &Text, bool WantColumn);
int GetExcelLastRow();
int GetExcelLastColumn();

// The cell of data row Row, counted below the header row (sheet row Row + 1).
QString GetExcelDataCellText(int Row, int Col);
// Takes the texts of the open sheet's first row as its column headers.
void LoadExcelHeaders();
// The position of the first header equal to NameOrLetters (case ignored);
// else the text read as a column number or letters (-1 when it is neither).
int GetExcelColumnIndex(const QString &NameOrLetters);

} // namespace bvx
