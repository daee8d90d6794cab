#include "mainwindow/items/learning_wiring.h"

#include "expansion/main_expansion.h"
#include "expansion/main_expansion_road.h"
#include "foundation/date_utils.h"
#include "learning/auto_learn_engine.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/typed_learning.h"
#include "mainwindow/tray/target_watch.h"
#include "settings/settings_catalog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>

#include <cmath>

namespace bvx
{

namespace
{

const QString kLearn = QStringLiteral("AutoLearn");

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
    if (!fEngine->Active() || !ActiveInApp(Buffer.AppExe, W.Target().AppTitle)) {
        // Without learning the buffer keeps its last word only.
        bvx::LearnTypedText(Current, Buffer, W.SentenceEnds(), learner);
        return;
    }
    learner.LearnWord = [this](const QString &Sentence, int Weight) {
        for (const QString &w : SentenceWords(Sentence))
            fEngine->LearnWord(w, Weight);
    };
    learner.FlushLearnBuffer = [this](AutoWordRec &B, bool Learn) { FlushLearnBuffer(&B, Learn); };
    bvx::LearnTypedText(Current, Buffer, W.SentenceEnds(), learner);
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

void TMainLearning::AutoLearnSentence()
{
    // A sentence whose every link was used before (typed at least twice).
    if (fEngine->CurrentMinimumConnectionScore() > 1)
        W.NewItems().DoAddLastSentence(fEngine->CurrentText());
}

void TMainLearning::LearnedWordUpdated()
{
    if (fEngine->LastWordScore() > 1)
        W.NewItems().DoAddLastWords(fEngine->LastWord());
}

void TMainLearning::SetWordResLength(int Value) { fEngine->MinimumWordResultLength = Value; }

void TMainLearning::SetWordVsSentecesProportion(int Value) { fEngine->SetWordsVsSentences(Value); }

void TMainLearning::DoClearDict()
{
    fEngine->Clear(true);
    W.DoLog(QStringLiteral("Learned dictionary cleared"), 0);
}

} // namespace bvx
