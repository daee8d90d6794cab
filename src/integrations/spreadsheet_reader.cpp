/*
 * Loads one sheet of an .xlsx or .xls file into memory as text and answers cell, range, search and
 * header requests from that copy. OpenExcelSheet picks a loader by file suffix; both loaders hand
 * their cells to PutCell, which also keeps the used range. The result replaces the shared sheet
 * behind Sheet() only when the load succeeded. The sheet and the error text are shared without a
 * lock, so calls must not overlap. After a newly loaded sheet LoadExcelHeaders has to run again
 * before columns can be found by name.
 */
#include "integrations/spreadsheet_reader.h"

#include "foundation/table_reader.h"
#include "integrations/zip_member.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>
#include <vector>

namespace bvx
{

namespace
{

struct TSheet {
    QString FileName;
    int Index = 0;
    // Rows are only as long as their last filled cell, so a reader must check the length of the
    // row itself, not just LastCol.
    std::vector<std::vector<QString>> Cells; // [row - 1][col - 1]
    int LastRow = 0, LastCol = 0;
    // The last search of FindExcelCell and its result, valid only while FindCached is set. It
    // lives in the sheet so that it goes away together with the cells it was made from.
    QString FindText;
    int FindRow = 0, FindCol = 0;
    bool FindCached = false;
    QStringList Headers;
    bool Open = false;
};

TSheet &Sheet()
{
    static TSheet s;
    return s;
}

QString &LastError()
{
    // Kept outside TSheet, so closing the sheet does not wipe the reason of the last failure.
    static QString e;
    return e;
}

void PutCell(TSheet &S, int Row, int Col, const QString &Text)
{
    // Empty texts are not stored and so do not widen the used range. In an empty sheet, "x" at row
    // 3, column 2 makes three rows, of which the first two stay empty, and sets LastRow to 3 and
    // LastCol to 2.
    if (Row < 1 || Col < 1 || Text.isEmpty())
        return;
    if (int(S.Cells.size()) < Row)
        S.Cells.resize(size_t(Row));
    auto &r = S.Cells[size_t(Row - 1)];
    if (int(r.size()) < Col)
        r.resize(size_t(Col));
    r[size_t(Col - 1)] = Text;
    S.LastRow = qMax(S.LastRow, Row);
    S.LastCol = qMax(S.LastCol, Col);
}

// A number as the spreadsheet shows it without a format: no trailing zeros.
QString NumberText(const QString &Raw)
{
    // The shortest digits that read back as the same double: "1.50" becomes "1.5" and
    // "0.10000000000000001" becomes "0.1". Text that is no number is returned unchanged.
    bool ok = false;
    const double d = Raw.toDouble(&ok);
    return ok ? QString::number(d, 'g', QLocale::FloatingPointShortest) : Raw;
}

// ---- .xlsx ---------------------------------------------------------------

struct TZip {
    QString FileName;
    bool Read(const char *Name, QByteArray &Out) const
    {
        // The reason is dropped: callers either go on without the part or report its absence in
        // their own words.
        QString ignored;
        return ReadZipMember(FileName, Name, Out, ignored);
    }
};

// Date formats among the built-in number formats.
bool BuiltInDateFormat(int Id)
{
    return (Id >= 14 && Id <= 22) || (Id >= 45 && Id <= 47) || (Id >= 27 && Id <= 36) || (Id >= 50 && Id <= 58);
}

// A format code that shows a date: day, month or year letters outside
// quoted text, escapes and bracketed parts (colours, conditions).
bool DateFormatCode(const QString &Code)
{
    // In "[Red]0.00" the d lies inside brackets and does not count, while "yyyy-mm-dd" is a date
    // at its first letter. A backslash, underscore or asterisk takes the character after it along,
    // so that one is never tested.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < Code.size(); ++i) {
        const QChar ch = Code[i];
        if (ch == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (ch == u'\\' || ch == u'_' || ch == u'*')
            ++i;
        else if (ch == u'[')
            ++bracket;
        else if (ch == u']')
            bracket = qMax(0, bracket - 1);
        else if (!bracket && (ch.toLower() == u'd' || ch.toLower() == u'y' || ch.toLower() == u'm'))
            return true;
    }
    return false;
}

// Which cell styles (by index) show their number as a date.
QList<bool> DateStyles(const QByteArray &Styles)
{
    QHash<int, bool> custom;
    QList<bool> result;
    QXmlStreamReader x(Styles);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        // An empty list lets the load go on; numbers are then shown as plain numbers.
        if (x.isDTD())
            return {};
        if (x.isStartElement()) {
            if (x.name() == u"numFmt")
                custom.insert(x.attributes().value(u"numFmtId"_qs).toInt(),
                              DateFormatCode(x.attributes().value(u"formatCode"_qs).toString()));
            else if (x.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && x.name() == u"xf") {
                // The position of an xf inside cellXfs is the style number that cells refer to, so
                // each one must add exactly one entry. xf elements also occur in other lists,
                // hence the inCellXfs flag. A format declared in the file takes precedence over
                // the built-in meaning of its id.
                const int id = x.attributes().value(u"numFmtId"_qs).toInt();
                result << (custom.contains(id) ? custom.value(id) : BuiltInDateFormat(id));
            }
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return result;
}

// A serial day number as the locale's short date.
QString DateText(const QString &Raw)
{
    bool ok = false;
    const double d = Raw.toDouble(&ok);
    if (!ok)
        return Raw;
    // Counted from this day, serial 61 is 1 March 1900, as in Excel. 45292.75 gives 1 January
    // 2024; the fraction, the time of day, is cut off.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(d)));
    return QLocale().toString(date, QLocale::ShortFormat);
}

// "BC12" to column 55, row 12; false for anything else.
bool CellRef(QStringView Ref, int &Row, int &Col)
{
    // Letters are digits in base 26 with A as 1: B gives 2, then C gives 2 * 26 + 3 = 55. Row and
    // Col are overwritten even when the result is false.
    qsizetype i = 0;
    Col = 0;
    while (i < Ref.size() && Ref[i].isLetter()) {
        Col = Col * 26 + (Ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    Row = Ref.mid(i).toInt(&ok);
    return ok && Col > 0 && i > 0;
}

// Rich text runs and plain text of a shared or inline string element.
QString ReadStringItem(QXmlStreamReader &X)
{
    QString text;
    const QStringView end = X.name();
    // Copied because the name is a view into the reader, which changes with the next token.
    const QString endName = end.toString();
    while (!X.atEnd()) {
        // The texts of all runs are joined, so runs "Ab" and "c" give "Abc". Phonetic guides are
        // skipped, as their own t elements would otherwise be added. The reader is left on the end
        // tag of the item.
        X.readNext();
        if (X.isStartElement() && X.name() == u"t")
            text += X.readElementText();
        else if (X.isStartElement() && (X.name() == u"rPh" || X.name() == u"phoneticPr"))
            X.skipCurrentElement();
        else if (X.isEndElement() && X.name() == endName)
            break;
    }
    return text;
}

bool LoadXlsx(const QString &FileName, int Index, TSheet &S, QString &Error)
{
    // The way to the cells goes from the sheet's place in the workbook to its relationship id and
    // from there to the part name. Shared strings and styles are read before the sheet because
    // cells refer to them by index. On failure S may be partly filled; the caller discards it.
    TZip zip{FileName};
    QByteArray book, rels, strings, sheet, styles;
    QString zipError;
    if (!ReadZipMember(FileName, "xl/workbook.xml", book, zipError)) {
        Error = QStringLiteral("The spreadsheet %1 is no readable workbook: %2").arg(FileName, zipError);
        return false;
    }
    // The sheets in workbook order and the parts they live in.
    QStringList sheetIds;
    {
        // Only an id with a namespace prefix, as in r:id, names the relationship.
        QXmlStreamReader x(book);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet")
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == u"id" && a.prefix().size())
                        sheetIds << a.value().toString();
        // The loop also ends at a parse error, so damage has to be asked for afterwards.
        if (x.hasError()) {
            Error =
                QStringLiteral("The spreadsheet %1 is damaged: %2").arg(FileName, x.errorString());
            return false;
        }
    }
    const int pick = Index < 1 ? 1 : Index;
    if (pick > sheetIds.size()) {
        Error = QStringLiteral("The spreadsheet %1 has no sheet %2").arg(FileName).arg(pick);
        return false;
    }
    QString target;
    if (zip.Read("xl/_rels/workbook.xml.rels", rels)) {
        QXmlStreamReader x(rels);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship" &&
                x.attributes().value(u"Id"_qs) == sheetIds[pick - 1])
                target = x.attributes().value(u"Target"_qs).toString();
    }
    // Without a matching relationship the usual part name is assumed: sheet 2 is looked for in
    // worksheets/sheet2.xml.
    if (target.isEmpty())
        target = QStringLiteral("worksheets/sheet%1.xml").arg(pick);
    // A leading slash counts from the root of the archive, other targets from xl/. Both
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" end as "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/'))
        target = target.mid(1);
    else
        target = u"xl/"_qs + target;
    if (target.contains(u".."_qs) || !zip.Read(target.toUtf8().constData(), sheet)) {
        Error = QStringLiteral("The spreadsheet %1 has no sheet %2").arg(FileName).arg(pick);
        return false;
    }
    // The part may be absent, for instance when no cell holds text. Each si adds one entry, even
    // an empty one, to keep the indexes right.
    QStringList shared;
    if (zip.Read("xl/sharedStrings.xml", strings)) {
        QXmlStreamReader x(strings);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                shared << ReadStringItem(x);
        if (x.hasError()) {
            Error =
                QStringLiteral("The spreadsheet %1 is damaged: %2").arg(FileName, x.errorString());
            return false;
        }
    }
    QList<bool> dateStyles;
    if (zip.Read("xl/styles.xml", styles))
        dateStyles = DateStyles(styles);
    QXmlStreamReader x(sheet);
    // The position of the last row and cell, from which elements without an r attribute count on.
    // After a cell D5, a cell without a reference is taken as E5.
    int row = 0, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isDTD()) {
            Error = QStringLiteral("The spreadsheet %1 holds a document type declaration").arg(FileName);
            return false;
        }
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(u"r"_qs).toInt(&ok);
            row = ok ? r : row + 1;
            col = 0;
        } else if (x.name() == u"c") {
            const QXmlStreamAttributes a = x.attributes();
            int r = row, c = col + 1;
            // The result can be ignored: a malformed reference leaves row or column at 0, and
            // PutCell drops such a cell.
            if (a.hasAttribute(u"r"_qs))
                CellRef(a.value(u"r"_qs), r, c);
            col = c;
            const QString type = a.value(u"t"_qs).toString();
            const int style = a.value(u"s"_qs).toInt();
            QString value;
            bool haveValue = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    value = x.readElementText();
                    haveValue = true;
                } else if (x.isStartElement() && x.name() == u"is") {
                    value = ReadStringItem(x);
                    haveValue = true;
                } else if (x.isStartElement()) {
                    // Passes over formulas and other children, so a formula cell shows its stored
                    // result from v.
                    x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            // A cell with formatting only. The column was already moved on above, so the next cell
            // is still placed correctly.
            if (!haveValue)
                continue;
            // The value is an index into the shared strings; one out of range gives an empty text.
            // Types not handled here, such as str or e, keep their text as read.
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                value = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
            } else if (type == u"b") {
                value = value == u"1" ? u"True"_qs : u"False"_qs;
            } else if (type.isEmpty() || type == u"n") {
                // A missing s attribute reads as 0 and so means the first style.
                value = style >= 0 && style < dateStyles.size() && dateStyles[style] ? DateText(value)
                                                                                     : NumberText(value);
            }
            PutCell(S, r, c, value);
        }
    }
    if (x.hasError()) {
        Error = QStringLiteral("The spreadsheet %1 is damaged: %2").arg(FileName, x.errorString());
        return false;
    }
    return true;
}

// ---- .xls ----------------------------------------------------------------

bool LoadXls(const QString &FileName, int Index, TSheet &S, QString &Error)
{
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(FileName).constData(), &h) != FREEXL_OK) {
        // The guard does not exist yet, so a handle left by a failed open is closed here.
        if (h)
            freexl_close(h);
        Error = QStringLiteral("The spreadsheet %1 is no readable workbook").arg(FileName);
        return false;
    }
    std::unique_ptr<const void, int (*)(const void *)> guard(h, freexl_close);
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    const unsigned int pick = Index < 1 ? 0 : unsigned(Index - 1);
    // Compared with the count before the cast, which would otherwise turn 65536 into 0 and pick
    // the first sheet.
    if (pick >= count ||
        freexl_select_active_worksheet(h, static_cast<unsigned short>(pick)) != FREEXL_OK) {
        Error = QStringLiteral("The spreadsheet %1 has no sheet %2").arg(FileName).arg(pick + 1);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        Error = QStringLiteral("The spreadsheet %1 is damaged").arg(FileName);
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            QString t;
            switch (v.type) {
            case FREEXL_CELL_INT:
                t = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                t = QString::number(v.value.double_value, 'g', QLocale::FloatingPointShortest);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // FreeXL delivers dates and times as ready text, so unlike in .xlsx files they do
                // not follow the locale.
                t = QString::fromUtf8(v.value.text_value);
                break;
            default:
                break;
            }
            PutCell(S, int(r) + 1, int(c) + 1, t);
        }
    return true;
}

} // namespace

bool OpenExcelSheet(const QString &FileName, int SheetIndex)
{
    TSheet &s = Sheet();
    const int index = SheetIndex < 1 ? 1 : SheetIndex;
    // The file itself is not looked at again here; to read a changed file, call CloseExcel first.
    if (s.Open && s.FileName.compare(FileName, Qt::CaseInsensitive) == 0 && s.Index == index)
        return true;
    CloseExcel();
    LastError().clear();
    if (!QFileInfo(FileName).isFile()) {
        LastError() = QStringLiteral("The spreadsheet %1 does not exist").arg(FileName);
        return false;
    }
    TSheet fresh;
    QString error;
    // Every suffix other than xls, whatever its case, is read as .xlsx.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    const bool ok = ext == u"xls" ? LoadXls(FileName, index, fresh, error)
                                  : LoadXlsx(FileName, index, fresh, error);
    if (!ok) {
        LastError() = error;
        return false;
    }
    fresh.FileName = FileName;
    fresh.Index = index;
    fresh.Open = true;
    // This also replaces the headers and the remembered search with empty ones.
    s = std::move(fresh);
    return true;
}

bool CloseExcel()
{
    Sheet() = TSheet();
    return true;
}

QString LastSpreadsheetError()
{
    return LastError();
}

QString GetExcelCellText(int Row, int Col)
{
    const TSheet &s = Sheet();
    if (Row < 1 || Col < 1 || Row > int(s.Cells.size()))
        return QString();
    const auto &r = s.Cells[size_t(Row - 1)];
    return Col <= int(r.size()) ? r[size_t(Col - 1)] : QString();
}

QString GetExcelColumnText(int Col, int FromRow, int ToRow, const QString &Separator)
{
    // Empty cells before the first text leave no separator, later ones do: the cells "", "x", "",
    // "y" with ";" give "x;;y".
    QString text;
    if (Col < 1)
        return text;
    if (ToRow <= 0)
        ToRow = Sheet().LastRow;
    for (int r = qMax(1, FromRow); r <= ToRow; ++r) {
        if (!text.isEmpty())
            text += Separator;
        text += GetExcelCellText(r, Col);
    }
    return text;
}

QString GetExcelRowText(int FromCol, int Row, int ToCol, const QString &Separator)
{
    // A ToCol beyond the filled cells still adds separators: "a" in column 1, read up to column 3
    // with ";", gives "a;;".
    QString text;
    if (Row < 1)
        return text;
    if (ToCol <= 0)
        ToCol = Sheet().LastCol;
    for (int c = qMax(1, FromCol); c <= ToCol; ++c) {
        if (!text.isEmpty())
            text += Separator;
        text += GetExcelCellText(Row, c);
    }
    return text;
}

int FindExcelCell(const QString &Text, bool WantColumn)
{
    TSheet &s = Sheet();
    // Asking for the row and then the column of the same text searches once; a miss is remembered
    // too.
    if (!s.FindCached || s.FindText != Text) {
        s.FindRow = s.FindCol = 0;
        // An empty text counts as found at 0, so it does not match the first blank cell.
        bool found = Text.isEmpty();
        // Column by column, starting after A1; A1 is looked at last.
        for (int c = 1; c <= s.LastCol && !found; ++c)
            for (int r = c == 1 ? 2 : 1; r <= s.LastRow && !found; ++r)
                if (GetExcelCellText(r, c).compare(Text, Qt::CaseInsensitive) == 0) {
                    s.FindRow = r;
                    s.FindCol = c;
                    found = true;
                }
        // With the text in both A1 and C5 the result is therefore C5.
        if (!found && GetExcelCellText(1, 1).compare(Text, Qt::CaseInsensitive) == 0) {
            s.FindRow = 1;
            s.FindCol = 1;
        }
        s.FindText = Text;
        s.FindCached = true;
    }
    return WantColumn ? s.FindCol : s.FindRow;
}

int GetExcelLastRow()
{
    return Sheet().LastRow;
}

int GetExcelLastColumn()
{
    return Sheet().LastCol;
}

QString GetExcelDataCellText(int Row, int Col)
{
    // Row 0 would be the header row itself and is refused here.
    return Row < 1 ? QString() : GetExcelCellText(Row + 1, Col);
}

void LoadExcelHeaders()
{
    TSheet &s = Sheet();
    s.Headers.clear();
    // Blank headers are stored as well, because the place in the list gives the column.
    for (int c = 1; c <= s.LastCol; ++c)
        s.Headers << GetExcelCellText(1, c);
}

int GetExcelColumnIndex(const QString &NameOrLetters)
{
    // Headers win over letters: a header "B" in column 4 gives 4, not 2.
    const QStringList &headers = Sheet().Headers;
    for (int i = 0; i < headers.size(); ++i)
        if (!headers[i].isEmpty() && headers[i].compare(NameOrLetters, Qt::CaseInsensitive) == 0)
            return i + 1;
    return ColumnIndexFromText(NameOrLetters, -1);
}

} // namespace bvx
