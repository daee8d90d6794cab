#pragma once
// The designer of one "forminput" field: its kind, label, entries with their
// values, the rows and columns of a table, delimiters, default, requirement
// and visibility group, turned into the macro's option text and back.

#include "macrodialogs/macro_base_frame.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TFormular;

// Shows a warning mark on a field whose text the form would cut apart: a
// label holding an option word, an entry holding a bar.
void MarkSplitRisk(QLineEdit *Edit, bool IsLabel);

// Field kinds of the designer: 0-8 as "-type", 9-12 tables of kinds 0-3.
using TFormCtrlType = int;

// One row of value fields, with + and − buttons in lists of several rows.
class TParamSection : public QWidget
{
    Q_OBJECT
public:
    TParamSection(QWidget *AOwner, int ValCount, bool ParamMultiLine, bool ParamMultiItem);
    bool Empty() const;
    QStringList SectionData() const;
    void SetSectionData(const QStringList &Values);
    void Clear();
    QList<QLineEdit *> ValCols;
    QToolButton *AddBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    bool SameValues = true;
    std::function<void(TParamSection *, bool Before)> OnAddBtnClick;
    std::function<void(TParamSection *)> OnDelBtnClick;
    std::function<void()> OnChange;
};

// The parameter frame of the "forminput" macro, hosted by the macro
// parameter dialog like every other frame.
class TMacroDlgSuperForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgSuperForm(QWidget *AOwner = nullptr);
    ~TMacroDlgSuperForm() override;

    void Clear() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsSizeable; }
    bool ResizeUI(int &NewWidth, int &NewHeight) override;
    // The preview button, placed by the host at its bottom left.
    QWidget *GetAdditionalBottomLeftControl() override;
    // Ctrl+N or Ctrl+Enter in a row's value field adds a row after it.
    void ProcKeyDown(int Key, Qt::KeyboardModifiers Shift) override;
    // A click into the frame closes an open kind menu.
    void ProcMouseActivate(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint &Pos) override;
    TFormCtrlType CurFormType() const { return fCurFormType; }
    void SetCurFormType(TFormCtrlType Value);
    // Adds an entry or table row after the one holding Control (the end
    // when none), or before it.
    TParamSection *AddParamSection(TParamSection *After, bool Before, bool TableRow);
    void RemoveSection(TParamSection *Section, bool TableRow);
    // Opens the field in a real form window.
    void PreviewBtnClick();

    QList<TParamSection *> Sections;
    QList<TParamSection *> RowSections;

    QLineEdit *TextEdit;
    QToolButton *FormTypeBtn;
    QCheckBox *VisGroupCheck;
    QComboBox *VisGroupEdit;
    QCheckBox *HorizCheck;
    QCheckBox *EditCheck;
    QLineEdit *DelimEdit;
    QLineEdit *LastDelimEdit;
    QLineEdit *RowDelimEdit;
    QCheckBox *SortCheck;
    QLineEdit *MacroEditorDef;
    QCheckBox *DefCheck;
    QCheckBox *DefLastCheck;
    QComboBox *ReqCombo;
    QComboBox *RegExCombo;
    QCheckBox *ReqCheck;

private:
    // The height the frame wants, told to the host.
    void ReportSize();
    void SaveSectionGrids();
    void RebuildSections();
    void UpdateTypeLayout();
    void ClearSections(QList<TParamSection *> &List);
    QString KindCaption(TFormCtrlType Kind) const;

    TFormCtrlType fCurFormType = 0;
    int ParamValCount = 1;
    bool ParamMultiLine = false;
    bool ParamMultiItem = false;
    bool ParamConcat = false;
    bool ParamTable = false;
    QList<QStringList> LastParamsGrid;
    QList<QStringList> LastRowsGrid;
    QWidget *ParamPanel;
    QWidget *RowPanel;
    QVBoxLayout *ParamLayout;
    QVBoxLayout *RowLayout;
    QWidget *RowBasePanel;
    QList<class QLabel *> ParamLbls;
    QList<class QLabel *> RowLbls;
    QWidget *ParamBtnSpace = nullptr;
    QWidget *SepPanel;
    QWidget *DefPanel;
    QWidget *ReqPanel;
    QWidget *VisPanel;
    TFormular *Formular;
    // A row added by key waits for the key's last delivery.
    bool fRowAddPending = false;
};

// Puts the designer into the "forminput" row's frame slot; called at start-up
// after the other macro frames are installed.
void InstallFormDesigner();

} // namespace bvx
