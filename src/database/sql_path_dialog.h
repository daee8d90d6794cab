#pragma once
// The connection-path dialog: server kind, host, database path or alias and
// the kind of sign-in, composed into and parsed from the connection-path
// text; the host list is filled by a network search, and the entered path is
// checked by connecting before the dialog accepts it. TSQLSearchThread finds
// named SQL Server instances through the SQL Server Browser protocol.

#include "foundation/modal_form.h"
#include "foundation/system_thread.h"

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace bvx {

// Texts of the user interface by number; the English text when the hook is
// not set or has none.
using TTranslateHook = std::function<QString(int Id)>;
void SetDBTranslateHook(TTranslateHook Hook);
QString DBText(int Id, const QString &Fallback);

// Where the server search asks (default the broadcast address, port 1434).
void SetSQLBrowserTarget(const QString &Address, quint16 Port);
// How long the server search listens for answers (ms, default 3000).
void SetSQLBrowserListenTime(int Ms);

// Named instances ("host\instance") in one SQL Server Browser answer. Names
// longer than 255 characters are dropped.
QStringList ParseSQLBrowserReply(const QByteArray &Reply);

// The network computer search of another subsystem; optional.
class INetworkSearch {
public:
    virtual ~INetworkSearch() = default;
    // Found receives network names ("\\NAME"); Done ends the search. Both on
    // the main thread.
    virtual void Start(std::function<void(const QString &)> Found, std::function<void()> Done) = 0;
    virtual void Stop() = 0;
};
void SetNetworkSearchFactory(std::function<std::unique_ptr<INetworkSearch>()> Factory);

using TSQLFoundEvent = std::function<void(const QString &AName)>;

class TSQLSearchThread : public TThreadEx {
public:
    TSQLSearchThread() = default;
    ~TSQLSearchThread() override;
    // Called on the main thread for every instance whose connection check passed.
    TSQLFoundEvent OnComputerFound;
    std::function<void()> OnTerminate;
    QString FoundName;

    // Stops and detaches the events: nothing more is reported.
    void Detach();

protected:
    void Execute() override;

private:
    std::shared_ptr<std::atomic<bool>> fAttached = std::make_shared<std::atomic<bool>>(true);
};

// An editable combo box that tells when its list drops down and closes up.
class THostCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
    bool Dropped() const { return fDropped; }
signals:
    void CloseUp();

private:
    bool fDropped = false;
};

class TSQLPathDlg : public TModalForm {
    Q_OBJECT
public:
    explicit TSQLPathDlg(QWidget *AParent = nullptr);
    ~TSQLPathDlg() override;

    QString SelectedPath() const;
    void SetSelectedPath(const QString &Value);
    void SetDefAlias(const QString &Value) { fDefAlias = Value; }
    QString DefAlias() const { return fDefAlias; }
    void SetShowDriverSelection(bool Value);
    bool ShowDriverSelection() const { return fShowDriverSelection; }
    void SetOnSelectFileClick(std::function<void()> Value);
    void SetPrompt(const QString &Text);

    // Program-wide troubleshooting link, shown after a failed check.
    static void SetTroubleshootLink(const QString &Url);
    static QString TroubleshootLink();
    // A connection test is running somewhere in the program.
    static bool TestRunning();

    // Controls, for the routine that shows the dialog.
    QLabel *DriverLbl = nullptr;
    QComboBox *DriverCombo = nullptr;
    QRadioButton *OSAuthRadio = nullptr;
    QRadioButton *SQLAuthRadio = nullptr;
    QLabel *PromtLbl = nullptr;
    QLabel *TroubleLbl = nullptr;
    THostCombo *HostCombo = nullptr;
    QProgressBar *AnimImg = nullptr;
    QComboBox *PathCombo = nullptr;
    QLineEdit *PathEdit = nullptr;
    QPushButton *LoadConfigBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    void FormShow();
    void DriverComboChange(bool ByUser);
    void HostComboChange(QObject *Sender);
    void HostComboEnter();
    void HostComboExit();
    void HostComboCloseUp();
    void PathEditEnter();
    void OKBtnClick();
    void LoadConfigBtnClick();
    void TroubleLblClick();
    // Whether the entries make a complete path (the OK button follows it).
    bool InputValid() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool IsAlias() const { return PathCombo->currentIndex() == 1; }
    int Driver() const { return DriverCombo->currentIndex(); }
    void CheckInput();
    void SetTextColour(QWidget *W, bool Red);
    void StartServerSearch();
    void StartComputerSearch();
    void StopServerSearch();
    void StopComputerSearch();
    void NameFound(const QString &Name, bool IsServer);
    void SetPathKind(int Index);
    void Busy(bool On);

    std::function<void()> fOnSelectFileClick;
    bool fShowDriverSelection = false;
    QString fDefAlias;
    bool fShown = false;
    bool fAwaitingTest = false;
    std::unique_ptr<INetworkSearch> NetSearchThread;
    std::unique_ptr<TSQLSearchThread> SQLSearchThread;
    QStringList TempList;
};

// Creates and shows the dialog; the selected path on OK, else empty.
QString ShowSQLPathDlg(const QString &Caption, const QString &Prompt, const QString &Path,
                       std::function<void()> OnSelectFile, const QString &DefAlias, int LangID = 0);

} // namespace bvx
