#include "ui/tree_editors.h"

#include "foundation/hotkey_codes.h"
#include "ui/hotkey_edits.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeView>

namespace bvx
{

namespace
{

bool IsEnter(const QKeyEvent *E)
{
    return E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter;
}

// Clears a flag when the scope ends, also when a step throws.
struct TStoppingScope {
    bool &Flag;
    explicit TStoppingScope(bool &F) : Flag(F) { Flag = true; }
    ~TStoppingScope() { Flag = false; }
};

} // namespace

// ---- TCustomPropertyEditLink -----------------------------------------------------

TCustomPropertyEditLink::TCustomPropertyEditLink() = default;

TCustomPropertyEditLink::~TCustomPropertyEditLink() = default;

QModelIndex TCustomPropertyEditLink::Cell() const
{
    return FNode.isValid() ? FNode.sibling(FNode.row(), FColumn < 0 ? 0 : FColumn) : QModelIndex();
}

bool TCustomPropertyEditLink::PrepareEdit(QTreeView *Tree, const QModelIndex &Node, int Column,
                                          QWidget *Parent)
{
    if (FStopping)
        return false;
    FTree = Tree;
    FNode = Node.siblingAtColumn(0);
    FColumn = Column;
    delete FEdit;
    FEdit = CreateEditControl(Parent ? Parent : Tree->viewport());
    if (!FEdit)
        return false;
    FEdit->hide();
    FEdit->installEventFilter(this);
    if (QWidget *proxy = FEdit->focusProxy())
        proxy->installEventFilter(this);
    SetBounds(Tree->visualRect(Cell()));
    InitEditControl();
    SetEditText(Cell().data(Qt::DisplayRole).toString());
    return true;
}

bool TCustomPropertyEditLink::BeginEdit()
{
    if (FStopping || !FEdit)
        return false;
    FBegun = true;
    FEdit->show();
    FEdit->setFocus(Qt::OtherFocusReason);
    FOldEditText = GetEditText();
    return true;
}

bool TCustomPropertyEditLink::EndEdit()
{
    if (FStopping || !FEdit)
        return false;
    TStoppingScope stopping(FStopping);
    if (IsModified() && FTree && FTree->model())
        FTree->model()->setData(Cell(), GetEditText(), Qt::EditRole);
    if (fDelegate)
        emit fDelegate->closeEditor(FEdit, QAbstractItemDelegate::NoHint);
    EditDone();
    return true;
}

bool TCustomPropertyEditLink::CancelEdit()
{
    if (FStopping || !FEdit)
        return false;
    TStoppingScope stopping(FStopping);
    FEdit->hide();
    if (fDelegate)
        emit fDelegate->closeEditor(FEdit, QAbstractItemDelegate::RevertModelCache);
    EditDone();
    return true;
}

QRect TCustomPropertyEditLink::GetBounds() const
{
    return FEdit ? FEdit->geometry() : QRect();
}

void TCustomPropertyEditLink::SetBounds(QRect R)
{
    if (!FEdit)
        return;
    if (!(fDelegate && fDelegate->GridExtensions) && FTree && FColumn >= 0) {
        const QHeaderView *h = FTree->header();
        R.setLeft(FTree->visualRect(Cell()).left());
        R.setRight(h->sectionViewportPosition(FColumn) + h->sectionSize(FColumn) - 1);
    }
    FEdit->setGeometry(R);
}

bool TCustomPropertyEditLink::EditKeyUp(QKeyEvent *E)
{
    if (IsEnter(E) && E->modifiers() == Qt::NoModifier) {
        EndEdit();
        return true;
    }
    if (E->key() == Qt::Key_Escape) {
        CancelEdit();
        return true;
    }
    return false;
}

bool TCustomPropertyEditLink::EditKeyDown(QKeyEvent *)
{
    return false;
}

QString TCustomPropertyEditLink::GetEditText() const
{
    return FEdit ? FEdit->windowTitle() : QString();
}

void TCustomPropertyEditLink::SetEditText(const QString &Text)
{
    if (FEdit)
        FEdit->setWindowTitle(Text);
}

void TCustomPropertyEditLink::EditDone()
{
    if (FEdit)
        FEdit->hide();
}

bool TCustomPropertyEditLink::eventFilter(QObject *Watched, QEvent *E)
{
    switch (E->type()) {
    case QEvent::Show:
        if (Watched == FEdit && !FBegun)
            BeginEdit();
        break;
    case QEvent::KeyPress:
        return EditKeyDown(static_cast<QKeyEvent *>(E));
    case QEvent::KeyRelease:
        return EditKeyUp(static_cast<QKeyEvent *>(E));
    case QEvent::FocusOut: {
        // A drop-down opening, or the focus moving inside the editor, is no
        // focus loss of the edit.
        const auto *fe = static_cast<QFocusEvent *>(E);
        const QWidget *now = QApplication::focusWidget();
        if (fe->reason() == Qt::PopupFocusReason || (now && FEdit && FEdit->isAncestorOf(now)) ||
            now == FEdit)
            break;
        if (FBegun && !FStopping)
            EndEdit();
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- TMemoPropertyEditLink ---------------------------------------------------------

QWidget *TMemoPropertyEditLink::CreateEditControl(QWidget *Parent)
{
    return new QPlainTextEdit(Parent);
}

void TMemoPropertyEditLink::InitEditControl()
{
    auto *memo = static_cast<QPlainTextEdit *>(FEdit);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setTabChangesFocus(true);
}

bool TMemoPropertyEditLink::EditKeyDown(QKeyEvent *E)
{
    // Enter ends the edit on its release; it never becomes a line break.
    return IsEnter(E);
}

QString TMemoPropertyEditLink::GetEditText() const
{
    return static_cast<QPlainTextEdit *>(FEdit)->toPlainText();
}

void TMemoPropertyEditLink::SetEditText(const QString &Text)
{
    static_cast<QPlainTextEdit *>(FEdit)->setPlainText(Text);
}

void TMemoPropertyEditLink::SetBounds(QRect R)
{
    if (FColumn < 0 && FEdit && FTree) {
        FEdit->setGeometry(0, R.top(), FTree->viewport()->width(), R.height());
        return;
    }
    TCustomPropertyEditLink::SetBounds(R);
}

// ---- TComboPropertyEditLink --------------------------------------------------------

TComboPropertyEditLink::TComboPropertyEditLink(const QString &AList, bool AEditable, bool ASorted)
    : TComboPropertyEditLink(AList.split(QLatin1Char(','), Qt::SkipEmptyParts), AEditable, ASorted)
{
}

TComboPropertyEditLink::TComboPropertyEditLink(const QStringList &APickList, bool AEditable,
                                               bool ASorted)
    : FPickList(APickList), FSorted(ASorted), FEditable(AEditable)
{
}

QWidget *TComboPropertyEditLink::CreateEditControl(QWidget *Parent)
{
    return new QComboBox(Parent);
}

void TComboPropertyEditLink::InitEditControl()
{
    auto *combo = static_cast<QComboBox *>(FEdit);
    QStringList items = FPickList;
    if (FSorted)
        items.sort(Qt::CaseInsensitive);
    combo->setEditable(FEditable);
    combo->addItems(items);
}

QString TComboPropertyEditLink::GetEditText() const
{
    return static_cast<QComboBox *>(FEdit)->currentText();
}

void TComboPropertyEditLink::SetEditText(const QString &Text)
{
    FValue = Text;
    auto *combo = static_cast<QComboBox *>(FEdit);
    if (FEditable)
        combo->setEditText(Text);
    else
        combo->setCurrentIndex(
            combo->findText(Text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TComboPropertyEditLink::SetBounds(QRect R)
{
    if (!FEdit)
        return;
    const int h = FEdit->sizeHint().height();
    R.setTop(R.top() + (R.height() - h) / 2);
    R.setHeight(h);
    FEdit->setGeometry(R);
}

bool TComboPropertyEditLink::EditKeyUp(QKeyEvent *E)
{
    if (IsEnter(E))
        EndEdit();
    else if (E->key() == Qt::Key_Escape)
        CancelEdit();
    return false;
}

// ---- THotkeyPropertyEditLink -------------------------------------------------------

QWidget *THotkeyPropertyEditLink::CreateEditControl(QWidget *Parent)
{
    return new TVisualHotkeyEdit(Parent);
}

void THotkeyPropertyEditLink::InitEditControl()
{
    auto *edit = static_cast<TVisualHotkeyEdit *>(FEdit);
    edit->SetRestrictHotkeys(true);
    edit->SetExcludeKeys(QStringLiteral("27"));
    edit->Translate();
}

bool THotkeyPropertyEditLink::EditKeyDown(QKeyEvent *E)
{
    // Enter and Escape end and cancel the edit; as hotkey input they would
    // replace the hotkey being confirmed.
    return (IsEnter(E) && E->modifiers() == Qt::NoModifier) || E->key() == Qt::Key_Escape;
}

QString THotkeyPropertyEditLink::GetEditText() const
{
    const auto *edit = static_cast<const TVisualHotkeyEdit *>(FEdit);
    return HotkeyCodeToText(edit->IsBadHotkey() ? 0 : edit->Hotkey());
}

void THotkeyPropertyEditLink::SetEditText(const QString &Text)
{
    static_cast<TVisualHotkeyEdit *>(FEdit)->SetHotkey(TextToHotkeyCode(Text));
}

// ---- TPropertyEditDelegate ---------------------------------------------------------

TPropertyEditDelegate::TPropertyEditDelegate(QTreeView *Tree, TLinkMaker MakeLink)
    : QStyledItemDelegate(Tree), fTree(Tree), fMakeLink(std::move(MakeLink))
{
}

QWidget *TPropertyEditDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                                             const QModelIndex &Index) const
{
    TCustomPropertyEditLink *link = fMakeLink ? fMakeLink(Index) : nullptr;
    if (!link)
        return nullptr;
    link->fDelegate = const_cast<TPropertyEditDelegate *>(this);
    const int columns = Index.model()->columnCount(Index.parent());
    const int column = columns <= 1 && fTree->isHeaderHidden() ? -1 : Index.column();
    if (!link->PrepareEdit(fTree, Index, column, Parent)) {
        delete link;
        return nullptr;
    }
    // The link goes with its editor, which the view frees.
    link->setParent(link->Editor());
    return link->Editor();
}

void TPropertyEditDelegate::updateEditorGeometry(QWidget *Editor,
                                                 const QStyleOptionViewItem &Option,
                                                 const QModelIndex &) const
{
    if (auto *link =
            Editor->findChild<TCustomPropertyEditLink *>(QString(), Qt::FindDirectChildrenOnly))
        link->SetBounds(Option.rect);
}

} // namespace bvx
