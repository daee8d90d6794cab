/*
 * Turns delimited text, or the lines that a registered reader takes from a Word document, into one
 * table shared by the whole program. A load clears the state behind TableReader, stores the raw
 * text and the separators, and runs Parse, which records each cell as a position in that text or
 * as an entry of Extra. The cell and row functions read through those records, so RawText must not
 * change without a new Parse. SetTableFileFormat parses the loaded text again with other
 * separators. LoadTableHeader has to run after a load before TableColumnIndex can find columns by
 * name.
 */
#include "foundation/table_reader.h"

#include "foundation/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace bvx
{

namespace
{

// Stands in CachedSource for a table made from text, so that the next LoadTableFile does not take
// it for its own file's table.
const QString kStringSource = QStringLiteral("[string]");

const QStringList &SnippetTokenList()
{
    // HasSnippetToken first looks for "%" or "{" alone, so a token added here must contain one of
    // them to be found.
    static const QStringList t{u"%key:"_qs,      u"%snippet:"_qs,  u"{#insert "_qs,
                               u"%fill:"_qs,     u"%filltext:"_qs, u"%fillpopup:"_qs,
                               u"%fillarea:"_qs, u"%fillpart:"_qs, u"%clipboard"_qs};
    return t;
}

// Doubled quote characters become single ones.
QString Undouble(QStringView Cell, QChar Q)
{
    if (!Cell.contains(Q))
        return Cell.toString();
    QString out;
    out.reserve(Cell.size());
    for (qsizetype i = 0; i < Cell.size(); ++i) {
        // Copies one quote and steps over its twin, so three in a row become two.
        out += Cell[i];
        if (Cell[i] == Q && i + 1 < Cell.size() && Cell[i + 1] == Q)
            ++i;
    }
    return out;
}

bool HasSnippetToken(QStringView Cell)
{
    // Every token starts with "%" or "{".
    if (!Cell.contains(u'%') && !Cell.contains(u'{'))
        return false;
    for (const QString &t : SnippetTokenList())
        if (Cell.contains(t, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == u'\r' || c == u'\n') {
            lines << Text.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // A line end at the end of the text adds no further line: "a\n\n" gives "a" and one empty
    // line.
    if (start < n)
        lines << Text.mid(start);
    return lines;
}

// The text with every line ended by CR LF (lone CR and LF count as line ends).
QString LinesWithCrLf(QString Text)
{
    const qsizetype n = Text.size();
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
        const QChar c = Text[i];
        if (c == u'\n')
            plain = false;
        else if (c == u'\r') {
            if (i + 1 < n && Text[i + 1] == u'\n')
                ++i;
            else
                plain = false;
        }
    }
    if (!plain) {
        QString out;
        out.reserve(n + n / 16 + 2);
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = Text[i];
            if (c == u'\r' || c == u'\n') {
                out += u"\r\n"_qs;
                if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
                    ++i;
            } else {
                out += c;
            }
        }
        Text = std::move(out);
    }
    if (!Text.isEmpty() && !Text.endsWith(u"\r\n"_qs))
        Text += u"\r\n"_qs;
    return Text;
}

// The first Count lines of a text whose lines end in CR LF.
QStringList FirstLines(const QString &Raw, qsizetype Count)
{
    QStringList lines;
    qsizetype from = 0;
    while (lines.size() < Count && from < Raw.size()) {
        const qsizetype e = Raw.indexOf(u"\r\n"_qs, from);
        if (e < 0) {
            lines << Raw.mid(from);
            break;
        }
        lines << Raw.mid(from, e - from);
        from = e + 2;
    }
    return lines;
}

// The whole file as text: UTF-8 (a byte-order mark first), else Windows-1252.
bool ReadTableText(const QString &FileName, QString &Text)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        Text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto dec = QStringDecoder::decoderForHtml(bytes);
        Text = dec.isValid() ? QString(dec.decode(bytes)) : AnsiToString(bytes);
        // A byte-order mark left in the text would become part of the first cell.
        if (Text.startsWith(QChar(0xFEFF)))
            Text.remove(0, 1);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        Text = utf8.decode(bytes);
        // A byte such as E9, "é" in Windows-1252, is not valid UTF-8 on its own; a single error of
        // this kind makes the whole file be read as Windows-1252.
        if (utf8.hasError())
            Text = AnsiToString(bytes);
    }
    return true;
}

// Parses the raw text with the current separators and quote. The lines are
// views into the raw text; only a quoted cell that runs over a line end
// joins lines into a text of their own.
void Parse(TTableReaderState &T)
{
    // With no text loaded there is nothing to parse, so setting a format before a load just stores
    // it for a LoadTableFile without detection.
    if (T.RawText.isEmpty())
        return;
    T.WrongFormat = false;
    T.SnippetTokens = false;
    T.UnclosedQuote = false;
    T.UnclosedQuoteRow = -1;
    T.WrongFormatRow = -1;
    T.RowCount = 0;
    T.ColCount = 0;
    std::vector<TTableCell>().swap(T.Cells);
    T.Extra.clear();
    const QChar Q = T.Quote;
    const QString &sep = T.ColSeparator;
    const qsizetype sepLen = qMax<qsizetype>(1, sep.size());
    // A one-character separator is searched for as a character.
    const bool sepChar = sep.size() == 1;
    const QChar sepC = sepChar ? sep[0] : QChar();
    auto findSep = [&](QStringView Line, qsizetype From) {
        return sepChar ? Line.indexOf(sepC, From) : Line.indexOf(sep, From);
    };
    const QStringView raw(T.RawText);
    const QString &rowSep = T.RowSeparator;
    const bool crLfRows = rowSep == u"\r\n"_qs;
    const qsizetype rawLen = raw.size();
    qsizetype pos = 0; // where the next line starts; beyond the end: none left
    auto takeLine = [&]() {
        const qsizetype e = rowSep.isEmpty() ? -1 : raw.indexOf(rowSep, pos);
        const qsizetype end = e < 0 ? rawLen : e;
        const QStringView piece = raw.sliced(pos, end - pos);
        // After the last line pos becomes rawLen + 1, which ends the loop; pos equal to rawLen, as
        // after a final row separator, still yields one empty line. Callers test pos first, as
        // sliced needs a start within the text.
        pos = e < 0 ? rawLen + 1 : e + rowSep.size();
        return piece;
    };
    std::vector<TTableCell> row;
    while (pos <= rawLen) {
        qsizetype base = pos; // where the line starts in the raw text; -1 when it is joined
        QStringView line = takeLine();
        if (line.isEmpty())
            continue;
        QString joined; // holds the line once a quoted cell joined lines
        // The first line that is not empty fixes the column count for the whole table.
        const bool first = T.Cells.empty() && T.ColCount == 0;
        row.clear();
        int i = 0;
        bool stop = false;
        // The cell Line[From, From + Len): a piece of the raw text when it
        // holds no quote character, else its text with doubled quotes undone.
        auto addCell = [&](qsizetype From, qsizetype Len) {
            // A row with more cells than the first one ends the parse, and that row itself is not
            // stored.
            if (!first && i >= T.ColCount) {
                T.WrongFormat = true; // "Wrong CSV Format": the rows so far stay
                T.WrongFormatRow = T.RowCount;
                stop = true;
                return;
            }
            const QStringView cell = line.sliced(From, Len);
            if (!T.SnippetTokens && HasSnippetToken(cell))
                T.SnippetTokens = true;
            if (base >= 0 && !cell.contains(Q)) {
                row.push_back({base + From, Len});
            } else {
                T.Extra << Undouble(cell, Q);
                // Cells in Extra are numbered downwards from -1, so that 0 stays a position in the
                // raw text: entry 0 is stored as -1, and GetTableFileCell gets back to it by -At -
                // 1.
                row.push_back({-qsizetype(T.Extra.size()), 0});
            }
            ++i;
        };
        qsizetype p = 0;
        qsizetype quoteAt = -2; // the next quote at or after p; -2 unknown
        auto nextQuote = [&](qsizetype From) {
            // Keeping the last quote found saves a search through the rest of the line for every
            // cell; a new search is made only once From has passed it. -1 means that no further
            // quote follows.
            if (quoteAt == -2 || (quoteAt >= 0 && quoteAt < From))
                quoteAt = line.indexOf(Q, From);
            return quoteAt;
        };
        while (p < line.size() && !stop) {
            if (sep.isEmpty()) {
                addCell(p, line.size() - p);
                break;
            }
            const qsizetype s = findSep(line, p);
            const qsizetype q = nextQuote(p);
            // A quote before the next separator makes the cell quoted, and only the text between
            // the quotes counts: with ";" as separator, x"a;b"y;c gives the cells a;b and c.
            if (q >= 0 && (s < 0 || q < s)) {
                // A quoted cell: a doubled quote inside it is one literal quote.
                qsizetype close = -1;
                for (qsizetype k = q + 1; k < line.size(); ++k) {
                    if (line[k] != Q)
                        continue;
                    if (k + 1 < line.size() && line[k + 1] == Q) {
                        ++k;
                        continue;
                    }
                    close = k;
                    break;
                }
                if (close >= 0) {
                    addCell(q + 1, close - q - 1);
                    const qsizetype s2 = findSep(line, close + 1);
                    if (s2 < 0)
                        break;
                    p = s2 + sepLen;
                    continue;
                }
                if (pos <= rawLen) {
                    // The quoted cell goes on in the next line, after a CR LF.
                    const QStringView next = takeLine();
                    if (base >= 0 && crLfRows) {
                        // Joined by CR LF, the two lines are the raw text itself.
                        line = raw.sliced(base, (next.data() - raw.data()) + next.size() - base);
                    } else {
                        QString longer;
                        longer.reserve(line.size() + 2 + next.size());
                        longer += line;
                        longer += u"\r\n"_qs;
                        longer += next;
                        joined = std::move(longer);
                        line = joined;
                        // The line is no longer a piece of RawText, so its cells have to be copied
                        // to Extra.
                        base = -1;
                    }
                    // The line has grown while p has not moved: the same cell is looked at again,
                    // with the quotes searched anew in the longer line.
                    quoteAt = -2;
                    continue;
                }
                // No lines are left, so everything from the start of this cell to the end of the
                // text has been joined into it, and it keeps its opening quote.
                T.UnclosedQuote = true;
                T.UnclosedQuoteRow = T.RowCount;
                addCell(p, line.size() - p);
                break;
            }
            if (s < 0 || (q >= 0 && q <= s)) {
                addCell(p, line.size() - p);
                break;
            }
            addCell(p, s - p);
            p = s + sepLen;
        }
        if (stop)
            break;
        if (first) {
            T.ColCount = int(row.size());
            // Room for about one row a line, so the cells take no more than that.
            T.Cells.reserve(size_t(raw.count(u'\n') + 1) * size_t(T.ColCount));
        }
        // Shorter rows are filled with cells of length 0, since GetTableFileCell relies on
        // ColCount cells for every row.
        row.resize(size_t(T.ColCount), TTableCell{0, 0});
        T.Cells.insert(T.Cells.end(), row.begin(), row.end());
        ++T.RowCount;
    }
}

} // namespace

TTableReaderState &TableReader()
{
    static TTableReaderState t;
    return t;
}

TWordDocLinesReader &WordDocLinesReader()
{
    static TWordDocLinesReader r;
    return r;
}

QString DetectSeparator(const QStringList &Lines)
{
    const qsizetype n = qMin<qsizetype>(50, Lines.size());
    qsizetype S = 0, C = 0;
    for (qsizetype i = 0; i < n; ++i) {
        S += Lines[i].count(u';');
        C += Lines[i].count(u',');
    }
    // Semicolons win outright at about two a line, otherwise with one a line and more of them than
    // commas. Ten lines with 12 semicolons and 20 commas: 12 is below 18, and 20 is not below 12,
    // so the commas win, being at least one a line. Fewer commas than lines give an empty text.
    if (S >= 2 * n - 2 || (S >= n && C < S))
        return QStringLiteral(";");
    if (C < n)
        return QString();
    return QStringLiteral(",");
}

void ClearTableFileCache()
{
    // The separators and the quote are kept, as LoadTableFile without detection parses with them.
    auto &T = TableReader();
    T.CachedSource.clear();
    T.RawText.clear();
    std::vector<TTableCell>().swap(T.Cells); // its memory goes too
    T.Extra.clear();
    T.RowCount = 0;
    T.ColCount = 0;
    T.Header.clear();
    T.WrongFormat = T.UnclosedQuote = T.SnippetTokens = false;
    T.UnclosedQuoteRow = T.WrongFormatRow = -1;
}

static QString &TableFileError()
{
    static QString error;
    return error;
}

QString LastTableFileError()
{
    return TableFileError();
}

bool LoadTableFile(const QString &FileName, bool DetectSep)
{
    auto &T = TableReader();
    TableFileError().clear();
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
        TableFileError() = QStringLiteral("The file %1 was not found").arg(FileName);
        return false;
    }
    // The same name again keeps the parsed table, even when the file has changed or DetectSep
    // differs; ClearTableFileCache forces a new reading.
    if (FileName.compare(T.CachedSource, Qt::CaseInsensitive) == 0)
        return true;
    // Cleared before reading, so a file that cannot be read leaves an empty table, while one that
    // is not found leaves the earlier table in place.
    ClearTableFileCache();
    QStringList lines;
    QString text;
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == u"doc" || ext == u"docx") {
        QString error;
        const auto &reader = WordDocLinesReader();
        // A document that cannot be read is not kept: a later load tries again
        // instead of giving an empty table.
        if (!reader || !reader(FileName, lines, error)) {
            TableFileError() = error.isEmpty()
                                   ? QStringLiteral("The document %1 cannot be read as a table").arg(FileName)
                                   : error;
            return false;
        }
        for (const QString &l : lines) {
            text += l;
            text += u"\r\n"_qs;
        }
    } else if (!ReadTableText(FileName, text)) {
        TableFileError() = QStringLiteral("The file %1 could not be read").arg(FileName);
        return false;
    }
    T.CachedSource = FileName;
    QString raw = LinesWithCrLf(std::move(text));
    if (DetectSep) {
        // With nothing detected the separator is empty and each line becomes one cell;
        // LoadTableText keeps the earlier separator in that case.
        T.ColSeparator = DetectSeparator(FirstLines(raw, 50));
        T.RowSeparator = QStringLiteral("\r\n");
    }
    T.RawText = std::move(raw);
    Parse(T);
    return true;
}

bool LoadTableText(const QString &Text, bool DetectSep)
{
    auto &T = TableReader();
    ClearTableFileCache();
    T.CachedSource = kStringSource;
    // The line ends are not changed here, unlike in LoadTableFile. Text with other ones can be
    // parsed again by giving SetTableFileFormat its row separator.
    T.RawText = Text;
    if (DetectSep) {
        const QString s = DetectSeparator(SplitLines(Text));
        if (!s.isEmpty())
            T.ColSeparator = s;
    } else {
        T.ColSeparator.clear();
    }
    T.RowSeparator = QStringLiteral("\r\n");
    Parse(T);
    return true;
}

void SetTableFileFormat(const QString &ColumnSeparator, const QString &RowSeparator, QChar Quote)
{
    auto &T = TableReader();
    T.ColSeparator = ColumnSeparator;
    T.RowSeparator = RowSeparator;
    T.Quote = Quote;
    // Header is not refreshed by this, so LoadTableHeader has to be called again when the columns
    // change.
    Parse(T);
}

void LoadTableHeader()
{
    auto &T = TableReader();
    T.Header.clear();
    // Row 0 stays a normal row, and TableRowCount still counts it.
    for (int c = 0; c < T.ColCount; ++c)
        T.Header << GetTableFileCell(0, c);
}

int TableColumnIndex(const QString &Name)
{
    const auto &T = TableReader();
    for (qsizetype i = 0; i < T.Header.size(); ++i)
        if (T.Header[i].compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    // Header names go first; otherwise the text is taken as a column number from 1, so "3" gives
    // 2. -2 marks text that is neither.
    bool ok = false;
    const int n = Name.trimmed().toInt(&ok);
    return ok ? n - 1 : -2;
}

int TableRowCount()
{
    return TableReader().RowCount;
}

QString GetTableFileCell(int Row, int Col)
{
    const auto &T = TableReader();
    if (Row < 0 || Row >= T.RowCount || Col < 0 || Col >= T.ColCount)
        return QString();
    // Cells lie row by row: with 4 columns, row 2 and column 1 are at 2 * 4 + 1 = 9.
    const TTableCell &c = T.Cells[size_t(Row) * size_t(T.ColCount) + size_t(Col)];
    if (c.At < 0)
        return T.Extra[-c.At - 1];
    return T.RawText.mid(c.At, c.Length);
}

QString GetTableFileRowText(int FromCol, int Row, int ToCol, const QString &Separator)
{
    const auto &T = TableReader();
    if (ToCol < 0)
        ToCol = T.ColCount - 1;
    QString text;
    for (int c = FromCol; c <= ToCol; ++c) {
        if (Row < 0 || Row >= T.RowCount || c < 0 || c >= T.ColCount) {
            text.clear();
            continue;
        }
        // Empty cells at the start bring no separator: an empty cell, "b" and "c" joined by ";"
        // give "b;c".
        if (!text.isEmpty())
            text += Separator;
        text += GetTableFileCell(Row, c);
    }
    return text;
}

int ColumnIndexFromText(const QString &Text, int Default)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return Default;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n;
    int col = 0;
    for (const QChar c : t) {
        const QChar u = c.toUpper();
        if (u < u'A' || u > u'Z')
            return Default;
        // Letters count as in a spreadsheet, from 1: "AB" is 1 * 26 + 2 = 28.
        col = col * 26 + (u.unicode() - 'A' + 1);
        // Stops long words before col can overflow: a value of at most 1048576 still fits an int
        // after one more step.
        if (col > 1 << 20)
            return Default;
    }
    return col;
}

} // namespace bvx
