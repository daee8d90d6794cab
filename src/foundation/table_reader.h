#pragma once
// The program's reader of delimited text tables (CSV and the like) and of the
// tables of word-processor documents. One table is kept in memory for the
// whole program: the table macros, data-fed folders and the imports share it.
// All of it runs on the main thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bvx
{

struct TTableCell {
    qsizetype At = 0;     // offset into the raw text; below 0: Extra[-At - 1]
    qsizetype Length = 0; // of the piece of the raw text
};

struct TTableReaderState {
    QString CachedSource; // the file loaded last, "[string]" for a text
    QString RawText;      // the whole text of the source, lines ended by CR LF
    QString ColSeparator = QStringLiteral(",");
    QChar Quote = u'"';
    QString RowSeparator = QStringLiteral("\r\n");
    // RowCount × ColCount cells, row by row (rows shorter than the first are
    // padded with empty cells). A cell is a piece of RawText, or when its
    // text differs from the raw text (doubled quotes, lines joined with
    // another row separator) an entry of Extra.
    std::vector<TTableCell> Cells;
    QStringList Extra;
    int RowCount = 0;
    int ColCount = 0;
    QStringList Header;
    bool WrongFormat = false;   // a row had more cells than the first row
    bool SnippetTokens = false; // a cell holds one of the snippet tokens
    // A quoted cell that no quote closes: it took the rest of the text. The
    // 0-based row it starts in.
    bool UnclosedQuote = false;
    int UnclosedQuoteRow = -1;
    // The 0-based row that had more cells than the first (WrongFormat).
    int WrongFormatRow = -1;
};

// The one reader of the program.
TTableReaderState &TableReader();

bool LoadTableFile(const QString &FileName, bool DetectSep);
// Why the last LoadTableFile failed, naming the file; empty after a success.
QString LastTableFileError();
bool LoadTableText(const QString &Text, bool DetectSep);
void SetTableFileFormat(const QString &ColumnSeparator, const QString &RowSeparator, QChar Quote);
void ClearTableFileCache();
void LoadTableHeader();
// The 0-based index of the first header equal to Name (case ignored), else
// Name as a 1-based column number minus 1, else -2.
int TableColumnIndex(const QString &Name);
int TableRowCount();
// 0-based; empty outside the table.
QString GetTableFileCell(int Row, int Col);
// The cells FromCol..ToCol (ToCol < 0: the last column) of Row joined by
// Separator; a cell outside the table empties what was built so far.
QString GetTableFileRowText(int FromCol, int Row, int ToCol, const QString &Separator);
// ";" or "," or "" (no separator: one cell per line) for the first 50 lines.
QString DetectSeparator(const QStringList &Lines);

// A column given as a number ("3") or as column letters ("C", "AA"): the
// 1-based column; Default when the text is neither.
int ColumnIndexFromText(const QString &Text, int Default);

// Installed by the document layer: the text lines of a .doc/.docx file, false
// with a reason when the document cannot be read. Unset: such files fail.
using TWordDocLinesReader =
    std::function<bool(const QString &FileName, QStringList &Lines, QString &Error)>;
TWordDocLinesReader &WordDocLinesReader();

} // namespace bvx
