#pragma once
// The detail panel of a phrase file and of the root of all files: the
// description, the switch-on button of a switched-off file and the
// information text. A local file of fewer than two items, and an imported
// snippet file, show only the notice of information-only mode and the
// information area.

#include "editors/node_panel.h"

namespace bvx
{

class TFileFrame : public TNodePanel
{
    Q_OBJECT
public:
    explicit TFileFrame(QWidget *AOwner = nullptr);

    void UpdateControls() override;
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    bool SaveData() override;
    void Translate() override;
    // Only the notice and the information area (Show) or the whole panel.
    void ShowInfo(bool Show);
    bool InfoOnly() const { return fInfoOnly; }

    QLabel *InfoLabel1 = nullptr;

private:
    bool fInfoOnly = false;
};

} // namespace bvx
