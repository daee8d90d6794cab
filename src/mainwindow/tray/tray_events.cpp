// The tray icon's mouse gestures, its right-click menu and the tray pop-up
// of the main phrase file.
#include "mainwindow/tray/tray_events.h"
#include "mainwindow/popups/popup_sort.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/tray_state.h"

#include "expansion/keybd.h"
#include "foundation/hotkey_codes.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/x11/virtual_keys.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/graphics_colours.h"
#include "ui/language.h"
#include "settings/settings.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace bvx
{

TTrayPress TrayPressAction(const TTrayPressInput &In)
{
    if (!In.AppLoaded || In.TmpDisabled)
        return TTrayPress::BringForward;
    if (In.Pasting)
        return TTrayPress::CancelPaste;
    const bool shift = In.Modifiers & 0x02, alt = In.Modifiers & 0x04, ctrl = In.Modifiers & 0x08;
    if (ctrl && shift && In.HasLastExec)
        return TTrayPress::RepeatLast;
    if (ctrl && alt)
        return TTrayPress::OpenHelpSettings;
    if (ctrl && !shift)
        return TTrayPress::ToggleDetection;
    if (shift && !ctrl && !In.AllFilesReadOnly)
        return TTrayPress::EditPhrases;
    if (alt && !shift && !ctrl)
        return TTrayPress::OpenSettings;
    return TTrayPress::WaitForClick;
}

TTrayClick TrayClickAction(const TTrayClickInput &In)
{
    if (!In.AppLoaded || In.TmpDisabled)
        return TTrayClick::Nothing;
    if (!In.WindowVisible && !In.DialogVisible && !In.Loading && !In.Saving)
        return TTrayClick::ShowPopup;
    return TTrayClick::BringForward;
}

void BringActiveFormForward(QWidget *Fallback)
{
    QWidget *w = QApplication::activeWindow();
    if (!w)
        w = Fallback;
    if (w && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void TMainTray::TrayIconMouseDown(TMouseButton Button)
{
    TrayIconMouseTimer.stop();
    if (Button != TMouseButton::Left)
        return;
    TrayIconMouseTimer.setInterval(100);
    const TTrayState state = CurrentTrayState();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    TQozData *balloonPhrase = BalloonPhrase ? BalloonPhrase() : nullptr;
    TTrayPressInput in;
    in.AppLoaded = state.AppLoaded;
    in.TmpDisabled = state.TmpDisabled;
    in.Pasting = state.Pasting;
    in.Modifiers = ModifierState ? ModifierState() : 0;
    in.HasLastExec = balloonPhrase != nullptr;
    in.AllFilesReadOnly = !main || main->AllFilesReadOnly();
    const TTrayPress action = TrayPressAction(in);
    if (action != TTrayPress::WaitForClick)
        Log(QStringLiteral("Tray press: %1").arg(int(action)), 3);
    switch (action) {
    case TTrayPress::BringForward:
        BringActiveFormForward(DialogParent ? DialogParent() : nullptr);
        return;
    case TTrayPress::CancelPaste:
        if (CancelPaste)
            CancelPaste();
        return;
    case TTrayPress::RepeatLast:
        if (RunPhraseAgain)
            RunPhraseAgain(balloonPhrase);
        return;
    default:
        break;
    }
    if (action != TTrayPress::WaitForClick) {
        QCoreApplication::processEvents();
        switch (action) {
        case TTrayPress::OpenHelpSettings:
            if (OpenSettings)
                OpenSettings(12);
            return;
        case TTrayPress::ToggleDetection:
            if (ToggleDetection)
                ToggleDetection();
            return;
        case TTrayPress::EditPhrases:
            if (EditPhrases)
                EditPhrases();
            return;
        case TTrayPress::OpenSettings:
            if (OpenSettings)
                OpenSettings(-1);
            return;
        default:
            break;
        }
    }
    TrayIconMouseTimer.start();
}

void TMainTray::TrayIconMouseTimerTimer()
{
    TrayIconMouseTimer.stop();
    const auto is = [](const std::function<bool()> &F) { return F && F(); };
    if (is(AppLoaded) && !is(TmpDisabled) && is(Pasting) && CancelPaste)
        CancelPaste();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    QWidget *window = DialogParent ? DialogParent() : nullptr;
    TTrayClickInput in;
    in.AppLoaded = is(AppLoaded);
    in.TmpDisabled = is(TmpDisabled);
    in.WindowVisible = is(WindowVisible);
    in.Loading = main && main->IsLoading();
    switch (TrayClickAction(in)) {
    case TTrayClick::ShowPopup: {
        if (!main)
            return;
        std::vector<TCustomQozData *> first;
        main->GetPopupFirstLevel(first);
        const QPoint at = QCursor::pos();
        const QScreen *screen = window ? window->screen() : nullptr;
        const int dpi = screen ? int(screen->logicalDotsPerInch()) : 96;
        ShowTrayPopup(at.x() + 5 * dpi / 96, at.y(), QList<TCustomQozData *>(first.begin(), first.end()));
        return;
    }
    case TTrayClick::BringForward:
        BringActiveFormForward(window);
        return;
    case TTrayClick::Nothing:
        return;
    }
}

void TMainTray::TrayIconDblClick()
{
    // The single click waiting for its timer is dropped.
    TrayIconMouseTimer.stop();
    if (AppLoaded && AppLoaded() && OpenMain)
        OpenMain();
}

void TMainTray::TrayIconBalloonClick()
{
    TCustomTrayIconEx *icon = TrayIcon();
    const QString name = icon ? icon->LastClickedName() : QString();
    if (!name.isEmpty())
        HideNotification(name);
    if (BalloonKind() >= 31 && BalloonKind() <= 35) {
        if (UpdateBalloonClick)
            UpdateBalloonClick(BalloonKind());
        return;
    }
    if (BalloonClick)
        BalloonClick(icon ? icon->BalloonHint() : QString());
}

void TMainTray::ShowTrayPopup()
{
    // The hotkey is none while the menu it opened is open.
    TMainFile *main = MainFile ? MainFile() : nullptr;
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    if (!main || (popup && popup->IsVisible()))
        return;
    std::vector<TCustomQozData *> first;
    main->GetPopupFirstLevel(first);
    const QPoint at = QCursor::pos();
    ShowTrayPopup(at.x(), at.y(), QList<TCustomQozData *>(first.begin(), first.end()));
}

void TMainTray::ShowTrayPopup(int X, int Y, const QList<TCustomQozData *> &Items)
{
    Log(QStringLiteral("ShowTrayPopup"), 3);
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    TMainFile *mainFile = MainFile ? MainFile() : nullptr;
    if (!mainFile || !popup)
        return;
    TMainFile &main = *mainFile;
    if (main.AllFilesBlocked()) {
        // Nothing to offer: the blocked files are tried again instead.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = main.CheckFilesRefresh(false);
        QGuiApplication::restoreOverrideCursor();
        Log(QStringLiteral("Blocked files refreshed: %1")
                .arg(ok ? QStringLiteral("yes") : QStringLiteral("no")),
            3);
        return;
    }
    QWidget *window = DialogParent ? DialogParent() : nullptr;
    const QScreen *screen = window ? window->screen() : nullptr;
    const int dpi = screen ? int(screen->logicalDotsPerInch()) : 96;
    const int maxWidth = Settings->Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"));
    popup->HideMenu(hrProgram);
    ShowTrayPopupItems(!main.AllFilesReadOnly(), main.AnyFileBlocked());
    popup->SetMaxPopupWidth(maxWidth);
    // The tray pop-up has its own row limit: by default three quarters of
    // the screen's height in menu rows.
    popup->MaxItems =
        std::max(0, Settings->Int(QStringLiteral("General"), QStringLiteral("TrayPopupMaxItems")));
    popup->MinPopupWidth = maxWidth >= 250 * dpi / 96 ? 250 * dpi / 96 : 0;
    const bool filter = FilterTrayPopup && FilterTrayPopup();
    const QString appExe = AppExe ? AppExe() : QString(),
                  appTitle = AppTitle ? AppTitle() : QString();
    // What the program in front may use, as it is now (items made or
    // changed since it came to the front included).
    if (filter)
        for (TCustomQozData *d : Items)
            if (TQozData *node = d->AsData())
                node->UpdateAppVisibility(appExe, appTitle);
    TExMenuItem &root = popup->Items();
    popup->BeginUpdate();
    // The fixed entries stay below the phrases.
    root.Clear();
    root.Data = nullptr;
    for (int i = Items.size() - 1; i >= 0; --i) {
        TCustomQozData *d = Items[i];
        TQozData *node = d->AsData();
        // While filtering, items the target program may not see stay out.
        if (filter && node && !node->AppVisibility())
            continue;
        std::unique_ptr<TExCustomMenuItem> entry = d->GenMenuItem(false);
        if (!entry)
            continue;
        d->UpdatePopupItem(entry.get(), false);
        // The sub-menus end with a new-phrase entry while a file can take one.
        if (d->IsFolder())
            d->AsFolder()->NewFolderMenu(static_cast<TExMenuItem *>(entry.get()),
                                         filter ? appExe : QString(), filter ? appTitle : QString(),
                                         !main.AllFilesReadOnly(), false);
        root.Insert(0, std::move(entry));
    }
    SortPopupItems(popup, *Settings);
    popup->EndUpdate(false);
    // The entries as the user meets them, sub-menus with their first level.
    {
        const auto text = [](TExCustomMenuItem *E) {
            return E->IsSplitter() ? QStringLiteral("-") : static_cast<TExMenuItem *>(E)->MenuText();
        };
        QStringList shown;
        for (int i = 0; i < root.ChildCount(); ++i) {
            TExCustomMenuItem *e = root.ChildMenu(i);
            QString t = text(e);
            if (!e->IsSplitter() && static_cast<TExMenuItem *>(e)->ChildCount() > 0) {
                auto *sub = static_cast<TExMenuItem *>(e);
                QStringList inner;
                for (int j = 0; j < sub->ChildCount(); ++j)
                    inner << text(sub->ChildMenu(j));
                t += QStringLiteral(" (") + inner.join(QStringLiteral(", ")) + u')';
            }
            shown << t;
        }
        QStringList fixed;
        for (int i = 0; i < root.StaticCount(); ++i)
            if (!root.StaticItem(i)->IsSplitter())
                fixed << text(root.StaticItem(i));
        Log(QStringLiteral("Tray pop-up: ") + shown.join(QStringLiteral(", ")) +
                (fixed.isEmpty() ? QString()
                                 : QStringLiteral(" | ") + fixed.join(QStringLiteral(", "))),
            3);
    }
    if (root.AllCount() == 0)
        return;
    // The tray area's place is not known on X11: the menu opens at the mouse.
    popup->Popup(X, Y, 0, 0);
}

void TMainTray::TrayPopupBeforePopup()
{
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    if (!popup)
        return;
    // The hint under the entries names the key that runs one, and in hidden
    // mode the program it goes to.
    QString text = popup->ExecuteKey == VK_RETURN ? AppTextOr(716, "to insert")
                                                  : AppTextOr(688, "or Enter to insert");
    const QString appExe = AppExe ? AppExe() : QString();
    if (HiddenMode && HiddenMode() && !appExe.isEmpty())
        text += QStringLiteral(" in ") + appExe;
    popup->SetExecuteKeyText(text);
    QWidget *window = DialogParent ? DialogParent() : nullptr;
    if (TryReloadMenu && window) {
        TryReloadMenu->OwnTextColor = true;
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            TryReloadMenu->SetTextColor(c,
                                        FromQColor(window->palette().color(QPalette::Highlight)));
    }
}

void TMainTray::TrayPopupPopup()
{
    if (TrayPopupOpened)
        TrayPopupOpened();
    // While the menu is open its hotkey is no hotkey: the menu gets the keys.
    if (GrabTrayHotkey)
        GrabTrayHotkey(false);
}

void TMainTray::TrayPopupHide()
{
    LastPopupQSTag.clear();
    PopupQSTagDataList.clear();
    if (TrayPopupClosed)
        TrayPopupClosed();
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    // A width the user gave the menu by resizing it is kept.
    if (popup && popup->MaxPopupWidth() > 0 &&
        popup->MaxPopupWidth() !=
            Settings->Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")))
        Settings->SetValue(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"),
                           popup->MaxPopupWidth());
    // So is a height it was given: its row limit.
    if (popup && popup->MaxItems !=
                     Settings->Int(QStringLiteral("General"), QStringLiteral("TrayPopupMaxItems")))
        Settings->SetValue(QStringLiteral("General"), QStringLiteral("TrayPopupMaxItems"),
                           popup->MaxItems);
    if (GrabTrayHotkey)
        GrabTrayHotkey(!(WindowVisible && WindowVisible()));
}

void TMainTray::TrayPopupKeyDown(uint16_t &Key, uint8_t Shift)
{
    // Shift+Enter opens the selected entry's item for editing.
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    if (Key != VK_RETURN || Shift != ssShift || !popup)
        return;
    TExMenuItem *level = popup->CurrentMenu();
    TExCustomMenuItem *entry = level ? level->SelectedItem() : nullptr;
    if (!entry || !entry->Data)
        return;
    Key = 0;
    Log(QStringLiteral("Tray pop-up: edit ") + entry->Data->Description(), 3);
    if (EditPopupItem)
        EditPopupItem(entry->Data);
}

bool TMainTray::TrayPopupQuickSearchCompareTag(TExCustomMenuItem *Item, const QString &AText)
{
    if (AText != LastPopupQSTag) {
        LastPopupQSTag = AText;
        PopupQSTagDataList.clear();
        if (TMainFile *main = MainFile ? MainFile() : nullptr) {
            std::vector<TQozPhrase *> found;
            main->FindDataWithTagPart(AText, found);
            for (TQozPhrase *p : found)
                PopupQSTagDataList << p;
        }
    }
    return Item && Item->Data && PopupQSTagDataList.contains(Item->Data);
}

bool TMainTray::TrayPopupQuickSearchFilter(TExMenuItem *Level, TExCustomMenuItem *Item)
{
    // A link beside an entry of its own target is left out.
    if (!Level || !Item || !Item->Data || !Item->Data->IsLink())
        return true;
    TCustomQozData *target = Item->Data->LinkData();
    if (!target)
        return true;
    for (int i = 0; i < Level->ChildCount(); ++i) {
        TExCustomMenuItem *other = Level->ChildMenu(i);
        if (other != Item && other->Visible &&
            (other->Data == target || (other->RealMenu && other->RealMenu->Data == target)))
            return false;
    }
    return true;
}

void TMainTray::TrayPopupSubMenuPopup(TExMenuItem *Item)
{
    TCustomQozFolder *folder = Item && Item->Data ? Item->Data->AsFolder() : nullptr;
    TMainFile *mainFile = MainFile ? MainFile() : nullptr;
    if (!folder || !mainFile)
        return;
    const TCustomQozFile *file = folder->ParentFile();
    const bool special = file && file->DataType() == dtExtendedFile;
    const int exType = special ? file->ExType() : -1;
    if ((special && folder->IsFileNode()) || !folder->ShowInsertMenu())
        return;
    // The insert entry: the pop-up's own for the main file and its main
    // phrase file, else the sub-menu's last fixed entry (the one before the
    // reload entry).
    TExCustomMenuItem *insert = nullptr;
    TMainFile &main = *mainFile;
    if (folder == &main || folder == main.MainPhraseFile()) {
        insert = NewPhraseMenu;
    } else if (int n = Item->StaticCount(); n > 0) {
        insert = Item->StaticItem(n - 1);
        if (insert == TryReloadMenu)
            insert = n > 1 ? Item->StaticItem(n - 2) : nullptr;
    }
    if (!insert || insert->IsSplitter())
        return;
    static_cast<TExMenuItem *>(insert)->SetMenuText(
        special && exType == 0 ? AppTextOr(2476, "Output from this item with delimiter")
                               : AppTextOr(712, "Add a new phrase here"));
}

void TMainTray::TrayPopupDragEnd(TExCustomMenuItem *Item, int &DragType, int X, int Y)
{
    DragType = 0;
    TCustomQozFolder *folder = Item && Item->Data ? Item->Data->AsFolder() : nullptr;
    if (!folder)
        return;
    if (FolderToToolbar)
        FolderToToolbar(folder, X, Y);
}

void TMainTray::ShowTrayPopupItems(bool NewPhraseItem, bool ExtraItem)
{
    TExPopupMenu *popup = TrayPopup ? TrayPopup() : nullptr;
    if (!popup)
        return;
    TExMenuItem &root = popup->Items();
    const auto entry = [](const QString &Caption) {
        auto e = std::make_unique<TExMenuItem>();
        e->MenuTextColumn = MenuColumns().description;
        e->SetCaption(e->MenuTextColumn, Caption);
        e->MenuColor = clMenuColor;
        return e;
    };
    if (!NewPhraseItem) {
        root.StaticClear();
        NewPhraseMenu = TryReloadMenu = nullptr;
    } else if (!NewPhraseMenu) {
        // Before a reload entry already there.
        std::unique_ptr<TExMenuItem> reload;
        if (TryReloadMenu) {
            root.StaticClear();
            TryReloadMenu = nullptr;
            reload = entry(AppTextOr(2712, "Reload the blocked phrase files"));
        }
        auto e = entry(AppTextOr(713, "New phrase from the clipboard"));
        e->ImageIndex = 18;
        e->OnClick = [this](TExCustomMenuItem *) {
            if (NewPhraseFromClipboard)
                NewPhraseFromClipboard();
        };
        NewPhraseMenu = static_cast<TExMenuItem *>(root.StaticAdd(std::move(e)));
        const int hotkey =
            Settings->Int(QStringLiteral("General"), QStringLiteral("NewPhraseShortcut"));
        if (hotkey > 0 && MenuColumns().hotkey >= 0 &&
            MenuColumns().hotkey < TExMenuItem::ColumnCount)
            NewPhraseMenu->SetCaption(MenuColumns().hotkey, HotkeyCodeToText(uint16_t(hotkey)));
        if (reload)
            ExtraItem = true;
    }
    if (ExtraItem && !TryReloadMenu) {
        auto e = entry(AppTextOr(2712, "Reload the blocked phrase files"));
        e->OnClick = [this](TExCustomMenuItem *) {
            QTimer::singleShot(0, fPostTarget.get(), [this] { TryReloadMenuClick(); });
        };
        TryReloadMenu = static_cast<TExMenuItem *>(root.StaticAdd(std::move(e)));
    } else if (!ExtraItem && TryReloadMenu) {
        // The reload entry is the last one.
        const bool keepNew = NewPhraseMenu != nullptr;
        root.StaticClear();
        NewPhraseMenu = TryReloadMenu = nullptr;
        if (keepNew)
            ShowTrayPopupItems(true, false);
    }
}

void TMainTray::TryReloadMenuClick()
{
    TMainFile *mainFile = MainFile ? MainFile() : nullptr;
    if (!mainFile)
        return;
    Log(QStringLiteral("Reloading write-blocked files"), 3);
    if (EnableProgram)
        EnableProgram(false);
    try {
        TMainFile &main = *mainFile;
        // The databases that need it, then the other write-blocked files
        // (local and network phrase files), each read again.
        main.CheckFilesRefresh(false);
        QList<TQozFile *> blocked;
        for (TCustomQozFile *f : main.Files())
            if (auto *q = dynamic_cast<TQozFile *>(f); q && q->DataType() != dtExtendedFile &&
                                                       q->QozFileType() != ftSQL &&
                                                       q->GetBlockWrite())
                blocked << q;
        for (TQozFile *f : blocked)
            f->Refresh(true);
    } catch (const std::exception &e) {
        Log(QStringLiteral("Reload: ") + QString::fromUtf8(e.what()), 8);
    }
    if (EnableProgram)
        EnableProgram(true);
    if (TMainFile *main = MainFile ? MainFile() : nullptr)
        ShowTrayPopupItems(!main->AllFilesReadOnly(), main->AnyFileBlocked());
}

void TMainTray::TrayRightPopupPopup()
{
    Log(QStringLiteral("Tray menu shown"), 3);
    if (TrayMenuOpens)
        TrayMenuOpens();
    UpdateTrayMenu();
    // The entries as the user meets them.
    QStringList shown;
    for (QAction *a : fTrayRightPopup->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text().remove(u'&');
    Log(QStringLiteral("Tray menu: ") + shown.join(QStringLiteral(", ")), 3);
}

} // namespace bvx
