#pragma once
// Frames of the macros that read a spreadsheet or CSV file: a cell range
// (xls, csv), one column or row between two positions, and the column or
// row where a text is found.

#include "macrodialogs/macro_base_frame.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace bvx
{

// The shared file row: the OK button follows the file name's length, the
// browse button opens the dialog with the row's filter.
class TSheetFileFrame : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSheetFileFrame(QWidget *Parent);
    void FileEditChange();
    void BrowsePathBtnClick();
    QLineEdit *FileEdit, *SheetEdit;
    QLabel *SheetLbl;
    QToolButton *BrowsePathBtn;
    QString Filter;
};

class TMacroDlgXLS : public TSheetFileFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgXLS(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    // csv hides the sheet row (its value is still read and written).
    void SetCurMacroIndex(int AIndex) override;
    void EndColMemoChange();
    void EndRowMemoChange();
    QPlainTextEdit *ColMemo, *RowMemo, *EndColMemo, *EndRowMemo, *ColSepMemo, *RowSepMemo;
    QLabel *ColSepLbl, *RowSepLbl;
};

class TMacroDlgExtractXLS : public TSheetFileFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgExtractXLS(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetCurMacroIndex(int AIndex) override;
    bool CanResizeVertically() override { return false; }
    QLineEdit *ColEdit, *RowEdit, *EndEdit, *SepEdit;
    QLabel *ColLbl, *RowLbl, *EndLbl;
};

class TMacroDlgFindXLS : public TSheetFileFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgFindXLS(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    QLineEdit *SearchEdit;
    QLabel *SearchLbl;
};

} // namespace bvx
