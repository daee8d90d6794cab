// The comment panel under the detail frames: the comments and stored versions
// of the current database item as bubbles, a box that opens the entry field
// for a new comment, and the field itself (Enter stores, Escape closes).
#include "mainwindow/detail/detail_commands.h"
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

void TDetailCommands::CreateCommentsPanel()
{
    if (!W.PhraseViews() || ComPanel)
        return;
    ComPanel = new QWidget;
    ComPanel->setObjectName(QStringLiteral("ComPanel"));
    auto *layout = new QVBoxLayout(ComPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    CommentsList = new TCommentsList(ComPanel);
    CommentsList->setObjectName(QStringLiteral("CommentsList"));
    CommentsList->setMinimumHeight(ScaleFor96(90, &W));
    CommentsList->AskYesNo = [this](const QString &Caption, const QString &Text) {
        return ShowMessageBox(&W, Text, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    CommentsList->OnHideMemo = [this] { HideCommentMemo(); };
    // A version entry focused: the editor shows that version.
    CommentsList->OnHistoryChange = [this](int HID, const QString &User) {
        W.ItemCommands().DoHistoryChange(CommentsList->LastComData(), User, HID);
    };
    ComFindEdit = new QLineEdit(ComPanel);
    ComFindEdit->setObjectName(QStringLiteral("ComFindEdit"));
    ComFindEdit->setPlaceholderText(TranslateStrOr(3133, "Search"));
    ComFindEdit->setClearButtonEnabled(true);
    ComSearchDelayTimer = new QTimer(ComPanel);
    ComSearchDelayTimer->setSingleShot(true);
    ComSearchDelayTimer->setInterval(500);
    connect(ComFindEdit, &QLineEdit::textChanged, ComSearchDelayTimer, qOverload<>(&QTimer::start));
    connect(ComSearchDelayTimer, &QTimer::timeout, this, &TDetailCommands::ComSearchDelayTimerTimer);
    layout->addWidget(ComFindEdit);
    AddComPaintBox = new QPushButton(ComPanel);
    AddComPaintBox->setObjectName(QStringLiteral("AddComPaintBox"));
    AddComPaintBox->setIcon(QIcon::fromTheme(QStringLiteral("mail-message-new")));
    AddComPaintBox->setFlat(true);
    AddComPaintBox->setStyleSheet(QStringLiteral("QPushButton { background: #ffe4b2; color: black; border-radius: 4px;"
                                                 " text-align: left; padding: 6px 12px; }"));
    ComMemo = new TCommentMemo(ComPanel);
    ComMemo->setObjectName(QStringLiteral("ComMemo"));
    ComMemo->setMaximumHeight(ScaleFor96(60, &W));
    ComMemo->hide();
    ComMemo->installEventFilter(new TComMemoKeys(ComMemo, [this] { HideCommentMemo(); }));
    layout->addWidget(CommentsList, 1);
    layout->addWidget(AddComPaintBox);
    layout->addWidget(ComMemo);
    W.PhraseViews()->DockFrame(ComPanel);
    ComPanel->hide();

    QAction *add = W.NamedAction(QStringLiteral("AddCommentAct"));
    if (add->text().isEmpty())
        add->setText(TranslateStrOr(3132, "New comment"));
    AddComPaintBox->setText(add->text());
    connect(add, &QAction::triggered, this, &TDetailCommands::AddCommentActExecute);
    connect(AddComPaintBox, &QPushButton::clicked, this, &TDetailCommands::AddCommentActExecute);
    QAction *del = W.NamedAction(QStringLiteral("DelCommentAct"));
    if (del->text().isEmpty())
        del->setText(TranslateStrOr(164, "&Delete"));
    connect(del, &QAction::triggered, CommentsList, &TCommentsList::DelCommentActExecute);
    // Stepping through the stored versions from the focused entry.
    QAction *prev = W.NamedAction(QStringLiteral("PrevHistoryAct"));
    if (prev->text().isEmpty())
        prev->setText(TqozMWnd4::tr("Previous version"));
    connect(prev, &QAction::triggered, CommentsList, &TCommentsList::PrevHistoryActExecute);
    QAction *next = W.NamedAction(QStringLiteral("NextHistoryAct"));
    if (next->text().isEmpty())
        next->setText(TqozMWnd4::tr("Next version"));
    connect(next, &QAction::triggered, CommentsList, &TCommentsList::NextHistoryActExecute);
    ComPopup = new QMenu(CommentsList);
    ComPopup->setObjectName(QStringLiteral("ComPopup"));
    ComPopup->addAction(del);
    ComPopup->addSeparator();
    ComPopup->addAction(prev);
    ComPopup->addAction(next);
    connect(ComPopup, &QMenu::aboutToShow, this, &TDetailCommands::ComPopupPopup);
    CommentsList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CommentsList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { ComPopup->popup(CommentsList->viewport()->mapToGlobal(P)); });
    connect(ComMemo, &TCommentMemo::Submitted, this, [this] { SaveComBtnClick(); });

    QAction *show = W.NamedAction(QStringLiteral("ShowComsAct"));
    if (show->text().isEmpty())
        show->setText(QStringLiteral("Comments")); // text 3133 is the search box's hint
    show->setCheckable(true);
    show->setChecked(W.Settings().Bool(QStringLiteral("UI"), QStringLiteral("ShowComments")));
    connect(show, &QAction::toggled, this, [this](bool On) {
        W.Settings().SetValue(QStringLiteral("UI"), QStringLiteral("ShowComments"), On);
        LoadCommentsFor(W.PhraseViews()->LastSelected);
    });
    connect(W.PhraseViews(), &TPhraseViews::CurrentItemChanged, this, [this](TCustomQozData *Item) { LoadCommentsFor(Item); });
}

void TDetailCommands::ComPopupPopup()
{
    if (!CommentsList)
        return;
    W.NamedAction(QStringLiteral("DelCommentAct"))->setEnabled(CommentsList->DelCommentEnabled());
    W.NamedAction(QStringLiteral("PrevHistoryAct"))->setEnabled(CommentsList->PrevHistoryEnabled());
    W.NamedAction(QStringLiteral("NextHistoryAct"))->setEnabled(CommentsList->NextHistoryEnabled());
}

void TDetailCommands::LoadCommentsFor(TCustomQozData *Item)
{
    if (!ComPanel)
        return;
    // Comments live in database phrase files only.
    const bool shown = Item && Item->DataType() != dtMainFile && Item->IsSQL() && !Item->IsFileNode() &&
                       W.Settings().Bool(QStringLiteral("UI"), QStringLiteral("ShowComments"));
    HideCommentMemo();
    if (!shown) {
        CommentsList->LoadComments(nullptr);
        ComPanel->hide();
        return;
    }
    CommentsList->SetFullAccess(!W.CommandLine().RootUser.isEmpty());
    CommentsList->LoadComments(Item, ComFilter);
    ComPanel->show();
}

void TDetailCommands::ComSearchDelayTimerTimer()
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
    W.DoLog(QStringLiteral("Comment search: \"%1\", %2 entries")
              .arg(ComFindEdit->text())
              .arg(CommentsList->Model().rowCount()),
          0);
}

void TDetailCommands::LeaveHistoryView()
{
    TCustomQozData *item = CommentsList ? CommentsList->LastComData() : nullptr;
    if (!item)
        return;
    W.ItemCommands().DoHistoryChange(item, item->LastSQLEditor(), -1);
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
    W.DoLog(QStringLiteral("Escape: current version shown"), 0);
}

void TDetailCommands::AddCommentActExecute()
{
    if (!ComPanel || !CommentsList->LastComData())
        return;
    AddComPaintBox->hide();
    ComMemo->show();
    ComMemo->setFocus();
}

void TDetailCommands::HideCommentMemo()
{
    if (!ComMemo || ComMemo->isHidden())
        return;
    ComMemo->hide();
    AddComPaintBox->show();
    CommentsList->setFocus();
}

void TDetailCommands::SaveComBtnClick()
{
    if (!CommentsList)
        return;
    if (CommentsList->SaveComBtnClick(ComMemo->toPlainText())) {
        ComMemo->clear();
        W.DoLog(QStringLiteral("Comment saved: ") + CommentsList->LastComData()->NonEmptyDescription(), 0);
    }
    HideCommentMemo();
}

} // namespace bvx
