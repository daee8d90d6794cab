// Hotstrings read from hotkey scripts: which lines are hotstrings, what their
// abbreviation and replacement are, and the firing group their options choose.
#include "datatools/hotstring_import.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

struct TWant {
    int Group;
    const char *Abbreviation;
    const char *Replacement;
};

std::string Show(const std::vector<THotstring> &Got)
{
    std::string s;
    for (const THotstring &h : Got)
        s += std::to_string(h.Group) + " [" + h.Abbreviation.toStdString() + "] [" + h.Replacement.toStdString() +
             "]\n";
    return s;
}

} // namespace

TEST(Hotstrings, LinesOfAScriptGiveTheirAbbreviationsReplacementsAndGroups)
{
    struct TCase {
        const char *Name;
        const char *Script;
        std::vector<TWant> Want;
    };
    const std::vector<TCase> cases = {
        {"plain", "::btw::by the way\n", {{0, "btw", "by the way"}}},
        {"at once", ":*:btw::by the way", {{1, "btw", "by the way"}}},
        {"both options: at once wins", ":?*:btw::by the way", {{1, "btw", "by the way"}}},
        {"inside words", ":?:ign::ing", {{2, "ign", "ing"}}},
        {"other options keep the main group", ":c:Abc::alphabet", {{0, "Abc", "alphabet"}}},
        {"comment after a blank", "::teh::the ; fix", {{0, "teh", "the"}}},
        {"semicolon inside a word stays", "::smi::a;b", {{0, "smi", "a;b"}}},
        {"comma stays one phrase", "::sig::Regards, Max", {{0, "sig", "Regards, Max"}}},
        {"escapes", "::esc::a`nb`tc`;d`,e``f", {{0, "esc", "a\nb\tc;d,e`f"}}},
        {"equal to the abbreviation regardless of case", "::x::X", {}},
        {"no replacement and no block", "::nothing::\nSend, x", {}},
        {"not a hotstring", "; comment\n^j::Send, x\nMsgBox hi\n:broken", {}},
        {"leading white space", "   \t::lw::leading", {{0, "lw", "leading"}}},
        {"block", "::sig::\n(\nKind regards,\nMax\n)\n::btw::by the way",
         {{0, "sig", "Kind regards,\r\nMax"}, {0, "btw", "by the way"}}},
        {"brace block", "::b::\n{\none\n}", {{0, "b", "one"}}},
        {"block without its end runs to the end", "::open::\n(\nline one\nline two",
         {{0, "open", "line one\r\nline two"}}},
        {"block lines keep their blanks", "::ind::\n(\n  indented ; not a comment\n)",
         {{0, "ind", "  indented ; not a comment"}}},
        {"last line without a break", "::a::first\r\n::b::second", {{0, "a", "first"}, {0, "b", "second"}}},
        {"empty abbreviation", "::::nothing", {}},
    };
    for (const TCase &c : cases) {
        const std::vector<THotstring> got = ParseHotstrings(QString::fromUtf8(c.Script));
        ASSERT_EQ(got.size(), c.Want.size()) << c.Name << "\n" << Show(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Group, c.Want[i].Group) << c.Name;
            EXPECT_EQ(got[i].Abbreviation, QString::fromUtf8(c.Want[i].Abbreviation)) << c.Name;
            EXPECT_EQ(got[i].Replacement, QString::fromUtf8(c.Want[i].Replacement)) << c.Name;
        }
    }
}

TEST(Hotstrings, DescriptionsAreTheReplacementsStartWithoutControlCharacters)
{
    const QString longText = QString(200, u'w');
    const std::vector<THotstring> got =
        ParseHotstrings(QStringLiteral("::sig::\n(\nKind regards,\nMax\n)\n::long::") + longText);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Description, QStringLiteral("Kind regards,  Max"));
    EXPECT_EQ(got[1].Description, QString(128, u'w'));
}

TEST(Hotstrings, ScriptFilesAreReadByTheirMarkElseAsWindows1252)
{
    struct TCase {
        const char *Name;
        QByteArray Bytes;
        QString Want;
    };
    const std::vector<TCase> cases = {
        {"no mark", QByteArray("::e::caf\xe9 \x80"), QStringLiteral("::e::caf\u00e9 \u20ac")},
        {"UTF-8 mark", QByteArray("\xef\xbb\xbf::e::caf\xc3\xa9"), QStringLiteral("::e::caf\u00e9")},
        {"UTF-16 mark", QByteArray("\xff\xfe:\0:\0e\0", 8), QStringLiteral("::e")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(DecodeScriptText(c.Bytes), c.Want) << c.Name;
}
