#include "mainwindow/detail/comments_list.h"

#include "foundation/text_scanning.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace bvx
{

namespace
{

QFont SizedFont(const QFont &Base, int Points)
{
    QFont f = Base;
    f.setPointSize(Points);
    f.setBold(false);
    f.setItalic(false);
    return f;
}

} // namespace

// ---------------------------------------------------------------- entry field

void TCommentMemo::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) {
        emit Submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(E);
}

// ---------------------------------------------------------------- model

int TCommentsModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(fEntries.size());
}

QString TCommentsModel::GetDisplayText(const ComListData &D)
{
    if (D.IsComment || !D.Text.isEmpty())
        return D.Text;
    if (D.IsCreate)
        return TranslateStrOr(1045, "Created");
    if (D.HID == -1)
        return TranslateStrOr(1042, "Current version");
    return TranslateStrOr(1049, "Version");
}

QString TCommentsModel::GetExtraText(const ComListData &D)
{
    const QString date = QLocale().toString(D.Timestamp, QLocale::ShortFormat);
    const QString t = TranslateStr(1044);
    if (t.isEmpty())
        return date + QStringLiteral(", ") + D.User;
    // The places in order: the date first, then the user.
    QString line = t;
    int n = 1;
    for (qsizetype at = line.indexOf(QLatin1String("%s")); at >= 0 && n <= 2;
         at = line.indexOf(QLatin1String("%s"), at)) {
        line.replace(at, 2, QStringLiteral("%") + QString::number(n++));
    }
    return n > 2 ? line.arg(date, D.User) : line.arg(date) + QStringLiteral(", ") + D.User;
}

QVariant TCommentsModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const ComListData &d = Entry(Index.row());
    switch (Role) {
    case Qt::DisplayRole:
        return GetDisplayText(d);
    case Qt::EditRole:
        return d.Text;
    case Qt::ToolTipRole:
        return GetExtraText(d);
    default:
        return {};
    }
}

Qt::ItemFlags TCommentsModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Entry(Index.row()).IsCurrentUser || FullAccess)
        f |= Qt::ItemIsEditable;
    return f;
}

void TCommentsModel::SetEntries(std::vector<ComListData> Entries)
{
    beginResetModel();
    fEntries = std::move(Entries);
    endResetModel();
}

void TCommentsModel::Append(const ComListData &Entry)
{
    beginInsertRows({}, rowCount(), rowCount());
    fEntries.push_back(Entry);
    endInsertRows();
}

void TCommentsModel::RemoveRow(int Row)
{
    beginRemoveRows({}, Row, Row);
    fEntries.erase(fEntries.begin() + Row);
    endRemoveRows();
}

// ---------------------------------------------------------------- bubbles

TCommentBubbles::TCommentBubbles(TCommentsList *List) : QStyledItemDelegate(List), fList(List) {}

int TCommentBubbles::S(int Pixels) const
{
    return ScaleFor96(Pixels, fList);
}

int TCommentBubbles::TextWidth() const
{
    const int bar = fList->verticalScrollBar()->isVisible() ? fList->verticalScrollBar()->width() : 0;
    return qMax(1, fList->viewport()->width() + (fList->viewport()->width() == fList->width() ? -bar : 0) -
                       2 * S(4) - S(2) - S(12));
}

QRect TCommentBubbles::BubbleRect(const QRect &Cell, bool Own) const
{
    const int left = Own ? S(2) : S(12), right = Own ? S(12) : S(2);
    return Cell.adjusted(left, S(2), -right, -S(2));
}

QSize TCommentBubbles::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const QString text = Index.data(Qt::DisplayRole).toString();
    const QFontMetrics fm(SizedFont(Option.font, 9));
    const QRect r = fm.boundingRect(QRect(0, 0, TextWidth(), 100000), Qt::TextWordWrap, text);
    int h = r.height() + 2 * S(4) + 2 * S(2);
    const QString extra = Index.data(Qt::ToolTipRole).toString();
    if (!extra.isEmpty())
        h += QFontMetrics(SizedFont(Option.font, 8)).height() + S(4);
    return QSize(TextWidth() + 2 * S(4) + S(2) + S(12), h);
}

void TCommentBubbles::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const TCommentsModel &m = fList->Model();
    const ComListData &d = m.Entry(Index.row());
    const bool selected = Option.state & QStyle::State_Selected;
    Painter->save();
    Painter->fillRect(Option.rect, Option.palette.base());
    const QColor fill = selected        ? Option.palette.highlight().color()
                        : d.IsComment   ? QColor(0xFF, 0xE4, 0xB2)
                                        : QColor(0xC0, 0xDC, 0xC0);
    const QRect bubble = BubbleRect(Option.rect, d.IsCurrentUser);
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->setPen(Qt::NoPen);
    Painter->setBrush(fill);
    Painter->drawRoundedRect(bubble, S(4), S(4));
    const QRect inner = bubble.adjusted(S(4), S(4), -S(4), -S(4));
    Painter->setFont(SizedFont(Option.font, 9));
    Painter->setPen(selected ? Qt::white : Qt::black);
    Painter->drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, TCommentsModel::GetDisplayText(d));
    QString extra = TCommentsModel::GetExtraText(d);
    if (!extra.isEmpty()) {
        const QFont small = SizedFont(Option.font, 8);
        Painter->setFont(small);
        Painter->setPen(selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x44, 0x44, 0x44));
        const QFontMetrics fm(small);
        if (fm.horizontalAdvance(extra) > inner.width())
            extra = fm.elidedText(QLocale().toString(d.Timestamp, QLocale::ShortFormat), Qt::ElideRight, inner.width());
        Painter->drawText(inner, Qt::AlignLeft | Qt::AlignBottom, extra);
    }
    Painter->restore();
}

QWidget *TCommentBubbles::createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *e = new QPlainTextEdit(Parent);
    e->setFrameShape(QFrame::NoFrame);
    return e;
}

void TCommentBubbles::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    static_cast<QPlainTextEdit *>(Editor)->setPlainText(Index.data(Qt::EditRole).toString());
}

void TCommentBubbles::setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &Index) const
{
    fList->CommentsListNewText(Index.row(), static_cast<QPlainTextEdit *>(Editor)->toPlainText());
}

void TCommentBubbles::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                                           const QModelIndex &Index) const
{
    Editor->setGeometry(BubbleRect(Option.rect, fList->Model().Entry(Index.row()).IsCurrentUser));
}

// ---------------------------------------------------------------- list

TCommentsList::TCommentsList(QWidget *Parent) : QListView(Parent), fModel(new TCommentsModel(this))
{
    setObjectName(QStringLiteral("CommentsList"));
    setModel(fModel);
    setItemDelegate(new TCommentBubbles(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setWordWrap(true);
}

void TCommentsList::LoadComments(TCustomQozData *Item, const QString &Filter)
{
    fLastComData = Item;
    fLastComHistoryRow = -1;
    std::vector<ComListData> entries;
    if (Item)
        Item->LoadComments(
            [&entries, &Filter](TCustomQozData *, bool IsComment, bool IsCurrentUser, bool IsCreate,
                                const QString &ID, int CID, int HID, int UID,
                                const QDateTime &Timestamp, const QString &Desc,
                                const QString &User, const QString &Text) {
                if (!Filter.isEmpty() && PosTextNoEsc(Filter, Text) < 1 &&
                    PosTextNoEsc(Filter, User) < 1)
                    return;
                entries.push_back({IsComment, IsCurrentUser, IsCreate, ID, CID, HID, UID, Timestamp, Desc, User, Text});
            },
            false, 0, 0);
    fModel->SetEntries(std::move(entries));
}

bool TCommentsList::SaveComBtnClick(const QString &Text)
{
    const QString s = Text.left(kMaxCommentLength).trimmed();
    if (s.isEmpty() || !fLastComData)
        return false;
    ComListData d;
    if (!fLastComData->SaveComment(s, &d))
        return false;
    fModel->Append(d);
    const QModelIndex last = fModel->index(fModel->rowCount() - 1);
    setCurrentIndex(last);
    scrollTo(last);
    return true;
}

void TCommentsList::CommentsListNewText(int Row, const QString &Text)
{
    if (Row < 0 || Row >= fModel->rowCount() || !fLastComData)
        return;
    ComListData &d = fModel->Entry(Row);
    const QString s = Text.left(kMaxCommentLength).trimmed();
    if (s.isEmpty() || s == d.Text)
        return;
    const bool stored = d.IsComment ? fLastComData->EditComment(d.CID, s) : fLastComData->EditHistoryComment(d.HID, s);
    if (!stored)
        return;
    d.Text = s;
    emit fModel->dataChanged(fModel->index(Row), fModel->index(Row));
    // The height follows the new text.
    scheduleDelayedItemsLayout();
}

bool TCommentsList::MayDelete(const ComListData &D) const
{
    return (D.IsComment || D.HID > 0) && (D.IsCurrentUser || FullAccess());
}

bool TCommentsList::DelCommentEnabled() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && MayDelete(fModel->Entry(i.row()));
}

bool TCommentsList::AnySelectedDeletable() const
{
    for (const QModelIndex &i : selectionModel()->selectedRows())
        if (MayDelete(fModel->Entry(i.row())))
            return true;
    return DelCommentEnabled();
}

bool TCommentsList::EditCommentEnabled() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && (fModel->Entry(i.row()).IsCurrentUser || FullAccess());
}

void TCommentsList::DelCommentActExecute()
{
    const QModelIndex focused = currentIndex();
    if (!focused.isValid() || !fLastComData)
        return;
    if (AskYesNo && !AskYesNo(TranslateStrOr(840, "Question"), TranslateStrOr(3519, "Delete the selected entries?")))
        return;
    fSkipHistoryChange = true;
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        rows << focused.row();
    std::sort(rows.begin(), rows.end());
    // The entry to focus afterwards, as a pointer-free key: comment id or version id.
    int focusCID = 0, focusHID = 0, focusRow = -1;
    const int focusedRow = focused.row();
    const auto keyOf = [&](int Row) {
        const ComListData &d = fModel->Entry(Row);
        focusCID = d.IsComment ? d.CID : 0;
        focusHID = d.IsComment ? 0 : d.HID;
        focusRow = Row;
    };
    int removed = 0;
    for (int r : rows) {
        const int row = r - removed;
        const ComListData d = fModel->Entry(row);
        if (!MayDelete(d))
            continue;
        const bool ok = d.IsComment ? fLastComData->DeleteComment(d.CID) : fLastComData->DeleteHistory(d.HID);
        if (!ok)
            continue;
        if (d.IsComment) {
            if (row + 1 < fModel->rowCount())
                keyOf(row + 1);
            else if (row > 0)
                keyOf(row - 1);
            else if (fLastComHistoryRow >= 0 && fLastComHistoryRow < fModel->rowCount() && fLastComHistoryRow != row)
                keyOf(fLastComHistoryRow);
            else
                focusRow = -1;
        } else {
            focusRow = -1;
            for (int n = focusedRow - removed + 1; n < fModel->rowCount(); ++n)
                if (n != row && !fModel->Entry(n).IsComment) {
                    keyOf(n);
                    break;
                }
        }
        if (fLastComHistoryRow == row)
            fLastComHistoryRow = -1;
        else if (fLastComHistoryRow > row)
            --fLastComHistoryRow;
        fModel->RemoveRow(row);
        ++removed;
    }
    // Find the chosen entry again by its key.
    QModelIndex target;
    if (focusRow >= 0)
        for (int n = 0; n < fModel->rowCount(); ++n) {
            const ComListData &d = fModel->Entry(n);
            if ((focusCID && d.IsComment && d.CID == focusCID) || (!focusCID && !d.IsComment && d.HID == focusHID)) {
                target = fModel->index(n);
                break;
            }
        }
    if (target.isValid()) {
        setCurrentIndex(target);
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    } else {
        selectionModel()->clearSelection();
    }
    fSkipHistoryChange = false;
}

int TCommentsList::VersionRowFrom(int Row, int Step) const
{
    if (Row < 0)
        return -1;
    for (int r = Row + Step; r >= 0 && r < fModel->rowCount(); r += Step)
        if (!fModel->Entry(r).IsComment)
            return r;
    return -1;
}

void TCommentsList::FocusRow(int Row)
{
    if (Row < 0)
        return;
    const QModelIndex i = fModel->index(Row);
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void TCommentsList::NextHistoryActExecute()
{
    FocusRow(VersionRowFrom(currentIndex().row(), 1));
}

void TCommentsList::PrevHistoryActExecute()
{
    FocusRow(VersionRowFrom(currentIndex().row(), -1));
}

void TCommentsList::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QListView::currentChanged(Current, Previous);
    if (fSkipHistoryChange || !Current.isValid())
        return;
    const ComListData &d = fModel->Entry(Current.row());
    if (!d.IsComment) {
        fLastComHistoryRow = Current.row();
        if (OnHistoryChange)
            OnHistoryChange(d.HID, d.User);
    } else if (OnCommentFocused) {
        OnCommentFocused(d);
    }
}

void TCommentsList::resizeEvent(QResizeEvent *E)
{
    QListView::resizeEvent(E);
    // Every bubble wraps again in the new width.
    scheduleDelayedItemsLayout();
}

void TCommentsList::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Delete && (E->modifiers() == Qt::NoModifier || E->modifiers() == Qt::ShiftModifier)) {
        if (DelCommentEnabled())
            DelCommentActExecute();
        return;
    }
    QListView::keyPressEvent(E);
}

void TCommentsList::mousePressEvent(QMouseEvent *E)
{
    if (OnHideMemo)
        OnHideMemo();
    QListView::mousePressEvent(E);
}

} // namespace bvx
