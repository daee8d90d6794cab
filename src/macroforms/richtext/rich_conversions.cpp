/*
 * Converts phrases between their stored form (called RVF here, but itself RTF), other RTF, HTML,
 * plain text and pictures, and also trims, restyles, tests and inserts them. The usual path loads
 * bytes into a windowless RichDocument through LoadRichText, edits it there and writes it out with
 * one of the GetRichView functions. Those apply the case mode to the very document they are given,
 * so the selection functions first copy the selection into a document of its own.
 * RichMacroSettings is shared state: it brings in the case mode and import options and takes out
 * the last load error. Edits that change text lengths run from the last item back, so positions
 * collected beforehand stay valid.
 */
#include "macroforms/richtext/rich_conversions.h"

#include "foundation/logger.h"
#include "foundation/text_scanning.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macros/macro_cipher.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/web_download.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextList>

#include <map>

#include <cmath>

namespace bvx
{

namespace
{

// A remote picture of imported HTML larger than this is refused.
constexpr qint64 kMaxRemotePictureBytes = 16 * 1024 * 1024;

void LogLoad(bool ok, const QString &text)
{
    Log.Add(QStringLiteral("RVF Formatted phrase loaded with result %1: %2")
                .arg(ok ? QStringLiteral("True") : QStringLiteral("False"), text),
            true, -1);
}

// Replaces the text of every text item (from the last, so positions hold).
void MapTextItems(RichDocument &doc, const std::function<QString(const TRichItem &)> &f)
{
    // Changes are collected before the first edit, so the visit never walks a document that is
    // being altered. Items whose text comes back the same are not touched at all.
    std::vector<std::pair<TRichItem, QString>> changes;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (!it.HasText())
            return;
        const QString t = f(it);
        if (t != it.Text)
            changes.push_back({it, t});
    });
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        QTextCursor c(doc.Document());
        c.setPosition(it->first.Position);
        c.setPosition(it->first.EndPosition(), QTextCursor::KeepAnchor);
        c.insertText(it->second, it->first.Format);
    }
}

// A windowless document loaded from stored data (the program's RTF or other RTF).
bool Load(RichDocument &doc, const QByteArray &data, bool isRVF)
{
    return LoadRichText(doc, data, isRVF);
}

} // namespace

// Loads stored or foreign RTF into Edit. Empty data counts as an empty document and succeeds
// before the settings are touched. A true result can still leave text in LastRichLoadError,
// because warnings are reported there too; only the return value tells failure from success.
bool LoadRichText(RichDocument &Edit, const QByteArray &Data, bool IsRVF)
{
    if (Data.isEmpty())
        return true;
    TRichMacroSettings &s = RichMacroSettings();
    s.LastRichLoadError.clear();
    if (!IsRTF(Data)) {
        // Binary documents of another installation cannot be read here.
        s.LastRichLoadError = QStringLiteral(
            "Formatted text in an unsupported binary format (not RTF); it is kept as stored");
        LogLoad(false, s.LastRichLoadError);
        return false;
    }
    const TRtfReadResult r = ReadRTF(Edit, Data);
    if (!r.Ok) {
        // IsRVF changes nothing but the message. For stored phrases the reader's own error is
        // kept; for other RTF the setting gets a general text and the detail goes to the log
        // alone.
        s.LastRichLoadError = IsRVF ? r.Error : QStringLiteral("Failed to load RTF");
        LogLoad(false, IsRVF ? s.LastRichLoadError
                             : s.LastRichLoadError + QStringLiteral(" (") + r.Error + u')');
        return false;
    }
    if (r.Warnings & 0xFFFF) {
        s.LastRichLoadError = GetRVFWarningsText(r.Warnings);
        LogLoad(true, s.LastRichLoadError);
    }
    return true;
}

// Bit n of Flags selects entry n of the table, so the order of the entries is fixed by the flag
// values. Flags of 5, for example, joins entries 0 and 2. Higher bits are ignored, and a result
// that is not empty ends with a comma and a space, since each entry carries its own separator.
QString GetRVFWarningsText(quint32 Flags)
{
    static const char *texts[] = {
        "Picture of unknown/unregistered type (use RegisterClass), ",
        "Control of unknown/unregistered type (use RegisterClass), ",
        "Invalid index of text/paragraph/list style, ",
        "Invalid image index in \"bullet\" or \"hotspot\", ",
        "Mismatched Unicode/ANSI type of text (was converted to Unicode), ",
        "Mismatched Unicode/ANSI type of text (was converted to ANSI), ",
        "Invalid picture data (was replaced with RVStyle.InvalidPicture.Graphic), ",
        "Unknown properties of items in the collections of text/paragraph/lists. Probably, RVF "
        "was saved with newer version of component, ",
        "Unknown properties of controls, ",
        "Units of measurement were converted, "};
    QString out;
    for (int bit = 0; bit < 10; ++bit)
        if (Flags & (1u << bit))
            out += QLatin1String(texts[bit]);
    return out;
}

// Rewrites the document in place according to the shared CaseMode: 2 puts the text of all text
// items in capitals, 1 raises the first letter of the first text item only, and other values
// change nothing.
void ApplyCaseMode(RichDocument &Doc)
{
    const int mode = RichMacroSettings().CaseMode;
    if (mode == 2) {
        MapTextItems(Doc, [](const TRichItem &it) { return it.Text.toUpper(); });
    } else if (mode == 1) {
        // The flag outlives the single calls of the lambda, so later items return their own text
        // and MapTextItems skips them. "hello " followed by a bold "world" becomes "Hello " and
        // "world".
        bool done = false;
        MapTextItems(Doc, [&](const TRichItem &it) {
            if (done)
                return it.Text;
            done = true;
            return it.Text.left(1).toUpper() + it.Text.mid(1);
        });
    }
}

// Written without a save hook, unlike the RTF, text and HTML getters below, which pass macro items
// through SaveMacroItemAsText. View itself keeps the changed case afterwards.
QByteArray GetRichViewRVF(RichDocument &View)
{
    ApplyCaseMode(View);
    return WriteRTF(View);
}

QByteArray GetRichViewRTF(RichDocument &Edit)
{
    ApplyCaseMode(Edit);
    return WriteRTF(Edit, SaveMacroItemAsText, false, false);
}

QString GetRichViewText(RichDocument &View)
{
    ApplyCaseMode(View);
    return WritePlainText(View, SaveMacroItemAsText);
}

// Besides the case mode, font conversion type 2 also alters Edit itself, so a caller that still
// needs the original formatting must pass a copy.
QByteArray GetRichViewHTML(RichDocument &Edit)
{
    ApplyCaseMode(Edit);
    if (RichMacroSettings().HTMLFontConversionType == 2) {
        // Every text that is not a link takes the default style.
        std::vector<TRichItem> items;
        ForEachRichItem(Edit.Document(), [&](const TRichItem &it) {
            if (it.HasText() && it.StyleNo > 0 && !it.Format.isAnchor())
                items.push_back(it);
        });
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            QTextCursor c(Edit.Document());
            c.setPosition(it->Position);
            c.setPosition(it->EndPosition(), QTextCursor::KeepAnchor);
            // setCharFormat replaces the whole format, so the item's tag and hidden state are
            // handed to ItemFormat to be built into the new one; otherwise they would be lost with
            // the old style.
            c.setCharFormat(Edit.ItemFormat(0, it->Tag, it->Hidden));
        }
    }
    QString html = WriteHTMLText(Edit, SaveMacroItemAsText);
    // Paragraphs are "div" elements; a closing "p" would become a "span".
    RenameLastElement(u"p", u"span", html);
    return html.toUtf8();
}

// An empty SaveHandler falls back to SaveMacroItemAsText, the hook GetRichViewText uses. Text is
// cleared first, so it is empty after a failed load.
bool RVFToText(const QByteArray &RVF, QString &Text, const TRichSaveItemHook &SaveHandler)
{
    Text.clear();
    RichDocument doc;
    if (!Load(doc, RVF, true))
        return false;
    ApplyCaseMode(doc);
    Text = WritePlainText(doc, SaveHandler ? SaveHandler : TRichSaveItemHook(SaveMacroItemAsText));
    return true;
}

namespace
{

// Macro runs enciphered in place: each whole macro's text goes through the
// cipher and is parsed into a run again.
void EncryptMacroRuns(RichDocument &doc)
{
    // The spans are taken once and worked through from the last, because enciphered text may
    // differ in length and would shift the spans behind it. Spans of local labels stay as they are
    // in this pass.
    std::vector<TMacroSpan> spans = MacroSpans(doc);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (it->IsLocalLabel)
            continue;
        QTextCursor &c = doc.Caret();
        // InsertPhraseText is given no position, so the macro's range is selected on the
        // document's own caret, which has moved when this function ends.
        c.setPosition(it->Start);
        c.setPosition(it->End, QTextCursor::KeepAnchor);
        InsertPhraseText(doc, EncryptMacroParams(it->Text, false, false), -1, true);
    }
}

} // namespace

// Unlike the other conversions this one catches exceptions: they are logged and turned into false.
// RTF is empty after either kind of failure, so no half-written result reaches the caller.
bool RVFToRTF(const QByteArray &RVF, bool EncryptMacros, QByteArray &RTF)
{
    RTF.clear();
    try {
        RichDocument doc;
        if (!Load(doc, RVF, true))
            return false;
        if (EncryptMacros)
            EncryptMacroRuns(doc);
        ApplyCaseMode(doc);
        // Labels are written as their tag (enciphered when asked); pictures left out.
        RTF = WriteRTF(
            doc,
            [EncryptMacros](const TRichItem &it, TRichTarget t, QString &out) {
                if (t == TRichTarget::RTF && it.Kind == TRichItemKind::Label &&
                    (it.StyleNo == rvsMacroLabel || it.StyleNo == rvsMacroLabelLocal)) {
                    out = EncryptMacros ? EncryptMacroParams(it.Tag, false, false) : it.Tag;
                    return true;
                }
                return SaveMacroItemAsText(it, t, out);
            },
            true, false);
        return true;
    } catch (const std::exception &e) {
        Log.Add(QString::fromLocal8Bit(e.what()), true, -1);
        RTF.clear();
        return false;
    }
}

bool RVFToHTML(const QByteArray &RVF, QByteArray &HTML)
{
    HTML.clear();
    RichDocument doc;
    ApplyDefaultFont(doc);
    if (!Load(doc, RVF, true))
        return false;
    HTML = GetRichViewHTML(doc);
    return true;
}

// Turns foreign RTF into a stored phrase and its macros into items. Empty input succeeds with an
// empty result, and input that is already native is handed back byte for byte, without loading it
// or applying the case mode.
bool RTFToRVF(const QByteArray &RTF, TCustomQozData *DataContext, QByteArray &RVF)
{
    RVF.clear();
    if (RTF.isEmpty())
        return true;
    // The program's own documents already hold their macros as items.
    if (IsNativeRTF(RTF)) {
        RVF = RTF;
        return true;
    }
    TCustomQozData *saved = nullptr;
    if (DataContext)
        saved = SetMacroDataContext(DataContext, true);
    // Puts the previous data context back on every way out, including the early return after a
    // failed load. It acts only when a context was passed in, since otherwise none was exchanged.
    // The new context has to be in force before ConvertMacroItems runs.
    struct Restore {
        bool on;
        TCustomQozData *prev;
        ~Restore()
        {
            if (on)
                SetMacroDataContext(prev, true);
        }
    } restore{DataContext != nullptr, saved};
    RichDocument doc;
    if (!Load(doc, RTF, false))
        return false;
    ConvertMacroItems(doc);
    RVF = GetRichViewRVF(doc);
    return true;
}

bool RTFToText(const QByteArray &RTF, QString &Text)
{
    Text.clear();
    RichDocument doc;
    if (!Load(doc, RTF, false))
        return false;
    Text = GetRichViewText(doc);
    return true;
}

bool RTFToHTML(const QByteArray &RTF, QByteArray &HTML)
{
    HTML.clear();
    RichDocument doc;
    ApplyDefaultFont(doc);
    if (!Load(doc, RTF, false))
        return false;
    HTML = GetRichViewHTML(doc);
    return true;
}

// The text goes in as it stands, with no macro parsing, which is where this differs from
// TextToRVF.
bool TextToRTF(const QString &Text, QByteArray &RTF)
{
    RichDocument doc;
    doc.InsertText(Text);
    RTF = GetRichViewRTF(doc);
    return true;
}

// Macro comments are removed before the text is inserted through InsertPhraseText, the same
// routine that EncryptMacroRuns uses to parse macros back into runs.
bool TextToRVF(const QString &Text, QByteArray &RVF)
{
    QString t = Text;
    RemoveMacroComments(t, false, false);
    RichDocument doc;
    InsertPhraseText(doc, t, -1);
    RVF = GetRichViewRVF(doc);
    return true;
}

bool HTMLToRVF(const QByteArray &HTML, QByteArray &RVF)
{
    RVF.clear();
    QByteArray bytes = HTML;
    // The byte order mark belongs to the encoding and not to the phrase, so it is cut off before
    // decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Text passes as Unicode (the stored HTML is UTF-8).
    const QString html = QString::fromUtf8(bytes);
    RichDocument doc;
    ApplyDefaultFont(doc);
    // The loader stays empty unless the settings allow remote pictures, and SetHtml is then given
    // nothing to fetch them with.
    TRichResourceLoader remote;
    if (RichMacroSettings().AllowRemotePictures)
        remote = [](const QUrl &url) {
            // As every web request of the program: its user agent and
            // certificate bundle, and a bound on what a picture may weigh.
            THTTPRequest r;
            r.URL = url.toString();
            r.UserAgent = FileServices().UserAgent;
            r.CAFile = FileServices().CAFile;
            r.MaxBody = kMaxRemotePictureBytes;
            const THTTPResult res = HTTPGet(r);
            // Tested ahead of Ok, so a picture cut off at the size limit is dropped as a whole
            // instead of being used in part.
            if (res.Truncated)
                return QByteArray();
            return res.Ok ? res.Data : QByteArray();
        };
    doc.SetHtml(html, remote);
    RVF = GetRichViewRVF(doc);
    return true;
}

// A null Source means the system clipboard. False means there was no HTML to convert. The HTML is
// encoded as UTF-8 because HTMLToRVF takes bytes in that encoding.
bool HTMLClipboardToRVF(QByteArray &RVF, const QMimeData *Source)
{
    RVF.clear();
    if (!Source)
        Source = QGuiApplication::clipboard()->mimeData();
    if (!Source || !Source->hasHtml())
        return false;
    return HTMLToRVF(Source->html().toUtf8(), RVF);
}

// Stores the picture as PNG at its full resolution; MaxWidth limits only the size it is shown at.
// A MaxWidth or PixelsPerInch of zero or less turns the limit off, and a null image gives false
// with RVF empty.
bool PictureToRVF(const QImage &Graphic, int MaxWidth, int PixelsPerInch, QByteArray &RVF)
{
    RVF.clear();
    if (Graphic.isNull())
        return false;
    int w = Graphic.width(), h = Graphic.height();
    if (MaxWidth > 0 && PixelsPerInch > 0) {
        // MaxWidth is in pixels at PixelsPerInch and is converted to 96 per inch. With 600 at 120
        // the limit is 480, so a picture of 960 by 600 becomes 470 wide, ten below the limit, and
        // 294 high (293.75 rounded up). A picture exactly 480 wide keeps its size.
        const int W = int(std::lround(double(MaxWidth) * 96 / PixelsPerInch));
        if (w > W) {
            const int nw = W - 10;
            h = int(std::ceil(nw / (double(Graphic.width()) / Graphic.height())));
            w = nw;
        }
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!Graphic.save(&buf, "PNG"))
        return false;
    RichDocument doc;
    if (!doc.InsertPicture(png, QStringLiteral("png"), w, h))
        return false;
    RVF = GetRichViewRVF(doc);
    return true;
}

bool PictureFileToRVF(const QString &FileName, int MaxWidth, int PixelsPerInch, QByteArray &RVF)
{
    QImageReader reader(FileName);
    const QImage img = reader.read();
    // A file that cannot be read yields a null image, which PictureToRVF answers with false.
    return PictureToRVF(img, MaxWidth, PixelsPerInch, RVF);
}

// Turns macros into literal text. Macro labels and controls are replaced by their tag, compact
// macro items by the part of the tag that holds their text, and ordinary text by itself; all of it
// is then escaped. Tables, pictures and empty text items are left alone, though the text inside
// tables is reached as items of its own.
bool MakeRichTextLiteral(const QByteArray &Data, bool IsRVF, QByteArray &RVF)
{
    RVF.clear();
    RichDocument doc;
    if (!Load(doc, Data, IsRVF))
        return false;
    struct Change {
        TRichItem Item;
        QString Text;
    };
    std::vector<Change> changes;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        QString t;
        if (IsMacroLabelItem(it) || it.Kind == TRichItemKind::Control) {
            t = it.Tag;
        } else if (it.Kind == TRichItemKind::Text && !it.Text.isEmpty()) {
            t = IsCompactMacroItem(it) ? it.Tag.mid(8) : it.Text;
        } else {
            return;
        }
        EscapeMacroText(t);
        changes.push_back({it, t});
    });
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        QTextCursor c(doc.Document());
        c.setPosition(it->Item.Position);
        c.setPosition(it->Item.EndPosition(), QTextCursor::KeepAnchor);
        // Only the style part of the old format is carried over, and its style number is looked up
        // afresh, so the new text looks the same without taking on the macro item's other
        // properties.
        QTextCharFormat f = RichStylePart(it->Item.Format);
        f.setProperty(richprop::TextStyle, doc.FindOrAddTextStyle(f));
        c.insertText(it->Text, f);
    }
    RVF = GetRichViewRVF(doc);
    return true;
}

bool ReplaceMacrosInRichText(const QByteArray &Data, const QString &Replacement, bool IsRVF,
                             QByteArray &Output, bool ToRVF)
{
    Output.clear();
    RichDocument doc;
    if (!Load(doc, Data, IsRVF))
        return false;
    // The replacement travels through the shared settings and not as an argument, so it has to be
    // set before WriteRTF runs and stays there after the call.
    RichMacroSettings().ReplacementText = Replacement;
    ApplyCaseMode(doc);
    Output = ToRVF ? WriteRTF(doc) : WriteRTF(doc, SaveMacroItemAsReplacement, false, false);
    return true;
}

// Replaces whole macros in plain text. Positions here count from 1 while QString counts from 0,
// hence the p - 1. In "a{#b}c" the macro opens at 2 and closes at 5, so four characters are
// removed from index 1.
void ReplaceMacrosInText(const QString &Text, const QString &Replacement, QString &Output)
{
    Output = Text;
    int p = PosTextUnescaped(Output, u"{#", 1, int(Output.size()), u"\\\\\\");
    while (p > 0) {
        const int close = FindMatchingClose(Output, p, u"{#", u"\\\\\\", u"}");
        int next;
        if (close > 0) {
            Output.remove(p - 1, close - p + 1);
            Output.insert(p - 1, Replacement);
            // The search goes on behind the inserted text, so a Replacement that itself contains a
            // macro is not replaced again, which could otherwise go on forever.
            next = p + int(Replacement.size());
        } else {
            // An opening without a matching close stays in the text; moving on by one still finds
            // macros that start later inside it.
            next = p + 1;
        }
        p = PosTextUnescaped(Output, u"{#", next, int(Output.size()), u"\\\\\\");
    }
}

// Strips the edges of Text and counts what was removed. Line breaks are first unified to a single
// carriage return, and those inside the text stay in that form. "  a " followed by a line break
// gives 2 leading spaces, 1 trailing space and 1 break.
void TrimTextForPaste(QString &Text, int &LeadingSpaces, int &TrailingSpaces, int &TrailingBreaks)
{
    LeadingSpaces = TrailingSpaces = TrailingBreaks = 0;
    if (Text.isEmpty())
        return;
    Text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(u'\n', u'\r');
    // Breaks go first because they hide the spaces in front of them. Leading spaces are taken
    // before trailing ones, so a text of three spaces counts as 3 leading and 0 trailing.
    while (Text.endsWith(u'\r')) {
        Text.chop(1);
        ++TrailingBreaks;
    }
    while (Text.startsWith(u' ')) {
        Text.remove(0, 1);
        ++LeadingSpaces;
    }
    while (Text.endsWith(u' ')) {
        Text.chop(1);
        ++TrailingSpaces;
    }
}

// The counterpart of TrimTextForPaste for RTF. It counts either trailing spaces or trailing
// breaks, never both, and a text of spaces alone counts as trailing here. RTF is rewritten through
// GetRichViewRTF, so the case mode applies as well; it stays untouched when empty, when loading
// fails or when there are no items.
bool TrimRichTextForPaste(QByteArray &RTF, int &LeadingSpaces, int &TrailingSpaces,
                          int &TrailingBreaks)
{
    LeadingSpaces = TrailingSpaces = TrailingBreaks = 0;
    if (RTF.isEmpty())
        return true;
    RichDocument doc;
    if (!Load(doc, RTF, false))
        return false;
    QTextDocument *d = doc.Document();
    TRichItemList items = RichItems(d);
    if (items.empty())
        return true;
    auto trimItem = [&](const TRichItem &it, bool leading) {
        int n = 0;
        if (leading)
            while (n < it.Text.size() && it.Text[n] == u' ')
                ++n;
        else
            while (n < it.Text.size() && it.Text[it.Text.size() - 1 - n] == u' ')
                ++n;
        if (n > 0) {
            QTextCursor c(d);
            c.setPosition(leading ? it.Position : it.EndPosition() - n);
            c.setPosition(leading ? it.Position + n : it.EndPosition(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        return n;
    };
    // Trailing first, so the first item's positions stay valid.
    const TRichItem last = items.back();
    if (last.HasText() && last.Text.endsWith(u' ')) {
        TrailingSpaces = trimItem(last, false);
    } else {
        // Empty lines at the end, not the first item and not after a table.
        while (items.size() > 1) {
            const TRichItem &it = items.back();
            const TRichItem &prev = items[items.size() - 2];
            if (it.Kind != TRichItemKind::Text || !it.Text.isEmpty() || it.SamePara ||
                prev.Kind == TRichItemKind::Table)
                break;
            QTextCursor c(d);
            // An empty last line has no characters of its own. Removing the paragraph separator
            // just before it joins it to the line above, and the items are then read again because
            // the old list no longer fits.
            c.setPosition(it.Position - 1);
            c.setPosition(it.Position, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            ++TrailingBreaks;
            items = RichItems(d);
        }
    }
    // Read again because the trailing pass may have shortened the first item when it is also the
    // last.
    items = RichItems(d);
    if (!items.empty() && items.front().HasText())
        LeadingSpaces = trimItem(items.front(), true);
    RTF = GetRichViewRTF(doc);
    return true;
}

namespace
{

// Whether the paragraph has anything plain text could not hold: a list, a page break before it,
// margins, an indent, a background, or an alignment other than left, leading or none.
bool BlockFormatted(const QTextBlock &b)
{
    if (!b.isValid())
        return false;
    const QTextBlockFormat f = b.blockFormat();
    if (b.textList())
        return true;
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        return true;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (f.hasProperty(QTextFormat::BlockAlignment) && a != Qt::AlignLeft && a != Qt::AlignLeading &&
        a != 0)
        return true;
    return f.leftMargin() != 0 || f.rightMargin() != 0 || f.textIndent() != 0 ||
           f.topMargin() != 0 || f.bottomMargin() != 0 ||
           (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush);
}

// Compares the look of an item with the base style. Hidden text never counts as different, and
// neither does text that already has the base style's number.
bool IsStyleDifferent(RichDocument &doc, const TRichItem &it, int baseStyleNo)
{
    const QTextCharFormat s = RichStylePart(it.Format);
    const QTextCharFormat b = doc.TextStyle(baseStyleNo);
    if (it.Kind == TRichItemKind::Text && it.StyleNo == baseStyleNo)
        return false;
    if (s.boolProperty(richprop::Hidden))
        return false;
    // A format without a family or size of its own takes that of style 0, so a missing value and
    // the same value written out compare as equal.
    auto fam = [&](const QTextCharFormat &f) {
        const QStringList l = f.fontFamilies().toStringList();
        return l.isEmpty() ? doc.TextStyle(0).fontFamilies().toStringList().value(0) : l.first();
    };
    auto size = [&](const QTextCharFormat &f) {
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                         : doc.TextStyle(0).fontPointSize();
    };
    if (fam(s) != fam(b) || size(s) != size(b) || s.fontWeight() != b.fontWeight() ||
        s.fontItalic() != b.fontItalic() || s.fontUnderline() != b.fontUnderline() ||
        s.fontStrikeOut() != b.fontStrikeOut() || s.verticalAlignment() != b.verticalAlignment())
        return true;
    // Colours are ignored for items with a tag, while their font and link state still count.
    const bool tagged = !it.Tag.isEmpty();
    // No brush counts as 0, while opaque black is 0xFF000000. Text explicitly set to black
    // therefore differs from a base style that sets no colour.
    auto brush = [](const QTextCharFormat &f, int prop) {
        return f.hasProperty(prop) && f.brushProperty(prop).style() != Qt::NoBrush
                   ? f.brushProperty(prop).color().rgba()
                   : 0u;
    };
    if (!tagged && brush(s, QTextFormat::ForegroundBrush) != brush(b, QTextFormat::ForegroundBrush))
        return true;
    if (!tagged && brush(s, QTextFormat::BackgroundBrush) != brush(b, QTextFormat::BackgroundBrush))
        return true;
    return s.isAnchor() != b.isAnchor();
}

} // namespace

namespace
{

// Whether an item of the range [From, To) needs formatted storage; To < 0: to the end.
bool RichFormattedIn(RichDocument &View, int BaseStyleNo, int From, int To)
{
    for (const TRichItem &it : RichItems(View.Document())) {
        // The items come in document order, so the first one at or behind To ends the search.
        if (To >= 0 && it.Position >= To)
            break;
        // An item ending exactly at From lies outside the range, but an empty item standing at
        // From is inside. With From at 5, text covering 0 to 5 is skipped and an empty line at 5
        // is tested.
        if (it.EndPosition() <= From && !(it.Length == 0 && it.Position == From))
            continue;
        if (it.Kind == TRichItemKind::Table || it.Kind == TRichItemKind::Picture ||
            it.Kind == TRichItemKind::Control)
            return true; // not a text style the sheet holds: the substitute style differs
        // The paragraph's format is tested once, at the item that begins it. A range starting at a
        // later item of the same paragraph is judged by its text styles alone.
        if (!it.SamePara && BlockFormatted(it.Block))
            return true;
        if (IsStyleDifferent(View, it, BaseStyleNo))
            return true;
    }
    return false;
}

// The selected part of Edit as a document of its own, in Edit's default font.
void CopySelection(RichDocument &Edit, RichDocument &Out)
{
    const QTextCharFormat base = Edit.TextStyle(0);
    int styles = 0;
    if (base.fontWeight() >= QFont::Bold)
        styles |= 1;
    if (base.fontItalic())
        styles |= 2;
    if (base.fontUnderline())
        styles |= 4;
    if (base.fontStrikeOut())
        styles |= 8;
    // Set before the text goes in, and also when nothing is selected; Out is then an empty
    // document in Edit's default font.
    Out.SetDefaultFont(base.fontFamilies().toStringList().value(0), base.fontPointSize(), styles);
    const QTextCursor &c = Edit.Caret();
    if (!c.hasSelection())
        return;
    Out.Caret().insertFragment(QTextDocumentFragment(c));
    Out.AdoptFormats();
}

QString FamilyOf(RichDocument &doc, const QTextCharFormat &f)
{
    const QStringList l = f.fontFamilies().toStringList();
    return l.isEmpty() ? doc.TextStyle(0).fontFamilies().toStringList().value(0) : l.first();
}

// Qt returns 0 for a size that was never set, so the size of style 0 stands in for it.
double SizeOf(RichDocument &doc, const QTextCharFormat &f)
{
    return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                     : doc.TextStyle(0).fontPointSize();
}

// Gives every text item (and label) the style Convert makes of its own;
// true when one changed.
bool ConvertStyles(RichDocument &doc, const std::function<bool(QTextCharFormat &)> &Convert)
{
    // Convert works on a copy of the style, and what it did is dropped when it returns false. When
    // it returns true it must leave both family and size set, because both are written back.
    std::vector<std::pair<TRichItem, QTextCharFormat>> changes;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (it.Kind != TRichItemKind::Text && it.Kind != TRichItemKind::Label)
            return;
        QTextCharFormat style = RichStylePart(it.Format);
        if (!Convert(style))
            return;
        QTextCharFormat f = it.Format;
        f.setFontFamilies(style.fontFamilies().toStringList());
        f.setFontPointSize(style.fontPointSize());
        f.setProperty(richprop::TextStyle, doc.FindOrAddTextStyle(style));
        changes.push_back({it, f});
    });
    // Only formats change here, so positions hold in either direction and the items can be taken
    // in order.
    for (const auto &[it, f] : changes) {
        QTextCursor c(doc.Document());
        c.setPosition(it.Position);
        if (it.Length > 0) {
            c.setPosition(it.EndPosition(), QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        } else {
            // An empty item has no characters to format, so the style goes to the block, where
            // text typed there later picks it up.
            c.setBlockCharFormat(f);
        }
    }
    return !changes.empty();
}

} // namespace

bool IsRichFormatted(RichDocument &View, int BaseStyleNo)
{
    return RichFormattedIn(View, BaseStyleNo, 0, -1);
}

bool IsSelectionRichFormatted(RichDocument &Edit, int BaseStyleNo)
{
    const QTextCursor &c = Edit.Caret();
    if (!c.hasSelection())
        return false;
    return RichFormattedIn(Edit, BaseStyleNo, c.selectionStart(), c.selectionEnd());
}

// Takes the selected part only; without a selection the text comes from an empty document. Working
// on the copy keeps the case mode from changing View.
QString GetRichViewTextOnly(RichDocument &View)
{
    RichDocument part;
    CopySelection(View, part);
    return GetRichViewText(part);
}

QByteArray GetSelectionRVF(RichDocument &Edit)
{
    RichDocument part;
    CopySelection(Edit, part);
    return GetRichViewRVF(part);
}

QByteArray GetSelectionRTF(RichDocument &Edit)
{
    RichDocument part;
    CopySelection(Edit, part);
    return GetRichViewRTF(part);
}

// Goes through the stored form, so the result matches what RVFToHTML gives for a saved phrase. The
// HTML stays empty if that conversion fails.
QByteArray GetSelectionHTML(RichDocument &Edit)
{
    QByteArray html;
    RVFToHTML(GetSelectionRVF(Edit), html);
    return html;
}

bool HTMLToText(const QString &HTML, bool KeepHTMLIfEmpty, QString &Text)
{
    Text.clear();
    if (HTML.isEmpty())
        return true;
    RichDocument doc;
    // No loader is passed, so remote pictures are not fetched for a conversion that would drop
    // them anyway.
    doc.SetHtml(HTML, {});
    // Pictures and other objects are no text.
    Text = doc.Document()->toPlainText().remove(QChar::ObjectReplacementCharacter);
    // HTML that holds only a picture or blanks leaves no text. The caller then gets the HTML
    // source itself or an empty string, as KeepHTMLIfEmpty says.
    if (Text.trimmed().isEmpty())
        Text = KeepHTMLIfEmpty ? HTML : QString();
    return true;
}

// Gives all text and labels one family and size and leaves the rest of their style alone. The
// return value of the lambda keeps items that already match from being rewritten.
void UpdateStyle(RichDocument &Doc, const QString &Name, int Size)
{
    ConvertStyles(Doc, [&](QTextCharFormat &f) {
        const QString oldName = FamilyOf(Doc, f);
        const double oldSize = SizeOf(Doc, f);
        f.setFontFamilies({Name});
        f.setFontPointSize(Size);
        return oldName != Name || oldSize != Size;
    });
}

// An empty OrigName or an OrigSize of zero or less matches everything, and an empty Name or a Size
// of zero or less keeps the old value. True means that an item matched, even if its new font
// equals the old one.
bool UpdateStyleReplace(RichDocument &Doc, const QString &OrigName, int OrigSize,
                        const QString &Name, int Size)
{
    return ConvertStyles(Doc, [&](QTextCharFormat &f) {
        const QString family = FamilyOf(Doc, f);
        const double size = SizeOf(Doc, f);
        if (!OrigName.isEmpty() && family.compare(OrigName, Qt::CaseInsensitive) != 0)
            return false;
        // Sizes are compared after rounding, so an OrigSize of 10 also matches text of 9.5 or 10.4
        // points.
        if (OrigSize > 0 && qRound(size) != OrigSize)
            return false;
        if (Name.isEmpty() && Size <= 0)
            return false;
        f.setFontFamilies({Name.isEmpty() ? family : Name});
        f.setFontPointSize(Size > 0 ? Size : size);
        return true;
    });
}

// Inserts a phrase at the caret, replacing the selection, and lets its lists continue the
// numbering of those before the caret. False means empty data or a failed load, and Edit is then
// unchanged; a phrase without content returns true and keeps the selection too.
bool InsertRVFWithListNumbering(RichDocument &Edit, const QByteArray &RVF)
{
    RichDocument part;
    if (RVF.isEmpty() || !LoadRichText(part, RVF, true))
        return false;
    if (part.IsEmpty())
        return true;
    QTextCursor &cur = Edit.Caret();
    DeleteSelectionClearTags(Edit, false);
    QTextDocument *doc = Edit.Document();
    // The lists before the caret, by level; a lower level forgets the deeper ones.
    std::map<int, QTextList *> levels;
    const QTextBlock caretBlock = cur.block();
    int lastLevel = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (QTextList *l = b.textList()) {
            const int lvl = l->format().indent();
            // Going back to a lower level ends the deeper lists. After blocks at levels 1, 2 and 1
            // only level 1 is remembered, so an inserted level 2 does not carry on the old
            // sublist.
            if (lvl < lastLevel)
                levels.erase(levels.upper_bound(lvl), levels.end());
            levels[lvl] = l;
            lastLevel = lvl;
        }
        if (b == caretBlock)
            break;
    }
    // The caret stands behind the inserted content afterwards, so the two positions bound the
    // blocks to renumber.
    const int from = cur.position();
    cur.beginEditBlock();
    cur.insertFragment(QTextDocumentFragment(part.Document()));
    cur.endEditBlock();
    const int to = cur.position();
    Edit.AdoptFormats();
    if (levels.empty())
        return true;
    // Inserted lists without their own start number continue their level.
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        QTextList *l = b.textList();
        if (!l || l->format().hasProperty(richprop::ListStart))
            continue;
        const int lvl = l->format().indent();
        auto target = levels.find(lvl);
        // A level with no earlier list keeps the list it came with, and a block that already
        // belongs to the target needs no move.
        if (target == levels.end() || target->second == l)
            continue;
        l->remove(b);
        target->second->add(b);
        // Once a block has joined the list of its level, the deeper lists from before the caret
        // are over, so later inserted sublists start on their own.
        levels.erase(levels.upper_bound(lvl), levels.end());
    }
    return true;
}

} // namespace bvx
