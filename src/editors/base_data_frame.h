#pragma once
// The common base of the detail panels that show and edit one node of the
// phrase tree. It holds no controls: the node shown, three feature switches,
// the focus events, and the operations through which the main window and the
// comparison dialogs drive every panel alike.

#include "ui/language.h"

#include <functional>

namespace bvx
{

class TCustomQozData;

// How much LoadData reloads: 0 everything, 1 the description only, 2 the
// description, triggers and output target (not the content).
using TQozUpdateType = int;
using TFrameNotifyEvent = std::function<void(QObject *Sender)>;

class TBaseDataFrame : public TFrame
{
    Q_OBJECT
public:
    explicit TBaseDataFrame(QWidget *AOwner = nullptr);

    bool DetailsVisible() const { return fDetailsVisible; }
    // Refreshes the captions, then the controls, also for an unchanged value.
    void SetDetailsVisible(bool Value);
    bool DoHidden() const { return fHidden; }
    void SetDoHidden(bool Value) { fHidden = Value; }
    bool DoRegEx() const { return fDoRegEx; }
    void SetDoRegEx(bool Value) { fDoRegEx = Value; }
    bool IsSaving() const { return fIsSaving; }
    void SetIsSaving(bool Value) { fIsSaving = Value; }
    // A text-entry control of the panel gained or lost the focus; the
    // receiver tells them apart by their object names.
    TFrameNotifyEvent OnCtrlEnter, OnCtrlExit;

    virtual void UpdateAppStyle() {}
    virtual void BeginUIUpdate() = 0;
    virtual void EndUIUpdate() = 0;
    virtual void UpdateModCaption() = 0;
    virtual void UpdateControls() = 0;
    virtual void ResetMultipleEdit() = 0;
    virtual void ClearTriggers() {}
    virtual void RefreshUI(TQozUpdateType LoadType);
    virtual void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit,
                          bool CompareMode, bool DisableEdit) = 0;
    // True when this save wrote a changed output target into the node.
    virtual bool SaveData() = 0;
    virtual bool PasteTargetChanged() { return false; }
    virtual void Translate() = 0;
    virtual void DoAccClick() = 0;
    virtual void DoAppsClick() = 0;
    virtual void UpdateTriggersEdit() {}
    virtual void UpdatePPI() {}

    // The node shown (not owned: it belongs to its phrase file); null: none.
    TCustomQozData *curData = nullptr;
    // True while the panel fills its own controls: loading is never an edit.
    bool SkipCheck = false;

protected:
    bool fIsSaving = false;

private:
    bool fDetailsVisible = false;
    bool fHidden = false;
    bool fDoRegEx = false;
};

// Sets a flag for a scope and clears it at the end, also on failure.
class TFlagScope
{
public:
    explicit TFlagScope(bool &Flag) : fFlag(Flag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &fFlag;
};

} // namespace bvx
