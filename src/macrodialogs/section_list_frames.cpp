#include "macrodialogs/section_list_frames.h"

#include "foundation/text_scanning.h"
#include "macrodialogs/cond_frame.h"
#include "macrodialogs/extraction_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_syntax.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace bvx
{

namespace
{

const char *const kCheckOperatorCaptions[] = {
    "equals", "begins with", "ends with", "contains", "differs from", "does not begin with", "does not end with",
    "does not contain", "is longer than", "is shorter than", "is greater than", "is less than",
    "is greater than or equal to", "is less than or equal to", "matches the regular expression"};
constexpr int kRegexOperator = 14;

QToolButton *RowButton(QWidget *Parent, const char *Name, const QString &Glyph, const QString &Fallback)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(Fallback);
    b->setAutoRaise(true);
    SetButtonGlyph(b, Glyph);
    // A hidden button keeps its column, so the rows' fields line up.
    QSizePolicy policy = b->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    b->setSizePolicy(policy);
    return b;
}

// The rows sit one below the other in a panel that scrolls vertically.
QScrollArea *MakeRowArea(QWidget *Parent, QWidget *&Panel, QVBoxLayout *&Rows, int Gap)
{
    auto *area = new QScrollArea(Parent);
    area->setObjectName(QStringLiteral("ScrollBox"));
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel = new QWidget(area);
    Panel->setObjectName(QStringLiteral("AppPanel"));
    auto *v = new QVBoxLayout(Panel);
    v->setContentsMargins(Gap, Gap, Gap, Gap);
    v->setSpacing(Gap);
    Rows = new QVBoxLayout;
    Rows->setSpacing(Gap);
    v->addLayout(Rows);
    v->addStretch(1);
    area->setWidget(Panel);
    return area;
}

// What the user sees of a failed AI request.
QString AIFailureText(const QString &Error, int Code)
{
    if (Error.isEmpty() && Code > 0)
        return Code == 429 ? MacroText(2676, QStringLiteral("The AI service has had too many requests (error %d). Please try again later."))
                                 .replace(QStringLiteral("%d"), QString::number(Code))
                           : MacroText(2675, QStringLiteral("The AI service answered with error %d."))
                                 .replace(QStringLiteral("%d"), QString::number(Code));
    if (!Error.isEmpty())
        return MacroText(4117, QStringLiteral("The AI engine could not generate a text: %s"))
            .replace(QStringLiteral("%s"), Error);
    return MacroText(4208, QStringLiteral("The AI engine could not generate a text."));
}

// Splits at every "|" at a top-level position (not inside a nested macro or
// variable), a leading one included: it gives an empty first part, kept
// only with KeepEmpty.
QStringList SplitAtTopLevelBars(const QString &Text, bool KeepEmpty)
{
    if (!Text.startsWith(u'|'))
        return SplitTopLevel(Text, u'|', KeepEmpty);
    QStringList parts = SplitTopLevel(QStringView(Text).mid(1), u'|', KeepEmpty);
    if (KeepEmpty)
        parts.prepend(QString());
    return parts;
}

// A row's delete button: the only row is emptied; another goes once the
// click on its own button has ended (DeleteAt gets its place then).
template <class TRow>
void DeleteRowAfterClick(QObject *Owner, const std::vector<TRow *> &Sections, TRow *Row,
                         const std::function<void(int)> &DeleteAt)
{
    if (Sections.size() == 1) {
        Row->Clear();
        return;
    }
    QPointer<TRow> row(Row);
    QMetaObject::invokeMethod(
        Owner,
        [&Sections, row, DeleteAt] {
            if (!row)
                return;
            const auto it = std::find(Sections.begin(), Sections.end(), row.data());
            if (it != Sections.end())
                DeleteAt(int(it - Sections.begin()));
        },
        Qt::QueuedConnection);
}

} // namespace

// ---- check text: one case -----------------------------------------------------------

TCheckTextSection::TCheckTextSection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("CheckTextSection"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    CondCombo = new QComboBox(this);
    CondCombo->setObjectName(QStringLiteral("CondCombo"));
    for (int i = 0; i < CondOperatorTokens().size(); ++i)
        CondCombo->addItem(MacroText(2269 + i, QLatin1String(kCheckOperatorCaptions[i])));
    CondCombo->setMaxVisibleItems(15);
    CondCombo->setCurrentIndex(0);
    SubEdit = new TMacroEditFrame(this);
    SubEdit->setObjectName(QStringLiteral("SubEdit"));
    SubEdit->SetHintText(MacroText(2287, QStringLiteral("Compare with")));
    Lbl = new QLabel(MacroText(2285, QStringLiteral("output:")), this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    ResEdit = new TMacroEditFrame(this);
    ResEdit->setObjectName(QStringLiteral("ResEdit"));
    ResEdit->SetHintText(MacroText(2288, QStringLiteral("Text to output")));
    DelBtn = RowButton(this, "DelBtn", QStringLiteral("BUTTON_ICON_%s19"), QStringLiteral("−"));
    AddBtn = RowButton(this, "AddBtn", QStringLiteral("BUTTON_ICON_%s18"), QStringLiteral("+"));
    h->addWidget(CondCombo, 0, Qt::AlignTop);
    h->addWidget(SubEdit, 1);
    h->addWidget(Lbl, 0, Qt::AlignTop);
    h->addWidget(ResEdit, 1);
    h->addWidget(DelBtn, 0, Qt::AlignTop);
    h->addWidget(AddBtn, 0, Qt::AlignTop);
    setFixedHeight(56);
    connect(CondCombo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    SubEdit->OnChange = [this](TMacroEditFrame *) { Changed(); };
    ResEdit->OnChange = [this](TMacroEditFrame *) { Changed(); };
    connect(AddBtn, &QToolButton::clicked, this, [this] {
        if (OnAddBtnClick)
            OnAddBtnClick(this);
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(this);
    });
    UpdateButtons();
}

void TCheckTextSection::Clear()
{
    SubEdit->SetText(QString());
    ResEdit->SetText(QString());
    Changed();
}

bool TCheckTextSection::Empty() const { return SubEdit->Text().isEmpty() && ResEdit->Text().isEmpty(); }

void TCheckTextSection::SetIsLast(bool Value)
{
    fIsLast = Value;
    UpdateButtons();
}

void TCheckTextSection::SetOneAndOnly(bool Value)
{
    fOneAndOnly = Value;
    UpdateButtons();
}

void TCheckTextSection::UpdateButtons()
{
    AddBtn->setVisible(fHasValidCondition && fIsLast);
    DelBtn->setVisible(!fOneAndOnly);
}

void TCheckTextSection::Changed()
{
    fHasValidCondition = !Empty();
    UpdateButtons();
    if (OnChange)
        OnChange(this);
}

QString TCheckTextSection::SectionData() const
{
    const int op = CondCombo->currentIndex();
    if (op < 0)
        return {};
    QString subject = SubEdit->Text();
    if (op == kRegexOperator)
        subject = EscapeStrayBraces(ControlCharsToRegex(subject));
    return CondOperatorTokens()[op] + u' ' + subject + QStringLiteral(" -output ") + ResEdit->Text();
}

void TCheckTextSection::SetSectionData(const QString &Value)
{
    const int blank = Value.indexOf(u' ');
    if (blank <= 0)
        return;
    const int op = CondOperatorTokens().indexOf(Value.left(blank));
    {
        const QSignalBlocker b(CondCombo);
        if (op >= 0)
            CondCombo->setCurrentIndex(op);
    }
    const QString rest = Value.mid(blank + 1);
    const QString marker = QStringLiteral("-output ");
    const int at = PosTextNoEsc(marker, rest); // 1-based, 0 for none
    if (at > 0) {
        QString subject = rest.left(std::max(0, at - 2));
        if (CondCombo->currentIndex() == kRegexOperator)
            subject = UnescapeMacroTextAll(subject);
        SubEdit->SetText(subject);
        ResEdit->SetText(rest.mid(at - 1 + marker.size()));
    }
    Changed();
}

// ---- check text ------------------------------------------------------------------------

TMacroDlgCheckText::TMacroDlgCheckText(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgCheckText"));
    setMinimumSize(S(480), S(240));
    auto *lay = new QVBoxLayout(this);
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QVBoxLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    Label1 = MakeLabel("Label1", 2268, QStringLiteral("Text to analyze:"), TopPanel);
    MacroEditorText = new TMacroEditFrame(TopPanel);
    MacroEditorText->setObjectName(QStringLiteral("MacroEditorText"));
    MacroEditorText->setFixedHeight(S(47));
    top->addWidget(Label1);
    top->addWidget(MacroEditorText);
    ScrollBox = MakeRowArea(this, AppPanel, fRows, 6);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QVBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    Label2 = MakeLabel("Label2", 2284, QStringLiteral("else:"), Panel1);
    MacroEditorElse = new TMacroEditFrame(Panel1);
    MacroEditorElse->setObjectName(QStringLiteral("MacroEditorElse"));
    MacroEditorElse->setFixedHeight(S(47));
    bottom->addWidget(Label2);
    bottom->addWidget(MacroEditorElse);
    lay->addWidget(TopPanel);
    lay->addWidget(ScrollBox, 1);
    lay->addWidget(Panel1);
    MacroEditorText->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    MacroEditorElse->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(720), S(321));
}

void TMacroDlgCheckText::Clear()
{
    TMacroBaseFrame::Clear();
    while (!fSections.empty()) {
        delete fSections.back();
        fSections.pop_back();
    }
}

TCheckTextSection *TMacroDlgCheckText::AddSection()
{
    auto *row = new TCheckTextSection(AppPanel);
    if (!fSections.empty()) {
        fSections.back()->SetIsLast(false);
        fSections.back()->SetOneAndOnly(false);
    }
    fSections.push_back(row);
    fRows->addWidget(row);
    row->SetOneAndOnly(fSections.size() == 1);
    row->OnAddBtnClick = [this](TCheckTextSection *) { AddSection(); };
    row->OnDelBtnClick = [this](TCheckTextSection *r) { DelBtnClick(r); };
    row->OnChange = [this](TCheckTextSection *) { SectionChanged(); };
    SectionChanged();
    return row;
}

void TMacroDlgCheckText::DelBtnClick(TCheckTextSection *Row)
{
    DeleteRowAfterClick(this, fSections, Row, [this](int Index) { DeleteSection(Index); });
}

void TMacroDlgCheckText::DeleteSection(int Index)
{
    if (Index < 0 || Index >= int(fSections.size()))
        return;
    const bool wasLast = Index == int(fSections.size()) - 1;
    delete fSections[Index];
    fSections.erase(fSections.begin() + Index);
    if (wasLast && !fSections.empty())
        fSections.back()->SetIsLast(true);
    SectionChanged();
}

void TMacroDlgCheckText::SectionChanged()
{
    if (fSections.size() == 1)
        fSections[0]->SetOneAndOnly(!fSections[0]->HasValidCondition());
    DoParamsChange();
}

void TMacroDlgCheckText::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    MacroEditorText->SetHintText(MacroText(2286, QStringLiteral("Text or variable to analyze")));
    MacroEditorElse->SetHintText(MacroText(2289, QStringLiteral("Text to output when no case applies")));
    AddSection();
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -text "), QStringLiteral(" -case "), QStringLiteral(" -else ")});
    if (s.Has(0))
        MacroEditorText->SetText(s.Value(0));
    if (s.Has(2))
        MacroEditorElse->SetText(s.Value(2));
    if (s.Has(1)) {
        const QStringList cases = SplitAtTopLevelBars(s.Value(1), true);
        if (!cases.isEmpty()) {
            while (!fSections.empty()) {
                delete fSections.back();
                fSections.pop_back();
            }
            for (const QString &c : cases)
                AddSection()->SetSectionData(c);
        }
    }
}

QString TMacroDlgCheckText::GetParameters()
{
    QString r = QStringLiteral("-text ") + (OuterEmbedMode() ? QStringLiteral("%[%value%]%") : MacroEditorText->Text());
    r += QStringLiteral(" -case ");
    bool first = true;
    for (TCheckTextSection *row : fSections) {
        if (row->Empty())
            continue;
        if (!first)
            r += u'|';
        r += row->SectionData();
        first = false;
    }
    const QString elseText = MacroEditorElse->Text();
    if (!elseText.isEmpty())
        r += QStringLiteral(" -else ") + elseText;
    return r;
}

void TMacroDlgCheckText::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (Value && !TopPanel->isHidden()) {
        const int h = TopPanel->sizeHint().height();
        TopPanel->hide();
        resize(width(), std::max(minimumHeight(), height() - h));
    }
}

// ---- random text: one alternative ------------------------------------------------------

TRndTextSection::TRndTextSection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("RndTextSection"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    TextMemo = new TMacroEditFrame(this);
    TextMemo->setObjectName(QStringLiteral("TextMemo"));
    AiBtn = RowButton(this, "AiBtn", QStringLiteral("BUTTON_ICON_%s44"), QStringLiteral("AI"));
    AiBtn->setToolTip(MacroText(4430, QStringLiteral("Let the AI rewrite this text")));
    DelBtn = RowButton(this, "DelBtn", QStringLiteral("BUTTON_ICON_%s19"), QStringLiteral("−"));
    AddBtn = RowButton(this, "AddBtn", QStringLiteral("BUTTON_ICON_%s18"), QStringLiteral("+"));
    h->addWidget(TextMemo, 1);
    h->addWidget(AiBtn, 0, Qt::AlignTop);
    h->addWidget(DelBtn, 0, Qt::AlignTop);
    h->addWidget(AddBtn, 0, Qt::AlignTop);
    setFixedHeight(62);
    TextMemo->OnChange = [this](TMacroEditFrame *) { Changed(); };
    connect(AiBtn, &QToolButton::clicked, this, [this] {
        if (OnAiBtnClick)
            OnAiBtnClick(this);
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(this);
    });
    // The add button opens the frame's menu where it was released.
    connect(AddBtn, &QToolButton::clicked, this, [this] {
        if (OnAiBtnMouse)
            OnAiBtnMouse(this, QCursor::pos());
    });
    AiBtn->setVisible(false);
    UpdateButtons();
}

void TRndTextSection::Clear()
{
    TextMemo->SetText(QString());
    Changed();
}

bool TRndTextSection::Empty() const { return TextMemo->Text().isEmpty(); }

QString TRndTextSection::SectionData() const { return TextMemo->Text(); }

void TRndTextSection::SetSectionData(const QString &Value)
{
    TextMemo->SetText(Value);
    Changed();
}

void TRndTextSection::SetIsLast(bool Value)
{
    fIsLast = Value;
    UpdateButtons();
}

void TRndTextSection::SetOneAndOnly(bool Value)
{
    fOneAndOnly = Value;
    UpdateButtons();
}

void TRndTextSection::SetAiVisible(bool Value)
{
    // Every change of a row sets all rows: only a real change costs.
    if (fAiVisible == Value && AiBtn->isHidden() == !Value)
        return;
    fAiVisible = Value;
    AiBtn->setVisible(Value);
}

void TRndTextSection::UpdateButtons()
{
    AddBtn->setVisible(fHasValidText && fIsLast);
    DelBtn->setVisible(!fOneAndOnly);
}

void TRndTextSection::Changed()
{
    fHasValidText = !Empty();
    UpdateButtons();
    if (OnChange)
        OnChange(this);
}

// ---- random text -----------------------------------------------------------------------

AITextPreset TMacroDlgRndText::SingleVariationPreset()
{
    AITextPreset p;
    p.SetDefaults();
    p.NameTag = 4175;
    p.Accuracy = 10;
    p.Variation = 100;
    p.IgnoreCustomInstructions = true;
    p.Instruction =
        QStringLiteral("Produce a variation of the text. Output the result only without explanation or comments");
    return p;
}

AITextPreset TMacroDlgRndText::VariationsPreset(int N)
{
    AITextPreset p = SingleVariationPreset();
    p.Instruction = QStringLiteral("Produce %1 variations of the text. Output variations separated with | without "
                                   "explanation or comments")
                        .arg(N);
    return p;
}

TMacroDlgRndText::TMacroDlgRndText(QWidget *Parent) : TMacroBaseFrame(Parent), fAlive(std::make_shared<bool>(true))
{
    setObjectName(QStringLiteral("MacroDlgRndText"));
    setMinimumSize(S(300), S(200));
    auto *lay = new QVBoxLayout(this);
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QVBoxLayout(TopPanel);
    top->setContentsMargins(S(8), 0, S(8), 0);
    TipLbl = MakeLabel("TipLbl", 2107, QStringLiteral("One of the texts is chosen at random each time the phrase runs."),
                       TopPanel);
    TipLbl->setWordWrap(true);
    top->addWidget(TipLbl);
    ScrollBox = MakeRowArea(this, AppPanel, fRows, 0);
    lay->addWidget(TopPanel);
    lay->addWidget(ScrollBox, 1);

    AiPopup = new QMenu(this);
    AiPopup->setObjectName(QStringLiteral("AiPopup"));
    AiPopup->addAction(MacroText(4432, QStringLiteral("Add a text")), this, [this] { AddSection(); });
    AiPopup->addSeparator();
    for (int n = 2; n <= 5; ++n)
        AiPopup->addAction(MacroText(4431, QStringLiteral("Let the AI write %d variations"))
                               .replace(QStringLiteral("%d"), QString::number(n)),
                           this, [this, n] { RequestVariations(n); });
    auto *add = new QAction(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("AddAct"));
    add->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus)});
    add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(add, &QAction::triggered, this, &TMacroDlgRndText::AddActExecute);
    addAction(add);
    resize(S(502), S(274));
}

TMacroDlgRndText::~TMacroDlgRndText()
{
    // A request still running finds the frame gone.
    *fAlive = false;
    fAIAvailable = false;
    if (fRunning)
        QApplication::restoreOverrideCursor();
}

void TMacroDlgRndText::Clear()
{
    TMacroBaseFrame::Clear();
    while (fSections.size() > 1) {
        delete fSections.back();
        fSections.pop_back();
    }
    if (!fSections.empty()) {
        fSections[0]->SetIsLast(true);
        fSections[0]->Clear();
    }
}

TRndTextSection *TMacroDlgRndText::AddSection()
{
    auto *row = new TRndTextSection(AppPanel);
    if (!fSections.empty()) {
        fSections.back()->SetIsLast(false);
        fSections.back()->SetOneAndOnly(false);
    }
    fSections.push_back(row);
    fRows->addWidget(row);
    row->SetOneAndOnly(fSections.size() == 1);
    row->OnDelBtnClick = [this](TRndTextSection *r) { DelBtnClick(r); };
    row->OnChange = [this](TRndTextSection *r) { SectionChanged(r); };
    row->OnAiBtnClick = [this](TRndTextSection *r) {
        PopupSection = r;
        SelectedSectionIndex = int(std::find(fSections.begin(), fSections.end(), r) - fSections.begin());
        if (!WaitPanel) {
            WaitPanel = new QLabel(QStringLiteral("…"), r);
            WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
            WaitPanel->setAutoFillBackground(true);
        }
        WaitPanel->setParent(r);
        WaitPanel->setGeometry(r->TextMemo->geometry());
        WaitPanel->show();
        WaitPanel->raise();
        RequestAIText(SingleVariationPreset(), 1);
    };
    row->OnAiBtnMouse = [this](TRndTextSection *r, const QPoint &At) {
        PopupSection = r;
        SelectedSectionIndex = int(std::find(fSections.begin(), fSections.end(), r) - fSections.begin());
        AiPopup->popup(At);
    };
    SectionChanged(row);
    row->TextMemo->setFocus();
    return row;
}

void TMacroDlgRndText::DelBtnClick(TRndTextSection *Row)
{
    DeleteRowAfterClick(this, fSections, Row, [this](int Index) { DeleteSection(Index); });
}

void TMacroDlgRndText::DeleteSection(int Index)
{
    if (Index < 0 || Index >= int(fSections.size()))
        return;
    const bool wasLast = Index == int(fSections.size()) - 1;
    if (PopupSection == fSections[Index])
        PopupSection = nullptr;
    if (WaitPanel && WaitPanel->parent() == fSections[Index])
        WaitPanel = nullptr;
    delete fSections[Index];
    fSections.erase(fSections.begin() + Index);
    if (wasLast && !fSections.empty())
        fSections.back()->SetIsLast(true);
    SectionChanged(nullptr);
}

void TMacroDlgRndText::SectionChanged(TRndTextSection *Row)
{
    if (fSections.size() == 1)
        fSections[0]->SetOneAndOnly(!fSections[0]->HasValidText());
    if (fAIAvailable && Row) {
        const int i = int(std::find(fSections.begin(), fSections.end(), Row) - fSections.begin());
        const bool any = !GetTextForAI(i).isEmpty();
        for (TRndTextSection *r : fSections)
            r->SetAiVisible(any);
    }
    DoParamsChange();
}

void TMacroDlgRndText::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fEngine = GetTextEngine(AITextSettings().DefAITextEngine);
    const auto base = EngineOf(fEngine);
    fAIAvailable = fEngine && base && base->IsConfigured();
    if (fSections.empty())
        AddSection();
    const QStringList parts = SplitAtTopLevelBars(Value, false);
    if (parts.isEmpty())
        return;
    Clear();
    fSections[0]->SetSectionData(parts[0]);
    for (int i = 1; i < parts.size(); ++i)
        AddSection()->SetSectionData(parts[i]);
}

QString TMacroDlgRndText::GetParameters()
{
    QStringList parts;
    for (TRndTextSection *r : fSections)
        if (!r->Empty())
            parts << r->SectionData();
    return parts.join(u'|');
}

void TMacroDlgRndText::AddActExecute()
{
    if (!fSections.empty() && fSections.back()->HasValidText())
        AddSection();
}

QString TMacroDlgRndText::GetTextForAI(int Index) const
{
    if (Index >= 0 && Index < int(fSections.size()) && !fSections[Index]->SectionData().isEmpty())
        return fSections[Index]->SectionData();
    for (TRndTextSection *r : fSections)
        if (r->HasValidText())
            return r->SectionData();
    return {};
}

void TMacroDlgRndText::RequestVariations(int N) { RequestAIText(VariationsPreset(N), N); }

void TMacroDlgRndText::RequestAIText(const AITextPreset &Preset, int UserMode)
{
    const QString text = GetTextForAI(SelectedSectionIndex);
    if (text.isEmpty())
        return;
    if (!fAIAvailable) {
        if (WaitPanel) {
            delete WaitPanel;
            WaitPanel = nullptr;
        }
        if (ShowMessageBox(this, MacroText(4144, QStringLiteral("No AI engine is set up for text yet. Open the AI settings now?")),
                           MacroText(837, QStringLiteral("Question")), MB_YESNO | MB_ICONQUESTION) == IDYES)
            if (auto *host = qobject_cast<QDialog *>(window()))
                host->done(mrIgnore);
        return;
    }
    if (fRunning)
        return;
    fRunning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::shared_ptr<IAIEngineText> engine = fEngine;
    const TAICustomInstructions custom = CurrentCustomInstructions();
    const std::shared_ptr<bool> alive = fAlive;
    QPointer<TMacroDlgRndText> self(this);
    QThreadPool::globalInstance()->start([engine, text, Preset, custom, UserMode, alive, self] {
        QString out;
        const bool ok = AIGenerateText(engine, text, Preset, out, custom);
        QString error;
        int code = 0;
        if (!ok)
            if (const auto base = EngineOf(engine)) {
                error = base->GetLastEngineError();
                code = base->GetLastEngineErrorCode();
            }
        QMetaObject::invokeMethod(
            qApp,
            [=] {
                if (!*alive || !self)
                    return;
                self->fRunning = false;
                QApplication::restoreOverrideCursor();
                if (ok)
                    self->InsertAIResult(UserMode, out.trimmed());
                self->AIAnswered(ok, out, error, code);
            },
            Qt::QueuedConnection);
    });
}

void TMacroDlgRndText::AIAnswered(bool Ok, const QString &, const QString &Error, int Code)
{
    delete WaitPanel;
    WaitPanel = nullptr;
    if (!Ok)
        ShowMessageBox(this, AIFailureText(Error, Code), MacroText(825, QStringLiteral("Error")), MB_OK | MB_ICONERROR);
    if (OnAIAnswer)
        OnAIAnswer(Ok);
}

void TMacroDlgRndText::InsertAIResult(int UserMode, const QString &Text)
{
    const QStringList results = UserMode <= 1 ? QStringList{Text} : Text.split(u'|');
    const int use = std::min<int>(std::max(UserMode, 1), int(results.size()));
    int next = 0;
    const bool inPlace = std::find(fSections.begin(), fSections.end(), PopupSection) != fSections.end();
    if (inPlace && (PopupSection->Empty() || UserMode == 1)) {
        PopupSection->SetSectionData(results[0].trimmed());
        next = 1;
    }
    for (; next < use; ++next)
        AddSection()->SetSectionData(results[next].trimmed());
}

} // namespace bvx
