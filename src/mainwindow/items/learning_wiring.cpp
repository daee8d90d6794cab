#include "mainwindow/items/learning_wiring.h"

#include "dialogs/learn_dialog.h"
#include "expansion/main_expansion.h"
#include "expansion/caret_thread.h"
#include "expansion/main_expansion_road.h"
#include "foundation/date_utils.h"
#include "learning/auto_learn_engine.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/typed_learning.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "foundation/text_chars.h"
#include "foundation/text_shortening.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "ui/language.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "settings/settings_catalog.h"
#include "mainwindow/tray/main_tray.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QEventLoop>

#include <cmath>

namespace bvx
{

namespace
{

const QString kLearn = QStringLiteral("AutoLearn");
const QString kIgnoreList = QStringLiteral("IgnoreList");

// D stands in Text as a whole word: at the start or after a blank, tab or
// line break, and before the end or one of those; letters A to Z in any case.
bool HoldsWholeWord(const QString &Text, const QString &D)
{
    if (D.isEmpty())
        return false;
    const auto edge = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    for (qsizetype at = Text.indexOf(D, 0, Qt::CaseInsensitive); at >= 0;
         at = Text.indexOf(D, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + D.size();
        if ((at == 0 || edge(Text[at - 1])) && (end == Text.size() || edge(Text[end])))
            return true;
    }
    return false;
}

// The phrases below Folder, depth first.
void CollectPhrases(TCustomQozData *Folder, QList<TCustomQozData *> &Out)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData()) {
        if (c->IsFolder())
            CollectPhrases(c, Out);
        else
            Out << c;
    }
}

} // namespace

TMainLearning::TMainLearning(TqozMWnd4 &Window) : W(Window), fEngine(std::make_unique<TAutoLearnEngine>())
{
    fEngine->SetProgramVersion(QCoreApplication::applicationVersion());
    WireEvents();
}

TMainLearning::~TMainLearning()
{
    // The window saves at its end; what is left goes with the engine.
    fEngine->OnLog = nullptr;
    fEngine->OnSentence = nullptr;
    fEngine->OnUpdateWord = nullptr;
    fEngine->OnSuggestAutoCorrect = nullptr;
    fEngine->OnStartLoad = fEngine->OnEndLoad = fEngine->OnStartSave = fEngine->OnEndSave = nullptr;
    fEngine->ProcessEvents = nullptr;
}

QString TMainLearning::DictionaryFile() const
{
    return QDir(W.Paths().UserDataFolder).filePath(QStringLiteral("autolearn.pal"));
}

void TMainLearning::WireEvents()
{
    TAutoLearnEngine &e = *fEngine;
    e.OnLog = [this](const QString &S) { W.DoLog(S, 0); };
    e.OnSentence = [this] { AutoLearnSentence(); };
    e.OnUpdateWord = [this] { LearnedWordUpdated(); };
    e.OnSuggestAutoCorrect = [this](const QString &Wrong, const QString &Right, int Count, bool &Handled) {
        W.DoLog(QStringLiteral("Corrections update: \"%1\" was corrected to \"%2\", %3 times")
                    .arg(Wrong, Right)
                    .arg(Count),
                4);
        // A pair seen often enough becomes an auto-correction phrase.
        if (Count >= 3 && Wrong.size() >= 2 && Right.size() >= 2) {
            W.NewItems().DoAddAutoCorrect(Right, Wrong);
            Handled = true;
        }
    };
    e.OnStartLoad = [this] {
        W.DoLog(QStringLiteral("Loading dictionary..."), 0);
        fLoading = true;
    };
    e.OnEndLoad = [this] {
        W.DoLog(QStringLiteral("Finished loading dictionary..."), 0);
        fLoading = false;
    };
    e.OnStartSave = [this] {
        W.DoLog(QStringLiteral("Saving dictionary..."), 0);
        fSaving = true;
    };
    e.OnEndSave = [this] {
        W.DoLog(QStringLiteral("Finished saving dictionary..."), 0);
        fSaving = false;
    };
    e.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

bool TMainLearning::LearningOn() const
{
    TSettings &s = W.Settings();
    return s.Bool(kLearn, QStringLiteral("LastSentences")) || s.Bool(kLearn, QStringLiteral("LastWords")) ||
           s.Bool(kLearn, QStringLiteral("AutoCorrect"));
}

void TMainLearning::ApplySettings()
{
    TSettings &s = W.Settings();
    TAutoLearnEngine &e = *fEngine;
    SetSentenceDelimiters(W.SentenceEnds());
    e.BigSentence = s.Bool(kLearn, QStringLiteral("BigSentence"));
    e.SmallSentence = s.Bool(kLearn, QStringLiteral("SmallSentence"));
    e.NumberSentence = s.Bool(kLearn, QStringLiteral("NumberSentence"));
    e.SpecSentence = s.Bool(kLearn, QStringLiteral("SpecSentence"));
    e.SingleContext = s.Bool(kLearn, QStringLiteral("SingleContext"));
    e.DoCorrections = s.Bool(kLearn, QStringLiteral("AutoCorrect"));
    e.SetMinimumPartLength(s.Int(QStringLiteral("Expert"), QStringLiteral("MinRefineLength")));
    e.SetAllowedApps(s.Str(QStringLiteral("Expert"), QStringLiteral("AllowedApps")));
    e.SetDeclinedApps(s.Str(QStringLiteral("Expert"), QStringLiteral("DeclinedApps")));
    e.SetGarbageTraceFolder(W.CommandLine().Garbage ? W.Paths().UserDataFolder : QString());
    // The blocked texts, one a line.
    e.SetIgnoreList(s.Str(kLearn, kIgnoreList).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    const bool on = LearningOn();
    if (on != e.Active()) {
        e.SetActive(on);
        // Switched on again: the dictionary on the disk is read.
        if (on && W.AppLoaded())
            LoadDictionary();
    }
}

void TMainLearning::ApplySettingChange(const TSettingKey &Key)
{
    static const QStringList kExpert = {QStringLiteral("MinRefineLength"), QStringLiteral("AllowedApps"),
                                        QStringLiteral("DeclinedApps"), QStringLiteral("SentenceDelimiters")};
    if (Key.Section == kLearn || (Key.Section == QLatin1String("Expert") && kExpert.contains(Key.Name)))
        ApplySettings();
}

void TMainLearning::LoadDictionary()
{
    TAutoLearnEngine &e = *fEngine;
    if (!e.Active())
        return;
    // The daily collection runs once per calendar day.
    TSettings &s = W.Settings();
    const double today = std::floor(EncodeDateTime(QDate::currentDate()));
    const double last = std::floor(s.Value(kLearn, QStringLiteral("CompareDate")).toDouble());
    const bool newDay = last > 0 && last < today;
    const TDictLoad r = e.LoadFromFile(DictionaryFile(), newDay);
    if (r == TDictLoad::Unreadable || r == TDictLoad::TooNew)
        W.DoLog(QStringLiteral("Failed to load dictionary: ") + e.LastLoadError(), 8);
    if (last < today)
        s.SetValue(kLearn, QStringLiteral("CompareDate"), today);
}

bool TMainLearning::SaveDictionary()
{
    if (fEngine->Dictionary().isEmpty())
        return true;
    // A cleared dictionary whose file was deleted is not written back empty.
    if (!QFile::exists(fEngine->Dictionary()) && fEngine->WordWideStrings().isEmpty())
        return true;
    return fEngine->SaveToFile();
}

QStringList TMainLearning::SentenceWords(const QString &Text)
{
    QStringList words;
    const int len = int(Text.size());
    int pos = 1;
    while (pos <= len) {
        int end = FindSentenceEnd(Text, pos, true);
        if (end < pos)
            end = len;
        // The blanks after a word belong to it.
        while (end < len && Text[end].isSpace())
            ++end;
        const QString w = Text.mid(pos - 1, end - pos + 1);
        if (!w.trimmed().isEmpty())
            words << w;
        pos = end + 1;
    }
    return words;
}

void TMainLearning::LearnTypedText(const QString &Current, AutoWordRec &Buffer)
{
    TTypedTextLearner learner;
    if (InPasswordField()) {
        // No word of a secret goes into the dictionary or stays as the
        // buffer's last word, and the sentence typed before it does not run
        // on into the words typed after it. Where the secret ends in the
        // buffer is kept as a length and a hash, never as its text.
        fEngine->ClearLastWords();
        Buffer.lastWord.clear();
        fSecret = {Buffer.MainWindow, int(Current.size()), qHash(QStringView(Current))};
        return;
    }
    // Text typed after a password in the same buffer is read from where the
    // password ended, as long as the buffer still begins with it.
    QString text = Current;
    if (fSecret.Length > 0) {
        if (Buffer.MainWindow == fSecret.Window && Current.size() >= fSecret.Length &&
            qHash(QStringView(Current).left(fSecret.Length)) == fSecret.Hash)
            text = Current.mid(fSecret.Length);
        else
            fSecret = {};
    }
    if (!fEngine->Active() || !ActiveInApp(Buffer.AppExe, W.Target().AppTitle)) {
        // Without learning the buffer keeps its last word only.
        bvx::LearnTypedText(text, Buffer, W.SentenceEnds(), learner);
        return;
    }
    learner.LearnWord = [this](const QString &Sentence, int Weight) {
        for (const QString &w : SentenceWords(Sentence))
            fEngine->LearnWord(w, Weight);
    };
    learner.FlushLearnBuffer = [this](AutoWordRec &B, bool Learn) { FlushLearnBuffer(&B, Learn); };
    bvx::LearnTypedText(text, Buffer, W.SentenceEnds(), learner);
}

void TMainLearning::FlushLearnBuffer(AutoWordRec *, bool Learn)
{
    if (Learn)
        fEngine->LearnBuffer(1);
    fEngine->ClearLastWords();
}

bool TMainLearning::Active() const { return fEngine->Active(); }

bool TMainLearning::ActiveInApp(const QString &App, const QString &Title) const
{
    return fEngine->ActiveInApp(App, Title);
}

bool TMainLearning::InPasswordField() const
{
    const TCaretThread *watch = W.Hooks().CaretThread();
    return watch && watch->FocusIsPassword();
}

void TMainLearning::AutoLearnSentence()
{
    // A sentence whose every link was used before (typed at least twice).
    if (fEngine->CurrentMinimumConnectionScore() > 1 && !fEngine->IsIgnoredText(fEngine->CurrentText()))
        W.NewItems().DoAddLastSentence(fEngine->CurrentText());
}

void TMainLearning::LearnedWordUpdated()
{
    if (fEngine->LastWordScore() > 1 && !fEngine->IsIgnoredText(fEngine->LastWord()))
        W.NewItems().DoAddLastWords(fEngine->LastWord());
}

void TMainLearning::SetWordResLength(int Value) { fEngine->MinimumWordResultLength = Value; }

void TMainLearning::SetWordVsSentecesProportion(int Value) { fEngine->SetWordsVsSentences(Value); }

void TMainLearning::DoClearDict()
{
    fEngine->Clear(true);
    // The file in the user data folder goes also when it was never read.
    const QString file = DictionaryFile();
    if (QFile::exists(file) && !QFile::remove(file))
        W.DoLog(QStringLiteral("Failed to delete the learned dictionary: ") + file, 8);
    W.DoLog(QStringLiteral("Learned dictionary cleared"), 0);
}

bool TMainLearning::AskClearDict()
{
    if (fEngine->WordWideStrings().isEmpty())
        return false;
    if (ShowMessageBox(&W, AppTextOr(884, "Clear the learned dictionary? All learned words and their file are deleted."),
                       AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    DoClearDict();
    return true;
}

bool TMainLearning::IsSuggestion(const TCustomQozData *Item) const
{
    TExtendedFile *learned = W.PhraseFiles() ? W.PhraseFiles()->MainFile().LastSentenceFolder() : nullptr;
    if (!Item || !learned || Item->IsFolder())
        return false;
    for (const TCustomQozData *p = Item->ParentData(); p; p = p->ParentData())
        if (p == learned)
            return true;
    return false;
}

void TMainLearning::BlockItemClick(TCustomQozData *Item)
{
    if (!Item)
        return;
    W.ClosePopups();
    const QString d = Item->Description();
    const bool sentence = FindSentenceBreak(d, 1, false) > 0;
    if (sentence)
        fEngine->IgnoreText(d);
    else
        fEngine->DeleteSingleWordSuggestion(d);
    Item->Delete(false);
    // A blocked word also takes the learned sentences that hold it.
    TExtendedFile *learned = W.PhraseFiles() ? W.PhraseFiles()->MainFile().LastSentenceFolder() : nullptr;
    if (!sentence && learned) {
        const QString word = TrimWordSeparators(d);
        QList<TCustomQozData *> phrases;
        CollectPhrases(learned->FindFolderByTag(0), phrases);
        for (TCustomQozData *p : phrases)
            if (HoldsWholeWord(p->Description(), word))
                p->Delete(false);
    }
    TSettings &s = W.Settings();
    s.SetValue(kLearn, kIgnoreList, fEngine->IgnoreList().join(QLatin1Char('\n')));
    W.SaveSettings();
    W.DoLog(QStringLiteral("Suggestion blocked: ") + d, 0);
    W.Tray().ShowBubble(sentence ? AppTextOr(2823, "The suggestion \"%s\" will not be offered again.")
                                       .replace(QLatin1String("%s"), d)
                                 : AppTextOr(2824, "The word will not be suggested again."),
                        14, false);
}

bool TMainLearning::NoLearnItemClick()
{
    W.ClosePopups();
    if (ShowMessageBox(&W, AppTextOr(2248, "The learned entries of this kind will be deleted. Switch it off?"),
                       AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    TSettings &s = W.Settings();
    for (const char *kind : {"LastSentences", "LastWords", "AutoCorrect"})
        s.SetValue(kLearn, QLatin1String(kind), false);
    ApplySettings();
    W.SaveSettings();
    W.DoLog(QStringLiteral("Learning switched off"), 0);
    W.Tray().ShowBubble(AppTextOr(2249, "The setting was changed."), 13, false);
    return true;
}

void TMainLearning::InstallCommands()
{
    ConnectNamedCommand(W, "OLImportAct", QStringLiteral("Import mail texts"), [this] { OLImportActExecute(); });
}

TCustomQozData *TMainLearning::OLImportActExecute()
{
    if (!W.PhraseFiles() || !W.PhraseViews())
        return nullptr;
    TCustomQozData *focused = W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree);
    if (!focused)
        return nullptr;
    TCustomQozData *parent = focused->IsFolder() ? focused : focused->ParentData();
    TCustomQozData *after = focused->IsFolder() ? nullptr : focused;
    TCustomQozFolder *place = parent ? parent->AsFolder() : nullptr;
    if (!place)
        return nullptr;
    TLearnDlg dlg(&W);
    dlg.Log = [this](const QString &Line) { W.DoLog(Line, 0); };
    if (!dlg.DoLearnOutlook(true, 0) || dlg.SentenceCount() == 0)
        return nullptr;
    TCustomQozData *made = place->InsertNew(after, dtFolder, AppTextOr(3122, "Sent mail texts"), QString(), true);
    TCustomQozFolder *folder = made ? made->AsFolder() : nullptr;
    if (!folder)
        return nullptr;
    folder->SaveMainSQL();
    for (int i = 0; i < dlg.SentenceCount(); ++i) {
        const QString text = dlg.Sentence(i);
        QString desc = ReplaceControlChars(text);
        if (desc.size() > 64)
            desc = TruncateText(desc, 64);
        auto *p = dynamic_cast<TQozPhrase *>(folder->InsertNew(folder->LastChild(), dtPhrase, desc, QString(), true));
        if (!p)
            continue;
        p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }
    W.DoLog(QStringLiteral("Mail texts imported: %1").arg(dlg.SentenceCount()), 0);
    W.PhraseViews()->SelectDataNode(folder, false, true, true);
    return folder;
}

QString TMainLearning::AllPhraseTexts() const
{
    QString text;
    if (!W.PhraseFiles())
        return text;
    TMainFile &main = W.PhraseFiles()->MainFile();
    const QList<TCustomQozData *> special = {main.ClipboardCache(), main.LastItemsFolder(),
                                              main.LastSentenceFolder(), main.AutoCorrectFolder()};
    for (TCustomQozData *f = main.FirstChild(); f; f = f->NextData()) {
        if (special.contains(f))
            continue;
        if (TCustomQozFolder *folder = f->AsFolder()) {
            QString part;
            folder->GetAllPhraseText(part, true);
            text += part;
        }
    }
    return text;
}

void TMainLearning::LearnSentences(const QStringList &Sentences, const QList<int> &Usages)
{
    TAutoLearnEngine &e = *fEngine;
    e.ClearLastWords();
    int weight = 0;
    for (qsizetype i = 0; i < Sentences.size(); ++i) {
        const QString &s = Sentences[i];
        if (!s.contains(QLatin1Char(' '))) {
            W.NewItems().DoAddLastSentence(s);
        } else {
            weight = std::max(Usages.value(i), 3);
        }
        for (const QString &w : SentenceWords(s))
            e.LearnWord(w, weight);
        e.LearnBuffer(weight);
    }
    e.LearnBuffer(1);
}

bool TMainLearning::DoLearnSource(int SourceIndex, const QString &FileName, int MaxAgeDays)
{
    if (fEngine->Busy()) {
        W.DoLog(QStringLiteral("Learning refused: the dictionary is being loaded or saved"), 8);
        return false;
    }
    TSettings &s = W.Settings();
    TLearnDlg dlg(&W);
    dlg.IsDebugMode = W.CommandLine().doHidden;
    dlg.DebugFolder = W.Paths().UserDataFolder;
    dlg.SetMinLength(s.Int(QStringLiteral("LastText"), QStringLiteral("MinLength")));
    dlg.Log = [this](const QString &Line) { W.DoLog(Line, 0); };
    bool ok = false;
    switch (SourceIndex) {
    case 0: {
        const int age = MaxAgeDays >= 0 ? MaxAgeDays : ShowLearnFromOutlookDlg();
        if (age < 0)
            return false;
        ok = dlg.DoLearnOutlook(true, age);
        break;
    }
    case 1: ok = dlg.DoLearnFile(true, FileName); break;
    case 2: ok = dlg.DoLearnPhrases(AllPhraseTexts(), true); break;
    case 3: ok = dlg.DoLearnClipboard(true); break;
    default: break;
    }
    if (!ok || dlg.SentenceCount() == 0)
        return false;
    // The dialog's length and first-character choices hold while its sentences are learned.
    const QString lt = QStringLiteral("LastText");
    const int minLength = s.Int(lt, QStringLiteral("MinLength"));
    const bool big = s.Bool(kLearn, QStringLiteral("BigSentence")), small = s.Bool(kLearn, QStringLiteral("SmallSentence")),
               num = s.Bool(kLearn, QStringLiteral("NumberSentence")), special = s.Bool(kLearn, QStringLiteral("SpecSentence"));
    s.SetValue(lt, QStringLiteral("MinLength"), dlg.MinLength());
    s.SetValue(kLearn, QStringLiteral("BigSentence"), dlg.SentenceBigCheck->isChecked());
    s.SetValue(kLearn, QStringLiteral("SmallSentence"), dlg.SentenceLetterCheck->isChecked());
    s.SetValue(kLearn, QStringLiteral("NumberSentence"), dlg.SentenceNumCheck->isChecked());
    s.SetValue(kLearn, QStringLiteral("SpecSentence"), dlg.SentenceSpecCheck->isChecked());
    QStringList sentences;
    QList<int> usages;
    for (int i = 0; i < dlg.SentenceCount(); ++i) {
        sentences << dlg.Sentence(i);
        usages << dlg.SentenceUsage(i);
    }
    try {
        LearnSentences(sentences, usages);
        SaveDictionary();
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Learning failed: ") + QString::fromUtf8(e.what()), 8);
    }
    s.SetValue(lt, QStringLiteral("MinLength"), minLength);
    s.SetValue(kLearn, QStringLiteral("BigSentence"), big);
    s.SetValue(kLearn, QStringLiteral("SmallSentence"), small);
    s.SetValue(kLearn, QStringLiteral("NumberSentence"), num);
    s.SetValue(kLearn, QStringLiteral("SpecSentence"), special);
    W.DoLog(QStringLiteral("Learned %1 sentences").arg(sentences.size()), 0);
    return true;
}

} // namespace bvx
