#include "integrations/document_generator.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

constexpr int kItemRole = Qt::UserRole + 1;

TCustomQozData *ItemOf(const QTreeWidgetItem *Node)
{
    return Node ? static_cast<TCustomQozData *>(Node->data(0, kItemRole).value<void *>()) : nullptr;
}

TCustomQozData *ItemOf(const QListWidgetItem *Entry)
{
    return Entry ? static_cast<TCustomQozData *>(Entry->data(kItemRole).value<void *>()) : nullptr;
}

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
    if (D && D->IsLink())
        if (TCustomQozData *target = D->LinkData())
            return target;
    return D;
}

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

QTreeWidget *NewTree(QWidget *Parent, const QString &Name)
{
    auto *t = new QTreeWidget(Parent);
    t->setObjectName(Name);
    t->setHeaderHidden(true);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return t;
}

} // namespace

QString DocGenInsertMacro(TCustomQozData *Item)
{
    return QStringLiteral("{#insert -id ") + Item->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
           TGlobalVariable::PrepareVariableName(Item->Description()) + u'}';
}

TDocMan::TDocMan(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TDocMan"));
    setWindowTitle(TranslateStrOr(2335, "Document generator"));
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(TranslateStrOr(2337, "Search"));
    FindEdit->setClearButtonEnabled(true);
    SourceTree = NewTree(this, QStringLiteral("SourceTree"));
    FilterTree = NewTree(this, QStringLiteral("FilterTree"));
    FilterTree->hide();
    DestTree = new QListWidget(this);
    DestTree->setObjectName(QStringLiteral("DestTree"));
    DestTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddBtn = new QPushButton(TranslateStrOr(5350, "&Add >"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn = new QPushButton(TranslateStrOr(5351, "< &Remove"), this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    OKBtn = new QPushButton(TranslateStrOr(2109, "&Output to target application"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(TranslateStrOr(5352, "Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    fDelayTimer = new QTimer(this);
    fDelayTimer->setSingleShot(true);
    fDelayTimer->setInterval(500);

    auto *left = new QVBoxLayout;
    left->addWidget(FindEdit);
    left->addWidget(SourceTree);
    left->addWidget(FilterTree);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddBtn);
    middle->addWidget(DelBtn);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(TranslateStrOr(5353, "Phrases of the document, in order:"), this));
    right->addWidget(DestTree);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 51);
    lists->addLayout(middle);
    lists->addLayout(right, 49);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);
    resize(720, 480);

    connect(AddBtn, &QPushButton::clicked, this, &TDocMan::AddSelected);
    connect(DelBtn, &QPushButton::clicked, this, &TDocMan::RemoveSelected);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (QTreeWidget *t : {SourceTree, FilterTree}) {
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
        // A folder's tick goes to its direct children without children.
        connect(t, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Node, int) {
            if (fSkipCheck || Node->childCount() == 0)
                return;
            fSkipCheck = true;
            for (int i = 0; i < Node->childCount(); ++i)
                if (Node->child(i)->childCount() == 0)
                    Node->child(i)->setCheckState(0, Node->checkState(0));
            fSkipCheck = false;
            UpdateButtons();
        });
        connect(t, &QTreeWidget::itemSelectionChanged, this, &TDocMan::UpdateButtons);
    }
    connect(DestTree, &QListWidget::itemSelectionChanged, this, &TDocMan::UpdateButtons);
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { fDelayTimer->start(); });
    connect(fDelayTimer, &QTimer::timeout, this, [this] { Filter(FindEdit->text()); });
    UpdateButtons();
}

TDocMan::~TDocMan() = default;

void TDocMan::SetDataList(const QList<TCustomQozData *> &AList)
{
    fSourceList = AList;
    BuildSourceTree();
}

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
            TCustomQozFolder *sub = shown->AsFolder();
            if (!sub || !sub->FirstChild())
                continue;
            QTreeWidgetItem *node = NewNode(Parent, c, true);
            AddChildren(node, shown);
            if (node->childCount() == 0)
                delete node;
        } else if (IsPickable(shown)) {
            NewNode(Parent, c, true);
        }
    }
}

void TDocMan::BuildSourceTree()
{
    fSkipCheck = true;
    SourceTree->clear();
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

QTreeWidget *TDocMan::VisibleTree() const
{
    return fFiltered ? FilterTree : SourceTree;
}

void TDocMan::Append(TCustomQozData *Item)
{
    auto *entry = new QListWidgetItem(Shown(Item)->Description(), DestTree);
    entry->setData(kItemRole, QVariant::fromValue<void *>(Item));
    entry->setSelected(true);
}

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
    qDeleteAll(DestTree->selectedItems());
    UpdateButtons();
}

QList<TCustomQozData *> TDocMan::Picked() const
{
    QList<TCustomQozData *> list;
    for (int i = 0; i < DestTree->count(); ++i)
        list << ItemOf(DestTree->item(i));
    return list;
}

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
    QString out = QStringLiteral("{#output -source %1 -target %2").arg(text, TargetFile);
    if (!TemplateFile.isEmpty())
        out += QStringLiteral(" -filetemplate ") + TemplateFile;
    if (!addOutParam.isEmpty())
        out += addOutParam;
    return out + u'}';
}

void TDocMan::CopyMatches(QTreeWidgetItem *From, const QString &Text)
{
    if (From->text(0).contains(Text, Qt::CaseInsensitive)) {
        FilterTree->addTopLevelItem(From->clone());
        return;
    }
    for (int i = 0; i < From->childCount(); ++i)
        CopyMatches(From->child(i), Text);
}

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
    else if (FilterTree->selectedItems().isEmpty())
        FilterTree->topLevelItem(0)->setSelected(true);
    UpdateButtons();
}

void TDocMan::UpdateButtons()
{
    bool canAdd = false;
    ForEachNode(VisibleTree(), [&](QTreeWidgetItem *N) {
        if (IsPickable(Shown(ItemOf(N))) && (N->isSelected() || N->checkState(0) == Qt::Checked))
            canAdd = true;
    });
    AddBtn->setEnabled(canAdd);
    DelBtn->setEnabled(!DestTree->selectedItems().isEmpty());
    OKBtn->setEnabled(DestTree->count() > 0);
}

} // namespace bvx
