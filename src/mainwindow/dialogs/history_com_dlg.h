#pragma once
// The history and comments window of one database item: its comments and
// stored versions as one chat-like column of bubbles, a search box that
// filters them, the entry field for a new comment, and OK to take a picked
// version. Focusing a version tells the owner, who shows it in the editor.

#include "mainwindow/detail/comments_list.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace bvx
{

class THistoryComDlg : public QDialog
{
    Q_OBJECT
public:
    explicit THistoryComDlg(QWidget *Parent = nullptr);

    // Prepares the window for Item and fills the list, the current version focused.
    void InitWithData(TCustomQozData *Item);
    TCustomQozData *CurData() const { return fCurData; }
    // A version (or the current one, -1) got the focus: the item it belongs
    // to, the user who wrote it, its number.
    std::function<void(TCustomQozData *Item, const QString &User, int HistoryID)> OnHistoryChange;

    // Fills the list again, reports the current version and focuses it.
    void RefreshCommentsActExecute();
    // A comment from the entry field; true when it was stored.
    bool AddComBtnClick();
    void EditCommentActExecute();
    void DelCommentActExecute();
    QString PlaceholderText() const;

    TCommentsList *CommentsList;
    QLineEdit *ComFindEdit;
    TCommentMemo *ComMemo;
    QPushButton *AddComBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QAction *EditCommentAct;
    QAction *DelCommentAct;
    QAction *RefreshCommentsAct;
    QMenu *ComPopup;
    QTimer ComSearchDelayTimer;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *E) override;
    void showEvent(QShowEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void FillList();
    void ComSearchDelayTimerTimer();
    void UpdateActions();
    void ShowPlaceholder(bool On);
    bool MemoHasText() const;
    void FocusRow(int Row);
    void OKBtnClick();

    TCustomQozData *fCurData = nullptr;
    QString fComFilter;
    bool fPlaceholderShown = false;
};

} // namespace bvx
