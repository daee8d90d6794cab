// The caret and tray pop-ups of the main window, the phrase lists they show
// and the content levels switched by hotkeys.
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/frame/dialog_registry.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/popups/popup_sort.h"
#include "mainwindow/popups/typed_learning.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/main_status_bar.h"

#include "expansion/hotkey_engine.h"
#include "expansion/keybd.h"
#include "expansion/output_ports.h"
#include "foundation/text_scanning.h"
#include "macroforms/form_pass.h"
#include "macros/phrase_choice.h"
#include "macros/static_expander.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/menu_key_state.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/toolbar_quick_search.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/popup_settings.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"
#include "ui/window_placement.h"

#include <QUrl>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTimer>

namespace bvx
{

namespace
{

// The system hotkey that Escape is while a pop-up shown for typed text is open.
constexpr TExShortcut kEscapeHotkey = 27;
constexpr uint8_t kLeftKey = 37, kUpKey = 38, kRightKey = 39, kDownKey = 40;

// Phrase files are being loaded or saved: their nodes may change under a menu.
bool PhraseDataBusy(TMainFile &Main)
{
    if (Main.IsLoading())
        return true;
    for (TCustomQozData *d = Main.FirstChild(); d; d = d->NextData())
        if (auto *f = dynamic_cast<TQozFile *>(d); f && f->IsSaving())
            return true;
    return false;
}

// The list as a set: a big list is looked up once per ancestor, not walked.
bool HasAncestorInList(const TCustomQozData *Item, const QSet<const TCustomQozData *> &List)
{
    for (const TCustomQozData *p = Item->ParentData(); p; p = p->ParentData())
        if (List.contains(p))
            return true;
    return false;
}

// The typed-text road's pop-ups: the caret pop-up of this window.
class TMainWindowViews : public TRoadViews
{
public:
    explicit TMainWindowViews(TqozMWnd4 &W) : fW(W) {}
    void UpdateStats(TQozData *Data, int Action) override
    {
        // 5: the phrase was run, 6: skipped.
        if (Action == 5)
            fW.NewItems().QueueLastUsed(Data);
        fW.Stats().SQLUpdateStats(Data, Action, 0, fW.Target().AppExe);
    }
    void HidePopupMenus() override
    {
        for (TExPopupMenu *m : {fW.PopupCommands().CursorPopup(), fW.PopupCommands().TrayPopup()})
            if (m && m->IsVisible())
                m->HideMenu(hrProgram);
    }
    bool CursorPopupVisible() override
    {
        return fW.PopupCommands().CursorPopup() && fW.PopupCommands().CursorPopup()->IsVisible();
    }
    bool CursorPopupAvailable() override { return fW.PopupCommands().CursorPopup() != nullptr; }
    void ShowFoundPopup(const QList<TQozData *> &Found) override { Show(Found); }
    void ShowFolderPopup(TQozData *Folder) override { Show({Folder}); }
    // An insert reference with several phrases or a folder: chosen by number
    // or in a menu of this window's pop-up engine.
    TQozData *SelectPhraseToInsert(const QList<TQozData *> &Candidates, int Item,
                                   const QString &TargetTitle, const QString &TargetApp,
                                   int WaitMs) override
    {
        const QList<TCustomQozData *> all(Candidates.cbegin(), Candidates.cend());
        int wait = WaitMs;
        const TPhraseChoiceMenu menu = [this](const QList<TCustomQozData *> &Entries,
                                              bool &Cancelled) {
            return fW.PopupCommands().ChoosePhraseFromMenu(Entries, Cancelled);
        };
        const int menuDelay =
            fW.Settings().Int(QStringLiteral("Popup"), QStringLiteral("PopupDelay"));
        return dynamic_cast<TQozData *>(bvx::SelectPhraseToInsert(
            wait, all, 0, TargetTitle, TargetApp, menu, false, Item, menuDelay));
    }
    void ShowBubble(int TextId, const QString &Text, int Kind) override
    {
        // The notice's text with the item in it; the item alone without texts.
        QString s = AppLanguage().TranslateStr(TextId);
        s = s.isEmpty() ? Text : s.replace(QLatin1String("%s"), Text);
        fW.Tray().ShowBubble(s, Kind, false);
    }
    void ShowMacroNotification(const QString &Params) override
    {
        fW.Tray().ShowMacroNotification(Params);
    }
    void SetBlockedMark(bool Start) override
    {
        // The icon shows "not served here" while typing is blocked in the target.
        fW.Tray().SetBlockedMark(Start);
    }
    void ShowMessage(const QString &Text) override { fW.ShowInfoMessage(Text); }
    // The fill-in form of the phrase's form fields; the values replace them.
    bool ShowForm(QString &Text) override
    {
        TSettings &s = fW.Settings();
        const QString dialogs = QStringLiteral("Dialogs");
        QPoint pos(s.Int(dialogs, QStringLiteral("FormularLeft")),
                   s.Int(dialogs, QStringLiteral("FormularTop")));
        const int result = FormPass(Text, {}, &pos);
        s.SetValue(dialogs, QStringLiteral("FormularLeft"), pos.x());
        s.SetValue(dialogs, QStringLiteral("FormularTop"), pos.y());
        StoreFormSettings(s);
        return result != 0;
    }
    void PlayEventSound(int Sound) override { fW.PlayEventSound(Sound); }
    void LearnTypedText(const QString &Current, AutoWordRec &Buffer) override
    {
        // The words go to the learning engine; a sentence typed again
        // becomes a last sentence.
        fW.Learning().LearnTypedText(Current, Buffer);
    }
    QString AskSavePath(const QString &Path, const QString &DefaultExt) override
    {
        const QString filter = DefaultExt.isEmpty() ? QString() : QStringLiteral("*.") + DefaultExt;
        return QFileDialog::getSaveFileName(nullptr, QString(), Path, filter);
    }

private:
    void Show(const QList<TQozData *> &List)
    {
        AutoWordRec &b = fW.Expansion().GetInputBuffer();
        fW.PopupCommands().PopupDataList(List, 1, fW.Expansion().OutWindows->WindowTitle(TWnd(b.MainWindow)),
                         b.AppExe, -1);
    }
    TqozMWnd4 &fW;
};

} // namespace

std::unique_ptr<TRoadViews> TPopupCommands::MakeMainWindowViews()
{
    return std::make_unique<TMainWindowViews>(W);
}

void TPopupCommands::CreatePopupMenus()
{
    InstallQtPopupMenus();
    fCursorPopup = Services().createPopupMenu();
    fTrayPopup = Services().createPopupMenu();
    TMainExpansion &x = W.Expansion();
    x.CursorPopup = fCursorPopup.get();
    x.TrayPopup = fTrayPopup.get();
    fCursorPopup->OnBeforePopup = [this] { CursorPopupBeforePopup(); };
    fCursorPopup->OnPopupShown = [this] { CursorPopupPopup(); };
    fCursorPopup->OnHide = [this](int Reason) { CursorPopupHide(Reason); };
    PopupHideTimer.setSingleShot(true);
    connect(&PopupHideTimer, &QTimer::timeout, this, &TPopupCommands::PopupHideTimerTimer,
            Qt::UniqueConnection);
    // Moving in the caret pop-up keeps it open for another full timeout.
    const auto navigated = [this](TExMenuItem *) {
        if (PopupHideTimer.isActive())
            PopupHideTimer.start();
    };
    fCursorPopup->OnMenuChange = [this, navigated](TExMenuItem *Level) {
        navigated(Level);
        CursorPopupSubMenuPopup(Level);
    };
    fCursorPopup->OnSelectionChange = navigated;
    fCursorPopup->OnSearchResult = [this](bool Found) { CursorPopupSearchResult(Found); };
    fCursorPopup->OnKeyDown = [this](uint16_t &Key, TShiftState Shift) {
        CursorPopupKeyDown(Key, Shift);
    };
    SetPopupSearchCount(fPopupSearchCount);
    ApplyPopupSearchSettings();
    // The search's context request offers the quick-search options. Both
    // pop-ups can be resized by hand; the size is kept when they hide.
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()}) {
        m->OnQSButtonClick = [this](int X, int Y) { CursorPopupQsBtnClick(X, Y); };
        m->CanResizeWidth = m->CanResizeHeight = true;
        m->Hints.ResizeWidth = AppTextOr(2241, "Change the width");
        m->Hints.ResizeWidthMax = AppTextOr(2242, "Widest");
        m->Hints.ResizeHeight = AppTextOr(2243, "Change the height");
        m->Hints.ResizeHeightMax = AppTextOr(2244, "Highest");
        // The entries' pictures come from the window's own picture list.
        auto *engine = dynamic_cast<TQtPopupMenu *>(m);
        if (!engine)
            continue;
        engine->Images.Size = QSize(16, 16);
        engine->Images.Image = [](int Index, bool Dark) {
            static QHash<int, QImage> cache;
            const int key = Index * 2 + (Dark ? 1 : 0);
            auto it = cache.find(key);
            if (it == cache.end())
                it = cache.insert(key, RibbonImage(Index, Dark).pixmap(QSize(16, 16)).toImage());
            return *it;
        };
    }
    // The title bars follow the title option; an entry carrying an item may
    // be pinned. The tray pop-up's root shows the program's logo while it
    // has no menu text.
    if (auto *tray = dynamic_cast<TQtPopupMenu *>(fTrayPopup.get())) {
        tray->OnGetCanPin = [](TExCustomMenuItem *Entry, bool) { return Entry && Entry->Data; };
        tray->SmallLogo = PopupLogo(1);
        tray->BigLogo = PopupLogo(2);
    }
    ApplyShowPopupTitle();
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        m->OnPinClick = [this](TExCustomMenuItem *Level) { CursorPopupPinClick(Level); };
    // The caret pop-up moves by its separators.
    fCursorPopup->CanMove = true;
    if (auto *caret = dynamic_cast<TQtPopupMenu *>(fCursorPopup.get()))
        caret->OnPopupMove = [this] { CursorPopupPopupMove(); };
    fTrayPopup->OnBeforePopup = [this] { W.Tray().TrayPopupBeforePopup(); };
    fTrayPopup->OnPopupShown = [this] { W.Tray().TrayPopupPopup(); };
    fTrayPopup->OnHide = [this](int) {
        if (W.Expansion().Road().LastPopup == 2)
            W.Expansion().Road().LastPopup = 0;
        W.Tray().TrayPopupHide();
    };
    fTrayPopup->OnKeyDown = [this](uint16_t &Key, TShiftState Shift) {
        W.Tray().TrayPopupKeyDown(Key, Shift);
    };
    fTrayPopup->OnSubMenuPopup = [this](TExMenuItem *Level) {
        W.Tray().TrayPopupSubMenuPopup(Level);
    };
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        m->OnDragEnd = [this](TExCustomMenuItem *Item, int Effect, int X, int Y) {
            W.Tray().TrayPopupDragEnd(Item, Effect, X, Y);
        };
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()}) {
        m->OnQuickSearchCompareTag = [this](TExCustomMenuItem *Item, const QString &Tag) {
            return W.Tray().TrayPopupQuickSearchCompareTag(Item, Tag);
        };
        m->OnQuickSearchFilter = [this](TExMenuItem *Level, TExCustomMenuItem *Item) {
            return W.Tray().TrayPopupQuickSearchFilter(Level, Item);
        };
    }
    // A folder's link in an entry's preview shows that folder in the main window.
    // Its close button leads to the preview's settings.
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()}) {
        m->PassThrough.OnMenuLinkClick = [this](TExPopupMenu *, TExCustomMenuItem *,
                                                const QString &Link) {
            CursorPopupLinkClick(Link);
        };
        m->PassThrough.OnHintCloseClick = [this](TExPopupMenu *) { CursorPopupHintCloseClick(); };
        // A right click on the preview opens its menu; its edit button edits the hint.
        m->PassThrough.OnHintMouseUp = [this](TExPopupMenu *Sender, TExCustomMenuItem *Item,
                                              int Button, int X, int Y, bool OnTitle) {
            CursorPopupHintMouseUp(Sender, Item, Button, X, Y, OnTitle);
        };
        m->PassThrough.OnHintEditClick = [this](TExPopupMenu *, TExCustomMenuItem *Item) {
            CursorPopupHintEditClick(Item);
        };
    }
    // Right clicks on an entry's extra button and on a scroll button open their menus.
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()}) {
        m->PassThrough.OnExtraButtonMouse = [this](TExPopupMenu *Sender, TExCustomMenuItem *Item,
                                                   int Value) {
            const QPoint at = QCursor::pos();
            CursorPopupExtraButtonMouse(Sender, Item, Value, at.x(), at.y());
        };
        m->PassThrough.OnMenuUpDownMouse = [this](TExPopupMenu *Sender, TExCustomMenuItem *, bool) {
            const QPoint at = QCursor::pos();
            CursorPopupUpDownMouse(Sender, at.x(), at.y());
        };
    }
    // The extended search looks into a phrase's text and a variable's value.
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        m->OnQuickSearchText = [](TExCustomMenuItem *Item) { return CursorPopupQuickSearch(Item); };
    // Phrases dragged out of either pop-up carry their finished text.
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        m->OnDragStart = [this](TExCustomMenuItem *Item) { return CursorPopupDragStart(Item); };
    // Numbered keys with the Windows key: the hook's modifier state, which
    // comes in order with the keys.
    SetMenuWinKeyQuery([this] { return (W.Expansion().Road().ModifierState & 0x10) != 0; });
}

void TPopupCommands::ConnectPhraseMenus()
{
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.MenuEvents.OnPopupItemClick = [this](TExPopupMenu *Sender, TCustomQozData *Data,
                                              TExCustomMenuItem *Item) {
        PopupItemClick(Sender, Data, Item);
    };
    main.MenuEvents.OnPopupItemRightClick = [this](TExPopupMenu *Sender, TExCustomMenuItem *Item,
                                                   int X, int Y, int Shift, TCustomQozData *Data) {
        PopupItemRightClick(Sender, Item, X, Y, Shift, Data);
    };
    // The toolbars' previews link the folders of the path as the pop-ups' do.
    main.MenuEvents.PassThrough.OnMenuLinkClick = [this](TExPopupMenu *, TExCustomMenuItem *,
                                                         const QString &Link) {
        CursorPopupLinkClick(Link);
    };
    main.MenuEvents.PassThrough.OnHintCloseClick = [this](TExPopupMenu *) {
        CursorPopupHintCloseClick();
    };
    main.MenuEvents.PassThrough.OnExtraButtonMouse = fCursorPopup->PassThrough.OnExtraButtonMouse;
    main.MenuEvents.PassThrough.OnMenuUpDownMouse = fCursorPopup->PassThrough.OnMenuUpDownMouse;
    // Files and text dropped on a floating toolbar.
    main.MenuEvents.OnToolDrop = [this](TExCustomMenuItem *Item, const QByteArray &Mime) {
        QList<QUrl> files;
        for (const QByteArray &line : Mime.split('\n'))
            if (const QByteArray u = line.trimmed(); !u.isEmpty())
                files << QUrl::fromEncoded(u);
        ToolbarDrop(Item, files, QString(), QString());
        return 0;
    };
    main.MenuEvents.OnToolDropText = [this](TExCustomMenuItem *Item, const QString &Text,
                                            const QString &Html) {
        ToolbarDrop(Item, {}, Text, Html);
    };
    // A plain phrase's hint shows its static macros done and without comments.
    main.MenuEvents.OnPopupItemHint = [](TCustomQozData *, QString &Text) {
        Text = ExpandMacrosStatic(Text);
        RemoveMacroComments(Text, true, false);
    };
    // Level hotkeys are program hotkeys of the hotkey table.
    FileServices().LevelHotkey = [this](TQozLevel *, quint16 Key, bool Add) {
        if (Add)
            W.Hooks().HotkeyEngine().hke_RegisterHotkey(Key, nullptr);
        else
            W.Hooks().HotkeyEngine().hke_UnregisterHotkey(Key, nullptr);
    };
}

void TPopupCommands::DisconnectPhraseMenus()
{
    SetMenuWinKeyQuery(nullptr);
    FileServices().LevelHotkey = nullptr;
    if (W.PhraseFiles()) {
        W.PhraseFiles()->MainFile().MenuEvents.OnPopupItemClick = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.OnPopupItemRightClick = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.OnPopupItemHint = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.OnToolDrop = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.OnToolDropText = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.PassThrough.OnMenuLinkClick = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.PassThrough.OnHintCloseClick = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.PassThrough.OnExtraButtonMouse = nullptr;
        W.PhraseFiles()->MainFile().MenuEvents.PassThrough.OnMenuUpDownMouse = nullptr;
    }
    PopupHideTimer.stop();
    if (fCursorPopup) {
        fCursorPopup->OnBeforePopup = nullptr;
        fCursorPopup->OnHide = nullptr;
        fCursorPopup->OnMenuChange = fCursorPopup->OnSelectionChange = nullptr;
        fCursorPopup->OnSearchResult = nullptr;
        fCursorPopup->OnKeyDown = nullptr;
        fCursorPopup->OnDragStart = nullptr;
        fCursorPopup->OnQSButtonClick = nullptr;
    }
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        if (m) {
            m->OnQuickSearchCompareTag = nullptr;
            m->OnQuickSearchFilter = nullptr;
            m->OnQuickSearchText = nullptr;
            m->PassThrough.OnMenuLinkClick = nullptr;
            m->PassThrough.OnHintCloseClick = nullptr;
            m->PassThrough.OnExtraButtonMouse = nullptr;
            m->PassThrough.OnMenuUpDownMouse = nullptr;
        }
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        if (m)
            m->OnPinClick = nullptr;
    if (fTrayPopup) {
        fTrayPopup->OnBeforePopup = nullptr;
        fTrayPopup->OnPopupShown = nullptr;
        fTrayPopup->OnKeyDown = nullptr;
        fTrayPopup->OnHide = nullptr;
        fTrayPopup->OnDragStart = nullptr;
        fTrayPopup->OnQSButtonClick = nullptr;
    }
}

QPoint TPopupCommands::PopupPosition(int PositionMode) const
{
    if (PositionMode == 3)
        return QCursor::pos();
    // Below the caret of the window typed in, else the user's fall-back
    // (the mouse pointer for a new user).
    TScreenRect r;
    GetWindowCaretRect(quintptr(W.WndBeforePopup()), CaretPlacement().CaretPositionMode, r);
    return QPoint(r.Left, r.Bottom);
}

void TPopupCommands::PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                              const QString &AppExe, int PositionMode)
{
    QList<TCustomQozData *> items;
    for (TQozData *d : List)
        items << d;
    // Without a mode of its own the pop-up's chosen position decides (at
    // the pointer for "Cursor", else at the caret).
    const int mode =
        PositionMode >= 0 || !fCursorPopup ? PositionMode : fCursorPopup->PopupPositionMode;
    const QPoint p = PopupPosition(mode);
    PopupDataList(p.x(), p.y(), fCursorPopup.get(), items, AppExe, WndTitle, Kind);
}

bool TPopupCommands::FillDataMenu(TExPopupMenu *Menu, QList<TCustomQozData *> List,
                             const QString &Application, const QString &WndTitle)
{
    TExMenuItem &root = Menu->Items();
    Menu->BeginUpdate();
    root.ClearAll();
    root.Data = nullptr;
    root.MenuColor = clMenuColor;
    Menu->SetMaxPopupWidth(W.Settings().Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")));
    Menu->MaxItems = W.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems"));
    Menu->QuickSearchCount = fPopupSearchCount;
    fPopupDataList.clear();
    // An item inside another listed item goes: its ancestor's menu shows it.
    const QSet<const TCustomQozData *> listed(List.cbegin(), List.cend());
    for (int i = List.size() - 1; i >= 0; --i)
        if (HasAncestorInList(List[i], listed))
            List.removeAt(i);
    const bool createNew = W.Expansion().Road().HotkeyPopup;
    if (List.size() == 1 && List.first()->IsFolder()) {
        fPopupDataList << List.first();
        List.first()->AsFolder()->NewFolderMenu(&root, Application, WndTitle, createNew, false);
    } else {
        // Folders shown in pop-ups go to the end in list order, every other
        // entry to the top.
        std::vector<std::unique_ptr<TExCustomMenuItem>> top, folders;
        for (TCustomQozData *d : List) {
            fPopupDataList << d;
            std::unique_ptr<TExCustomMenuItem> entry = d->GenMenuItem(false);
            if (!entry)
                continue;
            d->UpdatePopupItem(entry.get(), false);
            TCustomQozFolder *folder = d->IsFolder() ? d->AsFolder() : nullptr;
            if (folder && folder->ShowInPopup()) {
                folder->NewFolderMenu(static_cast<TExMenuItem *>(entry.get()), Application,
                                      WndTitle, createNew, false);
                folders.push_back(std::move(entry));
            } else {
                top.push_back(std::move(entry));
            }
        }
        // Each of the others went to the top: the last listed comes first.
        for (auto it = top.rbegin(); it != top.rend(); ++it)
            root.InsertLast(std::move(*it));
        for (auto &e : folders)
            root.InsertLast(std::move(e));
    }
    SortPopupItems(Menu, W.Settings());
    Menu->EndUpdate(false);
    return root.AllCount() > 0;
}

bool TPopupCommands::IsInMenu(TCustomQozData *Data, const TExMenuItem *MenuItem)
{
    if (!Data || !MenuItem)
        return false;
    auto *phrase = dynamic_cast<TQozPhrase *>(Data);
    const QString text = phrase && phrase->ViewMode() == 0 ? phrase->GetPlainText(true) : QString();
    for (int i = 0; i < MenuItem->ChildCount(); ++i) {
        TExCustomMenuItem *child = MenuItem->ChildMenu(i);
        if (child->Data == Data)
            return true;
        if (!text.isEmpty() && !child->IsSplitter() && static_cast<TExMenuItem *>(child)->MenuText() == text)
            return true;
    }
    return false;
}

void TPopupCommands::AddDataToPopup(TExPopupMenu *Menu, QList<TCustomQozData *> List, bool SkipSameText,
                               bool CountChars, int Tag, const QString &WndTitle, int ActionData)
{
    if (!Menu || List.isEmpty())
        return;
    TExMenuItem &root = Menu->Items();
    if (List.size() == 1)
        if (auto *phrase = dynamic_cast<TQozPhrase *>(List.first())) {
            W.Stats().SQLUpdateStats(phrase, 5, 2, QString(), ActionData);
            phrase->IncExecStats();
        }
    const QSet<const TCustomQozData *> listed(List.cbegin(), List.cend());
    const bool createNew = W.Expansion().Road().HotkeyPopup;
    const bool alone = List.size() == 1 && root.AllCount() == 0;
    Menu->BeginUpdate();
    for (int i = List.size() - 1; i >= 0; --i) {
        TCustomQozData *d = List[i];
        const bool shown = SkipSameText ? IsInMenu(d, &root) : [&] {
            for (int c = 0; c < root.ChildCount(); ++c)
                if (root.ChildMenu(c)->Data == d)
                    return true;
            return false;
        }();
        if (HasAncestorInList(d, listed) || shown || d == root.Data)
            continue;
        if (TCustomQozFolder *folder = d->IsFolder() ? d->AsFolder() : nullptr) {
            if (alone) {
                // The menu becomes the folder's own.
                root.Data = folder;
                fPopupDataList.prepend(folder);
                folder->NewFolderMenu(&root, W.Target().AppExe, WndTitle, createNew, false);
                continue;
            }
            std::unique_ptr<TExCustomMenuItem> entry = folder->GenMenuItem(false);
            if (!entry)
                continue;
            folder->UpdatePopupItem(entry.get(), false);
            static_cast<TExMenuItem *>(entry.get())->Tag = Tag;
            folder->NewFolderMenu(static_cast<TExMenuItem *>(entry.get()), W.Target().AppExe, WndTitle,
                                  createNew, false);
            root.Insert(0, std::move(entry));
            continue;
        }
        std::unique_ptr<TExCustomMenuItem> entry = d->GenMenuItem(false);
        if (!entry)
            continue;
        d->UpdatePopupItem(entry.get(), false);
        auto *item = static_cast<TExMenuItem *>(entry.get());
        item->Tag = Tag;
        // The entry takes back the abbreviation typed and its delimiter.
        if (TQozData *data = d->AsData(); CountChars && data && data->RightAutoCharsMode() == 12)
            item->Tag = int(data->FirstAutotext().size()) + 1;
        root.Insert(0, std::move(entry));
        fPopupDataList.prepend(d);
    }
    Menu->EndUpdate(false);
}

void TPopupCommands::PopupDataList(int X, int Y, TExPopupMenu *Menu, const QList<TCustomQozData *> &List,
                              const QString &Application, const QString &WndTitle, int ShowMode)
{
    if (!Menu || List.isEmpty() || W.IsTempDisabled() ||
        (W.PhraseFiles() && PhraseDataBusy(W.PhraseFiles()->MainFile())))
        return;
    // A notice shown before (a bubble of the typed text) would cover the list.
    W.Tray().HideNotification(QString());
    Menu->HideMenu(hrProgram);
    if (!FillDataMenu(Menu, List, Application, WndTitle))
        return;
    W.PlayEventSound(1);
    fPopupListMode = 1;
    // A phrase picked here takes back the abbreviation of the listed item
    // it lies in (a listed folder's, not its own); a folder's menu opened
    // by the folder's abbreviation keeps that folder.
    TMainExpansion::TExecutionContext &context = W.Expansion().ExecutionContext;
    if (Menu == fCursorPopup.get() &&
        (context.Mode != 2 ||
         !fPopupDataList.contains(static_cast<TCustomQozData *>(context.Fixed))))
        W.Expansion().SetExecutionContext(fPopupDataList);
    Menu->Popup(X, Y, ShowMode, quintptr(-1));
    // Shown for a hotkey, the list takes the keys: its window comes to the
    // front over the application typed in, whose window had the focus.
    if (ShowMode == 2)
        if (auto *engine = dynamic_cast<TQtPopupMenu *>(Menu))
            if (QWidget *w = engine->Window();
                w && !W.Expansion().OutWindows->ForceForeground(TWnd(w->winId())))
                W.DoLog(QStringLiteral("Pop-up list not brought to the front"), 3);
}

void TPopupCommands::ClosePopupMenu()
{
    fPopupListMode = 0;
    if (fCursorPopup)
        fCursorPopup->HideMenu(hrUserClose);
}

void TPopupCommands::SetPopupSearchCount(int Value)
{
    fPopupSearchCount = Value;
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()})
        if (m)
            m->QuickSearchCount = Value;
}

void TPopupCommands::UpdatePopupQuickKeys()
{
    if (!fCursorPopup)
        return;
    const int kind = W.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupShortcutType"));
    const int modifier = W.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupModifier"));
    SetupPopupQuickKeys(*fCursorPopup, kind, modifier, MenuColumns().number);
    W.Expansion().PopupShortcutType = kind != 0;
}

void TPopupCommands::UpdatePopupPosition()
{
    if (!fCursorPopup)
        return;
    const QString general = QStringLiteral("General");
    fCursorPopup->PopupPositionMode = W.Settings().Int(general, QStringLiteral("PopupPositionMode"));
    fCursorPopup->PopupFixedX = W.Settings().Int(general, QStringLiteral("PopupFixedPositionX"));
    fCursorPopup->PopupFixedY = W.Settings().Int(general, QStringLiteral("PopupFixedPositionY"));
}

void TPopupCommands::Fixed1Click(int Tag)
{
    constexpr int kFirst = 3480, kTray = 4, kFixed = 5;
    const int mode = Tag - kFirst;
    if (!fCursorPopup || mode < 0 || mode > kFixed || mode == kTray)
        return;
    const QString general = QStringLiteral("General");
    if (mode == kFixed) {
        W.Settings().SetValue(general, QStringLiteral("PopupFixedPositionX"), fCursorPopup->Left());
        W.Settings().SetValue(general, QStringLiteral("PopupFixedPositionY"), fCursorPopup->Top());
    }
    W.Settings().SetValue(general, QStringLiteral("PopupPositionMode"), mode);
    UpdatePopupPosition();
    W.DoLog(QStringLiteral("Pop-up position mode: %1").arg(mode), 0);
}

void TPopupCommands::CursorPopupPopupMove()
{
    TExPopupMenu *m = fCursorPopup.get();
    if (!m)
        return;
    // The question takes the focus: the pop-up stays open meanwhile.
    m->HideOnDeactivate = false;
    const QPoint at(m->Left(), m->Top());
    const bool fixed =
        ShowMessageBox(&W, AppTextOr(2245, "Should the pop-up menu always open at this place?"),
                       AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    const QString general = QStringLiteral("General");
    if (fixed) {
        W.Settings().SetValue(general, QStringLiteral("PopupFixedPositionX"), at.x());
        W.Settings().SetValue(general, QStringLiteral("PopupFixedPositionY"), at.y());
        W.Settings().SetValue(general, QStringLiteral("PopupPositionMode"), 5);
    } else if (W.Settings().Int(general, QStringLiteral("PopupPositionMode")) == 5) {
        W.Settings().SetValue(general, QStringLiteral("PopupPositionMode"), 0);
    }
    UpdatePopupPosition();
    m->HideOnDeactivate = true;
    W.DoLog(QStringLiteral("Caret pop-up moved to %1, %2: %3")
              .arg(at.x())
              .arg(at.y())
              .arg(fixed ? QStringLiteral("opens there") : QStringLiteral("not fixed")),
          3);
}

void TPopupCommands::PopupSettingsItemClick()
{
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    W.OpenSettings(20, -1);
}

void TPopupCommands::ApplyPopupSearchSettings()
{
    const QString general = QStringLiteral("General");
    const auto on = [&](const char *Name) { return W.Settings().Bool(general, QLatin1String(Name)); };
    for (TExPopupMenu *m : {fCursorPopup.get(), fTrayPopup.get()}) {
        if (!m)
            continue;
        m->QuickSearchMustStart = m->QuickSearchExtMustStart = !on("PopupSearchInline");
        m->QuickSearchCase = on("PopupSearchCase");
        m->QuickSearchRecursive = on("PopupSearchRecurse");
        m->QuickSearchMenuText = on("PopupSearchMenuText");
        m->QuickSeachExtended = on("PopupSearchExtended");
        m->QuickJumpActive = on("PopupSearchQJ");
    }
    UpdateToolbarQSSettings();
}

void TPopupCommands::UpdateToolbarQSSettings()
{
    const QString general = QStringLiteral("General");
    const auto on = [&](const char *Name) { return W.Settings().Bool(general, QLatin1String(Name)); };
    TToolbarSettings &ts = Services().settings.Toolbars;
    ts.QuickSearchCount = fPopupSearchCount;
    ts.QuickSearchCaseSensitive = on("PopupSearchCase");
    ts.QuickSearchMatchAnywhere = on("PopupSearchInline");
    ts.QuickSearchRecursive = on("PopupSearchRecurse");
    ts.QuickSearchExtended = on("PopupSearchExtended");
    ts.QuickSearchInMenuText = on("PopupSearchMenuText");
    // A toolbar's search in the contents always matches from the start.
    ts.QuickSearchExtendedMatchAnywhere = false;
    ts.QuickJump = on("PopupSearchQJ");
    // The toolbars shown now take them at once, new ones when they are built.
    if (!W.PhraseFiles())
        return;
    for (TCustomQozFolder *f : W.PhraseFiles()->MainFile().Toolbars())
        if (TExPopupMenu *m = f->Toolbar())
            ApplyToolbarQuickSearch(*m, ts);
}

bool TPopupCommands::ShowPopupTitle() const
{
    return W.Settings().Bool(QStringLiteral("Popup"), QStringLiteral("ShowPopupTitle"));
}

void TPopupCommands::SetShowPopupTitle(bool Value)
{
    // The change reaches the pop-ups through ApplySettingChange.
    W.Settings().SetValue(QStringLiteral("Popup"), QStringLiteral("ShowPopupTitle"), Value);
    W.DoLog(QStringLiteral("Pop-up title bars: %1").arg(Value ? 1 : 0), 0);
}

void TPopupCommands::ApplyShowPopupTitle()
{
    const bool on = ShowPopupTitle();
    if (auto *tray = dynamic_cast<TQtPopupMenu *>(fTrayPopup.get()))
        tray->ShowTitleBar = on ? 2 : 1;
    if (auto *caret = dynamic_cast<TQtPopupMenu *>(fCursorPopup.get()))
        caret->ShowTitleBar = on ? 2 : 0;
    UpdateToolbarQSSettings();
}

void TPopupCommands::TogglePopupSearchOption(const char *Name)
{
    const QString general = QStringLiteral("General");
    const QString name = QLatin1String(Name);
    const bool on = !W.Settings().Bool(general, name);
    // The change reaches both pop-ups and the toolbars (ApplySettingChange).
    W.Settings().SetValue(general, name, on);
    W.DoLog(QStringLiteral("Pop-up search option %1: %2").arg(name).arg(on ? 1 : 0), 0);
}

void TPopupCommands::qsCaseItemClick()
{
    TogglePopupSearchOption("PopupSearchCase");
}
void TPopupCommands::qsQuickJumpItemClick()
{
    TogglePopupSearchOption("PopupSearchQJ");
}
void TPopupCommands::qsRecurseItemClick()
{
    TogglePopupSearchOption("PopupSearchRecurse");
}
void TPopupCommands::qsTextItemClick()
{
    TogglePopupSearchOption("PopupSearchExtended");
}
void TPopupCommands::qsInlineItemClick()
{
    TogglePopupSearchOption("PopupSearchInline");
}

QMenu *TPopupCommands::qsPopup()
{
    if (fQsPopup)
        return fQsPopup.get();
    fQsPopup = std::make_unique<QMenu>();
    fQsPopup->setObjectName(QStringLiteral("qsPopup"));
    const auto add = [this](const char *Name, const QString &Caption, void (TPopupCommands::*Click)()) {
        QAction *a = fQsPopup->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        a->setCheckable(true);
        if (Click)
            connect(a, &QAction::triggered, this, Click);
        return a;
    };
    // The title option: every level gets a title bar with its search button.
    QAction *enable = add("qsEnableItem", TqozMWnd4::tr("Enable menu search"), nullptr);
    enable->setVisible(false);
    connect(enable, &QAction::triggered, this, [this] { SetShowPopupTitle(!ShowPopupTitle()); });
    add("qsRecurseItem", TqozMWnd4::tr("Include sub-folders"), &TPopupCommands::qsRecurseItemClick);
    add("qsTextItem", TqozMWnd4::tr("Search in phrase contents"), &TPopupCommands::qsTextItemClick)
        ->setVisible(false);
    add("qsInlineItem", TqozMWnd4::tr("Match the whole text"), &TPopupCommands::qsInlineItemClick);
    add("qsCaseItem", TqozMWnd4::tr("Match case"), &TPopupCommands::qsCaseItemClick);
    add("qsQuickJumpItem", TqozMWnd4::tr("Quick Jump"), &TPopupCommands::qsQuickJumpItemClick);
    connect(fQsPopup.get(), &QMenu::aboutToShow, this, &TPopupCommands::qsPopupPopup);
    return fQsPopup.get();
}

void TPopupCommands::qsPopupPopup()
{
    QMenu *menu = qsPopup();
    const QString general = QStringLiteral("General");
    const struct {
        const char *Item, *Option;
    } marks[] = {{"qsRecurseItem", "PopupSearchRecurse"},
                 {"qsTextItem", "PopupSearchExtended"},
                 {"qsInlineItem", "PopupSearchInline"},
                 {"qsCaseItem", "PopupSearchCase"},
                 {"qsQuickJumpItem", "PopupSearchQJ"}};
    for (const auto &m : marks)
        if (QAction *a = menu->findChild<QAction *>(QLatin1String(m.Item)))
            a->setChecked(W.Settings().Bool(general, QLatin1String(m.Option)));
    if (QAction *a = menu->findChild<QAction *>(QStringLiteral("qsEnableItem")))
        a->setChecked(ShowPopupTitle());
}

void TPopupCommands::CursorPopupQsBtnClick(int X, int Y)
{
    qsPopup()->popup(QPoint(X, Y));
    W.DoLog(QStringLiteral("Search options shown at %1,%2").arg(X).arg(Y), 3);
}

bool TPopupCommands::FilterTrayPopup() const
{
    return W.Settings().Bool(QStringLiteral("Popup"), QStringLiteral("FilterTray"));
}

void TPopupCommands::FilterTrayItemClick()
{
    const bool on = !FilterTrayPopup();
    W.Settings().SetValue(QStringLiteral("Popup"), QStringLiteral("FilterTray"), on);
    W.DoLog(QStringLiteral("Tray pop-up filter: %1").arg(on ? 1 : 0), 0);
}

void TPopupCommands::PopupHideTimerTimer()
{
    PopupHideTimer.stop();
    ClosePopupMenu();
}

void TPopupCommands::CursorPopupBeforePopup()
{
    // The keys are the pop-up's before its window shows, so that a key
    // pressed as soon as the user sees it is held back for it.
    TMainExpansion &x = W.Expansion();
    // A title bar only on a pop-up shown for a hotkey, with the title option on.
    if (auto *engine = dynamic_cast<TQtPopupMenu *>(fCursorPopup.get()))
        engine->ShowTitleBar = x.Road().HotkeyPopup && ShowPopupTitle() ? 2 : 0;
    if (x.Road().HotkeyPopup) {
        UnregisterHotkeyCode(uintptr_t(W.Handle()), kEscapeHotkey);
        x.UnregisterPopupKeys();
        return;
    }
    // Escape closes a pop-up shown for typed text and does not reach the
    // application typed in.
    if (W.Hooks().SystemHotkeys() && !RegisterHotkeyCode(uintptr_t(W.Handle()), kEscapeHotkey))
        W.DoLog(QStringLiteral("Hotkey not registered: ") + HotkeyCodeToText(kEscapeHotkey), 3);
    x.RegisterPopupKeys(*fCursorPopup);
}

void TPopupCommands::CursorPopupPopup()
{
    TMainExpansion &x = W.Expansion();
    x.Road().LastPopup = 1;
    TExMenuItem *open = fCursorPopup->CurrentMenu();
    TExMenuItem &root = fCursorPopup->Items();
    for (int i = 0; open && i < root.AllCount(); ++i) {
        TExCustomMenuItem *e = root.AllItem(i);
        if (!e->Visible)
            continue;
        if (!e->IsSplitter() && !static_cast<TExMenuItem *>(e)->IsFolder())
            open->Select(e, false, false, false);
        break;
    }
    // No timeout (0 or less) keeps the pop-up until the user closes it.
    const int seconds = W.Settings().Int(QStringLiteral("Expert"), QStringLiteral("PopupHideTime"));
    if (seconds > 0) {
        PopupHideTimer.setInterval(seconds * 1000);
        PopupHideTimer.start();
    }
}

void TPopupCommands::CursorPopupHide(int Reason)
{
    W.Tray().LastPopupQSTag.clear();
    LastContextItem = nullptr;
    LastToolPopup = nullptr;
    PopupHideTimer.stop();
    UnregisterHotkeyCode(uintptr_t(W.Handle()), kEscapeHotkey);
    W.Expansion().UnregisterPopupKeys();
    W.Expansion().ResetPopupCharCounters();
    // A size the user gave the pop-up by resizing it stays for the next ones.
    if (fCursorPopup && fCursorPopup->WasResized) {
        const QString popup = QStringLiteral("Popup"), general = QStringLiteral("General");
        const int width = fCursorPopup->MaxPopupWidth(), items = fCursorPopup->MaxItems;
        if (width != W.Settings().Int(popup, QStringLiteral("MaxPopupWidth")))
            W.Settings().SetValue(popup, QStringLiteral("MaxPopupWidth"), width);
        if (items != W.Settings().Int(general, QStringLiteral("PopupMaxItems")))
            W.Settings().SetValue(general, QStringLiteral("PopupMaxItems"), items);
    }
    if (Reason != hrClick && Reason != hrProgram)
        W.Expansion().ResetCursorPopupInfo();
}

TCustomQozData *TPopupCommands::DataOfLink(const QString &Anchor) const
{
    if (Anchor.isEmpty() || !W.PhraseFiles())
        return nullptr;
    TMainFile &main = W.PhraseFiles()->MainFile();
    // The lookup falls back to the file for an item it does not know: only
    // the item the path names counts.
    TCustomQozData *d = main.FindDataByPath(Anchor, false);
    return d && d != &main && d->GetUniqueDataPath() == Anchor ? d : nullptr;
}

void TPopupCommands::CursorPopupLinkClick(const QString &Anchor)
{
    if (W.CommandLine().NoEdit)
        return;
    TCustomQozData *folder = DataOfLink(Anchor);
    W.DoLog(QStringLiteral("Hint link: ") +
              (folder ? folder->Description() : QStringLiteral("unknown")),
          3);
    if (!folder)
        return;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    W.ShowProgramWindow();
    // After the window's first layout, which shows the start file; the path
    // is looked up again then.
    QTimer::singleShot(0, this, [this, Anchor] {
        if (TCustomQozData *f = DataOfLink(Anchor); f && W.PhraseViews())
            W.PhraseViews()->SelectDataNode(f, true, true, false);
    });
}

void TPopupCommands::CursorPopupHintCloseClick()
{
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    if (!W.CommandLine().NoSettings)
        W.OpenSettings(-1, 41);
}

QString TPopupCommands::CursorPopupQuickSearch(TExCustomMenuItem *Item)
{
    TCustomQozData *d = Item ? Item->Data : nullptr;
    if (auto *p = dynamic_cast<TQozPhrase *>(d))
        return p->GetPlainText(false);
    if (auto *v = dynamic_cast<TQozVariable *>(d))
        return QString::number(v->Value());
    return {};
}

bool TPopupCommands::CursorPopupTypingMode() const
{
    return fCursorPopup && fCursorPopup->IsVisible() && fCursorPopup->PopupShowMode == 1 &&
           !W.Expansion().Road().HotkeyPopup;
}

void TPopupCommands::CursorPopupSearchResult(bool Found)
{
    // A pop-up that has the focus reads its keys itself.
    if (!CursorPopupTypingMode())
        return;
    TMainExpansion &x = W.Expansion();
    if (!Found) {
        W.DoLog(QStringLiteral("Pop-up search: no match"), 3);
        fCursorPopup->HideMenu(hrUserClose);
        return;
    }
    TExMenuItem &root = fCursorPopup->Items();
    TExMenuItem *open = fCursorPopup->CurrentMenu();
    TExMenuItem *level = open ? open : &root;
    int visible = 0;
    TExCustomMenuItem *only = nullptr;
    for (int i = 0; i < level->AllCount(); ++i)
        if (TExCustomMenuItem *e = level->AllItem(i); e->Visible && !e->IsSplitter()) {
            ++visible;
            only = e;
        }
    const bool onePhrase = visible == 1 && only->Data && !only->Data->IsFolder() &&
                           !static_cast<TExMenuItem *>(only)->IsFolder() &&
                           only->ExtraButtons.empty();
    if (onePhrase) {
        // One phrase left: the arrows move the caret in the application again.
        for (uint8_t k : {kUpKey, kDownKey, kRightKey, kLeftKey})
            x.ReleasePopupKey(k);
        W.DoLog(QStringLiteral("Pop-up search: one phrase, arrow keys released"), 3);
        return;
    }
    x.RegisterPopupKey(kUpKey);
    x.RegisterPopupKey(kDownKey);
    bool folders = false;
    for (int i = 0; i < root.AllCount() && !folders; ++i)
        if (TExCustomMenuItem *e = root.AllItem(i); !e->IsSplitter())
            folders = static_cast<TExMenuItem *>(e)->IsFolder();
    if (folders)
        x.RegisterPopupKey(kRightKey);
    if (open && open != &root)
        x.RegisterPopupKey(kLeftKey);
}

void TPopupCommands::CursorPopupSubMenuPopup(TExMenuItem *Level)
{
    // A sub-menu shown for typed text goes back with Left.
    if (CursorPopupTypingMode() && Level && Level != &fCursorPopup->Items() &&
        fCursorPopup->CurrentMenu() != &fCursorPopup->Items())
        W.Expansion().RegisterPopupKey(kLeftKey);
}

void TPopupCommands::CursorPopupKeyDown(uint16_t &Key, TShiftState Shift)
{
    if (Key != VK_RETURN || Shift != ssAlt || !fCursorPopup || !W.Expansion().Road().HotkeyPopup)
        return;
    TExMenuItem *level = fCursorPopup->CurrentMenu();
    TExCustomMenuItem *entry = level ? level->SelectedItem() : nullptr;
    if (!entry || !entry->Data)
        return;
    Key = 0;
    LastPopupPhrase = entry->Data;
    W.DoLog(QStringLiteral("Caret pop-up: edit ") + entry->Data->Description(), 3);
    // Closing the pop-up frees its entries, the level running this key among
    // them: the edit follows the key. A node freed meanwhile clears
    // LastPopupPhrase.
    QTimer::singleShot(0, this, [this] { EditDataMenuClick(); });
}

void TPopupCommands::PopupItemClick(TExPopupMenu *Sender, TCustomQozData *Data, TExCustomMenuItem *Item)
{
    Q_UNUSED(Item);
    TMainExpansion &x = W.Expansion();
    TTypedRoad &road = x.Road();
    const uint64_t target = road.WndBeforePopup;
    const QString wnd = QStringLiteral("%1").arg(target, 8, 16, QLatin1Char('0')).toUpper();
    if (Sender && Sender->ToolbarMode && target) {
        road.HotkeyPopup = road.AutotextExec = false;
        W.DoLog(QStringLiteral("ToolbarPopup: ") + wnd, 3);
    } else if (road.LastPopup == 2 && target) {
        road.HotkeyPopup = road.AutotextExec = false;
        W.DoLog(QStringLiteral("TrayPopup: ") + wnd, 3);
    } else if (road.LastPopup == 1 && road.HotkeyPopup && target) {
        W.DoLog(QStringLiteral("CursorPopup: ") + wnd, 3);
    }
    TQozData *node = Data ? Data->AsData() : nullptr;
    if (!node)
        return;
    // Ctrl copies the phrase with its formatting, Ctrl+Shift without; Shift
    // alone sends a phrase of literal text as plain text. Modifiers that
    // are part of the execute key or of the numbered keys do not count.
    if (!node->IsFolder()) {
        uint8_t held = 0;
        GetKeyStateFlags(held);
        const QString general = QStringLiteral("General");
        const int execKey = W.Settings().Int(general, QStringLiteral("ExecKey"));
        if (execKey & 0x4000)
            held &= ~kKeyFlagCtrl;
        if (execKey & 0x2000)
            held &= ~kKeyFlagShift;
        static constexpr uint8_t kNumberedModifier[] = {0, kKeyFlagShift, kKeyFlagAlt, kKeyFlagCtrl,
                                                        kKeyFlagWin};
        const int numbered = W.Settings().Int(general, QStringLiteral("PopupModifier"));
        if (W.Settings().Int(general, QStringLiteral("PopupShortcutType")) != 0 && numbered > 0 &&
            numbered < 5)
            held &= ~kNumberedModifier[numbered];
        if (held & kKeyFlagCtrl) {
            CopyDataToClipboard(node, !(held & kKeyFlagShift));
            x.ResetCursorPopupInfo();
            return;
        }
        if (auto *phrase = dynamic_cast<TQozPhrase *>(node);
            (held & kKeyFlagShift) && phrase && phrase->LiteralTextBody()) {
            W.DoLog(QStringLiteral("Literal phrase goes out as plain text: ") + node->Description(),
                  3);
            x.PlainOutput = true;
        }
    }
    if (road.HotkeyPopup) {
        road.HotkeyPopup = false;
        x.PostExecPhrase(node);
    } else {
        x.ExecPhraseInsert(node);
    }
}

void TqozMWnd4::SetWndBeforePopup(uint64_t Wnd)
{
    fExpansion->Road().WndBeforePopup = Wnd;
    if (fClosing || !Wnd)
        return;
    Target().DelayWndEventTimer.stop();
    // A window that may not be the one in front is looked at again later.
    if (fExpansion->ReCheckWnd())
        AppCaptionTimer.start();
    else
        Target().UpdateTargetWindow();
    fExpansion->Road().Speedometer.Skip();
}

void TqozMWnd4::UpdateAppVis(const QString &ExeName, const QString &ClassText, bool Force,
                             TCustomQozData *Data, const QString &Title)
{
    if (!fPhraseFiles || fClosing)
        return;
    if (!Force) {
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (ExeName.isEmpty() || ExeName.compare(own, Qt::CaseInsensitive) == 0)
            return;
        if (ExeName == Target().AppExe && Title == Target().AppTitle)
            return;
    }
    DoLog(QStringLiteral("UpdateAppVis: %1, [%2]").arg(ExeName, Title), 0);
    Target().AppExe = ExeName;
    Target().AppTitle = Title;
    Target().AppClass = ClassText;
    Target().TargetAppAllowed = Tray().IsAppAllowedGlobally(ExeName, Title);
    // A second later the window triggers see the new window.
    Target().DelayWndEventTimer.start();
    TQozData *node = Data ? Data->AsData() : nullptr;
    if (node)
        node->UpdateAppVisibility(ExeName, Title);
    else
        fPhraseFiles->MainFile().UpdateAppVisibility(ExeName, Title);
    // The tray icon, its clicks and the hook follow the new target.
    Tray().UpdateTrayIconEvents(!TempDisabledNow());
    Tray().UpdateTrayIcon();
    Tray().UpdateHookActive();
}

void TPopupCommands::FocusPopupQuickSearch()
{
    TExMenuItem *open = fCursorPopup ? fCursorPopup->CurrentMenu() : nullptr;
    if (!open)
        return;
    W.raise();
    W.activateWindow();
    open->FocusQuickSearch();
}

void TPopupCommands::SetLevelsOfHotkey(TExShortcut Code)
{
    if (!W.PhraseFiles() || Code == 0)
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    std::vector<TQozLevel *> hit;
    for (int i = 0; i < main.LevelsCount(); ++i)
        if (TQozLevel *l = main.Level(i); l && l->Hotkey() == Code)
            hit.push_back(l);
    for (TQozLevel *l : hit)
        SetCurrentLevel(l, true);
}

void TPopupCommands::SetCurrentLevel(TQozLevel *Level, bool RebuildRibbon)
{
    if (!W.PhraseFiles() || !Level)
        return;
    auto *file = dynamic_cast<TQozFile *>(Level->ParentFile());
    if (!file || file->CurPhraseLevel() == Level->LID())
        return;
    // The edits of the shown item go first; its lock is let go while the
    // file switches and taken again afterwards.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TCustomQozData *last = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    if (last)
        last->SQLUnBlock();
    W.StatusBar().StartWaitProgress(AppTextOr(2949, "Refreshing the phrase files"), false, 0);
    struct TEnd {
        TqozMWnd4 &W;
        ~TEnd() { W.StatusBar().StopWaitProgress(); }
    } end{W};
    file->SetCurPhraseLevel(Level->LID());
    W.DoLog(QStringLiteral("Level switched: %1").arg(Level->Description()), 3);
    last = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    if (last) {
        last->SQLBlock(false);
        if (W.FrameHost())
            W.FrameHost()->LoadFrame(last, int(W.PhraseViews()->LastFocusTree));
    }
    W.TreeCommands().UpdateDirLabel();
    if (RebuildRibbon)
        W.TreeCommands().PopulateLevels();
    else
        W.TreeCommands().UpdateLevelsMenu();
}

} // namespace bvx
