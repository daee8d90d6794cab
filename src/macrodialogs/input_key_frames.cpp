#include "macrodialogs/input_key_frames.h"

#include "foundation/codepage.h"
#include "foundation/text_shortening.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// A translated list of items when it has the expected number of them, else
// the English one.
QStringList ListText(int Id, const QStringList &Defaults)
{
    const QStringList t = MacroText(Id).split(u'|');
    return t.size() == Defaults.size() ? t : Defaults;
}

int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Default;
}

QLabel *Hint(TMacroBaseFrame *Frame, int Id, const QString &Default)
{
    auto *l = new QLabel(MacroText(Id, Default), Frame);
    l->setObjectName(QStringLiteral("TipLbl"));
    l->setWordWrap(true);
    return l;
}

QRadioButton *Radio(QGroupBox *Box, QButtonGroup *Group, const QString &Caption, int Id)
{
    auto *r = new QRadioButton(Caption, Box);
    Group->addButton(r, Id);
    Box->layout()->addWidget(r);
    return r;
}

const char *const kTypeWords[] = {"email",   "url",     "filepath", "folderpath",
                                  "letters", "numbers", "text"};
const char *const kPresetExpressions[] = {"^([1-9]|[1-9][0-9])$", "[0-9A-F]+",
                                          "[a-zA-Z]{6}[0-9a-zA-Z]{2}([0-9a-zA-Z]{3})?"};
constexpr int kCustomRequired = 9;

QString Placeholder()
{
    return MacroText(3717, QStringLiteral("(regular expression)"));
}
} // namespace

// ---- input ----------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TInputMForm> &InputTable()
{
    using F = TInputMForm;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -head"), [](F &f, const QString &v) { f.DescEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("head"), f.DescEdit->text()); }},
         {QStringLiteral(" -def"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("def"), f.MacroEditor->Text());
          }},
         {QStringLiteral(" -single"),
          [](F &f, const QString &) { f.SingleCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("single"), f.SingleCheck->isChecked());
          }},
         {QStringLiteral(" -required"),
          [](F &f, const QString &v) {
              const QSignalBlocker block(f.ReqCombo);
              const int type = FormFieldTypeOf(v, 7);
              if (type == 8 || type < 0) {
                  f.ReqCombo->setCurrentIndex(1);
              } else if (type < 7) {
                  f.ReqCombo->setCurrentIndex(type + 2);
              } else {
                  f.ReqCombo->setCurrentIndex(kCustomRequired);
                  QString expr = v;
                  UnescapeMacroText(expr, false);
                  f.RegExCombo->setEditText(expr);
              }
          },
          [](F &f, QString &t) {
              const int r = f.ReqCombo->currentIndex();
              if (r == 1)
                  AppendFlag(t, QStringLiteral("required"));
              else if (r >= 2 && r < kCustomRequired)
                  AppendOption(t, QStringLiteral("required"), QLatin1String(kTypeWords[r - 2]));
              else if (r == kCustomRequired)
                  AppendOption(t, QStringLiteral("required"), EscapeStrayBraces(f.Expression()));
          }}},
        0);
    return table;
}
} // namespace

TInputMForm::TInputMForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("InputMForm"));
    auto *v = new QVBoxLayout(this);
    TipLbl = Hint(this, 1219, QStringLiteral("Asks for a value while the phrase is expanded."));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    InstallEditMacroMenu(DescEdit);
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    SingleCheck = new QCheckBox(MacroText(1223, QStringLiteral("Single line")), this);
    SingleCheck->setObjectName(QStringLiteral("SingleCheck"));
    ReqCombo = new QComboBox(this);
    ReqCombo->setObjectName(QStringLiteral("ReqCombo"));
    ReqCombo->addItems(ListText(1760, {QStringLiteral("No"), QStringLiteral("Anything"),
                                       QStringLiteral("Email"), QStringLiteral("URL"),
                                       QStringLiteral("File path"), QStringLiteral("Folder"),
                                       QStringLiteral("Letters"), QStringLiteral("Numbers"),
                                       QStringLiteral("Text"), QStringLiteral("Custom")}));
    ReqCombo->setMaxVisibleItems(10);
    RegExCombo = new QComboBox(this);
    RegExCombo->setObjectName(QStringLiteral("RegExCombo"));
    RegExCombo->setEditable(true);
    RegExCombo->setInsertPolicy(QComboBox::NoInsert);
    RegExCombo->hide();
    RegExCombo->lineEdit()->installEventFilter(this);
    v->addWidget(TipLbl);
    v->addWidget(MakeLabel("HeadLbl", 1221, QStringLiteral("Header:")));
    v->addWidget(DescEdit);
    v->addWidget(MakeLabel("DefLbl", 1222, QStringLiteral("Default:")));
    v->addWidget(MacroEditor, 1);
    v->addWidget(SingleCheck);
    v->addWidget(MakeLabel("ReqLbl", 1701, QStringLiteral("Required:")));
    auto *req = new QHBoxLayout;
    req->addWidget(ReqCombo);
    req->addWidget(RegExCombo, 1);
    v->addLayout(req);
    connect(DescEdit, &QLineEdit::textChanged, this, [this] { DescEditChange(); });
    connect(ReqCombo, &QComboBox::currentIndexChanged, this, [this] {
        ReqComboChange();
        DoParamsChange();
    });
    connect(SingleCheck, &QCheckBox::clicked, this, [this] {
        SingleCheckClick();
        DoParamsChange();
    });
    // A preset chosen from the list puts its expression in.
    connect(RegExCombo, &QComboBox::activated, this, [this](int Index) {
        if (Index >= 0 && Index < 3) {
            const QSignalBlocker block(RegExCombo);
            RegExCombo->setEditText(QLatin1String(kPresetExpressions[Index]));
        }
        RegExComboEnter();
        DoParamsChange();
    });
    connect(RegExCombo, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(330));
}

bool TInputMForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == RegExCombo->lineEdit()) {
        if (Event->type() == QEvent::FocusIn)
            RegExComboEnter();
        else if (Event->type() == QEvent::FocusOut)
            RegExComboExit();
    }
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

void TInputMForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    {
        const QSignalBlocker block(ReqCombo);
        ReqCombo->setCurrentIndex(0);
    }
    RegExCombo->clear();
    RegExCombo->addItems({MacroText(3720, QStringLiteral("Number from 1 to 99")),
                          MacroText(3721, QStringLiteral("Hexadecimal number")),
                          MacroText(3722, QStringLiteral("Bank identifier code"))});
    RegExCombo->setEditText(QString());
    fMain = InputTable().Read(*this, Value);
    DescEditChange();
    ReqComboCloseUp();
    if (RegExCombo->isVisibleTo(this) && Expression().isEmpty())
        RegExComboExit();
    SingleCheckClick();
}

QString TInputMForm::GetParameters()
{
    return InputTable().Write(*this, fMain);
}

QString TInputMForm::GetAutoVarName()
{
    return TruncateText(DescEdit->text(), 31).trimmed();
}

bool TInputMForm::CanResizeVertically()
{
    return !SingleCheck->isChecked();
}

QString TInputMForm::Expression() const
{
    const QString t = RegExCombo->currentText();
    return t == Placeholder() ? QString() : t;
}

void TInputMForm::DescEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, !DescEdit->text().isEmpty());
    DoParamsChange();
}

void TInputMForm::ReqComboChange()
{
    const int r = ReqCombo->currentIndex();
    if (r == kCustomRequired)
        ReqComboCloseUp();
    else
        RegExCombo->setVisible(false);
    if (r >= 2 && r <= 7)
        SingleCheck->setChecked(true), SingleCheckClick();
}

void TInputMForm::ReqComboCloseUp()
{
    RegExCombo->setVisible(ReqCombo->currentIndex() == kCustomRequired);
    if (RegExCombo->isVisible())
        RegExCombo->setFocus();
}

void TInputMForm::RegExComboExit()
{
    if (RegExCombo->currentText().isEmpty()) {
        const QSignalBlocker block(RegExCombo);
        RegExCombo->setEditText(Placeholder());
    }
    QPalette p = RegExCombo->lineEdit()->palette();
    p.setColor(QPalette::Text, RegExCombo->currentText() == Placeholder()
                                   ? palette().color(QPalette::PlaceholderText)
                                   : palette().color(QPalette::Text));
    RegExCombo->lineEdit()->setPalette(p);
}

void TInputMForm::RegExComboEnter()
{
    QPalette p = RegExCombo->lineEdit()->palette();
    p.setColor(QPalette::Text, palette().color(QPalette::Text));
    RegExCombo->lineEdit()->setPalette(p);
    if (RegExCombo->currentText() == Placeholder()) {
        const QSignalBlocker block(RegExCombo);
        RegExCombo->setEditText(QString());
    }
}

void TInputMForm::SingleCheckClick()
{
    const bool single = SingleCheck->isChecked();
    MacroEditor->setFixedHeight(single ? S(24) : QWIDGETSIZE_MAX);
    if (!single)
        MacroEditor->setMinimumHeight(S(105));
    MacroEditor->SetSingleLineMode(single);
    if (SizeCallback)
        SizeCallback(sizeHint().height());
}

// ---- key press ------------------------------------------------------------------------------

namespace
{
const char *const kKeyNames[] = {
    "F1",          "F2",      "F3",          "F4",      "F5",        "F6",          "F7",
    "F8",          "F9",      "F10",         "F11",     "F12",       "F13",         "F14",
    "F15",         "F16",     "INS",         "HOME",    "END",       "PGDN",        "PGUP",
    "BKSP",        "TAB",     "BREAK",       "DEL",     "LEFT",      "RIGHT",       "UP",
    "DOWN",        "ENTER",   "ESC",         "STANDBY", "PRTSC",     "SPACE",       "BACK",
    "FORWARD",     "REFRESH", "BROWSERSTOP", "SEARCH",  "FAVORITES", "BROWSERHOME", "MUTE",
    "VOLDOWN",     "VOLUP",   "NEXT",        "PREV",    "STOP",      "PLAYPAUSE",   "MAIL",
    "MEDIASELECT", "APP1",    "APP2",        "APPS",    "LMB",       "MMB",         "RMB"};
constexpr int kKeyCount = 56;
constexpr int kListedKeys = 53;
const char *const kModFormats[] = {"CTRL %s",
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
const char *const kModPrefixes[] = {"CTRL",
                                    "SHIFT",
                                    "ALT",
                                    "LWIN",
                                    "CTRL {#ALT",
                                    "CTRL {#SHIFT",
                                    "CTRL {#LWIN",
                                    "ALT {#SHIFT",
                                    "ALT {#LWIN",
                                    "LWIN {#SHIFT",
                                    "CTRL {#ALT {#SHIFT",
                                    "CTRL {#ALT {#LWIN",
                                    "CTRL {#SHIFT {#LWIN"};
const int kModBraces[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
constexpr int kModCount = 13;

QString TrimLeading(const QString &S)
{
    int i = 0;
    while (i < S.size() && S.at(i) <= u' ')
        ++i;
    return S.mid(i);
}
} // namespace

TSimKeyForm::TSimKeyForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SimKeyForm"));
    auto *g = new QGridLayout(this);
    ModCombo = new QComboBox(this);
    ModCombo->setObjectName(QStringLiteral("ModCombo"));
    ModCombo->addItems(ListText(
        1570, {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"),
               QStringLiteral("Win"), QStringLiteral("Ctrl+Alt"), QStringLiteral("Ctrl+Shift"),
               QStringLiteral("Ctrl+Win"), QStringLiteral("Alt+Shift"), QStringLiteral("Alt+Win"),
               QStringLiteral("Win+Shift"), QStringLiteral("Ctrl+Alt+Shift"),
               QStringLiteral("Ctrl+Alt+Win"), QStringLiteral("Ctrl+Shift+Win")}));
    ModCombo->setMaxVisibleItems(kModCount);
    ModCombo->setCurrentIndex(-1);
    KeysCombo = new QComboBox(this);
    KeysCombo->setObjectName(QStringLiteral("KeysCombo"));
    QStringList keys = {QString()};
    for (int i = 1; i <= 16; ++i)
        keys << QStringLiteral("F%1").arg(i);
    keys << QStringList{QStringLiteral("Insert"),
                        QStringLiteral("Home"),
                        QStringLiteral("End"),
                        QStringLiteral("PageDown"),
                        QStringLiteral("PageUp"),
                        QStringLiteral("Backspace"),
                        QStringLiteral("Tab"),
                        QStringLiteral("Break"),
                        QStringLiteral("Del"),
                        QStringLiteral("Left"),
                        QStringLiteral("Right"),
                        QStringLiteral("Up"),
                        QStringLiteral("Down"),
                        QStringLiteral("Enter"),
                        QStringLiteral("Esc"),
                        QStringLiteral("Standby"),
                        QStringLiteral("PrintScreen"),
                        QStringLiteral("Space"),
                        QStringLiteral("Browser Back"),
                        QStringLiteral("Browser Forward"),
                        QStringLiteral("Browser Refresh"),
                        QStringLiteral("Browser Stop"),
                        QStringLiteral("Browser Search"),
                        QStringLiteral("Browser Favorites"),
                        QStringLiteral("Browser Home"),
                        QStringLiteral("Mute"),
                        QStringLiteral("Volume Down"),
                        QStringLiteral("Volume Up"),
                        QStringLiteral("Next Track"),
                        QStringLiteral("Previous Track"),
                        QStringLiteral("Stop"),
                        QStringLiteral("Play / Pause"),
                        QStringLiteral("Mail"),
                        QStringLiteral("Select Media"),
                        QStringLiteral("App1"),
                        QStringLiteral("App2"),
                        QStringLiteral("Apps")};
    KeysCombo->addItems(ListText(1800, keys));
    CharsEdit = new QLineEdit(this);
    CharsEdit->setObjectName(QStringLiteral("CharsEdit"));
    CountEdit = new TMacroEditFrame(this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    CountEdit->SetSingleLineMode(true);
    CountEdit->setMaximumHeight(S(26));
    CountEdit->SetText(QStringLiteral("1"));
    g->addWidget(MakeLabel("Label1", 1261, QStringLiteral("Modifiers:")), 0, 0);
    g->addWidget(ModCombo, 0, 1);
    g->addWidget(MakeLabel("Label4", 1262, QStringLiteral("Function keys:")), 1, 0);
    g->addWidget(KeysCombo, 1, 1);
    g->addWidget(MakeLabel("Label2", 1263, QStringLiteral("Chars:")), 2, 0);
    g->addWidget(CharsEdit, 2, 1);
    g->addWidget(MakeLabel("Label3", 1264, QStringLiteral("Count:")), 3, 0);
    g->addWidget(CountEdit, 3, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    connect(CharsEdit, &QLineEdit::textChanged, this, [this] {
        KeysCombo->setEnabled(CharsEdit->text().isEmpty());
        DoParamsChange();
    });
    connect(KeysCombo, &QComboBox::currentIndexChanged, this, [this] {
        CharsEdit->setEnabled(KeysCombo->currentIndex() <= 0);
        DoParamsChange();
    });
    connect(ModCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    CountEdit->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(160));
}

void TSimKeyForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ModCombo->setCurrentIndex(-1);
    KeysCombo->setCurrentIndex(-1);
    QString text = Value;
    int offset = 0;
    int mod = -1;
    for (int i = kModCount - 1; i >= 0; --i) {
        const QLatin1String prefix(kModPrefixes[i]);
        if (!text.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        mod = i;
        text.remove(0, prefix.size());
        text.chop(kModBraces[i]);
        text = TrimLeading(text);
        offset = 2;
    }
    if (mod >= 0)
        ModCombo->setCurrentIndex(mod);
    for (int i = kKeyCount; i >= 1; --i) {
        const QLatin1String name(kKeyNames[i - 1]);
        if (QStringView(text)
                .mid(qMin(offset, int(text.size())))
                .startsWith(name, Qt::CaseInsensitive)) {
            KeysCombo->setCurrentIndex(i <= kListedKeys ? i : -1);
            text.remove(0, offset + name.size());
            if (mod >= 0)
                text.chop(1);
            offset = 0;
        }
    }
    const TOptionScan s =
        ScanFrameOptions(text, {QStringLiteral(" -chars "), QStringLiteral(" -count ")},
                         0);
    if (s.Has(0))
        CharsEdit->setText(s.Value(0));
    CountEdit->SetText(s.Value(1).isEmpty() ? QStringLiteral("1") : s.Value(1));
}

QString TSimKeyForm::GetParameters()
{
    const int k = KeysCombo->isEnabled() ? KeysCombo->currentIndex() : -1;
    const QString key = k > 0 && k <= kListedKeys ? QLatin1String(kKeyNames[k - 1]) : QString();
    const QString count = CountEdit->Text();
    const QString countPart =
        !count.isEmpty() && count != u"1" ? QStringLiteral(" -count ") + count : QString();
    const QString chars = CharsEdit->text();
    const int mod = ModCombo->currentIndex();
    if (mod < 0 || mod >= kModCount)
        return key.isEmpty() ? QStringLiteral("NONE -chars ") + chars + countPart : key + countPart;
    const QString format = QLatin1String(kModFormats[mod]);
    if (!key.isEmpty())
        return QString(format).replace(QStringLiteral("%s"),
                                       QStringLiteral("{#") + key + countPart + u'}');
    if (CharsEdit->isEnabled() && !chars.isEmpty())
        return QString(format).replace(QStringLiteral("%s"),
                                       QStringLiteral("-chars ") + chars + countPart);
    return QString(format).remove(QStringLiteral(" %s"));
}

QString TSimKeyForm::GetAutoVarName()
{
    QStringList parts;
    if (ModCombo->currentIndex() >= 0)
        parts << ModCombo->currentText();
    if (KeysCombo->currentIndex() > 0)
        parts << KeysCombo->currentText();
    else if (CharsEdit->isEnabled() && !CharsEdit->text().isEmpty())
        parts << CharsEdit->text();
    return parts.join(u'+');
}

// ---- character code --------------------------------------------------------------------------

namespace
{
class TCharCombo : public QComboBox
{
public:
    TCharCombo(TAscForm *Form, QWidget *Parent) : QComboBox(Parent), fForm(Form) {}
    void showPopup() override
    {
        fForm->CharComboDropDown();
        QComboBox::showPopup();
    }

private:
    TAscForm *fForm;
};
} // namespace

TAscForm::TAscForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("AscForm"));
    auto *v = new QVBoxLayout(this);
    CharCombo = new TCharCombo(this, this);
    CharCombo->setObjectName(QStringLiteral("CharCombo"));
    CharCombo->setEditable(true);
    CharCombo->setInsertPolicy(QComboBox::NoInsert);
    CharCombo->setMaxVisibleItems(20);
    v->addWidget(
        Hint(this, 1207,
             QStringLiteral("Gives the character of a code: type the character or its code.")));
    v->addWidget(MakeLabel("CharLbl", 1206, QStringLiteral("Character:")));
    v->addWidget(CharCombo);
    v->addStretch(1);
    // A chosen item leaves its character alone in the field.
    connect(CharCombo, &QComboBox::activated, this, [this](int Index) {
        const QString item = CharCombo->itemText(Index);
        const qsizetype gap = item.indexOf(QLatin1String("  "));
        if (gap >= 0) {
            const QSignalBlocker block(CharCombo);
            CharCombo->setEditText(item.mid(gap + 2));
        }
        DoParamsChange();
    });
    connect(CharCombo, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    resize(S(280), S(120));
}

void TAscForm::CharComboDropDown()
{
    const QString keep = CharCombo->currentText();
    const QSignalBlocker block(CharCombo);
    CharCombo->clear();
    for (int code = 33; code <= 255; ++code)
        CharCombo->addItem(QString::number(code) + QStringLiteral("  ") +
                           AnsiToString(QByteArray(1, char(code))));
    CharCombo->setEditText(keep);
}

void TAscForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fShownCode = {};
    CharCombo->setEditText(QString());
    if (Value.isEmpty())
        return;
    const int code = IntOr(Value, 33);
    CharCombo->setEditText(code < 33 ? Value : AnsiToString(QByteArray(1, char(code & 0xff))));
    // A code below 33 shows as its number; left so, it stays that code and is
    // not taken for the digit it is written with.
    if (code < 33)
        fShownCode = {CharCombo->currentText(), Value};
}

QString TAscForm::GetParameters()
{
    const QString t = CharCombo->currentText();
    if (!fShownCode.first.isEmpty() && t == fShownCode.first)
        return fShownCode.second;
    if (t.size() != 1)
        return t;
    const QByteArray b = StringToAnsi(t);
    return b.isEmpty() ? t : QString::number(quint8(b.at(0)));
}

QString TAscForm::GetAutoVarName()
{
    const QString t = CharCombo->currentText();
    return t.size() >= 2 ? u'#' + t : t;
}

// ---- random number -----------------------------------------------------------------------------

TRndForm::TRndForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("RndForm"));
    auto *v = new QVBoxLayout(this);
    ValueEdit = RangeSpin(this, "ValueEdit", 1, 2147483647, 1);
    v->addWidget(Hint(this, 1246, QStringLiteral("Output random value between 0 and X")));
    v->addWidget(ValueEdit);
    v->addStretch(1);
    connect(ValueEdit, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(280), S(100));
}

void TRndForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ValueEdit->SetPosition(Value.isEmpty() ? 1 : IntOr(Value, 100));
}

QString TRndForm::GetParameters()
{
    return QString::number(ValueEdit->Position());
}

// ---- delay -----------------------------------------------------------------------------------

TSleepForm::TSleepForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SleepForm"));
    auto *g = new QGridLayout(this);
    ValueEdit = RangeSpin(this, "ValueEdit", 1, 2147483647, 3000);
    g->addWidget(MakeLabel("Label2", 1272, QStringLiteral("Delay:")), 0, 0);
    g->addWidget(ValueEdit, 0, 1);
    g->addWidget(MakeLabel("msLbl", 1271, QStringLiteral("ms")), 0, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(1, 1);
    connect(ValueEdit, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(260), S(70));
}

void TSleepForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ValueEdit->SetMax(10000);
    ValueEdit->SetPosition(Value.isEmpty() ? 3000 : IntOr(Value, 3000));
}

QString TSleepForm::GetParameters()
{
    return QString::number(ValueEdit->Position());
}

QString TSleepForm::GetAutoVarName()
{
    QString pattern = MacroText(4116, QStringLiteral("Wait %d ms"));
    return pattern.replace(QStringLiteral("%d"), QString::number(ValueEdit->Position()));
}

// ---- clipboard
// -----------------------------------------------------------------------------------

TClipboardForm::TClipboardForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("ClipboardForm"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(MacroText(1311, QStringLiteral("Actions")), this);
    box->setObjectName(QStringLiteral("ActGroupBox"));
    box->setLayout(new QVBoxLayout);
    ActGroup = new QButtonGroup(this);
    CutRadio = Radio(box, ActGroup, QStringLiteral("Cut"), 0);
    CopyRadio = Radio(box, ActGroup, QStringLiteral("Copy"), 1);
    PasteRadio = Radio(box, ActGroup, QStringLiteral("Paste"), 2);
    CutRadio->setChecked(true);
    v->addWidget(box);
    v->addStretch(1);
    connect(ActGroup, &QButtonGroup::idClicked, this, [this] { DoParamsChange(); });
    resize(S(240), S(130));
}

int TClipboardForm::ItemIndex() const
{
    return ActGroup->checkedId();
}

void TClipboardForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const QString t = Value.trimmed();
    (t.compare(u"-cut", Qt::CaseInsensitive) == 0    ? CutRadio
     : t.compare(u"-copy", Qt::CaseInsensitive) == 0 ? CopyRadio
                                                     : PasteRadio)
        ->setChecked(true);
}

QString TClipboardForm::GetParameters()
{
    switch (ItemIndex()) {
    case 0:
        return QStringLiteral("-cut");
    case 1:
        return QStringLiteral("-copy");
    default:
        return QStringLiteral("-paste");
    }
}

// ---- paste options -----------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TPasteOptsForm> &PasteOptsTable()
{
    using F = TPasteOptsForm;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -pastespeed"),
          [](F &f, const QString &v) { f.DelayEdit->SetPosition(IntOr(v, 0)); },
          [](F &f, QString &t) {
              if (f.DelayEdit->Position() > 0)
                  AppendOption(t, QStringLiteral("pastespeed"),
                               QString::number(f.DelayEdit->Position()));
          }},
         {QStringLiteral(" -method"),
          [](F &f, const QString &v) {
              if (v.compare(u"kbk", Qt::CaseInsensitive) == 0)
                  f.KeyRadio->setChecked(true);
              else if (v.compare(u"cb", Qt::CaseInsensitive) == 0)
                  f.ClipboardRadio->setChecked(true);
          },
          [](F &f, QString &t) {
              if (f.ItemIndex() == 1)
                  AppendOption(t, QStringLiteral("method"), QStringLiteral("kbk"));
              else if (f.ItemIndex() == 2)
                  AppendOption(t, QStringLiteral("method"), QStringLiteral("cb"));
          }}},
        osTrimValues);
    return table;
}
} // namespace

TPasteOptsForm::TPasteOptsForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("PasteOptsForm"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(
        Hint(this, 1326, QStringLiteral("How the rest of the phrase is put into the target.")));
    auto *box = new QGroupBox(MacroText(1321, QStringLiteral("Paste method")), this);
    box->setObjectName(QStringLiteral("ActGroupBox"));
    box->setLayout(new QVBoxLayout);
    ActGroup = new QButtonGroup(this);
    AutoRadio = Radio(box, ActGroup, QStringLiteral("Automatic"), 0);
    KeyRadio = Radio(box, ActGroup, QStringLiteral("Key-by-Key"), 1);
    ClipboardRadio = Radio(box, ActGroup, QStringLiteral("Clipboard"), 2);
    v->addWidget(box);
    auto *delay = new QHBoxLayout;
    DelayEdit = RangeSpin(this, "DelayEdit", 0, 500, 0);
    auto *label = MakeLabel("DelayLbl", 1325, QStringLiteral("Key delay:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delay->addWidget(label);
    delay->addWidget(DelayEdit, 1);
    delay->addWidget(MakeLabel("msLbl", 1271, QStringLiteral("ms")));
    v->addLayout(delay);
    v->addStretch(1);
    AutoRadio->setChecked(true);
    connect(ActGroup, &QButtonGroup::idClicked, this, [this] { DoParamsChange(); });
    connect(DelayEdit, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(280), S(200));
}

int TPasteOptsForm::ItemIndex() const
{
    return ActGroup->checkedId();
}

void TPasteOptsForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    AutoRadio->setChecked(true);
    DelayEdit->SetPosition(0);
    fMain = PasteOptsTable().Read(*this, Value);
}

QString TPasteOptsForm::GetParameters()
{
    return PasteOptsTable().Write(*this, fMain);
}

} // namespace bvx
