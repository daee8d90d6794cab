// Phrases from what the user copies: every change of the clipboard made by
// another program becomes the first item of the clipboard history (an equal
// item moves to the top instead), and the history can be emptied. Typed
// sentences, word sequences and corrections become learned phrases.
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/tray/main_tray.h"

#include "foundation/clipboard.h"
#include "foundation/text_chars.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "foundation/text_compare.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

#include <chrono>

namespace bvx
{

namespace
{

// A longer pause between two copies starts the automatic collection anew.
constexpr qint64 kAutoCollectPauseMs = 100000;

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

void TNewItems::DoAddClipboardItem()
{
    if (W.Closing() || !W.PhraseFiles() || W.IsPasting())
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    TExtendedFile *history = main.ClipboardCache();
    if (!history || !main.ClipboardCacheActive() || history->Loading())
        return;
    if (ClipboardHoldsSecret())
        return;
    const QString section = QStringLiteral("ClipCache");
    QString plain, rtf, pictureExt, html;
    GetDataFromClipboard(nullptr, plain, rtf, !W.Settings().Bool(section, QStringLiteral("PlainOnly")), false, false,
                         pictureExt, nullptr, nullptr, html);
    // Very large content is left out.
    if (qint64(plain.size()) + rtf.size() + html.size() > kMaxClipboardItemSize)
        return;
    if (W.Settings().Bool(section, QStringLiteral("TrimSpaces")))
        plain = plain.trimmed();
    if (plain.isEmpty() && rtf.isEmpty() && html.isEmpty())
        return;
    const QByteArray rich = rtf.toLatin1();
    if (W.Settings().Bool(section, QStringLiteral("FilterDups"))) {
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
        W.DoLog(QStringLiteral("Can't add item to clipboard cache. Phrase file is currently loading."), 0);
        return;
    }
    TQozPhrase *phrase = nullptr;
    try {
        phrase = dynamic_cast<TQozPhrase *>(history->InsertNew(nullptr, dtPhrase, desc, QString(), true));
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("DoAddClipboardItem: ") + QString::fromUtf8(e.what()), 1);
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
    W.DoLog(QStringLiteral("Clipboard item added"), 3);
    W.PlayEventSound(5);
    AutoCollectClipboard(history);
}

void TNewItems::AutoCollectClipboard(TExtendedFile *History)
{
    // Several items copied one after another (none more than 100 s after
    // the one before) open the history as a floating toolbar.
    const QString section = QStringLiteral("ClipCache");
    const bool collect = W.Settings().Bool(section, QStringLiteral("AutoCollect"));
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (collect && AutoClipCount > 0 && now - LastClipTime > kAutoCollectPauseMs)
        AutoClipCount = 0;
    LastClipTime = now;
    if (!collect || !History || History->ToolbarVisible())
        return;
    if (++AutoClipCount < W.Settings().Int(section, QStringLiteral("AutoCollectCount")))
        return;
    AutoClipCount = 0;
    W.PopupCommands().ShowFolderToolbarAtFreePlace(History);
    fEditPhrasesItem = History;
    W.Tray().ShowBubble(TranslateStrOr(2447, "The clipboard history is shown as a floating toolbar"),
                      26, false);
    W.DoLog(QStringLiteral("Clipboard history opened for collecting"), 0);
}

bool TNewItems::FolderHasLinkTo(TCustomQozData *Folder, TCustomQozData *Item)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f || !Item)
        return false;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        if (c->IsLink() && c->LinkData() == Item)
            return true;
    return false;
}

void TNewItems::DoAddLastUsed(TCustomQozData *Phrase)
{
    if (!Phrase)
        return;
    fEditPhrasesItem = Phrase;
    fLastExecuted = Phrase;
    // The desktop's task list of the program: the ten phrases run last, each once.
    const QString args = QStringLiteral("-execid=%1").arg(Phrase->IDStr());
    QList<TSettingsTask> &tasks = W.Settings().Tasks;
    if (std::none_of(tasks.begin(), tasks.end(), [&](const TSettingsTask &T) { return T.Args == args; })) {
        if (tasks.size() > 9)
            tasks.removeFirst();
        tasks.push_back({args, Phrase->Description()});
        W.SaveSettings();
    }
    if (W.Closing() || !W.PhraseFiles())
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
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

void TNewItems::QueueLastUsed(TCustomQozData *Phrase)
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

void TNewItems::FlushLastUsed(bool Force)
{
    if (!Force && W.Expansion().Road().PasteCount > 0) {
        fLastUsedTimer.start(kLastUsedQuietMs);
        return;
    }
    fLastUsedTimer.stop();
    for (TCustomQozData *p : std::exchange(fLastUsedQueue, {}))
        DoAddLastUsed(p);
}

void TNewItems::NodeFreed(TCustomQozData *Data)
{
    if (fEditPhrasesItem == Data)
        fEditPhrasesItem = nullptr;
    if (fLastExecuted == Data)
        fLastExecuted = nullptr;
    fLastUsedQueue.removeAll(Data);
}

void TNewItems::FlushClipboardCache()
{
    if (!W.PhraseFiles())
        return;
    if (TExtendedFile *history = W.PhraseFiles()->MainFile().ClipboardCache()) {
        history->Flush();
        W.DoLog(QStringLiteral("Clipboard history cleared"), 0);
    }
}

} // namespace bvx

// ---- learned texts: last sentences, last words, auto-corrections ---------------

namespace bvx
{

namespace
{

// A whole entry of a "|" list starting at From (0-based), compared by Same.
bool WholeEntryAt(const QString &List, qsizetype From, qsizetype Len)
{
    return (From == 0 || List[From - 1] == u'|') && (From + Len == List.size() || List[From + Len] == u'|');
}

} // namespace

bool TNewItems::IsNeitherPrefix(const QString &A, const QString &B)
{
    return CompareTextInvariant(A, QStringView(B).left(A.size())) != 0 &&
           CompareTextInvariant(B, QStringView(A).left(B.size())) != 0;
}

int TNewItems::MergeAutotextList(const QString &Autotext, const QString &NewList, QString &Result)
{
    Result = Autotext;
    int changes = 0;
    bool appended = false;
    for (const QString &entry : NewList.split(u'|')) {
        if (FindPipeListEntry(Result, entry) > 0 || (entry.isEmpty() && Result.isEmpty())) {
            ++changes;
            continue;
        }
        if (!Result.isEmpty())
            Result += u'|';
        Result += entry;
        appended = true;
    }
    return appended ? changes + 1 : changes;
}

int TNewItems::FindPipeListEntry(const QString &List, const QString &Entry)
{
    if (List.isEmpty() || Entry.isEmpty() || Entry.size() > List.size())
        return -1;
    for (qsizetype at = List.indexOf(Entry); at >= 0; at = List.indexOf(Entry, at + 1))
        if (WholeEntryAt(List, at, Entry.size()))
            return int(at) + 1;
    return -1;
}

bool TNewItems::FolderHasEqualPhrase(TCustomQozData *Folder, const QString *Desc, const QString *PlainText,
                                     const QByteArray *RichText, const QString *HTMLText)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f)
        return false;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
        auto *p = dynamic_cast<TQozPhrase *>(c);
        if (!p || c->IsLink())
            continue;
        if (Desc && p->Description() != *Desc)
            continue;
        if ((PlainText || RichText || HTMLText) && !p->CheckSQLLoaded(true))
            continue;
        if (PlainText && p->GetPlainText(false) != *PlainText)
            continue;
        if (RichText && p->RichText() != *RichText)
            continue;
        if (HTMLText && p->HTMLText() != *HTMLText)
            continue;
        return true;
    }
    return false;
}

bool TNewItems::LearningAllowedHere()
{
    TExtendedFile *learned = W.PhraseFiles() ? W.PhraseFiles()->MainFile().LastSentenceFolder() : nullptr;
    const AutoWordRec *b = W.Expansion().FindInputBuffer(W.Expansion().Road().WndBeforePopup);
    if (!b)
        return true;
    const QString title = W.Target().AppTitle.left(513);
    return W.Tray().IsAppAllowedGlobally(b->AppExe, title) &&
           (!learned || learned->CanPasteToApp(b->AppExe, title));
}

bool TNewItems::IsSentenceStart(const QString &Text) const
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t[0];
    const QString section = QStringLiteral("AutoLearn");
    if (c.isUpper())
        return W.Settings().Bool(section, QStringLiteral("BigSentence"));
    if (c.isLower())
        return W.Settings().Bool(section, QStringLiteral("SmallSentence"));
    if (c.isDigit())
        return W.Settings().Bool(section, QStringLiteral("NumberSentence"));
    return W.Settings().Bool(section, QStringLiteral("SpecSentence"));
}

TCustomQozFolder *TNewItems::LearnedFolder(int Tag)
{
    TMainFile &main = W.PhraseFiles()->MainFile();
    TExtendedFile *learned = main.LastSentenceFolder();
    if (!learned)
        return nullptr;
    if (TCustomQozFolder *f = learned->FindFolderByTag(Tag))
        return f;
    static const int texts[] = {297, 298, 296};
    static const char *const names[] = {"Last sentences", "Last words", "Auto-corrections"};
    TCustomQozData *made = learned->InsertNew(nullptr, dtFolder, TranslateStrOr(texts[Tag], names[Tag]), QString(), true);
    TCustomQozFolder *f = made ? made->AsFolder() : nullptr;
    if (!f)
        return nullptr;
    f->SetTag(Tag);
    if (Tag == 0)
        f->SetCustomDefaults(3, false);
    else if (Tag == 2)
        f->SetCustomDefaults(1, false);
    f->SaveMainSQL();
    return f;
}

TQozPhrase *TNewItems::AddLearnedPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Text,
                                        const QString &Autotext, int Mode, bool Append)
{
    TCustomQozData *made =
        Folder->InsertNew(Append ? Folder->LastChild() : nullptr, dtPhrase, Description, QString(), true);
    auto *p = dynamic_cast<TQozPhrase *>(made);
    if (!p)
        return nullptr;
    p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    if (!Autotext.isEmpty() && !EventMonitor().HasAutotextForData(p, -1))
        p->AddAutotextTrigger(Autotext, Mode);
    p->SaveAllSQL(true);
    p->UpdateFloat();
    return p;
}

bool TNewItems::LearnedFileReady()
{
    return !W.Closing() && W.PhraseFiles() && W.PhraseFiles()->MainFile().LastSentenceActive();
}

void TNewItems::DoAddLastSentence(const QString &Text)
{
    if (!W.Settings().Bool(QStringLiteral("AutoLearn"), QStringLiteral("LastSentences")))
        return;
    const QString t = Text.trimmed();
    // A sentence ends in one of these.
    if (t.isEmpty() || !QStringLiteral("!.;?").contains(t.back()))
        return;
    DoAddAnySentence(Text);
}

void TNewItems::DoAddAnySentence(const QString &Text)
{
    if (!LearnedFileReady() || Text.size() < W.Settings().Int(QStringLiteral("LastText"), QStringLiteral("MinLength")))
        return;
    if (!LearningAllowedHere() || !IsSentenceStart(Text))
        return;
    TCustomQozFolder *folder = LearnedFolder(0);
    if (!folder)
        return;
    const QString desc = Text.left(maxDescLength).trimmed();
    if (FolderHasEqualPhrase(folder, &desc, &Text, nullptr, nullptr))
        return;
    AddLearnedPhrase(folder, desc, Text, Text, 3, false);
    W.DoLog(QStringLiteral("Sentence learned"), 0);
}

void TNewItems::DoAddLastWords(const QString &Text)
{
    if (!W.Settings().Bool(QStringLiteral("AutoLearn"), QStringLiteral("LastWords")) || !LearnedFileReady())
        return;
    // Word separators off both ends.
    qsizetype from = 0, to = Text.size();
    const auto separator = [](QChar c) { return !c.isLetterOrNumber(); };
    while (from < to && separator(Text[from]))
        ++from;
    while (to > from && separator(Text[to - 1]))
        --to;
    const QString words = Text.mid(from, to - from).left(maxDescLength);
    if (words.size() < W.Settings().Int(QStringLiteral("LastText"), QStringLiteral("MinLength")) ||
        !IsSentenceStart(words) || !LearningAllowedHere())
        return;
    TCustomQozFolder *folder = LearnedFolder(1);
    if (!folder || FolderHasEqualPhrase(folder, &words, nullptr, nullptr, nullptr))
        return;
    AddLearnedPhrase(folder, words, words, words, 3, false);
}

void TNewItems::DoAddAutoCorrect(const QString &Correct, const QString &Typed)
{
    if (!LearnedFileReady() || Correct.isEmpty() || !LearningAllowedHere())
        return;
    const QString correct = Correct.trimmed();
    if (correct.isEmpty())
        return;
    // A phrase that already types the correct word for this abbreviation.
    for (TCustomQozData *n : W.PhraseFiles()->NodesWithAutotext(Typed))
        if (auto *p = dynamic_cast<TQozPhrase *>(n); p && p->CheckSQLLoaded(true) && p->GetPlainText(false) == correct)
            return;
    if (!IsNeitherPrefix(correct, Typed))
        return;
    QString typed = Typed;
    while (!typed.isEmpty() && typed.back().isSpace())
        typed.chop(1);
    TCustomQozFolder *folder = LearnedFolder(2);
    if (!folder)
        return;
    TQozPhrase *same = nullptr;
    for (TCustomQozData *c = folder->FirstChild(); c && !same; c = c->NextData())
        if (auto *p = dynamic_cast<TQozPhrase *>(c); p && !c->IsLink() && p->CheckSQLLoaded(true) &&
                                                    p->GetPlainText(false) == correct)
            same = p;
    if (same) {
        // The typed word joins the phrase's autotexts.
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(same, -1, events);
        TAutotextEvent *autotext = nullptr;
        for (TTriggerEvent *e : events)
            if (!autotext)
                autotext = dynamic_cast<TAutotextEvent *>(e);
        if (autotext) {
            QString merged;
            MergeAutotextList(autotext->AValue, typed, merged);
            autotext->AValue = merged;
            same->SetTriggersModified(true);
        } else {
            same->AddAutotextTrigger(typed, 1);
        }
        same->SaveMainSQL();
    } else {
        AddLearnedPhrase(folder, ReplaceControlChars(QStringView(correct).left(maxDescLength)), correct, typed, 1,
                         false);
    }
    QString notice = TranslateStrOr(2222, "Auto-correction learned: \"%s\" becomes \"%s\"");
    for (const QString &arg : {typed, correct})
        if (const qsizetype at = notice.indexOf(QLatin1String("%s")); at >= 0)
            notice.replace(at, 2, arg);
    W.Tray().ShowBubble(notice, 1, false);
    W.PlayEventSound(4);
    W.DoLog(QStringLiteral("Auto-correction learned"), 0);
}

} // namespace bvx
