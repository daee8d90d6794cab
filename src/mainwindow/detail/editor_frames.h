#pragma once
// The detail frames of the main window: the phrase editor docked in the
// detail area, loaded with the current item and saved when the user moves on.

#include "mainwindow/trees/phrase_views.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QToolButton;

namespace bvx
{

class TBaseDataFrame;
class TDynFolderFrame;
class TExtendedFrame;
class TFileFrame;
class TFolderFrame;
class TPhraseFrame;
class TSepFrame;
class TTriggersFrame;
class TVarFrame;

class TEditorFrames : public TFrameHost
{
public:
    // Log receives a line per loaded item ("LoadFrame: File/Folder/Item (tree)").
    TEditorFrames(TPhraseViews *Views, std::function<void(const QString &)> Log);
    ~TEditorFrames() override;

    void LoadFrame(TCustomQozData *Item, int Tree) override;
    void SaveCurrentData(bool AskUser, bool Force) override;
    void ClearFrameData() override;
    void ResetFrameMultipleEdit() override;
    // A node goes: the frame forgets it.
    void NodeFreed(TCustomQozData *Node);
    // Shows Item in the editor and gives the content the focus.
    void EditItem(TCustomQozData *Item);
    TPhraseFrame *PhraseFrame() const { return fPhraseFrame; }
    // The panels of the other kinds of items, docked above the trigger list.
    TFileFrame *FileFrame() const { return fFileFrame; }
    TFolderFrame *FolderFrame() const { return fFolderFrame; }
    TVarFrame *VarFrame() const { return fVarFrame; }
    TSepFrame *SepFrame() const { return fSepFrame; }
    TExtendedFrame *ExtendedFrame() const { return fExtendedFrame; }
    TDynFolderFrame *DynFolderFrame() const { return fDynFrame; }
    // The panel that shows the current item (null: none).
    TBaseDataFrame *CurrentPanel() const { return fCurrentPanel; }
    // The special-file panel's option fields and states, for the debug log.
    QString PanelState() const;
    // The data-fed folder's panel for the debug log: where its buttons
    // stand, its source and how many phrases the folder shows.
    QString DynPanelState() const;
    // The editor's formatting commands as window actions of the same names
    // (Named finds or makes the window's action): triggering one runs the
    // editor's command, and its checked state follows the editor's.
    // Loads the spelling dictionary Dict ("en_US") with the user's word list
    // "customdic_<Dict>.txt" of UserDataFolder; Live: the editor marks
    // misspelled words. False: no such dictionary.
    bool SetSpelling(const QString &Dict, const QString &UserDataFolder, bool Live);
    void ShareFormatActions(const std::function<QAction *(const QString &)> &Named);
    // The focus is in the phrase's HTML page.
    bool HTMLViewFocused() const;
    // The ribbon's macro group: its entries insert into the editor.
    void InstallRibbonMacros(QToolBar *Bar);
    // Their pictures for the look now set.
    void UpdateRibbonMacroImages(QToolBar *Bar);
    // The trigger list of the shown item, under its editor.
    TTriggersFrame *TriggersFrame() const { return fTriggers; }
    // The item whose triggers the list shows (null: none).
    TCustomQozData *TriggersData() const { return fTriggersData; }
    // The trigger list and the output target folded away under the editor
    // (the button at the list's top right, shown while the mouse is over
    // the list, toggles it); kept for the next items.
    bool TriggerPanelExpanded() const { return fTriggerPanelExpanded; }
    void SetTriggerPanelExpanded(bool Value);
    // The selection holds more than one item: a database phrase's autotext
    // options then go to all of them (through the window's defaults handler).
    void UpdateTriggersEdit(bool MultipleSelected);

private:
    TPhraseViews *fViews;
    std::function<void(const QString &)> fLog;
    TPhraseFrame *fPhraseFrame; // docked: a child of the detail area
    TTriggersFrame *fTriggers;  // docked under the editor
    TFileFrame *fFileFrame = nullptr;
    TFolderFrame *fFolderFrame = nullptr;
    TVarFrame *fVarFrame = nullptr;
    TSepFrame *fSepFrame = nullptr;
    TExtendedFrame *fExtendedFrame = nullptr;
    TDynFolderFrame *fDynFrame = nullptr;
    TBaseDataFrame *fCurrentPanel = nullptr;
    TBaseDataFrame *PanelFor(TCustomQozData *Item) const;
    void CreatePanels();
    TCustomQozData *fTriggersData = nullptr;
    bool fMultipleSelected = false;
    bool fTriggerPanelExpanded = true;
    QToolButton *fHoverBtn = nullptr;
    QTimer fHoverTimer;
    std::unique_ptr<QObject> fHoverWatch;
    void ShowHoverButton();
    void LogHoverButton();
    QPoint fHoverLogged;
    void PlaceHoverButton();
    void ApplyTriggerPanel();
    void FitTriggers(int NewHeight);
    bool TriggersShowInherit(TCustomQozData *Item) const;
    void LoadTriggers(TCustomQozData *Item);
    void SaveTriggers();
};

} // namespace bvx
