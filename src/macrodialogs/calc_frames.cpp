/*
 * Builds the editor frames for four macros and turns each macro's parameter text into widget
 * values and back. SetParameters splits the text, mostly through ScanFrameOptions and in the
 * gender frame at the bars, and fills the widgets; GetParameters rebuilds the text from them.
 * Edits are announced through DoParamsChange. The calculation frame also runs its own text through
 * HandleCalcMacro for a preview, and its fLoading flag keeps the combos quiet while a text is
 * being read. Combo indices carry meaning here, so item order, reader and writer have to change
 * together.
 */
#include "macrodialogs/calc_frames.h"

#include "foundation/text_numbers.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/calc_macro.h"
#include "macros/macro_dispatch.h"
#include "macros/static_expander.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// Caption i is looked up under FirstId + i, so the ids of a list must be consecutive:
// ItemsOf(2023, ...) with five defaults asks for 2023 to 2027, and the next list begins at 2028.
QStringList ItemsOf(int FirstId, const QStringList &Defaults)
{
    QStringList out;
    for (int i = 0; i < Defaults.size(); ++i)
        out << MacroText(FirstId + i, Defaults[i]);
    return out;
}

QComboBox *ListCombo(QWidget *Parent, const char *Name, const QStringList &Items)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    // Without NoInsert, pressing Enter in an editable combo would add the typed text as an item
    // and shift the last index, which TSComboChange takes for the custom entry.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

TMacroEditFrame *LineEditor(QWidget *Parent, const char *Name)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetSingleLineMode(true);
    e->setFixedHeight(ScaleFor96(23, Parent));
    return e;
}

// The value a combo stands for: its item index, or -1 with custom text.
int ComboChoice(const QComboBox *C, QString &Custom)
{
    const int i = C->currentIndex();
    Custom = C->currentText();
    // An editable combo can keep its index while the user types, so the text decides too. The last
    // item still reading "Custom" gives its index, for which OptionsText writes nothing; other
    // text typed over it gives -1.
    if (i < 0 || (C->isEditable() && Custom != C->itemText(i)))
        return -1;
    return i;
}

void ShowCustom(QComboBox *C, const QString &Text)
{
    // The order matters: only an editable combo takes an edit text, and dropping the index to -1
    // clears the edit field, so the text goes in last.
    C->setEditable(true);
    C->setCurrentIndex(-1);
    C->setEditText(Text);
}

// A combo reads ".", "," or something else.
QString ComboMark(const QComboBox *C)
{
    // Both separator combos hold Point at index 2 and Comma at index 3, which lets one test serve
    // them. The other named items give an empty mark that clashes with nothing. Custom text is
    // trimmed, so " ." counts as a point.
    QString custom;
    const int i = ComboChoice(C, custom);
    if (i == 2)
        return QStringLiteral(".");
    if (i == 3)
        return QStringLiteral(",");
    return i < 0 ? custom.trimmed() : QString();
}

// The member order male, female, neutral is the column number that EditorChanged derives from the
// sender.
struct TGenderRow {
    const char *Male, *Female, *Neutral;
};
// Rows are searched from the top and the first match wins, so order matters for repeated words:
// "ihr" in the female field finds the "ihn" row before the "ihm" row. An empty string means the
// row offers no neutral word.
const TGenderRow kGenderWords[] = {
    {"er", "sie", "es"},         {"ihn", "ihr", ""},           {"ihm", "ihr", ""},
    {"sein", "ihre", ""},        {"seine", "ihre", ""},        {"seiner", "ihrer", ""},
    {"seines", "ihrer", ""},     {"seinem", "ihres", ""},      {"der", "die", "das"},
    {"dessen", "deren", ""},     {"welchem", "welcher", "welches"},
    {"derjenige", "diejenige", "desjenigen"}, {"desjenigen", "derjenigen", ""},
    {"demjenigen", "derjenigen", ""}, {"denjenigen", "diejenige", ""},
    {"he", "she", "it"},         {"his", "her", "its"},        {"him", "her", "it"},
};
} // namespace

// ---- calc -------------------------------------------------------------------

TCalcDlg::TCalcDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("CalcDlg"));
    setMinimumSize(S(320), S(240));
    TipLbl = MakeLabel("TipLbl", 1531, QStringLiteral("Write an arithmetic expression; it may hold macros."));
    TipLbl->setWordWrap(true);
    ExpLbl = MakeLabel("ExpLbl", 1532, QStringLiteral("Expression:"));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    MacroEditor->SetSingleLineMode(false);
    FormatGroup = new QGroupBox(MacroText(1535, QStringLiteral("Number formatting")), this);
    FormatGroup->setObjectName(QStringLiteral("FormatGroup"));
    DigEdit = new TStdSpinEdit(FormatGroup);
    DigEdit->setObjectName(QStringLiteral("DigEdit"));
    // Zero is both the minimum and the value for "not set": OptionsText writes -digits only above
    // 0.
    DigEdit->SetMin(0);
    DigEdit->SetMax(128);
    DigEdit->SetDefaultValue(0);
    DigEdit->setMinimumWidth(S(64));
    DigEdit->setFixedHeight(S(23));
    // Item positions are used as numbers in SetParameters, OptionsText, ComboMark and
    // UpdatePreview. The last item of each list must stay the custom one, because TSComboChange
    // makes a combo editable at count() - 1.
    RoundCombo = ListCombo(FormatGroup, "RoundCombo",
                           ItemsOf(2020, {QStringLiteral("Auto"), QStringLiteral("System"), QStringLiteral("Custom")}));
    DSCombo = ListCombo(FormatGroup, "DSCombo",
                        ItemsOf(2023, {QStringLiteral("Auto"), QStringLiteral("System"), QStringLiteral("Point"),
                                       QStringLiteral("Comma"), QStringLiteral("Custom")}));
    TSCombo = ListCombo(FormatGroup, "TSCombo",
                        ItemsOf(2028, {QStringLiteral("Auto"), QStringLiteral("System"), QStringLiteral("Point"),
                                       QStringLiteral("Comma"), QStringLiteral("None"), QStringLiteral("Custom")}));
    auto *g = new QGridLayout(FormatGroup);
    g->addWidget(MakeLabel("DigLbl", 1533, QStringLiteral("Digits:"), FormatGroup), 0, 0);
    g->addWidget(DigEdit, 0, 1);
    g->addWidget(MakeLabel("RoundLbl", 1534, QStringLiteral("Round:"), FormatGroup), 0, 2);
    g->addWidget(RoundCombo, 0, 3);
    g->addWidget(MakeLabel("DSLbl", 1536, QStringLiteral("Decimal separator:"), FormatGroup), 1, 0);
    g->addWidget(DSCombo, 1, 1);
    g->addWidget(MakeLabel("TSLbl", 1537, QStringLiteral("Thousand separator:"), FormatGroup), 1, 2);
    g->addWidget(TSCombo, 1, 3);
    PreviewGroup = new QGroupBox(MacroText(1200, QStringLiteral("Preview")), this);
    PreviewGroup->setObjectName(QStringLiteral("PreviewGroup"));
    PreviewLbl = new QLabel(PreviewGroup);
    PreviewLbl->setObjectName(QStringLiteral("PreviewLbl"));
    PreviewLbl->setAlignment(Qt::AlignCenter);
    PreviewLbl->setWordWrap(true);
    QFont big = PreviewLbl->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    PreviewLbl->setFont(big);
    (new QVBoxLayout(PreviewGroup))->addWidget(PreviewLbl);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(TipLbl);
    lay->addWidget(ExpLbl);
    lay->addWidget(MacroEditor, 1);
    lay->addWidget(FormatGroup);
    lay->addWidget(PreviewGroup);
    MacroEditor->OnChange = [this](TMacroEditFrame *) {
        UpdatePreview();
        DoParamsChange();
    };
    connect(DigEdit, &TStdSpinEdit::Changed, this, [this] {
        UpdatePreview();
        DoParamsChange();
    });
    // Two signals are needed: picking an item changes the index, whereas typing a custom value
    // changes the text alone.
    for (QComboBox *c : {RoundCombo, DSCombo, TSCombo}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { TSComboChange(c); });
        connect(c, &QComboBox::editTextChanged, this, [this, c] {
            if (c->isEditable())
                TSComboChange(c);
        });
    }
    resize(S(460), S(300));
}

// Adds the program's current separators to the System captions, giving for instance System (",").
// Ids 2024 and 2029 are the ones ItemsOf gave to index 1 of the two lists.
void TCalcDlg::RefreshItems()
{
    const TNumberFormat nf = ProgramNumberFormat();
    auto set = [](QComboBox *C, int Index, const QString &Text) {
        if (C->itemText(Index) != Text)
            C->setItemText(Index, Text);
    };
    set(DSCombo, 1, MacroText(2024, QStringLiteral("System")) + QStringLiteral(" (\"%1\")").arg(nf.DecimalSeparator));
    set(TSCombo, 1, MacroText(2029, QStringLiteral("System")) + QStringLiteral(" (\"%1\")").arg(nf.ThousandSeparator));
}

void TCalcDlg::SetParameters(const QString &Value)
{
    // While this flag is up, TSComboChange and UpdatePreview return at once. Otherwise half-filled
    // states would be calculated, and the rule that keeps the separators apart could change values
    // just read.
    fLoading = true;
    TMacroBaseFrame::SetParameters(Value);
    for (QComboBox *c : {RoundCombo, DSCombo, TSCombo}) {
        // Index 1, System, is the value OptionsText leaves out, so an option missing from the text
        // comes back as System. Editing is switched off first, as an earlier custom value may have
        // left it on.
        c->setEditable(false);
        c->setCurrentIndex(1);
    }
    DigEdit->SetPosition(0);
    MacroEditor->SetText(QString());
    // A position in this list is the number given to Has and Value below; a name inserted in the
    // middle would shift those calls.
    const QStringList table = {QStringLiteral(" -digits"), QStringLiteral(" -round"), QStringLiteral(" -decimalmark"),
                               QStringLiteral(" -thousands"), QStringLiteral(" -auto")};
    const TOptionScan s = ScanFrameOptions(Value, table, osNoLeadingBlank);
    if (s.Has(0)) {
        bool ok = false;
        // A value that is no number counts as 0, so no -digits option is written for it
        // afterwards.
        const int n = s.Value(0).trimmed().toInt(&ok);
        DigEdit->SetPosition(ok ? n : 0);
    }
    if (s.Has(1)) {
        const QString v = s.Value(1);
        if (v.trimmed().compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            RoundCombo->setCurrentIndex(0);
        else
            ShowCustom(RoundCombo, v);
    }
    if (s.Has(2)) {
        const QString v = s.Value(2).trimmed();
        if (v.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            DSCombo->setCurrentIndex(0);
        else if (v == u".")
            DSCombo->setCurrentIndex(2);
        else if (v == u",")
            DSCombo->setCurrentIndex(3);
        else
            ShowCustom(DSCombo, s.Value(2));
    }
    if (s.Has(3)) {
        const QString v = s.Value(3).trimmed();
        if (v.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            TSCombo->setCurrentIndex(0);
        else if (v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            TSCombo->setCurrentIndex(4);
        else if (v == u".")
            TSCombo->setCurrentIndex(2);
        else if (v == u",")
            TSCombo->setCurrentIndex(3);
        else
            ShowCustom(TSCombo, s.Value(3));
    }
    // The short form -auto is applied last and so overrides the three single options. It comes
    // back in long form, as -round auto -decimalmark auto -thousands auto.
    if (s.Has(4))
        for (QComboBox *c : {RoundCombo, DSCombo, TSCombo})
            c->setEditable(false), c->setCurrentIndex(0);
    MacroEditor->SetText(s.Main.trimmed());
    RefreshItems();
    // UpdatePreview does nothing while loading, so the flag has to drop before the call.
    fLoading = false;
    UpdatePreview();
}

// Writes only what departs from the defaults; 0 digits and the System items add nothing. Two
// digits, Auto rounding, a Point and no thousand separator give " -digits 2 -round auto
// -decimalmark . -thousands none". The leading blank lets the result be joined straight to an
// expression.
QString TCalcDlg::OptionsText()
{
    QString r, custom;
    if (DigEdit->Position() > 0)
        r += QStringLiteral(" -digits ") + QString::number(DigEdit->Position());
    switch (ComboChoice(RoundCombo, custom)) {
    case 0: r += QStringLiteral(" -round auto"); break;
    case -1: r += QStringLiteral(" -round ") + custom; break;
    default: break;
    }
    switch (ComboChoice(DSCombo, custom)) {
    case -1: r += QStringLiteral(" -decimalmark ") + custom; break;
    case 0: r += QStringLiteral(" -decimalmark auto"); break;
    case 2: r += QStringLiteral(" -decimalmark ."); break;
    case 3: r += QStringLiteral(" -decimalmark ,"); break;
    default: break;
    }
    switch (ComboChoice(TSCombo, custom)) {
    case 0: r += QStringLiteral(" -thousands auto"); break;
    case 2: r += QStringLiteral(" -thousands ."); break;
    case 3: r += QStringLiteral(" -thousands ,"); break;
    case 4: r += QStringLiteral(" -thousands none"); break;
    case -1: r += QStringLiteral(" -thousands ") + custom; break;
    default: break;
    }
    return r;
}

// In outer embed mode the expression editor is hidden, so the fixed text %[%value%]% stands in its
// place and only the formatting options come from the user.
QString TCalcDlg::GetParameters()
{
    return (OuterEmbedMode() ? QStringLiteral("%[%value%]%") : MacroEditor->Text()) + OptionsText();
}

void TCalcDlg::TSComboChange(QComboBox *Sender)
{
    if (fLoading)
        return;
    // Typing is allowed on the last item, the custom one, and at index -1, the state ShowCustom
    // leaves behind.
    const bool editable = Sender->currentIndex() < 0 || Sender->currentIndex() == Sender->count() - 1;
    if (Sender->isEditable() != editable) {
        // Switching the editable state can send index and text signals that would re-enter this
        // method, so they are blocked and the index is put back by hand.
        const QSignalBlocker b(Sender);
        const int i = Sender->currentIndex();
        Sender->setEditable(editable);
        Sender->setCurrentIndex(i);
    }
    // The combo just changed keeps its value and the other one gives way. Choosing Point for
    // decimals while thousands are at Point moves TSCombo to index 3, Comma. That setCurrentIndex
    // calls this method again for TSCombo, where the marks now differ, so the recursion ends
    // there.
    const QString ds = ComboMark(DSCombo), ts = ComboMark(TSCombo);
    if (Sender == DSCombo && ds == u"." && ts == u".")
        TSCombo->setCurrentIndex(3);
    else if (Sender == DSCombo && ds == u"," && ts == u",")
        TSCombo->setCurrentIndex(2);
    else if (Sender == TSCombo && ds == u"." && ts == u".")
        DSCombo->setCurrentIndex(3);
    else if (Sender == TSCombo && ds == u"," && ts == u",")
        DSCombo->setCurrentIndex(2);
    UpdatePreview();
    DoParamsChange();
}

void TCalcDlg::UpdatePreview()
{
    if (fLoading)
        return;
    QString expr = MacroEditor->Text();
    if (expr.trimmed().isEmpty()) {
        // With no expression, a sample number shows the chosen format. It is spelled with a comma
        // and rewritten to the selected mark: Point gives "1578.78439234 + 0", System takes the
        // program's separator, and Auto, Comma or a custom mark keep the comma.
        QString custom;
        const int ds = ComboChoice(DSCombo, custom);
        const QChar mark = ds == 1 ? ProgramNumberFormat().DecimalSeparator : ds == 2 ? QChar(u'.') : QChar(u',');
        expr = QStringLiteral("1578,78439234 + 0").replace(u',', mark);
    } else {
        // Macros inside the expression are expanded first, so that the calculation works on their
        // results.
        expr = ExpandMacrosStatic(expr);
    }
    QString r;
    // The handler leaves its result for GetMacroResult to fetch. If it reports failure, r stays
    // empty and the old preview is wiped.
    if (HandleCalcMacro(expr + OptionsText()))
        GetMacroResult(r);
    PreviewLbl->setText(r);
}

void TCalcDlg::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    // The layout changes in one direction only: false goes to the base class but brings no hidden
    // widget back.
    if (!Value)
        return;
    ExpLbl->hide();
    MacroEditor->hide();
    PreviewGroup->hide();
    const int h = TipLbl->sizeHint().height() + FormatGroup->sizeHint().height() + S(30);
    // The minimum height from the constructor could otherwise stop the frame from shrinking to the
    // remaining widgets.
    setMinimumHeight(h);
    resize(width(), h);
}

// ---- datecalc -----------------------------------------------------------------

TMacroDlgDateCalc::TMacroDlgDateCalc(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgDateCalc"));
    MacroEditorDate1 = LineEditor(this, "MacroEditorDate1");
    MacroEditorDate2 = LineEditor(this, "MacroEditorDate2");
    ModeCombo = ListCombo(this, "ModeCombo",
                          {QStringLiteral("Years"), QStringLiteral("Months"), QStringLiteral("Days"),
                           QStringLiteral("Work Days (5 work day week)"), QStringLiteral("Work Days (6 work day week)"),
                           QStringLiteral("Weekends (2 per week)"), QStringLiteral("Weekends (1 per week)"),
                           QStringLiteral("Weeks")});
    // The translated names arrive as one text split at the bars. They are used only if there are
    // exactly as many as the combo has items, here eight, because the item index is the mode
    // number in the macro; with any other count the English names stay.
    if (const QStringList t = MacroText(2119).split(u'|'); t.size() == ModeCombo->count())
        for (int i = 0; i < t.size(); ++i)
            ModeCombo->setItemText(i, t[i]);
    auto *f = new QFormLayout(this);
    f->addRow(MakeLabel("Date1Lbl", 2116, QStringLiteral("Date1:")), MacroEditorDate1);
    f->addRow(MakeLabel("Date2Lbl", 2117, QStringLiteral("Date2:")), MacroEditorDate2);
    f->addRow(MakeLabel("ModeLbl", 2118, QStringLiteral("Mode:")), ModeCombo);
    for (TMacroEditFrame *e : {MacroEditorDate1, MacroEditorDate2})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(ModeCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    resize(S(360), S(120));
}

void TMacroDlgDateCalc::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ModeCombo->setCurrentIndex(0);
    const TOptionScan s =
        ScanFrameOptions(Value, {QStringLiteral(" -date1 "), QStringLiteral(" -date2 "), QStringLiteral(" -mode ")});
    MacroEditorDate1->SetText(s.Value(0));
    MacroEditorDate2->SetText(s.Value(1));
    bool ok = false;
    // Eight items accept the modes 0 to 7; "8", "-1" or a word all select mode 0.
    const int mode = s.Value(2).trimmed().toInt(&ok);
    ModeCombo->setCurrentIndex(ok && mode >= 0 && mode < ModeCombo->count() ? mode : 0);
}

QString TMacroDlgDateCalc::GetParameters()
{
    QString r;
    if (const QString d = MacroEditorDate1->Text(); !d.isEmpty())
        AppendOption(r, QStringLiteral("date1"), d);
    if (const QString d = MacroEditorDate2->Text(); !d.isEmpty())
        AppendOption(r, QStringLiteral("date2"), d);
    // The mode is written even at its default, while an empty date leaves its option out. qMax
    // turns the -1 of a combo without a selection into 0.
    AppendOption(r, QStringLiteral("mode"), QString::number(qMax(0, ModeCombo->currentIndex())));
    return r;
}

// ---- numlist ------------------------------------------------------------------

TMacroDlgNumList::TMacroDlgNumList(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgNumList"));
    auto *f = new QFormLayout(this);
    auto edit = [this](const char *Name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(Name));
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
        return e;
    };
    StyleEdit = edit("StyleEdit");
    LevelEdit = edit("LevelEdit");
    StartEdit = edit("StartEdit");
    auto label = [this](const char *Name, const char *Text) {
        auto *l = new QLabel(QString::fromLatin1(Text), this);
        l->setObjectName(QLatin1String(Name));
        return l;
    };
    f->addRow(label("Label1", "Style:"), StyleEdit);
    f->addRow(label("Label2", "Level:"), LevelEdit);
    f->addRow(label("Label3", "Start from:"), StartEdit);
    resize(S(300), S(110));
}

void TMacroDlgNumList::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s =
        ScanFrameOptions(Value, {QStringLiteral(" -style"), QStringLiteral(" -level"), QStringLiteral(" -start")});
    StyleEdit->setText(s.Value(0));
    LevelEdit->setText(s.Value(1));
    StartEdit->setText(s.Value(2));
}

QString TMacroDlgNumList::GetParameters()
{
    // Style and level are written even when empty, start only when it has text: style 1 and level
    // 2 give "-style 1 -level 2".
    QString r = QStringLiteral("-style ") + StyleEdit->text() + QStringLiteral(" -level ") + LevelEdit->text();
    if (!StartEdit->text().isEmpty())
        r += QStringLiteral(" -start ") + StartEdit->text();
    return r;
}

// ---- gender switch ------------------------------------------------------------

TMacroDlgMTGender::TMacroDlgMTGender(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgMTGender"));
    MacroEditorFem = LineEditor(this, "MacroEditorFem");
    MacroEditorMal = LineEditor(this, "MacroEditorMal");
    MacroEditorNeu = LineEditor(this, "MacroEditorNeu");
    auto *f = new QFormLayout(this);
    f->addRow(MakeLabel("Label1", 1092, QStringLiteral("Female:")), MacroEditorFem);
    f->addRow(MakeLabel("Label2", 1093, QStringLiteral("Male:")), MacroEditorMal);
    f->addRow(MakeLabel("Label3", 1094, QStringLiteral("Neutral:")), MacroEditorNeu);
    resize(S(320), S(110));
}

void TMacroDlgMTGender::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const QStringList parts = Value.split(u'|');
    // value() yields an empty string for a missing part, so "sie|er" fills female and male and
    // clears neutral. Parts after the third are dropped.
    MacroEditorFem->SetText(parts.value(0));
    MacroEditorMal->SetText(parts.value(1));
    MacroEditorNeu->SetText(parts.value(2));
    // The handlers go in after the first fill. Installed earlier, they could take the loading of
    // "sie||" for typing, and EditorChanged would complete the two empty fields.
    if (!fConnected) {
        fConnected = true;
        for (TMacroEditFrame *e : {MacroEditorFem, MacroEditorMal, MacroEditorNeu})
            e->OnChange = [this](TMacroEditFrame *Sender) { EditorChanged(Sender); };
    }
}

QString TMacroDlgMTGender::GetParameters()
{
    // Female comes first here, as SetParameters expects, whereas the word table and GetAutoVarName
    // start with male.
    return MacroEditorFem->Text() + u'|' + MacroEditorMal->Text() + u'|' + MacroEditorNeu->Text();
}

// Completes the other genders when a known word is typed, and reports the change whether or not
// one was found. "Er" in the male field matches the first row; its capital carries over, so empty
// fields get "Sie" and "Es".
void TMacroDlgMTGender::EditorChanged(TMacroEditFrame *Sender)
{
    // Filling a field goes through SetText, whose change lands here again; the flag stops that
    // from starting another lookup.
    if (!fFilling) {
        const QString typed = Sender->Text();
        const int col = Sender == MacroEditorMal ? 0 : Sender == MacroEditorFem ? 1 : 2;
        for (const TGenderRow &r : kGenderWords) {
            const char *cells[] = {r.Male, r.Female, r.Neutral};
            // Many rows have an empty neutral cell, which an emptied neutral field would match, so
            // empty text is ruled out first.
            if (typed.isEmpty() || typed.compare(QLatin1String(cells[col]), Qt::CaseInsensitive) != 0)
                continue;
            const bool upper = typed.at(0).isUpper();
            fFilling = true;
            const std::pair<TMacroEditFrame *, const char *> targets[] = {
                {MacroEditorMal, r.Male}, {MacroEditorFem, r.Female}, {MacroEditorNeu, r.Neutral}};
            for (const auto &[e, word] : targets) {
                // Only empty fields are filled; a word the user has already entered is not
                // replaced.
                if (e == Sender || !e->Text().isEmpty())
                    continue;
                QString w = QString::fromLatin1(word);
                // The neutral word may be empty, and w[0] needs at least one character.
                if (upper && !w.isEmpty())
                    w[0] = w[0].toUpper();
                e->SetText(w);
            }
            fFilling = false;
            break;
        }
    }
    DoParamsChange();
}

QString TMacroDlgMTGender::GetAutoVarName()
{
    QStringList parts;
    for (TMacroEditFrame *e : {MacroEditorMal, MacroEditorFem, MacroEditorNeu})
        if (const QString t = e->Text(); !t.isEmpty())
            parts << t;
    QString r = parts.join(u'/');
    // The words "er", "sie" and "es" give the name "er/sie/es". A longer name is cut to 31
    // characters plus an ellipsis, so the result has at most 32; without any words it is empty.
    if (r.size() > 31)
        r = r.left(31) + QChar(0x2026);
    return r.trimmed();
}

} // namespace bvx
