#pragma once
// Small windows whose callers own the surrounding operation: the mail-store
// choice, font replacement, folder defaults, the start-up debug question,
// the search options panel, the shutdown-reason carrier and About.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace bvx
{

class THelpButton;

class TOLStoreSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOLStoreSelectDlg(QWidget *Parent = nullptr);
    // Adds a store with its number in the mail client's list.
    void AddStore(const QString &Name, int Number);
    // The number of the selected entry, or of the first when none is selected.
    int SelectedStore() const;
    QLabel *Label1 = nullptr;
    QListWidget *List = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
};

class TChangeFontDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TChangeFontDlg(QWidget *Parent = nullptr);
    // Empty fonts stand for every font / keeping the font; sizes 0 for every
    // size / keeping the size.
    void GetReplaceFontData(QString &OrigFont, QString &NewFont, int &NewSize,
                            int &OrigSize) const;
    void UpdateReplaceBtn();
    QComboBox *OrigFontCombo = nullptr, *NewFontCombo = nullptr, *OrigSizeCombo = nullptr;
    QLineEdit *NewSizeEdit = nullptr;
    QCheckBox *RecurseCheck = nullptr;
    QPushButton *ReplaceBtn = nullptr, *CancelBtn = nullptr;
    THelpButton *HelpBtn = nullptr;
};

class TSetDefsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSetDefsDlg(QWidget *Parent = nullptr);
    QLabel *MsgLbl = nullptr;
    QCheckBox *MultiCheck = nullptr, *RecurseCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
};

class TDebugMsgDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDebugMsgDlg(const QString &AppTitle, QWidget *Parent = nullptr);
    QLabel *MsgLbl = nullptr;
    QCheckBox *ScanFmtCheck = nullptr, *ScanLinksCheck = nullptr;
    QPushButton *YesBtn = nullptr, *NoBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
};

// The search box's options panel: a borderless drop-down of check boxes.
class TSearchDropDownWnd : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchDropDownWnd(QWidget *Parent = nullptr);
    QCheckBox *DescCheck, *TextCheck, *AtextCheck, *TagsCheck, *CommentsCheck, *HkCheck,
        *CaseCheck, *WordCheck, *ExactCheck, *RegExCheck, *ClbCheck, *SelCheck;
    // Called when the panel loses the activation (before it hides).
    std::function<void()> OnDeactivate;

protected:
    bool event(QEvent *Event) override;
};

// Carries the reason text with which the program asks the session to wait.
class TShutdownForm : public QWidget
{
    Q_OBJECT
public:
    explicit TShutdownForm(const QString &Reason, QWidget *Parent = nullptr);
    QString Reason;
};

class TAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TAbout(QWidget *Parent = nullptr);
    // The update state line: shown only while update checks are on; 1 up to
    // date, 2 an update exists, else the check command.
    void UpdateUIUpdate();
    std::function<bool()> GetUpdatesEnabled;
    std::function<int()> GetUpdateState;
    // The web address HyperLabel shows (http or https only are opened).
    void SetWebAddress(const QString &Url);
    // One library the program is built on.
    struct TLibrary {
        QString Name, Version, Licence;
    };
    // The version line, the build's libraries with their licences, and the
    // links to the README (a file; none when empty) and to the log folder.
    void SetBuildInfo(const QString &Version, const QList<TLibrary> &Libraries, const QString &Readme,
                      const QString &LogFolder);

    QLabel *LogoImg = nullptr, *NameLabel = nullptr, *NoticeLabel = nullptr,
           *HyperLabel = nullptr, *UpdateStateImg = nullptr, *UpdateStateLbl = nullptr,
           *CreditsLbl = nullptr, *VersionLabel = nullptr, *LinksLabel = nullptr;
    QTextBrowser *LibrariesView = nullptr;
    QPushButton *CheckBtn = nullptr, *OkBtn = nullptr;
    QPointer<QAction> CheckAction;
    // Opens a link; tests replace it.
    static std::function<void(const QString &Url)> &OpenLink();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

} // namespace bvx
