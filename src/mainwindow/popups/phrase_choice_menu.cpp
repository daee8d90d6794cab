// The menu step of an insert reference's phrase choice: the entries in a
// pop-up of the menu engine at the caret, shown until the user picks one or
// closes it. Which entries it gets is the macro engine's (phrase_choice).
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"

#include "expansion/main_expansion.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "popupmenu/popup_settings.h"

#include <QCursor>

namespace bvx
{

namespace
{

// The choice only reports the entry: the entries' own actions (running the
// phrase, the delimiter and new-item entries) stay silent.
void SilenceEntries(TExMenuItem &Level)
{
    for (int i = 0; i < Level.AllCount(); ++i) {
        TExCustomMenuItem *e = Level.AllItem(i);
        e->OnClick = nullptr;
        if (auto *m = dynamic_cast<TExMenuItem *>(e))
            SilenceEntries(*m);
    }
}

} // namespace

TCustomQozData *TPopupCommands::ChoosePhraseFromMenu(const QList<TCustomQozData *> &Entries, bool &Cancelled)
{
    Cancelled = true;
    const auto &create = Services().createPopupMenu;
    if (Entries.isEmpty() || !create)
        return nullptr;
    std::unique_ptr<TExPopupMenu> menu = create();
    for (const QString &name : PopupSettingNames())
        ApplyPopupSetting(*menu, name, W.Settings().Value(QStringLiteral("Popup"), name));
    menu->QuickSearchCount = fPopupSearchCount;
    const AutoWordRec &b = W.Expansion().GetInputBuffer();
    const QString title = W.Expansion().OutWindows->WindowTitle(TWnd(b.MainWindow));
    TExMenuItem &root = menu->Items();
    menu->BeginUpdate();
    // Phrases first in their order, then the folders with their items.
    std::vector<std::unique_ptr<TExCustomMenuItem>> folders;
    for (TCustomQozData *d : Entries) {
        std::unique_ptr<TExCustomMenuItem> entry = d->GenMenuItem(false);
        if (!entry)
            continue;
        d->UpdatePopupItem(entry.get(), false);
        TCustomQozFolder *folder = d->IsFolder() ? d->AsFolder() : nullptr;
        if (folder && folder->ShowInPopup()) {
            folder->NewFolderMenu(static_cast<TExMenuItem *>(entry.get()), b.AppExe, title, false, false);
            folders.push_back(std::move(entry));
        } else {
            root.InsertLast(std::move(entry));
        }
    }
    for (auto &e : folders)
        root.InsertLast(std::move(e));
    SilenceEntries(root);
    menu->EndUpdate(false);
    if (root.AllCount() == 0)
        return nullptr;
    W.DoLog(QStringLiteral("Phrase choice: %1 entries").arg(root.AllCount()), 0);
    // The first entry is selected when the menu shows, so Enter takes it.
    TExPopupMenu *m = menu.get();
    menu->OnPopupShown = [m] {
        TExMenuItem *open = m->CurrentMenu();
        TExMenuItem &items = m->Items();
        for (int i = 0; open && i < items.AllCount(); ++i) {
            TExCustomMenuItem *e = items.AllItem(i);
            if (e->Visible && !e->IsSplitter()) {
                open->Select(e, false, false, false);
                break;
            }
        }
    };
    // A macro window: it opens at the bottom-right corner of the macro
    // windows' anchor (the caret of the window written into, by the menu's
    // position mode) and keeps that rectangle free; without one at the pointer.
    const quintptr target = MacroTargetWindow;
    if (!target)
        MacroTargetWindow = quintptr(b.MainWindow);
    const QRect anchor = GetMacroWindowAnchor(menu->PopupPositionMode);
    QPoint at = QCursor::pos();
    if (anchor != QRect()) {
        at = QPoint(anchor.x() + anchor.width(), anchor.y() + anchor.height());
        menu->SetNoOverlapRect({anchor.x(), anchor.y(), at.x(), at.y()});
        menu->SetUseNoOverlapRect(true);
    }
    W.DoLog(QStringLiteral("Phrase choice at %1,%2 (window %3)")
              .arg(at.x())
              .arg(at.y())
              .arg(QString::number(MacroTargetWindow, 16).toUpper()),
          0);
    // The menu takes the keyboard while it is up; the target gets it back.
    BeginMacroWindow();
    TExCustomMenuItem *chosen = menu->PopupModal(at.x(), at.y(), 0, quintptr(-1));
    TCustomQozData *node = chosen ? chosen->Data : nullptr;
    W.DoLog(node ? QStringLiteral("Phrase chosen: ") + node->Description()
               : QStringLiteral("Phrase choice closed%1").arg(chosen ? QStringLiteral(" on an entry without a phrase") : QString()),
          0);
    // The keyboard goes back to the window the phrase is written into.
    EndMacroWindow();
    MacroTargetWindow = target;
    Cancelled = node == nullptr;
    return node;
}

} // namespace bvx
