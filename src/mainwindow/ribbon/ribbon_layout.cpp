/*
 * Builds the ribbon from static tables: tabs hold rows of groups, and a group is a tool bar of
 * named actions with further ones under a More button. A row fits itself to the window by raising
 * its groups' level from right to left: 0 full size, 1 pictures only, 2 one drop-down button. A
 * change to a group's buttons queues a new fit of its row, and a fit that changed a level is
 * reported through GroupsFitted. All rows share one height, measured at full size. The remaining
 * functions choose theme icons and take apart the tags of macro buttons.
 */
#include "mainwindow/ribbon/ribbon_layout.h"

#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <array>

namespace bvx
{

namespace
{

// RibbonTabs and kIcons refer to actions by these names, so a name changed here has to be changed
// there too. Captions may repeat, as for DelAct and DeleteItem; the name tells such entries apart.
// The ribbon also uses names that are not listed here, such as HelpAct and rvActionFontBold1,
// which Named has to know from elsewhere.
constexpr TActionEntry kActions[] = {
    // Files.
    {"SaveAct", 0, "Save all"},
    {"SaveAsAct", 0, "Save as"},
    {"NewLocalFileAct", 0, "New phrase file"},
    {"NewNetworkFileAct", 0, "New network file"},
    {"NewURLFileAct", 0, "New web file"},
    {"NewFTPFileAct", 0, "New FTP file"},
    {"NewSQLFileAct", 0, "New database"},
    {"NewAndroidFileAct", 0, "New mobile file"},
    {"OpenLocalFileAct", 0, "Open phrase file"},
    {"OpenNetworkFileAct", 0, "Open network file"},
    {"OpenURLFileAct", 0, "Open web file"},
    {"OpenFTPFileAct", 0, "Open FTP file"},
    {"OpenSQLFileAct", 0, "Open database"},
    {"OpenTE5FileAct", 0, "Open snippet file"},
    {"OpenAndroidFileAct", 0, "Open mobile file"},
    {"DelFileAct", 0, "Close file"},
    {"PassAct", 1930, "Password"},
    {"ManageLevelsAct", 0, "Content levels"},
    {"RestoreBackupAct", 2915, "Restore backup"},
    {"BackupAct", 0, "Back up"},
    {"RestoreAct", 0, "Restore"},
    {"OptimizeAct", 0, "Optimize database"},
    {"OfflineAct", 0, "Work offline"},
    {"OfflineRibbonAct", 3098, "Work offline"},
    {"FolderPropsAct", 0, "Properties"},
    // Synchronisation.
    {"SyncCloudDBAct", 3930, "Synchronize"},
    {"StopSyncCloudAct", 0, "Stop synchronizing"},
    {"SyncUsersAct", 0, "Users"},
    {"SyncOptsAct", 0, "Sync options"},
    {"ScanCloudsAct", 0, "Find shared files"},
    {"ForceSyncFolderAct", 0, "Synchronize folder"},
    {"SyncAllAct", 0, "Synchronize all"},
    {"SyncLogAct", 0, "Sync log"},
    // New items.
    {"NewPhraseAct", 252, "New phrase"},
    {"NewFolderAct", 251, "New folder"},
    {"NewFolderParentAct", 0, "New folder in parent"},
    {"NewFolderSelectTargetAct", 0, "New folder in..."},
    {"NewDynFolderAct", 0, "New dynamic folder"},
    {"NewTemplateFolderAct", 0, "New template folder"},
    {"TemplateFolderAct", 0, "Template folder"},
    {"NewPhraseSelectTargetAct", 0, "New phrase in..."},
    {"NewVarAct", 0, "New variable"},
    {"NewDocPhraseAct", 0, "New document phrase"},
    {"NewBmpPhraseAct", 0, "New picture phrase"},
    {"NewRTFPhraseAct", 0, "New formatted phrase"},
    {"NewHTMLPhraseAct", 0, "New HTML phrase"},
    {"NewMacroAct", 0, "New macro"},
    {"NewSepAct", 0, "New separator"},
    {"NewPhraseLinkAct", 0, "New link"},
    {"NewItem", 0, "New"},
    {"FromTemplateItem", 0, "From template"},
    // Editing items.
    {"RenameAct", 0, "Rename"},
    {"SetHintAct", 0, "Set hint"},
    {"DelAct", 258, "Delete"},
    {"DeleteItem", 258, "Delete"},
    {"DeleteTrashItem", 0, "Delete"},
    {"UpAct", 0, "Move up"},
    {"DownAct", 0, "Move down"},
    {"MoveAct", 0, "Move to..."},
    {"DuplicateAct", 0, "Duplicate"},
    {"SplitAct", 0, "Split"},
    {"MergeItem", 0, "Merge"},
    {"JumpToLinkItemAct", 0, "Jump to item"},
    {"ActiveAct", 0, "Active"},
    {"ShowInPopupAct", 0, "Show in pop-up menus"},
    {"FloatDataAct", 2875, "Show as floating toolbar"},
    {"TextAddAct", 0, "Add text"},
    {"ColorAct", 0, "Color"},
    {"ColorSelectItem", 1037, "Color"},
    {"HistoryAct", 1040, "History"},
    {"TranslateItem", 0, "Translate"},
    {"ExtendedFunctionsItem", 0, "More functions"},
    {"FindRepAct", 0, "Find and replace"},
    {"DelDuplicatesAct", 0, "Delete duplicates"},
    {"AppToggleAct", 0, "Restrict to applications"},
    {"AccessItem", 0, "Access rights"},
    {"PrivateAllAct", 0, "Everyone"},
    {"PrivateMoreAct", 0, "Users and groups..."},
    {"PrivateMeAct", 0, "Only me"},
    {"PrivateGroupAct", 0, "My group"},
    {"PrivateToggleAct", 0, "Private"},
    // Clipboard.
    {"CutNodeAct", 0, "Cut"},
    {"CopyNodeAct", 0, "Copy"},
    {"PasteNodeAct", 0, "Paste"},
    {"EditCut", 0, "Cut"},
    {"EditCopy", 0, "Copy"},
    {"EditPaste", 0, "Paste"},
    {"EditPaste2", 3117, "Paste as plain text"},
    // Trash.
    {"EmptyTrashAct", 0, "Empty trash"},
    {"EmptyTrash2Act", 0, "Empty trash"},
    {"RestoreFromTrashAct", 0, "Restore"},
    {"RestoreAllFromTrashAct", 0, "Restore all"},
    // Import and export.
    {"ImportMenu", 0, "Import"},
    {"ImportAct", 0, "Import"},
    {"ImportFileAct", 0, "Import phrase file"},
    {"ImportSQLAct", 0, "Import database"},
    {"ImportAHKAct", 0, "Import hotkey scripts"},
    {"ImportDAAct", 0, "Import text lists"},
    {"ImportDirAct", 0, "Import folder"},
    {"TextExpImportAct", 0, "Import snippets"},
    {"GhostAct", 0, "Import typed texts"},
    {"ImpWizAct", 0, "Import wizard"},
    {"ImportWordAct", 0, "Import AutoCorrect"},
    {"ImportWordTextAct", 0, "Import document"},
    {"OLImportAct", 0, "Import mail texts"},
    {"ExcelImportAct", 0, "Import spreadsheet"},
    {"BreevyImportAct", 6350, "Import snippets (*.bvy)"},
    {"TexterImpAct", 6351, "Import snippets (*.texter)"},
    {"ImportInstAct", 6352, "Import glossary (*.glo)"},
    {"ImportShortHandAct", 6353, "Import phrases (*.spf)"},
    {"ImportShortKeysAct", 6354, "Import item list (*.txt)"},
    {"ExportAct", 0, "Export"},
    {"ExportActRibbon", 0, "Export"},
    {"Export1", 0, "Export"},
    {"ExportTextFileAct", 0, "Export as text file"},
    {"ExportEmailAct", 0, "Send by e-mail"},
    {"CSVAct", 0, "Export as CSV"},
    {"HTMLExpAct", 0, "Export as HTML"},
    {"ExportXMLAct", 2717, "Export to XML"},
    {"ExportAndroidXMLAct", 2488, "Export to Android"},
    {"ExportWordAct", 2718, "Export to MS Word"},
    {"ExcelExportAct", 0, "Export as spreadsheet"},
    {"PrintAct", 0, "Print"},
    {"PrintSelAct", 0, "Print selection"},
    {"SaveMigrateAct", 0, "Save migration package"},
    {"LoadMigrateAct", 0, "Load migration package"},
    // Sorting.
    {"SortItem", 0, "Sort"},
    {"SortPosItem", 0, "By position"},
    {"SortDescItem", 0, "By description"},
    {"SortDescLengthItem", 0, "By description length"},
    {"SortTextItem", 0, "By text"},
    {"SortTextLengthItem", 0, "By text length"},
    {"SortCreatedItem", 0, "By creation date"},
    {"SortModItem", 0, "By modification date"},
    {"SortLastUsedItem", 0, "By last use"},
    {"SortUsedCountItem", 0, "By use count"},
    {"SortAscItem", 0, "Ascending"},
    {"SortDescendingItem", 0, "Descending"},
    // Special files.
    {"ClearItem", 0, "Clear"},
    {"Export3", 0, "Export"},
    {"Delete3", 0, "Delete"},
    {"Active1", 0, "Active"},
    // View.
    {"OneTreeAct", 0, "1 Tree"},
    {"TwoTreesAct", 0, "2 Trees"},
    {"ListSubfoldersToggleAct", 0, "List subfolders"},
    {"LevelsMenu", 0, "Levels"},
    {"HistoryItem", 3106, "Edit history"},
    {"ShowComsAct", 0, "Comments"},
    {"FontBiggerAct", 0, "Bigger"},
    {"FontSmallerAct", 0, "Smaller"},
    {"FontDefaultAct", 0, "Default size"},
    {"FullMacrosAct", 0, "Full macros"},
    {"WrapAct", 0, "Word wrap"},
    {"GutterAct", 0, "Line numbers"},
    {"SynAct", 0, "Syntax colors"},
    {"RulersAct", 0, "Rulers"},
    {"CharsAct", 0, "Special characters"},
    {"SyntaxAct", 0, "Spelling"},
    {"ExpertAct", 8, "Expert Mode"},
    // Help.
    {"AboutAct", 572, "About"},
    {"StatsAct", 0, "Statistics"},
    {"SupportAct", 718, "Support"},
};

// Icon holds one theme name or several separated by "|", without the "-symbolic" ending, which
// ThemedIcon adds itself.
struct TIconDef {
    const char *Action, *Icon;
};
// Pictures of the ribbon's buttons, from the desktop's icon theme.
constexpr TIconDef kIcons[] = {
    {"SaveAct", "document-save"}, {"SaveAsAct", "document-save-as"},
    {"NewLocalFileAct", "document-new"}, {"OpenLocalFileAct", "document-open"},
    {"DelFileAct", "window-close"}, {"NewPhraseAct", "document-new"},
    {"NewFolderAct", "folder-new"}, {"NewSepAct", "list-add"},
    {"RenameAct", "document-edit"}, {"DelAct", "edit-delete"},
    {"UpAct", "go-up"}, {"DownAct", "go-down"},
    {"CutNodeAct", "edit-cut"}, {"CopyNodeAct", "edit-copy"}, {"PasteNodeAct", "edit-paste"},
    {"EmptyTrash2Act", "user-trash"}, {"RestoreFromTrashAct", "edit-undo"},
    {"RestoreAllFromTrashAct", "edit-redo"}, {"ManageLevelsAct", "view-list"},
    {"HistoryAct", "document-open-recent"}, {"OfflineRibbonAct", "network-offline"},
    {"ColorSelectItem", "format-fill-color|color-fill|preferences-desktop-color"},
    {"SyncCloudDBAct", "view-refresh"}, {"StopSyncCloudAct", "process-stop"},
    {"SyncAllAct", "emblem-synchronizing"}, {"ImportAct", "folder-download"}, {"ImportSQLAct", "folder-download"},
    {"ExportActRibbon", "document-send"}, {"CSVAct", "x-office-spreadsheet"},
    {"PrintAct", "document-print"}, {"WrapAct", "format-justify-fill"},
    {"FullMacrosAct", "view-reveal"}, {"CharsAct", "format-text-plaintext"},
    {"RulersAct", "view-grid"}, {"rvActionFontBold1", "format-text-bold"},
    {"rvActionFontItalic1", "format-text-italic"}, {"rvActionFontUnderline1", "format-text-underline"},
    {"FontBiggerAct", "zoom-in"}, {"FontSmallerAct", "zoom-out"}, {"FontDefaultAct", "zoom-original"},
    {"rvActionAlignLeft1", "format-justify-left"}, {"rvActionAlignCenter1", "format-justify-center"},
    {"rvActionAlignRight1", "format-justify-right"}, {"rvActionParaBullets1", "view-list-bullet"},
    {"rvActionInsertPicture1", "insert-image"}, {"rvActionInsertTable1", "insert-table|x-office-spreadsheet"}, {"OneTreeAct", "view-dual"},
    {"TwoTreesAct", "view-paged"}, {"ListSubfoldersToggleAct", "view-list"},
    {"ShowComsAct", "user-available"}, {"HelpAct", "help-browser"}, {"ExpertAct", "preferences-system"},
    {"StatsAct", "x-office-presentation"}, {"AboutAct", "help-about"}, {"SupportAct", "help-faq"},
    {"SortItem", "view-sort-ascending"}, {"SortAscItem", "view-sort-ascending"},
    {"SortDescendingItem", "view-sort-descending"},
};

// Name becomes the group's object name, by which it is found later, and the names of its tool bar,
// drop button and More button are built from it. Tag is the object's tag and, above 0, also the
// number of the caption's translation; with 0 the caption stays as written here.
struct TGroupDef {
    const char *Name;
    int Tag;
    const char *Caption;
    std::initializer_list<const char *> Actions;
    std::initializer_list<const char *> More = {}; // under the group's "More" button
    // Pictures only, the captions in the tool tips: the text-formatting buttons,
    // known by their pictures, and the macro groups keep the Edit tab within
    // the width of a common screen.
    bool Compact = false;
};

// The order in the table is the order of the tabs on screen. Name is what TabIndex searches for,
// and Tag works as in a group.
struct TTabDef {
    const char *Name;
    int Tag;
    const char *Caption;
    std::initializer_list<TGroupDef> Groups;
};

// Built on the first call and kept, then read by the constructor and again by Translate, which
// finds the widgets by the names given here. One action may stand in several groups: FontBiggerAct
// is in FontBar and ZoomBar, and both buttons follow the same action.
const std::array<TTabDef, 4> &RibbonTabs()
{
    static const std::array<TTabDef, 4> tabs = {{
        {"RibbonTabPhrases", 3001, "Phrases",
         {{"InsertRecordBar", 3010, "New",
           {"NewPhraseAct", "NewFolderAct", "NewSepAct"},
           {"NewPhraseLinkAct", "NewMacroAct", "NewRTFPhraseAct", "NewTemplateFolderAct", "NewDynFolderAct",
            "FromTemplateItem"}},
          {"EditRecordsBar", 3011, "Edit",
           {"RenameAct", "DelAct", "UpAct", "DownAct", "ColorSelectItem"},
           {"MoveAct", "DuplicateAct", "SplitAct", "ActiveAct", "ShowInPopupAct", "FloatDataAct", "SetHintAct", "SortItem",
            "ChangeFormatAct", "FindRepAct"}},
          {"ClbRecordsBar", 3012, "Clipboard", {"CutNodeAct", "CopyNodeAct", "PasteNodeAct"}},
          {"TrashBar", 0, "Trash", {"EmptyTrash2Act", "RestoreFromTrashAct", "RestoreAllFromTrashAct"}},
          {"SQLLangBar", 3026, "Database", {"ManageLevelsAct", "HistoryAct", "OfflineRibbonAct"}, {"OptimizeAct"}},
          {"SyncBar", 3013, "Synchronize", {"SyncCloudDBAct", "StopSyncCloudAct", "SyncAllAct"}},
          {"ImportExportBar", 3014, "Import and export",
           {"ImportAct", "ImportSQLAct", "ExportActRibbon", "CSVAct", "PrintAct"},
           {"HTMLExpAct", "ExportXMLAct", "ExportAndroidXMLAct", "ExportWordAct", "ExportTextFileAct", "ExportEmailAct",
            "PrintSelAct", "ExcelExportAct", "ImportFileAct", "ExcelImportAct", "ImportWordAct", "ImportWordTextAct",
            "ImportAHKAct", "ImportDirAct", "BreevyImportAct",
            "TexterImpAct", "ImportInstAct", "ImportShortHandAct", "ImportShortKeysAct"}},
          {"FileBar", 549, "Files", {"NewLocalFileAct", "OpenLocalFileAct", "SaveAct", "SaveAsAct", "DelFileAct"},
           {"RestoreBackupAct", "NewSQLFileAct", "OpenSQLFileAct", "NewNetworkFileAct", "OpenNetworkFileAct",
            "NewURLFileAct", "OpenURLFileAct", "NewAndroidFileAct", "OpenAndroidFileAct",
            "SaveMigrateAct", "LoadMigrateAct"}}}},
        {"RibbonTabEdit", 3004, "Edit",
         {{"FontBar", 3021, "Font",
           {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1", "FontBiggerAct", "FontSmallerAct"},
           {"rvActionFontStrikeout1", "RVETextrvActionSubscript1", "RVETextrvActionSuperscript1", "rvActionFonts1",
            "RVETextrvActionFontColor1", "RVETextrvActionFontBackColor", "FontDefaultAct"},
           true},
          {"ParaBar", 3022, "Paragraph",
           {"rvActionAlignLeft1", "rvActionAlignCenter1", "rvActionAlignRight1", "rvActionParaBullets1"},
           {"rvActionAlignJustify1", "rvActionParaNumbering1", "RVEParagraphrvActionIndentInc1",
            "RVEParagraphrvActionIndentDec1", "RVEParagraphrvActionParaColor1"},
           true},
          {"InsertContentBar", 3023, "Insert", {"rvActionInsertPicture1", "rvActionInsertTable1"}},
          // Filled by the macro menus.
          {"MacrosBar", 3024, "Macros", {}, {}, true}}},
        {"RibbonTabView", 3002, "View",
         {{"TreeViewBar", 0, "Trees", {"OneTreeAct", "TwoTreesAct", "ListSubfoldersToggleAct", "ShowComsAct", "LevelsMenu", "HistoryItem",
                                     "ExpertAct"}},
          // How the editor shows a phrase.
          {"ViewContentBar", 0, "Content", {"WrapAct", "FullMacrosAct", "CharsAct", "RulersAct"}},
          // The editor's zoom.
          {"ZoomBar", 3025, "Zoom", {"FontBiggerAct", "FontSmallerAct", "FontDefaultAct"}}}},
        {"RibbonTabHelp", 3003, "Help", {{"HelpBar", 0, "Help", {"HelpAct", "SupportAct", "StatsAct", "AboutAct"}}}},
    }};
    return tabs;
}

// A group's tool bar shows every button it has: the row of groups makes
// room by collapsing groups instead.
class TRibbonBar : public QToolBar
{
public:
    // Qt's overflow arrow can be reached only by its internal object name. Where no such child is
    // found the pointer stays null, no filter is installed and the bar behaves like a plain tool
    // bar.
    explicit TRibbonBar(QWidget *Parent) : QToolBar(Parent)
    {
        fExtension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"),
                                              Qt::FindDirectChildrenOnly);
        if (fExtension)
            fExtension->installEventFilter(this);
    }
    // A plain tool bar accepts less than its full width and moves buttons behind the arrow. With
    // the minimum equal to the size hint the layout cannot squeeze it that way.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A bar laid out too narrow for a moment (its buttons' style switched,
    // the row not yet widened) shows its overflow arrow; the layout run while
    // the arrow is being shown, at the bar's full width, hides it again before
    // Qt has marked it visible, and the arrow stays on screen though marked
    // hidden, over the last button. Such an arrow is unmarked and hidden for
    // good, and the bar laid out again, which shows it if the bar is still
    // too narrow.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The check waits until the events at hand are through, because the bar may still settle
        // by itself. With the bar as the timer's context, nothing runs once the bar is gone.
        if (Watched == fExtension && Event->type() == QEvent::Show && fExtension->isHidden())
            QTimer::singleShot(0, this, [this] {
                // Only the contradictory state, marked hidden yet visible, is repaired; an arrow
                // properly shown or properly hidden is left alone.
                if (!fExtension->isHidden() || !fExtension->isVisible())
                    return;
                // hide() does nothing on a widget already marked hidden, so the mark has to go
                // first.
                fExtension->setAttribute(Qt::WA_WState_Hidden, false);
                fExtension->hide();
                layout()->invalidate();
            });
        return QToolBar::eventFilter(Watched, Event);
    }

private:
    QToolButton *fExtension = nullptr;
};

// A tab's row of groups. Too wide for the window, its groups collapse from
// the right, first to pictures only, then each to one drop-down button,
// until the row fits, and expand again when it is wider; only a row that
// does not fit even so scrolls sideways. The row keeps the height of its
// groups at full size whatever they show, and room for the scroll bar below
// the captions, so the ribbon's height never changes with the fit and what
// lies below it stays where it was laid out.
class TRibbonPage : public QScrollArea
{
public:
    explicit TRibbonPage(QWidget *Parent) : QScrollArea(Parent)
    {
        // A click on a tab or a button of the row leaves the keys with the
        // tree or field that had them: the commands act on that.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        // The page is stretched to the viewport, so its actual width says nothing about the room
        // its groups need. The fit therefore asks RowHint instead.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A single shot with no delay gathers requests: several FitLater calls within one round of
        // events lead to one fit.
        fFitTimer.setSingleShot(true);
        fFitTimer.setInterval(0);
        QObject::connect(&fFitTimer, &QTimer::timeout, this, [this] { Fit(); });
    }
    // The scroll bar's height is counted whether it shows or not. With a content of 60, a
    // FullHeight of 90 and a bar of 15 the page asks for 105.
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), std::max(content.height(), FullHeight) +
                                     horizontalScrollBar()->sizeHint().height()};
    }
    // Width 0 lets the window become narrower than the row, which then collapses its groups; the
    // height may not shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    // The row's groups, left to right.
    QList<TRibbonGroup *> Groups() const
    {
        // Children come in the order they were created, which the ribbon's constructor makes the
        // order on screen. Fit relies on this when it walks from the right.
        return widget() ? widget()->findChildren<TRibbonGroup *>(Qt::FindDirectChildrenOnly)
                        : QList<TRibbonGroup *>();
    }
    // The height of the row with every group at full size.
    int MeasureFullHeight()
    {
        // The levels are noted, all groups set to 0, compact ones too, the row measured and the
        // levels put back, so the row looks the same afterwards.
        const QList<TRibbonGroup *> groups = Groups();
        QList<int> levels;
        for (TRibbonGroup *g : groups) {
            levels << g->Level();
            g->SetLevel(0);
        }
        const int h = RowHint().height();
        for (qsizetype i = 0; i < groups.size(); ++i)
            groups[i]->SetLevel(levels[i]);
        return h;
    }
    // Set by TRibbon::MeasureHeight to the same value on every page; 0 until then.
    int FullHeight = 0;
    // Fits the row to the width once the events at hand are through.
    void FitLater() { fFitTimer.start(); }
    // After a fit that changed a group.
    std::function<void()> OnFitted;

    // The row fitted to the room the page has now.
    void Fit()
    {
        // A fit still waiting in the timer would only repeat this one.
        fFitTimer.stop();
        const QList<TRibbonGroup *> groups = Groups();
        if (groups.isEmpty())
            return;
        // Each fit starts again from the base levels, so the outcome depends on the present width
        // and not on earlier fits, and groups grow back when there is room. The old levels are
        // kept to tell whether anything changed in the end.
        QList<int> before;
        for (TRibbonGroup *g : groups) {
            before << g->Level();
            g->SetLevel(g->BaseLevel());
        }
        const int room = viewport()->width();
        bool fits = RowHint().width() <= room;
        // Level 2 is tried only after the whole row has been through level 1. For example, a row
        // of 1200 with room for 1000 may shrink to 1080 with its last group at pictures and to 990
        // with the one before it; there the walk stops and the groups further left keep their
        // captions.
        for (int level = 1; level <= 2 && !fits; ++level)
            for (auto it = groups.crbegin(); it != groups.crend() && !fits; ++it) {
                TRibbonGroup *g = *it;
                // A hidden group takes no room, a compact one is at level 1 from the start, and a
                // group with a field cannot become a drop button.
                if (g->isHidden() || g->Level() >= level || (level == 2 && !g->CanDrop()))
                    continue;
                g->SetLevel(level);
                fits = RowHint().width() <= room;
            }
        // Noted even when the row is still too wide, as the event filter compares later widths
        // with it.
        fFittedWidth = RowHint().width();
        bool changed = false;
        // Compared with the levels before the reset, so a fit that returns to the same picture
        // reports nothing.
        for (qsizetype i = 0; i < groups.size(); ++i)
            changed |= groups[i]->Level() != before[i];
        if (changed && OnFitted)
            OnFitted();
    }

protected:
    // A group that grew or shrank without a button changing (the font box
    // showing another font's name) has the row fitted again.
    bool eventFilter(QObject *Watched, QEvent *E) override
    {
        // QScrollArea watches its widget by itself, so the page's events arrive here without a
        // filter being installed. The comparison of widths keeps this from going round forever:
        // the layout requests caused by a fit find the width that fit noted. Before the first fit
        // the value is -1 and nothing is queued.
        if (Watched == widget() && E->type() == QEvent::LayoutRequest && fFittedWidth >= 0 &&
            widget()->sizeHint().width() != fFittedWidth)
            FitLater();
        return QScrollArea::eventFilter(Watched, E);
    }

    void resizeEvent(QResizeEvent *E) override
    {
        // A change of height alone needs no new fit, since only the width decides the levels.
        QScrollArea::resizeEvent(E);
        // At once: the row is fitted before it is first painted at this width.
        if (E->size().width() != E->oldSize().width())
            Fit();
    }

private:
    QTimer fFitTimer;
    int fFittedWidth = -1; // the row's width after the last fit

    // The size the row asks for as its groups are set now.
    QSize RowHint() const
    {
        // Layouts remember their size hints and are told of changes only by later events. All
        // layouts below the page, those inside the tool bars included, are therefore invalidated
        // first; otherwise the loop in Fit, which measures right after each SetLevel, could read
        // the width from before the change. Without a page the size is invalid.
        QWidget *page = widget();
        if (!page)
            return {};
        for (QLayout *l : page->findChildren<QLayout *>())
            l->invalidate();
        if (page->layout())
            page->layout()->invalidate();
        return page->sizeHint();
    }
};

// Tag 0 means there is no translation to ask for. An empty translation falls back to the English
// caption as well.
QString Translated(int Tag, const char *Caption)
{
    const QString t = Tag > 0 ? AppLanguage().TranslateStr(Tag) : QString();
    return t.isEmpty() ? QString::fromUtf8(Caption) : t;
}

} // namespace

// Returns the table's text as it stands, so it may hold alternatives separated by "|". Actions
// without a picture give an empty string.
QString ActionIconName(const QString &Action)
{
    for (const TIconDef &d : kIcons)
        if (Action == QLatin1String(d.Action))
            return QLatin1String(d.Icon);
    return {};
}

// False keeps the picture in its own colours on a dark window: ApplyActionIcons then asks for the
// icon as if the window were light.
bool ActionIconThemed(const QString &Action)
{
    return Action != QLatin1String("HistoryAct");
}

// Gives a null icon when the theme has none of the names, so callers must be ready for a button
// without a picture.
QIcon ThemedIcon(const QString &ThemeName, bool Dark)
{
    // The theme's pictures where the desktop names no icon theme (ThemeIconImage sets it up).
    static const bool searchPaths = [] {
        (void)ThemeIconImage(QStringLiteral("BUTTON_ICON_2"), 16);
        return true;
    }();
    (void)searchPaths;
    // The one-colour form first: the ribbon's pictures look alike and can be drawn light.
    // "a|b": b where the theme has no a.
    QIcon icon;
    // Both forms of one name are tried before the next name. "color-fill|folder" would look for
    // color-fill-symbolic, color-fill, folder-symbolic and folder, in that order.
    for (const QString &name : ThemeName.split(u'|')) {
        icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
        if (icon.isNull())
            icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            break;
    }
    if (icon.isNull() || !Dark)
        return icon;
    // The theme's dark-grey symbolic shapes, drawn in a light grey.
    QIcon light;
    // The light icon consists of bitmaps at these four sizes; for other sizes Qt has to work from
    // them.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm = icon.pixmap(QSize(size, size));
        if (pm.isNull())
            continue;
        // The recolouring works on the alpha channel, so the image needs a format that has one.
        QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        // SourceIn keeps the transparency of the picture and replaces its colour. A shape stays as
        // it was, soft edges included, but a picture in several colours becomes a plain
        // silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), QColor(0xE6, 0xE6, 0xE6));
        // The painter lets go of the image before it is copied into a pixmap.
        p.end();
        light.addPixmap(QPixmap::fromImage(img));
    }
    return light;
}

void ApplyActionIcons(const std::function<QAction *(const QString &)> &Named, bool Dark)
{
    // Names that Named does not know are passed over. The icon is set on the action itself, so all
    // buttons and menus showing that action get it, and a later call with another Dark value
    // replaces it.
    for (const TIconDef &d : kIcons) {
        const QString action = QLatin1String(d.Action);
        if (QAction *a = Named(action))
            a->setIcon(ThemedIcon(QLatin1String(d.Icon), Dark && ActionIconThemed(action)));
    }
}

// Index is the number by which a picture is asked for; one without a case gives an empty name,
// which RibbonImage turns into a null icon.
QString RibbonImageName(int Index)
{
    switch (Index) {
    case 18:
        return QStringLiteral("document-new"); // new phrase
    case 56:
        return QStringLiteral("x-office-calendar"); // date and time
    case 57:
        return QStringLiteral("input-keyboard"); // typing and output
    case 58:
        return QStringLiteral("accessories-text-editor"); // text functions
    case 59:
        return QStringLiteral("document-edit"); // input and forms
    case 60:
        return QStringLiteral("system-run"); // actions
    case 61:
        return QStringLiteral("edit-paste"); // clipboard
    case 62:
        return QStringLiteral("folder-documents"); // data and files
    case 63:
        return QStringLiteral("accessories-dictionary"); // phrases and logic
    case 64:
        return QStringLiteral("media-record"); // recorded actions
    default:
        return {};
    }
}

QIcon RibbonImage(int Index, bool Dark)
{
    const QString name = RibbonImageName(Index);
    return name.isEmpty() ? QIcon() : ThemedIcon(name, Dark);
}

// One number carries three kinds of content. A negative tag is a text number: -7 gives Text 7.
// Below 3000 it is a macro counted from 1024: 1030 gives Macro 6. From 3000 on the decimal digits
// are cut up: in 30125 the first digit is dropped, "01" gives SubEntry 1 and the rest, "25", gives
// Macro 25. SubEntry therefore has room for two digits, while Macro may be longer.
TRibbonMacroTag SplitRibbonMacroTag(int Tag)
{
    TRibbonMacroTag t;
    if (Tag < 0) {
        t.Text = -Tag;
        return t;
    }
    if (Tag < 3000) {
        t.Kind = TRibbonMacroTag::rmMacro;
        t.Macro = Tag - 1024;
        return t;
    }
    const QString digits = QString::number(Tag);
    t.Kind = TRibbonMacroTag::rmSubEntry;
    t.SubEntry = digits.mid(1, 2).toInt();
    t.Macro = digits.mid(3).toInt();
    return t;
}

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const TActionEntry> ActionCatalogue()
{
    return kActions;
}

// Creates the tool bar, the drop button and the caption as children of the group, which owns them.
// Buttons are added later through Bar(), so nothing here may depend on them.
TRibbonGroup::TRibbonGroup(const QString &Name, int Tag, const QString &Caption, QWidget *Parent)
    : QWidget(Parent), fBar(new TRibbonBar(this)), fLabel(new QLabel(Caption, this)),
      fDrop(new QToolButton(this))
{
    // Group() finds the group by this name, and the names of its parts start with it, so it must
    // not change later.
    setObjectName(Name);
    SetObjectTag(this, Tag);
    fBar->setObjectName(Name + QStringLiteral("Tools"));
    fBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    fBar->setMovable(false);
    fBar->setFloatable(false);
    // As high as the row: the captions of all groups on one line.
    fBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The whole group as one button, for a narrow window: its menu holds the
    // group's commands as they are at the moment it opens.
    fDrop->setObjectName(Name + QStringLiteral("Drop"));
    fDrop->setText(Caption);
    fDrop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button has no command of its own, so a click anywhere on it opens the menu.
    fDrop->setPopupMode(QToolButton::InstantPopup);
    fDrop->setAutoRaise(true);
    fDrop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *menu = new QMenu(fDrop);
    menu->setObjectName(Name + QStringLiteral("DropMenu"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillDropMenu(menu); });
    fDrop->setMenu(menu);
    fDrop->hide();
    fLabel->setAlignment(Qt::AlignHCenter);
    fLabel->setEnabled(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 0, 0, 0);
    // The bar and the drop button share the place above the caption; SetLevel shows one and hides
    // the other.
    auto *l = new QVBoxLayout;
    l->setSpacing(0);
    l->addWidget(fBar, 1);
    l->addWidget(fDrop, 1);
    l->addWidget(fLabel);
    outer->addLayout(l);
    // The group's right edge, hidden with it.
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    // The bar receives an event whenever one of its actions is added, removed or changed, and the
    // filter turns these into ButtonsChanged.
    fBar->installEventFilter(this);
}

// Qt sends ActionChanged for any change to an action, also when it is merely enabled or checked.
// The names and captions of the visible buttons are therefore joined into one string and compared
// with the last one. Disabling CopyNodeAct leaves the string as it was and nothing happens, while
// hiding it or changing its caption emits the signal. The row answers with a delayed fit, so the
// bar has dealt with the event itself by then.
bool TRibbonGroup::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type t = Event->type();
    if (Watched == fBar &&
        (t == QEvent::ActionAdded || t == QEvent::ActionChanged || t == QEvent::ActionRemoved)) {
        QString buttons;
        for (const QAction *a : fBar->actions())
            if (a->isVisible())
                buttons += a->objectName() + u'\t' + a->text() + u'\n';
        if (buttons != fButtons) {
            fButtons = buttons;
            // The drop button's picture may have come from a button that is now gone.
            if (fLevel == 2)
                UpdateDropPicture();
            emit ButtonsChanged();
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Changes the level at which each fit starts. A group collapsed to its drop button stays so until
// the next fit; any other goes straight to the new base. Switching compact off at level 1 gives
// level 0, at level 2 it leaves 2.
void TRibbonGroup::SetCompact(bool On)
{
    fBaseLevel = On ? 1 : 0;
    SetLevel(std::max(fLevel == 2 ? 2 : 0, fBaseLevel));
}

// Also true for a group that the fit reduced for lack of room, not just for one set compact.
bool TRibbonGroup::Compact() const
{
    return fLevel >= 1;
}

void TRibbonGroup::SetLevel(int Level)
{
    // A group holding a field stops at 1, so the level afterwards may be lower than the one asked
    // for.
    Level = std::clamp(Level, 0, CanDrop() ? 2 : 1);
    const Qt::ToolButtonStyle style =
        Level == 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    // The bar's style is compared too because level 2 leaves it untouched: after going from 0
    // straight to 2 the hidden bar still has captions under its pictures.
    if (Level == fLevel && fBar->toolButtonStyle() == style)
        return;
    fLevel = Level;
    if (Level < 2)
        fBar->setToolButtonStyle(style);
    // Done before the button is shown, and only here or when the buttons change, since a hidden
    // drop button needs no picture.
    if (Level == 2)
        UpdateDropPicture();
    fBar->setVisible(Level < 2);
    fDrop->setVisible(Level == 2);
    // The bar's hint depends on its button style and the group's on which part is shown, so the
    // layouts around both are told to ask again.
    fBar->updateGeometry();
    updateGeometry();
}

// Tool buttons added as widgets, such as the More button, are allowed, because DropEntries can
// turn them into menu entries. The answer follows from what the bar holds now, so adding a field
// later changes it.
bool TRibbonGroup::CanDrop() const
{
    // Fields (the font bar's boxes) have no place in a menu; a group with one
    // stays a row of small buttons.
    for (QAction *a : fBar->actions())
        if (qobject_cast<QWidgetAction *>(a) &&
            !qobject_cast<QToolButton *>(fBar->widgetForAction(a)))
            return false;
    return true;
}

// The name must match the one TRibbon's constructor gives the button. A null widget, as for an
// action without a button, gives false.
bool TRibbonGroup::IsMoreButton(const QWidget *W) const
{
    return W && W->objectName() == objectName() + QStringLiteral("More");
}

// Separators, null in the list, and entries without a picture are skipped; if none has one the old
// picture is removed.
void TRibbonGroup::UpdateDropPicture()
{
    // The first entry's picture, as the group's own first button shows it.
    for (const QAction *a : DropEntries())
        if (a && !a->icon().isNull()) {
            fDrop->setIcon(a->icon());
            return;
        }
    fDrop->setIcon(QIcon());
}

// The group's visible commands in order, with null standing for a separator. FillDropMenu and
// UpdateDropPicture both read this list, so they agree on what the group contains.
QList<QAction *> TRibbonGroup::DropEntries() const
{
    QList<QAction *> entries;
    for (QAction *a : fBar->actions()) {
        if (!a->isVisible())
            continue;
        QWidget *w = fBar->widgetForAction(a);
        if (qobject_cast<QWidgetAction *>(a)) {
            auto *button = qobject_cast<QToolButton *>(w);
            if (!button)
                continue;
            // A null goes in front, so a line separates the two parts in the menu.
            if (IsMoreButton(w) && button->menu()) {
                // The More button's entries follow the group's own.
                entries << nullptr << button->menu()->actions();
            } else if (button->defaultAction()) {
                entries << button->defaultAction();
            } else if (QMenu *sub = button->menu()) {
                // A button of its own menu (the macro groups): that menu.
                QAction *entry = sub->menuAction();
                // A menu shown from a tool button often has no title or picture of its own, and
                // would appear as a blank entry. The button's text is taken, or its tool tip if it
                // shows only a picture. These stay on the menu's action, so the next opening finds
                // them filled.
                if (entry->text().isEmpty())
                    entry->setText(button->text().isEmpty() ? button->toolTip() : button->text());
                if (entry->icon().isNull())
                    entry->setIcon(button->icon());
                entries << entry;
            }
            // The widget's own action never goes into the menu, since its widget already sits in
            // the bar; only what the button stands for was added.
            continue;
        }
        entries << (a->isSeparator() ? nullptr : a);
    }
    return entries;
}

void TRibbonGroup::FillDropMenu(QMenu *Menu)
{
    // Removes the last opening's entries. Qt deletes just those the menu owns, here the
    // separators; the window's actions belong elsewhere and live on.
    Menu->clear();
    for (QAction *a : DropEntries()) {
        if (a)
            Menu->addAction(a);
        else
            Menu->addSeparator();
    }
}

// A submenu's action usually carries no object name, so the menu's own name identifies it instead.
// Separators, passed as null, and entries without either name give an empty string.
QString DropEntryName(const QAction *Entry)
{
    if (!Entry)
        return {};
    if (!Entry->objectName().isEmpty())
        return Entry->objectName();
    return Entry->menu() ? Entry->menu()->objectName() : QString();
}

// Both texts are set at once, as the next fit may swap the bar for the drop button.
void TRibbonGroup::SetCaption(const QString &Text)
{
    fLabel->setText(Text);
    fDrop->setText(Text);
}

// Named returns the action for a name and is called for every entry of the tables, so the window's
// actions must exist before the ribbon is built. The ribbon shows them without owning them.
// Widgets are created tab by tab and group by group in the order of the table, on which Groups()
// and the fit depend.
TRibbon::TRibbon(const std::function<QAction *(const QString &)> &Named, QWidget *Parent)
    : QTabWidget(Parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setDocumentMode(true);
    // Vertically the ribbon takes no more than its size hint, so extra window height goes to what
    // lies below.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    for (const TTabDef &tab : RibbonTabs()) {
        auto *scroll = new TRibbonPage(this);
        scroll->setObjectName(QLatin1String(tab.Name));
        SetObjectTag(scroll, tab.Tag);
        auto *page = new QWidget(scroll);
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const TGroupDef &g : tab.Groups) {
            // The page has to be the direct parent: the row's Groups() does not search deeper.
            auto *group =
                new TRibbonGroup(QLatin1String(g.Name), g.Tag, Translated(g.Tag, g.Caption), page);
            // Compact groups begin at level 1, and every fit brings them back to it at most, never
            // to captions.
            group->SetCompact(g.Compact);
            for (const char *a : g.Actions)
                group->Bar()->addAction(Named(QLatin1String(a)));
            if (g.More.size() > 0) {
                auto *more = new QToolButton(group->Bar());
                // IsMoreButton and Translate both find the button by this name, so the three
                // places must agree.
                more->setObjectName(QLatin1String(g.Name) + QStringLiteral("More"));
                more->setText(Translated(4455, "More"));
                more->setPopupMode(QToolButton::InstantPopup);
                more->setToolButtonStyle(Qt::ToolButtonTextOnly);
                auto *menu = new QMenu(more);
                for (const char *a : g.More)
                    menu->addAction(Named(QLatin1String(a)));
                more->setMenu(menu);
                // Added last, so it stands to the right of the group's own buttons and its entries
                // come last in the drop menu too.
                group->Bar()->addWidget(more);
            }
            row->addWidget(group);
            connect(group, &TRibbonGroup::ButtonsChanged, scroll, [scroll] { scroll->FitLater(); });
        }
        // The stretch takes the width left over, so the groups stay together at the left in their
        // own sizes.
        row->addStretch(1);
        scroll->setWidget(page);
        // The index is looked up at the time of the call, since tabs may have moved. A fit before
        // addTab finds -1 and emits nothing.
        scroll->OnFitted = [this, scroll] {
            if (const int i = indexOf(scroll); i >= 0)
                emit GroupsFitted(i);
        };
        addTab(scroll, Translated(tab.Tag, tab.Caption));
    }
    // Comes after the loop because the height is the largest over all tabs.
    MeasureHeight();
}

// Two passes are needed: the first finds the highest row, the second gives that height to every
// page. With rows of 80, 95 and 70 all get 95, so changing the tab does not move the window's
// content. To be called again whenever captions or buttons may have changed the height.
void TRibbon::MeasureHeight()
{
    QList<TRibbonPage *> pages;
    int height = 0;
    for (int i = 0; i < count(); ++i)
        if (auto *page = dynamic_cast<TRibbonPage *>(widget(i))) {
            pages << page;
            height = std::max(height, page->MeasureFullHeight());
        }
    for (TRibbonPage *page : pages)
        page->FullHeight = height;
    updateGeometry();
}

// Queues a fit for every row, hidden tabs included, and returns before any level has changed.
// Callers that read the levels straight afterwards need FitNow.
void TRibbon::FitGroups()
{
    for (int i = 0; i < count(); ++i)
        if (auto *page = dynamic_cast<TRibbonPage *>(widget(i)))
            page->FitLater();
}

void TRibbon::FitNow()
{
    for (int i = 0; i < count(); ++i)
        if (auto *page = dynamic_cast<TRibbonPage *>(widget(i)))
            page->Fit();
}

// Searches all tabs and returns null for an unknown name, which ShowGroup and GroupShown both
// allow for.
TRibbonGroup *TRibbon::Group(const QString &Name) const
{
    return findChild<TRibbonGroup *>(Name);
}

void TRibbon::ShowGroup(const QString &Name, bool Visible)
{
    // isHidden tells whether the group itself was hidden, whichever tab is open. isVisible would
    // be false for all groups on a tab in the background, so the early return would misjudge them.
    // A call that changes nothing causes no new fit.
    TRibbonGroup *g = Group(Name);
    if (!g || g->isHidden() == !Visible)
        return;
    g->setVisible(Visible);
    FitGroups();
}

bool TRibbon::GroupShown(const QString &Name) const
{
    // True also for a group on a tab that is not open, for the same reason as in ShowGroup.
    const TRibbonGroup *g = Group(Name);
    return g && !g->isHidden();
}

// The position is searched each time, so it stays right when tabs are added or moved; -1 if there
// is no such tab.
int TRibbon::TabIndex(const QString &Name) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == Name)
            return i;
    return -1;
}

// Sets the texts again in the current language: tabs, groups and More buttons. The buttons' own
// captions come from the actions and are not touched here. Tabs or groups no longer present are
// skipped.
void TRibbon::Translate()
{
    for (const TTabDef &tab : RibbonTabs()) {
        const int i = TabIndex(QLatin1String(tab.Name));
        if (i >= 0)
            setTabText(i, Translated(tab.Tag, tab.Caption));
        for (const TGroupDef &g : tab.Groups)
            if (TRibbonGroup *group = Group(QLatin1String(g.Name))) {
                group->SetCaption(Translated(g.Tag, g.Caption));
                if (auto *more = group->findChild<QToolButton *>(QLatin1String(g.Name) +
                                                                 QStringLiteral("More")))
                    more->setText(Translated(4455, "More"));
            }
    }
    // New captions can alter both height and width. The height is measured first, while the fit
    // waits for the events at hand, so each row is fitted with its final texts.
    MeasureHeight();
    FitGroups();
}

} // namespace bvx
