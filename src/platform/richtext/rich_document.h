#pragma once
// A formatted document over QTextDocument, seen as a list of items the way
// the phrase code expects: text fragments within a paragraph, one-character
// objects (labels, embedded controls, pictures) and tables whose cells hold
// item lists of their own. Item data (style numbers, tags, captions, hidden
// text) lives in character-format properties, so it survives every edit
// Qt makes and is written out by the RTF writer.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace bvx
{

// Character-format properties that carry item data.
namespace richprop
{
constexpr int Tag = QTextFormat::UserProperty + 0x100;   // QString
constexpr int ItemStyle = Tag + 1;                        // int: negative style of an object item
constexpr int Caption = Tag + 2;                          // QString: label text
constexpr int Hidden = Tag + 3;                           // bool: hidden text (comments); part of the style
constexpr int TextStyle = Tag + 4;                        // int: text style number
constexpr int PictureData = Tag + 5;                      // QByteArray: picture as stored
constexpr int PictureType = Tag + 6;                      // QString: "png", "jpeg", "dib"
constexpr int ControlClass = Tag + 7;                     // QString: class of an embedded control
constexpr int ControlProps = Tag + 8;                     // QString: "name=value" lines
constexpr int ListStart = QTextFormat::UserProperty + 0x120; // int: own start number of a list
} // namespace richprop

// Object types of the one-character items.
constexpr int kRichLabelObject = QTextFormat::UserObject + 1;
constexpr int kRichControlObject = QTextFormat::UserObject + 2;

// Style numbers of the items that are not text.
constexpr int rvsPicture = -3;
constexpr int rvsComponent = -5;
constexpr int rvsHotspot = -10;
constexpr int rvsTable = -60;

enum class TRichItemKind { Text, Label, Picture, Control, Table };

struct TRichItem {
    TRichItemKind Kind = TRichItemKind::Text;
    int StyleNo = 0;       // text style of text items; the negative item style of others
    int Position = 0;      // document position of the first character (of the table)
    int Length = 0;        // characters; 0 for an empty paragraph
    QString Text;          // the characters of a text item
    QString Tag;
    QString Caption;       // labels
    bool SamePara = false; // not the first item of its paragraph
    bool Hidden = false;
    QTextCharFormat Format;
    QTextTable *Table = nullptr;
    QTextBlock Block;
    bool HasText() const { return Kind == TRichItemKind::Text && !Text.isEmpty(); }
    bool IsLabel() const { return Kind == TRichItemKind::Label; }
    int EndPosition() const { return Position + Length; }
};
using TRichItemList = std::vector<TRichItem>;

// Where pictures of imported HTML come from: data: addresses are decoded
// here; anything else goes to the loader (none: refused). Files are never read.
using TRichResourceLoader = std::function<QByteArray(const QUrl &Url)>;

class RichDocument
{
public:
    RichDocument();
    ~RichDocument();
    RichDocument(const RichDocument &) = delete;
    RichDocument &operator=(const RichDocument &) = delete;

    QTextDocument *Document() const { return fDoc.get(); }
    // The caret of the windowless editor; insertions happen here.
    QTextCursor &Caret() { return fCaret; }
    void Clear();
    bool IsEmpty() const;

    // Text styles: formats without item data, found equal or added.
    int TextStyleCount() const { return int(fStyles.size()); }
    // A style number the sheet does not hold gives the substitute (white on red).
    QTextCharFormat TextStyle(int StyleNo) const;
    int FindOrAddTextStyle(const QTextCharFormat &Format);
    void SetDefaultFont(const QString &Family, double PointSize, int FontStyles);
    int CurTextStyleNo() const { return fCurStyle; }
    void SetCurTextStyleNo(int StyleNo) { fCurStyle = StyleNo; }
    // The style of the character before the caret (or after it at a paragraph start).
    int StyleAtCaret() const;

    // Insertions at the caret in the current text style.
    void InsertText(const QString &Text, const QString &Tag = QString(), bool Hidden = false);
    void InsertLabel(int ItemStyle, const QString &Caption, const QString &Tag, const QColor &Back);
    void InsertParagraphBreak();
    // Picture from stored bytes ("png", "jpeg" …); size in pixels, 0: its own.
    bool InsertPicture(const QByteArray &Data, const QString &Type, int Width, int Height);

    // Reads HTML through Qt's importer; pictures through Loader as above.
    void SetHtml(const QString &Html, const TRichResourceLoader &Loader);
    // Gives imported fragments their style numbers and pictures their bytes.
    void AdoptFormats();

    // The format of a text item of a style with its tag.
    QTextCharFormat ItemFormat(int StyleNo, const QString &Tag, bool Hidden = false) const;

private:
    std::unique_ptr<QTextDocument> fDoc; // a document that loads no files
    QTextCursor fCaret;
    std::vector<QTextCharFormat> fStyles;
    int fCurStyle = 0;
    int fPictureCount = 0;
};

// Many changes made as one edit: the document settles once at the end (and
// an editor undoes them as one step).
class TRichEditBlock
{
public:
    explicit TRichEditBlock(QTextDocument *Doc) : fCursor(Doc) { fCursor.beginEditBlock(); }
    ~TRichEditBlock() { fCursor.endEditBlock(); }
    TRichEditBlock(const TRichEditBlock &) = delete;
    TRichEditBlock &operator=(const TRichEditBlock &) = delete;

private:
    QTextCursor fCursor;
};

// Format of a character format without the item properties (the style part).
QTextCharFormat RichStylePart(const QTextCharFormat &Format);

// The items of one document data: the document's top level or a table cell.
TRichItemList RichItems(QTextFrame::iterator Begin, QTextFrame::iterator End);
TRichItemList RichItems(const QTextDocument *Doc);
TRichItemList RichCellItems(const QTextTableCell &Cell);
// Every table cell of the document data, row by row, column by column, inner tables too.
void ForEachRichCell(const TRichItemList &Items,
                     const std::function<void(const QTextTableCell &)> &Visit);
// Every item of the document, table cells included (tables themselves not passed).
void ForEachRichItem(const QTextDocument *Doc, const std::function<void(const TRichItem &)> &Visit);

// One line per item: kind, style, tag, caption, text, paragraph flag and the
// visible format; cells nested. Two documents with equal dumps hold equal items.
QString RichItemDump(const QTextDocument *Doc);

// Colours as the phrase data stores them: 0x00BBGGRR; 0x1FFFFFFF is none.
constexpr quint32 kRichNoColor = 0x1FFFFFFF;
QColor RichColor(quint32 Color);
quint32 RichColorValue(const QColor &Color);

// Drawing of labels and of pictures from the document's own resources (never
// from files); a view registers them before it shows the document.
void RegisterRichObjectHandlers(QTextDocument *Doc);

} // namespace bvx
