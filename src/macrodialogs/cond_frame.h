#pragma once
// The frame of the condition macro: a list of comparisons joined by "||" or
// "&&", above the texts for a true and a false condition.

#include "macrodialogs/macro_base_frame.h"

#include <vector>

class QComboBox;
class QScrollArea;
class QToolButton;

namespace bvx
{

class TEditValueFrame;
class TMacroEditFrame;

// One comparison row.
class TCondSection : public QWidget
{
    Q_OBJECT
public:
    explicit TCondSection(QWidget *Parent);
    void Clear();
    bool Empty() const;
    QString SectionData() const;
    void SetSectionData(const QString &Value);
    QString ConOperator() const;
    void SetConOperator(const QString &Value);
    bool IsFirst() const { return fIsFirst; }
    void SetIsFirst(bool Value);

    QWidget *ConPanel;
    QComboBox *ConCombo, *CondCombo;
    TEditValueFrame *TextEdit, *SubEdit;
    QToolButton *AddBtn, *DelBtn;
    std::function<void(TCondSection *Sender, Qt::KeyboardModifiers)> OnAddBtnClick;
    std::function<void(TCondSection *Sender)> OnDelBtnClick;
    std::function<void()> OnChange;

private:
    bool fIsFirst = true;
};

class TCondDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TCondDlg(QWidget *Parent = nullptr);
    void Clear() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void UpdateUI() override;

    const std::vector<TCondSection *> &Sections() const { return fSections; }
    // Sender: a row whose add button was clicked (null: append).
    TCondSection *AddSection(TCondSection *Sender, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
    void DeleteSectionClick(TCondSection *Sender);
    void RemoveSection(int Index);
    void ClearSections();

    TMacroEditFrame *MacroEditorThen, *MacroEditorElse;
    QScrollArea *ScrollBox;
    QWidget *ParamPanel;

protected:
    void customEvent(QEvent *E) override;

private:
    void Renumber();
    void FitHeight();
    std::vector<TCondSection *> fSections;
};

// The comparison operators of a condition, in list order.
const QStringList &CondOperatorTokens();

} // namespace bvx
