#include "macrodialogs/mouse_wait_frames.h"

#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "platform/x11/window_info.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Default;
}

QStringList DisplayWindowTitles()
{
    QStringList titles;
    if (!x11::DisplayAvailable())
        return titles;
    for (x11::TWindowId w : x11::TopLevelWindows()) {
        if (!x11::WindowIsViewable(w))
            continue;
        const QString t = x11::WindowTitle(w).left(260);
        if (!t.isEmpty() && !titles.contains(t))
            titles << t;
    }
    return titles;
}

const char *const kModPatterns[] = {"CTRL %s",
                                    "SHIFT %s",
                                    "ALT %s",
                                    "LWIN %s",
                                    "CTRL {#ALT %s}",
                                    "CTRL {#SHIFT %s}",
                                    "CTRL {#LWIN %s}",
                                    "ALT {#SHIFT %s}",
                                    "ALT {#LWIN %s}",
                                    "LWIN {#SHIFT %s}",
                                    "CTRL {#ALT {#SHIFT %s}}",
                                    "CTRL {#ALT {#LWIN %s}}",
                                    "CTRL {#SHIFT {#LWIN %s}}"};
const int kModBraces[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
const char *const kButtons[] = {"LEFTMOUSEBUTTON", "MIDDLEMOUSEBUTTON", "RIGHTMOUSEBUTTON"};

QStringList ModifierItems()
{
    return {QStringLiteral("Ctrl"),
            QStringLiteral("Shift"),
            QStringLiteral("Alt"),
            QStringLiteral("Win"),
            QStringLiteral("Ctrl+Alt"),
            QStringLiteral("Ctrl+Shift"),
            QStringLiteral("Ctrl+Win"),
            QStringLiteral("Alt+Shift"),
            QStringLiteral("Alt+Win"),
            QStringLiteral("Win+Shift"),
            QStringLiteral("Ctrl+Alt+Shift"),
            QStringLiteral("Ctrl+Alt+Win"),
            QStringLiteral("Ctrl+Shift+Win")};
}
} // namespace

std::function<void(QStringList &)> &OnListContentLevels()
{
    static std::function<void(QStringList &)> hook;
    return hook;
}

std::function<QStringList()> &WindowTitlesHook()
{
    static std::function<QStringList()> hook = DisplayWindowTitles;
    return hook;
}

// ---- mouse position -------------------------------------------------------------------

TMousePosForm::TMousePosForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MousePosForm"));
    auto *g = new QGridLayout(this);
    XEdit = RangeSpin(this, "XEdit", -65534, 65535, 0);
    YEdit = RangeSpin(this, "YEdit", -65534, 65535, 0);
    RelCheck = new QCheckBox(MacroText(1683, QStringLiteral("Relative")), this);
    RelCheck->setObjectName(QStringLiteral("RelCheck"));
    g->addWidget(MakeLabel("TntLabel1", 1681, QStringLiteral("X:")), 0, 0);
    g->addWidget(XEdit, 0, 1);
    g->addWidget(MakeLabel("TntLabel2", 1682, QStringLiteral("Y:")), 0, 2);
    g->addWidget(YEdit, 0, 3);
    g->addWidget(RelCheck, 0, 4);
    g->setRowStretch(1, 1);
    for (TStdSpinEdit *s : {XEdit, YEdit})
        connect(s, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    connect(RelCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    resize(S(300), S(71));
}

void TMousePosForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    XEdit->SetPosition(0);
    YEdit->SetPosition(0);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -x"), QStringLiteral(" -y"), QStringLiteral(" -rel")},
        osTrimValues);
    if (s.Has(0))
        XEdit->SetPosition(IntOr(s.Value(0), 0));
    if (s.Has(1))
        YEdit->SetPosition(IntOr(s.Value(1), 0));
    RelCheck->setChecked(s.Has(2));
}

QString TMousePosForm::GetParameters()
{
    QString t = QStringLiteral("-x %1 -y %2").arg(XEdit->Position()).arg(YEdit->Position());
    AppendFlagIf(t, QStringLiteral("rel"), RelCheck->isChecked());
    return t;
}

// ---- mouse click --------------------------------------------------------------------------

TSimMouseForm::TSimMouseForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SimMouseForm"));
    auto *g = new QGridLayout(this);
    ModCombo = new QComboBox(this);
    ModCombo->setObjectName(QStringLiteral("ModCombo"));
    ModCombo->addItems(ModifierItems());
    ModCombo->setMaxVisibleItems(13);
    ModCombo->setCurrentIndex(-1);
    KeysCombo = new QComboBox(this);
    KeysCombo->setObjectName(QStringLiteral("KeysCombo"));
    KeysCombo->addItems({QStringLiteral("Left Mouse Button"), QStringLiteral("Middle Mouse Button"),
                         QStringLiteral("Right Mouse Button")});
    CountEdit = RangeSpin(this, "CountEdit", 1, 2147483647, 1);
    g->addWidget(MakeLabel("Label1", 1261, QStringLiteral("Modifiers:")), 0, 0);
    g->addWidget(ModCombo, 0, 1);
    g->addWidget(MakeLabel("Label4", 1203, QStringLiteral("Buttons:")), 0, 2);
    g->addWidget(KeysCombo, 0, 3);
    g->addWidget(MakeLabel("Label3", 1264, QStringLiteral("Count:")), 0, 4);
    g->addWidget(CountEdit, 0, 5);
    g->setRowStretch(1, 1);
    for (QComboBox *c : {ModCombo, KeysCombo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    connect(CountEdit, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(420), S(47));
}

void TSimMouseForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ModCombo->setCurrentIndex(-1);
    KeysCombo->setCurrentIndex(0);
    CountEdit->SetPosition(1);
    QString text = Value;
    int mod = -1;
    for (int i = 12; i >= 0; --i) {
        const QString pattern = QString::fromLatin1(kModPatterns[i]);
        const QString prefix = pattern.left(pattern.indexOf(QLatin1String("%s")));
        if (!text.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        mod = i;
        text.remove(0, prefix.size());
        text.chop(kModBraces[i]);
    }
    ModCombo->setCurrentIndex(mod);
    for (int i = 2; i >= 0; --i) {
        const QLatin1String word(kButtons[i]);
        const int at = mod >= 0 ? 2 : 0;
        if (!QStringView(text)
                 .mid(qMin(at, int(text.size())))
                 .startsWith(word, Qt::CaseInsensitive))
            continue;
        KeysCombo->setCurrentIndex(i);
        text.remove(0, at + word.size());
        if (mod >= 0)
            text.chop(1);
    }
    const TOptionScan s = ScanFrameOptions(text, {QStringLiteral(" -count")},
                                           osTrimValues);
    if (s.Has(0))
        CountEdit->SetPosition(IntOr(s.Value(0), 1));
}

QString TSimMouseForm::GetParameters()
{
    const int b = KeysCombo->currentIndex();
    if (b < 0 || b > 2)
        return {};
    const int count = CountEdit->Position();
    const QString button = QLatin1String(kButtons[b]) +
                           (count >= 2 ? QStringLiteral(" -count %1").arg(count) : QString());
    const int mod = ModCombo->currentIndex();
    if (mod < 0 || mod > 12)
        return button;
    return QString::fromLatin1(kModPatterns[mod])
        .replace(QStringLiteral("%s"), QStringLiteral("{#") + button + u'}');
}

// ---- balloon -----------------------------------------------------------------------------

TMacroDlgBubble::TMacroDlgBubble(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgBubble"));
    auto *v = new QVBoxLayout(this);
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    InstallEditMacroMenu(TitleEdit);
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    MacroEditorOnClick = new TMacroEditFrame(this);
    MacroEditorOnClick->setObjectName(QStringLiteral("MacroEditorOnClick"));
    v->addWidget(MakeLabel("TntLabel2", 1687, QStringLiteral("Title:")));
    v->addWidget(TitleEdit);
    v->addWidget(MakeLabel("TextLbl", 1686, QStringLiteral("Text:")));
    v->addWidget(MacroEditor, 1);
    v->addWidget(MakeLabel("ClickLbl", 1684, QStringLiteral("OnClick:")));
    v->addWidget(MacroEditorOnClick, 1);
    connect(TitleEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditor, MacroEditorOnClick})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(291));
}

void TMacroDlgBubble::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -text"), QStringLiteral(" -title"), QStringLiteral(" -onclick")},
        osTrimValues);
    MacroEditor->SetText(s.Value(0));
    TitleEdit->setText(s.Value(1));
    MacroEditorOnClick->SetText(s.Value(2));
}

QString TMacroDlgBubble::GetParameters()
{
    // Every part with its blank in front, the first one too.
    QString t;
    if (!TitleEdit->text().isEmpty())
        t += QStringLiteral(" -title ") + TitleEdit->text().left(256);
    if (!MacroEditor->Text().isEmpty())
        t += QStringLiteral(" -text ") + MacroEditor->Text();
    if (!MacroEditorOnClick->Text().isEmpty())
        t += QStringLiteral(" -onclick ") + MacroEditorOnClick->Text();
    return t;
}

// ---- wait ----------------------------------------------------------------------------------

TMacroDlgWaitFor::TMacroDlgWaitFor(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgWaitFor"));
    auto *v = new QVBoxLayout(this);
    auto *tip = MakeLabel("TipLbl", 1871,
                          QStringLiteral("The rest of the phrase waits until this happens."));
    tip->setWordWrap(true);
    v->addWidget(tip);
    auto *box = new QGroupBox(MacroText(1858, QStringLiteral("Wait for:")), this);
    box->setObjectName(QStringLiteral("TypeGroupBox"));
    auto *b = new QGridLayout(box);
    TypeGroup = new QButtonGroup(this);
    const QStringList kinds = {QStringLiteral("Key press"),     QStringLiteral("Characters"),
                               QStringLiteral("Window"),        QStringLiteral("Interval"),
                               QStringLiteral("Date and time"), QStringLiteral("Web page loaded")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], box);
        r->setObjectName(QStringLiteral("TypeRadio%1").arg(i));
        TypeGroup->addButton(r, i);
        b->addWidget(r, i % 3, i / 3);
    }
    v->addWidget(box);
    auto *timeout = new QHBoxLayout;
    TimeoutEdit = RangeSpin(this, "TimeoutEdit", 0, 2147483647, 0);
    timeout->addWidget(MakeLabel("toLbl1", 1872, QStringLiteral("Timeout (0 - no timeout):")));
    timeout->addWidget(TimeoutEdit, 1);
    timeout->addWidget(MakeLabel("toLbl2", 1271, QStringLiteral("ms")));
    v->addLayout(timeout);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const auto page = [this](const char *Name) {
        auto *p = new QWidget(PageControl);
        p->setObjectName(QLatin1String(Name));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        PageControl->addWidget(p);
        return l;
    };
    // Pages in the order of the choices.
    QVBoxLayout *keyPage = page("TabSheet3");
    keyPage->addWidget(MakeLabel("Label3", 1868, QStringLiteral("Key:"), keyPage->parentWidget()));
    KeyEdit = new TVisualHotkeyEdit(keyPage->parentWidget());
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->SetKeyViewMode(kvmOneKey);
    keyPage->addWidget(KeyEdit);
    keyPage->addStretch(1);
    QVBoxLayout *charPage = page("TabSheet4");
    charPage->addWidget(
        MakeLabel("Label4", 1869, QStringLiteral("Text:"), charPage->parentWidget()));
    CharMemo = new QPlainTextEdit(charPage->parentWidget());
    CharMemo->setObjectName(QStringLiteral("CharMemo"));
    charPage->addWidget(CharMemo, 1);
    QVBoxLayout *windowPage = page("TabSheet5");
    TitleCombo = new QComboBox(windowPage->parentWidget());
    TitleCombo->setObjectName(QStringLiteral("TitleCombo"));
    TitleCombo->addItems(
        {QStringLiteral("exact window title"), QStringLiteral("window title contains"),
         QStringLiteral("window title begins with"), QStringLiteral("window title ends with")});
    TitleCombo->setCurrentIndex(-1);
    TitleEdit = new QComboBox(windowPage->parentWidget());
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setEditable(true);
    TitleEdit->setInsertPolicy(QComboBox::NoInsert);
    InstallEditMacroMenu(TitleEdit->lineEdit());
    windowPage->addWidget(TitleCombo);
    windowPage->addWidget(TitleEdit);
    windowPage->addStretch(1);
    QVBoxLayout *intervalPage = page("TabSheet1");
    auto *interval = new QHBoxLayout;
    IntervalEdit = RangeSpin(intervalPage->parentWidget(), "IntervalEdit", 1, 3600000, 1000);
    interval->addWidget(
        MakeLabel("Label1", 1866, QStringLiteral("Interval:"), intervalPage->parentWidget()));
    interval->addWidget(IntervalEdit, 1);
    interval->addWidget(
        MakeLabel("Label6", 1271, QStringLiteral("ms"), intervalPage->parentWidget()));
    intervalPage->addLayout(interval);
    intervalPage->addStretch(1);
    QVBoxLayout *dtPage = page("TabSheet2");
    dtPage->addWidget(
        MakeLabel("Label2", 1867, QStringLiteral("Date and/or time:"), dtPage->parentWidget()));
    DTEdit = new QLineEdit(dtPage->parentWidget());
    DTEdit->setObjectName(QStringLiteral("DTEdit"));
    InstallEditMacroMenu(DTEdit);
    dtPage->addWidget(DTEdit);
    dtPage->addStretch(1);
    QVBoxLayout *webPage = page("TabSheet6");
    webPage->addWidget(
        MakeLabel("UrlLbl", 0, QStringLiteral("Web address:"), webPage->parentWidget()));
    UrlEdit = new QLineEdit(webPage->parentWidget());
    UrlEdit->setObjectName(QStringLiteral("UrlEdit"));
    InstallEditMacroMenu(UrlEdit);
    webPage->addWidget(UrlEdit);
    webPage->addStretch(1);
    v->addWidget(PageControl, 1);
    connect(TypeGroup, &QButtonGroup::idClicked, this, [this] {
        TypeGroupClick();
        DoParamsChange();
    });
    connect(TitleCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    connect(TitleEdit, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    connect(CharMemo, &QPlainTextEdit::textChanged, this, [this] { DoParamsChange(); });
    for (QLineEdit *e : {DTEdit, UrlEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TStdSpinEdit *s : {TimeoutEdit, IntervalEdit})
        connect(s, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    SetKind(wkKey);
    resize(S(320), S(330));
}

int TMacroDlgWaitFor::Kind() const
{
    return TypeGroup->checkedId();
}

void TMacroDlgWaitFor::SetKind(int Kind)
{
    if (QAbstractButton *b = TypeGroup->button(Kind))
        b->setChecked(true);
    TypeGroupClick();
}

void TMacroDlgWaitFor::TypeGroupClick()
{
    PageControl->setCurrentIndex(qMax(0, Kind()));
}

QString TMacroDlgWaitFor::TitlePattern() const
{
    const QString t = TitleEdit->currentText();
    switch (TitleCombo->currentIndex()) {
    case 0:
        return t;
    case 1:
        return u'*' + t + u'*';
    case 2:
        return t + u'*';
    case 3:
        return u'*' + t;
    default:
        return {};
    }
}

void TMacroDlgWaitFor::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fRawKey.clear();
    SetKind(wkKey);
    KeyEdit->SetHotkey(0);
    TimeoutEdit->SetPosition(0);
    IntervalEdit->SetPosition(1000);
    TitleCombo->setCurrentIndex(-1);
    {
        const QSignalBlocker block(TitleEdit);
        TitleEdit->clear();
        if (WindowTitlesHook())
            TitleEdit->addItems(WindowTitlesHook()());
        TitleEdit->setEditText(QString());
    }
    const QStringList table = {QStringLiteral(" -input"),    QStringLiteral(" -chars"),
                               QStringLiteral(" -window"),   QStringLiteral(" -timeout"),
                               QStringLiteral(" -datetime"), QStringLiteral(" -webpageloaded"),
                               QStringLiteral(" -time")};
    const TOptionScan s = ScanFrameOptions(Value, table, osTrimValues);
    // The leftmost kind decides, as it does when the macro runs.
    int kind = -1;
    qsizetype at = -1;
    const int kindEntry[] = {0, 1, 2, 6, 4, 5};
    const QString spaced = u' ' + Value;
    for (int k = 0; k < 6; ++k) {
        if (!s.Has(kindEntry[k]))
            continue;
        const qsizetype i = spaced.indexOf(table[kindEntry[k]], 0, Qt::CaseInsensitive);
        if (i >= 0 && (at < 0 || i < at))
            at = i, kind = k;
    }
    if (s.Has(0)) {
        bool ok = false;
        const int key = s.Value(0).toInt(&ok);
        if (ok && key >= 0 && key <= 65535)
            KeyEdit->SetHotkey(TExShortcut(key));
        else
            fRawKey = s.Value(0);
    }
    if (s.Has(1))
        CharMemo->setPlainText(s.Value(1));
    if (s.Has(2)) {
        const QString p = s.Value(2);
        QString title = p;
        int match = 0;
        if (p.size() > 1 && p.startsWith(u'*') && p.endsWith(u'*'))
            match = 1, title = p.mid(1, p.size() - 2);
        else if (p.size() > 1 && p.endsWith(u'*'))
            match = 2, title.chop(1);
        else if (p.size() > 1 && p.startsWith(u'*'))
            match = 3, title.remove(0, 1);
        TitleCombo->setCurrentIndex(match);
        TitleEdit->setEditText(title);
    }
    if (s.Has(6))
        IntervalEdit->SetPosition(IntOr(s.Value(6), 1000));
    if (s.Has(4))
        DTEdit->setText(s.Value(4));
    if (s.Has(5))
        UrlEdit->setText(s.Value(5));
    if (s.Has(3))
        TimeoutEdit->SetPosition(IntOr(s.Value(3), 0));
    if (kind >= 0)
        SetKind(kind);
}

QString TMacroDlgWaitFor::GetParameters()
{
    QString t;
    switch (Kind()) {
    case wkKey:
        t = QStringLiteral("-input ") + (KeyEdit->Hotkey() == 0 && !fRawKey.isEmpty()
                                             ? fRawKey
                                             : QString::number(KeyEdit->Hotkey()));
        break;
    case wkChars:
        t = QStringLiteral("-chars ") + CharMemo->toPlainText();
        break;
    case wkWindow:
        t = QStringLiteral("-window ") + TitlePattern();
        break;
    case wkInterval:
        t = QStringLiteral("-time ") + QString::number(IntervalEdit->Position());
        break;
    case wkDateTime:
        t = QStringLiteral("-datetime ") + DTEdit->text();
        break;
    case wkWebPage:
        t = QStringLiteral("-webpageloaded ") + UrlEdit->text();
        break;
    default:
        break;
    }
    if (!t.isEmpty() && TimeoutEdit->Position() > 0)
        t += QStringLiteral(" -timeout ") + QString::number(TimeoutEdit->Position());
    return t;
}

// ---- time calculation -----------------------------------------------------------------------

namespace
{
const char *const kTimePresets[] = {"H", "N", "HH:NN"};
}

TMacroDlgTimeCalc::TMacroDlgTimeCalc(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgTimeCalc"));
    auto *g = new QGridLayout(this);
    MacroEditorTime1 = new TMacroEditFrame(this);
    MacroEditorTime1->setObjectName(QStringLiteral("MacroEditorTime1"));
    MacroEditorTime1->SetSingleLineMode(true);
    MacroEditorTime1->setMaximumHeight(S(26));
    MacroEditorTime2 = new TMacroEditFrame(this);
    MacroEditorTime2->setObjectName(QStringLiteral("MacroEditorTime2"));
    MacroEditorTime2->SetSingleLineMode(true);
    MacroEditorTime2->setMaximumHeight(S(26));
    ModeCombo = new QComboBox(this);
    ModeCombo->setObjectName(QStringLiteral("ModeCombo"));
    ModeCombo->addItems({QStringLiteral("Hours"), QStringLiteral("Minutes"), QStringLiteral("Time"),
                         QStringLiteral("Custom")});
    FmtEdit = new QLineEdit(this);
    FmtEdit->setObjectName(QStringLiteral("FmtEdit"));
    auto *round = new QGroupBox(MacroText(1304, QStringLiteral("Round time")), this);
    round->setObjectName(QStringLiteral("RoundGroup"));
    auto *r = new QGridLayout(round);
    RoundCheck = new QCheckBox(round);
    RoundCheck->setObjectName(QStringLiteral("RoundCheck"));
    RoundCombo = new QComboBox(round);
    RoundCombo->setObjectName(QStringLiteral("RoundCombo"));
    RoundCombo->addItems(
        {QStringLiteral("15 Minutes"), QStringLiteral("30 Minutes"), QStringLiteral("1 Hour")});
    PosRoundCheck = new QCheckBox(MacroText(1299, QStringLiteral("Positive only")), round);
    PosRoundCheck->setObjectName(QStringLiteral("PosRoundCheck"));
    r->addWidget(RoundCheck, 0, 0);
    r->addWidget(MakeLabel("RoundLbl1", 1305, QStringLiteral("Round to"), round), 0, 1);
    r->addWidget(RoundCombo, 0, 2);
    r->addWidget(PosRoundCheck, 1, 1, 1, 2);
    r->setColumnStretch(3, 1);
    g->addWidget(MakeLabel("Time1Lbl", 2130, QStringLiteral("Time1:")), 0, 0);
    g->addWidget(MacroEditorTime1, 0, 1);
    g->addWidget(MakeLabel("Time2Lbl", 2131, QStringLiteral("Time2:")), 1, 0);
    g->addWidget(MacroEditorTime2, 1, 1);
    g->addWidget(MakeLabel("ModeLbl", 2132, QStringLiteral("Output:")), 2, 0);
    g->addWidget(ModeCombo, 2, 1);
    g->addWidget(MakeLabel("FmtLbl", 2133, QStringLiteral("Format:")), 3, 0);
    g->addWidget(FmtEdit, 3, 1);
    g->addWidget(round, 4, 0, 1, 2);
    g->setRowStretch(5, 1);
    connect(ModeCombo, &QComboBox::activated, this, [this] {
        ModeComboChange();
        DoParamsChange();
    });
    connect(RoundCheck, &QCheckBox::toggled, this, [this] {
        RoundCheckClick();
        DoParamsChange();
    });
    connect(FmtEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(RoundCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    connect(PosRoundCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditorTime1, MacroEditorTime2})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(384), S(276));
}

void TMacroDlgTimeCalc::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    RoundCombo->setCurrentIndex(0);
    RoundCheck->setChecked(false);
    PosRoundCheck->setChecked(false);
    ModeCombo->setCurrentIndex(3);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -time1 "), QStringLiteral(" -time2 "), QStringLiteral(" -f "),
                QStringLiteral(" -r "), QStringLiteral(" -rp ")});
    MacroEditorTime1->SetText(s.Value(0));
    MacroEditorTime2->SetText(s.Value(1));
    FmtEdit->setText(s.Value(2).trimmed());
    if (const int e = s.FirstOf({3, 4}); e >= 0) {
        const int n = IntOr(s.Value(e), 0);
        RoundCheck->setChecked(n >= 15);
        RoundCombo->setCurrentIndex(n >= 60 ? 2 : n >= 30 ? 1 : 0);
        PosRoundCheck->setChecked(e == 4);
    }
    for (int i = 0; i < 3; ++i)
        if (FmtEdit->text().compare(QLatin1String(kTimePresets[i]), Qt::CaseInsensitive) == 0)
            ModeCombo->setCurrentIndex(i);
    ModeComboChange();
    RoundCheckClick();
}

QString TMacroDlgTimeCalc::GetParameters()
{
    QString t;
    AppendNonEmpty(t, QStringLiteral("time1"), MacroEditorTime1->Text());
    AppendNonEmpty(t, QStringLiteral("time2"), MacroEditorTime2->Text());
    AppendNonEmpty(t, QStringLiteral("f"), FmtEdit->text());
    if (RoundCheck->isChecked()) {
        const int minutes[] = {15, 30, 60};
        t += QStringLiteral(" -r") +
             (PosRoundCheck->isChecked() ? QStringLiteral("p") : QString()) + u' ' +
             QString::number(minutes[qBound(0, RoundCombo->currentIndex(), 2)]);
    }
    return t;
}

void TMacroDlgTimeCalc::ModeComboChange()
{
    const int m = ModeCombo->currentIndex();
    if (m >= 0 && m < 3)
        FmtEdit->setText(QLatin1String(kTimePresets[m]));
    FmtEdit->setEnabled(m == 3);
}

void TMacroDlgTimeCalc::RoundCheckClick()
{
    PosRoundCheck->setEnabled(RoundCheck->isChecked());
}

// ---- content level ------------------------------------------------------------------------

TSetLevelForm::TSetLevelForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SetLevelForm"));
    auto *v = new QVBoxLayout(this);
    auto *tip = MakeLabel("TipLbl", 2142,
                          QStringLiteral("The phrases that follow are taken in this language."));
    tip->setWordWrap(true);
    v->addWidget(tip);
    v->addWidget(MakeLabel("LevelsLbl", 2141, QStringLiteral("Language:")));
    LevelsCombo = new QComboBox(this);
    LevelsCombo->setObjectName(QStringLiteral("LevelsCombo"));
    LevelsCombo->setEditable(true);
    LevelsCombo->setInsertPolicy(QComboBox::NoInsert);
    LevelsCombo->setMaxVisibleItems(20);
    v->addWidget(LevelsCombo);
    v->addStretch(1);
    connect(LevelsCombo, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    resize(S(320), S(100));
}

void TSetLevelForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const QSignalBlocker block(LevelsCombo);
    LevelsCombo->clear();
    QStringList levels;
    if (OnListContentLevels())
        OnListContentLevels()(levels);
    LevelsCombo->addItems(levels);
    LevelsCombo->setEditText(Value);
}

QString TSetLevelForm::GetParameters()
{
    return LevelsCombo->currentText();
}

} // namespace bvx
