#pragma once
// The one registry of every trigger of the open phrase files and of the
// waits of running macros. It owns the triggers registered with it, answers
// the lookups of the typed-text checks and tells its owner through events
// when triggers fire; it never runs a phrase itself.

#include "expansion/scheduler_thread.h"
#include "expansion/trigger_clock.h"
#include "expansion/trigger_events.h"
#include "foundation/sorted_lists.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace bvx
{

class THKEngine;
class TTriggerStream;

class TEventMonitor
{
public:
    using TEventNotification =
        std::function<void(TEventMonitor *Sender, TTriggerEvent *Event, bool &Delete)>;
    using TEventsListNotification =
        std::function<void(TEventMonitor *Sender, const QList<TTriggerEvent *> &AList)>;
    using TEventChangeNotification =
        std::function<void(TEventMonitor *Sender, TTriggerEvent *Event)>;
    using TEventDeleteNotification =
        std::function<void(TEventMonitor *Sender, void *AData, TEventTypes AType)>;
    using TMatchProc = std::function<bool(const QString &Autotext, bool Flag)>;

    // Clock and hotkey table are not owned; a null table keeps hotkeys out
    // of the hook.
    explicit TEventMonitor(TTriggerClock *Clock = &SystemTriggerClock(),
                           THKEngine *HotkeyEngine = nullptr);
    ~TEventMonitor();
    TEventMonitor(const TEventMonitor &) = delete;
    TEventMonitor &operator=(const TEventMonitor &) = delete;

    void SetHotkeyEngine(THKEngine *Engine) { fHotkeyEngine = Engine; }
    // Tests: a scheduler without a thread, scanned through Scheduler->Scan().
    void SetSchedulerThreaded(bool Value) { fSchedulerThreaded = Value; }

    // Registration and removal.
    std::unique_ptr<TTriggerEvent> GetTriggerOfType(TEventType AType, void *AData) const;
    // Takes ownership.
    void WaitForTrigger(TTriggerEvent *ATrigger);
    void RecordLevel(TTriggerEvent *ATrigger);
    void UnregisterEvent(TTriggerEvent *Event, int Index = -1);
    void DeleteEvent(const TWaitEvent *AEvent);
    // Hands the trigger back to the caller without freeing it.
    void DeleteEvent(TTriggerEvent *AEvent);
    void DeleteEvents(void *AData, TEventTypes AType, int LevelID);
    // Every trigger, default and level of the data, in one pass of the lists.
    void DeleteEventsOfData(const QSet<void *> &AData);
    void DelEnumTriggers(const TDelTriggerEnumProc &EnumProc);
    void Clear();
    bool CloneTriggersFromData(void *FromData, void *ToData);
    bool ActivateTriggers(void *AData, TEventType AType, bool DoActivate);
    void AddOrSetDef(void *AData, const TTriggerEvent *Defs);
    void AddLevelData(void *AData, int ALevel);
    bool UpdateSmartFromDefs(void *AData, void *DefaultsData, const QString &AValue);
    void AssignEnumAutotextTriggers(const TTriggerEvent *ADefs, void *AData, bool Recurse,
                                    const TTriggerDataCompareProc &CompareProc);
    void ModifyEnumAutotextTriggers(const TTriggerEnumModifyProc &EnumProc, TEnumModAtextMode Mode,
                                    const QString &ADataStr, int ADataInt, bool Recurse);
    // Between the two, autotexts are appended and sorted once at the end (or
    // before the first lookup).
    void BeginUpdate();
    void EndUpdate();

    // Macro waits: no node, no level, an event to wait on.
    std::shared_ptr<TWaitEvent> WaitForChars(const QString &AChars, bool AutoDelete);
    std::shared_ptr<TWaitEvent> WaitForInput(uint16_t AKey, bool AutoDelete);
    std::shared_ptr<TWaitEvent> WaitForWnd(const QString &AWndName, bool AutoDelete);
    TTriggerEvent *WaitForAppWnd(const QString &AAppName, const QString &AWndName, void *AData);
    TTriggerEvent *WaitForClb(const QString &AText, void *AData);
    TTriggerEvent *WaitForTime(void *AData, double ATime);
    void WaitForTime(TTriggerEvent *ATrigger);

    // Lookups.
    void FindAutotextValue(const QString &Value, QList<PStringData> &DestList, bool ClearList,
                           bool Partial, int PartDif);
    void FindRegExValue(const QString &Value, std::vector<std::unique_ptr<TStringData>> &DestList,
                        bool ClearList) const;
    TTriggerEvent *FindAutotextValueIgnore(const QString &Value, void *IgnoreData);
    TTriggerEvent *FindDupAutotextValueIgnore(const QString &Value, void *IgnoreData);
    int FindAutotext(const TMatchProc &MatchProc, bool FindAll);
    void FindHotkeyValue(uint32_t Value, const TTriggerEnumProc &EnumProc) const;
    void EnumAutotextTriggers(const TTriggerEnumProc &EnumProc);
    void EnumHotkeyTriggers(const TTriggerEnumProc &EnumProc) const;
    int EventsForData(void *AData, int LevelID, QList<TTriggerEvent *> &DestList);
    TTriggerEvent *GetDefaultsForData(void *AData) const;
    TTriggerEvent *DefaultsForData(void *AData) const { return GetDefaultsForData(AData); }
    bool HasAutotextForData(void *AData, int ALevel);
    bool HasLevelForData(void *AData, int ALevel) const;

    // Storage.
    void SaveTriggersToStream(TTriggerStream &Stream, void *AData);
    void LoadTriggersFromStream(TTriggerStream &Stream, void *AData, void *DefaultsData,
                                bool Active);
    void LoadTriggersFromString(const QString &S, void *AData, bool Active);

    // Reports from the main window.
    void DoInputChanged(uint32_t AKey);
    void DoCharsChanged(const QString &AChars);
    void DoWndChanged(const QString &ExeName, const QString &WndName, bool CheckLast);
    void DoClbChanged(const QString &AText);

    // Firing; also called by the scheduler on the main thread.
    void FireTrigger(TTriggerEvent *Event, int Index);
    void NotifyFired(const QList<TTriggerEvent *> &AList);

    bool needAutoListSort = false;
    bool needRegExListSort = false;
    std::unique_ptr<TSchedulerThread> Scheduler;
    QList<TTriggerEvent *> EventList;
    TRegExList RegExList;
    TDataStringList AutoList;
    QHash<void *, TTriggerEvent *> DefList;
    QHash<void *, std::map<int, TTriggerEvent *>> LevelList;
    QList<TTriggerEvent *> FireList;

    TEventNotification OnEvent;
    TEventsListNotification OnEvents;
    TEventChangeNotification OnEventChanged;
    TEventDeleteNotification OnEventsRemoved;
    // A trigger is about to be freed.
    TEventChangeNotification OnTriggerFreed;
    // Which autotext entries count as duplicates (items in the trash do not).
    TStringDataCompareProc CompareAutotextNoTrashProc;

private:
    void EnsureSorted();
    int IndexOfAutotext(const TTriggerEvent *Trigger);
    int IndexOfRegEx(const TTriggerEvent *Trigger) const;
    void InsertAutotext(TTriggerEvent *Trigger);
    void RegisterHotkey(TTriggerEvent *Trigger);
    void UnregisterHotkey(TTriggerEvent *Trigger);
    std::shared_ptr<TWaitEvent> AddWait(TTriggerEvent *Trigger);
    void FreeLevels(void *AData);
    void FreeTrigger(TTriggerEvent *T);
    // Every registered trigger: the other kinds, then the autotexts in their
    // order, then the regular expressions.
    template <class F> void EachRegisteredTrigger(F &&Fn) const;

    QString fExeName;
    QString fWndName;
    TTriggerClock *fClock;
    THKEngine *fHotkeyEngine;
    bool fSchedulerThreaded = true;
    int fUpdateCount = 0;
    bool fAutoListUnsorted = false;
    struct TFiring {
        TTriggerEvent *Event;
        bool Freed;
    };
    std::vector<TFiring> fFiring; // triggers whose OnEvent is running
    // Triggers by item, for EventsForData; valid while the stamp matches.
    struct TDataIndexStamp {
        quint64 Changes = ~quint64(0);
        qsizetype Events = -1;
        int Autotexts = -1, RegExes = -1;
        bool operator==(const TDataIndexStamp &) const = default;
    };
    quint64 fChanges = 0;
    TDataIndexStamp fByDataStamp, fScanStamp;
    QHash<void *, QList<TTriggerEvent *>> fByData;
};

// The registry of the program, created on first use.
TEventMonitor &EventMonitor();

} // namespace bvx
