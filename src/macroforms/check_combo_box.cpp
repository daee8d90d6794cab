/*
 * Keeps a text field and a drop-down check list in step, with the text as the lasting state. The
 * rows are rebuilt from the item list and the text whenever the list opens or a check is queried,
 * and closing the list writes the checked rows back as text. Closing by any route ends in
 * hideEvent, which calls DropDownDeactivate through OnDeactivate. When the field is editable,
 * typing also completes the last word from the items. The hint is held in the field as ordinary
 * text, so code reading the field must compare with fHintText first.
 */
#include "macroforms/check_combo_box.h"

#include <QApplication>
#include <QCollator>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace bvx
{

// The search starts before the last character, so a separator just typed does not yield an empty
// word. "red, bl" gives "bl" at position 6; "red " gives the whole text at 0.
void GetLastWord(const QString &Text, int &Position, QString &Word)
{
    Word = Text;
    Position = 0;
    if (Text.size() <= 1)
        return;
    for (int i = int(Text.size()) - 2; i >= 0; --i)
        if (Text[i] == u' ' || Text[i] == u',') {
            Word = Text.mid(i + 1);
            Position = i + 2;
            return;
        }
}

// The first match decides even if nothing remains to add: with items "Red" and "Reddish", the word
// "red" gives an empty Rest.
void FindCompletion(const QStringList &Items, const QString &Word, QString &Rest)
{
    Rest.clear();
    if (Word.isEmpty())
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const QString &item : Items)
        if (item.size() >= Word.size() && collator.compare(item.left(Word.size()), Word) == 0) {
            Rest = item.mid(Word.size());
            return;
        }
}

// Works from the end, cutting off one part at a time: "a,,b" first shrinks to "a,b", then yields
// "b" and last "a".
void SplitValues(const QString &Text, QStringList &Parts, const QString &Separators)
{
    Parts.clear();
    QString t = Text;
    for (int i = int(t.size()) - 1; i >= 0; --i) {
        if (!Separators.contains(t[i]))
            continue;
        if (i > 0 && Separators.contains(t[i - 1])) {
            t.remove(i, 1);
            continue;
        }
        const QString part = t.mid(i + 1).trimmed();
        if (!part.isEmpty())
            Parts << part;
        t.truncate(i);
    }
    const QString rest = t.trimmed();
    if (!rest.isEmpty())
        Parts << rest;
}

// ---- drop-down -----------------------------------------------------------

namespace checklist
{

TDropDownForm::TDropDownForm()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), CheckList(new QListWidget(this))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(CheckList);
    CheckList->setFrameShape(QFrame::NoFrame);
    CheckList->viewport()->installEventFilter(this);
}

// Runs for every way of closing: a click outside, the arrow button or a call to hide().
void TDropDownForm::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    // A click outside a pop-up closes it: that is its deactivation.
    if (OnDeactivate)
        OnDeactivate();
}

bool TDropDownForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click on a row's text toggles its check mark as well as the box.
    if (Watched == CheckList->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(Event);
        if (QListWidgetItem *it = CheckList->itemAt(m->position().toPoint())) {
            const QRect r = CheckList->visualItemRect(it);
            // Clicks on the box itself are left to the list's own handling; toggling here too
            // would undo its change.
            const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
            if (m->position().x() > r.left() + box) {
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                return true;
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace checklist

// ---- the combo box -------------------------------------------------------

TCheckComboBox::TCheckComboBox(QWidget *AOwner)
    : QWidget(AOwner), Edit(new QLineEdit(this)), DownBtn(new QToolButton(this)), DropDownChecks(new TDropDownForm)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(Edit);
    l->addWidget(DownBtn);
    DownBtn->setArrowType(Qt::DownArrow);
    DownBtn->setFocusPolicy(Qt::NoFocus);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    Edit->setReadOnly(true);
    Edit->installEventFilter(this);
    setFocusProxy(Edit);
    connect(Edit, &QLineEdit::textChanged, this, &TCheckComboBox::EditChange);
    connect(DownBtn, &QToolButton::clicked, this, &TCheckComboBox::ToggleDropDown);
    DropDownChecks->OnDeactivate = [this] { DropDownDeactivate(); };
    setFixedHeight(Edit->sizeHint().height());
}

TCheckComboBox::~TCheckComboBox()
{
    // Deleting an open drop-down hides it, which would call back into this half-destroyed object.
    // The window has no parent, so it must be deleted by hand.
    DropDownChecks->OnDeactivate = nullptr;
    disconnect(Edit, nullptr, this, nullptr);
    delete DropDownChecks;
}

// The two lists grow together, so an index fits both. AObject is only stored and never deleted
// here.
void TCheckComboBox::AddItem(const QString &Item, void *AObject)
{
    fItems << Item;
    fObjects << AObject;
}

bool TCheckComboBox::IsReadOnly() const
{
    return Edit->isReadOnly();
}

void TCheckComboBox::SetReadOnly(bool Value)
{
    Edit->setReadOnly(Value);
}

// The hint counts as no value, even if the user typed the very same text.
QString TCheckComboBox::Text() const
{
    return Edit->text() == fHintText ? QString() : Edit->text();
}

void TCheckComboBox::SetText(const QString &Value)
{
    Edit->setText(Value);
}

void TCheckComboBox::SetHintText(const QString &Value)
{
    if (Value == fHintText)
        return;
    // Only an empty field or one showing the old hint gets the new one; a real value stays.
    if (Edit->text().isEmpty() || Edit->text() == fHintText)
        Edit->setText(Value);
    fHintText = Value;
}

// Rebuilds the rows first, so the answer follows the current text, and pointers to earlier rows
// become invalid. An index out of range gives false.
bool TCheckComboBox::GetChecked(int Index)
{
    UpdateChecksFromText();
    QListWidget *l = DropDownChecks->CheckList;
    return Index >= 0 && Index < l->count() && l->item(Index)->checkState() == Qt::Checked;
}

// Values in the text that match no item get checked rows of their own at the end. Without them,
// closing the list would drop those values from the text.
void TCheckComboBox::UpdateChecksFromText()
{
    QListWidget *l = DropDownChecks->CheckList;
    l->clear();
    l->setFont(font());
    for (const QString &item : fItems) {
        auto *it = new QListWidgetItem(item, l);
        it->setCheckState(Qt::Unchecked);
    }
    QStringList parts;
    if (Edit->text() != fHintText)
        SplitValues(Edit->text(), parts, QStringLiteral(",\\;|"));
    // The first row of each text, ignoring case.
    QHash<QString, QListWidgetItem *> rows;
    rows.reserve(l->count() + parts.size());
    // Going backwards lets the first of several equal texts overwrite the later ones, so that row
    // gets the mark.
    for (int i = l->count() - 1; i >= 0; --i)
        rows.insert(l->item(i)->text().toCaseFolded(), l->item(i));
    for (const QString &part : parts) {
        QListWidgetItem *&row = rows[part.toCaseFolded()];
        if (!row)
            row = new QListWidgetItem(part, l);
        row->setCheckState(Qt::Checked);
    }
}

void TCheckComboBox::UpdateTextFromChecks()
{
    QStringList checked;
    QListWidget *l = DropDownChecks->CheckList;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            checked << l->item(i)->text();
    Edit->setText(checked.isEmpty() ? fHintText : checked.join(QLatin1String(", ")));
}

void TCheckComboBox::ToggleDropDown()
{
    if (DropDownChecks->isVisible()) {
        DropDownChecks->hide();
        return;
    }
    // The click that closed the drop-down does not open it again.
    if (LastExit.isValid() && LastExit.elapsed() <= 200)
        return;
    // Runs before the rows are rebuilt, so items added by the handler appear in this opening.
    if (OnDropDown)
        OnDropDown();
    ShowDropDown();
}

// Rows are rebuilt before measuring, since extra values add rows. With 12 rows of 20 pixels and
// DropDownCount at 8 the height is 162. If that would reach the screen's lower edge, the list
// opens above the field.
void TCheckComboBox::ShowDropDown()
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    UpdateChecksFromText();
    QListWidget *l = DropDownChecks->CheckList;
    const int rowHeight = l->count() > 0 ? l->sizeHintForRow(0) : fontMetrics().height();
    const int h = std::min(l->count(), DropDownCount) * rowHeight + 2;
    QScreen *screen = QApplication::screenAt(topLeft);
    const int screenHeight = screen ? screen->geometry().bottom() + 1 : 1 << 20;
    int top = topLeft.y() + height();
    if (screenHeight <= top + h)
        top = topLeft.y() - h;
    DropDownChecks->setGeometry(topLeft.x(), top, width(), h);
    DropDownChecks->show();
}

// Usually called from hideEvent, when the list is no longer visible. Called directly while it is
// open, hide() leads back here once, and that second pass finds it closed.
void TCheckComboBox::DropDownDeactivate()
{
    UpdateTextFromChecks();
    if (DropDownChecks->isVisible())
        DropDownChecks->hide();
    LastExit.start();
}

void TCheckComboBox::EditChange()
{
    emit Changed();
    if (!ProcSuggest || Edit->isReadOnly() || Edit->text() == fHintText || fInChange)
        return;
    int pos = 0;
    QString word, rest;
    GetLastWord(Edit->text(), pos, word);
    FindCompletion(fItems, word, rest);
    if (rest.isEmpty())
        return;
    // One completion per key press: setText below re-enters this method, and fInChange stops it
    // there. The added part is selected, so the next character typed replaces it.
    ProcSuggest = false;
    fInChange = true;
    const QString t = Edit->text() + rest;
    Edit->setText(t);
    Edit->setSelection(int(t.size() - rest.size()), int(rest.size()));
    fInChange = false;
}

bool TCheckComboBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Edit) {
        if (Event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(Event)->key();
            // Deleting or typing a blank must not complete, or the removed letters would come
            // straight back.
            ProcSuggest = !(k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Space);
        } else if (Event->type() == QEvent::MouseButtonRelease && Edit->isReadOnly()) {
            ToggleDropDown();
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace bvx
