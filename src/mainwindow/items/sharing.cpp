// The sharing commands: the selected folders (and their sub-folders when the
// selection holds one that has some) may be changed by everybody, by the
// current user only, or by the user's groups only; "More..." sets who may
// read and write them in the permissions dialog.
#include "mainwindow/items/item_moves.h"

#include "mainwindow/dialogs/security_dialog.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasefiles/main_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace bvx
{

namespace
{

using TRights = TItemMoves::TRights;

// Refused gets the folders that kept their rights because the user would
// have lost the right to change them.
void ApplyRights(TCustomQozFolder *Folder, const QString &User, const QString &Domain,
                 const QString &Groups, const TRights &R, bool Force, bool Recursive, int &Changed,
                 QStringList &Refused)
{
    if (Folder->SetPermissions(User, Domain, Groups, R.RG, R.WG, R.RD, R.WD, R.RU, R.WU, Force) ==
        ruOK) {
        ++Changed;
        Folder->SaveAllSQL(false);
    } else {
        Refused << Folder->NonEmptyDescription();
    }
    if (!Recursive)
        return;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
        if (TCustomQozFolder *sub = c->AsFolder(); sub && !sub->IsTrashFolder() && !sub->IsPrivateFolder())
            ApplyRights(sub, User, Domain, Groups, R, Force, true, Changed, Refused);
}

} // namespace

bool TItemMoves::FramePermsChange(const TRights &Rights, bool NeedForce, bool MultipleRecursive, int &Changed)
{
    Changed = 0;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (!main)
        return false;
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    QList<TCustomQozFolder *> folders;
    for (TCustomQozData *item : PrunedSelection(tree))
        if (TCustomQozFolder *f = item->AsFolder(); f && !f->IsTrashFolder() && item->DataType() != dtMainFile)
            folders << f;
    if (folders.isEmpty())
        return false;
    if (MultipleRecursive &&
        !Ask(840, 2657, QStringLiteral("Change the items of all subfolders too?")))
        return false;
    const QString user = main->GetUserName(), groups = main->GetUserGroups(),
                  domain = main->GetWorkDomain();
    QStringList refused;
    for (TCustomQozFolder *f : folders) {
        f->CheckSQLLoaded(false);
        ApplyRights(f, user, domain, groups, Rights, NeedForce, MultipleRecursive, Changed, refused);
    }
    for (const QString &name : refused)
        DoLog(QStringLiteral("Could not set new permissions for folder %1 - user %2/%3/%4 has no write access")
                  .arg(name, user, domain, groups),
              0);
    if (!refused.isEmpty() && ShowError)
        ShowError(823, AppTextOr(4112, "With these permissions you could no longer change this folder. "
                                       "Nothing was changed."));
    return true;
}

int TItemMoves::SetSharing(TSharing Kind)
{
    TMainFile *main = MainFile ? MainFile() : nullptr;
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    TCustomQozData *current = fViews.GetCurrentData(tree);
    if (!main || !current)
        return 0;
    if (TFrameHost *host = fViews.FrameHost())
        host->SaveCurrentData(false, false);
    const QString user = main->GetUserName(), groups = main->GetUserGroups(),
                  domain = main->GetWorkDomain();
    const QString wu = Kind == shAll ? QStringLiteral("*") : Kind == shMe ? user : QString();
    const QString wg = Kind == shGroup ? groups : QString();
    QList<TCustomQozFolder *> folders;
    bool recursive = false;
    for (TCustomQozData *item : PrunedSelection(tree))
        if (TCustomQozFolder *f = item->AsFolder();
            f && !f->IsTrashFolder() && item->DataType() != dtMainFile) {
            folders << f;
            for (TCustomQozData *c = f->FirstChild(); c && !recursive; c = c->NextData())
                recursive = c->IsFolder() && !c->IsTrashFolder();
        }
    // Rights the user would lose himself need the force switch, asked of the current folder.
    bool force = false;
    if (Kind != shAll && current->AsFolder())
        force = current->AsFolder()->CheckNeedForcePermissions(user, domain, groups, QString(), wg,
                                                               QString(), QString(), QString(), wu);
    int changed = 0;
    TRights rights;
    rights.WG = wg;
    rights.WU = wu;
    FramePermsChange(rights, force, recursive, changed);
    DoLog(QStringLiteral("Sharing set for %1 folders").arg(changed), 0);
    if (TFrameHost *host = fViews.FrameHost(); host && fViews.LastSelected)
        host->LoadFrame(fViews.LastSelected, int(tree));
    return changed;
}

int TItemMoves::PrivateMoreActExecute()
{
    TMainFile *main = MainFile ? MainFile() : nullptr;
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    if (!main)
        return 0;
    // The first selected folder is the one the dialog shows.
    const QList<TCustomQozData *> selected = PrunedSelection(tree);
    TCustomQozFolder *shown = nullptr;
    QList<TCustomQozFolder *> folders;
    bool subfolders = false;
    for (TCustomQozData *item : selected)
        if (TCustomQozFolder *f = item->AsFolder();
            f && !f->IsTrashFolder() && item->DataType() != dtMainFile) {
            folders << f;
            if (!shown)
                shown = f;
            for (TCustomQozData *c = f->FirstChild(); c && !subfolders; c = c->NextData())
                subfolders = c->IsFolder() && !c->IsTrashFolder();
        }
    if (!shown)
        return 0;
    if (TFrameHost *host = fViews.FrameHost(); host && fViews.LastSelected == shown)
        host->SaveCurrentData(false, false);
    const QString user = main->GetUserName(), groups = main->GetUserGroups(),
                  domain = main->GetWorkDomain();
    TSecurityDialog dlg;
    dlg.SetData(shown, user);
    dlg.SubFoldersCheck->setVisible(subfolders);
    // The root user started with "-root" may define the owner.
    dlg.SetRootMode(!RootUserName.isEmpty() && user.compare(RootUserName, Qt::CaseInsensitive) == 0);
    // The rows as shown (kind, right and name of each) and where the first
    // row's kind and OK stand, once the window is on screen.
    QTimer::singleShot(300, &dlg, [this, &dlg] {
        const auto at = [](const QWidget *Wg) {
            const QPoint c = Wg->mapToGlobal(Wg->rect().center());
            return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        };
        QStringList rows;
        for (const TPermSection *r : dlg.Sections())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(r->TypeCombo->currentIndex())
                        .arg(r->RWCombo->currentIndex())
                        .arg(r->ValsCombo->currentText());
        if (!dlg.Sections().empty())
            DoLog(QStringLiteral("Permissions window fields: TypeCombo %1 OkBtn %2 rows %3")
                      .arg(at(dlg.Sections().front()->TypeCombo), at(dlg.OkBtn), rows.join(u'|')),
                  0);
    });
    if (RunModal(dlg) != QDialog::Accepted)
        return 0;
    TRights r;
    r.RU = dlg.RU();
    r.WU = dlg.WU();
    r.RD = dlg.RD();
    r.WD = dlg.WD();
    r.RG = dlg.RG();
    r.WG = dlg.WG();
    const bool force =
        shown->CheckNeedForcePermissions(user, domain, groups, r.RG, r.WG, r.RD, r.WD, r.RU, r.WU);
    // The folder shown first: lists it refuses because the user would lose
    // the right to change it are written nowhere. The database enforces
    // access itself; this keeps the user from locking himself out.
    if (shown->SetPermissions(user, domain, groups, r.RG, r.WG, r.RD, r.WD, r.RU, r.WU, force) != ruOK) {
        if (ShowError)
            ShowError(823, AppTextOr(4112, "With these permissions you could no longer change this folder. "
                                           "Nothing was changed."));
        DoLog(QStringLiteral("Permissions refused: the user would lose the right to change the folder"), 0);
        return 0;
    }
    int changed = 0;
    FramePermsChange(r, force, subfolders && dlg.SubFoldersCheck->isChecked(), changed);
    // The owner defined in the dialog, written with the login's rights; a
    // refusal keeps the old owner.
    if (dlg.OwnerChanged()) {
        const QString old = shown->Permissions() ? shown->Permissions()->Owner() : QString();
        QString error;
        try {
            if (!shown->SetOwner(dlg.NewOwner()))
                error = AppTextOr(5258, "The owner of this folder cannot be changed.");
            else
                shown->SaveAllSQL(true);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            if (shown->Permissions())
                shown->Permissions()->SetOwner(old);
            if (ShowError)
                ShowError(823, error);
        } else {
            DoLog(QStringLiteral("Owner of %1 set").arg(shown->NonEmptyDescription()), 0);
        }
    }
    DoLog(QStringLiteral("Permissions set for %1 folders").arg(changed), 0);
    if (TFrameHost *host = fViews.FrameHost(); host && fViews.LastSelected)
        host->LoadFrame(fViews.LastSelected, int(tree));
    return changed;
}

} // namespace bvx
