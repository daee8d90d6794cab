// The "Find and Replace" window: its controls, the rules that tie them
// together and the steps through the process's phrase search.
#include "mainwindow/dialogs/find_replace_form.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "popupmenu/phrase_search.h"
#include "ui/button_edit.h"
#include "ui/dpi_icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

struct TRegExPreset {
    int TextId;
    const char *Caption;
    const char *Pattern;
};

// The patterns the field button offers in RegEx mode.
constexpr TRegExPreset kRegExPresets[] = {
    {3705, "E-mail address", R"([\w-\.]+@([\w-]+\.)+[\w-]{2,4})"},
    {3706, "Web address",
     R"(((([A-Za-z]{3,9}:(?:\/\/)?)(?:[-;:&=\+\$,\w]+@)?[A-Za-z0-9.-]+|(?:www.|[-;:&=\+\$,\w]+@)[A-Za-z0-9.-]+)((?:\/[\+~%\/.\w\-_]*)?\??(?:[-\+=&;%@.\w_]*)#?(?:[\w]*))?))"},
    {3707, "Year (1000 to 2999)", "[12][0-9]{3}"},
};

int Scaled(const QWidget *W, int Px)
{
    const int dpi = W->logicalDpiX() > 0 ? W->logicalDpiX() : 96;
    return Px * dpi / 96;
}

// The options of the search the window started last.
struct TLastSearch {
    QString Text;
    quint16 Key = 0;
    quint8 Types = 0;
    bool Case = false, Words = false, Exact = false, Recurse = false, RegEx = false;
    TCustomQozData *Root = nullptr;
    bool operator==(const TLastSearch &) const = default;
};
TLastSearch gLast;

bool CanChange(TCustomQozData *D)
{
    return D && D->CheckCanChange(false, false);
}

void AddClipboardEntries(QMenu *Menu, TCustomQozData *Parent)
{
    TCustomQozFolder *f = Parent ? Parent->AsFolder() : nullptr;
    for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData()) {
        if (c->IsFolder() && !c->AsFolder()->ShowInPopup())
            continue;
        if (c->DataType() == dtSeparator) {
            Menu->addSeparator();
            continue;
        }
        QString caption = c->NonEmptyDescription();
        caption.replace(u'&', QLatin1String("&&"));
        if (c->IsFolder()) {
            QMenu *sub = Menu->addMenu(caption);
            sub->menuAction()->setData(QVariant::fromValue<void *>(c));
            AddClipboardEntries(sub, c);
            continue;
        }
        Menu->addAction(caption)->setData(QVariant::fromValue<void *>(c));
    }
}

} // namespace

TFindRepForm::TFindRepForm(QWidget *Parent, TPorts Ports)
    : QDialog(Parent), fPorts(std::move(Ports))
{
    setObjectName(QStringLiteral("FindRepForm"));
    setWindowTitle(QStringLiteral("Find and Replace"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setMinimumSize(Scaled(this, 505), Scaled(this, 260));

    auto label = [this](const char *Name, int Id, const char *Fallback) {
        auto *l = new QLabel(TranslateStrOr(Id, Fallback), this);
        l->setObjectName(QLatin1String(Name));
        return l;
    };
    auto check = [this](QWidget *Parent, const char *Name, int Id, const char *Fallback) {
        auto *c =
            new QCheckBox(Id ? TranslateStrOr(Id, Fallback) : QString::fromUtf8(Fallback), Parent);
        c->setObjectName(QLatin1String(Name));
        return c;
    };
    auto button = [this](const char *Name, int Id, const char *Fallback) {
        auto *b = new QPushButton(TranslateStrOr(Id, Fallback), this);
        b->setObjectName(QLatin1String(Name));
        b->setAutoDefault(false);
        return b;
    };
    FindLbl = label("FindLbl", 300, "Find:");
    RepLbl = label("RepLbl", 301, "Replace:");
    FindEdit = new TButtonEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    RepEdit = new TButtonEdit(this);
    RepEdit->setObjectName(QStringLiteral("RepEdit"));
    for (TButtonEdit *e : {FindEdit, RepEdit}) {
        e->SetSimpleEditorMode(true);
        connect(e->SimpleEditor(), &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    }
    FindEditBtn = FindEdit->AddButton(QStringLiteral("BUTTON_ICON_%s30"), false,
                                      [this] { FindEditBtnClick(); });
    FindEditBtn->setObjectName(QStringLiteral("FindEditBtn"));
    RepEditBtn = RepEdit->AddButton(QStringLiteral("BUTTON_ICON_%s30"), false,
                                    [this] { RepEditBtnClick(); });
    RepEditBtn->setObjectName(QStringLiteral("RepEditBtn"));
    HotkeyFindEdit = new TExHotkeyEdit(this);
    HotkeyFindEdit->setObjectName(QStringLiteral("HotkeyFindEdit"));
    HotkeyRepEdit = new TExHotkeyEdit(this);
    HotkeyRepEdit->setObjectName(QStringLiteral("HotkeyRepEdit"));
    for (TExHotkeyEdit *h : {HotkeyFindEdit, HotkeyRepEdit}) {
        h->SetOneKeyMode(false);
        h->hide();
    }
    HotkeyFindEdit->OnHotkeyChange = [this] { HotkeyFindEditChange(); };
    HotkeyRepEdit->OnHotkeyChange = [this] { UpdateButtons(); };

    SearchGroup = new QGroupBox(TranslateStrOr(291, "Search"), this);
    SearchGroup->setObjectName(QStringLiteral("SearchGroup"));
    DescCheck = check(SearchGroup, "DescCheck", 292, "Description");
    AutoCheck = check(SearchGroup, "AutoCheck", 293, "Autotext");
    TextCheck = check(SearchGroup, "TextCheck", 294, "Phrase Text");
    ShortCheck = check(SearchGroup, "ShortCheck", 295, "Shortcuts");
    auto *sg = new QVBoxLayout(SearchGroup);
    for (QCheckBox *c : {DescCheck, AutoCheck, TextCheck, ShortCheck})
        sg->addWidget(c);
    sg->addStretch(1);
    OptGroup = new QGroupBox(TranslateStrOr(305, "Options"), this);
    OptGroup->setObjectName(QStringLiteral("OptGroup"));
    CaseCheck = check(OptGroup, "CaseCheck", 306, "Match case");
    WordCheck = check(OptGroup, "WordCheck", 307, "Match whole word");
    ExactCheck = check(OptGroup, "ExactCheck", 308, "Exact");
    RecurseCheck = check(OptGroup, "RecurseCheck", 309, "Include subfolders");
    RegExCheck = check(OptGroup, "RegExCheck", 0, "RegEx");
    auto *og = new QVBoxLayout(OptGroup);
    for (QCheckBox *c : {CaseCheck, WordCheck, ExactCheck, RecurseCheck, RegExCheck})
        og->addWidget(c);

    FindBtn = button("FindBtn", 310, "Find Next");
    FindBtn->setDefault(true);
    RepBtn = button("RepBtn", 311, "Replace");
    RepAllBtn = button("RepAllBtn", 312, "Replace All");
    CloseBtn = button("CloseBtn", 313, "Close");
    HelpBtn = button("HelpBtn", 314, "Help");
    FindPrevBtn = button("FindPrevBtn", 315, "Find Previous");

    // The texts over the two groups, the buttons beside them; in the
    // multi-line layout the texts take the height the groups leave.
    auto *top = new QHBoxLayout(this);
    fLeft = new QVBoxLayout;
    top->addLayout(fLeft, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(FindLbl, 0, 0, Qt::AlignTop);
    fields->addWidget(FindEdit, 0, 1);
    fields->addWidget(HotkeyFindEdit, 0, 2);
    fields->addWidget(RepLbl, 1, 0, Qt::AlignTop);
    fields->addWidget(RepEdit, 1, 1);
    fields->addWidget(HotkeyRepEdit, 1, 2);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(2, 1);
    fields->setVerticalSpacing(8);
    fLeft->addLayout(fields);
    auto *groups = new QHBoxLayout;
    groups->addWidget(SearchGroup);
    groups->addWidget(OptGroup);
    fLeft->addLayout(groups);
    fLeft->addStretch(1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {FindBtn, FindPrevBtn, RepBtn, RepAllBtn, CloseBtn, HelpBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    top->addLayout(buttons);

    for (QCheckBox *c : {DescCheck, AutoCheck, TextCheck})
        connect(c, &QCheckBox::clicked, this, [this, c] { DescCheckClick(c); });
    connect(ShortCheck, &QCheckBox::clicked, this, [this] { ShortCheckClick(); });
    connect(RegExCheck, &QCheckBox::clicked, this, [this] { RegExCheckClick(); });
    for (QCheckBox *c : {CaseCheck, WordCheck, ExactCheck, RecurseCheck})
        connect(c, &QCheckBox::clicked, this, [this] { UpdateButtons(); });
    connect(FindBtn, &QPushButton::clicked, this, [this] { FindBtnClick(); });
    connect(FindPrevBtn, &QPushButton::clicked, this, [this] { FindPrevBtnClick(); });
    connect(RepBtn, &QPushButton::clicked, this, [this] { RepBtnClick(); });
    connect(RepAllBtn, &QPushButton::clicked, this, [this] { RepAllBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (fPorts.Help)
            fPorts.Help();
    });
    // From the texts straight to the buttons, the boxes after them.
    QWidget *order[] = {FindEdit,    HotkeyFindEdit, RepEdit,      HotkeyRepEdit, FindBtn,
                        FindPrevBtn, RepBtn,         RepAllBtn,    CloseBtn,      HelpBtn,
                        DescCheck,   AutoCheck,      TextCheck,    ShortCheck,    CaseCheck,
                        WordCheck,   ExactCheck,     RecurseCheck, RegExCheck};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Timer.setInterval(200);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    ClbPopup = new QMenu(this);
    ClbPopup->setObjectName(QStringLiteral("ClbPopup"));
    RegExPopup = new QMenu(this);
    RegExPopup->setObjectName(QStringLiteral("RegExPopup"));
    Relayout();
    FitSingleLine();
}

TFindRepForm::~TFindRepForm()
{
    SearchState().StopReplace = true;
    // Editors going with the window report no more changes to it.
    for (QObject *o : findChildren<QObject *>())
        QObject::disconnect(o, nullptr, this, nullptr);
}

quint8 TFindRepForm::SearchTypes() const
{
    if (ShortCheck->isChecked())
        return SearchTypeBit(6);
    quint8 t = 0;
    if (DescCheck->isChecked())
        t |= SearchTypeBit(1);
    if (AutoCheck->isChecked())
        t |= SearchTypeBit(2);
    if (TextCheck->isChecked())
        t |= SearchTypeBit(5);
    return t;
}

QString TFindRepForm::FindText() const
{
    return FindEdit->Value();
}
QString TFindRepForm::RepText() const
{
    return RepEdit->Value();
}

bool TFindRepForm::CanSearch() const
{
    if (!SearchTypes())
        return false;
    if (ShortCheck->isChecked())
        return HotkeyFindEdit->Hotkey() != 0;
    return !FindText().isEmpty();
}

bool TFindRepForm::CanReplace() const
{
    if (!CanSearch() || !CanChange(curData))
        return false;
    if (ShortCheck->isChecked())
        return HotkeyFindEdit->Hotkey() != HotkeyRepEdit->Hotkey();
    return FindText() != RepText();
}

void TFindRepForm::UpdateButtons()
{
    const bool search = CanSearch(), replace = CanReplace();
    FindBtn->setEnabled(search);
    FindPrevBtn->setEnabled(search);
    RepBtn->setEnabled(replace);
    RepAllBtn->setEnabled(replace);
    const bool textField =
        DescCheck->isChecked() || AutoCheck->isChecked() || TextCheck->isChecked();
    FindEdit->setEnabled(textField);
    RepEdit->setEnabled(textField && CanChange(curData));
    HotkeyFindEdit->setEnabled(ShortCheck->isChecked());
    HotkeyRepEdit->setEnabled(ShortCheck->isChecked() && CanChange(curData));
    FindLbl->setEnabled(FindEdit->isVisible() ? FindEdit->isEnabled()
                                              : HotkeyFindEdit->isEnabled());
    RepLbl->setEnabled(RepEdit->isVisible() ? RepEdit->isEnabled() : HotkeyRepEdit->isEnabled());
}

void TFindRepForm::CheckRules()
{
    const bool shortcuts = ShortCheck->isChecked();
    const bool textField =
        DescCheck->isChecked() || AutoCheck->isChecked() || TextCheck->isChecked();
    const bool options = !shortcuts && textField;
    for (QCheckBox *c : {CaseCheck, WordCheck, ExactCheck, RegExCheck})
        c->setEnabled(options);
    // Include subfolders only for a folder with a folder inside.
    bool subFolder = false;
    if (TCustomQozFolder *f = curData ? curData->AsFolder() : nullptr)
        for (TCustomQozData *c = f->FirstChild(); c && !subFolder; c = c->NextData())
            subFolder = c->IsFolder();
    RecurseCheck->setEnabled(subFolder && (shortcuts || textField));
    // The hotkey fields replace the text fields.
    FindEdit->setVisible(!shortcuts);
    RepEdit->setVisible(!shortcuts);
    HotkeyFindEdit->setVisible(shortcuts);
    HotkeyRepEdit->setVisible(shortcuts);
    if (shortcuts) {
        FindEdit->SetValue(QString());
    } else if (HotkeyFindEdit->Hotkey()) {
        HotkeyFindEdit->SetHotkey(0);
    }
    // RegEx excludes whole words and exact matches.
    if (RegExCheck->isEnabled() && RegExCheck->isChecked()) {
        WordCheck->setChecked(false);
        ExactCheck->setChecked(false);
        WordCheck->setEnabled(false);
        ExactCheck->setEnabled(false);
    }
    // The field button's picture: the patterns in RegEx mode, else the clipboard.
    QImage img;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    if (DrawResIconToBitmap(img,
                            RegExCheck->isChecked() ? QStringLiteral("BUTTON_ICON_%s29")
                                                    : QStringLiteral("BUTTON_ICON_%s30"),
                            dpi, 32, false) &&
        !img.isNull())
        FindEditBtn->setIcon(QIcon(QPixmap::fromImage(img)));
    FindEditBtn->setToolTip(RegExCheck->isChecked() ? QStringLiteral("Patterns")
                                                    : QStringLiteral("Clipboard"));
    UpdateButtons();
}

void TFindRepForm::DescCheckClick(QCheckBox *Sender)
{
    if (Sender && Sender->isChecked())
        ShortCheck->setChecked(false);
    CheckRules();
    const bool onlyText =
        TextCheck->isChecked() && !DescCheck->isChecked() && !AutoCheck->isChecked();
    SetUIMode(!ShortCheck->isChecked() && (RegExCheck->isChecked() || onlyText) ? uiMultiple
                                                                                : uiSingle);
}

void TFindRepForm::ShortCheckClick()
{
    if (ShortCheck->isChecked())
        for (QCheckBox *c : {DescCheck, AutoCheck, TextCheck})
            c->setChecked(false);
    CheckRules();
    const bool onlyText =
        TextCheck->isChecked() && !DescCheck->isChecked() && !AutoCheck->isChecked();
    SetUIMode(onlyText && !ShortCheck->isChecked() ? uiMultiple : uiSingle);
}

void TFindRepForm::RegExCheckClick()
{
    if (!RegExCheck->isChecked()) {
        WordCheck->setEnabled(!ShortCheck->isChecked());
        ExactCheck->setEnabled(!ShortCheck->isChecked());
    }
    CheckRules();
    if (RegExCheck->isChecked() && !ShortCheck->isChecked())
        SetUIMode(uiMultiple);
}

void TFindRepForm::SetUIMode(TUIMode Mode)
{
    if (Mode == fUIMode)
        return;
    if (Mode == uiSingle && isVisible()) {
        MLWidth = width();
        MLHeight = height();
    }
    fUIMode = Mode;
    const QString find = FindText(), rep = RepText();
    for (TButtonEdit *e : {FindEdit, RepEdit})
        e->SetSimpleEditorMode(Mode == uiSingle);
    FindEdit->SetValue(find);
    RepEdit->SetValue(rep);
    for (TButtonEdit *e : {FindEdit, RepEdit})
        WatchMacroEditor(e);
    if (Mode == uiMultiple) {
        Relayout();
        layout()->activate();
        setMinimumSize(std::max(Scaled(this, 505), layout()->minimumSize().width()),
                       std::max(Scaled(this, 300), layout()->minimumSize().height()));
        resize(std::max(MLWidth, minimumWidth()), std::max(MLHeight, minimumHeight()));
    } else {
        Relayout();
        FitSingleLine();
    }
}

void TFindRepForm::FitSingleLine()
{
    // The design's sizes, or what the texts of the boxes need when more.
    layout()->activate();
    const QSize need = layout()->minimumSize();
    setMinimumSize(std::max(Scaled(this, 505), need.width()),
                   std::max(Scaled(this, 260), need.height()));
    resize(std::max(Scaled(this, 499), minimumWidth()),
           std::max(Scaled(this, 230), minimumHeight()));
}

void TFindRepForm::WatchMacroEditor(TButtonEdit *Edit)
{
    QWidget *w = Edit->MacroEditor();
    if (!w || w->property("bvxWatched").toBool())
        return;
    w->setProperty("bvxWatched", true);
    // A change of the text runs the enable rule in the macro editor too.
    if (auto *t = qobject_cast<QTextEdit *>(w))
        connect(t, &QTextEdit::textChanged, this, [this] { UpdateButtons(); });
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        connect(p, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    else if (auto *l = qobject_cast<QLineEdit *>(w))
        connect(l, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    else if (auto *child = w->findChild<QTextEdit *>())
        connect(child, &QTextEdit::textChanged, this, [this] { UpdateButtons(); });
}

void TFindRepForm::Relayout()
{
    const bool multi = fUIMode == uiMultiple;
    for (QWidget *e : {static_cast<QWidget *>(FindEdit), static_cast<QWidget *>(RepEdit)}) {
        e->setMinimumHeight(Scaled(this, 21));
        e->setMaximumHeight(multi ? QWIDGETSIZE_MAX : Scaled(this, 21));
        e->setSizePolicy(QSizePolicy::Expanding,
                         multi ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    }
    // Multi-line: the texts share the height; single-line: the space stays below.
    fLeft->setStretch(0, multi ? 1 : 0);
    fLeft->setStretch(2, multi ? 0 : 1);
}

void TFindRepForm::resizeEvent(QResizeEvent *E)
{
    QDialog::resizeEvent(E);
    if (fUIMode == uiMultiple && isVisible()) {
        MLWidth = width();
        MLHeight = height();
    }
}

void TFindRepForm::showEvent(QShowEvent *E)
{
    FormShow();
    QDialog::showEvent(E);
}

void TFindRepForm::FormShow()
{
    if (curData) {
        setWindowTitle(TranslateStrOr(290, "Find and Replace in") + u' ' +
                       curData->NonEmptyDescription());
        RepBtn->setEnabled(CanChange(curData));
        RepAllBtn->setEnabled(CanChange(curData));
        // Imported snippets have no hotkeys.
        const bool snippet = curData->DataType() == dtTEData;
        ShortCheck->setVisible(!snippet);
        if (snippet)
            ShortCheck->setChecked(false);
    }
    CheckRules();
    if (RegExCheck->isChecked())
        RegExCheckClick();
    if (!DescCheck->isChecked() && !AutoCheck->isChecked() && !TextCheck->isChecked() &&
        !ShortCheck->isChecked()) {
        for (QCheckBox *c : {DescCheck, AutoCheck, TextCheck}) {
            c->setChecked(true);
            DescCheckClick(c);
        }
        if (RecurseCheck->isEnabled())
            RecurseCheck->setChecked(true);
    }
    ResetSearch();
    gLast = {};
    UpdateButtons();
    FirstShow = true;
}

bool TFindRepForm::event(QEvent *E)
{
    if (E->type() == QEvent::WindowActivate && FirstShow) {
        FirstShow = false;
        Timer.start();
    }
    return QDialog::event(E);
}

void TFindRepForm::TimerTimer()
{
    Timer.stop();
    if (FindEdit->isVisible() && FindEdit->isEnabled()) {
        FindEdit->FocusEditor();
        if (FindEdit->SimpleEditorMode())
            FindEdit->SimpleEditor()->selectAll();
    } else if (HotkeyFindEdit->isVisible() && HotkeyFindEdit->isEnabled()) {
        HotkeyFindEdit->setFocus();
    }
}

void TFindRepForm::closeEvent(QCloseEvent *E)
{
    if (fUIMode == uiMultiple) {
        MLWidth = width();
        MLHeight = height();
    }
    if (fPorts.StoreSize)
        fPorts.StoreSize(MLWidth, MLHeight);
    // A running Replace All ends after its current match.
    SearchState().StopReplace = true;
    QDialog::closeEvent(E);
}

namespace
{

// The options the window shows now, as a search started with them.
TLastSearch SearchShown(const TFindRepForm &F)
{
    return {F.FindText(),
            F.ShortCheck->isChecked() ? F.HotkeyFindEdit->Hotkey() : quint16(0),
            F.SearchTypes(),
            F.CaseCheck->isChecked(),
            F.WordCheck->isChecked(),
            F.ExactCheck->isChecked(),
            F.RecurseCheck->isChecked(),
            F.RegExCheck->isChecked(),
            F.curData};
}

} // namespace

bool TFindRepForm::SameSearch() const
{
    return SearchShown(*this) == gLast;
}

bool TFindRepForm::StartNewSearch(bool AllowSQLPreload)
{
    const bool hotkey = ShortCheck->isChecked();
    gLast = SearchShown(*this);
    // The trigger index is not used, the clipboard history not entered.
    return StartSearch(hotkey ? QString() : FindText(), gLast.Key, curData, gLast.Types, false,
                       false, !hotkey && gLast.RegEx, !hotkey && gLast.Words, !hotkey && gLast.Case,
                       !hotkey && gLast.Exact, false, gLast.Recurse, false, AllowSQLPreload);
}

void TFindRepForm::HandleMatch(bool Found)
{
    TCustomQozData *d = SearchState().CurrentData;
    if (Found && d) {
        if (fPorts.ProcSearchResult)
            fPorts.ProcSearchResult(d);
        const bool can = CanReplace() && CanChange(d);
        RepBtn->setEnabled(can);
        RepAllBtn->setEnabled(can);
        return;
    }
    RepBtn->setEnabled(false);
    RepAllBtn->setEnabled(false);
}

void TFindRepForm::FindBtnClick()
{
    if (!CanSearch() || !curData)
        return;
    bool found;
    // A match that went out of the item (into the trash, elsewhere) or was
    // freed leaves nothing to go on from: the search starts again.
    if (CurrentMatchInSearch() && SameSearch())
        found = FindNextMatch(false);
    else
        found = StartNewSearch(false);
    HandleMatch(found);
}

void TFindRepForm::FindPrevBtnClick()
{
    if (!CanSearch() || !SearchState().CurrentData)
        return;
    HandleMatch(FindPrevMatch(false));
}

void TFindRepForm::RepBtnClick()
{
    if (!CanSearch() || !SearchTypes())
        return;
    // Only a match still below the item is shown where it can be replaced.
    // One whose control shows another item now (the user went there) is
    // shown again instead, and the next Replace changes it.
    if (CurrentMatchInSearch() && fPorts.ProcReplaceSearchResult &&
        !fPorts.ProcReplaceSearchResult(RepText(), HotkeyRepEdit->Hotkey())) {
        HandleMatch(true);
        return;
    }
    FindBtnClick();
}

void TFindRepForm::RepAllBtnClick()
{
    if (!CanSearch() || !SearchTypes() || !curData)
        return;
    TSearchState &s = SearchState();
    bool continueAt = false;
    if (!(s.CurrentData && SameSearch())) {
        StartNewSearch(true);
        continueAt = s.CurrentData && CanChange(s.CurrentData);
    }
    if (!s.CurrentData)
        return;
    s.NoAccessIDs.clear();
    if (fPorts.GatherLockedSubTreeIDs)
        fPorts.GatherLockedSubTreeIDs(curData, s.NoAccessIDs);
    QString what;
    if (SearchTypes() == SearchTypeBit(6)) {
        what = HotkeyFindEdit->text();
    } else {
        what = FindText();
        what.replace(u'&', QLatin1String("&&"));
    }
    const int count = CountMatches(continueAt);
    if (count == 0)
        return;
    QString question = TranslateStrOr(834, "Replace %d occurrences of \"%s\"?");
    question.replace(QLatin1String("%d"), QString::number(count))
        .replace(QLatin1String("%s"), what);
    if (!fPorts.Ask || !fPorts.Ask(TranslateStrOr(840, "Note"), question))
        return;
    if (fPorts.SaveCurrentData)
        fPorts.SaveCurrentData();
    if (fPorts.BeginUpdate)
        fPorts.BeginUpdate();
    QElapsedTimer clock;
    clock.start();
    struct TEnd {
        const TPorts &P;
        ~TEnd()
        {
            if (P.EndUpdate)
                P.EndUpdate();
        }
    };
    int replaced = 0;
    {
        TEnd end{fPorts};
        replaced = ReplaceAllMatches(RepText(), HotkeyRepEdit->Hotkey(), false);
        if (fPorts.Log)
            fPorts.Log(QStringLiteral("Replace time: %1 ms").arg(clock.elapsed()), 1);
    }
    if (fPorts.UpdateCurrentData)
        fPorts.UpdateCurrentData();
    gLast = {};
    // A run stopped early (the window closed) reports what it did replace.
    QString done = TranslateStrOr(836, "%d occurrences replaced.");
    done.replace(QLatin1String("%d"), QString::number(replaced));
    if (fPorts.Inform)
        fPorts.Inform(TranslateStrOr(837, "Information"), done);
}

void TFindRepForm::NodeFreed(TCustomQozData *Node)
{
    if (!Node)
        return;
    if (gLast.Root == Node)
        gLast = {};
    if (Node != curData)
        return;
    curData = nullptr;
    if (isVisible())
        close();
    UpdateButtons();
}

QAction *TFindRepForm::Pick(QMenu *Menu, QPoint At)
{
    if (PickMenuEntry)
        return PickMenuEntry(Menu, At);
    return Menu->exec(At);
}

void TFindRepForm::FindEditBtnClick()
{
    if (!RegExCheck->isChecked()) {
        const QString t = ClipboardRuleText();
        if (!t.isEmpty())
            FindEdit->SetValue(t);
        UpdateButtons();
        return;
    }
    RegExPopup->clear();
    for (int i = 0; i < int(std::size(kRegExPresets)); ++i) {
        QAction *a = RegExPopup->addAction(
            TranslateStrOr(kRegExPresets[i].TextId, kRegExPresets[i].Caption));
        a->setData(i);
    }
    const QPoint at = FindEditBtn->mapToGlobal(QPoint(0, FindEditBtn->height() + 1));
    if (QAction *a = Pick(RegExPopup, at))
        FindEdit->SetValue(QString::fromUtf8(kRegExPresets[a->data().toInt()].Pattern));
    UpdateButtons();
}

void TFindRepForm::RepEditBtnClick()
{
    const QString t = ClipboardRuleText();
    if (!t.isEmpty())
        RepEdit->SetValue(t);
    UpdateButtons();
}

QString TFindRepForm::ClipboardRuleText()
{
    TCustomQozData *history = fPorts.ClipboardHistory ? fPorts.ClipboardHistory() : nullptr;
    TCustomQozFolder *f = history ? history->AsFolder() : nullptr;
    if (!f || !f->FirstChild())
        return QApplication::clipboard()->text();
    ClbPopup->clear();
    AddClipboardEntries(ClbPopup, history);
    auto *btn = qobject_cast<QToolButton *>(sender());
    QWidget *under = btn ? static_cast<QWidget *>(btn) : static_cast<QWidget *>(FindEditBtn);
    QAction *a = Pick(ClbPopup, under->mapToGlobal(QPoint(0, under->height() + 1)));
    auto *item = a ? static_cast<TCustomQozData *>(a->data().value<void *>()) : nullptr;
    if (!item)
        return {};
    switch (item->DataType()) {
    case dtPhrase:
        if (auto *p = dynamic_cast<TQozPhrase *>(item))
            return p->GetPlainText(false);
        return {};
    case dtVariable:
        if (auto *v = dynamic_cast<TQozVariable *>(item))
            return QString::number(v->Value());
        return {};
    case dtTEData:
        if (auto *te = dynamic_cast<TCustomQozPhrase *>(item))
            return te->AsText();
        return {};
    default:
        return {};
    }
}

} // namespace bvx
