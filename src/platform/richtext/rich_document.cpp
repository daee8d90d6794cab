/*
 * Builds a QTextDocument whose character formats carry item data, and reads it back as lists of
 * items. Text, labels and paragraph breaks go in at one caret and are stamped with the current
 * style number; HTML goes through Qt's importer and then AdoptFormats, which adds style numbers
 * and picture bytes. Style numbers index a sheet that only grows, with the default style at 0. The
 * reading half turns fragments into items and keeps a table as one item whose cells are listed on
 * demand. Drawing needs the handlers that a view registers.
 */
#include "platform/richtext/rich_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHash>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextList>
#include <QTextObjectInterface>
#include <QUrl>

namespace bvx
{

namespace
{

// Hidden is left out, so RichStylePart keeps it and two formats that differ only in Hidden count
// as two styles.
const int kItemProps[] = {richprop::Tag,         richprop::ItemStyle,    richprop::Caption,
                          richprop::TextStyle,    richprop::PictureData,
                          richprop::PictureType, richprop::ControlClass, richprop::ControlProps};

// Labels: a rounded box with the caption, a little wider than the text.
class LabelHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    // The 8 extra units leave 4 on each side, since drawObject centres the caption: a caption 60
    // wide gets a box 68 wide.
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &f) override
    {
        const QTextCharFormat cf = f.toCharFormat();
        const QFontMetricsF fm(cf.font());
        return QSizeF(fm.horizontalAdvance(Caption(cf)) + 8, fm.height());
    }
    void drawObject(QPainter *p, const QRectF &r, QTextDocument *, int, const QTextFormat &f) override
    {
        const QTextCharFormat cf = f.toCharFormat();
        p->save();
        // A label without its own background gets this default fill; InsertLabel clears the brush
        // to ask for it.
        const QColor back = cf.background().style() == Qt::NoBrush ? QColor(0xA6, 0xCA, 0xF0)
                                                                    : cf.background().color();
        p->setBrush(back);
        // Variable labels get a border 30 percent darker; local labels none.
        if (cf.intProperty(richprop::ItemStyle) == -221)
            p->setPen(Qt::NoPen);
        else
            p->setPen(QPen(back.darker(143), 1));
        // The half-unit inset keeps a border one unit wide inside the rectangle that the layout
        // reserved.
        p->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p->setPen(Qt::black);
        p->setFont(cf.font());
        p->drawText(r, Qt::AlignCenter, Caption(cf));
        p->restore();
    }

private:
    static QString Caption(const QTextCharFormat &cf) { return cf.stringProperty(richprop::Caption); }
};

// A document whose resources come only from the program, never from files.
class SealedDocument : public QTextDocument
{
public:
    TRichResourceLoader Loader;

protected:
    // Qt calls this for a resource the document does not hold yet. Style sheets and other
    // non-image types are refused, and a name with any scheme but data, http or https, such as a
    // plain file path, leaves data empty and is refused as well.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant();
        QByteArray data;
        if (name.scheme() == u"data") {
            const QString s = name.toString(QUrl::FullyEncoded);
            // The first comma ends the header. "data:image/png;base64,AAEC" splits into the header
            // up to "base64" and the body "AAEC", which decodes to the bytes 00 01 02. Without the
            // ";base64" ending the body is only percent-decoded.
            const qsizetype comma = s.indexOf(u',');
            if (comma > 0) {
                const QString head = s.left(comma);
                const QByteArray body = QByteArray::fromPercentEncoding(s.mid(comma + 1).toLatin1());
                data = head.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(body) : body;
            }
        } else if (Loader && (name.scheme() == u"http" || name.scheme() == u"https")) {
            data = Loader(name);
        }
        if (data.isEmpty())
            return QVariant();
        QImage img;
        if (!img.loadFromData(data))
            return QVariant();
        // The encoded bytes are kept beside the decoded image so that AdoptFormats can store them
        // as they came. It looks them up by the picture's format name; on a miss it encodes the
        // decoded image as PNG.
        fBytes.insert(name.toString(), data);
        return img;
    }

public:
    QHash<QString, QByteArray> fBytes;
};

// Pictures drawn from the document's own resources only: Qt's own handler
// would read a picture file named by imported HTML.
class ImageHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    // Each axis falls back to the image on its own, without keeping the proportions: a format 100
    // wide with no height over a 200x50 image gives 100x50.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &f) override
    {
        const QTextImageFormat imf = f.toImageFormat();
        const QImage img = Image(doc, imf);
        const double w = imf.width() > 0 ? imf.width() : img.width();
        const double h = imf.height() > 0 ? imf.height() : img.height();
        return QSizeF(w, h);
    }
    void drawObject(QPainter *p, const QRectF &r, QTextDocument *doc, int, const QTextFormat &f) override
    {
        const QImage img = Image(doc, f.toImageFormat());
        // A picture without an image draws nothing but still takes up the size set in its format.
        if (!img.isNull())
            p->drawImage(r, img);
    }

private:
    // The document looks among the resources it holds first and then calls its loadResource, so
    // for a RichDocument the rules of SealedDocument apply here too.
    static QImage Image(QTextDocument *doc, const QTextImageFormat &f)
    {
        return doc->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    }
};

QTextCharFormat DefaultStyle()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    return f;
}

} // namespace

QColor RichColor(quint32 Color)
{
    // Without this test "none" would come out as white, because its three low bytes are all 0xFF.
    if (Color == kRichNoColor)
        return QColor();
    // Red is in the lowest byte: 0x00F0CAA6 becomes red 0xA6, green 0xCA, blue 0xF0.
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

// The inverse of RichColor; alpha is dropped, so a translucent colour is stored as the opaque one.
// Pure red gives 0x000000FF.
quint32 RichColorValue(const QColor &Color)
{
    if (!Color.isValid())
        return kRichNoColor;
    return quint32(Color.red()) | (quint32(Color.green()) << 8) | (quint32(Color.blue()) << 16);
}

// Reduces a format to what the style sheet compares. Anchor data is not removed, so the same font
// with two different link addresses makes two styles.
QTextCharFormat RichStylePart(const QTextCharFormat &Format)
{
    QTextCharFormat f = Format;
    for (int p : kItemProps)
        f.clearProperty(p);
    // Without this, a style taken from a label would still mark its text as an object.
    f.clearProperty(QTextFormat::ObjectType);
    return f;
}

RichDocument::RichDocument() : fDoc(std::make_unique<SealedDocument>())
{
    fDoc->setUndoRedoEnabled(false);
    // Entry 0 must exist before anything else runs: TextStyle builds its substitute from it, and
    // the next line reads it.
    fStyles.push_back(DefaultStyle());
    fDoc->setDefaultFont(fStyles[0].font());
    fCaret = QTextCursor(fDoc.get());
    // No layout until a view shows the document: windowless conversions
    // would lay out every change. The view registers the handlers.
}

RichDocument::~RichDocument() = default;

void RichDocument::Clear()
{
    // The style sheet and the picture counter survive, so style numbers held by callers stay valid
    // and later pictures get new names.
    fDoc->clear();
    fCaret = QTextCursor(fDoc.get());
    fCurStyle = 0;
}

bool RichDocument::IsEmpty() const { return fDoc->isEmpty(); }

QTextCharFormat RichDocument::TextStyle(int StyleNo) const
{
    if (StyleNo >= 0 && StyleNo < int(fStyles.size()))
        return fStyles[size_t(StyleNo)];
    // The substitute starts from style 0, so it differs from the default only in its colours. It
    // is not added to the sheet: with three styles, 3 and -1 both end up here and the count stays
    // 3.
    QTextCharFormat f = fStyles[0];
    f.setForeground(Qt::white);
    f.setBackground(Qt::red);
    return f;
}

// Returns the index of an equal style or appends one. Entries are never removed or moved, so a
// returned number can be stored in a format for good. With two styles in the sheet, an unknown
// format becomes number 2.
int RichDocument::FindOrAddTextStyle(const QTextCharFormat &Format)
{
    const QTextCharFormat f = RichStylePart(Format);
    for (size_t i = 0; i < fStyles.size(); ++i)
        if (fStyles[i] == f)
            return int(i);
    fStyles.push_back(f);
    return int(fStyles.size()) - 1;
}

void RichDocument::SetDefaultFont(const QString &Family, double PointSize, int FontStyles)
{
    // Starts from the built-in default, not from the current style 0, so an empty family or a size
    // of 0 brings back Arial or 10 points.
    QTextCharFormat f = DefaultStyle();
    if (!Family.isEmpty())
        f.setFontFamilies({Family});
    if (PointSize > 0)
        f.setFontPointSize(PointSize);
    // FontStyles is a bit set: 1 bold, 2 italic, 4 underline, 8 strikeout. The value 5 means bold
    // and underlined.
    f.setFontWeight(FontStyles & 1 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(FontStyles & 2);
    f.setFontUnderline(FontStyles & 4);
    f.setFontStrikeOut(FontStyles & 8);
    // Replaced in place, so number 0 now means the new format. Text already inserted with style 0
    // keeps the font written in its own format.
    fStyles[0] = f;
    fDoc->setDefaultFont(f.font());
}

int RichDocument::StyleAtCaret() const
{
    // Works on a copy, so the caret's own selection is left alone.
    QTextCursor c = fCaret;
    c.clearSelection();
    const QTextCharFormat f = c.charFormat();
    if (f.hasProperty(richprop::TextStyle))
        return f.intProperty(richprop::TextStyle);
    // Reached when the format at the caret carries no number, as with a picture from
    // InsertPicture.
    return fCurStyle;
}

QTextCharFormat RichDocument::ItemFormat(int StyleNo, const QString &Tag, bool Hidden) const
{
    QTextCharFormat f = TextStyle(StyleNo);
    // The number is stored even if the sheet does not hold it; the text then shows the substitute
    // but keeps its number.
    f.setProperty(richprop::TextStyle, StyleNo);
    // Tag and Hidden are set only when they have a value, so plain runs of one style share one
    // format.
    if (!Tag.isEmpty())
        f.setProperty(richprop::Tag, Tag);
    if (Hidden)
        f.setProperty(richprop::Hidden, true);
    return f;
}

void RichDocument::InsertText(const QString &Text, const QString &Tag, bool Hidden)
{
    if (Text.isEmpty())
        return;
    QString t = Text;
    // The pair must be replaced before the single "\r", or each Windows line end would give two
    // breaks. "a\r\nb\rc" becomes three lines with two breaks between them.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QTextCharFormat f = ItemFormat(fCurStyle, Tag, Hidden);
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Breaks go between lines, not after them. Text ending in a newline has an empty last
        // line, so the caret ends up in a new empty paragraph.
        if (i > 0)
            InsertParagraphBreak();
        if (!lines[i].isEmpty())
            fCaret.insertText(lines[i], f);
    }
}

void RichDocument::InsertLabel(int ItemStyle, const QString &Caption, const QString &Tag,
                               const QColor &Back)
{
    QTextCharFormat f = ItemFormat(fCurStyle, QString());
    f.setObjectType(kRichLabelObject);
    f.setProperty(richprop::ItemStyle, ItemStyle);
    f.setProperty(richprop::Caption, Caption);
    // Unlike in ItemFormat, the tag is written even when it is empty.
    f.setProperty(richprop::Tag, Tag);
    // The box takes its fill from the format's background, so a background inherited from the text
    // style must be cleared when the label has no colour of its own.
    if (Back.isValid())
        f.setBackground(Back);
    else
        f.clearBackground();
    // The label is this single placeholder character; everything drawn or read back comes from the
    // properties of its format.
    fCaret.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

void RichDocument::InsertParagraphBreak()
{
    QTextCharFormat f = ItemFormat(fCurStyle, QString());
    // The new paragraph takes over alignment, indents and other block settings. Its character
    // format carries the style number, which AddBlockItems reads if the paragraph stays empty.
    fCaret.insertBlock(fCaret.blockFormat(), f);
}

bool RichDocument::InsertPicture(const QByteArray &Data, const QString &Type, int Width, int Height)
{
    QImage img;
    // Undecodable data leaves the document and the picture counter as they were.
    if (!img.loadFromData(Data))
        return false;
    // The name is the resource key, so it must be unique; two pictures under one name would show
    // the same image.
    const QString name = QStringLiteral("bvxpic:%1").arg(++fPictureCount);
    fDoc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(Width > 0 ? Width : img.width());
    f.setHeight(Height > 0 ? Height : img.height());
    // The bytes are stored as given, not encoded again, and Type is stored without being checked
    // against them.
    f.setProperty(richprop::PictureData, Data);
    f.setProperty(richprop::PictureType, Type);
    fCaret.insertImage(f);
    return true;
}

void RichDocument::SetHtml(const QString &Html, const TRichResourceLoader &Loader)
{
    // The cast holds because fDoc is created only in the constructor, as a SealedDocument.
    auto *doc = static_cast<SealedDocument *>(fDoc.get());
    doc->Loader = Loader;
    doc->setHtml(Html);
    doc->Loader = nullptr;
    // The import replaced the whole content, so the caret is made anew and put at the end, where
    // later insertions continue.
    fCaret = QTextCursor(fDoc.get());
    fCaret.movePosition(QTextCursor::End);
    AdoptFormats();
}

void RichDocument::AdoptFormats()
{
    auto *doc = static_cast<SealedDocument *>(fDoc.get());
    // Changes are collected first and applied after the walk, because setting a format can split
    // or join the fragments that the iterators stand on.
    std::vector<std::pair<std::pair<int, int>, QTextCharFormat>> changes;
    // Walking by blocks also reaches the text inside table cells. An empty paragraph has no
    // fragment, so it gets no number here and reads back as style 0 unless its format already
    // holds one.
    for (QTextBlock b = fDoc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            QTextCharFormat f = fr.charFormat();
            if (f.isImageFormat()) {
                // Pictures that already have their bytes are skipped, so a repeated call leaves
                // them alone.
                if (f.hasProperty(richprop::PictureData))
                    continue;
                QTextImageFormat imf = f.toImageFormat();
                QByteArray bytes = doc->fBytes.value(imf.name());
                const QImage img = fDoc->resource(QTextDocument::ImageResource, QUrl(imf.name())).value<QImage>();
                if (img.isNull()) {
                    // A picture that could not be had is left out.
                    changes.push_back({{fr.position(), fr.length()}, QTextCharFormat()});
                    continue;
                }
                // The type is judged by the first bytes, not by the address. JPEG and PNG data are
                // kept as they are; anything else, such as a GIF, and a picture with no kept bytes
                // are encoded as PNG from the decoded image.
                QString type = QStringLiteral("png");
                if (bytes.startsWith("\xFF\xD8"))
                    type = QStringLiteral("jpeg");
                if (!bytes.startsWith("\x89PNG") && type != u"jpeg") {
                    bytes.clear();
                    QBuffer buf(&bytes);
                    buf.open(QIODevice::WriteOnly);
                    img.save(&buf, "PNG");
                }
                // Still empty only if the PNG encoding failed; the picture then keeps its format
                // without stored bytes.
                if (bytes.isEmpty())
                    continue;
                imf.setProperty(richprop::PictureData, bytes);
                imf.setProperty(richprop::PictureType, type);
                // Fills in a missing width or height from the image, so the stored format states
                // its size in full.
                if (imf.width() <= 0) imf.setWidth(img.width());
                if (imf.height() <= 0) imf.setHeight(img.height());
                changes.push_back({{fr.position(), fr.length()}, imf});
            } else if (!f.hasProperty(richprop::TextStyle) && f.objectType() == 0) {
                // The text keeps its imported format and only gains the number of the equal style
                // in the sheet. Labels and controls are passed over by the object type test.
                f.setProperty(richprop::TextStyle, FindOrAddTextStyle(f));
                changes.push_back({{fr.position(), fr.length()}, f});
            }
        }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        QTextCursor c(fDoc.get());
        c.setPosition(it->first.first);
        c.setPosition(it->first.first + it->first.second, QTextCursor::KeepAnchor);
        if (!it->second.isValid())
            c.removeSelectedText();
        else
            c.setCharFormat(it->second);
    }
}

// ------------------------------------------------------------------ items

namespace
{

// Appends the items of one paragraph. The flag first does two jobs: it marks the item that opens
// the paragraph and, if still true at the end, shows that the paragraph gave no item.
void AddBlockItems(const QTextBlock &b, TRichItemList &out)
{
    bool first = true;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        if (!fr.isValid())
            continue;
        const QTextCharFormat f = fr.charFormat();
        const QString text = fr.text();
        const bool object = f.isImageFormat() || f.objectType() == kRichLabelObject ||
                            f.objectType() == kRichControlObject;
        if (object) {
            // Equal objects side by side share one fragment: one item each.
            for (int k = 0; k < text.size(); ++k) {
                // Two equal labels at positions 10 and 11 form one fragment of length 2 and become
                // two items of length 1, at 10 and 11.
                TRichItem item;
                item.Position = fr.position() + k;
                item.Length = 1;
                item.Format = f;
                item.Block = b;
                item.SamePara = !first;
                item.Tag = f.stringProperty(richprop::Tag);
                item.StyleNo = f.intProperty(richprop::TextStyle);
                if (f.isImageFormat()) {
                    item.Kind = TRichItemKind::Picture;
                    // A picture inside a link counts as a hotspot, and its link address replaces
                    // the tag read above.
                    item.StyleNo = f.isAnchor() ? rvsHotspot : rvsPicture;
                    if (f.isAnchor())
                        item.Tag = f.anchorHref();
                } else if (f.objectType() == kRichLabelObject) {
                    item.Kind = TRichItemKind::Label;
                    item.StyleNo = f.intProperty(richprop::ItemStyle);
                    item.Caption = f.stringProperty(richprop::Caption);
                } else {
                    item.Kind = TRichItemKind::Control;
                    item.StyleNo = rvsComponent;
                }
                out.push_back(item);
                first = false;
            }
            continue;
        }
        TRichItem item;
        item.Position = fr.position();
        item.Length = fr.length();
        item.Text = text;
        item.Format = f;
        item.Block = b;
        item.SamePara = !first;
        item.Tag = f.stringProperty(richprop::Tag);
        item.Hidden = f.boolProperty(richprop::Hidden);
        item.StyleNo = f.intProperty(richprop::TextStyle);
        out.push_back(item);
        first = false;
    }
    if (first) {
        // An empty paragraph is one text item without text.
        TRichItem item;
        // Length stays 0, and the style number comes from the block's character format, since
        // there is no fragment to ask.
        item.Position = b.position();
        item.Format = b.charFormat();
        item.StyleNo = item.Format.intProperty(richprop::TextStyle);
        item.Block = b;
        out.push_back(item);
    }
}

} // namespace

TRichItemList RichItems(QTextFrame::iterator Begin, QTextFrame::iterator End)
{
    TRichItemList out;
    for (auto it = Begin; it != End; ++it) {
        // Of the child frames only tables give an item; their cells are not entered here, which
        // keeps the list to one level.
        if (QTextFrame *fr = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(fr)) {
                TRichItem item;
                item.Kind = TRichItemKind::Table;
                item.StyleNo = rvsTable;
                item.Table = t;
                // A frame has a marker character before its first position and one at its last,
                // and the item covers both. With first 6 and last 14, Position is 5 and Length 10,
                // so EndPosition is 15, just behind the table.
                item.Position = t->firstPosition() - 1;
                item.Length = t->lastPosition() - t->firstPosition() + 2;
                out.push_back(item);
            }
            continue;
        }
        AddBlockItems(it.currentBlock(), out);
    }
    return out;
}

TRichItemList RichItems(const QTextDocument *Doc)
{
    QTextFrame *root = Doc->rootFrame();
    return RichItems(root->begin(), root->end());
}

// An empty cell still holds one paragraph, so it gives one text item without text.
TRichItemList RichCellItems(const QTextTableCell &Cell) { return RichItems(Cell.begin(), Cell.end()); }

// Goes through the tables in Items only. A table inside a cell is reached by listing that cell's
// items and calling this again, as VisitItems does.
void ForEachRichCell(const TRichItemList &Items,
                     const std::function<void(const QTextTableCell &)> &Visit)
{
    for (const TRichItem &item : Items) {
        if (item.Kind != TRichItemKind::Table)
            continue;
        for (int r = 0; r < item.Table->rows(); ++r)
            for (int c = 0; c < item.Table->columns(); ++c) {
                // cellAt returns the same cell for each grid place it covers. If the cell at 0,0
                // spans two columns, the call for 0,1 returns a cell whose column is 0, and the
                // test below skips it.
                const QTextTableCell cell = item.Table->cellAt(r, c);
                // A merged cell is visited once, at its first row and column.
                if (cell.row() == r && cell.column() == c)
                    Visit(cell);
            }
    }
}

namespace
{
// Not in document order: the plain items of a level come first, then the contents of its table
// cells, so text after a table is visited before the text inside it. The recursion ends at cells
// without tables.
void VisitItems(const TRichItemList &items, const std::function<void(const TRichItem &)> &Visit)
{
    for (const TRichItem &item : items)
        if (item.Kind != TRichItemKind::Table)
            Visit(item);
    ForEachRichCell(items, [&](const QTextTableCell &cell) { VisitItems(RichCellItems(cell), Visit); });
}

// Lists only what the format sets, so an unset size or colour differs from one that equals the
// default. Arial, 10 points, bold gives "Arial 10 b". Only the first font family appears, and
// colours lose their alpha.
QString FormatSummary(const QTextCharFormat &f)
{
    QStringList s;
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty())
        s << fam.first();
    if (f.hasProperty(QTextFormat::FontPointSize))
        s << QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::Bold)
        s << QStringLiteral("b");
    if (f.fontItalic())
        s << QStringLiteral("i");
    if (f.fontUnderline())
        s << QStringLiteral("u");
    if (f.fontStrikeOut())
        s << QStringLiteral("s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s << QStringLiteral("sub");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s << QStringLiteral("fg") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s << QStringLiteral("bg") + f.background().color().name();
    if (f.isAnchor())
        s << QStringLiteral("href=") + f.anchorHref() + QLatin1Char('|') + f.toolTip();
    return s.join(QLatin1Char(' '));
}

void DumpItems(const TRichItemList &items, const QString &indent, QString &out)
{
    for (const TRichItem &item : items) {
        out += indent;
        QTextBlock b = item.Block;
        // Paragraph data is written once, with the paragraph's first item. A table item has no
        // block, so the validity test keeps it out.
        if (!item.SamePara && b.isValid()) {
            const QTextBlockFormat bf = b.blockFormat();
            out += QStringLiteral("[para align=%1 indent=%2/%3/%4").arg(int(bf.alignment())).arg(bf.leftMargin()).arg(bf.rightMargin()).arg(bf.textIndent());
            if (QTextList *l = b.textList())
                out += QStringLiteral(" list=%1/%2/%3").arg(int(l->format().style())).arg(l->format().indent()).arg(l->format().intProperty(richprop::ListStart));
            out += QStringLiteral("] ");
        }
        switch (item.Kind) {
        case TRichItemKind::Text:
            // Text and summary go in through one arg call, so a "%4" inside the text is not taken
            // for a placeholder.
            out += QStringLiteral("text tag=%1 hidden=%2 \"%3\" {%4}")
                       .arg(item.Tag)
                       .arg(item.Hidden)
                       .arg(item.Text, FormatSummary(item.Format));
            break;
        case TRichItemKind::Label:
            out += QStringLiteral("label %1 caption=%2 tag=%3 {%4}")
                       .arg(item.StyleNo)
                       .arg(item.Caption, item.Tag, FormatSummary(item.Format));
            break;
        case TRichItemKind::Picture: {
            const QTextImageFormat f = item.Format.toImageFormat();
            // Only the number of stored bytes is written, not their content.
            out += QStringLiteral("picture %1 %2x%3 %4 bytes=%5")
                       .arg(item.StyleNo)
                       .arg(f.width())
                       .arg(f.height())
                       .arg(f.stringProperty(richprop::PictureType))
                       .arg(f.property(richprop::PictureData).toByteArray().size());
            break;
        }
        case TRichItemKind::Control:
            out += QStringLiteral("control %1 tag=%2 [%3]")
                       .arg(item.Format.stringProperty(richprop::ControlClass), item.Tag,
                            item.Format.stringProperty(richprop::ControlProps));
            break;
        case TRichItemKind::Table: {
            out += QStringLiteral("table %1x%2\n").arg(item.Table->rows()).arg(item.Table->columns());
            for (int r = 0; r < item.Table->rows(); ++r)
                for (int c = 0; c < item.Table->columns(); ++c) {
                    const QTextTableCell cell = item.Table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    // The row and column are the cell's first ones, and the spans tell how far it
                    // reaches. A cell without a background leaves bg empty.
                    out += indent + QStringLiteral("  cell %1,%2 span %3x%4 bg=%5\n")
                                        .arg(r)
                                        .arg(c)
                                        .arg(cell.rowSpan())
                                        .arg(cell.columnSpan())
                                        .arg(cell.format().background().style() == Qt::NoBrush
                                                 ? QString()
                                                 : cell.format().background().color().name());
                    // Cell contents sit four spaces deeper, so nested tables can be told apart by
                    // their indent.
                    DumpItems(RichCellItems(cell), indent + QStringLiteral("    "), out);
                }
            // The table and cell lines have already ended themselves; going on to the common line
            // end would add an empty line.
            continue;
        }
        }
        out += QLatin1Char('\n');
    }
}
} // namespace

void ForEachRichItem(const QTextDocument *Doc, const std::function<void(const TRichItem &)> &Visit)
{
    VisitItems(RichItems(Doc), Visit);
}

QString RichItemDump(const QTextDocument *Doc)
{
    QString out;
    DumpItems(RichItems(Doc), QString(), out);
    return out;
}

void RegisterRichObjectHandlers(QTextDocument *Doc)
{
    // Drawing needs fonts and images of a GUI application. In a console program the function
    // returns before documentLayout() would create a layout.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The document is the parent of both handlers and deletes them with itself.
    auto *h = new LabelHandler(Doc);
    // The layout holds the registration, not the document, so a document given another layout
    // needs this call again.
    Doc->documentLayout()->registerHandler(kRichLabelObject, h);
    // Takes the place of Qt's own image handler for this layout.
    Doc->documentLayout()->registerHandler(QTextFormat::ImageObject, new ImageHandler(Doc));
}

} // namespace bvx

#include "rich_document.moc"
