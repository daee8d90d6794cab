#pragma once
// Small modal dialogs of the item editors: the question before an oversized
// picture goes into a phrase, the chooser of tags to add to a phrase, and
// the attachments of a phrase sent as a mail.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace bvx
{

class TTagView;
class TButtonEdit;
class TCustomQozData;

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

// The attachments of a mail: files ("a|b") or attachment phrases, each
// "{#insert -id <path> -variablename <name>}", joined by "|".
class TSelAttachDlg : public QDialog
{
    Q_OBJECT
public:
    // The icon index that marks a phrase as an attachment phrase.
    static constexpr int kAttachmentIcon = 133;
    explicit TSelAttachDlg(QWidget *Parent = nullptr);
    // Phrase mode when Value is an insert macro of an existing attachment
    // phrase; file mode otherwise.
    void SetValue(const QString &Value);
    QString Value() const;
    void BrowseBtnClick();
    void SelPhraseBtnClick();
    // The insert macro of an attachment phrase.
    static QString AttachmentMacro(TCustomQozData *Phrase);

    QRadioButton *FileRadio = nullptr, *PhraseRadio = nullptr;
    QLabel *FileLbl = nullptr, *PhraseLbl = nullptr;
    TButtonEdit *FileEdit = nullptr, *PhraseEdit = nullptr;
    QToolButton *BrowseBtn = nullptr, *SelPhraseBtn = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
};

// The files of the file button (unset: a file dialog) and the phrases of the
// phrase button (unset: none offered; the main window installs its picker).
std::function<QStringList(QWidget *Parent)> &AttachmentFileChooser();
std::function<QList<TCustomQozData *>(QWidget *Parent)> &AttachmentPhraseChooser();

// The attachment dialog on Value: its value after OK, else Value unchanged.
QString SelectAttachments(const QString &Value, QWidget *Owner = nullptr);

} // namespace bvx
