// Finished content of an item on the clipboard: macros evaluated as an
// insertion evaluates them, fill-in forms asked (a cancelled form puts
// nothing there), then a short notice.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "expansion/formatted_output.h"
#include "foundation/clipboard.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/file_services.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/phrase.h"
#include "ui/language.h"

#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <functional>
#include <memory>

namespace bvx
{

namespace
{

QString PlainOfHTML(const QString &HTML)
{
    QString text;
    HTMLToText(HTML, false, text);
    return text;
}

// The text of a phrase dragged out of a pop-up, rendered only when a drop
// target asks for it (and once: a counter advances a single time).
class TDropTextSource : public QMimeData
{
public:
    TDropTextSource(QStringList Formats, std::function<TPopupCommands::TDragText()> Render)
        : fFormats(std::move(Formats)), fRender(std::move(Render))
    {
    }
    QStringList formats() const override { return fFormats; }
    bool hasFormat(const QString &Mime) const override { return fFormats.contains(Mime); }

protected:
    QVariant retrieveData(const QString &Mime, QMetaType Type) const override
    {
        if (!fRendered) {
            fRendered = true;
            if (fRender)
                fText = fRender();
        }
        if (!fText.Done)
            return {};
        if (Mime == QLatin1String("text/plain"))
            return fText.Plain;
        if (Mime == QLatin1String("text/html") && !fText.HTML.isEmpty())
            return Type.id() == QMetaType::QByteArray ? QVariant(fText.HTML.toUtf8()) : QVariant(fText.HTML);
        if (Mime == QLatin1String("text/rtf") && !fText.RTF.isEmpty())
            return fText.RTF.toLatin1();
        return {};
    }

private:
    QStringList fFormats;
    std::function<TPopupCommands::TDragText()> fRender;
    mutable bool fRendered = false;
    mutable TPopupCommands::TDragText fText;
};

} // namespace

std::unique_ptr<QMimeData> TPopupCommands::DragMimeData(TCustomQozData *Item)
{
    auto *p = dynamic_cast<TQozPhrase *>(Item);
    if (!p && !dynamic_cast<TQozVariable *>(Item))
        return nullptr;
    auto mime = std::make_unique<QMimeData>();
    if (p && p->ViewMode() == 2) {
        // A picture goes as its image.
        QImage picture;
        if (!p->LoadGraphic(picture))
            return nullptr;
        mime->setImageData(picture);
        return mime;
    }
    QStringList formats{QStringLiteral("text/plain")};
    if (p && (p->ViewMode() == 3 || p->ViewMode() == 1))
        formats << QStringLiteral("text/html");
    if (p && p->ViewMode() == 1)
        formats << QStringLiteral("text/rtf");
    DragLaterData = Item;
    return std::make_unique<TDropTextSource>(formats, [this] { return RenderDragText(); });
}

TPopupCommands::TDragText TPopupCommands::RenderDragText()
{
    TDragText out;
    TCustomQozData *item = DragLaterData;
    DragLaterData = nullptr;
    if (auto *v = dynamic_cast<TQozVariable *>(item)) {
        // Dragged out, a counter hands its value over and moves on.
        out.Plain = QString::number(v->Value());
        v->UpdateValue();
        out.Done = true;
        return out;
    }
    auto *p = dynamic_cast<TQozPhrase *>(item);
    if (!p)
        return out;
    if (p->ViewMode() == 3) {
        W.Expansion().GetPhraseHTMLForOutput(p, out.HTML);
        if (out.HTML.isEmpty() && !p->HTMLText().isEmpty())
            return out; // the form was cancelled
        out.Plain = PlainOfHTML(out.HTML);
    } else if (!FinishedFormatted(p, out)) {
        return out;
    }
    out.Done = true;
    return out;
}

bool TPopupCommands::FinishedFormatted(TQozPhrase *Phrase, TDragText &Out)
{
    // A formatted phrase keeps its formatting: its macros are replaced by
    // their values in the formatted text.
    QByteArray rtf;
    if (!Phrase->LiteralTextBody() &&
        FinishFormattedPhrase(W.Expansion(), Phrase, 0, Out.Plain, rtf, Out.HTML)) {
        Out.RTF = QString::fromLatin1(rtf);
        return true;
    }
    Out.HTML.clear();
    if (!FinishedText(Phrase, PhraseCodeForExecution(Phrase), Out.Plain))
        return false;
    // Macros that ask or type leave plain text; one whose macros changed
    // nothing keeps its stored formatting.
    if (Phrase->ViewMode() == 1 && Out.Plain == Phrase->GetPlainText(true))
        Out.RTF = QString::fromLatin1(Phrase->RichText());
    return true;
}

bool TPopupCommands::CursorPopupDragStart(TExCustomMenuItem *Item)
{
    TCustomQozData *data = Item ? Item->Data : nullptr;
    if (!data || data->IsTE() || data->IsFolder())
        return false;
    std::unique_ptr<QMimeData> mime = DragMimeData(data);
    if (!mime)
        return false;
    W.DoLog(QStringLiteral("OLE Drag"), 3);
    auto *drag = new QDrag(&W);
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction);
    DragLaterData = nullptr;
    return true;
}

bool TPopupCommands::FinishedText(TCustomQozData *Item, QString Text, QString &Result)
{
    Result.clear();
    // The form first: cancelled, nothing is output.
    if (W.Expansion().RunFormPass(Text) == 0)
        return false;
    W.Expansion().InsertPhrase(Item, 1, Text, -1, nullptr, QString(), false, false, QString(),
                             QString(), false, false, Result);
    return true;
}

void TPopupCommands::CopyDataToClipboard(TCustomQozData *Item, bool WithFormat)
{
    if (!Item)
        return;
    auto notice = [&](int TextId) {
        QString s = AppLanguage().TranslateStr(TextId);
        if (!s.contains(QLatin1String("%s")))
            s = TextId == 2857 ? QStringLiteral("\"%s\" copied as plain text")
                               : QStringLiteral("\"%s\" copied");
        const QString text = s.replace(QLatin1String("%s"), Item->NonEmptyDescription());
        W.DoLog(QStringLiteral("Copied: ") + Item->NonEmptyDescription(), 3);
        W.Tray().ShowNotification(text, QString(), 2000, QString());
    };
    if (auto *v = dynamic_cast<TQozVariable *>(Item)) {
        // The value as it stands: copying does not advance a counter.
        IgnoreNextClipboardChange = true;
        SetDataToClipboard(QString::number(v->Value()), QString(), QString());
        notice(2856);
        return;
    }
    auto *p = dynamic_cast<TQozPhrase *>(Item);
    auto *te = p ? nullptr : dynamic_cast<TTEData *>(Item);
    if (!p && !te)
        return;
    QString plain, rtf, html;
    const int mode = p ? p->ViewMode() : 0;
    if (te) {
        if (!FinishedText(Item, te->AsText(), plain))
            return;
    } else if (WithFormat && mode == 2) {
        QImage picture;
        if (!p->LoadGraphic(picture))
            return;
        IgnoreNextClipboardChange = true;
        QGuiApplication::clipboard()->setImage(picture);
        notice(2856);
        fEditAfterCopy = Item;
        return;
    } else if (WithFormat && mode == 3) {
        W.Expansion().GetPhraseHTMLForOutput(p, html);
        if (html.isEmpty() && !p->HTMLText().isEmpty())
            return; // the form was cancelled
        plain = PlainOfHTML(html);
    } else if (WithFormat && mode == 4) {
        // An embedded document: its plain text as stored.
        plain = p->GetPlainText(true);
    } else if (mode == 6) {
        // An embedded file goes as the file, with or without formatting.
        const QString file = p->EmbeddedFile();
        if (file.isEmpty() || !QFileInfo::exists(file))
            return;
        IgnoreNextClipboardChange = true;
        SetClipboardShellFile(file);
        notice(2856);
        fEditAfterCopy = Item;
        return;
    } else if (WithFormat && mode == 1) {
        TDragText out;
        if (!FinishedFormatted(p, out))
            return;
        plain = out.Plain;
        rtf = out.RTF;
        html = out.HTML;
    } else {
        if (!FinishedText(Item, PhraseCodeForExecution(p), plain))
            return;
    }
    IgnoreNextClipboardChange = true;
    SetDataToClipboard(plain, rtf, html);
    notice(WithFormat ? 2856 : 2857);
    fEditAfterCopy = Item;
}

} // namespace bvx
