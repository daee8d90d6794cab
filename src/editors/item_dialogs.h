#pragma once
// Small modal dialogs of the item editors: the question before an oversized
// picture goes into a phrase, and the chooser of tags to add to a phrase.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace bvx
{

class TTagView;

// "Image too big": insert unchanged, reduce automatically, or open the file.
class TImgSizeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TImgSizeDlg(QWidget *Parent = nullptr);
    QLabel *TipLbl = nullptr;
    QRadioButton *OrigRadio = nullptr, *AutoRadio = nullptr, *OpenRadio = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // 1 unchanged, 2 reduced, 3 open the file.
    int SelectedAction = 2;
};

// Results of the picture question.
enum : int { isCancel = 2, isFullSize = 3, isReduce = 4, isOpenFile = 5 };
// Asks about the picture file FileName of Size bytes: isFullSize, isReduce,
// isOpenFile, or isCancel.
int ShowImageSizeDlg(const QString &FileName, qint64 Size, QWidget *Owner = nullptr);

// "Add new tag": a new tag's name, or some of the offered tags chosen.
class TAddTagDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAddTagDlg(QWidget *Parent = nullptr);
    static constexpr int kMaxTagLength = 32;
    void SetTags(const QStringList &Tags);
    // The tags chosen in the view, or the typed name when none is.
    int SelectedCount() const;
    QString SelectedTag(int Index) const;
    // The offered tags shown for the typed text: those it begins, ignoring case.
    static QStringList FilterTags(const QStringList &Tags, const QString &Typed);

    QLineEdit *TagNameEdit = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TTagView *TagView = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void Filter();
    QStringList fTagList;
};

} // namespace bvx
