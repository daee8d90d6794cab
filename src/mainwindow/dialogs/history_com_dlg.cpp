#include "mainwindow/dialogs/history_com_dlg.h"

#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace bvx
{

THistoryComDlg::THistoryComDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("HistoryComDlg"));
    setMinimumSize(ScaleFor96(290, this), ScaleFor96(310, this));
    auto *layout = new QVBoxLayout(this);

    ComFindEdit = new QLineEdit(this);
    ComFindEdit->setObjectName(QStringLiteral("ComFindEdit"));
    ComFindEdit->setPlaceholderText(TranslateStrOr(3133, "Search"));
    ComFindEdit->setClearButtonEnabled(true);
    layout->addWidget(ComFindEdit);

    CommentsList = new TCommentsList(this);
    CommentsList->setContextMenuPolicy(Qt::CustomContextMenu);
    CommentsList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CommentsList->AskYesNo = [this](const QString &Caption, const QString &Text) {
        return ShowMessageBox(this, Text, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    CommentsList->OnHistoryChange = [this](int HID, const QString &User) {
        if (OnHistoryChange)
            OnHistoryChange(fCurData, User, HID);
    };
    CommentsList->OnCommentFocused = [this](const ComListData &) {
        if (OnHistoryChange && fCurData)
            OnHistoryChange(fCurData, fCurData->LastSQLEditor(), -1);
    };
    layout->addWidget(CommentsList, 1);

    ComMemo = new TCommentMemo(this);
    ComMemo->setObjectName(QStringLiteral("ComMemo"));
    ComMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ComMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ComMemo->setMaximumHeight(ScaleFor96(60, this));
    ComMemo->installEventFilter(this);
    AddComBtn = new QPushButton(TranslateStrOr(3132, "Add comment"), this);
    AddComBtn->setObjectName(QStringLiteral("AddComBtn"));
    layout->addWidget(ComMemo);
    layout->addWidget(AddComBtn, 0, Qt::AlignRight);

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(TranslateStrOr(813, "&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(TranslateStrOr(814, "&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    ComPopup = new QMenu(this);
    EditCommentAct = ComPopup->addAction(TranslateStrOr(3127, "Edit"));
    EditCommentAct->setObjectName(QStringLiteral("EditCommentAct"));
    DelCommentAct = ComPopup->addAction(TranslateStrOr(3574, "Delete"));
    DelCommentAct->setObjectName(QStringLiteral("DelCommentAct"));
    RefreshCommentsAct = ComPopup->addAction(TranslateStrOr(3124, "Refresh"));
    RefreshCommentsAct->setObjectName(QStringLiteral("RefreshCommentsAct"));

    ComSearchDelayTimer.setSingleShot(true);
    ComSearchDelayTimer.setInterval(500);

    connect(CommentsList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { ComPopup->popup(CommentsList->viewport()->mapToGlobal(P)); });
    connect(CommentsList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateActions(); });
    connect(CommentsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(EditCommentAct, &QAction::triggered, this, &THistoryComDlg::EditCommentActExecute);
    connect(DelCommentAct, &QAction::triggered, this, &THistoryComDlg::DelCommentActExecute);
    connect(RefreshCommentsAct, &QAction::triggered, this,
            &THistoryComDlg::RefreshCommentsActExecute);
    connect(ComFindEdit, &QLineEdit::textChanged, this, [this] { ComSearchDelayTimer.start(); });
    connect(&ComSearchDelayTimer, &QTimer::timeout, this,
            &THistoryComDlg::ComSearchDelayTimerTimer);
    connect(ComMemo, &TCommentMemo::Submitted, this, [this] { AddComBtnClick(); });
    connect(ComMemo, &QPlainTextEdit::textChanged, this,
            [this] { AddComBtn->setEnabled(!fPlaceholderShown && MemoHasText()); });
    connect(AddComBtn, &QPushButton::clicked, this, [this] { AddComBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &THistoryComDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QString THistoryComDlg::PlaceholderText() const
{
    return TranslateStrOr(2180, "Write a comment...");
}

void THistoryComDlg::InitWithData(TCustomQozData *Item)
{
    fCurData = Item;
    setWindowTitle(
        QString(TranslateStrOr(1041, "History of %s"))
            .replace(QStringLiteral("%s"), Item ? Item->NonEmptyDescription() : QString()));
    fComFilter.clear();
    {
        const QSignalBlocker quiet(ComFindEdit);
        ComFindEdit->clear();
    }
    ComFindEdit->setProperty("NoResults", false);
    // Comments of a local database file are not written from here.
    const bool local = Item && Item->IsSQLite();
    ComMemo->setVisible(!local);
    AddComBtn->setVisible(!local);
    ShowPlaceholder(true);
    RefreshCommentsActExecute();
}

void THistoryComDlg::FillList()
{
    TCustomQozData *item = fCurData;
    const bool listed =
        item && item->IsSQL() && item->ParentFile() && !item->IsInTrash() && !item->IsTrashFolder();
    CommentsList->LoadComments(listed ? item : nullptr, fComFilter);
    if (!listed)
        // Nothing to add a comment to either.
        CommentsList->LoadComments(nullptr);
    CommentsList->scrollToBottom();
}

void THistoryComDlg::RefreshCommentsActExecute()
{
    FillList();
    if (fCurData && OnHistoryChange && CommentsList->LastComData())
        OnHistoryChange(fCurData, fCurData->LastSQLEditor(), -1);
    TCommentsModel &m = CommentsList->Model();
    int row = -1;
    const QString id = fCurData ? fCurData->GetIDStrNoReg() : QString();
    for (int i = m.rowCount() - 1; i >= 0 && row < 0; --i)
        if (!m.Entry(i).IsComment && m.Entry(i).HID == -1 && m.Entry(i).ID == id)
            row = i;
    if (row < 0)
        row = m.rowCount() - 1;
    FocusRow(row);
    UpdateActions();
}

void THistoryComDlg::FocusRow(int Row)
{
    if (Row < 0 || Row >= CommentsList->Model().rowCount())
        return;
    const QModelIndex i = CommentsList->Model().index(Row);
    // Focusing the current version asks nothing of the owner again.
    auto report = std::move(OnHistoryChange);
    CommentsList->setCurrentIndex(i);
    OnHistoryChange = std::move(report);
    CommentsList->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    CommentsList->scrollTo(i);
}

void THistoryComDlg::UpdateActions()
{
    EditCommentAct->setEnabled(CommentsList->EditCommentEnabled());
    DelCommentAct->setEnabled(CommentsList->AnySelectedDeletable());
    const QModelIndex i = CommentsList->currentIndex();
    const bool version = i.isValid() && !CommentsList->Model().Entry(i.row()).IsComment &&
                         CommentsList->Model().Entry(i.row()).HID >= 1;
    OKBtn->setText(version ? TranslateStrOr(3130, "&Restore") : TranslateStrOr(813, "&OK"));
}

void THistoryComDlg::ShowPlaceholder(bool On)
{
    const QSignalBlocker quiet(ComMemo);
    fPlaceholderShown = On;
    QPalette pal = ComMemo->palette();
    pal.setColor(QPalette::Text, On ? QColor(Qt::gray) : palette().color(QPalette::Text));
    ComMemo->setPalette(pal);
    ComMemo->setPlainText(On ? PlaceholderText() : QString());
    AddComBtn->setEnabled(false);
}

bool THistoryComDlg::MemoHasText() const
{
    const QString s = ComMemo->toPlainText().trimmed();
    return !s.isEmpty() && s != PlaceholderText();
}

bool THistoryComDlg::AddComBtnClick()
{
    if (fPlaceholderShown || !MemoHasText() || !CommentsList->LastComData())
        return false;
    if (!CommentsList->SaveComBtnClick(ComMemo->toPlainText()))
        return false;
    CommentsList->scrollToBottom();
    ShowPlaceholder(!ComMemo->hasFocus());
    UpdateActions();
    return true;
}

void THistoryComDlg::EditCommentActExecute()
{
    if (CommentsList->EditCommentEnabled())
        CommentsList->edit(CommentsList->currentIndex());
}

void THistoryComDlg::DelCommentActExecute()
{
    if (!CommentsList->AnySelectedDeletable())
        return;
    CommentsList->DelCommentActExecute();
    UpdateActions();
}

void THistoryComDlg::ComSearchDelayTimerTimer()
{
    ComSearchDelayTimer.stop();
    fComFilter = ComFindEdit->text();
    FillList();
    const bool none = !fComFilter.isEmpty() && CommentsList->Model().rowCount() == 0;
    ComFindEdit->setProperty("NoResults", none);
    ComFindEdit->setStyleSheet(none ? QStringLiteral("QLineEdit { background: #ffd0d0; }")
                                    : QString());
    if (none) {
        // A search that finds nothing shows everything again.
        fComFilter.clear();
        FillList();
    }
    UpdateActions();
}

void THistoryComDlg::OKBtnClick()
{
    // A comment still in the field is stored first.
    if (!fPlaceholderShown && MemoHasText())
        AddComBtnClick();
    done(mrOk);
}

void THistoryComDlg::reject()
{
    // The window manager's close button reads as Cancel.
    done(mrCancel);
}

void THistoryComDlg::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Escape) {
        if (ComFindEdit->hasFocus() && !ComFindEdit->text().isEmpty()) {
            ComFindEdit->clear();
            ComSearchDelayTimer.stop();
            fComFilter.clear();
            FillList();
            return;
        }
        done(mrCancel);
        return;
    }
    if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) && ComFindEdit->hasFocus()) {
        // Enter in the search box searches at once.
        ComSearchDelayTimerTimer();
        return;
    }
    QDialog::keyPressEvent(E);
}

bool THistoryComDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == ComMemo) {
        if (E->type() == QEvent::FocusIn && fPlaceholderShown)
            ShowPlaceholder(false);
        else if (E->type() == QEvent::FocusOut && ComMemo->toPlainText().isEmpty())
            ShowPlaceholder(true);
    }
    return QDialog::eventFilter(Watched, E);
}

void THistoryComDlg::showEvent(QShowEvent *E)
{
    QDialog::showEvent(E);
    // At the owner's left edge, centred on it from top to bottom.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect r = owner->frameGeometry();
        move(r.left(), r.top() + (r.height() - height()) / 2);
    }
}

} // namespace bvx
