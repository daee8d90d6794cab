#include "ai/ai_macros.h"

#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "foundation/logger.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "macros/wait_macros.h"

#include <chrono>
#include <future>

namespace bvx
{

std::function<void(bool Translation)> AIEngineMissingHook;

namespace
{

constexpr int kOpenAIRow = 147;
constexpr int kTranslateRow = 81;
constexpr int kDeeplRow = 137;

struct TAITask {
    bool Ok = false;
    QString Output;
};

// Runs Work on a worker, registered with the execution's tasks, and waits
// for it while the window stays alive. False when the execution was wound
// down first (Engine is asked to stop).
bool RunAITask(const std::shared_ptr<TAIEngine> &Engine, std::function<void(TAITask &)> Work, TAITask &Result)
{
    auto state = std::make_shared<TAITask>();
    std::shared_future<void> task =
        std::async(std::launch::async, [state, Work = std::move(Work)] { Work(*state); }).share();
    MacroState().MacroTasks.push_back(task);
    while (task.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (MacroState().MacroTasksClosing) {
            if (Engine)
                Engine->CancelExecTask();
            return false;
        }
        DelayWithMessages(100, 10);
    }
    Result = *state;
    return true;
}

// The value of an option without the blank added behind the parameters.
QString OptionValue(const TMacroOptions &O, const QString &Name)
{
    QString v = O.Value(Name);
    if (v.endsWith(u' '))
        v.chop(1);
    return v;
}

void EngineMissing(bool Translation)
{
    if (AIEngineMissingHook)
        AIEngineMissingHook(Translation);
}

} // namespace

bool AIMacroEngineReady(int MacroIndex)
{
    std::shared_ptr<TAIEngine> base;
    if (MacroIndex == kTranslateRow)
        base = EngineOf(GetTranslateEngine(TranslationSettings().DefTranslationEngine));
    else if (MacroIndex == kOpenAIRow)
        base = EngineOf(GetTextEngine(AITextSettings().DefAITextEngine));
    else
        return true;
    return base && base->IsConfigured();
}

bool DoOpenAI(const QString &Params)
{
    const auto engine = GetTextEngine(AITextSettings().DefAITextEngine);
    const auto base = EngineOf(engine);
    MacroResult.clear();
    if (!engine || !base || !base->IsConfigured()) {
        EngineMissing(false);
        return true;
    }
    const TMacroOptions o = ScanMacroOptions(Params + u' ', {u"-input "_qs, u"-preset "_qs});
    const QString input = OptionValue(o, u"-input "_qs).trimmed();
    AITextPreset preset;
    if (o.Has(u"-preset "_qs))
        preset.FromString(OptionValue(o, u"-preset "_qs).trimmed());
    else
        preset.SetDefaults();
    TAITask r;
    if (!RunAITask(
            base,
            [engine, input, preset, custom = CurrentCustomInstructions()](TAITask &t) {
                t.Ok = AIGenerateText(engine, input, preset, t.Output, custom);
            },
            r))
        return true;
    if (r.Ok) {
        MacroResult = r.Output.trimmed();
        return true;
    }
    MacroError = kMacroErrAIRequest;
    MacroErrorDetail = base->GetLastEngineError();
    return false;
}

bool DoTranslateText(const QString &Params)
{
    const TTranslationSettings &s = TranslationSettings();
    const auto engine = GetTranslateEngine(s.DefTranslationEngine);
    const auto base = EngineOf(engine);
    MacroResult.clear();
    if (!engine || !base || !base->IsConfigured()) {
        EngineMissing(true);
        return true;
    }
    const TMacroOptions o =
        ScanMacroOptions(Params + u' ', {u"-text "_qs, u"-tolang "_qs, u"-fromlang "_qs, u"-glossary "_qs});
    QString text = OptionValue(o, u"-text "_qs);
    const QString to = OptionValue(o, u"-tolang "_qs).trimmed();
    const QString from = OptionValue(o, u"-fromlang "_qs).trimmed();
    const QString glossary = OptionValue(o, u"-glossary "_qs).trimmed();
    if (text.isEmpty() || to.isEmpty() || to == from)
        return false;
    Log.Add(u"Translating using %1"_qs.arg(base->EngineProviderName()), true, 1);
    TParamList params;
    if (!s.IgnoreWordList.isEmpty()) {
        SetParam(params, u"IgnoreTags"_qs, u"ignore"_qs);
        MarkIgnoredWords(text, true);
    }
    TAITask r;
    if (!RunAITask(
            base,
            [engine, text, from, to, glossary, params](TAITask &t) mutable {
                t.Ok = AITranslateText(engine, text, from, to, glossary, params, t.Output);
            },
            r))
        return true;
    if (r.Ok) {
        MarkIgnoredWords(r.Output, false);
        MacroResult = r.Output;
        return true;
    }
    MacroError = kMacroErrAIRequest;
    MacroErrorDetail = base->GetLastEngineError();
    return false;
}

void InstallAIMacros()
{
    SetMacroProc(kOpenAIRow, DoOpenAI);
    SetMacroProc(kTranslateRow, DoTranslateText);
    SetMacroProc(kDeeplRow, DoTranslateText);
}

} // namespace bvx
