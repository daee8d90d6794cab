#pragma once
// The detail panel of a data-fed folder: its description, where its phrases
// come from and when they were read last, "Setup source" (the source
// dialog), the refresh button, the caching switch and the folder's paste
// target. The folder's triggers are the list the main window docks under
// the panel; the panel keeps that list within TriggerMaxHeight.

#include "editors/node_panel.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QToolButton;

namespace bvx
{

class TDynConnectionDlg;
class TPasteTargetFrame;
class TQozDynamicFolder;

class TDynFolderFrame : public TNodePanel
{
    Q_OBJECT
public:
    explicit TDynFolderFrame(QWidget *AOwner = nullptr);

    void UpdateControls() override;
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    bool SaveData() override;
    bool PasteTargetChanged() override;
    void Translate() override;

    TQozDynamicFolder *DynFolder() const;
    // Opens the source dialog for the shown folder; on OK the folder takes
    // the dialog's texts and refreshes when they changed. True on OK.
    bool SetupSourceBtnClick();
    // The source line, the place of "Setup source" and the date of the last
    // read.
    void UpdateSourceInfo();
    // The most height the docked trigger list may take (at most 116 px at
    // 96 dpi).
    int TriggerMaxHeight() const;
    // The source shortened to MaxLen characters, its end kept.
    static QString ShortSource(const QString &Source, int MaxLen);

    QGroupBox *DynGroup = nullptr;
    QLabel *SourceLbl = nullptr;
    QPushButton *SetupSourceBtn = nullptr;
    QToolButton *DynRefreshBtn = nullptr;
    QCheckBox *CacheCheck = nullptr;
    QLabel *CacheDateLbl1 = nullptr;
    QLabel *CacheDateLbl2 = nullptr;
    TPasteTargetFrame *TargetEdit = nullptr;

    // The main window's refresh of the folder (its Refresh command).
    std::function<void(TCustomQozData *)> OnRefresh;
    // Runs the source dialog modally (tests answer it); unset: exec().
    std::function<int(TDynConnectionDlg *)> RunSourceDialog;

protected:
    void resizeEvent(QResizeEvent *E) override;

private:
    QHBoxLayout *fSourceRow = nullptr;
};

} // namespace bvx
