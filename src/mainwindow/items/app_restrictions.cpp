// Application restrictions of the selected items: the lists of allowed and
// declined programs edited, cleared, or given to several items at once, and
// the tray's notice that the phrase of a pop-up is blocked in the program in
// front.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/target_watch.h"

#include "editors/app_restriction_dialog.h"
#include "foundation/system_processes.h"
#include "foundation/text_shortening.h"
#include "mainwindow/frame/app_switches.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "ui/dialog_windows.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace bvx
{

namespace
{

// The lists an item ends with under the chosen way of a multiple change.
void ApplyAppLists(TQozData *Item, int Mode, const QString &Allowed, const QString &Declined,
                   const QString &AddedAllowed, const QString &RemovedAllowed, const QString &AddedDeclined,
                   const QString &RemovedDeclined)
{
    switch (Mode) {
    case 0:
        Item->SetAllowedApps(Allowed);
        Item->SetDeclinedApps(Declined);
        break;
    case 1:
        Item->SetAllowedApps(MergeAppLists(Item->AllowedApps(), Allowed));
        Item->SetDeclinedApps(MergeAppLists(Item->DeclinedApps(), Declined));
        break;
    default:
        Item->SetAllowedApps(MergeAppLists(SubtractAppLists(Item->AllowedApps(), RemovedAllowed), AddedAllowed));
        Item->SetDeclinedApps(MergeAppLists(SubtractAppLists(Item->DeclinedApps(), RemovedDeclined), AddedDeclined));
        break;
    }
}

} // namespace

TQozData *TItemCommands::FirstSelectedTriggerItem() const
{
    if (!W.PhraseViews() || !W.PhraseViews()->GetCurrentData())
        return nullptr;
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()))
        if (auto *t = dynamic_cast<TQozData *>(d))
            return t;
    return nullptr;
}

void TItemCommands::InstallAppListsDialog()
{
    EditAppLists = [this](QString &Allowed, QString &Declined, const QString &Exe, const QString &Title) {
        TAppGridDlg dlg(&W);
        dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
        // The running windows, one pair per title of each program; the
        // program's own windows are not listed.
        dlg.ListWindows = [] {
            std::vector<TAppWindow> windows;
            QStringList programs, titles;
            ListTopWindows(programs);
            for (const QString &line : programs) {
                const QString exe = line.section(u'=', 0, 0);
                ListWindowsOfExe(titles, exe);
                for (const QString &t : titles)
                    windows.emplace_back(exe, t);
            }
            return windows;
        };
        dlg.Clear();
        dlg.HighlightAllowed = !Exe.isEmpty();
        dlg.HighlightApp = QFileInfo(Exe).fileName();
        dlg.HighlightTitle = Title;
        dlg.SetAllowedApps(Allowed);
        dlg.SetDeclinedApps(Declined);
        W.DoLog(QStringLiteral("Application restriction window opened"), 3);
        // Where the first row's fields and OK stand, and the programs its
        // list offers, once the window is on screen.
        QTimer::singleShot(300, &dlg, [this, &dlg] {
            if (dlg.Sections().empty())
                return;
            const TAppGridSection *row = dlg.Sections().front();
            const auto at = [](const QWidget *Wg) {
                const QPoint c = Wg->mapToGlobal(Wg->rect().center());
                return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
            };
            QStringList apps;
            for (int i = 0; i < row->AppCombo->count(); ++i)
                apps << row->AppCombo->itemText(i);
            W.DoLog(QStringLiteral("Application restriction fields: CondCombo %1 AppCombo %2 OkBtn %3 apps %4")
                        .arg(at(row->CondCombo), at(row->AppCombo), at(dlg.OkBtn), apps.join(u'|')),
                    3);
        });
        if (RunModal(dlg) != QDialog::Accepted)
            return false;
        Allowed = dlg.AllowedApps();
        Declined = dlg.DeclinedApps();
        W.DoLog(QStringLiteral("Application restriction set: allowed \"%1\", declined \"%2\"").arg(Allowed, Declined), 3);
        return true;
    };
}

bool TItemCommands::EditItemAppLists(TQozData *Item, QString &Allowed, QString &Declined, const QString &Exe,
                                 const QString &Title)
{
    Allowed = Item->AllowedApps();
    Declined = Item->DeclinedApps();
    return !EditAppLists || EditAppLists(Allowed, Declined, Exe, Title);
}

void TItemCommands::FinishAppCommand()
{
    if (W.PhraseViews() && W.PhraseViews()->LastSelected && W.FrameHost())
        W.FrameHost()->LoadFrame(W.PhraseViews()->LastSelected, int(W.PhraseViews()->ActiveTree()));
    W.ActionStates().UpdateMenuStatesFocused();
}

void TItemCommands::SetItemAppLists(TQozData *Item, const QString &Allowed, const QString &Declined)
{
    if (!Item->CheckCanChange(false, false))
        return;
    Item->SetAllowedApps(Allowed);
    Item->SetDeclinedApps(Declined);
    Item->SetAppsEnabled(!Allowed.isEmpty() || !Declined.isEmpty());
    Item->SaveMainSQL();
    W.DoLog(QStringLiteral("Application restrictions of %1 set").arg(Item->NonEmptyDescription()), 0);
}

void TItemCommands::AppToggleActExecute()
{
    auto *item = dynamic_cast<TQozData *>(W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr);
    QAction *act = W.NamedAction(QStringLiteral("AppToggleAct"));
    if (!item) {
        W.ActionStates().UpdateMenuStatesFocused();
        return;
    }
    if (act->isCheckable())
        act->setChecked(!act->isChecked());
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    QString allowed, declined;
    if (!EditItemAppLists(item, allowed, declined, QString(), QString())) {
        FinishAppCommand();
        return;
    }
    const int selected = W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()).size();
    bool canReset = true;
    if (selected > 1 || item->IsFolder())
        FrameAppsChange(nullptr, allowed, declined, canReset);
    if (canReset)
        SetItemAppLists(item, allowed, declined);
    FinishAppCommand();
}

void TItemCommands::AppRestrictionsActExecute()
{
    SetSelectionAppLists(true);
}

void TItemCommands::AppNoneActExecute()
{
    SetSelectionAppLists(false);
}

void TItemCommands::SetSelectionAppLists(bool Edit)
{
    TQozData *item = FirstSelectedTriggerItem();
    if (!item) {
        W.ActionStates().UpdateMenuStatesFocused();
        return;
    }
    if (item == W.PhraseViews()->LastSelected && W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    // Edited in the dialog, else cleared.
    QString allowed, declined;
    if (Edit && !EditItemAppLists(item, allowed, declined, QString(), QString())) {
        FinishAppCommand();
        return;
    }
    if (W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()).size() == 1) {
        SetItemAppLists(item, allowed, declined);
    } else {
        bool canReset = true;
        FrameAppsChange(nullptr, allowed, declined, canReset);
    }
    FinishAppCommand();
}

void TItemCommands::FrameAppsChange(QObject *Sender, const QString &NewAllowedApps, const QString &NewDeclinedApps,
                                bool &CanReset)
{
    CanReset = true;
    if (!W.PhraseViews())
        return;
    const TPhraseViews::TTree tree = W.PhraseViews()->ActiveTree();
    const QList<TCustomQozData *> selected = W.PhraseViews()->SelectedItems(tree);
    TCustomQozData *current = W.PhraseViews()->GetCurrentData(int(tree));
    TCustomQozFolder *currentFolder = current ? current->AsFolder() : nullptr;
    if (selected.size() < 2 && !(currentFolder && currentFolder->FirstChild()))
        return;
    bool hasChildren = false, hasSubFolders = false;
    for (TCustomQozData *d : selected)
        if (TCustomQozFolder *f = d->IsLink() ? nullptr : d->AsFolder(); f && f->FirstChild()) {
            hasChildren = true;
            hasSubFolders = hasSubFolders || f->FolderCount() > 0;
        }
    TMultAppsChoice choice;
    choice.SubItems = hasChildren;
    if (ChooseMultAppsEdit && !ChooseMultAppsEdit(choice, hasChildren, hasSubFolders)) {
        CanReset = false;
        return;
    }
    const bool subItems = hasChildren && choice.SubItems;
    const bool subFolders = subItems && hasSubFolders && choice.SubFolders;
    if (subFolders && ShowMessageBox(&W, TranslateStrOr(2657, "Change the items of all subfolders too?"),
                                     TranslateStrOr(840, "Question"),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        CanReset = false;
        return;
    }
    // Only the changes: what the shown item's lists gained and lost.
    QString addedA, removedA, addedD, removedD;
    if (choice.Mode == 2) {
        auto *base = dynamic_cast<TQozData *>(current);
        const QString oldA = base ? base->AllowedApps() : QString();
        const QString oldD = base ? base->DeclinedApps() : QString();
        addedA = SubtractAppLists(NewAllowedApps, oldA);
        removedA = SubtractAppLists(oldA, NewAllowedApps);
        addedD = SubtractAppLists(NewDeclinedApps, oldD);
        removedD = SubtractAppLists(oldD, NewDeclinedApps);
    }
    const bool enabled = Sender && Sender->property("checked").isValid() ? Sender->property("checked").toBool() : true;
    int changed = 0;
    std::function<void(TCustomQozData *)> change = [&](TCustomQozData *d) {
        auto *t = dynamic_cast<TQozData *>(d);
        if (!t || d->IsLink() || !t->CheckCanChange(false, false))
            return;
        ApplyAppLists(t, choice.Mode, NewAllowedApps, NewDeclinedApps, addedA, removedA, addedD, removedD);
        t->SetAppsEnabled(enabled && (!t->AllowedApps().isEmpty() || !t->DeclinedApps().isEmpty()));
        t->SaveMainSQL();
        ++changed;
    };
    for (TCustomQozData *d : selected) {
        TCustomQozFolder *f = d->IsLink() ? nullptr : d->AsFolder();
        if (f && f->FirstChild() && subItems) {
            change(d);
            ForEachFolderItem(f, subFolders, change);
        } else {
            change(d);
        }
    }
    W.DoLog(QStringLiteral("Application restrictions changed for %1 items").arg(changed), 0);
}

void TItemCommands::EditDataAppsMenuClick()
{
    W.ClosePopups();
    auto *item = W.Expansion().IgnoredPhrase();
    if (item) {
        TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
        if (main)
            main->HideFloatingPopups();
        // The program and window the pop-up came up over are offered first.
        QString allowed, declined;
        const bool ok = EditItemAppLists(item, allowed, declined, QFileInfo(W.Target().AppExe).fileName(), W.Target().AppTitle);
        if (main)
            main->ShowFloatingPopups();
        if (ok)
            SetItemAppLists(item, allowed, declined);
    }
    // What the program in front sees, again.
    W.Target().UpdateTargetWindow();
}

void TItemCommands::PhraseInAppMenuClick(bool Checked)
{
    auto *item = W.Expansion().IgnoredPhrase();
    if (!item || !item->CheckCanChange(false, false))
        return;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const bool self = W.Target().AppExe.compare(own, Qt::CaseInsensitive) == 0;
    const QString exe = self ? QString() : W.Target().AppExe;
    const QString title = self ? QString() : W.Target().AppTitle;
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    if (main)
        main->HideFloatingPopups();
    // Checked: the program joins the declined list; else the allowed one.
    QString allowed = item->AllowedApps(), declined = item->DeclinedApps();
    SwitchAppDetection(Checked, exe, title, allowed, declined);
    item->SetAllowedApps(allowed);
    item->SetDeclinedApps(declined);
    if (EditAppLists && !EditAppLists(allowed, declined, exe, title)) {
        // Cancelled: the program leaves the declined list again.
        if (!exe.isEmpty())
            item->SetDeclinedApps(SubtractAppLists(item->DeclinedApps(), exe));
    } else {
        item->SetAllowedApps(allowed);
        item->SetDeclinedApps(declined);
    }
    item->SetAppsEnabled(!item->AllowedApps().isEmpty() || !item->DeclinedApps().isEmpty());
    item->SaveMainSQL();
    if (main && !W.isVisible())
        main->ShowFloatingPopups();
    W.DoLog(QStringLiteral("Restriction of %1 in %2 changed").arg(item->NonEmptyDescription(), exe), 0);
    W.Target().UpdateTargetWindow();
}

void TItemCommands::WMUseBlockedPhrase(TCustomQozData *Item)
{
    W.Expansion().SetIgnoredPhrase(Item);
    TQozData *item = W.Expansion().IgnoredPhrase();
    if (item && item->AppsEnabled())
        EditDataAppsMenuClick();
    else
        PhraseInAppMenuClick(false);
}

} // namespace bvx
