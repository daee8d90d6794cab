// Delimited text tables (CSV and the like) as the table macros, data-fed
// folders and imports read them: the separator found or given, the header,
// every cell and row text, column names and letters.
#include "fuzz_target.h"

#include "foundation/table_reader.h"

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QString text = fuzz::Utf8(Data, Size);
    for (const bool detect : {true, false}) {
        ClearTableFileCache();
        SetTableFileFormat(QStringLiteral(";"), QStringLiteral("\r\n"), u'"');
        if (!LoadTableText(text, detect))
            continue;
        LoadTableHeader();
        const TTableReaderState &t = TableReader();
        const int rows = TableRowCount();
        // The rows the imports name when they refuse a table: an unclosed
        // quote starts in a row read or in the one the split stopped at; the
        // wider row is the one after the last row kept.
        if (t.UnclosedQuote != (t.UnclosedQuoteRow >= 0) || t.UnclosedQuoteRow > rows ||
            t.WrongFormat != (t.WrongFormatRow >= 0) || (t.WrongFormat && t.WrongFormatRow != rows))
            std::abort();
        for (int r = -1; r <= rows && r < 64; ++r) {
            for (int c = -1; c <= t.ColCount && c < 64; ++c)
                (void)GetTableFileCell(r, c);
            (void)GetTableFileRowText(0, r, -1, QStringLiteral("|"));
            (void)GetTableFileRowText(1, r, 2, QStringLiteral(","));
        }
        for (const QString &h : t.Header.mid(0, 16))
            (void)TableColumnIndex(h);
    }
    (void)ColumnIndexFromText(text.left(32), -1);
    (void)DetectSeparator(text.split(u'\n').mid(0, 60));
    ClearTableFileCache();
    return 0;
}
