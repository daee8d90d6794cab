#include "mainwindow/dialogs/levels_dialog.h"

#include "phrasefiles/levels.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString T(int Id, const char *Fallback)
{
    return AppTextOr(Id, Fallback);
}

constexpr int kLevelRole = Qt::UserRole + 1;

// The name column is edited in a combo box of the language names.
class TLevelNameDelegate : public QStyledItemDelegate
{
public:
    TLevelNameDelegate(TLevelsDlg *Dlg) : QStyledItemDelegate(Dlg), fDlg(Dlg) {}
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override
    {
        if (Index.column() != 0)
            return nullptr;
        auto *combo = new QComboBox(Parent);
        combo->setEditable(true);
        combo->addItems(fDlg->LangList);
        return combo;
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
            combo->setEditText(Index.data().toString());
            // Typing replaces the name.
            if (QLineEdit *edit = combo->lineEdit())
                edit->selectAll();
        }
    }
    void setModelData(QWidget *Editor, QAbstractItemModel *,
                      const QModelIndex &Index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(Editor);
        QTreeWidgetItem *row = fDlg->LevelTree->topLevelItem(Index.row());
        auto *level =
            row ? static_cast<TQozLevel *>(row->data(0, kLevelRole).value<void *>()) : nullptr;
        if (!combo || !level)
            return;
        TLevelsDlg::SetLevelName(level, combo->currentText());
        row->setText(0, TLevelsDlg::LevelName(level));
    }

private:
    TLevelsDlg *fDlg;
};

} // namespace

TLevelsDlg::TLevelsDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("LevelsDlg"));
    setMinimumSize(200, 343);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LevelTree = new QTreeWidget(this);
    LevelTree->setObjectName(QStringLiteral("LevelTree"));
    LevelTree->setColumnCount(2);
    LevelTree->setRootIsDecorated(false);
    LevelTree->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    LevelTree->setItemDelegateForColumn(0, new TLevelNameDelegate(this));
    LevelTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    AddBtn = new QPushButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn = new QPushButton(this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AddBtn);
    buttons->addWidget(DelBtn);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LevelTree, 1);
    layout->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, &TLevelsDlg::AddLevelActExecute);
    connect(DelBtn, &QPushButton::clicked, this, &TLevelsDlg::DelLevelActExecute);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (!LevelTree->indexWidget(LevelTree->currentIndex()))
            close();
    });
    connect(LevelTree, &QTreeWidget::currentItemChanged, this, [this] { FocusChanged(); });
    for (const QString &name : LanguageAbbreviations())
        if (!LangList.contains(name))
            LangList << name;
    LangList.sort(Qt::CaseInsensitive);
    Translate();
}

void TLevelsDlg::Translate()
{
    setWindowTitle(T(3220, "Manage levels"));
    Label1->setText(T(3222, "Available levels:"));
    LevelTree->setHeaderLabels({T(3223, "Name"), T(3224, "Hotkey")});
    AddBtn->setText(T(3227, "Add Level"));
    DelBtn->setText(T(3225, "Delete"));
    OkBtn->setText(T(700, "&OK"));
}

QString TLevelsDlg::LevelName(const TQozLevel *Level)
{
    if (!Level)
        return {};
    const QString desc = Level->Description();
    if (!desc.isEmpty())
        return desc;
    const QString language = LanguageAbbreviations().value(Level->Abbr().toUpper());
    if (!language.isEmpty())
        return language;
    return Level->LID() == 1 ? T(3226, "Standard") : T(3207, "New level");
}

void TLevelsDlg::SetLevelName(TQozLevel *Level, const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty()) {
        Level->SetDescription(T(3207, "New level"));
        Level->SetAbbr(QString());
        return;
    }
    const QString code = LanguageAbbreviationFor(text);
    if (!code.isEmpty()) {
        Level->SetDescription(LanguageAbbreviations().value(code));
        Level->SetAbbr(code);
        return;
    }
    Level->SetDescription(text);
    Level->SetAbbr(text);
}

void TLevelsDlg::FillRow(QTreeWidgetItem *Row) const
{
    auto *level = static_cast<TQozLevel *>(Row->data(0, kLevelRole).value<void *>());
    Row->setText(0, LevelName(level));
    QFont bold = Row->font(0);
    bold.setBold(level && level->LID() == 1);
    Row->setFont(0, bold);
    Row->setText(1, level && level->Hotkey()
                        ? QKeySequence(level->Hotkey()).toString(QKeySequence::NativeText)
                        : QString());
}

QTreeWidgetItem *TLevelsDlg::AddRow(TQozLevel *Level)
{
    auto *row = new QTreeWidgetItem(LevelTree);
    row->setData(0, kLevelRole, QVariant::fromValue(static_cast<void *>(Level)));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    FillRow(row);
    return row;
}

void TLevelsDlg::LoadLevels(const QList<TQozLevel *> &AList, TCustomQozFile *AFile,
                            TQozLevel *CurLevel, bool IsMaster)
{
    ParentFile = AFile;
    IsMasterUser = IsMaster;
    LevelTree->clear();
    QTreeWidgetItem *current = nullptr;
    for (TQozLevel *level : AList)
        if (level && level->ParentFile() == AFile) {
            QTreeWidgetItem *row = AddRow(level);
            if (level == CurLevel)
                current = row;
        }
    if (!current)
        current = LevelTree->topLevelItem(0);
    if (current) {
        LevelTree->setCurrentItem(current);
        LevelTree->scrollToItem(current);
    }
}

TQozLevel *TLevelsDlg::FocusedLevel() const
{
    QTreeWidgetItem *row = LevelTree->currentItem();
    return row ? static_cast<TQozLevel *>(row->data(0, kLevelRole).value<void *>()) : nullptr;
}

void TLevelsDlg::FocusChanged()
{
    if (TQozLevel *level = FocusedLevel(); level && LevelChangeProc)
        LevelChangeProc(level, true);
}

void TLevelsDlg::AddLevelActExecute()
{
    auto *file = dynamic_cast<TQozFile *>(ParentFile);
    TQozLevel *level = file ? file->AddNewGlobalLevel(T(3207, "New level")) : nullptr;
    if (!level)
        return;
    QTreeWidgetItem *row = AddRow(level);
    LevelTree->setCurrentItem(row);
    LevelTree->editItem(row, 0);
}

void TLevelsDlg::DelLevelActExecute()
{
    auto *file = dynamic_cast<TQozFile *>(ParentFile);
    if (!file)
        return;
    if (!IsMasterUser && !file->IsLocalSQLite()) {
        ShowMessageBox(this, T(3203, "Only an administrator of the database may delete levels."),
                       T(823, "Question"), MB_OK | MB_ICONERROR);
        return;
    }
    TQozLevel *level = FocusedLevel();
    if (!level)
        return;
    if (level->LID() == 1) {
        ShowMessageBox(this, T(3204, "The standard level cannot be deleted."), T(825, "Error"),
                       MB_OK | MB_ICONERROR);
        return;
    }
    if (ShowMessageBox(this, T(3206, "Delete this level and the texts of every phrase in it?"),
                       T(840, "Note"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!file->DeleteGlobalLevel(level->LID()))
        return;
    delete LevelTree->currentItem();
    if (QTreeWidgetItem *first = LevelTree->topLevelItem(0))
        LevelTree->setCurrentItem(first);
}

void TLevelsDlg::hideEvent(QHideEvent *E)
{
    // A name being typed is kept.
    const QModelIndex at = LevelTree->currentIndex();
    if (QWidget *editor = LevelTree->indexWidget(at))
        LevelTree->itemDelegateForColumn(0)->setModelData(editor, LevelTree->model(), at);
    QDialog::hideEvent(E);
    if (OnClosed)
        OnClosed();
}

} // namespace bvx
