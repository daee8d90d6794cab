#pragma once
// The comments of a database item and the history of its stored versions as
// a column of speech bubbles: the user's own entries at the left edge, other
// users' indented; an entry's text edited in place, entries deleted with the
// focus moved by fixed rules, and new comments from the entry field.

#include "phrasedata/nodes.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace bvx
{

// The entry field of a comment: Enter stores it and never breaks a line.
class TCommentMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
signals:
    void Submitted();

protected:
    void keyPressEvent(QKeyEvent *E) override;
};

class TCommentsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    void SetEntries(std::vector<ComListData> Entries);
    void Append(const ComListData &Entry);
    void RemoveRow(int Row);
    ComListData &Entry(int Row) { return fEntries[size_t(Row)]; }
    const ComListData &Entry(int Row) const { return fEntries[size_t(Row)]; }
    // The text shown for an entry and its caption line of date and user.
    static QString GetDisplayText(const ComListData &D);
    static QString GetExtraText(const ComListData &D);
    bool FullAccess = false;

private:
    std::vector<ComListData> fEntries;
};

class TCommentsList : public QListView
{
    Q_OBJECT
public:
    static constexpr int kMaxCommentLength = 512;

    explicit TCommentsList(QWidget *Parent = nullptr);
    TCommentsModel &Model() { return *fModel; }
    // Fills the list with the item's comments and versions (null: empty);
    // with a filter only the entries whose text or user holds it.
    void LoadComments(TCustomQozData *Item, const QString &Filter = {});
    TCustomQozData *LastComData() const { return fLastComData; }
    // The signed-in user may edit and delete every entry.
    void SetFullAccess(bool Value) { fModel->FullAccess = Value; }
    bool FullAccess() const { return fModel->FullAccess; }

    // A new comment from the entry field's text: its first 512 characters,
    // trimmed; nothing for an empty one. True when it was stored.
    bool SaveComBtnClick(const QString &Text);
    // The edited text of an entry stored by the same rule.
    void CommentsListNewText(int Row, const QString &Text);
    // May the focused entry be deleted (a comment or a stored version of
    // the user's own, or with full access).
    bool DelCommentEnabled() const;
    // May at least one selected entry be deleted.
    bool AnySelectedDeletable() const;
    // May the focused entry be edited (the user's own, or with full access).
    bool EditCommentEnabled() const;
    // Deletes the selected entries after a Yes.
    void DelCommentActExecute();
    // The nearest stored version after ("Next version") or before
    // ("Previous version") the focused entry is focused and selected; the
    // commands are enabled while there is one.
    void NextHistoryActExecute();
    void PrevHistoryActExecute();
    bool NextHistoryEnabled() const { return VersionRowFrom(currentIndex().row(), 1) >= 0; }
    bool PrevHistoryEnabled() const { return VersionRowFrom(currentIndex().row(), -1) >= 0; }
    // The question before deleting; without it the answer is Yes.
    std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
    // A stored version was focused: the editor shows it.
    std::function<void(int HID, const QString &User)> OnHistoryChange;
    // A comment was focused.
    std::function<void(const ComListData &Entry)> OnCommentFocused;
    // A click in the list: the entry field closes.
    std::function<void()> OnHideMemo;

protected:
    void resizeEvent(QResizeEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;

private:
    bool MayDelete(const ComListData &D) const;
    // The first entry that is no comment, walking from Row by Step (Row
    // itself not counted; -1: none, or no focused entry).
    int VersionRowFrom(int Row, int Step) const;
    void FocusRow(int Row);
    TCommentsModel *fModel;
    TCustomQozData *fLastComData = nullptr;
    int fLastComHistoryRow = -1;
    bool fSkipHistoryChange = false;
};

// Paints and measures the bubbles.
class TCommentBubbles : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TCommentBubbles(TCommentsList *List);
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    // The width the text of a bubble wraps in.
    int TextWidth() const;
    // The bubble's rectangle in a cell.
    QRect BubbleRect(const QRect &Cell, bool Own) const;
    int S(int Pixels) const;

private:
    TCommentsList *fList;
};

} // namespace bvx
