/*
 * Calls that carry work append a line to Calls, mostly as Method(arg|arg), and those that produce
 * text then pass through one private helper that answers from Ok and Answer. A test sets these two
 * fields first and compares Calls afterwards, so order and arguments are checked together. Queries
 * such as the supported languages return constants and leave no trace in the list.
 */
#pragma once
// An engine that records the calls it receives and answers from a script,
// for the helpers that sit between callers and engines.
#include "ai/ai_engine.h"

#include <QStringList>

namespace bvx::test
{

class TRecordingEngine : public TAIEngine, public IAIEngineText, public IAIEngineTranslate
{
public:
    explicit TRecordingEngine(QString Name = QStringLiteral("Rec")) : fName(std::move(Name)) {}
    QStringList Calls;
    QString Answer = QStringLiteral("answer");
    bool Ok = true;

    bool CheckConnection() override { return true; }
    QString EngineProviderHelpURL() override { return {}; }
    QString EngineProviderWebURL() override { return {}; }
    QString EngineProviderName() override { return fName; }
    TAIEngineType EngineType() override { return 0; }
    QString EngineUsageStats(int) override { return {}; }
    QString GetLastEngineError() override { return QStringLiteral("scripted failure"); }

    bool SupportsCustomInstructions() override { return true; }
    bool GenerateText(const QString &S, const QString &Params, QString &OutStr) override
    {
        // The two-argument arg() fills both places in one pass, so a %2 inside S is recorded as it
        // stands and not replaced by Params.
        Calls << QStringLiteral("GenerateText(%1|%2)").arg(S, Params);
        return Reply(OutStr);
    }
    void StartComplexAction(const QString &Params) override { Calls << QStringLiteral("Start(%1)").arg(Params); }
    bool ExecComplexAction(QString &OutStr) override
    {
        Calls << QStringLiteral("Exec");
        return Reply(OutStr);
    }
    void AddInput(const QString &S, const QString &) override { Calls << QStringLiteral("AddInput(%1)").arg(S); }
    void AddSystemInput(const QString &S, const QString &) override
    {
        Calls << QStringLiteral("AddSystemInput(%1)").arg(S);
    }

    QString SupportedLanguageIDs() override { return QStringLiteral("EN,DE"); }
    QString SupportedLanguageNames() override { return QStringLiteral("English,German"); }
    bool SupportsGlossaries() override { return true; }
    bool SupportsIgnoredWords() override { return true; }
    bool SupportsTranslationModelSelection() override { return false; }
    bool TranslateText(const QString &S, const QString &From, const QString &To, const QString &Params,
                       QString &OutStr) override
    {
        Calls << QStringLiteral("TranslateText(%1|%2|%3)").arg(S, From, To);
        // Kept apart from Calls, whose line holds only the text and the two languages; the next
        // translation overwrites it.
        LastParams = Params;
        return Reply(OutStr);
    }
    // Succeeds whatever Ok says: a scripted failure reaches the text and translation calls but not
    // the glossary.
    bool UpdateGlosaary(const QString &Name, const QString &, const QString &, const QString &Dict) override
    {
        Calls << QStringLiteral("UpdateGlosaary(%1|%2)").arg(Name, Dict);
        return true;
    }
    QString LastParams;

private:
    // On failure OutStr keeps what the caller had in it.
    bool Reply(QString &OutStr)
    {
        if (Ok)
            OutStr = Answer;
        return Ok;
    }
    QString fName;
};

} // namespace bvx::test
