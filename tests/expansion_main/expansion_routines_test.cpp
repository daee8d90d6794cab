// The small routines around expansion: database file names, path parts, the
// reference filter, and the tagged form of a phrase's text.
#include "expansion/expansion_routines.h"

#include "macros/macro_syntax.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

TEST(ExpansionRoutines, AUniqueDatabaseNameCountsUpUntilTheNameIsFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString source = QStringLiteral("/elsewhere/Letters.xml");
    EXPECT_EQ(MakeUniqueDBFileName(source, folder), folder + QStringLiteral("/Letters.qozdb"));
    for (const QString name : {QStringLiteral("Letters.qozdb"), QStringLiteral("Letters1.qozdb"),
                               QStringLiteral("Letters2.qozdb")}) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(MakeUniqueDBFileName(source, folder), folder + QStringLiteral("/Letters3.qozdb"));
    // A folder given with its separator gets no second one.
    EXPECT_EQ(MakeUniqueDBFileName(source, folder + u'/'), folder + QStringLiteral("/Letters3.qozdb"));
}

TEST(ExpansionRoutines, TheLastPartOfAPath)
{
    const struct {
        const char *Path, *Last;
    } cases[] = {
        {"/home/u/notes.txt", "notes.txt"},
        {"/home/u/Letters/", "Letters"},
        {"/home/u/Letters//", "Letters"},
        {"notes", "notes"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractLastPathPart(QLatin1String(c.Path)), QLatin1String(c.Last)) << c.Path;
}

TEST(ExpansionRoutines, TheReferenceFilterNamesEachReferringMacro)
{
    const QString sql = PhraseRefMacroFilterSQL();
    EXPECT_EQ(sql.count(QLatin1String(" OR ")), 5);
    for (const char *name : {"insert", "msgbox", "embed", "docgen", "formphrasecombo", "setphrase"})
        EXPECT_TRUE(sql.contains(QStringLiteral("(phrases.plain LIKE '%{#%1 %')").arg(QLatin1String(name))))
            << name;
}

TEST(ExpansionRoutines, TheTaggedFormKeepsMacrosApartAndComesBackWhole)
{
    const struct {
        const char *Name;
        QString Text;
        QStringList TextParts; // what a translator would see
    } cases[] = {
        {"plain text", QStringLiteral("Hello world"), {QStringLiteral("Hello world")}},
        {"a macro without values", QStringLiteral("Dear {#date}, thanks"),
         {QStringLiteral("Dear "), QStringLiteral(", thanks")}},
        {"a macro's literal value is text", QStringLiteral("{#msgbox Good morning} and more"),
         {QStringLiteral("Good morning"), QStringLiteral(" and more")}},
        {"a variable is all macro", QStringLiteral("Hi {{name}}!"),
         {QStringLiteral("Hi "), QStringLiteral("!")}},
        {"markup characters are escaped", QStringLiteral("a < b & {#date}c"),
         {QStringLiteral("a < b & "), QStringLiteral("c")}},
        {"escaped braces are text", QStringLiteral("not \\\\\\{#macro\\\\\\} here"),
         {QStringLiteral("not \\\\\\{#macro\\\\\\} here")}},
        {"empty", QString(), {}},
    };
    static const QRegularExpression textPart(QStringLiteral("<text>(.*?)</text>"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString tagged = PlainMacroTextToTagged(c.Text);
        EXPECT_EQ(TaggedToPlainMacroText(tagged, QStringLiteral("text"), QStringLiteral("macro")),
                  c.Text)
            << tagged.toStdString();
        // Nothing of the text stands outside a part.
        QString rest = tagged;
        rest.remove(QRegularExpression(QStringLiteral("<(text|macro)>.*?</\\1>")));
        EXPECT_TRUE(rest.isEmpty()) << tagged.toStdString();
        QStringList parts;
        for (auto m = textPart.globalMatch(tagged); m.hasNext();) {
            QString p = m.next().captured(1);
            p.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            parts << p;
        }
        EXPECT_EQ(parts, c.TextParts) << tagged.toStdString();
        EXPECT_FALSE(tagged.contains(QLatin1String("<text>{#"))) << "no macro is sent as text";
    }
    // A translated answer: the text parts change, the macro parts stay.
    QString tagged = PlainMacroTextToTagged(QStringLiteral("Good {#date} day"));
    tagged.replace(QLatin1String("<text>Good </text>"), QLatin1String("<text>Guten </text>"))
        .replace(QLatin1String("<text> day</text>"), QLatin1String("<text> Tag</text>"));
    EXPECT_EQ(TaggedToPlainMacroText(tagged), QStringLiteral("Guten {#date} Tag"));
    // Other tag names, and text outside any tag kept.
    EXPECT_EQ(TaggedToPlainMacroText(QStringLiteral("<t>a &amp; b</t> c<m>{#x}</m>"), QStringLiteral("t"),
                                     QStringLiteral("m")),
              QStringLiteral("a & b c{#x}"));
}
