// The paste modes of the phrase editor: the default paste (which asks, in a
// plain phrase, whether formatted clipboard text keeps its formatting), the
// plain paste (the text only, macro code becoming macros) and the formatted
// paste (RTF and HTML with their fonts and paragraphs).
#include "editors/phrase_frame.h"

#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "platform/richtext/rtf_io.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QClipboard>
#include <QMimeData>
#include <QStackedWidget>

namespace bvx
{

namespace
{
// The question before formatted text goes into a plain phrase.
constexpr int kPasteFormattedFlag = 47;

QString PasteText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

const QMimeData *OrClipboard(const QMimeData *Data)
{
    return Data ? Data : QApplication::clipboard()->mimeData();
}

// The RTF of the data, under any of the names programs give it.
QByteArray RtfOf(const QMimeData *Data)
{
    if (!Data)
        return {};
    for (const char *type : {"text/rtf", "text/richtext", "application/rtf"})
        if (Data->hasFormat(QLatin1String(type)))
            return Data->data(QLatin1String(type));
    return {};
}

// The characters of an RTF text.
QString RtfPlainText(const QByteArray &Rtf)
{
    RichDocument doc;
    if (!ReadRTF(doc, Rtf).Ok)
        return {};
    return doc.Document()->toPlainText();
}

// The text of the data; RTF without a text of its own gives its characters.
QString TextOf(const QMimeData *Data)
{
    if (!Data)
        return {};
    if (Data->hasText())
        return Data->text();
    const QByteArray rtf = RtfOf(Data);
    return rtf.isEmpty() ? QString() : RtfPlainText(rtf);
}
} // namespace

void TPhraseRichEdit::insertFromMimeData(const QMimeData *Source)
{
    if (OnPaste && OnPaste(Source))
        return;
    RichTextEdit::insertFromMimeData(Source);
}

bool TPhraseFrame::CaretInMacroCommentOrVariable()
{
    if (IsInMacro())
        return true;
    const QTextCursor c = RichMemo->textCursor();
    const QTextCharFormat f = c.charFormat();
    if (f.boolProperty(richprop::Hidden))
        return true;
    // A variable label right before the caret.
    return f.objectType() == kRichLabelObject && f.stringProperty(richprop::Tag).startsWith(QLatin1String("{{"));
}

void TPhraseFrame::DoDefPaste(const QMimeData *Data)
{
    Data = OrClipboard(Data);
    if (!Data || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != kRichPage)
        return;
    // Picture files go in as pictures, by the picture size rule.
    if (InsertPictureFiles(Data))
        return;
    const QString text = TextOf(Data);
    const bool formatted = !RtfOf(Data).isEmpty() || Data->hasHtml() || text.isEmpty();
    const bool plainDefault = DefaultPastePlain ? DefaultPastePlain() : true;
    if (!text.isEmpty() && formatted && fViewMode == 0 && plainDefault) {
        if (!IsDlgEnabled(kPasteFormattedFlag)) {
            DoPlainPaste(Data);
            return;
        }
        TCheckBoxDlgResult answer;
        ShowCheckBoxDlgEx(this, PasteText(840, "Paste"),
                          PasteText(3909, "The clipboard holds formatted text. Paste it with its formatting?"),
                          PasteText(830, "Always paste formatted text with its formatting"), false,
                          DlgButtons({dbYes, dbNo}), dbYes, 0, 0, answer);
        DlgFlags[kPasteFormattedFlag] = !answer.Checked;
        if (answer.ModalResult == mrYes) {
            if (answer.Checked && PasteFormattedFromNowOn)
                PasteFormattedFromNowOn();
            DoRichPaste(Data);
        } else {
            DoPlainPaste(Data);
        }
        return;
    }
    if (formatted)
        DoRichPaste(Data);
    else
        DoPlainPaste(Data);
}

void TPhraseFrame::DoPlainPaste(const QMimeData *Data)
{
    Data = OrClipboard(Data);
    if (!Data || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != kRichPage)
        return;
    {
        TFlagScope skip(SkipTextChange);
        const bool inside = CaretInMacroCommentOrVariable();
        const QString text = TextOf(Data);
        if (!inside && text.isEmpty() && (Data->hasImage() || Data->hasUrls())) {
            OwnPaste(Data);
        } else {
            QTextCursor &caret = fDoc.Caret();
            caret = RichMemo->textCursor();
            caret.beginEditBlock();
            if (caret.hasSelection())
                caret.removeSelectedText();
            fDoc.SetCurTextStyleNo(fDoc.StyleAtCaret());
            InsertPhraseText(fDoc, text, -1, false);
            caret.endEditBlock();
            RichMemo->setTextCursor(caret);
        }
    }
    AfterPaste();
}

void TPhraseFrame::DoRichPaste(const QMimeData *Data)
{
    Data = OrClipboard(Data);
    if (!Data || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != kRichPage)
        return;
    {
        TFlagScope skip(SkipTextChange);
        const bool inMacro = IsInMacro();
        const QByteArray rtf = RtfOf(Data);
        QTextCursor &caret = fDoc.Caret();
        caret = RichMemo->textCursor();
        caret.beginEditBlock();
        const auto clear = [&] {
            if (caret.hasSelection())
                caret.removeSelectedText();
        };
        QByteArray native;
        if (!inMacro && !rtf.isEmpty()) {
            clear();
            if (!ReadRTF(fDoc, rtf).Ok)
                caret.insertText(RtfPlainText(rtf));
        } else if (!inMacro && HTMLClipboardToRVF(native, Data)) {
            // A conversion that fails inserts nothing.
            clear();
            ReadRTF(fDoc, native);
        } else if (!CaretInMacroCommentOrVariable() && Data->hasText()) {
            clear();
            fDoc.SetCurTextStyleNo(fDoc.StyleAtCaret());
            InsertPhraseText(fDoc, Data->text(), -1, false);
        } else if (!rtf.isEmpty()) {
            // Inside a macro only the characters go in, in the macro's style.
            clear();
            caret.insertText(RtfPlainText(rtf), RichMemo->currentCharFormat());
        } else {
            caret.endEditBlock();
            OwnPaste(Data);
            AfterPaste();
            return;
        }
        caret.endEditBlock();
        RichMemo->setTextCursor(caret);
    }
    // Pasted labels of variables that do not exist here become their text.
    if (!IsInMacro())
        RefreshVariableLabels();
    AfterPaste();
}

void TPhraseFrame::OwnPaste(const QMimeData *Data)
{
    // A picture is kept as PNG in the document, like an inserted picture file.
    if (Data->hasImage()) {
        const QImage img = qvariant_cast<QImage>(Data->imageData());
        QByteArray png;
        QBuffer buf(&png);
        if (!img.isNull() && buf.open(QIODevice::WriteOnly) && img.save(&buf, "PNG")) {
            const TQozPhrase *phrase = Phrase();
            if (phrase && phrase->IsMobile())
                return;
            TFlagScope skip(SkipTextChange);
            QTextCursor &caret = fDoc.Caret();
            caret = RichMemo->textCursor();
            if (caret.hasSelection())
                caret.removeSelectedText();
            const QSize shown =
                FittedPictureSize(img.size(), RichMemo->viewport()->width() * 96 / std::max(1, logicalDpiX()));
            fDoc.InsertPicture(png, QStringLiteral("png"), shown.width(), shown.height());
            RichMemo->setTextCursor(caret);
            return;
        }
    }
    RichMemo->OwnPaste(Data);
}

void TPhraseFrame::AfterPaste()
{
    fWasNew = false;
    CheckRichFormat();
    NotifyTextStyleChanged();
    CharCountUpdateTimer.start();
}

} // namespace bvx
