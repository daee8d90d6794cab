#pragma once
// The designer of one "forminput" field: its kind, label, entries with their
// values, the rows and columns of a table, delimiters, default, requirement
// and visibility group, turned into the macro's option text and back.

#include "macrodialogs/macro_base_frame.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TEditValueFrame;
class TExPopupMenu;
class TFormular;
class TMacroEditFrame;
struct TMenuHint;

// Shows a warning mark on a field whose text the form would cut apart: a
// label holding an option word, an entry holding a bar.
void MarkSplitRisk(QLineEdit *Edit, bool IsLabel);
void MarkSplitRisk(TEditValueFrame *Field, bool IsLabel);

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
    // The value fields, one per column; they may hold macros.
    QList<TEditValueFrame *> ValCols;
    QToolButton *AddBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    bool SameValues = true;
    std::function<void(TParamSection *, bool Before)> OnAddBtnClick;
    std::function<void(TParamSection *)> OnDelBtnClick;
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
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
    // The kind menu, opened at the kind button's lower left.
    void FormTypeBtnClick();
    void BuildTypeMenu();
    // A live sample of a kind as its menu entry's hint: the form's own
    // fields, lent to the hint window.
    void TypeMenuItemHint(TFormCtrlType Kind, TMenuHint &Hint);
    // The entry part below the table rows set to a few rows' height.
    void RowColSplitterDblClick();
    TExPopupMenu *FormTypePopup() const { return fTypePopup.get(); }

    QList<TParamSection *> Sections;
    QList<TParamSection *> RowSections;

    QLineEdit *TextEdit;
    QToolButton *FormTypeBtn;
    QCheckBox *VisGroupCheck;
    QComboBox *VisGroupEdit;
    QCheckBox *HorizCheck;
    QCheckBox *EditCheck;
    TMacroEditFrame *DelimEdit;
    TMacroEditFrame *LastDelimEdit;
    TMacroEditFrame *RowDelimEdit;
    QCheckBox *SortCheck;
    TMacroEditFrame *MacroEditorDef;
    QCheckBox *DefCheck;
    QCheckBox *DefLastCheck;
    QComboBox *ReqCombo;
    QComboBox *RegExCombo;
    QCheckBox *ReqCheck;

private:
    // The height the frame wants, told to the host.
    void ReportSize();
    void RefreshRowHeights();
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
    QScrollArea *ParamScrollBox;
    QScrollArea *RowScrollBox;
    QSplitter *RowColSplitter;
    QWidget *ParamBasePanel;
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
    std::unique_ptr<TExPopupMenu> fTypePopup;
    // A row added by key waits for the key's last delivery.
    bool fRowAddPending = false;
};

// Puts the designer into the "forminput" row's frame slot; called at start-up
// after the other macro frames are installed.
void InstallFormDesigner();

} // namespace bvx
