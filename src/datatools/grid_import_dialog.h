#pragma once
// The import preview of table-shaped input (delimited text, a spreadsheet):
// the first rows in a grid, a field chooser above every column, a check box
// per row, and for delimited text the line and column delimiters. The
// dialog never reads the source: the caller hands it the counts and a
// callback that delivers one row, and reads the chosen fields back.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace bvx
{

struct TTableFieldMap;

class TGridImportDlg : public QDialog
{
    Q_OBJECT
public:
    // The field a column gives.
    enum TImportCellType { ctDescription = 0, ctAutotext = 1, ctHotkey = 2, ctText = 3, ctFolder = 4, ctNone = 5 };
    // Row (0-based), column count → the row's cells; false: the row stays empty.
    using TRowCallback = std::function<bool(int Row, int ColCount, QStringList &Values)>;

    explicit TGridImportDlg(QWidget *Parent = nullptr);

    // Sets the dialog up for a source of ARowCount rows and AColCount
    // columns. ColTypes (one per column, else guessed) and ColDescs (one per
    // column: a second header row) may be empty.
    void PrepareUI(const QString &Delimiter, const QString &LineDelimiter, bool ShowDelimiter, bool ShowRowCheck,
                   bool ShowTE, bool APreviewMode, const QList<int> &ColTypes, const QStringList &ColDescs,
                   int ARowCount, int AColCount, const TRowCallback &Rows);
    void RefreshUI(const QList<int> &ColTypes, const QStringList &ColDescs, int ARowCount, int AColCount,
                   const TRowCallback &Rows);

    // The grid column of each field (-1: none); a later column of a type
    // wins. Columns from OrigColCount() on are generated ones.
    TTableFieldMap FieldMap() const;
    int ColumnForType(int AType) const;
    int ColumnType(int ACol) const;
    // Sets a source column's field as its chooser would.
    void SetColumnType(int ACol, int AType);
    bool RowChecked(int Index) const;
    void SetRowChecked(int Index, bool Checked);
    // Data rows shown; grid columns (source and generated).
    int RowCount() const;
    int ColCount() const;
    int OrigColCount() const { return fOrigColCount; }
    int ImportRowCount() const { return fImportRowCount; }
    // The line delimiter: "Enter" CR LF, "Tab", "Space", "Period", "Comma", else the combo's text.
    QString LineDelim() const;
    void SetLineDelim(const QString &Value);
    // The column delimiter; empty when the delimiter box is off.
    QString ColumnDelim() const;
    // True when the rows' texts hold the other program's placeholders.
    bool ConvertSnippetMacros() const;
    // The cell of generated column ACol (at or after OrigColCount()) for a
    // row whose source cells are Cells; empty for a column without a rule.
    QString GeneratedCell(int ACol, const QStringList &Cells) const;
    // The chooser above column ACol.
    QComboBox *HeaderCombo(int ACol) const;

    // Raised when a delimiter changes after preparing: the owner reads its
    // source again and prepares the dialog anew.
    std::function<void()> OnDelimiterChange;
    // Runs the generate window of a generated column; unset: modal.
    std::function<int(QDialog &Dialog)> RunGenerate;

    QLabel *TipLbl = nullptr, *CountLbl = nullptr, *PreviewLbl = nullptr, *LineDelimLbl = nullptr;
    QTableWidget *PreviewGrid = nullptr;
    QWidget *csvOptsPanel = nullptr;
    QComboBox *LineDelimCombo = nullptr;
    QCheckBox *DelimCheck = nullptr, *TECheck = nullptr;
    QLineEdit *DelimEdit = nullptr;
    QRadioButton *TERadio = nullptr, *normalRadio = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The display names of the fields and of the generated columns' choices.
    static QStringList HeaderNames();
    static QStringList GeneratedNames();

protected:
    // The grid takes the keys, on the first data row: the arrows move and
    // Space ticks a row.
    void showEvent(QShowEvent *Event) override;

private:
    // How a generated column is made from a source column.
    struct TGenRule {
        int Type = ctNone;
        int SourceCol = -1;
        int First = 0, Last = 0, WordMode = 1;
    };
    bool fPrepared = false, fSkipChange = false, fPreviewMode = false, fShowRowChecks = false;
    int fOrigColCount = 0, fFixedRowCount = 1, fImportRowCount = 0;
    QString fLastDelim;
    std::vector<TGenRule> fGen;
    // The source cells of each data row shown.
    std::vector<QStringList> fRows;

    void AutoAssign(const QStringList &HeaderSample, const QStringList &ValueSample);
    void HeaderChosen(int ACol, int Index);
    void UpdateGeneratedColumns();
    void FillGeneratedColumn(int ACol);
    void Repaint();
    void UpdateOK();
    void DelimiterChanged();
    void AddHeaderCombo(int ACol, bool Generated);
};

} // namespace bvx
