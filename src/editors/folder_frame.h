#pragma once
// The detail panel of a folder: the description, the switch-on button of a
// switched-off folder and the information text. For the trash of a file it
// shows "Restore all" and "Empty" instead, enabled like the window's
// commands of the same names.

#include "editors/node_panel.h"

namespace bvx
{

class TFolderFrame : public TNodePanel
{
    Q_OBJECT
public:
    explicit TFolderFrame(QWidget *AOwner = nullptr);

    void UpdateControls() override;
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    bool SaveData() override;
    void Translate() override;

    QPushButton *RestoreAllBtn = nullptr;
    QPushButton *EmptyBtn = nullptr;
    // The window's commands the trash buttons run and follow (null: the
    // buttons stay disabled).
    std::function<QAction *()> RestoreAllAction, EmptyAction;
};

} // namespace bvx
