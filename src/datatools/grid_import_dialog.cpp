/*
 * Shows a table's first rows in a grid and lets the user match its columns to phrase fields before
 * an import. PrepareUI sets the option controls and hands a row callback to RefreshUI, which
 * fetches the preview rows, picks the column types and fills the grid; changed delimiters go out
 * through OnDelimiterChange, since no text is split here. Grid row 0 holds a combo box per column,
 * an optional second row the column descriptions, and data rows start at fFixedRowCount. A choice
 * in a combo box runs HeaderChosen, which keeps fields unique and offers generated columns behind
 * the source columns. fSkipChange mutes the handlers while code changes the controls, and
 * FieldMap, RowChecked and GeneratedCell give the outcome.
 */
#include "datatools/grid_import_dialog.h"

#include "datatools/main_data_tools.h"
#include "dialogs/generate_text.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

// Upper limits of the preview: RefreshUI cuts a wider or longer table to these sizes, so 500 rows
// show as 20.
constexpr int kMaxColumns = 64;
constexpr int kMaxRows = 20;

// A run of line breaks counts as one separator, so "a\r\n\r\nb" gives two entries and no empty
// one.
QStringList LinesOf(const QString &Text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    return Text.split(breaks, Qt::SkipEmptyParts);
}

// The list text with one entry a line; Fallback when the language data
// gives fewer entries than wanted.
QStringList ListText(int Id, const char *Fallback, int Wanted)
{
    // Language texts may write a line break as the three characters "#13"; both forms end up as
    // separate entries.
    const auto lines = [](QString Text) { return LinesOf(Text.replace(QLatin1String("#13"), QLatin1String("\n"))); };
    QStringList l = lines(TranslateStrOr(Id, Fallback));
    // The entries are used by position, so a list that is too short is replaced as a whole rather
    // than filled up. Extra entries stay.
    if (l.size() < Wanted)
        l = lines(QString::fromUtf8(Fallback));
    return l;
}

// Runs parallel to the first five entries of LineDelimCombo: Enter, Tab, Space, Period, Comma.
// Reordering one list without the other changes what a choice means.
const char *const kLineDelims[] = {"\r\n", "\t", " ", ".", ","};

} // namespace

// The position of a name is the column type itself: ColumnType returns the combo index of a source
// column unchanged, and "Not imported" stands at ctNone.
QStringList TGridImportDlg::HeaderNames()
{
    return ListText(2184, "Description#13Autotext#13Hotkey#13Text#13Folder#13Not imported", 6);
}

// These positions are not column types. ColumnType translates them through its own table, and
// index 3 means that the column stays empty.
QStringList TGridImportDlg::GeneratedNames()
{
    return ListText(2185,
                    "Generate description#13Generate autotext#13Generate text#13No generated column", 4);
}

TGridImportDlg::TGridImportDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("GridImportDlg"));
    setWindowTitle(TranslateStrOr(6625, "Import preview"));
    auto *lay = new QVBoxLayout(this);
    TipLbl = new QLabel(TranslateStrOr(2181, "Choose above each column which field of the phrases it fills. "
                                             "Rows without a tick are not imported."),
                        this);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    lay->addWidget(TipLbl);

    csvOptsPanel = new QWidget(this);
    csvOptsPanel->setObjectName(QStringLiteral("csvOptsPanel"));
    auto *opts = new QHBoxLayout(csvOptsPanel);
    opts->setContentsMargins(0, 0, 0, 0);
    TERadio = new QRadioButton(TranslateStrOr(6626, "Snippet export"), csvOptsPanel);
    TERadio->setObjectName(QStringLiteral("TERadio"));
    normalRadio = new QRadioButton(TranslateStrOr(6627, "Table"), csvOptsPanel);
    normalRadio->setObjectName(QStringLiteral("normalRadio"));
    normalRadio->setChecked(true);
    LineDelimLbl = new QLabel(TranslateStrOr(6628, "Break down each line by delimiter"), csvOptsPanel);
    LineDelimCombo = new QComboBox(csvOptsPanel);
    LineDelimCombo->setObjectName(QStringLiteral("LineDelimCombo"));
    LineDelimCombo->setEditable(true);
    LineDelimCombo->addItems(ListText(6629, "Enter#13Tab#13Space#13Period#13Comma", 5));
    LineDelimLbl->setBuddy(LineDelimCombo);
    DelimCheck = new QCheckBox(TranslateStrOr(6630, "Break down each column by delimiter"), csvOptsPanel);
    DelimCheck->setObjectName(QStringLiteral("DelimCheck"));
    DelimCheck->setChecked(true);
    DelimEdit = new QLineEdit(csvOptsPanel);
    DelimEdit->setObjectName(QStringLiteral("DelimEdit"));
    DelimEdit->setMaxLength(4);
    DelimEdit->setMaximumWidth(60);
    opts->addWidget(TERadio);
    opts->addWidget(normalRadio);
    opts->addWidget(LineDelimLbl);
    opts->addWidget(LineDelimCombo);
    opts->addWidget(DelimCheck);
    opts->addWidget(DelimEdit);
    opts->addStretch();
    lay->addWidget(csvOptsPanel);
    TECheck = new QCheckBox(TranslateStrOr(6631, "The texts hold the placeholders of a snippet export"), this);
    TECheck->setObjectName(QStringLiteral("TECheck"));
    // Stays hidden until PrepareUI finds that snippet exports are possible but the delimiter panel
    // is not shown.
    TECheck->hide();
    lay->addWidget(TECheck);

    PreviewLbl = new QLabel(TranslateStrOr(6632, "Preview:"), this);
    lay->addWidget(PreviewLbl);
    PreviewGrid = new QTableWidget(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    // The grid's own header is not needed, as row 0 carries the combo boxes.
    PreviewGrid->horizontalHeader()->hide();
    // The columns share the grid's width, at least 100 pixels each.
    PreviewGrid->horizontalHeader()->setMinimumSectionSize(100);
    PreviewGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    PreviewGrid->verticalHeader()->setDefaultSectionSize(22);
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PreviewLbl->setBuddy(PreviewGrid);
    lay->addWidget(PreviewGrid, 1);

    auto *buttons = new QHBoxLayout;
    CountLbl = new QLabel(this);
    CountLbl->setObjectName(QStringLiteral("CountLbl"));
    buttons->addWidget(CountLbl);
    buttons->addStretch();
    OKBtn = new QPushButton(DlgButtonCaptions[3], this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(DlgButtonCaptions[4], this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    lay->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OKBtn->isEnabled())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The signal also comes when the button is switched off by its neighbour; only switching on
    // sets the delimiters of a snippet export, Enter between records and a comma between columns.
    connect(TERadio, &QRadioButton::toggled, this, [this](bool On) {
        if (!On)
            return;
        {
            // With the three controls muted, the change is reported once below and not once for
            // each control.
            const QSignalBlocker b1(LineDelimCombo), b2(DelimCheck), b3(DelimEdit);
            LineDelimCombo->setCurrentIndex(0);
            DelimCheck->setChecked(true);
            DelimEdit->setEnabled(true);
            DelimEdit->setText(QStringLiteral(","));
        }
        DelimiterChanged();
    });
    // Switching the column delimiter off keeps its text in fLastDelim and empties the field;
    // switching it on brings the text back. With ";" in the field, off and on again gives ";".
    connect(DelimCheck, &QCheckBox::toggled, this, [this](bool On) {
        {
            const QSignalBlocker b(DelimEdit);
            if (On) {
                DelimEdit->setText(fLastDelim);
            } else {
                fLastDelim = DelimEdit->text();
                DelimEdit->clear();
            }
            DelimEdit->setEnabled(On);
        }
        DelimiterChanged();
    });
    // textEdited comes only from typing, so setText calls in this class report nothing. The combo
    // box signal below also comes from code, which is why SetLineDelim blocks it.
    connect(DelimEdit, &QLineEdit::textEdited, this, [this] { DelimiterChanged(); });
    connect(LineDelimCombo, &QComboBox::currentTextChanged, this, [this] { DelimiterChanged(); });
    // itemChanged is sent for colours and flags as well as for ticks. Only a change by the user in
    // column 0 of a data row leads to a new count.
    connect(PreviewGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) {
        if (fSkipChange || !Item || Item->column() != 0 || Item->row() < fFixedRowCount)
            return;
        // Counted afresh from the ticks, so the number cannot drift from what the grid shows.
        fImportRowCount = 0;
        for (int r = 0; r < RowCount(); ++r)
            fImportRowCount += RowChecked(r) ? 1 : 0;
        Repaint();
        UpdateOK();
    });
    resize(760, 560);
}

// Quiet until the first PrepareUI has finished, and while code sets the controls. Without a
// handler a changed delimiter has no effect on the preview.
void TGridImportDlg::DelimiterChanged()
{
    if (!fPrepared || fSkipChange)
        return;
    if (OnDelimiterChange)
        OnDelimiterChange();
}

QString TGridImportDlg::LineDelim() const
{
    // The index alone is not enough: typing into an editable combo box can leave the old index in
    // place. With "Tab" chosen and ";" typed over it, the texts differ and ";" is returned, not a
    // tab character.
    const int i = LineDelimCombo->currentIndex();
    if (i >= 0 && i < 5 && LineDelimCombo->currentText() == LineDelimCombo->itemText(i))
        return QString::fromLatin1(kLineDelims[i]);
    return LineDelimCombo->currentText();
}

// Sets the delimiter without reporting a change. A known value selects its entry, so "\t" shows as
// "Tab"; another one is shown as typed text.
void TGridImportDlg::SetLineDelim(const QString &Value)
{
    const QSignalBlocker b(LineDelimCombo);
    for (int i = 0; i < 5; ++i)
        if (Value == QLatin1String(kLineDelims[i])) {
            LineDelimCombo->setCurrentIndex(i);
            return;
        }
    // The index is cleared before the text is set, because clearing it also empties the edit
    // field.
    LineDelimCombo->setCurrentIndex(-1);
    LineDelimCombo->setEditText(Value);
}

// An empty result means that columns are not to be split.
QString TGridImportDlg::ColumnDelim() const
{
    return DelimCheck->isChecked() ? DelimEdit->text() : QString();
}

bool TGridImportDlg::ConvertSnippetMacros() const
{
    // isHidden is asked instead of isVisible because RefreshUI calls this before the dialog is on
    // screen, when no child counts as visible yet. A choice the user is not offered does not
    // count, even if it is checked.
    return (!TERadio->isHidden() && TERadio->isChecked()) || (!TECheck->isHidden() && TECheck->isChecked());
}

// May be called again while the dialog is open. The first call takes over the delimiters; later
// ones renew the visibility of the controls and the grid but leave the user's delimiters alone.
void TGridImportDlg::PrepareUI(const QString &Delimiter, const QString &LineDelimiter, bool ShowDelimiter,
                               bool ShowRowCheck, bool ShowTE, bool APreviewMode, const QList<int> &ColTypes,
                               const QStringList &ColDescs, int ARowCount, int AColCount, const TRowCallback &Rows)
{
    fSkipChange = true;
    fPreviewMode = APreviewMode;
    fShowRowChecks = ShowRowCheck;
    TipLbl->setVisible(!APreviewMode);
    OKBtn->setVisible(!APreviewMode);
    csvOptsPanel->setVisible(ShowDelimiter);
    TERadio->setVisible(ShowTE);
    normalRadio->setVisible(ShowTE);
    TECheck->setVisible(ShowTE && !ShowDelimiter);
    // Prepared again after a delimiter change, the controls keep what the
    // user set.
    if (!fPrepared) {
        DelimEdit->setText(Delimiter);
        DelimCheck->setChecked(!Delimiter.isEmpty());
        DelimEdit->setEnabled(!Delimiter.isEmpty());
        fLastDelim = Delimiter;
    }
    // An empty line delimiter is replaced on later calls too, so the caller's value returns when
    // the user has cleared the field.
    if (LineDelim().isEmpty() || !fPrepared)
        SetLineDelim(LineDelimiter);
    fSkipChange = false;
    RefreshUI(ColTypes, ColDescs, ARowCount, AColCount, Rows);
    // Set last, so that no delimiter change is reported before the grid has been filled once.
    fPrepared = true;
}

void TGridImportDlg::AddHeaderCombo(int ACol, bool Generated)
{
    auto *combo = new QComboBox(PreviewGrid);
    combo->setObjectName(QStringLiteral("HeaderCombo%1").arg(ACol));
    combo->addItems(Generated ? GeneratedNames() : HeaderNames());
    // A new column starts without a field: index 3 is "No generated column" in the one list,
    // ctNone "Not imported" in the other.
    combo->setCurrentIndex(Generated ? 3 : ctNone);
    combo->setEnabled(!fPreviewMode);
    PreviewGrid->setCellWidget(0, ACol, combo);
    // activated is sent for choices by the user and not for setCurrentIndex, so code can set combo
    // boxes without starting HeaderChosen. The column is looked up by its widget at the time of
    // the choice.
    connect(combo, &QComboBox::activated, this, [this, combo](int Index) {
        for (int c = 0; c < PreviewGrid->columnCount(); ++c)
            if (PreviewGrid->cellWidget(0, c) == combo)
                HeaderChosen(c, Index);
    });
}

// Null when the column does not exist or has no combo box yet; UpdateGeneratedColumns relies on
// this to find new columns.
QComboBox *TGridImportDlg::HeaderCombo(int ACol) const
{
    return qobject_cast<QComboBox *>(PreviewGrid->cellWidget(0, ACol));
}

// Rebuilds the whole grid, so ticks, header choices and generation rules from before are lost.
// Column types come from ColTypes if it names a real field, otherwise from the fixed snippet order
// or from a guess by the first two rows.
void TGridImportDlg::RefreshUI(const QList<int> &ColTypes, const QStringList &ColDescs, int ARowCount,
                               int AColCount, const TRowCallback &Rows)
{
    const bool was = fSkipChange;
    fSkipChange = true;
    const int cols = qBound(0, AColCount, kMaxColumns);
    const int rows = qBound(0, ARowCount, kMaxRows);
    fOrigColCount = cols;
    // The description row appears only when there is exactly one description per column. With it,
    // data row 0 is grid row 2, without it grid row 1.
    fFixedRowCount = ColDescs.size() == AColCount && AColCount > 0 ? 2 : 1;
    fGen.clear();
    fRows.assign(size_t(rows), QStringList());
    PreviewGrid->clear();
    PreviewGrid->setColumnCount(cols);
    PreviewGrid->setRowCount(rows + fFixedRowCount);
    // A missing callback, a row past the end, a false result and an exception all give an empty
    // list. Such a row stays in the grid as blank cells but can be neither ticked nor counted.
    const auto row = [&](int R) {
        QStringList v;
        try {
            if (!Rows || R >= ARowCount || !Rows(R, AColCount, v))
                v.clear();
        } catch (...) {
            v.clear();
        }
        return v;
    };
    // The preview rows are fetched once and kept, since the generated columns are computed from
    // them later.
    for (int r = 0; r < rows; ++r)
        fRows[size_t(r)] = row(r);
    for (int c = 0; c < cols; ++c)
        AddHeaderCombo(c, false);
    // A ColTypes list of the right length that holds nothing but ctNone still leads to the guess
    // below.
    bool typed = false;
    if (ColTypes.size() == AColCount) {
        for (int c = 0; c < cols; ++c)
            if (ColTypes[c] >= ctDescription && ColTypes[c] < ctNone) {
                HeaderCombo(c)->setCurrentIndex(ColTypes[c]);
                typed = true;
            }
    }
    bool byName = false;
    if (!typed) {
        // With fewer than two rows, row() is past the end and supplies an empty list for the
        // guess.
        const QStringList head = rows > 0 ? fRows[0] : row(0);
        const QStringList values = rows > 1 ? fRows[1] : row(1);
        if (ConvertSnippetMacros()) {
            // The other program's export: abbreviation, content, label.
            for (int c = 0; c < cols; ++c)
                HeaderCombo(c)->setCurrentIndex(c == 0 ? ctAutotext : c == 1 ? ctText : c == 2 ? ctDescription
                                                                                         : ctNone);
        } else {
            const QList<int> types = GuessColumnTypes(head, values, cols, byName);
            for (int c = 0; c < cols; ++c)
                HeaderCombo(c)->setCurrentIndex(types.value(c, ctNone));
        }
    }
    const QColor face = palette().color(QPalette::Button);
    if (fFixedRowCount == 2)
        for (int c = 0; c < cols; ++c) {
            auto *it = new QTableWidgetItem(ColDescs[c]);
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(face);
            PreviewGrid->setItem(1, c, it);
        }
    fImportRowCount = 0;
    for (int r = 0; r < rows; ++r) {
        const QStringList &v = fRows[size_t(r)];
        for (int c = 0; c < cols; ++c) {
            // value() gives an empty text for a row with fewer cells than columns.
            auto *it = new QTableWidgetItem(v.value(c));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The tick box sits in the first column and is left out in preview mode and for empty
            // rows.
            if (c == 0 && fShowRowChecks && !fPreviewMode && !v.isEmpty()) {
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                // A row of known header names is no phrase.
                it->setCheckState(r == 0 && byName ? Qt::Unchecked : Qt::Checked);
            }
            PreviewGrid->setItem(r + fFixedRowCount, c, it);
        }
        // RowChecked reads the item in column 0, so the count has to follow the placing of the
        // row's cells.
        if (!v.isEmpty() && RowChecked(r))
            ++fImportRowCount;
    }
    PreviewGrid->setVerticalHeaderLabels([&] {
        QStringList l;
        // The fixed rows get blank labels, so numbering starts at 1 with the first data row.
        for (int i = 0; i < fFixedRowCount; ++i)
            l << QString();
        for (int r = 0; r < rows; ++r)
            l << QString::number(r + 1);
        return l;
    }());
    fSkipChange = was;
    // Needs the finished row count, as it ends in UpdateOK. Repaint follows so that added columns
    // are coloured too.
    UpdateGeneratedColumns();
    Repaint();
}

int TGridImportDlg::ColumnType(int ACol) const
{
    QComboBox *combo = HeaderCombo(ACol);
    if (!combo || combo->currentIndex() < 0)
        return ctNone;
    if (ACol < fOrigColCount)
        return combo->currentIndex();
    // Follows the order of GeneratedNames. In a generated column index 2 therefore means ctText,
    // while in a source column it means ctHotkey.
    static const int gen[] = {ctDescription, ctAutotext, ctText, ctNone};
    return gen[qBound(0, combo->currentIndex(), 3)];
}

// The leftmost column wins, and generated columns are searched after the source columns; -1 when
// no column has the type.
int TGridImportDlg::ColumnForType(int AType) const
{
    for (int c = 0; c < ColCount(); ++c)
        if (ColumnType(c) == AType)
            return c;
    return -1;
}

// Acts like a choice by the user. HeaderChosen is called by hand because setCurrentIndex does not
// send activated. For a generated column the number is a position in GeneratedNames, and 0 to 2
// open the generate window.
void TGridImportDlg::SetColumnType(int ACol, int AType)
{
    if (QComboBox *combo = HeaderCombo(ACol)) {
        combo->setCurrentIndex(AType);
        HeaderChosen(ACol, AType);
    }
}

// If several columns have the same type, the last one is kept, which can happen with folders. An
// index from fOrigColCount on names a generated column, whose text comes from GeneratedCell and
// not from the source row.
TTableFieldMap TGridImportDlg::FieldMap() const
{
    TTableFieldMap m;
    for (int c = 0; c < ColCount(); ++c) {
        switch (ColumnType(c)) {
        case ctDescription: m.Description = c; break;
        case ctAutotext: m.Autotext = c; break;
        case ctHotkey: m.Hotkey = c; break;
        case ctText: m.Text = c; break;
        case ctFolder: m.Folder = c; break;
        default: break;
        }
    }
    return m;
}

// Index counts data rows from 0. Empty and unknown rows are never checked; a row without a tick
// box counts as checked only if the dialog was prepared without row checks.
bool TGridImportDlg::RowChecked(int Index) const
{
    const QTableWidgetItem *it = PreviewGrid->item(Index + fFixedRowCount, 0);
    if (!it || Index < 0 || size_t(Index) >= fRows.size() || fRows[size_t(Index)].isEmpty())
        return false;
    if (it->flags() & Qt::ItemIsUserCheckable)
        return it->checkState() == Qt::Checked;
    return !fShowRowChecks;
}

// The change of state sends itemChanged, which renews the count, the colours and the OK button.
// Rows without a tick box stay as they are.
void TGridImportDlg::SetRowChecked(int Index, bool Checked)
{
    if (QTableWidgetItem *it = PreviewGrid->item(Index + fFixedRowCount, 0))
        if (it->flags() & Qt::ItemIsUserCheckable)
            it->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

// Counts preview rows, not the rows of the whole table.
int TGridImportDlg::RowCount() const
{
    return PreviewGrid->rowCount() - fFixedRowCount;
}

int TGridImportDlg::ColCount() const
{
    return PreviewGrid->columnCount();
}

void TGridImportDlg::HeaderChosen(int ACol, int Index)
{
    if (ACol < fOrigColCount) {
        // Folder and "Not imported" are left out, so several columns may have them.
        if (Index == ctDescription || Index == ctAutotext || Index == ctHotkey || Index == ctText) {
            // One source column per field: another column of the same field
            // takes the first field no column has.
            for (int c = 0; c < fOrigColCount; ++c) {
                if (c == ACol || HeaderCombo(c)->currentIndex() != Index)
                    continue;
                // The search runs in type order and sees the new choice already. If columns 0 to 2
                // are Description, Autotext and Text and column 2 becomes Description, column 0
                // gets Hotkey, the first type not in use. With all five types taken it becomes
                // "Not imported".
                int free = ctNone;
                for (int t = ctDescription; t < ctNone; ++t) {
                    bool used = false;
                    for (int k = 0; k < fOrigColCount && !used; ++k)
                        used = HeaderCombo(k)->currentIndex() == t;
                    if (!used) {
                        free = t;
                        break;
                    }
                }
                HeaderCombo(c)->setCurrentIndex(free);
            }
        }
    } else {
        FillGeneratedColumn(ACol);
    }
    // The choice may have filled or freed a field, which changes how many generated columns are
    // offered.
    UpdateGeneratedColumns();
    Repaint();
}

// Asks for the rule of a generated column, stores it in fGen and fills the preview cells. A
// cancelled window sets the column back to "No generated column".
void TGridImportDlg::FillGeneratedColumn(int ACol)
{
    // For a source column the difference is negative and becomes a huge unsigned number, so the
    // next test turns it away.
    const size_t g = size_t(ACol - fOrigColCount);
    if (g >= fGen.size())
        return;
    TGenRule rule;
    const int choice = HeaderCombo(ACol)->currentIndex();
    if (choice >= 0 && choice < 3) {
        // The generate window's fields: 0 description, 1 text, 2 autotext.
        static const int mode[] = {TGenAtextDlg::gfDescription, TGenAtextDlg::gfAutotext,
                                   TGenAtextDlg::gfPhraseText};
        TGenAtextDlg dlg(this);
        const int descCol = [&] {
            for (int c = 0; c < fOrigColCount; ++c)
                if (ColumnType(c) == ctDescription)
                    return c;
            return -1;
        }();
        const int textCol = [&] {
            for (int c = 0; c < fOrigColCount; ++c)
                if (ColumnType(c) == ctText)
                    return c;
            return -1;
        }();
        // Tells the window which sources exist: a description or a text can be read only if a
        // source column has that type.
        dlg.SetMode(mode[choice], -1, [descCol, textCol](void *, int Field, int) {
            return Field == TGenAtextDlg::gfDescription ? descCol >= 0 : textCol >= 0;
        });
        if (dlg.ModeGroup)
            dlg.ModeGroup->hide();
        // RunGenerate, when set, takes the place of the modal run and supplies the result.
        const int result = RunGenerate ? RunGenerate(dlg) : RunModal(dlg);
        int source = dlg.Source();
        // Only an autotext has a choice of source. A description is made from the text and a text
        // from the description, whatever the window reports.
        if (mode[choice] != TGenAtextDlg::gfAutotext)
            source = mode[choice] == TGenAtextDlg::gfDescription ? TGenAtextDlg::gfPhraseText
                                                                 : TGenAtextDlg::gfDescription;
        const int sourceCol = source == TGenAtextDlg::gfDescription ? descCol : textCol;
        if (result == QDialog::Accepted && sourceCol >= 0) {
            rule.Type = ColumnType(ACol);
            rule.SourceCol = sourceCol;
            rule.First = dlg.FirstChars();
            rule.Last = dlg.LastChars();
            rule.WordMode = dlg.WordMode();
        } else {
            // Also reached when the window was accepted but the source has no column.
            const QSignalBlocker b(HeaderCombo(ACol));
            HeaderCombo(ACol)->setCurrentIndex(3);
        }
    }
    // Stored before the loop, because GeneratedCell reads the rule from fGen.
    fGen[g] = rule;
    const bool was = fSkipChange;
    fSkipChange = true;
    for (int r = 0; r < RowCount(); ++r) {
        auto *it = new QTableWidgetItem(GeneratedCell(ACol, fRows[size_t(r)]));
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        PreviewGrid->setItem(r + fFixedRowCount, ACol, it);
    }
    fSkipChange = was;
}

// Works on the cells handed in, so it serves rows beyond the preview as well. The rule is found by
// distance from the source columns: with four of them, column 5 uses fGen[1].
QString TGridImportDlg::GeneratedCell(int ACol, const QStringList &Cells) const
{
    const size_t g = size_t(ACol - fOrigColCount);
    if (ACol < fOrigColCount || g >= fGen.size() || fGen[g].Type == ctNone || Cells.isEmpty())
        return {};
    const TGenRule &r = fGen[g];
    return GenerateAutotext(Cells.value(r.SourceCol), QString(), r.First, r.Last, r.WordMode, 2, false);
}

void TGridImportDlg::UpdateGeneratedColumns()
{
    const bool was = fSkipChange;
    fSkipChange = true;
    // Counts which of description, autotext and text no source column fills. With only a text
    // column two generated columns are offered, with text and description one. At 3 there is
    // nothing to generate from, at 0 nothing is missing.
    int n = 3;
    for (int t : {int(ctDescription), int(ctAutotext), int(ctText)})
        for (int c = 0; c < fOrigColCount; ++c)
            if (ColumnType(c) == t) {
                --n;
                break;
            }
    const int extra = fShowRowChecks && !fPreviewMode && n > 0 && n < 3 ? n : 0;
    // With an unchanged number, the existing columns keep their choices and rules. Otherwise
    // columns are added or dropped at the right end, and fGen is resized with them.
    if (PreviewGrid->columnCount() != fOrigColCount + extra) {
        PreviewGrid->setColumnCount(fOrigColCount + extra);
        fGen.resize(size_t(extra));
        for (int c = fOrigColCount; c < fOrigColCount + extra; ++c)
            if (!HeaderCombo(c)) {
                AddHeaderCombo(c, true);
                fGen[size_t(c - fOrigColCount)] = TGenRule();
            }
    }
    fSkipChange = was;
    UpdateOK();
}

void TGridImportDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The first data row becomes current, below the fixed rows, so the keyboard starts on a
    // phrase.
    if (RowCount() > 0)
        PreviewGrid->setCurrentCell(fFixedRowCount, 0);
    PreviewGrid->setFocus();
}


void TGridImportDlg::UpdateOK()
{
    // Without a description, autotext or text column nothing can be made.
    bool fields = false;
    // Generated columns count as well, but hotkey and folder columns alone do not enable the
    // button.
    for (int c = 0; c < ColCount() && !fields; ++c) {
        const int t = ColumnType(c);
        fields = t == ctDescription || t == ctAutotext || t == ctText;
    }
    const bool ok = fields && fImportRowCount > 0;
    OKBtn->setEnabled(ok);
    // The count shows 0 when no usable field is assigned, even if rows are ticked.
    CountLbl->setText(TranslateStrOr(2183, "Rows to import: %d")
                          .replace(QLatin1String("%d"), QString::number(ok ? fImportRowCount : 0)));
}

// Greys unticked rows and columns that are not imported. Setting a colour sends itemChanged, whose
// handler calls Repaint again, so without fSkipChange the two would call each other endlessly.
void TGridImportDlg::Repaint()
{
    const bool was = fSkipChange;
    fSkipChange = true;
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    const QColor text = palette().color(QPalette::Text);
    for (int r = 0; r < RowCount(); ++r) {
        const bool checked = RowChecked(r);
        for (int c = 0; c < ColCount(); ++c)
            if (QTableWidgetItem *it = PreviewGrid->item(r + fFixedRowCount, c))
                it->setForeground(checked && ColumnType(c) != ctNone ? text : grey);
    }
    // The former value is put back instead of false, so a caller that had muted the handlers keeps
    // them muted.
    fSkipChange = was;
}

} // namespace bvx
