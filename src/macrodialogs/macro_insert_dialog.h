#pragma once
// The host dialog of every macro parameter frame: it places the frame, adds
// the name of the local variable that receives the macro's result, the
// choice to keep the macro as a global variable, and the output adjustment,
// and builds the parameter text the dialog runner turns into the macro.

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace bvx
{

class TCustomQozFile;
class TGlobalVariable;
class TMacroBaseFrame;
class TPermanentBubbleDlg;

// What the host needs of the program; installed at start-up.
struct TMacroHostEnvironment {
    // The macro engine's current phrase file (global variables live there).
    std::function<TCustomQozFile *()> CurrentFile;
    // A global variable of the outer data context, or null.
    std::function<TGlobalVariable *(const QString &Name)> FindVariable;
    std::function<void(const QString &Keyword)> ShowHelp;
};
TMacroHostEnvironment &MacroHostEnvironment();

class TMacroInsertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMacroInsertDialog(QWidget *Parent = nullptr);
    ~TMacroInsertDialog() override;

    virtual void SetParameters(TMacroBaseFrame *MacroFrame, const QString &Value, int AMacroIndex, bool UseVar,
                               bool OuterEmbedMode, bool BlockSkopeChange);
    virtual QString GetParameters();
    QString VariableName() const;
    void SetVariableName(const QString &Value);
    QString EmbedParameters() const;
    void SetEmbedParameters(const QString &Value);
    int MacroIndex() const;
    void SetHelpKeyword(const QString &Keyword) { fHelpKeyword = Keyword; }
    TMacroBaseFrame *Frame() const { return fFrame; }
    // The text of the name warning shown, or empty.
    QString WarningText() const { return fWarningText; }
    // The dialog's own messages: 301 focuses the name field, 302 closes
    // (wParam 2 cancels, any other value confirms).
    void HandleCommand(int Msg, int WParam);

    QWidget *dlgTopPanel;
    QLabel *dlgVarNameLbl;
    QLineEdit *dlgVarNameCombo;
    QCheckBox *dlgGlobalCheck;
    QToolButton *HelpBtn;
    QPushButton *OKBtn, *CancelBtn, *EmbedBtn;
    QTimer *DelayTimer;

protected:
    void resizeEvent(QResizeEvent *E) override;
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    void changeEvent(QEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;
    void customEvent(QEvent *E) override;

private:
    void dlgVarNameComboChange();
    void OKBtnClick();
    void EmbedBtnClick();
    void UpdateAutoVarName();
    void LoadGlobalVariableMacro();
    void ShowNameWarning(const QString &Text);
    void Relayout();
    void FitConstraints();
    void SetNameText(const QString &Text);
    bool GlobalTicked() const;
    int S(int Px) const;

    QPointer<TPermanentBubbleDlg> WarnBubble;
    QString fWarningText;
    TMacroBaseFrame *fFrame = nullptr;
    int CurMacroIndex = -1;
    QString OrigVarName, OrigLocalName, LastAutoVarName;
    bool UseAutoVar = false;
    int SkipLocalNameChange = 0;
    bool WarnSyntax = false, WarnChangeName = false, WarnOverwrite = false;
    QString fEmbedParams;
    QString fHelpKeyword;
    bool fTopVisible = false;
    bool fFixedBorder = false;
    bool fInResize = false;
    bool fActivated = false;
    QWidget *fExtraControl = nullptr;
};

} // namespace bvx
