/*
 * Builds the richer input widgets of a form and turns what the user entered into output text. The
 * edits shorten a large insertion to the part that matches their required type, while the check
 * group and the grid build their child controls from lists split at "|" and read them back in
 * GetValue. A choice is tied to its output by position: the index of a box or column selects the
 * entry in the value lists. Both GetValue methods can expand each piece first and then hand the
 * pieces to JoinFormValues, which drops empty ones along with their separators. Child controls
 * report changes through OnChange, which is looked up at the moment of the change and so may be
 * set after construction.
 */
#include "macroforms/form_field_controls.h"

#include "macroforms/form_window.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

#include <algorithm>

namespace bvx
{

// Holds each value back in pending until the next non-empty one shows it wasn't the last; only
// then is Sep the right separator. With ", " and " and ", the values a, empty, b, c give "a, b and
// c". Two values are joined by LastSep alone, and a single one gets no separator.
QString JoinFormValues(const QStringList &Values, const QString &Sep, const QString &LastSep)
{
    QString result, pending;
    for (const QString &v : Values) {
        if (v.isEmpty())
            continue;
        if (!pending.isEmpty()) {
            if (!result.isEmpty())
                result += Sep;
            result += pending;
        }
        pending = v;
    }
    if (!pending.isEmpty()) {
        if (!result.isEmpty())
            result += LastSep;
        result += pending;
    }
    return result;
}

namespace
{
// The part at Index of a list split from the left; empty when missing.
QString PartAt(const QStringList &Parts, int Index)
{
    // Value lists may be shorter than the list of items, so a missing entry counts as empty text
    // and is dropped when joined.
    return Index >= 0 && Index < Parts.size() ? Parts[Index] : QString();
}
} // namespace

// ---- edits ---------------------------------------------------------------

TFormEditEx::TFormEditEx(QWidget *Parent) : QLineEdit(Parent) {}

// Tells a paste from typing by growth since the last call: from 4 characters, a text of 6 is left
// alone and one of 7 is filtered. Without a match the text stays as it is.
void TFormEditEx::DoChanged()
{
    if (fReqType == u"utNone" || fInChange)
        return;
    const QString t = text();
    if (t.size() > LastLength + 2) {
        const int caret = cursorPosition();
        const QString reduced = RegexMatchText(t, fReqType, true);
        if (!reduced.isEmpty() && reduced != t) {
            // setText emits textChanged, which can lead back into this method; the flag ends such
            // a nested call at once.
            fInChange = true;
            setText(reduced);
            // setText moves the caret to the end, so the old position is restored, capped at the
            // length of the shorter text.
            setCursorPosition(std::min(caret, int(reduced.size())));
            fInChange = false;
        }
    }
    // Reads the text again because it may just have been replaced; the next growth must be
    // measured from the reduced length.
    LastLength = int(text().size());
}

TFormMemoEx::TFormMemoEx(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setTabChangesFocus(true);
}

void TFormMemoEx::DoChanged()
{
    if (fReqType == u"utNone" || fInChange)
        return;
    const QString t = toPlainText();
    if (t.size() > LastLength + 2) {
        QTextCursor c = textCursor();
        const int caret = c.position();
        const QString reduced = RegexMatchText(t, fReqType, false);
        if (!reduced.isEmpty() && reduced != t) {
            fInChange = true;
            setPlainText(reduced);
            // setPlainText resets the cursor, so a fresh one is taken before the caret is put
            // back.
            c = textCursor();
            c.setPosition(std::min(caret, int(reduced.size())));
            setTextCursor(c);
            fInChange = false;
        }
    }
    LastLength = int(toPlainText().size());
}

void TFormMemoEx::keyPressEvent(QKeyEvent *Event)
{
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        (Event->modifiers() & Qt::ControlModifier)) {
        // An ignored key event is passed on to the parent widget, and returning here keeps a line
        // break out of the text.
        Event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

TFormDateTimePickerEx::TFormDateTimePickerEx(QWidget *Parent) : QDateEdit(Parent)
{
    setCalendarPopup(true);
    // Sets only what the user sees; the output format is kept separately in fOutFormat.
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

// ---- slider --------------------------------------------------------------

TFormSlider::TFormSlider(QWidget *Parent)
    : QWidget(Parent), Bar(new QSlider(Qt::Horizontal, this)), MinLabel(new QLabel(this)),
      MaxLabel(new QLabel(this))
{
    Bar->setTickPosition(QSlider::TicksBelow);
    MaxLabel->setAlignment(Qt::AlignRight);
    SetRange(0, 10);
}

void TFormSlider::SetRange(int Min, int Max)
{
    Bar->setRange(Min, Max);
    MinLabel->setText(QString::number(Min));
    MaxLabel->setText(QString::number(Max));
}

void TFormSlider::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    const int h = Bar->sizeHint().height();
    Bar->setGeometry(0, 0, width(), h);
    const int lh = MinLabel->sizeHint().height();
    MinLabel->setGeometry(0, h + 2, width() / 2, lh);
    // Takes the remainder instead of another half, so an odd width leaves no gap: 101 splits into
    // 50 and 51.
    MaxLabel->setGeometry(width() / 2, h + 2, width() - width() / 2, lh);
}

// ---- check group ---------------------------------------------------------

TCheckGroup::TCheckGroup(QWidget *AOwner, const QString &AItems, const QString &AVals,
                         const QString &AUCVals, const QString &AEnum, const QString &ALastEnum,
                         int ASortMode, int RightOffset, bool Horizontal)
    : QGroupBox(AOwner), SortMode(ASortMode), Enum(AEnum), LastEnum(ALastEnum.isEmpty() ? AEnum : ALastEnum),
      Vals(AVals.isEmpty() ? AItems : AVals), UCVals(AUCVals)
{
    const TFormMetrics &m = FormMetrics();
    const QStringList items = SplitTopLevel(AItems, u'|', true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(m.FormMargin, 0, RightOffset, 0);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *box = new QCheckBox(items[i], this);
        // The tag keeps the box's place in the lists, which GetValue needs once sorting has
        // changed the order.
        box->setProperty("Tag", i);
        box->setFixedHeight(m.RowHeight);
        // clicked is emitted for user clicks but not for setChecked, so setting a box from code
        // doesn't run OnChange.
        connect(box, &QCheckBox::clicked, this, [this] {
            if (OnChange)
                OnChange();
        });
        if (Horizontal)
            grid->addWidget(box, 0, i);
        else
            grid->addWidget(box, i, 0);
        Ctrls << box;
    }
    // The row-based height is a lower bound: three stacked boxes at a row height of 20 give at
    // least 2 + 60 + 20 = 82.
    setFixedHeight(std::max(sizeHint().height(), Horizontal ? 2 + 2 * m.RowHeight + m.FormMargin
                                                            : 2 + int(items.size()) * m.RowHeight + m.RowHeight));
}

QString TCheckGroup::GetValue(bool ParseResult) const
{
    // Sorts a copy, as Items relies on Ctrls staying in list order.
    QList<QCheckBox *> boxes = Ctrls;
    if (SortMode != 0)
        std::stable_sort(boxes.begin(), boxes.end(), [this](QCheckBox *a, QCheckBox *b) {
            // Mode 2 puts checked boxes first, any other non-zero mode the unchecked ones. The
            // stable sort keeps list order within both halves: A unchecked, B and C checked give
            // B, C, A in mode 2.
            const bool first = SortMode == 2;
            return a->isChecked() == first && b->isChecked() != first;
        });
    const QStringList vals = SplitTopLevel(Vals, u'|', true);
    const QStringList ucvals = SplitTopLevel(UCVals, u'|', true);
    QStringList entries;
    for (QCheckBox *b : boxes) {
        const int t = b->property("Tag").toInt();
        QString v = b->isChecked() ? PartAt(vals, t) : PartAt(ucvals, t);
        if (ParseResult)
            v = ExpandFormText(v, false);
        entries << v;
    }
    return JoinFormValues(entries, Enum, LastEnum);
}

// ---- grid ----------------------------------------------------------------

TFormGrid::TFormGrid(QWidget *AOwner, int ControlType, const QString &AItems, const QString &ARows,
                     const QString &AVals, const QString &AUCVals, const QString &ARowVals,
                     const QString &ARowEmptyVals, const QString &AEnum, const QString &ALastEnum,
                     const QString &ARowEnum)
    : QWidget(AOwner), Enum(AEnum), LastEnum(ALastEnum.isEmpty() ? AEnum : ALastEnum), RowEnum(ARowEnum),
      Vals(AVals.isEmpty() ? AItems : AVals), UCVals(AUCVals), RowVals(ARowVals), RowEmptyVals(ARowEmptyVals)
{
    const TFormMetrics &m = FormMetrics();
    QStringList columns = SplitTopLevel(AItems, u'|', false);
    QStringList rows = SplitTopLevel(ARows, u'|', false);
    // An empty list still yields one blank heading, so the grid has at least one cell.
    if (columns.isEmpty())
        columns << QString();
    if (rows.isEmpty())
        rows << QString();
    // Start texts stay in their own columns, empty ones included.
    const QStringList starts = SplitTopLevel(AVals, u'|', true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    grid->setColumnStretch(0, 20);
    const int r = 5 + (ControlType == 3 ? 3 * m.RowHeight : m.RowHeight);
    for (int j = 0; j < columns.size(); ++j) {
        // The label column weighs 20 and the others share 80, so three columns get 26 each; the
        // minimum of 1 keeps very many columns from dropping to 0.
        grid->setColumnStretch(j + 1, std::max(1, 80 / int(columns.size())));
        auto *head = new QLabel(columns[j], this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, j + 1);
    }
    grid->setRowMinimumHeight(0, 19);
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(rows[i], this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i + 1, 0);
        grid->setRowMinimumHeight(i + 1, r);
        QList<QWidget *> cells;
        QButtonGroup *radios = nullptr;
        for (int j = 0; j < columns.size(); ++j) {
            QWidget *cell = nullptr;
            const auto changed = [this] {
                if (OnChange)
                    OnChange();
            };
            if (ControlType == 2) {
                // The start text is passed to the constructor, before the connection, so filling
                // the cell doesn't report a change. Every row starts with the same texts.
                auto *e = new QLineEdit(PartAt(starts, j), this);
                connect(e, &QLineEdit::textChanged, this, changed);
                cell = e;
            } else if (ControlType == 3) {
                auto *e = new QPlainTextEdit(PartAt(starts, j), this);
                e->setTabChangesFocus(true);
                connect(e, &QPlainTextEdit::textChanged, this, changed);
                cell = e;
            } else if (ControlType == 4) {
                auto *c = new QCheckBox(this);
                connect(c, &QCheckBox::clicked, this, changed);
                cell = c;
            } else if (ControlType == 14) {
                auto *c = new QRadioButton(this);
                // One button group per row makes the choice exclusive within that row; without it,
                // all radio buttons under this parent would exclude each other.
                if (!radios) {
                    radios = new QButtonGroup(this);
                }
                radios->addButton(c);
                connect(c, &QRadioButton::clicked, this, changed);
                cell = c;
            }
            if (cell) {
                cell->setProperty("Tag", ControlType);
                grid->addWidget(cell, i + 1, j + 1, (ControlType == 4 || ControlType == 14) ? Qt::AlignCenter : Qt::Alignment());
            }
            // A null cell is stored too, so that the index in the list remains the column number.
            cells << cell;
        }
        Ctrls << cells;
    }
    setFixedHeight(r * int(rows.size()) + m.RowHeight + 4);
}

QWidget *TFormGrid::Cell(int Row, int Column) const
{
    // value() returns null for a column out of range, so callers may pass any position but must
    // check the result.
    return Row >= 0 && Row < Ctrls.size() ? Ctrls[Row].value(Column) : nullptr;
}

QString TFormGrid::GetValue(bool ParseResult) const
{
    const QStringList vals = SplitTopLevel(Vals, u'|', true);
    const QStringList ucvals = SplitTopLevel(UCVals, u'|', true);
    const QStringList rowVals = SplitTopLevel(RowVals, u'|', true);
    const QStringList rowEmpty = SplitTopLevel(RowEmptyVals, u'|', true);
    const auto expand = [ParseResult](const QString &v) { return ParseResult ? ExpandFormText(v, false) : v; };
    QStringList rows;
    for (int i = 0; i < Ctrls.size(); ++i) {
        QStringList cells;
        for (int j = 0; j < Ctrls[i].size(); ++j) {
            QWidget *c = Ctrls[i][j];
            QString v;
            if (auto *e = qobject_cast<QLineEdit *>(c)) {
                v = e->text();
                // Typed text is escaped before expand sees it, whereas the configured values of
                // buttons go in unescaped.
                EscapeMacroText(v);
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(c)) {
                v = m->toPlainText();
                EscapeMacroText(v);
            } else if (auto *b = qobject_cast<QAbstractButton *>(c)) {
                v = b->isChecked() ? PartAt(vals, j) : PartAt(ucvals, j);
            }
            cells << expand(v);
        }
        const QString joined = JoinFormValues(cells, Enum, LastEnum);
        // The row's prefix is added only when some cell gave text: prefix "A:" and cells x, y with
        // Enum "," give "A:x,y". A row without text uses its entry in RowEmptyVals, or is left out
        // if there is none.
        if (!joined.isEmpty())
            rows << (i < rowVals.size() ? expand(rowVals[i]) + joined : joined);
        else if (i < rowEmpty.size())
            rows << expand(rowEmpty[i]);
    }
    // Row texts that are empty or expanded to nothing go before the join, or RowEnum would appear
    // twice in a row.
    rows.removeAll(QString());
    return rows.join(RowEnum);
}

} // namespace bvx
