#include "foundation/table_reader.h"

#include "foundation/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace bvx
{

namespace
{

const QString kStringSource = QStringLiteral("[string]");

const QStringList &SnippetTokenList()
{
    static const QStringList t{u"%key:"_qs,      u"%snippet:"_qs,  u"{#insert "_qs,
                               u"%fill:"_qs,     u"%filltext:"_qs, u"%fillpopup:"_qs,
                               u"%fillarea:"_qs, u"%fillpart:"_qs, u"%clipboard"_qs};
    return t;
}

// Doubled quote characters become single ones.
QString Undouble(QString Cell, QChar Q)
{
    const QString twice(2, Q);
    if (Cell.contains(twice))
        Cell.replace(twice, QString(Q));
    return Cell;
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
    if (start < n)
        lines << Text.mid(start);
    return lines;
}

// The whole file as text: UTF-8 (a byte-order mark first), else Windows-1252.
bool ReadTableLines(const QString &FileName, QStringList &Lines)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto dec = QStringDecoder::decoderForHtml(bytes);
        text = dec.isValid() ? QString(dec.decode(bytes)) : AnsiToString(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = AnsiToString(bytes);
    }
    Lines = SplitLines(text);
    return true;
}

// Parses the raw text with the current separators and quote.
void Parse(TTableReaderState &T)
{
    if (T.RawText.isEmpty())
        return;
    T.WrongFormat = false;
    T.SnippetTokens = false;
    T.RowCount = 0;
    T.ColCount = 0;
    T.Rows.clear();
    const QChar Q = T.Quote;
    const QString &sep = T.ColSeparator;
    const qsizetype sepLen = qMax<qsizetype>(1, sep.size());
    QStringList lines = T.RowSeparator.isEmpty()
                            ? QStringList{T.RawText}
                            : T.RawText.split(T.RowSeparator, Qt::KeepEmptyParts);
    const qsizetype lineCount = lines.size();
    for (qsizetype li = 0; li < lineCount; ++li) {
        QString line = lines[li];
        if (line.isEmpty())
            continue;
        QStringList row;
        const bool first = T.Rows.empty();
        if (!first)
            row.reserve(T.ColCount);
        int i = 0;
        bool stop = false;
        auto addCell = [&](QString Cell, bool AlreadyUndoubled) {
            if (!first && i >= T.ColCount) {
                T.WrongFormat = true; // "Wrong CSV Format": the rows so far stay
                stop = true;
                return;
            }
            if (!AlreadyUndoubled)
                Cell = Undouble(std::move(Cell), Q);
            if (!T.SnippetTokens)
                for (const QString &t : SnippetTokenList())
                    if (Cell.contains(t, Qt::CaseInsensitive)) {
                        T.SnippetTokens = true;
                        break;
                    }
            row << std::move(Cell);
            ++i;
        };
        qsizetype p = 0;
        while (p < line.size() && !stop) {
            if (sep.isEmpty()) {
                addCell(line.mid(p), false);
                break;
            }
            const qsizetype s = line.indexOf(sep, p);
            const qsizetype q = line.indexOf(Q, p);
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
                    addCell(Undouble(line.mid(q + 1, close - q - 1), Q), true);
                    const qsizetype s2 = line.indexOf(sep, close + 1);
                    if (s2 < 0)
                        break;
                    p = s2 + sepLen;
                    continue;
                }
                if (li + 1 < lineCount) {
                    // The quoted cell goes on in the next line.
                    line += u"\r\n"_qs + lines[++li];
                    continue;
                }
                addCell(line.mid(p), false);
                break;
            }
            if (s < 0 || (q >= 0 && q <= s)) {
                addCell(line.mid(p), false);
                break;
            }
            addCell(line.mid(p, s - p), false);
            p = s + sepLen;
        }
        if (stop)
            break;
        if (first) {
            T.ColCount = int(row.size());
        } else {
            while (row.size() < T.ColCount)
                row << QString();
        }
        T.Rows.push_back(std::move(row));
    }
    T.RowCount = int(T.Rows.size());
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
    if (S >= 2 * n - 2 || (S >= n && C < S))
        return QStringLiteral(";");
    if (C < n)
        return QString();
    return QStringLiteral(",");
}

void ClearTableFileCache()
{
    auto &T = TableReader();
    T.CachedSource.clear();
    T.RawText.clear();
    T.Rows.clear();
    T.RowCount = 0;
    T.ColCount = 0;
    T.Header.clear();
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
    if (FileName.compare(T.CachedSource, Qt::CaseInsensitive) == 0)
        return true;
    ClearTableFileCache();
    QStringList lines;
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
    } else if (!ReadTableLines(FileName, lines)) {
        TableFileError() = QStringLiteral("The file %1 could not be read").arg(FileName);
        return false;
    }
    T.CachedSource = FileName;
    if (DetectSep) {
        T.ColSeparator = DetectSeparator(lines);
        T.RowSeparator = QStringLiteral("\r\n");
    }
    QString raw;
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    raw.reserve(size);
    for (const QString &l : lines) {
        raw += l;
        raw += u"\r\n"_qs;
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
    Parse(T);
}

void LoadTableHeader()
{
    auto &T = TableReader();
    T.Header.clear();
    for (int c = 0; c < T.ColCount; ++c)
        T.Header << GetTableFileCell(0, c);
}

int TableColumnIndex(const QString &Name)
{
    const auto &T = TableReader();
    for (qsizetype i = 0; i < T.Header.size(); ++i)
        if (T.Header[i].compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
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
    const QStringList &r = T.Rows[size_t(Row)];
    return Col < r.size() ? r[Col] : QString();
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
        col = col * 26 + (u.unicode() - 'A' + 1);
        if (col > 1 << 20)
            return Default;
    }
    return col;
}

} // namespace bvx
