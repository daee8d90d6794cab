/*
 * Runs a dialog in which phrases are picked from a checkable source tree into an ordered list,
 * which then becomes macro text or an output file. The nodes, list entries and combo entries carry
 * bare pointers to phrase data; links keep pointing at the link, and their targets are looked up
 * when something is shown, judged or written. Adding, dropping and applying a saved selection all
 * end in Append, and GetTemplate turns the list into insert macros that ApplyTemplate can read
 * back. A search shows clones in a second tree, so code that reads ticks or selections asks
 * VisibleTree first. The caller sets its data and options before the first show, because the
 * template lists are filled once at that point.
 */
#include "integrations/document_generator.h"

#include "foundation/system_shell.h"
#include "foundation/text_filenames.h"
#include "integrations/preview_document.h"
#include "macros/macro_options.h"
#include "macros/macro_syntax.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"
#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

constexpr int kItemRole = Qt::UserRole + 1;

// A missing node or one without the role gives null, so the result has to pass a null check such
// as the one in IsPickable. The role holds a bare pointer that the node does not own: the data
// item has to outlive the nodes showing it.
TCustomQozData *ItemOf(const QTreeWidgetItem *Node)
{
    return Node ? static_cast<TCustomQozData *>(Node->data(0, kItemRole).value<void *>()) : nullptr;
}

TCustomQozData *ItemOf(const QListWidgetItem *Entry)
{
    return Entry ? static_cast<TCustomQozData *>(Entry->data(kItemRole).value<void *>()) : nullptr;
}

// Null counts as not pickable. The type is read from D itself, which is why callers here pass the
// result of Shown: a link to a phrase is then judged as the phrase.
bool IsPickable(const TCustomQozData *D)
{
    if (!D)
        return false;
    const TQozDataType t = D->DataType();
    return t == dtPhrase || t == dtVariable || t == dtTEData;
}

// The item a node shows: a link stands for its target when there is one.
TCustomQozData *Shown(TCustomQozData *D)
{
    // Null passes straight through, so the result of ItemOf can be handed in unchecked.
    if (D && D->IsLink())
        if (TCustomQozData *target = D->LinkData())
            return target;
    return D;
}

// Visits a node before its children, top to bottom, and goes into collapsed folders too. Lists
// gathered this way follow the order of the tree, not the order of the clicks. Do must not add or
// delete nodes, since the child indexes are still in use while it runs.
void ForEachNode(QTreeWidgetItem *Node, const std::function<void(QTreeWidgetItem *)> &Do)
{
    Do(Node);
    for (int i = 0; i < Node->childCount(); ++i)
        ForEachNode(Node->child(i), Do);
}

void ForEachNode(QTreeWidget *Tree, const std::function<void(QTreeWidgetItem *)> &Do)
{
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        ForEachNode(Tree->topLevelItem(i), Do);
}

// What a drag out of one of the window's views carries: the view's name
// (the items are the ones picked there).
const QString kDragOrigin = QStringLiteral("application/x-brevantix-docgen-origin");

// The base view may return no mime data, in which case an object is created so that the mark can
// still travel. The mark is the view's object name, and the drop handler compares it with the
// names of its own views: renaming a view only where it is created or only in a comparison breaks
// dragging.
QMimeData *WithOrigin(QMimeData *Data, const QWidget *View)
{
    if (!Data)
        Data = new QMimeData;
    Data->setData(kDragOrigin, View->objectName().toUtf8());
    return Data;
}

// Differs from a plain tree in the origin mark its drags carry, by which the picked list
// recognises them.
class TSourceTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return QTreeWidget::mimeTypes() << kDragOrigin; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &Items) const override
    {
        return WithOrigin(QTreeWidget::mimeData(Items), this);
    }
};

// The object name passed in is also the drag origin, so it has to differ between the trees. The
// custom context menu policy makes the tree emit a signal instead, which the constructor leads to
// ShowTreeMenu.
QTreeWidget *NewTree(QWidget *Parent, const QString &Name)
{
    auto *t = new TSourceTree(Parent);
    t->setObjectName(Name);
    t->setHeaderHidden(true);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Phrases are dragged out into the picked list, never moved away.
    t->setDragDropMode(QAbstractItemView::DragOnly);
    t->setDefaultDropAction(Qt::CopyAction);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

// The picked list: drops from the source trees and moves within it are
// placed by the window.
class TDestList : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // Set by the window after construction. It returns true when it has placed the items itself;
    // with false, or while it is unset, the drop is ignored.
    std::function<bool(QDropEvent *)> OnDrop;

protected:
    QStringList mimeTypes() const override { return QListWidget::mimeTypes() << kDragOrigin; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &Items) const override
    {
        return WithOrigin(QListWidget::mimeData(Items), this);
    }
    void dragEnterEvent(QDragEnterEvent *E) override
    {
        // Drags without the origin mark, such as text or files from other programs, are refused as
        // soon as they enter.
        if (!E->mimeData()->hasFormat(kDragOrigin)) {
            E->ignore();
            return;
        }
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dragMoveEvent(QDragMoveEvent *E) override
    {
        // The base class goes first because it draws the drop indicator and scrolls at the edges.
        // Its own verdict on the event is then replaced by the check for the origin mark.
        QListWidget::dragMoveEvent(E);
        if (!E->mimeData()->hasFormat(kDragOrigin)) {
            E->ignore();
            return;
        }
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dropEvent(QDropEvent *E) override
    {
        if (OnDrop && OnDrop(E)) {
            // Copy: the view the drag came from removes nothing.
            E->setDropAction(Qt::CopyAction);
            E->accept();
            return;
        }
        E->ignore();
    }
};

QString OfTemplates()
{
    return TranslateStrOr(2081, "Templates|*.dotm;*.dotx;*.ott|All files|*");
}

} // namespace

// Writes the macro that ApplyTemplate later reads: the unique path after -id finds the phrase
// again, and the variable name is derived from the description. Item must not be null. GetTemplate
// passes the target of a link, so the path written is the target's.
QString DocGenInsertMacro(TCustomQozData *Item)
{
    return QStringLiteral("{#insert -id ") + Item->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
           TGlobalVariable::PrepareVariableName(Item->Description()) + u'}';
}

// Builds the widgets, then the layouts, then the connections, and ends with UpdateButtons so that
// the buttons match the still empty lists. No phrase data is read here: the source tree comes with
// SetDataList and the template lists with the first show.
TDocMan::TDocMan(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TDocMan"));
    setWindowTitle(TranslateStrOr(2335, "Document generator"));
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(TranslateStrOr(2337, "Search"));
    CancelSearchBtn = new QToolButton(this);
    CancelSearchBtn->setObjectName(QStringLiteral("CancelSearchBtn"));
    CancelSearchBtn->setText(QStringLiteral("\u2715"));
    CancelSearchBtn->setToolTip(TranslateStrOr(6682, "Clear the search"));
    CancelSearchBtn->setAutoRaise(true);
    CancelSearchBtn->hide();
    SourceTree = NewTree(this, QStringLiteral("SourceTree"));
    FilterTree = NewTree(this, QStringLiteral("FilterTree"));
    FilterTree->hide();
    auto *dest = new TDestList(this);
    DestTree = dest;
    DestTree->setObjectName(QStringLiteral("DestTree"));
    DestTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DestTree->setDragDropMode(QAbstractItemView::DragDrop);
    DestTree->setDefaultDropAction(Qt::MoveAction);
    DestTree->setContextMenuPolicy(Qt::CustomContextMenu);
    AddBtn = new QPushButton(TranslateStrOr(5350, "&Add >"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn = new QPushButton(TranslateStrOr(5351, "< &Remove"), this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    PreviewBtn = new QPushButton(TranslateStrOr(6675, "&Preview selected"), this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    TplLbl = new QLabel(TranslateStrOr(6676, "Saved selection:"), this);
    TplLbl->setObjectName(QStringLiteral("TplLbl"));
    TemplateCombo = new QComboBox(this);
    TemplateCombo->setObjectName(QStringLiteral("TemplateCombo"));
    TemplateCombo->setMinimumContentsLength(16);
    TplLbl->setBuddy(TemplateCombo);
    SaveBtn = new QPushButton(TranslateStrOr(6678, "Save selection"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    DotCombo = new QComboBox(this);
    DotCombo->setObjectName(QStringLiteral("DotCombo"));
    DotBtn = new QPushButton(TranslateStrOr(6677, "Select template"), this);
    DotBtn->setObjectName(QStringLiteral("DotBtn"));
    OKBtn = new QPushButton(TranslateStrOr(2109, "&Output to target application"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    SaveFileBtn = new QPushButton(TranslateStrOr(2373, "&Save to file"), this);
    SaveFileBtn->setObjectName(QStringLiteral("SaveFileBtn"));
    SaveFileBtn->setToolTip(TranslateStrOr(2373, "&Save to file").remove(u'&'));
    CancelBtn = new QPushButton(TranslateStrOr(5352, "Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // These start hidden because it is not yet known whether saved selections or word-processor
    // templates apply. FillTemplates and FillDotTemplates show the ones that do.
    for (QWidget *w : {static_cast<QWidget *>(TplLbl), static_cast<QWidget *>(TemplateCombo),
                       static_cast<QWidget *>(SaveBtn), static_cast<QWidget *>(DotCombo),
                       static_cast<QWidget *>(DotBtn)})
        w->hide();
    // Each change of the search text restarts this single shot, so the tree is searched once
    // typing pauses. Three letters typed 200 ms apart give one search, 500 ms after the third.
    fDelayTimer = new QTimer(this);
    fDelayTimer->setSingleShot(true);
    fDelayTimer->setInterval(500);

    TreePopup = new QMenu(this);
    TreePopup->setObjectName(QStringLiteral("TreePopup"));
    PreviewAct = TreePopup->addAction(TranslateStrOr(6681, "Preview"));
    PreviewAct->setObjectName(QStringLiteral("PreviewAct"));
    AddAct = TreePopup->addAction(TranslateStrOr(6679, "Add"));
    AddAct->setObjectName(QStringLiteral("AddAct"));
    DelAct = TreePopup->addAction(TranslateStrOr(6680, "Remove"));
    DelAct->setObjectName(QStringLiteral("DelAct"));
    SelAllAct = new QAction(this);
    SelAllAct->setObjectName(QStringLiteral("SelAllAct"));
    SelAllAct->setShortcut(QKeySequence::SelectAll);
    SelAllAct->setShortcutContext(Qt::WindowShortcut);
    addAction(SelAllAct);
    SearchAct = new QAction(this);
    SearchAct->setObjectName(QStringLiteral("SearchAct"));
    SearchAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchAct->setShortcutContext(Qt::WindowShortcut);
    addAction(SearchAct);

    auto *templates = new QHBoxLayout;
    templates->addWidget(TplLbl);
    templates->addWidget(TemplateCombo, 1);
    templates->addWidget(SaveBtn);
    auto *search = new QHBoxLayout;
    search->setSpacing(2);
    search->addWidget(FindEdit, 1);
    search->addWidget(CancelSearchBtn);
    auto *left = new QVBoxLayout;
    left->addLayout(search);
    left->addWidget(SourceTree);
    left->addWidget(FilterTree);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddBtn);
    middle->addWidget(DelBtn);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(templates);
    right->addWidget(new QLabel(TranslateStrOr(5353, "Phrases of the document, in order:"), this));
    right->addWidget(DestTree);
    auto *previewRow = new QHBoxLayout;
    previewRow->addStretch();
    previewRow->addWidget(PreviewBtn);
    right->addLayout(previewRow);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 51);
    lists->addLayout(middle);
    lists->addLayout(right, 49);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DotCombo);
    buttons->addWidget(DotBtn);
    buttons->addStretch();
    buttons->addWidget(SaveFileBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);
    resize(760, 500);

    connect(AddBtn, &QPushButton::clicked, this, &TDocMan::AddSelected);
    connect(DelBtn, &QPushButton::clicked, this, &TDocMan::RemoveSelected);
    connect(AddAct, &QAction::triggered, this, &TDocMan::AddSelected);
    connect(DelAct, &QAction::triggered, this, &TDocMan::RemoveSelected);
    connect(PreviewBtn, &QPushButton::clicked, this, [this] {
        ShowPreview(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    });
    connect(PreviewAct, &QAction::triggered, this, [this] {
        // The focused tree's selected phrases as a page, in a window of its own.
        QList<TCustomQozData *> list;
        // The focused widget tells which side the command is meant for. This works from the
        // context menu because ShowTreeMenu focuses the view before it opens the menu.
        if (QApplication::focusWidget() == DestTree) {
            for (int i = 0; i < DestTree->count(); ++i)
                if (DestTree->item(i)->isSelected())
                    list << Shown(ItemOf(DestTree->item(i)));
        } else {
            ForEachNode(VisibleTree(), [&](QTreeWidgetItem *N) {
                if (N->isSelected() && IsPickable(Shown(ItemOf(N))))
                    list << Shown(ItemOf(N));
            });
        }
        if (list.isEmpty())
            return;
        TPreviewDocDlg page(this);
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The empty template name makes this page independent of the chosen TemplateFile, unlike
        // the page that ShowPreview builds.
        const bool ok = page.WordPreview(list, QString(), error);
        // The wait cursor is taken off before the error box or the modal page opens, since an
        // override cursor would otherwise stay over them.
        QApplication::restoreOverrideCursor();
        if (!ok) {
            ShowErrorBox(error);
            return;
        }
        RunModal(page);
    });
    // saveToFile is read at the click, not when connecting, so the one button outputs or saves
    // depending on the current state. UpdateOutput keeps its caption in step.
    connect(OKBtn, &QPushButton::clicked, this, [this] { Accept(saveToFile); });
    connect(SaveFileBtn, &QPushButton::clicked, this, [this] { Accept(true); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveTemplate(); });
    connect(DotBtn, &QPushButton::clicked, this, &TDocMan::ChooseDotFile);
    // The activated signal comes from choices of the user, not from setCurrentIndex. Code that
    // sets the index therefore has to apply the entry itself, as FillTemplates does, or can leave
    // the picked list alone, as SaveTemplate does.
    connect(TemplateCombo, &QComboBox::activated, this, &TDocMan::TemplateChosen);
    connect(DotCombo, &QComboBox::activated, this, [this](int Index) {
        // The inserted first entry stands for no choice.
        const QString name = DotCombo->itemData(Index).toString();
        if (!name.isEmpty())
            TemplateFile = QDir(TemplateDir).filePath(name);
    });
    connect(SelAllAct, &QAction::triggered, this, &TDocMan::SelectAll);
    connect(SearchAct, &QAction::triggered, this, [this] {
        FindEdit->setFocus(Qt::ShortcutFocusReason);
        FindEdit->selectAll();
    });
    connect(CancelSearchBtn, &QToolButton::clicked, this, [this] {
        // Clearing the text goes through textChanged, so the full tree returns when the delay
        // timer fires and not at once.
        FindEdit->clear();
        FindEdit->setFocus();
    });
    for (QTreeWidget *t : {SourceTree, FilterTree}) {
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
        // A folder's tick goes to its direct children without children.
        connect(t, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Node, int) {
            if (fSkipCheck || Node->childCount() == 0)
                return;
            // Setting the children's ticks raises itemChanged again on the same tree. The flag
            // mutes this handler meanwhile, and the buttons are updated once for the whole folder.
            fSkipCheck = true;
            for (int i = 0; i < Node->childCount(); ++i)
                if (Node->child(i)->childCount() == 0)
                    Node->child(i)->setCheckState(0, Node->checkState(0));
            fSkipCheck = false;
            UpdateButtons();
        });
        connect(t, &QTreeWidget::itemSelectionChanged, this, &TDocMan::UpdateButtons);
        connect(t, &QWidget::customContextMenuRequested, this,
                [this, t](const QPoint &At) { ShowTreeMenu(t, At); });
        t->installEventFilter(this);
    }
    connect(DestTree, &QListWidget::itemSelectionChanged, this, &TDocMan::UpdateButtons);
    connect(DestTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { ShowTreeMenu(DestTree, At); });
    DestTree->installEventFilter(this);
    FindEdit->installEventFilter(this);
    TemplateCombo->installEventFilter(this);
    dest->OnDrop = [this](QDropEvent *E) {
        // The row is worked out while the moved entries are still in the list; the loop below
        // corrects it for their removal.
        const int row = DropRow(E->position().toPoint());
        const QString origin = QString::fromUtf8(E->mimeData()->data(kDragOrigin));
        if (origin == DestTree->objectName()) {
            // Moves the selected entries, the one dropped on excepted.
            QListWidgetItem *target = DestTree->itemAt(E->position().toPoint());
            QList<TCustomQozData *> moved;
            // Every moved entry above the drop row lowers the insert position by one. With A, B,
            // C, D and A and B dropped on the lower part of C, the row is 3 and both count, so the
            // position becomes 1. Removing them leaves C, D and inserting at 1 gives C, A, B, D.
            int at = row;
            for (int i = 0; i < DestTree->count(); ++i) {
                QListWidgetItem *e = DestTree->item(i);
                if (e->isSelected() && e != target) {
                    moved << ItemOf(e);
                    if (i < row)
                        --at;
                }
            }
            // Runs from the end so that taking an entry out does not shift the indexes still to be
            // visited. takeItem hands over ownership, hence the delete.
            for (int i = DestTree->count() - 1; i >= 0; --i)
                if (DestTree->item(i)->isSelected() && DestTree->item(i) != target)
                    delete DestTree->takeItem(i);
            DropOnDest(moved, at);
            return true;
        }
        if (origin == SourceTree->objectName() || origin == FilterTree->objectName()) {
            DropOnDest(Dragged(), row);
            return true;
        }
        return false;
    };
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &Text) {
        fDelayTimer->stop();
        CancelSearchBtn->setVisible(!Text.isEmpty());
        fDelayTimer->start();
    });
    connect(fDelayTimer, &QTimer::timeout, this, [this] { Filter(FindEdit->text()); });
    UpdateButtons();
}

// The preview window is created without a parent, so Qt does not delete it together with this
// dialog. Deleting null does nothing when no preview was ever shown.
TDocMan::~TDocMan()
{
    delete fPreview;
}

// Set TemplateTarget before this call: the tree is built here, and whether it contains the folder
// of saved selections is noted by comparing with TemplateTarget along the way.
void TDocMan::SetDataList(const QList<TCustomQozData *> &AList)
{
    fSourceList = AList;
    BuildSourceTree();
}

// A null Parent puts the node at the top level of SourceTree. For a link the label is the target's
// description while the stored pointer stays the link itself, so code reading the node has to go
// through Shown again.
QTreeWidgetItem *TDocMan::NewNode(QTreeWidgetItem *Parent, TCustomQozData *Item, bool Checkable)
{
    auto *node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(SourceTree);
    node->setText(0, Shown(Item)->Description());
    node->setData(0, kItemRole, QVariant::fromValue<void *>(Item));
    if (Checkable) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    return node;
}

// Adds the readable, pickable content of Folder below Parent and calls itself for subfolders. A
// null Folder, or an item that is not a folder, adds nothing.
void TDocMan::AddChildren(QTreeWidgetItem *Parent, TCustomQozData *Folder)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f)
        return;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
        TCustomQozData *shown = Shown(c);
        if (!shown->CheckCanRead() || shown->IsTrashFolder())
            continue;
        if (shown->IsFolder()) {
            // The check comes before empty folders are skipped. An empty folder for saved
            // selections has no node yet, but the first selection saved into it must still cause
            // the tree to be rebuilt.
            TCustomQozFolder *sub = shown->AsFolder();
            if (sub && sub == TemplateTarget)
                fTemplatesInTree = true;
            if (!sub || !sub->FirstChild())
                continue;
            QTreeWidgetItem *node = NewNode(Parent, c, true);
            AddChildren(node, shown);
            // A folder can have children and still show none, for example when none of them may be
            // read. Its node has to exist before the children can be added, so it is removed
            // afterwards.
            if (node->childCount() == 0)
                delete node;
        } else if (IsPickable(shown)) {
            NewNode(Parent, c, true);
        }
    }
}

// Starts over from fSourceList, so ticks, selection and opened folders of SourceTree are lost. A
// root folder gets no node of its own: its children become the top level. FilterTree is not
// touched.
void TDocMan::BuildSourceTree()
{
    fSkipCheck = true;
    SourceTree->clear();
    fTemplatesInTree = false;
    for (TCustomQozData *root : fSourceList) {
        if (!root || !root->CheckCanRead())
            continue;
        if (root->IsFolder())
            AddChildren(nullptr, Shown(root));
        else if (IsPickable(Shown(root)))
            NewNode(nullptr, root, true);
    }
    // Phrase files show their content opened.
    SourceTree->expandToDepth(0);
    fSkipCheck = false;
    UpdateButtons();
}

// Ticks and selections count in the tree on screen. The search results are clones with ticks of
// their own, so reading the hidden tree would act on nodes the user does not see.
QTreeWidget *TDocMan::VisibleTree() const
{
    return fFiltered ? FilterTree : SourceTree;
}

// Inserts at Row, or at the end when Row is negative or past the last entry. Duplicates are
// allowed, so a phrase may appear in the document more than once. The new entry is selected on top
// of the existing selection, which is why callers clear that first when just the new ones should
// stay marked.
void TDocMan::Append(TCustomQozData *Item, int Row)
{
    auto *entry = new QListWidgetItem(Shown(Item)->Description());
    entry->setData(kItemRole, QVariant::fromValue<void *>(Item));
    if (Row < 0 || Row > DestTree->count())
        DestTree->addItem(entry);
    else
        DestTree->insertItem(Row, entry);
    entry->setSelected(true);
}

// Ticks take precedence: with A and B ticked and C selected, A and B are added and C is not. The
// nodes are gathered before anything is changed, and the entries follow the order of the tree.
// Ticked folders add nothing themselves but lose their tick too.
void TDocMan::AddSelected()
{
    QTreeWidget *tree = VisibleTree();
    QList<QTreeWidgetItem *> ticked;
    ForEachNode(tree, [&](QTreeWidgetItem *N) {
        if ((N->flags() & Qt::ItemIsUserCheckable) && N->checkState(0) == Qt::Checked)
            ticked << N;
    });
    DestTree->clearSelection();
    if (!ticked.isEmpty()) {
        // Ticked nodes win over the selection; the ticks are cleared.
        fSkipCheck = true;
        for (QTreeWidgetItem *n : ticked) {
            if (IsPickable(Shown(ItemOf(n))))
                Append(ItemOf(n));
            n->setCheckState(0, Qt::Unchecked);
        }
        fSkipCheck = false;
    } else {
        QList<QTreeWidgetItem *> selected;
        ForEachNode(tree, [&](QTreeWidgetItem *N) {
            if (N->isSelected())
                selected << N;
        });
        for (QTreeWidgetItem *n : selected)
            if (IsPickable(Shown(ItemOf(n))))
                Append(ItemOf(n));
    }
    UpdateButtons();
}

void TDocMan::RemoveSelected()
{
    // Deleting a list entry also takes it out of its list, and selectedItems returns a separate
    // list, so the loop is not disturbed. The phrases behind the entries are untouched.
    qDeleteAll(DestTree->selectedItems());
    UpdateButtons();
}

// Returns the stored items in list order, links unresolved and duplicates included.
QList<TCustomQozData *> TDocMan::Picked() const
{
    QList<TCustomQozData *> list;
    for (int i = 0; i < DestTree->count(); ++i)
        list << ItemOf(DestTree->item(i));
    return list;
}

// Joins one insert macro per entry, with Separator between them and none at the ends. With
// saveToFile set, that text becomes the source of an output macro that also names the target file
// and, if there is one, the template. SaveTemplate relies on the plain form without this wrapper.
QString TDocMan::GetTemplate() const
{
    QString text;
    for (TCustomQozData *item : Picked()) {
        if (!text.isEmpty() && !Separator.isEmpty())
            text += Separator;
        text += DocGenInsertMacro(Shown(item));
    }
    if (!saveToFile)
        return text;
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a %2 inside the macro text would be taken for the marker of the target file.
    QString out = QStringLiteral("{#output -source %1 -target %2").arg(text, TargetFile);
    if (!TemplateFile.isEmpty())
        out += QStringLiteral(" -filetemplate ") + TemplateFile;
    // Appended as it stands, with no blank put before it, so the value has to bring its own
    // leading blank.
    if (!addOutParam.isEmpty())
        out += addOutParam;
    return out + u'}';
}

// A node whose text matches is copied with its whole subtree and not searched further, so a
// matching phrase inside a matching folder does not appear a second time at the top level. Below a
// node that does not match, the search goes on. The clones share the data pointers of the
// originals.
void TDocMan::CopyMatches(QTreeWidgetItem *From, const QString &Text)
{
    if (From->text(0).contains(Text, Qt::CaseInsensitive)) {
        FilterTree->addTopLevelItem(From->clone());
        return;
    }
    for (int i = 0; i < From->childCount(); ++i)
        CopyMatches(From->child(i), Text);
}

// Switches between the full tree and the matches. An empty text restores the full tree. The timer
// is stopped first because callers also come here directly, and a pending search would repeat the
// work.
void TDocMan::Filter(const QString &Text)
{
    fDelayTimer->stop();
    if (Text.isEmpty()) {
        fFiltered = false;
        fOldFilter.clear();
        FilterTree->clear();
        FilterTree->hide();
        SourceTree->show();
        UpdateButtons();
        return;
    }
    fSkipCheck = true;
    if (!fOldFilter.isEmpty() && Text.startsWith(fOldFilter, Qt::CaseInsensitive) && fFiltered) {
        // A longer search narrows the results already shown.
        fOldFilter = Text;
        for (int i = FilterTree->topLevelItemCount() - 1; i >= 0; --i)
            if (!FilterTree->topLevelItem(i)->text(0).contains(Text, Qt::CaseInsensitive))
                delete FilterTree->takeTopLevelItem(i);
    } else {
        fOldFilter = Text;
        FilterTree->clear();
        for (int i = 0; i < SourceTree->topLevelItemCount(); ++i)
            CopyMatches(SourceTree->topLevelItem(i), Text);
    }
    fSkipCheck = false;
    fFiltered = FilterTree->topLevelItemCount() > 0;
    // Nothing found: the whole tree stays, the text too.
    SourceTree->setVisible(!fFiltered);
    FilterTree->setVisible(fFiltered);
    if (!fFiltered)
        fOldFilter.clear();
    else if (FilterTree->selectedItems().isEmpty()) {
        // Selects something so that a match can be added straight away. A single folder as the
        // result is opened and its first child selected, since a folder itself cannot be added.
        // NoUpdate moves the current item without changing the selection just made.
        QTreeWidgetItem *first = FilterTree->topLevelItem(0);
        if (FilterTree->topLevelItemCount() == 1 && first->childCount() > 0) {
            first->setExpanded(true);
            first->child(0)->setSelected(true);
            FilterTree->setCurrentItem(first->child(0), 0, QItemSelectionModel::NoUpdate);
        } else {
            first->setSelected(true);
            FilterTree->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
        }
    }
    UpdateButtons();
}

// Has to run after a change to ticks, selection or the picked list. Folders do not enable the add
// button, as they are not pickable. Saving needs at least two entries, the same limit SaveTemplate
// checks.
void TDocMan::UpdateButtons()
{
    bool canAdd = false;
    ForEachNode(VisibleTree(), [&](QTreeWidgetItem *N) {
        if (IsPickable(Shown(ItemOf(N))) && (N->isSelected() || N->checkState(0) == Qt::Checked))
            canAdd = true;
    });
    AddBtn->setEnabled(canAdd);
    DelBtn->setEnabled(!DestTree->selectedItems().isEmpty());
    const bool any = DestTree->count() > 0;
    OKBtn->setEnabled(any);
    SaveFileBtn->setEnabled(any);
    PreviewBtn->setEnabled(any);
    SaveBtn->setEnabled(DestTree->count() > 1 && TemplateTarget);
}

// ---- saved selections -------------------------------------------------------

void TDocMan::FillTemplates()
{
    TemplateCombo->clear();
    QList<TCustomQozData *> listed;
    if (DefTemplate && IsPickable(Shown(DefTemplate))) {
        TemplateCombo->addItem(Shown(DefTemplate)->Description(), QVariant::fromValue<void *>(DefTemplate));
        listed << Shown(DefTemplate);
    }
    if (TemplateTarget) {
        TemplateTarget->CheckSQLLoaded(true);
        for (TCustomQozData *c = TemplateTarget->FirstChild(); c; c = c->NextData()) {
            TCustomQozData *shown = Shown(c);
            if (shown->DataType() != dtPhrase || !shown->CheckCanRead() || listed.contains(shown))
                continue;
            TemplateCombo->addItem(shown->Description(), QVariant::fromValue<void *>(c));
            listed << shown;
        }
    }
    // Without a DefTemplate an entry with a null pointer comes first, so opening the window does
    // not apply whichever saved selection happens to be first.
    if (TemplateCombo->count() > 0 && !DefTemplate)
        TemplateCombo->insertItem(0, TranslateStrOr(2354, "(no saved selection)"),
                                  QVariant::fromValue<void *>(nullptr));
    const bool any = TemplateCombo->count() > 0;
    TemplateCombo->setEnabled(any);
    const bool shown = TemplateTarget || any;
    TemplateCombo->setVisible(shown);
    TplLbl->setVisible(shown);
    SaveBtn->setVisible(TemplateTarget && TemplateTarget->CheckCanChange());
    if (any) {
        TemplateCombo->setCurrentIndex(0);
        // Called by hand because setting the index does not emit activated. An applicable
        // DefTemplate thus fills the picked list at once, while the null entry leaves it alone.
        TemplateChosen(0);
    }
    UpdateButtons();
}

void TDocMan::TemplateChosen(int Index)
{
    if (auto *t = static_cast<TCustomQozData *>(TemplateCombo->itemData(Index).value<void *>()))
        ApplyTemplate(t);
}

// Replaces the picked list with the phrases named by the insert macros in the template's text.
// Separators and other macros are passed over, and a phrase that can no longer be found is left
// out without a message. An item that is not a phrase leaves the list as it was.
void TDocMan::ApplyTemplate(TCustomQozData *Template)
{
    auto *phrase = dynamic_cast<TQozPhrase *>(Shown(Template));
    if (!phrase)
        return;
    DestTree->clear();
    const QString text = phrase->GetPlainText(false);
    bool isVariable = false;
    // Positions count from 1 and 0 or less means no further macro. A variable is stepped over by
    // searching on from the next character.
    for (int p = FindNextMacroStart(text, 1, isVariable); p > 0; p = FindNextMacroStart(text, p + 1, isVariable)) {
        if (isVariable)
            continue;
        const int end = FindMacroEnd(text, p + 2, false);
        if (end <= p)
            break;
        // "{#insert ...}": the option text after the name.
        const QString macro = text.mid(p - 1, end - p + 1);
        // Drops the two leading characters and the closing brace. For a 15-character macro
        // "{#insert -id X}" starting at 1, the end is 15 and the body "insert -id X" has 12
        // characters; what follows the name and its blank is "-id X".
        const QString body = macro.mid(2, macro.size() - 3);
        const QString name = body.section(u' ', 0, 0);
        if (name.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0) {
            const QString params = RemoveMacroOption(body.mid(name.size() + 1), QStringLiteral(" -variablename "));
            const std::array<QString, 6> v = ParseInsertParams(params);
            // The path is tried first and the autotext second, so a macro that carries both still
            // finds its phrase when the path leads nowhere.
            TCustomQozData *found = nullptr;
            if (!v[5].trimmed().isEmpty())
                found = FindPhraseByPath(v[5].trimmed());
            if (!found && !v[0].trimmed().isEmpty())
                found = FindPhraseByAutotext(v[0].trimmed());
            if (found)
                Append(found);
        }
        // The search resumes behind the closing brace, so macros nested inside this one are not
        // read as entries of their own.
        p = end;
    }
    UpdateButtons();
}

// Stores the picked list as a new phrase at the end of TemplateTarget and returns it. It returns
// null when there is no target, when fewer than two entries are picked, when the name is empty or
// cancelled, or when no phrase could be inserted.
TCustomQozData *TDocMan::SaveTemplate()
{
    if (!TemplateTarget || DestTree->count() < 2)
        return nullptr;
    const QString name = InputExBox(TranslateStrOr(2342, "Save selection"),
                                    TranslateStrOr(2343, "Name of the saved selection:"), QString())
                             .trimmed();
    if (name.isEmpty())
        return nullptr;
    // saveToFile is switched off while the text is made, so the phrase holds plain insert macros
    // without the output macro and its file names. The old value is put back right after.
    const bool toFile = saveToFile;
    saveToFile = false;
    const QString content = GetTemplate();
    saveToFile = toFile;
    TQozMainFile *main = TemplateTarget->ParentMainFile();
    auto *phrase = dynamic_cast<TQozPhrase *>(TemplateTarget->InsertNew(
        TemplateTarget->LastChild(), dtPhrase, name, main ? main->GetUserName() : QString(), true));
    if (!phrase)
        return nullptr;
    phrase->SetData(content, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    if (TemplateCombo->count() == 0 && !DefTemplate)
        TemplateCombo->addItem(TranslateStrOr(2354, "(no saved selection)"), QVariant::fromValue<void *>(nullptr));
    TemplateCombo->addItem(name, QVariant::fromValue<void *>(phrase));
    TemplateCombo->setCurrentIndex(TemplateCombo->count() - 1);
    TemplateCombo->setEnabled(true);
    TemplateCombo->show();
    TplLbl->show();
    // The balloon needs a position on the screen, which the combo box has only while it is really
    // visible; show alone does not make it so while the window is closed.
    if (TemplateCombo->isVisible())
        ShowHelpBubbleAt(QRect(TemplateCombo->mapToGlobal(QPoint(60, 4)), QSize(1, 1)),
                         TranslateStrOr(2344, "The selection was saved. Choose it here to use it again."),
                         false, bpNone, false, -1);
    // The new phrase belongs in the source tree when that tree covers the folder it was saved in.
    if (fTemplatesInTree)
        BuildSourceTree();
    return phrase;
}

bool TDocMan::DeleteTemplate(int Index)
{
    // The entry for no saved selection holds null, and so does index -1 of an empty combo box, so
    // neither can be deleted.
    auto *item = static_cast<TCustomQozData *>(TemplateCombo->itemData(Index).value<void *>());
    if (!item || !item->CheckCanChange())
        return false;
    const QString question =
        TranslateStrOr(2353, "Delete the saved selection %s?").replace(QLatin1String("%s"), Shown(item)->Description());
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    if (ShowMessageBox(this, question, TranslateStrOr(840, "Note"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return false;
    // Deleted as everywhere in the program: into the phrase file's trash.
    if (!item->MoveToTrash(true))
        return false;
    TemplateCombo->removeItem(Index);
    // The member is cleared so that a phrase now in the trash no longer counts as the default
    // selection.
    if (item == DefTemplate)
        DefTemplate = nullptr;
    if (fTemplatesInTree)
        BuildSourceTree();
    if (TemplateCombo->count() > 0 && !TemplateCombo->itemData(0).value<void *>())
        TemplateCombo->setCurrentIndex(0);
    return true;
}

// ---- the output file and its word-processor template ------------------------

void TDocMan::UpdateOutput()
{
    if (saveToFile) {
        OKBtn->setText(TranslateStrOr(2373, "&Save to file"));
        QString hint = TranslateStrOr(2492, "Output file: %s").replace(QLatin1String("%s"), TargetFile);
        if (QFileInfo(TemplateFile).isFile())
            hint += u'\n' + TranslateStrOr(2491, "Template: %s")
                                .replace(QLatin1String("%s"), QFileInfo(TemplateFile).completeBaseName());
        OKBtn->setToolTip(hint);
    } else {
        OKBtn->setText(TranslateStrOr(2109, "&Output to target application"));
        OKBtn->setToolTip(QString());
    }
    SaveFileBtn->setVisible(!saveToFile);
}

// The choice offered depends on TemplateFile. An existing file is already decided and gets no
// control, a folder fills DotCombo with its templates, and anything else shows the button for
// picking a file. Nothing is offered unless output goes to a file and doTemplates is set.
void TDocMan::FillDotTemplates()
{
    DotCombo->clear();
    DotCombo->hide();
    DotBtn->hide();
    TemplateDir.clear();
    if (!saveToFile || !doTemplates)
        return;
    const QFileInfo info(TemplateFile);
    if (!TemplateFile.isEmpty() && info.isFile()) {
        UpdateOutput();
        return;
    }
    if (!TemplateFile.isEmpty() && info.isDir()) {
        TemplateDir = info.absoluteFilePath();
        QStringList names;
        for (const QFileInfo &f : QDir(TemplateDir).entryInfoList({QStringLiteral("*.dot*"), QStringLiteral("*.ott")},
                                                                   QDir::Files, QDir::Name | QDir::IgnoreCase))
            if (!f.fileName().startsWith(QLatin1String("~$")))
                names << f.fileName();
        for (const QString &n : names)
            DotCombo->addItem(QFileInfo(n).completeBaseName(), n);
        // A single template becomes entry 0 and is taken at once below. With two or more, the
        // entry with empty data comes first, so none is taken until the user chooses one.
        if (names.size() > 1)
            DotCombo->insertItem(0, TranslateStrOr(2493, "(no template)"), QString());
        if (DotCombo->count() > 0) {
            DotCombo->setCurrentIndex(0);
            const QString first = DotCombo->itemData(0).toString();
            if (!first.isEmpty())
                TemplateFile = QDir(TemplateDir).filePath(first);
            DotCombo->show();
        }
        return;
    }
    DotBtn->show();
}

void TDocMan::ChooseDotFile()
{
    // Opens in the folder TemplateFile names, else in the folder of the normal template, else in
    // the home folder. Cancelling leaves TemplateFile as it was.
    QString folder = QFileInfo(TemplateFile).isDir() ? TemplateFile : QString();
    if (folder.isEmpty()) {
        const QString normal = GetNormalTemplatePath();
        folder = normal.isEmpty() ? QDir::homePath() : QFileInfo(normal).absolutePath();
    }
    QFileDialog dlg(this, TranslateStrOr(797, "Word processor template"), folder, QtFileDialogFilter(OfTemplates()));
    dlg.setObjectName(QStringLiteral("DotDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("dotm"));
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    TemplateFile = dlg.selectedFiles().first();
    UpdateOutput();
}

// Returns true at once when TargetFile already names a file, whether it exists or not. An empty
// name, an existing folder or a path ending in a slash leads to the dialog. Cancelling returns
// false and leaves TargetFile unchanged.
bool TDocMan::AskTargetFile()
{
    const QFileInfo info(TargetFile);
    if (!TargetFile.isEmpty() && !info.isDir() && !info.fileName().isEmpty())
        return true;
    // The proposed folder is TargetFile itself when that is a folder, then ExportFolder, then the
    // desktop.
    QString folder = info.isDir() ? info.absoluteFilePath() : ExportFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString proposed =
        CleanFileName(QStringLiteral("docgen_%1").arg(QDateTime::currentDateTime().toString(
            QStringLiteral("yyyy-MM-dd hh-mm-ss")))) + QStringLiteral(".docx");
    QFileDialog dlg(this, TranslateStrOr(798, "Output file"), QDir(folder).filePath(proposed),
                    QtFileDialogFilter(TranslateStrOr(2072, "Documents (*.docx;*.doc;*.odt)|*.docx;*.doc;*.odt")));
    dlg.setObjectName(QStringLiteral("TargetDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("docx"));
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    TargetFile = dlg.selectedFiles().first();
    return !TargetFile.isEmpty();
}

// Closes the window with the result. For a file, saveToFile is set before the name is asked for,
// because GetTemplate builds the output macro only with it. Cancelling the file dialog rejects the
// whole window instead of returning to it. An empty list does nothing.
void TDocMan::Accept(bool ToFile)
{
    if (DestTree->count() == 0)
        return;
    if (!ToFile) {
        accept();
        return;
    }
    saveToFile = true;
    UpdateOutput();
    if (AskTargetFile())
        accept();
    else
        reject();
}

// ---- preview ---------------------------------------------------------------

void TDocMan::ShowPreview(bool All)
{
    if (DestTree->count() == 0)
        return;
    if (All || DestTree->selectedItems().isEmpty())
        DestTree->selectAll();
    QList<TCustomQozData *> list;
    for (int i = 0; i < DestTree->count(); ++i)
        if (DestTree->item(i)->isSelected())
            list << Shown(ItemOf(DestTree->item(i)));
    if (!fPreview)
        fPreview = new TPreviewDocDlg(nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // Without an office program the page preview is not even tried. When it is missing or fails,
    // the rich text preview takes over, so the error text is not shown here.
    const bool page = OfficeProgramFound() && fPreview->WordPreview(list, TemplateFile, error);
    if (!page) {
        fPreview->SetWordAvailable(false);
        fPreview->RichPreview(list);
    }
    QApplication::restoreOverrideCursor();
    fPreview->show();
    fPreview->raise();
    fPreview->activateWindow();
}

// ---- keys, menus and drops -------------------------------------------------

void TDocMan::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!fFirstShow)
        return;
    // The flag limits this to the first show, so hiding and showing the window again keeps the
    // user's choices. TemplateTarget, DefTemplate, TemplateFile, saveToFile and doTemplates must
    // be set before then.
    fFirstShow = false;
    FillTemplates();
    FillDotTemplates();
    UpdateOutput();
}

void TDocMan::keyPressEvent(QKeyEvent *Event)
{
    // While a search is shown Escape ends it instead of closing the window.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && !FindEdit->text().isEmpty()) {
        FindEdit->clear();
        // Clearing the field has just restarted the delay timer through textChanged. The direct
        // call restores the full tree immediately and stops that timer.
        Filter(QString());
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Gets the key presses of the three lists before the lists do. True means the key is used up;
// false lets the list handle it as usual.
bool TDocMan::HandleTreeKey(QWidget *Tree, QKeyEvent *Key)
{
    // Arrow and Delete keys of the numeric keypad carry an extra modifier, which is masked out so
    // that they count as unmodified.
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    if (Tree == DestTree) {
        if (mods == Qt::NoModifier && (Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Delete)) {
            RemoveSelected();
            return true;
        }
    } else {
        auto *tree = static_cast<QTreeWidget *>(Tree);
        if (mods == Qt::NoModifier && Key->key() == Qt::Key_Right) {
            QTreeWidgetItem *current = tree->currentItem();
            // Right on a closed folder opens it; on a phrase it adds.
            if (current && current->childCount() > 0 && !current->isExpanded())
                return false;
            AddSelected();
            return true;
        }
        if (mods == Qt::NoModifier && Key->key() == Qt::Key_Up && tree->currentItem() &&
            tree->currentItem() == tree->topLevelItem(0)) {
            FindEdit->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // A printable key starts a search with it.
    const QString text = Key->text();
    // Control characters such as Enter (13) and Escape (27) lie below 32 and pass on, as do
    // combinations with Ctrl, Alt or Meta. The typed character replaces whatever text was in the
    // search field, and the cursor goes behind it so that typing continues there.
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0) != QChar(0x7f) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        FindEdit->setFocus(Qt::OtherFocusReason);
        FindEdit->setText(text);
        FindEdit->setCursorPosition(FindEdit->text().size());
        return true;
    }
    return false;
}

// Sees key presses of the watched widgets before they do. Down leads from the search field into
// the visible tree, Escape ends a search, and Delete on the combo box offers to delete the saved
// selection shown there.
bool TDocMan::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    if (Watched == FindEdit) {
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            QTreeWidget *tree = fFiltered && FilterTree->topLevelItemCount() > 0 ? FilterTree : SourceTree;
            tree->setFocus(Qt::OtherFocusReason);
            // A tree without a current item would give the arrow keys nothing to start from, so
            // the first node is made current.
            if (!tree->currentItem() && tree->topLevelItemCount() > 0)
                tree->setCurrentItem(tree->topLevelItem(0));
            return true;
        }
        if (key->key() == Qt::Key_Escape && !FindEdit->text().isEmpty()) {
            FindEdit->clear();
            Filter(QString());
            return true;
        }
        return false;
    }
    if (Watched == TemplateCombo) {
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteTemplate(TemplateCombo->currentIndex());
            return true;
        }
        return false;
    }
    if (Watched == SourceTree || Watched == FilterTree || Watched == DestTree)
        return HandleTreeKey(static_cast<QWidget *>(Watched), key);
    return QDialog::eventFilter(Watched, Event);
}

// One window-wide shortcut serves the search field and the lists, so the focused widget decides
// what gets selected. With the focus elsewhere nothing is selected.
void TDocMan::SelectAll()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == FindEdit)
        FindEdit->selectAll();
    else if (focus == DestTree)
        DestTree->selectAll();
    else if (focus == SourceTree || focus == FilterTree)
        static_cast<QTreeWidget *>(focus)->selectAll();
    UpdateButtons();
}

void TDocMan::ShowTreeMenu(QWidget *Tree, const QPoint &At)
{
    const bool dest = Tree == DestTree;
    // The menu does not open where its command could not run.
    if (dest ? !DelBtn->isEnabled() : !AddBtn->isEnabled())
        return;
    // The focus is set before the menu opens, since the preview command reads it to tell the
    // picked list from the trees.
    Tree->setFocus(Qt::PopupFocusReason);
    AddAct->setVisible(!dest);
    DelAct->setVisible(dest);
    PreviewAct->setVisible(OfficeProgramFound());
    // Scroll areas report the menu position relative to their viewport, so the viewport has to do
    // the mapping to the screen.
    TreePopup->popup(static_cast<QAbstractScrollArea *>(Tree)->viewport()->mapToGlobal(At));
}

// Chooses as AddSelected does, ticks before selection, but leaves the ticks set. With ticks
// present, the ticked phrases are dropped even if the drag began on another node.
QList<TCustomQozData *> TDocMan::Dragged() const
{
    QList<TCustomQozData *> ticked, selected;
    ForEachNode(VisibleTree(), [&](QTreeWidgetItem *N) {
        TCustomQozData *item = ItemOf(N);
        if (!IsPickable(Shown(item)))
            return;
        if ((N->flags() & Qt::ItemIsUserCheckable) && N->checkState(0) == Qt::Checked)
            ticked << item;
        if (N->isSelected())
            selected << item;
    });
    return ticked.isEmpty() ? selected : ticked;
}

// Returns the row to insert before, from 0 to the number of entries; empty space means the end.
// The upper quarter of an entry counts as above it: in row 3 with a height of 20 pixels, offset 4
// gives 3 and offset 5 gives 4.
int TDocMan::DropRow(const QPoint &At) const
{
    QListWidgetItem *on = DestTree->itemAt(At);
    if (!on)
        return DestTree->count();
    const QRect r = DestTree->visualItemRect(on);
    // Above a row: before it; on or below: after it.
    return At.y() < r.top() + r.height() / 4 ? DestTree->row(on) : DestTree->row(on) + 1;
}

// Inserts Items one below the other from Row on, keeping their order, and leaves just them
// selected. Row is brought into the valid range first.
void TDocMan::DropOnDest(const QList<TCustomQozData *> &Items, int Row)
{
    DestTree->clearSelection();
    int at = qBound(0, Row, DestTree->count());
    for (TCustomQozData *item : Items)
        Append(item, at++);
    UpdateButtons();
}

} // namespace bvx
