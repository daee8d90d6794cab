#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"
#include "expansion/trigger_storage.h"
#include "foundation/errors.h"

#include "../foundation/qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
int gNodes[4];
void *const NodeA = &gNodes[0];
void *const NodeB = &gNodes[1];
void *const NodeC = &gNodes[2];

TAutotextEvent *Autotext(void *Node, const QString &Value, int Level = 1,
                         const QString &Value2 = QString())
{
    auto *t = new TAutotextEvent;
    t->Data = Node;
    t->AValue = Value;
    t->AValue2 = Value2;
    t->Level = Level;
    t->Active = true;
    return t;
}

QStringList Values(const QList<PStringData> &L)
{
    QStringList r;
    for (auto *d : L)
        r << d->Value;
    r.sort();
    return r;
}

QStringList StoredTexts(TEventMonitor &M, void *Node)
{
    TTriggerStream s;
    M.SaveTriggersToStream(s, Node);
    TEventMonitor copy;
    TTriggerStream in(s.Bytes());
    copy.LoadTriggersFromStream(in, Node, nullptr, true);
    QStringList r;
    QList<TTriggerEvent *> l;
    copy.EventsForData(Node, -1, l);
    for (auto *t : l)
        r << t->ToString() + QStringLiteral("@%1").arg(t->Level);
    for (int level = 2; level < 6; ++level)
        if (copy.HasLevelForData(Node, level))
            r << QStringLiteral("level %1").arg(level);
    return r;
}

struct NullPoster : THookThreadPoster {
    void PostThreadMessage(uint32_t, uintptr_t, intptr_t) override {}
};
} // namespace

TEST(EventMonitor, AutotextLookupsIgnoreCaseAndKeepToPartDif)
{
    TEventMonitor m;
    for (const char *v : {"mfg", "MFG", "mfgx", "mfgxyz", "abc", "zzz", "mf"})
        m.WaitForTrigger(Autotext(NodeA, v));
    QList<PStringData> found;
    m.FindAutotextValue("Mfg", found, true, false, 0);
    EXPECT_EQ(Values(found), (QStringList{"MFG", "mfg"}));
    // Partial: equal ones, plus longer ones at least PartDif longer.
    m.FindAutotextValue("mfg", found, true, true, 2);
    EXPECT_EQ(Values(found), (QStringList{"MFG", "mfg", "mfgxyz"}));
    m.FindAutotextValue("", found, false, false, 0);
    EXPECT_EQ(found.size(), 3);
    m.FindAutotextValue("nothing", found, false, false, 0);
    EXPECT_EQ(found.size(), 3);

    EXPECT_EQ(m.FindAutotextValueIgnore("ABC", NodeA), nullptr);
    EXPECT_NE(m.FindAutotextValueIgnore("ABC", NodeB), nullptr);
    m.CompareAutotextNoTrashProc = [](PStringData, void *) { return false; };
    EXPECT_EQ(m.FindDupAutotextValueIgnore("abc", NodeB), nullptr);
    EXPECT_EQ(
        m.FindAutotext(
            [](const QString &s, bool) { return s.startsWith("m", Qt::CaseInsensitive); }, true),
        5);
    EXPECT_EQ(m.FindAutotext([](const QString &s, bool) { return s.startsWith("m"); }, false), 1);
}

TEST(EventMonitor, BulkRegistrationSortsBeforeTheFirstLookup)
{
    TEventMonitor m;
    m.BeginUpdate();
    for (const char *v : {"pear", "apple", "zebra", "Mango", "kiwi"})
        m.WaitForTrigger(Autotext(NodeA, v));
    QList<PStringData> found;
    m.FindAutotextValue("mango", found, true, false, 0);
    EXPECT_EQ(Values(found), QStringList{"Mango"});
    m.WaitForTrigger(Autotext(NodeA, "banana"));
    m.EndUpdate();
    QStringList order;
    m.EnumAutotextTriggers(
        [&](TTriggerEvent *t) { order << static_cast<TAutotextEvent *>(t)->AValue; });
    EXPECT_EQ(order, (QStringList{"apple", "banana", "kiwi", "Mango", "pear", "zebra"}));
}

TEST(EventMonitor, RegExLookupTreatsLineBreaksAsCR)
{
    TEventMonitor m;
    auto *r = new TRegExAutotextEvent;
    r->Data = NodeA;
    r->AValue = "end\\rstart";
    m.WaitForTrigger(r);
    for (const char *text : {"the end\r\nstart", "the end\nstart", "the end\rstart"}) {
        std::vector<std::unique_ptr<TStringData>> found;
        m.FindRegExValue(text, found, true);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_EQ(found[0]->Value, "end\rstart");
        EXPECT_EQ(found[0]->Data, r);
    }
}

TEST(EventMonitor, DeleteEventsByTypeAndLevel)
{
    TEventMonitor m;
    m.WaitForTrigger(Autotext(NodeA, "one", 1));
    m.WaitForTrigger(Autotext(NodeA, "three", 3));
    m.WaitForTrigger(Autotext(NodeA, "also3", 3));
    m.WaitForTrigger(Autotext(NodeB, "other", 3));
    auto *hk = new THotkeyEvent;
    hk->Data = NodeA;
    hk->AValue = 0x441;
    m.WaitForTrigger(hk);

    m.DeleteEvents(NodeA, EventTypeBit(etAutotext), 3);
    QList<PStringData> found;
    m.FindAutotextValue("three", found, true, false, 0);
    EXPECT_TRUE(found.isEmpty());
    m.FindAutotextValue("one", found, true, false, 0);
    EXPECT_EQ(found.size(), 1);
    m.FindAutotextValue("other", found, true, false, 0);
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(m.EventList.size(), 1);
    EXPECT_TRUE(m.HasLevelForData(NodeA, 3));
    // The level stays with the node when it is stored.
    EXPECT_EQ(StoredTexts(m, NodeA),
              (QStringList{"10|0|1089@1", "7|-1|one|2|0|||-1|0|0|0|0@1", "level 3"}));

    m.DeleteEvents(NodeA, 0, -1);
    QList<TTriggerEvent *> rest;
    EXPECT_EQ(m.EventsForData(NodeA, -1, rest), 0);
    EXPECT_FALSE(m.HasLevelForData(NodeA, 3));
    EXPECT_EQ(m.EventsForData(NodeB, -1, rest), 1);
}

TEST(EventMonitor, LevelsAndDefaultsOfANode)
{
    TEventMonitor m;
    m.AddLevelData(NodeA, 4);
    EXPECT_TRUE(m.HasLevelForData(NodeA, 4));
    EXPECT_TRUE(m.HasLevelForData(NodeA, 1));
    EXPECT_FALSE(m.HasLevelForData(NodeA, 2));

    TAutotextEvent defs;
    defs.AType = etAutotextDefs;
    defs.RightAutoCharsMode = 12;
    m.AddOrSetDef(NodeB, &defs);
    ASSERT_TRUE(m.GetDefaultsForData(NodeB));
    EXPECT_EQ(static_cast<TAutotextEvent *>(m.GetDefaultsForData(NodeB))->RightAutoCharsMode, 12);
    EXPECT_TRUE(m.UpdateSmartFromDefs(NodeC, NodeB, "complete me"));
    EXPECT_FALSE(m.UpdateSmartFromDefs(NodeC, NodeA, "x"));
    EXPECT_TRUE(m.HasAutotextForData(NodeC, 0));
    EXPECT_FALSE(m.HasAutotextForData(NodeC, 2));

    // Text forms whose type is not 1..11 are level markers.
    m.LoadTriggersFromString("abc|0|3", NodeC, true);
    m.LoadTriggersFromString("12|0|1", NodeC, true);
    m.LoadTriggersFromString("0|0|5", NodeC, true);
    m.LoadTriggersFromString("|0|2", NodeC, true);
    m.LoadTriggersFromString("7", NodeC, true);
    EXPECT_TRUE(m.HasLevelForData(NodeC, 3));
    EXPECT_TRUE(m.HasLevelForData(NodeC, 5));
    EXPECT_FALSE(m.HasLevelForData(NodeC, 2));
    // A bad boolean registers nothing.
    EXPECT_THROW(m.LoadTriggersFromString("9|-1|maybe|0|x", NodeC, true), EConvertError);
    EXPECT_EQ(m.RegExList.Count(), 0);
}

TEST(EventMonitor, WindowWaitSignalledAtOnceWhenItsWindowIsInFront)
{
    TEventMonitor m;
    QList<TTriggerEvent *> fired;
    m.OnEvents = [&](TEventMonitor *, const QList<TTriggerEvent *> &L) { fired += L; };
    m.DoWndChanged("/usr/bin/editor", "Notes - Editor", false);
    auto front = m.WaitForWnd("*notes*", false);
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->IsSet());
    EXPECT_EQ(fired.size(), 1);
    auto later = m.WaitForWnd("*report*", false);
    EXPECT_FALSE(later->IsSet());
    m.DoWndChanged("/usr/bin/office", "Report 2026", false);
    EXPECT_TRUE(later->IsSet());
    EXPECT_EQ(m.EventList.size(), 2);
    m.DeleteEvent(front.get());
    m.DeleteEvent(later.get());
    EXPECT_TRUE(m.EventList.isEmpty());
    EXPECT_FALSE(m.WaitForWnd("", false));
    EXPECT_EQ(m.WaitForAppWnd("", "*", NodeA), nullptr);
}

TEST(EventMonitor, MacroWaitsAndClipboardTriggers)
{
    TEventMonitor m;
    auto chars = m.WaitForChars("done", true);
    auto key = m.WaitForInput(13, false);
    EXPECT_FALSE(m.WaitForChars("", false));
    EXPECT_FALSE(m.WaitForInput(0, false));
    m.DoCharsChanged("not yet don");
    EXPECT_FALSE(chars->IsSet());
    m.DoCharsChanged("all DONE");
    EXPECT_TRUE(chars->IsSet());
    EXPECT_EQ(m.EventList.size(), 1); // the auto-deleting wait is gone
    m.DoInputChanged(27);
    EXPECT_FALSE(key->IsSet());
    m.DoInputChanged(13);
    EXPECT_TRUE(key->IsSet());
    m.DeleteEvent(key.get());

    QList<TTriggerEvent *> fired;
    m.OnEvents = [&](TEventMonitor *, const QList<TTriggerEvent *> &L) { fired = L; };
    auto *re = m.GetTriggerOfType(etClbRegEx, NodeA).release();
    static_cast<TStrEvent *>(re)->AValue = "[0-9]{4}";
    m.WaitForTrigger(re);
    TTriggerEvent *wild = m.WaitForClb("*invoice*", NodeB);
    m.DoClbChanged("Invoice 2026 attached");
    ASSERT_EQ(fired.size(), 2);
    EXPECT_EQ(re->ExecValue, "2026");
    EXPECT_EQ(wild->ExecValue, "Invoice 2026 attached");
    fired.clear();
    m.DoClbChanged("nothing here");
    EXPECT_TRUE(fired.isEmpty());
}

TEST(EventMonitor, HotkeyTriggersReachTheHotkeyTable)
{
    NullPoster poster;
    THKEngine engine(&poster);
    TEventMonitor m(&SystemTriggerClock(), &engine);
    auto *hk = new THotkeyEvent;
    hk->Data = NodeA;
    hk->AValue = 0x441;
    hk->Active = true;
    m.WaitForTrigger(hk);
    EXPECT_EQ(engine.KeyBlockCount(0x441), 1);
    EXPECT_TRUE(m.ActivateTriggers(NodeA, etHotkey, false));
    EXPECT_EQ(engine.KeyBlockCount(0x441), 0);
    EXPECT_TRUE(m.ActivateTriggers(NodeA, etHotkey, true));
    EXPECT_EQ(engine.KeyBlockCount(0x441), 1);
    EXPECT_FALSE(m.ActivateTriggers(NodeB, etHotkey, true));
    int seen = 0;
    m.FindHotkeyValue(0x441, [&](TTriggerEvent *) { ++seen; });
    EXPECT_EQ(seen, 1);
    m.DeleteEvents(NodeA, 0, -1);
    EXPECT_EQ(engine.KeyBlockCount(0x441), 0);

    auto *big = new THotkeyEvent;
    big->AValue = 0x10000;
    big->Active = true;
    EXPECT_THROW(m.WaitForTrigger(big), ERangeError);
    delete big;
}

TEST(EventMonitor, DefaultsAppliedToAFoldersItems)
{
    TEventMonitor m;
    m.WaitForTrigger(Autotext(NodeA, "abbr", 1, "a long text"));
    m.WaitForTrigger(Autotext(NodeB, "nolong"));
    m.WaitForTrigger(Autotext(NodeC, "untouched"));
    QList<void *> removed;
    m.OnEventsRemoved = [&](TEventMonitor *, void *D, TEventTypes T) {
        if (T == EventTypeBit(etAutotext))
            removed << D;
    };
    TAutotextEvent defs;
    defs.AType = etAutotextDefs;
    defs.RightAutoCharsMode = 12;
    m.AssignEnumAutotextTriggers(&defs, nullptr, true,
                                 [](void *D, void *, bool) { return D != NodeC; });
    EXPECT_EQ(removed, QList<void *>{NodeB});
    QList<PStringData> found;
    m.FindAutotextValue("a long text", found, true, false, 0);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(static_cast<TAutotextEvent *>(found[0]->Data)->AValue2, "abbr");
    m.FindAutotextValue("untouched", found, true, false, 0);
    EXPECT_EQ(found.size(), 1);
}

TEST(EventMonitor, ModifyingEnumerationKeepsTheListSorted)
{
    TEventMonitor m;
    for (const char *v : {"b", "d", "f", "h"})
        m.WaitForTrigger(Autotext(NodeA, v));
    QStringList visited;
    m.ModifyEnumAutotextTriggers(
        [&](TAutotextEvent *t, TEnumModAtextMode, const QString &Prefix, int, bool, bool &) {
            visited << t->AValue;
            t->AValue = t->AValue == "f" ? "a" : Prefix + t->AValue;
            return true;
        },
        0, "z", 0, false);
    visited.sort();
    EXPECT_EQ(visited, (QStringList{"b", "d", "f", "h"}));
    QStringList order;
    m.EnumAutotextTriggers(
        [&](TTriggerEvent *t) { order << static_cast<TAutotextEvent *>(t)->AValue; });
    EXPECT_EQ(order, (QStringList{"a", "zb", "zd", "zh"}));
}

TEST(EventMonitor, CloneAndEnumDelete)
{
    TEventMonitor m;
    m.WaitForTrigger(Autotext(NodeA, "x"));
    m.WaitForClb("*y*", NodeA);
    EXPECT_TRUE(m.CloneTriggersFromData(NodeA, NodeB));
    EXPECT_FALSE(m.CloneTriggersFromData(NodeC, NodeB));
    QList<TTriggerEvent *> l;
    EXPECT_EQ(m.EventsForData(NodeB, -1, l), 2);
    m.DelEnumTriggers([](TTriggerEvent *t) { return t->Data == NodeA; });
    l.clear();
    EXPECT_EQ(m.EventsForData(NodeA, -1, l), 0);
    EXPECT_EQ(m.EventsForData(NodeB, -1, l), 2);
}

// Lookups by item in a run (where the registry answers from its index) see
// every change made between them, also one that keeps the lists' sizes.
TEST(EventMonitor, LookupsByItemFollowEveryChangeBetweenThem)
{
    TEventMonitor m;
    m.WaitForTrigger(Autotext(NodeA, "a1"));
    m.WaitForTrigger(Autotext(NodeB, "b1"));
    m.WaitForClb("*c*", NodeC);
    const auto values = [&](void *Node) {
        QList<TTriggerEvent *> l;
        m.EventsForData(Node, -1, l);
        QStringList r;
        for (auto *t : l)
            r << t->ToString();
        return r;
    };
    const auto run = [&](void *Node) {
        // Three lookups in a row: the first walks the lists, the others use the index.
        const QStringList first = values(Node);
        EXPECT_EQ(values(Node), first);
        EXPECT_EQ(values(Node), first);
        return first;
    };
    ASSERT_EQ(run(NodeA).size(), 1);
    ASSERT_EQ(run(NodeB).size(), 1);

    // One autotext of A goes, one of B comes: the sizes stay.
    m.DeleteEvents(NodeA, EventTypeBit(etAutotext), -1);
    m.WaitForTrigger(Autotext(NodeB, "b2"));
    EXPECT_TRUE(run(NodeA).isEmpty());
    EXPECT_EQ(run(NodeB).size(), 2);
    // Copies to another item, and the order of autotexts after a renaming.
    EXPECT_TRUE(m.CloneTriggersFromData(NodeB, NodeA));
    EXPECT_EQ(run(NodeA).size(), 2);
    m.ModifyEnumAutotextTriggers(
        [&](TAutotextEvent *t, TEnumModAtextMode, const QString &, int, bool, bool &) {
            if (t->Data == NodeB && t->AValue == "b1")
                t->AValue = "b9";
            return true;
        },
        0, QString(), 0, false);
    const QStringList b = run(NodeB);
    ASSERT_EQ(b.size(), 2);
    EXPECT_TRUE(b[0].contains("b2") && b[1].contains("b9")) << b.join(", ").toStdString();
    m.DelEnumTriggers([](TTriggerEvent *t) { return t->Data == NodeC; });
    EXPECT_TRUE(run(NodeC).isEmpty());
}
