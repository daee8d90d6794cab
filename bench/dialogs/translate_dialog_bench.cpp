// The translate-phrases dialog's model list with 500 names: one keystroke in
// its filter (the list refilled with the names that contain the typed text,
// in any case, and dropped down) beside a bare case-insensitive contains
// loop over the same names.
#include "common/offscreen_app.h" // bench/
#include "dialogs/translate_dialog.h"

#include "ai/ai_engine.h"
#include "ai/ai_translation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThreadPool>

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

// Every fifth name is a "GPT" one (GPT-0-turbo, GPT-5-turbo and so on), 100 of the 500. No name
// may contain a comma, because SupportedModelNames joins them with commas.
QStringList ModelNames()
{
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << (i % 5 == 0 ? QStringLiteral("GPT-%1-turbo").arg(i) : QStringLiteral("Other model %1").arg(i));
    return names;
}

// An engine that answers from constants and translates nothing; its purpose is to offer 500 models
// to the dialog's list.
class TModelsEngine : public TAIEngine, public IAIEngineTranslate, public IAIModelSelection
{
public:
    bool CheckConnection() override { return true; }
    QString EngineProviderHelpURL() override { return {}; }
    QString EngineProviderWebURL() override { return {}; }
    QString EngineProviderName() override { return QStringLiteral("Models"); }
    TAIEngineType EngineType() override { return 1; }
    QString EngineUsageStats(int) override { return QStringLiteral("ok"); }
    QString GetLastEngineError() override { return {}; }
    QString SupportedLanguageIDs() override { return QStringLiteral("DE,EN"); }
    QString SupportedLanguageNames() override { return QStringLiteral("German,English"); }
    bool SupportsGlossaries() override { return false; }
    bool SupportsIgnoredWords() override { return false; }
    bool SupportsTranslationModelSelection() override { return true; }
    bool TranslateText(const QString &, const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
    bool UpdateGlosaary(const QString &, const QString &, const QString &, const QString &) override { return false; }
    // Same count and order as ModelNames, so that position i means the same model in both lists:
    // m5 goes with GPT-5-turbo.
    QString SupportedModelIDs() override
    {
        QStringList ids;
        for (int i = 0; i < 500; ++i)
            ids << QStringLiteral("m%1").arg(i);
        return ids.join(u',');
    }
    QString SupportedModelNames() override { return ModelNames().join(u','); }
    QString SupportedSettings(const QString &) override { return {}; }
};

// sendEvent delivers at once and leaves ownership with the caller, so the events can live on the
// stack and whatever the widget does in its handlers is finished when this returns.
void Key(QWidget *W, int Key, const QString &Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(W, &release);
}

// Two keystrokes a round: "t" makes the filter "gpt", Backspace makes it "gp".
void BM_ModelFilterKeystroke(benchmark::State &State)
{
    bench::OffscreenApp();
    // The stub becomes the only engine, and the default engine is emptied so that no earlier
    // choice names another.
    RegisteredAIEngines() = {std::make_shared<TModelsEngine>()};
    TranslationSettings().DefTranslationEngine.clear();
    {
        // The inner scope destroys the dialog before the engines are cleared below.
        TTranslateDlg d;
        bool ready = false;
        // Connected before show, so a signal sent during show is not missed.
        QObject::connect(&d, &TTranslateDlg::EngineReady, [&] { ready = true; });
        d.show();
        // Nothing else runs the event loop here. Typing starts only after EngineReady, and there
        // is no time limit on the wait.
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QLineEdit *edit = d.ModelCombo->lineEdit();
        edit->setFocus();
        // The first letter replaces any text already in the field, so the filter is exactly "gp"
        // when the loop starts, and each round returns to it.
        edit->selectAll();
        Key(edit, Qt::Key_G, QStringLiteral("g"));
        Key(edit, Qt::Key_P, QStringLiteral("p"));
        for (auto _ : State) {
            Key(edit, Qt::Key_T, QStringLiteral("t"));
            Key(edit, Qt::Key_Backspace, QString());
            benchmark::DoNotOptimize(d.ModelCombo->count());
        }
        d.ModelCombo->hidePopup();
    }
    // Pool tasks may still be running after the dialog has gone; they end before the engine list
    // is emptied.
    QThreadPool::globalInstance()->waitForDone();
    RegisteredAIEngines().clear();
    State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_ModelFilterKeystroke)->Unit(benchmark::kMicrosecond);

// The same two filters as the keystrokes, without events or widgets. Each finds the same 100
// names, since "Other model" contains neither.
void BM_ModelFilterBareContains(benchmark::State &State)
{
    const QStringList names = ModelNames();
    const QString filters[] = {QStringLiteral("gpt"), QStringLiteral("gp")};
    for (auto _ : State)
        for (const QString &f : filters) {
            int n = 0;
            for (const QString &name : names)
                n += name.contains(f, Qt::CaseInsensitive) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        }
    // One item is one pass over the 500 names, to match one keystroke in the benchmark above.
    State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_ModelFilterBareContains)->Unit(benchmark::kMicrosecond);

} // namespace
