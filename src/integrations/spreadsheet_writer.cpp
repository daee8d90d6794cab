/*
 * Collects cell texts and bold ranges in memory and writes them as an .xlsx file with
 * libxlsxwriter on saving. NewExcelSheet has to come first; without it cells are refused, bold
 * ranges ignored and saving fails. A successful save ends the sheet, while a failed one keeps its
 * contents for another try.
 */
#include "integrations/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace bvx
{

namespace
{

// Excel's sheet limits.
constexpr int kMaxRows = 1048576, kMaxCols = 16384;

struct TNewSheet {
    bool Open = false;
    // Keyed by row and column from 1. The map sorts by row, then column, which is also the order
    // of writing.
    QMap<QPair<int, int>, QString> Cells;
    QSet<QPair<int, int>> Bold;
    QList<QPair<QPair<int, int>, QPair<int, int>>> BoldRanges;
};

TNewSheet &NewSheet()
{
    static TNewSheet s;
    return s;
}

QString &WriteError()
{
    static QString e;
    return e;
}

bool IsBold(const TNewSheet &S, int Row, int Col)
{
    // Both corners belong to the range, and ranges may overlap.
    for (const auto &r : S.BoldRanges)
        if (Row >= r.first.first && Row <= r.second.first && Col >= r.first.second && Col <= r.second.second)
            return true;
    return false;
}

} // namespace

bool NewExcelSheet()
{
    NewSheet() = TNewSheet();
    NewSheet().Open = true;
    WriteError().clear();
    return true;
}

bool SetExcelCellText(int Row, int Col, const QString &Text)
{
    TNewSheet &s = NewSheet();
    if (!s.Open || Row < 1 || Col < 1 || Row > kMaxRows || Col > kMaxCols)
        return false;
    s.Cells[{Row, Col}] = Text;
    return true;
}

void SetExcelRangeBold(int Row1, int Col1, int Row2, int Col2)
{
    TNewSheet &s = NewSheet();
    // The corners may come in any order: (5,3) and (1,1) are stored as (1,1) to (5,3). Only cells
    // that were given a text are written, so a range alone creates none.
    if (s.Open)
        s.BoldRanges.append({{qMin(Row1, Row2), qMin(Col1, Col2)}, {qMax(Row1, Row2), qMax(Col1, Col2)}});
}

bool SaveExcelSheetAs(const QString &FileName)
{
    TNewSheet &s = NewSheet();
    WriteError().clear();
    if (!s.Open) {
        WriteError() = QStringLiteral("No new spreadsheet is open");
        return false;
    }
    const QFileInfo target(FileName);
    // A name of our own beside the target; the writer creates the file.
    QString temp;
    {
        // In the same folder, so the final rename stays on one file system.
        QTemporaryFile t(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        if (!t.open()) {
            WriteError() = QStringLiteral("%1: %2").arg(FileName, t.errorString());
            return false;
        }
        temp = t.fileName();
        // The file must outlive this object; from here on each failure path removes it itself.
        t.setAutoRemove(false);
    }
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook *book = workbook_new(tempName.constData());
    lxw_worksheet *sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    lxw_format *bold = book ? workbook_add_format(book) : nullptr;
    if (bold)
        format_set_bold(bold);
    bool ok = book && sheet;
    for (auto it = s.Cells.cbegin(); ok && it != s.Cells.cend(); ++it) {
        const QByteArray text = it.value().toUtf8();
        // The library counts rows and columns from 0.
        ok = worksheet_write_string(sheet, lxw_row_t(it.key().first - 1), lxw_col_t(it.key().second - 1),
                                    text.constData(), IsBold(s, it.key().first, it.key().second) ? bold : nullptr) ==
             LXW_NO_ERROR;
    }
    // Closing writes the file and frees the workbook with its sheet and format, so it is needed
    // after a failed cell too.
    const lxw_error closed = book ? workbook_close(book) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (!ok || closed != LXW_NO_ERROR) {
        WriteError() = QStringLiteral("%1: %2").arg(FileName, QString::fromUtf8(lxw_strerror(closed)));
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    if (QFile::exists(FileName) && !QFile::remove(FileName)) {
        WriteError() = QStringLiteral("%1 cannot be replaced").arg(FileName);
        QFile::remove(temp);
        return false;
    }
    if (!QFile::rename(temp, FileName)) {
        WriteError() = QStringLiteral("%1 cannot be written").arg(FileName);
        QFile::remove(temp);
        return false;
    }
    s = TNewSheet();
    return true;
}

QString LastSpreadsheetWriteError()
{
    return WriteError();
}

} // namespace bvx
