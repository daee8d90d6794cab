#pragma once
// The parameter frames that edit a list of like entries, one row each, with
// buttons to add a row behind the last and to remove one: check text (cases
// of an operator, a subject and an output, then an else text) and random
// text (alternatives, which the AI text engine can vary).

#include "ai/ai_presets.h"
#include "macrodialogs/macro_base_frame.h"

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TMacroEditFrame;

// One case of the check-text frame.
class TCheckTextSection : public QWidget
{
    Q_OBJECT
public:
    explicit TCheckTextSection(QWidget *Parent);
    // Empties subject and result; the operator stays.
    void Clear();
    bool Empty() const;
    bool HasValidCondition() const { return fHasValidCondition; }
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool Value);
    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool Value);
    // "op subject -output result"; empty without an operator.
    QString SectionData() const;
    void SetSectionData(const QString &Value);

    QComboBox *CondCombo;
    TMacroEditFrame *SubEdit, *ResEdit;
    QLabel *Lbl;
    QToolButton *AddBtn, *DelBtn;
    std::function<void(TCheckTextSection *)> OnAddBtnClick, OnDelBtnClick, OnChange;

private:
    void Changed();
    void UpdateButtons();
    bool fHasValidCondition = false;
    bool fIsLast = true;
    bool fOneAndOnly = false;
};

class TMacroDlgCheckText : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgCheckText(QWidget *Parent = nullptr);
    void Clear() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;

    TCheckTextSection *AddSection();
    void DeleteSection(int Index);
    const std::vector<TCheckTextSection *> &Sections() const { return fSections; }

    QWidget *TopPanel, *Panel1;
    QLabel *Label1, *Label2;
    TMacroEditFrame *MacroEditorText, *MacroEditorElse;

private:
    void SectionChanged();
    void DelBtnClick(TCheckTextSection *Row);
    QScrollArea *ScrollBox;
    QWidget *AppPanel;
    QVBoxLayout *fRows;
    std::vector<TCheckTextSection *> fSections;
};

// One alternative of the random-text frame.
class TRndTextSection : public QWidget
{
    Q_OBJECT
public:
    explicit TRndTextSection(QWidget *Parent);
    void Clear();
    bool Empty() const;
    bool HasValidText() const { return fHasValidText; }
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool Value);
    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool Value);
    bool AiVisible() const { return fAiVisible; }
    void SetAiVisible(bool Value);
    QString SectionData() const;
    void SetSectionData(const QString &Value);

    TMacroEditFrame *TextMemo;
    QToolButton *AiBtn, *AddBtn, *DelBtn;
    std::function<void(TRndTextSection *)> OnDelBtnClick, OnChange, OnAiBtnClick;
    // The add button released: the frame opens its menu there.
    std::function<void(TRndTextSection *, const QPoint &ScreenPos)> OnAiBtnMouse;

private:
    void Changed();
    void UpdateButtons();
    bool fHasValidText = false;
    bool fIsLast = true;
    bool fOneAndOnly = false;
    bool fAiVisible = false;
};

class TMacroDlgRndText : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgRndText(QWidget *Parent = nullptr);
    ~TMacroDlgRndText() override;
    void Clear() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;

    TRndTextSection *AddSection();
    void DeleteSection(int Index);
    const std::vector<TRndTextSection *> &Sections() const { return fSections; }
    // The text of row Index, else of the first row with text, else empty.
    QString GetTextForAI(int Index) const;
    // Asks the text engine with Preset for the text of the selected row;
    // its answer goes to InsertAIResult. Dropped while a request runs.
    void RequestAIText(const AITextPreset &Preset, int UserMode);
    void InsertAIResult(int UserMode, const QString &Text);
    // N variations of the selected row (2 to 5), as the menu's items do.
    void RequestVariations(int N);
    void AddActExecute();
    bool AIAvailable() const { return fAIAvailable; }
    bool RequestRunning() const { return fRunning; }

    // The presets for one and for several variations.
    static AITextPreset SingleVariationPreset();
    static AITextPreset VariationsPreset(int N);

    QLabel *TipLbl;
    QWidget *TopPanel;
    QMenu *AiPopup;
    QWidget *WaitPanel = nullptr;
    TRndTextSection *PopupSection = nullptr;
    int SelectedSectionIndex = -1;
    // A request's end: success or not (for callers that wait).
    std::function<void(bool Ok)> OnAIAnswer;

private:
    void SectionChanged(TRndTextSection *Row);
    void DelBtnClick(TRndTextSection *Row);
    void AIAnswered(bool Ok, const QString &Output, const QString &Error, int Code);
    QScrollArea *ScrollBox;
    QWidget *AppPanel;
    QVBoxLayout *fRows;
    std::vector<TRndTextSection *> fSections;
    std::shared_ptr<IAIEngineText> fEngine;
    bool fAIAvailable = false;
    bool fRunning = false;
    std::shared_ptr<bool> fAlive;
};

} // namespace bvx
