// Tables in formatted phrases: inserting a table of a chosen size, rows and
// columns added beside the caret's cell or deleted with it, cells merged and
// split again.
#include "editors/phrase_frame.h"

#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/text_format.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextTable>

namespace bvx
{

// The table around the caret, the innermost one if tables are nested, or null outside of tables.
QTextTable *TPhraseFrame::TableAtCaret() const
{
    return RichMemo->textCursor().currentTable();
}

// The shared condition for changing tables; the commands test it again when they run, since it may
// have changed after a menu was built.
bool TPhraseFrame::CanEditTable() const
{
    return DoEnabled() && !EditDisabled && !RichMemo->isReadOnly() &&
           ViewControl->currentIndex() == 1;
}

// Puts the table in place of the selection, if there is one. False means that nothing was changed:
// the size is below 1, there is no phrase, or editing is not possible.
bool TPhraseFrame::InsertTable(int Rows, int Columns)
{
    if (!CanEditTable() || Rows < 1 || Columns < 1)
        return false;
    const TQozPhrase *phrase = Phrase();
    if (!phrase)
        return false;
    QTextCursor c = RichMemo->textCursor();
    // One edit block makes the removed selection and the new table a single undo step.
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    QTextTableFormat f;
    f.setBorder(1);
    f.setCellPadding(2);
    f.setCellSpacing(0);
    f.setBorderCollapse(true);
    // Columns share the editor's width until the user types into them.
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    // Each column gets the same share of the table's width, so 4 columns have 25 percent each.
    for (int i = 0; i < Columns; ++i)
        widths << QTextLength(QTextLength::PercentageLength, 100.0 / Columns);
    f.setColumnWidthConstraints(widths);
    c.insertTable(Rows, Columns, f);
    c.endEditBlock();
    // insertTable leaves its cursor at the start of the first cell; handing it back moves the
    // visible caret there.
    RichMemo->setTextCursor(c);
    fWasNew = false;
    CheckRichFormat();
    return true;
}

void TPhraseFrame::InsertTableActExecute()
{
    if (!CanEditTable())
        return;
    int rows = 2, cols = 2;
    // A set AskTableSize takes the place of the dialog. Both change the two numbers and return
    // false on cancel, which ends the command.
    if (AskTableSize ? !AskTableSize(rows, cols) : !ShowTableSizeDialog(rows, cols))
        return;
    // The user types into the new table's first cell.
    if (InsertTable(rows, cols))
        RichMemo->setFocus(Qt::OtherFocusReason);
}

// The arguments supply the starting values and are written only after OK, so cancelling leaves
// them as they were. The ranges start at 1, so InsertTable does not refuse a size chosen here.
bool TPhraseFrame::ShowTableSizeDialog(int &Rows, int &Columns)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("InsertTableDlg"));
    dlg.setWindowTitle(TranslateStrOr(0, "Insert Table"));
    auto *form = new QFormLayout(&dlg);
    auto *cols = new QSpinBox(&dlg);
    cols->setObjectName(QStringLiteral("ColumnsEdit"));
    cols->setRange(1, 64);
    cols->setValue(Columns);
    auto *rows = new QSpinBox(&dlg);
    rows->setObjectName(QStringLiteral("RowsEdit"));
    rows->setRange(1, 500);
    rows->setValue(Rows);
    form->addRow(TranslateStrOr(0, "&Columns:"), cols);
    form->addRow(TranslateStrOr(0, "&Rows:"), rows);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    Rows = rows->value();
    Columns = cols->value();
    return true;
}

// Runs one command on the table at the caret. Without a table, a valid cell or the right to edit,
// it does nothing.
void TPhraseFrame::TableCommand(TTableCommand Command)
{
    QTextTable *t = TableAtCaret();
    if (!t || !CanEditTable())
        return;
    const QTextCursor caret = RichMemo->textCursor();
    const QTextTableCell cell = t->cellAt(caret);
    if (!cell.isValid())
        return;
    // The cells the selection covers (the caret's cell without one).
    int firstRow = cell.row(), numRows = cell.rowSpan(), firstCol = cell.column(),
        numCols = cell.columnSpan();
    // A selection of whole cells replaces these four values. Text selected inside one cell is not
    // such a selection and keeps the caret's cell.
    if (caret.hasComplexSelection())
        caret.selectedTableCells(&firstRow, &numRows, &firstCol, &numCols);
    // The edit block belongs to the document, so this copy of the cursor also groups the changes
    // made through the table into one undo step.
    QTextCursor edit(caret);
    edit.beginEditBlock();
    switch (Command) {
    case tcRowAbove:
        t->insertRows(firstRow, 1);
        break;
    case tcRowBelow:
        t->insertRows(firstRow + numRows, 1);
        break;
    case tcColLeft:
        t->insertColumns(firstCol, 1);
        break;
    case tcColRight:
        t->insertColumns(firstCol + numCols, 1);
        break;
    case tcDeleteRows:
        // If the selection covers every row, all are removed from row 0, and the table goes with
        // them.
        if (numRows >= t->rows())
            t->removeRows(0, t->rows()); // the last rows take the table along
        else
            t->removeRows(firstRow, numRows);
        break;
    case tcDeleteCols:
        // Deleting every column also means deleting the table, which is done by removing all its
        // rows.
        if (numCols >= t->columns())
            t->removeRows(0, t->rows());
        else
            t->removeColumns(firstCol, numCols);
        break;
    case tcMerge:
        // Merging needs several selected cells; with a plain caret it does nothing.
        if (caret.hasComplexSelection())
            t->mergeCells(caret);
        break;
    case tcSplit:
        // Only a cell that spans several rows or columns can be split. It shrinks to 1 x 1, and
        // the rest of its area becomes single cells again.
        if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
            t->splitCell(cell.row(), cell.column(), 1, 1);
        break;
    }
    edit.endEditBlock();
    fWasNew = false;
    CheckRichFormat();
}

// Inserting a table works without one at the caret, so that action joins fRTFActions only; the
// others also join fTableActions, from which the table menu is built.
void TPhraseFrame::CreateTableActions()
{
    // Creates an action owned by the frame and enters it in fRTFActions. It returns the action so
    // that the table commands can be listed a second time.
    const auto add = [this](const char *Name, const char *Caption, std::function<void()> Run) {
        auto *a = new QAction(QString::fromUtf8(Caption), this);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, std::move(Run));
        fRTFActions << a;
        return a;
    };
    add("rvActionInsertTable1", "&Insert Table...", [this] { InsertTableActExecute(); });
    const struct {
        const char *Name, *Caption;
        // The order matters: AddTableMenu shows the actions in it and places its separators by
        // position. It also finds merge and split by their object names, so a renamed one would
        // lose its own enabling rule.
        TTableCommand Command;
    } cmds[] = {
        {"RVETablervActionTableInsertColLeft1", "Insert Column &Left", tcColLeft},
        {"RVETablervActionTableInsertColRight1", "Insert Column &Right", tcColRight},
        {"RVETablervActionTableInsertRowsAbove1", "Insert Row &Above", tcRowAbove},
        {"RVETablervActionTableInsertRowsBelow1", "Insert Row &Below", tcRowBelow},
        {"RVETablervActionTableSplitCells1", "&Split Cells...", tcSplit},
        {"RVETablervActionTableMergeCells1", "&Merge Cells", tcMerge},
        {"RVETablervActionTableDeleteCols1", "Delete &Columns", tcDeleteCols},
        {"RVETablervActionTableDeleteRows1", "Delete R&ows", tcDeleteRows},
    };
    for (const auto &c : cmds) {
        // The lambda keeps a copy of the command, because the array is gone by the time an action
        // is triggered.
        const TTableCommand cmd = c.Command;
        fTableActions << add(c.Name, c.Caption, [this, cmd] { TableCommand(cmd); });
    }
}

void TPhraseFrame::AddTableMenu(QMenu *Menu)
{
    // Offered in a formatted phrase while the caret stands in a table.
    if (fViewMode != 1 || !TableAtCaret())
        return;
    const QTextCursor caret = RichMemo->textCursor();
    // The test above has made sure that there is a table, so its cell can be asked for directly.
    const QTextTableCell cell = TableAtCaret()->cellAt(caret);
    Menu->addSeparator();
    QMenu *table = Menu->addMenu(TranslateStrOr(3450, "Table"));
    table->menuAction()->setObjectName(QStringLiteral("TableItem"));
    for (int i = 0; i < fTableActions.size(); ++i) {
        QAction *a = fTableActions[i];
        // The positions split the eight actions into groups: 0 to 3 insert, 4 and 5 split and
        // merge, 6 and 7 delete. An action added in front of these would shift the separators.
        if (i == 4 || i == 6)
            table->addSeparator();
        table->addAction(a);
        // The state is worked out each time the menu is built. Merge also needs a selection of
        // cells and split a cell with a span, the same conditions under which TableCommand acts.
        bool enabled = CanEditTable();
        if (a->objectName() == QLatin1String("RVETablervActionTableMergeCells1"))
            enabled = enabled && caret.hasComplexSelection();
        else if (a->objectName() == QLatin1String("RVETablervActionTableSplitCells1"))
            enabled = enabled && (cell.rowSpan() > 1 || cell.columnSpan() > 1);
        a->setEnabled(enabled);
    }
}

} // namespace bvx
