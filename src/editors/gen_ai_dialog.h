#pragma once
// The dialog in which the text engine writes a new text from a prompt
// (generate mode) or reworks a text by an instruction (edit mode). The
// request runs on a worker thread; the answer shows in the result box and
// is the dialog's result. The settings of the last request of each mode are
// kept for the next dialog (AITextSettings().LastPresetGen/LastPresetEdit).

#include "ai/ai_presets.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bvx
{

class IAIEngineText;

// Macro and variable code stays in the phrase: true, after message 4165
// (through ShowMessage when set, else a box over Parent), when Text holds
// any, so it is not sent to a text engine.
bool RefuseMacroText(
    const QString &Text, QWidget *Parent,
    const std::function<void(const QString &Caption, const QString &Text)> &ShowMessage);

class TGenOAIDlg : public QDialog
{
public:
    // Result codes besides Accepted (insert) and Rejected.
    static constexpr int mrOpenSettings = 4;

    // Engine gives the text engine the settings choose (null: none).
    explicit TGenOAIDlg(std::function<std::shared_ptr<IAIEngineText>()> Engine,
                        QWidget *Parent = nullptr);
    ~TGenOAIDlg() override;

    void SetIsEditMode(bool Value);
    bool IsEditMode() const { return fIsEditMode; }
    // The answer as it stands in the result box.
    QString GetGeneratedText() const;
    // Sends the prompt (and in edit mode the instruction) to the engine.
    void GenBtnClick();
    bool Generating() const { return fGenerating; }

    QLabel *PromtLbl, *InstLbl, *ResultLbl;
    QPlainTextEdit *PromtMemo, *ResMemo;
    QComboBox *InstEdit;
    QPushButton *GenBtn, *OKBtn, *CancelBtn;

    // Messages and questions (unset: message boxes); tests answer them.
    std::function<void(const QString &Caption, const QString &Text)> ShowMessage;
    std::function<bool(const QString &Caption, const QString &Question)> AskYesNo;
    // An answer arrived (tests wait for it).
    std::function<void(bool Ok)> OnAnswer;

    // The grey example that stands in an empty prompt in generate mode.
    static QString HintText();
    bool PromptIsHint() const;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void UpdatePromptColor();
    // The first answer makes room for the result box and keeps the dialog
    // inside the work area.
    void GrowForFirstAnswer();
    void FillInstructions();
    void InstructionChosen(int Index);
    void UpdateButtons();
    void TakeAnswer(bool Ok, const QString &Answer, const QString &Error, int Code);

    std::function<std::shared_ptr<IAIEngineText>()> fEngine;
    bool fIsEditMode = true;
    bool fGenerating = false;
    bool fGrown = false;
    // The settings of the preset last picked (sliders, model).
    AITextPreset fPreset;
    int fBuiltInCount = 0, fPresetCount = 0;
    // Cleared when the dialog goes: an answer arriving later is dropped.
    std::shared_ptr<bool> fAlive;
};

} // namespace bvx
