// RTF reader: a group-state tokenizer that feeds a QTextCursor.

#include "platform/richtext/rtf_io.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QStringDecoder>
#include <QTextList>
#include <QtEndian>

#include <cctype>
#include <string_view>
#include <vector>

namespace bvx
{

namespace
{

// The outermost group uses the state pushed before the loop in Run, so the stack size equals the
// group depth: group 512 still opens, the brace of group 513 fails the load.
constexpr int kMaxDepth = 512;
constexpr int kMaxUc = 8;

// FNV-1a over the letters of a control word.
constexpr quint64 RtfWordHash(std::string_view w)
{
    // The 64-bit FNV offset basis. The product below wraps modulo 2^64, which is part of the hash,
    // and the cast to uchar keeps a signed char from being sign-extended.
    quint64 h = 14695981039346656037ull;
    for (const char c : w)
        h = (h ^ uchar(c)) * 1099511628211ull;
    return h;
}

// A control word the reader knows, with its hash, made when the program is built.
struct RtfKeyword {
    // Must stay declared before Hash: members are initialised in this order and the constructor
    // computes Hash from Text.
    std::string_view Text;
    quint64 Hash;
    // Not explicit, so that is("par") in Word turns a literal into a keyword by itself. N counts
    // the terminating zero, hence N - 1.
    template <size_t N>
    consteval RtfKeyword(const char (&s)[N]) : Text(s, N - 1), Hash(RtfWordHash(Text))
    {
    }
};

// Where the characters of a group go. A nested group copies its parent's state and with it the
// destination, so the inner groups of a font or list table stay in that table until a word
// switches them, for instance to Skip.
enum class Dest {
    Normal, Skip, FontTable, ColorTable, Pict, FieldInst, BvxTag, BvxCaption, BvxClass, BvxProps,
    ListTable, ListOverrideTable
};

// Name and Charset arrive by separate words and in either order; whichever comes first creates the
// entry under the current font number.
struct FontDef {
    QString Name;
    int Charset = 0;
};

// What the words before one \cellx say about a cell. MergeFirst opens a horizontal span that the
// Merged cells to its right join; VMergeFirst does the same down a column. Shading is an index
// into the colour table, -1 for none.
struct CellDef {
    int Right = 0;
    bool MergeFirst = false, Merged = false, VMergeFirst = false, VMerged = false;
    int Shading = -1;
};

// The defaults, decimal numbers from 1, also serve a level that no list definition describes.
struct ListLevel {
    int Nfc = 0;
    int Start = 1;
};

// The part of the reader's state that follows the braces: copied at '{' and dropped at '}', so a
// change made inside a group ends with it. Paragraph and table properties are members of Reader
// instead and outlive the group that set them.
struct State {
    Dest D = Dest::Normal;
    QTextCharFormat Fmt;
    // -1 means no font was chosen; the family then stays the one in Fmt.
    int Font = -1;
    int Uc = 1;
    bool Hidden = false;
    QString Tag;
    QString Href, Title;
};

// Gathered while a \pict group is open and used up by EndPicture. The goal sizes are in twips, the
// scales in percent. Hex keeps the raw characters, Bin the bytes of \bin, which win when there are
// any.
struct PictState {
    QString Type;
    int W = 0, H = 0, WGoal = 0, HGoal = 0, ScaleX = 100, ScaleY = 100;
    QByteArray Hex, Bin;
};

// Turns the number of \fcharset into a converter name. Charsets 0 and 1 follow \ansicpg, so 0 with
// \ansicpg1250 gives windows-1250; an unknown number gives windows-1252.
QString CodecForCharset(int Charset, int AnsiCpg)
{
    switch (Charset) {
    case 0: case 1: return QStringLiteral("windows-%1").arg(AnsiCpg > 0 ? AnsiCpg : 1252);
    case 2: return QString(); // symbol fonts: bytes stand for themselves
    case 77: return QStringLiteral("macintosh");
    case 128: return QStringLiteral("Shift_JIS");
    case 129: return QStringLiteral("windows-949");
    case 134: return QStringLiteral("GBK");
    case 136: return QStringLiteral("Big5");
    case 161: return QStringLiteral("windows-1253");
    case 162: return QStringLiteral("windows-1254");
    case 163: return QStringLiteral("windows-1258");
    case 177: return QStringLiteral("windows-1255");
    case 178: return QStringLiteral("windows-1256");
    case 186: return QStringLiteral("windows-1257");
    case 204: return QStringLiteral("windows-1251");
    case 222: return QStringLiteral("windows-874");
    case 238: return QStringLiteral("windows-1250");
    default: return QStringLiteral("windows-1252");
    }
}

// Bytes 0x80–0x9F of Windows-1252 where the platform has no converter.
QString Decode1252(const QByteArray &b)
{
    static const char16_t high[32] = {
        0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
        0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
    QString s;
    s.reserve(b.size());
    for (char c : b) {
        const uchar u = uchar(c);
        // Outside 0x80 to 0x9F a Windows-1252 byte equals its Unicode code point, so only that
        // range goes through the table.
        s += (u >= 0x80 && u < 0xA0) ? QChar(high[u - 0x80]) : QChar(u);
    }
    return s;
}

// Yields text for whatever bytes it gets. An empty name maps the bytes one to one; a missing
// converter, or a single sequence it can't decode, sends the whole run to Windows-1252.
QString DecodeBytes(const QByteArray &b, const QString &codec)
{
    if (codec.isEmpty())
        return QString::fromLatin1(b);
    QStringDecoder dec(codec.toLatin1().constData());
    if (dec.isValid()) {
        QString s = dec(b);
        if (!dec.hasError())
            return s;
    }
    return Decode1252(b);
}

// Run walks the input once and sends braces, control words and text to their handlers. Text passes
// two buffers: code-page bytes wait in fBytes, decoded characters in fText, and Flush inserts
// fText in the format of the top state. A word that changes the character format therefore calls
// FlushBytes and then Flush first, or text already read would take the new format. Paragraph and
// table words mostly just record their setting; EnsureParagraph and EndCell act on it once content
// arrives.
class Reader
{
public:
    // Keeps references to the document and the input, which must outlive the reader, but moves a
    // cursor of its own; Run hands the position back at the end.
    Reader(RichDocument &doc, const QByteArray &in) : fDoc(doc), fIn(in), fCur(doc.Caret()) {}

    TRtfReadResult Run()
    {
        TRtfReadResult r;
        if (!IsRTF(fIn)) {
            r.Error = QStringLiteral("The data is not RTF");
            return r;
        }
        // This base state serves the outermost group, whose brace pushes nothing. It is never
        // popped, so St() has an element even after the last brace.
        fStack.push_back(State());
        fStack.back().Fmt = fDoc.TextStyle(0);
        qsizetype i = 0;
        const qsizetype n = fIn.size();
        bool started = false;
        while (i < n && fError.isEmpty()) {
            const char c = fIn[i];
            if (c == '{') {
                FlushBytes();
                if (started && int(fStack.size()) >= kMaxDepth) {
                    fError = QStringLiteral("RTF groups nested deeper than %1").arg(kMaxDepth);
                    break;
                }
                if (!started) {
                    started = true;
                } else {
                    // Pending text is written before the push, so the inner group starts with
                    // empty buffers and a full copy of the outer formatting, tag and link.
                    Flush();
                    fStack.push_back(fStack.back());
                    fStack.back().Tag = fStack[fStack.size() - 2].Tag;
                }
                ++i;
                fNewGroup = true;
                continue;
            }
            if (c == '}') {
                // The order matters: the bytes need the font of the closing group, the text its
                // format, and EndGroup both this state and its parent, so the pop comes last.
                FlushBytes();
                Flush();
                EndGroup();
                ++i;
                // The brace of the outermost group ends the read and what follows it is ignored.
                // Input that stops before that brace is accepted too; the calls after the loop
                // write what is still pending.
                if (fStack.size() <= 1) {
                    if (fDone)
                        break;
                    fDone = true;
                    break;
                }
                fStack.pop_back();
                fNewGroup = false;
                continue;
            }
            if (c == '\\') {
                i = ControlAt(i + 1);
                fNewGroup = false;
                continue;
            }
            fNewGroup = false;
            // Line ends in the input are layout of the file, not text. They are dropped before the
            // fallback count below, so they don't use it up.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (fSkipChars > 0) {
                --fSkipChars;
                ++i;
                continue;
            }
            // Taken as it comes, blanks included; EndPicture picks out the hex digits.
            if (St().D == Dest::Pict) {
                fPict.Hex.append(c);
                ++i;
                continue;
            }
            FlushBytesIfNeeded();
            TextChar(QChar(uchar(c)), true);
            ++i;
        }
        FlushBytes();
        Flush();
        // Merges are applied only in CloseTable, so a document that ends with a table still open
        // needs this call.
        CloseTable();
        // The last paragraph mark ends the last paragraph; it opens no new one.
        if (fEndsWithPar && fCur.block().length() == 1 && fCur.block().previous().isValid() &&
            fCur.atBlockStart())
            fCur.deletePreviousChar();
        // Done for a failed load as well: text inserted before the error stays in the document,
        // and the caret stands behind it.
        fDoc.Caret() = fCur;
        if (!fError.isEmpty()) {
            r.Error = fError;
            return r;
        }
        r.Ok = true;
        r.Warnings = fWarnings;
        return r;
    }

private:
    State &St() { return fStack.back(); }

    // A font missing from the table counts as charset 0 and so follows \ansicpg.
    QString CodecOfCurrentFont() const
    {
        const int f = fStack.back().Font;
        const auto it = fFonts.constFind(f);
        const int cs = it == fFonts.constEnd() ? 0 : it->Charset;
        return CodecForCharset(cs, fAnsiCpg);
    }

    void FlushBytesIfNeeded() { FlushBytes(); }
    // Decodes the waiting bytes as one run, because a double-byte character arrives as two
    // escapes: with charset 128, \'82\'a0 is the single character U+3042 and would be lost if its
    // halves were decoded apart. It has to run before the font changes, since the font selects the
    // converter.
    void FlushBytes()
    {
        if (fBytes.isEmpty())
            return;
        const QByteArray b = std::exchange(fBytes, {});
        const QString s = DecodeBytes(b, CodecOfCurrentFont());
        // Passed as not raw, so that decoded characters from 0x80 up go on to the text and not
        // back into fBytes.
        for (QChar ch : s)
            TextChar(ch, false);
    }

    // One character of text for the current destination; Raw: a literal byte of the input.
    void TextChar(QChar ch, bool Raw)
    {
        State &s = St();
        switch (s.D) {
        case Dest::Normal:
            if (Raw && ch.unicode() >= 0x80) {
                fBytes.append(char(ch.unicode()));
                return;
            }
            // From the group of \bvxlb or \bvxctl inwards, text is the tag of the item. It
            // bypasses fText, so nothing of it reaches the document until EndGroup inserts the
            // item.
            if (fLabelDepth > 0 && int(fStack.size()) >= fLabelDepth)
                fLabelText += ch;
            else
                fText += ch;
            return;
        case Dest::FontTable:
            if (ch == u';') {
                // Remembered formats hold the resolved family name but are looked up by font
                // number, so a new name makes them stale.
                ForgetFormats();
                fFonts[fFontNo].Name = fFontName.trimmed();
                fFontName.clear();
            } else {
                fFontName += ch;
            }
            return;
        case Dest::ColorTable:
            if (ch == u';') {
                // An entry without components becomes an invalid colour, the automatic one. In
                // {\colortbl;\red255\green0\blue0;} the first semicolon stores that as entry 0 and
                // the second stores red as entry 1, so \cf1 is red.
                fColors.push_back(fColorSet ? QColor(fRed, fGreen, fBlue) : QColor());
                fRed = fGreen = fBlue = 0;
                fColorSet = false;
            }
            return;
        case Dest::FieldInst: fFieldInst += ch; return;
        case Dest::BvxTag: case Dest::BvxCaption: case Dest::BvxClass: case Dest::BvxProps:
            fDestText += ch;
            return;
        default: return;
        }
    }

    QTextCharFormat CurrentFormat()
    {
        State &s = St();
        // Runs in a row mostly share their state: the format worked out last
        // serves again while nothing it came from has changed.
        for (const FormatMemo &m : fFormatMemo)
            if (m.Valid && m.Font == s.Font && m.Hidden == s.Hidden && m.Tag == s.Tag &&
                m.Href == s.Href && m.Title == s.Title && m.In == s.Fmt)
                return m.Out;
        // The state holds a font number, link and hidden flag; they become format properties only
        // here. A number without a named font in the table leaves the family alone.
        QTextCharFormat f = s.Fmt;
        if (s.Font >= 0) {
            const auto it = fFonts.constFind(s.Font);
            if (it != fFonts.constEnd() && !it->Name.isEmpty())
                f.setFontFamilies({it->Name});
        }
        if (!s.Href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.Href);
            if (!s.Title.isEmpty())
                f.setToolTip(s.Title);
        }
        if (s.Hidden)
            f.setProperty(richprop::Hidden, true);
        // Looked up before the style number and the tag are set: two runs that differ only in
        // their tag ask for the same style.
        const int style = fDoc.FindOrAddTextStyle(f);
        f.setProperty(richprop::TextStyle, style);
        if (!s.Tag.isEmpty())
            f.setProperty(richprop::Tag, s.Tag);
        // The slots are filled in turn, so a new format overwrites the oldest one.
        fFormatMemo[fNextMemo] = {true, s.Fmt, s.Font, s.Hidden, s.Tag, s.Href, s.Title, f};
        fNextMemo = (fNextMemo + 1) % std::size(fFormatMemo);
        return f;
    }

    // Writes the gathered text of the current state at the caret.
    void Flush()
    {
        // An empty run must return before EnsureParagraph, which would open or close a table and
        // fix the paragraph format although no content has come.
        if (fText.isEmpty())
            return;
        EnsureParagraph();
        fCur.insertText(fText, CurrentFormat());
        fText.clear();
    }

    // Paragraph properties apply when the paragraph gets its first content.
    void EnsureParagraph()
    {
        // \intbl, \pard and \row merely set flags; this is where they take effect. After \row,
        // content with fInTable still set starts another row, while content after \pard without
        // \intbl closes the table and goes on below it.
        if (fInTable && !fTable)
            OpenTable();
        else if (fTable && fRowEnded && fInTable)
            NextRow();
        else if (fTable && !fInTable)
            CloseTable();
        // Content follows the last paragraph mark after all, so Run must not take that mark back.
        fEndsWithPar = false;
        if (fParaApplied)
            return;
        fParaApplied = true;
        QTextBlockFormat bf = fPara;
        if (fPageBreak) {
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            fPageBreak = false;
        }
        fCur.setBlockFormat(bf);
        if (fLs != 0 || fPnLevel >= 0)
            AddToList();
    }

    void AddToList()
    {
        const int ls = fLs != 0 ? fLs : -1;
        const int lvl = fLs != 0 ? fIlvl : 0;
        // Paragraphs with the same list number and level share one list, even with other text
        // between them. Example: \ls3\ilvl1 gives 3 * 256 + 1 = 769. Old-style numbering has no
        // list number and uses -1.
        const quint64 key = (quint64(quint32(ls)) << 8) | quint64(lvl & 0xFF);
        QTextList *l = fLists.value(key).data();
        if (l) {
            l->add(fCur.block());
            return;
        }
        ListLevel lev;
        if (fLs != 0) {
            // Without an override entry the \ls number itself is tried as the list id. An unknown
            // id gives no levels, and lev keeps its defaults.
            const int id = fOverrides.value(fLs, fLs);
            const std::vector<ListLevel> levels = fListDefs.value(id);
            if (lvl < int(levels.size()))
                lev = levels[size_t(lvl)];
        } else {
            lev.Nfc = fPnNfc;
            lev.Start = fPnStart;
        }
        QTextListFormat lf;
        switch (lev.Nfc) {
        case 1: lf.setStyle(QTextListFormat::ListUpperRoman); break;
        case 2: lf.setStyle(QTextListFormat::ListLowerRoman); break;
        case 3: lf.setStyle(QTextListFormat::ListUpperAlpha); break;
        case 4: lf.setStyle(QTextListFormat::ListLowerAlpha); break;
        case 23: lf.setStyle(QTextListFormat::ListDisc); break;
        default: lf.setStyle(QTextListFormat::ListDecimal); break;
        }
        // Level 0 gets indent 1 and each deeper level one step more.
        lf.setIndent(lvl + 1);
        if (lev.Start != 1)
            lf.setProperty(richprop::ListStart, lev.Start);
        // createList also makes the current paragraph the first item, so no separate add is
        // needed.
        fLists.insert(key, fCur.createList(lf));
    }

    void EndParagraph()
    {
        // An empty paragraph never passes through Flush; its format, list and table are settled
        // here.
        EnsureParagraph();
        QTextCharFormat f = CurrentFormat();
        // The paragraph mark mostly has the format the last one gave the new paragraph.
        if (fCur.blockCharFormat() != f)
            fCur.setBlockCharFormat(f);
        // The new block starts with a bare format. What fPara holds by then is applied when that
        // block gets content, so a \pard right after \par still counts for it.
        fCur.insertBlock(QTextBlockFormat(), f);
        fParaApplied = false;
        // Set outside tables only, as the empty block Run may remove has to be one of the body and
        // not the content of a cell.
        fEndsWithPar = !fTable;
    }

    // ------------------------------------------------------------- tables

    void OpenTable()
    {
        // A \cell without any \cellx before it still needs a table, hence at least one column. The
        // table starts with one row and grows by NextRow.
        const int cols = std::max(1, int(fRowDef.size()));
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setBorder(1);
        tf.setCellSpacing(0);
        fTable = fCur.insertTable(1, cols, tf);
        fRow = 0;
        fCell = 0;
        fRowEnded = false;
        fRowDefs.clear();
        StartRow();
    }

    void StartRow()
    {
        // Columns are only ever added. If the first row defines two cells and the second three,
        // one column is appended; shorter rows leave their last cells empty.
        if (int(fRowDef.size()) > fTable->columns())
            fTable->appendColumns(int(fRowDef.size()) - fTable->columns());
        // One entry per table row, pushed in row order: CloseTable uses the index as the row
        // number.
        fRowDefs.push_back(fRowDef);
        for (int c = 0; c < int(fRowDef.size()); ++c)
            if (fRowDef[size_t(c)].Shading >= 0) {
                QTextTableCell cell = fTable->cellAt(fRow, c);
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBackground(ColorAt(fRowDef[size_t(c)].Shading));
                cell.setFormat(cf);
            }
        fCur = fTable->cellAt(fRow, 0).firstCursorPosition();
        fParaApplied = false;
    }

    void NextRow()
    {
        // The row has to exist and fRow has to point at it before StartRow asks for its cells.
        fTable->appendRows(1);
        ++fRow;
        fCell = 0;
        fRowEnded = false;
        StartRow();
    }

    void EndCell()
    {
        // In an empty cell no text has opened the table or the new row, so \cell does it itself.
        if (!fTable)
            OpenTable();
        else if (fRowEnded)
            NextRow();
        EnsureParagraph();
        ++fCell;
        // A \cell beyond the last column leaves the caret in the last cell.
        if (fCell < fTable->columns())
            fCur = fTable->cellAt(fRow, fCell).firstCursorPosition();
        fParaApplied = false;
    }

    void CloseTable()
    {
        if (!fTable)
            return;
        // Merging waits until here because a vertical span depends on rows that come later, and
        // because filling cells by row and column relies on an unmerged grid.
        QTextTable *t = std::exchange(fTable, nullptr);
        // Merges: horizontal spans per row, vertical spans per column.
        std::vector<std::pair<QPoint, QSize>> merges;
        for (int r = 0; r < int(fRowDefs.size()) && r < t->rows(); ++r) {
            const auto &def = fRowDefs[size_t(r)];
            for (int c = 0; c < int(def.size()); ++c) {
                int w = 1, h = 1;
                // Counts the cells that continue the span. With \clmgf in column 1 and \clmrg in
                // columns 2 and 3, w becomes 3.
                if (def[size_t(c)].MergeFirst)
                    while (c + w < int(def.size()) && def[size_t(c + w)].Merged)
                        ++w;
                // Looks down the same column; a row with fewer cells ends the span.
                if (def[size_t(c)].VMergeFirst)
                    while (r + h < int(fRowDefs.size()) && c < int(fRowDefs[size_t(r + h)].size()) &&
                           fRowDefs[size_t(r + h)][size_t(c)].VMerged)
                        ++h;
                if (w > 1 || h > 1)
                    merges.push_back({QPoint(c, r), QSize(w, h)});
            }
        }
        // The point holds the column as x and the row as y, while mergeCells takes the row first.
        for (const auto &m : merges)
            t->mergeCells(m.first.y(), m.first.x(), m.second.height(), m.second.width());
        fCur = QTextCursor(fDoc.Document());
        // One past the table's last position is the block below it, where the body text goes on.
        // Its paragraph format is still to be applied.
        fCur.setPosition(t->lastPosition() + 1);
        fParaApplied = false;
    }

    // An index outside the table gives an invalid colour, just like an automatic entry.
    QColor ColorAt(int i) const
    {
        return i >= 0 && i < int(fColors.size()) ? fColors[size_t(i)] : QColor();
    }

    // ------------------------------------------------------------- groups

    void EndGroup()
    {
        // Runs while the closing group is still on the stack. What a destination gathered is
        // handed to the parent state or kept in a member for a later group.
        State &s = St();
        State *parent = fStack.size() > 1 ? &fStack[fStack.size() - 2] : nullptr;
        switch (s.D) {
        case Dest::BvxTag:
            // The tag is meant for the text after its group, so it goes to the enclosing state and
            // lasts until that one closes.
            if (parent)
                parent->Tag = fDestText;
            fDestText.clear();
            break;
        case Dest::BvxCaption:
            fLabelCaption = fDestText;
            fDestText.clear();
            break;
        case Dest::BvxClass:
            fCtlClass = fDestText;
            fDestText.clear();
            break;
        case Dest::BvxProps:
            fCtlProps = fDestText;
            fDestText.clear();
            break;
        case Dest::Pict:
            EndPicture();
            break;
        case Dest::FieldInst:
            FieldInstruction(parent);
            break;
        case Dest::FontTable:
            // The groups of single fonts inherit the FontTable destination, so this runs for them
            // too. It accepts a name that was not ended by a semicolon.
            ForgetFormats();
            if (!fFontName.trimmed().isEmpty())
                fFonts[fFontNo].Name = fFontName.trimmed();
            fFontName.clear();
            break;
        case Dest::ListTable:
            // Groups inside a list also close with this destination. With \list at depth 3 and its
            // levels at depth 4, only the brace at depth 3 stores the list, when its levels and
            // its id have been read.
            if (int(fStack.size()) == fListGroupDepth) {
                fListDefs.insert(fListId, fLevels);
                fListGroupDepth = 0;
            }
            break;
        default:
            break;
        }
        // The item goes in when its group closes, because its caption or class and properties and
        // its tag are complete only then.
        if (fLabelDepth > 0 && int(fStack.size()) == fLabelDepth) {
            EnsureParagraph();
            QTextCharFormat f = CurrentFormat();
            // The tag and the hidden flag of the surrounding text don't pass to the item, whose
            // tag is the text of its own group.
            f.clearProperty(richprop::Tag);
            f.clearProperty(richprop::Hidden);
            if (fLabelKind == 0) {
                f.setObjectType(kRichLabelObject);
                f.setProperty(richprop::ItemStyle, fLabelStyle);
                f.setProperty(richprop::Caption, fLabelCaption);
            } else {
                f.setObjectType(kRichControlObject);
                f.setProperty(richprop::ControlClass, fCtlClass);
                f.setProperty(richprop::ControlProps, fCtlProps);
            }
            f.setProperty(richprop::Tag, fLabelText);
            // A single object replacement character stands for the item; its format carries the
            // object type and the item's data.
            fCur.insertText(QString(QChar::ObjectReplacementCharacter), f);
            // Ends the gathering of item text and empties the parts, so that the next item can't
            // inherit a caption or class.
            fLabelDepth = 0;
            fLabelText.clear();
            fLabelCaption.clear();
            fCtlClass.clear();
            fCtlProps.clear();
        }
    }

    void FieldInstruction(State *parent)
    {
        const QString inst = fFieldInst.trimmed();
        fFieldInst.clear();
        // For other fields no address is kept, and their result is read as ordinary text.
        if (!parent || !inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return;
        // HYPERLINK "address" [\l "anchor"] [\o "title"]
        QString href, title;
        QStringList parts;
        QString cur;
        bool quoted = false;
        for (QChar ch : inst.mid(9)) {
            if (ch == u'"') {
                // A closing quote adds its part even when empty, so a switch with "" as argument
                // doesn't take the next part instead. Blanks inside quotes belong to the part.
                if (quoted) {
                    parts << cur;
                    cur.clear();
                }
                quoted = !quoted;
            } else if (quoted) {
                cur += ch;
            } else if (!ch.isSpace()) {
                cur += ch;
            } else if (!cur.isEmpty()) {
                parts << cur;
                cur.clear();
            }
        }
        if (!cur.isEmpty())
            parts << cur;
        // Example: HYPERLINK "a.htm" \l "top" \o "Go" splits into five parts and gives the address
        // a.htm#top and the title Go. Only the first plain part becomes the address; the doubled
        // backslash covers instructions that were escaped twice.
        for (int k = 0; k < parts.size(); ++k) {
            if ((parts[k] == u"\\o" || parts[k] == u"\\\\o") && k + 1 < parts.size())
                title = parts[++k];
            else if ((parts[k] == u"\\l" || parts[k] == u"\\\\l") && k + 1 < parts.size())
                href += u'#' + parts[++k];
            else if (!parts[k].startsWith(u'\\') && href.isEmpty())
                href = parts[k];
        }
        // The instruction and the result are separate groups, so the link waits here until
        // \fldrslt takes it.
        fFieldHref = href;
        fFieldTitle = title;
    }

    void EndPicture()
    {
        QByteArray data = fPict.Bin;
        if (data.isEmpty()) {
            QByteArray hex;
            // Line ends and blanks between the digits are dropped before decoding.
            for (char c : fPict.Hex)
                if (std::isxdigit(uchar(c)))
                    hex.append(c);
            data = QByteArray::fromHex(hex);
        }
        const PictState p = std::exchange(fPict, {});
        // No format word, or a format that isn't read: the picture is left out with a warning and
        // the load goes on.
        if (p.Type.isEmpty() || p.Type == u"invalid") {
            fWarnings |= rlwInvalidPicture;
            return;
        }
        // 1440 twips make an inch, so 15 make one pixel at 96 per inch. A goal of 3000 at 50
        // percent gives 3000 * 50 / 100 / 15 = 100. Without a goal the size is 0.
        int w = p.WGoal > 0 ? p.WGoal * p.ScaleX / 100 / 15 : 0;
        int h = p.HGoal > 0 ? p.HGoal * p.ScaleY / 100 / 15 : 0;
        QByteArray stored = data;
        if (p.Type == u"dib") {
            // A device-independent bitmap gets the file header a BMP reader needs.
            if (data.size() < 40) {
                fWarnings |= rlwInvalidPicture;
                return;
            }
            auto le = [&data](int at, int bytes) {
                quint32 v = 0;
                for (int k = bytes - 1; k >= 0; --k)
                    v = (v << 8) | uchar(data.at(at + k));
                return v;
            };
            // Fields of the bitmap info header: its own size at offset 0, bits per pixel at 14,
            // colours used at 32. The minimum of 40 bytes checked above keeps these reads inside
            // the data.
            const quint32 headerSize = le(0, 4);
            const quint32 bits = le(14, 2);
            const quint32 colors = le(32, 4);
            // A palette entry takes four bytes, and a colour count of 0 means the full palette of
            // the depth. With 4 bits that is 16 * 4 = 64 bytes; above 8 bits none is counted.
            const quint32 palette = bits <= 8 ? (colors ? qMin(colors, 256u) : (1u << bits)) * 4 : 0;
            QByteArray bmp("BM");
            QByteArray head(12, 0);
            qToLittleEndian<quint32>(quint32(14 + data.size()), head.data());
            // The file header is 14 bytes, "BM" and these 12: the file size comes first, the
            // offset of the pixels at 8. With a 40-byte header and a 64-byte palette that offset
            // is 14 + 40 + 64 = 118.
            qToLittleEndian<quint32>(14 + headerSize + palette, head.data() + 8);
            bmp += head;
            bmp += data;
            QImage img;
            if (!img.loadFromData(bmp, "BMP")) {
                fWarnings |= rlwInvalidPicture;
                return;
            }
            QByteArray png;
            // Stored as PNG: the program writes pictures in that form.
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            stored = png;
        }
        EnsureParagraph();
        if (!fText.isEmpty())
            Flush();
        // InsertPicture works at the document's caret, not at fCur, so the position is handed over
        // before the call and taken back after it.
        fDoc.Caret() = fCur;
        if (!fDoc.InsertPicture(stored, p.Type == u"dib" ? QStringLiteral("png") : p.Type, w, h))
            fWarnings |= rlwInvalidPicture;
        fCur = fDoc.Caret();
    }

    // ------------------------------------------------------------ control words

    qsizetype ControlAt(qsizetype i)
    {
        // Takes the index just after the backslash and returns that of the first byte not yet
        // used, where Run goes on.
        const qsizetype n = fIn.size();
        if (i >= n)
            return i;
        const char c = fIn[i];
        if (!std::isalpha(uchar(c))) {
            // Control symbols.
            switch (c) {
            case '\\': case '{': case '}':
                if (St().D == Dest::Pict)
                    return i + 1;
                if (SkipFallback())
                    return i + 1;
                FlushBytes();
                TextChar(QChar(uchar(c)), false);
                return i + 1;
            case '\'': {
                if (i + 2 >= n + 0 && i + 2 > n)
                    return n;
                bool ok = false;
                const int v = fIn.mid(i + 1, 2).toInt(&ok, 16);
                // The escape counts as one fallback character. In normal text the byte joins the
                // others in fBytes, so that both halves of a double-byte character are decoded
                // together.
                if (!SkipFallback() && ok) {
                    if (St().D == Dest::Normal)
                        fBytes.append(char(v));
                    else
                        TextChar(QChar(v), false);
                }
                return i + 3;
            }
            case '*':
                // Holds for the next control word only; if Word doesn't know that word, it skips
                // the group.
                fIgnorable = true;
                return i + 1;
            case '~': Symbol(QChar(0xA0)); return i + 1;
            case '_': Symbol(QChar(0x2011)); return i + 1;
            case '-': return i + 1;
            // A backslash before a line end means the same as \par.
            case '\r': case '\n': Word("par", false, 0); return i + 1;
            case '\t': Symbol(QChar(u'\t')); return i + 1;
            default: return i + 1;
            }
        }
        qsizetype j = i;
        while (j < n && std::isalpha(uchar(fIn[j])))
            ++j;
        // A view of the input: control words are compared, never copied.
        const std::string_view word(fIn.constData() + i, size_t(j - i));
        bool hasParam = false;
        int param = 0;
        if (j < n && (fIn[j] == '-' || std::isdigit(uchar(fIn[j])))) {
            const bool negative = fIn[j] == '-';
            qsizetype k = j + 1;
            // At most ten digits: the value stays within 64 bits before the bound.
            qint64 value = negative ? 0 : fIn[j] - '0';
            while (k < n && std::isdigit(uchar(fIn[k])) && k - j < 11)
                value = value * 10 + (fIn[k++] - '0');
            // Values beyond the range of int stop at the limit and don't wrap: 9999999999 becomes
            // 2147483647.
            param = int(qBound(qint64(-2147483647), negative ? -value : value, qint64(2147483647)));
            hasParam = true;
            j = k;
        }
        // One space after a control word belongs to the word; a second one is text.
        if (j < n && fIn[j] == ' ')
            ++j;
        // The raw bytes may contain braces and backslashes, so they are stepped over as a whole
        // whatever the destination is, skipped groups included. Only a picture keeps them.
        if (word == "bin") {
            FlushBytes();
            if (!hasParam || param < 0 || param > n - j) {
                fError = QStringLiteral("RTF \\bin data longer than the input");
                return n;
            }
            if (St().D == Dest::Pict)
                fPict.Bin = fIn.mid(j, param);
            return j + param;
        }
        Word(word, hasParam, param);
        return j;
    }

    // After \uN the next Uc characters are the fallback for other readers.
    bool SkipFallback()
    {
        if (fSkipChars > 0) {
            --fSkipChars;
            return true;
        }
        return false;
    }

    void Symbol(QChar ch)
    {
        if (SkipFallback())
            return;
        // Bytes read earlier have to be decoded first, or they would land behind this character.
        FlushBytes();
        TextChar(ch, false);
    }

    // Changes the top state only; the closing brace brings back the destination of the enclosing
    // group. Text read before the switch is written first.
    void Destination(Dest d)
    {
        FlushBytes();
        Flush();
        St().D = d;
    }

    // A word is compared by its hash first; only an equal hash compares the
    // bytes (the keywords' hashes are worked out when the program is built).
    void Word(std::string_view w, bool hasParam, int p)
    {
        const quint64 h = RtfWordHash(w);
        // Inlined: a word meets up to a hundred of these tests.
        const auto is = [ h, w ](const RtfKeyword &k) __attribute__((always_inline))
        {
            return h == k.Hash && w == k.Text;
        };
        // Taken and cleared before any return, so that \* affects this one word only.
        const bool ignorable = std::exchange(fIgnorable, false);
        State &s = St();
        // Words in a skipped group have no effect, though Run still matches its braces, which is
        // how the end of the group is found.
        if (s.D == Dest::Skip)
            return;
        // A toggle without a number switches on, as in \b, and \b0 switches off. p itself is 0
        // when no number was given.
        const int v = hasParam ? p : 1;
        // Words that change the state end the run written so far.
        auto charProp = [&] {
            FlushBytes();
            Flush();
        };
        // The table destinations handle their own words and return, so \f here picks the entry
        // being defined and doesn't change the font of the text.
        if (s.D == Dest::FontTable) {
            if (is("f")) { fFontNo = p; fFontName.clear(); }
            else if (is("fcharset")) fFonts[fFontNo].Charset = p;
            else if (ignorable || is("panose") || is("falt")) Destination(Dest::Skip);
            return;
        }
        if (s.D == Dest::ColorTable) {
            // fColorSet tells an explicit black, \red0\green0\blue0, from an entry without
            // components.
            if (is("red")) { fRed = qBound(0, p, 255); fColorSet = true; }
            else if (is("green")) { fGreen = qBound(0, p, 255); fColorSet = true; }
            else if (is("blue")) { fBlue = qBound(0, p, 255); fColorSet = true; }
            return;
        }
        if (s.D == Dest::ListTable) {
            if (is("list")) { fListGroupDepth = int(fStack.size()); fLevels.clear(); fListId = 0; }
            else if (is("listlevel")) fLevels.push_back(ListLevel());
            else if (is("levelnfc") && !fLevels.empty()) fLevels.back().Nfc = p;
            else if (is("levelstartat") && !fLevels.empty()) fLevels.back().Start = p;
            else if (is("listid") && fListGroupDepth > 0) fListId = p;
            else if (is("leveltext") || is("levelnumbers") || is("listname")) Destination(Dest::Skip);
            return;
        }
        if (s.D == Dest::ListOverrideTable) {
            // The pair is stored when \ls comes, so \listid has to precede it: \listid77 and then
            // \ls2 maps 2 to list 77.
            if (is("listid")) fOverrideListId = p;
            else if (is("ls")) fOverrides.insert(p, fOverrideListId);
            return;
        }
        if (s.D == Dest::Pict) {
            if (is("pngblip")) fPict.Type = QStringLiteral("png");
            else if (is("jpegblip")) fPict.Type = QStringLiteral("jpeg");
            else if (is("dibitmap")) fPict.Type = QStringLiteral("dib");
            else if (is("wmetafile") || is("emfblip") || is("macpict") || is("wbitmap") ||
                     is("pmmetafile"))
                fPict.Type = QStringLiteral("invalid");
            else if (is("picw")) fPict.W = p;
            else if (is("pich")) fPict.H = p;
            else if (is("picwgoal")) fPict.WGoal = p;
            else if (is("pichgoal")) fPict.HGoal = p;
            else if (is("picscalex")) fPict.ScaleX = p > 0 ? p : 100;
            else if (is("picscaley")) fPict.ScaleY = p > 0 ? p : 100;
            else if (ignorable || is("picprop") || is("blipuid")) Destination(Dest::Skip);
            return;
        }
        if (s.D == Dest::BvxTag || s.D == Dest::BvxCaption || s.D == Dest::BvxClass ||
            s.D == Dest::BvxProps) {
            // Within the item data a paragraph mark is a line break of the text.
            if (is("par"))
                fDestText += u'\n';
            else if (is("tab"))
                fDestText += u'\t';
            return;
        }
        if (s.D != Dest::Normal && s.D != Dest::FieldInst) {
            return;
        }
        // Destinations.
        if (is("fonttbl")) return Destination(Dest::FontTable);
        if (is("colortbl")) return Destination(Dest::ColorTable);
        if (is("listtable")) return Destination(Dest::ListTable);
        if (is("listoverridetable")) return Destination(Dest::ListOverrideTable);
        if (is("pict")) { fPict = PictState(); return Destination(Dest::Pict); }
        if (is("fldinst")) { fFieldInst.clear(); return Destination(Dest::FieldInst); }
        if (is("fldrslt")) {
            charProp();
            // Set on the state of the result group, so the link ends with its closing brace.
            // Clearing the members keeps the next field from inheriting the address.
            s.Href = fFieldHref;
            s.Title = fFieldTitle;
            fFieldHref.clear();
            fFieldTitle.clear();
            return;
        }
        // Wrappers whose content is read as usual. This stands before the test of ignorable, since
        // \shppict comes with \*; its picture is read, and the second copy under \nonshppict is
        // skipped, so the picture isn't inserted twice.
        if (is("field") || is("shppict") || is("shpinst") || is("shptxt"))
            return;
        if (is("bvxdoc")) return Destination(Dest::Skip);
        if (is("bvxtag")) { fDestText.clear(); return Destination(Dest::BvxTag); }
        if (is("bvxcaption")) { fDestText.clear(); return Destination(Dest::BvxCaption); }
        if (is("bvxclass")) { fDestText.clear(); return Destination(Dest::BvxClass); }
        if (is("bvxprops")) { fDestText.clear(); return Destination(Dest::BvxProps); }
        if (is("bvxlb") || is("bvxctl")) {
            charProp();
            // Marks the depth of the item's group: TextChar gathers text from here inwards, and
            // EndGroup recognises the closing brace by it.
            fLabelDepth = int(fStack.size());
            fLabelKind = is("bvxlb") ? 0 : 1;
            fLabelStyle = hasParam ? p : -220;
            fLabelText.clear();
            return;
        }
        // Has to be tested before ignorable as well: \pn is written with \*, and its group would
        // otherwise be skipped together with the numbering words.
        if (is("pn")) {
            // Old paragraph numbering: the level words follow in this group.
            fPnLevel = 0;
            return;
        }
        // Stands after the destinations handled above, so \* skips just the groups whose word was
        // not recognised by then.
        if (is("pntext") || is("nonshppict") || is("stylesheet") || is("info") ||
            is("header") || is("footer") || is("headerl") || is("headerr") || is("footerl") ||
            is("footerr") || is("footnote") || is("xmlnstbl") || is("themedata") ||
            is("colorschememapping") || is("latentstyles") || is("datastore") ||
            is("generator") || is("rsidtbl") || is("mmathPr") || is("listtext") ||
            is("object") || is("annotation") || is("bkmkstart") || is("bkmkend") ||
            is("pgdsctbl") || is("revtbl") || is("filetbl") || ignorable)
            return Destination(Dest::Skip);
        // Document and characters.
        if (is("ansicpg")) { fAnsiCpg = p; return; }
        if (is("uc")) {
            if (p < 0 || p > kMaxUc)
                fError = QStringLiteral("RTF \\uc%1 outside 0 to %2").arg(p).arg(kMaxUc);
            s.Uc = p;
            return;
        }
        if (is("u")) {
            if (SkipFallback())
                return;
            FlushBytes();
            const int code = p < 0 ? p + 65536 : p;
            TextChar(QChar(char16_t(code & 0xFFFF)), false);
            fSkipChars = s.Uc;
            return;
        }
        fSkipChars = 0;
        if (is("par")) {
            FlushBytes();
            Flush();
            // An item is one character in the text, so a paragraph mark inside its group must not
            // split the paragraph around it.
            if (fLabelDepth > 0)
                return;
            EndParagraph();
            return;
        }
        // U+2028 breaks the line within the same text block, where \par would start a new one.
        if (is("line")) return Symbol(QChar(0x2028));
        if (is("tab")) return Symbol(QChar(u'\t'));
        if (is("emdash")) return Symbol(QChar(0x2014));
        if (is("endash")) return Symbol(QChar(0x2013));
        if (is("bullet")) return Symbol(QChar(0x2022));
        if (is("lquote")) return Symbol(QChar(0x2018));
        if (is("rquote")) return Symbol(QChar(0x2019));
        if (is("ldblquote")) return Symbol(QChar(0x201C));
        if (is("rdblquote")) return Symbol(QChar(0x201D));
        if (is("page")) {
            FlushBytes();
            Flush();
            EndParagraph();
            // The break belongs to the paragraph that follows and waits until EnsureParagraph
            // formats it.
            fPageBreak = true;
            return;
        }
        // Only the number is kept; CurrentFormat looks up the family and FlushBytes the charset
        // when text is written.
        if (is("f")) { charProp(); s.Font = p; return; }
        // The size is in half points, so \fs24 sets 12 points. Zero and negative sizes are
        // ignored.
        if (is("fs")) { charProp(); if (p > 0) s.Fmt.setFontPointSize(p / 2.0); return; }
        if (is("b")) { charProp(); s.Fmt.setFontWeight(v ? QFont::Bold : QFont::Normal); return; }
        if (is("i")) { charProp(); s.Fmt.setFontItalic(v); return; }
        if (is("ul") || is("uld") || is("uldb") || is("ulw")) { charProp(); s.Fmt.setFontUnderline(v); return; }
        if (is("ulnone")) { charProp(); s.Fmt.setFontUnderline(false); return; }
        if (is("strike") || is("striked")) { charProp(); s.Fmt.setFontStrikeOut(v); return; }
        if (is("super")) { charProp(); s.Fmt.setVerticalAlignment(v ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal); return; }
        if (is("sub")) { charProp(); s.Fmt.setVerticalAlignment(v ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal); return; }
        if (is("nosupersub")) { charProp(); s.Fmt.setVerticalAlignment(QTextCharFormat::AlignNormal); return; }
        if (is("v")) { charProp(); s.Hidden = v; return; }
        if (is("cf")) {
            charProp();
            const QColor c = ColorAt(p);
            // \cf0, an automatic entry and an index outside the table all return to the default
            // text colour.
            if (p > 0 && c.isValid()) s.Fmt.setForeground(c); else s.Fmt.clearForeground();
            return;
        }
        if (is("cb") || is("highlight") || is("chcbpat")) {
            charProp();
            const QColor c = ColorAt(p);
            if (p > 0 && c.isValid()) s.Fmt.setBackground(c); else s.Fmt.clearBackground();
            return;
        }
        if (is("plain")) {
            charProp();
            // Resets the character formatting but leaves the tag and the link, which don't belong
            // to it.
            s.Fmt = fDoc.TextStyle(0);
            s.Font = -1;
            s.Hidden = false;
            return;
        }
        // Paragraphs.
        if (is("pard")) {
            FlushBytes();
            Flush();
            fPara = QTextBlockFormat();
            // Leaves the table only provisionally: it stays open until content arrives, and an
            // \intbl before that continues it.
            fInTable = false;
            fLs = 0;
            fIlvl = 0;
            fPnLevel = -1;
            return;
        }
        if (is("ql")) { fPara.setAlignment(Qt::AlignLeft); return; }
        if (is("qr")) { fPara.setAlignment(Qt::AlignRight); return; }
        if (is("qc")) { fPara.setAlignment(Qt::AlignHCenter); return; }
        if (is("qj")) { fPara.setAlignment(Qt::AlignJustify); return; }
        // Twips to pixels at 96 per inch, as in the lines below: \li720, half an inch, gives 48.
        if (is("li")) { fPara.setLeftMargin(p / 15.0); return; }
        if (is("ri")) { fPara.setRightMargin(p / 15.0); return; }
        if (is("fi")) { fPara.setTextIndent(p / 15.0); return; }
        if (is("sb")) { fPara.setTopMargin(p / 15.0); return; }
        if (is("sa")) { fPara.setBottomMargin(p / 15.0); return; }
        if (is("cbpat")) { const QColor c = ColorAt(p); if (c.isValid()) fPara.setBackground(c); return; }
        if (is("intbl")) { fInTable = true; return; }
        if (is("ls")) { fLs = p; return; }
        // Kept within 0 to 8, so AddToList can use it as an index into the levels without a test
        // for negative values.
        if (is("ilvl")) { fIlvl = qBound(0, p, 8); return; }
        if (is("pnlvlblt")) { fPnLevel = 0; fPnNfc = 23; return; }
        if (is("pnlvlbody") || is("pndec")) { fPnLevel = 0; fPnNfc = 0; return; }
        if (is("pnucrm")) { fPnNfc = 1; return; }
        if (is("pnlcrm")) { fPnNfc = 2; return; }
        if (is("pnucltr")) { fPnNfc = 3; return; }
        if (is("pnlcltr")) { fPnNfc = 4; return; }
        if (is("pnstart")) { fPnStart = p; return; }
        // Tables.
        if (is("trowd")) { fRowDef.clear(); fPendingCell = CellDef(); return; }
        if (is("clmgf")) { fPendingCell.MergeFirst = true; return; }
        if (is("clmrg")) { fPendingCell.Merged = true; return; }
        if (is("clvmgf")) { fPendingCell.VMergeFirst = true; return; }
        if (is("clvmrg")) { fPendingCell.VMerged = true; return; }
        if (is("clcbpat")) { fPendingCell.Shading = p; return; }
        if (is("cellx")) {
            // \cellx completes a cell: the flags and shading read since the previous one go with
            // it, and a fresh definition follows so they don't carry over. After 63 cells further
            // ones are ignored, which bounds the number of columns.
            fPendingCell.Right = p;
            if (fRowDef.size() < 63)
                fRowDef.push_back(fPendingCell);
            fPendingCell = CellDef();
            return;
        }
        if (is("cell")) {
            FlushBytes();
            Flush();
            // Needed even without \intbl: otherwise EnsureParagraph, called from EndCell, would
            // close the table that EndCell is filling.
            fInTable = true;
            EndCell();
            return;
        }
        if (is("row")) {
            FlushBytes();
            Flush();
            if (fTable)
                fRowEnded = true;
            return;
        }
    }

    RichDocument &fDoc;
    const QByteArray &fIn;
    QTextCursor fCur;
    std::vector<State> fStack;
    QString fError;
    bool fDone = false;
    bool fNewGroup = false;
    bool fIgnorable = false;
    int fSkipChars = 0;
    int fAnsiCpg = 1252;
    quint32 fWarnings = 0;
    // Text in one format, that of the top state, not yet inserted.
    QString fText;
    QByteArray fBytes;
    // Fonts and colours.
    QHash<int, FontDef> fFonts;
    int fFontNo = 0;
    QString fFontName;
    std::vector<QColor> fColors;
    int fRed = 0, fGreen = 0, fBlue = 0;
    bool fColorSet = false;
    // Paragraph state.
    QTextBlockFormat fPara;
    bool fParaApplied = false;
    bool fPageBreak = false;
    bool fEndsWithPar = false;
    int fLs = 0, fIlvl = 0;
    int fPnLevel = -1, fPnNfc = 0, fPnStart = 1;
    // The document deletes a list whose last paragraph leaves it (a later
    // paragraph of the same list then starts a new one).
    QHash<quint64, QPointer<QTextList>> fLists;
    QHash<int, std::vector<ListLevel>> fListDefs;
    QHash<int, int> fOverrides;
    std::vector<ListLevel> fLevels;
    int fListId = 0, fListGroupDepth = 0, fOverrideListId = 0;
    // Tables.
    bool fInTable = false;
    QTextTable *fTable = nullptr;
    int fRow = 0, fCell = 0;
    bool fRowEnded = false;
    std::vector<CellDef> fRowDef;
    std::vector<std::vector<CellDef>> fRowDefs;
    CellDef fPendingCell;
    // Pictures, fields, program items.
    PictState fPict;
    QString fFieldInst, fFieldHref, fFieldTitle;
    QString fDestText;
    int fLabelDepth = 0, fLabelKind = 0, fLabelStyle = -220;
    QString fLabelText, fLabelCaption, fCtlClass, fCtlProps;
    // In, Font, Hidden, Tag, Href and Title are the key, Out the finished format. All of them must
    // match before Out is used again.
    struct FormatMemo {
        bool Valid = false;
        QTextCharFormat In;
        int Font = -1;
        bool Hidden = false;
        QString Tag, Href, Title;
        QTextCharFormat Out;
    };
    // The plain text, a macro and the paragraph mark of a line take turns.
    FormatMemo fFormatMemo[4];
    size_t fNextMemo = 0;
    // Needed when font names change. New colour entries need no such call, because the state's
    // format holds the colours themselves and not their indexes.
    void ForgetFormats()
    {
        for (FormatMemo &m : fFormatMemo)
            m.Valid = false;
    }
};

} // namespace

bool IsRTF(const QByteArray &Data)
{
    // Leading blanks and line ends are allowed and the letters may be in either case. Data shorter
    // than the five characters, or empty, simply doesn't compare equal.
    qsizetype i = 0;
    while (i < Data.size() && (Data[i] == ' ' || Data[i] == '\r' || Data[i] == '\n'))
        ++i;
    return Data.mid(i, 5).toLower() == "{\\rtf";
}

bool IsNativeRTF(const QByteArray &Data)
{
    // The mark counts only within the first 400 bytes, so a long document isn't searched and the
    // same text further down doesn't make it native.
    return IsRTF(Data) && Data.left(400).contains("{\\*\\bvxdoc");
}

TRtfReadResult ReadRTF(RichDocument &Doc, const QByteArray &Rtf)
{
    // One edit for the whole read: the document settles once, not after
    // every run inserted.
    const TRichEditBlock edit(Doc.Document());
    // Created after the edit block, so that closing the last table and setting the caret still
    // fall within the one edit.
    Reader r(Doc, Rtf);
    return r.Run();
}

} // namespace bvx
