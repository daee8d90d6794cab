#include "expansion/trigger_registry_sink.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_storage.h"

namespace bvx
{

namespace
{
void *Key(TCustomQozData *Node)
{
    return static_cast<void *>(Node);
}

TCustomQozData *NodeOf(void *Data)
{
    return static_cast<TCustomQozData *>(Data);
}

TriggerId IdOf(const TTriggerEvent *E)
{
    return TriggerId(reinterpret_cast<quintptr>(E));
}

// Own character sets belong to the modes that use them; the other modes
// stand for fixed sets that the node reports and the text form leaves out.
bool OwnSet(int Mode)
{
    return Mode == 10 || Mode == 12;
}

void ApplySettings(TTriggerEvent *E, const TriggerSettings &S)
{
    E->Active = S.Active;
    E->Level = S.Level;
    E->AutoPaste = S.AutoPaste;
    if (auto *a = dynamic_cast<TAutotextEvent *>(E)) {
        a->AValue = S.AValue;
        a->AValue2 = S.AValue2;
        a->LeftAutoCharsMode = int16_t(S.LeftAutoCharsMode);
        a->RightAutoCharsMode = int16_t(S.RightAutoCharsMode);
        a->SetLeftChars(OwnSet(S.LeftAutoCharsMode) ? S.LeftChars : QString());
        a->SetRightChars(OwnSet(S.RightAutoCharsMode) ? S.RightChars : QString());
        a->ReplaceAutotext = S.ReplaceAutotext;
        a->RemoveExecChar = S.RemoveExecChar;
        a->CaseSensitive = S.CaseSensitive;
        a->TimingEnabled = S.TimingEnabled;
        a->TimingType = S.TimingType;
        if (S.SimpleMode >= 0)
            a->SetSimpleAutoMode(S.SimpleMode);
    } else if (auto *r = dynamic_cast<TRegExAutotextEvent *>(E)) {
        r->AValue = S.AValue;
        r->ReplaceAutotext = S.ReplaceAutotext;
        r->CaseSensitive = S.CaseSensitive;
    } else if (auto *h = dynamic_cast<THotkeyEvent *>(E)) {
        h->AValue = S.Key;
    } else if (auto *t = dynamic_cast<TStrEvent *>(E)) {
        t->AValue = S.AValue;
    } else if (auto *w = dynamic_cast<TAppWndEvent *>(E)) {
        w->AValue1 = S.AValue;
        w->AValue2 = S.AValue2;
    } else if (auto *k = dynamic_cast<TIntEvent *>(E)) {
        k->AValue = S.Key;
    } else if (auto *tm = dynamic_cast<TTimeEvent *>(E)) {
        tm->AValue = S.Time;
    }
}
} // namespace

std::unique_ptr<TTriggerEvent> TTriggerRegistrySink::MakeEvent(TCustomQozData *node,
                                                               const TriggerSettings &s) const
{
    std::unique_ptr<TTriggerEvent> e = fMonitor.GetTriggerOfType(s.AType, Key(node));
    if (e)
        ApplySettings(e.get(), s);
    return e;
}

TriggerSettings TTriggerRegistrySink::SettingsOf(const TTriggerEvent *e)
{
    TriggerSettings s;
    if (!e)
        return s;
    s.AType = e->AType;
    s.Active = e->Active;
    s.Level = e->Level;
    s.AutoPaste = e->AutoPaste;
    if (auto *a = dynamic_cast<const TAutotextEvent *>(e)) {
        s.AValue = a->AValue;
        s.AValue2 = a->AValue2;
        s.LeftAutoCharsMode = a->LeftAutoCharsMode;
        s.RightAutoCharsMode = a->RightAutoCharsMode;
        s.LeftChars = a->LeftChars();
        s.RightChars = a->RightChars();
        s.ReplaceAutotext = a->ReplaceAutotext;
        s.RemoveExecChar = a->RemoveExecChar;
        s.CaseSensitive = a->CaseSensitive;
        s.TimingEnabled = a->TimingEnabled;
        s.TimingType = a->TimingType;
        s.UserMode = a->UserAutoMode();
    } else if (auto *r = dynamic_cast<const TRegExAutotextEvent *>(e)) {
        s.AValue = r->AValue;
        s.ReplaceAutotext = r->ReplaceAutotext;
        s.CaseSensitive = r->CaseSensitive;
    } else if (auto *h = dynamic_cast<const THotkeyEvent *>(e)) {
        s.Key = quint16(h->AValue);
    } else if (auto *w = dynamic_cast<const TAppWndEvent *>(e)) {
        s.AValue = w->AValue1;
        s.AValue2 = w->AValue2;
    } else if (auto *k = dynamic_cast<const TIntEvent *>(e)) {
        s.Key = quint16(k->AValue);
    } else if (auto *tm = dynamic_cast<const TTimeEvent *>(e)) {
        s.Time = tm->AValue;
    } else {
        s.AValue = e->TriggerValueString();
    }
    return s;
}

TTriggerEvent *TTriggerRegistrySink::Find(TriggerId id) const
{
    if (id == 0)
        return nullptr;
    for (TTriggerEvent *t : std::as_const(fMonitor.EventList))
        if (IdOf(t) == id)
            return t;
    const TDataStringList *lists[] = {&fMonitor.AutoList, &fMonitor.RegExList};
    for (const TDataStringList *l : lists)
        for (int i = 0; i < l->Count(); ++i)
            if (auto *t = static_cast<TTriggerEvent *>(l->GetItem(i)->Data); IdOf(t) == id)
                return t;
    for (TTriggerEvent *t : std::as_const(fMonitor.DefList))
        if (IdOf(t) == id)
            return t;
    return nullptr;
}

void TTriggerRegistrySink::SetDelimiters(const QString &Before, const QString &After)
{
    CharsBefore = Before;
    CharsAfter = After;
}

int TTriggerRegistrySink::AutotextCount() const
{
    return fMonitor.AutoList.Count();
}

std::vector<TCustomQozData *> TTriggerRegistrySink::NodesWithAutotext(const QString &Value) const
{
    QList<PStringData> recs;
    fMonitor.FindAutotextValue(Value, recs, true, false, 0);
    std::vector<TCustomQozData *> out;
    for (PStringData rec : recs)
        if (auto *t = static_cast<TTriggerEvent *>(rec->Data); t && t->Data)
            out.push_back(NodeOf(t->Data));
    return out;
}

void TTriggerRegistrySink::BeginUpdate()
{
    fMonitor.BeginUpdate();
}

void TTriggerRegistrySink::EndUpdate()
{
    fMonitor.EndUpdate();
}

TriggerId TTriggerRegistrySink::Register(TCustomQozData *node, const TriggerSettings &s)
{
    std::unique_ptr<TTriggerEvent> e = MakeEvent(node, s);
    if (!e)
        return 0;
    TTriggerEvent *t = e.release();
    // A level marker nobody records is freed at once and has no handle.
    const bool marker = t->AType == etNone && !(t->Data && t->Level > 1);
    fMonitor.WaitForTrigger(t);
    return marker ? 0 : IdOf(t);
}

void TTriggerRegistrySink::Update(TriggerId id, const TriggerSettings &s)
{
    TTriggerEvent *t = Find(id);
    if (!t)
        return;
    // Out of its lists while its key changes, then in again.
    fMonitor.DeleteEvent(t);
    TriggerSettings same = s;
    same.AType = t->AType;
    ApplySettings(t, same);
    fMonitor.WaitForTrigger(t);
}

void TTriggerRegistrySink::DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level)
{
    fMonitor.DeleteEvents(Key(node), TEventTypes(kinds & 0xFFFF), level);
}

void TTriggerRegistrySink::DeleteEventsOfNodes(const QSet<TCustomQozData *> &nodes)
{
    QSet<void *> keys;
    keys.reserve(nodes.size());
    for (TCustomQozData *n : nodes)
        keys.insert(Key(n));
    fMonitor.DeleteEventsOfData(keys);
}

std::vector<TriggerEntry> TTriggerRegistrySink::EventsForData(TCustomQozData *node,
                                                              int level) const
{
    QList<TTriggerEvent *> found;
    fMonitor.EventsForData(Key(node), level, found);
    std::vector<TriggerEntry> r;
    r.reserve(size_t(found.size()));
    for (const TTriggerEvent *t : std::as_const(found))
        if (t->AType != etNone)
            r.push_back({IdOf(t), SettingsOf(t)});
    return r;
}

bool TTriggerRegistrySink::ActivateTriggers(TCustomQozData *node, int kind, bool on)
{
    return fMonitor.ActivateTriggers(Key(node), kind, on);
}

void TTriggerRegistrySink::AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs)
{
    TriggerSettings d = defs;
    d.AType = etAutotextDefs;
    const std::unique_ptr<TTriggerEvent> e = MakeEvent(node, d);
    fMonitor.AddOrSetDef(Key(node), e.get());
}

bool TTriggerRegistrySink::GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const
{
    const TTriggerEvent *d = fMonitor.GetDefaultsForData(Key(node));
    if (!d)
        return false;
    if (defs)
        *defs = SettingsOf(d);
    return true;
}

bool TTriggerRegistrySink::CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to)
{
    return fMonitor.CloneTriggersFromData(Key(from), Key(to));
}

bool TTriggerRegistrySink::HasLevelForData(TCustomQozData *node, int level) const
{
    return fMonitor.HasLevelForData(Key(node), level);
}

bool TTriggerRegistrySink::HasAutotextForData(TCustomQozData *node, int level) const
{
    return fMonitor.HasAutotextForData(Key(node), level);
}

bool TTriggerRegistrySink::UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                                               const QString &value)
{
    return fMonitor.UpdateSmartFromDefs(Key(node), Key(defsNode), value);
}

void TTriggerRegistrySink::LoadTriggersFromString(const QString &text, TCustomQozData *node,
                                                  bool active)
{
    fMonitor.LoadTriggersFromString(text, Key(node), active);
}

QString TTriggerRegistrySink::TriggerText(const TriggerSettings &s) const
{
    const std::unique_ptr<TTriggerEvent> e = MakeEvent(nullptr, s);
    return e ? e->ToString() : QString();
}

QByteArray TTriggerRegistrySink::TriggerStream(TCustomQozData *node, int) const
{
    TTriggerStream stream;
    fMonitor.SaveTriggersToStream(stream, Key(node));
    return stream.Bytes();
}

void TTriggerRegistrySink::LoadTriggersFromStream(const QByteArray &stream, TCustomQozData *node,
                                                  bool active, TCustomQozData *defaults)
{
    TTriggerStream s(stream);
    fMonitor.LoadTriggersFromStream(s, Key(node), defaults ? Key(defaults) : nullptr, active);
}

void TTriggerRegistrySink::AssignEnumAutotextTriggers(
    const TriggerSettings &defs, TCustomQozData *folder, bool recurse,
    const std::function<bool(TCustomQozData *)> &accept)
{
    TriggerSettings d = defs;
    d.AType = etAutotextDefs;
    const std::unique_ptr<TTriggerEvent> e = MakeEvent(folder, d);
    fMonitor.AssignEnumAutotextTriggers(e.get(), Key(folder), recurse,
                                        [&](void *Data, void *, bool) {
                                            return accept && accept(NodeOf(Data));
                                        });
}

} // namespace bvx
