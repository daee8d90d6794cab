// The frames' option scanner: values reach up to the next option at top
// level, options inside nested macros and variables stay part of a value,
// the later of two occurrences wins, and the table's variants.
#include "macrodialogs/option_scanner.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
struct TScanCase {
    const char *Params;
    QStringList Entries;
    int Flags;
    // Expected value per entry ("<none>" when not found) and main text.
    QStringList Values;
    const char *Main;
};
} // namespace

TEST(OptionScanner, TableOfTexts)
{
    const QString none = QStringLiteral("<none>");
    const QStringList th = {QStringLiteral(" -text"), QStringLiteral(" -hint")};
    const TScanCase cases[] = {
        // An option the table lacks stays inside the value before it.
        {"-text a -b -hint b", th, 0, {"a -b", "b"}, ""},
        // Options inside a nested macro or a variable are never taken.
        {"-text {#x -hint no} -hint yes", th, 0, {"{#x -hint no}", "yes"}, ""},
        {"-text {{v -hint no}} z", th, 0, {"{{v -hint no}} z", none}, ""},
        {"-text {#a {#b -hint no}} c", th, 0, {"{#a {#b -hint no}} c", none}, ""},
        // Of two occurrences the later one wins.
        {"-hint first -text t -hint second", th, 0, {"t", "second"}, ""},
        // Upper-case option names match; the main value stays in front.
        {"main value -TEXT x", th, 0, {"x", none}, "main value"},
        {"", th, 0, {none, none}, ""},
        // Entries holding their trailing blank take the value right behind it.
        {"-f  dd -s 2D", {" -f ", " -s "}, 0, {" dd", "2D"}, ""},
        // Trimmed values.
        {"-text  a  -hint b ", th, osTrimValues, {"a", "b"}, ""},
        // Entries without the blank, cut one before the match.
        {"abc -x1", {"-x"}, osNoLeadingBlank | osCutOneBefore, {"1"}, "abc"},
    };
    for (const TScanCase &c : cases) {
        SCOPED_TRACE(c.Params);
        const TOptionScan s = ScanFrameOptions(QString::fromUtf8(c.Params), c.Entries, c.Flags);
        ASSERT_EQ(int(s.Found.size()), c.Entries.size());
        for (int i = 0; i < c.Entries.size(); ++i)
            EXPECT_EQ(s.Has(i) ? s.Value(i) : none, c.Values[i]) << c.Entries[i].toStdString();
        EXPECT_EQ(s.Main, QString::fromUtf8(c.Main));
    }
}

TEST(OptionScanner, BuildingAndQuotes)
{
    QString t;
    AppendOption(t, QStringLiteral("text"), QStringLiteral("a b"));
    AppendFlag(t, QStringLiteral("output"));
    EXPECT_EQ(t, QStringLiteral("-text a b -output"));
    EXPECT_EQ(UnquoteValue(QuoteValue(QStringLiteral("a b"))), QStringLiteral("a b"));
    EXPECT_EQ(UnquoteValue(QStringLiteral("\"")), QStringLiteral("\""));
}
