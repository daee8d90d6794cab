// Dragging items within the trees: Ctrl copies, Ctrl+Shift links, no key
// moves; a drop on the trash always moves into it. Items of another file are
// copied through the clipboard's archive form, and a move deletes the sources
// only after their copies exist.
#include "mainwindow/items/item_moves.h"

#include "foundation/clipboard.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace bvx
{

namespace
{

// The instance and the dragged rows; only this program's own drags carry it.
constexpr char kTreeDragFormat[] = "application/x-brevantix-tree-data";
constexpr char kUriList[] = "text/uri-list";

// Takes the drop, or the drag moving over, with Effect; deNone refuses it.
// True when taken.
bool TakeDrop(QDropEvent *D, TItemMoves::TDropEffect Effect)
{
    if (Effect == TItemMoves::deNone) {
        D->ignore();
        return false;
    }
    D->setDropAction(Effect == TItemMoves::deCopy   ? Qt::CopyAction
                     : Effect == TItemMoves::deLink ? Qt::LinkAction
                                                    : Qt::MoveAction);
    D->accept();
    return true;
}

TCustomQozFile *FileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return static_cast<TCustomQozFile *>(Item);
    return Item->ParentFile();
}

// The data of a drag out of the trees. Other programs get the dragged items
// as a phrase archive file, written when they ask for it, and the key text
// of the first item.
class TTreeDragData : public QMimeData
{
public:
    TTreeDragData(TItemMoves &Moves, int Serial) : fMoves(Moves), fSerial(Serial) {}
    QStringList formats() const override
    {
        QStringList f = QMimeData::formats();
        if (!f.contains(QLatin1String(kUriList)))
            f << QLatin1String(kUriList);
        return f;
    }
    bool hasFormat(const QString &Mime) const override { return formats().contains(Mime); }

protected:
    QVariant retrieveData(const QString &Mime, QMetaType Type) const override
    {
        if (Mime != QLatin1String(kUriList))
            return QMimeData::retrieveData(Mime, Type);
        // Asked for while the drag runs or, after the drop, while the other
        // program reads it: the items of this drag that still exist.
        if (!fRendered && fMoves.DragOutSerial == fSerial) {
            fRendered = true;
            fPath = fMoves.RenderDragFile(fMoves.DragOutItems);
        }
        if (fPath.isEmpty())
            return {};
        return QUrl::fromLocalFile(fPath).toEncoded() + "\r\n";
    }

private:
    TItemMoves &fMoves;
    int fSerial;
    mutable bool fRendered = false;
    mutable QString fPath;
};

// What another program's drop may bring in.
bool OutsideData(const QMimeData *Data)
{
    return Data && (Data->hasUrls() || Data->hasText() || Data->hasHtml() || Data->hasImage() ||
                    Data->hasFormat(QStringLiteral("text/rtf")));
}

// A copy of a drop's data that outlives the drag.
QMimeData *DropSnapshot(const QMimeData *Data)
{
    auto *copy = new QMimeData;
    if (Data->hasUrls())
        copy->setUrls(Data->urls());
    else {
        if (Data->hasText())
            copy->setText(Data->text());
        if (Data->hasHtml())
            copy->setHtml(Data->html());
        if (Data->hasImage())
            copy->setImageData(Data->imageData());
        if (Data->hasFormat(QStringLiteral("text/rtf")))
            copy->setData(QStringLiteral("text/rtf"), Data->data(QStringLiteral("text/rtf")));
    }
    return copy;
}

} // namespace

void TItemMoves::InstallDragDrop()
{
    for (QTreeView *v : {static_cast<QTreeView *>(fViews.DirTree()), static_cast<QTreeView *>(fViews.PhrasesTree())}) {
        v->viewport()->setAcceptDrops(true);
        v->viewport()->installEventFilter(this);
        // The views' own copy of the current row's text gives way to the item commands.
        v->installEventFilter(this);
    }
    if (QTreeView *list = SearchList ? SearchList() : nullptr) {
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
        fListPort = list->viewport();
    }
    DragTimer.setInterval(1000);
    connect(&DragTimer, &QTimer::timeout, this, &TItemMoves::DragTimerTimer, Qt::UniqueConnection);
}

TCustomQozData *TItemMoves::DropTargetAt(TPhraseViews::TTree Tree, const QPoint &Pos, bool &IntoFolder) const
{
    IntoFolder = true;
    if (Tree == TPhraseViews::ttDirTree) {
        const QModelIndex idx = fViews.DirTree()->indexAt(Pos);
        return idx.isValid() ? fViews.DirModel().ShownAt(idx) : nullptr;
    }
    const QModelIndex idx = fViews.PhrasesTree()->indexAt(Pos);
    if (!idx.isValid())
        return fViews.PrevFolder; // below the rows: the listed folder
    TFolderContentsModel &list = fViews.ListModel();
    if (list.IsUp(idx))
        return fViews.PrevFolder ? fViews.PrevFolder->ParentData() : nullptr;
    TCustomQozData *item = list.ShownAt(idx);
    // Onto a phrase: right after it.
    IntoFolder = item && item->IsFolder();
    return item;
}

TCustomQozData *TItemMoves::OutsideTarget(TPhraseViews::TTree Tree, const QPoint &Pos, bool &IntoFolder) const
{
    TCustomQozData *target = DropTargetAt(Tree, Pos, IntoFolder);
    if (!target || target->DataType() == dtMainFile)
        return nullptr;
    TCustomQozFolder *folder = IntoFolder ? target->AsFolder() : target->ParentData();
    if (!folder || folder->IsTrashFolder() || folder->IsInTrash() || !folder->CheckCanChange(false, false))
        return nullptr;
    TCustomQozFile *file = FileOf(folder);
    if (file && file->DataType() == dtExtendedFile)
        return nullptr;
    return target;
}

TItemMoves::TDropEffect TItemMoves::DropEffect(const QList<TCustomQozData *> &Items, TCustomQozData *Target,
                                               bool IntoFolder, Qt::KeyboardModifiers Keys) const
{
    if (Items.isEmpty() || !Target || Target->DataType() == dtMainFile)
        return deNone;
    TCustomQozFolder *folder = IntoFolder ? Target->AsFolder() : Target->ParentData();
    if (!folder || !folder->CheckCanChange(false, false))
        return deNone;
    const bool ctrl = Keys & Qt::ControlModifier, shift = Keys & Qt::ShiftModifier;
    // Into the trash is always a move (and so a delete).
    const bool toTrash = folder->IsTrashFolder() || folder->IsInTrash();
    TDropEffect effect = toTrash ? deMove : ctrl && shift ? deLink : ctrl ? deCopy : deMove;
    int taken = 0;
    for (TCustomQozData *item : Items) {
        // A file root is never dragged, nor the trash.
        if (item->IsFileNode() || (item->IsFolder() && item->IsTrashFolder()))
            return deNone;
        // A folder onto itself or one of its own sub-folders.
        if (item->IsFolder() && (folder == item || folder->IsChildOf(item)))
            return deNone;
        // Items of a dynamic folder, and items that may not move, stay out
        // of the trash and are copied anywhere else.
        const TCustomQozFolder *parent = item->ParentData();
        if (effect == deMove &&
            ((parent && parent->DataType() == dtDynamicFolder) || !item->CheckCanMove())) {
            if (toTrash)
                continue;
            effect = deCopy;
        }
        if (effect != deMove && !item->CheckCanCopy())
            return deNone;
        ++taken;
    }
    if (!taken)
        return deNone;
    if (effect == deMove && !IntoFolder && Items.size() == 1 && Items.first() == Target)
        return deNone;
    // Right below its predecessor: nothing would change.
    if (effect == deMove && !IntoFolder && Items.size() == 1 && Items.first()->PrevData() == Target)
        return deNone;
    if (effect == deMove && IntoFolder && Items.size() == 1 && Items.first()->ParentData() == folder &&
        !toTrash && (Items.first()->NextData() == nullptr ||
                     (Items.first()->NextData()->IsFolder() && Items.first()->NextData()->IsTrashFolder())))
        return deNone;
    return effect;
}

QList<TCustomQozData *> TItemMoves::DropItems(const QList<TCustomQozData *> &Items, TCustomQozData *Target,
                                              bool IntoFolder, TDropEffect Effect)
{
    QList<TCustomQozData *> placed;
    if (Effect == deNone || Items.isEmpty() || !Target)
        return placed;
    TCustomQozFolder *folder = IntoFolder ? Target->AsFolder() : Target->ParentData();
    TCustomQozData *after = IntoFolder ? nullptr : Target;
    if (!folder)
        return placed;
    const TDropGather gathered = GatherDropItems(
        Items, Effect, IntoFolder ? folder->LastNotTrashChild(nullptr) : Target, folder);
    DoLog(QStringLiteral("Drop takes %1 of %2 rows, %3 items in all%4")
              .arg(gathered.Items.size())
              .arg(Items.size())
              .arg(gathered.Count)
              .arg(gathered.ForcedCopy ? QStringLiteral(", copied") : QString()),
          0);
    if (gathered.Items.isEmpty())
        return placed;
    Effect = gathered.Effect;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    const TPhraseViews::TTree tree = fViews.Dragging ? fViews.DragTree : fViews.ActiveTree();
    // The folder tree shows folders only: its own choice of the row to go to.
    TCustomQozData *candidate =
        tree != TPhraseViews::ttDirTree && gathered.Focus
            ? gathered.Focus
            : FocusCandidate(gathered.Items, tree == TPhraseViews::ttDirTree);
    const QList<TCustomQozData *> &items = gathered.Items;
    if (Effect == deMove && (folder->IsTrashFolder() || folder->IsInTrash())) {
        // A drop on the trash deletes into it; the items of the trash's
        // database go together.
        auto *db = dynamic_cast<TQozFile *>(folder->ParentFile());
        QList<TCustomQozData *> together;
        for (TCustomQozData *item : items)
            if (db && folder->IsSQL() && item->ParentFile() == db &&
                !item->GetIDStrNoReg().isEmpty())
                together << item;
            else if (MoveItemToTrash(item))
                placed << item;
        if (!together.isEmpty()) {
            MoveItemsToTrashSQL(db, together);
            for (TCustomQozData *item : together)
                if (item->IsInTrash())
                    placed << item;
        }
    } else if (Effect == deLink) {
        for (TCustomQozData *item : items) {
            TCustomQozData *link = folder->InsertNew(after ? after : folder->LastNotTrashChild(nullptr),
                                                     TQozDataType(item->DataType() == dtFolder ? dtFolder : dtPhrase),
                                                     item->Description(), main ? main->GetUserName() : QString(), true);
            if (!link)
                continue;
            link->LinkTo(item);
            link->SaveAllSQL(false);
            after = link;
            placed << link;
        }
    } else {
        // Moves within a file take the items themselves; copies, and moves
        // into another file, make the copies first. Items other users edit
        // are not moved.
        placed = TransferItems(Effect == deCopy ? items : WithoutLocked(items), folder, after,
                               Effect == deCopy);
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    DoLog(QStringLiteral("Dropped %1 items (%2)").arg(placed.size()).arg(int(Effect)), 0);
    // The result list takes care of its own rows (DropOnList).
    if (placed.isEmpty() || fListDrop)
        return placed;
    if (folder->IsTrashFolder() || folder->IsInTrash()) {
        // As after Delete: the trees drop the rows, the frame forgets the item.
        fViews.DirModel().Flush();
        fViews.ListModel().Flush();
        FocusAfterDelete(tree, candidate);
    } else {
        SelectItems(TPhraseViews::ttPhrasesTree, placed);
    }
    return placed;
}

bool TItemMoves::StartDrag(TPhraseViews::TTree Tree)
{
    QList<TCustomQozData *> items;
    if (Tree == TPhraseViews::ttListTree) {
        // An item inside another selected one goes with it.
        const QList<TCustomQozData *> selected = SearchListSelection();
        for (TCustomQozData *item : selected)
            if (std::none_of(selected.begin(), selected.end(), [item](TCustomQozData *Other) {
                    return Other != item && item->IsChildOf(Other);
                }))
                items << item;
    } else {
        items = PrunedSelection(Tree);
    }
    for (TCustomQozData *item : items)
        if (item->IsFileNode() || (item->IsFolder() && item->IsTrashFolder()))
            return false;
    if (items.isEmpty())
        return false;
    DragItems = items;
    fViews.Dragging = true;
    fViews.DragTree = Tree;
    DragOutItems = items;
    fDropTaken = false;
    auto *mime = new TTreeDragData(*this, ++DragOutSerial);
    QByteArray handles = InstanceId.toUtf8();
    for (TCustomQozData *item : items)
        handles += '\n' + QByteArray::number(quintptr(item));
    mime->setData(QLatin1String(kTreeDragFormat), handles);
    // A text field gets the first item's key text.
    mime->setText(items.first()->IDStr());
    QWidget *source = Tree == TPhraseViews::ttDirTree    ? fViews.DirTree()->viewport()
                      : Tree == TPhraseViews::ttListTree ? SearchList()->viewport()
                                                         : fViews.PhrasesTree()->viewport();
    auto *drag = new QDrag(source);
    drag->setMimeData(mime);
    const Qt::DropAction done =
        drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
    DragTimer.stop();
    HitNode = nullptr;
    DragItems.clear();
    fViews.Dragging = false;
    // A drag that dropped nothing: the list chooses the row of the item
    // shown (resting on a row during the drag may have shown another).
    if (Tree == TPhraseViews::ttListTree && done == Qt::IgnoreAction && !fDropTaken &&
        fViews.LastSelected && fViews.SelectListNode)
        fViews.SelectListNode(fViews.LastSelected);
    return true;
}

bool TItemMoves::OwnDrag(const QMimeData *Data) const
{
    return Data && !DragItems.isEmpty() && Data->hasFormat(QLatin1String(kTreeDragFormat)) &&
           Data->data(QLatin1String(kTreeDragFormat)).split('\n').value(0) == InstanceId.toUtf8();
}

TCustomQozData *TItemMoves::DraggedItem(const QMimeData *Data) const
{
    if (!Data || !Data->hasFormat(QLatin1String(kTreeDragFormat)))
        return nullptr;
    const QList<QByteArray> lines = Data->data(QLatin1String(kTreeDragFormat)).split('\n');
    if (lines.size() < 2 || lines.first() != InstanceId.toUtf8())
        return nullptr;
    for (TCustomQozData *item : DragItems)
        if (QByteArray::number(quintptr(item)) == lines.at(1))
            return item;
    return nullptr;
}

bool TItemMoves::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == fViews.DirTree() || Watched == fViews.PhrasesTree()) {
        if (E->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(E);
        if (k->matches(QKeySequence::Copy))
            CopyNodeActExecute();
        else if (k->matches(QKeySequence::Cut))
            CutNodeActExecute();
        else if (k->matches(QKeySequence::Paste))
            PasteNodeActExecute();
        else
            return false;
        return true;
    }
    if (fListPort && Watched == fListPort)
        return ListDragEvent(E);
    const TPhraseViews::TTree tree =
        Watched == fViews.DirTree()->viewport() ? TPhraseViews::ttDirTree : TPhraseViews::ttPhrasesTree;
    switch (E->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(E);
        fPressed = m->button() == Qt::LeftButton;
        fPressPos = m->position().toPoint();
        fPressTree = tree;
        break;
    }
    case QEvent::MouseButtonRelease:
        fPressed = false;
        break;
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(E);
        if (!fPressed || fPressTree != tree || !(m->buttons() & Qt::LeftButton) ||
            (m->position().toPoint() - fPressPos).manhattanLength() < QApplication::startDragDistance())
            break;
        fPressed = false;
        // Only a press on a selected row drags; elsewhere the view selects.
        QTreeView *v = tree == TPhraseViews::ttDirTree ? fViews.DirTree() : fViews.PhrasesTree();
        const QModelIndex idx = v->indexAt(fPressPos);
        if (!idx.isValid() || !v->selectionModel()->isRowSelected(idx.row(), idx.parent()))
            break;
        return StartDrag(tree);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(E);
        if (!OwnDrag(d->mimeData())) {
            // Another program's data (or another running program's items) is copied in.
            bool into = true;
            if (OutsideData(d->mimeData()) && OutsideTarget(tree, d->position().toPoint(), into)) {
                d->setDropAction(Qt::CopyAction);
                d->accept();
            } else {
                d->ignore();
            }
            return true;
        }
        bool into = true;
        TCustomQozData *target = DropTargetAt(tree, d->position().toPoint(), into);
        TakeDrop(d, DropEffect(DragItems, target, into, d->modifiers()));
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(E);
        // Another program's rows are no pointers of this one: what it offers is copied in.
        if (!OwnDrag(d->mimeData())) {
            bool into = true;
            TCustomQozData *target = OutsideData(d->mimeData()) ? OutsideTarget(tree, d->position().toPoint(), into)
                                                                : nullptr;
            if (!target) {
                d->ignore();
                return true;
            }
            d->setDropAction(Qt::CopyAction);
            d->accept();
            fDropTaken = true;
            QMimeData *copy = DropSnapshot(d->mimeData());
            QTimer::singleShot(0, this, [this, copy, target, into, tree] {
                const std::unique_ptr<QMimeData> data(copy);
                // The target may have gone while the drag ran.
                if (fOutsideTarget != target)
                    return;
                TCustomQozFolder *folder = into ? target->AsFolder() : target->ParentData();
                if (!folder)
                    return;
                fOutsideTarget = nullptr;
                const QList<TCustomQozData *> placed = DropFromOutside(*data, folder, into ? nullptr : target);
                SelectItems(into ? tree : TPhraseViews::ttPhrasesTree, placed);
            });
            fOutsideTarget = target;
            return true;
        }
        bool into = true;
        TCustomQozData *target = DropTargetAt(tree, d->position().toPoint(), into);
        const QList<TCustomQozData *> items = DragItems;
        const TDropEffect effect = DropEffect(items, target, into, d->modifiers());
        if (!TakeDrop(d, effect))
            return true;
        fDropTaken = true;
        // The change is made once the drag has ended, outside its event loop.
        fPendingDrop = items;
        fPendingTarget = target;
        QTimer::singleShot(0, this, [this, into, effect] {
            const QList<TCustomQozData *> dropped = fPendingDrop;
            TCustomQozData *onto = fPendingTarget;
            fPendingDrop.clear();
            fPendingTarget = nullptr;
            if (!dropped.isEmpty() && onto)
                DropItems(dropped, onto, into, effect);
        });
        return true;
    }
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- result list

bool TItemMoves::ListTreeDragAllowed() const
{
    return !fViews.OneTree();
}

bool TItemMoves::ListTreeDragOver(const QMimeData *Data, const QPoint &Pos,
                                  Qt::KeyboardModifiers Keys, TDropEffect &Effect,
                                  TCustomQozData *&Target)
{
    Effect = deNone;
    Target = nullptr;
    QTreeView *list = SearchList ? SearchList() : nullptr;
    auto *model = list ? qobject_cast<TSearchResultModel *>(list->model()) : nullptr;
    if (!model)
        return false;
    const bool ctrl = Keys & Qt::ControlModifier, shift = Keys & Qt::ShiftModifier,
               alt = Keys & Qt::AltModifier;
    const TDropEffect asked = (ctrl && shift) || alt ? deLink : ctrl ? deCopy : deMove;
    const bool own = OwnDrag(Data);
    TCustomQozData *dragged = own ? DraggedItem(Data) : nullptr;
    if (own && !dragged)
        return false;
    TDropEffect effect = asked;
    if (dragged) {
        // Special folders (the trash and its kind) stay where they are.
        if (dragged->IsFolder() && !dragged->IsFileNode() && dragged->AsFolder()->Tag() >= 0)
            return false;
        if (dragged->IsFileNode())
            effect = deMove;
        else if (!dragged->CheckCanChange(false, false) || dynamic_cast<TTEData *>(dragged))
            effect = deCopy;
        if (effect == deLink && dragged->IsLink())
            effect = deCopy;
        else if (effect == deLink && dragged->IsTemplate())
            effect = deMove;
    } else if (!OutsideData(Data)) {
        return false;
    }
    // Only onto a folder row itself, not at the edge between two rows.
    const QModelIndex idx = list->indexAt(Pos);
    if (!idx.isValid())
        return false;
    const QRect row = list->visualRect(idx);
    const int margin = std::clamp(int(row.height() / 5.5), 2, 12);
    if (Pos.y() - row.top() < margin || row.bottom() - Pos.y() < margin)
        return false;
    TCustomQozData *item = model->Item(idx.row());
    if (!item || !item->IsFolder() || item->DataType() == dtMainFile ||
        !item->CheckCanChange(false, false))
        return false;
    TCustomQozFile *file = FileOf(item);
    if (file && file->DataType() == dtExtendedFile)
        return false;
    if (own) {
        // The trees' rules for the items themselves: not into themselves,
        // onto the trash a move, nothing that would change nothing.
        const Qt::KeyboardModifiers keys = effect == deCopy ? Qt::ControlModifier
                                           : effect == deLink
                                               ? Qt::ControlModifier | Qt::ShiftModifier
                                               : Qt::NoModifier;
        effect = DropEffect(DragItems, item, true, keys);
        if (effect == deNone)
            return false;
    } else {
        // Another program's data is copied in.
        if (item->IsTrashFolder() || item->IsInTrash())
            return false;
        effect = deCopy;
    }
    Effect = effect;
    Target = item;
    return true;
}

bool TItemMoves::ListDragEvent(QEvent *E)
{
    auto *list = qobject_cast<QTreeView *>(fListPort->parentWidget());
    auto *model = list ? qobject_cast<TSearchResultModel *>(list->model()) : nullptr;
    if (!model)
        return false;
    switch (E->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(E);
        fPressed = m->button() == Qt::LeftButton;
        fPressPos = m->position().toPoint();
        fPressTree = TPhraseViews::ttListTree;
        return false;
    }
    case QEvent::MouseButtonRelease:
        fPressed = false;
        return false;
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(E);
        if (!fPressed || fPressTree != TPhraseViews::ttListTree ||
            !(m->buttons() & Qt::LeftButton) ||
            (m->position().toPoint() - fPressPos).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        fPressed = false;
        const QModelIndex idx = list->indexAt(fPressPos);
        if (!ListTreeDragAllowed() || !idx.isValid() ||
            !list->selectionModel()->isRowSelected(idx.row(), {}))
            return false;
        return StartDrag(TPhraseViews::ttListTree);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(E);
        const QPoint pos = d->position().toPoint();
        // Resting on another row starts the second after which its phrase shows.
        const QModelIndex idx = list->indexAt(pos);
        if (TCustomQozData *hit = idx.isValid() ? model->Item(idx.row()) : nullptr) {
            if (hit != HitNode) {
                HitNode = hit;
                DragTimer.start();
            }
        } else {
            HitNode = nullptr;
            DragTimer.stop();
        }
        // The list takes this program's rows and what another program's
        // drop may bring; each move over it then says where.
        if (E->type() == QEvent::DragEnter) {
            if (OwnDrag(d->mimeData()) || OutsideData(d->mimeData()))
                d->accept();
            else
                d->ignore();
            return true;
        }
        TDropEffect effect = deNone;
        TCustomQozData *target = nullptr;
        TakeDrop(d, ListTreeDragOver(d->mimeData(), pos, d->modifiers(), effect, target) ? effect
                                                                                         : deNone);
        return true;
    }
    case QEvent::DragLeave:
        HitNode = nullptr;
        DragTimer.stop();
        return false;
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(E);
        HitNode = nullptr;
        DragTimer.stop();
        TDropEffect effect = deNone;
        TCustomQozData *target = nullptr;
        if (!TakeDrop(d, ListTreeDragOver(d->mimeData(), d->position().toPoint(), d->modifiers(),
                                          effect, target)
                             ? effect
                             : deNone))
            return true;
        fDropTaken = true;
        if (!OwnDrag(d->mimeData())) {
            QMimeData *copy = DropSnapshot(d->mimeData());
            fOutsideTarget = target;
            QTimer::singleShot(0, this, [this, copy, target] {
                const std::unique_ptr<QMimeData> data(copy);
                if (fOutsideTarget != target || !target->AsFolder())
                    return;
                fOutsideTarget = nullptr;
                if (!DropFromOutside(*data, target->AsFolder(), nullptr).isEmpty() &&
                    RefreshSearchList)
                    RefreshSearchList();
            });
            return true;
        }
        // The change is made once the drag has ended, outside its event loop.
        fPendingDrop = DragItems;
        fPendingTarget = target;
        QTimer::singleShot(0, this, [this, effect] {
            const QList<TCustomQozData *> dropped = fPendingDrop;
            TCustomQozData *onto = fPendingTarget;
            fPendingDrop.clear();
            fPendingTarget = nullptr;
            if (!dropped.isEmpty() && onto)
                DropOnList(dropped, onto, effect);
        });
        return true;
    }
    default:
        break;
    }
    return false;
}

QList<TCustomQozData *> TItemMoves::DropOnList(const QList<TCustomQozData *> &Items,
                                               TCustomQozData *Target, TDropEffect Effect)
{
    fListDrop = true;
    const QList<TCustomQozData *> placed = DropItems(Items, Target, true, Effect);
    fListDrop = false;
    QTreeView *list = SearchList ? SearchList() : nullptr;
    auto *model = list ? qobject_cast<TSearchResultModel *>(list->model()) : nullptr;
    if (!model)
        return placed;
    TFrameHost *host = fViews.FrameHost();
    TCustomQozFolder *folder = Target->AsFolder();
    if (!placed.isEmpty() && folder && (folder->IsTrashFolder() || folder->IsInTrash())) {
        // What went into the trash leaves the list, as after Delete there.
        for (TCustomQozData *d : QList<TCustomQozData *>(model->Items())) {
            if (std::none_of(placed.begin(), placed.end(),
                             [d](TCustomQozData *P) { return d == P || d->IsChildOf(P); }))
                continue;
            model->RemoveItem(d);
            if (d == fViews.LastSelected) {
                fViews.LastSelected = nullptr;
                if (host)
                    host->ClearFrameData();
            }
        }
    } else if (!placed.isEmpty() && Effect != deMove && RefreshSearchList) {
        // Copies and links may be results of the search themselves.
        RefreshSearchList();
    }
    list->viewport()->update();
    // The list keeps its choice, else takes its first row; the item shown
    // is read again (its path may have changed).
    if (!list->currentIndex().isValid() && model->rowCount() > 0 && fViews.SelectListNode)
        fViews.SelectListNode(model->Item(0));
    else if (fViews.LastSelected && host)
        host->LoadFrame(fViews.LastSelected, int(TPhraseViews::ttListTree));
    return placed;
}

void TItemMoves::DragTimerTimer()
{
    DragTimer.stop();
    TCustomQozData *hit = HitNode;
    if (!hit || !fViews.LastSelected || hit == fViews.LastSelected || hit->IsFolder() ||
        hit->IsFileNode() || !dynamic_cast<TCustomQozPhrase *>(hit))
        return;
    // The drag in progress stays as it is.
    TCustomQozData *dragSelected = fViews.DragSelected;
    const TPhraseViews::TTree dragTree = fViews.DragTree;
    fViews.ShowListItem(hit);
    fViews.DragSelected = dragSelected;
    fViews.DragTree = dragTree;
}

} // namespace bvx
