/*
 * Builds two option frames, one for a single check box and one for a list of checkable items, and
 * converts between their widgets and an option string. Each frame has a static table that pairs an
 * option key with a function filling a widget and, as a rule, one appending that widget's state.
 * SetParameters runs the table's Read and keeps its result in fMain, which GetParameters hands
 * back to Write, so the two calls belong together. Edits in the widgets call DoParamsChange. The
 * list frame also stores the widths of its outer panels as percentages, which ApplySplit turns
 * into pixels.
 */
#include "macrodialogs/check_frames.h"

#include "macrodialogs/form_field_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_syntax.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace bvx
{

namespace
{
// Applied only when -text is written: the edit accepts and shows a longer text, but just its first
// 256 characters reach the option string.
constexpr int kMaxCaption = 256;

QLineEdit *LineEdit(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

TMacroEditFrame *Editor(QWidget *Parent, const char *Name)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

// The proposed last delimiter of an enumeration in the interface's language.
QString LastDelimiterProposal()
{
    return (AppLanguage().CurLanguageID() & 0x3ff) == 7 ? QStringLiteral(" und ")
                                                        : QStringLiteral(" and ");
}
} // namespace

// ---- check box ----------------------------------------------------------------------

namespace
{
// The table is a function-local static, built on the first call and shared by all frames of this
// type. Its functions therefore get the frame as f and must not keep state of a single frame. Keys
// for reading carry the leading space and dash, while the writers pass the bare name.
const TFrameOptionTable<TMacroDlgCheckbox> &CheckboxTable()
{
    using F = TMacroDlgCheckbox;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -vals"),
          [](F &f, const QString &v) {
              // The first bar splits the value, checked part first: "yes|no" gives "yes" and "no",
              // and "a|b|c" gives "a" and "b|c". Without a bar the whole value is the checked one,
              // and the unchecked editor is cleared so that no earlier text stays behind.
              const qsizetype bar = v.indexOf(u'|');
              f.MacroEditorChecked->SetText(bar < 0 ? v : v.left(bar));
              f.MacroEditorUnChecked->SetText(bar < 0 ? QString() : v.mid(bar + 1));
          },
          [](F &f, QString &t) {
              // The bar is written only if there is an unchecked value. An unchecked value alone
              // gives "|no", whose leading bar makes the reader leave the checked editor empty;
              // with both empty the option is omitted.
              const QString on = f.MacroEditorChecked->Text(), off = f.MacroEditorUnChecked->Text();
              if (!on.isEmpty() || !off.isEmpty())
                  AppendOption(t, QStringLiteral("vals"), off.isEmpty() ? on : on + u'|' + off);
          }},
         {QStringLiteral(" -def"), [](F &f, const QString &) { f.DefCheck->setChecked(true); },
          [](F &f, QString &t) {
              if (f.DefCheck->isChecked())
                  AppendOption(t, QStringLiteral("def"), QStringLiteral("True"));
          }},
         {QStringLiteral(" -required"), [](F &f, const QString &) { f.ReqCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("required"), f.ReqCheck->isChecked());
          }}},
        0);
    return table;
}
} // namespace

TMacroDlgCheckbox::TMacroDlgCheckbox(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgCheckbox"));
    auto *v = new QVBoxLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    MacroEditorChecked = Editor(this, "MacroEditorChecked");
    MacroEditorUnChecked = Editor(this, "MacroEditorUnChecked");
    UncheckedLbl = MakeLabel("UncheckedLbl", 1742, QStringLiteral("Unchecked value:"));
    DefCheck = new QCheckBox(MacroText(1743, QStringLiteral("Default")), this);
    DefCheck->setObjectName(QStringLiteral("DefCheck"));
    ReqCheck = new QCheckBox(MacroText(3702, QStringLiteral("Required")), this);
    ReqCheck->setObjectName(QStringLiteral("ReqCheck"));
    v->addWidget(MakeLabel("TntLabel1", 1700, QStringLiteral("Text:")));
    v->addWidget(TextEdit);
    v->addWidget(MakeLabel("TntLabel2", 1741, QStringLiteral("Checked value:")));
    v->addWidget(MacroEditorChecked, 1);
    v->addWidget(UncheckedLbl);
    v->addWidget(MacroEditorUnChecked, 1);
    v->addWidget(DefCheck);
    v->addWidget(MakeLabel("TntLabel4", 1703, QStringLiteral("Hint:")));
    v->addWidget(HintEdit);
    v->addWidget(ReqCheck);
    // textChanged also fires when setText changes the text, so loading options reaches
    // DoParamsChange as well, not just typing.
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (QCheckBox *c : {DefCheck, ReqCheck})
        connect(c, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditorChecked, MacroEditorUnChecked})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(360), S(330));
}

void TMacroDlgCheckbox::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fMain = CheckboxTable().Read(*this, Value);
}

QString TMacroDlgCheckbox::GetParameters()
{
    return CheckboxTable().Write(*this, fMain);
}

// Takes the values in the opposite order to -vals, unchecked first, and searches from the end. The
// position p is 1-based and starts one past the last character, hence at(p - 1). For "no|yes" the
// bar is found at p = 3, so left(2) gives "no" and mid(3) gives "yes". Without a bar that the scan
// stops at, all of S becomes the unchecked value and the checked editor is emptied.
void TMacroDlgCheckbox::SetCheckValues(const QString &S)
{
    int p = int(S.size()) + 1;
    while (PrevTopLevelPos(S, p))
        if (S.at(p - 1) == u'|') {
            MacroEditorUnChecked->SetText(S.left(p - 1));
            MacroEditorChecked->SetText(S.mid(p));
            return;
        }
    MacroEditorUnChecked->SetText(S);
    MacroEditorChecked->SetText(QString());
}

// ---- check list ----------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TMacroDlgCheckCombo> &CheckComboTable()
{
    using F = TMacroDlgCheckCombo;
    // Makes the entry for an option edited as a list, with the editor given as a member pointer so
    // that one body serves three editors. The value is split into editor lines on reading and
    // joined again on writing. Name is captured as a bare pointer and used long after this call,
    // so pass string literals only.
    const auto list = [](TMacroEditFrame *F::*Editor, const char *Name) {
        return TFrameOption<F>{
            QStringLiteral(" -") + QLatin1String(Name),
            [Editor](F &f, const QString &v) { (f.*Editor)->SetText(SplitToEditorLines(v)); },
            [Editor, Name](F &f, QString &t) {
                AppendNonEmpty(t, QLatin1String(Name), JoinEditorLines((f.*Editor)->Text()));
            }};
    };
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         list(&F::MacroEditorItems, "items"),
         list(&F::MacroEditorValues, "vals"),
         {QStringLiteral(" -enum"), [](F &f, const QString &v) { f.DelimEdit->setText(v); },
          [](F &f, QString &t) {
              // One writer emits both delimiters, which is why -lastenum has a reader but a null
              // writer. The index list at the end of the table likewise omits entry 5, -lastenum,
              // and names 6, -uncheckedvals, ahead of 4, -enum. Adding or moving an entry means
              // renumbering that list.
              AppendOption(t, QStringLiteral("enum"), f.DelimEdit->text());
              AppendOption(t, QStringLiteral("lastenum"), f.LastDelimEdit->text());
          }},
         {QStringLiteral(" -lastenum"), [](F &f, const QString &v) { f.LastDelimEdit->setText(v); },
          nullptr},
         list(&F::MacroEditorUnValues, "uncheckedvals")},
        0, {0, 1, 2, 3, 6, 4});
    return table;
}
} // namespace

TMacroDlgCheckCombo::TMacroDlgCheckCombo(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgCheckCombo"));
    setMinimumSize(S(420), S(300));
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    top->addWidget(MakeLabel("TextLbl", 1700, QStringLiteral("Text:")), 0, 0);
    top->addWidget(TextEdit, 0, 1);
    top->addWidget(MakeLabel("HintLbl", 1703, QStringLiteral("Hint:")), 1, 0);
    top->addWidget(HintEdit, 1, 1);
    v->addLayout(top);
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *m = new QVBoxLayout(MainPanel);
    m->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, MainPanel);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    m->addWidget(Splitter);
    // Builds one column of the splitter, a caption above an editor, and stores the editor in the
    // member passed by reference. The order of the calls sets the column order: items, values,
    // unchecked values.
    const auto part = [this](const char *Name, const char *LabelName, int Id, const char *Caption,
                             const char *EditorName, TMacroEditFrame *&Edit) {
        auto *w = new QWidget(Splitter);
        w->setObjectName(QLatin1String(Name));
        // The same minimum as in ApplySplit; change both together, or the computed sizes and the
        // widths the splitter permits will differ.
        w->setMinimumWidth(S(100));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(MakeLabel(LabelName, Id, QString::fromLatin1(Caption), w));
        Edit = Editor(w, EditorName);
        l->addWidget(Edit, 1);
        Splitter->addWidget(w);
        return w;
    };
    Splitter->installEventFilter(this);
    ItemsPanel =
        part("ItemsPanel", "ItemsLbl", 1751, "Items:", "MacroEditorItems", MacroEditorItems);
    ValPanel = part("ValPanel", "ValLbl", 1741, "Values:", "MacroEditorValues", MacroEditorValues);
    UnPanel = part("UnPanel", "Label1", 1742, "Unchecked values:", "MacroEditorUnValues",
                   MacroEditorUnValues);
    Splitter->setStretchFactor(1, 1);
    v->addWidget(MainPanel, 1);
    auto *delims = new QGridLayout;
    DelimEdit = LineEdit(this, "DelimEdit");
    LastDelimEdit = LineEdit(this, "LastDelimEdit");
    delims->addWidget(MakeLabel("DelimLbl", 1316, QStringLiteral("Delimiter:")), 0, 0);
    delims->addWidget(DelimEdit, 0, 1);
    delims->addWidget(MakeLabel("LastDelimLbl", 1317, QStringLiteral("Last delimiter:")), 0, 2);
    delims->addWidget(LastDelimEdit, 0, 3);
    v->addLayout(delims);
    auto *tip = MakeLabel(
        "TipLbl", 1266,
        QStringLiteral("The checked values are joined with the delimiter, the last two with the "
                       "last delimiter."));
    tip->setWordWrap(true);
    v->addWidget(tip);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        // Records the shares after the user drags a handle. Sizes set by ApplySplit are ignored,
        // since clamped widths would otherwise replace the chosen shares, and the width test
        // prevents a division by zero.
        if (fApplyingSplit || MainPanel->width() <= 0)
            return;
        SplX1 = ItemsPanel->width() * 100.0 / MainPanel->width();
        SplX2 = UnPanel->width() * 100.0 / MainPanel->width();
    });
    for (QLineEdit *e : {TextEdit, HintEdit, DelimEdit, LastDelimEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditorItems, MacroEditorValues, MacroEditorUnValues})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(560), S(360));
}

// The proposed last delimiter and hint are set before Read, so that options present in Value
// replace them; after it they would overwrite what was loaded.
void TMacroDlgCheckCombo::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    LastDelimEdit->setText(LastDelimiterProposal());
    HintEdit->setText(MacroText(1267, QStringLiteral("Select one or more items")));
    // The shares are not among the table's options, so each load returns to 33 percent for both
    // outer panels, and the middle one takes the rest.
    SplX1 = SplX2 = 33;
    fMain = CheckComboTable().Read(*this, Value);
    ApplySplit();
}

QString TMacroDlgCheckCombo::GetParameters()
{
    return CheckComboTable().Write(*this, fMain);
}

bool TMacroDlgCheckCombo::ResizeUI(int &NewWidth, int &NewHeight)
{
    const bool r = TMacroBaseFrame::ResizeUI(NewWidth, NewHeight);
    ApplySplit();
    return r;
}

void TMacroDlgCheckCombo::resizeEvent(QResizeEvent *Event)
{
    TMacroBaseFrame::resizeEvent(Event);
    ApplySplit();
}

// Does its work on the side and returns the base's answer, so this override does not itself
// withhold the resize event from the splitter.
bool TMacroDlgCheckCombo::eventFilter(QObject *Watched, QEvent *Event)
{
    // The shares are applied again whenever the lists' panel gets a new width.
    if (Watched == Splitter && Event->type() == QEvent::Resize)
        ApplySplit();
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

// Sets the three column widths from the stored shares. With S(100) = 100, handles of 5 and a width
// of 320, total is 310: the items get 106, the unchecked values want 106 but are held to 104, and
// the middle keeps its 100.
void TMacroDlgCheckCombo::ApplySplit()
{
    const int total = Splitter->width() - 2 * Splitter->handleWidth();
    const int min = S(100);
    // Below three minimum widths the bounds passed to qBound would cross, so the current sizes are
    // left alone. From here on items is at most total - 2 * min, which keeps the upper bound for
    // un at min or more.
    if (total < 3 * min)
        return;
    // The shares refer to the full width including handles, matching the splitterMoved handler,
    // which divides by the width of MainPanel; its layout has no margins, so the splitter fills
    // it. Only the clamping and the middle column use total.
    const int w = Splitter->width();
    int items = qBound(min, int(std::ceil(w * SplX1 / 100.0)), total - 2 * min);
    int un = qBound(min, int(std::ceil(w * SplX2 / 100.0)), total - items - min);
    fApplyingSplit = true;
    Splitter->setSizes({items, total - items - un, un});
    fApplyingSplit = false;
}

} // namespace bvx
