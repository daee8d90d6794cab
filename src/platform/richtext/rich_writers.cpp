// Writers of RichDocument: RTF (the stored form), plain text and HTML.

#include "platform/richtext/rtf_io.h"

#include <QBuffer>
#include <QImage>
#include <QTextList>

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace bvx
{

namespace
{

// Decides the charset a font gets in the RTF font table: 2 for these families, 0 for the others.
bool IsSymbolFamily(const QString &f)
{
    return f.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           f.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0 ||
           f.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

// Only the first family counts. An empty result makes FontIndex fall back to Arial and makes
// CharCss leave the font family out.
QString FamilyOf(const QTextCharFormat &f)
{
    const QStringList fam = f.fontFamilies().toStringList();
    return fam.isEmpty() ? QString() : fam.first();
}

// Appends s to out as RTF text.
void RtfEscapeTo(QByteArray &out, const QString &s)
{
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it a
            // following letter would be read as part of the word.
            out += "\\tab ";
        } else if (u == 0x2028) {
            out += "\\line ";
        } else if (u == 0x2029 || u == u'\n' || u == u'\r') {
            out += "\\par ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

QByteArray RtfEscape(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    RtfEscapeTo(out, s);
    return out;
}

// What a writer works out from a character format, kept for the formats met
// again: the very format (runs share it) or one that differs only in item
// data (the runs of macros differ in their tags alone).
template <class T>
class TFormatMemo
{
public:
    // The value is shared by all formats with the same RichStylePart, so make may use only
    // properties that belong to the style, never item data such as the tag. The reference returned
    // stays valid as long as the memo lives.
    template <class Make>
    const T &Get(const QTextCharFormat &f, const Make &make)
    {
        // Tagged runs rarely repeat their tag: they are looked up by style alone.
        const bool tagged = f.hasProperty(richprop::Tag);
        if (!tagged)
            for (const auto &e : fExact)
                if (e.first == f)
                    return *e.second;
        // Reached on an exact miss and for tagged runs. Two formats that differ only in item data
        // meet here and share one value.
        const QTextCharFormat style = RichStylePart(f);
        const T *v = nullptr;
        for (const auto &e : fStyles)
            if (e.first == style) {
                v = &e.second;
                break;
            }
        if (!v) {
            fStyles.emplace_back(style, make(f));
            v = &fStyles.back().second;
        }
        if (tagged)
            return *v;
        // The exact list is searched from the front on each lookup, so it is held to 32 entries
        // and the oldest goes first. Only a pointer is lost; the value stays in fStyles and is
        // found again by style.
        if (fExact.size() >= 32)
            fExact.erase(fExact.begin());
        fExact.emplace_back(f, v);
        return *v;
    }

private:
    // Points into fStyles, for formats seen lately.
    std::vector<std::pair<QTextCharFormat, const T *>> fExact;
    // A deque, because adding at its end leaves the existing elements where they are; in a vector,
    // growth would leave the pointers in fExact dangling.
    std::deque<std::pair<QTextCharFormat, T>> fStyles;
};

// Writes one document as RTF in a single pass. The body is built first, and the font, colour and
// list numbers handed out on the way become the tables of the header. The document and the hook
// are held by reference, so both must outlive the writer.
class RtfWriter
{
public:
    RtfWriter(const RichDocument &doc, const TRichSaveItemHook &hook, bool skipPictures, bool native)
        : fDoc(doc), fHook(hook), fSkipPictures(skipPictures), fNative(native)
    {
        // The first family asked for gets number 0, so this makes the base text style's font the
        // one \deff0 refers to.
        FontIndex(FamilyOf(doc.TextStyle(0)));
    }

    QByteArray Run()
    {
        QTextFrame *root = fDoc.Document()->rootFrame();
        // Has to come before the header: walking the body is what fills fFonts, fColors and
        // fLists.
        Frame(root->begin(), root->end(), false);
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
        // The marker is all that Native adds; tags, labels and controls are written with their own
        // bvx words either way. The \* lets readers that do not know the word skip the group.
        if (fNative)
            head += "{\\*\\bvxdoc 1}";
        head += "{\\fonttbl";
        for (size_t i = 0; i < fFonts.size(); ++i)
            head += "{\\f" + QByteArray::number(qulonglong(i)) + "\\fnil\\fcharset" +
                    (IsSymbolFamily(fFonts[i]) ? "2 " : "0 ") + RtfEscape(fFonts[i]) + ";}";
        // The lone semicolon is entry 0, the automatic colour, which is why ColorIndex counts from
        // 1.
        head += "}{\\colortbl;";
        for (const QColor &c : fColors)
            head += "\\red" + QByteArray::number(c.red()) + "\\green" +
                    QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        head += '}';
        if (!fLists.empty()) {
            QByteArray lt = "{\\*\\listtable", lo = "{\\*\\listoverridetable";
            // The map runs in pointer order, not in the order of the ids. That does no harm, as
            // each entry carries its id, which serves as list id, template id and \ls number
            // alike.
            for (const auto &[list, id] : fLists) {
                const QTextListFormat lf = list->format();
                const int nfc = NfcOf(lf.style());
                const int start = lf.hasProperty(richprop::ListStart)
                                      ? lf.intProperty(richprop::ListStart)
                                      : 1;
                lt += "{\\list\\listtemplateid" + QByteArray::number(id);
                // Paragraphs refer to level indent - 1, so every level up to that one is defined:
                // an indent of 3 writes levels 0 to 2 with \li 720, 1440 and 2160. An indent of 0
                // still gets one level.
                for (int lvl = 0; lvl < std::max(1, lf.indent()); ++lvl) {
                    // The level text starts with its length: one character for the bullet, two for
                    // the number's placeholder and the full stop. \levelnumbers gives the
                    // placeholder's position and stays empty for bullets.
                    lt += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelstartat" +
                          QByteArray::number(start) +
                          (nfc == 23 ? "{\\leveltext\\'01\\u8226 ?;}" : "{\\leveltext\\'02\\'00.;}") +
                          "{\\levelnumbers" + (nfc == 23 ? ";" : "\\'01;") + "}\\fi-360\\li" +
                          QByteArray::number(720 * (lvl + 1)) + '}';
                }
                lt += "\\listid" + QByteArray::number(id) + '}';
                lo += "{\\listoverride\\listid" + QByteArray::number(id) +
                      "\\listoverridecount0\\ls" + QByteArray::number(id) + '}';
            }
            head += lt + '}' + lo + '}';
        }
        return head + "\n" + fBody + "}";
    }

private:
    // Maps a Qt list style to RTF's number format. The three bullet styles share 23, which Run
    // tests for when it writes the level text; styles not named here, decimal among them, become
    // 0.
    static int NfcOf(QTextListFormat::Style s)
    {
        switch (s) {
        case QTextListFormat::ListUpperRoman: return 1;
        case QTextListFormat::ListLowerRoman: return 2;
        case QTextListFormat::ListUpperAlpha: return 3;
        case QTextListFormat::ListLowerAlpha: return 4;
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare: return 23;
        default: return 0;
        }
    }

    int FontIndex(const QString &family)
    {
        const QString f = family.isEmpty() ? QStringLiteral("Arial") : family;
        // Numbers are positions in fFonts, and entries are never removed or moved, because text
        // already written and the memoised properties contain them.
        for (size_t i = 0; i < fFonts.size(); ++i)
            if (fFonts[i] == f)
                return int(i);
        fFonts.push_back(f);
        return int(fFonts.size()) - 1;
    }

    int ColorIndex(const QColor &c)
    {
        // rgb() leaves alpha out, so colours that differ only in transparency share an entry. The
        // result counts from 1; as with fonts, a number once given must not change.
        for (size_t i = 0; i < fColors.size(); ++i)
            if (fColors[i].rgb() == c.rgb())
                return int(i) + 1;
        fColors.push_back(c);
        return int(fColors.size());
    }

    // Besides building the text, this enters the fonts and colours it meets into the tables, so it
    // may only run before Run assembles the header.
    QByteArray CharProps(const QTextCharFormat &f, bool hidden)
    {
        QByteArray o = "\\f" + QByteArray::number(FontIndex(FamilyOf(f)));
        const double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                     : fDoc.TextStyle(0).fontPointSize();
        // \fs counts half points, so 10.5 pt is written as \fs21. A format without a size of its
        // own takes that of text style 0.
        o += "\\fs" + QByteArray::number(qRound(pt * 2));
        if (f.fontWeight() >= QFont::Bold) o += "\\b";
        if (f.fontItalic()) o += "\\i";
        if (f.fontUnderline()) o += "\\ul";
        if (f.fontStrikeOut()) o += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) o += "\\super";
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) o += "\\sub";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            o += "\\cf" + QByteArray::number(ColorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
            // The background is written with two control words carrying the same colour number, so
            // a reader that knows just one of them still shows it.
            const QByteArray n = QByteArray::number(ColorIndex(f.background().color()));
            o += "\\chcbpat" + n + "\\cb" + n;
        }
        if (hidden) o += "\\v";
        // The space closes the last control word. Without it, the text "5" after \fs20 would be
        // read as \fs205.
        return o + ' ';
    }

    // The character properties of each format met, worked out once (font and
    // colour numbers stay as first given).
    const QByteArray &MemoCharProps(const QTextCharFormat &f, bool hidden)
    {
        // Hidden and shown text have separate memos, since \v is part of the remembered string and
        // the format alone does not tell the two apart.
        return fPropsMemo[hidden ? 1 : 0].Get(
            f, [&](const QTextCharFormat &g) { return CharProps(g, hidden); });
    }

    void TextRun(const QTextCharFormat &f, const QString &text, const QString &tag, bool hidden)
    {
        // Plain runs, the common case, are appended straight to fBody. A link has to be built
        // apart, because its run goes inside the result part of a field.
        if (!f.isAnchor() || f.anchorHref().isEmpty()) {
            fBody += '{';
            fBody += MemoCharProps(f, hidden);
            if (!tag.isEmpty()) {
                // The tag travels in a destination marked \*, so readers that do not know it drop
                // it instead of showing it as text.
                fBody += "{\\*\\bvxtag ";
                RtfEscapeTo(fBody, tag);
                fBody += '}';
            }
            RtfEscapeTo(fBody, text);
            fBody += '}';
            return;
        }
        QByteArray run = '{' + MemoCharProps(f, hidden);
        if (!tag.isEmpty())
            run += "{\\*\\bvxtag " + RtfEscape(tag) + '}';
        run += RtfEscape(text) + '}';
        if (f.isAnchor() && !f.anchorHref().isEmpty()) {
            // The target is escaped like text, as the instruction is itself RTF. The tool tip
            // follows the \o switch, whose backslash is doubled for the same reason.
            QByteArray inst = "HYPERLINK \"" + RtfEscape(f.anchorHref()) + '"';
            if (!f.toolTip().isEmpty())
                inst += " \\\\o \"" + RtfEscape(f.toolTip()) + '"';
            fBody += "{\\field{\\*\\fldinst " + inst + "}{\\fldrslt " + run + "}}";
        } else {
            fBody += run;
        }
    }

    void Item(const TRichItem &item)
    {
        QString out;
        // The hook goes first. When it returns true its text replaces the item, with the item's
        // style but no tag, and an empty text drops the item. Frame has already begun the
        // paragraph by then, so that remains. Tables are never offered to the hook, because Frame
        // handles them itself.
        if (fHook && fHook(item, TRichTarget::RTF, out)) {
            if (!out.isEmpty())
                TextRun(RichStylePart(item.Format), out, QString(), false);
            return;
        }
        switch (item.Kind) {
        case TRichItemKind::Text:
            TextRun(item.Format, item.Text, item.Tag, item.Hidden);
            break;
        case TRichItemKind::Label:
            // The caption sits in a destination of its own and the tag follows as the group's
            // text, so the two stay apart whatever characters they contain.
            fBody += '{' + CharProps(item.Format, false) + "\\bvxlb" + QByteArray::number(item.StyleNo) +
                     "{\\*\\bvxcaption " + RtfEscape(item.Caption) + '}' + RtfEscape(item.Tag) + '}';
            break;
        case TRichItemKind::Control:
            // The line breaks between the stored properties leave RtfEscape as \par, and the
            // backslashes of escaped values are doubled once more.
            fBody += '{' + CharProps(item.Format, false) + "\\bvxctl{\\*\\bvxclass " +
                     RtfEscape(item.Format.stringProperty(richprop::ControlClass)) +
                     "}{\\*\\bvxprops " + RtfEscape(item.Format.stringProperty(richprop::ControlProps)) +
                     '}' + RtfEscape(item.Tag) + '}';
            break;
        case TRichItemKind::Picture: {
            // Tested after the hook, so a hook can still put text in place of a picture that is
            // being skipped.
            if (fSkipPictures)
                break;
            const QTextImageFormat f = item.Format.toImageFormat();
            const QByteArray data = f.property(richprop::PictureData).toByteArray();
            const QString type = f.stringProperty(richprop::PictureType);
            if (data.isEmpty())
                break;
            const int w = qRound(f.width()), h = qRound(f.height());
            // Sizes are given in pixels and, as goals, in twips at 15 to the pixel: a width of 100
            // gives \picwgoal1500. A type other than "jpeg" is labelled as PNG.
            QByteArray pict = "{\\pict" + QByteArray(type == u"jpeg" ? "\\jpegblip" : "\\pngblip") +
                              "\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h) +
                              "\\picwgoal" + QByteArray::number(w * 15) + "\\pichgoal" +
                              QByteArray::number(h * 15) + '\n';
            const QByteArray hex = data.toHex();
            // Breaks the hex digits into lines of 128, that is 64 bytes each; readers ignore line
            // breaks within the data.
            for (qsizetype i = 0; i < hex.size(); i += 128)
                pict += hex.mid(i, 128) + '\n';
            pict += '}';
            if (item.StyleNo == rvsHotspot)
                fBody += "{\\field{\\*\\fldinst HYPERLINK \"" + RtfEscape(item.Tag) + "\"}{\\fldrslt " + pict + "}}";
            else
                fBody += pict;
            break;
        }
        case TRichItemKind::Table:
            break;
        }
    }

    QByteArray ParaProps(const QTextBlock &b, bool inCell)
    {
        const QTextBlockFormat bf = b.blockFormat();
        // \pard clears what the previous paragraph set, so only properties that differ from the
        // defaults need to follow. Left alignment therefore has no word of its own.
        QByteArray o = "\\pard";
        if (inCell) o += "\\intbl";
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) o += "\\qc";
        else if (a & Qt::AlignRight) o += "\\qr";
        else if (a & Qt::AlignJustify) o += "\\qj";
        // Pixels to twips: a margin of 20 px becomes 300.
        auto tw = [](double px) { return QByteArray::number(qRound(px * 15)); };
        if (bf.leftMargin() != 0) o += "\\li" + tw(bf.leftMargin());
        if (bf.rightMargin() != 0) o += "\\ri" + tw(bf.rightMargin());
        if (bf.textIndent() != 0) o += "\\fi" + tw(bf.textIndent());
        if (bf.topMargin() != 0) o += "\\sb" + tw(bf.topMargin());
        if (bf.bottomMargin() != 0) o += "\\sa" + tw(bf.bottomMargin());
        if (bf.hasProperty(QTextFormat::BackgroundBrush) && bf.background().style() != Qt::NoBrush)
            o += "\\cbpat" + QByteArray::number(ColorIndex(bf.background().color()));
        if (QTextList *l = b.textList()) {
            auto it = fLists.find(l);
            // Lists are numbered from 1 in the order the body meets them. Run later writes a
            // definition for each number given here.
            if (it == fLists.end())
                it = fLists.emplace(l, int(fLists.size()) + 1).first;
            o += "\\ls" + QByteArray::number(it->second) + "\\ilvl" +
                 QByteArray::number(std::max(0, l->format().indent() - 1));
        }
        return o + ' ';
    }

    // Writes the items of the document or of one table cell, and calls itself through Table for
    // cells. \par goes in front of each further paragraph instead of after each one, so a cell's
    // last paragraph is left open for \cell to end.
    void Frame(QTextFrame::iterator begin, QTextFrame::iterator end, bool inCell)
    {
        bool firstPara = true;
        TRichItemList items = RichItems(begin, end);
        for (size_t k = 0; k < items.size(); ++k) {
            const TRichItem &item = items[k];
            // The empty paragraph before a table comes back with the table.
            if (item.Kind == TRichItemKind::Text && item.Text.isEmpty() && !item.SamePara &&
                k + 1 < items.size() && items[k + 1].Kind == TRichItemKind::Table)
                continue;
            if (item.Kind == TRichItemKind::Table) {
                // A paragraph still open has to end before the row definitions, or its text would
                // run into the table.
                if (!firstPara)
                    fBody += "\\par\n";
                Table(item.Table);
                // The table's last \row has closed everything, so the next paragraph starts
                // without a \par.
                firstPara = true;
                continue;
            }
            if (!item.SamePara) {
                if (!firstPara)
                    fBody += "\\par\n";
                // Comes before ParaProps, so that the break precedes the paragraph it belongs to.
                if (item.Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                    fBody += "\\page\n";
                fBody += ParaProps(item.Block, inCell);
                firstPara = false;
            }
            Item(item);
        }
        // A document ending in an empty paragraph ends with one more mark.
        if (!inCell && items.size() > 1 && items.back().Kind == TRichItemKind::Text &&
            items.back().Text.isEmpty() && !items.back().SamePara)
            fBody += "\\par\n";
    }

    // Writes the full grid, row by row. cellAt returns the covering cell for each position of a
    // merged area, and comparing its row and column with r and c tells the first position from the
    // covered ones.
    void Table(QTextTable *t)
    {
        const int rows = t->rows(), cols = t->columns();
        for (int r = 0; r < rows; ++r) {
            QByteArray def = "\\trowd\\trgaph108";
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                const int r0 = cell.row(), c0 = cell.column();
                // A cell two columns wide at column 0 gets \clmgf there and \clmrg at column 1.
                // Rows are marked in the same way, and a cell that spans both ways gets both
                // kinds.
                if (cell.columnSpan() > 1)
                    def += c == c0 ? "\\clmgf" : "\\clmrg";
                if (cell.rowSpan() > 1)
                    def += r == r0 ? "\\clvmgf" : "\\clvmrg";
                const QTextCharFormat cf = cell.format();
                if (cf.background().style() != Qt::NoBrush)
                    def += "\\clcbpat" + QByteArray::number(ColorIndex(cf.background().color()));
                // \cellx is the right edge of the cell measured from the row's start, not a width,
                // so it grows: 2000, 4000, 6000. All columns come out equally wide.
                def += "\\cellx" + QByteArray::number(2000 * (c + 1));
            }
            fBody += def + '\n';
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // Covered positions still get an empty cell. The number of \cell words has to
                // equal the number of \cellx words, or later cells would slide into the wrong
                // columns.
                if (cell.row() == r && cell.column() == c)
                    Frame(cell.begin(), cell.end(), true);
                else
                    fBody += "\\pard\\intbl ";
                fBody += "\\cell\n";
            }
            fBody += "\\row\n";
        }
        // Clears \intbl, so that what follows is not taken for another cell.
        fBody += "\\pard ";
    }

    const RichDocument &fDoc;
    const TRichSaveItemHook &fHook;
    bool fSkipPictures;
    bool fNative;
    // Everything after the header; Run puts the header in front at the end.
    QByteArray fBody;
    TFormatMemo<QByteArray> fPropsMemo[2]; // shown text, hidden text
    // The position is the font number.
    std::vector<QString> fFonts;
    // The position plus 1 is the colour number.
    std::vector<QColor> fColors;
    std::map<QTextList *, int> fLists;
};

// ------------------------------------------------------------------ plain

void PlainFrame(const TRichItemList &items, const TRichSaveItemHook &hook, QString &out)
{
    // True until something has been written at this level. Breaks go in front of paragraphs, so
    // the output neither starts nor ends with one of its own.
    bool first = true;
    for (const TRichItem &item : items) {
        if (item.Kind == TRichItemKind::Table) {
            if (!first)
                out += QLatin1String("\r\n");
            QTextTable *t = item.Table;
            for (int r = 0; r < t->rows(); ++r) {
                for (int c = 0; c < t->columns(); ++c) {
                    // Covered positions of merged cells stay empty but keep their tab, so columns
                    // line up. A 2 x 2 table gives a, tab, b, line break, c, tab, d, with no break
                    // after the last row.
                    const QTextTableCell cell = t->cellAt(r, c);
                    if (c > 0)
                        out += QLatin1Char('\t');
                    if (cell.row() == r && cell.column() == c)
                        PlainFrame(RichCellItems(cell), hook, out);
                }
                if (r + 1 < t->rows())
                    out += QLatin1String("\r\n");
            }
            first = false;
            continue;
        }
        if (!item.SamePara && !first)
            out += QLatin1String("\r\n");
        first = false;
        QString s;
        // The paragraph break is already out, so an item the hook replaces with nothing still
        // starts its line. The hook's text is taken as it stands.
        if (hook && hook(item, TRichTarget::Plain, s)) {
            out += s;
            continue;
        }
        // Pictures and controls have no plain form and leave nothing behind unless the hook
        // supplies text.
        if (item.Kind == TRichItemKind::Text)
            out += QString(item.Text).replace(QChar(0x2028), QLatin1String("\r\n"));
        else if (item.Kind == TRichItemKind::Label)
            out += item.Caption;
    }
}

// ------------------------------------------------------------------ HTML

// Appends s escaped for HTML to o; a tab becomes "&#9;" when Tabs is true.
void AppendHtmlEscaped(QString &o, QStringView s, bool Tabs = false)
{
    qsizetype plain = 0; // start of the characters not yet appended
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Stays empty for a character that needs no escape; it then simply belongs to the stretch
        // that is copied later in one piece.
        QLatin1String e;
        switch (s[i].unicode()) {
        case u'&':
            e = QLatin1String("&amp;");
            break;
        case u'<':
            e = QLatin1String("&lt;");
            break;
        case u'>':
            e = QLatin1String("&gt;");
            break;
        case u'"':
            e = QLatin1String("&quot;");
            break;
        case u'\'':
            e = QLatin1String("&#39;");
            break;
        case 0x2028:
            e = QLatin1String("<br>");
            break;
        case u'\t':
            if (Tabs)
                e = QLatin1String("&#9;");
            break;
        default:
            break;
        }
        if (e.isEmpty())
            continue;
        // For "a<b" this appends "a" and then the entity at index 1, and plain moves to 2; the
        // append after the loop adds "b". Text without special characters is copied in a single
        // step.
        o.append(s.mid(plain, i - plain));
        o.append(e);
        plain = i + 1;
    }
    o.append(s.mid(plain));
}

QString HtmlEscape(const QString &s)
{
    QString o;
    o.reserve(s.size());
    AppendHtmlEscaped(o, s);
    return o;
}

QString CssColor(const QColor &c) { return c.name(); }

// Builds the style from properties of the character format alone. Hidden text is not covered,
// because HtmlFrame adds that after the memoised string.
QString CharCss(const QTextCharFormat &f)
{
    QStringList css;
    const QString fam = FamilyOf(f);
    // The name is put in single quotes, so quotes inside it are removed; one left in would end the
    // name early.
    if (!fam.isEmpty())
        css << QStringLiteral("font-family:'%1'").arg(QString(fam).remove(QLatin1Char('\'')));
    if (f.hasProperty(QTextFormat::FontPointSize))
        css << QStringLiteral("font-size:%1pt").arg(f.fontPointSize());
    if (f.fontWeight() >= QFont::Bold) css << QStringLiteral("font-weight:bold");
    if (f.fontItalic()) css << QStringLiteral("font-style:italic");
    QStringList deco;
    if (f.fontUnderline()) deco << QStringLiteral("underline");
    if (f.fontStrikeOut()) deco << QStringLiteral("line-through");
    // Underline and strike-out go into one declaration, as a second text-decoration would override
    // the first.
    if (!deco.isEmpty()) css << QStringLiteral("text-decoration:") + deco.join(QLatin1Char(' '));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) css << QStringLiteral("vertical-align:super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) css << QStringLiteral("vertical-align:sub");
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        css << QStringLiteral("color:") + CssColor(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        css << QStringLiteral("background-color:") + CssColor(f.background().color());
    return css.join(QLatin1Char(';'));
}

// Returns the picture as an img element that carries its own data, so the HTML needs no separate
// files. Data that cannot be decoded gives an empty string, and the picture is left out.
QString PictureHtml(const TRichItem &item)
{
    const QTextImageFormat f = item.Format.toImageFormat();
    QImage img;
    img.loadFromData(f.property(richprop::PictureData).toByteArray());
    if (img.isNull())
        return QString();
    // The size set in the format wins, each side for itself; a side that is not set takes the
    // image's own pixels.
    const int w = f.width() > 0 ? qRound(f.width()) : img.width();
    const int h = f.height() > 0 ? qRound(f.height()) : img.height();
    // JPEG has no alpha channel, hence the opaque format. Scaling first means the embedded data
    // holds just the pixels that are shown.
    QImage drawn = img.convertToFormat(QImage::Format_RGB32).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    drawn.save(&buf, "JPEG");
    QString s = QStringLiteral("<img src=\"data:image/jpeg;base64,") +
                QString::fromLatin1(jpeg.toBase64()) +
                QStringLiteral("\" width=\"%1\" height=\"%2\">").arg(w).arg(h);
    if (item.StyleNo == rvsHotspot)
        s = QStringLiteral("<a href=\"") + HtmlEscape(item.Tag) + QStringLiteral("\">") + s + QStringLiteral("</a>");
    return s;
}

// The escaped style attribute of each character format met, worked out once:
// the runs of a document come in few formats.
class CssMemo
{
public:
    const QString &Escaped(const QTextCharFormat &f)
    {
        // Escaped once here, since the result goes straight into a double-quoted attribute and
        // holds the single quotes of the font name.
        return fMemo.Get(f, [](const QTextCharFormat &g) { return HtmlEscape(CharCss(g)); });
    }

private:
    TFormatMemo<QString> fMemo;
};

// Declared ahead because the three-argument form calls it.
void HtmlFrame(const TRichItemList &items, const TRichSaveItemHook &hook, QString &out, CssMemo &css);

void HtmlFrame(const TRichItemList &items, const TRichSaveItemHook &hook, QString &out)
{
    // One memo serves the whole output: the recursion into table cells hands it on, so cells
    // profit from formats met outside them.
    CssMemo css;
    HtmlFrame(items, hook, out, css);
}

// Keeps at most one paragraph and one list open at a time. Both are locals, so a table cell
// written by recursion starts with neither and closes its own before returning.
void HtmlFrame(const TRichItemList &items, const TRichSaveItemHook &hook, QString &out, CssMemo &cssMemo)
{
    bool open = false;
    QTextList *list = nullptr;
    // Relies on list to choose the closing tag, so it must run before closeList, which resets
    // list; the other way round a list item would be closed as a div.
    auto closePara = [&] {
        if (open)
            out += list ? QLatin1String("</li>") : QLatin1String("</div>");
        open = false;
    };
    auto closeList = [&] {
        if (list)
            out += list->format().style() < QTextListFormat::ListDecimal ? QLatin1String("</ul>")
                                                                        : QLatin1String("</ol>");
        list = nullptr;
    };
    for (const TRichItem &item : items) {
        if (item.Kind == TRichItemKind::Table) {
            // Ends an open list as well. If the same list goes on after the table, it is opened
            // anew.
            closePara();
            closeList();
            QTextTable *t = item.Table;
            out += QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
            for (int r = 0; r < t->rows(); ++r) {
                out += QLatin1String("<tr>");
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    // Covered positions are left out altogether, unlike in RTF and plain text,
                    // because colspan and rowspan already account for them.
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    out += QLatin1String("<td");
                    if (cell.columnSpan() > 1) out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
                    if (cell.rowSpan() > 1) out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
                    if (cell.format().background().style() != Qt::NoBrush)
                        out += QStringLiteral(" style=\"background-color:%1\"").arg(CssColor(cell.format().background().color()));
                    out += QLatin1Char('>');
                    HtmlFrame(RichCellItems(cell), hook, out, cssMemo);
                    out += QLatin1String("</td>");
                }
                out += QLatin1String("</tr>");
            }
            out += QLatin1String("</table>");
            continue;
        }
        if (!item.SamePara) {
            closePara();
            QTextList *l = item.Block.textList();
            // Neighbouring paragraphs of one QTextList stay in a single HTML list; a change of
            // list, or to no list, closes it before the next opens.
            if (l != list) {
                closeList();
                if (l) {
                    list = l;
                    out += l->format().style() < QTextListFormat::ListDecimal ? QLatin1String("<ul>") : QLatin1String("<ol>");
                }
            }
            const QTextBlockFormat bf = item.Block.blockFormat();
            QStringList css;
            const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
            if (a & Qt::AlignHCenter) css << QStringLiteral("text-align:center");
            else if (a & Qt::AlignRight) css << QStringLiteral("text-align:right");
            else if (a & Qt::AlignJustify) css << QStringLiteral("text-align:justify");
            if (bf.leftMargin() != 0) css << QStringLiteral("margin-left:%1px").arg(bf.leftMargin());
            if (bf.rightMargin() != 0) css << QStringLiteral("margin-right:%1px").arg(bf.rightMargin());
            if (bf.textIndent() != 0) css << QStringLiteral("text-indent:%1px").arg(bf.textIndent());
            if (bf.background().style() != Qt::NoBrush) css << QStringLiteral("background-color:") + CssColor(bf.background().color());
            out += list ? QLatin1String("<li") : QLatin1String("<div");
            if (!css.isEmpty())
                out += QLatin1String(" style=\"") + css.join(QLatin1Char(';')) + QLatin1Char('"');
            out += QLatin1Char('>');
            open = true;
            // An empty block would collapse to no height, so the break keeps the blank line
            // visible.
            if (item.Kind == TRichItemKind::Text && item.Text.isEmpty())
                out += QLatin1String("<br>");
        }
        QString s;
        // The hook's string is written without escaping or a span, so it has to be finished HTML.
        // In RTF the same hook delivers bare text, which the writer escapes.
        if (hook && hook(item, TRichTarget::HTML, s)) {
            out += s;
            continue;
        }
        switch (item.Kind) {
        case TRichItemKind::Text: {
            if (item.Text.isEmpty())
                break;
            // A link's anchor goes around the span.
            const bool link = item.Format.isAnchor() && !item.Format.anchorHref().isEmpty();
            if (link) {
                out += QLatin1String("<a href=\"");
                AppendHtmlEscaped(out, item.Format.anchorHref());
                out += QLatin1String("\" target=\"_blank\" title=\"Click here!\">");
            }
            out += QLatin1String("<span style=\"");
            out += cssMemo.Escaped(item.Format);
            // Added outside the memo, which knows formats only. Coming last, it simply extends the
            // remembered declarations.
            if (item.Hidden)
                out += QLatin1String(";display:none");
            out += QLatin1String("\">");
            // Tabs are written as a character reference only here, in running text; label captions
            // keep the raw character.
            AppendHtmlEscaped(out, item.Text, true);
            out += QLatin1String("</span>");
            if (link)
                out += QLatin1String("</a>");
            break;
        }
        case TRichItemKind::Label:
            out += QLatin1String("<span style=\"");
            out += cssMemo.Escaped(item.Format);
            out += QLatin1String("\">");
            AppendHtmlEscaped(out, item.Caption);
            out += QLatin1String("</span>");
            break;
        case TRichItemKind::Picture:
            out += PictureHtml(item);
            break;
        // Controls have no HTML form and are dropped unless the hook replaces them; tables were
        // dealt with above.
        default:
            break;
        }
    }
    // The last paragraph has no successor to close it, and the order matters here as well.
    closePara();
    closeList();
}

} // namespace

QByteArray WriteRTF(const RichDocument &Doc, const TRichSaveItemHook &Hook, bool SkipPictures,
                    bool Native)
{
    return RtfWriter(Doc, Hook, SkipPictures, Native).Run();
}

QString WritePlainText(const RichDocument &Doc, const TRichSaveItemHook &Hook)
{
    QString out;
    PlainFrame(RichItems(Doc.Document()), Hook, out);
    return out;
}

// Gives a fragment without html or head elements, so it can be put into a larger page.
QString WriteHTMLText(const RichDocument &Doc, const TRichSaveItemHook &Hook)
{
    QString out;
    // Each character comes with about as much markup again as it has text.
    out.reserve(Doc.Document()->characterCount() * 4);
    HtmlFrame(RichItems(Doc.Document()), Hook, out);
    return out;
}

QByteArray WriteHTML(const RichDocument &Doc, const TRichSaveItemHook &Hook)
{
    // The fragment does not name its encoding; whoever stores or sends these bytes has to state
    // UTF-8.
    return WriteHTMLText(Doc, Hook).toUtf8();
}

} // namespace bvx
