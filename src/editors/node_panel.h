#pragma once
// The common controls of the detail panels of phrase files, folders and
// special files: the description, the notice and button of a switched-off
// node, and the information area. The node's trigger list is the one the
// main window docks under the panel.

#include "editors/base_data_frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace bvx
{

class TCustomQozFolder;

class TNodePanel : public TBaseDataFrame
{
    Q_OBJECT
public:
    explicit TNodePanel(QWidget *AOwner = nullptr);

    void BeginUIUpdate() override {}
    void EndUIUpdate() override {}
    void UpdateModCaption() override {}
    void ResetMultipleEdit() override {}
    void Translate() override;
    void DoAccClick() override {}
    void DoAppsClick() override {}

    // The folder-like node shown (a file, a folder, a special file).
    TCustomQozFolder *Folder() const;

    QLabel *DescLbl = nullptr;
    QLineEdit *DescEdit = nullptr;
    QLabel *EndisLbl = nullptr;
    QPushButton *EnDisBtn = nullptr;
    QLabel *InfoLbl = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    QGroupBox *InfoGroup = nullptr;
    QLabel *InfoText = nullptr;
    // A description typed: the tree shows it at once.
    std::function<void(TCustomQozData *)> OnDescriptionChanged;
    // The node was switched on by the panel's button: the trigger list
    // shows its triggers.
    std::function<void(TCustomQozData *)> OnActivated;

protected:
    QVBoxLayout *fLayout = nullptr;
    // Takes Node as the shown item and fills the description and the
    // information area from it. A load of the description alone (LoadType 1)
    // stops after the description: false, the panel's own fields stay.
    bool LoadCommon(TCustomQozFolder *Node, TQozUpdateType LoadType);
    // The notice of a switched-off node, and the information area: a text
    // that starts with "$$$" is shown read-only without the prefix, unless
    // internal texts are shown (DoHidden), then the whole text is edited.
    void ShowActivation(bool Active);
    void LayoutInfo(bool Shown);
    // Writes the description and an edited information text back.
    void SaveCommon(TCustomQozFolder *Node, bool SaveInfo);
    // Every control enabled by Can; returns Can.
    bool EnableAll(bool Can);
    QString fInfo;
};

} // namespace bvx
