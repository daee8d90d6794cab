// How every field position of the fill-in form becomes text.
#include "macroforms/check_combo_box.h"
#include "macroforms/form_field_builder.h"
#include "macroforms/form_field_controls.h"
#include "macroforms/form_window.h"

#include "foundation/text_numbers.h"
#include "macros/date_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "phrasedata/nodes.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/global_variables.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace bvx
{

namespace
{
QString Expanded(const QString &Text, bool Expand)
{
    return Expand ? ExpandFormText(Text, false) : Text;
}

// The separators of a list position: Sep and LastSep.
void Separators(const QString &Text, bool KeepEmpty, QString &Sep, QString &LastSep)
{
    QStringList parts;
    SplitTopLevelAny(Text, u"|", KeepEmpty, parts);
    // The first part is LastSep and the second is Sep: " and |, " joins with ", " and puts " and "
    // last. Without a bar the whole text serves as both.
    if (parts.size() >= 2) {
        Sep = parts[1];
        LastSep = parts[0];
    } else {
        Sep = LastSep = Text;
    }
}

// Typed text reaches the phrase as text, never as macros.
QString Typed(QString Text)
{
    EscapeMacroText(Text);
    return Text;
}

// The value of a chosen item of a radio group or combo box.
QString ItemValue(int Number, const QString &ItemText, const QStringList &V)
{
    if (V.isEmpty())
        return QString();
    // A list may have more items than values; an item past the last value stands for its own
    // label. With two values, item number 2 gives ItemText.
    if (Number > V.size() - 1)
        return ItemText;
    return V[Number];
}
} // namespace

// Copies the check marks into the item records, sorts the records if asked and joins one entry per
// record. A row without a record stays in the list as a null pointer and yields an empty entry.
QString TFormScrollBox::CheckListValue(int APos, bool Expand)
{
    auto *c = static_cast<TCheckComboBox *>(Controls[APos]);
    QList<TCheckComboData *> records;
    for (int i = 0; i < c->Items().size(); ++i) {
        auto *d = static_cast<TCheckComboData *>(c->ItemObject(i));
        if (d)
            d->Checked = c->GetChecked(i);
        records << d;
    }
    const TOutputSortMode mode = ControlSort[APos];
    // Mode 2 puts checked rows first, another nonzero mode the unchecked ones. The sort is stable,
    // so rows keep their order inside each group: A and C checked, B not, gives A, C, B in mode 2
    // and otherwise B, A, C.
    if (mode != 0)
        std::stable_sort(records.begin(), records.end(), [mode](TCheckComboData *a, TCheckComboData *b) {
            const bool first = mode == 2;
            const bool am = a && a->Checked == first, bm = b && b->Checked == first;
            return am && !bm;
        });
    QString sep, last;
    Separators(ControlParams2[APos], true, sep, last);
    QStringList entries;
    for (TCheckComboData *d : records) {
        QString e;
        // After sorting, the place in records no longer matches the row, so the label is looked up
        // through d->Index.
        if (d)
            e = d->Checked ? (d->CheckedValue.isEmpty() ? c->Items().value(d->Index) : d->CheckedValue)
                           : d->UnCheckedValue;
        entries << Expanded(e, Expand);
    }
    return JoinFormValues(entries, sep, last);
}

// Reads the widget of one position as phrase text, before validation and embed parameters. The tag
// alone decides the casts, so a tag must match the class of its widget. ParseResult asks container
// fields to expand the values they collect.
QString TFormScrollBox::RawValue(int APos, QWidget *Control, bool ParseResult)
{
    QStringList V;
    SplitTopLevelAny(ControlParams[APos], u"|", true, V);
    const int k = int(V.size());
    switch (ControlTag(Control)) {
    case 2: return Typed(static_cast<QLineEdit *>(Control)->text());
    case 3: return Typed(static_cast<QPlainTextEdit *>(Control)->toPlainText());
    case 4:
    case 14: {
        const bool on = static_cast<QAbstractButton *>(Control)->isChecked();
        // Two values are off and on: "no|yes" gives "yes" when checked and "no" when not. A single
        // value is used for the checked state and unchecked gives nothing.
        if (k >= 2)
            return on ? V[1] : V[0];
        if (k == 1 && !V[0].isEmpty())
            return on ? V[0] : QString();
        return QString();
    }
    case 5: {
        auto *g = static_cast<TRadioGroup *>(Control);
        const int i = g->ItemIndex();
        // ItemNumbers maps a shown row to its place in V, which may differ from the row: with
        // numbers 0 and 2, row 1 takes V[2].
        const QList<int> numbers = g->property("ItemNumbers").value<QList<int>>();
        if (i < 0 || i >= numbers.size())
            return QString();
        return ItemValue(numbers[i], g->Items().value(i), V);
    }
    case 6: {
        auto *c = static_cast<QComboBox *>(Control);
        const int i = c->currentIndex();
        // In an editable box the index can still point at an item after the user has typed
        // something else. The item's value counts only while the text equals its label; otherwise
        // the text is escaped as typed input.
        if (i >= 0 && (!c->isEditable() || c->currentText() == c->itemText(i)))
            return ItemValue(c->itemData(i).toInt(), c->itemText(i), V);
        return Typed(c->currentText());
    }
    case 8: {
        auto *d = static_cast<TFormDateTimePickerEx *>(Control);
        const QDateTime t(d->date(), QTime(0, 0));
        return FormatMacroDateTime(QStringLiteral("-f ") + d->OutputFormat(), QStringLiteral("ddddd"),
                                   double(t.toMSecsSinceEpoch()));
    }
    case 9: {
        TCustomQozData *p = GetPhraseForPos(APos);
        if (!p)
            return QString();
        // The result is an insert macro, not the phrase's content. Both parts go into one arg
        // call, so a percent sign with a digit in the path is not taken for a placeholder.
        return QStringLiteral("%1 -id %2").arg(QStringLiteral("{#insert"),
                                                p->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
                                                    TGlobalVariable::PrepareVariableName(p->Description()) +
                                                    QStringLiteral("}"));
    }
    case 10: return FloatToStrDec(2, static_cast<QDoubleSpinBox *>(Control)->value());
    case 11: return QString::number(static_cast<TFormSlider *>(Control)->Bar->value());
    case 12: {
        auto *g = static_cast<TFormScrollBox *>(Control);
        QStringList values;
        const bool expand = ParseResult;
        // Inner fields apply their own embed parameters here, since IgnoreEmbed is false; the
        // group's ParseResult only decides whether the results are expanded again.
        for (int i = 0; i < g->FormControls(); ++i)
            values << Expanded(g->GetValueByPos(i, false), expand);
        QString sep, last;
        Separators(ControlParams2[APos], false, sep, last);
        return JoinFormValues(values, sep, last);
    }
    case 13: return CheckListValue(APos, ParseResult);
    case 15: return static_cast<TCheckGroup *>(Control)->GetValue(ParseResult);
    case -2: return static_cast<TFormGrid *>(Control)->GetValue(ParseResult);
    default: return QString();
    }
}

// Gives the final text of a position and records it on the way: the value is read, validated,
// stored as last value, run through the embed parameters and kept for repeated output. A call
// therefore has side effects even when the caller ignores the result.
QString TFormScrollBox::GetValueByPos(int APos, bool IgnoreEmbed)
{
    if (APos < 0 || APos >= ControlCount)
        return QString();
    TMacroState &s = MacroState();
    const QString &key = ControlSaveKeys[APos];
    // In repeat mode a remembered value wins before the widget is looked at, so it is returned
    // even if the control is null or hidden.
    if (!key.isEmpty() && s.RepeatOutputMode && s.RepeatFormValues.contains(key))
        return s.RepeatFormValues.value(key);
    QWidget *c = Controls[APos];
    if (!c || !OuterVisible(APos))
        return QString();
    const int tag = ControlTag(c);
    const bool embed = !IgnoreEmbed && !ControlEmbedParams[APos].isEmpty();
    QString value = RawValue(APos, c, embed);
    if (tag == 0 || tag == 1 || tag == 7)
        return QString();
    // Leaving here keeps the earlier last value, which an empty choice would otherwise overwrite.
    if (tag == 5 && static_cast<TRadioGroup *>(c)->ItemIndex() < 0)
        return QString();
    if (ControlRequired[APos] != u"utNone")
        value = ValidateFormValue(value, ControlRequired[APos]);
    // The last value keeps what the user typed, not its escaped form.
    QString last = value;
    if (tag == 2 || tag == 3 || (tag == 6 && static_cast<QComboBox *>(c)->isEditable()))
        last = UnescapeMacroTextAll(value);
    // Check boxes and radio buttons remember their state rather than their text, because the on
    // and off values may be equal or empty.
    if (tag == 4 || tag == 14)
        StoreLastValue(ControlIDs[APos], static_cast<QAbstractButton *>(c)->isChecked() ? QStringLiteral("True")
                                                                                         : QStringLiteral("False"));
    else if (tag == 9) {
        if (TCustomQozData *p = GetPhraseForPos(APos))
            StoreLastValue(ControlIDs[APos], p->GetUniqueDataPath());
    } else if (tag != 12 && tag != 13 && tag != 15)
        StoreLastValue(ControlIDs[APos], last);
    // The parameters are appended to the value and resolved together, and only then expanded. This
    // comes after the last value is stored, so the stored one is free of them, and before the
    // repeat value is kept, so a repeat gets the finished text.
    if (embed) {
        value = ResolveEmbedParams(value + ControlEmbedParams[APos], 0);
        value = ExpandFormText(value, false);
    }
    if (!key.isEmpty())
        s.RepeatFormValues.insert(key, value);
    return value;
}

// Removes a dying node from the phrase lists, including those in nested areas, since the items
// hold bare pointers to it.
void TFormScrollBox::NodeFreed(TCustomQozData *Node)
{
    for (int i = 0; i < ControlCount; ++i) {
        QWidget *c = Controls[i];
        if (!c || ControlDuplicate[i])
            continue;
        if (auto *area = qobject_cast<TFormScrollBox *>(c))
            area->NodeFreed(Node);
        else if (ControlTag(c) == 9) {
            auto *combo = static_cast<QComboBox *>(c);
            // Counts down because removing an item shifts the ones after it.
            for (int k = combo->count() - 1; k >= 0; --k)
                if (combo->itemData(k).value<void *>() == Node)
                    combo->removeItem(k);
        }
    }
}

// Finds the node chosen in a phrase field, or null if there is no visible phrase field or no
// choice. The caller does not own the result. Like GetValueByPos it stores the last value, so it
// is more than a lookup.
TCustomQozData *TFormScrollBox::GetPhraseForPos(int APos)
{
    if (APos < 0 || APos >= ControlCount)
        return nullptr;
    TMacroState &s = MacroState();
    const QString &key = ControlSaveKeys[APos];
    if (!key.isEmpty() && s.RepeatOutputMode && s.RepeatFormPhrases.contains(key))
        return s.RepeatFormPhrases.value(key);
    QWidget *c = Controls[APos];
    if (!c || ControlTag(c) != 9 || !OuterVisible(APos))
        return nullptr;
    auto *combo = static_cast<QComboBox *>(c);
    if (combo->currentIndex() < 0)
        return nullptr;
    auto *p = static_cast<TCustomQozData *>(combo->itemData(combo->currentIndex()).value<void *>());
    if (!p)
        return nullptr;
    StoreLastValue(ControlIDs[APos], p->GetUniqueDataPath());
    // A link is replaced by its target before the pointer is remembered, so a repeat gets the
    // target directly. Remembered pointers stay valid only because FormNodeFreed drops them when a
    // node goes away. A remembered phrase also returns early and does not reach the hook below.
    if (TCustomQozData *target = p->LinkData())
        p = target;
    if (!key.isEmpty())
        s.RepeatFormPhrases.insert(key, p);
    if (OnMacroPhraseEmbedded)
        OnMacroPhraseEmbedded(p, 2);
    return p;
}

} // namespace bvx
