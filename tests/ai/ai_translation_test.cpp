// Glossaries, do-not-translate words and the translate helper: what reaches
// the engine and how glossaries travel through the settings document.
#include "ai/ai_translation.h"
#include "macros/qstring_print.h"
#include "recording_engine.h"
#include "settings/settings.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Checks the translate helper, the marking of words that must stay untranslated, and the storage
// of glossaries as XML. Glossaries live in one list inside the program-wide translation settings;
// AITranslateText looks one up there by name and adds its contents to the parameters, which the
// recording engine keeps in LastParams. The fixture resets those settings after each case, so the
// list sizes checked here count what the case itself added. The last test goes through a settings
// object and configuration text instead of that list.
class Translation : public ::testing::Test
{
protected:
    void TearDown() override { TranslationSettings() = TTranslationSettings(); }
    std::shared_ptr<TRecordingEngine> fEngine = std::make_shared<TRecordingEngine>();
};

TEST_F(Translation, GlossaryGoesWithTheCall)
{
    TGlossary *g = AddGlossary(u"Legal"_qs, QString(), QString());
    g->SetDictionaryText(u"a=b\rc=d=e"_qs);
    // Entries are split at the carriage return and joined by semicolons, and each equals sign
    // becomes a comma, so "c=d=e" ends up as three parts.
    EXPECT_EQ(g->DictionaryForParams(), u"a,b;c,d,e"_qs);
    TParamList params;
    QString out;
    // The lookup ignores case: "legal" finds the glossary added as "Legal".
    EXPECT_TRUE(AITranslateText(fEngine, u"text"_qs, u"EN"_qs, u"DE"_qs, u"legal"_qs, params, out));
    EXPECT_EQ(out, u"answer"_qs);
    const TParamList sent = CreateParamList(fEngine->LastParams);
    EXPECT_EQ(GetParamStr(sent, u"GlosarryName", u"-"), u"legal");
    EXPECT_EQ(GetParamStr(sent, u"GlosarryDict", u"-"), u"a,b;c,d,e");
    // The glossary was added without languages, and an empty language is left out rather than sent
    // as an empty value.
    EXPECT_EQ(IndexOfParam(sent, u"GlosarryFromLang"), -1);
    EXPECT_EQ(IndexOfParam(sent, u"GlosarryToLang"), -1);
    // An unknown or empty glossary: no glossary parameters.
    AddGlossary(u"Empty"_qs, u"EN"_qs, u"DE"_qs);
    // Each round starts with an empty parameter list, so anything that reached the engine would
    // have come from the glossary. The call itself still succeeds.
    for (const QString &name : {u"none"_qs, u"empty"_qs}) {
        TParamList p;
        EXPECT_TRUE(AITranslateText(fEngine, u"t"_qs, QString(), u"DE"_qs, name, p, out));
        EXPECT_TRUE(fEngine->LastParams.isEmpty()) << name.toStdString();
    }
}

TEST_F(Translation, NoEngineLeavesTheOutput)
{
    // Without registered engines nothing can replace the null one, so the call fails and must not
    // touch the output.
    RegisteredAIEngines().clear();
    TParamList p;
    QString out = u"kept"_qs;
    EXPECT_FALSE(AITranslateText(nullptr, u"t"_qs, QString(), u"DE"_qs, QString(), p, out));
    EXPECT_EQ(out, u"kept"_qs);
}

TEST_F(Translation, FindAndDeleteTakeTheFirstOfAName)
{
    TGlossary *first = AddGlossary(u"Same"_qs, u"EN"_qs, QString());
    AddGlossary(u"same"_qs, u"FR"_qs, QString());
    // Adding does not refuse a name that differs only in case, so the order in the list decides
    // which one is found.
    EXPECT_EQ(FindGlossary(u"SAME"_qs, false), first);
    DeleteGlossary(u"same"_qs);
    // One deletion removes one entry; the French one behind it now answers to the name.
    EXPECT_EQ(FindGlossary(u"same"_qs, false)->FromLang, u"FR"_qs);
    EXPECT_EQ(FindGlossary(u"new"_qs, false), nullptr);
    // Passing true adds a glossary when the name is missing. Together with the French one left
    // above, that makes two.
    EXPECT_NE(FindGlossary(u"new"_qs, true), nullptr);
    EXPECT_EQ(TranslationSettings().GlossaryList.size(), 2u);
}

TEST(IgnoredWords, MarkedAsWholeLiteralWords)
{
    struct Case {
        QStringList Words;
        QString Text;
        QString Marked;
    };
    // Words are matched as literal text without regard to case, and the marked text keeps its own
    // spelling, as CAT does. "a.b" must not match "axb", and "cat" must not match inside
    // "category". Where two words start at the same place the one listed first wins, so "Acme" is
    // marked and "Corp" stays outside. The word "ignore" must not be found inside the tags put
    // around "x".
    const Case cases[] = {
        {{u"cat"_qs}, u"A cat in the category, CAT."_qs, u"A <ignore>cat</ignore> in the category, <ignore>CAT</ignore>."_qs},
        {{u"C++"_qs}, u"We use C++ daily"_qs, u"We use <ignore>C++</ignore> daily"_qs},
        {{u"Acme"_qs, u"Acme Corp"_qs}, u"Acme Corp"_qs, u"<ignore>Acme</ignore> Corp"_qs},
        {{u"a.b"_qs}, u"axb a.b"_qs, u"axb <ignore>a.b</ignore>"_qs},
        {{u"ignore"_qs, u"x"_qs}, u"x ignore"_qs, u"<ignore>x</ignore> <ignore>ignore</ignore>"_qs},
        {{u"Stra\u00dfe"_qs}, u"Die Stra\u00dfe"_qs, u"Die <ignore>Stra\u00dfe</ignore>"_qs},
        // Case differs beyond ASCII; runs joined by "_" or digits are other words.
        {{u"\u00c9COLE"_qs, u"acme"_qs}, u"une \u00e9cole, ACME_x, acme2, Acme"_qs,
         u"une <ignore>\u00e9cole</ignore>, ACME_x, acme2, <ignore>Acme</ignore>"_qs},
        // Words the text lacks leave it as it is, between words it has.
        {{u"zebra"_qs, u"dog"_qs, u"x+y"_qs, u"fox"_qs}, u"dog and X+Y and fox"_qs,
         u"<ignore>dog</ignore> and <ignore>X+Y</ignore> and <ignore>fox</ignore>"_qs},
        // A word listed twice in different case is marked once.
        {{u"Delta"_qs, u"DELTA"_qs, u"c++"_qs, u"delta"_qs}, u"Delta, c++ and delta"_qs,
         u"<ignore>Delta</ignore>, <ignore>c++</ignore> and <ignore>delta</ignore>"_qs},
    };
    for (const Case &c : cases) {
        QString s = c.Text;
        MarkIgnoredWords(s, true, c.Words);
        EXPECT_EQ(s, c.Marked);
        // Unmarking has to give back the original text exactly.
        MarkIgnoredWords(s, false, c.Words);
        EXPECT_EQ(s, c.Text);
    }
    QString upper = u"<IGNORE>x</Ignore>"_qs;
    // Tags are removed in any letter case and without a word list, so unmarking does not depend on
    // the words used for marking.
    MarkIgnoredWords(upper, false, {});
    EXPECT_EQ(upper, u"x"_qs);
}

// The caller owns the document, which keeps it alive while the returned element is read. EXPECT is
// used because the ASSERT macros need a function that returns nothing.
QDomElement Parse(QDomDocument &Doc, const QString &Xml)
{
    EXPECT_TRUE(Doc.setContent(Xml));
    return Doc.documentElement();
}

TEST_F(Translation, GlossariesInXml)
{
    QDomDocument in;
    // The loader goes by position and not by tag name, so the element called "other" is read as a
    // second glossary. Both kinds of line break split a dictionary into entries.
    LoadGlossariesFromXML(Parse(in, u"<glossaries><glossary><name>One</name><id>g1</id><fromlang>EN</fromlang>"
                                     "<dict>a=b\nc=d</dict></glossary><other><name>Two</name>"
                                     "<dict>x=y\r\nz=w</dict></other></glossaries>"_qs));
    const auto &l = TranslationSettings().GlossaryList;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]->Dict, (TParamList{u"a=b", u"c=d"}));
    EXPECT_EQ(l[0]->ID, u"g1"_qs);
    EXPECT_EQ(l[1]->Dict, (TParamList{u"x=y", u"z=w"}));
    QDomDocument out;
    QDomElement root = out.createElement(u"Translation"_qs);
    out.appendChild(root);
    SaveGlossariesToXML(root, u"glossaries"_qs);
    const QDomElement saved = root.firstChildElement(u"glossaries"_qs);
    ASSERT_FALSE(saved.isNull());
    const QDomElement two = saved.firstChildElement().nextSiblingElement();
    // Saving uses one tag name for all entries, whatever they were read from.
    EXPECT_EQ(two.tagName(), u"glossary"_qs);
    EXPECT_TRUE(two.firstChildElement(u"id"_qs).isNull()); // empty values are not written
    // Entries are joined by a carriage return alone, unlike the line breaks they were loaded with.
    EXPECT_EQ(two.firstChildElement(u"dict"_qs).text(), u"x=y\rz=w"_qs);
    ClearGlossaries();
    QDomDocument none;
    QDomElement empty = none.createElement(u"Translation"_qs);
    SaveGlossariesToXML(empty, u"glossaries"_qs);
    // An empty list writes nothing at all, not even the enclosing element.
    EXPECT_FALSE(empty.hasChildNodes());
}

// Two glossaries through a settings file and back.
TEST(TranslationSettingsFile, TwoGlossariesSurviveLoadSaveLoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.xml"_qs);
    const QString text =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><qozconfig><Translation><glossaries>"
        "<glossary><name>One</name><dict>a=b</dict></glossary><glossary><name>Two</name><dict>c=d</dict>"
        "</glossary></glossaries></Translation></qozconfig></xml>"_qs;
    // One pass loads the text, checks that the settings hold both glossaries, and returns what
    // saving writes.
    const auto loadSave = [&](const QString &Xml, QString &Out) {
        TXMLConfigFile ini(Xml);
        TSettings s;
        s.Load(ini, true, false, true);
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(s.GlossariesXml));
        EXPECT_EQ(doc.documentElement().childNodes().count(), 2) << s.GlossariesXml.toStdString();
        // Saving goes into a fresh document, so the result holds no glossary left over from the
        // input.
        TXMLConfigFile written(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><xml><qozconfig/></xml>"_qs);
        s.Save(written);
        Out = written.XMLText();
    };
    QString once, twice;
    loadSave(text, once);
    // The second pass reads what the first one wrote, which shows whether the saved form can be
    // loaded again.
    loadSave(once, twice);
    EXPECT_TRUE(twice.contains(u"<name>Two</name>"_qs)) << twice.toStdString();
    // None: no element.
    TXMLConfigFile empty(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><xml><qozconfig/></xml>"_qs);
    TSettings s;
    s.Load(empty, true, false, true);
    s.Save(empty);
    EXPECT_FALSE(empty.XMLText().contains(u"glossaries"_qs));
}

} // namespace
