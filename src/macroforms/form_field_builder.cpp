/*
 * Builds input forms out of macro text: each field macro's option string becomes a Qt control in a
 * vertically stacked, scrollable form or group. AddControl reserves a position, has
 * ParseFormFieldOptions read the options, lets BuildField create the control and PlaceField set it
 * below the previous one. A group is itself a TFormScrollBox, filled by BuildGroup through the
 * same AddControl. Field data lives in parallel lists that share one index per field, while Bottom
 * holds the y for the next field. Sizes come from the shared FormMetrics(), so a form macro that
 * sets a font size affects just the fields added after it.
 */
#include "macroforms/form_field_builder.h"

#include "foundation/text_numbers.h"
#include "foundation/text_scanning.h"
#include "macroforms/check_combo_box.h"
#include "macroforms/form_field_controls.h"
#include "macroforms/form_window.h"
#include "macroforms/rich_form_run.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/date_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/graphics_colours.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <memory>

namespace bvx
{

namespace
{

// A field's hint as the formatted text shown over it: the macros the macro
// engine may evaluate without effects are evaluated, the rest stays as written.
QString RichFieldHint(const QString &Hint)
{
    if (Hint.isEmpty())
        return Hint;
    TRichRunCallbacks cb;
    cb.Parse = [](TCustomQozData *, const QString &Str, bool, bool, bool, bool, bool) {
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(Str, varName, name, normalized, kind, params);
        QString r;
        // A macro that ExecuteMacro turns down goes back into the hint exactly as written, so the
        // reader sees its source text instead of a gap.
        if (!ExecuteMacro(name + u' ' + params))
            return Str;
        GetMacroResult(r);
        return r;
    };
    QString plain = Hint;
    QByteArray rvf;
    RenderRichHint(plain, rvf, cb);
    RichDocument doc;
    // Without rich data, or when it cannot be loaded, the hint falls back to the plain string, so
    // a tooltip still appears.
    if (rvf.isEmpty() || !LoadRichText(doc, rvf, true))
        return plain;
    return QString::fromUtf8(GetRichViewHTML(doc));
}

} // namespace

// Gives the field type stored by SetControlTag. A null control reads as 7, the number BuildField
// also puts on its placeholder, so callers can treat both as "no field". A widget that was never
// tagged reads as 0, which is the type of a plain text field.
int ControlTag(const QWidget *Control)
{
    return Control ? Control->property("Tag").toInt() : 7;
}

void SetControlTag(QWidget *Control, int Tag)
{
    Control->setProperty("Tag", Tag);
}

// Maps a macro name, in any letter case, to its field type. Two results are not fields to build
// directly: -1 is the form macro itself, which sets up the window, and 127 marks a name that is no
// form macro. Types 2, 14 and 15 have no name here and are reached through "-single" or "-type".
int FormControlTypeOfName(const QString &Name)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("formtext"), 0},       {QStringLiteral("formseparator"), 1},
        {QStringLiteral("formeditbox"), 3},    {QStringLiteral("formcheckbox"), 4},
        {QStringLiteral("formradiogroup"), 5}, {QStringLiteral("formcombobox"), 6},
        {QStringLiteral("formcalendar"), 8},   {QStringLiteral("formphrasecombo"), 9},
        {QStringLiteral("formnum"), 10},       {QStringLiteral("formslider"), 11},
        {QStringLiteral("formgroup"), 12},     {QStringLiteral("formcheckcombo"), 13},
        {QStringLiteral("forminput"), 254},    {QStringLiteral("form"), -1}};
    return types.value(Name.toLower(), 127);
}

namespace
{

// The option words, in the order they are tried at each position.
const std::array<QLatin1String, 38> kOptionWords = {
    QLatin1String(" -text"),        QLatin1String(" -def"),         QLatin1String(" -vals"),
    QLatin1String(" -items"),       QLatin1String(" -width"),       QLatin1String(" -height"),
    QLatin1String(" -required"),    QLatin1String(" -single"),      QLatin1String(" -hidden"),
    QLatin1String(" -readonly"),    QLatin1String(" -maxchars"),    QLatin1String(" -hint"),
    QLatin1String(" -link"),        QLatin1String("-format"),       QLatin1String("-sourceid"),
    QLatin1String(" -min"),         QLatin1String(" -max"),         QLatin1String(" -horizontal"),
    QLatin1String(" -enum"),        QLatin1String(" -lastenum"),    QLatin1String(" -uncheckedvals"),
    QLatin1String(" -rowlabels"),   QLatin1String(" -rowvals"),     QLatin1String(" -type"),
    QLatin1String(" -rowenum"),     QLatin1String(" -variablename "), QLatin1String(" -visgroup"),
    QLatin1String(" -rowemptyvals"), QLatin1String(" -manual"),     QLatin1String(" -head"),
    QLatin1String(" -locale"),      QLatin1String(" -preview"),     QLatin1String(" -f"),
    QLatin1String(" -s"),           QLatin1String(" -source"),      QLatin1String(" -lastdef"),
    QLatin1String(" -fontsize"),    QLatin1String(" -sortoutput")};

// The field kind of each "-type" number.
const std::array<int, 9> kTypeIndex = {2, 3, 4, 14, 6, 13, 5, 15, 12};

// The whole trimmed text has to be an integer: " 80 " gives 80, while "80px", "12.5" and an empty
// text give Default.
int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : Default;
}

// Qt reads a single ampersand in many captions as a shortcut mark. Labels are kept in the doubled
// form, "R&D" as "R&&D", and Shown turns them back for display.
QString DoubleAmpersands(QString S)
{
    return S.replace(u'&', QLatin1String("&&"));
}

// The label as shown: the doubled ampersands are one again.
QString Shown(const QString &Label)
{
    QString s = Label;
    return s.replace(QLatin1String("&&"), QLatin1String("&"));
}

// Items split from the end, in text order, each with its index counted from the end.
struct TItems {
    QStringList Texts;
    // Index of each item in the unfiltered split, usable on a value list that was split the same
    // way.
    QList<int> Numbers;
};
TItems ItemsFromEnd(const QString &Items)
{
    QStringList parts;
    SplitTopLevelAny(Items, u"|", true, parts);
    TItems r;
    // Walks the parts backwards and drops empty ones, but keeps the original index of the rest.
    // Parts c, empty, a give Texts a, c with Numbers 2, 0, so each item still finds its own value
    // although one in between is gone.
    for (int i = int(parts.size()) - 1; i >= 0; --i)
        if (!parts[i].isEmpty()) {
            r.Texts << parts[i];
            r.Numbers << i;
        }
    return r;
}

} // namespace

// Reads the options from the end of the text to its start. Each option found takes everything
// behind it as its value and is then cut off, so values need no end mark. As later finds overwrite
// earlier ones, an option given twice keeps the value that stands first in the text.
TFormFieldOptions ParseFormFieldOptions(int ControlType, const QString &Params)
{
    TFormFieldOptions o;
    o.ControlType = ControlType;
    // The added blank lets an option at the very start match, since nearly all option words begin
    // with a blank.
    QString text = u' ' + Params;
    int p = int(text.size()) + 1;
    QString sepEnum, sepLast;
    bool haveEnum = false, haveLast = false;
    QString dateFormat;
    // Positions count from 1, hence the p - 1 below. For " -text Name -width 80" the first hit is
    // "-width" with "80"; the text is cut to " -text Name", and the next hit is "-text" with
    // "Name".
    while (PrevTopLevelPos(text, p)) {
        const QString low = text.mid(p - 1).toLower();
        int word = -1;
        for (int w = 0; w < int(kOptionWords.size()); ++w) {
            const QLatin1String &k = kOptionWords[size_t(w)];
            // The word has to be followed by a blank or the end of the text. Without that test "
            // -s" would also match at " -source" or " -single". A word that itself ends in a blank
            // has that test built in.
            if (low.startsWith(k) && (low.size() == k.size() || low[k.size()] == u' ' || k.endsWith(u' '))) {
                word = w;
                break;
            }
        }
        if (word < 0)
            continue;
        // The extra 1 skips the blank between the option word and its value. An option at the end
        // of the text gets an empty value.
        const QString value = text.mid(p - 1 + kOptionWords[size_t(word)].size() + 1);
        const QString trimmed = value.trimmed();
        text.truncate(p - 1);
        switch (word) {
        case 0:
        case 29: o.Text = trimmed; break;
        case 1: o.Def = value; break;
        case 2: o.Vals = value; break;
        case 3:
        case 34: o.Items = value; break;
        case 4: o.Width = IntOr(value, o.Width); break;
        case 5: o.Height = IntOr(value, o.Height); break;
        case 6: o.Required = value; break;
        case 7: o.Single = true; break;
        case 8: o.Hidden = true; break;
        case 9: o.ReadOnly = true; break;
        case 10: o.MaxChars = IntOr(value, o.MaxChars); break;
        case 11: o.Hint = trimmed; break;
        case 12: o.Link = trimmed; break;
        // This assigns the format, whereas "-locale" appends to it and "-f" puts its value in
        // front.
        case 13: dateFormat = IntOr(trimmed, 0) == 1 ? QStringLiteral("dddddd") : QStringLiteral("ddddd"); break;
        case 14: o.SourceId = value; break;
        case 15: o.Min = StrToFloatAnySep(trimmed, 0); break;
        case 16: o.Max = StrToFloatAnySep(trimmed, 0); break;
        case 17: o.Horizontal = true; break;
        case 18:
            // An empty separator counts as not given, so haveEnum stays false and the joining
            // below ignores it.
            if (!value.isEmpty()) {
                sepEnum = value;
                haveEnum = true;
            }
            break;
        case 19:
            if (!value.isEmpty()) {
                sepLast = value;
                haveLast = true;
            }
            break;
        case 20: o.UncheckedVals = value; break;
        // The row options switch the field to a grid. ControlType then keeps the kind of control,
        // which BuildField hands to TFormGrid.
        case 21: o.RowLabels = value; o.Grid = true; break;
        case 22: o.RowVals = value; o.Grid = true; break;
        case 23: {
            // A value that is no number reads as 0 and selects type 2. A number outside the table
            // leaves the type that came with the macro name.
            const int n = IntOr(value, 0);
            if (n >= 0 && n < int(kTypeIndex.size()))
                o.ControlType = kTypeIndex[size_t(n)];
            break;
        }
        case 24: o.RowEnum = value; break;
        case 26: o.VisGroup = value; break;
        case 27: o.RowEmptyVals = value; o.Grid = true; break;
        // Appending here and prepending for "-f" makes the order in the text irrelevant: "-f yyyy
        // -locale de" and "-locale de -f yyyy" both end as "yyyy -locale de".
        case 30: dateFormat += kOptionWords[30] + u' ' + value; break;
        case 31:
            o.Preview = true;
            o.PreviewValue = trimmed;
            break;
        case 32: dateFormat = value + dateFormat; break;
        case 33: o.Shift = value; o.HaveShift = true; break;
        case 35: o.LastDef = true; break;
        case 36: o.FontSize = IntOr(value, 0); break;
        // Any value other than "az", an empty one included, gives 2.
        case 37: o.Sort = trimmed.compare(u"az", Qt::CaseInsensitive) == 0 ? 1 : 2; break;
        default: break; // recognised so that their values end the one before
        }
    }
    // Both separators travel in one string, as in ",|and", which BuildField takes apart again at
    // the first bar. A lone separator of either kind is stored without a bar and becomes the first
    // part there.
    if (haveEnum && haveLast)
        o.Separators = sepEnum + u'|' + sepLast;
    else if (haveEnum)
        o.Separators = sepEnum;
    else if (haveLast)
        o.Separators = sepLast;
    o.DateFormat = dateFormat;
    // Decided after the loop because "-type" and "-single" may come in either order. "-type 1
    // -single" first becomes 3 and then the single-line type 2.
    if (o.Single && o.ControlType == 3)
        o.ControlType = 2;
    return o;
}

// Creates an empty box. A group gets a QGroupBox inside the content widget as the parent of its
// fields, and no scroll bars, because SetContentHeight fixes it at its full height.
TFormScrollBox::TFormScrollBox(QWidget *Owner, bool IsGroup, TFormular *Form)
    : QScrollArea(Owner), fForm(Form), fContent(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // The box sizes its content itself, in SetContentHeight and resizeEvent, so QScrollArea must
    // not stretch it.
    setWidgetResizable(false);
    setWidget(fContent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (IsGroup) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fRootCtrl = new QGroupBox(fContent);
    }
    // The first field starts one margin from the top, in a group two.
    Bottom = FormMetrics().FormMargin + (IsGroup ? FormMetrics().FormMargin : 0);
}

TFormScrollBox::~TFormScrollBox()
{
    // The check combo items are plain structs that no Qt parent owns, so the box frees them.
    qDeleteAll(fCheckData);
}

// The widget that fields and panels are created in: the group box in a group, otherwise the
// scrolled content.
QWidget *TFormScrollBox::RootParent() const
{
    return fRootCtrl ? static_cast<QWidget *>(fRootCtrl) : fContent;
}

void TFormScrollBox::SetTitle(const QString &Value)
{
    fTitle = Value;
    if (fRootCtrl)
        fRootCtrl->setTitle(Value);
}

void TFormScrollBox::Clear()
{
    const bool group = fRootCtrl != nullptr;
    for (QObject *c : fContent->children())
        if (c->isWidgetType() && c != fRootCtrl)
            delete c;
    if (fRootCtrl)
        for (QObject *c : fRootCtrl->children())
            if (c->isWidgetType())
                delete c;
    // Freed after the widgets, because the check combo boxes were given pointers to these entries.
    qDeleteAll(fCheckData);
    fCheckData.clear();
    fByName.clear();
    ControlCount = 0;
    // All per-field lists go back to empty together with ControlCount. They are indexed by the
    // same position, so one list left filled would shift its entries against the others for every
    // field added later.
    for (QStringList *l : {&ControlRequired, &ControlParams, &ControlParams2, &ControlIDs, &ControlEmbedParams,
                           &ControlNames, &ControlSaveKeys})
        l->clear();
    Controls.clear();
    ControlSort.clear();
    fConnectedControls.clear();
    ControlSetsVis.clear();
    ControlVisGroups.clear();
    ControlDuplicate.clear();
    // The same starting value as in the constructor, so a refilled box lays its fields out like a
    // new one.
    Bottom = FormMetrics().FormMargin + (group ? FormMetrics().FormMargin : 0);
    SetContentHeight(FormMetrics().FormMargin);
}

// Gives 7 for a position out of range and for one without a control, such as a field AddControl
// skipped in repeat output mode.
int TFormScrollBox::ControlTypeAtPos(int APos) const
{
    if (APos < 0 || APos >= ControlCount || !Controls[APos])
        return 7;
    return ControlTag(Controls[APos]);
}

bool TFormScrollBox::HasEmbedParamsAtPos(int APos) const
{
    return APos >= 0 && APos < ControlCount && !ControlEmbedParams[APos].isEmpty();
}

// Finds the position that owns the control. Merged duplicates hold the same pointer and are passed
// over, so the result is the field it was built for, or -1 if the control is not in this box.
int TFormScrollBox::IndexOfControl(const QWidget *Control) const
{
    for (int i = 0; i < ControlCount; ++i)
        if (Controls[i] == Control && !ControlDuplicate[i])
            return i;
    return -1;
}

// The widget to move, show or hide for a field: its panel if it has one, otherwise the control. It
// is null for a position out of range or one with no control.
QWidget *TFormScrollBox::GetOuterControl(int APos) const
{
    if (APos < 0 || APos >= ControlCount)
        return nullptr;
    return fConnectedControls[APos] ? fConnectedControls[APos] : Controls[APos];
}

bool TFormScrollBox::OuterVisible(int APos) const
{
    const QWidget *o = GetOuterControl(APos);
    // isHidden() reads the widget's own flag. isVisible() would be false for every field while the
    // form is not yet on screen, and the layout is worked out before that.
    return o && !o->isHidden();
}

// Sets the height of the scrolled content. A group also fixes its own height to it, so the box
// around it can place the group like any other field.
void TFormScrollBox::SetContentHeight(int Height)
{
    const int w = fRootCtrl ? width() : viewport()->width();
    fContent->resize(w, Height);
    if (fRootCtrl) {
        fRootCtrl->setGeometry(0, 0, w, Height);
        setFixedHeight(Height);
    }
}

QWidget *TFormScrollBox::AddFieldPanel()
{
    auto *panel = new QWidget(RootParent());
    // The height of 10 is provisional; PlaceField sets the real one once the control's size is
    // known.
    panel->setGeometry(0, 0, RootParent()->width(), 10);
    return panel;
}

// Puts the label at the top of the container and returns the y at which the control may start. A
// label 16 high with a form margin of 8 gives 16 + 4 = 20; an empty label creates nothing and
// gives 0.
int TFormScrollBox::PlaceLabel(QWidget *Container, const QString &Label, const QString &Hint, int Width)
{
    if (Label.isEmpty())
        return 0;
    const TFormMetrics &m = FormMetrics();
    auto *l = new QLabel(Shown(Label), Container);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setToolTip(RichFieldHint(Hint));
    const int w = Width > 0 ? Width : RootParent()->width() - 2 * m.FormMargin;
    // The width is fixed before adjustSize() because a word-wrapped label can only work out its
    // height for a known width.
    l->setFixedWidth(std::max(w, 20));
    l->move(Container == RootParent() ? m.FormMargin : 0, 0);
    l->adjustSize();
    l->setObjectName(QStringLiteral("FieldLabel"));
    return l->height() + m.FormMargin / 2;
}

// Creates the group and its nested fields, and cuts the text of each nested field out of Params.
// What is left for the caller are the group's own options and any macros that are not form fields.
TFormScrollBox *TFormScrollBox::BuildGroup(QString &Params)
{
    auto *group = new TFormScrollBox(RootParent(), true, fForm);
    group->resize(RootParent()->width() - 2 * FormMetrics().FormMargin, 10);
    int from = 1;
    int last = group->Bottom;
    for (;;) {
        // Positions count from 1 here. In "{#formtext -text Hi}" the opening is at a = 1 and the
        // closing brace at b = 20, so the body is the 17 characters "formtext -text Hi" and the
        // removal below takes all 20.
        const int a = PosTextUnescaped(Params, u"{#", from, int(Params.size()), u"\\\\\\");
        if (a <= 0)
            break;
        const int b = FindMatchingClose(Params, a + 2, u"{#", u"\\\\\\", u"}");
        // An opening with no matching close ends the search; the rest of the text stays in Params.
        if (b <= 0)
            break;
        const QString body = Params.mid(a + 1, b - a - 2);
        QString var, embed, rest;
        SplitMacroBody(body, var, embed, rest);
        const int blank = rest.indexOf(u' ');
        const QString name = (blank < 0 ? rest : rest.left(blank)).toLower();
        const int type = FormControlTypeOfName(name);
        // Macros of other kinds, and the form macro itself, stay in the text. The search goes on
        // behind their closing brace, so nothing inside them is taken for a field.
        if (type == 127 || type == -1) {
            from = b + 1;
            continue;
        }
        // A nested group passes through AddControl as well, which calls BuildGroup on the inner
        // box, so groups can be nested to any depth.
        last = group->AddControl(type, blank < 0 ? QString() : rest.mid(blank + 1), embed);
        Params.remove(a - 1, b - a + 1);
        // After the removal the following text has moved up to a, so the search continues there
        // and not at b.
        from = a;
    }
    group->SetContentHeight(last);
    return group;
}

// Adds one field, or applies the form macro, and returns the y below the last visible field. Each
// type except -1 takes a position, even when no control is built for it or it shares an earlier
// one, so positions keep matching the order of the calls.
int TFormScrollBox::AddControl(int ControlType, const QString &Params, const QString &EmbedParams)
{
    const TFormMetrics &m = FormMetrics();
    // The general input macro starts with no kind of its own. Without a "-type" option it stays at
    // -2 and, unless it is a grid, ends as a placeholder in BuildField.
    if (ControlType == 254)
        ControlType = -2;
    // BuildGroup changes this copy. The original Params is still needed whole, for ControlIDs, the
    // cache key and ResolveLastValue.
    QString params = Params;
    const int n = ControlCount;
    QString saveKey;
    if (ControlType != -1) {
        // Every list grows by one before the first return below, so position n exists in each of
        // them whichever way the method ends.
        ++ControlCount;
        ControlRequired << QStringLiteral("utNone");
        ControlParams << QString();
        ControlParams2 << QString();
        ControlIDs << Params;
        Controls << nullptr;
        ControlSort << 0;
        fConnectedControls << nullptr;
        ControlSetsVis << false;
        ControlVisGroups << QStringList();
        ControlDuplicate << false;
        ControlEmbedParams << QString();
        ControlNames << QString();
        ControlSaveKeys << QString();
        saveKey = MakeMacroCacheKey(Params);
        TMacroState &s = MacroState();
        // In repeat output mode a field whose key already has a stored value is not built again.
        // Its control stays null and it takes no space, but the key is kept for position n.
        if (s.RepeatOutputMode && !saveKey.isEmpty() && s.RepeatFormValues.contains(saveKey)) {
            ControlSaveKeys[n] = saveKey;
            return Bottom;
        }
    }
    TFormScrollBox *group = nullptr;
    // Has to run before the options are parsed, as it takes the nested fields out of params.
    if (ControlType == 12)
        group = BuildGroup(params);

    TFormFieldOptions o = ParseFormFieldOptions(ControlType, params);
    // From here on type counts, not ControlType, because "-type" may have changed it.
    int type = o.ControlType;
    if (type == 12 && !group) {
        // A group chosen through "-type" holds no fields of its own.
        group = new TFormScrollBox(RootParent(), true, fForm);
        group->resize(RootParent()->width() - 2 * m.FormMargin, 10);
        group->SetContentHeight(group->Bottom);
    }
    const bool grid = o.Grid && type != -1;
    // The kinds whose state can show or hide visibility groups. PlaceField applies their initial
    // state right after they are built.
    const bool setsVis = !grid && QList<int>{2, 3, 4, 5, 6, 13, 14, 15}.contains(type);
    QString label = ExpandFormText(o.Text, true);
    o.Hint = ExpandFormText(o.Hint, true);
    o.Link = ExpandFormText(o.Link, true);
    o.Items = ExpandFormText(o.Items, true);
    o.Def = ExpandFormText(o.Def, true);
    o.VisGroup = ExpandFormText(o.VisGroup, true);
    o.Separators = ExpandFormText(o.Separators, false);
    if (o.LastDef) {
        // With "-lastdef" the remembered value replaces the default, but an empty one leaves
        // "-def" in force.
        const QString last = ResolveLastValue(Params, QStringLiteral("@last"));
        if (!last.isEmpty())
            o.Def = last;
    } else if (!o.Def.isEmpty()) {
        o.Def = ResolveLastValue(Params, o.Def);
    }

    // The form macro sets up the window and returns before any list is touched, since it reserved
    // no position and n would point past the end.
    if (type == -1) {
        if (fForm) {
            fForm->setWindowTitle(label.isEmpty() ? AppLanguage().TranslateStr(1690) : label.left(256));
            if (o.FontSize > 0) {
                QFont f = fForm->font();
                f.setPointSize(o.FontSize);
                fForm->setFont(f);
                const int t = QFontMetrics(f).height();
                // Changes the shared metrics for fields built from now on. A font 16 high gives
                // rows of 20, memos of (16 + 2) * 6 = 108 and radio items of 18.
                TFormMetrics &mm = FormMetrics();
                mm.RowHeight = t + 4;
                mm.MemoHeight = (t + 2) * 6;
                mm.RadioItemHeight = t + 2;
            }
            // The override is set in both cases, so a form macro without "-preview" turns the
            // preview off. "-preview" alone shows it, and "-preview hide" hides its button as
            // well.
            if (o.Preview) {
                PreviewOverride = true;
                PreviewOverrideHideButton = o.PreviewValue.compare(u"hide", Qt::CaseInsensitive) == 0;
                PreviewOverrideShow = !PreviewOverrideHideButton;
            } else {
                PreviewOverride = true;
                PreviewOverrideShow = false;
                PreviewOverrideHideButton = false;
            }
            if (o.Width >= 200)
                fForm->resize(o.Width, fForm->height());
            // Only a height above 0 fixes the window.
            if (o.Height > 0) {
                FormFixedHeight = o.Height;
                fForm->setFixedHeight(o.Height);
            }
        }
        return Bottom;
    }

    // From here the label has doubled ampersands. It is stored in ControlNames before the required
    // mark is added, so names stay free of that mark.
    label = DoubleAmpersands(label).left(256);
    ControlSaveKeys[n] = saveKey;
    ControlNames[n] = label;
    ControlEmbedParams[n] = EmbedParams;
    ControlParams[n] = o.Vals;
    ControlParams2[n] = o.Separators;
    ControlSort[n] = o.Sort;
    ControlSetsVis[n] = setsVis;
    {
        QStringList groups;
        SplitTopLevelAny(o.VisGroup, u"|", false, groups);
        // Doubled like the labels in ControlNames, so that both are in the same form.
        for (QString &g : groups)
            g = DoubleAmpersands(g);
        ControlVisGroups[n] = groups;
    }

    // Identical fields share the first one's control.
    if (MergeDuplicateFields && !label.isEmpty()) {
        const int t = grid ? -2 : type;
        QList<int> same = fByName.values(label.toCaseFolded());
        // Sorted so that the search starts at the earliest field; QMultiHash lists the latest one
        // first.
        std::sort(same.begin(), same.end());
        for (int i : same) {
            if (!Controls[i] || ControlDuplicate[i] || ControlTag(Controls[i]) != t)
                continue;
            const QStringList &gi = ControlVisGroups[i];
            bool agree = gi.isEmpty() || gi.size() != ControlVisGroups[n].size();
            if (!agree) {
                agree = true;
                for (const QString &g : gi)
                    agree = agree && ControlVisGroups[n].contains(g);
            }
            if (!agree)
                continue;
            // The group just built is not needed, as the earlier one is shown instead; deleting it
            // takes its nested fields along.
            delete group;
            // Both positions now point at one control and one outer widget. The duplicate mark is
            // what keeps IndexOfControl and PlaceField from treating it as a second field, and
            // Bottom does not move.
            Controls[n] = Controls[i];
            fConnectedControls[n] = GetOuterControl(i);
            ControlDuplicate[n] = true;
            return Bottom;
        }
    }

    QString required = o.Required;
    UnescapeMacroText(required, false);
    // "utNone" means the field may stay empty. Any other text is the pattern the input has to
    // meet; the label then gets a translated mark, which stands alone if there is no label.
    if (required != u"utNone") {
        ControlRequired[n] = required;
        label += u' ' + AppLanguage().TranslateStr(1691);
        // When part of the default matches the pattern, just that part is kept. A default without
        // a match is left as it is.
        const QString matched = RegexMatchText(o.Def, required, true);
        if (!matched.isEmpty())
            o.Def = matched;
    }
    o.Required = required;
    BuildField(n, o, label, group);
    // Merged duplicates have returned above, so the index holds fields with a control or
    // placeholder of their own. The key is the name without the required mark, the same one the
    // merge looks up.
    if (!label.isEmpty())
        fByName.insert(ControlNames[n].toCaseFolded(), n);
    return Bottom;
}

void TFormScrollBox::ConnectField(QWidget *Field)
{
    Field->installEventFilter(this);
    // In a scroll area such as the memo, mouse and wheel events go to the viewport and key events
    // to the widget itself, so both are watched.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(Field))
        area->viewport()->installEventFilter(this);
}

// Creates the control for position n and fills in its initial state. Change signals are connected
// after that state is set, so building a field does not call FieldChanged. A field with a panel
// gets its label above it; the others carry the label themselves or have none.
void TFormScrollBox::BuildField(int n, TFormFieldOptions &o, const QString &Label, TFormScrollBox *Group)
{
    const TFormMetrics &m = FormMetrics();
    QWidget *root = RootParent();
    const int type = o.Grid ? -2 : o.ControlType;
    const QString plainLabel = ControlNames[n];
    QWidget *field = nullptr;
    QWidget *outer = nullptr;
    bool inPanel = false;
    int top = 0;
    // Makes a handler without arguments that reports the given widget, so it fits signals with
    // different parameters.
    const auto changed = [this](QWidget *w) { return [this, w] { FieldChanged(w); }; };
    // Creates the panel with the label on top. With always set the panel is made even without a
    // label, as the edits need a parent to share with their clipboard button.
    const auto labelled = [&](bool always) {
        if (always || !Label.isEmpty()) {
            outer = AddFieldPanel();
            inPanel = true;
            top = PlaceLabel(outer, Label, o.Hint, o.Width);
        }
    };
    QStringList vals;
    SplitTopLevelAny(o.Vals, u"|", true, vals);
    // The separator and the last one (the same when only one was given).
    const QString sepEnum = o.Separators.section(u'|', 0, 0);
    // ",|and" gives "," and "and"; without a bar this part is empty.
    const QString sepLast = o.Separators.contains(u'|') ? o.Separators.section(u'|', 1) : QString();

    if (o.Grid) {
        labelled(false);
        auto *g = new TFormGrid(outer ? outer : root, o.ControlType, o.Items, o.RowLabels, o.Vals, o.UncheckedVals,
                                o.RowVals, o.RowEmptyVals, sepEnum, sepLast, o.RowEnum);
        g->OnChange = changed(g);
        field = g;
    } else {
        switch (type) {
        case 0: {
            auto *l = new QLabel(root);
            l->setWordWrap(true);
            l->setTextFormat(Qt::PlainText);
            if (!o.Link.isEmpty()) {
                l->setText(Label.isEmpty() ? o.Link : Shown(Label));
                l->setCursor(Qt::PointingHandCursor);
                QFont f = l->font();
                f.setUnderline(true);
                l->setFont(f);
                QPalette pal = l->palette();
                // The colour number holds red in its lowest byte: 0xFF0000 becomes red 0, green 0,
                // blue 255.
                pal.setColor(QPalette::WindowText, QColor::fromRgb(LinkColor & 0xFF, (LinkColor >> 8) & 0xFF,
                                                                  (LinkColor >> 16) & 0xFF));
                l->setPalette(pal);
                // Takes the place of the values stored by AddControl. The event filter reads the
                // target from here when it sees a click on a widget marked FormLink.
                ControlParams[n] = o.Link;
                l->setProperty("FormLink", true);
            } else {
                l->setText(Shown(Label));
            }
            field = l;
            break;
        }
        case 1: {
            auto *line = new QFrame(root);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setFixedHeight(m.SeparatorHeight);
            field = line;
            break;
        }
        case 2: {
            labelled(true);
            auto *e = new TFormEditEx(outer);
            e->setText(o.MaxChars > 0 ? o.Def.left(o.MaxChars) : o.Def);
            if (o.MaxChars > 0)
                e->setMaxLength(o.MaxChars);
            if (o.Hidden)
                e->setEchoMode(QLineEdit::Password);
            e->SetReqType(o.Required);
            e->HelpKeyword = plainLabel;
            connect(e, &QLineEdit::textChanged, this, [this, e] {
                e->DoChanged();
                FieldChanged(e);
            });
            AddClipButton(outer, e, n);
            field = e;
            break;
        }
        case 3: {
            labelled(true);
            auto *e = new TFormMemoEx(outer);
            e->setPlainText(o.Def);
            // A fixed height also tells PlaceField to keep it instead of asking for the size hint.
            e->setFixedHeight(m.MemoHeight);
            e->SetReqType(o.Required);
            e->HelpKeyword = plainLabel;
            e->setLineWrapMode(FormWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            e->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint &At) {
                // The edit's own menu with the form-wide word wrap switch.
                std::unique_ptr<QMenu> menu(e->createStandardContextMenu(At));
                menu->addSeparator();
                QAction *wrap = menu->addAction(AppLanguage().TranslateStr(166).isEmpty() ? QStringLiteral("Word wrap")
                                                                                         : AppLanguage().TranslateStr(166));
                wrap->setObjectName(QStringLiteral("WordWrapItem"));
                wrap->setCheckable(true);
                wrap->setChecked(FormWordWrap);
                // Toggling goes through SetFormWordWrap, which changes every memo of the form, not
                // just this one.
                connect(wrap, &QAction::triggered, this, [this] { SetFormWordWrap(!FormWordWrap); });
                menu->exec(e->viewport()->mapToGlobal(At));
            });
            connect(e, &QPlainTextEdit::textChanged, this, [this, e] {
                e->DoChanged();
                FieldChanged(e);
            });
            AddClipButton(outer, e, n);
            field = e;
            break;
        }
        case 4: {
            auto *c = new QCheckBox(root);
            QString caption = Shown(Label);
            if (caption.isEmpty())
                for (const QString &v : vals)
                    if (!v.isEmpty()) {
                        caption = v;
                        break;
                    }
            c->setText(caption);
            QString def = o.Def;
            // A remembered default is the value the box put out, not "true". If it equals vals[1],
            // the box is to be checked.
            if (o.LastDef && vals.size() >= 2 && def == vals[1])
                def = QStringLiteral("true");
            c->setChecked(def.compare(u"true", Qt::CaseInsensitive) == 0);
            // A required box starts in the third state, meaning "not answered yet", whatever its
            // default says. The first click leaves that state, and tristate is switched off so the
            // user cannot get back to it.
            if (o.Required != u"utNone") {
                c->setTristate(true);
                c->setCheckState(Qt::PartiallyChecked);
                connect(c, &QCheckBox::clicked, this, [this, c] {
                    // Once clicked, a required box is checked or unchecked.
                    if (c->checkState() == Qt::PartiallyChecked)
                        c->setCheckState(Qt::Checked);
                    c->setTristate(false);
                    FieldChanged(c);
                });
            } else {
                connect(c, &QCheckBox::clicked, this, changed(c));
            }
            // Without a hint the tooltip shows the value itself, unless it contains a macro whose
            // source would be shown instead.
            if (!o.Hint.isEmpty())
                c->setToolTip(RichFieldHint(o.Hint));
            else if (vals.size() >= 2 && !vals[1].contains(u"{#"))
                c->setToolTip(vals[1]);
            field = c;
            break;
        }
        case 14: {
            auto *r = new QRadioButton(root);
            // Qt would otherwise treat the radio buttons under one parent as a single exclusive
            // set and not let the user uncheck one.
            r->setAutoExclusive(false);
            QString caption = Shown(Label);
            if (caption.isEmpty() && !vals.isEmpty())
                caption = vals.first();
            r->setText(caption);
            QString def = o.Def;
            if (o.LastDef && !vals.isEmpty() && def == vals[0])
                def = QStringLiteral("true");
            r->setChecked(def.compare(u"true", Qt::CaseInsensitive) == 0);
            connect(r, &QRadioButton::clicked, this, changed(r));
            field = r;
            break;
        }
        case 5: {
            auto *g = new TRadioGroup(root);
            g->setTitle(Shown(Label));
            const TItems items = ItemsFromEnd(o.Items);
            g->SetItems(items.Texts);
            // Kept on the group so that a selected row can be traced back to its value even when
            // empty items were dropped.
            g->setProperty("ItemNumbers", QVariant::fromValue(items.Numbers));
            QString def = o.Def;
            // A remembered default is an item's value, so it is turned back into the item's text,
            // which the search below compares.
            if (o.LastDef)
                for (int i = 0; i < items.Numbers.size(); ++i)
                    if (items.Numbers[i] < vals.size() && vals[items.Numbers[i]] == def)
                        def = items.Texts[i];
            // If no item matches the default, the first one is selected; without items nothing is.
            // The combo box below differs: there no match means no selection.
            int index = items.Texts.isEmpty() ? -1 : 0;
            for (int i = 0; i < items.Texts.size(); ++i)
                if (items.Texts[i].compare(def, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            g->SetItemIndex(index);
            const int count = int(items.Texts.size());
            // The items in one row or one below the other, at the form's row height.
            QList<QRadioButton *> buttons = g->findChildren<QRadioButton *>();
            // A widget holds one layout at a time, so the group's own has to go before the new one
            // is set. The buttons belong to the group, not the layout, and survive.
            delete g->layout();
            QBoxLayout *box = o.Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(g))
                                           : static_cast<QBoxLayout *>(new QVBoxLayout(g));
            box->setContentsMargins(m.FormMargin, 0, m.FormMargin, 0);
            box->setSpacing(0);
            for (QRadioButton *b : buttons) {
                b->setFixedHeight(m.RadioItemHeight);
                box->addWidget(b);
            }
            // The calculated height is a minimum. With three items of 18 and a margin of 8 it is
            // 54 + 18 + 8 = 80 for a column and 16 + 18 = 34 for a row; a larger size hint wins.
            g->setFixedHeight(std::max(g->sizeHint().height(),
                                       o.Horizontal ? 2 * m.FormMargin + m.RadioItemHeight
                                                    : count * m.RadioItemHeight + m.RadioItemHeight + m.FormMargin));
            for (QRadioButton *b : g->findChildren<QRadioButton *>())
                connect(b, &QRadioButton::clicked, this, changed(g));
            field = g;
            break;
        }
        case 6:
        case 9: {
            labelled(false);
            auto *c = new QComboBox(outer ? outer : root);
            if (type == 6) {
                const TItems items = ItemsFromEnd(o.Items);
                for (int i = 0; i < items.Texts.size(); ++i)
                    c->addItem(items.Texts[i], items.Numbers[i]);
                QString def = o.Def;
                if (o.LastDef)
                    for (int i = 0; i < items.Numbers.size(); ++i)
                        if (items.Numbers[i] < vals.size() && vals[items.Numbers[i]] == def)
                            def = items.Texts[i];
                int index = -1;
                for (int i = 0; i < items.Texts.size(); ++i)
                    if (items.Texts[i].compare(def, Qt::CaseInsensitive) == 0) {
                        index = i;
                        break;
                    }
                c->setEditable(!o.ReadOnly);
                // Needed even for -1, because Qt selects the first item added to an empty combo
                // box that is not editable.
                c->setCurrentIndex(index);
                // The line edit exists just in an editable box. There a default that matches no
                // item is shown as free text, cut to the maximum length.
                if (!o.ReadOnly) {
                    if (index < 0)
                        c->setEditText(o.MaxChars > 0 ? def.left(o.MaxChars) : def);
                    if (o.MaxChars > 0)
                        c->lineEdit()->setMaxLength(o.MaxChars);
                    connect(c, &QComboBox::editTextChanged, this, changed(c));
                }
                connect(c, &QComboBox::currentIndexChanged, this, changed(c));
            } else {
                TCustomQozFolder *folder =
                    !o.SourceId.isEmpty() ? FindFolderByPath(o.SourceId.trimmed()) : FindFolderByAutotext(o.Items.trimmed());
                if (folder) {
                    QStringList names;
                    std::vector<TCustomQozData *> nodes;
                    folder->ListPhrases(names, nodes);
                    // The item data are bare pointers to the phrase nodes. The box does not own
                    // them, so they have to live as long as it does.
                    for (int i = 0; i < names.size() && i < int(nodes.size()); ++i)
                        c->addItem(names[i], QVariant::fromValue(static_cast<void *>(nodes[size_t(i)])));
                }
                c->setCurrentIndex(c->count() > 0 ? 0 : -1);
                // Here the default is the unique data path of a phrase, not its name. Without a
                // match the first phrase stays selected.
                if (!o.Def.isEmpty())
                    for (int i = 0; i < c->count(); ++i)
                        if (static_cast<TCustomQozData *>(c->itemData(i).value<void *>())->GetUniqueDataPath() ==
                            o.Def.trimmed()) {
                            c->setCurrentIndex(i);
                            break;
                        }
                connect(c, &QComboBox::currentIndexChanged, this, changed(c));
            }
            field = c;
            break;
        }
        case 8: {
            labelled(false);
            auto *d = new TFormDateTimePickerEx(outer ? outer : root);
            const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
            QDate date = QDate::currentDate();
            // A date shift goes before the default, and today is the fallback for both. If the
            // shifted date cannot be read, today is used and the default is not tried.
            if (o.HaveShift) {
                // The shift is worked out by the date macro itself. The fixed yyyy-MM-dd format
                // makes its answer readable below whatever the user's locale is.
                const QString s = FormatMacroDateTime(QStringLiteral("-f yyyy-MM-dd -s ") + o.Shift, QStringLiteral("c"),
                                                      double(QDateTime::currentMSecsSinceEpoch()));
                const QDate shifted = QDate::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd"));
                if (shifted.isValid())
                    date = shifted;
            } else if (!o.Def.trimmed().isEmpty()) {
                const QDate given = QLocale().toDate(o.Def.trimmed(), shortFormat);
                if (given.isValid())
                    date = given;
            }
            d->setDate(date);
            d->SetOutputFormat(o.DateFormat);
            connect(d, &QDateEdit::dateChanged, this, changed(d));
            field = d;
            break;
        }
        case 10: {
            labelled(false);
            auto *b = new QDoubleSpinBox(outer ? outer : root);
            b->setDecimals(2);
            b->setRange(-1e9, 1e9);
            // Two zeros mean that no range was given, so the wide one above stays.
            if (o.Min != 0 || o.Max != 0)
                b->setRange(o.Min, o.Max);
            // Comes after the decimals and the range because setValue rounds and clamps: 3.14159
            // becomes 3.14.
            b->setValue(StrToFloatAnySep(o.Def.trimmed(), 0));
            b->setFixedHeight(std::max(m.RowHeight, b->sizeHint().height()));
            connect(b, &QDoubleSpinBox::valueChanged, this, changed(b));
            field = b;
            break;
        }
        case 11: {
            labelled(true);
            auto *s = new TFormSlider(outer);
            if (o.Min != 0 || o.Max != 0)
                s->SetRange(int(o.Min), int(o.Max));
            s->Bar->setValue(IntOr(o.Def, 0));
            s->setFixedHeight(s->Bar->sizeHint().height() + 2 + s->MinLabel->sizeHint().height());
            connect(s->Bar, &QSlider::valueChanged, this, changed(s));
            field = s;
            break;
        }
        case 12: {
            // Group is not null here: AddControl creates one for type 12 whether it came from the
            // macro name or from "-type".
            Group->setParent(root);
            Group->SetTitle(Shown(Label));
            Group->OnChange = changed(Group);
            field = Group;
            break;
        }
        case 13: {
            labelled(false);
            auto *c = new TCheckComboBox(outer ? outer : root);
            const QStringList items = SplitTopLevel(o.Items, u'|', true);
            QStringList cv = SplitTopLevel(o.Vals, u'|', true);
            QStringList uv = SplitTopLevel(o.UncheckedVals, u'|', true);
            for (int i = 0; i < items.size(); ++i) {
                if (items[i].isEmpty())
                    continue;
                // Item, checked value and unchecked value belong together by index i, also when
                // empty items are skipped. value(i) gives an empty text if a list is too short.
                auto *d = new TCheckComboData{i, false, cv.value(i), uv.value(i)};
                fCheckData << d;
                c->AddItem(items[i], d);
            }
            c->SetText(o.Def);
            c->SetHintText(o.Hint);
            connect(c, &TCheckComboBox::Changed, this, changed(c));
            field = c;
            break;
        }
        case 15: {
            auto *g = new TCheckGroup(root, o.Items, o.Vals, o.UncheckedVals, sepEnum, sepLast, o.Sort, m.FormMargin,
                                      o.Horizontal);
            g->setTitle(Shown(Label));
            g->OnChange = changed(g);
            field = g;
            break;
        }
        default:
            break;
        }
    }
    // The placeholder keeps Controls[n] from being null. Being hidden and never placed, it takes
    // no space, and PlaceField passes over it when it looks for the previous field.
    if (!field) {
        // No field: an empty placeholder that reads as nothing.
        auto *placeholder = new QWidget(root);
        placeholder->hide();
        SetControlTag(placeholder, 7);
        Controls[n] = placeholder;
        return;
    }
    // Check boxes have set their own tooltip above; text fields and phrase combos get none on the
    // control.
    if (type != 0 && type != 9 && type != 4 && !o.Hint.isEmpty())
        field->setToolTip(RichFieldHint(o.Hint));
    SetControlTag(field, type);
    ConnectField(field);
    // The field needs its y inside the panel first, as PlaceField derives the panel's height from
    // it.
    if (inPanel)
        field->move(0, top);
    // Both entries are filled before PlaceField, which updates the visibility for position n.
    Controls[n] = field;
    fConnectedControls[n] = outer;
    PlaceField(n, field, outer, inPanel, o.Width, o.Height, type);
}

// Adds the clipboard history button next to an edit or memo. Field and button refer to each other
// through properties: the field holds the button, the button the field's position.
void TFormScrollBox::AddClipButton(QWidget *Outer, QWidget *Field, int APos)
{
    if (!ClipboardHistoryAvailable || !Outer)
        return;
    const TFormMetrics &m = FormMetrics();
    auto *b = new QToolButton(Outer);
    b->setObjectName(QStringLiteral("ClipButton"));
    b->setAutoRaise(true);
    b->setFixedSize(m.ClipButtonWidth, m.ClipButtonHeight);
    // A click must not take the keyboard focus away from the field.
    b->setFocusPolicy(Qt::NoFocus);
    const QImage glyph = LoadResIcon(QStringLiteral("BUTTON_ICON_26"), ScaleFor96(16, this), 32);
    // If the icon cannot be loaded, a text symbol stands in for it.
    if (glyph.isNull())
        b->setText(QStringLiteral("\u2398"));
    else
        b->setIcon(QIcon(QPixmap::fromImage(glyph)));
    b->setToolTip(AppLanguage().TranslateStr(3727).isEmpty() ? QStringLiteral("Clipboard history")
                                                             : AppLanguage().TranslateStr(3727));
    b->setProperty("FormPos", APos);
    Field->setProperty("ClipButton", QVariant::fromValue<QObject *>(b));
    connect(b, &QToolButton::clicked, this, [this, b] { ClipboardButtonClick(b); });
}

// The width a field gives up for its button, gap included, or 0 if it has none.
int TFormScrollBox::ClipButtonSpace(const QWidget *Field)
{
    const TFormMetrics &m = FormMetrics();
    return Field->property("ClipButton").value<QObject *>() ? m.FormGap + m.ClipButtonWidth : 0;
}

void TFormScrollBox::PlaceClipButton(QWidget *Field)
{
    auto *b = qobject_cast<QWidget *>(Field->property("ClipButton").value<QObject *>());
    if (!b)
        return;
    const TFormMetrics &m = FormMetrics();
    // Without a width of its own the field makes room for the button.
    if (Field->property("FixedWidth").toInt() <= 0 && b->parentWidget())
        Field->resize(std::max(b->parentWidget()->width() - ClipButtonSpace(Field), 20), Field->height());
    const bool memo = qobject_cast<QPlainTextEdit *>(Field) != nullptr;
    // A memo has the button at its top edge; beside a single line it is centred, so a field of 22
    // and a button of 18 give an offset of 2.
    b->move(Field->x() + Field->width() + m.FormGap,
            memo ? Field->y() : Field->y() + (Field->height() - b->height()) / 2);
    b->raise();
}

// Sizes the field, settles its visibility and puts it at Bottom. Visibility has to come before the
// position, because a hidden field neither moves Bottom nor counts as the previous field for the
// next one.
void TFormScrollBox::PlaceField(int n, QWidget *Field, QWidget *Outer, bool InPanel, int Width, int Height,
                                int FieldType)
{
    const TFormMetrics &m = FormMetrics();
    QWidget *o = Outer ? Outer : Field;
    const int client = RootParent()->width();
    const int w = Width > 0 ? Width : client - 2 * m.FormMargin;
    if (InPanel) {
        Outer->setGeometry(m.FormMargin, 0, client - 2 * m.FormMargin, 10);
        // Without "-height" a control whose height is already fixed keeps it, and the others take
        // their size hint.
        Field->resize(w, Height > 0 ? Height : Field->height() > 0 && Field->minimumHeight() == Field->maximumHeight()
                                                   ? Field->height()
                                                   : Field->sizeHint().height());
        Outer->setFixedHeight(Field->y() + Field->height());
    } else {
        Field->resize(w, Height > 0 ? Height
                                    : (Field->minimumHeight() == Field->maximumHeight() ? Field->height()
                                                                                       : Field->sizeHint().height()));
        if (Height > 0)
            Field->setFixedHeight(Height);
    }
    // -1 marks a field without a width of its own. It has to be set before PlaceClipButton, which
    // reads it to decide whether to shrink the field.
    Field->setProperty("FixedWidth", Width > 0 ? Width : -1);
    PlaceClipButton(Field);
    o->move(m.FormMargin, o->y());
    // Initial visibility and the groups this field sets.
    if (!ControlVisGroups[n].isEmpty())
        UpdateVisibility(o, n);
    else
        o->show();
    if (ControlSetsVis[n])
        UpdateVisGroupsFrom(Field, n, true);
    // Check boxes and radio buttons in a row stand closer together.
    int top = Bottom;
    // Looks for the nearest earlier field that is shown, passing over duplicates, hidden fields
    // and positions without a control.
    for (int i = n - 1; i >= 0; --i) {
        if (ControlDuplicate[i] || !GetOuterControl(i) || !OuterVisible(i))
            continue;
        const int prev = ControlTag(Controls[i]);
        if ((prev == 4 || prev == 14) && FieldType != -2) {
            // Bottom already contains a full margin below the previous field, so part of it is
            // taken back. With a margin of 8, two check boxes or radio buttons stand 2 apart and
            // another kind of field follows at 4; grids keep the full 8.
            top = (FieldType == 4 || FieldType == 14) ? Bottom - m.FormMargin + m.FormMargin / 4
                                                      : Bottom - m.FormMargin / 2;
        }
        break;
    }
    o->move(m.FormMargin, top);
    // A hidden field gets a position but no room, so the next field is placed at the same spot.
    if (!o->isHidden())
        Bottom = top + o->height() + m.FormMargin;
    SetContentHeight(Bottom);
}

// Stores the choice for memos built later and applies it to the existing ones. The search starts
// at the form and goes through all levels, so memos in groups are found too; without a form it
// covers this box alone.
void TFormScrollBox::SetFormWordWrap(bool On)
{
    FormWordWrap = On;
    QWidget *top = fForm ? static_cast<QWidget *>(fForm) : this;
    for (TFormMemoEx *m : top->findChildren<TFormMemoEx *>()) {
        m->setLineWrapMode(On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m->setHorizontalScrollBarPolicy(On ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
}

void TFormScrollBox::resizeEvent(QResizeEvent *Event)
{
    QScrollArea::resizeEvent(Event);
    // Only the width follows the window; the height belongs to SetContentHeight.
    fContent->resize(fRootCtrl ? width() : viewport()->width(), fContent->height());
    if (fRootCtrl)
        fRootCtrl->resize(width(), fRootCtrl->height());
    FitFieldWidths();
}

// Handles link clicks, the wheel and Ctrl+A for the widgets registered by ConnectField. Returning
// true stops the event there, so the widget itself does not see it.
bool TFormScrollBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && Watched->property("FormLink").toBool()) {
        const int p = IndexOfControl(static_cast<QWidget *>(Watched));
        if (p >= 0)
            OpenFormLink(ControlParams[p]);
        return true;
    }
    if (Event->type() == QEvent::Wheel && fForm) {
        // Any field under the mouse scrolls the whole form, Shift sideways.
        auto *w = static_cast<QWheelEvent *>(Event);
        TFormScrollBox *root = fForm->RootControl();
        QScrollBar *bar = (w->modifiers() & Qt::ShiftModifier) ? root->horizontalScrollBar() : root->verticalScrollBar();
        // Some devices and modifier keys report the movement on the x axis, so that is used when y
        // is 0.
        const int delta = w->angleDelta().y() != 0 ? w->angleDelta().y() : w->angleDelta().x();
        // One wheel notch is 120. With 3 lines per notch and a single step of 20, a notch moves
        // the bar by 60; turning towards the user gives a negative delta and so scrolls down.
        bar->setValue(bar->value() - delta / 120 * QApplication::wheelScrollLines() * bar->singleStep());
        // Swallowed so that a combo box, number field or slider under the mouse does not change
        // its value while the user scrolls.
        return true;
    }
    if (Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
            if (auto *e = qobject_cast<QLineEdit *>(Watched)) {
                e->selectAll();
                return true;
            }
            if (auto *e = qobject_cast<QPlainTextEdit *>(Watched)) {
                e->selectAll();
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(Watched, Event);
}

} // namespace bvx
