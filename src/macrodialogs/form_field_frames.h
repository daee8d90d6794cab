#pragma once
// Frames of the fill-in form macros: the form window itself (title, size,
// font size, preview), a text label, an edit field and a drop-down list.
// Each reads its parameter text through its option table and writes it back
// in the table's order, leaving out what holds its default. The input
// requirement list and the visibility-group row are shared with the other
// form-field frames.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSplitter;
class QToolButton;

namespace bvx
{

class TCustomQozData;
class TMacroEditFrame;
class TStdSpinEdit;

// The visibility-group row of a form-field frame: before the scan it offers
// the phrase's groups and the group last written, unticked; a read
// "-visgroup" ticks it; the option is written only while the row is shown,
// ticked and filled in, and writing it makes it the group offered next.
class TVisGroupRow
{
public:
    explicit TVisGroupRow(QWidget *Frame) : fFrame(Frame) {}
    // Makes the row's controls in Parent, after the frame's own fields, so
    // Tab reaches them last.
    QWidget *Build(QWidget *Parent);
    void Prepare();
    void Read(const QString &Value);
    // After the scan: the field's own name is not offered; the row shows
    // when there is something to offer and CanShow holds.
    void Complete(const QString &OwnName, bool CanShow = true);
    void Write(QString &Text) const;
    void CheckClick();
    void EditChange();
    QWidget *VisPanel = nullptr;
    QCheckBox *VisGroupCheck = nullptr;
    QComboBox *VisGroupEdit = nullptr;

private:
    QWidget *fFrame;
};

// The names of the visibility groups the fields of the phrase being edited
// name or define (collected with its form fields).
QStringList FormGroupNames();

// The input requirement list: "No", "Anything" and the seven input types.
void FillRequiredCombo(QComboBox *Combo);
// The list index a "-required" value selects (a value that names no type:
// "Anything").
int RequiredIndexOf(const QString &Value);
// Appends the option of list index Index (nothing for "No").
void AppendRequired(QString &Text, int Index);

class TMacroDlgForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }

    QLineEdit *TextEdit;
    TStdSpinEdit *WidthEdit, *HeightEdit, *FSEdit;
    QRadioButton *ShowPreviewRadio, *EnablePreviewRadio, *DisablePreviewRadio;

private:
    QString fMain;
};

class TMacroDlgLabel : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgLabel(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void TextEditChange();

    QLineEdit *TextEdit, *HintEdit, *LinkEdit;
    TVisGroupRow Vis;
    QWidget *VisPanel = nullptr;
    QCheckBox *VisGroupCheck = nullptr;
    QComboBox *VisGroupEdit = nullptr;

private:
    QString fMain;
};

class TMacroDlgEdit : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgEdit(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void ReqComboChange();

    QLabel *TextLbl, *DefLbl, *HintLbl, *ReqLbl;
    QLineEdit *TextEdit, *HintEdit;
    QCheckBox *SingleCheck;
    QComboBox *ReqCombo;
    TMacroEditFrame *MacroEditor;

private:
    QString fMain;
};

// A frame with an items list and a values list side by side on a splitter.
// The items' share of the width is kept while the frame is resized and
// follows the user dragging the splitter.
class TSplitListsFrame : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSplitListsFrame(QWidget *Parent = nullptr);
    bool ResizeUI(int &NewWidth, int &NewHeight) override;
    // The width of the items part as a percentage of the panel's width.
    double SplX = 50;

    QWidget *Panel1, *ItemsPanel, *ValPanel;
    QSplitter *Splitter;

protected:
    // Makes Panel1 with the splitter, still without its parts.
    void MakeSplitPanel();
    // A part of the splitter: a label above an editor; Label may be null.
    QWidget *AddListPart(const char *Name, const char *LabelName, int TextId, const char *Caption,
                         const char *EditorName, TMacroEditFrame *&Edit, QLabel **Label = nullptr);
    void ApplySplit();
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool fApplyingSplit = false;
};

class TMacroDlgCombo : public TSplitListsFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgCombo(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    // The values editor's non-empty lines joined with "|".
    void GetValues(QString &S) const;

    QLabel *TextLbl, *DefLbl, *HintLbl, *ReqLbl, *ItemsLbl, *ValLbl;
    QLineEdit *TextEdit, *HintEdit;
    QCheckBox *EditCheck;
    QComboBox *ReqCombo;
    TMacroEditFrame *MacroEditorItems, *MacroEditorValues, *MacroEditor;

private:
    QString fMain;
};

// formnum and formslider: caption, hint, default, minimum and maximum.
class TMacroDlgNum : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgNum(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    bool CanResizeVertically() override { return false; }

    QLineEdit *TextEdit, *HintEdit;
    QDoubleSpinBox *DefEdit, *MinEdit, *MaxEdit;
    TVisGroupRow Vis;

private:
    QString fMain;
};

class TMacroDlgRadio : public TSplitListsFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgRadio(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void GetValues(QString &S) const;

    QLineEdit *TextEdit, *HintEdit;
    QCheckBox *ReqCheck, *HorCheck;
    TMacroEditFrame *MacroEditor, *MacroEditorVal, *MacroEditorDef;

private:
    QString fMain;
};

// formgroup: items joined into one text with a delimiter and a last one.
class TMacroDlgGroup : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgGroup(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;

    QLineEdit *TextEdit, *DelimEdit, *LastDelimEdit;
    TMacroEditFrame *MacroEditor;
    TVisGroupRow Vis;

private:
    QString fMain;
};

// formphrasecombo: the phrases of one folder, named by its autotext or by
// its unique path.
class TMacroDlgPhraseCombo : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgPhraseCombo(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void GetWYSIWYGParams(QString &S) const;
    void SetWYSIWYGParams(const QString &Value);
    void SetCurParentData(TCustomQozData *Node);
    TCustomQozData *CurParentData() const { return fCurParentData; }
    // The folder picker over every phrase file, for the folder by its path.
    void idLblClick();
    // The folder picker for the autotext.
    void SelBtnClick();
    void UpdateOk();

    QLabel *TextLbl, *idLbl, *ATextLbl;
    QLineEdit *TextEdit, *HintEdit, *ParentEdit;
    QToolButton *SelBtn;
    QRadioButton *idRadio, *atextRadio;
    QCheckBox *DefLastCheck;
    TVisGroupRow Vis;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TCustomQozData *fCurParentData = nullptr;
    bool SkipChange = false;
    QString fMain;
};

// The calendar control of a formatted phrase: caption, hint, short or long
// date format and an optional default date.
class TMacroDlgRichCalendar : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgRichCalendar(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void FormatComboClick();
    void DefCheckClick();

    QLineEdit *TextEdit, *HintEdit;
    QComboBox *FormatCombo;
    QDateEdit *DefEdit;
    QCheckBox *DefCheck;

private:
    QString fMain;
};

// The lines of a list editor's text (a line ends at CR, LF or CR LF; empty
// lines dropped) joined with "|"; and back.
QString JoinEditorLines(const QString &Text);
QString SplitToEditorLines(const QString &Joined);

} // namespace bvx
