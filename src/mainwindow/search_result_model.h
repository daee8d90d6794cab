#pragma once
// The flat list (ListTree): search results and sub-folder listings as one
// row per item, with the item's path beside it. Rows hold items, never
// entries of the node tree; a freed item loses its row first.

#include "mainwindow/tree_rows.h"

#include <QAbstractTableModel>
#include <QList>

namespace bvx
{

class TCustomQozData;

class TSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows: each entry its content item (Shown) and, for a link row, the link.
    struct TResult {
        TCustomQozData *Shown = nullptr;
        TCustomQozData *Link = nullptr;
    };
    void SetResults(const QList<TResult> &Results);
    void Clear() { SetResults({}); }
    const QList<TResult> &Results() const { return fRows; }
    // The row item of a row (the link of a link row).
    TCustomQozData *RowItemAt(const QModelIndex &Index) const;
    TCustomQozData *ShownAt(const QModelIndex &Index) const;
    // The first row whose content item is Item.
    QModelIndex IndexOfItem(TCustomQozData *Item) const;
    // The item shown bold (the one selected when the list was entered).
    void SetLastWorkData(TCustomQozData *Item);
    void SetLook(const TRowLook &Look);
    void NodeFreed(TCustomQozData *Node);

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    QList<TResult> fRows;
    TCustomQozData *fLastWorkData = nullptr;
    TRowLook fLook;
};

// The flat list's hint of an item: its ancestors' descriptions joined by " » ".
QString ListTreeHint(TCustomQozData *Item);

} // namespace bvx
