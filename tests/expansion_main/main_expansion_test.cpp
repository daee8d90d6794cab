// The typed-text road from a reported character to the keys sent to the
// target, against fakes of the window system, the injection, the clipboard,
// the clock, the hook library and the views.
#include "road_fixture.h"

#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

namespace bvx::test
{
namespace
{

using Road = RoadFixture;

// A buffer past its limit is cut back around the caret; what is left of the
// caret stays long enough for any abbreviation.
TEST(InputBufferBound, CutsBackAroundTheCaret)
{
    struct Case {
        const char *name;
        int size, pos, maxLength;
        int keptFrom, keptSize, newPos; // the part of the old text kept, the caret in it
    } cases[] = {
        {"at the limit nothing is cut", 4096, 4096, 32, 0, 4096, 4096},
        {"caret at the end keeps the last 2048", 4097, 4097, 32, 2049, 2048, 2048},
        {"caret in the middle keeps 1024 right of it", 5000, 2500, 32, 1476, 2048, 1024},
        {"caret near the start keeps the text right of it", 5000, 10, 32, 0, 1034, 10},
        {"a long abbreviation limit keeps more on the left", 5000, 4000, 1500, 2500, 2048, 1500},
        {"a limit above the whole keep keeps that much", 6000, 6000, 3000, 3000, 3000, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        for (int i = 0; i < c.size; ++i)
            text += QChar(u'a' + i % 26);
        AutoWordRec b;
        b.Text = text;
        b.Pos = c.pos;
        b.SentenceStart = 1;
        b.SelStart = c.pos;
        BoundInputBuffer(b, c.maxLength);
        EXPECT_EQ(b.Text, text.mid(c.keptFrom, c.keptSize));
        EXPECT_EQ(b.Pos, c.newPos);
        EXPECT_EQ(b.SelStart, c.newPos) << "the selection moves with the cut";
        EXPECT_EQ(b.SentenceStart, 1);
    }
}

TEST_F(Road, CaretKeysMoveTheInsertionPoint)
{
    AddPhrase(QStringLiteral("ax"), QStringLiteral("found"));
    Type(QStringLiteral("abc"));
    Key(37);
    Key(37);
    Type(QStringLiteral("x"));
    EXPECT_EQ(Buffer().Text, QStringLiteral("axbc"));
    EXPECT_EQ(Buffer().Pos, 2);
    // The check saw "ax", the text left of the caret.
    EXPECT_EQ(exp.Road().Posted.size(), 1u);
}

TEST_F(Road, SelectionReplacedByTypingKeepsTheCharacter)
{
    Type(QStringLiteral("hello"));
    Buffer().SelStart = 1;
    Buffer().SelCount = 3;
    Buffer().Pos = 4;
    Type(QStringLiteral("X"));
    EXPECT_EQ(Buffer().Text, QStringLiteral("hXo"));
    EXPECT_EQ(Buffer().Pos, 2);
}

TEST_F(Road, AbbreviationWithAndWithoutDelimiter)
{
    TAutotextEvent *second = nullptr;
    TQozPhrase *first = AddPhrase(QStringLiteral("btw"), QStringLiteral("first"), 0);
    TQozPhrase *needsBlank = AddPhrase(QStringLiteral("btw"), QStringLiteral("Hi"), 2, &second);

    QList<TQozData *> found;
    bool direct = false;
    TAutotextEvent *pending = nullptr;
    exp.CheckAutotext(&found, QStringLiteral("btw"), direct, pending, true, 0, {}, {}, {});
    EXPECT_EQ(found, QList<TQozData *>{first});
    EXPECT_EQ(pending, second);

    exp.StartTmpExec();
    exp.CheckAutotext(&found, QStringLiteral("btw "), direct, pending, true, 0, {}, {}, {});
    EXPECT_EQ(found, QList<TQozData *>{needsBlank});
    EXPECT_EQ(needsBlank->fLastExecPostfix, QStringLiteral(" "));

    // Typed for real: the first runs at "btw", the second at the blank.
    exp.StartTmpExec();
    Type(QStringLiteral("btw"));
    DropPosted();
    Type(QStringLiteral(" "));
    ASSERT_EQ(exp.Road().Posted.size(), 1u);
    EXPECT_EQ(exp.Road().Posted.front().Event, second);
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×4, 'H', 'i', ' '"));
}

TEST_F(Road, GlobalPrefix)
{
    exp.RoadSettings.GlobalPrefix = QStringLiteral(",");
    TQozPhrase *sig = AddPhrase(QStringLiteral("sig"), QStringLiteral("Yours"));
    struct Case {
        const char *typed;
        bool found;
    } cases[] = {{",sig", true}, {"sig", false}, {"x,sig", false}};
    for (const Case &c : cases) {
        QList<TQozData *> found;
        bool direct = false;
        TAutotextEvent *pending = nullptr;
        exp.StartTmpExec();
        exp.CheckAutotext(&found, QString::fromLatin1(c.typed), direct, pending, true, 0, {}, {},
                          {});
        EXPECT_EQ(!found.isEmpty(), c.found) << c.typed;
    }
    // The prefix is removed with the abbreviation.
    exp.StartTmpExec();
    Type(QStringLiteral(",sig"));
    keys.Events.clear();
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_EQ(keys.Events.count(QStringLiteral("BS")), 4);
    Q_UNUSED(sig);
}

TEST_F(Road, RouteEnter)
{
    exp.RoadSettings.BlockEnter = true;
    AddPhrase(QStringLiteral("mfg"), QStringLiteral("Bye"), 2);
    CharsAfter = QStringLiteral(" \r");
    // An Enter that completes nothing goes out once, tagged.
    Type(QStringLiteral("ab\r"));
    EXPECT_EQ(keys.Text(), QStringLiteral("Enter"));
    // An Enter that completes the abbreviation is not sent again and not removed.
    keys.Events.clear();
    Type(QStringLiteral("mfg\r"));
    EXPECT_EQ(keys.Text(), QString());
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×3, 'B', 'y', 'e', Enter"));
}

TEST_F(Road, ControlCharactersAreDropped)
{
    for (int c = 0; c < 32; ++c) {
        if (c == 8 || c == 9 || c == 10 || c == 13)
            continue;
        sink.Logs.clear();
        intptr_t r = 0;
        exp.HookMessage(WM_HOOKCHAR, uintptr_t(c), c, r);
        EXPECT_TRUE(sink.HasLog(QStringLiteral("Chars processing skipped: control"))) << c;
        EXPECT_EQ(exp.FindInputBuffer(windows.Foreground), nullptr) << c;
    }
}

TEST_F(Road, SynchronousCheckWhileTypingIsBlocked)
{
    AddPhrase(QStringLiteral("abc"), QStringLiteral("one"));
    AddPhrase(QStringLiteral("xy"), QStringLiteral("two"));
    AddPhrase(QStringLiteral("xy"), QStringLiteral("three"));
    Type(QStringLiteral("q"));
    DropPosted();
    auto check = [&](QChar c) {
        intptr_t r = 0;
        exp.HookMessage(WM_HOOKCHECKCHAR, c.unicode(), KeyOf(c), r);
        return r;
    };
    EXPECT_EQ(check(u' '), 0);
    EXPECT_EQ(check(u'a'), 0);
    EXPECT_EQ(check(u'b'), 0);
    EXPECT_EQ(check(u'c'), 1); // " abc" after "q"
    EXPECT_TRUE(exp.Road().TmpExecList.isEmpty());
    EXPECT_TRUE(sink.Posts.empty());
    EXPECT_EQ(Buffer().Text, QStringLiteral("q"));

    intptr_t r = 0;
    exp.HookMessage(WM_HOOKFLUSHBUFFER, 4, 0, r);
    EXPECT_TRUE(exp.Road().BlockedTyping.isEmpty());
    EXPECT_EQ(check(u' '), 0);
    check(u'x');
    EXPECT_EQ(check(u'y'), 0); // two phrases on xy
}

TEST_F(Road, UndoneExpansionIsSkippedNextTime)
{
    exp.RoadSettings.BlockEnter = true;
    CharsAfter = QStringLiteral(" \r");
    TQozPhrase *p = AddPhrase(QStringLiteral("sy"), QStringLiteral("See you"), 2);
    Type(QStringLiteral("sy\r"));
    RunPosted();
    // The user takes the expansion back.
    for (int i = 0; i < 8; ++i)
        Type(QString(QChar(8)));
    EXPECT_TRUE(p->SkipAutotext());

    keys.Events.clear();
    Type(QStringLiteral("sy\r"));
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("Enter"));
    ASSERT_EQ(views.Bubbles.size(), 1);
    EXPECT_EQ(views.Bubbles[0].first, 2224);
    EXPECT_FALSE(p->SkipAutotext());
}

TEST_F(Road, TimingTypeZeroWaitsForAPause)
{
    TAutotextEvent *t = nullptr;
    AddPhrase(QStringLiteral("tm"), QStringLiteral("Timed"), 0, &t);
    t->TimingEnabled = true;
    t->TimingType = 0;
    exp.RoadSettings.GlobalTimingInterval = 600;

    // Typed fast and followed by more letters: no output.
    clock.OnProcess = [&](int) { clock.OnProcess = nullptr, Type(QStringLiteral("s")); };
    Type(QStringLiteral("tm"));
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Text(), QString());

    // Typed and followed by a pause: it runs once the wait is over.
    ResetBuffer();
    clock.OnProcess = nullptr;
    exp.Road().Speedometer.Skip();
    Type(QStringLiteral(" tm"));
    const int64_t typedAt = clock.Now;
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Events.count(QStringLiteral("BS")), 2);
    // The meter's speed over the last four characters: the three of " tm"
    // in 201 ms and the earlier burst "tms" in 251 ms, averaged; the wait is
    // round(1000 / speed) + 600.
    const double speed = (3 / 0.201 + 3 / 0.251) / 2;
    EXPECT_TRUE(sink.HasLog(QStringLiteral("Extra timing delay: %1 speed: %2")
                                .arg(std::lround(1000 / speed))
                                .arg(speed, 0, 'f', 2)));
    EXPECT_EQ(clock.Now - typedAt, std::lround(1000 / speed) + 600);
}

TEST_F(Road, CursorMacroLeavesTheCaretWhereItStood)
{
    AddPhrase(QStringLiteral("cu"), QStringLiteral("ab{#cursor}cde"));
    Type(QStringLiteral("cu"));
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×2, 'a', 'b', 'c', 'd', 'e', Left×3"));
    EXPECT_TRUE(Buffer().Text.isEmpty());
    EXPECT_EQ(Buffer().Pos, 0);
}

TEST_F(Road, AFailedActionMacroStopsThePhraseWithAMessageTheKeyboardReaches)
{
    AddPhrase(QStringLiteral("fw"), QStringLiteral("ab{#focus -window *no such window*}cd"));
    MacroDispatchHooks().TranslateStr = [](int Id) {
        return Id == kMacroErrWindowNotFound ? QStringLiteral("Window not found: %s")
                                             : QString::number(Id);
    };
    int pausedDuringMessage = -1;
    views.OnMessage = [&] { pausedDuringMessage = exp.BlockPauseCount(); };
    Type(QStringLiteral("fw"));
    keys.Events.clear();
    RunPosted();
    // The text before the macro came; the rest did not.
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×2, 'a', 'b'"));
    ASSERT_EQ(views.Messages.size(), 1);
    EXPECT_EQ(views.Messages[0], QStringLiteral("Window not found: *no such window*"));
    MacroDispatchHooks().TranslateStr = nullptr;
    // While the message was up the output's keyboard block was lifted, and after it no longer.
    EXPECT_GT(pausedDuringMessage, 0);
    EXPECT_EQ(exp.BlockPauseCount(), 0);
}

TEST_F(Road, AFailedDataMacroOrOneWithoutHandlerStopsThePhraseWithItsMessage)
{
    InstallDataMacros();
    MacroDispatchHooks().TranslateStr = [](int Id) {
        return Id == kMacroErrInvalidValue ? QStringLiteral("Invalid value") : QString::number(Id);
    };
    const struct Case {
        const char *Abbrev;
        QString Text;
        QString Message;
    } cases[] = {
        // The table file does not exist: the macro's error, nothing typed.
        {"dx", u"ab{#csv -file /nonexistent/t.csv -col A -row 1}cd"_qs, u"Invalid value"_qs},
        // No handler in this program for the row: named, not dropped.
        {"dy", u"ab{#bitly https://example.org/}cd"_qs, u"Unknown macro: bitly"_qs},
    };
    for (const Case &c : cases) {
        AddPhrase(QString::fromLatin1(c.Abbrev), c.Text);
        views.Messages.clear();
        Type(QString::fromLatin1(c.Abbrev));
        keys.Events.clear();
        RunPosted();
        ASSERT_EQ(views.Messages.size(), 1) << c.Abbrev;
        EXPECT_EQ(views.Messages[0], c.Message);
        EXPECT_FALSE(keys.Text().contains(u"'c', 'd'"_qs)) << keys.Text().toStdString();
    }
    MacroDispatchHooks().TranslateStr = nullptr;
}

TEST_F(Road, LoopTypesEveryRepetitionAfterTheTextBeforeIt)
{
    AddPhrase(QStringLiteral("lp"), QStringLiteral("ab{#loop -{#trim  x } -count 2}c"));
    Type(QStringLiteral("lp"));
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×2, 'a', 'b', '-', 'x', '-', 'x', 'c'"));
}

TEST_F(Road, InterpreterBounds)
{
    auto nested = [](int Levels) {
        QString s = QStringLiteral("x");
        for (int i = 0; i < Levels; ++i)
            s = QStringLiteral("{#trim ") + s + u'}';
        return s;
    };
    struct Case {
        QString text;
        QString result;
    } cases[] = {
        {nested(3), QStringLiteral("x")},
        {nested(19), QStringLiteral("x")},
        {nested(25), QString()},
        // A result that is its own macro again ends, output as text.
        {QStringLiteral("a{#autotext}b"), QStringLiteral("a{#autotext}b")},
    };
    exp.Road().TriggerValue = QStringLiteral("{#autotext}");
    for (const Case &c : cases) {
        QString r;
        exp.InsertPhrase(nullptr, 1, c.text, -1, nullptr, {}, false, false, {}, {}, false, true, r);
        EXPECT_EQ(r, c.result) << c.text.toStdString();
    }
    // A result that grows by its own macro stops after the bound.
    exp.Road().TriggerValue = QStringLiteral("y{#autotext}");
    QString r;
    exp.InsertPhrase(nullptr, 1, QStringLiteral("{#autotext}"), -1, nullptr, {}, false, false, {},
                     {}, false, true, r);
    EXPECT_EQ(r.count(u'y'), 1001);
    EXPECT_TRUE(sink.HasLog(QStringLiteral("Macro output repeats itself")));

    QString deep;
    exp.InsertPhrase(nullptr, 21, QStringLiteral("text"), -1, nullptr, {}, false, false, {}, {},
                     false, true, deep);
    EXPECT_TRUE(deep.isEmpty());
}

TEST_F(Road, FormFieldsCountAsCancelled)
{
    AddPhrase(QStringLiteral("fo"), QStringLiteral("Dear {#formtext -name x}"));
    Type(QStringLiteral("fo"));
    keys.Events.clear();
    RunPosted();
    EXPECT_EQ(keys.Text(), QStringLiteral("BS×2"));
    EXPECT_TRUE(sink.HasLog(QStringLiteral("Form cancelled")));
}

TEST_F(Road, LongPhraseGoesThroughTheClipboard)
{
    exp.RoadSettings.UseClbFrom = 20;
    const QString year = QString::number(QDate::currentDate().year());
    AddPhrase(QStringLiteral("lo"), QString(40, u'z'));
    AddPhrase(QStringLiteral("yy"), QStringLiteral("{#date -f yyyy}"));
    Type(QStringLiteral("lo"));
    RunPosted();
    EXPECT_EQ(clipboard.Fills, 1);
    EXPECT_EQ(clipboard.Text, QString(40, u'z'));
    keys.Events.clear();
    Type(QStringLiteral(" yy"));
    RunPosted();
    QString typed;
    for (const QString &e : keys.Events)
        if (e.startsWith(u'\''))
            typed += e.mid(1, e.size() - 2);
    EXPECT_EQ(typed, year);
}

TEST_F(Road, ClosedWindowsArePurgedAt256Buffers)
{
    for (uint64_t w = 1; w <= 256; ++w) {
        windows.Foreground = w;
        Type(QStringLiteral("a"));
        windows.Gone.insert(w);
    }
    EXPECT_EQ(exp.Road().Buffers.size(), 256u);
    windows.Gone.erase(7);
    sink.Logs.clear();
    windows.Foreground = 5000;
    Type(QStringLiteral("a"));
    EXPECT_EQ(sink.CountLogs(QStringLiteral("Removing input buffer for window: ")), 255);
    EXPECT_EQ(exp.Road().Buffers.size(), 2u);
    EXPECT_NE(exp.FindInputBuffer(7), nullptr);
}

TEST_F(Road, NoKeyloggerInTheLog)
{
    AddPhrase(QStringLiteral("pw"), QStringLiteral("out"));
    Type(QStringLiteral("secretpw"));
    RunPosted();
    for (const QString &l : sink.Logs)
        EXPECT_FALSE(l.contains(QStringLiteral("secret"))) << l.toStdString();

    // Each typed character leaves its class in the log, never the character
    // or its key code, from which a typed password could be rebuilt.
    sink.Logs.clear();
    Type(QStringLiteral("Q7!\x01"));
    QStringList got;
    for (const QString &l : sink.Logs) {
        if (l.startsWith(QStringLiteral("Got char: ")) ||
            l.startsWith(QStringLiteral("Chars processing skipped: ")))
            got << l;
    }
    EXPECT_EQ(got, (QStringList{QStringLiteral("Got char: letter"), QStringLiteral("Got char: digit"),
                                QStringLiteral("Got char: other"),
                                QStringLiteral("Chars processing skipped: control")}));
}

TEST_F(Road, TheTypingSpeedMeterCountsTypedCharactersAndEndsOnRepeatsAndEnter)
{
    TSpeedometer &meter = exp.Road().Speedometer;
    // Four characters 100 ms apart: one running measure on the road's clock.
    Type(QStringLiteral("qwer"));
    EXPECT_EQ(meter.MeasureIndex(), 0);
    EXPECT_EQ(meter.Measure(0).Count, 4);
    EXPECT_DOUBLE_EQ(meter.RecentTypingSpeedForChars(4), 4 / 0.301);
    // A key held down (the same key over and over) ends the measure.
    Type(QStringLiteral("zzzzz"));
    EXPECT_EQ(meter.MeasureIndex(), 1);
    EXPECT_EQ(meter.Measure(0).Count, 8);
    // Enter ends the next one.
    Type(QStringLiteral("ab\r"));
    EXPECT_EQ(meter.MeasureIndex(), 2);
    EXPECT_DOUBLE_EQ(meter.Measure(1).Speed, 2 / 0.101);
}

} // namespace
} // namespace bvx::test
