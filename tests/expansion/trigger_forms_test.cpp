#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_storage.h"
#include "foundation/errors.h"

#include "../foundation/qstring_print.h"

#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Reads a text form the way the registry does: type first, rest to the class.
std::unique_ptr<TTriggerEvent> ReadText(const QString &S)
{
    TEventMonitor m;
    const qsizetype bar = S.indexOf(QLatin1Char('|'));
    auto t = m.GetTriggerOfType(S.left(bar).toInt(), nullptr);
    t->LoadFromString(S.mid(bar + 1));
    return t;
}

class LocaleGuard
{
public:
    explicit LocaleGuard(const char *Name) : fOld(QLocale()) { QLocale::setDefault(QLocale(Name)); }
    ~LocaleGuard() { QLocale::setDefault(fOld); }

private:
    QLocale fOld;
};

// Builder of hand-made trigger streams.
struct Bytes {
    QByteArray B;
    Bytes &U8(uint8_t V)
    {
        B.append(char(V));
        return *this;
    }
    Bytes &I32(int32_t V)
    {
        char b[4];
        qToLittleEndian(V, b);
        B.append(b, 4);
        return *this;
    }
    Bytes &Str(const QString &S)
    {
        I32(int32_t(S.size() * 2));
        for (QChar c : S) {
            char b[2];
            qToLittleEndian<uint16_t>(c.unicode(), b);
            B.append(b, 2);
        }
        return *this;
    }
};

const int gNode = 0;
void *const Node = const_cast<int *>(&gNode);
} // namespace

TEST(TriggerTextForm, ReadsAndWritesBackUnchanged)
{
    const char *cases[] = {
        "7|-1|mfg|2|0|||-1|0|0|0|0",
        "7|0|sig|10|13|#9~pipe~#|.,|0|-1|-1|-1|1",
        "7|-1|a~pipe~b|2|2|||-1|0|0|0|0",
        "6|0|07:05",
        "6|-1|23:59",
        "10|-1|1604",
        "2|0|13",
        "3|0|done~pipe~",
        "4|0|*notepad*|*Un~pipe~titled*",
        "5|-1|[0-9]+",
        "9|-1|-1|0|\\d+~pipe~x",
        "11|-1|*invoice*",
        "1|0|3",
    };
    for (const char *c : cases) {
        const QString s = QString::fromUtf8(c);
        EXPECT_EQ(ReadText(s)->ToString(), s);
    }
}

TEST(TriggerTextForm, AutotextWithDefaultOptions)
{
    auto t = ReadText("7|-1|mfg|2|0|||-1|0|0|0|0");
    auto *a = dynamic_cast<TAutotextEvent *>(t.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->AValue, "mfg");
    EXPECT_TRUE(a->AutoPaste);
    EXPECT_EQ(a->LeftAutoCharsMode, 2);
    EXPECT_EQ(a->RightAutoCharsMode, 0);
    EXPECT_TRUE(a->LeftChars().isEmpty());
    EXPECT_TRUE(a->ReplaceAutotext);
    EXPECT_FALSE(a->RemoveExecChar || a->CaseSensitive || a->TimingEnabled);
    EXPECT_EQ(a->TimingType, 0);
    // A freshly made autotext writes the same text.
    TAutotextEvent fresh;
    fresh.AValue = "mfg";
    EXPECT_EQ(fresh.ToString(), "7|-1|mfg|2|0|||-1|0|0|0|0");
}

TEST(TriggerTextForm, BooleansReadFromNumbersAndWords)
{
    const struct {
        const char *Piece;
        bool Value;
    } cases[] = {{"-1", true},   {"1", true},      {"7", true},    {"0", false},
                 {"True", true}, {"FALSE", false}, {"tRuE", true}, {"false", false}};
    for (const auto &c : cases) {
        auto t = ReadText(QStringLiteral("3|%1|x").arg(c.Piece));
        EXPECT_EQ(t->AutoPaste, c.Value) << c.Piece;
        EXPECT_EQ(t->ToString(), c.Value ? "3|-1|x" : "3|0|x");
    }
    for (const char *bad : {"yes", "", "1a"})
        EXPECT_THROW(ReadText(QStringLiteral("9|-1|%1|0|x").arg(bad)), EConvertError) << bad;
}

TEST(TriggerTextForm, TimeIsTheSameInEveryLocale)
{
    for (const char *locale : {"de_DE", "en_US"}) {
        LocaleGuard guard(locale);
        auto t = ReadText("6|0|07:05");
        auto *e = dynamic_cast<TTimeEvent *>(t.get());
        ASSERT_TRUE(e);
        EXPECT_EQ(TriggerTimeOfDayMs(e->AValue), (7 * 60 + 5) * 60000);
        EXPECT_FALSE(e->AutoPaste);
        EXPECT_EQ(e->ToString(), "6|0|07:05") << locale;
        EXPECT_EQ(e->TriggerValueString(), "07:05") << locale;
    }
    EXPECT_THROW(ReadText("6|0|7h05"), EConvertError);
    EXPECT_THROW(ReadText("6|0|25:00"), EConvertError);
}

TEST(TriggerTextForm, FewerPiecesFillTheLastField)
{
    auto t = ReadText("4|-1|notepad.exe");
    auto *w = dynamic_cast<TAppWndEvent *>(t.get());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->AValue1.isEmpty());
    EXPECT_EQ(w->AValue2, "notepad.exe");
    EXPECT_TRUE(w->AutoPaste);

    // Anything after the last field is ignored; non-numbers read as 0.
    auto k = ReadText("2|0|abc|more");
    EXPECT_EQ(static_cast<TIntEvent *>(k.get())->AValue, 0u);
    auto h = ReadText("10|0|1604|extra");
    EXPECT_EQ(static_cast<THotkeyEvent *>(h.get())->AValue, 1604u);
}

TEST(TriggerTextForm, CustomSetKeepsTabPipeAndHash)
{
    TAutotextEvent a;
    a.AValue = "x";
    a.LeftAutoCharsMode = 10;
    a.SetLeftChars(QStringLiteral("\t|#"));
    const QString text = a.ToString();
    EXPECT_EQ(text, "7|-1|x|10|0|#9~pipe~#||-1|0|0|0|0");
    auto back = ReadText(text);
    EXPECT_EQ(static_cast<TAutotextEvent *>(back.get())->LeftChars(), QStringLiteral("\t|#"));

    TTriggerStream s;
    a.SaveToStream(s);
    EXPECT_TRUE(
        s.Bytes().contains(QByteArray::fromRawData(reinterpret_cast<const char *>(u"#9|#"), 8)));
    TTriggerStream in(s.Bytes());
    int32_t type;
    ASSERT_TRUE(in.ReadInt32(type));
    TAutotextEvent r;
    r.LoadFromStream(in, 4);
    EXPECT_EQ(r.LeftChars(), QStringLiteral("\t|#"));
}

TEST(TriggerStream, RecordLayout)
{
    TEventMonitor m;
    auto t = m.GetTriggerOfType(etChars, Node);
    static_cast<TStrEvent *>(t.get())->AValue = "ab";
    t->AutoPaste = true;
    t->Level = 2;
    m.WaitForTrigger(t.release());
    TTriggerStream s;
    m.SaveTriggersToStream(s, Node);
    const QByteArray expected = Bytes()
                                    .U8(4)
                                    .I32(3)
                                    .U8(1)
                                    .I32(2)
                                    .Str("ab")
                                    // the node's level-2 record, no marker: none written
                                    .B;
    EXPECT_EQ(s.Bytes().toHex(), expected.toHex());
}

TEST(TriggerStream, EveryTypeRoundTrips)
{
    const char *texts[] = {"7|0|sig|10|10|#9~pipe~#|.,|0|-1|-1|-1|1",
                           "8|-1||2|12|||-1|0|-1|0|0",
                           "9|-1|0|-1|^ab+",
                           "6|-1|08:30",
                           "10|0|1604",
                           "2|0|27",
                           "3|-1|done",
                           "4|0|*edit*|*notes*",
                           "5|-1|[0-9]+",
                           "11|0|*invoice*"};
    TEventMonitor m;
    m.SetSchedulerThreaded(false);
    for (const char *c : texts)
        m.LoadTriggersFromString(QString::fromUtf8(c), Node, true);
    TTriggerStream s;
    m.SaveTriggersToStream(s, Node);

    TEventMonitor m2;
    m2.SetSchedulerThreaded(false);
    TTriggerStream in(s.Bytes());
    m2.LoadTriggersFromStream(in, Node, nullptr, true);
    QStringList before, after;
    QList<TTriggerEvent *> l1, l2;
    m.EventsForData(Node, -1, l1);
    m2.EventsForData(Node, -1, l2);
    for (auto *t : l1)
        before << t->ToString();
    for (auto *t : l2)
        after << t->ToString();
    EXPECT_EQ(after, before);
    ASSERT_TRUE(m2.GetDefaultsForData(Node));
    EXPECT_EQ(m2.GetDefaultsForData(Node)->ToString(), "8|-1||2|12|||-1|0|-1|0|0");
}

TEST(TriggerStream, OlderVersionsLackLevelTimingAndSecondValue)
{
    // Version 3: no level; the second value is there.
    Bytes v3;
    v3.U8(3)
        .I32(7)
        .U8(1)
        .U8(1)
        .U8(0)
        .U8(1)
        .I32(2)
        .I32(2)
        .U8(1)
        .I32(1)
        .Str("abbr")
        .Str("full")
        .Str("")
        .Str("");
    // Version 1: neither timing fields nor the second value.
    Bytes v1;
    v1.U8(1).I32(7).U8(0).U8(0).U8(1).U8(0).I32(3).I32(3).Str("mid").Str("").Str("");

    TEventMonitor m;
    TTriggerStream s3(v3.B);
    m.LoadTriggersFromStream(s3, Node, nullptr, true);
    TTriggerStream s1(v1.B);
    m.LoadTriggersFromStream(s1, &m, nullptr, true);

    auto *a = static_cast<TAutotextEvent *>(m.FindAutotextValueIgnore("abbr", nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Level, 1);
    EXPECT_EQ(a->AValue2, "full");
    EXPECT_TRUE(a->TimingEnabled);
    EXPECT_EQ(a->TimingType, 1);
    EXPECT_TRUE(a->CaseSensitive);

    auto *b = static_cast<TAutotextEvent *>(m.FindAutotextValueIgnore("mid", nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Level, 1);
    EXPECT_FALSE(b->AutoPaste);
    EXPECT_FALSE(b->ReplaceAutotext);
    EXPECT_TRUE(b->RemoveExecChar);
    EXPECT_EQ(b->LeftAutoCharsMode, 3);
    EXPECT_FALSE(b->TimingEnabled);
    EXPECT_TRUE(b->AValue2.isEmpty());
}

TEST(TriggerStream, TypeOutOfRangeKeepsTheTriggersBeforeIt)
{
    Bytes b;
    b.U8(4).I32(3).U8(0).I32(1).Str("ok").I32(12).U8(0).I32(1);
    TEventMonitor m;
    TTriggerStream s(b.B);
    EXPECT_THROW(m.LoadTriggersFromStream(s, Node, nullptr, true), ERangeError);
    ASSERT_EQ(m.EventList.size(), 1);
    EXPECT_EQ(static_cast<TStrEvent *>(m.EventList[0])->AValue, "ok");
}

TEST(TriggerStream, HotkeyOutOfRangeIsRefusedAndFreed)
{
    // The text and the binary form of a hotkey beyond 16 bits; the leak check
    // of the test run sees a refused trigger that nobody frees.
    TEventMonitor m;
    EXPECT_THROW(m.LoadTriggersFromString(QStringLiteral("10|-1|70000"), Node, true), ERangeError);
    TEventMonitor source;
    source.LoadTriggersFromString(QStringLiteral("10|-1|1604"), Node, true);
    TTriggerStream out;
    source.SaveTriggersToStream(out, Node);
    QByteArray bytes = out.Bytes();
    const qsizetype at = bytes.indexOf(QByteArray("\x44\x06\0\0", 4));
    ASSERT_GT(at, 0);
    bytes[at + 2] = 1; // 0x10644
    TTriggerStream in(bytes);
    EXPECT_THROW(m.LoadTriggersFromStream(in, Node, nullptr, true), ERangeError);
    EXPECT_TRUE(m.EventList.isEmpty());
}

TEST(TriggerStream, TruncatedRecordKeepsDefaults)
{
    struct Case {
        QByteArray Stream;
        const char *Text; // the trigger as read
    };
    const Case cases[] = {
        // Autotext that ends after its options.
        {Bytes().U8(4).I32(7).U8(0).I32(1).U8(0).U8(1).B, "7|0||2|0|||0|-1|0|0|0"},
        // Inside the string: the byte count promises more than there is.
        {Bytes().U8(4).I32(3).U8(1).I32(1).I32(10).U8('a').B, "3|-1|"},
        // Window trigger with only its first pattern.
        {Bytes().U8(4).I32(4).U8(0).I32(1).Str("*x*").B, "4|0|*x*|"},
        // Half an int32.
        {Bytes().U8(4).I32(10).U8(1).I32(1).U8(5).U8(0).B, "10|-1|0"},
    };
    for (const auto &c : cases) {
        TEventMonitor m;
        TTriggerStream s(c.Stream);
        m.LoadTriggersFromStream(s, Node, nullptr, true);
        QList<TTriggerEvent *> l;
        ASSERT_EQ(m.EventsForData(Node, -1, l), 1) << c.Text;
        EXPECT_EQ(l[0]->ToString(), c.Text);
    }
}

TEST(TriggerStream, SetsOutsideCustomModeAreNotWritten)
{
    TAutotextEvent a;
    a.AValue = "x";
    a.SetLeftChars("abc");
    a.RightAutoCharsMode = 10;
    a.SetRightChars("\r");
    TTriggerStream s;
    a.SaveToStream(s);
    TTriggerStream in(s.Bytes());
    int32_t type;
    in.ReadInt32(type);
    TAutotextEvent r;
    r.LoadFromStream(in, 4);
    EXPECT_TRUE(r.LeftChars().isEmpty());
    EXPECT_EQ(r.RightChars(), "\r");
}

TEST(TriggerModel, SameAssignAndDefaults)
{
    TAutotextEvent a, b;
    a.AValue = b.AValue = "x";
    a.AValue2 = "one";
    b.AValue2 = "two";
    EXPECT_TRUE(a.Same(&b));

    TAutotextEvent defs;
    defs.AType = etAutotextDefs;
    defs.AValue = "other";
    EXPECT_TRUE(defs.Same(&a));
    defs.CaseSensitive = true;
    EXPECT_FALSE(defs.Same(&a));

    TStrEvent s;
    s.AValue = "X";
    TStrEvent s2;
    s2.AValue = "x";
    EXPECT_FALSE(s.Same(&s2));
    EXPECT_FALSE(s.Same(&a));

    // Defaults of the completion state exchange the values once.
    TAutotextEvent smart;
    smart.AType = etAutotextDefs;
    smart.RightAutoCharsMode = 12;
    TAutotextEvent item;
    item.AValue = "abbr";
    item.AValue2 = "full text";
    EXPECT_TRUE(item.AssignDefs(&smart));
    EXPECT_EQ(item.AValue, "full text");
    EXPECT_EQ(item.AValue2, "abbr");
    EXPECT_EQ(item.RightAutoCharsMode, 12);
    EXPECT_FALSE(item.AssignDefs(&smart));
    EXPECT_FALSE(item.AssignDefs(nullptr));

    // Folder defaults copy only the options, never the values.
    TAutotextEvent target;
    target.AValue = "keep";
    defs.LeftAutoCharsMode = 3;
    target.Assign(&defs);
    EXPECT_EQ(target.AValue, "keep");
    EXPECT_EQ(target.LeftAutoCharsMode, 3);
    EXPECT_TRUE(target.CaseSensitive);
}

TEST(TriggerModel, CustomSetsFollowAssignAndComparison)
{
    TAutotextEvent withSets;
    withSets.AValue = "x";
    withSets.LeftAutoCharsMode = withSets.RightAutoCharsMode = 10;
    withSets.SetLeftChars("(");
    withSets.SetRightChars(")");

    TAutotextEvent copy;
    copy.Assign(&withSets);
    EXPECT_EQ(copy.LeftChars(), "(");
    EXPECT_EQ(copy.RightChars(), ")");
    // The copy owns its sets.
    withSets.SetLeftChars("[");
    EXPECT_EQ(copy.LeftChars(), "(");
    copy.Assign(&copy);
    EXPECT_EQ(copy.RightChars(), ")");

    // Assigning a trigger without sets clears them; clearing one keeps the other.
    TAutotextEvent plain;
    copy.SetRightChars(QString());
    EXPECT_EQ(copy.LeftChars(), "(");
    EXPECT_TRUE(copy.RightChars().isEmpty());
    copy.Assign(&plain);
    EXPECT_TRUE(copy.LeftChars().isEmpty());
    EXPECT_TRUE(copy.RightChars().isEmpty());

    // Folder defaults differ by their sets.
    TAutotextEvent d1, d2;
    d1.AType = d2.AType = etAutotextDefs;
    d1.SetRightChars(")");
    EXPECT_FALSE(d1.Same(&d2));
    d2.SetRightChars(")");
    EXPECT_TRUE(d1.Same(&d2));
    d2.SetLeftChars("(");
    EXPECT_FALSE(d1.Same(&d2));
}

TEST(TriggerModel, ModeNumbersBeyondTheFieldStayOutOfRange)
{
    // 65546 and 65536 must not turn into the custom mode 10 or the default 0.
    auto t = ReadText("7|-1|x|65546|-65536|a|b|-1|0|0|0|0");
    auto *a = dynamic_cast<TAutotextEvent *>(t.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->LeftAutoCharsMode, 32767);
    EXPECT_EQ(a->RightAutoCharsMode, -32768);

    // Record after its type: AutoPaste, level, three flags, the two modes,
    // timing, the value, the second value and both sets.
    const QByteArray record = Bytes()
                                  .U8(1)
                                  .I32(1)
                                  .U8(1)
                                  .U8(0)
                                  .U8(0)
                                  .I32(65546)
                                  .I32(-65536)
                                  .U8(0)
                                  .I32(0)
                                  .Str("x")
                                  .Str("")
                                  .Str("")
                                  .Str("")
                                  .B;
    TTriggerStream in(record);
    TAutotextEvent r;
    r.LoadFromStream(in, 4);
    EXPECT_EQ(r.LeftAutoCharsMode, 32767);
    EXPECT_EQ(r.RightAutoCharsMode, -32768);
    EXPECT_EQ(r.AValue, "x");
}

TEST(TriggerModel, DerivedModes)
{
    const struct {
        int Left, Right;
        bool RemoveExec;
        int User, Simple;
    } cases[] = {{2, 0, false, 0, 0}, {2, 2, false, 1, 1}, {2, 3, false, 2, 4},
                 {3, 2, false, 3, 4}, {3, 3, false, 4, 4}, {1, 0, false, 5, 4},
                 {2, 0, true, 5, 4},  {2, 12, false, 5, 3}};
    for (const auto &c : cases) {
        TAutotextEvent a;
        a.LeftAutoCharsMode = c.Left;
        a.RightAutoCharsMode = c.Right;
        a.RemoveExecChar = c.RemoveExec;
        EXPECT_EQ(a.UserAutoMode(), c.User) << c.Left << "/" << c.Right;
        EXPECT_EQ(a.SimpleAutoMode(), c.Simple) << c.Left << "/" << c.Right;
    }
    for (int mode = 0; mode <= 3; ++mode) {
        TAutotextEvent a;
        a.SetExecMode(mode);
        EXPECT_EQ(a.ExecMode(), mode);
    }
    for (int mode = 0; mode <= 4; ++mode) {
        TAutotextEvent a;
        a.RemoveExecChar = true;
        a.SetUserAutoMode(mode);
        EXPECT_EQ(a.UserAutoMode(), mode);
    }
    TAutotextEvent z;
    z.SetSimpleAutoMode(3);
    EXPECT_EQ(z.SimpleAutoMode(), 3);
    EXPECT_TRUE(z.IsPartialAutotextMode());
    EXPECT_TRUE(z.CaseSensitive);
    EXPECT_FALSE(z.AutoPaste);
}
