// The quick sharing commands: the selected folders (and their sub-folders
// when the selection holds one that has some) may be changed by everybody,
// by the current user only, or by the user's groups only.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasefiles/main_file.h"

namespace bvx
{

namespace
{

void ApplyRights(TCustomQozFolder *Folder, const QString &User, const QString &Domain, const QString &Groups,
                 const QString &WG, const QString &WU, bool Force, bool Recursive, int &Changed)
{
    if (Folder->SetPermissions(User, Domain, Groups, QString(), WG, QString(), QString(), QString(), WU, Force) ==
        ruOK) {
        ++Changed;
        Folder->SaveAllSQL(false);
    }
    if (!Recursive)
        return;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
        if (TCustomQozFolder *sub = c->AsFolder(); sub && !sub->IsTrashFolder())
            ApplyRights(sub, User, Domain, Groups, WG, WU, Force, true, Changed);
}

} // namespace

int TItemMoves::SetSharing(TSharing Kind)
{
    TMainFile *main = MainFile ? MainFile() : nullptr;
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    TCustomQozData *current = fViews.GetCurrentData(tree);
    if (!main || !current)
        return 0;
    if (TFrameHost *host = fViews.FrameHost())
        host->SaveCurrentData(false, false);
    const QString user = main->GetUserName(), groups = main->GetUserGroups(), domain = main->GetWorkDomain();
    const QString wu = Kind == shAll ? QStringLiteral("*") : Kind == shMe ? user : QString();
    const QString wg = Kind == shGroup ? groups : QString();
    QList<TCustomQozFolder *> folders;
    bool recursive = false;
    for (TCustomQozData *item : PrunedSelection(tree))
        if (TCustomQozFolder *f = item->AsFolder(); f && !f->IsTrashFolder() && item->DataType() != dtMainFile) {
            folders << f;
            for (TCustomQozData *c = f->FirstChild(); c && !recursive; c = c->NextData())
                recursive = c->IsFolder() && !c->IsTrashFolder();
        }
    // Rights the user would lose himself need the force switch, asked of the current folder.
    bool force = false;
    if (Kind != shAll && current->AsFolder())
        force = current->AsFolder()->CheckNeedForcePermissions(user, domain, groups, QString(), wg, QString(),
                                                               QString(), QString(), wu);
    int changed = 0;
    for (TCustomQozFolder *f : folders)
        ApplyRights(f, user, domain, groups, wg, wu, force, recursive, changed);
    DoLog(QStringLiteral("Sharing set for %1 folders").arg(changed), 0);
    if (TFrameHost *host = fViews.FrameHost(); host && fViews.LastSelected)
        host->LoadFrame(fViews.LastSelected, int(tree));
    return changed;
}

} // namespace bvx
