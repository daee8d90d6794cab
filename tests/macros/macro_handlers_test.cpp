// Conditions, loops, text functions, date and time macros, calc and its evaluator.
#include "macros/action_macros.h"
#include "macros/calc_expression.h"
#include "macros/calc_macro.h"
#include "macros/condition_macros.h"
#include "macros/date_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/text_macros.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace bvx;

namespace
{
// Gives the outcome of a macro as one comparable string. The preset text shows up when a handler
// reports success without writing MacroResult, and a failing handler reads as "<failed>", so an
// expected empty string in the tables below means success with empty output.
QString Expand(const QString &body)
{
    MacroResult = u"<unset>"_qs;
    if (!ExecuteMacro(body))
        return u"<failed>"_qs;
    return MacroResult;
}
} // namespace

TEST(Conditions, Operators)
{
    // The subject is the left operand: {">", "9", "10"} asks whether 10 > 9, and it compares as
    // numbers, since "10" sorts before "9" as text. A regex has to cover the whole subject, so "a"
    // fails on "abc" while "a|abc" matches through its second alternative. A broken pattern, an
    // empty pattern and an unknown operator all give false.
    struct Case {
        const char16_t *Op, *Value, *Subject;
        bool Result;
    } cases[] = {{u"==", u"a", u"a", true},       {u"==", u"A", u"a", false},
                 {u".=", u"ab", u"abc", true},    {u"=.", u"bc", u"abc", true},
                 {u"=.=", u"b", u"abc", true},    {u"=.=", u"b", u"ABC", false},
                 {u"!=.=", u"x", u"abc", true},   {u"->", u"9", u"10", true},
                 {u"<-", u"abc", u"ab", true},    {u">", u"9", u"10", true},
                 {u"<=", u"2", u"2", true},       {u"regex", u"a|abc", u"abc", true},
                 {u"regex", u"a", u"abc", false}, {u"regex", u"(", u"abc", false},
                 {u"regex", u"", u"", false},     {u"~", u"a", u"a", false}};
    for (const auto &c : cases)
        EXPECT_EQ(EvalCondition(QString::fromUtf16(c.Op), QString::fromUtf16(c.Value),
                                QString::fromUtf16(c.Subject)),
                  c.Result)
            << QString::fromUtf16(c.Op).toStdString() << " " << QString::fromUtf16(c.Value).toStdString();
    // A null second argument hands the first one back unchanged.
    EXPECT_EQ(RegexFullMatch(u"abc"_qs, QString()), u"abc"_qs);
}

TEST(Conditions, CondAndCheck)
{
    // The first row shows the grouping: "a == a || b == c && d == e" comes out false, so && is not
    // bound more tightly than || as in C++. It reads as (true || false) && false. Operators need
    // spaces around them, hence "x=x" is no comparison, and an empty condition holds.
    struct Case {
        const char16_t *Cond;
        bool Result;
    } cases[] = {{u"a == a || b == c && d == e", false},
                 {u"abc =.= b", true},
                 {u"ABC =.= b", false},
                 {u"10 > 9", true},
                 {u"x = x", true},
                 {u"x=x", false},
                 {u"", true},
                 {u"a == b || c == c", true}};
    for (const auto &c : cases)
        EXPECT_EQ(EvaluateCondition(QString::fromUtf16(c.Cond), nullptr), c.Result)
            << QString::fromUtf16(c.Cond).toStdString();

    // Records which operands reach the callback. After a == b fails, the && settles the result, so
    // c and d must not be evaluated; expanding them could run macros with effects of their own.
    QStringList evaluated;
    auto eval = [&](const QString &t) {
        evaluated << t;
        return t;
    };
    EXPECT_FALSE(EvaluateCondition(u"a == b && c == d"_qs, eval));
    EXPECT_EQ(evaluated, (QStringList{u"a"_qs, u"b"_qs}));
    // The options may come in any order, and the empty -if counts as true.
    EXPECT_EQ(EvaluateCondMacro(u"-then yes -else no -if "_qs, nullptr), u"yes"_qs);
    EXPECT_EQ(EvaluateCondMacro(u"-if 1 == 2 -then yes -else no"_qs, nullptr), u"no"_qs);
    // The || belongs to the nested macro in braces, so the condition stays in one piece.
    EXPECT_EQ(SplitCondition(u"{#x a || b} == c"_qs).size(), 1);

    // Cases are separated by a bar. With no match and no -else the result is empty but still a
    // success. The blank after the bar in the third line keeps "== b" from matching, so the -else
    // text is taken.
    EXPECT_EQ(Expand(u"check -text b -case == a -output one|== b -output two"_qs), u"two"_qs);
    EXPECT_EQ(Expand(u"check -text c -case == a -output one|== b -output two"_qs), QString());
    EXPECT_EQ(Expand(u"check -text b -case == a -output one| == b -output two -else e"_qs), u"e"_qs);
    // The number is a position in the text. Position 20 falls into "bcd" after -then, which is
    // inside a branch; position 13 of the next text falls into "abc" after -if, which is the
    // condition and not a branch.
    EXPECT_TRUE(IsOutsideCondBranch(u"plain"_qs, 3));
    EXPECT_FALSE(IsOutsideCondBranch(u"{#cond -if a -then bcd}"_qs, 20));
    EXPECT_TRUE(IsOutsideCondBranch(u"{#cond -if abc -then b}"_qs, 13));
    // Position 31 lies in the comparison "== c" of the second case, which counts as outside;
    // position 29 below lies in the output text "bbb".
    EXPECT_TRUE(IsOutsideCheckBranch(u"{#check -case == a -output b|== c -output d}"_qs, 31));
    EXPECT_FALSE(IsOutsideCheckBranch(u"{#check -case == a -output bbb}"_qs, 29));
}

TEST(ActionMacros, Loop)
{
    // A missing, unreadable, zero or negative count expands to nothing and is no failure. Of the
    // escapes, a single backslash before a brace is removed and ~pipe~ becomes a bar, while three
    // backslashes before a brace stay as they are.
    struct Case {
        const char16_t *Body, *Result;
    } cases[] = {
        {u"loop ab -count 3", u"ababab"},
        {u"loop ab -count  2 ", u"abab"},
        {u"loop ab -count x", u""},
        {u"loop ab -count 0", u""},
        {u"loop ab -count -2", u""},
        {u"loop ab", u""},
        // The last option counts; the text before it is repeated as it stands.
        {u"loop a -count 2 b -count 2", u"a -count 2 ba -count 2 b"},
        // Only from the third character on.
        {u"loop -count 3", u""},
        {u"loop x -count 3", u"xxx"},
        // Options are case-sensitive.
        {u"loop ab -COUNT 3", u""},
        {u"loop ab -variablename v -count 2", u"abab"},
        {u"loop a  -count 2", u"a a "},
        // Macros and their escapes are repeated as they stand.
        {u"loop {#date}- -count 2", u"{#date}-{#date}-"},
        {u"loop \\\\\\{#x\\\\\\} -count 2", u"\\\\\\{#x\\\\\\}\\\\\\{#x\\\\\\}"},
        {u"loop \\{{v\\}}~pipe~ -count 2", u"{{v}}|{{v}}|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Expand(QString::fromUtf16(c.Body)), QString::fromUtf16(c.Result))
            << QString::fromUtf16(c.Body).toStdString();

    // A repetition beyond any sensible size fails instead of exhausting memory.
    EXPECT_FALSE(ExecuteMacro(u"loop abcdefgh -count 2000000000"_qs));
    // Eight characters times 2,000,000,000 would be 16 billion characters. Unlike a bad count,
    // this is reported as an error code.
    EXPECT_EQ(MacroError, kMacroErrInvalidValue);
    // The size limit must leave room for a result of this length.
    EXPECT_EQ(Expand(u"loop x -count 100000"_qs).size(), 100000);
}

TEST(TextMacros, Functions)
{
    // Positions count from 1 and -to is exclusive: -from 2 -to 5 on "abcdefgh" takes characters 2,
    // 3 and 4, "bcd". In replace, bars pair the lists, so a becomes 1 and b becomes 2; with a
    // single new text, "a|b" is searched as it stands, and "||" stands for one bar. lastchars
    // takes one character without -count and the whole text when the count is unreadable.
    // urldecode leaves "+" alone and drops the bad escape %zz. The empty match of a* at the end of
    // "aaa" is not counted.
    struct Case {
        const char16_t *Body, *Result;
    } cases[] = {
        {u"substr Hello World -from 7 -count 5", u"World"},
        {u"substr Hello World -count 5 -from 7", u"World"},
        {u"substr abcdefgh -to 5 -from 2", u"bcd"},
        {u"substr abcdefgh -from 2 -to 5", u"bcd"},
        {u"substr abc -from 9", u""},
        {u"length abc", u"3"},
        {u"trim  \t x \n", u"x"},
        {u"trimleft  x ", u"x "},
        {u"trimright  x ", u" x"},
        {u"replace abab -oldtext a|b -newtext 1|2", u"1212"},
        {u"replace a|b c -oldtext a|b -newtext x", u"x c"},
        {u"replace a|b -oldtext a||b -newtext x", u"x"},
        {u"pos abcabc -substr c", u"3"},
        {u"lastpos abcabc -substr c", u"6"},
        {u"pos abcabc", u"0"},
        {u"uppercaseword o'neil-smith", u"O'Neil-Smith"},
        {u"lowercaseword ABC DEF", u"aBC dEF"},
        {u"uppercasefirst äbc", u"Äbc"},
        {u"lowercasefirst", u""},
        {u"decstr abc", u"ab"},
        {u"lastchars abcdef -count 2", u"ef"},
        {u"lastchars abcdef", u"f"},
        {u"lastchars abcdef -count x", u"abcdef"},
        {u"randomtext single", u"single"},
        {u"headfootfilled  -header H -footer F", u""},
        {u"headfootfilled x -header H -footer F", u"HxF"},
        {u"textempty  -output none", u"none"},
        {u"textempty x -output none", u"x"},
        {u"dban anything", u""},
        {u"urlencode a & b/c", u"a+%26+b%2Fc"},
        {u"urldecode a+b%41%zz", u"a+bA"},
        {u"regexcount -expr a -text aaa", u"3"},
        {u"regexcount -expr a* -text aaa", u"1"},
        {u"regexget -expr [0-9]+ -text ab12cd345", u"12"},
        {u"regexget -expr [0-9]+ -text ab12cd345 -findall -delim ,", u"12,345"},
        {u"regexpos -expr c -text abc", u"3"},
        {u"regexrep -expr (a)(b) -repexpr \\2\\1 -text abab", u"baba"},
        {u"regexget -text abc", u"<failed>"},
        {u"regexrep -expr ( -text abc", u"<failed>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Expand(QString::fromUtf16(c.Body)), QString::fromUtf16(c.Result))
            << QString::fromUtf16(c.Body).toStdString();
}

TEST(TextMacros, InputTypes)
{
    // Type names are trimmed before the lookup. No name at all gives 8, UTNONE gives -1, and a
    // text that is no known name, such as [a-z]+, gives 7.
    EXPECT_EQ(FormFieldTypeOf(u" numbers "_qs, 7), 5);
    EXPECT_EQ(FormFieldTypeOf(QString(), 7), 8);
    EXPECT_EQ(FormFieldTypeOf(u"UTNONE"_qs, 7), -1);
    EXPECT_EQ(FormFieldTypeOf(u"[a-z]+"_qs, 7), 7);
    // An invalid QRegularExpression does not throw, it just matches nothing, so a typo in a
    // built-in expression would otherwise reject all input unnoticed.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(QRegularExpression(InputTypeExpression(i)).isValid()) << i;
    // The whole value has to fit the type: "12a" is refused although it starts with digits, and
    // outer blanks are cut off.
    EXPECT_EQ(ValidateFormValue(u"12,5"_qs, u"numbers"_qs), u"12,5"_qs);
    EXPECT_EQ(ValidateFormValue(u"12a"_qs, u"numbers"_qs), QString());
    EXPECT_EQ(ValidateFormValue(u" 12 "_qs, u"numbers"_qs), u"12"_qs);
    // Paths of this system are paths too.
    for (const QString path :
         {u"/home/ann/report.pdf"_qs, u"~/report.pdf"_qs, u"C:\\data\\report.pdf"_qs})
        EXPECT_EQ(ValidateFormValue(path, u"filepath"_qs), path);
    EXPECT_EQ(ValidateFormValue(u"/home/ann/docs"_qs, u"folderpath"_qs), u"/home/ann/docs"_qs);
    EXPECT_EQ(ValidateFormValue(u"report"_qs, u"filepath"_qs), QString());
    // Spelled-out addresses are put back into their plain form before they are returned.
    EXPECT_EQ(RegexMatchText(u"mail: joe (at) example (dot) com"_qs, u"email"_qs, false),
              u"joe@example.com"_qs);
    EXPECT_EQ(RegexMatchText(u"ab"_qs, u"[a-z]+"_qs, false), u"ab"_qs);
    // Receives the position, counted from 1, where the option's value starts. "{#insert " takes 9
    // characters and "-id " 4 more, so the value starts at 14, before the asked position 16.
    int id = 0;
    EXPECT_TRUE(FindOptionBefore(u"{#insert -id 1234}"_qs, 16, id));
    EXPECT_EQ(id, 14);
    // Position 12 is past the closing brace, where the macro's options no longer apply.
    EXPECT_FALSE(FindOptionBefore(u"{#a -id 1} x"_qs, 12, id));
    // A value ends at the next option or at the closing brace.
    EXPECT_EQ(GetOptionValueAt(u"{#insert -id abc -html}"_qs, 14), u"abc"_qs);
    EXPECT_EQ(GetOptionValueAt(u"{#insert -id abc}"_qs, 14), u"abc"_qs);
}

// The case of a shift letter matters. 2w counts working days, so Friday the 18th becomes Tuesday
// the 22nd, while 1D is one calendar day. With d the last digit is the weekday and the digits
// before it are weeks: 1d is Monday of the same week, 11d Monday of the next, -15d Friday of the
// week before. A month shift stops at the month's end, 31 March minus 1M being 28 February.
TEST(DateMacros, ShiftsRoundingAndFormats)
{
    // 2026-12-18 is a Friday.
    struct Case {
        // -r rounds to the nearest step (10:07 to 10:00, 10:08 to 10:15), -rp always up, carrying
        // into the hour. Format w counts from Sunday as 1, so Friday is 6. The -w and -y options
        // follow the ISO week: 1 January 2027 lies in week 53 of 2026. datecalc mode 0 counts full
        // years only, so one day short of 26 gives 25.
        const char16_t *Body, *Result;
    } cases[] = {
        {u"datetime -s 2w -value 2026-12-18 10:08 -f yyyy-mm-dd", u"2026-12-22"},
        {u"datetime -s -15d -value 2026-12-18 10:08 -f yyyy-mm-dd", u"2026-12-11"},
        {u"datetime -s 1D -value 2026-12-18 10:08 -f yyyy-mm-dd", u"2026-12-19"},
        {u"datetime -s 1d -value 2026-12-18 10:08 -f yyyy-mm-dd", u"2026-12-14"},
        {u"datetime -s -1M -value 2026-03-31 10:08 -f yyyy-mm-dd", u"2026-02-28"},
        {u"datetime -s 11d -value 2026-12-14 -f yyyy-mm-dd", u"2026-12-21"},
        {u"datetime -s 1W -value 2026-12-19 -f yyyy-mm-dd", u"2026-12-21"},
        {u"time -f hh:nn -r 15 -value 2026-12-18 10:08", u"10:15"},
        {u"time -f hh:nn -r 15 -value 2026-12-18 10:07", u"10:00"},
        {u"time -f hh:nn -rp 15 -value 2026-12-18 10:01", u"10:15"},
        {u"time -f hh:nn -rp 15 -value 2026-12-18 10:50", u"11:00"},
        {u"date -f dd.mm.yyyy -r 15 -value 2026-12-18 10:08", u"18.12.2026"},
        {u"date -f w -value 2026-12-18", u"6"},
        {u"date -d -value 2026-02-01", u"32"},
        {u"date -w -value 2027-01-01", u"53"},
        {u"date -y -value 2027-01-01", u"2026"},
        {u"date -a -value 1900-01-01", u"2"},
        {u"date -f \"day\" d -value 2026-12-18", u"day 18"},
        {u"date -f h:nn:ss.zzz -value 2026-12-18 10:08:09", u"10:08:09.000"},
        {u"datecalc -date1 2026-12-14 -date2 2026-12-21 -mode 3", u"5"},
        {u"datecalc -date1 2026-12-21 -date2 2026-12-14 -mode 2", u"-7"},
        {u"datecalc -date1 2000-05-01 -date2 2026-04-30 -mode 0", u"25"},
        {u"timecalc -time1 08:00 -time2 17:30", u"9:30"},
        {u"timecalc -time1 08:00 -time2 17:30 -f HH:NN", u"09:30"},
        {u"timecalc -time1 00:00 -time2 00:00 -f D HH:NN", u"0 00:00"},
        {u"timecalc -time1 17:30 -time2 16:00", u"-1:30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Expand(QString::fromUtf16(c.Body)), QString::fromUtf16(c.Result))
            << QString::fromUtf16(c.Body).toStdString();
    // 1500 minutes are one day and 60 minutes. Without a D in the format, the hours take the day
    // in: 25:0.
    EXPECT_EQ(FormatMinutesSpan(u"D HH:NN"_qs, 1500), u"1 01:00"_qs);
    EXPECT_EQ(FormatMinutesSpan(u"H:N"_qs, 1500), u"25:0"_qs);
    // The escaped H is no hour field, so the minutes keep the full 75.
    EXPECT_EQ(FormatMinutesSpan(u"\\H N"_qs, 75), u"\\H 75"_qs);
    EXPECT_FALSE(Expand(u"date -f %i"_qs).contains(u"%i"_qs));
}

// Day numbers carry the wall clock: shifts and differences are calendar
// arithmetic, also across a daylight-saving change (29 March 2026 in Berlin).
TEST(DateMacros, ShiftsKeepTheWallClockAcrossZoneChanges)
{
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore below tells them apart.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes over the new zone here; changing the environment alone does not promise
    // that.
    tzset();
    // On 29 March the clock jumps from 02:00 to 03:00, so only 23 hours really pass between the
    // two noons. Mode 8 must still give 24.
    const struct {
        const char16_t *Body, *Result;
    } cases[] = {
        {u"date -f hh:nn -value 2026-03-29 12:00", u"12:00"},
        {u"datetime -s 1D -value 2026-03-28 10:00 -f yyyy-mm-dd hh:nn", u"2026-03-29 10:00"},
        {u"datetime -s -1D -value 2026-03-30 10:00 -f yyyy-mm-dd hh:nn", u"2026-03-29 10:00"},
        {u"datetime -s 1w -value 2026-03-27 10:00 -f yyyy-mm-dd hh:nn", u"2026-03-30 10:00"},
        {u"datecalc -date1 2026-03-28 12:00 -date2 2026-03-29 12:00 -mode 8", u"24"},
        {u"datecalc -date1 2026-03-28 12:00 -date2 2026-03-29 12:00 -mode 2", u"1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Expand(QString::fromUtf16(c.Body)), QString::fromUtf16(c.Result))
            << QString::fromUtf16(c.Body).toStdString();
    // The zone applies to the whole process, so it has to be put back for later tests. The checks
    // above are EXPECT and not ASSERT, which would return before this point.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(DateMacros, CalendarAsksOncePerHead)
{
    int asked = 0;
    // The second call has another format but the same -head, so it must reuse the stored date
    // instead of asking again.
    CalendarDialogHook = [&](const QString &, const QDate &, bool, QDate &chosen) {
        ++asked;
        chosen = QDate(2026, 1, 2);
        return true;
    };
    EXPECT_EQ(Expand(u"calendar -f yyyy-mm-dd -head Start"_qs), u"2026-01-02"_qs);
    EXPECT_EQ(Expand(u"calendar -f dd.mm.yyyy -head Start"_qs), u"02.01.2026"_qs);
    EXPECT_EQ(asked, 1);
    // Without -head no earlier answer applies; the hook is asked, and its false makes the macro
    // fail as cancelled.
    CalendarDialogHook = [](const QString &, const QDate &, bool, QDate &) { return false; };
    EXPECT_EQ(Expand(u"calendar -f yyyy"_qs), u"<failed>"_qs);
    EXPECT_EQ(MacroError, kMacroErrCancelled);
    CalendarDialogHook = nullptr;
}

class CalcTest : public ::testing::Test
{
protected:
    // Members are built before SetUp runs, so the saver exists before the format is changed.
    void SetUp() override { SetProgramNumberFormat({u'.', u','}); }
    TNumberFormatSaver saved;
};

TEST_F(CalcTest, Evaluator)
{
    // ^ groups from the left, (2^3)^2 = 64, and % ranks with +, (7+5)%3 = 0. A factorial cuts its
    // operand to a whole number, 3.7! = 3! = 6, and ends at 20!. Halves round to even. The codes:
    // 1 open bracket, 2 empty, 3 unknown function, 4 argument out of range, 5 division by zero, 7
    // the rest, including 21! and the constant PI, which the evaluator itself does not know. The
    // last row would overflow a 64-bit division.
    struct Case {
        const char16_t *Expr;
        int Code;
        const char16_t *Result;
    } cases[] = {{u"(2+3)*4", 0, u"20"},  {u"2^3^2", 0, u"64"},  {u"7+5%3", 0, u"0"},
                 {u"$ff+1", 0, u"256"},   {u"5=", 0, u"5"},      {u"2*-3", 0, u"-6"},
                 {u"2--3", 0, u"5"},      {u"3.7!", 0, u"6"},    {u"0!", 0, u"1"},
                 {u"3!+2", 0, u"8"},      {u"20!", 0, u"2.43290200817664E18"},
                 {u"sqrt(-4)", 4, nullptr}, {u"1/0", 5, nullptr}, {u"21!", 7, nullptr},
                 {u"foo(2)", 3, nullptr}, {u"ff+1", 7, nullptr}, {u"5+sin", 7, nullptr},
                 {u"-sin2", 7, nullptr},  {u"2(3)", 7, nullptr}, {u"2*PI", 7, nullptr},
                 {u"5+", 7, nullptr},     {u"", 2, nullptr},     {u"(1", 1, nullptr},
                 {u"5%0", 5, nullptr},    {u"1E5", 0, u"1e5"},   {u"abs(0-3)", 0, u"3"},
                 {u"round(2.5)", 0, u"2"}, {u"10/4", 0, u"2.5"}, {u"1E30!", 7, nullptr},
                 // Beyond the integer range no integer conversion is made.
                 {u"rnd(66666666666666666666)", 4, nullptr}, {u"rnd(0-66666666666666666666)", 4, nullptr},
                 {u"rnd(1)", 0, u"0"},    {u"rnd(0-5)", 0, u"0"},
                 {u"-9223372036854775808%-1", 0, u"0"}};
    for (const auto &c : cases) {
        QString r;
        const int code = EvaluateCalcExpression(QString::fromUtf16(c.Expr), r);
        EXPECT_EQ(code, c.Code) << QString::fromUtf16(c.Expr).toStdString();
        if (c.Result && code == 0) {
            EXPECT_EQ(r, QString::fromUtf16(c.Result)) << QString::fromUtf16(c.Expr).toStdString();
        }
    }
    QString r;
    SetProgramNumberFormat({u',', u'.'});
    // A root of a negative number has its own code, 6.
    EXPECT_EQ(EvaluateCalcExpression(u"(-8)^0,5"_qs, r), 6);
    EXPECT_EQ(EvaluateCalcExpression(u"1,5*2"_qs, r), 0);
    EXPECT_EQ(r, u"3"_qs);
}

TEST_F(CalcTest, Macro)
{
    // The marks are detected from the expression, "1,5+1" being 2.5, but the result uses the
    // program's marks unless -auto is given. Padding works on the finished text, so "-5" at three
    // digits becomes "0-5". Evaluation errors give an empty result, not a failure. Only lower-case
    // pi and e are constants, whereas option names ignore case.
    struct Case {
        const char16_t *Body, *Result;
    } cases[] = {{u"calc 5 -digits 3 -round 0", u"005"},
                 {u"calc 10/3 -round 2", u"3.33"},
                 {u"calc 10/3 -round auto", u"3.33333333333333"},
                 {u"calc 1234567 -thousands -round 0", u"1,234,567"},
                 {u"calc 1,5+1 -round 1", u"2.5"},
                 {u"calc 1,5+1 -auto -round 1", u"2,5"},
                 {u"calc 1.234,5+0,5 -round 0", u"1235"},
                 {u"calc 1/0", u""},
                 {u"calc", u""},
                 {u"calc -5 -digits 3 -round 0", u"0-5"},
                 {u"calc 2*pi -round 4", u"6.2832"},
                 {u"calc e^2 -ROUND 3", u"7.389"},
                 {u"calc 2*PI -round 4", u""},
                 {u"calc 1E5", u"100000"},
                 {u"calc 1e5", u"12.7182818284591"}}; // 1, e and 5 run together
    for (const auto &c : cases) {
        EXPECT_EQ(Expand(QString::fromUtf16(c.Body)), QString::fromUtf16(c.Result))
            << QString::fromUtf16(c.Body).toStdString();
        // The program's format must be unchanged after each body, also after an error or an
        // expression with other marks.
        EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, u'.');
        EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, u',');
    }
    QChar d = u'.', t = u',';
    // One mark before exactly three digits can be either kind, so nothing is decided. A repeated
    // mark can only separate thousands, which makes the other one the decimal mark.
    EXPECT_FALSE(DetectNumberMarks(u"1.234"_qs, d, t));
    EXPECT_TRUE(DetectNumberMarks(u"1.234.567"_qs, d, t));
    EXPECT_EQ(d, u',');
    EXPECT_TRUE(DetectNumberMarks(u"0,5"_qs, d, t));
    EXPECT_EQ(d, u',');
    EXPECT_EQ(CountDecimals(u"1.25"_qs, u'.'), 2);
    // 999 stands for a number without a decimal mark.
    EXPECT_EQ(CountDecimals(u"125"_qs, u'.'), 999);
    QString e = u"1,23+4"_qs;
    // Edits the text in place: a comma followed by two digits cannot separate thousands, so it is
    // turned into the decimal mark. A thousands mark after the decimal mark, as below, is refused.
    EXPECT_TRUE(CheckNumberMarks(e, u'.', u','));
    EXPECT_EQ(e, u"1.23+4"_qs);
    e = u"1.5,234"_qs;
    EXPECT_FALSE(CheckNumberMarks(e, u'.', u','));
}
