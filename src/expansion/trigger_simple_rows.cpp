#include "expansion/trigger_simple_rows.h"

#include "expansion/trigger_rows_text.h"
#include "ui/hotkey_edits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace bvx
{

// ---------------------------------------------------------------- hotkey

TTriggerHkSectionFrame::TTriggerHkSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
    : TTriggerSectionFrame(AOwner, Monitor)
{
    setObjectName(QStringLiteral("TriggerHkSectionFrame"));
    ShortEdit = new TVisualHotkeyEdit(this);
    ShortEdit->setObjectName(QStringLiteral("ShortEdit"));
    ShortEdit->move(TypeCombo->geometry().right() + 1 + 4, 0);
    ShortEdit->SetShowResetButton(false);
    ShortEdit->SetRestrictHotkeys(true);
    ShortEdit->Translate();
    ShortEdit->OnChange = [this] { DoChange(); };
    FinishCreate();
    Clear();
}

TTriggerHkSectionFrame::~TTriggerHkSectionFrame() = default;

void TTriggerHkSectionFrame::InitTrigger()
{
    fTrigger.reset(static_cast<THotkeyEvent *>(NewTrigger(etHotkey).release()));
    fTrigger->Data = Data();
    TTriggerSectionFrame::InitTrigger();
}

void TTriggerHkSectionFrame::Clear()
{
    TTriggerSectionFrame::Clear();
    ShortEdit->SetHotkey(0);
}

bool TTriggerHkSectionFrame::Empty()
{
    return ShortEdit->Hotkey() == 0;
}

void TTriggerHkSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    TTriggerSectionFrame::SetEvent(AEvent);
    if (!AEvent)
        return;
    fTrigger->Assign(AEvent);
    ShortEdit->SetHotkey(TExShortcut(fTrigger->AValue & 0xFFFF));
}

void TTriggerHkSectionFrame::UpdateTrigger()
{
    // A lone mouse button is no hotkey; a bad keyboard hotkey is kept as entered.
    if (ShortEdit->IsBadHotkey() && ShortEdit->IsSignleMouseKey())
        fTrigger->AValue = 0;
    else
        fTrigger->AValue = ShortEdit->Hotkey();
}

void TTriggerHkSectionFrame::ReplaceHotkeyValue(uint16_t curSearchKey, uint16_t AKey)
{
    if (ShortEdit->Hotkey() == curSearchKey)
        ShortEdit->SetHotkey(AKey);
}

void TTriggerHkSectionFrame::FocusMainControl()
{
    if (ShortEdit->isVisible() && ShortEdit->isEnabled())
        ShortEdit->setFocus(Qt::OtherFocusReason);
}

void TTriggerHkSectionFrame::UpdateUI()
{
    TTriggerSectionFrame::UpdateUI();
    if (!ShortEdit)
        return;
    const int left = TypeCombo->geometry().right() + 1 + 4;
    const int w = std::clamp(DelBtn->x() - left - Scaled(6), Scaled(300), Scaled(500));
    const int h = ShortEdit->sizeHint().height();
    ShortEdit->setGeometry(left, (height() - h) / 2, w, h);
}

// ---------------------------------------------------------------- time

namespace
{
// The separator between hours and minutes in the user's short time format.
QString TimeSeparator()
{
    const QString t = TriggerTimeText(0);
    return t.size() > 2 ? t.mid(2, 1) : QStringLiteral(":");
}
} // namespace

TTriggerTimeSectionFrame::TTriggerTimeSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
    : TTriggerSectionFrame(AOwner, Monitor)
{
    setObjectName(QStringLiteral("TriggerTimeSectionFrame"));
    MaskEdit = new QLineEdit(this);
    MaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    MaskEdit->setInputMask(QStringLiteral("99") + TimeSeparator() + QStringLiteral("99;_"));
    MaskEdit->setGeometry(Scaled(160), 0, Scaled(70), TypeCombo->height());
    connect(MaskEdit, &QLineEdit::textChanged, this, [this] { DoChange(); });
    AutoPasteBtn->show();
    FinishCreate();
    Clear();
}

TTriggerTimeSectionFrame::~TTriggerTimeSectionFrame() = default;

void TTriggerTimeSectionFrame::InitTrigger()
{
    fTrigger.reset(static_cast<TTimeEvent *>(NewTrigger(etTime).release()));
    fTrigger->Data = Data();
    TTriggerSectionFrame::InitTrigger();
}

void TTriggerTimeSectionFrame::Clear()
{
    TTriggerSectionFrame::Clear();
    MaskEdit->clear();
}

double TTriggerTimeSectionFrame::ReadTime() const
{
    QString text = MaskEdit->text().trimmed();
    text.replace(TimeSeparator(), QStringLiteral(":"));
    QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QLocale().toTime(MaskEdit->text().trimmed(), QLocale::ShortFormat);
    if (!t.isValid())
        return 0;
    return t.msecsSinceStartOfDay() / 86400000.0;
}

bool TTriggerTimeSectionFrame::Empty()
{
    return ReadTime() == 0;
}

void TTriggerTimeSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    TTriggerSectionFrame::SetEvent(AEvent);
    if (!AEvent)
        return;
    fTrigger->Assign(AEvent);
    MaskEdit->setText(TriggerTimeText(fTrigger->AValue));
}

void TTriggerTimeSectionFrame::UpdateTrigger()
{
    fTrigger->AValue = ReadTime();
    fTrigger->AutoPaste = AutoPasteOn();
}

void TTriggerTimeSectionFrame::FocusMainControl()
{
    if (MaskEdit->isVisible() && MaskEdit->isEnabled())
        MaskEdit->setFocus(Qt::OtherFocusReason);
}

void TTriggerTimeSectionFrame::UpdateAppStyle()
{
    TTriggerSectionFrame::UpdateAppStyle();
    if (MaskEdit)
        MaskEdit->setPalette(palette());
}

void TTriggerTimeSectionFrame::UpdateUI()
{
    TTriggerSectionFrame::UpdateUI();
    if (!MaskEdit)
        return;
    MaskEdit->move(MaskEdit->x(), (height() - MaskEdit->height()) / 2);
    AutoPasteBtn->move(MaskEdit->geometry().right() + 1 + 6, (height() - AutoPasteBtn->height()) / 2);
}

// ---------------------------------------------------------------- text rows

namespace
{
struct TRegExTemplate {
    const char *Caption;
    const char *Expression;
};
constexpr TRegExTemplate RegExTemplates[8] = {
    {"E-Mail Adresse", R"(.+@.+\.[^.]{2,})"},
    {"URL", R"(([Hh][Tt][Tt][Pp][Ss]?|[Ff][Tt][Pp]):\/\/(.+))"},
    {"ISBN", R"((ISBN )?\d-\d{6}-\d\d-\d)"},
    {"IP4 Adresse", R"((?:[0-9]{1,3}\.){3}[0-9]{1,3})"},
    {"IP6 Adresse", R"(([0-9A-Fa-f]{4}:){7}[0-9A-Fa-f]{4})"},
    {"MAC Adresse", R"([\dA-Fa-f]{2}([-: ]?[\dA-Fa-f]{2}){5})"},
    {"Uhrzeit (24h)", R"(([01]?\d|2[0-3]):([0-5]?\d))"},
    {"Uhrzeit 12h", R"((0\d|1[012]|\d):([0-5]?\d))"},
};
} // namespace

const QString &TTriggerTextSectionFrame::RegExTemplate(int Index)
{
    static const QList<QString> table = [] {
        QList<QString> t;
        for (const TRegExTemplate &e : RegExTemplates)
            t << QString::fromLatin1(e.Expression);
        return t;
    }();
    static const QString none;
    return Index >= 0 && Index < table.size() ? table[Index] : none;
}

TTriggerTextSectionFrame::TTriggerTextSectionFrame(QWidget *AOwner, TEventMonitor *Monitor, TEventType AType)
    : TTriggerSectionFrame(AOwner, Monitor), fType(AType)
{
    QWidget *control;
    if (AType == etClbWildcard) {
        setObjectName(QStringLiteral("TriggerClbSectionFrame"));
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("Edit"));
        connect(Edit, &QLineEdit::textChanged, this, [this] { DoChange(); });
        control = Edit;
    } else {
        setObjectName(AType == etRegExAutotext ? QStringLiteral("TriggerRegExSectionFrame")
                                               : QStringLiteral("TriggerRegExClbSectionFrame"));
        RegExEdit = new QComboBox(this);
        RegExEdit->setObjectName(AType == etRegExAutotext ? QStringLiteral("RegExAbbrEdit") : QStringLiteral("Edit"));
        RegExEdit->setEditable(true);
        RegExEdit->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 0; i < 8; ++i)
            RegExEdit->addItem(QString());
        PassWheel(RegExEdit);
        connect(RegExEdit, &QComboBox::activated, this, [this](int I) { EditSelect(I); });
        connect(RegExEdit, &QComboBox::editTextChanged, this, [this] { DoChange(); });
        control = RegExEdit;
    }
    control->setGeometry(Scaled(160), 0, Scaled(200), TypeCombo->height());
    AutoPasteBtn->show();
    FinishCreate();
    Clear();
}

TTriggerTextSectionFrame::~TTriggerTextSectionFrame() = default;

void TTriggerTextSectionFrame::TranslateUI()
{
    TTriggerSectionFrame::TranslateUI();
    if (!RegExEdit)
        return;
    const QString text = RegExEdit->currentText();
    for (int i = 0; i < 8; ++i)
        RegExEdit->setItemText(i, TriggerText(4130 + i, RegExTemplates[i].Caption));
    RegExEdit->setEditText(text);
}

QString TTriggerTextSectionFrame::Text() const
{
    return Edit ? Edit->text() : RegExEdit->currentText();
}

void TTriggerTextSectionFrame::SetText(const QString &S)
{
    if (Edit)
        Edit->setText(S);
    else {
        RegExEdit->setCurrentIndex(-1);
        RegExEdit->setEditText(S);
    }
}

void TTriggerTextSectionFrame::EditSelect(int Index)
{
    if (!RegExEdit || Index < 0 || Index >= 8)
        return;
    // After the combo box has put the entry's caption into the text.
    QMetaObject::invokeMethod(this, [this, Index] {
        RegExEdit->setCurrentIndex(-1);
        RegExEdit->setEditText(RegExTemplate(Index));
        if (QLineEdit *e = RegExEdit->lineEdit())
            e->setCursorPosition(int(e->text().size()));
    }, Qt::QueuedConnection);
}

void TTriggerTextSectionFrame::InitTrigger()
{
    fTrigger = NewTrigger(fType);
    fTrigger->Data = Data();
    TTriggerSectionFrame::InitTrigger();
}

void TTriggerTextSectionFrame::Clear()
{
    TTriggerSectionFrame::Clear();
    SetText(QString());
}

bool TTriggerTextSectionFrame::Empty()
{
    return Text().isEmpty();
}

void TTriggerTextSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    TTriggerSectionFrame::SetEvent(AEvent);
    if (!AEvent)
        return;
    fTrigger->Assign(AEvent);
    SetText(fTrigger->TriggerValueString());
}

void TTriggerTextSectionFrame::UpdateTrigger()
{
    if (auto *s = dynamic_cast<TStrEvent *>(fTrigger.get()))
        s->AValue = Text();
    else if (auto *r = dynamic_cast<TRegExAutotextEvent *>(fTrigger.get()))
        r->AValue = Text();
    fTrigger->AutoPaste = AutoPasteOn();
}

void TTriggerTextSectionFrame::FocusMainControl()
{
    QWidget *w = Edit ? static_cast<QWidget *>(Edit) : RegExEdit;
    if (w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void TTriggerTextSectionFrame::UpdateUI()
{
    TTriggerSectionFrame::UpdateUI();
    QWidget *w = Edit ? static_cast<QWidget *>(Edit) : RegExEdit;
    if (!w)
        return;
    AutoPasteBtn->move(DelBtn->x() - AutoPasteBtn->width() - Scaled(6), (height() - AutoPasteBtn->height()) / 2);
    const QWidget *b = ShowAutopaste() ? static_cast<QWidget *>(AutoPasteBtn) : DelBtn;
    w->setGeometry(w->x(), (height() - w->height()) / 2, std::max(Scaled(40), b->x() - w->x() - Scaled(6)), w->height());
}

} // namespace bvx
