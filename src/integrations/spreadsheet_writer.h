#pragma once
// Writing one spreadsheet (.xlsx) at a time for the exports: a new sheet
// collects cell texts in memory and is written when saved.
#include <QString>

namespace bvx
{

// Starts a new workbook with one empty sheet (forgetting an unsaved one); true.
bool NewExcelSheet();
// Sets a cell (rows and columns from 1); false outside the sheet or
// without a new sheet.
bool SetExcelCellText(int Row, int Col, const QString &Text);
// The cells from the top-left Row1/Col1 to Row2/Col2 are written in bold.
void SetExcelRangeBold(int Row1, int Col1, int Row2, int Col2);
// Writes the sheet to FileName (through a temporary file beside it that
// replaces the target at the end) and ends the new sheet. False with
// LastSpreadsheetWriteError() when it cannot be written; the target then
// stays as it was.
bool SaveExcelSheetAs(const QString &FileName);
QString LastSpreadsheetWriteError();

} // namespace bvx
