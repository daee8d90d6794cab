// The other ways into the execution: by id or autotext from outside, the
// recursive check after an output, the "Output phrase" menu item, the timed
// disable, the paste update, the window target and the macro-variables file.
#include "road_fixture.h"

#include "macros/macro_state.h"

#include <gtest/gtest.h>

namespace bvx::test
{
namespace
{

class Entries : public RoadFixture
{
protected:
    TQozPhrase *Named(const QString &Autotext, const QString &Text)
    {
        TQozPhrase *p = AddPhrase(Autotext, Text);
        p->SetAutotext(Autotext);
        return p;
    }
    // The characters typed into the target.
    QString Typed() const
    {
        QString s;
        for (const QString &e : keys.Events)
            if (e.startsWith(u'\''))
                s += e.mid(1, e.size() - 2);
        return s;
    }
};

TEST_F(Entries, ExecPhraseByIdOrAutotext)
{
    TQozPhrase *one = Named(QStringLiteral("one"), QStringLiteral("first"));
    Named(QStringLiteral("two"), QStringLiteral("second"));
    Named(QStringLiteral("two"), QStringLiteral("third"));
    Named(QStringLiteral("blocked"), QStringLiteral("never"))->SetDeclinedApps(QStringLiteral("editor"));
    struct Case {
        QString text;
        QString typed;
        int offered; // candidates shown in the pop-up
    } cases[] = {
        {one->GetUUID(), QStringLiteral("first"), 0},
        {QStringLiteral("one"), QStringLiteral("first"), 0},
        {QStringLiteral("two"), QString(), 2},
        {QStringLiteral("blocked"), QString(), 0},
        {QStringLiteral("none"), QString(), 0},
    };
    for (const Case &c : cases) {
        keys.Events.clear();
        views.Offered.clear();
        exp.ExecPhraseByID(c.text);
        EXPECT_EQ(Typed(), c.typed) << c.text.toStdString();
        EXPECT_EQ(views.Offered.isEmpty() ? 0 : int(views.Offered.first().size()), c.offered)
            << c.text.toStdString();
    }
}

TEST_F(Entries, RecurseAutotextLooksAtTheEndOfTheTypedText)
{
    AddPhrase(QStringLiteral("sig"), QStringLiteral("Yours"));
    AddPhrase(QStringLiteral("dd"), QStringLiteral("d1"));
    AddPhrase(QStringLiteral("dd"), QStringLiteral("d2"));
    struct Case {
        QString typed;
        bool found;
        bool posted;
    } cases[] = {
        {QStringLiteral("x sig"), true, true},
        {QStringLiteral("x dd"), true, false}, // two: offered instead
        {QStringLiteral("x si"), false, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        AutoWordRec &b = exp.GetInputBuffer();
        b.Text = c.typed;
        b.Pos = int(c.typed.size());
        sink.Posts.clear();
        views.Offered.clear();
        EXPECT_EQ(exp.RecurseAutotext(), c.found) << c.typed.toStdString();
        EXPECT_EQ(sink.Posts.size(), c.posted ? 1u : 0u) << c.typed.toStdString();
        EXPECT_EQ(views.Offered.size(), c.found && !c.posted ? 1 : 0) << c.typed.toStdString();
        EXPECT_TRUE(exp.Road().TmpExecList.isEmpty());
    }
    // Without the user acting in between, the chain of recursive expansions ends.
    sink.Posts.clear();
    sink.Logs.clear();
    int posted = 0;
    for (int i = 0; i < 30; ++i) {
        AutoWordRec &b = exp.GetInputBuffer();
        b.Text = QStringLiteral("x sig");
        b.Pos = 5;
        posted += exp.RecurseAutotext() ? 1 : 0;
    }
    // The first case above began the chain: 19 more reach 20, then a new chain of 10.
    EXPECT_EQ(posted, 29);
    EXPECT_EQ(sink.CountLogs(QStringLiteral("Recursive autotext stopped after 20 expansions")), 1);
    exp.IncUACCount();
    EXPECT_TRUE(exp.RecurseAutotext());

    // After an output with the setting on, the check runs by itself.
    exp.RoadSettings.RecurseAutotext = true;
    sink.Logs.clear();
    ResetBuffer();
    Type(QStringLiteral("sig"));
    RunPosted();
    EXPECT_TRUE(sink.HasLog(QStringLiteral("Paste finished in: ")));
}

TEST_F(Entries, BlockedPhraseAndTheOutputPhraseItem)
{
    TQozPhrase *p = AddPhrase(QStringLiteral("zq"), QStringLiteral("Hello"));
    p->SetDeclinedApps(QStringLiteral("editor"));
    Type(QStringLiteral("zq"));
    EXPECT_TRUE(exp.Road().Posted.empty());
    EXPECT_EQ(exp.IgnoredPhrase(), p);
    EXPECT_TRUE(views.Calls.contains(QStringLiteral("blocked")));

    // The user asks for it anyway.
    keys.Events.clear();
    exp.ExecPhraseExtraItemClick();
    EXPECT_EQ(Typed(), QStringLiteral("Hello"));
    // From a hotkey pop-up it is posted instead.
    exp.Road().HotkeyPopup = true;
    sink.Posts.clear();
    exp.ExecPhraseExtraItemClick();
    ASSERT_EQ(sink.Posts.size(), 1u);
    EXPECT_EQ(std::get<0>(sink.Posts[0]), WM_EXECPHRASE);
    EXPECT_EQ(std::get<1>(sink.Posts[0]), 0u);

    // A phrase allowed here clears the mark.
    views.Calls.clear();
    TQozPhrase *free = AddPhrase(QStringLiteral("fr"), QStringLiteral("x"));
    exp.SetIgnoredPhrase(free);
    EXPECT_EQ(views.Calls, QStringList{QStringLiteral("unblocked")});
}

TEST_F(Entries, TimedDisable)
{
    exp.RoadSettings.SkipLength = 30;
    exp.StartTimedDisable();
    EXPECT_TRUE(sink.TempDisabled);
    EXPECT_TRUE(exp.TimedDisableActive());
    exp.TimedDisableEnded();
    EXPECT_FALSE(sink.TempDisabled);
    EXPECT_FALSE(exp.TimedDisableActive());
}

TEST_F(Entries, PasteUpdateFollowsCtrlV)
{
    ports.ClipboardText = [] { return QStringLiteral("x\r\ny"); };
    exp.SetRoadPorts(ports);
    struct Case {
        bool watch;
        uint64_t window; // the window the update names
        QString text;
        int pos;
    } cases[] = {
        {true, 0x1000, QStringLiteral("abx\ryc"), 5},
        {true, 0x2000, QStringLiteral("abc"), 2},
        {false, 0x1000, QStringLiteral("abc"), 2},
    };
    for (const Case &c : cases) {
        exp.RoadSettings.WatchClipboard = c.watch;
        AutoWordRec &b = exp.GetInputBuffer();
        b.Text = QStringLiteral("abc");
        b.Pos = 2;
        sink.Posts.clear();
        exp.ProcBufferKey(86, true, 0x08);
        ASSERT_EQ(sink.Posts.size(), c.watch ? 1u : 0u);
        intptr_t r = 0;
        if (c.watch) {
            EXPECT_EQ(std::get<0>(sink.Posts[0]), WM_PASTEUPDATE);
            exp.HookMessage(WM_PASTEUPDATE, uintptr_t(c.window), 0, r);
        }
        EXPECT_EQ(Buffer().Text, c.text);
        EXPECT_EQ(Buffer().Pos, c.pos);
    }
}

TEST_F(Entries, WindowTargetIsFocusedFirst)
{
    windows.Named[{QStringLiteral("notes"), QStringLiteral("*todo*")}] = 0x2000;
    struct Case {
        QString params;
        std::vector<uint64_t> focused;
    } cases[] = {
        {QStringLiteral("notes|*ToDo*"), {0x2000}},
        {QStringLiteral("notes|*other*"), {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        TQozPhrase *p = AddPhrase(QStringLiteral("wt"), QStringLiteral("abc"));
        p->SetExecPasteTarget(2);
        p->SetExecPasteParams(c.params);
        windows.Focused.clear();
        keys.Events.clear();
        exp.OutputPhrase(p, false, true, {}, {}, false);
        EXPECT_EQ(windows.Focused, c.focused) << c.params.toStdString();
        // The phrase itself follows in every case.
        EXPECT_EQ(Typed(), QStringLiteral("abc")) << c.params.toStdString();
    }
}

TEST_F(Entries, MacroVariablesFileAroundTheNextOutput)
{
    QStringList loaded;
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> saved;
    ports.LoadMacroVarsFile = [&](const QString &File, const auto &Store) {
        loaded << File;
        Store(QStringLiteral("who"), QStringLiteral("me"));
    };
    ports.SaveMacroVarsFile = [&](const QString &File, const auto &Values) { saved.append({File, Values}); };
    exp.SetRoadPorts(ports);
    AddPhrase(QStringLiteral("vf"), QStringLiteral("text"));
    exp.Road().VarFileOnStart = QStringLiteral("/tmp/vars.dat");
    Type(QStringLiteral("vf"));
    RunPosted();
    EXPECT_EQ(loaded, QStringList{QStringLiteral("/tmp/vars.dat")});
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].first, QStringLiteral("/tmp/vars.dat"));
    EXPECT_TRUE(saved[0].second.contains(std::pair{QStringLiteral("who"), QStringLiteral("me")}));
    EXPECT_TRUE(exp.Road().VarFileOnStart.isEmpty());
    // Only the next output.
    Type(QStringLiteral(" vf"));
    RunPosted();
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(saved.size(), 1);
    MacroState().TempMacroValues.clear();
}

} // namespace
} // namespace bvx::test
