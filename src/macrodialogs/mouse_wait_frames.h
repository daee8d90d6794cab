#pragma once
// Frames of the mouse, balloon, wait, time-difference and content-level
// macros.

#include "macrodialogs/macro_base_frame.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;
class TVisualHotkeyEdit;

// Fills a list with the names of the content levels of the open phrase
// files (each once); the level frame's list stays empty without it.
std::function<void(QStringList &Levels)> &OnListContentLevels();
// The titles of the visible top-level windows, each once (the display's by
// default).
std::function<QStringList()> &WindowTitlesHook();

class TMousePosForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMousePosForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    TStdSpinEdit *XEdit, *YEdit;
    QCheckBox *RelCheck;
};

// The mouse-click macro: its whole body (modifiers, a button, a count).
class TSimMouseForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSimMouseForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    QComboBox *ModCombo, *KeysCombo;
    TStdSpinEdit *CountEdit;
};

class TMacroDlgBubble : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgBubble(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;

    QLineEdit *TitleEdit;
    TMacroEditFrame *MacroEditor, *MacroEditorOnClick;
};

// waitfor: a key, typed characters, a window, an interval, a date and time
// or a loaded web page, with a time-out.
class TMacroDlgWaitFor : public TMacroBaseFrame
{
    Q_OBJECT
public:
    enum TWaitKind { wkKey, wkChars, wkWindow, wkInterval, wkDateTime, wkWebPage };
    explicit TMacroDlgWaitFor(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void TypeGroupClick();
    int Kind() const;
    void SetKind(int Kind);
    // The pattern of the chosen match kind for the title.
    QString TitlePattern() const;

    QButtonGroup *TypeGroup;
    QStackedWidget *PageControl;
    TStdSpinEdit *IntervalEdit, *TimeoutEdit;
    QLineEdit *DTEdit, *UrlEdit;
    TVisualHotkeyEdit *KeyEdit;
    QPlainTextEdit *CharMemo;
    QComboBox *TitleEdit, *TitleCombo;

private:
    // A key value that is no key code, kept while no key is chosen.
    QString fRawKey;
};

class TMacroDlgTimeCalc : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTimeCalc(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    void ModeComboChange();
    void RoundCheckClick();

    TMacroEditFrame *MacroEditorTime1, *MacroEditorTime2;
    QComboBox *ModeCombo, *RoundCombo;
    QLineEdit *FmtEdit;
    QCheckBox *RoundCheck, *PosRoundCheck;
};

class TSetLevelForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSetLevelForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    QComboBox *LevelsCombo;
};

} // namespace bvx
