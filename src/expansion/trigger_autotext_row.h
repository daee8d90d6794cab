#pragma once
// The autotext row of the trigger list: the abbreviation, where in a word it
// may stand, how it executes and whether case counts; or, as a smart
// autotext, the beginning of the phrase's own text.

#include "expansion/trigger_section_frame.h"

#include <QTimer>

class QMenu;
class QAction;

namespace bvx
{

class TButtonEdit;
class TTriggersFrame;

// What the row asks of the main window; unset, nothing happens.
struct TAutotextRowHooks {
    // Searches the items for Text (the autotext in double quotes).
    std::function<void(const QString &Text)> SearchForAutotext;
    // The row's options changed: may they become the folder's defaults?
    std::function<void(TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *ADefs)>
        SetAutotextDefs;
    // One option of a row that does not pass its options on as a whole
    // (SetAutotextDefs): the same change for the other selected items or the
    // contents of the folder shown. The Sender's name says which option
    // ("CaseCheck", "RemCharCheck", "AutoPasteCheck", "LeftEdit",
    // "RightEdit"), its "checked" or "currentIndex" property the new value.
    // False: refused; the row takes the change back.
    std::function<bool(QObject *Sender)> CheckBoxChange, ComboBoxChange;
    std::function<bool(QObject *Sender, const QString &NewChars)> CustomCharsChange;
    std::function<bool(QObject *Sender, int NewInterval, int NewType)> TimingChange;
    // Number of characters a smart autotext shows of the phrase text.
    int MinRefineLength = 3;
};
TAutotextRowHooks &AutotextRowHooks();

class TTriggerAtextSectionFrame : public TTriggerSectionFrame
{
    Q_OBJECT
public:
    TTriggerAtextSectionFrame(QWidget *AOwner, TEventMonitor *Monitor, const QString &SmartAutotext = {});
    ~TTriggerAtextSectionFrame() override;

    void FocusMainControl() override;
    void UpdateUI() override;
    void TranslateUI() override;
    void Clear() override;
    void InitTrigger() override;
    void UpdateTrigger() override;
    void ReloadTrigger() override;
    void SetEvent(const TTriggerEvent *AEvent) override;
    bool CanShowAutoPaste() const override { return false; }
    bool Empty() override;
    TTriggerEvent *Trigger() override { return fTrigger.get(); }
    void UpdateAppStyle() override;

    void DoChanged();
    void UpdateSmartAutotext(const QString &S);
    void AssignFolderDefaults(const TTriggerEvent *Value);
    // Replaces each range FindRangeProc reports by AText; the scan resumes
    // after the inserted text.
    void ReplaceAutotextWithValue(const QString &AText,
                                  const std::function<bool(const QString &, int, int &, int &)> &FindRangeProc);
    // The smart state: the row stands for the start of the phrase text.
    bool SmartState() const;
    // Chooses an execution mode as the timing menu does.
    void ChooseExecMode(int Mode);
    // Chooses a boundary entry of the word-position menu (Tag - 4393).
    void ChooseUserAutoMode(int Mode);
    // The state refresh after a type choice.
    void SimpleComboChange();
    const TTriggerEvent *Defs() const { return fDefs; }

    TButtonEdit *AbbrevEditEx = nullptr;
    QToolButton *ExpertBtn = nullptr, *SetDefsBtn = nullptr, *WarnBtn = nullptr, *DupAtextBtn = nullptr,
                *CaseAtextBtn = nullptr;
    QToolButton *TimingBtn = nullptr;
    QMenu *TimingPopup = nullptr, *ExpertPopup = nullptr, *DupAtextPopup = nullptr;
    QAction *SearchAtextItem = nullptr, *ExpertItem = nullptr;
    QTimer AbbrevTimer;

protected:
    bool eventFilter(QObject *Obj, QEvent *E) override;

private:
    TAutotextEvent *Atext() const { return fTrigger.get(); }
    QString ShortSmartText() const;
    void RunCheck();
    void UpdateIcons();
    void UpdateHints();
    void PlaceTiming();
    void RunExpertDialog();
    // Hands the options in which Old and the row's trigger differ to the
    // option hooks; false: one was refused.
    bool PassOptionChanges(const TAutotextEvent &Old, QObject *RemChar, QObject *Left, QObject *Right,
                           QObject *Timing);
    // The option hooks act for rows that do not pass their options on as a whole.
    bool OptionHooksApply() const { return !ShowInherit() && !SkipSetBtn && !SkipCheck; }

    std::unique_ptr<TAutotextEvent> fTrigger;
    const TTriggerEvent *fDefs = nullptr;
    std::unique_ptr<TTriggerEvent> fDefsCopy;
    QString fAtext, fSmartAutotext;
    bool SkipCheck = false, SkipSetBtn = false;
};

} // namespace bvx
