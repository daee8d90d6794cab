#include "expansion/trigger_section_frame.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_rows_text.h"
#include "ui/dpi_icons.h"

#include <QAbstractItemView>
#include <QHash>
#include <QIcon>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace bvx
{

QIcon TriggerIcon(const QString &NameFmt, int DPI)
{
    // Every row shows the same few icons: drawn once per name, density and theme.
    static QHash<QString, QIcon> cache;
    const QString key = ThemedIconName(NameFmt) + u'@' + QString::number(DPI);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage img;
        QIcon icon;
        if (DrawResIconToBitmap(img, NameFmt, DPI, 32, false) && !img.isNull())
            icon = QIcon(QPixmap::fromImage(img));
        it = cache.insert(key, icon);
    }
    return it.value();
}

std::function<void(int, int)> &TTriggerSectionFrame::OpenSettingsHook()
{
    static std::function<void(int, int)> hook;
    return hook;
}

TTriggerSectionFrame::TTriggerSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
    : QFrame(AOwner), fMonitor(Monitor ? Monitor : &EventMonitor())
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(Scaled(kRowHeight96));
    TypeCombo = new QComboBox(this);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    for (int i = 0; i < TriggerKindCount; ++i)
        TypeCombo->addItem(QString());
    TypeCombo->setGeometry(Scaled(4), 0, Scaled(150), TypeCombo->sizeHint().height());
    PassWheel(TypeCombo);
    DelBtn = new QToolButton(this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setAutoRaise(true);
    DelBtn->resize(Scaled(22), Scaled(22));
    AutoPasteBtn = new QToolButton(this);
    AutoPasteBtn->setObjectName(QStringLiteral("AutoPasteBtn"));
    AutoPasteBtn->setAutoRaise(true);
    AutoPasteBtn->resize(Scaled(22), Scaled(22));
    AutoPasteBtn->hide();
    AutoPastePopup = new QMenu(this);
    AutoPasteOptsItem = AutoPastePopup->addAction(QString());
    AutoPasteBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AutoPasteBtn, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { AutoPastePopup->popup(AutoPasteBtn->mapToGlobal(P)); });
    connect(AutoPasteOptsItem, &QAction::triggered, this, [] {
        if (OpenSettingsHook())
            OpenSettingsHook()(4, -1);
    });
    connect(AutoPasteBtn, &QToolButton::clicked, this, [this] {
        SetAutoPasteOn(!fAutoPasteOn);
        DoChange();
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(this);
    });
    connect(TypeCombo, &QComboBox::activated, this, [this](int Pos) {
        if (!fSkipTypeChange && OnTypeComboChange)
            OnTypeComboChange(this, Pos);
    });
}

TTriggerSectionFrame::~TTriggerSectionFrame() = default;

void TTriggerSectionFrame::FinishCreate()
{
    UpdateAppStyle();
    TranslateUI();
    InitTrigger();
    if (TTriggerEvent *t = Trigger())
        SetAutoPasteOn(t->AutoPaste);
}

int TTriggerSectionFrame::Scaled(int Pixels96) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return Pixels96 * dpi / 96;
}

std::unique_ptr<TTriggerEvent> TTriggerSectionFrame::NewTrigger(TEventType AType) const
{
    return fMonitor->GetTriggerOfType(AType, nullptr);
}

void TTriggerSectionFrame::InitTrigger()
{
    if (fOrig)
        if (TTriggerEvent *t = Trigger())
            t->Assign(fOrig.get());
}

void TTriggerSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    if (AEvent && AEvent->Data) {
        fWasLoaded = true;
        fOrig = NewTrigger(AEvent->AType);
        if (fOrig)
            fOrig->Assign(AEvent);
    }
    if (AEvent)
        SetAutoPasteOn(AEvent->AutoPaste);
}

void TTriggerSectionFrame::SaveEvent(void *AData, bool Active, int LevelID)
{
    UpdateTrigger();
    TTriggerEvent *t = Trigger();
    if (!t)
        return;
    std::unique_ptr<TTriggerEvent> reg = fMonitor->GetTriggerOfType(t->AType, AData);
    if (!reg)
        return;
    reg->Assign(t);
    reg->Data = AData;
    reg->Active = Active;
    reg->Level = LevelID < 0 ? 1 : LevelID;
    fOrig = NewTrigger(t->AType);
    fOrig->Assign(reg.get());
    fOrig->Data = AData;
    fWasLoaded = true;
    fMonitor->WaitForTrigger(reg.release());
    InitTrigger();
}

bool TTriggerSectionFrame::Modifed()
{
    UpdateTrigger();
    if (!Empty() && !fWasLoaded)
        return true;
    if (!fOrig)
        return false;
    const TTriggerEvent *t = Trigger();
    // Same tells two triggers that fire for the same thing (an autotext by
    // its value alone); an edit of the row's options, with the value kept,
    // is a change as well: the text form holds every stored setting.
    return !t || !fOrig->Same(t) || fOrig->ToString() != t->ToString();
}

void TTriggerSectionFrame::Clear()
{
    fOrig.reset();
    fWasLoaded = false;
    DoChange();
}

void TTriggerSectionFrame::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TTriggerSectionFrame::SetData(void *Value)
{
    fData = Value;
    if (TTriggerEvent *t = Trigger())
        t->Data = Value;
}

void TTriggerSectionFrame::SetAutoPasteOn(bool Value)
{
    fAutoPasteOn = Value;
    SetIcon(AutoPasteBtn, Value ? QStringLiteral("BUTTON_ICON_%s31") : QStringLiteral("BUTTON_ICON_%s35"));
    AutoPasteBtn->setToolTip(Value ? TriggerText(3965, "Paste automatically") : TriggerText(86, "Confirm before pasting"));
}

void TTriggerSectionFrame::SetShowAutopaste(bool Value)
{
    if (Value == fShowAutopaste || !CanShowAutoPaste())
        return;
    fShowAutopaste = Value;
    AutoPasteBtn->setVisible(Value);
    UpdateUI();
}

void TTriggerSectionFrame::TranslateUI()
{
    const int pos = TypeCombo->currentIndex();
    for (int i = 0; i < TriggerKindCount; ++i)
        TypeCombo->setItemText(i, TriggerKindCaption(i, true));
    AutoPasteOptsItem->setText(TriggerText(4388, "Configure confirmation hotkey"));
    fSkipTypeChange = true;
    TypeCombo->setCurrentIndex(pos);
    fSkipTypeChange = false;
    DelBtn->setToolTip(TriggerText(6400, "Delete trigger"));
}

void TTriggerSectionFrame::SetIcon(QToolButton *Button, const QString &NameFmt, bool Smaller) const
{
    if (!Button)
        return;
    int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    if (Smaller)
        dpi = PrevDPIStep(dpi);
    const QIcon icon = TriggerIcon(NameFmt, dpi);
    if (!icon.isNull())
        Button->setIcon(icon);
    else if (Button->text().isEmpty())
        Button->setText(QStringLiteral("•"));
}

void TTriggerSectionFrame::UpdateAppStyle()
{
    SetIcon(DelBtn, QStringLiteral("BUTTON_ICON_%s34"));
    SetAutoPasteOn(fAutoPasteOn);
}

void TTriggerSectionFrame::UpdateUI()
{
    DelBtn->move(width() - DelBtn->width() - Scaled(10), (height() - DelBtn->height()) / 2);
    TypeCombo->move(TypeCombo->x(), (height() - TypeCombo->height()) / 2);
}

void TTriggerSectionFrame::resizeEvent(QResizeEvent *)
{
    UpdateUI();
}

void TTriggerSectionFrame::PassWheel(QWidget *Control)
{
    Control->installEventFilter(this);
    Control->setFocusPolicy(Qt::StrongFocus);
}

bool TTriggerSectionFrame::eventFilter(QObject *Obj, QEvent *E)
{
    if (E->type() != QEvent::Wheel || !qobject_cast<QComboBox *>(Obj))
        return QFrame::eventFilter(Obj, E);
    // The wheel scrolls the list, never the selection.
    auto *we = static_cast<QWheelEvent *>(E);
    QScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (area) {
        const bool horz = we->modifiers() & Qt::ShiftModifier;
        QScrollBar *bar = horz ? area->horizontalScrollBar() : area->verticalScrollBar();
        const int delta = horz && we->angleDelta().x() != 0 ? we->angleDelta().x() : we->angleDelta().y();
        const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : (delta < 0 ? -1 : 0));
        bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * bar->singleStep());
    }
    return true;
}

} // namespace bvx
