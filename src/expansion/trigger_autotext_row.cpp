#include "expansion/trigger_autotext_row.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_list_frame.h"
#include "expansion/trigger_rows_text.h"
#include "foundation/text_chars.h"
#include "foundation/text_delimiters.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolButton>

namespace bvx
{

TAutotextRowHooks &AutotextRowHooks()
{
    static TAutotextRowHooks hooks;
    return hooks;
}

namespace
{
struct TTimingEntry {
    int Text;
    const char *Caption;
    const char *Icon;
    int Hint;
    const char *HintText;
};
constexpr TTimingEntry TimingEntries[4] = {
    {4437, "Execute as detected", "BUTTON_ICON_%s31", 3965, "Paste automatically"},
    {4440, "Manual confirmation", "BUTTON_ICON_%s35", 86, "Confirm before pasting"},
    {4439, "Execute on typing pause", "BUTTON_ICON_%s46", 4436, "Executes on a typing pause"},
    {4438, "Execute on fast typing only", "BUTTON_ICON_%s45", 4435, "Executes on fast typing only"},
};
struct TPositionEntry {
    int Mode;
    const char *Caption;
};
// The word-position menu in its order; the Tag of each entry is 4393 + mode.
constexpr TPositionEntry PositionEntries[5] = {
    {0, "Default"}, {3, "At the end of the word"}, {4, "In the middle of the word"}, {1, "Entire word"},
    {2, "At the beginning of the word"},
};
const char *const LeftModeNames[] = {"None", "All", "Standard", "Letters", "Numbers", "Enter", "Tab",
                                     "Space", "Point", "Comma", "Custom", "Refine", "Refine", "RegEx"};
} // namespace

TTriggerAtextSectionFrame::TTriggerAtextSectionFrame(QWidget *AOwner, TEventMonitor *Monitor,
                                                     const QString &SmartAutotext)
    : TTriggerSectionFrame(AOwner, Monitor), fSmartAutotext(SmartAutotext)
{
    setObjectName(QStringLiteral("TriggerAtextSectionFrame"));
    TimingBtn = new QToolButton(this);
    TimingBtn->setObjectName(QStringLiteral("TimingBtn"));
    TimingBtn->setAutoRaise(true);
    TimingBtn->resize(Scaled(22), Scaled(22));
    TimingPopup = new QMenu(this);
    for (int i = 0; i < 4; ++i) {
        QAction *a = TimingPopup->addAction(QString());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { ChooseExecMode(i); });
    }
    TimingPopup->addSeparator();
    TimingPopup->addAction(QString());
    connect(TimingPopup, &QMenu::aboutToShow, this, [this] {
        const QList<QAction *> acts = TimingPopup->actions();
        for (int i = 0; i < 4; ++i)
            acts[i]->setChecked(i == Atext()->ExecMode());
    });
    connect(TimingBtn, &QToolButton::clicked, this, [this] {
        TimingPopup->popup(mapToGlobal(QPoint(TimingBtn->x(), TimingBtn->geometry().bottom() + 1)));
    });
    ExpertPopup = new QMenu(this);
    for (const TPositionEntry &e : PositionEntries) {
        QAction *a = ExpertPopup->addAction(QString());
        a->setCheckable(true);
        a->setData(4393 + e.Mode);
        a->setVisible(e.Mode != 2);
        connect(a, &QAction::triggered, this, [this, m = e.Mode] { ChooseUserAutoMode(m); });
    }
    ExpertItem = ExpertPopup->addAction(QString());
    connect(ExpertItem, &QAction::triggered, this, [this] { RunExpertDialog(); });
    ExpertPopup->addSeparator();
    ExpertPopup->addAction(QString());
    connect(ExpertPopup, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : ExpertPopup->actions())
            if (a->isCheckable())
                a->setChecked(a->data().toInt() == 4393 + Atext()->UserAutoMode());
    });
    DupAtextPopup = new QMenu(this);
    SearchAtextItem = DupAtextPopup->addAction(QString());
    connect(SearchAtextItem, &QAction::triggered, this, [this] {
        if (AutotextRowHooks().SearchForAutotext)
            AutotextRowHooks().SearchForAutotext(u'"' + AbbrevEditEx->Value() + u'"');
    });

    AbbrevEditEx = new TButtonEdit(this);
    AbbrevEditEx->setObjectName(QStringLiteral("AbbrevEditEx"));
    AbbrevEditEx->SetSimpleEditorMode(true);
    AbbrevEditEx->setGeometry(TypeCombo->geometry().right() + 1 + 6, 0, Scaled(200), TypeCombo->height());
    AbbrevTimer.setSingleShot(true);
    AbbrevTimer.setInterval(600);
    connect(&AbbrevTimer, &QTimer::timeout, this, [this] { RunCheck(); });
    QLineEdit *edit = AbbrevEditEx->SimpleEditor();
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!SkipCheck)
            AbbrevTimer.start();
        DoChange();
    });
    edit->installEventFilter(this);
    ExpertBtn = AbbrevEditEx->AddButton(QStringLiteral("MISC_ICON_%s5"), true,
                                        [this] { ExpertPopup->popup(ExpertBtn->mapToGlobal(QPoint(0, ExpertBtn->height()))); });
    ExpertBtn->setObjectName(QStringLiteral("ExpertBtn"));
    SetDefsBtn = AbbrevEditEx->AddButton(QStringLiteral("MISC_ICON_%s4"), false, {});
    SetDefsBtn->setObjectName(QStringLiteral("SetDefsBtn"));
    WarnBtn = AbbrevEditEx->AddButton(QStringLiteral("MISC_ICON_%s1"), false, [this] {
        ShowMessageBox(this, WarnBtn->toolTip(), TriggerText(837, "Information"), MB_OK | MB_ICONINFORMATION);
    });
    WarnBtn->setObjectName(QStringLiteral("WarnBtn"));
    DupAtextBtn = AbbrevEditEx->AddButton(QStringLiteral("MISC_ICON_%s3"), false, {});
    DupAtextBtn->setObjectName(QStringLiteral("DupAtextBtn"));
    connect(DupAtextBtn, &QToolButton::released, this, [this] { DupAtextPopup->popup(QCursor::pos()); });
    CaseAtextBtn = AbbrevEditEx->AddButton(QStringLiteral("BUTTON_ICON_%s27"), false, [this] {
        if (OptionHooksApply() && AutotextRowHooks().CheckBoxChange && !AutotextRowHooks().CheckBoxChange(CaseAtextBtn)) {
            // Refused: the button goes back.
            QScopedValueRollback skip(SkipSetBtn, true);
            CaseAtextBtn->setChecked(!CaseAtextBtn->isChecked());
            UpdateTrigger();
            UpdateHints();
            return;
        }
        DoChanged();
    });
    CaseAtextBtn->setObjectName(QStringLiteral("CaseAtextBtn"));
    CaseAtextBtn->setCheckable(true);
    FinishCreate();
    Clear();
}

TTriggerAtextSectionFrame::~TTriggerAtextSectionFrame() = default;

void TTriggerAtextSectionFrame::InitTrigger()
{
    fTrigger.reset(static_cast<TAutotextEvent *>(NewTrigger(etAutotext).release()));
    fTrigger->Data = Data();
    TTriggerSectionFrame::InitTrigger();
}

bool TTriggerAtextSectionFrame::SmartState() const
{
    return fTrigger && fTrigger->RightAutoCharsMode == 12;
}

QString TTriggerAtextSectionFrame::ShortSmartText() const
{
    return fSmartAutotext.left(std::max(0, AutotextRowHooks().MinRefineLength)) + QStringLiteral("…");
}

bool TTriggerAtextSectionFrame::eventFilter(QObject *Obj, QEvent *E)
{
    // The automatic case rule: a capital letter makes the autotext case-sensitive.
    if (Obj == AbbrevEditEx->SimpleEditor() && E->type() == QEvent::KeyRelease) {
        if (!CaseAtextBtn->isChecked() && HasUpperCaseChar(AbbrevEditEx->Value())) {
            CaseAtextBtn->setChecked(true);
            DoChanged();
        }
        return false;
    }
    return TTriggerSectionFrame::eventFilter(Obj, E);
}

void TTriggerAtextSectionFrame::Clear()
{
    {
        QScopedValueRollback skip(SkipSetBtn, true);
        AbbrevEditEx->SetValue(QString());
        CaseAtextBtn->setChecked(false);
        SimpleComboChange();
        ExpertBtn->show();
        AbbrevEditEx->SetButtonVisible(1, false);
        AbbrevEditEx->SetButtonVisible(2, false);
        AbbrevEditEx->SetButtonVisible(3, false);
    }
    TTriggerSectionFrame::Clear();
}

void TTriggerAtextSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    if (!AEvent)
        return;
    fTrigger->Assign(AEvent);
    if (AEvent->AType == etAutotextDefs) {
        // Folder defaults: the row edits a new autotext with these options.
        fDefsCopy = NewTrigger(etAutotextDefs);
        fDefsCopy->Assign(AEvent);
        fDefs = fDefsCopy.get();
        fTrigger->AType = etAutotext;
        SetAutoPasteOn(AEvent->AutoPaste);
    } else {
        TTriggerSectionFrame::SetEvent(AEvent);
    }
    fTrigger->Data = Data();
    ReloadTrigger();
}

void TTriggerAtextSectionFrame::ReloadTrigger()
{
    QScopedValueRollback skip(SkipCheck, true);
    const bool smart = SmartState();
    AbbrevEditEx->SetValue(smart ? ShortSmartText() : fTrigger->AValue);
    CaseAtextBtn->setChecked(fTrigger->CaseSensitive);
    SetAutoPasteOn(fTrigger->AutoPaste);
    fAtext = smart ? fTrigger->AValue2 : fTrigger->AValue;
    AbbrevEditEx->setVisible(!smart);
    AbbrevEditEx->SimpleEditor()->setEnabled(!smart);
    TypeCombo->setCurrentIndex(smart ? 1 : 0);
    PlaceTiming();
    UpdateIcons();
    UpdateHints();
}

void TTriggerAtextSectionFrame::UpdateTrigger()
{
    if (!fTrigger)
        return;
    fTrigger->CaseSensitive = CaseAtextBtn->isChecked();
    fTrigger->AutoPaste = AutoPasteOn();
    if (SmartState()) {
        fTrigger->AValue = fSmartAutotext;
        fTrigger->AValue2 = fAtext;
    } else {
        fTrigger->AValue = AbbrevEditEx->Value();
        fTrigger->AValue2 = fSmartAutotext;
    }
    AbbrevEditEx->SimpleEditor()->setEnabled(!SmartState());
}

bool TTriggerAtextSectionFrame::Empty()
{
    return AbbrevEditEx->Value().isEmpty();
}

void TTriggerAtextSectionFrame::FocusMainControl()
{
    AbbrevEditEx->FocusEditor();
}

void TTriggerAtextSectionFrame::SimpleComboChange()
{
    const bool smart = SmartState();
    if (!smart)
        fAtext = AbbrevEditEx->Value();
    AbbrevEditEx->SimpleEditor()->setEnabled(!smart);
    if (smart) {
        QScopedValueRollback skip(SkipCheck, true);
        AbbrevEditEx->SetValue(ShortSmartText());
    }
    DoChanged();
}

void TTriggerAtextSectionFrame::DoChanged()
{
    UpdateTrigger();
    UpdateIcons();
    UpdateHints();
    if (!SkipSetBtn && ShowInherit() && AutotextRowHooks().SetAutotextDefs && fTrigger) {
        // Queued, so that the control's own handling ends first.
        QMetaObject::invokeMethod(this, [this] {
            TTriggersFrame *list = nullptr;
            for (QWidget *w = parentWidget(); w && !list; w = w->parentWidget())
                list = qobject_cast<TTriggersFrame *>(w);
            if (AutotextRowHooks().SetAutotextDefs)
                AutotextRowHooks().SetAutotextDefs(list, fTrigger.get(), fDefs);
        }, Qt::QueuedConnection);
    }
}

void TTriggerAtextSectionFrame::UpdateSmartAutotext(const QString &S)
{
    fSmartAutotext = S;
    if (SmartState()) {
        QScopedValueRollback skip(SkipCheck, true);
        AbbrevEditEx->SetValue(ShortSmartText());
    }
}

void TTriggerAtextSectionFrame::AssignFolderDefaults(const TTriggerEvent *Value)
{
    if (Value) {
        fDefsCopy = NewTrigger(Value->AType);
        fDefsCopy->Assign(Value);
        fDefs = fDefsCopy.get();
    } else {
        fDefsCopy.reset();
        fDefs = nullptr;
    }
    QScopedValueRollback skip(SkipSetBtn, true);
    DoChanged();
}

void TTriggerAtextSectionFrame::ReplaceAutotextWithValue(
    const QString &AText, const std::function<bool(const QString &, int, int &, int &)> &FindRangeProc)
{
    if (SmartState() || !FindRangeProc)
        return;
    QString text = AbbrevEditEx->Value();
    int start = 1, pos = 0, len = 0;
    while (start <= text.size() && FindRangeProc(text, start, pos, len) && pos >= 1 && len > 0) {
        text.replace(pos - 1, len, AText);
        start = pos + int(AText.size());
    }
    AbbrevEditEx->SetValue(text);
}

void TTriggerAtextSectionFrame::ChooseUserAutoMode(int Mode)
{
    UpdateTrigger();
    fTrigger->SetUserAutoMode(Mode);
    ReloadTrigger();
    DoChanged();
}

void TTriggerAtextSectionFrame::ChooseExecMode(int Mode)
{
    const int was = fTrigger->ExecMode();
    TAutotextEvent old;
    old.Assign(fTrigger.get());
    fTrigger->SetExecMode(Mode);
    SetAutoPasteOn(fTrigger->AutoPaste);
    if (SmartState() && AutoPasteOn()) {
        const int answer = ShowMessageBox(this,
                                          TriggerText(2516, "A smart autotext that executes at once takes effect "
                                                            "while you type. Execute it as detected anyway?"),
                                          TriggerText(840, "Question"), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            fTrigger->SetExecMode(1);
            SetAutoPasteOn(fTrigger->AutoPaste);
            UpdateIcons();
            return;
        }
    }
    const TAutotextRowHooks &hooks = AutotextRowHooks();
    if (Mode != was && OptionHooksApply()) {
        // Executed at once or confirmed: the confirmation box; on a pause
        // or on fast typing only: the timing of that kind.
        QAction *chosen = TimingPopup->actions().value(Mode);
        bool ok = true;
        if (Mode <= 1 && hooks.CheckBoxChange) {
            QAction *confirm = TimingPopup->actions().value(1);
            confirm->setObjectName(QStringLiteral("AutoPasteCheck"));
            confirm->setChecked(Mode == 1);
            ok = hooks.CheckBoxChange(confirm);
        } else if (Mode >= 2 && chosen && hooks.TimingChange) {
            chosen->setChecked(true);
            ok = hooks.TimingChange(chosen, -1, fTrigger->TimingType);
        }
        if (!ok) {
            fTrigger->Assign(&old);
            ReloadTrigger();
            return;
        }
    }
    AbbrevTimer.start();
    DoChanged();
}

void TTriggerAtextSectionFrame::RunCheck()
{
    const QString text = AbbrevEditEx->Value();
    const bool smart = SmartState();
    AbbrevEditEx->SetButtonVisible(2, !smart && AutoPasteOn() && text.size() == 1 && !IsFolder());
    bool dup = false;
    if (ShowDups() && !smart && !text.isEmpty())
        dup = Monitor().FindDupAutotextValueIgnore(text, fTrigger->Data ? fTrigger->Data : Data()) != nullptr;
    AbbrevEditEx->SetButtonVisible(3, dup);
}

void TTriggerAtextSectionFrame::UpdateIcons()
{
    const int mode = std::clamp(fTrigger->ExecMode(), 0, 3);
    SetIcon(TimingBtn, QString::fromLatin1(TimingEntries[mode].Icon));
    const int user = fTrigger->UserAutoMode();
    SetIcon(ExpertBtn, user == 2 || user == 5 ? QStringLiteral("MISC_ICON_%s5")
                                             : QStringLiteral("BUTTON_ICON_%s%1").arg(39 + user), true);
}

void TTriggerAtextSectionFrame::UpdateHints()
{
    const int mode = std::clamp(fTrigger->ExecMode(), 0, 3);
    TimingBtn->setToolTip(TriggerText(TimingEntries[mode].Hint, TimingEntries[mode].HintText));
    CaseAtextBtn->setToolTip(CaseAtextBtn->isChecked() ? TriggerText(3894, "Case-sensitive")
                                                       : TriggerText(94, "Not case-sensitive"));
    QString hint = TriggerText(2515, "Position in the word") + QStringLiteral("<br/><br/>") +
                   TriggerText(4389, "Where the autotext may stand:");
    const int user = fTrigger->UserAutoMode();
    if (user == 5 || user == 2) {
        auto describe = [](int Mode, const QString &Chars) {
            if (Mode == 10)
                return EncodeDelimiterChars(Chars);
            return TriggerText(135 + Mode, Mode >= 0 && Mode < 14 ? LeftModeNames[Mode] : "");
        };
        const QString left = describe(fTrigger->LeftAutoCharsMode, fTrigger->LeftChars());
        QString right = describe(fTrigger->RightAutoCharsMode, fTrigger->RightChars());
        if (fTrigger->RemoveExecChar)
            right += u' ' + TriggerText(4391, "(trailing character removed)");
        QString both = TriggerText(4392, "Before: %s, after: %s");
        const int first = both.indexOf(QStringLiteral("%s"));
        if (first >= 0) {
            both.replace(first, 2, left);
            const int second = both.indexOf(QStringLiteral("%s"), first + left.size());
            if (second >= 0)
                both.replace(second, 2, right);
        }
        hint += u' ' + left + QStringLiteral(", ") + right + QStringLiteral("<br/>") + both;
    } else {
        const TPositionEntry *e = nullptr;
        for (const TPositionEntry &p : PositionEntries)
            if (p.Mode == user)
                e = &p;
        hint += u' ' + TriggerText(4393 + user, e ? e->Caption : "");
    }
    ExpertBtn->setToolTip(hint);
    DupAtextBtn->setToolTip(TriggerText(3463, "Another item has this autotext"));
    WarnBtn->setToolTip(TriggerText(3387, "An autotext of one character that pastes automatically fires "
                                          "whenever you type that character."));
}

void TTriggerAtextSectionFrame::TranslateUI()
{
    TTriggerSectionFrame::TranslateUI();
    if (!TimingPopup)
        return;
    const QList<QAction *> t = TimingPopup->actions();
    for (int i = 0; i < 4; ++i)
        t[i]->setText(TriggerText(TimingEntries[i].Text, TimingEntries[i].Caption));
    t[5]->setText(TriggerText(4374, "Help"));
    const QList<QAction *> e = ExpertPopup->actions();
    for (int i = 0; i < 5; ++i)
        e[i]->setText(TriggerText(4393 + PositionEntries[i].Mode, PositionEntries[i].Caption));
    ExpertItem->setText(TriggerText(4398, "Expert settings"));
    e.last()->setText(TriggerText(4374, "Help"));
    SearchAtextItem->setText(TriggerText(3464, "Show all items with this autotext"));
    if (fTrigger)
        UpdateHints();
}

void TTriggerAtextSectionFrame::UpdateAppStyle()
{
    TTriggerSectionFrame::UpdateAppStyle();
    if (fTrigger)
        UpdateIcons();
}

void TTriggerAtextSectionFrame::PlaceTiming()
{
    if (AbbrevEditEx->isVisibleTo(this))
        TimingBtn->move(DelBtn->x() - TimingBtn->width() - Scaled(6), (height() - TimingBtn->height()) / 2);
    else
        TimingBtn->move(AbbrevEditEx->x(), (height() - TimingBtn->height()) / 2);
}

void TTriggerAtextSectionFrame::UpdateUI()
{
    TTriggerSectionFrame::UpdateUI();
    if (!AbbrevEditEx)
        return;
    PlaceTiming();
    const int h = TypeCombo->height();
    const int left = TypeCombo->geometry().right() + 1 + 6;
    AbbrevEditEx->setGeometry(left, (height() - h) / 2, std::max(Scaled(40), TimingBtn->x() - left - Scaled(6)), h);
}

} // namespace bvx

#include "expansion/expert_dialog.h"

namespace bvx
{

void TTriggerAtextSectionFrame::RunExpertDialog()
{
    TExpertDlg dlg(window());
    dlg.LoadTrigger(fTrigger.get());
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    TAutotextEvent old;
    old.Assign(fTrigger.get());
    dlg.StoreInto(fTrigger.get());
    if (OptionHooksApply() &&
        !PassOptionChanges(old, dlg.RemCharCheck, dlg.LeftEdit, dlg.RightEdit, dlg.TimingCombo)) {
        fTrigger->Assign(&old);
        ReloadTrigger();
        return;
    }
    CaseAtextBtn->setChecked(fTrigger->CaseSensitive);
    SetAutoPasteOn(fTrigger->AutoPaste);
    DoChanged();
}

} // namespace bvx

namespace bvx
{

bool TTriggerAtextSectionFrame::PassOptionChanges(const TAutotextEvent &Old, QObject *RemChar, QObject *Left,
                                                  QObject *Right, QObject *Timing)
{
    const TAutotextRowHooks &hooks = AutotextRowHooks();
    const TAutotextEvent &now = *fTrigger;
    if (now.RemoveExecChar != Old.RemoveExecChar && hooks.CheckBoxChange && !hooks.CheckBoxChange(RemChar))
        return false;
    // A boundary list: its entry, or the custom characters typed for it.
    const auto side = [&](bool IsLeft, QObject *Sender) {
        const int mode = IsLeft ? now.LeftAutoCharsMode : now.RightAutoCharsMode;
        const int was = IsLeft ? Old.LeftAutoCharsMode : Old.RightAutoCharsMode;
        if (mode == 10) {
            const QString chars = IsLeft ? now.LeftChars() : now.RightChars();
            if (was == 10 && chars == (IsLeft ? Old.LeftChars() : Old.RightChars()))
                return true;
            return !hooks.CustomCharsChange || hooks.CustomCharsChange(Sender, chars);
        }
        return mode == was || !hooks.ComboBoxChange || hooks.ComboBoxChange(Sender);
    };
    if (!side(true, Left) || !side(false, Right))
        return false;
    const bool timing = now.TimingEnabled != Old.TimingEnabled ||
                        (now.TimingEnabled && now.TimingType != Old.TimingType);
    if (timing && hooks.TimingChange) {
        if (Timing)
            Timing->setProperty("checked", now.TimingEnabled);
        return hooks.TimingChange(Timing, -1, now.TimingType);
    }
    return true;
}

} // namespace bvx

