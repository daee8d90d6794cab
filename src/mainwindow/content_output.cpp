// Finished content of an item on the clipboard: macros evaluated as an
// insertion evaluates them, fill-in forms asked (a cancelled form puts
// nothing there), then a short notice.
#include "mainwindow/main_window.h"

#include "foundation/clipboard.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "ui/language.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

namespace bvx
{

namespace
{

QString HTMLToText(const QString &HTML)
{
    QTextDocument doc;
    doc.setHtml(HTML);
    return doc.toPlainText();
}

} // namespace

bool TqozMWnd4::FinishedText(TCustomQozData *Item, QString Text, QString &Result)
{
    Result.clear();
    // The form first: cancelled, nothing is output.
    if (fExpansion->RunFormPass(Text) == 0)
        return false;
    fExpansion->InsertPhrase(Item, 1, Text, -1, nullptr, QString(), false, false, QString(),
                             QString(), false, false, Result);
    return true;
}

void TqozMWnd4::CopyDataToClipboard(TCustomQozData *Item, bool WithFormat)
{
    if (!Item)
        return;
    auto notice = [&](int TextId) {
        QString s = AppLanguage().TranslateStr(TextId);
        if (!s.contains(QLatin1String("%s")))
            s = TextId == 2857 ? QStringLiteral("\"%s\" copied as plain text")
                               : QStringLiteral("\"%s\" copied");
        const QString text = s.replace(QLatin1String("%s"), Item->NonEmptyDescription());
        DoLog(QStringLiteral("Copied: ") + Item->NonEmptyDescription(), 3);
        ShowNotification(text, QString(), 2000, QString());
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
        fExpansion->GetPhraseHTMLForOutput(p, html);
        if (html.isEmpty() && !p->HTMLText().isEmpty())
            return; // the form was cancelled
        plain = HTMLToText(html);
    } else if (WithFormat && mode == 4) {
        // An embedded document: its plain text as stored.
        plain = p->GetPlainText(true);
    } else {
        if (!FinishedText(Item, p->PlainTextForExecution(), plain))
            return;
        // A formatted phrase whose macros changed nothing keeps its
        // formatting; finished formatted output needs the formatted-form runner.
        if (WithFormat && mode == 1 && plain == p->GetPlainText(true))
            rtf = QString::fromLatin1(p->RichText());
    }
    IgnoreNextClipboardChange = true;
    SetDataToClipboard(plain, rtf, html);
    notice(WithFormat ? 2856 : 2857);
    fEditAfterCopy = Item;
}

} // namespace bvx
