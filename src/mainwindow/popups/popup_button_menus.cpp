// The small menus of a pop-up's buttons: a right click on an entry's extra
// (content-level) button or on a scroll button; and the floating toolbars
// that an entry's menu shows or folds.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "foundation/hotkey_codes.h"
#include "mainwindow/popups/floating_toolbars.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/language.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace bvx
{

void TqozMWnd4::CreateButtonMenus()
{
    if (fExtraButtonPopup)
        return;
    const auto add = [this](QMenu &Menu, const char *Name, const QString &Caption,
                            void (TqozMWnd4::*Click)()) {
        QAction *a = Menu.addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        KeepUnbuiltHidden(a);
        return a;
    };
    fExtraButtonPopup = std::make_unique<QMenu>();
    fExtraButtonPopup->setObjectName(QStringLiteral("ExtraButtonPopup"));
    ExecPhraseExtraItem = add(*fExtraButtonPopup, "ExecPhraseExtraItem", tr("Output phrase"),
                              &TqozMWnd4::ExecPhraseExtraItemClick);
    SetExtraBtnLevelItem = add(*fExtraButtonPopup, "SetExtraBtnLevelItem", tr("Switch"),
                               &TqozMWnd4::SetExtraBtnLevelItemClick);
    fExtraButtonPopup->addSeparator();
    ExtraBtnHkItem =
        add(*fExtraButtonPopup, "ExtraBtnHkItem",
            AppTextOr(4453, "Configure hotkey to show buttons"), &TqozMWnd4::ExtraBtnHkItemClick);
    ShowExtraBtnsItem = add(*fExtraButtonPopup, "ShowExtraBtnsItem", tr("Always show buttons"),
                            &TqozMWnd4::ShowExtraBtnsItemClick);
    ShowExtraBtnsItem->setCheckable(true);

    fUpDownPopup = std::make_unique<QMenu>();
    fUpDownPopup->setObjectName(QStringLiteral("UpDownPopup"));
    MaxHeightItem = add(*fUpDownPopup, "MaxHeightItem", tr("Revert to default height"),
                        &TqozMWnd4::MaxHeightItemClick);
    MaxWidthItem = add(*fUpDownPopup, "MaxWidthItem", tr("Revert to default width"),
                       &TqozMWnd4::MaxWidthItemClick);
    fUpDownPopup->addSeparator();
    UpDownSettingsItem =
        add(*fUpDownPopup, "PopupSettingsItem", tr("More..."), &TqozMWnd4::PopupSettingsItemClick);

    fHintPopup = std::make_unique<QMenu>();
    fHintPopup->setObjectName(QStringLiteral("HintPopup"));
    CustomHintItem = add(*fHintPopup, "CustomHintItem", tr("Set custom preview text"),
                         &TqozMWnd4::CustomHintItemClick);
    ConfirmHkItem = add(*fHintPopup, "ConfirmHkItem", tr("Configure phrase confirmation hotkey"),
                        &TqozMWnd4::ConfirmHkItemClick);
}

TQozLevel *TqozMWnd4::ExtraButtonLevel(int LID) const
{
    TCustomQozData *item = fExpansion ? fExpansion->IgnoredPhrase() : nullptr;
    TCustomQozFile *file = item ? item->ParentFile() : nullptr;
    if (!file || !fPhraseFiles)
        return nullptr;
    const TMainFile &main = fPhraseFiles->MainFile();
    for (int i = 0; i < main.LevelsCount(); ++i)
        if (TQozLevel *l = main.Level(i); l->ParentFile() == file && l->LID() == LID)
            return l;
    return nullptr;
}

TExPopupMenu *TqozMWnd4::LiveToolbar(TExPopupMenu *Menu) const
{
    if (!Menu || !fPhraseFiles)
        return nullptr;
    for (TCustomQozFolder *f : fPhraseFiles->MainFile().Toolbars())
        if (f->Toolbar() == Menu)
            return Menu;
    return nullptr;
}

void TqozMWnd4::CursorPopupExtraButtonMouse(TExPopupMenu *Sender, TExCustomMenuItem *Item,
                                            int Value, int X, int Y)
{
    TCustomQozData *data = Item ? Item->Data : nullptr;
    if (!data || !fPhraseFiles)
        return;
    CreateButtonMenus();
    QString hint;
    for (const auto &b : Item->ExtraButtons)
        if (b.Value == Value)
            hint = b.Hint;
    ExecPhraseExtraItem->setText(
        AppTextOr(4450, "Output phrase in %s").replace(QLatin1String("%s"), hint));
    SetExtraBtnLevelItem->setText(
        AppTextOr(4451, "Switch to %s").replace(QLatin1String("%s"), hint));
    LastPopupPhrase = data;
    fExpansion->SetIgnoredPhrase(data->IsLink() && data->LinkData() ? data->LinkData() : data);
    LastPopupLID = Value;
    LastToolPopup = Sender;
    // What suits the settings and the level clicked.
    const TMainFile &main = fPhraseFiles->MainFile();
    const bool always = fSettings.Bool(QStringLiteral("Popup"), QStringLiteral("ShowExtraButtons"));
    ExtraBtnHkItem->setVisible(!always && main.GetConfigAllowed(false));
    ShowExtraBtnsItem->setChecked(always);
    ShowExtraBtnsItem->setVisible(main.HasAnyLevels());
    TCustomQozData *item = fExpansion->IgnoredPhrase();
    TCustomQozFile *file = item ? item->ParentFile() : nullptr;
    SetExtraBtnLevelItem->setEnabled(file && file->CurPhraseLevel() != LastPopupLID);
    const TQozLevel *level = ExtraButtonLevel(LastPopupLID);
    SetExtraBtnLevelItem->setShortcut(
        level && level->Hotkey() ? QKeySequence::fromString(HotkeyCodeToText(level->Hotkey()))
                                 : QKeySequence());
    if (Sender)
        Sender->CancelDelayedActions();
    DoLog(QStringLiteral("Extra button menu: %1, level %2").arg(data->Description()).arg(Value), 3);
    fExtraButtonPopup->popup(QPoint(X, Y));
}

void TqozMWnd4::ExecPhraseExtraItemClick()
{
    TMainExpansion &x = *fExpansion;
    TQozData *item = x.IgnoredPhrase();
    const bool hotkey = x.Road().HotkeyPopup;
    ClosePopups();
    // The pop-up's reset may have dropped the phrase: only a live one goes.
    if (!item || item != x.IgnoredPhrase())
        return;
    if (auto *p = dynamic_cast<TQozPhrase *>(item))
        p->SetExecLevel(LastPopupLID);
    DoLog(QStringLiteral("Output at level %1: %2").arg(LastPopupLID).arg(item->Description()), 3);
    if (hotkey) {
        x.Road().HotkeyPopup = false;
        x.PostExecPhrase(item);
    } else {
        x.ExecPhraseInsert(item);
    }
}

void TqozMWnd4::SetExtraBtnLevelItemClick()
{
    TQozLevel *level = ExtraButtonLevel(LastPopupLID);
    if (!level)
        return;
    if (fViews)
        fViews->HidePopupMenus();
    SetCurrentLevel(level, true);
}

void TqozMWnd4::ExtraBtnHkItemClick()
{
    ClosePopups();
    OpenSettings(25, -1);
}

void TqozMWnd4::ShowExtraBtnsItemClick()
{
    const QString popup = QStringLiteral("Popup"), name = QStringLiteral("ShowExtraButtons");
    fSettings.SetValue(popup, name, !fSettings.Bool(popup, name));
    SaveSettings();
}

void TqozMWnd4::CursorPopupUpDownMouse(TExPopupMenu *Sender, int X, int Y)
{
    CreateButtonMenus();
    // A toolbar's own limits, else those of the two pop-ups.
    TExPopupMenu *toolbar = Sender && Sender->ToolbarMode ? Sender : nullptr;
    UpDownContextPopup = toolbar;
    const int width = toolbar
                          ? toolbar->MaxPopupWidth()
                          : fSettings.Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"));
    const int items =
        toolbar ? toolbar->MaxItems
                : fSettings.Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems"));
    MaxWidthItem->setVisible(width < MaxPopupWidthLimit());
    MaxHeightItem->setVisible(items > 0);
    UpDownSettingsItem->setVisible(fPhraseFiles &&
                                   fPhraseFiles->MainFile().GetConfigAllowed(false));
    if (Sender)
        Sender->CancelDelayedActions();
    QStringList shown;
    for (QAction *a : fUpDownPopup->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->objectName();
    DoLog(QStringLiteral("Scroll button menu: ") + shown.join(u' '), 3);
    if (!shown.isEmpty()) // nothing to take back and no settings: no empty menu
        fUpDownPopup->popup(QPoint(X, Y));
}

void TqozMWnd4::CursorPopupHintMouseUp(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Button,
                                       int X, int Y, bool OnTitle)
{
    if (Button != 1 || !Item || !Item->Data)
        return;
    CreateButtonMenus();
    LastPopupPhrase = Item->Data;
    // The confirmation hotkey is a setting: only where settings may change.
    ConfirmHkItem->setVisible(OnTitle && fPhraseFiles &&
                              fPhraseFiles->MainFile().GetConfigAllowed(false));
    if (Sender)
        Sender->CancelDelayedActions();
    DoLog(QStringLiteral("Preview menu: %1%2")
              .arg(Item->Data->Description(), OnTitle ? QStringLiteral(" (title)") : QString()),
          3);
    fHintPopup->popup(QPoint(X, Y));
}

void TqozMWnd4::CustomHintItemClick()
{
    TCustomQozData *item = LastPopupPhrase;
    ClosePopups();
    // Closing the pop-ups may have freed the item (which clears LastPopupPhrase).
    if (item && item == LastPopupPhrase)
        Detail().EditDataHint(item);
}

void TqozMWnd4::ConfirmHkItemClick()
{
    ClosePopups();
    OpenSettings(4, -1);
}

void TqozMWnd4::CursorPopupHintEditClick(TExCustomMenuItem *Item)
{
    TCustomQozData *item = Item ? Item->Data : nullptr;
    if (!item)
        return;
    LastPopupPhrase = item;
    CustomHintItemClick();
}

void TqozMWnd4::MaxHeightItemClick()
{
    TExPopupMenu *toolbar = LiveToolbar(UpDownContextPopup);
    UpDownContextPopup = nullptr;
    if (fViews)
        fViews->HidePopupMenus();
    if (toolbar) {
        toolbar->BeginUpdate();
        toolbar->MaxItems = 0;
        toolbar->EndUpdate(true);
        if (TCustomQozData *d = toolbar->Items().Data; d && d->IsFolder()) {
            d->AsFolder()->UpdateToolSettings();
            DoLog(QStringLiteral("Toolbar height limit lifted: ") + d->Description(), 0);
        }
        return;
    }
    fSettings.SetValue(QStringLiteral("General"), QStringLiteral("PopupMaxItems"), 0);
    SaveSettings();
    DoLog(QStringLiteral("Pop-up height limit lifted"), 0);
}

void TqozMWnd4::MaxWidthItemClick()
{
    TExPopupMenu *toolbar = LiveToolbar(UpDownContextPopup);
    UpDownContextPopup = nullptr;
    if (fViews)
        fViews->HidePopupMenus();
    if (toolbar) {
        toolbar->BeginUpdate();
        toolbar->SetMaxPopupWidth(kDefaultMaxPopupWidth);
        toolbar->EndUpdate(true);
        if (TCustomQozData *d = toolbar->Items().Data; d && d->IsFolder()) {
            d->AsFolder()->UpdateToolSettings();
            DoLog(QStringLiteral("Toolbar width set to the default: ") + d->Description(), 0);
        }
        return;
    }
    fSettings.SetValue(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"),
                       kDefaultMaxPopupWidth);
    SaveSettings();
    DoLog(QStringLiteral("Pop-up width set to the default"), 0);
}

void TqozMWnd4::CollapseExpandItemClick()
{
    if (TExPopupMenu *toolbar = LiveToolbar(LastToolPopup))
        toolbar->SetCollapsed(!toolbar->IsCollapsed());
}

void TqozMWnd4::FloatDataMenuClick()
{
    TCustomQozData *item = LastPopupPhrase;
    ClosePopups();
    if (!item || !fPhraseFiles)
        return;
    // A phrase stands for its folder.
    TCustomQozData *folder = item->IsFolder() ? item : item->ParentData();
    auto *f = folder ? folder->AsFolder() : nullptr;
    if (!f)
        return;
    if (f->ToolbarVisible()) {
        DoLog(QStringLiteral("Floating toolbar closed: ") + f->Description(), 3);
        f->CloseToolbar();
        return;
    }
    ShowFolderToolbarAtFreePlace(f);
}

void TqozMWnd4::ShowFolderToolbarAtFreePlace(TCustomQozFolder *f)
{
    if (!f || !fPhraseFiles)
        return;
    // Clear of the toolbars shown, in the work area of the screen in front.
    std::vector<QRect> shown;
    for (TCustomQozFolder *t : fPhraseFiles->MainFile().Toolbars())
        if (auto *bar = dynamic_cast<TQtPopupMenu *>(t->Toolbar()); bar && bar->Window())
            shown.push_back(bar->Window()->frameGeometry());
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = NextFreeFloatPos(shown, screen ? screen->availableGeometry() : QRect());
    ShowFolderToolbar(f, at.x(), 0, at.y());
}

void TqozMWnd4::CursorPopupPinClick(TExCustomMenuItem *Sender)
{
    if (!Sender || Sender->IsSplitter() || !fPhraseFiles)
        return;
    auto *level = static_cast<TExMenuItem *>(Sender);
    TExPopupMenu *menu = level->Menu();
    TCustomQozData *data = level->Data;
    TCustomQozFolder *folder = data && data->IsFolder() ? data->AsFolder() : nullptr;
    if (!data && menu && menu == fTrayPopup.get())
        if (TQozFile *file = fPhraseFiles->MainFile().MainPhraseFile())
            folder = file->AsFolder();
    if (!folder)
        return;
    if (folder->ToolbarVisible()) {
        DoLog(QStringLiteral("Floating toolbar closed: ") + folder->Description(), 3);
        folder->CloseToolbar();
        return;
    }
    // Where the level's window is, as wide as the pop-up may be.
    QPoint at;
    auto *engine = dynamic_cast<TQtPopupMenu *>(menu);
    if (QWidget *form = engine ? static_cast<QWidget *>(engine->FormOf(level)) : nullptr)
        at = form->pos();
    const int width = menu ? menu->MaxPopupWidth() : 0;
    if (fViews)
        fViews->HidePopupMenus();
    ShowFolderToolbar(folder, at.x(), width, at.y());
}

void TqozMWnd4::ShowFolderToolbar(TCustomQozFolder *Folder, int X, int W, int Y)
{
    if (!Folder || !fPhraseFiles)
        return;
    DoLog(QStringLiteral("Floating toolbar: %1 at %2, %3").arg(Folder->Description()).arg(X).arg(Y),
          3);
    Folder->CreateToolbar(X, Y, W);
    // The program in front is looked at again for the new toolbar.
    fAppExe.clear();
    fAppTitle.clear();
    UpdateTargetWindow();
    const TWnd wnd = TWnd(WndBeforePopup());
    const QString exe =
        wnd ? QFileInfo(fExpansion->OutWindows->WindowExe(wnd)).fileName() : QString();
    const QString title = wnd ? fExpansion->OutWindows->WindowTitle(wnd).left(257) : QString();
    int text = 0;
    if (!Folder->CanPasteToApp(exe, title))
        text = 2859;
    else if (!fPhraseFiles->MainFile().ToolbarsVisible())
        text = 2844;
    if (!text)
        return;
    if (fViews)
        fViews->HidePopupMenus();
    fExpansion->SetIgnoredPhrase(Folder);
    Tray().ShowBubble(text == 2859 ? AppTextOr(2859, "This folder is not available in this program")
                                   : AppTextOr(2844, "Floating toolbars are switched off"),
                      text == 2859 ? 19 : 0, false);
}

} // namespace bvx
