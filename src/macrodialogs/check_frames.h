#pragma once
// Frames of the two check-box form fields: a single check box with a value
// for each state, and a drop-down list of check boxes whose checked values
// are joined into one enumeration.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSplitter;

namespace bvx
{

class TMacroEditFrame;

class TMacroDlgCheckbox : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgCheckbox(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    // The values of an embedded check box: unchecked value, "|", checked value.
    void SetCheckValues(const QString &S);

    QLineEdit *TextEdit, *HintEdit;
    QLabel *UncheckedLbl;
    QCheckBox *DefCheck, *ReqCheck;
    TMacroEditFrame *MacroEditorChecked, *MacroEditorUnChecked;

private:
    QString fMain;
};

class TMacroDlgCheckCombo : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgCheckCombo(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool ResizeUI(int &NewWidth, int &NewHeight) override;

    QLineEdit *TextEdit, *HintEdit, *DelimEdit, *LastDelimEdit;
    QWidget *MainPanel, *ItemsPanel, *ValPanel, *UnPanel;
    QSplitter *Splitter;
    TMacroEditFrame *MacroEditorItems, *MacroEditorValues, *MacroEditorUnValues;
    // Widths of the items part and of the unchecked-values part, in percent
    // of the list panel's width.
    double SplX1 = 33, SplX2 = 33;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ApplySplit();
    bool fApplyingSplit = false;
    QString fMain;
};

} // namespace bvx
