#include "mainwindow/ribbon/action_state_rules.h"

#include <initializer_list>

namespace bvx
{

namespace
{

class TStateWriter
{
public:
    explicit TStateWriter(TActionStates &S) : fS(S) {}
    void En(const char *Name, bool V) { fS[QLatin1String(Name)].Enabled = V; }
    void Vis(const char *Name, bool V) { fS[QLatin1String(Name)].Visible = V; }
    void Chk(const char *Name, bool V) { fS[QLatin1String(Name)].Checked = V; }
    void Tag(const char *Name, int V) { fS[QLatin1String(Name)].Tag = V; }
    void Img(const char *Name, int V) { fS[QLatin1String(Name)].Image = V; }
    void EnVis(const char *Name, bool V)
    {
        En(Name, V);
        Vis(Name, V);
    }
    bool IsEn(const char *Name) const
    {
        const auto it = fS.constFind(QLatin1String(Name));
        return it != fS.cend() && it->Enabled.value_or(false);
    }
    bool IsVis(const char *Name) const
    {
        const auto it = fS.constFind(QLatin1String(Name));
        return it != fS.cend() && it->Visible.value_or(false);
    }
    bool IsChk(const char *Name) const
    {
        const auto it = fS.constFind(QLatin1String(Name));
        return it != fS.cend() && it->Checked.value_or(false);
    }
    void Follow(std::initializer_list<const char *> Names, const char *Leader)
    {
        const bool v = IsEn(Leader);
        for (const char *n : Names)
            En(n, v);
    }

private:
    TActionStates &fS;
};

constexpr std::initializer_list<const char *> kNewFileActs = {"NewLocalFileAct", "NewNetworkFileAct", "NewURLFileAct",
                                                               "NewFTPFileAct", "NewSQLFileAct"};
constexpr std::initializer_list<const char *> kOpenFileActs = {
    "OpenNetworkFileAct", "OpenURLFileAct", "OpenFTPFileAct", "OpenSQLFileAct", "OpenTE5FileAct",
    "OpenAndroidFileAct", "NewAndroidFileAct", "ScanCloudsAct"};
constexpr std::initializer_list<const char *> kNewItemActs = {
    "NewFolderAct", "NewFolderParentAct", "NewFolderSelectTargetAct", "NewDynFolderAct", "NewTemplateFolderAct",
    "TemplateFolderAct", "NewPhraseAct", "NewPhraseSelectTargetAct", "NewVarAct", "NewDocPhraseAct",
    "NewBmpPhraseAct", "NewRTFPhraseAct", "NewHTMLPhraseAct", "NewMacroAct", "NewSepAct", "NewPhraseLinkAct",
    "NewItem", "FromTemplateItem"};
constexpr std::initializer_list<const char *> kImportActs = {
    "ImportMenu", "ImportAct", "ImportFileAct", "ImportSQLAct", "ImportAHKAct", "ImportDAAct", "ImportDirAct",
    "TextExpImportAct", "GhostAct", "ImpWizAct", "ImportWordAct", "ImportWordTextAct", "OLImportAct",
    "ExcelImportAct", "BreevyImportAct", "TexterImpAct", "ImportInstAct", "ImportShortHandAct",
    "ImportShortKeysAct"};
constexpr std::initializer_list<const char *> kTrashActs = {"EmptyTrashAct", "EmptyTrash2Act",
                                                            "RestoreAllFromTrashAct"};
constexpr std::initializer_list<const char *> kPermissionActs = {"PrivateAllAct", "PrivateMoreAct", "PrivateMeAct",
                                                                 "PrivateGroupAct", "PrivateToggleAct"};

void DisableAll(TStateWriter &W, std::initializer_list<const char *> Names)
{
    for (const char *n : Names)
        W.En(n, false);
}

// Export followers: the text-file export shows only when it can run.
void ExportFollowers(TStateWriter &W)
{
    const bool on = W.IsEn("ExportAct");
    W.EnVis("ExportTextFileAct", on);
    W.En("ExportEmailAct", on);
    W.En("PrintAct", on);
    W.En("ExportActRibbon", on);
}

void CSVFollowers(TStateWriter &W, bool Enabled, const TActionFacts &F)
{
    W.En("CSVAct", Enabled);
    W.Vis("CSVAct", Enabled && F.doCSV);
    W.En("ExcelExportAct", Enabled);
    W.Vis("ExcelExportAct", Enabled && F.doCSV);
    // The HTML page, the XML document and the phone file need no office
    // program: shown wherever they can run.
    W.EnVis("HTMLExpAct", Enabled);
    W.EnVis("ExportXMLAct", Enabled);
    W.EnVis("ExportAndroidXMLAct", Enabled);
    // The word-processor document is written by the office program.
    W.EnVis("ExportWordAct", Enabled && F.WordExists);
}

void PermissionFollowers(TStateWriter &W)
{
    const bool on = W.IsEn("AccessItem");
    for (const char *n : kPermissionActs)
        W.En(n, on);
    W.Chk("PrivateToggleAct", W.IsChk("AccessItem"));
}

void FileFollowers(TStateWriter &W, const char *Leader, bool WithNew)
{
    if (WithNew)
        W.Follow({"NewNetworkFileAct", "NewURLFileAct", "NewFTPFileAct", "NewSQLFileAct", "OpenLocalFileAct"}, Leader);
    W.Follow(kOpenFileActs, Leader);
}

void Route0(TStateWriter &W, const TActionFacts &F)
{
    for (const char *n :
         {"RenameAct", "JumpToLinkItemAct", "RestoreFromTrashAct", "DelAct", "UpAct", "DownAct", "MoveAct",
          "DuplicateAct", "ExportAct", "PrintAct", "ExportTextFileAct", "ExportEmailAct", "AccessItem",
          "AppToggleAct", "ActiveAct", "TextAddAct", "RestoreBackupAct", "OpenLocalFileAct", "SaveAsAct",
          "PassAct", "ShowInPopupAct", "Export1", "FloatDataAct", "ExportActRibbon"})
        W.En(n, false);
    DisableAll(W, kNewItemActs);
    DisableAll(W, kTrashActs);
    DisableAll(W, kImportActs);
    DisableAll(W, kPermissionActs);
    DisableAll(W, kOpenFileActs);
    for (const char *n : {"AccessItem", "AppToggleAct", "ActiveAct", "ShowInPopupAct", "PrivateToggleAct",
                          "FloatDataAct", "TemplateFolderAct", "OfflineAct", "OfflineRibbonAct"})
        W.Chk(n, false);
    for (const char *n :
         {"DelFileAct", "PrintAct", "SplitAct", "NewPhraseLinkAct", "EmptyTrashAct", "ExportTextFileAct", "SortItem",
          "ExtendedFunctionsItem", "FolderPropsAct", "RestoreBackupAct", "OfflineAct", "OfflineRibbonAct",
          "BackupAct", "RestoreAct", "OptimizeAct", "SyncUsersAct", "SyncOptsAct", "HistoryAct", "MergeItem",
          "TranslateItem", "SaveAsAct", "PassAct", "ShowInPopupAct", "ActiveAct"})
        W.Vis(n, false);
    W.Vis("PrintSelAct", F.doPrint);
    // Creating a file needs no selection; opening one does.
    for (const char *n : kNewFileActs)
        W.En(n, true);
}

void DeleteCaption(TStateWriter &W, const TActionFacts &F)
{
    const int tag = F.IFile ? 199 : 258;
    W.Tag("DelAct", tag);
    W.Tag("DeleteItem", tag);
}

void RouteSpecial(TStateWriter &W, const TActionFacts &F)
{
    DeleteCaption(W, F);
    W.Vis("ClearItem", F.SpecialKind != 2);
    W.Chk("ClearItem", F.SpecialClearOnExit);
    W.Vis("Delete3", !F.SpecialIsI);
    W.Vis("Active1", F.NIsSpecial);
    W.En("ShowInPopupAct", F.NFolder);
    W.Chk("ShowInPopupAct", F.NFolder && F.NShowInPopup);
    W.Vis("ShowInPopupAct", F.NFolder);
    W.En("ActiveAct", F.CanChangeI);
    W.Chk("ActiveAct", F.IFolder && F.NActive);
    W.Vis("ActiveAct", F.CanChangeI);
    W.Vis("FolderPropsAct", F.HasN && (!F.NFile || F.NHasFile));
    const bool upDownBase = (!F.TwoTrees || F.Tree == 1) && !F.ParentRow && F.SpecialCanDelete && F.SpecialCanMove &&
                            (F.Tree == 0 || F.CurSortMode == 2);
    W.En("UpAct", upDownBase && F.SpecialHasPrev);
    W.En("DownAct", upDownBase && F.SpecialHasNext);
    W.En("MoveAct", F.HasI && !F.IFile && F.OtherFolders && F.CanChangeI && (!F.IFolder || F.IFolderTagNegative));
    W.En("DelAct", !F.ParentRow && F.ConfigAllowed);
    W.Vis("DelFileAct", F.ConfigAllowed);
    W.En("RenameAct", F.CanChangeLinkI);
    W.En("TextAddAct", true);
    const bool optimize = !F.SpecialReadOnly && F.SpecialSQLite;
    W.Vis("OptimizeAct", optimize);
    W.Vis("SyncCloudDBAct", optimize && F.SpecialKind == 0);
    W.En("FloatDataAct", !F.SpecialReadOnly);
    W.Tag("FloatDataAct", 2875);
    W.Vis("FloatDataAct", true);
    W.Chk("FloatDataAct", F.SpecialToolbar);
    W.Tag("PassAct", F.SpecialPassOn ? 1931 : 1930);
    W.EnVis("PassAct", F.SpecialSQLite && F.SpecialKind == 0);
    DisableAll(W, kNewItemActs);
    DisableAll(W, kImportActs);
    DisableAll(W, kPermissionActs);
    for (const char *n : {"SortItem", "FindRepAct", "AccessItem"})
        W.En(n, false);
    W.EnVis("SaveAsAct", false);
    for (const char *n : {"RestoreBackupAct", "BackupAct", "RestoreAct", "OfflineAct", "MergeItem"})
        W.Vis(n, false);
    W.En("NewLocalFileAct", F.ConfigAllowed);
    FileFollowers(W, "NewLocalFileAct", true);
    W.En("ExportAct", F.SpecialKind != 1 && !F.SpecialReadOnly && F.HasNode && F.HasN && F.SpecialStructureVisible &&
                          F.NFolder && F.NChildrenReadable);
    ExportFollowers(W);
    CSVFollowers(W, F.NFolder && F.NChildCount > 0, F);
    W.Vis("Export3", W.IsEn("ExportAct") && F.doHidden);
    W.En("Export1", W.IsEn("ExportAct") || (W.IsEn("CSVAct") && W.IsVis("CSVAct")));
    W.Vis("PrintAct", F.HasNode && F.HasRecord && F.doPrint);
    W.Vis("PrintSelAct", F.doPrint);
    W.En("DuplicateAct", false);
    W.Vis("SplitAct", false);
    W.En("AppToggleAct", F.CanChangeLinkI);
    W.Chk("AppToggleAct", F.NIsData && F.NAppsEnabled);
}

// Rules of the tree and list routes before the view-dependent part.
void FileRoutesCommon(TStateWriter &W, const TActionFacts &F)
{
    DeleteCaption(W, F);
    W.Vis("DelFileAct", F.CanDelete && (F.FSpecial || F.FilesCount > 1));
    for (const char *n : kNewFileActs)
        W.En(n, F.CanAddFiles);
    W.En("OpenLocalFileAct", F.CanAddFiles);
    FileFollowers(W, "OpenLocalFileAct", false);
    W.En("ManageLevelsAct", F.HasF && !F.FFromCache && !F.ReadOnlyNoBusy && F.CanConfig && F.FCanChangeIgnoring);
    W.En("SaveAsAct", F.CanAddFiles && F.LocalOrSQLite);
    W.Vis("SaveAsAct", F.LocalOrSQLite && !F.NoSettings);
    W.En("PassAct", F.HasF && !F.FMain && !F.FHasSyncPath && F.LocalOrSQLite && !F.ReadOnly && F.CanConfig &&
                        !F.Imported && !F.MobileI);
    W.En("RenameAct", F.CanChangeLinkI && !F.Trash);
    W.En("JumpToLinkItemAct", F.CanChangeLinkI && !F.Trash);
    W.Vis("JumpToLinkItemAct", F.ILink);
    if (F.HasF) {
        W.Tag("PassAct", F.PassOn ? 1931 : 1930);
        W.Vis("PassAct", W.IsEn("PassAct"));
        const bool backupVisible = (F.BackupCountSQL > 0 || F.FNetwork) && (!F.FSQLDatabase || F.FSQLite);
        W.Tag("RestoreBackupAct", 2915);
        W.Vis("RestoreBackupAct", backupVisible);
        W.En("RestoreBackupAct", backupVisible && F.CanAddFiles && F.FStructureVisible &&
                                     (F.FNetwork || F.FBackupHasFiles));
        const bool offline = F.FIsSQL && (F.FSQLiteDriver ? F.FFromCache && F.IFile && !F.IMainFile
                                                          : F.IFile && !F.IMainFile);
        W.Vis("OfflineAct", offline);
        W.Chk("OfflineAct", F.FFromCache);
        W.EnVis("OfflineRibbonAct", offline);
        W.Chk("OfflineRibbonAct", F.FFromCache);
        W.Tag("OfflineRibbonAct", F.FFromCache ? 3097 : 3098);
        const bool optimize = !F.ReadOnlyNoBusy && F.FSQLite && !F.FSpecial;
        W.Vis("OptimizeAct", optimize);
        W.Vis("SyncCloudDBAct", optimize);
        const bool stop = optimize && F.FHasSyncPath;
        W.Vis("StopSyncCloudAct", stop);
        W.Vis("SyncUsersAct", stop);
        W.Vis("SyncOptsAct", stop);
        W.En("SyncUsersAct", !F.NoSettings);
        W.En("SyncOptsAct", !F.NoSettings);
        W.Vis("ScanCloudsAct", optimize && !stop);
        W.Vis("ForceSyncFolderAct", F.doHidden && optimize && stop);
        W.Vis("SyncAllAct", F.SyncFilesCount > 1);
        // The sync button keeps the caption and image of a result of this file.
        if (!F.FSyncResultOwn) {
            W.Tag("SyncCloudDBAct", stop ? 3931 : 3930);
            W.Img("SyncCloudDBAct", stop ? 86 : 87);
        }
        W.Vis("BackupAct", false);
        W.Vis("RestoreAct", false);
    } else {
        W.EnVis("RestoreBackupAct", false);
        for (const char *n : {"BackupAct", "RestoreAct", "OptimizeAct", "SyncCloudDBAct", "StopSyncCloudAct",
                              "SyncUsersAct", "SyncOptsAct", "ScanCloudsAct", "OfflineAct"})
            W.Vis(n, false);
        W.EnVis("OfflineRibbonAct", false);
    }
    W.Vis("FolderPropsAct", !F.Separator && F.HasN && (!F.NFile || F.NHasFile));
    W.En("FloatDataAct", F.HasF && !F.ReadOnlyNoBusy && F.HasN && !F.NFileBlocked && !F.Trash);
    if (F.NFolder) {
        W.Tag("FloatDataAct", 2875);
        W.Chk("FloatDataAct", F.NToolbarVisible);
    } else {
        W.Tag("FloatDataAct", 2868);
        W.Chk("FloatDataAct", F.NParentToolbarVisible);
    }
    W.Vis("FloatDataAct", !F.Template && !F.Imported && !F.MobileN);
}

void RouteList(TStateWriter &W, const TActionFacts &F)
{
    const bool popupToggle = F.NFolder && F.NCanTogglePopup;
    W.En("ShowInPopupAct", F.HasNode && F.CanChange && popupToggle);
    W.Chk("ShowInPopupAct", F.NFolder && F.NShowInPopup);
    W.Vis("ShowInPopupAct", popupToggle);
    W.Vis("TranslateItem", F.HasN && F.CanWrite && !F.Dynamic && (F.NFolder || (F.NPhrase && F.NViewModeBelow2)));
    W.Vis("MergeItem", false);
    W.En("DelAct", F.HasNode && !F.ParentRow && F.CanDelete);
    W.En("DeleteItem", W.IsEn("DelAct"));
    W.EnVis("RestoreFromTrashAct", !F.Trash);
    W.En("ActiveAct", F.CanChange && F.NFolder);
    W.Chk("ActiveAct", F.NFolder && F.NActive);
    W.Vis("ActiveAct", F.NFolder);
    W.En("TextAddAct", F.CanChange && F.NFolder);
    for (const char *n : {"UpAct", "DownAct", "MoveAct", "DuplicateAct"})
        W.En(n, false);
    W.Vis("PrintAct", F.HasNode && F.HasRecord && F.doPrint);
    W.Vis("PrintSelAct", F.doPrint);
    W.Vis("SplitAct", false);
    DisableAll(W, kNewItemActs);
    DisableAll(W, kImportActs);
    DisableAll(W, kTrashActs);
    W.Vis("NewPhraseLinkAct", false);
    W.Vis("EmptyTrashAct", false);
    W.En("ExportAct", F.HasF && !F.ReadOnlyNoBusy && F.HasN && (!F.NFile || F.NStructureVisible) &&
                          (!F.NFolder || F.NChildCount > 0) && F.NCanRead);
    ExportFollowers(W);
    W.En("Export1", false);
    W.EnVis("SortItem", false);
    W.Vis("DelDuplicatesAct", false);
    W.EnVis("ExtendedFunctionsItem",
            F.HasNode && F.CanChange && (F.MultiSelection || (F.NFolder && F.NChildCount > 0)));
    W.En("FindRepAct", false);
    if (F.NFolder) {
        W.En("AccessItem", F.CanChange && !F.NInPrivateFolder);
        W.Chk("AccessItem", F.NPermissions);
    } else {
        W.En("AccessItem", false);
        W.Chk("AccessItem", false);
    }
    PermissionFollowers(W);
    W.En("AppToggleAct", !F.Imported && F.CanChange);
    W.Chk("AppToggleAct", F.NIsData && F.NAppsEnabled);
}

void RouteTree(TStateWriter &W, const TActionFacts &F, bool ReadOnlyFile)
{
    W.Vis("MergeItem", F.HasN && F.CanDelete && F.MultiSelection && F.NPhrase);
    const bool history = F.DoHistory && F.CanChange && F.CanExport && F.NIsData && F.NInOpenSQL &&
                         (!F.FSQLite || (!F.NFolder && F.NHasHistory));
    W.EnVis("HistoryAct", history);
    W.Tag("HistoryAct", F.NFolder ? 43 : 1040);
    W.En("DelAct", !F.ParentRow && F.HasI && F.CanDelete);
    W.En("DeleteItem", F.HasF && W.IsEn("DelAct"));
    W.Vis("DeleteTrashItem", !F.Trash);
    W.EnVis("RestoreFromTrashAct", !F.Trash);
    const bool upDownBase = (!F.TwoTrees || F.Tree == 1) && !F.ParentRow && F.CanDelete && F.CanMove &&
                            (F.Tree == 0 || F.CurSortMode == 2);
    W.En("UpAct", upDownBase && F.HasPrev);
    W.En("DownAct", upDownBase && F.HasNext);
    W.En("MoveAct", !F.IFile && F.OtherFolders && F.CanDelete && F.CanMove);
    W.Vis("PrintAct", F.HasNode && F.HasRecord && F.doPrint);
    W.Vis("PrintSelAct", F.doPrint);
    W.En("DuplicateAct", !F.IFile && F.CanCopy && F.CanCreate && !F.Trash && !F.InTrash);
    W.Vis("SplitAct", F.NPhrase && F.CanExport && F.CanCreate && F.doHidden);
    W.En("ColorSelectItem", F.CanChange);
    W.Vis("NewTemplateFolderAct", F.HasN && F.doTemplates);
    W.Vis("TemplateFolderAct", F.HasN && F.doTemplates && F.NFolder && !F.NFile);
    if (F.Template) {
        W.Tag("NewPhraseAct", 179);
        W.Tag("NewFolderAct", 3113);
        W.Img("NewPhraseAct", 39);
    } else {
        W.Tag("NewPhraseAct", 252);
        W.Tag("NewFolderAct", 251);
        W.Img("NewPhraseAct", 18);
    }
    const bool popupToggle = F.NFolder && F.NCanTogglePopup;
    W.En("ActiveAct", F.CanChange && F.NFolder);
    W.Chk("ActiveAct", F.NFolder && F.NActive);
    W.Vis("ActiveAct", F.NFolder);
    W.En("ShowInPopupAct", F.HasNode && F.CanChange && popupToggle);
    W.Chk("ShowInPopupAct", F.NFolder && F.NShowInPopup);
    W.Vis("ShowInPopupAct", popupToggle);
    W.En("ExportAct", F.HasF && !F.ReadOnlyNoBusy && F.HasN && (!F.NFile || F.NStructureVisible) &&
                          (!F.NFolder || F.NChildCount > 0) && F.NCanRead);
    ExportFollowers(W);

    if (ReadOnlyFile) {
        W.En("ActiveAct", false);
        DisableAll(W, kNewItemActs);
        W.Vis("NewPhraseLinkAct", false);
        DisableAll(W, kTrashActs);
        W.Vis("EmptyTrashAct", false);
        DisableAll(W, kImportActs);
        CSVFollowers(W, false, F);
        W.En("SortItem", false);
        W.Vis("SortItem", true);
        W.EnVis("ExtendedFunctionsItem", false);
        W.En("FindRepAct", false);
    } else {
        const bool newFolder = F.HasN && !F.NFileSpecial && !F.NMainFile && F.CanCreate && F.CanWrite;
        W.En("NewFolderAct", newFolder);
        W.Follow({"NewFolderParentAct", "NewFolderSelectTargetAct", "NewDynFolderAct"}, "NewFolderAct");
        W.En("NewTemplateFolderAct", newFolder && !F.MobileN);
        W.En("TemplateFolderAct", newFolder && !F.MobileN);
        W.Chk("TemplateFolderAct", F.Template);
        W.En("NewPhraseAct", newFolder);
        W.Follow({"NewPhraseSelectTargetAct", "FromTemplateItem", "NewVarAct", "NewItem"}, "NewPhraseAct");
        for (const char *n : {"NewDocPhraseAct", "NewBmpPhraseAct", "NewRTFPhraseAct", "NewHTMLPhraseAct", "NewMacroAct"})
            W.En(n, newFolder && !F.MobileN);
        W.Vis("NewRTFPhraseAct", newFolder && !F.MobileN);
        const bool noSepHere = F.ListSubfolders && F.TwoTrees;
        W.En("NewSepAct", F.NFolder ? newFolder && F.NChildCount > 0 && !noSepHere : newFolder && !noSepHere);
        W.Vis("NewPhraseLinkAct", F.HasI && !F.ILink && !F.Trash && !F.Template && !F.Dynamic && F.IPhraseOrFolderKind);
        W.En("NewPhraseLinkAct", newFolder);
        W.Vis("EmptyTrashAct", F.Trash);
        W.En("EmptyTrashAct", !(F.Trash && F.NChildCount == 0));
        W.Follow({"EmptyTrash2Act", "RestoreAllFromTrashAct"}, "EmptyTrashAct");
        W.Vis("RestoreAllFromTrashAct", F.Trash);
        W.Vis("PrivateToggleAct", !F.Trash);
        const bool import = newFolder && !F.Imported;
        W.En("ImportMenu", import);
        W.En("ImportAct", import);
        for (const char *n : {"ImportFileAct", "ImportSQLAct", "ImportAHKAct", "ImportDAAct", "ImportDirAct",
                              "TextExpImportAct", "GhostAct", "ImpWizAct", "BreevyImportAct", "TexterImpAct",
                              "ImportInstAct", "ImportShortHandAct", "ImportShortKeysAct"})
            W.En(n, import);
        W.En("ImportWordAct", import && F.WordExists);
        W.En("ImportWordTextAct", import && F.WordExists);
        W.En("OLImportAct", import && F.OutlookExists);
        W.En("ExcelImportAct", import && F.ExcelExists);
        CSVFollowers(W, W.IsEn("ExportAct") && (F.HiddenSwitch || F.NCanExport) && F.CanExport, F);
        const bool sort = F.HasNode && F.CanSort && F.CanCreate && F.NFolder && F.NChildCount > 1;
        W.EnVis("SortItem", sort);
        W.Vis("SortTextItem", F.LoadAllSQLData);
        W.Vis("SortTextLengthItem", F.LoadAllSQLData);
        if (sort) {
            const int field = F.NSortField, mode = F.NSortMode;
            W.Chk("SortPosItem", field == -1);
            W.Chk("SortDescItem", field == 0 && mode == 0);
            W.Chk("SortDescLengthItem", field == 0 && mode == 1);
            W.Chk("SortTextItem", field == 12 && mode == 0);
            W.Chk("SortTextLengthItem", field == 12 && mode == 1);
            W.Chk("SortCreatedItem", field == 3);
            W.Chk("SortModItem", field == 4);
            W.Chk("SortLastUsedItem", field == 5);
            W.Chk("SortUsedCountItem", field == 6);
            W.Chk("SortAscItem", field != -1 && !F.NSortDescending);
            W.Chk("SortDescendingItem", field != -1 && F.NSortDescending);
        }
        W.EnVis("ExtendedFunctionsItem", F.HasNode && F.CanChange && F.CanExport &&
                                             (F.MultiSelection || (F.NFolder && F.NChildCount > 0)));
        W.Vis("DelDuplicatesAct", true);
        W.En("FindRepAct", F.HasNode && F.CanExport && F.CanChange && (F.NPhrase || (F.NFolder && F.NChildCount > 0)));
    }

    // Closing rules.
    W.En("TextAddAct", F.NFolder && F.CanChange);
    if (F.NFolder) {
        W.En("ActiveAct", F.CanChange && !F.NMainFile);
        W.Chk("ActiveAct", F.NActive);
        W.Vis("ActiveAct", true);
    }
    W.Vis("NewDocPhraseAct", !F.Imported && !F.MobileN && F.DoWordData);
    W.Vis("NewHTMLPhraseAct", false);
    W.Vis("NewRTFPhraseAct", !F.Imported && !F.MobileN);
    W.Vis("NewMacroAct", !F.Imported && !F.MobileN);
    W.Vis("NewVarAct", !F.Imported && F.doHidden);
    W.Vis("NewSepAct", !F.Imported && !F.Template && !F.Dynamic);
    W.Vis("NewBmpPhraseAct", !F.Imported && !F.MobileN && !F.Template && !F.Dynamic);
    W.EnVis("ColorAct", !F.Imported && !F.Template && F.CanChange);
    W.Vis("TranslateItem",
          F.HasN && F.CanWrite && F.CanExport && !F.Dynamic && (F.NFolder || (F.NPhrase && F.NViewModeBelow2)));
    W.En("Export1", W.IsEn("ExportAct") || (W.IsEn("CSVAct") && W.IsVis("CSVAct")));
    W.En("AccessItem", F.NFolder && F.CanChange && !F.Imported && !F.NInPrivateFolder && !F.Restricted);
    if (F.NFolder)
        W.Chk("AccessItem", F.NPermissions);
    PermissionFollowers(W);
    W.En("AppToggleAct", !F.Imported && F.CanChange);
    W.Chk("AppToggleAct", F.NIsData && F.NAppsEnabled);
    for (const char *n : {"CutNodeAct", "CopyNodeAct", "PasteNodeAct", "DuplicateAct"})
        W.Vis(n, F.CanWrite);
    W.Vis("FindRepAct", F.CanWrite && F.CanExport);
}

} // namespace

TActionRoute ActionRoute(const TActionFacts &F)
{
    if (F.HasNode && F.HasRecord && F.HasI && F.Special)
        return arSpecial;
    if (!F.HasI)
        return arNone;
    if (F.ListView)
        return arList;
    return F.IFileReadOnly ? arReadOnlyFile : arTree;
}

TActionStates ComputeActionStates(const TActionFacts &F)
{
    TActionStates states;
    TStateWriter w(states);
    w.En("SaveAct", F.HasManager && !F.AllFilesReadOnly);
    switch (ActionRoute(F)) {
    case arNone:
        Route0(w, F);
        break;
    case arSpecial:
        RouteSpecial(w, F);
        break;
    case arList:
        FileRoutesCommon(w, F);
        RouteList(w, F);
        break;
    case arTree:
    case arReadOnlyFile:
        FileRoutesCommon(w, F);
        RouteTree(w, F, ActionRoute(F) == arReadOnlyFile);
        break;
    }
    return states;
}

int ActionNoticeMode(const TActionFacts &F, int CurrentMode)
{
    const TActionRoute r = ActionRoute(F);
    if ((r != arTree && r != arReadOnlyFile && r != arList) || !F.HasF)
        return -1;
    if (F.FBlockReason == 18)
        return 2;
    if (F.FFromCache && F.FSQLDatabase)
        return 9;
    return CurrentMode == 9 ? 0 : -1;
}

TTrashColumnTags TrashColumnTags(bool InTrash)
{
    return InTrash ? TTrashColumnTags{3436, 3437} : TTrashColumnTags{3534, 3537};
}

} // namespace bvx
