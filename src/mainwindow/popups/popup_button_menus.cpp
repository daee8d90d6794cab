// The small menus of a pop-up's buttons: a right click on an entry's extra
// (content-level) button or on a scroll button; and the floating toolbars
// that an entry's menu shows or folds.
#include "platform/x11/window_info.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/target_watch.h"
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

void TPopupCommands::CreateButtonMenus()
{
    if (fExtraButtonPopup)
        return;
    const auto add = [this](QMenu &Menu, const char *Name, const QString &Caption,
                            void (TPopupCommands::*Click)()) {
        QAction *a = Menu.addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        KeepUnbuiltHidden(a);
        return a;
    };
    fExtraButtonPopup = std::make_unique<QMenu>();
    fExtraButtonPopup->setObjectName(QStringLiteral("ExtraButtonPopup"));
    ExecPhraseExtraItem = add(*fExtraButtonPopup, "ExecPhraseExtraItem", TqozMWnd4::tr("Output phrase"),
                              &TPopupCommands::ExecPhraseExtraItemClick);
    SetExtraBtnLevelItem = add(*fExtraButtonPopup, "SetExtraBtnLevelItem", TqozMWnd4::tr("Switch"),
                               &TPopupCommands::SetExtraBtnLevelItemClick);
    fExtraButtonPopup->addSeparator();
    ExtraBtnHkItem =
        add(*fExtraButtonPopup, "ExtraBtnHkItem",
            AppTextOr(4453, "Configure hotkey to show buttons"), &TPopupCommands::ExtraBtnHkItemClick);
    ShowExtraBtnsItem = add(*fExtraButtonPopup, "ShowExtraBtnsItem", TqozMWnd4::tr("Always show buttons"),
                            &TPopupCommands::ShowExtraBtnsItemClick);
    ShowExtraBtnsItem->setCheckable(true);

    fUpDownPopup = std::make_unique<QMenu>();
    fUpDownPopup->setObjectName(QStringLiteral("UpDownPopup"));
    MaxHeightItem = add(*fUpDownPopup, "MaxHeightItem", TqozMWnd4::tr("Revert to default height"),
                        &TPopupCommands::MaxHeightItemClick);
    MaxWidthItem = add(*fUpDownPopup, "MaxWidthItem", TqozMWnd4::tr("Revert to default width"),
                       &TPopupCommands::MaxWidthItemClick);
    fUpDownPopup->addSeparator();
    UpDownSettingsItem =
        add(*fUpDownPopup, "PopupSettingsItem", TqozMWnd4::tr("More..."), &TPopupCommands::PopupSettingsItemClick);

    fHintPopup = std::make_unique<QMenu>();
    fHintPopup->setObjectName(QStringLiteral("HintPopup"));
    CustomHintItem = add(*fHintPopup, "CustomHintItem", TqozMWnd4::tr("Set custom preview text"),
                         &TPopupCommands::CustomHintItemClick);
    ConfirmHkItem = add(*fHintPopup, "ConfirmHkItem", TqozMWnd4::tr("Configure phrase confirmation hotkey"),
                        &TPopupCommands::ConfirmHkItemClick);
}

TQozLevel *TPopupCommands::ExtraButtonLevel(int LID) const
{
    TCustomQozData *item = W.Expansion().IgnoredPhrase();
    TCustomQozFile *file = item ? item->ParentFile() : nullptr;
    if (!file || !W.PhraseFiles())
        return nullptr;
    const TMainFile &main = W.PhraseFiles()->MainFile();
    for (int i = 0; i < main.LevelsCount(); ++i)
        if (TQozLevel *l = main.Level(i); l->ParentFile() == file && l->LID() == LID)
            return l;
    return nullptr;
}

TExPopupMenu *TPopupCommands::LiveToolbar(TExPopupMenu *Menu) const
{
    if (!Menu || !W.PhraseFiles())
        return nullptr;
    for (TCustomQozFolder *f : W.PhraseFiles()->MainFile().Toolbars())
        if (f->Toolbar() == Menu)
            return Menu;
    return nullptr;
}

void TPopupCommands::CursorPopupExtraButtonMouse(TExPopupMenu *Sender, TExCustomMenuItem *Item,
                                            int Value, int X, int Y)
{
    TCustomQozData *data = Item ? Item->Data : nullptr;
    if (!data || !W.PhraseFiles())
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
    W.Expansion().SetIgnoredPhrase(data->IsLink() && data->LinkData() ? data->LinkData() : data);
    LastPopupLID = Value;
    LastToolPopup = Sender;
    // What suits the settings and the level clicked.
    const TMainFile &main = W.PhraseFiles()->MainFile();
    const bool always = W.Settings().Bool(QStringLiteral("Popup"), QStringLiteral("ShowExtraButtons"));
    ExtraBtnHkItem->setVisible(!always && main.GetConfigAllowed(false));
    ShowExtraBtnsItem->setChecked(always);
    ShowExtraBtnsItem->setVisible(main.HasAnyLevels());
    TCustomQozData *item = W.Expansion().IgnoredPhrase();
    TCustomQozFile *file = item ? item->ParentFile() : nullptr;
    SetExtraBtnLevelItem->setEnabled(file && file->CurPhraseLevel() != LastPopupLID);
    const TQozLevel *level = ExtraButtonLevel(LastPopupLID);
    SetExtraBtnLevelItem->setShortcut(
        level && level->Hotkey() ? QKeySequence::fromString(HotkeyCodeToText(level->Hotkey()))
                                 : QKeySequence());
    if (Sender)
        Sender->CancelDelayedActions();
    W.DoLog(QStringLiteral("Extra button menu: %1, level %2").arg(data->Description()).arg(Value), 3);
    fExtraButtonPopup->popup(QPoint(X, Y));
}

void TPopupCommands::ExecPhraseExtraItemClick()
{
    TMainExpansion &x = W.Expansion();
    TQozData *item = x.IgnoredPhrase();
    const bool hotkey = x.Road().HotkeyPopup;
    W.ClosePopups();
    // The pop-up's reset may have dropped the phrase: only a live one goes.
    if (!item || item != x.IgnoredPhrase())
        return;
    if (auto *p = dynamic_cast<TQozPhrase *>(item))
        p->SetExecLevel(LastPopupLID);
    W.DoLog(QStringLiteral("Output at level %1: %2").arg(LastPopupLID).arg(item->Description()), 3);
    if (hotkey) {
        x.Road().HotkeyPopup = false;
        x.PostExecPhrase(item);
    } else {
        x.ExecPhraseInsert(item);
    }
}

void TPopupCommands::SetExtraBtnLevelItemClick()
{
    TQozLevel *level = ExtraButtonLevel(LastPopupLID);
    if (!level)
        return;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    SetCurrentLevel(level, true);
}

void TPopupCommands::ExtraBtnHkItemClick()
{
    W.ClosePopups();
    W.OpenSettings(25, -1);
}

void TPopupCommands::ShowExtraBtnsItemClick()
{
    const QString popup = QStringLiteral("Popup"), name = QStringLiteral("ShowExtraButtons");
    W.Settings().SetValue(popup, name, !W.Settings().Bool(popup, name));
    W.SaveSettings();
}

void TPopupCommands::CursorPopupUpDownMouse(TExPopupMenu *Sender, int X, int Y)
{
    CreateButtonMenus();
    // A toolbar's own limits, else those of the two pop-ups.
    TExPopupMenu *toolbar = Sender && Sender->ToolbarMode ? Sender : nullptr;
    UpDownContextPopup = toolbar;
    const int width = toolbar
                          ? toolbar->MaxPopupWidth()
                          : W.Settings().Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"));
    const int items =
        toolbar ? toolbar->MaxItems
                : W.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems"));
    MaxWidthItem->setVisible(width < MaxPopupWidthLimit());
    MaxHeightItem->setVisible(items > 0);
    UpDownSettingsItem->setVisible(W.PhraseFiles() &&
                                   W.PhraseFiles()->MainFile().GetConfigAllowed(false));
    if (Sender)
        Sender->CancelDelayedActions();
    QStringList shown;
    for (QAction *a : fUpDownPopup->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->objectName();
    W.DoLog(QStringLiteral("Scroll button menu: ") + shown.join(u' '), 3);
    if (!shown.isEmpty()) // nothing to take back and no settings: no empty menu
        fUpDownPopup->popup(QPoint(X, Y));
}

void TPopupCommands::CursorPopupHintMouseUp(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Button,
                                       int X, int Y, bool OnTitle)
{
    if (Button != 1 || !Item || !Item->Data)
        return;
    CreateButtonMenus();
    LastPopupPhrase = Item->Data;
    // The confirmation hotkey is a setting: only where settings may change.
    ConfirmHkItem->setVisible(OnTitle && W.PhraseFiles() &&
                              W.PhraseFiles()->MainFile().GetConfigAllowed(false));
    if (Sender)
        Sender->CancelDelayedActions();
    W.DoLog(QStringLiteral("Preview menu: %1%2")
              .arg(Item->Data->Description(), OnTitle ? QStringLiteral(" (title)") : QString()),
          3);
    fHintPopup->popup(QPoint(X, Y));
}

void TPopupCommands::CustomHintItemClick()
{
    TCustomQozData *item = LastPopupPhrase;
    W.ClosePopups();
    // Closing the pop-ups may have freed the item (which clears LastPopupPhrase).
    if (item && item == LastPopupPhrase)
        W.Detail().EditDataHint(item);
}

void TPopupCommands::ConfirmHkItemClick()
{
    W.ClosePopups();
    W.OpenSettings(4, -1);
}

void TPopupCommands::CursorPopupHintEditClick(TExCustomMenuItem *Item)
{
    TCustomQozData *item = Item ? Item->Data : nullptr;
    if (!item)
        return;
    LastPopupPhrase = item;
    CustomHintItemClick();
}

void TPopupCommands::MaxHeightItemClick()
{
    TExPopupMenu *toolbar = LiveToolbar(UpDownContextPopup);
    UpDownContextPopup = nullptr;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    if (toolbar) {
        toolbar->BeginUpdate();
        toolbar->MaxItems = 0;
        toolbar->EndUpdate(true);
        if (TCustomQozData *d = toolbar->Items().Data; d && d->IsFolder()) {
            d->AsFolder()->UpdateToolSettings();
            W.DoLog(QStringLiteral("Toolbar height limit lifted: ") + d->Description(), 0);
        }
        return;
    }
    W.Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupMaxItems"), 0);
    W.SaveSettings();
    W.DoLog(QStringLiteral("Pop-up height limit lifted"), 0);
}

void TPopupCommands::MaxWidthItemClick()
{
    TExPopupMenu *toolbar = LiveToolbar(UpDownContextPopup);
    UpDownContextPopup = nullptr;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    if (toolbar) {
        toolbar->BeginUpdate();
        toolbar->SetMaxPopupWidth(kDefaultMaxPopupWidth);
        toolbar->EndUpdate(true);
        if (TCustomQozData *d = toolbar->Items().Data; d && d->IsFolder()) {
            d->AsFolder()->UpdateToolSettings();
            W.DoLog(QStringLiteral("Toolbar width set to the default: ") + d->Description(), 0);
        }
        return;
    }
    W.Settings().SetValue(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"),
                       kDefaultMaxPopupWidth);
    W.SaveSettings();
    W.DoLog(QStringLiteral("Pop-up width set to the default"), 0);
}

void TPopupCommands::CollapseExpandItemClick()
{
    if (TExPopupMenu *toolbar = LiveToolbar(LastToolPopup))
        toolbar->SetCollapsed(!toolbar->IsCollapsed());
}

void TPopupCommands::FloatDataMenuClick()
{
    TCustomQozData *item = LastPopupPhrase;
    W.ClosePopups();
    if (!item || !W.PhraseFiles())
        return;
    // A phrase stands for its folder.
    TCustomQozData *folder = item->IsFolder() ? item : item->ParentData();
    auto *f = folder ? folder->AsFolder() : nullptr;
    if (!f)
        return;
    if (f->ToolbarVisible()) {
        W.DoLog(QStringLiteral("Floating toolbar closed: ") + f->Description(), 3);
        f->CloseToolbar();
        return;
    }
    ShowFolderToolbarAtFreePlace(f);
}

void TPopupCommands::ShowFolderToolbarAtFreePlace(TCustomQozFolder *f)
{
    if (!f || !W.PhraseFiles())
        return;
    // Clear of the toolbars shown, in the work area of the screen in front.
    std::vector<QRect> shown;
    for (TCustomQozFolder *t : W.PhraseFiles()->MainFile().Toolbars())
        if (auto *bar = dynamic_cast<TQtPopupMenu *>(t->Toolbar()); bar && bar->Window())
            shown.push_back(bar->Window()->frameGeometry());
    // The screen under the middle of the active window (the desktop's own
    // record of it), else the primary screen.
    QScreen *screen = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    if (const x11::TWindowId active = x11::ActiveWindow(); active && x11::WindowScreenRect(active, x, y, width, height))
        screen = QGuiApplication::screenAt(QPoint(x + width / 2, y + height / 2));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = NextFreeFloatPos(shown, screen ? screen->availableGeometry() : QRect());
    ShowFolderToolbar(f, at.x(), 0, at.y());
}

void TPopupCommands::CursorPopupPinClick(TExCustomMenuItem *Sender)
{
    if (!Sender || Sender->IsSplitter() || !W.PhraseFiles())
        return;
    auto *level = static_cast<TExMenuItem *>(Sender);
    TExPopupMenu *menu = level->Menu();
    TCustomQozData *data = level->Data;
    TCustomQozFolder *folder = data && data->IsFolder() ? data->AsFolder() : nullptr;
    if (!data && menu && menu == fTrayPopup.get())
        if (TQozFile *file = W.PhraseFiles()->MainFile().MainPhraseFile())
            folder = file->AsFolder();
    if (!folder)
        return;
    if (folder->ToolbarVisible()) {
        W.DoLog(QStringLiteral("Floating toolbar closed: ") + folder->Description(), 3);
        folder->CloseToolbar();
        return;
    }
    // Where the level's window is, as wide as the pop-up may be.
    QPoint at;
    auto *engine = dynamic_cast<TQtPopupMenu *>(menu);
    if (QWidget *form = engine ? static_cast<QWidget *>(engine->FormOf(level)) : nullptr)
        at = form->pos();
    const int width = menu ? menu->MaxPopupWidth() : 0;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    ShowFolderToolbar(folder, at.x(), width, at.y());
}

void TPopupCommands::ShowFolderToolbar(TCustomQozFolder *Folder, int X, int Width, int Y)
{
    if (!Folder || !W.PhraseFiles())
        return;
    W.DoLog(QStringLiteral("Floating toolbar: %1 at %2, %3").arg(Folder->Description()).arg(X).arg(Y),
          3);
    Folder->CreateToolbar(X, Y, Width);
    // The program in front is looked at again for the new toolbar.
    W.Target().AppExe.clear();
    W.Target().AppTitle.clear();
    W.Target().UpdateTargetWindow();
    const TWnd wnd = TWnd(W.WndBeforePopup());
    const QString exe =
        wnd ? QFileInfo(W.Expansion().OutWindows->WindowExe(wnd)).fileName() : QString();
    const QString title = wnd ? W.Expansion().OutWindows->WindowTitle(wnd).left(257) : QString();
    int text = 0;
    if (!Folder->CanPasteToApp(exe, title))
        text = 2859;
    else if (!W.PhraseFiles()->MainFile().ToolbarsVisible())
        text = 2844;
    if (!text)
        return;
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    W.Expansion().SetIgnoredPhrase(Folder);
    W.Tray().ShowBubble(text == 2859 ? AppTextOr(2859, "This folder is not available in this program")
                                   : AppTextOr(2844, "Floating toolbars are switched off"),
                      text == 2859 ? 19 : 0, false);
}

} // namespace bvx
