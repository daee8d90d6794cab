/*
 * Builds the widgets embedded in a rich document from their stored string properties, and finds or
 * tags the document items that hold them. RegisterRichTextClasses ties each stored class name to a
 * factory function, which creates the widget under the given parent and fills it in. The control
 * classes also tell a press on their border from one on their content, and TakeNonClientPress
 * turns the former into an event. The tag and control searches run through ForEachItem, whose
 * Continue flag is shared by every level of the walk, so a stop inside a table cell ends it all.
 */
#include "macroforms/richtext/rich_controls.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace bvx
{

namespace
{

// Any other value, including that of a missing property, counts as false.
bool IsTrue(const QString &V)
{
    return V.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || V == u"1";
}

// Stored colours are 0x00BBGGRR numbers, decimal or "$" hexadecimal; named
// system colours keep the control's own.
bool StoredColor(const QString &V, QColor &Out)
{
    bool ok = false;
    // "$0000FF" and "255" both give 255, which is pure red in this byte order. A name such as
    // "clWindow" fails to parse and leaves Out untouched.
    const quint32 n = V.startsWith(u'$') ? V.mid(1).toUInt(&ok, 16) : V.toUInt(&ok, 10);
    if (ok)
        Out = RichColor(n);
    return ok;
}

void ApplyCommon(QWidget *W, const TRichControlProps &P)
{
    if (P.contains(QStringLiteral("Hint")))
        W->setToolTip(P.value(QStringLiteral("Hint")));
    QColor back;
    if (StoredColor(P.value(QStringLiteral("Color")), back)) {
        // Only the Base role, the background of entry fields, is changed in a copy of the palette;
        // the other colours stay as they were.
        QPalette pal = W->palette();
        pal.setColor(QPalette::Base, back);
        W->setPalette(pal);
    }
}

// Dates are stored as day numbers counted from 30 December 1899 (a fraction
// is the time of day) or as ISO dates.
QDate StoredDate(const QString &V)
{
    const QDate iso = QDate::fromString(V, Qt::ISODate);
    if (iso.isValid())
        return iso;
    bool ok = false;
    // A decimal comma is accepted as well. "2,75" becomes 2.75, the conversion drops the time of
    // day, and two days after the base date is 1 January 1900.
    const double days = QString(V).replace(u',', u'.').toDouble(&ok);
    return ok ? QDate(1899, 12, 30).addDays(qint64(days)) : QDate();
}

// An input field or a multi-line field: its text given by SetText.
template <class TControl, auto SetText>
QWidget *MakeTextField(const TRichControlProps &P, QWidget *Parent)
{
    auto *w = new TControl(Parent);
    (w->*SetText)(P.value(QStringLiteral("Text")));
    // Hint is used twice: as the grey text of an empty field here, and as the tooltip in
    // ApplyCommon.
    w->setPlaceholderText(P.value(QStringLiteral("Hint")));
    ApplyCommon(w, P);
    return w;
}

QWidget *MakeCombo(const TRichControlProps &P, QWidget *Parent)
{
    auto *w = new TComboBoxEx(Parent);
    // A list the user may type into, or one to choose from only.
    w->setEditable(P.value(QStringLiteral("Style")) == u"csDropDown");
    const QString items = P.value(QStringLiteral("Items"));
    // The items have to be in before an index is chosen, as the range check below uses their
    // count.
    if (!items.isEmpty())
        w->addItems(items.split(u'\n'));
    w->setPlaceholderText(P.value(QStringLiteral("Hint")));
    bool ok = false;
    const int index = P.value(QStringLiteral("ItemIndex")).toInt(&ok);
    const QString text = P.value(QStringLiteral("Text"));
    // A valid ItemIndex wins over Text, and -1 is valid and means no choice. With three items "3"
    // is out of range, so Text is looked up instead; findText gives -1 when nothing matches. The
    // explicit -1 at the end undoes the first item that Qt may select by itself when a list is
    // filled.
    if (ok && index >= -1 && index < w->count())
        w->setCurrentIndex(index);
    else if (!text.isEmpty())
        w->setCurrentIndex(w->findText(text));
    else
        w->setCurrentIndex(-1);
    // Typed text that is not in the list has no index, so it is put into the edit field directly.
    if (w->isEditable() && w->currentIndex() < 0)
        w->setEditText(text);
    ApplyCommon(w, P);
    return w;
}

QWidget *MakeDate(const TRichControlProps &P, QWidget *Parent)
{
    auto *w = new TDateTimePickerEx(Parent);
    const QDate d = StoredDate(P.value(QStringLiteral("Date")));
    // A missing or unreadable date shows today's.
    w->setDate(d.isValid() ? d : QDate::currentDate());
    w->setDisplayFormat(QLocale().dateFormat(P.value(QStringLiteral("DateFormat")) == u"dfLong"
                                                 ? QLocale::LongFormat
                                                 : QLocale::ShortFormat));
    ApplyCommon(w, P);
    return w;
}

QWidget *MakeCheck(const TRichControlProps &P, QWidget *Parent)
{
    auto *w = new QCheckBox(P.value(QStringLiteral("Caption")), Parent);
    w->setTristate(IsTrue(P.value(QStringLiteral("AllowGrayed"))));
    // The grey state needs both AllowGrayed and State; in all other cases Checked alone decides.
    // Of the common properties only Hint is applied to a check box.
    if (w->isTristate() && P.value(QStringLiteral("State")) == u"cbGrayed")
        w->setCheckState(Qt::PartiallyChecked);
    else
        w->setChecked(IsTrue(P.value(QStringLiteral("Checked"))));
    if (P.contains(QStringLiteral("Hint")))
        w->setToolTip(P.value(QStringLiteral("Hint")));
    return w;
}

// Whether P lies in W, drawn as a drop-down by Opt, outside its text field
// and its button.
bool OnDropDownFrame(const QWidget *W, const QStyleOptionComboBox &Opt, const QPoint &P)
{
    // The style is asked where it draws the field and the button, so the result follows the
    // current look. What is left of the widget's rectangle is its border.
    const QRect field =
        W->style()->subControlRect(QStyle::CC_ComboBox, &Opt, QStyle::SC_ComboBoxEditField, W);
    const QRect arrow =
        W->style()->subControlRect(QStyle::CC_ComboBox, &Opt, QStyle::SC_ComboBoxArrow, W);
    return W->rect().contains(P) && !field.contains(P) && !arrow.contains(P);
}

void WalkItems(const TRichItemList &Items, bool &Continue, const TRichItemVisit &Callback)
{
    // Numbering starts again at 0 in each cell. A table takes a number in its own list but is not
    // passed to the callback itself; its cells are walked in its place.
    int no = 0;
    for (const TRichItem &i : Items) {
        if (!Continue)
            return;
        if (i.Kind == TRichItemKind::Table && i.Table) {
            for (int r = 0; r < i.Table->rows() && Continue; ++r)
                for (int c = 0; c < i.Table->columns() && Continue; ++c) {
                    const QTextTableCell cell = i.Table->cellAt(r, c);
                    // A merged cell is walked once, at its first row and column.
                    if (cell.row() == r && cell.column() == c)
                        WalkItems(RichCellItems(cell), Continue, Callback);
                }
        } else {
            Callback(i, no, Continue);
        }
        ++no;
    }
}

} // namespace

// True means that the press is used up, even when no Event is set; the caller must then skip its
// default handling. Other buttons and presses off the frame are left untouched.
bool TakeNonClientPress(QWidget *W, QMouseEvent *E, bool OnFrame, const TNCClickEvent &Event)
{
    if (E->button() != Qt::LeftButton || !OnFrame)
        return false;
    E->accept();
    if (Event)
        Event(W);
    return true;
}

bool TEditEx::IsNonClientPoint(const QPoint &P) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return rect().contains(P) &&
           !style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).contains(P);
}

bool TMemoEx::event(QEvent *E)
{
    // Presses on the text go to the viewport, a separate widget inside QPlainTextEdit. One that
    // arrives here is therefore taken to be on the frame, without a position test.
    if (E->type() == QEvent::MouseButtonPress &&
        TakeNonClientPress(this, static_cast<QMouseEvent *>(E), true, OnNCClick))
        return true;
    return QPlainTextEdit::event(E);
}

bool TComboBoxEx::IsNonClientPoint(const QPoint &P) const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return OnDropDownFrame(this, opt, P);
}

TDateTimePickerEx::TDateTimePickerEx(QWidget *Parent) : TFrameClickControl(Parent)
{
    setCalendarPopup(true);
}

bool TDateTimePickerEx::IsNonClientPoint(const QPoint &P) const
{
    // Drawn as a drop-down: the text field and the calendar button are the client.
    QStyleOptionComboBox opt;
    // The date control supplies no combo box option of its own, so one is filled by hand. It has
    // to be editable and list all subcontrols for the style to lay out both field and button.
    opt.initFrom(this);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    return OnDropDownFrame(this, opt, P);
}

void RegisterRichTextClasses()
{
    // Repeated calls do nothing, so any user of the controls may call this first.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterRichControlClass(QStringLiteral("TEditEx"),
                             MakeTextField<TEditEx, &QLineEdit::setText>);
    RegisterRichControlClass(QStringLiteral("TMemoEx"),
                             MakeTextField<TMemoEx, &QPlainTextEdit::setPlainText>);
    RegisterRichControlClass(QStringLiteral("TComboBoxEx"), MakeCombo);
    RegisterRichControlClass(QStringLiteral("TDateTimePickerEx"), MakeDate);
    RegisterRichControlClass(QStringLiteral("TCheckBox"), MakeCheck);
}

void GetControlTag(RichTextEdit *Edit, QWidget *Control, QString &Tag)
{
    Tag.clear();
    if (!Edit || !Control)
        return;
    const int pos = Edit->ControlPosition(Control);
    if (pos < 0)
        return;
    bool go = true;
    // The item is matched by document position, because item numbers repeat from cell to cell. Tag
    // was cleared above, so it stays empty when the control is not found.
    ForEachItem(Edit->document(), go, [&](const TRichItem &i, int, bool &Continue) {
        if (i.Kind == TRichItemKind::Control && i.Position == pos) {
            Tag = i.Tag;
            Continue = false;
        }
    });
}

bool SetControlTag(RichTextEdit *Edit, QWidget *Control, const QString &Tag)
{
    const int pos = Edit && Control ? Edit->ControlPosition(Control) : -1;
    if (pos < 0)
        return false;
    QTextCursor c(Edit->document());
    c.setPosition(pos);
    // A control occupies one character of the document. Merging sets the tag on it and leaves its
    // other properties, which the control depends on, in place.
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(richprop::Tag, Tag);
    c.mergeCharFormat(f);
    return true;
}

bool HasControlItems(const QTextDocument *Doc)
{
    bool found = false, go = true;
    if (Doc)
        ForEachItem(Doc, go, [&](const TRichItem &i, int, bool &Continue) {
            if (i.Kind == TRichItemKind::Control)
                found = true, Continue = false;
        });
    return found;
}

void ForEachItem(const QTextDocument *Doc, bool &Continue, const TRichItemVisit &Callback)
{
    // The caller's value is overwritten. After the call, false tells that the callback stopped the
    // walk.
    Continue = true;
    if (Doc && Callback)
        WalkItems(RichItems(Doc), Continue, Callback);
}

void FocusFirstControl(RichTextEdit *Edit)
{
    if (!Edit)
        return;
    Edit->SyncControls();
    // This goes through the top-level items only, so a control inside a table cell does not get
    // the focus. Items without a widget and widgets that refuse focus are passed over.
    for (const TRichItem &i : RichItems(Edit->document())) {
        if (i.Kind != TRichItemKind::Control)
            continue;
        QWidget *w = Edit->ControlAt(i.Position);
        if (w && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace bvx
