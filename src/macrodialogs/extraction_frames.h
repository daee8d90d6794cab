#pragma once
// Frames of the macros that pull one value out of a data file or test and
// search a text: an XPath query on an XML file, one cell of a spreadsheet or
// CSV file, a text with header and footer, a text with an output for the
// empty case, the match of a regular expression and the last position of a
// substring.

#include "macrodialogs/text_frames.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace bvx
{

class TMacroDlgExtractXML : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgExtractXML(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void FileEditChange();
    void BrowsePathBtnClick();
    QLineEdit *FileEdit, *PathEdit;
    QToolButton *BrowsePathBtn;
};

class TMacroDlgExtractCell : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgExtractCell(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void FileEditChange();
    void BrowsePathBtnClick();
    QLineEdit *FileEdit, *RowEdit, *ColEdit, *SheetEdit;
    QToolButton *BrowsePathBtn;
    // The row or column was set by the user or the loaded text, so the file
    // type no longer resets them.
    bool CellChanged = false;
};

class TMacroDlgHeadFoot : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgHeadFoot(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;
    TMacroEditFrame *MacroEditorHeader, *MacroEditorFooter;
};

class TMacroDlgTextEmpty : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTextEmpty(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TMacroEditFrame *MacroEditorOut;
};

class TMacroDlgRegExGet : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgRegExGet(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void FindAllCheckClick();
    // The preset expressions (a mail address, a web address, a year).
    static const QStringList &PresetExpressions();
    void SelRegExBtnClick();
    TMacroEditFrame *MacroEditorSub;
    QCheckBox *FindAllCheck;
    QLabel *SepLbl;
    QLineEdit *SepEdit;
    QToolButton *SelRegExBtn;
};

class TMacroDlgLastPos : public TTextSourceFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgLastPos(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TMacroEditFrame *MacroEditorSub;
};

// Control characters of an expression written as their escapes (tab "\t",
// line feed "\n", carriage return "\r").
QString ControlCharsToRegex(const QString &Text);

} // namespace bvx
