#pragma once
// Commands on the selected items of the trees: the properties and history
// windows, the access test of hidden mode, the application restrictions,
// bulk changes of autotexts and texts ("More functions"), the small item
// commands (active folders, special files, the last output again, the
// clipboard history), the format commands and the paste target. The window
// owns it (ItemCommands()) and its menus and actions reach it.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace bvx
{

class TqozMWnd4;
class THiddenDlg;
class TCustomQozData;
class TCustomQozFolder;
class TQozData;
class TQozPhrase;
class TAutotextEvent;
class TMainFile;
class IAIEngineTranslate;
struct TTranslateChoice;
// The content of XML's "document" element: Inner, and Outer without it; the
// 1-based position where the content began, 0 when there is no such element
// (Inner is then the whole text).
int SplitDocumentElement(const QString &XML, QString &Outer, QString &Inner);

class TItemCommands : public QObject
{
    Q_OBJECT
public:
    explicit TItemCommands(TqozMWnd4 &Window);
    ~TItemCommands() override;

    // Item properties (item_properties.cpp): the properties window of the
    // current item; OK stores the folder options it offers.
    void CreateItemPropertyActions();
    void FolderPropsActExecute();
    void FillProperties(THiddenDlg &Dlg, TCustomQozData *Item);
    // The history and comments window of the selected item; a version picked
    // there is shown in the editor and taken after OK and the question.
    void HistoryActExecute();
    // A version (-1: the current one) of Item focused in that window.
    void DoHistoryChange(TCustomQozData *Item, const QString &User, int HistoryID);
    // Hidden mode: whether the named user, groups and domain may read
    // (Sender "CanReadItem") or change the focused folder of the folder tree.
    void CanWriteItemClick(const QString &Sender);
    // Hidden mode: a copy without key of the database of the shown item's
    // phrase file, beside it and readable by the owner alone.
    void DecryptActExecute();
    // Puts the entries of that test and "Decrypt" into the tree menu (hidden mode only).
    void AttachAccessTest(QMenu *Tree);
    // True when ForData lies in a database phrase file and it or a folder
    // below it is hidden from the signed-in user (never for the root user).
    bool HasNoReadPermsissions(TCustomQozData *ForData);

    // Bulk autotext changes (bulk_autotext.cpp): the registry's walk over
    // every autotext trigger changes those of the selected items (Recurse:
    // also below selected folders); the count of changed items.
    // Tree: the tree whose selection is changed (the active one below 0).
    int ModifySelectedAutotexts(int Mode, const QString &DataStr, int DataInt, bool Recurse,
                                int Tree = -1);
    bool EnumModifyAutotext(TAutotextEvent *ATrigger, int Mode, const QString &ADataStr, int ADataInt,
                            bool Recurse, bool &StopEnum);
    bool IsItemAffected(TCustomQozData *Item, bool Recurse);
    bool MarkAncestorsUpTo(TCustomQozData *Item, TCustomQozData *Selected);
    // The text a mode makes of an autotext; Changed false when it stays.
    static QString ModifiedAutotext(const QString &Text, int Mode, const QString &DataStr, int DataInt,
                                    bool &Changed);
    // Case and trimming of the selected items' texts (AMode 2: autotexts).
    void DoCaseText(int AMode, bool DoUpper, bool DoFirst);
    void DoTrimText(int AMode, int TrimMode);
    // Position 1 deletes the first N characters, -1 the last N (N asked;
    // texts not longer than N stay); 0 removes the autotexts (AMode 2 only).
    void DoDeleteText(int AMode, int Position);
    // A text asked of the user goes before (Position 1) or after (-1) each text.
    void DoInsertText(int AMode, int Position);
    // The phrases whose description (AMode 0) or plain text (1) is as long
    // as the limits asked or between them are deleted; the count.
    int DoDeletePhraseLengthMinMax(int AMode);
    // A change of one text; Changed false when it stays as it was.
    using TTextChange = std::function<QString(TCustomQozData *Item, const QString &Text, bool &Changed)>;
    // Change applied to the descriptions (AMode 0), the plain texts of
    // plain phrases (1) or the autotexts (2: the text made replaces them;
    // the change is given no text) of the active tree's selection: selected items, the
    // children of selected folders, with Recurse everything below them.
    // Each selected node is stored in one transaction per database; a
    // cancel keeps what earlier nodes got. The count of changed items.
    int ChangeSelectedTexts(int AMode, bool Recurse, const TTextChange &Change);
    void ChangeSelectedTextsInMode(int AMode, int Mode);
    // Every autotext of the selection removed (below selected folders also
    // in databases); the count of items that had some.
    int ClearSelectedAutotexts(bool Recurse);
    // "Generate ...": the options of the generate dialog, then the field
    // AMode of the selection made from the chosen source field; false when
    // the dialog or the question ended it.
    bool DoGenerateText(int AMode);
    // "Translate": the translation dialog for Item (nil: the selection), then
    // its description and content, and with the dialog's choice the
    // children, translated into the current level (item_translation.cpp).
    void TranslateToLevel(TCustomQozData *Item);
    // The run after the dialog; LevelCount is the number of the file's
    // levels. False when a failure or the cancel ended it (what was
    // translated before stays).
    bool TranslateItems(TCustomQozData *Item, const std::shared_ptr<IAIEngineTranslate> &Engine,
                        const TTranslateChoice &Choice, int LevelCount);
    // One item's description and content (plain, or formatted as XML with
    // its macros and styles kept out of the translation), read from the
    // choice's source level, stored in the current one; false when the
    // engine failed (what the item got before stays).
    bool TranslateData(const std::shared_ptr<IAIEngineTranslate> &Engine, TCustomQozData *Item,
                       const TTranslateChoice &Choice);
    // Asked after a failed item with the engine's reason: true tries again.
    // Unset: a message box with Retry and Cancel.
    std::function<bool(const QString &Question)> AskTranslateRetry;
    // "Template folder": the current folder's template switch.
    void TemplateFolderActExecute();
    // "Add text": the output adjustments of the current folder, given to
    // every selected folder after OK.
    void TextAddActExecute();
    bool AskRecurse(bool &Recurse, int Tree = -1);
    void CreateBulkAutotextActions();
    // An autotext trigger's options to the autotexts of Tree's selected
    // items, after the question (with subfolders where the selection has
    // some); the count of changed items. In the state that stands for the
    // phrase start, each item gets one autotext of its description instead.
    int DoAutotextSettingsSelected(int Tree, const TAutotextEvent *Trigger);
    int DoZovizErivivazSelected(int Tree, const TAutotextEvent *Trigger, bool Recurse);

    // The Format commands of the trees' menu over the selected phrases
    // (format_commands.cpp): plain text after a question, formatted text
    // without one; Mode is the view mode the phrases get (0 plain, 1
    // formatted). The count changed.
    void CreateFormatCommands();
    // "Set paste target": the output target of the current item by the
    // target dialog (small_windows.cpp).
    void CreatePasteTargetCommand();
    void PasteTargetItemClick();
    void FormatPlainItemClick();
    void FormatRTFItemClick();
    // The selected phrases become embedded word-processor documents (after a Yes).
    void FormatWordItemClick();
    QList<TQozPhrase *> SelectedPhrasesForFormat() const;
    int ChangePhraseFormats(const QList<TQozPhrase *> &Phrases, int Mode);
    // "Change formatting": fonts and sizes of the selected formatted phrases
    // replaced as the font dialog says, into the folders' phrases (their
    // subfolders too when the dialog's box is ticked); nothing changes when
    // an item there may not be changed. The count of changed phrases.
    int ChangeFormatActExecute();
    // Whether a selected item, or one it holds (directly, or anywhere below
    // it with WholeSubTree), may not be changed (locked or without rights).
    bool CheckSelectionTreeLocked(bool WholeSubTree) const;
    // The same, and when so the user is told that nothing was changed.
    bool SelectionLockedToldUser(bool WholeSubTree);
    // Bulk conversions of the Format menu (detail/bulk_conversions.cpp),
    // after the question whether the selected items change (with the
    // sub-folder box where a selected folder has subfolders): a selected
    // folder stands for its direct phrases, for its whole subtree with the
    // box ticked. "Convert to RTF": phrases whose embedded document is a
    // word-processor file become formatted phrases of it (a phrase that
    // fails is logged and skipped); the count converted.
    int ConvertToRTFActExecute();
    // "Remove formatting": the phrases become plain text; a database's folder
    // is changed by two statements. The count of phrases changed.
    int RemFormatActExecute();
    // Every formatted phrase of the open files written anew from its own
    // texts as RTF (after a question with Ask); pictures and embedded
    // documents stay. They are stored with their files. The count.
    int RemoveMetadata(bool Ask = true);
    void CreateBulkConversionCommands(QMenu *Menu);

    // Item commands (item_commands.cpp): "Active" on the selected folders, a
    // special file's feature on or off, the last output run again, the
    // clipboard history emptied or shown.
    void CreateItemCommandActions();
    void ActiveActExecute();
    void Active1Click();
    void RepeatLastOutputActExecute();
    // Phrase runs again from a command: the abbreviation typed for it the
    // last time is not removed again; the window before the pop-up comes first.
    void RunPhraseAgain(TQozData *Phrase);
    void ClearClbItemClick();
    // "Full macros": the editor shows macros as their plain code, or not.
    void FullMacrosActExecute();
    void ClbCacheConfigItemClick();

    // Application restrictions (app_restrictions.cpp): the lists of the
    // selected items edited in the application dialog (EditAppLists) or
    // cleared; several items take them by the way ChooseMultAppsEdit picks.
    void AppToggleActExecute();
    void AppRestrictionsActExecute();
    void AppNoneActExecute();
    // Pop-up and tray commands on the pop-up's context phrase: its lists
    // edited with the program in front offered, or that program moved
    // between its declined and allowed lists (Checked: declined).
    void EditDataAppsMenuClick();
    void PhraseInAppMenuClick(bool Checked);
    // WM_USEBLOCKEDPHRASE: the user wants the blocked phrase Item here.
    void WMUseBlockedPhrase(TCustomQozData *Item);
    void FrameAppsChange(QObject *Sender, const QString &NewAllowedApps, const QString &NewDeclinedApps,
                         bool &CanReset);
    // The lists as the application dialog shows them; false: cancelled.
    // Without a dialog installed the lists are taken as they are.
    std::function<bool(QString &Allowed, QString &Declined, const QString &Exe, const QString &Title)>
        EditAppLists;
    // EditAppLists through the application restriction window, the
    // program in front (Exe, Title) framed and the running windows offered.
    void InstallAppListsDialog();
    struct TMultAppsChoice {
        int Mode = 1; // 0 clone, 1 merge, 2 only the changes
        bool SubItems = true, SubFolders = false;
    };
    // False: cancelled. Without one installed the preselected way is taken.
    std::function<bool(TMultAppsChoice &Choice, bool HasChildren, bool HasSubFolders)> ChooseMultAppsEdit;

private:
    void BeginBulkChange(TMainFile &Main);
    void EndBulkChange(TMainFile &Main, const QString &Log);
    void ShowCurrentItemAgain();
    TQozData *FirstSelectedTriggerItem() const;
    bool EditItemAppLists(TQozData *Item, QString &Allowed, QString &Declined, const QString &Exe,
                          const QString &Title);
    void SetItemAppLists(TQozData *Item, const QString &Allowed, const QString &Declined);
    void FinishAppCommand();
    void SetSelectionAppLists(bool Edit);
    // The question, lock check, progress notice and bulk update around a
    // bulk conversion; false when it does not run.
    bool BeginBulkConversion(bool &WholeSubTree);
    void EndBulkConversion();
    int RemoveFolderFormatSQL(TCustomQozFolder *Folder, bool Deep);

    TqozMWnd4 &W;
    QSet<TCustomQozData *> fModifiedItems; // a bulk autotext change's items
    QList<TCustomQozData *> fBulkSelection;
    // The options a bulk change gives every autotext of the selection.
    const TAutotextEvent *fBulkAutotextDefs = nullptr;
};

} // namespace bvx
