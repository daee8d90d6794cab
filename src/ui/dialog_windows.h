#pragma once
// The small windows the dialog routines drive, how they are created and how
// they are shown.
//
// Windows come from a factory the main window fills at start-up; the message
// windows and balloons shipped here are in it from the start. Modal windows
// run through one runner (tests replace it to play the user), and message
// boxes go to one sink.

#include <QDialog>
#include <QPushButton>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QRadioButton;
class QSpinBox;
class QTimer;

class QMessageBox;

namespace bvx
{

// ---- message boxes -------------------------------------------------------

// Flag and result values of the message boxes.
enum : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_SYSTEMMODAL = 0x1000,
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Shows a message box and returns the pressed button (IDOK ...).
using TMessageSink =
    std::function<int(QWidget *Owner, const QString &Text, const QString &Caption, int Flags)>;

// Installs a sink; an empty one restores the application-modal QMessageBox.
void SetMessageSink(TMessageSink Sink);
int ShowMessageBox(QWidget *Owner, const QString &Text, const QString &Caption, int Flags);
// The width a window's title bar needs to show its title whole (with the
// program's name the desktop adds and room for the bar's buttons).
int TitleRoom(const QWidget &Window);
// Keeps a message box at least as wide as its title needs, so a short text
// does not leave the title cut.
void KeepTitleWhole(QMessageBox &Box);
// Keeps a dialog at least as wide as its title needs (a modal one run by
// RunModal is kept so).
void KeepTitleWhole(QDialog &Dialog);
// An error box with one OK button.
void ShowErrorBox(const QString &Text);

// ---- modal windows -------------------------------------------------------

// Runs a modal window and returns its modal result.
using TModalRunner = std::function<int(QDialog &Dialog)>;

// Installs a runner; an empty one restores the application-modal exec().
void SetModalRunner(TModalRunner Runner);
int RunModal(QDialog &Dialog);

// Modal results of the message windows.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrYesToAll = 12,
};

// ---- factory -------------------------------------------------------------

class TWindowFactory
{
public:
    TWindowFactory();

    template <class T> void Register(std::function<std::unique_ptr<T>()> Make)
    {
        fMakers[std::type_index(typeid(T))] =
            [Make = std::move(Make)]() -> std::unique_ptr<QWidget> { return Make(); };
    }
    template <class T> void Unregister() { fMakers.erase(std::type_index(typeid(T))); }

    // A new window of kind T; none (and a log line) when no entry exists.
    template <class T> std::unique_ptr<T> Create()
    {
        auto it = fMakers.find(std::type_index(typeid(T)));
        if (it == fMakers.end()) {
            LogMissing(typeid(T).name());
            return nullptr;
        }
        std::unique_ptr<QWidget> w = it->second();
        if (auto *t = dynamic_cast<T *>(w.get())) {
            w.release();
            return std::unique_ptr<T>(t);
        }
        LogMissing(typeid(T).name());
        return nullptr;
    }

    // Back to the windows shipped here only.
    void ResetToDefaults();

private:
    static void LogMissing(const char *Kind);
    std::unordered_map<std::type_index, std::function<std::unique_ptr<QWidget>()>> fMakers;
};

TWindowFactory &WindowFactory();

// Widget size given at 96 dots per inch, in the widget's logical pixels.
int ScaleFor96(int Pixels, const QWidget *Widget);
// A file filter as the program writes them ("Name|*.a;*.b|Other|*.c") as
// Qt's dialogs take it ("Name (*.a *.b);;Other (*.c)"); a name that already
// shows its patterns in brackets stays as it is.
QString QtFileDialogFilter(const QString &Pairs);

// ---- message windows shipped here ----------------------------------------

// Button numbers 1..6: Yes, No, OK, Cancel, All, Help.
using TQozDlgButton = int;
// Set of buttons, bit n for button n.
using TQozDlgButtons = quint8;

// A push button that first opens the help topic named by HelpKeyword and
// then acts as an ordinary button.
class THelpButton : public QPushButton
{
    Q_OBJECT
public:
    explicit THelpButton(QWidget *Parent = nullptr);
    QString HelpKeyword;
    // Opens a help topic; the main window installs it. Empty: click only.
    static std::function<void(const QString &Keyword)> &HelpHook();
};

// Fits a label into MaxWidth: the text wraps at that width and only the
// height follows it. A label taller than MaxHeight is hidden and a read-only
// scrolling memo of exactly MaxHeight takes its place (created once in Memo).
// Returns the height used.
int FitLabelText(QLabel *Control, int MaxWidth, int MaxHeight, QTextEdit *&Memo);

// Message window with an optional check box, up to six buttons, a button the
// caller captions and a button that unlocks after a count-down.
class TCheckBoxDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TCheckBoxDlg(QWidget *Parent = nullptr);

    void SetLabel(const QString &Text);
    void SetButtons(TQozDlgButtons Buttons);
    void SetDefBtn(TQozDlgButton Button);
    // Button 1..6 unlocks after ADelay seconds; any other code clears the choice.
    void SetDelayBtn(TQozDlgButton Button, int ADelay);
    // Bit 7 of ACustomBtn keeps the button in the right-aligned row.
    void SetCustomBtn(TQozDlgButton ACustomBtn, const QString &CustomText);
    // Button 1..6 or none.
    QPushButton *Button(TQozDlgButton Index) const;
    // Places the controls by the window's rules (also done on show).
    void LayoutControls();

    QCheckBox *CheckBox = nullptr;
    QLabel *MessageLbl = nullptr;
    QTimer *DelayTimer = nullptr;
    int CustomBtn = 0;
    int Delay = 0;
    int CurDelay = 0;
    QPushButton *DelayBtn = nullptr;
    QString DelayCaption;
    bool DoClose = true;

    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void DelayTick();
    void ButtonClicked(int Index);
    std::array<QPushButton *, 7> fButtons{};
};

// Extended message box with the same six buttons centred under the text
// (All closes with 8).
class TExMsgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExMsgForm(QWidget *Parent = nullptr);

    void SetLabel(const QString &Text);
    void SetButtons(TQozDlgButtons Buttons);
    QPushButton *Button(TQozDlgButton Index) const;

    QLabel *MsgLbl = nullptr;
    // Measures at the window's resolution.
    int MAX_MSG_WIDTH, MAX_MSG_HEIGHT, DEF_WIDTH, MIN_WIDTH, BTN_WIDTH, BTN_HEIGHT, BTN_SPACE_W,
        BTN_SPACE_H;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void PlaceButtons();
    std::array<QPushButton *, 7> fButtons{};
    int fButtonTop = 0;
};

// ---- windows of other parts of the program --------------------------------
// Each has the controls and operations the dialog routines use; the main
// window installs the full windows in the factory.

// A one-line text input under a prompt that wraps; only the width can change.
class TInputExDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TInputExDlg(QWidget *Parent = nullptr);
    QLabel *PromtLbl = nullptr;
    QLineEdit *Edit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    void LayoutControls();

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    bool SkipResize = false;
};

class TPassDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPassDlg(QWidget *Parent = nullptr);
    QLabel *PassLbl = nullptr; // design text: a format with one string argument
    QLineEdit *PassEdit = nullptr;
    QCheckBox *MemCheck = nullptr;
    QCheckBox *ResetPwdCheck = nullptr;
    QPushButton *NoPwdBtn = nullptr;
};

class TStdSpinEdit;

// Choice of the network phrase-file server: discovery or address and port,
// checked before the window closes.
class TServerSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TServerSelectDlg(QWidget *Parent = nullptr);
    ~TServerSelectDlg() override;
    // "auto", "address:port" for a manual address of 7 or more characters, else empty.
    virtual QString Server() const;
    QLineEdit *IPEdit = nullptr;
    TStdSpinEdit *PortEdit = nullptr;
    QRadioButton *AutoRadio = nullptr;
    QRadioButton *ManualRadio = nullptr;
    QLabel *IPLbl = nullptr, *PortLbl = nullptr;
    QWidget *AnimImg = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    THelpButton *HelpBtn = nullptr;

    // Starts a server check of Address (empty: discovery) on Port; Done is
    // called on the main thread with the answering server, if any. The
    // returned function stops the check. None installed: OK closes at once.
    using TServerCheck = std::function<std::function<void()>(
        const QString &Address, int Port,
        std::function<void(const QString &Address, int Port, bool Found)> Done)>;
    static TServerCheck &ServerCheck();
    bool CheckRunning() const { return bool(fStopCheck); }

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void CheckDone(const QString &Address, int Port, bool Found);
    void StopCheck();
    std::function<void()> fStopCheck;
    std::shared_ptr<int> fCheckId;
};

// What to do with files dropped on the program.
class TDDActDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDDActDlg(QWidget *Parent = nullptr);
    QLabel *TipLbl = nullptr;
    QRadioButton *ContentBtn = nullptr, *EmbedBtn = nullptr, *InsertBtn = nullptr,
                 *OpenBtn = nullptr, *ImportBtn = nullptr, *LearnBtn = nullptr,
                 *ImportdirBtn = nullptr, *DynFolderBtn = nullptr, *NoneBtn = nullptr;
    QLabel *ContentLbl = nullptr, *EmbedLbl = nullptr, *InsertLbl = nullptr, *OpenLbl = nullptr,
           *ImportLbl = nullptr, *LearnLbl = nullptr, *ImportDirLbl = nullptr,
           *DynFolderLbl = nullptr, *NoneLbl = nullptr;
    QWidget *SamePanel = nullptr;
    QRadioButton *SameActCheck = nullptr;
    QRadioButton *SameExtActCheck = nullptr;
    QRadioButton *ThisCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // The nine choices in their layout order, and their action codes.
    std::array<QRadioButton *, 9> RadioAr{};
    std::array<QLabel *, 9> RadioLblAr{};
    static const std::array<int, 9> ActionCodes;
    // The action chosen when OK closes the window.
    int DDActIndex = -1;

    void SelectChoice(int Index);
    void UpdateStates();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// What to do with a phrase file that is opened or dropped.
class TOpenDialogEx : public QDialog
{
    Q_OBJECT
public:
    explicit TOpenDialogEx(QWidget *Parent = nullptr);
    // 0 load as additional file, 1 import, 2 replace, -1 none.
    virtual int GetSelMode() const;
    // -1 for loading, the chosen target entry - 1 for import or replace, -2 when none.
    virtual int GetTargetFile() const;
    QLabel *DescLbl = nullptr;
    QRadioButton *OpenRd = nullptr, *ImportRd = nullptr, *ReplaceRd = nullptr;
    QLabel *OpenLbl = nullptr, *ImportLbl = nullptr, *ReplaceLbl = nullptr;
    QComboBox *FileCombo1 = nullptr, *FileCombo2 = nullptr;
    QCheckBox *NotAgainCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    void UpdateOK();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// Saving a file failed: try again or choose another place.
class TFailedSaveDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFailedSaveDlg(QWidget *Parent = nullptr);
    // 0 when saving again was chosen, else 1.
    virtual int GetActionIndex() const;
    QLabel *MsgLbl = nullptr; // a format with one string argument
    QLabel *BrowseLbl = nullptr, *Lbl1 = nullptr;
    QString FileName;
    QRadioButton *RetryRadio = nullptr; // "Try to save again"
    QRadioButton *Rad2 = nullptr;       // "Select another location"
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    void BrowseLblClick();
    // Shows a file in its folder, or opens a folder; the file manager's
    // D-Bus service first, else xdg-open. Tests replace it.
    static std::function<void(const QString &Path, bool SelectFile)> &ShowInFileManager();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

class TLearnSourceDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLearnSourceDlg(QWidget *Parent = nullptr);
    virtual int SourceIndex() const { return fSource; }
    void SetSourceIndex(int Index) { fSource = Index; }
    // Sent mail can be chosen (and is chosen first) only when available.
    void SetMailAvailable(bool Available);
    QRadioButton *LearnOLBtn = nullptr, *LearnTxtBtn = nullptr, *LearnPxpBtn = nullptr;

private:
    int fSource = 0;
};

class TOLDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOLDlg(QWidget *Parent = nullptr);
    QSpinBox *MaxAgeEdit = nullptr; // days, 365 by default
};

// Editor of allowed prefix characters in which Tab and Enter are toggles.
class TCharsSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TCharsSelectDlg(QWidget *Parent = nullptr);
    // Characters 13 and 9 switch the Enter and Tab toggles; the rest go to the edit.
    virtual void SetChars(const QString &Value);
    virtual QString GetChars() const;
    QLabel *PromptLbl = nullptr;
    QLineEdit *CharsEdit = nullptr;
    QPushButton *EnterBtn = nullptr;
    QPushButton *TabBtn = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    bool TabOn() const;
    bool EnterOn() const;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool focusNextPrevChild(bool Next) override;
};

// How a changed setting is applied to several selected items.
class TMultAppsEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TMultAppsEditDlg(QWidget *Parent = nullptr);
    // 0 clone, 1 merge, 2 only the changes to sub-elements, -1 none.
    virtual int GetCheckedOption() const;
    QLabel *TipLbl = nullptr;
    QRadioButton *CloneRadio = nullptr, *MergeRadio = nullptr, *ChangesRadio = nullptr;
    QCheckBox *SubItemsCheck = nullptr, *SubFoldersCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    void LayoutControls();

protected:
    void showEvent(QShowEvent *Event) override;
};

} // namespace bvx
