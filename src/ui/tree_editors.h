#pragma once
// In-place editors of tree cells: a memo for comment lists, a combo box and a
// hotkey editor. An edit link prepares the editor over the cell, starts the
// edit when it is shown, and ends it (writing the text only when it changed)
// or cancels it. The tree reaches the links through TPropertyEditDelegate.

#include <QObject>
#include <QPersistentModelIndex>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;
class QTreeView;

namespace bvx
{

class TPropertyEditDelegate;

class TCustomPropertyEditLink : public QObject
{
    Q_OBJECT
public:
    TCustomPropertyEditLink();
    ~TCustomPropertyEditLink() override;

    // The edit-link operations; each refuses (false) while an end or cancel
    // is in progress.
    bool PrepareEdit(QTreeView *Tree, const QModelIndex &Node, int Column, QWidget *Parent);
    bool BeginEdit();
    bool EndEdit();
    bool CancelEdit();
    QRect GetBounds() const;
    virtual void SetBounds(QRect R);

    QWidget *Editor() const { return FEdit; }
    bool Stopping() const { return FStopping; }

protected:
    virtual QWidget *CreateEditControl(QWidget *Parent) = 0;
    // Enter without modifiers ends, Escape cancels; true consumes the key.
    virtual bool EditKeyUp(QKeyEvent *E);
    // A key press on its way to the editor; true keeps it from the editor.
    virtual bool EditKeyDown(QKeyEvent *E);
    virtual QString GetEditText() const;
    virtual bool IsModified() const { return GetEditText() != FOldEditText; }
    virtual void InitEditControl() {}
    virtual void SetEditText(const QString &Text);
    virtual void EditDone();
    bool eventFilter(QObject *Watched, QEvent *E) override;

    QWidget *FEdit = nullptr;
    QTreeView *FTree = nullptr;
    QPersistentModelIndex FNode;
    int FColumn = 0;
    QString FOldEditText;
    bool FStopping = false;
    bool FBegun = false;

private:
    friend class TPropertyEditDelegate;
    QModelIndex Cell() const;
    TPropertyEditDelegate *fDelegate = nullptr;
};

class TMemoPropertyEditLink : public TCustomPropertyEditLink
{
    Q_OBJECT
public:
    using TCustomPropertyEditLink::TCustomPropertyEditLink;
    void SetBounds(QRect R) override;

protected:
    QWidget *CreateEditControl(QWidget *Parent) override;
    bool EditKeyDown(QKeyEvent *E) override;
    QString GetEditText() const override;
    void InitEditControl() override;
    void SetEditText(const QString &Text) override;
};

class TComboPropertyEditLink : public TCustomPropertyEditLink
{
    Q_OBJECT
public:
    // The pick list as comma-separated text or as lines.
    TComboPropertyEditLink(const QString &AList, bool AEditable, bool ASorted);
    TComboPropertyEditLink(const QStringList &APickList, bool AEditable, bool ASorted);
    void SetBounds(QRect R) override;

protected:
    QWidget *CreateEditControl(QWidget *Parent) override;
    bool EditKeyUp(QKeyEvent *E) override;
    QString GetEditText() const override;
    void InitEditControl() override;
    void SetEditText(const QString &Text) override;

private:
    QStringList FPickList;
    bool FSorted;
    bool FEditable;
    QString FValue;
};

class THotkeyPropertyEditLink : public TCustomPropertyEditLink
{
    Q_OBJECT
public:
    using TCustomPropertyEditLink::TCustomPropertyEditLink;

protected:
    QWidget *CreateEditControl(QWidget *Parent) override;
    bool EditKeyDown(QKeyEvent *E) override;
    QString GetEditText() const override;
    void InitEditControl() override;
    void SetEditText(const QString &Text) override;
};

// The tree's editing through edit links: MakeLink gives the link for a cell
// (none: the cell is not edited). The link lives as long as its editor.
class TPropertyEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using TLinkMaker = std::function<TCustomPropertyEditLink *(const QModelIndex &)>;
    TPropertyEditDelegate(QTreeView *Tree, TLinkMaker MakeLink);

    // With grid extensions the editor takes the cell rectangle as given;
    // without, it spans from the node's text to the column's right edge.
    bool GridExtensions = false;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                              const QModelIndex &Index) const override;

protected:
    // The links handle keys and focus themselves.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    friend class TCustomPropertyEditLink;
    QTreeView *fTree;
    TLinkMaker fMakeLink;
};

} // namespace bvx
