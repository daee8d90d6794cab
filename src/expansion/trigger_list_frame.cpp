#include "expansion/trigger_list_frame.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_app_row.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_rows_text.h"
#include "expansion/trigger_simple_rows.h"
#include "ui/dpi_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace bvx
{

namespace
{
// The kinds whose triggers the list edits and replaces on saving.
constexpr TEventTypes EditedTypes = EventTypeBit(etAppWnd) | EventTypeBit(etClbRegEx) | EventTypeBit(etTime) |
                                    EventTypeBit(etAutotext) | EventTypeBit(etRegExAutotext) |
                                    EventTypeBit(etHotkey) | EventTypeBit(etClbWildcard);
} // namespace

TTriggersFrame::TTriggersFrame(QWidget *AOwner, TEventMonitor *Monitor)
    : QFrame(AOwner), fMonitor(Monitor ? Monitor : &EventMonitor())
{
    setObjectName(QStringLiteral("TriggersFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TopTriggerPanel = new QWidget(this);
    TopTriggerPanel->setObjectName(QStringLiteral("TopTriggerPanel"));
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    TopTriggerPanel->setFixedHeight(22 * dpi / 96);
    auto *top = new QHBoxLayout(TopTriggerPanel);
    top->setContentsMargins(4 * dpi / 96, 0, 4 * dpi / 96, 0);
    Label1 = new QLabel(TopTriggerPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    AddBtn = new QToolButton(TopTriggerPanel);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setAutoRaise(true);
    top->addWidget(Label1);
    top->addWidget(AddBtn);
    top->addStretch(1);
    outer->addWidget(TopTriggerPanel);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    TriggerPanel = new QWidget;
    TriggerPanel->setObjectName(QStringLiteral("TriggerPanel"));
    fRowsLayout = new QVBoxLayout(TriggerPanel);
    fRowsLayout->setContentsMargins(0, 0, 0, 0);
    fRowsLayout->setSpacing(0);
    fRowsLayout->addStretch(1);
    ScrollBox->setWidget(TriggerPanel);
    outer->addWidget(ScrollBox, 1);
    TriggerPopup = new QMenu(this);
    for (int i = 0; i < TriggerKindCount; ++i) {
        QAction *a = TriggerPopup->addAction(QString());
        connect(a, &QAction::triggered, this, [this, i] { PopupChoice(i); });
    }
    connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    UpdateAppStyle();
    TranslateUI();
}

TTriggersFrame::~TTriggersFrame()
{
    Clear();
}

int TTriggersFrame::NeededHeight() const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int rows = std::max<int>(1, int(Sections.size()));
    return TopTriggerPanel->height() + rows * TTriggerSectionFrame::kRowHeight96 * dpi / 96;
}

int TTriggersFrame::IndexOf(const TTriggerSectionFrame *Row) const
{
    for (size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i] == Row)
            return int(i);
    return -1;
}

void TTriggersFrame::Changed()
{
    if (!fLoading && OnTriggersChanged)
        OnTriggersChanged(this, NeededHeight());
}

TTriggerSectionFrame *TTriggersFrame::AddSection(TEventType AType, int Pos, bool Replace, int Index)
{
    TTriggerSectionFrame *row = nullptr;
    switch (AType) {
    case etAutotext:
        row = new TTriggerAtextSectionFrame(TriggerPanel, fMonitor, fSmartAutotext);
        break;
    case etRegExAutotext:
        row = new TTriggerRegExSectionFrame(TriggerPanel, fMonitor);
        break;
    case etHotkey:
        row = new TTriggerHkSectionFrame(TriggerPanel, fMonitor);
        break;
    case etAppWnd:
        row = new TTriggerAppSectionFrame(TriggerPanel, fMonitor);
        break;
    case etTime:
        row = new TTriggerTimeSectionFrame(TriggerPanel, fMonitor);
        break;
    case etClbWildcard:
        row = new TTriggerClbSectionFrame(TriggerPanel, fMonitor);
        break;
    case etClbRegEx:
        row = new TTriggerRegExClbSectionFrame(TriggerPanel, fMonitor);
        break;
    default:
        return nullptr;
    }
    if (Index < 0 || Index >= int(Sections.size()))
        Index = -1;
    const bool userChoice = Pos >= 0;
    if (Replace && Index >= 0) {
        TTriggerSectionFrame *old = Sections[size_t(Index)];
        if (old->WasLoaded())
            fModified = true;
        fRowsLayout->removeWidget(old);
        delete old;
        Sections[size_t(Index)] = row;
        fRowsLayout->insertWidget(Index, row);
    } else {
        if (!Sections.empty()) {
            Sections.back()->SetIsLast(false);
            Sections.back()->SetOneAndOnly(false);
        }
        Sections.push_back(row);
        Index = int(Sections.size()) - 1;
        fRowsLayout->insertWidget(Index, row);
    }
    if (Pos < 0)
        for (int p = 0; p < TriggerKindCount; ++p)
            if (TriggerKindType(p) == AType) {
                Pos = p;
                break;
            }
    row->TypeCombo->setCurrentIndex(Pos);
    row->SetShowAutopaste(fShowAutopaste);
    row->SetShowInherit(fShowInherit);
    row->SetIsFolder(fIsFolder);
    row->SetShowDups(fShowDups);
    row->OnDelBtnClick = [this](TTriggerSectionFrame *R) { DeleteSection(R); };
    row->OnTypeComboChange = [this](TTriggerSectionFrame *R, int P) { TypeChange(R, P); };
    row->OnChange = [this](TTriggerSectionFrame *) {
        if (!fLoading && OnChange)
            OnChange(this);
    };
    row->SetData(fData);
    Sections.back()->SetIsLast(true);
    row->SetOneAndOnly(Sections.size() == 1);
    row->show();
    if (!fLoading) {
        ScrollBox->ensureWidgetVisible(row);
        row->FocusMainControl();
    }
    if (auto *a = qobject_cast<TTriggerAtextSectionFrame *>(row)) {
        if (fDefs && (!userChoice || fDefs->AType != etAutotextDefs ||
                      static_cast<const TAutotextEvent *>(fDefs)->RightAutoCharsMode != 12))
            a->SetEvent(fDefs);
        if (Pos == 1) {
            static_cast<TAutotextEvent *>(a->Trigger())->SetSimpleAutoMode(3);
            a->ReloadTrigger();
        }
        if (userChoice)
            a->SimpleComboChange();
    }
    Changed();
    return row;
}

void TTriggersFrame::AddBtnClick()
{
    ReplaceSectionIndex = -1;
    for (int i = int(Sections.size()) - 1; i >= 0; --i)
        if (Sections[size_t(i)]->Empty()) {
            ReplaceSectionIndex = i;
            break;
        }
    if (ReplaceSectionIndex < 0) {
        AddSection(etAutotext, -1, false, -1);
        return;
    }
    TriggerPopup->popup(AddBtn->mapToGlobal(QPoint(0, AddBtn->height())));
}

void TTriggersFrame::PopupChoice(int Pos)
{
    const int index = ReplaceSectionIndex;
    const TEventType type = TriggerKindType(Pos);
    if (index < 0) {
        AddSection(type, Pos, false, -1);
        return;
    }
    QPointer<TTriggerSectionFrame> row = Sections[size_t(index)];
    QMetaObject::invokeMethod(this, [this, row, Pos, type] {
        if (const int i = IndexOf(row); row && i >= 0)
            ReplaceSection(i, Pos, type);
    }, Qt::QueuedConnection);
}

void TTriggersFrame::TypeChange(TTriggerSectionFrame *Row, int Pos)
{
    ReplaceSectionIndex = IndexOf(Row);
    QPointer<TTriggerSectionFrame> row = Row;
    const TEventType type = TriggerKindType(Pos);
    QMetaObject::invokeMethod(this, [this, row, Pos, type] {
        if (const int i = IndexOf(row); row && i >= 0)
            ReplaceSection(i, Pos, type);
    }, Qt::QueuedConnection);
}

void TTriggersFrame::ReplaceSection(int Index, int Pos, TEventType AType)
{
    ReplaceSectionIndex = -1;
    AddSection(AType, Pos, true, Index);
}

void TTriggersFrame::DeleteSection(TTriggerSectionFrame *Row)
{
    if (Sections.size() == 1) {
        if (Row->WasLoaded())
            fModified = true;
        Row->Clear();
        return;
    }
    QPointer<TTriggerSectionFrame> row = Row;
    QMetaObject::invokeMethod(this, [this, row] {
        if (const int i = IndexOf(row); row && i >= 0)
            RemoveSection(i);
    }, Qt::QueuedConnection);
}

void TTriggersFrame::RemoveSection(int Index)
{
    TTriggerSectionFrame *row = Sections[size_t(Index)];
    if (row->WasLoaded())
        fModified = true;
    Sections.erase(Sections.begin() + Index);
    fRowsLayout->removeWidget(row);
    delete row;
    if (!Sections.empty())
        Sections.back()->SetIsLast(true);
    if (Sections.size() == 1)
        Sections.front()->SetOneAndOnly(!Sections.front()->Empty());
    Changed();
}

void TTriggersFrame::Clear()
{
    while (!Sections.empty()) {
        TTriggerSectionFrame *row = Sections.back();
        Sections.pop_back();
        fRowsLayout->removeWidget(row);
        delete row;
    }
}

void TTriggersFrame::Load(void *AData, const QString &SmartAutotext, const QList<TTriggerEvent *> *EventList,
                          int LevelID, const TTriggerEvent *ADefs)
{
    fSmartAutotext = SmartAutotext;
    SetAutotextDefaults(ADefs);
    fData = AData;
    fLoading = true;
    ScrollBox->setUpdatesEnabled(false);
    Clear();
    fModified = false;
    QList<TTriggerEvent *> events;
    if (AData)
        fMonitor->EventsForData(AData, LevelID, events);
    else if (EventList)
        events = *EventList;
    for (TTriggerEvent *e : events)
        if (TTriggerSectionFrame *row = AddSection(e->AType == etAutotextDefs ? etAutotext : e->AType, -1, false, -1))
            row->SetEvent(e);
    if (Sections.empty())
        AddSection(etAutotext, -1, false, -1);
    fLoading = false;
    Changed();
    ScrollBox->setUpdatesEnabled(true);
    ScrollBox->update();
}

bool TTriggersFrame::Modified() const
{
    if (fModified)
        return true;
    for (TTriggerSectionFrame *row : Sections)
        if (row->Modifed())
            return true;
    return false;
}

bool TTriggersFrame::Save(void *AData, bool Active, bool &Registered, int LevelID)
{
    if (!Modified())
        return false;
    fModified = false;
    Registered = false;
    fMonitor->DeleteEvents(AData, EditedTypes, LevelID);
    for (TTriggerSectionFrame *row : Sections) {
        if (row->Empty()) {
            row->Clear();
            continue;
        }
        row->SaveEvent(AData, Active, LevelID);
        Registered = true;
    }
    if (!Registered && LevelID > 1)
        fMonitor->AddLevelData(AData, LevelID);
    Registered = Registered && Active;
    return true;
}

std::vector<std::unique_ptr<TTriggerEvent>> TTriggersFrame::GetEvents()
{
    std::vector<std::unique_ptr<TTriggerEvent>> out;
    for (TTriggerSectionFrame *row : Sections) {
        row->UpdateTrigger();
        if (row->Empty() || !row->Trigger())
            continue;
        std::unique_ptr<TTriggerEvent> copy = fMonitor->GetTriggerOfType(row->Trigger()->AType, nullptr);
        if (!copy)
            continue;
        copy->Assign(row->Trigger());
        out.push_back(std::move(copy));
    }
    return out;
}

void TTriggersFrame::SetAutotextDefaults(const TTriggerEvent *Value)
{
    if (Value) {
        fDefsCopy = fMonitor->GetTriggerOfType(Value->AType, nullptr);
        if (fDefsCopy)
            fDefsCopy->Assign(Value);
        fDefs = fDefsCopy.get();
    } else {
        fDefsCopy.reset();
        fDefs = nullptr;
    }
    for (TTriggerSectionFrame *row : Sections)
        if (auto *a = qobject_cast<TTriggerAtextSectionFrame *>(row))
            a->AssignFolderDefaults(fDefs);
}

void TTriggersFrame::SetShowAutopaste(bool Value)
{
    if (Value == fShowAutopaste)
        return;
    fShowAutopaste = Value;
    for (TTriggerSectionFrame *row : Sections)
        row->SetShowAutopaste(Value);
}

void TTriggersFrame::SetShowDups(bool Value)
{
    if (Value == fShowDups)
        return;
    fShowDups = Value;
    for (TTriggerSectionFrame *row : Sections)
        row->SetShowDups(Value);
}

void TTriggersFrame::SetShowInherit(bool Value)
{
    if (Value == fShowInherit)
        return;
    fShowInherit = Value;
    for (TTriggerSectionFrame *row : Sections)
        row->SetShowInherit(Value);
}

void TTriggersFrame::SetIsFolder(bool Value)
{
    if (Value == fIsFolder)
        return;
    fIsFolder = Value;
    for (TTriggerSectionFrame *row : Sections)
        row->SetIsFolder(Value);
}

void TTriggersFrame::UpdateSmartAutotext(const QString &S)
{
    if (S == fSmartAutotext)
        return;
    fSmartAutotext = S;
    for (TTriggerSectionFrame *row : Sections)
        if (auto *a = qobject_cast<TTriggerAtextSectionFrame *>(row))
            a->UpdateSmartAutotext(S);
}

void TTriggersFrame::ReplaceHotkeyValue(uint16_t curSearchKey, uint16_t AKey)
{
    for (TTriggerSectionFrame *row : Sections)
        if (auto *h = qobject_cast<TTriggerHkSectionFrame *>(row))
            h->ReplaceHotkeyValue(curSearchKey, AKey);
}

void TTriggersFrame::ReplaceAutotextWithValue(
    const QString &AText, const std::function<bool(const QString &, int, int &, int &)> &FindRangeProc)
{
    for (TTriggerSectionFrame *row : Sections)
        if (auto *a = qobject_cast<TTriggerAtextSectionFrame *>(row))
            a->ReplaceAutotextWithValue(AText, FindRangeProc);
}

void TTriggersFrame::TranslateUI()
{
    Label1->setText(TriggerText(41, "Trigger"));
    AddBtn->setToolTip(TriggerText(4369, "Add trigger"));
    const QList<QAction *> acts = TriggerPopup->actions();
    for (int i = 0; i < TriggerKindCount; ++i)
        acts[i]->setText(TriggerKindCaption(i, false));
    for (TTriggerSectionFrame *row : Sections)
        row->TranslateUI();
}

void TTriggersFrame::UpdateUI()
{
    for (TTriggerSectionFrame *row : Sections)
        row->UpdateUI();
}

void TTriggersFrame::UpdateAppStyle()
{
    QImage img;
    if (DrawResIconToBitmap(img, QStringLiteral("BUTTON_ICON_%s18"), logicalDpiX() > 0 ? logicalDpiX() : 96, 32,
                            false) &&
        !img.isNull())
        AddBtn->setIcon(QIcon(QPixmap::fromImage(img)));
    else
        AddBtn->setText(QStringLiteral("+"));
    for (TTriggerSectionFrame *row : Sections)
        row->UpdateAppStyle();
}

void TTriggersFrame::wheelEvent(QWheelEvent *E)
{
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    bar->setValue(bar->value() - E->angleDelta().y() / 120 * 20);
    E->accept();
}

void TTriggersFrame::resizeEvent(QResizeEvent *E)
{
    QFrame::resizeEvent(E);
    UpdateUI();
}

} // namespace bvx
