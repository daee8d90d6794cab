#pragma once
// Frames of the text-function macros: a plain text (trim, case, length and
// the like), a part of a text (substr), the position of a text (pos,
// regexpos), replacing in a text (replace, regexrep) and splitting a text
// into new phrases of a folder (explode). In an output adjustment the source
// is the value so far and its editor is hidden.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;

class TMacroDlgText : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgText(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TMacroEditFrame *MacroEditor;
};

// The source text panel shared by the frames below.
class TTextSourceFrame : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TTextSourceFrame(int LabelId, QWidget *Parent = nullptr);
    void SetOuterEmbedMode(bool Value) override;
    QWidget *DefPanel, *MainPanel;
    QLabel *TextLbl;
    TMacroEditFrame *MacroEditor;

protected:
    QString Source() const;
};

class TMacroDlgTextCopy : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTextCopy(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override;
    TStdSpinEdit *FromEdit, *CountEdit;
    QLabel *CountLbl;
    // The option the count was read from ("count", "to" or "tod").
    QString CountOption() const { return fCountOption; }

private:
    QString fCountOption = QStringLiteral("count");
};

class TMacroDlgTextPos : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTextPos(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    int GetCurMacroIndex(int) override;
    void SetCurMacroIndex(int AIndex) override { MacroIndex = AIndex; }
    TMacroEditFrame *MacroEditorSub;
    QCheckBox *RegExCheck;
    int MacroIndex = 35;
};

class TMacroDlgTextReplace : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTextReplace(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    int GetCurMacroIndex(int) override;
    void SetCurMacroIndex(int AIndex) override { MacroIndex = AIndex; }
    TFormBorderStyle GetMacroFormBorderStyle() override;
    TMacroEditFrame *MacroEditorOld, *MacroEditorNew;
    QCheckBox *RegExCheck;
    int MacroIndex = 34;

private:
    void RegExCheckClick();
};

// explode: the text, its delimiter characters and the folder the parts go
// to, named by the folder's autotext.
class TExplodeForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TExplodeForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    // The item picker over every phrase file; the chosen folder's autotext
    // (a new hidden one for a folder without) goes into ParentEdit.
    void BrowseParentBtnClick();
    void DelimEditContextPopup(QLineEdit *Sender, const QPoint &ScreenPos);

    TMacroEditFrame *MacroEditor;
    QLineEdit *DelimEdit, *ParentEdit;
    QToolButton *BrowseParentBtn;
};

} // namespace bvx
