// Trigger properties of nodes, their registration with the trigger registry,
// application restrictions and the options folders pass to their children.

#include "foundation/errors.h"
#include "phrasedata/data_text.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"

namespace bvx {

namespace {

TriggerSink *Sink()
{
    return Services().triggers;
}

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

QString CharsForMode(int mode, bool left, const QString &own)
{
    const DataModelSettings &s = Services().settings;
    switch (mode) {
    case 1: return QStringLiteral("**");
    case 2: return left ? s.CharsBefore : s.CharsAfter;
    case 3: return kLetters;
    case 4: return QStringLiteral("0123456789");
    case 5: return QStringLiteral("\r\n");
    case 6: return QStringLiteral("\t");
    case 7: return QStringLiteral(" ");
    case 8: return QStringLiteral(".");
    case 9: return QStringLiteral(",");
    case 10:
    case 12: return own;
    default: return {};
    }
}

} // namespace

// ---------------------------------------------------------------- properties

void TQozData::UnregisterSingleFields()
{
    TQozMainFile *main = ParentMainFile();
    if (!main)
        return;
    if (AutotextRegistered || DescRegistered)
        main->UnRegisterAutotext(fAutotext, this);
    if (RegExRegistered)
        main->UnRegisterRegExp(fRegEx, this);
    AutotextRegistered = false;
    DescRegistered = false;
    RegExRegistered = false;
}

void TQozData::SetHotkey(quint16 v)
{
    if (v == fHotkey || !CheckCanChange(false, false))
        return;
    if (HotkeyRegistered) {
        if (TQozMainFile *main = ParentMainFile())
            main->UnRegisterHotkey(fHotkey, this);
        HotkeyRegistered = false;
    }
    fHotkey = v;
    UpdateHotkey();
    UpdateVisuals();
    DoModified(true);
}

void TQozData::SetAutotext(const QString &v)
{
    if (v == fAutotext || !CheckCanChange(false, false))
        return;
    UnregisterSingleFields();
    fAutotext = v;
    UpdateAutotext();
    UpdateVisuals();
    DoModified(true);
}

void TQozData::SetRegEx(const QString &v)
{
    if (v == fRegEx || !CheckCanChange(false, false))
        return;
    UnregisterSingleFields();
    fRegEx = v;
    fAutotext.clear();
    UpdateAutotext();
    UpdateVisuals();
    DoModified(true);
}

void TQozData::SetTriggersModified(bool v)
{
    DoModified(true);
    fTriggersModified = v;
    if (v)
        fParentAutotextOptions = false;
}

void TQozData::SetLeftAutoCharsMode(int v)
{
    CheckedEnum(v, 0, 13, "LeftAutoCharsMode");
    if (v == LeftAutoCharsMode() || !CheckCanChange(false, false))
        return;
    fLeftAutoCharsMode = v;
    DoModified(true);
}

void TQozData::SetRightAutoCharsMode(int v)
{
    CheckedEnum(v, 0, 13, "RightAutoCharsMode");
    if (v == fRightAutoCharsMode || !CheckCanChange(false, false))
        return;
    fRightAutoCharsMode = v;
    DoModified(true);
}

QString TQozData::LeftChars() const
{
    return CharsForMode(fLeftAutoCharsMode, true, fLeftChars);
}

QString TQozData::RightChars() const
{
    return CharsForMode(fRightAutoCharsMode, false, fRightChars);
}

void TQozData::SetLeftChars(const QString &v)
{
    if (v == LeftChars() || fLeftAutoCharsMode != 10 || !CheckCanChange(false, false))
        return;
    fLeftChars = v;
    DoModified(true);
}

void TQozData::SetRightChars(const QString &v)
{
    if (v == RightChars() || fRightAutoCharsMode != 10 || !CheckCanChange(false, false))
        return;
    fRightChars = v;
    DoModified(true);
}

void TQozData::SetAutoPaste(bool v)
{
    SetField(fAutoPaste, v, ssCheckChange | ssSQLHistory);
}

void TQozData::SetReplaceAutotext(bool v)
{
    SetField(fDoReplace, v, ssCheckChange | ssSQLHistory);
}

void TQozData::SetRemoveExecChar(bool v)
{
    SetField(fRemoveChar, v, ssCheckChange | ssSQLHistory);
}

void TQozData::SetCaseSensitive(bool v)
{
    SetField(fCaseSensitive, v, ssSQLHistory);
}

bool TQozData::IsSuggestion() const
{
    const TCustomQozFile *file = ParentFile();
    return !IsFolder() && file && file->DataType() == dtExtendedFile && file->ExType() == 2;
}

void TQozData::ApplyAppText(const QString &value, QString &field,
                            std::vector<datatext::BarListItem> &list)
{
    const QString lower = value.toLower();
    if (lower == field)
        return;
    field = lower;
    list = datatext::ParseBarList(lower);
    fAppStr.clear();
    RepaintNode();
    DoModified(true);
}

void TQozData::SetAllowedApps(const QString &v)
{
    ApplyAppText(v, fAllowedApps, AllowedAppList);
}

void TQozData::SetDeclinedApps(const QString &v)
{
    ApplyAppText(v, fDeclineApps, DeclineAppList);
}

void TQozData::SetAppsEnabled(bool v)
{
    if (!v) {
        SetAllowedApps(QString());
        SetDeclinedApps(QString());
    }
}

bool TQozData::HasOnlyTitleAppRestrictions() const
{
    for (const auto *l : {&AllowedAppList, &DeclineAppList})
        for (const auto &item : *l)
            if (item.program.isEmpty())
                return true;
    return false;
}

void TQozData::SetTimingType(int v)
{
    CheckedEnum(v, 0, 2, "TimingType");
    if (v == fTimingType)
        return;
    fTimingType = v;
    DoModified(true);
}

int TQozData::TimingInterval() const
{
    return Services().settings.GlobalTimingInterval;
}

void TQozData::SetTimingInterval(int v)
{
    if (v == TimingInterval())
        return;
    fTimingInterval = v;
    DoModified(true);
}

void TQozData::SetTimingEnabled(bool v)
{
    if (v == TimingEnabled())
        return;
    fTimingEnabled = v;
    DoModified(true);
}

void TQozData::SetSkipAutotext(bool v)
{
    fSkipAutotext = v;
    if (v) {
        fSkipTime = QDateTime::currentDateTime();
        if (TQozMainFile *main = ParentMainFile(); main && main->HasLogHandler())
            main->OnLog(QStringLiteral("Autotext will be skipped next time: ") + fAutotext, 1);
    }
}

void TQozData::SetImune(bool v)
{
    if (v == fImune)
        return;
    fImune = v;
    if (v) {
        fSkipAutotext = false;
        fBadAutotextCount = 0;
    }
}

int TQozData::ExecPasteTarget() const
{
    int v = fExecPasteTarget;
    if (v == 0 && (IsInDynFolder() || IsInExtraFolder()) && fParentData)
        v = fParentData->ExecPasteTarget();
    return v == 0 ? 1 : v;
}

void TQozData::SetExecPasteTarget(int v)
{
    CheckedEnum(v, 0, 5, "ExecPasteTarget");
    if (v == fExecPasteTarget)
        return;
    fExecPasteTarget = v;
    DoModified(true);
}

QString TQozData::ExecPasteParams() const
{
    if (fExecPasteTarget == 0 && fParentData)
        return fParentData->ExecPasteParams();
    return fExecPasteParams;
}

void TQozData::SetExecPasteParams(const QString &v)
{
    if (v == fExecPasteParams)
        return;
    fExecPasteParams = v;
    DoModified(true);
}

QString TQozData::Hint() const
{
    if (fHint.isEmpty() && fParentData)
        return fParentData->Hint();
    return fHint;
}

void TQozData::SetHint(const QString &v)
{
    if (v == fHint)
        return;
    fHint = v;
    DoModified(true);
}

bool TQozData::AutotextDefaults(TriggerSettings *defs)
{
    if (IsFolder() && Sink() && Sink()->GetDefaultsForData(this, defs))
        return true;
    return fParentData ? fParentData->AutotextDefaults(defs) : false;
}

void TQozData::ReplacePasteTarget(int newValue, int &oldValue)
{
    oldValue = fExecPasteTarget;
    fExecPasteTarget = CheckedEnum(newValue, 0, 5, "ExecPasteTarget");
}

// ---------------------------------------------------------------- registration

void TQozData::ATextToTrigger(TriggerSettings &t)
{
    t.LeftAutoCharsMode = LeftAutoCharsMode();
    t.LeftChars = LeftChars();
    t.RightAutoCharsMode = fRightAutoCharsMode;
    t.RightChars = RightChars();
    t.AutoPaste = AutoPaste();
    t.ReplaceAutotext = fDoReplace;
    t.RemoveExecChar = fRemoveChar;
    t.CaseSensitive = fCaseSensitive;
    t.TimingEnabled = TimingEnabled();
    t.TimingType = fTimingType;
    if (fRightAutoCharsMode != 12)
        t.AValue2 = Description();
}

void TQozData::UpdateAutotext()
{
    TQozMainFile *main = ParentMainFile();
    if (!main)
        return;
    if (CheckCanRead()) {
        if (AutotextRegistered || RegExRegistered || DescRegistered)
            return;
        if (IsRegEx())
            RegExRegistered = main->RegisterRegExp(fRegEx, this);
        else if (IsSmart())
            DescRegistered = main->RegisterAutotext(Description(), this);
        else
            AutotextRegistered = main->RegisterAutotext(fAutotext, this);
    } else {
        if (TriggerSink *sink = Sink())
            sink->DeleteEvents(this, TriggerKind(7) | TriggerKind(9), -1);
        AutotextRegistered = RegExRegistered = DescRegistered = false;
    }
}

void TQozData::UpdateHotkey()
{
    TQozMainFile *main = ParentMainFile();
    if (!main)
        return;
    if (fHotkey != 0 && !HotkeyRegistered) {
        main->RegisterHotkey(fHotkey, this);
        HotkeyRegistered = true;
    } else {
        HotkeyRegistered = false;
    }
}

bool TQozData::IsActive(bool includeApp)
{
    bool active;
    if (auto *f = AsFolder())
        active = f->Active();
    else
        active = fParentData && fParentData->Active();
    if (!active)
        return false;
    if (includeApp && !fAppVisibility)
        return false;
    if (auto *p = dynamic_cast<TQozPhrase *>(this); p && p->IsRTFD())
        return false;
    return !IsInTrash();
}

void TQozData::UpdateTriggers()
{
    if (!ParentMainFile())
        return;
    TriggerSink *sink = Sink();
    const bool active = IsActive(true);
    if (active && !TriggersActivated) {
        TriggersActivated = sink ? sink->ActivateTriggers(this, 10, true) : false;
    } else if (!active && TriggersActivated) {
        TriggersActivated = !(sink ? sink->ActivateTriggers(this, 10, false) : false);
    }
}

void TQozData::AddAutotextTrigger(const QString &s, int simpleMode)
{
    TriggerSink *sink = Sink();
    if (!sink || !CheckCanChange(false, false))
        return;
    TriggerSettings t;
    t.AType = 7;
    t.AValue = s;
    t.SimpleMode = simpleMode;
    t.Active = IsActive(true);
    t.Level = CurrentTriggerSaveLevel();
    sink->Register(this, t);
    TriggersActivated = t.Active;
    SetTriggersModified(true);
}

void TQozData::AddAutotextTriggerWithDefs(const QString &s, const TriggerSettings &defs, int level)
{
    TriggerSink *sink = Sink();
    if (!sink || !CheckCanChange(false, false))
        return;
    TriggerSettings t = defs;
    t.AType = 7;
    t.AValue = s;
    t.Active = IsActive(true);
    t.Level = level < 1 ? CurrentTriggerSaveLevel() : level;
    sink->Register(this, t);
    TriggersActivated = t.Active;
    SetTriggersModified(true);
}

void TQozData::AddDefaultAutotextTriggerWithText(const QString &s)
{
    TriggerSink *sink = Sink();
    if (!sink || !CheckCanChange(false, false))
        return;
    TriggerSettings t;
    t.AType = 7;
    t.AValue = s;
    t.Active = IsActive(true);
    t.Level = CurrentTriggerSaveLevel();
    sink->Register(this, t);
    TriggersActivated = t.Active;
    SetTriggersModified(true);
}

void TQozData::AddDefaultsFromOptions()
{
    TriggerSink *sink = Sink();
    if (!sink)
        return;
    TriggerSettings t;
    t.AType = 8;
    ATextToTrigger(t);
    t.AValue2.clear();
    sink->Register(this, t);
}

const std::vector<TriggerEntry> &TQozData::GetTriggersForSearch()
{
    TriggerList.clear();
    if (TriggerSink *sink = Sink())
        TriggerList = sink->EventsForData(this, CurrentTriggerLevel());
    fTriggerListFilled = true;
    return TriggerList;
}

QString TQozData::FirstAutotext()
{
    for (const TriggerEntry &e : GetTriggersForSearch())
        if (e.settings.AType == 7)
            return e.settings.AValue;
    return {};
}

quint16 TQozData::FirstHotkey()
{
    for (const TriggerEntry &e : GetTriggersForSearch())
        if (e.settings.AType == 10)
            return e.settings.Key;
    return 0;
}

bool TQozData::HasAutotext(bool searchBackwards,
                           const std::function<bool(const QString &, bool)> &findProc) const
{
    for (const TriggerEntry &e : TriggerList)
        if (e.settings.AType == 7 && findProc && findProc(e.settings.AValue, searchBackwards))
            return true;
    return false;
}

bool TQozData::HasHotkey(quint16 key) const
{
    for (const TriggerEntry &e : TriggerList)
        if (e.settings.AType == 10 && e.settings.Key == key)
            return true;
    return false;
}

int TQozData::MergeTriggersWithData(TQozData *data)
{
    TriggerSink *sink = Sink();
    if (!sink || !data)
        return 0;
    const auto own = sink->EventsForData(this, -1);
    const auto other = sink->EventsForData(data, -1);
    auto same = [](const TriggerSettings &a, const TriggerSettings &b) {
        return a.AType == b.AType && a.Level == b.Level && a.AValue == b.AValue && a.Key == b.Key;
    };
    int copied = 0;
    for (const TriggerEntry &e : other) {
        CheckedEnum(e.settings.AType, 1, 11, "Trigger kind");
        if (e.settings.AType == 8)
            continue;
        bool found = false;
        for (const TriggerEntry &o : own)
            if (same(o.settings, e.settings)) {
                found = true;
                break;
            }
        if (found)
            continue;
        sink->Register(this, e.settings);
        ++copied;
    }
    if (copied > 0)
        SetTriggersModified(true);
    return copied;
}

void TQozData::ReplaceHotkeyValue(quint16 curSearchKey, quint16 key)
{
    TriggerSink *sink = Sink();
    if (!sink)
        return;
    for (TriggerEntry &e : TriggerList) {
        if (e.settings.AType != 10 || e.settings.Key != curSearchKey)
            continue;
        e.settings.Key = key;
        sink->Update(e.id, e.settings);
        SetTriggersModified(true);
        DoModified(true);
    }
}

void TQozData::ReplaceAutotextWithValue(
    const QString &text, const std::function<bool(const QString &, int, int &, int &)> &findRange)
{
    TriggerSink *sink = Sink();
    if (!sink || !findRange)
        return;
    for (TriggerEntry &e : TriggerList) {
        if (e.settings.AType != 7 || e.settings.RightAutoCharsMode == 12)
            continue;
        QString value = e.settings.AValue;
        bool replaced = false;
        int from = 1, start = 0, length = 0;
        while (from <= value.size() && findRange(value, from, start, length) && length > 0 &&
               start >= 1) {
            value.replace(start - 1, length, text);
            from = start + int(text.size());
            replaced = true;
        }
        if (replaced) {
            e.settings.AValue = value;
            sink->Update(e.id, e.settings);
            SetTriggersModified(true);
            DoModified(true);
        }
    }
}

void TQozData::ClearTriggers()
{
    if (TriggerSink *sink = Sink())
        sink->DeleteEvents(this, 0, -1);
}

void TQozData::UnregisterTriggersBelow()
{
    TCustomQozFolder *self = AsFolder();
    TriggerSink *sink = Sink();
    if (!self || !sink)
        return;
    // The hotkeys, autotexts and regular expressions a node registers for
    // itself are triggers of the registry too: the one sweep takes them all.
    QSet<TCustomQozData *> nodes;
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *Folder) {
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            nodes.insert(c);
            if (auto *q = dynamic_cast<TQozData *>(c)) {
                q->HotkeyRegistered = false;
                q->AutotextRegistered = q->DescRegistered = q->RegExRegistered = false;
            }
            if (TCustomQozFolder *sub = c->AsFolder())
                walk(sub);
        }
    };
    walk(self);
    if (!nodes.isEmpty())
        sink->DeleteEventsOfNodes(nodes);
}

int TQozData::CurrentTriggerLevel()
{
    const TCustomQozFile *file = ParentFile();
    const int level = file ? file->CurPhraseLevel() : 1;
    if (level < 2)
        return level < 1 ? 1 : level;
    TriggerSink *sink = Sink();
    return sink && sink->HasLevelForData(this, level) ? level : 1;
}

int TQozData::CurrentTriggerSaveLevel(int)
{
    const TCustomQozFile *file = ParentFile();
    return file ? file->CurPhraseLevel() : 1;
}

// ---------------------------------------------------------------- applications

namespace {

bool ItemPasses(const datatext::BarListItem &item, const QString &title)
{
    if (!item.hasTitles)
        return true;
    for (const QString &p : item.titles)
        if (datatext::MatchesWildcard(p, title))
            return true;
    return false;
}

bool ListMatches(const std::vector<datatext::BarListItem> &list, const QString &app,
                 const QString &title)
{
    for (const auto &item : list)
        if (item.program == app && ItemPasses(item, title))
            return true;
    for (const auto &item : list)
        if (item.program.isEmpty() && ItemPasses(item, title))
            return true;
    return false;
}

} // namespace

bool AppListsAllow(const QString &Allowed, const QString &Declined, const QString &App,
                   const QString &Title)
{
    if (App.isEmpty())
        return true;
    const QString lower = App.toLower();
    const auto allowed = datatext::ParseBarList(Allowed.toLower());
    const auto declined = datatext::ParseBarList(Declined.toLower());
    return (allowed.empty() || ListMatches(allowed, lower, Title)) &&
           !(!declined.empty() && ListMatches(declined, lower, Title));
}

bool TQozData::CanPasteToApp(const QString &app, const QString &wndTitle)
{
    if (!AppsEnabled() || app.isEmpty())
        return true;
    const QString lower = app.toLower();
    const bool allowed = AllowedAppList.empty() || ListMatches(AllowedAppList, lower, wndTitle);
    const bool declined = !DeclineAppList.empty() && ListMatches(DeclineAppList, lower, wndTitle);
    return allowed && !declined;
}

void TQozData::UpdateAppVisibility(const QString &exeName, const QString &appTitle)
{
    const bool v = CanPasteToApp(exeName, appTitle);
    if (v != fAppVisibility) {
        fAppVisibility = v;
        UpdateTriggers();
    }
}

void TCustomQozFolder::UpdateAppVisibility(const QString &exeName, const QString &appTitle)
{
    TQozData::UpdateAppVisibility(exeName, appTitle);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *d = c->AsData())
            d->UpdateAppVisibility(exeName, appTitle);
    UpdateFloat();
}

// ---------------------------------------------------------------- folders

int TCustomQozFolder::GetExecCount()
{
    int n = fExecCount;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *d = c->AsData())
            n += d->GetExecCount();
    return n;
}

int TCustomQozFolder::GetAllExecCount()
{
    int n = fAllExecCount;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *d = c->AsData())
            n += d->GetAllExecCount();
    return n;
}

void TCustomQozFolder::SetActive(bool v)
{
    if (v == fActive || !CheckCanChange(false, false))
        return;
    fActive = v;
    TQozMainFile *main = ParentMainFile();
    if (main)
        main->BeginUpdate();
    UpdateTriggers();
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *f = c->AsFolder()) {
            f->CheckSQLLoaded(false);
            f->SetActive(v);
            f->SaveAllSQL(false);
        } else if (auto *d = c->AsData()) {
            d->UpdateTriggers();
        }
    }
    UpdateTreeNode();
    UpdateFloat();
    if (main)
        main->EndUpdate();
    DoModified(true);
}

void TCustomQozFolder::SetActiveUpdating(bool v, void (TQozData::*update)())
{
    if (v == fActive || !CheckCanChange(false, false))
        return;
    fActive = v;
    if (ParentMainFile()) {
        (this->*update)();
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            if (auto *d = c->AsData(); d && !c->IsFolder())
                (d->*update)();
    }
    RepaintNode();
    DoModified(true);
}

void TCustomQozFolder::SetAutotextActive(bool v)
{
    SetActiveUpdating(v, &TQozData::UpdateTriggers);
}

void TCustomQozFolder::SetHotkeysActive(bool v)
{
    SetActiveUpdating(v, &TQozData::UpdateHotkey);
}

void TCustomQozFolder::UpdateTriggersRecurse()
{
    UpdateTriggers();
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *f = c->AsFolder())
            f->UpdateTriggersRecurse();
        else if (auto *d = c->AsData())
            d->UpdateTriggers();
    }
}

void TCustomQozFolder::InheritOptions(TCustomQozData *data, bool autotextOptions,
                                      bool applications, bool permissions)
{
    auto *d = dynamic_cast<TQozData *>(data);
    if (!d)
        return;
    auto *df = d->AsFolder();
    TQozMainFile *main = ParentMainFile();
    const bool inPrivate = InPrivateFolder();
    if ((permissions || inPrivate) && main && df && fPermissions) {
        df->SetPermissions(main->GetUserName(), main->GetWorkDomain(), main->GetUserGroups(),
                           fPermissions->ReadGroups(), fPermissions->WriteGroups(),
                           fPermissions->ReadDomains(), fPermissions->WriteDomains(),
                           fPermissions->ReadUsers(), fPermissions->WriteUsers(), inPrivate);
        df->SetAccessRightsEnabledEx(AccessWritesEnabled(), true);
    }
    if (df)
        df->fCanExport = fCanExport;
    if (autotextOptions) {
        d->SetLeftAutoCharsMode(LeftAutoCharsMode());
        d->SetRightAutoCharsMode(RightAutoCharsMode());
        d->fLeftChars = LeftChars();
        d->fRightChars = RightChars();
        d->SetReplaceAutotext(fDoReplace);
        d->SetRemoveExecChar(fRemoveChar);
        d->SetAutoPaste(fAutoPaste);
        d->SetAllowedApps(fAllowedApps);
        d->SetDeclinedApps(fDeclineApps);
        d->SetCaseSensitive(fCaseSensitive);
        d->SetTimingType(fTimingType);
        d->SetTimingInterval(TimingInterval());
        d->SetTimingEnabled(TimingEnabled());
        if (df) {
            TriggerSettings defs;
            if (TriggerSink *sink = Sink(); sink && sink->GetDefaultsForData(this, &defs)) {
                sink->AddOrSetDef(df, defs);
                df->fTriggersModified = true;
            }
            df->fActive = fActive;
            df->fHideInsertMenu = fHideInsertMenu;
            df->fHideSearch = fHideSearch;
            df->fHideSubitems = fHideSubitems;
            df->fSortField = fSortField;
            df->fSortMode = fSortMode;
            df->fSortDir = fSortDir;
            df->fSortField2 = fSortField2;
            df->fSortDir2 = fSortDir2;
        }
    }
    if (applications) {
        d->SetAllowedApps(fAllowedApps);
        d->SetDeclinedApps(fDeclineApps);
    }
}

void TCustomQozFolder::InheritAutotextOptions(bool recurse)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *d = c->AsData();
        if (!d || (c->IsFolder() && !recurse))
            continue;
        d->fLeftAutoCharsMode = LeftAutoCharsMode();
        d->fRightAutoCharsMode = fRightAutoCharsMode;
        d->fLeftChars = LeftChars();
        d->fRightChars = RightChars();
        d->fDoReplace = fDoReplace;
        d->fRemoveChar = fRemoveChar;
        d->fAutoPaste = fAutoPaste;
        d->fCaseSensitive = fCaseSensitive;
        d->fTimingType = fTimingType;
        d->fTimingInterval = TimingInterval();
        d->fTimingEnabled = TimingEnabled();
        if (recurse)
            if (auto *f = c->AsFolder())
                f->InheritAutotextOptions(true);
    }
}

void TCustomQozFolder::InheritApps(bool recurse)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *d = c->AsData();
        if (!d || (c->IsFolder() && !recurse))
            continue;
        d->SetAllowedApps(fAllowedApps);
        d->SetDeclinedApps(fDeclineApps);
        if (recurse)
            if (auto *f = c->AsFolder())
                f->InheritApps(true);
    }
}

void TCustomQozFolder::ApplySimpleMode(int mode)
{
    switch (mode) {
    case 0: SetStoredModes(2, 2); break;
    case 1: SetStoredModes(1, 0); break;
    case 2: SetStoredModes(2, 1); break;
    case 3: SetStoredModes(1, 2); break;
    default: break;
    }
}

// ---------------------------------------------------------------- folder defaults in databases

namespace {

TCustomQozFile *FileOf(TCustomQozFolder *f)
{
    return f->IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(f))
                           : f->ParentFile();
}

// Non-folder nodes below a folder (all descendants with recurse) in writable folders.
void ForItemsBelow(TCustomQozFolder *folder, bool recurse, const std::function<void(TQozData *)> &f)
{
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        if (auto *sub = c->AsFolder()) {
            if (recurse && !sub->IsTrashFolder() && sub->CheckCanChange(false, false))
                ForItemsBelow(sub, true, f);
        } else if (auto *d = c->AsData(); d && !c->IsLink()) {
            f(d);
        }
    }
}

} // namespace

void TCustomQozFolder::UpdateAutotextOptions(const TriggerSettings &defs, bool inherit, bool recurse)
{
    TCustomQozFile *file = FileOf(this);
    TDBQuery *q = file && IsSQL() ? file->Query() : nullptr;
    if (!q)
        return;
    const std::vector<int> levels = file->LevelsList();
    const QString cond = TreeSQLWHEREIDsEx(q, inherit && recurse, true, false, QStringLiteral("pid"));
    const QString andCond = cond.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(cond);
    auto setInheriting = [&](int type) {
        sqlrows::Prepared(q, QStringLiteral("UPDATE data SET atexttype = :atype, moddate = :mdate WHERE "
                                            "(atexttype <> 2) AND (datatype > 3)") +
                                 andCond);
        q->SetParam(QStringLiteral("atype"), type);
        q->SetParam(QStringLiteral("mdate"), sqlrows::NowUTC());
        q->ExecSQL();
        sqlrows::CommitIfActive(q);
        // The rows and the nodes agree, so that a later save keeps the choice.
        ForItemsBelow(this, inherit && recurse,
                      [type](TQozData *d) { d->SetParentAutotextOptions(type == 3); });
    };
    TriggerSink *sink = Sink();
    const bool smart = defs.RightAutoCharsMode == 12;
    if (inherit) {
        setInheriting(3);
        if (smart && levels.size() > 1) {
            sqlrows::Prepared(q, QStringLiteral("SELECT datalevels.* FROM datalevels INNER JOIN data ON "
                                                "(data.id = datalevels.id) WHERE (data.id = :id)") +
                                     (cond.isEmpty() ? QString() : QStringLiteral(" OR (%1)").arg(cond)));
            q->SetParam(QStringLiteral("id"), IDStr());
            q->Open();
            for (; !q->Eof(); q->Next())
                if (TCustomQozData *d = file->GetDataByID(sqlrows::Text(*q, QStringLiteral("id"))))
                    d->LevelDescriptions[int(sqlrows::Int(*q, QStringLiteral("lid"), 1))] =
                        sqlrows::Text(*q, QStringLiteral("desc"));
            q->Close();
            sqlrows::CommitIfActive(q);
        }
        if (sink)
            sink->AssignEnumAutotextTriggers(defs, this, recurse, [this, recurse](TCustomQozData *n) {
                return n != this && (recurse ? n->IsChildOf(this) : n->ParentData() == this);
            });
        ApplyFolderDefaults(defs, recurse, smart);
        return;
    }
    struct Row {
        TCustomQozData *node;
        QByteArray triggers;
    };
    std::vector<Row> rows;
    sqlrows::Prepared(q, QStringLiteral("SELECT id, ") + sqlrows::kTrigger +
                             QStringLiteral(" FROM data WHERE (atexttype = 3) AND (datatype > 3)") + andCond);
    q->Open();
    for (; !q->Eof(); q->Next())
        if (!q->Field(1).isNull())
            if (TCustomQozData *d = file->GetDataByID(q->AsString(0)))
                rows.push_back({d, q->Field(1).toByteArray()});
    q->Close();
    sqlrows::CommitIfActive(q);
    if (sink)
        for (const Row &r : rows) {
            sink->DeleteEvents(r.node, 0, -1);
            sink->LoadTriggersFromStream(r.triggers, r.node, TriggersActivated, nullptr);
        }
    setInheriting(0);
}

void TCustomQozFolder::ApplyFolderDefaults(const TriggerSettings &defs, bool recurse, bool smart)
{
    TriggerSink *sink = Sink();
    TCustomQozFile *file = FileOf(this);
    TDBQuery *q = file ? file->Query() : nullptr;
    if (sink) {
        sink->AddOrSetDef(this, defs);
        const QString key = GetIDStrNoReg();
        if (q && IsSQL() && !key.isEmpty()) {
            sqlrows::Prepared(q, QStringLiteral("UPDATE data SET ") + sqlrows::kTrigger +
                                     QStringLiteral(" = :triggerdata WHERE id = :id"));
            q->SetParam(QStringLiteral("triggerdata"), sink->TriggerStream(this, -1));
            q->SetParam(QStringLiteral("id"), key);
            q->ExecSQL();
            sqlrows::CommitIfActive(q);
        }
    }
    if (smart)
        AddLevelAutotexts(this, defs);
    if (fTriggersModified)
        SaveMainSQL();
    if (!recurse && !smart)
        return;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *d = c->AsData();
        if (!d)
            continue;
        if (auto *f = c->AsFolder(); f && recurse) {
            f->ApplyFolderDefaults(defs, recurse, smart);
            continue;
        }
        if (smart)
            AddLevelAutotexts(d, defs);
        if (d->TriggersModified())
            d->SaveMainSQL();
    }
}

void TCustomQozFolder::AddLevelAutotexts(TQozData *data, const TriggerSettings &defs)
{
    TriggerSink *sink = Sink();
    TCustomQozFile *file = FileOf(this);
    if (!sink || !file)
        return;
    for (int level : file->LevelsList()) {
        if (sink->HasAutotextForData(data, level))
            continue;
        const QString desc = data->LevelDescriptions.value(level);
        data->AddAutotextTriggerWithDefs(desc.isEmpty() ? data->Description() : desc, defs, level);
    }
}

// ---------------------------------------------------------------- level changes

void TCustomQozFolder::ProcLevelChanged()
{
    TCustomQozFile *file = FileOf(this);
    TDBQuery *q = file && IsSQL() ? file->Query() : nullptr;
    if (!q)
        return;
    const int level = file->CurPhraseLevel();
    DescLevel = level;
    TQozMainFile *main = ParentMainFile();
    if (main)
        main->BeginUpdate();
    struct End {
        TQozMainFile *m;
        ~End()
        {
            if (m)
                m->EndUpdate();
        }
    } end{main};
    // Columns: 0 id, 1 the level-1 description, 2 the level's own (null
    // when the node has none there, and then the level-1 one is shown).
    auto open = [&](bool children) {
        sqlrows::Prepared(
            q,
            QStringLiteral("SELECT data.id, data.%1, datalevels.%1 as leveldesc FROM "
                           "data LEFT OUTER JOIN datalevels ON (data.id = "
                           "datalevels.id AND datalevels.lid = :lid) WHERE %2 = :key")
                .arg(sqlrows::kDesc, children ? QStringLiteral("pid") : QStringLiteral("data.id")));
        q->SetParam(QStringLiteral("lid"), level);
        q->SetParam(QStringLiteral("key"), IDStr());
        q->Open();
    };
    auto take = [&](TQozData *d) {
        const QVariant own = q->Field(2);
        const bool inLevel = !own.isNull();
        d->fDescription = inLevel ? own.toString() : q->AsString(1);
        d->LastAvailableLevel = inLevel ? level : 1;
        d->fHasLevelData = inLevel || level == 1;
        d->UpdateVisuals();
    };
    open(false);
    if (!q->Eof())
        take(this);
    q->Close();
    open(true);
    for (; !q->Eof(); q->Next()) {
        auto *d = dynamic_cast<TQozData *>(file->GetDataByID(q->AsString(0)));
        if (d && d->ParentData() == this)
            take(d);
    }
    q->Close();
    sqlrows::CommitIfActive(q);
}

void TCustomQozFolder::ProcLevelChangedRecurse()
{
    TCustomQozFile *file = FileOf(this);
    if (file && DescLevel != file->CurPhraseLevel())
        ProcLevelChanged();
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = c->AsFolder())
            f->ProcLevelChangedRecurse();
}

} // namespace bvx
