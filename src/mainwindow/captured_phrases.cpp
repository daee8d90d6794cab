// Phrases from what the user copies: every change of the clipboard made by
// another program becomes the first item of the clipboard history (an equal
// item moves to the top instead), and the history can be emptied.
#include "mainwindow/main_window.h"

#include "foundation/clipboard.h"
#include "foundation/text_chars.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

namespace bvx
{

namespace
{

// Content marked by a password manager is never kept.
bool ClipboardHoldsSecret()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(kClipboardIgnoreFormat)))
        return true;
    return data->data(QStringLiteral("x-kde-passwordManagerHint")).trimmed() == "secret";
}

} // namespace

void TqozMWnd4::DoAddClipboardItem()
{
    if (fClosing || !fPhraseFiles || IsPasting())
        return;
    TMainFile &main = fPhraseFiles->MainFile();
    TExtendedFile *history = main.ClipboardCache();
    if (!history || !main.ClipboardCacheActive() || history->Loading())
        return;
    if (ClipboardHoldsSecret())
        return;
    const QString section = QStringLiteral("ClipCache");
    QString plain, rtf, pictureExt, html;
    GetDataFromClipboard(nullptr, plain, rtf, !fSettings.Bool(section, QStringLiteral("PlainOnly")), false, false,
                         pictureExt, nullptr, nullptr, html);
    // Very large content is left out.
    if (qint64(plain.size()) + rtf.size() + html.size() > kMaxClipboardItemSize)
        return;
    if (fSettings.Bool(section, QStringLiteral("TrimSpaces")))
        plain = plain.trimmed();
    if (plain.isEmpty() && rtf.isEmpty() && html.isEmpty())
        return;
    const QByteArray rich = rtf.toLatin1();
    if (fSettings.Bool(section, QStringLiteral("FilterDups"))) {
        if (TQozPhrase *same = history->FindPhraseText(plain, rich, html)) {
            if (same != history->FirstChild()) {
                const TAddMode was = history->AddMode();
                history->SetAddMode(amInsert);
                history->Remove(same);
                history->InsertAfter(nullptr, same, false, true, false);
                history->SetAddMode(was);
                history->UpdateFloat();
                same->SaveAllSQL(false);
            }
            return;
        }
    }
    const QString desc = ReplaceControlChars(QStringView(plain).left(maxDescLength)).trimmed();
    if (desc.isEmpty())
        return;
    if (history->Loading() || history->IsSaving() || history->IsClearing()) {
        DoLog(QStringLiteral("Can't add item to clipboard cache. Phrase file is currently loading."), 0);
        return;
    }
    TQozPhrase *phrase = nullptr;
    try {
        phrase = dynamic_cast<TQozPhrase *>(history->InsertNew(nullptr, dtPhrase, desc, QString(), true));
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("DoAddClipboardItem: ") + QString::fromUtf8(e.what()), 1);
        return;
    }
    if (!phrase)
        return;
    if (!rich.isEmpty() || html.isEmpty()) {
        phrase->SetDataStream(plain, rich, false, false, QString(), QString(), nullptr, nullptr, QString());
    } else {
        // HTML alone: formatted content read from the HTML, which is not kept itself.
        QByteArray rvf;
        HTMLToRVF(html.toUtf8(), rvf);
        phrase->SetDataStream(plain, rvf, true, false, QString(), QString(), nullptr, nullptr, QString());
    }
    history->UpdateFloat();
    phrase->SaveAllSQL(true);
    DoLog(QStringLiteral("Clipboard item added"), 3);
    PlayEventSound(5);
}

bool TqozMWnd4::FolderHasLinkTo(TCustomQozData *Folder, TCustomQozData *Item)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f || !Item)
        return false;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        if (c->IsLink() && c->LinkData() == Item)
            return true;
    return false;
}

void TqozMWnd4::DoAddLastUsed(TCustomQozData *Phrase)
{
    if (!Phrase)
        return;
    fEditPhrasesItem = Phrase;
    fLastExecuted = Phrase;
    // The desktop's task list of the program: the ten phrases run last, each once.
    const QString args = QStringLiteral("-execid=%1").arg(Phrase->IDStr());
    QList<TSettingsTask> &tasks = fSettings.Tasks;
    if (std::none_of(tasks.begin(), tasks.end(), [&](const TSettingsTask &T) { return T.Args == args; })) {
        if (tasks.size() > 9)
            tasks.removeFirst();
        tasks.push_back({args, Phrase->Description()});
        SaveSettings();
    }
    if (fClosing || !fPhraseFiles)
        return;
    TMainFile &main = fPhraseFiles->MainFile();
    TExtendedFile *last = main.LastItemsFolder();
    if (!last || !main.LastItemsActive())
        return;
    if (auto *d = dynamic_cast<TQozData *>(Phrase); d && d->IsSmart())
        return;
    if (FolderHasLinkTo(last, Phrase))
        return;
    TCustomQozData *link = last->InsertNew(nullptr, Phrase->DataType(), Phrase->Description(), QString(), true);
    if (!link)
        return;
    link->LinkTo(Phrase);
    link->SaveAllSQL(true);
    last->UpdateFloat();
}

void TqozMWnd4::QueueLastUsed(TCustomQozData *Phrase)
{
    if (!Phrase)
        return;
    fEditPhrasesItem = Phrase;
    fLastExecuted = Phrase;
    fLastUsedQueue.push_back(Phrase);
    if (!fLastUsedTimer.isSingleShot()) {
        fLastUsedTimer.setSingleShot(true);
        connect(&fLastUsedTimer, &QTimer::timeout, this, [this] { FlushLastUsed(false); });
    }
    // Each run puts the writing off again, up to a handful of waiting runs.
    if (!fLastUsedTimer.isActive() || fLastUsedQueue.size() < 10)
        fLastUsedTimer.start(kLastUsedQuietMs);
}

void TqozMWnd4::FlushLastUsed(bool Force)
{
    if (!Force && fExpansion && fExpansion->Road().PasteCount > 0) {
        fLastUsedTimer.start(kLastUsedQuietMs);
        return;
    }
    fLastUsedTimer.stop();
    for (TCustomQozData *p : std::exchange(fLastUsedQueue, {}))
        DoAddLastUsed(p);
}

void TqozMWnd4::FlushClipboardCache()
{
    if (!fPhraseFiles)
        return;
    if (TExtendedFile *history = fPhraseFiles->MainFile().ClipboardCache()) {
        history->Flush();
        DoLog(QStringLiteral("Clipboard history cleared"), 0);
    }
}

} // namespace bvx
