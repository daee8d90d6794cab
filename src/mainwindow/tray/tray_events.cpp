// The tray icon's mouse gestures, its right-click menu and the tray pop-up
// of the main phrase file.
#include "mainwindow/tray/tray_events.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_sort.h"
#include "mainwindow/tray/main_tray.h"

#include "expansion/keybd.h"
#include "expansion/output_ports.h"
#include "foundation/hotkey_codes.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/program_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/x11/virtual_keys.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/graphics_colours.h"
#include "ui/language.h"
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

namespace
{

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

} // namespace

bool TqozMWnd4::TempDisabledNow() const
{
    return fProgramState && fProgramState->isTmpDisabled();
}

void TqozMWnd4::TrayIconMouseDown(TMouseButton Button)
{
    TrayIconMouseTimer.stop();
    if (Button != TMouseButton::Left)
        return;
    TrayIconMouseTimer.setInterval(100);
    TTypedRoad &road = fExpansion->Road();
    TTrayPressInput in;
    in.AppLoaded = fAppLoaded;
    in.TmpDisabled = TempDisabledNow();
    in.Pasting = IsPasting();
    in.Modifiers = road.ModifierState;
    in.HasLastExec = road.BalloonPhrase != nullptr;
    in.AllFilesReadOnly = !fPhraseFiles || fPhraseFiles->MainFile().AllFilesReadOnly();
    const TTrayPress action = TrayPressAction(in);
    if (action != TTrayPress::WaitForClick)
        DoLog(QStringLiteral("Tray press: %1").arg(int(action)), 3);
    switch (action) {
    case TTrayPress::BringForward:
        BringActiveFormForward(this);
        return;
    case TTrayPress::CancelPaste:
        SetPasteCanceled(true);
        return;
    case TTrayPress::RepeatLast:
        RunPhraseAgain(road.BalloonPhrase);
        return;
    default:
        break;
    }
    if (action != TTrayPress::WaitForClick) {
        QCoreApplication::processEvents();
        switch (action) {
        case TTrayPress::OpenHelpSettings:
            ForgetBalloonPhrase();
            OpenSettings(12, -1);
            return;
        case TTrayPress::ToggleDetection:
            SetTempDisabled(!fIsDisabled);
            return;
        case TTrayPress::EditPhrases:
            Forward(QStringLiteral("EditPhrasesCallback"));
            ShowProgramWindow();
            return;
        case TTrayPress::OpenSettings:
            ForgetBalloonPhrase();
            OpenSettings(-1, -1);
            return;
        default:
            break;
        }
    }
    TrayIconMouseTimer.start();
}

void TqozMWnd4::TrayIconMouseTimerTimer()
{
    TrayIconMouseTimer.stop();
    if (fAppLoaded && !TempDisabledNow() && IsPasting())
        SetPasteCanceled(true);
    TTrayClickInput in;
    in.AppLoaded = fAppLoaded;
    in.TmpDisabled = TempDisabledNow();
    in.WindowVisible = isVisible();
    in.Loading = fPhraseFiles && fPhraseFiles->MainFile().IsLoading();
    switch (TrayClickAction(in)) {
    case TTrayClick::ShowPopup: {
        if (!fPhraseFiles)
            return;
        std::vector<TCustomQozData *> first;
        fPhraseFiles->MainFile().GetPopupFirstLevel(first);
        const QPoint at = QCursor::pos();
        const int dpi = screen() ? int(screen()->logicalDotsPerInch()) : 96;
        ShowTrayPopup(at.x() + 5 * dpi / 96, at.y(), QList<TCustomQozData *>(first.begin(), first.end()));
        return;
    }
    case TTrayClick::BringForward:
        BringActiveFormForward(this);
        return;
    case TTrayClick::Nothing:
        return;
    }
}

void TqozMWnd4::TrayIconDblClick()
{
    // The single click waiting for its timer is dropped.
    TrayIconMouseTimer.stop();
    if (fAppLoaded)
        OpenMain();
}

bool TqozMWnd4::OpenMain()
{
    if (!isVisible())
        EditPhrases();
    QCoreApplication::processEvents();
    BringActiveFormForward(this);
    return isVisible();
}

void TqozMWnd4::TrayIconBalloonClick()
{
    const QString name = fTray ? fTray->LastClickedName() : QString();
    if (!name.isEmpty())
        Tray().HideNotification(name);
    if (Tray().BalloonKind() >= 31 && Tray().BalloonKind() <= 35) {
        UpdateBalloonClick(Tray().BalloonKind());
        return;
    }
    fExpansion->ProcBalloonClick(fTray ? fTray->BalloonHint() : QString());
}

void TqozMWnd4::ShowTrayPopup()
{
    // The hotkey is none while the menu it opened is open.
    if (!fPhraseFiles || (fTrayPopup && fTrayPopup->IsVisible()))
        return;
    std::vector<TCustomQozData *> first;
    fPhraseFiles->MainFile().GetPopupFirstLevel(first);
    const QPoint at = QCursor::pos();
    ShowTrayPopup(at.x(), at.y(), QList<TCustomQozData *>(first.begin(), first.end()));
}

void TqozMWnd4::ShowTrayPopup(int X, int Y, const QList<TCustomQozData *> &Items)
{
    DoLog(QStringLiteral("ShowTrayPopup"), 3);
    if (!fPhraseFiles || !fTrayPopup)
        return;
    TMainFile &main = fPhraseFiles->MainFile();
    if (main.AllFilesBlocked()) {
        // Nothing to offer: the blocked files are tried again instead.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = main.CheckFilesRefresh(false);
        QGuiApplication::restoreOverrideCursor();
        DoLog(QStringLiteral("Blocked files refreshed: %1")
                  .arg(ok ? QStringLiteral("yes") : QStringLiteral("no")),
              3);
        return;
    }
    const int dpi = screen() ? int(screen()->logicalDotsPerInch()) : 96;
    const int maxWidth = fSettings.Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"));
    fTrayPopup->HideMenu(hrProgram);
    ShowTrayPopupItems(!main.AllFilesReadOnly(), main.AnyFileBlocked());
    fTrayPopup->SetMaxPopupWidth(maxWidth);
    // The tray pop-up has its own row limit: by default three quarters of
    // the screen's height in menu rows.
    fTrayPopup->MaxItems =
        std::max(0, fSettings.Int(QStringLiteral("General"), QStringLiteral("TrayPopupMaxItems")));
    fTrayPopup->MinPopupWidth = maxWidth >= 250 * dpi / 96 ? 250 * dpi / 96 : 0;
    const bool filter = FilterTrayPopup();
    // What the program in front may use, as it is now (items made or
    // changed since it came to the front included).
    if (filter)
        for (TCustomQozData *d : Items)
            if (TQozData *node = d->AsData())
                node->UpdateAppVisibility(fAppExe, fAppTitle);
    TExMenuItem &root = fTrayPopup->Items();
    fTrayPopup->BeginUpdate();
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
                                         filter ? fAppExe : QString(), filter ? fAppTitle : QString(),
                                         !main.AllFilesReadOnly(), false);
        root.Insert(0, std::move(entry));
    }
    SortPopupItems(fTrayPopup.get(), fSettings);
    fTrayPopup->EndUpdate(false);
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
        DoLog(QStringLiteral("Tray pop-up: ") + shown.join(QStringLiteral(", ")) +
                  (fixed.isEmpty() ? QString()
                                   : QStringLiteral(" | ") + fixed.join(QStringLiteral(", "))),
              3);
    }
    if (root.AllCount() == 0)
        return;
    // The tray area's place is not known on X11: the menu opens at the mouse.
    fTrayPopup->Popup(X, Y, 0, 0);
}

void TqozMWnd4::TrayPopupBeforePopup()
{
    if (!fTrayPopup)
        return;
    // The hint under the entries names the key that runs one, and in hidden
    // mode the program it goes to.
    QString text = fTrayPopup->ExecuteKey == VK_RETURN ? AppTextOr(716, "to insert")
                                                       : AppTextOr(688, "or Enter to insert");
    if (fCmd.doHidden && !fAppExe.isEmpty())
        text += QStringLiteral(" in ") + fAppExe;
    fTrayPopup->SetExecuteKeyText(text);
    if (TryReloadMenu) {
        TryReloadMenu->OwnTextColor = true;
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            TryReloadMenu->SetTextColor(c, FromQColor(palette().color(QPalette::Highlight)));
    }
}

void TqozMWnd4::TrayPopupPopup()
{
    TTypedRoad &road = fExpansion->Road();
    road.LastPopup = 2;
    road.HotkeyPopup = road.AutotextExec = false;
    fExpansion->ExecutionContext.LastPostfix.clear();
    // While the menu is open its hotkey is no hotkey: the menu gets the keys.
    GrabTrayHotkey(false);
}

void TqozMWnd4::TrayPopupHide()
{
    LastPopupQSTag.clear();
    PopupQSTagDataList.clear();
    LastContextItem = nullptr;
    LastToolPopup = nullptr;
    // A width the user gave the menu by resizing it is kept.
    if (fTrayPopup && fTrayPopup->MaxPopupWidth() > 0 &&
        fTrayPopup->MaxPopupWidth() != fSettings.Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")))
        fSettings.SetValue(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"),
                           fTrayPopup->MaxPopupWidth());
    // So is a height it was given: its row limit.
    if (fTrayPopup && fTrayPopup->MaxItems != fSettings.Int(QStringLiteral("General"),
                                                            QStringLiteral("TrayPopupMaxItems")))
        fSettings.SetValue(QStringLiteral("General"), QStringLiteral("TrayPopupMaxItems"),
                           fTrayPopup->MaxItems);
    GrabTrayHotkey(!isVisible());
}

void TqozMWnd4::TrayPopupKeyDown(uint16_t &Key, uint8_t Shift)
{
    // Shift+Enter opens the selected entry's item for editing.
    if (Key != VK_RETURN || Shift != ssShift || !fTrayPopup)
        return;
    TExMenuItem *level = fTrayPopup->CurrentMenu();
    TExCustomMenuItem *entry = level ? level->SelectedItem() : nullptr;
    if (!entry || !entry->Data)
        return;
    Key = 0;
    LastPopupPhrase = entry->Data;
    DoLog(QStringLiteral("Tray pop-up: edit ") + entry->Data->Description(), 3);
    EditDataMenuClick();
}

bool TqozMWnd4::TrayPopupQuickSearchCompareTag(TExCustomMenuItem *Item, const QString &AText)
{
    if (AText != LastPopupQSTag) {
        LastPopupQSTag = AText;
        PopupQSTagDataList.clear();
        if (fPhraseFiles) {
            std::vector<TQozPhrase *> found;
            fPhraseFiles->MainFile().FindDataWithTagPart(AText, found);
            for (TQozPhrase *p : found)
                PopupQSTagDataList << p;
        }
    }
    return Item && Item->Data && PopupQSTagDataList.contains(Item->Data);
}

bool TqozMWnd4::TrayPopupQuickSearchFilter(TExMenuItem *Level, TExCustomMenuItem *Item)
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

void TqozMWnd4::TrayPopupSubMenuPopup(TExMenuItem *Item)
{
    TCustomQozFolder *folder = Item && Item->Data ? Item->Data->AsFolder() : nullptr;
    if (!folder || !fPhraseFiles)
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
    TMainFile &main = fPhraseFiles->MainFile();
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

void TqozMWnd4::TrayPopupDragEnd(TExCustomMenuItem *Item, int &DragType, int X, int Y)
{
    DragType = 0;
    TCustomQozFolder *folder = Item && Item->Data ? Item->Data->AsFolder() : nullptr;
    if (!folder)
        return;
    if (fViews)
        fViews->HidePopupMenus();
    ShowFolderToolbar(folder, X, 0, Y);
}

void TqozMWnd4::ShowTrayPopupItems(bool NewPhraseItem, bool ExtraItem)
{
    if (!fTrayPopup)
        return;
    TExMenuItem &root = fTrayPopup->Items();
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
            if (fPhraseFiles)
                NewPhraseFromSelection(nullptr, &fPhraseFiles->MainFile());
        };
        NewPhraseMenu = static_cast<TExMenuItem *>(root.StaticAdd(std::move(e)));
        const int hotkey =
            fSettings.Int(QStringLiteral("General"), QStringLiteral("NewPhraseShortcut"));
        if (hotkey > 0 && MenuColumns().hotkey >= 0 &&
            MenuColumns().hotkey < TExMenuItem::ColumnCount)
            NewPhraseMenu->SetCaption(MenuColumns().hotkey, HotkeyCodeToText(uint16_t(hotkey)));
        if (reload)
            ExtraItem = true;
    }
    if (ExtraItem && !TryReloadMenu) {
        auto e = entry(AppTextOr(2712, "Reload the blocked phrase files"));
        e->OnClick = [this](TExCustomMenuItem *) {
            QTimer::singleShot(0, this, [this] { TryReloadMenuClick(); });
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

void TqozMWnd4::TryReloadMenuClick()
{
    if (!fPhraseFiles)
        return;
    DoLog(QStringLiteral("Reloading write-blocked files"), 3);
    EnableProgram(false);
    try {
        TMainFile &main = fPhraseFiles->MainFile();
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
        DoLog(QStringLiteral("Reload: ") + QString::fromUtf8(e.what()), 8);
    }
    EnableProgram(true);
    if (fPhraseFiles)
        ShowTrayPopupItems(!fPhraseFiles->MainFile().AllFilesReadOnly(),
                           fPhraseFiles->MainFile().AnyFileBlocked());
}

void TqozMWnd4::CreateTrayMenu()
{
    Tray().SetTrayRightPopup(std::make_unique<QMenu>());
    QMenu *menu = Tray().TrayRightPopup();
    menu->setObjectName(QStringLiteral("TrayRightPopup"));
    const auto &lang = AppLanguage();
    const auto add = [&](const char *Name, int TextId, const QString &Fallback) {
        QAction *a = NamedAction(QLatin1String(Name));
        const QString t = TextId ? lang.TranslateStr(TextId) : QString();
        a->setText(t.isEmpty() ? Fallback : t);
        menu->addAction(a);
        return a;
    };
    QAction *open = add("OpenMainWndMenu", 0, tr("&Open program window"));
    connect(open, &QAction::triggered, this, [this] { ShowProgramWindow(); });
    QAction *pending = add("UpdatePendingItem", 3512, tr("Update available"));
    connect(pending, &QAction::triggered, this, [this] { UpdatePendingItemClick(); });
    QAction *admin = add("AdminItem", 0, tr("Run as administrator"));
    admin->setVisible(false);
    QAction *rdp = add("RDPItem", 0, tr("Install Brevantix on the guest"));
    rdp->setVisible(false);
    connect(rdp, &QAction::triggered, this, [this] { RDPItemClick(); });
    menu->addSeparator();
    QAction *activate = add("ActivateMenu", 0, tr("Detect typing"));
    connect(activate, &QAction::triggered, this, [this](bool) { SetTempDisabled(!fIsDisabled); });
    QAction *enApp = add("EnAtextAppMenu", 679, tr("Detect typing in %1").arg(fAppExe));
    connect(enApp, &QAction::triggered, this, [this](bool Checked) { EnAtextAppMenuClick(!Checked); });
    QAction *inApp = add("PhraseInAppMenu", 685, QString());
    inApp->setVisible(false);
    // Connected with the item commands; shown while they can act.
    add("RepeatLastOutputAct", 4425, tr("Repeat last output"));
    add("ClearClbItem", 428, tr("Clear clipboard cache"));
    add("ClbCacheConfigItem", 2099, tr("Configure Clipboard Cache"));
    menu->addSeparator();
    QAction *settings = add("SettingsMenu", 0, tr("&Settings"));
    connect(settings, &QAction::triggered, this, [this] { OpenSettings(-1, -1); });
    QAction *exit = add("ExitMenu", 714, tr("E&xit"));
    connect(exit, &QAction::triggered, this, [this] {
        fExitChosen = true;
        CloseMainWindow();
    });
    connect(menu, &QMenu::aboutToShow, this, [this] { TrayRightPopupPopup(); });
}

void TqozMWnd4::TrayRightPopupPopup()
{
    DoLog(QStringLiteral("Tray menu shown"), 3);
    TTypedRoad &road = fExpansion->Road();
    if (road.BalloonPhrase && road.ExecCount != fIgnoredAtExec) {
        road.IgnoredPhrase = road.BalloonPhrase;
        fIgnoredAtExec = road.ExecCount;
    }
    Tray().UpdateTrayMenu();
    // The entries as the user meets them.
    QStringList shown;
    for (QAction *a : Tray().TrayRightPopup()->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text().remove(u'&');
    DoLog(QStringLiteral("Tray menu: ") + shown.join(QStringLiteral(", ")), 3);
}

} // namespace bvx
