/*
 * Edits a condition as rows of comparisons with a then and an else text, and turns them into one
 * option string and back. SetParameters cuts the -if text at top-level connectors and gives each
 * piece to a new TCondSection, which cuts it again at its operator; GetParameters joins the
 * non-empty rows in list order. Edits reach the base frame through OnChange callbacks that end in
 * DoParamsChange. The order of fSections must match the rows in ParamPanel's layout, and Renumber
 * must follow each insertion or removal so that the first row alone hides its connector.
 */
#include "macrodialogs/cond_frame.h"

#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_syntax.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// The deferred removal of a row, after the click on its button returned.
class TRemoveRowEvent : public QEvent
{
public:
    explicit TRemoveRowEvent(int Index) : QEvent(Type()), Index(Index) {}
    static QEvent::Type Type()
    {
        // The static keeps one registered id for the whole run; registering on each call would
        // give a new type each time, and customEvent would not recognise the posted event.
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    int Index;
};

// Index 0 and 1 match the "or" and "and" entries of ConCombo. Both strings are four characters
// long with their spaces, which SetParameters relies on when it compares and skips them.
const QStringList kConnectors = {QStringLiteral(" || "), QStringLiteral(" && ")};
// Parallel to CondOperatorTokens: caption i belongs to token i and is looked up under text number
// 2269 + i. A new operator needs an entry at the same place in both lists.
const char *const kOperatorCaptions[] = {
    "equals", "begins with", "ends with", "contains", "differs from", "does not begin with", "does not end with",
    "does not contain", "is longer than", "is shorter than", "is greater than", "is less than",
    "is greater than or equal to", "is less than or equal to", "matches the regular expression"};
} // namespace

// The position here is also the index in CondCombo. SectionData and SetSectionData treat index 14,
// "regex", specially.
const QStringList &CondOperatorTokens()
{
    static const QStringList t = {
        QStringLiteral("=="), QStringLiteral(".="), QStringLiteral("=."), QStringLiteral("=.="),
        QStringLiteral("!="), QStringLiteral("!.="), QStringLiteral("!=."), QStringLiteral("!=.="),
        QStringLiteral("->"), QStringLiteral("<-"), QStringLiteral(">"), QStringLiteral("<"),
        QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("regex")};
    return t;
}

// ---- one row -----------------------------------------------------------------

TCondSection::TCondSection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("CondSection"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ConPanel = new QWidget(this);
    ConPanel->setObjectName(QStringLiteral("ConPanel"));
    auto *c = new QHBoxLayout(ConPanel);
    c->setContentsMargins(0, 0, 0, 0);
    ConCombo = new QComboBox(ConPanel);
    ConCombo->setObjectName(QStringLiteral("ConCombo"));
    ConCombo->addItems({MacroText(1541, QStringLiteral("or")), MacroText(1542, QStringLiteral("and"))});
    ConCombo->setFixedWidth(ScaleFor96(60, this));
    c->addStretch(1);
    c->addWidget(ConCombo);
    c->addStretch(1);
    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("CondGrid"));
    auto *g = new QHBoxLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    TextEdit = new TEditValueFrame(grid);
    TextEdit->setObjectName(QStringLiteral("EditTextValueFrame"));
    CondCombo = new QComboBox(grid);
    CondCombo->setObjectName(QStringLiteral("CondCombo"));
    for (int i = 0; i < CondOperatorTokens().size(); ++i)
        CondCombo->addItem(MacroText(2269 + i, QLatin1String(kOperatorCaptions[i])));
    CondCombo->setMaxVisibleItems(15);
    CondCombo->setFixedWidth(ScaleFor96(144, this));
    SubEdit = new TEditValueFrame(grid);
    SubEdit->setObjectName(QStringLiteral("EditSubValueFrame"));
    DelBtn = new QToolButton(grid);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setText(QStringLiteral("−"));
    AddBtn = new QToolButton(grid);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setText(QStringLiteral("+"));
    SetButtonGlyph(DelBtn, QStringLiteral("BUTTON_ICON_%s19"));
    SetButtonGlyph(AddBtn, QStringLiteral("BUTTON_ICON_%s18"));
    // Each value field's button takes the field's default value.
    for (TEditValueFrame *f : {TextEdit, SubEdit})
        SetButtonGlyph(f->EditDefBtn(), QStringLiteral("BUTTON_ICON_%s20"));
    for (QToolButton *b : {DelBtn, AddBtn}) {
        b->setAutoRaise(true);
        b->setFixedSize(ScaleFor96(25, this), ScaleFor96(25, this));
    }
    g->addWidget(TextEdit, 1);
    g->addWidget(CondCombo);
    g->addWidget(SubEdit, 1);
    g->addWidget(DelBtn);
    g->addWidget(AddBtn);
    v->addWidget(ConPanel);
    v->addWidget(grid);
    auto changed = [this] {
        if (OnChange)
            OnChange();
    };
    TextEdit->OnChange = changed;
    SubEdit->OnChange = changed;
    connect(CondCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(ConCombo, &QComboBox::currentIndexChanged, this, changed);
    // clicked carries no modifier keys, so they are read from the application while the click is
    // handled; AddSection uses Ctrl to choose the side.
    connect(AddBtn, &QToolButton::clicked, this, [this] {
        if (OnAddBtnClick)
            OnAddBtnClick(this, QApplication::keyboardModifiers());
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(this);
    });
    SetIsFirst(true);
}

// The first row has nothing before it to join, so it goes without a connector. The height is
// fixed, 31 or 54 before scaling, so that FitHeight can add up the rows.
void TCondSection::SetIsFirst(bool Value)
{
    fIsFirst = Value;
    ConPanel->setVisible(!Value);
    setFixedHeight(ScaleFor96(Value ? 25 + 6 : 48 + 6, this));
}

void TCondSection::Clear()
{
    TextEdit->SetValue(QString());
    SubEdit->SetValue(QString());
    if (OnChange)
        OnChange();
}

bool TCondSection::Empty() const
{
    return TextEdit->Value().isEmpty() && SubEdit->Value().isEmpty();
}

QString TCondSection::SectionData() const
{
    const int op = qMax(0, CondCombo->currentIndex());
    // A regular expression may hold braces of its own, so they are escaped here and SetSectionData
    // undoes it; the other operators pass the right side unchanged.
    const QString right = op == 14 ? EscapeStrayBraces(SubEdit->Value()) : SubEdit->Value();
    return TextEdit->Value() + u' ' + CondOperatorTokens().at(op) + u' ' + right;
}

// Cuts the text at the first operator outside nested macros. Operators are matched with a space on
// both sides, so " > " cannot match the start of " >= ". For "abc == 5" the match is at p = 4,
// counted from 1: the left side is the first 3 characters, and the right side starts at index 3 +
// 4 = 7, giving "5".
void TCondSection::SetSectionData(const QString &Value)
{
    const QStringList &ops = CondOperatorTokens();
    int p = 0;
    while (NextTopLevelPos(Value, p)) {
        const QStringView at = QStringView(Value).mid(p - 1);
        for (int i = 0; i < ops.size(); ++i) {
            const QString tok = u' ' + ops[i] + u' ';
            if (!at.startsWith(tok))
                continue;
            TextEdit->SetValue(Value.left(p - 1));
            CondCombo->setCurrentIndex(i);
            const QString right = Value.mid(p - 1 + tok.size());
            SubEdit->SetValue(i == 14 ? UnescapeMacroTextAll(right) : right);
            return;
        }
    }
    // Reached when no listed operator was found: a single " = " is read as equality, and
    // SectionData writes it back as "==".
    const qsizetype eq = Value.indexOf(QLatin1String(" = "));
    if (eq >= 0) {
        TextEdit->SetValue(Value.left(eq));
        CondCombo->setCurrentIndex(0);
        SubEdit->SetValue(Value.mid(eq + 3));
    }
}

QString TCondSection::ConOperator() const
{
    return kConnectors.value(ConCombo->currentIndex());
}

void TCondSection::SetConOperator(const QString &Value)
{
    const int i = kConnectors.indexOf(Value);
    if (i >= 0)
        ConCombo->setCurrentIndex(i);
}

// ---- the frame ----------------------------------------------------------------------

TCondDlg::TCondDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("CondDlg"));
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ParamPanel = new QWidget;
    ParamPanel->setObjectName(QStringLiteral("ParamPanel"));
    auto *rows = new QVBoxLayout(ParamPanel);
    rows->setContentsMargins(S(8), S(6), S(8), S(6));
    rows->setSpacing(0);
    // The stretch stays the last layout item and pushes the rows to the top. AddSection inserts by
    // row index, so new rows land before it.
    rows->addStretch(1);
    ScrollBox->setWidget(ParamPanel);
    auto *bottom = new QSplitter(Qt::Vertical, this);
    bottom->setObjectName(QStringLiteral("Splitter2"));
    auto panel = [this, bottom](const char *Name, const char *LblName, int TextId, const char *Default,
                                TMacroEditFrame *&Editor, const char *EditorName) {
        auto *p = new QWidget(bottom);
        p->setObjectName(QLatin1String(Name));
        p->setMinimumHeight(S(98));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(S(8), 0, S(8), 0);
        l->addWidget(MakeLabel(LblName, TextId, QLatin1String(Default), p));
        Editor = new TMacroEditFrame(p);
        Editor->setObjectName(QLatin1String(EditorName));
        Editor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
        l->addWidget(Editor, 1);
    };
    panel("ThenPanel", "ThenLbl", 1543, "Then", MacroEditorThen, "MacroEditorThen");
    panel("ElsePanel", "ElseLbl", 1544, "Else", MacroEditorElse, "MacroEditorElse");
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(ScrollBox);
    split->addWidget(bottom);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);
    resize(S(654), S(411));
}

void TCondDlg::Clear()
{
    TMacroBaseFrame::Clear();
    ClearSections();
}

void TCondDlg::ClearSections()
{
    for (TCondSection *s : fSections)
        delete s;
    fSections.clear();
}

void TCondDlg::Renumber()
{
    for (size_t i = 0; i < fSections.size(); ++i)
        fSections[i]->SetIsFirst(i == 0);
}

// Without Sender the row is appended; a click inserts below the clicked row, or above it with Ctrl
// held. With three rows and a click in row 1, index becomes 2, but stays 1 with Ctrl. For an empty
// list it starts at -1 and is raised to 0.
TCondSection *TCondDlg::AddSection(TCondSection *Sender, Qt::KeyboardModifiers Modifiers)
{
    int index = int(fSections.size()) - 1;
    if (Sender) {
        const auto it = std::find(fSections.begin(), fSections.end(), Sender);
        index = it == fSections.end() ? index : int(it - fSections.begin());
    }
    if (!Sender || !(Modifiers & Qt::ControlModifier) || index < 0)
        ++index;
    auto *row = new TCondSection(ParamPanel);
    row->OnAddBtnClick = [this](TCondSection *S, Qt::KeyboardModifiers M) { AddSection(S, M); };
    row->OnDelBtnClick = [this](TCondSection *S) { DeleteSectionClick(S); };
    row->OnChange = [this] { DoParamsChange(); };
    fSections.insert(fSections.begin() + index, row);
    static_cast<QVBoxLayout *>(ParamPanel->layout())->insertWidget(index, row);
    Renumber();
    FitHeight();
    if (Sender) {
        ScrollBox->ensureWidgetVisible(row);
        row->TextEdit->setFocus();
    }
    return row;
}

// The last remaining row is emptied instead of removed, so there is still one to fill in.
// Otherwise the removal is posted, because this call comes from the clicked signal of a button
// inside the row, and deleting the row here would destroy the button while it is still emitting.
void TCondDlg::DeleteSectionClick(TCondSection *Sender)
{
    if (fSections.size() == 1) {
        fSections.front()->Clear();
        return;
    }
    const auto it = std::find(fSections.begin(), fSections.end(), Sender);
    if (it != fSections.end())
        QCoreApplication::postEvent(this, new TRemoveRowEvent(int(it - fSections.begin())));
}

void TCondDlg::customEvent(QEvent *E)
{
    if (E->type() == TRemoveRowEvent::Type()) {
        RemoveSection(static_cast<TRemoveRowEvent *>(E)->Index);
        return;
    }
    TMacroBaseFrame::customEvent(E);
}

void TCondDlg::RemoveSection(int Index)
{
    if (Index < 0 || Index >= int(fSections.size()))
        return;
    // Deleting the widget also takes it out of the layout, so only the vector entry is left to
    // remove. Renumber then hides the connector of a row that moved up to first place.
    delete fSections[Index];
    fSections.erase(fSections.begin() + Index);
    Renumber();
    FitHeight();
    DoParamsChange();
}

void TCondDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ClearSections();
    const TOptionScan s =
        ScanFrameOptions(Value, {QStringLiteral(" -if "), QStringLiteral(" -then "), QStringLiteral(" -else ")});
    MacroEditorElse->SetText(s.Value(2));
    MacroEditorThen->SetText(s.Value(1));
    if (s.Has(0)) {
        // The rows in text order; " || " and " && " inside nested macros do not split.
        const QString e = s.Value(0);
        const int n = int(e.size());
        // The connector read before the piece now being collected, since each row stores the one
        // on its left. It is empty for the first row, and SetConOperator ignores that.
        QString pending;
        int start = 1, p = 0;
        bool done = false;
        // p and start count from 1. In "a == 1 || b == 2" the connector is found at p = 7:
        // characters 1 to 6 become a row, start moves to 11, and "b == 2" later gets " || " as its
        // connector.
        while (!done && NextTopLevelPos(e, p)) {
            const QStringView four = QStringView(e).mid(p - 1, 4);
            if (four == kConnectors[0] || four == kConnectors[1]) {
                TCondSection *row = AddSection(nullptr);
                row->SetSectionData(e.mid(start - 1, p - start));
                row->SetConOperator(pending);
                pending = four.toString();
                start = p + 4;
                p += 3;
            } else if (p > n - 3) {
                // A connector needs four characters, so once p is above n - 3 none can follow and
                // the rest of the text is the last row.
                TCondSection *row = AddSection(nullptr);
                row->SetSectionData(e.mid(start - 1));
                row->SetConOperator(pending);
                done = true;
            }
        }
        // A last comparison ending in a nested macro or variable is kept too.
        if (!done && start <= n) {
            TCondSection *row = AddSection(nullptr);
            row->SetSectionData(e.mid(start - 1));
            row->SetConOperator(pending);
        }
    }
    if (fSections.empty())
        AddSection(nullptr);
}

// Empty rows are skipped together with their connector, and the first row written drops its own
// even if it is not the first on screen. An empty row, then "b == 2" with "and", then "c == 3"
// with "or" give "b == 2 || c == 3".
QString TCondDlg::GetParameters()
{
    QString e;
    for (TCondSection *s : fSections) {
        if (s->Empty())
            continue;
        if (!e.isEmpty())
            e += s->ConOperator();
        e += s->SectionData();
    }
    return QStringLiteral("-if ") + e + QStringLiteral(" -then ") + MacroEditorThen->Text() +
           QStringLiteral(" -else ") + MacroEditorElse->Text();
}

void TCondDlg::UpdateUI()
{
    TMacroBaseFrame::UpdateUI();
    FitHeight();
}

// Asks for more height when the rows need it, but not for less. At scale 1, four rows take 12 + 31
// + 3 * 54 = 205, where 12 is the layout's top and bottom margin; with 256 for the two texts, h is
// 461. It is capped at 800, beyond which ScrollBox has to scroll.
void TCondDlg::FitHeight()
{
    int rows = S(12);
    for (TCondSection *s : fSections)
        rows += s->height();
    const int h = qMin(S(800), rows + S(2 * 98 + 60));
    if (SizeCallback && h > height())
        SizeCallback(h);
    // The rows keep the room they need above the two texts.
    if (auto *split = findChild<QSplitter *>(QStringLiteral("Splitter1"), Qt::FindDirectChildrenOnly)) {
        const int total = qMax(split->height(), h);
        split->setSizes({rows, qMax(S(2 * 98 + 40), total - rows)});
    }
}

} // namespace bvx
