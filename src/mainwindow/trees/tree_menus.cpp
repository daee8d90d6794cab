#include "mainwindow/trees/tree_menus.h"

#include "mainwindow/trees/phrase_views.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace bvx
{

QList<TCustomQozData *> TPhraseViewsMenuAccess::SelectedItems()
{
    return fViews.SelectedItems(fViews.ActiveTree());
}

TCustomQozData *TPhraseViewsMenuAccess::GetCurrentData()
{
    return fViews.GetCurrentData();
}

TCustomQozData *TPhraseViewsMenuAccess::LastSelected()
{
    return fViews.LastSelected;
}

void TPhraseViewsMenuAccess::SaveCurrentData()
{
    if (TFrameHost *h = fViews.FrameHost())
        h->SaveCurrentData(false, false);
}

void TPhraseViewsMenuAccess::UpdateCurrentData()
{
    if (TFrameHost *h = fViews.FrameHost(); h && fViews.LastSelected)
        h->LoadFrame(fViews.LastSelected, int(fViews.ActiveTree()));
}

void TPhraseViewsMenuAccess::SelectAllNodes()
{
    fViews.SelectAllNodes();
}

void TPhraseViewsMenuAccess::ResizeToFit()
{
    fViews.ResizeToFit();
}

bool TPhraseViewsMenuAccess::SelectDataNode(TCustomQozData *Item, bool UpdateFocus, bool Force, bool FolderMode)
{
    return fViews.SelectDataNode(Item, UpdateFocus, Force, FolderMode) >= 0;
}

void TPhraseViewsMenuAccess::ExpandItem(TCustomQozData *Item)
{
    const QModelIndex i = fViews.DirModel().IndexOfNode(Item);
    if (i.isValid())
        fViews.DirTree()->expand(i);
}

void TPhraseViewsMenuAccess::RefreshRows()
{
    fViews.DirTree()->viewport()->update();
    fViews.PhrasesTree()->viewport()->update();
}

bool TPhraseViewsMenuAccess::ListSubfolders() const
{
    return fViews.ListSubfolders();
}

void TPhraseViewsMenuAccess::SetListSubfolders(bool On)
{
    fViews.SetListSubfolders(On);
    if (OnListSubfolders)
        OnListSubfolders(On);
}

int TPhraseViewsMenuAccess::ColumnCount() const
{
    return fViews.ListModel().columnCount();
}

QString TPhraseViewsMenuAccess::ColumnCaption(int Column) const
{
    return fViews.ListModel().headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool TPhraseViewsMenuAccess::ColumnShown(int Column) const
{
    return !fViews.PhrasesTree()->isColumnHidden(Column);
}

void TPhraseViewsMenuAccess::SetColumnShown(int Column, bool Shown)
{
    fViews.PhrasesTree()->setColumnHidden(Column, !Shown);
}

void TPhraseViewsMenuAccess::MoveColumnAfter(int Column, int After)
{
    QHeaderView *h = fViews.PhrasesTree()->header();
    const int from = h->visualIndex(Column);
    int to = h->visualIndex(std::max(0, After)) + 1;
    if (from < 0 || to < 0)
        return;
    if (from < to)
        --to;
    h->moveSection(from, to);
}

void TPhraseViewsMenuAccess::SaveSettings()
{
    if (OnSaveSettings)
        OnSaveSettings();
}

} // namespace bvx
