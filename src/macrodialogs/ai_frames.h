#pragma once
// The parameter frames of the AI macros: translate (the text, its source and
// target language and a glossary, the languages coming from the configured
// translation engine in the background) and openai (the prompt and the
// request settings of a text preset).

#include "ai/ai_presets.h"
#include "macrodialogs/macro_base_frame.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;

namespace bvx
{

class TMacroEditFrame;

class TMacroDlgTranslate : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTranslate(QWidget *Parent = nullptr);
    ~TMacroDlgTranslate() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;

    // First index of the engine's codes equal to Code in any case; -1 none.
    int IndexOfLangID(const QString &Code) const;

    QLabel *TipLbl, *FromLbl, *ToLbl, *TextLbl, *GlosLbl;
    QComboBox *FromEdit, *ToEdit, *GlosCombo;
    TMacroEditFrame *MacroEditor;
    QStringList LANG_IDS, LANG_NAMES;

signals:
    // The engine's languages have been filled in.
    void LanguagesFilled();

private:
    struct TLoad;
    void Fill(const QString &Ids, const QString &Names);
    void FromLangComboChange();
    void ClearLists();

    std::shared_ptr<TLoad> fLoad;
};

class TMacroDlgOpenAI : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgOpenAI(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override;

    // The request settings the macro carries; the prompt is the editor's.
    AITextPreset Preset;

    QLabel *TipLbl, *TextLbl;
    TMacroEditFrame *MacroEditor;
};

} // namespace bvx
