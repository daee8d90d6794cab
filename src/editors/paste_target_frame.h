#pragma once
// The one-row editor of an item's output target: where the text of an
// expanded phrase goes (the focused application, a chosen program or
// window, the clipboard, a file, a new mail) and the parameters of that
// target, read from and built back into the item's two stored values.

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QToolButton;

namespace bvx
{

class TButtonEdit;

// The rules a target's "app|title" parameters follow, shared by every place
// that edits them.
// The program part of a window list entry ("path=title"; the whole entry
// without one).
QString TargetAppName(const QString &Entry);
// The last part of a path written with either slash.
QString TargetFilePart(const QString &Path);
// A typed program name without the characters a file name cannot hold.
QString TypedTargetApp(QString Name);

class TPasteTargetFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TPasteTargetFrame(QWidget *AOwner = nullptr);
    ~TPasteTargetFrame() override;

    // 1 current application, 2 program/window, 3 clipboard, 4 file, 5 mail;
    // 0 when nothing is chosen. Write the target before its parameters.
    int ExecTarget() const;
    void SetExecTarget(int Value);
    // Target 2: application "|" title ("*" any); 4: the file name; 5: the
    // mail parameters "|" the auto-send flag ("-1"/"0") and, with
    // attachments, "|" and the attachments; other targets: empty.
    QString ExecTargetParams() const;
    void SetExecTargetParams(const QString &Value);
    // Any window of any application: nothing worth storing.
    bool IsEmpty() const;

    bool AutoSend() const { return fAutoSend; }
    QString Attachments() const { return Attach; }
    // Files dropped on the frame: the attachments of a mail, else the file name.
    void DoFilesDropped(const QStringList &Files);
    bool AcceptsFiles() const;

    void TrgComboChange();
    void AppComboChange();
    void BrowseBtnClick();
    void AutoSendBtnClick() { SetAutoSend(!fAutoSend); }
    void Translate();

    QLabel *Label1 = nullptr;
    QComboBox *TrgCombo = nullptr;
    QComboBox *AppCombo = nullptr;
    QComboBox *TitleEdit = nullptr;
    TButtonEdit *ParamEdit = nullptr;
    QToolButton *BrowseBtn = nullptr;
    QToolButton *AutoSendBtn = nullptr;
    // The application entries behind AppCombo: "path=title" of a window, or
    // a bare lower-case name a stored target gave.
    QStringList Apps;
    QString Attach;

    // The "Expert/MailMode" setting (unset: 1, the program's default).
    std::function<int()> MailMode;
    // The windows to offer (unset: the desktop's top windows, ListTopWindows)
    // and the titles of a program's windows (unset: ListWindowsOfExe).
    std::function<void(QStringList &List)> ListWindows;
    std::function<void(QStringList &List, const QString &ExeFilter)> ListTitles;
    // The file of target 4 (unset: a file dialog); the attachments of target
    // 5 (unset: the attachment dialog); false: cancelled.
    std::function<QString()> ChooseFile;
    std::function<bool(QString &Value)> ChooseAttachments;
    // The user changed something.
    std::function<void()> OnChange;

protected:
    void dragEnterEvent(QDragEnterEvent *E) override;
    void dragMoveEvent(QDragMoveEvent *E) override;
    void dropEvent(QDropEvent *E) override;

private:
    void FillAppList();
    void FillTitleList();
    void SelectApplication(const QString &App, const QString &Title);
    void SetAutoSend(bool Value);
    void UpdateButtons();
    int CurrentMailMode() const;
    int AppObject(int Index) const;
    QString ParamText() const;
    void SetParamText(const QString &Text);
    bool fAutoSend = false;
    bool fFilling = false;
};

} // namespace bvx
