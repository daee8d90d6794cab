// The comment panel under the detail frames: the comments and stored versions
// of the current database item as bubbles, a box that opens the entry field
// for a new comment, and the field itself (Enter stores, Escape closes).
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"

#include "mainwindow/detail/comments_list.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

// Escape in the entry field closes it.
class TComMemoKeys : public QObject
{
public:
    TComMemoKeys(QObject *Parent, std::function<void()> Close) : QObject(Parent), fClose(std::move(Close)) {}
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(E)->key() == Qt::Key_Escape) {
            fClose();
            return true;
        }
        return false;
    }

private:
    std::function<void()> fClose;
};

} // namespace

void TqozMWnd4::CreateCommentsPanel()
{
    if (!fPhraseViews || ComPanel)
        return;
    ComPanel = new QWidget;
    ComPanel->setObjectName(QStringLiteral("ComPanel"));
    auto *layout = new QVBoxLayout(ComPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    CommentsList = new TCommentsList(ComPanel);
    CommentsList->setObjectName(QStringLiteral("CommentsList"));
    CommentsList->setMinimumHeight(ScaleFor96(90, this));
    CommentsList->AskYesNo = [this](const QString &Caption, const QString &Text) {
        return ShowMessageBox(this, Text, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    CommentsList->OnHideMemo = [this] { HideCommentMemo(); };
    // A version entry focused: the editor shows that version.
    CommentsList->OnHistoryChange = [this](int HID, const QString &User) {
        ItemCommands().DoHistoryChange(CommentsList->LastComData(), User, HID);
    };
    ComFindEdit = new QLineEdit(ComPanel);
    ComFindEdit->setObjectName(QStringLiteral("ComFindEdit"));
    ComFindEdit->setPlaceholderText(TranslateStrOr(3133, "Search"));
    ComFindEdit->setClearButtonEnabled(true);
    ComSearchDelayTimer = new QTimer(ComPanel);
    ComSearchDelayTimer->setSingleShot(true);
    ComSearchDelayTimer->setInterval(500);
    connect(ComFindEdit, &QLineEdit::textChanged, ComSearchDelayTimer, qOverload<>(&QTimer::start));
    connect(ComSearchDelayTimer, &QTimer::timeout, this, &TqozMWnd4::ComSearchDelayTimerTimer);
    layout->addWidget(ComFindEdit);
    AddComPaintBox = new QPushButton(ComPanel);
    AddComPaintBox->setObjectName(QStringLiteral("AddComPaintBox"));
    AddComPaintBox->setIcon(QIcon::fromTheme(QStringLiteral("mail-message-new")));
    AddComPaintBox->setFlat(true);
    AddComPaintBox->setStyleSheet(QStringLiteral("QPushButton { background: #ffe4b2; color: black; border-radius: 4px;"
                                                 " text-align: left; padding: 6px 12px; }"));
    ComMemo = new TCommentMemo(ComPanel);
    ComMemo->setObjectName(QStringLiteral("ComMemo"));
    ComMemo->setMaximumHeight(ScaleFor96(60, this));
    ComMemo->hide();
    ComMemo->installEventFilter(new TComMemoKeys(ComMemo, [this] { HideCommentMemo(); }));
    layout->addWidget(CommentsList, 1);
    layout->addWidget(AddComPaintBox);
    layout->addWidget(ComMemo);
    fPhraseViews->DockFrame(ComPanel);
    ComPanel->hide();

    QAction *add = NamedAction(QStringLiteral("AddCommentAct"));
    if (add->text().isEmpty())
        add->setText(TranslateStrOr(3132, "New comment"));
    AddComPaintBox->setText(add->text());
    connect(add, &QAction::triggered, this, &TqozMWnd4::AddCommentActExecute);
    connect(AddComPaintBox, &QPushButton::clicked, this, &TqozMWnd4::AddCommentActExecute);
    QAction *del = NamedAction(QStringLiteral("DelCommentAct"));
    if (del->text().isEmpty())
        del->setText(TranslateStrOr(164, "&Delete"));
    connect(del, &QAction::triggered, CommentsList, &TCommentsList::DelCommentActExecute);
    // Stepping through the stored versions from the focused entry.
    QAction *prev = NamedAction(QStringLiteral("PrevHistoryAct"));
    if (prev->text().isEmpty())
        prev->setText(tr("Previous version"));
    connect(prev, &QAction::triggered, CommentsList, &TCommentsList::PrevHistoryActExecute);
    QAction *next = NamedAction(QStringLiteral("NextHistoryAct"));
    if (next->text().isEmpty())
        next->setText(tr("Next version"));
    connect(next, &QAction::triggered, CommentsList, &TCommentsList::NextHistoryActExecute);
    ComPopup = new QMenu(CommentsList);
    ComPopup->setObjectName(QStringLiteral("ComPopup"));
    ComPopup->addAction(del);
    ComPopup->addSeparator();
    ComPopup->addAction(prev);
    ComPopup->addAction(next);
    connect(ComPopup, &QMenu::aboutToShow, this, &TqozMWnd4::ComPopupPopup);
    CommentsList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CommentsList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { ComPopup->popup(CommentsList->viewport()->mapToGlobal(P)); });
    connect(ComMemo, &TCommentMemo::Submitted, this, [this] { SaveComBtnClick(); });

    QAction *show = NamedAction(QStringLiteral("ShowComsAct"));
    if (show->text().isEmpty())
        show->setText(QStringLiteral("Comments")); // text 3133 is the search box's hint
    show->setCheckable(true);
    show->setChecked(fSettings.Bool(QStringLiteral("UI"), QStringLiteral("ShowComments")));
    connect(show, &QAction::toggled, this, [this](bool On) {
        fSettings.SetValue(QStringLiteral("UI"), QStringLiteral("ShowComments"), On);
        LoadCommentsFor(fPhraseViews->LastSelected);
    });
    connect(fPhraseViews, &TPhraseViews::CurrentItemChanged, this, [this](TCustomQozData *Item) { LoadCommentsFor(Item); });
}

void TqozMWnd4::ComPopupPopup()
{
    if (!CommentsList)
        return;
    NamedAction(QStringLiteral("DelCommentAct"))->setEnabled(CommentsList->DelCommentEnabled());
    NamedAction(QStringLiteral("PrevHistoryAct"))->setEnabled(CommentsList->PrevHistoryEnabled());
    NamedAction(QStringLiteral("NextHistoryAct"))->setEnabled(CommentsList->NextHistoryEnabled());
}

void TqozMWnd4::LoadCommentsFor(TCustomQozData *Item)
{
    if (!ComPanel)
        return;
    // Comments live in database phrase files only.
    const bool shown = Item && Item->DataType() != dtMainFile && Item->IsSQL() && !Item->IsFileNode() &&
                       fSettings.Bool(QStringLiteral("UI"), QStringLiteral("ShowComments"));
    HideCommentMemo();
    if (!shown) {
        CommentsList->LoadComments(nullptr);
        ComPanel->hide();
        return;
    }
    CommentsList->SetFullAccess(!fCmd.RootUser.isEmpty());
    CommentsList->LoadComments(Item, ComFilter);
    ComPanel->show();
}

void TqozMWnd4::ComSearchDelayTimerTimer()
{
    if (!CommentsList)
        return;
    ComSearchDelayTimer->stop();
    ComFilter = ComFindEdit->text();
    {
        const QSignalBlocker quiet(CommentsList);
        CommentsList->LoadComments(CommentsList->LastComData(), ComFilter);
    }
    const bool found = ComFilter.isEmpty() || CommentsList->Model().rowCount() > 0;
    ComFindEdit->setProperty("NoResults", !found);
    if (!found)
        ComFilter.clear();
    DoLog(QStringLiteral("Comment search: \"%1\", %2 entries")
              .arg(ComFindEdit->text())
              .arg(CommentsList->Model().rowCount()),
          0);
}

void TqozMWnd4::LeaveHistoryView()
{
    TCustomQozData *item = CommentsList ? CommentsList->LastComData() : nullptr;
    if (!item)
        return;
    ItemCommands().DoHistoryChange(item, item->LastSQLEditor(), -1);
    // The entry of the current version, else the last one.
    TCommentsModel &m = CommentsList->Model();
    int row = m.rowCount() - 1;
    for (int i = m.rowCount() - 1; i >= 0; --i)
        if (!m.Entry(i).IsComment && m.Entry(i).HID == -1) {
            row = i;
            break;
        }
    if (row >= 0) {
        const QModelIndex at = m.index(row);
        CommentsList->setCurrentIndex(at);
        CommentsList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
        CommentsList->scrollTo(at);
    }
    DoLog(QStringLiteral("Escape: current version shown"), 0);
}

void TqozMWnd4::AddCommentActExecute()
{
    if (!ComPanel || !CommentsList->LastComData())
        return;
    AddComPaintBox->hide();
    ComMemo->show();
    ComMemo->setFocus();
}

void TqozMWnd4::HideCommentMemo()
{
    if (!ComMemo || ComMemo->isHidden())
        return;
    ComMemo->hide();
    AddComPaintBox->show();
    CommentsList->setFocus();
}

void TqozMWnd4::SaveComBtnClick()
{
    if (!CommentsList)
        return;
    if (CommentsList->SaveComBtnClick(ComMemo->toPlainText())) {
        ComMemo->clear();
        DoLog(QStringLiteral("Comment saved: ") + CommentsList->LastComData()->NonEmptyDescription(), 0);
    }
    HideCommentMemo();
}

} // namespace bvx
