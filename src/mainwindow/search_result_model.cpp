#include "mainwindow/search_result_model.h"

#include "foundation/text_chars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "ui/graphics_colours.h"

#include <QBrush>
#include <QFont>

namespace bvx
{

void TSearchResultModel::SetResults(const QList<TResult> &Results)
{
    beginResetModel();
    fRows = Results;
    fRows.removeIf([](const TResult &R) { return !R.Shown; });
    endResetModel();
}

TCustomQozData *TSearchResultModel::ShownAt(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.row() >= fRows.size())
        return nullptr;
    return fRows[Index.row()].Shown;
}

TCustomQozData *TSearchResultModel::RowItemAt(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.row() >= fRows.size())
        return nullptr;
    const TResult &r = fRows[Index.row()];
    return r.Link ? r.Link : r.Shown;
}

QModelIndex TSearchResultModel::IndexOfItem(TCustomQozData *Item) const
{
    for (int i = 0; i < fRows.size(); ++i)
        if (fRows[i].Shown == Item && !fRows[i].Link)
            return index(i, 0);
    for (int i = 0; i < fRows.size(); ++i)
        if (fRows[i].Shown == Item || fRows[i].Link == Item)
            return index(i, 0);
    return {};
}

void TSearchResultModel::SetLastWorkData(TCustomQozData *Item)
{
    if (fLastWorkData == Item)
        return;
    fLastWorkData = Item;
    if (!fRows.isEmpty())
        emit dataChanged(index(0, 0), index(int(fRows.size()) - 1, 1), {Qt::FontRole});
}

void TSearchResultModel::SetLook(const TRowLook &Look)
{
    fLook = Look;
    if (!fRows.isEmpty())
        emit dataChanged(index(0, 0), index(int(fRows.size()) - 1, 1));
}

void TSearchResultModel::NodeFreed(TCustomQozData *Node)
{
    if (fLastWorkData == Node)
        fLastWorkData = nullptr;
    for (int i = int(fRows.size()) - 1; i >= 0; --i)
        if (fRows[i].Shown == Node || fRows[i].Link == Node) {
            beginRemoveRows({}, i, i);
            fRows.removeAt(i);
            endRemoveRows();
        }
}

int TSearchResultModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(fRows.size());
}

int TSearchResultModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 2;
}

QVariant TSearchResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    const QString t = TranslateStr(Section == 0 ? 1008 : 1009);
    if (!t.isEmpty())
        return t;
    return Section == 0 ? QStringLiteral("Description") : QStringLiteral("Path");
}

QVariant TSearchResultModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= fRows.size())
        return {};
    const TResult &r = fRows[Index.row()];
    const TPhraseRow row{r.Shown, r.Link, false};
    switch (Role) {
    case Qt::DisplayRole:
        return Index.column() == 0 ? DirRowText(r.Shown) : r.Shown->GetDataPath(QStringLiteral(" » "), false);
    case Qt::DecorationRole:
        return Index.column() == 0 ? QVariant(TreeImage(RowImageIndex(r.Shown, r.Link, false))) : QVariant();
    case Qt::BackgroundRole: {
        const TColor c = RowBackground(r.Shown, fLook);
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::ForegroundRole: {
        const TColor c = RowTextColor(row, fLook, false, false);
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::FontRole:
        if (fLastWorkData && (r.Shown == fLastWorkData || r.Link == fLastWorkData)) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        return ListTreeHint(r.Shown);
    default:
        return {};
    }
}

QString ListTreeHint(TCustomQozData *Item)
{
    // The item's path of ancestors, shortened and put into the hint text.
    return Item ? PadForAmpersands(Item->GetDataPath(QStringLiteral(" » "), true)) : QString();
}

} // namespace bvx
