#pragma once
// One row of an item's trigger list: a type selector, a delete button, an
// optional automatic-paste button and, in each kind of row, the controls of
// one trigger. A row edits its own trigger object; the registered trigger it
// came from is kept as a copy so that the row can tell whether it changed.

#include "expansion/trigger_events.h"

#include <QFrame>
#include <QIcon>

#include <functional>
#include <memory>

class QComboBox;
class QMenu;
class QAction;
class QToolButton;

namespace bvx
{

class TEventMonitor;

// A resource icon for the rows' buttons, drawn once per name, density and theme.
QIcon TriggerIcon(const QString &NameFmt, int DPI);

class TTriggerSectionFrame : public QFrame
{
    Q_OBJECT
public:
    // Monitor: the registry the row saves into (the program's when null).
    TTriggerSectionFrame(QWidget *AOwner, TEventMonitor *Monitor);
    ~TTriggerSectionFrame() override;

    virtual void FocusMainControl() = 0;
    virtual void UpdateUI();
    virtual void TranslateUI();
    virtual void Clear();
    virtual void InitTrigger();
    // Writes the controls into the row's trigger.
    virtual void UpdateTrigger() = 0;
    // Shows the row's trigger in the controls.
    virtual void ReloadTrigger() {}
    virtual void SetEvent(const TTriggerEvent *AEvent);
    // Registers a copy of the row's trigger for AData; the row then edits a
    // fresh copy of what was saved.
    virtual void SaveEvent(void *AData, bool Active, int LevelID);
    virtual bool CanShowAutoPaste() const { return true; }
    virtual bool Empty() { return false; }
    bool Modifed();
    virtual TTriggerEvent *Trigger() = 0;
    virtual void UpdateAppStyle();

    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool V) { fOneAndOnly = V; }
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool V) { fIsLast = V; }
    bool WasLoaded() const { return fWasLoaded; }
    const TTriggerEvent *OrigTrigger() const { return fOrig.get(); }
    bool ShowAutopaste() const { return fShowAutopaste; }
    void SetShowAutopaste(bool Value);
    bool ShowInherit() const { return fShowInherit; }
    virtual void SetShowInherit(bool V) { fShowInherit = V; }
    bool IsFolder() const { return fIsFolder; }
    void SetIsFolder(bool V) { fIsFolder = V; }
    bool ShowDups() const { return fShowDups; }
    void SetShowDups(bool V) { fShowDups = V; }
    void *Data() const { return fData; }
    void SetData(void *Value);
    bool AutoPasteOn() const { return fAutoPasteOn; }
    void SetAutoPasteOn(bool Value);
    // Height of a row at 96 pixels per inch.
    static constexpr int kRowHeight96 = 31;
    int Scaled(int Pixels96) const;

    QToolButton *DelBtn = nullptr;
    QComboBox *TypeCombo = nullptr;
    QToolButton *AutoPasteBtn = nullptr;
    QMenu *AutoPastePopup = nullptr;
    QAction *AutoPasteOptsItem = nullptr;

    // Set by the list.
    std::function<void(TTriggerSectionFrame *)> OnChange;
    std::function<void(TTriggerSectionFrame *)> OnDelBtnClick;
    std::function<void(TTriggerSectionFrame *, int Pos)> OnTypeComboChange;
    // Opens the settings at the confirmation hotkey (the main window installs it).
    static std::function<void(int Bubble, int Page)> &OpenSettingsHook();

protected:
    // Second step of creation, after the derived row made its controls.
    void FinishCreate();
    TEventMonitor &Monitor() const { return *fMonitor; }
    std::unique_ptr<TTriggerEvent> NewTrigger(TEventType AType) const;
    void DoChange();
    void resizeEvent(QResizeEvent *E) override;
    bool eventFilter(QObject *Obj, QEvent *E) override;
    // Combo boxes of the row hand the wheel to the enclosing scroll area.
    void PassWheel(QWidget *Control);
    void SetIcon(QToolButton *Button, const QString &NameFmt, bool Smaller = false) const;

    bool fWasLoaded = false;
    std::unique_ptr<TTriggerEvent> fOrig;

private:
    TEventMonitor *fMonitor;
    bool fOneAndOnly = false, fIsLast = false;
    bool fShowAutopaste = true, fShowInherit = false, fIsFolder = false, fShowDups = true;
    bool fAutoPasteOn = false;
    bool fSkipTypeChange = false;
    void *fData = nullptr;
};

} // namespace bvx
