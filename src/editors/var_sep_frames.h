#pragma once
// The detail panels of a counter variable (its description, its value and
// the increment added on each use; its trigger list is the one docked under
// the panel) and of a separator, which has nothing to edit.

#include "editors/base_data_frame.h"

class QLabel;
class QLineEdit;

namespace bvx
{

class TStdSpinEdit;

class TVarFrame : public TBaseDataFrame
{
    Q_OBJECT
public:
    explicit TVarFrame(QWidget *AOwner = nullptr);

    void BeginUIUpdate() override {}
    void EndUIUpdate() override {}
    void UpdateModCaption() override {}
    void ResetMultipleEdit() override {}
    void DoAccClick() override {}
    void DoAppsClick() override {}
    void UpdateControls() override;
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    // Writes description, value and increment back. Always false: the panel
    // has no output target, and true would tell the window it changed.
    bool SaveData() override;
    void Translate() override;

    QLabel *DescLbl = nullptr, *Label32 = nullptr, *Label33 = nullptr;
    QLineEdit *DescEdit = nullptr;
    TStdSpinEdit *ValueEdit = nullptr, *IncEdit = nullptr;
    std::function<void(TCustomQozData *)> OnDescriptionChanged;

private:
    // Set by the user's edits since the load: only those are written back
    // (a macro may count the variable on while it is shown).
    bool fValueEdited = false, fIncEdited = false;
};

class TSepFrame : public TBaseDataFrame
{
    Q_OBJECT
public:
    using TBaseDataFrame::TBaseDataFrame;
    void BeginUIUpdate() override {}
    void EndUIUpdate() override {}
    void UpdateModCaption() override {}
    void UpdateControls() override {}
    void ResetMultipleEdit() override {}
    void Translate() override {}
    void DoAccClick() override {}
    void DoAppsClick() override {}
    void LoadData(TCustomQozData *Data, TQozUpdateType, bool, bool, bool) override
    {
        curData = Data;
        show();
    }
    bool SaveData() override { return false; }
};

} // namespace bvx
