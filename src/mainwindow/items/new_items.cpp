// New items of the phrase trees: the New actions put an item of their kind at
// the place of the trees' current item (into a folder, else right after the
// item) and open its name for editing; AddNewPhrase makes a phrase of
// captured content and DoAppendNewPhrase one of a file name handed over by
// another process.
#include "macros/macro_syntax.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"

#include "dialogs/data_select.h"
#include "editors/dyn_folder_frame.h"
#include "editors/phrase_frame.h"
#include "expansion/keybd.h"
#include "expansion/trigger_list_frame.h"
#include "foundation/text_addresses.h"
#include "foundation/text_chars.h"
#include "foundation/text_shortening.h"
#include "macroforms/rich_form_run.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/new_phrase_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace bvx
{

namespace
{

// The language's text, or the program's own when the language has none.
// The first characters of a text as a one-line description.
QString DescriptionOf(const QString &Text, int MaxLength)
{
    return ReplaceControlChars(QStringView(Text).left(MaxLength)).trimmed();
}

TCustomQozFile *FileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return static_cast<TCustomQozFile *>(Item);
    return Item->ParentFile();
}

// A new child of kind Kind in Place after After (null: first); null when
// Place is no folder or refuses it.
TCustomQozData *InsertInto(TCustomQozData *Place, TCustomQozData *After, TQozDataType Kind,
                           const QString &Desc)
{
    TCustomQozFolder *f = Place ? Place->AsFolder() : nullptr;
    return f ? f->InsertNew(After, Kind, Desc, QString(), true) : nullptr;
}

// ... at the end of Place.
TCustomQozData *AppendTo(TCustomQozData *Place, TQozDataType Kind, const QString &Desc)
{
    TCustomQozFolder *f = Place ? Place->AsFolder() : nullptr;
    return f ? f->InsertNew(f->LastChild(), Kind, Desc, QString(), true) : nullptr;
}

bool InSnippetFolder(TCustomQozData *Item)
{
    return Item && Item->IsTE();
}

// The change bracket of a network file a new item goes into, open while
// the item is made: the file asks its server for the right to change first
// (a refusal is told to the user by the file's event). Database files lock
// their rows themselves, and an archive file keeps the start of its editing
// session for the merge with other programs' saves, so neither opens one.
class TNewItemBracket
{
public:
    explicit TNewItemBracket(TCustomQozData *Place) : fFile(dynamic_cast<TQozFile *>(FileOf(Place)))
    {
        if (fFile && fFile->QozFileType() != ftNetwork)
            fFile = nullptr;
        fGranted = !fFile || fFile->BeginChanges(false);
    }
    ~TNewItemBracket()
    {
        if (fFile)
            fFile->EndChanges();
    }
    TNewItemBracket(const TNewItemBracket &) = delete;
    TNewItemBracket &operator=(const TNewItemBracket &) = delete;
    bool Granted() const { return fGranted; }

private:
    TQozFile *fFile;
    bool fGranted = true;
};

} // namespace

TNewItems::TNewItems(TqozMWnd4 &Window) : W(Window) {}

TNewItems::~TNewItems() = default;

void TNewItems::CreateNewItemActions()
{
    struct TDef {
        const char *Name;
        const char *Caption;
        QKeySequence Key;
        void (TNewItems::*Run)();
    };
    const TDef defs[] = {
        {"NewPhraseAct", "&Phrase", QKeySequence(Qt::CTRL | Qt::Key_N),
         &TNewItems::NewPhraseActExecute},
        {"NewPhraseSelectTargetAct", "&Phrase", {}, &TNewItems::NewPhraseActExecute},
        {"NewRTFPhraseAct", "RTF Phrase", {}, &TNewItems::NewRTFPhraseActExecute},
        {"NewHTMLPhraseAct", "HTML Phrase", {}, &TNewItems::NewHTMLPhraseActExecute},
        {"NewBmpPhraseAct", "New Bitmap Phrase", {}, &TNewItems::NewBmpPhraseActExecute},
        {"NewFilePhraseAct", "File Phrase", {}, &TNewItems::NewFilePhraseActExecute},
        {"NewFolderAct", "&Folder", {}, &TNewItems::NewFolderActExecute},
        {"NewFolderSelectTargetAct", "Folder", QKeySequence(Qt::CTRL | Qt::Key_O),
         &TNewItems::NewFolderActExecute},
        {"NewFolderParentAct", "Folder beside", {}, &TNewItems::NewFolderParentActExecute},
        {"NewTemplateFolderAct",
         "New Template Folder",
         {},
         &TNewItems::NewTemplateFolderActExecute},
        {"NewDynFolderAct", "New dynamic folder", {}, &TNewItems::NewDynFolderActExecute},
        {"NewSepAct", "New &Separator", {}, &TNewItems::NewSepActExecute},
        {"NewVarAct", "Varia&ble", {}, &TNewItems::NewVarActExecute},
        {"NewPhraseLinkAct", "Link", {}, &TNewItems::NewPhraseLinkActExecute},
    };
    for (const TDef &d : defs)
        ConnectNamedCommand(W, d.Name, QString::fromUtf8(d.Caption), [this, Run = d.Run] { (this->*Run)(); },
                            d.Key);
    W.ItemCommands().CreateItemPropertyActions();
    W.Detail().CreateCommentsPanel();
    W.ItemCommands().CreateBulkAutotextActions();
    W.ItemCommands().CreateFormatCommands();
    W.ItemCommands().CreatePasteTargetCommand();
    W.Detail().CreateFrameChangeHandlers();
    W.ItemCommands().CreateItemCommandActions();
    W.Detail().CreateFontBar();
    // Word documents have no editor here.
    W.NamedAction(QStringLiteral("NewDocPhraseAct"))->setVisible(false);
    // The trees' menu reaches the two everyday ones.
    if (W.TreeMenus()) {
        QMenu *tree = W.TreeMenus()->TreePopup();
        tree->addSeparator();
        tree->addAction(W.NamedAction(QStringLiteral("NewPhraseAct")));
        tree->addAction(W.NamedAction(QStringLiteral("NewFolderAct")));
        tree->addAction(W.NamedAction(QStringLiteral("NewPhraseLinkAct")));
        // A folder's switch, last: shown for folders only.
        tree->addAction(W.NamedAction(QStringLiteral("ActiveAct")));
    }
}

uint8_t TNewItems::NewItemKeyFlags() const
{
    if (KeyFlags)
        return KeyFlags();
    uint8_t flags = 0;
    GetKeyStateFlags(flags);
    return flags;
}

TCustomQozData *TNewItems::NewItemPlace(bool CtrlRule, TCustomQozData *&After)
{
    After = nullptr;
    if (!W.PhraseViews())
        return nullptr;
    TCustomQozData *current = nullptr;
    if (W.PhraseViews()->ListSubfolders()) {
        // The new item must be seen: the list shows its folder's own items again.
        current = W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree);
        if (W.TreeMenus())
            W.TreeMenus()->ListSubfoldersToggleActExecute();
        else
            W.PhraseViews()->SetListSubfolders(false);
    } else {
        current = W.PhraseViews()->GetCurrentData();
    }
    if (!current || current->DataType() == dtMainFile)
        return nullptr;
    if (current->IsFolder()) {
        if (W.FrameHost())
            W.FrameHost()->SaveCurrentData(false, false);
        // Ctrl alone (flag byte exactly Ctrl: no Caps Lock either) puts a new
        // folder beside a folder that is not directly below a file.
        if (CtrlRule && NewItemKeyFlags() == kKeyFlagCtrl && current->ParentData() &&
            !current->ParentData()->IsFileNode())
            return current->ParentData();
        return current;
    }
    After = current;
    return current->ParentData();
}

void TNewItems::FinishNewItem(TCustomQozData *Item, bool Rename)
{
    if (!Item || !W.PhraseViews())
        return;
    W.PhraseViews()->ResetPhraseSortOrder();
    // The rows of the new item now, not at the next turn of the loop.
    W.PhraseViews()->DirModel().Flush();
    W.PhraseViews()->ListModel().Flush();
    const int tree = W.PhraseViews()->SelectDataNode(Item, true, true, Item->IsFolder());
    W.PhraseViews()->ListModel().Flush();
    W.DoLog(QStringLiteral("New item: ") + Item->GetDataPath(QStringLiteral("/"), false), 0);
    // The name of the new item is edited in its row.
    if (Rename && tree >= 0)
        W.TreeCommands().EditRowName(Item, tree);
}

TCustomQozData *TNewItems::CreateNewPhrase(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    TCustomQozData *folder = Item, *after = nullptr;
    if (!Item->IsFolder()) {
        folder = Item->ParentData();
        after = Item;
    }
    if (!folder)
        return nullptr;
    const TNewItemBracket bracket(folder);
    if (!bracket.Granted())
        return nullptr;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TCustomQozData *phrase = nullptr;
    if (InSnippetFolder(folder)) {
        if (folder->IsFileNode()) {
            folder = AppendTo(folder, dtTEGroup, TranslateStrOr(1005, "New Folder"));
            after = nullptr;
        }
        if (folder)
            phrase = InsertInto(folder, after, dtTEData, TranslateStrOr(1001, "New Phrase"));
    } else if (folder->IsTemplate()) {
        phrase = InsertInto(folder, after, dtPhrase, TranslateStrOr(1047, "New Template"));
    } else {
        phrase = InsertInto(folder, after, dtPhrase, TranslateStrOr(1001, "New Phrase"));
    }
    FinishNewItem(phrase, true);
    W.HelpBubbles().ShowNodeHint(phrase, 1);
    return phrase;
}

TCustomQozData *TNewItems::AddNewFolder(TCustomQozData *Place, TCustomQozData *After)
{
    if (!Place)
        return nullptr;
    if (!Place->IsFolder()) {
        After = Place;
        Place = Place->ParentData();
        if (!Place)
            return nullptr;
    }
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TCustomQozData *folder = nullptr;
    if (InSnippetFolder(Place)) {
        TCustomQozData *file = FileOf(Place);
        if (file)
            folder = AppendTo(file, dtTEGroup, TranslateStrOr(1005, "New Folder"));
    } else {
        folder = InsertInto(Place, After, dtFolder, TranslateStrOr(1005, "New Folder"));
    }
    if (!folder)
        return nullptr;
    if (auto *f = folder->AsFolder()) {
        f->SetCanExport(true);
        folder->SaveAllSQL(false);
    }
    FinishNewItem(folder, true);
    return folder;
}

TCustomQozData *TNewItems::AddMergedPhrase(TCustomQozData *Parent, TCustomQozData *After,
                                           const QString &Text)
{
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    auto *phrase = dynamic_cast<TQozPhrase *>(
        InsertInto(Parent, After, dtPhrase, TranslateStrOr(1001, "New Phrase")));
    if (!phrase)
        return nullptr;
    phrase->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(false);
    FinishNewItem(phrase, true);
    return phrase;
}

// ---------------------------------------------------------------- the actions

void TNewItems::NewPhraseActExecute()
{
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(false, after);
    CreateNewPhrase(after ? after : place);
}

void TNewItems::NewFolderActExecute()
{
    // Not while the text of a phrase is being edited.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->inherits("QTextEdit"))
        return;
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(false, after);
    AddNewFolder(place, after);
}

void TNewItems::NewFolderParentActExecute()
{
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(false, after);
    if (!place)
        return;
    // Beside the focused folder; into a focused file; after a focused phrase.
    if (!after && place->IsFolder() && !place->IsFileNode() && place->ParentData()) {
        after = place;
        place = place->ParentData();
    }
    AddNewFolder(place, after);
}

TCustomQozData *TNewItems::NewKindAtPlace(bool CtrlRule, quint8 Kind, const QString &Description)
{
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(CtrlRule, after);
    if (!place)
        return nullptr;
    return InsertInto(place, after, Kind, Description);
}

void TNewItems::NewTemplateFolderActExecute()
{
    TCustomQozData *folder =
        NewKindAtPlace(true, dtFolder, TranslateStrOr(1046, "New Template Folder"));
    if (auto *f = folder ? folder->AsFolder() : nullptr) {
        f->SetCanExport(true);
        f->SetTemplate(true);
        folder->SaveAllSQL(false);
    }
    FinishNewItem(folder, true);
}

void TNewItems::NewDynFolderActExecute()
{
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(true, after);
    if (!place || InSnippetFolder(place))
        return;
    TCustomQozData *folder =
        InsertInto(place, after, dtDynamicFolder, TranslateStrOr(1048, "New Dynamic Folder"));
    if (!folder) {
        W.DoLog(QStringLiteral("Dynamic folders cannot be made here"), 0);
        return;
    }
    if (auto *f = folder->AsFolder())
        f->SetCanExport(true);
    folder->SaveAllSQL(false);
    FinishNewItem(folder, false);
    // The source is set up at once; a folder left without one goes again.
    auto *dyn = dynamic_cast<TQozDynamicFolder *>(folder);
    TDynFolderFrame *panel = W.EditorFrames() ? W.EditorFrames()->DynFolderFrame() : nullptr;
    // The panel shows the new folder before its source is set up, also
    // when the tree's selection has not reached the panel yet.
    if (dyn && panel && panel->curData != dyn && W.FrameHost())
        W.FrameHost()->LoadFrame(dyn, TPhraseViews::ttListTree);
    if (dyn && panel && panel->curData == dyn)
        panel->SetupSourceBtnClick();
    if (dyn && dyn->ConnectionString().isEmpty()) {
        W.DoLog(QStringLiteral("New dynamic folder without a source: removed"), 0);
        if (W.FrameHost())
            W.FrameHost()->ClearFrameData();
        dyn->Delete(false);
        return;
    }
    dyn->SaveAllSQL(true);
    W.DoLog(QStringLiteral("Dynamic folder stored: %1, %2 phrases").arg(dyn->Description()).arg(dyn->Count()), 0);
    if (W.PhraseViews())
        W.PhraseViews()->SelectDataNode(folder, true, true, true);
    if (panel && panel->curData == dyn)
        W.DoLog(W.EditorFrames()->DynPanelState(), 0);
}

void TNewItems::NewSepActExecute()
{
    // A separator stores itself; its row has no name to edit.
    FinishNewItem(NewKindAtPlace(false, dtSeparator, QStringLiteral("-")), false);
}

void TNewItems::NewVarActExecute()
{
    TCustomQozData *var = NewKindAtPlace(false, dtVariable, TranslateStrOr(1006, "New Variable"));
    if (auto *v = dynamic_cast<TQozVariable *>(var)) {
        v->SetValue(0);
        v->SetIncrement(1);
        v->SaveAllSQL(false);
    }
    FinishNewItem(var, true);
}

void TNewItems::NewRTFPhraseActExecute()
{
    TCustomQozData *after = nullptr;
    TCustomQozData *place = NewItemPlace(false, after);
    if (!place)
        return;
    TCustomQozData *phrase = nullptr;
    if (InSnippetFolder(place)) {
        if (place->IsFileNode()) {
            place = AppendTo(place, dtFolder, TranslateStrOr(1005, "New Folder"));
            after = nullptr;
        }
        if (place)
            phrase =
                InsertInto(place, after, dtTEData, TranslateStrOr(1002, "New Formatted Phrase"));
    } else {
        phrase = InsertInto(place, after, dtPhrase, TranslateStrOr(1002, "New Formatted Phrase"));
    }
    if (auto *p = dynamic_cast<TQozPhrase *>(phrase)) {
        p->SetViewMode(1);
        phrase->SaveAllSQL(false);
    }
    FinishNewItem(phrase, true);
}

void TNewItems::NewHTMLPhraseActExecute()
{
    TCustomQozData *phrase =
        NewKindAtPlace(false, dtPhrase, TranslateStrOr(999, "New HTML Phrase"));
    if (auto *p = dynamic_cast<TQozPhrase *>(phrase)) {
        p->SetViewMode(3);
        phrase->SaveAllSQL(false);
    }
    FinishNewItem(phrase, true);
}

void TNewItems::NewBmpPhraseActExecute()
{
    QString path;
    if (PickFile)
        path = PickFile(1);
    else {
        QStringList patterns;
        for (const QByteArray &f : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
        path = QFileDialog::getOpenFileName(&W, QString(), QString(),
                                            TranslateStrOr(1003, "Pictures") +
                                                QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray picture = f.readAll();
    auto *phrase = dynamic_cast<TQozPhrase *>(
        NewKindAtPlace(false, dtPhrase, TranslateStrOr(1003, "New Picture Phrase")));
    if (!phrase)
        return;
    const QString ext = u'.' + QFileInfo(path).suffix();
    phrase->SetDataStream(QString(), {}, false, false, QString(), ext, nullptr, &picture,
                          QString());
    phrase->SaveAllSQL(false);
    FinishNewItem(phrase, true);
}

void TNewItems::NewFilePhraseActExecute()
{
    const QString path =
        PickFile ? PickFile(2)
                 : QFileDialog::getOpenFileName(&W, TranslateStrOr(4263, "Embed file"), QString(),
                                                QStringLiteral("*.*"));
    if (path.isEmpty())
        return;
    QString desc = ReplaceControlChars(QFileInfo(path).completeBaseName());
    if (!desc.isEmpty())
        desc[0] = desc[0].toUpper();
    auto *phrase = dynamic_cast<TQozPhrase *>(NewKindAtPlace(false, dtPhrase, desc));
    if (!phrase)
        return;
    phrase->SetViewMode(6);
    phrase->SetEmbeddedFile(path);
    phrase->SaveAllSQL(false);
    FinishNewItem(phrase, true);
}

void TNewItems::NewPhraseLinkActExecute()
{
    if (!W.PhraseViews() || !W.PhraseFiles())
        return;
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    if (selection.isEmpty())
        return;
    TCustomQozData *anchor = selection.first();
    TCustomQozData *folder = anchor->ParentData();
    // Snippet folders hold no links.
    if (!folder || InSnippetFolder(folder) || !folder->AsFolder())
        return;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    W.SetTempDisabled(true);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    // Several items of a database: one pass of statements.
    if (auto *db = dynamic_cast<TQozFile *>(anchor->ParentFile());
        selection.size() > 1 && db && db->FileType() == ftSQL) {
        W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), false, 0);
        try {
            CreateLinksSQL(db, int(W.PhraseViews()->ActiveTree()), nullptr, nullptr, nullptr);
        } catch (const std::exception &) {
            // Logged; the links made so far stay.
        }
        W.StatusBar().StopWaitProgress();
        main.EndUpdate();
        W.SetTempDisabled(false);
        folder->UpdateFloat();
        return;
    }
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), true,
                                  int(selection.size()));
    TCustomQozData *after = anchor, *last = nullptr;
    int made = 0;
    bool cancelled = false;
    for (TCustomQozData *item : selection) {
        if (W.StatusBar().ProgressCancelRequested) {
            cancelled = true;
            break;
        }
        W.StatusBar().UpdateWaitProgress(0);
        // Links of links, and of items that may not be copied, are not made.
        if (item->IsLink() || !item->CheckCanCopy() || item->DataType() == dtMainFile ||
            item->IsFileNode())
            continue;
        const QString desc = FormatText(3420, item->NonEmptyDescription(), "Link to %s");
        TCustomQozData *link =
            folder->AsFolder()->InsertNew(after, item->DataType(), desc, QString(), true);
        if (!link)
            continue;
        link->LinkTo(item);
        link->SaveAllSQL(true);
        after = last = link;
        ++made;
    }
    W.StatusBar().StopWaitProgress();
    main.EndUpdate();
    W.SetTempDisabled(false);
    W.DoLog(QStringLiteral("Links made: %1").arg(made), 0);
    if (last && !cancelled) {
        folder->UpdateFloat();
        FinishNewItem(last, false);
    }
}

// ---------------------------------------------------------------- captured content

TCustomQozData *TNewItems::DefaultNewPhraseFolder()
{
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    if (!main)
        return nullptr;
    const QString last =
        W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTarget"));
    if (!last.isEmpty())
        if (TCustomQozData *d = main->FindDataByPath(last, false);
            d && d->IsFolder() && d->CheckCanChange(false, false))
            return d;
    return main->MainPhraseFile();
}

void TNewItems::DataListToPaths(const QList<TCustomQozData *> &List, QString &Text)
{
    Text.clear();
    for (TCustomQozData *d : List) {
        if (!Text.isEmpty())
            Text += u'\r';
        Text += d->GetUniqueDataPath();
    }
}

void TNewItems::PathsToDataList(const QString &Text, QList<TCustomQozData *> &List)
{
    List.clear();
    if (!W.PhraseFiles())
        return;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : Text.split(lineBreak, Qt::SkipEmptyParts))
        if (TCustomQozData *d = W.PhraseFiles()->MainFile().FindDataByPath(line, false))
            List << d;
}

void TNewItems::GetURLMacro(const QString &Text, QString &Macro)
{
    Macro = QStringLiteral("{#url ") + Text.trimmed() + u'}';
}

namespace
{

// The captured content poured into a template: each content macro of the
// template's text takes the captured text; without one it is appended.
QString PourIntoTemplate(const QString &Template, const QString &Content)
{
    static const QRegularExpression contentMacro(QStringLiteral("\\{#content(\\s[^}]*)?\\}"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (!contentMacro.match(Template).hasMatch())
        return Template + Content;
    QString result = Template;
    // The captured text is data, not a replacement pattern.
    for (QRegularExpressionMatch m = contentMacro.match(result); m.hasMatch();
         m = contentMacro.match(result, m.capturedStart() + Content.size()))
        result.replace(m.capturedStart(), m.capturedLength(), Content);
    return result;
}

} // namespace

TNewPhraseDesc *TNewItems::NewPhraseDescDialog()
{
    ProcNewPhraseDescReady();
    return fNewPhraseDesc.get();
}

void TNewItems::ProcNewPhraseDescReady()
{
    if (!fNewPhraseDesc) {
        fNewPhraseDesc = std::make_shared<TNewPhraseDesc>();
        fNewPhraseDesc->EditApps = [this](QString &Allowed, QString &Declined) {
            return !W.ItemCommands().EditAppLists ||
                   W.ItemCommands().EditAppLists(Allowed, Declined, W.Target().AppExe, W.Target().AppTitle);
        };
        fNewPhraseDesc->PickFolder = [this](TCustomQozData *Current) -> TCustomQozData * {
            if (!W.PhraseFiles())
                return nullptr;
            return SelectData(TranslateStrOr(2797, "Select folder"), &W.PhraseFiles()->MainFile(),
                              Current, atFolders, true, true, true);
        };
        fNewPhraseDesc->SetDetailsVisible(!W.Detail().SimpleMode());
        fNewPhraseDesc->Translate();
    }
}

QList<TQozPhrase *> TNewItems::UsableTemplates() const
{
    QList<TQozPhrase *> list;
    if (!W.PhraseFiles())
        return list;
    for (TCustomQozFolder *f : W.PhraseFiles()->MainFile().TemplateFolders())
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(c))
                list << p;
    return list;
}

void TNewItems::AddNewPhrase(TCustomQozData *Folder, TCustomQozData *After,
                             const QString &Description, const QString &PlainText,
                             const QByteArray &RichText, const QString &HTMLText,
                             const QString &PictureExt, const QByteArray *PictureStream,
                             const QByteArray *OLEStream)
{
    const bool fromMain = Folder && Folder->DataType() == dtMainFile;
    if (fromMain)
        Folder = DefaultNewPhraseFolder();
    auto *file = dynamic_cast<TQozFile *>(FileOf(Folder));
    if (!file || file->GetReadOnly(true))
        return;
    if (!Folder->CheckCanChange(false, false) && Folder == file && file->PrivateFoldersActive()) {
        Folder = file->PrivateFolder();
        After = nullptr;
        if (!Folder)
            return;
    }
    if (After && After->ParentData() != Folder)
        After = nullptr;
    const bool withDialog = IsDlgEnabled(0);
    // One description dialog at a time: a second request brings it to the front.
    if (withDialog && fNewPhraseDesc && fNewPhraseDesc->isVisible()) {
        fNewPhraseDesc->raise();
        fNewPhraseDesc->activateWindow();
        return;
    }
    if (!file->BeginChanges(false)) {
        file->EndChanges();
        return;
    }
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    TQozPhrase *phrase = nullptr;
    int result = 1;
    const bool picture = PictureStream && !PictureStream->isEmpty();
    QString desc = Description;
    if (desc.isEmpty())
        desc = DescriptionOf(PlainText, maxDescLength);
    if (desc.isEmpty())
        desc = !RichText.isEmpty()   ? TranslateStrOr(1002, "New Formatted Phrase")
               : !HTMLText.isEmpty() ? TranslateStrOr(999, "New HTML Phrase")
               : picture             ? TranslateStrOr(1003, "New Picture Phrase")
                                     : TranslateStrOr(1001, "New Phrase");
    // Formatted content read from the captured HTML, when there is no RTF.
    auto richFromHTML = [&HTMLText] {
        QByteArray rich;
        HTMLToRVF(HTMLText.toUtf8(), rich);
        return rich;
    };
    if (!withDialog) {
        phrase = dynamic_cast<TQozPhrase *>(InsertInto(Folder, After, dtPhrase, desc));
        if (phrase) {
            W.PhraseViews()->ResetPhraseSortOrder();
            if (!RichText.isEmpty() || HTMLText.isEmpty())
                phrase->SetDataStream(PlainText, RichText, false, false, QString(), PictureExt,
                                      OLEStream, PictureStream, HTMLText);
            else
                phrase->SetDataStream(PlainText, richFromHTML(), true, false, QString(), PictureExt,
                                      OLEStream, PictureStream, QString());
            phrase->SaveAllSQL(true);
        }
    } else {
        TNewPhraseDesc *dlg = NewPhraseDescDialog();
        dlg->DescEdit->setText(desc);
        dlg->FormatsAvailable(IsWebAddress(PlainText), !PlainText.isEmpty(),
                              !RichText.isEmpty() || !HTMLText.isEmpty(), !HTMLText.isEmpty(),
                              picture, OLEStream && !OLEStream->isEmpty());
        dlg->TriggersEdit->Clear();
        QList<TCustomQozData *> history;
        PathsToDataList(
            W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths")),
            history);
        history.removeIf([](TCustomQozData *d) { return !d->IsFolder(); });
        dlg->SetTargetList(history);
        dlg->SetAllowedApps(QString());
        dlg->SetDeclinedApps(QString());
        dlg->Touched = false;
        dlg->SetTargetData(Folder);
        dlg->SetTemplateList(UsableTemplates());
        dlg->SetSelectedFormat(W.Settings().Int(QStringLiteral("Edit"), QStringLiteral("LastFormat")));
        const QString lastTemplate =
            W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTemplate"));
        if (!lastTemplate.isEmpty())
            dlg->SetTemplate(dynamic_cast<TQozPhrase *>(main.FindDataByPath(lastTemplate, false)));
        dlg->SetDlgFocusControl(
            W.Settings().Int(QStringLiteral("Edit"), QStringLiteral("LastNewPhraseFocus")));
        W.DoLog(QStringLiteral("New phrase dialog"), 0);
        result = RunModal(*dlg);
        W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("LastNewPhraseFocus"),
                           dlg->DlgFocusControl());
        if (result == 1 || result == 6) {
            TCustomQozData *target = dlg->TargetData();
            if (target && target != Folder && target->IsFolder()) {
                if (fromMain)
                    W.Settings().SetValue(QStringLiteral("Phrase File"),
                                       QStringLiteral("LastSaveTarget"),
                                       target->GetUniqueDataPath());
                Folder = target;
                After = nullptr;
            }
            QString paths;
            DataListToPaths(dlg->TargetList(), paths);
            W.Settings().SetValue(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths"),
                               paths);
            const QString edited = dlg->DescEdit->text();
            auto *folder = Folder->AsFolder();
            // The same description in the folder: replace its content or add a second one.
            if (TQozPhrase *same = folder ? folder->FindPhrase(edited) : nullptr;
                same &&
                ShowMessageBox(&W, FormatText(2213, edited, "This folder already holds a phrase \"%s\". Replace its text?"), TranslateStrOr(840, "Question"),
                               MB_YESNO | MB_ICONQUESTION) == IDYES)
                phrase = same;
            else
                phrase = dynamic_cast<TQozPhrase *>(InsertInto(Folder, After, dtPhrase, edited));
            if (phrase) {
                W.PhraseViews()->ResetPhraseSortOrder();
                bool registered = false;
                if (dlg->AutotextActive &&
                    dlg->TriggersEdit->Save(phrase, phrase->IsActive(true), registered,
                                            phrase->CurrentTriggerSaveLevel(-1)))
                    phrase->SetTriggersModified(true);
                int format = dlg->SelectedFormat();
                QString plain = PlainText;
                QByteArray rich = RichText;
                bool richIsRVF = false;
                if (TQozPhrase *tmpl = dlg->Template()) {
                    W.Settings().SetValue(QStringLiteral("Phrase File"),
                                       QStringLiteral("LastSaveTemplate"),
                                       tmpl->GetUniqueDataPath());
                    // The template's content with the captured content at
                    // its content macros, formatted when the template is;
                    // only HTML captured: its formatted form.
                    const int mode = tmpl->ViewMode();
                    format = mode == npfPicture || mode == npfHTML || mode == npfRich ? mode
                                                                                      : npfPlain;
                    bool isRVF = false;
                    if (rich.isEmpty() && !HTMLText.isEmpty()) {
                        rich = richFromHTML();
                        isRVF = true;
                    }
                    if (!MergeContentIntoPhrase(tmpl, plain, rich, isRVF)) {
                        plain = PourIntoTemplate(tmpl->GetPlainText(false), PlainText);
                        rich.clear();
                    } else if (format == npfPlain) {
                        rich.clear();
                    } else {
                        richIsRVF = true;
                    }
                } else {
                    W.Settings().SetValue(QStringLiteral("Phrase File"),
                                       QStringLiteral("LastSaveTemplate"), QString());
                }
                switch (format) {
                case npfRich:
                    if (!rich.isEmpty() || HTMLText.isEmpty())
                        phrase->SetDataStream(plain, rich, richIsRVF, false, QString(), PictureExt,
                                              nullptr, PictureStream, QString());
                    else
                        phrase->SetDataStream(plain, richFromHTML(), true, false, QString(),
                                              PictureExt, nullptr, PictureStream, QString());
                    break;
                case npfPicture:
                    phrase->SetDataStream(QString(), {}, false, false, QString(), PictureExt,
                                          nullptr, PictureStream, QString());
                    break;
                case npfHTML:
                    phrase->SetDataStream(plain, richFromHTML(), true, false, QString(), PictureExt,
                                          nullptr, PictureStream, QString());
                    break;
                case npfObject:
                    phrase->SetDataStream(plain, {}, false, false, QString(), QString(), OLEStream,
                                          nullptr, QString());
                    break;
                case npfLink: {
                    QString macro;
                    GetURLMacro(plain, macro);
                    phrase->SetDataStream(macro, {}, false, false, QString(), QString(), nullptr,
                                          nullptr, QString());
                    break;
                }
                default:
                    phrase->SetDataStream(plain, {}, false, false, QString(), QString(), nullptr,
                                          nullptr, QString());
                    break;
                }
                if (dlg->SelectionAvailable() &&
                    W.Settings().Bool(QStringLiteral("Edit"), QStringLiteral("DoLastUsedFormat")))
                    W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("LastFormat"),
                                       dlg->SelectedFormat());
                phrase->SetAllowedApps(dlg->AllowedApps());
                phrase->SetDeclinedApps(dlg->DeclinedApps());
                phrase->SaveAllSQL(true);
                phrase->UpdateAppVisibility(W.Target().AppExe, W.Target().AppTitle);
                DlgFlags[0] = !dlg->NoInsertDlgCheck->isChecked();
            }
        }
    }
    if (TCustomQozData *parent = phrase ? phrase->ParentData() : Folder)
        parent->UpdateFloat();
    main.EndUpdate();
    file->AcceptChanges(true, false);
    file->EndChanges();
    if (!phrase)
        return;
    fEditPhrasesItem = phrase;
    W.PhraseViews()->SelectDataNode(phrase, false, true, false);
    W.DoLog(QStringLiteral("New phrase: ") + phrase->GetDataPath(QStringLiteral("/"), false), 0);
    W.Tray().ShowNotification(FormatText(2218, ShortenText(phrase->Description(), 16, 8, 6, u"/\\"), "New phrase \"%s\" added"),
                            QString(), 2000, QString());
    // OK with Shift: the window opens on the new phrase.
    if (result == 6)
        W.EditPopupData(phrase);
}

void TNewItems::DoAppendNewPhrase(const QString &FileName, TCustomQozData *TargetFile,
                                  TCustomQozData *After, const QString &Content)
{
    if (!TargetFile || !W.PhraseFiles() || !W.PhraseFiles()->MainFile().GetConfigAllowed(true))
        return;
    if (After && After->ParentData() != TargetFile)
        After = nullptr;
    const QString name = FileName.section(u'/', -1, -1, QString::SectionSkipEmpty);
    const QString desc = DescriptionOf(name.isEmpty() ? FileName : name, maxDescLength);
    const QString content = Content.isEmpty() ? GetDropFileMacro(FileName) : Content;
    TQozPhrase *phrase = nullptr;
    if (IsDlgEnabled(0)) {
        // A dialog of its own: a file handed over may come while the shared one is open.
        TNewPhraseDesc dlg;
        dlg.EditApps = [this](QString &Allowed, QString &Declined) {
            return !W.ItemCommands().EditAppLists ||
                   W.ItemCommands().EditAppLists(Allowed, Declined, W.Target().AppExe, W.Target().AppTitle);
        };
        dlg.DescEdit->setText(desc);
        dlg.FormatsAvailable(false, true, false, false, false, false);
        dlg.SetSelectedFormat(W.Settings().Int(QStringLiteral("Edit"), QStringLiteral("LastFormat")));
        dlg.SetDetailsVisible(!W.Detail().SimpleMode());
        QList<TCustomQozData *> history;
        PathsToDataList(
            W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths")),
            history);
        history.removeIf([](TCustomQozData *d) { return !d->IsFolder(); });
        dlg.SetTargetList(history);
        TCustomQozData *target = TargetFile;
        const QString last =
            W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTarget"));
        if (TCustomQozData *d =
                last.isEmpty() ? nullptr : W.PhraseFiles()->MainFile().FindDataByPath(last, false);
            d && d->IsFolder() && d->CheckCanChange(false, false))
            target = d;
        dlg.SetTargetData(target);
        dlg.SetDlgFocusControl(
            W.Settings().Int(QStringLiteral("Edit"), QStringLiteral("LastNewPhraseFocus")));
        W.DoLog(QStringLiteral("New phrase dialog"), 0);
        const int result = RunModal(dlg);
        W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("LastNewPhraseFocus"),
                           dlg.DlgFocusControl());
        if (result != 1)
            return;
        QString paths;
        DataListToPaths(dlg.TargetList(), paths);
        W.Settings().SetValue(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths"),
                           paths);
        target = dlg.TargetData() ? dlg.TargetData() : TargetFile;
        phrase =
            dynamic_cast<TQozPhrase *>(InsertInto(target, nullptr, dtPhrase, dlg.DescEdit->text()));
        if (!phrase)
            return;
        phrase->SetDataStream(content, {}, false, false, QString(), QString(), nullptr, nullptr,
                              QString());
        bool registered = false;
        if (dlg.AutotextActive && dlg.TriggersEdit->Save(phrase, phrase->IsActive(true), registered,
                                                         phrase->CurrentTriggerSaveLevel(-1)))
            phrase->SetTriggersModified(true);
        phrase->SetAllowedApps(dlg.AllowedApps());
        phrase->SetDeclinedApps(dlg.DeclinedApps());
        DlgFlags[0] = !dlg.NoInsertDlgCheck->isChecked();
    } else {
        phrase = dynamic_cast<TQozPhrase *>(InsertInto(TargetFile, After, dtPhrase, desc));
        if (!phrase)
            return;
        phrase->SetDataStream(content, {}, false, false, QString(), QString(), nullptr, nullptr,
                              QString());
    }
    phrase->SaveAllSQL(true);
    fEditPhrasesItem = phrase;
    W.PhraseViews()->SelectDataNode(phrase, false, true, false);
    W.DoLog(QStringLiteral("New phrase: ") + phrase->GetDataPath(QStringLiteral("/"), false), 0);
    W.Tray().ShowNotification(FormatText(2218, ShortenText(phrase->Description(), 16, 8, 6, u"/\\"), "New phrase \"%s\" added"),
                            QString(), 2000, QString());
}

namespace
{

// A path as the parameter of a macro: its braces and bars escaped, so that a
// file named "a}{#run x}.txt" starts no macro of its own.
QString PathParam(const QString &Path)
{
    QString p = Path;
    EscapeLiteralRange(1, int(p.size()), p);
    return p;
}

} // namespace

QString TNewItems::GetOpenFileMacro(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    if (info.isDir())
        return QStringLiteral("{#openfolder ") + PathParam(FileName) + u'}';
    if (ext == QLatin1String("pal"))
        return QStringLiteral("{#dictionary ") + PathParam(FileName) + u'}';
    // Programs here mostly have no extension: an executable file runs too.
    if (ext == QLatin1String("exe") || (info.isExecutable() && info.isFile() && ext.isEmpty()))
        return QStringLiteral("{#run ") + PathParam(FileName) + u'}';
    if (ext == QLatin1String("url")) {
        // An internet shortcut: its address, escaped as text.
        const QSettings shortcut(FileName, QSettings::IniFormat);
        QString address = shortcut.value(QStringLiteral("InternetShortcut/URL")).toString();
        EscapeMacroText(address);
        return QStringLiteral("{#url ") + address + u'}';
    }
    return QStringLiteral("{#open ") + PathParam(FileName) + u'}';
}

QString TNewItems::GetInsertFileMacro(const QString &FileName)
{
    if (QFileInfo(FileName).isDir())
        return QStringLiteral("{#openfolder ") + PathParam(FileName) + u'}';
    return QStringLiteral("{#embedfile ") + PathParam(FileName) + u'}';
}

QString TNewItems::GetDropFileMacro(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    const bool opens = info.isDir() || ext == QLatin1String("exe") || ext == QLatin1String("pal") ||
                       ext == QLatin1String("lnk") || ext == QLatin1String("url") ||
                       (info.isExecutable() && info.isFile() && ext.isEmpty());
    return opens ? GetOpenFileMacro(FileName) : GetInsertFileMacro(FileName);
}

bool TNewItems::InsertDroppedFile(const QString &FileName)
{
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!frame || !frame->curData)
        return false;
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    if (info.isDir()) {
        frame->InsertText(GetOpenFileMacro(FileName));
        return true;
    }
    if (ext == QLatin1String("url")) {
        // The address as text.
        const QSettings shortcut(FileName, QSettings::IniFormat);
        QMimeData text;
        text.setText(shortcut.value(QStringLiteral("InternetShortcut/URL")).toString());
        frame->DoPlainPaste(&text);
        return true;
    }
    static const QStringList pictures = {QStringLiteral("bmp"),  QStringLiteral("jpg"),
                                         QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("tif"),  QStringLiteral("tiff"),
                                         QStringLiteral("png")};
    if (pictures.contains(ext))
        return frame->InsertPictureFile(FileName);
    return frame->InsertTextFile(FileName);
}

// The outside commands of other processes.

void TNewItems::AddNewPhrase(const QString &Text, const QString &Description)
{
    if (!W.PhraseFiles())
        return;
    AddNewPhrase(&W.PhraseFiles()->MainFile(), nullptr, Description, Text, {}, QString(), QString(),
                 nullptr, nullptr);
}

void TNewItems::AppendNewPhrase(const QString &Text)
{
    TCustomQozData *target = DefaultNewPhraseFolder();
    DoAppendNewPhrase(Text, target ? static_cast<TCustomQozData *>(FileOf(target)) : nullptr,
                      nullptr);
}

} // namespace bvx
