/*
 * Owns the registered triggers and decides which of them fire. WaitForTrigger files a trigger by
 * kind: autotexts in the sorted AutoList, expressions in RegExList, defaults in DefList, bare
 * level markers in LevelList and the rest in EventList. The Do...Changed reports match EventList
 * against what happened; FireTrigger informs waiters and OnEvent and collects survivors in
 * FireList for one OnEvents call. A trigger normally leaves its list before FreeTrigger deletes
 * it. fChanges counts list changes, so that EventsForData notices when its index is out of date.
 */
#include "expansion/event_monitor.h"

#include "expansion/hotkey_engine.h"
#include "expansion/trigger_storage.h"
#include "foundation/errors.h"
#include "foundation/text_shortening.h"
#include "macros/text_macros.h"

#include <QRegularExpression>

#include <algorithm>

namespace bvx
{

namespace
{
// Holds for records of AutoList and RegExList, whose Data is the trigger itself; the trigger's own
// Data is the node it belongs to.
TTriggerEvent *TriggerOf(const TStringData *Rec)
{
    return static_cast<TTriggerEvent *>(Rec->Data);
}

// T must be a hotkey trigger, because the cast is not checked. 0xFFFF passes and 0x10000 throws.
// WaitForTrigger and UnregisterEvent call this before they touch a list, so a refusal leaves the
// lists as they were.
void CheckHotkeyRange(const TTriggerEvent *T)
{
    if (static_cast<const THotkeyEvent *>(T)->AValue > 0xFFFF)
        throw ERangeError(QStringLiteral("Range check error"));
}

// A negative LevelID accepts every level, while 0 accepts only triggers whose Level is 0.
bool LevelMatches(const TTriggerEvent *T, int LevelID)
{
    return LevelID < 0 || T->Level == LevelID;
}
} // namespace

TEventMonitor &EventMonitor()
{
    static TEventMonitor monitor;
    return monitor;
}

TEventMonitor::TEventMonitor(TTriggerClock *Clock, THKEngine *HotkeyEngine)
    : fClock(Clock), fHotkeyEngine(HotkeyEngine)
{
}

TEventMonitor::~TEventMonitor()
{
    Clear();
}

// ---- helpers ----

void TEventMonitor::FreeTrigger(TTriggerEvent *T)
{
    if (!T)
        return;
    // A handler called by FireTrigger may delete the trigger being fired. The mark tells
    // FireTrigger not to touch it again; nested firings can have more than one entry for the same
    // trigger.
    for (auto &f : fFiring)
        if (f.Event == T)
            f.Freed = true;
    // Called before the delete, so the handler can still read the trigger.
    if (OnTriggerFreed)
        OnTriggerFreed(this, T);
    delete T;
}

// Visits EventList, then AutoList, then RegExList; defaults and level markers are left out. Fn
// must not change these lists, since they are walked directly.
template <class F> void TEventMonitor::EachRegisteredTrigger(F &&Fn) const
{
    for (TTriggerEvent *t : EventList)
        Fn(t);
    for (int i = 0; i < AutoList.Count(); ++i)
        Fn(TriggerOf(AutoList.GetItem(i)));
    for (int i = 0; i < RegExList.Count(); ++i)
        Fn(TriggerOf(RegExList.GetItem(i)));
}

// Sorting counts as a change, because the index of EventsForData keeps the order of the lists and
// has to be rebuilt after it.
void TEventMonitor::EnsureSorted()
{
    if (!fAutoListUnsorted)
        return;
    AutoList.Sort();
    ++fChanges;
    fAutoListUnsorted = false;
}

int TEventMonitor::IndexOfAutotext(const TTriggerEvent *Trigger)
{
    EnsureSorted();
    const auto *t = static_cast<const TAutotextEvent *>(Trigger);
    const int k = AutoList.IndexOfValue(t->AValue);
    // Several nodes may use the same autotext, so the record found is only a way into the run of
    // equal values. For a, brb, brb, brb, c and k = 2 the first loop looks at 2 and 1 and stops at
    // 0, the second looks at 3 and stops at 4.
    if (k >= 0) {
        for (int i = k;
             i >= 0 && AutoList.GetItem(i)->Value.compare(t->AValue, Qt::CaseInsensitive) == 0; --i)
            if (AutoList.GetItem(i)->Data == Trigger)
                return i;
        for (int i = k + 1; i < AutoList.Count() &&
                            AutoList.GetItem(i)->Value.compare(t->AValue, Qt::CaseInsensitive) == 0;
             ++i)
            if (AutoList.GetItem(i)->Data == Trigger)
                return i;
    }
    // The key may no longer be the trigger's value.
    for (int i = 0; i < AutoList.Count(); ++i)
        if (AutoList.GetItem(i)->Data == Trigger)
            return i;
    return -1;
}

int TEventMonitor::IndexOfRegEx(const TTriggerEvent *Trigger) const
{
    for (int i = 0; i < RegExList.Count(); ++i)
        if (RegExList.GetItem(i)->Data == Trigger)
            return i;
    return -1;
}

void TEventMonitor::InsertAutotext(TTriggerEvent *Trigger)
{
    const QString &value = static_cast<TAutotextEvent *>(Trigger)->AValue;
    // Between BeginUpdate and EndUpdate a trigger is just appended and the list sorted once later,
    // which spares finding a place for each one of a large load. Outside an update the list must
    // be in order before Insert.
    if (fUpdateCount > 0) {
        AutoList.Add(value, Trigger);
        ++fChanges;
        fAutoListUnsorted = true;
    } else {
        EnsureSorted();
        AutoList.Insert(value, Trigger);
        ++fChanges;
    }
}

void TEventMonitor::RegisterHotkey(TTriggerEvent *Trigger)
{
    CheckHotkeyRange(Trigger);
    // Without an engine the trigger is still kept and listed, but no key is bound for it.
    if (fHotkeyEngine)
        fHotkeyEngine->hke_RegisterHotkey(TExShortcut(static_cast<THotkeyEvent *>(Trigger)->AValue),
                                          Trigger->Data);
}

void TEventMonitor::UnregisterHotkey(TTriggerEvent *Trigger)
{
    CheckHotkeyRange(Trigger);
    if (fHotkeyEngine)
        fHotkeyEngine->hke_UnregisterHotkey(
            TExShortcut(static_cast<THotkeyEvent *>(Trigger)->AValue), Trigger->Data);
}

void TEventMonitor::FreeLevels(void *AData)
{
    auto it = LevelList.find(AData);
    if (it == LevelList.end())
        return;
    // Levels held by real triggers have a null entry here, which FreeTrigger ignores.
    for (auto &kv : it.value())
        FreeTrigger(kv.second);
    LevelList.erase(it);
}

// ---- registration ----

std::unique_ptr<TTriggerEvent> TEventMonitor::GetTriggerOfType(TEventType AType, void *AData) const
{
    std::unique_ptr<TTriggerEvent> t;
    switch (AType) {
    case etNone:
        t = std::make_unique<TNoneEvent>();
        break;
    case etKey:
        t = std::make_unique<TIntEvent>();
        break;
    case etChars:
    case etClbRegEx:
    case etClbWildcard:
        t = std::make_unique<TStrEvent>();
        break;
    case etAppWnd:
        t = std::make_unique<TAppWndEvent>();
        break;
    case etTime:
        t = std::make_unique<TTimeEvent>();
        break;
    case etAutotext:
    case etAutotextDefs:
        t = std::make_unique<TAutotextEvent>();
        break;
    case etRegExAutotext:
        t = std::make_unique<TRegExAutotextEvent>();
        break;
    case etHotkey:
        t = std::make_unique<THotkeyEvent>();
        break;
    default:
        // Callers that read the type from stored data must be ready for null.
        return nullptr;
    }
    // The class alone does not tell the kind: etChars, etClbRegEx and etClbWildcard share
    // TStrEvent, so AType has to be set after the creation.
    t->AType = AType;
    t->AutoDelete = false;
    t->Data = AData;
    return t;
}

// Takes over ATrigger. The caller should not use the pointer afterwards unless it knows the kind,
// as an etNone marker that was not recorded is already deleted on return.
void TEventMonitor::WaitForTrigger(TTriggerEvent *ATrigger)
{
    if (!ATrigger)
        return;
    // Checked before anyone is told and before anything is filed, so a throw leaves no half
    // registered trigger behind.
    if (ATrigger->AType == etHotkey)
        CheckHotkeyRange(ATrigger);
    if (OnEventChanged)
        OnEventChanged(this, ATrigger);
    bool recorded = false;
    // Levels up to 1 need no record, since HasLevelForData takes them as present. Defaults do not
    // hold a level either.
    if (ATrigger->AType != etAutotextDefs && ATrigger->Data && ATrigger->Level > 1) {
        RecordLevel(ATrigger);
        recorded = true;
    }
    switch (ATrigger->AType) {
    case etNone:
        // A marker nobody records has no owner left.
        if (!recorded)
            FreeTrigger(ATrigger);
        return;
    case etAutotext:
        InsertAutotext(ATrigger);
        return;
    case etRegExAutotext:
        RegExList.Insert(static_cast<TRegExAutotextEvent *>(ATrigger)->AValue, ATrigger);
        ++fChanges;
        return;
    case etAutotextDefs: {
        // A node has one set of defaults. The slot is null for a new node; an older set is freed,
        // unless the same trigger is passed in again.
        TTriggerEvent *&slot = DefList[ATrigger->Data];
        if (slot != ATrigger)
            FreeTrigger(slot);
        slot = ATrigger;
        return;
    }
    default:
        EventList.append(ATrigger);
        ++fChanges;
        // A hotkey that is not active is only listed; ActivateTriggers binds its key later.
        if (ATrigger->AType == etTime)
            WaitForTime(ATrigger);
        else if (ATrigger->AType == etHotkey && ATrigger->Active)
            RegisterHotkey(ATrigger);
    }
}

void TEventMonitor::RecordLevel(TTriggerEvent *ATrigger)
{
    auto &levels = LevelList[ATrigger->Data];
    auto it = levels.find(ATrigger->Level);
    if (it != levels.end() && it->second && it->second != ATrigger)
        FreeTrigger(it->second);
    // A null entry means that a real trigger holds the level. If level 2 has a marker and an
    // autotext of level 2 arrives, the marker is freed above and the entry becomes null; a marker
    // arriving later would take the entry again.
    levels[ATrigger->Level] = ATrigger->AType == etNone ? ATrigger : nullptr;
}

void TEventMonitor::UnregisterEvent(TTriggerEvent *Event, int Index)
{
    // Index is only a hint that saves a search; -1 or an outdated one is looked up. The trigger is
    // taken out here but not freed.
    if (Index < 0 || Index >= EventList.size() || EventList[Index] != Event)
        Index = int(EventList.indexOf(Event));
    if (Index < 0)
        return;
    if (Event->AType == etHotkey)
        CheckHotkeyRange(Event);
    EventList.removeAt(Index);
    ++fChanges;
    // Otherwise NotifyFired could hand out a pointer to a trigger deleted after it fired.
    FireList.removeAll(Event);
    // The scheduler lives only as long as there are time triggers; WaitForTime creates it again
    // when needed.
    if (Event->AType == etTime && Scheduler) {
        Scheduler->UnRegisterEvent(static_cast<TTimeEvent *>(Event));
        if (Scheduler->RegisteredEvents() <= 0)
            Scheduler.reset();
    } else if (Event->AType == etHotkey) {
        UnregisterHotkey(Event);
    }
    // Gives up the trigger's share of the handle only; a macro that holds its own share can go on
    // using it.
    Event->hEvent.reset();
}

void TEventMonitor::DeleteEvent(const TWaitEvent *AEvent)
{
    if (!AEvent)
        return;
    for (int i = int(EventList.size()) - 1; i >= 0; --i) {
        TTriggerEvent *t = EventList[i];
        // AddWait makes a new handle for each trigger, so the first match is the only one and the
        // search ends there.
        if (t->hEvent.get() == AEvent) {
            UnregisterEvent(t, i);
            FreeTrigger(t);
            return;
        }
    }
}

// Takes the trigger out of its container without deleting it, unlike the overload that takes a
// wait handle.
void TEventMonitor::DeleteEvent(TTriggerEvent *AEvent)
{
    if (!AEvent)
        return;
    switch (AEvent->AType) {
    case etAutotext: {
        const int i = IndexOfAutotext(AEvent);
        if (i >= 0)
            AutoList.Delete(i);
        ++fChanges;
        break;
    }
    case etRegExAutotext: {
        const int i = IndexOfRegEx(AEvent);
        if (i >= 0)
            RegExList.Delete(i);
        ++fChanges;
        break;
    }
    case etAutotextDefs: {
        auto it = DefList.find(AEvent->Data);
        // The node may have received other defaults meanwhile; only an entry that still points to
        // this trigger is removed.
        if (it != DefList.end() && it.value() == AEvent)
            DefList.erase(it);
        break;
    }
    default:
        UnregisterEvent(AEvent, -1);
    }
}

// AType 0 stands for all kinds and a negative LevelID for all levels. OnEventsRemoved is called
// first, while the triggers still exist.
void TEventMonitor::DeleteEvents(void *AData, TEventTypes AType, int LevelID)
{
    if (OnEventsRemoved)
        OnEventsRemoved(this, AData, AType);
    const bool all = AType == 0;
    const TEventTypes autoBits = EventTypeBit(etAutotext) | EventTypeBit(etRegExAutotext);
    // EventList is skipped when only autotext kinds are asked for, since those have their own
    // lists.
    if (all || (AType & ~autoBits)) {
        for (int i = int(EventList.size()) - 1; i >= 0; --i) {
            // Freeing calls OnTriggerFreed, and a handler could remove further triggers, so the
            // index is tested again each round.
            if (i >= EventList.size())
                continue;
            TTriggerEvent *t = EventList[i];
            if (t->Data == AData && LevelMatches(t, LevelID) && (all || InEventTypes(t->AType, AType))) {
                UnregisterEvent(t, i);
                FreeTrigger(t);
            }
        }
    }
    if (all || InEventTypes(etAutotext, AType)) {
        for (int i = AutoList.Count() - 1; i >= 0; --i) {
            TTriggerEvent *t = TriggerOf(AutoList.GetItem(i));
            if (t->Data == AData && LevelMatches(t, LevelID)) {
                AutoList.Delete(i);
                ++fChanges;
                FreeTrigger(t);
            }
        }
    }
    if (all || InEventTypes(etRegExAutotext, AType)) {
        for (int i = RegExList.Count() - 1; i >= 0; --i) {
            TTriggerEvent *t = TriggerOf(RegExList.GetItem(i));
            if (t->Data == AData && LevelMatches(t, LevelID)) {
                RegExList.Delete(i);
                ++fChanges;
                FreeTrigger(t);
            }
        }
    }
    if (all || InEventTypes(etAutotextDefs, AType)) {
        // The level plays no part for defaults: they go whatever LevelID says.
        auto it = DefList.find(AData);
        if (it != DefList.end()) {
            FreeTrigger(it.value());
            DefList.erase(it);
        }
    }
    if (AData && (all || InEventTypes(etNone, AType))) {
        FreeLevels(AData);
    } else if (AData && LevelID > 1) {
        // A level record without a marker is only kept by the node's other
        // triggers of that level; when none is left it becomes a marker, so
        // the level is still stored with the node.
        auto it = LevelList.find(AData);
        if (it != LevelList.end()) {
            auto l = it.value().find(LevelID);
            // Say level 2 was held by one autotext, just deleted: its entry is null and rest is
            // empty, so the entry is erased and AddLevelData below puts a marker in its place. Had
            // an expression of level 2 remained, the entry would stay and AddLevelData would do
            // nothing.
            if (l != it.value().end() && !l->second) {
                QList<TTriggerEvent *> rest;
                EventsForData(AData, LevelID, rest);
                if (rest.isEmpty())
                    it.value().erase(l);
            }
        }
        AddLevelData(AData, LevelID);
    }
}

void TEventMonitor::DeleteEventsOfData(const QSet<void *> &AData)
{
    if (AData.isEmpty())
        return;
    if (OnEventsRemoved)
        for (void *d : AData)
            OnEventsRemoved(this, d, 0);
    // One pass over the lists serves the whole set of nodes, where calling DeleteEvents for each
    // node would walk them each time. Level records are not reached by that pass and follow
    // separately.
    DelEnumTriggers([&](TTriggerEvent *t) { return AData.contains(t->Data); });
    for (void *d : AData)
        FreeLevels(d);
}

// Frees every trigger for which EnumProc returns true, defaults included. OnEventsRemoved is not
// called here, so a caller that needs it calls it itself.
void TEventMonitor::DelEnumTriggers(const TDelTriggerEnumProc &EnumProc)
{
    for (auto it = DefList.begin(); it != DefList.end();) {
        if (EnumProc(it.value())) {
            FreeTrigger(it.value());
            it = DefList.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = int(EventList.size()) - 1; i >= 0; --i) {
        if (i >= EventList.size())
            continue;
        TTriggerEvent *t = EventList[i];
        if (EnumProc(t)) {
            UnregisterEvent(t, i);
            FreeTrigger(t);
        }
    }
    for (int i = AutoList.Count() - 1; i >= 0; --i) {
        TTriggerEvent *t = TriggerOf(AutoList.GetItem(i));
        if (EnumProc(t)) {
            AutoList.Delete(i);
            ++fChanges;
            FreeTrigger(t);
        }
    }
    for (int i = RegExList.Count() - 1; i >= 0; --i) {
        TTriggerEvent *t = TriggerOf(RegExList.GetItem(i));
        if (EnumProc(t)) {
            RegExList.Delete(i);
            ++fChanges;
            FreeTrigger(t);
        }
    }
}

void TEventMonitor::Clear()
{
    // Goes through UnregisterEvent so that hotkeys are withdrawn from the engine and time triggers
    // from the scheduler before they are deleted.
    while (!EventList.isEmpty()) {
        TTriggerEvent *t = EventList.last();
        UnregisterEvent(t, int(EventList.size()) - 1);
        FreeTrigger(t);
    }
    // Until AutoList.Clear the records still point at deleted triggers, so an OnTriggerFreed
    // handler must not look into the list during this loop. The same goes for the loops over the
    // other containers below.
    for (int i = 0; i < AutoList.Count(); ++i)
        FreeTrigger(TriggerOf(AutoList.GetItem(i)));
    AutoList.Clear();
    ++fChanges;
    fAutoListUnsorted = false;
    for (int i = 0; i < RegExList.Count(); ++i)
        FreeTrigger(TriggerOf(RegExList.GetItem(i)));
    RegExList.Clear();
    ++fChanges;
    for (TTriggerEvent *t : std::as_const(DefList))
        FreeTrigger(t);
    DefList.clear();
    for (auto &levels : LevelList)
        for (auto &kv : levels)
            FreeTrigger(kv.second);
    LevelList.clear();
    FireList.clear();
    Scheduler.reset();
}

bool TEventMonitor::CloneTriggersFromData(void *FromData, void *ToData)
{
    // The triggers are collected first, because WaitForTrigger adds the copies to the very lists
    // being read. Defaults and bare level markers are not copied.
    QList<TTriggerEvent *> source;
    for (TTriggerEvent *t : std::as_const(EventList))
        if (t->Data == FromData)
            source.append(t);
    EnsureSorted();
    for (int i = 0; i < AutoList.Count(); ++i)
        if (TriggerOf(AutoList.GetItem(i))->Data == FromData)
            source.append(TriggerOf(AutoList.GetItem(i)));
    for (int i = 0; i < RegExList.Count(); ++i)
        if (TriggerOf(RegExList.GetItem(i))->Data == FromData)
            source.append(TriggerOf(RegExList.GetItem(i)));
    for (TTriggerEvent *s : std::as_const(source)) {
        std::unique_ptr<TTriggerEvent> t = GetTriggerOfType(s->AType, ToData);
        t->Assign(s);
        // Set once more after Assign, so that the copy belongs to ToData whatever Assign took over
        // from the source.
        t->Data = ToData;
        WaitForTrigger(t.release());
    }
    return !source.isEmpty();
}

// Reaches only the kinds kept in EventList. The result tells whether the node has a trigger of
// this type, not whether anything changed.
bool TEventMonitor::ActivateTriggers(void *AData, TEventType AType, bool DoActivate)
{
    bool found = false;
    for (TTriggerEvent *t : std::as_const(EventList)) {
        if (t->Data != AData || t->AType != AType)
            continue;
        found = true;
        // Skipping triggers already in the wanted state keeps a hotkey from being registered or
        // withdrawn twice.
        if (t->Active == DoActivate)
            continue;
        t->Active = DoActivate;
        if (t->AType == etHotkey) {
            if (DoActivate)
                RegisterHotkey(t);
            else
                UnregisterHotkey(t);
        }
    }
    return found;
}

void TEventMonitor::AddOrSetDef(void *AData, const TTriggerEvent *Defs)
{
    if (!Defs)
        return;
    // Existing defaults are overwritten in place, so pointers to them stay valid.
    TTriggerEvent *d = DefList.value(AData);
    if (!d) {
        std::unique_ptr<TTriggerEvent> t = GetTriggerOfType(Defs->AType, AData);
        if (!t)
            return;
        d = t.get();
        WaitForTrigger(t.release());
    }
    d->Assign(Defs);
}

void TEventMonitor::AddLevelData(void *AData, int ALevel)
{
    // Also true for levels below 2, so no marker is made for those.
    if (HasLevelForData(AData, ALevel))
        return;
    auto marker = std::make_unique<TNoneEvent>();
    marker->AType = etNone;
    marker->Data = AData;
    marker->Level = ALevel;
    WaitForTrigger(marker.release());
}

bool TEventMonitor::UpdateSmartFromDefs(void *AData, void *DefaultsData, const QString &AValue)
{
    auto defs = dynamic_cast<TAutotextEvent *>(DefList.value(DefaultsData));
    // Only defaults with right mode 12 create a trigger from a node's text. False tells the caller
    // that nothing was added.
    if (!defs || defs->RightAutoCharsMode != 12)
        return false;
    auto t = std::make_unique<TAutotextEvent>();
    t->Data = AData;
    t->AssignDefs(defs);
    // Set after AssignDefs, so the given text is what counts, and before WaitForTrigger, which
    // files the trigger under it.
    t->AValue = AValue;
    WaitForTrigger(t.release());
    return true;
}

void TEventMonitor::AssignEnumAutotextTriggers(const TTriggerEvent *ADefs, void *AData,
                                               bool Recurse,
                                               const TTriggerDataCompareProc &CompareProc)
{
    EnsureSorted();
    bool keyChanged = false;
    // Walked from the end, so deleting a record does not shift those still to come.
    for (int i = AutoList.Count() - 1; i >= 0; --i) {
        auto t = static_cast<TAutotextEvent *>(TriggerOf(AutoList.GetItem(i)));
        if (!CompareProc(t->Data, AData, Recurse))
            continue;
        if (!t->AssignDefs(ADefs))
            continue;
        if (t->AValue.isEmpty()) {
            // Kept aside because the trigger is gone by the time OnEventsRemoved is told which
            // node lost it.
            void *data = t->Data;
            AutoList.Delete(i);
            FreeTrigger(t);
            if (OnEventsRemoved)
                OnEventsRemoved(this, data, EventTypeBit(etAutotext));
        } else {
            // The key is changed where it stands and the list sorted once after the loop; moving
            // records during the walk could skip some or bring others up twice.
            AutoList.GetItem(i)->Value = t->AValue;
            keyChanged = true;
            if (OnEventChanged)
                OnEventChanged(this, t);
        }
    }
    if (keyChanged)
        AutoList.Sort();
    ++fChanges;
}

void TEventMonitor::ModifyEnumAutotextTriggers(const TTriggerEnumModifyProc &EnumProc,
                                               TEnumModAtextMode Mode, const QString &ADataStr,
                                               int ADataInt, bool Recurse)
{
    EnsureSorted();
    // Modified marks the triggers already changed in this run, since a new value can move one to a
    // lower index that the walk has yet to reach.
    for (int i = 0; i < AutoList.Count(); ++i)
        TriggerOf(AutoList.GetItem(i))->Modified = false;
    for (int i = AutoList.Count() - 1; i >= 0; --i) {
        if (i >= AutoList.Count())
            continue;
        auto t = static_cast<TAutotextEvent *>(TriggerOf(AutoList.GetItem(i)));
        if (t->Modified)
            continue;
        bool stop = false;
        if (EnumProc(t, Mode, ADataStr, ADataInt, Recurse, stop)) {
            t->Modified = true;
            if (OnEventChanged)
                OnEventChanged(this, t);
            if (AutoList.GetItem(i)->Value != t->AValue) {
                AutoList.Delete(i);
                // In a, c, m at index 2, m becomes b: it is inserted at 1, giving a, b, c. The ++i
                // then makes the walk look at index 2 again and find c; b is skipped by its mark.
                // A value that moves up instead can bring a trigger EnumProc refused before it a
                // second time, so EnumProc must cope with that.
                const int k = AutoList.Insert(t->AValue, t);
                ++fChanges;
                if (k != i)
                    ++i; // look at this index again
            }
        }
        if (stop)
            break;
    }
}

void TEventMonitor::BeginUpdate()
{
    needAutoListSort = false;
    needRegExListSort = false;
    ++fUpdateCount;
}

void TEventMonitor::EndUpdate()
{
    // Updates may be nested, and only the outermost EndUpdate sorts. One without a matching
    // BeginUpdate is ignored.
    if (fUpdateCount > 0 && --fUpdateCount == 0)
        EnsureSorted();
}

// ---- macro waits ----

std::shared_ptr<TWaitEvent> TEventMonitor::AddWait(TTriggerEvent *Trigger)
{
    // Puts the trigger straight into EventList, without the OnEventChanged call of WaitForTrigger.
    // The caller receives its own share of the handle and can still wait on it after the trigger
    // has fired and been deleted.
    Trigger->Active = true;
    Trigger->hEvent = std::make_shared<TWaitEvent>(false);
    std::shared_ptr<TWaitEvent> handle = Trigger->hEvent;
    EventList.append(Trigger);
    ++fChanges;
    return handle;
}

std::shared_ptr<TWaitEvent> TEventMonitor::WaitForChars(const QString &AChars, bool AutoDelete)
{
    // There is nothing to wait for then, so the caller gets a null handle and has to test for it.
    if (AChars.isEmpty())
        return nullptr;
    auto t = std::make_unique<TStrEvent>();
    t->AType = etChars;
    t->AValue = AChars;
    t->AutoDelete = AutoDelete;
    return AddWait(t.release());
}

std::shared_ptr<TWaitEvent> TEventMonitor::WaitForInput(uint16_t AKey, bool AutoDelete)
{
    if (AKey == 0)
        return nullptr;
    auto t = std::make_unique<TIntEvent>();
    t->AType = etKey;
    t->AValue = AKey;
    t->AutoDelete = AutoDelete;
    return AddWait(t.release());
}

std::shared_ptr<TWaitEvent> TEventMonitor::WaitForWnd(const QString &AWndName, bool AutoDelete)
{
    if (AWndName.isEmpty())
        return nullptr;
    auto t = std::make_unique<TAppWndEvent>();
    t->AType = etAppWnd;
    // Any program matches; only the window title decides.
    t->AValue1 = QStringLiteral("*");
    t->AValue2 = AWndName;
    t->AutoDelete = AutoDelete;
    // The handle is taken before the check below, which may fire the new trigger and, with
    // AutoDelete, delete it at once. That check looks at the last entry only, which is the trigger
    // just appended.
    std::shared_ptr<TWaitEvent> handle = AddWait(t.release());
    // The window may already be in front.
    DoWndChanged(fExeName, fWndName, true);
    return handle;
}

TTriggerEvent *TEventMonitor::WaitForAppWnd(const QString &AAppName, const QString &AWndName,
                                            void *AData)
{
    const QString app = AAppName.isEmpty() ? QStringLiteral("*") : AAppName;
    const QString wnd = AWndName.isEmpty() ? QStringLiteral("*") : AWndName;
    // Two bare wildcards would fire on every change of window, so such a trigger is refused with
    // null.
    if (app == QLatin1String("*") && wnd == QLatin1String("*"))
        return nullptr;
    auto t = std::make_unique<TAppWndEvent>();
    t->AType = etAppWnd;
    t->AValue1 = app;
    t->AValue2 = wnd;
    t->Data = AData;
    t->Active = true;
    EventList.append(t.get());
    ++fChanges;
    return t.release();
}

TTriggerEvent *TEventMonitor::WaitForClb(const QString &AText, void *AData)
{
    auto t = std::make_unique<TStrEvent>();
    t->AType = etClbWildcard;
    t->AValue = AText;
    t->Data = AData;
    t->Active = true;
    EventList.append(t.get());
    ++fChanges;
    return t.release();
}

TTriggerEvent *TEventMonitor::WaitForTime(void *AData, double ATime)
{
    auto t = std::make_unique<TTimeEvent>();
    t->AValue = ATime;
    t->LastFired = 0;
    t->Data = AData;
    t->Active = true;
    TTriggerEvent *r = t.get();
    EventList.append(t.release());
    ++fChanges;
    // The trigger is in EventList before the scheduler learns of it, the same order as in
    // WaitForTrigger.
    WaitForTime(r);
    return r;
}

void TEventMonitor::WaitForTime(TTriggerEvent *ATrigger)
{
    auto t = dynamic_cast<TTimeEvent *>(ATrigger);
    if (!t)
        return;
    if (!Scheduler)
        Scheduler = std::make_unique<TSchedulerThread>(*this, *fClock, fSchedulerThreaded);
    Scheduler->RegisterEvent(t);
}

// ---- lookups ----

void TEventMonitor::FindAutotextValue(const QString &Value, QList<PStringData> &DestList,
                                      bool ClearList, bool Partial, int PartDif)
{
    // An empty value returns before ClearList is looked at, so earlier results stay in DestList.
    if (Value.isEmpty())
        return;
    if (ClearList)
        DestList.clear();
    EnsureSorted();
    if (Partial)
        AutoList.FindWithValuePart(Value, DestList, PartDif);
    else
        AutoList.FindWithValue(Value, DestList);
}

void TEventMonitor::FindRegExValue(const QString &Value,
                                   std::vector<std::unique_ptr<TStringData>> &DestList,
                                   bool ClearList) const
{
    if (Value.isEmpty())
        return;
    if (ClearList)
        DestList.clear();
    QString v = Value;
    // The pair has to be replaced first: "a\r\nb" becomes "a\rb", while replacing the single "\n"
    // first would leave "a\r\rb". Expressions therefore see "\r" as the only line end.
    v.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    v.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    RegExList.FindRegExValue(v, DestList);
}

TTriggerEvent *TEventMonitor::FindAutotextValueIgnore(const QString &Value, void *IgnoreData)
{
    EnsureSorted();
    return static_cast<TTriggerEvent *>(
        AutoList.FindWithValueIgnore(Value, IgnoreData, [](PStringData Rec, void *Ignore) {
            // True accepts a record, so the search returns a trigger of any node but the ignored
            // one.
            return TriggerOf(Rec)->Data != Ignore;
        }));
}

TTriggerEvent *TEventMonitor::FindDupAutotextValueIgnore(const QString &Value, void *IgnoreData)
{
    if (!CompareAutotextNoTrashProc)
        return FindAutotextValueIgnore(Value, IgnoreData);
    EnsureSorted();
    return static_cast<TTriggerEvent *>(
        AutoList.FindWithValueIgnore(Value, IgnoreData, CompareAutotextNoTrashProc));
}

// Returns the number of matching autotexts with FindAll, otherwise 1 at the first match and 0
// without one.
int TEventMonitor::FindAutotext(const TMatchProc &MatchProc, bool FindAll)
{
    EnsureSorted();
    int n = 0;
    for (int i = 0; i < AutoList.Count(); ++i) {
        if (MatchProc(AutoList.GetItem(i)->Value, false)) {
            ++n;
            if (!FindAll)
                return 1;
        }
    }
    return n;
}

void TEventMonitor::FindHotkeyValue(uint32_t Value, const TTriggerEnumProc &EnumProc) const
{
    // Works on a copy, so EnumProc may add or take out triggers. It must not delete one that is
    // still to come, as the copy keeps the bare pointers.
    const QList<TTriggerEvent *> list = EventList;
    for (TTriggerEvent *t : list)
        if (t->AType == etHotkey && static_cast<THotkeyEvent *>(t)->AValue == Value)
            EnumProc(t);
}

void TEventMonitor::EnumAutotextTriggers(const TTriggerEnumProc &EnumProc)
{
    EnsureSorted();
    for (int i = 0; i < AutoList.Count(); ++i)
        EnumProc(TriggerOf(AutoList.GetItem(i)));
}

void TEventMonitor::EnumHotkeyTriggers(const TTriggerEnumProc &EnumProc) const
{
    const QList<TTriggerEvent *> list = EventList;
    // From the last registered to the first, unlike FindHotkeyValue.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->AType == etHotkey)
            EnumProc(*it);
}

// Matches are appended, and the result is the size of DestList, so entries already in it count
// too.
int TEventMonitor::EventsForData(void *AData, int LevelID, QList<TTriggerEvent *> &DestList)
{
    EnsureSorted();
    // Items are often looked up one after another with no change between
    // (lists, exports, the editor): from the second such lookup an index from
    // item to triggers answers, so a run of them does not walk every trigger
    // each time. After a change the first lookup walks the lists, so adding
    // and looking up in turns costs no more than before. Order: the lists'.
    const TDataIndexStamp stamp{fChanges, EventList.size(), AutoList.Count(), RegExList.Count()};
    // With no change between them, the first lookup walks the lists and notes the stamp, the
    // second builds the index and the third reads it. Any step of fChanges starts this over, so
    // code that alters a list has to raise it.
    if (!(stamp == fByDataStamp) && !(stamp == fScanStamp)) {
        fScanStamp = stamp;
        EachRegisteredTrigger([&](TTriggerEvent *t) {
            if (t->Data == AData && LevelMatches(t, LevelID))
                DestList.append(t);
        });
        return int(DestList.size());
    }
    if (!(stamp == fByDataStamp)) {
        fByData.clear();
        EachRegisteredTrigger([this](TTriggerEvent *t) { fByData[t->Data].append(t); });
        fByDataStamp = stamp;
    }
    const auto found = fByData.constFind(AData);
    // Data is compared again because a trigger can be given to another node without the stamp
    // changing.
    if (found != fByData.cend())
        for (TTriggerEvent *t : *found)
            if (t->Data == AData && LevelMatches(t, LevelID))
                DestList.append(t);
    return int(DestList.size());
}

TTriggerEvent *TEventMonitor::GetDefaultsForData(void *AData) const
{
    return DefList.value(AData);
}

bool TEventMonitor::HasAutotextForData(void *AData, int ALevel)
{
    // Needs no sorting, as only presence matters. A level of 0 or below accepts any level.
    for (int i = 0; i < AutoList.Count(); ++i) {
        const TTriggerEvent *t = TriggerOf(AutoList.GetItem(i));
        if (t->Data == AData && (ALevel <= 0 || t->Level == ALevel))
            return true;
    }
    return false;
}

bool TEventMonitor::HasLevelForData(void *AData, int ALevel) const
{
    if (ALevel < 2)
        return true;
    auto it = LevelList.constFind(AData);
    return it != LevelList.constEnd() && it.value().count(ALevel) > 0;
}

// ---- storage ----

void TEventMonitor::SaveTriggersToStream(TTriggerStream &Stream, void *AData)
{
    // LoadTriggersFromStream expects this version byte in front and passes it to each trigger it
    // reads.
    Stream.WriteByte(TriggerStreamVersion);
    if (TTriggerEvent *d = DefList.value(AData))
        d->SaveToStream(Stream);
    EnsureSorted();
    for (int i = 0; i < AutoList.Count(); ++i) {
        const TTriggerEvent *t = TriggerOf(AutoList.GetItem(i));
        if (t->Data == AData)
            t->SaveToStream(Stream);
    }
    for (int i = 0; i < RegExList.Count(); ++i) {
        const TTriggerEvent *t = TriggerOf(RegExList.GetItem(i));
        if (t->Data == AData)
            t->SaveToStream(Stream);
    }
    for (const TTriggerEvent *t : std::as_const(EventList))
        if (t->Data == AData)
            t->SaveToStream(Stream);
    if (AData) {
        auto it = LevelList.constFind(AData);
        // Null entries are left out: the real trigger of that level has been written above.
        if (it != LevelList.constEnd())
            for (const auto &kv : it.value())
                if (kv.second)
                    kv.second->SaveToStream(Stream);
    }
}

void TEventMonitor::LoadTriggersFromStream(TTriggerStream &Stream, void *AData, void *DefaultsData,
                                           bool Active)
{
    Stream.Seek(0);
    uint8_t version;
    if (!Stream.ReadByte(version))
        return;
    TTriggerEvent *defs = DefaultsData ? DefList.value(DefaultsData) : nullptr;
    while (Stream.Position() < Stream.Size()) {
        int32_t type;
        // A record cut off at its type ends the loading quietly; what was read before stays
        // registered.
        if (!Stream.ReadInt32(type))
            break;
        std::unique_ptr<TTriggerEvent> t = GetTriggerOfType(type, AData);
        // Records carry no length here, so after an unknown type the start of the next one cannot
        // be found.
        if (!t)
            throw ERangeError(QStringLiteral("Range check error"));
        t->LoadFromStream(Stream, version);
        t->Active = Active;
        // Has to come before WaitForTrigger, because the defaults may change the autotext, and
        // AutoList files the trigger by it.
        if (type == etAutotext && defs)
            static_cast<TAutotextEvent *>(t.get())->AssignDefs(defs);
        // Refused before the monitor owns it, so a damaged record leaks nothing.
        if (t->AType == etHotkey)
            CheckHotkeyRange(t.get());
        WaitForTrigger(t.release());
    }
}

void TEventMonitor::LoadTriggersFromString(const QString &S, void *AData, bool Active)
{
    // The text is "type|value", split at the first bar only, so further bars belong to the value.
    // Without a bar, or with nothing in front of it, nothing is loaded.
    const qsizetype bar = S.indexOf(QLatin1Char('|'));
    if (bar <= 0)
        return;
    bool ok = false;
    int type = S.left(bar).trimmed().toInt(&ok);
    // An unreadable or unlisted type turns into a marker, which WaitForTrigger keeps only with a
    // node and a level above 1.
    if (!ok || type < 1 || type > 11)
        type = etNone;
    std::unique_ptr<TTriggerEvent> t = GetTriggerOfType(type, AData);
    t->Active = Active;
    t->LoadFromString(S.mid(bar + 1));
    if (t->AType == etHotkey)
        CheckHotkeyRange(t.get());
    WaitForTrigger(t.release());
}

// ---- reports ----

void TEventMonitor::DoInputChanged(uint32_t AKey)
{
    // Left over entries belong to an earlier report and must not be announced again.
    FireList.clear();
    for (int i = int(EventList.size()) - 1; i >= 0; --i) {
        // Handlers called by FireTrigger may remove other triggers too, so the list can be shorter
        // than i by now.
        if (i >= EventList.size())
            continue;
        TTriggerEvent *t = EventList[i];
        if (t->AType == etKey && static_cast<TIntEvent *>(t)->AValue == AKey)
            FireTrigger(t, i);
    }
    // Key triggers of phrases reach the owner like the other kinds.
    NotifyFired(FireList);
}

void TEventMonitor::DoCharsChanged(const QString &AChars)
{
    if (AChars.isEmpty())
        return;
    FireList.clear();
    for (int i = int(EventList.size()) - 1; i >= 0; --i) {
        if (i >= EventList.size())
            continue;
        TTriggerEvent *t = EventList[i];
        if (t->AType != etChars)
            continue;
        const QString &v = static_cast<TStrEvent *>(t)->AValue;
        // Compares the end of the typed text without regard to case: for "say HELLO" and the value
        // "hello" it fires with "HELLO" as ExecValue.
        if (!v.isEmpty() && AChars.size() >= v.size() &&
            QStringView(AChars).right(v.size()).compare(v, Qt::CaseInsensitive) == 0) {
            // The characters as typed are the text that fired it.
            t->ExecValue = AChars.right(v.size());
            FireTrigger(t, i);
        }
    }
    NotifyFired(FireList);
}

void TEventMonitor::DoWndChanged(const QString &ExeName, const QString &WndName, bool CheckLast)
{
    // Remembered for WaitForWnd, which checks a new trigger against the window reported last.
    fExeName = ExeName;
    fWndName = WndName;
    FireList.clear();
    const int last = int(EventList.size()) - 1;
    // With five entries, CheckLast looks at index 4 alone, otherwise at 4 down to 0. In an empty
    // list last is -1 and the loop does not run.
    const int first = CheckLast ? last : 0;
    for (int i = last; i >= first && i >= 0; --i) {
        if (i >= EventList.size())
            continue;
        TTriggerEvent *t = EventList[i];
        if (t->AType != etAppWnd)
            continue;
        auto w = static_cast<TAppWndEvent *>(t);
        if (MatchesWildcard(w->AValue1, ExeName) && MatchesWildcard(w->AValue2, WndName))
            FireTrigger(t, i);
    }
    NotifyFired(FireList);
}

void TEventMonitor::DoClbChanged(const QString &AText)
{
    if (AText.isEmpty())
        return;
    FireList.clear();
    for (int i = int(EventList.size()) - 1; i >= 0; --i) {
        if (i >= EventList.size())
            continue;
        TTriggerEvent *t = EventList[i];
        if (t->AType == etClbRegEx) {
            // An empty extract counts as no match, so an expression that matches nothing but empty
            // text does not fire.
            t->ExecValue = RegexExtract(AText, static_cast<TStrEvent *>(t)->AValue);
            if (!t->ExecValue.isEmpty())
                FireTrigger(t, i);
        } else if (t->AType == etClbWildcard) {
            if (MatchesWildcard(static_cast<TStrEvent *>(t)->AValue, AText)) {
                t->ExecValue = AText;
                FireTrigger(t, i);
            }
        }
    }
    NotifyFired(FireList);
}

void TEventMonitor::FireTrigger(TTriggerEvent *Event, int Index)
{
    // The waiting macro is released first, as the trigger may be deleted further down.
    if (Event->hEvent)
        Event->hEvent->SetEvent();
    bool del = Event->AutoDelete;
    if (OnEvent) {
        // The handler may remove the trigger itself; then nothing more is done.
        fFiring.push_back({Event, false});
        // The entry pushed above is the last one again when the handler returns, because nested
        // firings have removed theirs by then.
        OnEvent(this, Event, del);
        const bool freed = fFiring.back().Freed;
        fFiring.pop_back();
        if (freed)
            return;
    }
    // The value of del after the handler decides whether the trigger outlives this firing.
    Event->AutoDelete = del;
    if (del) {
        UnregisterEvent(Event, Index);
        FreeTrigger(Event);
    } else if (Event->AType != etTime) {
        // Time triggers are not collected, so OnEvents does not hear of them from here; OnEvent
        // has already been called for them.
        FireList.append(Event);
    }
}

void TEventMonitor::NotifyFired(const QList<TTriggerEvent *> &AList)
{
    if (!AList.isEmpty() && OnEvents) {
        // AList is usually FireList itself, which a handler can clear by causing another report,
        // so the handler gets a copy.
        const QList<TTriggerEvent *> copy = AList;
        OnEvents(this, copy);
    }
}

} // namespace bvx
