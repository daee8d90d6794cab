// What the main window does with triggers the registry reports as fired:
// one phrase set to run at once runs, several or a confirmed one do not (they
// are offered in the caret pop-up), and only typed characters are taken back.
#include "expansion/event_monitor.h"
#include "expansion_main/road_fixture.h"
#include "keyhook/hook_messages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The road on fakes, one per case, its registry reporting to it.
class FiredTriggerRoad : public RoadFixture
{
public:
    FiredTriggerRoad()
    {
        // The monitor passes its fired triggers on as one list, so the handler sees how many fired
        // together, which is what decides between running a phrase and offering a choice.
        monitor.OnEvents = [this](TEventMonitor *, const QList<TTriggerEvent *> &L) { exp.OnEvents(L); };
    }
    // The empty body makes the fixture a concrete class, so a test can create it as a plain local
    // object, a new one for each table row.
    void TestBody() override {}
    TQozPhrase *Triggered(const QString &Text, const QString &Trigger)
    {
        TQozPhrase *p = tree.Phrase(tree.file, Text + QStringLiteral(" phrase"), Text);
        // The phrase itself is passed as the owner of the trigger. The same pointer later finds
        // the phrase again when its triggers are changed or deleted.
        monitor.LoadTriggersFromString(Trigger, static_cast<TCustomQozData *>(p), true);
        return p;
    }
    using RoadFixture::RunPosted;
    using RoadFixture::Type;
    using RoadHarness::exp;
    using RoadHarness::keys;
    using RoadHarness::monitor;
    using RoadHarness::sink;
};

} // namespace

TEST(FiredTriggerRoad, RunsOffersOrIgnores)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> phrases; // text, trigger
        std::function<void(FiredTriggerRoad &)> fire;
        QString keys; // what the target receives; nothing when a choice is offered
    };
    // Trigger patterns are matched against these two names: "edit*|*Editor" fits "editor" and
    // "Notes - Editor", while "mail*|*" fails on the program name.
    const auto window = [](FiredTriggerRoad &F) { F.monitor.DoWndChanged("editor", "Notes - Editor", false); };
    // A choice is offered in the window typed in.
    const auto typedThenWindow = [&](FiredTriggerRoad &F) {
        F.Type(QStringLiteral("x"));
        window(F);
    };
    // In the trigger strings the first number is the kind (4 window, 3 typed characters, 11
    // clipboard, 2 key let go). The second is -1 to run at once and 0 to ask first.
    const std::vector<Case> cases = {
        {"one window phrase", {{"ran", "4|-1|edit*|*Editor"}}, window, "'r', 'a', 'n'"},
        {"a window phrase of another program", {{"ran", "4|-1|mail*|*"}}, window, ""},
        {"two phrases for one window", {{"one", "4|-1|*|*"}, {"two", "4|-1|editor|*"}}, typedThenWindow, ""},
        {"a phrase to confirm", {{"ran", "4|0|*|*"}}, typedThenWindow, ""},
        {"typed characters are taken back",
         {{"ran", "3|-1|zq"}},
         [](FiredTriggerRoad &F) { F.Type(QStringLiteral("xzq")); },
         "BS×2, 'r', 'a', 'n'"},
        {"a clipboard text is not, even when it was typed too",
         {{"ran", "11|-1|*zq"}},
         [](FiredTriggerRoad &F) {
             // The typed text ends in the same "zq" that the clipboard pattern looks for, yet no
             // backspaces are expected, because the clipboard fired the trigger and not the
             // typing.
             F.Type(QStringLiteral("xzq"));
             F.monitor.DoClbChanged(QStringLiteral("xzq"));
         },
         "'r', 'a', 'n'"},
        {"a key let go",
         {{"ran", "2|-1|120"}},
         [](FiredTriggerRoad &F) {
             intptr_t r = 0;
             F.exp.HookMessage(WM_HOOKKEYDOWN, 120, 0, r);
             // Pressing the key must post no work. The phrase may run only after the release that
             // follows.
             EXPECT_EQ(F.RunPosted(), 0);
             F.exp.HookMessage(WM_HOOKKEYUP, 120, 0, r);
         },
         "'r', 'a', 'n'"},
        {"nothing while typing detection is off",
         {{"ran", "4|-1|*|*"}},
         [&](FiredTriggerRoad &F) {
             // Set before the window change, so the trigger would match but the event has to be
             // dropped.
             F.sink.TempDisabled = true;
             window(F);
         },
         ""},
        {"nothing for a trigger of another level",
         {{"ran", "4|-1|*|*"}},
         [&](FiredTriggerRoad &F) {
             // The last event in the list is the one this row has just loaded.
             F.monitor.EventList.last()->Level = 2;
             window(F);
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FiredTriggerRoad f;
        for (const auto &[text, trigger] : c.phrases)
            f.Triggered(text, trigger);
        c.fire(f);
        // Keys recorded while the trigger was being fired are thrown away, so the comparison
        // covers just what the posted work sends. For "xzq" with trigger "zq" that is two
        // backspaces, leaving the x, and then the phrase.
        f.keys.Events.clear();
        f.RunPosted();
        EXPECT_EQ(f.keys.Text(), c.keys);
    }
}

TEST(FiredTriggerRoad, ChangedAndRemovedTriggersShowOnTheNode)
{
    FiredTriggerRoad f;
    TEventMonitor &monitor = f.monitor;
    TMainExpansion &exp = f.exp;
    TQozPhrase *p = f.Triggered(QStringLiteral("ran"), QStringLiteral("4|-1|*|*"));
    // Both callbacks must be in place before the next triggers load, since the fields checked
    // below are filled and emptied through them.
    monitor.OnEventChanged = [&](TEventMonitor *, TTriggerEvent *E) { exp.OnEventChanged(E); };
    monitor.OnEventsRemoved = [&](TEventMonitor *, void *D, TEventTypes T) { exp.OnEventsRemoved(D, T); };
    monitor.LoadTriggersFromString(QStringLiteral("7|-1|sig|2|12|||-1|0|0|0|0"),
                                   static_cast<TCustomQozData *>(p), true);
    monitor.LoadTriggersFromString(QStringLiteral("10|-1|1601"), static_cast<TCustomQozData *>(p), true);
    EXPECT_EQ(p->TmpAutotext(), QStringLiteral("sig"));
    EXPECT_EQ(p->TmpAutoMode(), 6);
    EXPECT_EQ(p->TmpHotkey(), 1601);
    // Deleting by type must clear the hotkey and leave the abbreviation of the same phrase alone;
    // the second deletion then removes that too.
    monitor.DeleteEvents(static_cast<TCustomQozData *>(p), EventTypeBit(etHotkey), -1);
    EXPECT_EQ(p->TmpHotkey(), 0);
    EXPECT_EQ(p->TmpAutotext(), QStringLiteral("sig"));
    monitor.DeleteEvents(static_cast<TCustomQozData *>(p), EventTypeBit(etAutotext), -1);
    EXPECT_TRUE(p->TmpAutotext().isEmpty());
}
