/*
 * Exercises the exchange of settings between participants: SharedSettingsText turns a TSettings
 * into an XML text, and ApplySharedSettings reads such a text into another TSettings and reports
 * what it took and refused. The first test looks at the published text, the second sends one
 * participant's text into another's settings, and the last two feed hand-written and damaged text
 * to the receiving side. ShareableSettings is the list both directions are measured against. Each
 * test builds its own settings objects, so the tests share no state and can run in any order.
 */
#include "settings/shared_settings.h"

#include "foundation/xml_config_file.h"
#include "settings/settings_catalog.h"

#include <QDomElement>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QString Doc(const QString &Body)
{
    // Body goes in unescaped, so it has to be well-formed section elements; a stray "<" would
    // spoil the whole document instead of one value.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><qozconfig>") + Body +
           QStringLiteral("</qozconfig></xml>");
}

// Every value element of a settings document as "Section/Name".
QStringList KeysOf(const QString &Xml)
{
    // RootNode has to be the element that holds the sections, since its children are read as
    // sections and their children as values. Repeated elements stay in the list, so a key written
    // twice raises the count.
    TXMLConfigFile ini(Xml);
    QStringList keys;
    for (QDomElement s = ini.RootNode().firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        for (QDomElement v = s.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
            keys << s.tagName() + u'/' + v.tagName();
    return keys;
}

} // namespace

// What a participant publishes: the listed switches and numbers only, never
// a secret, a path, a program or a server, whatever the settings hold.
TEST(SharedSettings, PublishedTextHoldsOnlyTheShareableKeys)
{
    for (const TShareableSetting &e : ShareableSettings()) {
        const int i = FindSettingKey(StoredName(QLatin1String(e.Section)), StoredName(QLatin1String(e.Name)));
        // An ASSERT rather than an EXPECT: it leaves the test on a negative index, which the cast
        // to size_t below would turn into a huge one.
        ASSERT_GE(i, 0) << e.Section << "/" << e.Name << " is not a setting";
        const TSettingType t = SettingsCatalog()[size_t(i)].Type;
        // Switches and numbers cannot carry free text, so a string setting added to the shareable
        // list fails here.
        EXPECT_TRUE(t == TSettingType::Bool || t == TSettingType::Int) << e.Section << "/" << e.Name;
        EXPECT_LE(e.Min, e.Max) << e.Section << "/" << e.Name;
    }

    TSettings s;
    s.SetValue("General", "ProxyPassword", QStringLiteral("proxy-secret-1"));
    s.SetValue("General", "ProxyUsername", QStringLiteral("proxy-user-1"));
    s.SetValue("General", "ProxyServer", QStringLiteral("proxy.example.test"));
    s.SetValue("Phrase File", "NP", QStringLiteral("file-secret-2"));
    s.SetValue("Translation", "DeeplAPIKey", QStringLiteral("api-key-3"));
    s.SetValue("Phrase File", "BackupPath", QStringLiteral("/home/someone/private-backups/"));
    s.SetValue("Popup", "PopupDelay", 1234);
    s.SetValue("Auto", "DoFirstCaps", true);

    const QString text = SharedSettingsText(s);
    // Searches for the values instead of their keys, which also catches a secret written under an
    // unexpected name.
    for (const char *secret : {"proxy-secret-1", "proxy-user-1", "proxy.example.test", "file-secret-2",
                               "api-key-3", "private-backups"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    const QStringList keys = KeysOf(text);
    // The count shows that settings left untouched above are published too; the loop after it
    // shows that nothing outside the list is.
    EXPECT_EQ(keys.size(), int(ShareableSettings().size()));
    for (const QString &k : keys)
        EXPECT_TRUE(IsShareableSetting(k.section(u'/', 0, 0), k.section(u'/', 1))) << k.toStdString();
    TXMLConfigFile ini(text);
    EXPECT_EQ(ini.ReadString("Popup", "PopupDelay", {}), QStringLiteral("1234"));
    EXPECT_EQ(ini.ReadString("Auto", "DoFirstCaps", {}), QStringLiteral("1"));
}

// A published document taken by another participant gives it the same
// shareable values, and only those.
TEST(SharedSettings, WhatOneParticipantPublishesTheOtherTakes)
{
    TSettings master;
    // 777, 3 and false differ from what fresh settings hold (400, 1 and true in the cases further
    // down), so finding them in the receiver proves they were carried over.
    master.SetValue("Popup", "PopupDelay", 777);
    master.SetValue("Search", "MinCharSearch", 3);
    master.SetValue("Edit", "DoWrap", false);
    master.SetValue("AutoLearn", "AutoCorrect", true);
    master.SetValue("General", "ProxyServer", QStringLiteral("proxy.example.test"));

    TSettings other;
    other.SetValue("General", "ProxyServer", QStringLiteral("own.proxy.test"));
    const TSharedSettingsResult r = ApplySharedSettings(other, SharedSettingsText(master));
    EXPECT_TRUE(r.Parsed);
    EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(", ").toStdString();
    // The published text holds every shareable key, so all of them count as applied, including
    // those the master never set.
    EXPECT_EQ(r.Applied.size(), int(ShareableSettings().size()));
    EXPECT_EQ(other.Int("Popup", "PopupDelay"), 777);
    EXPECT_EQ(other.Int("Search", "MinCharSearch"), 3);
    EXPECT_FALSE(other.Bool("Edit", "DoWrap"));
    EXPECT_TRUE(other.Bool("AutoLearn", "AutoCorrect"));
    EXPECT_EQ(other.Str("General", "ProxyServer"), QStringLiteral("own.proxy.test"));
}

// Each value of a received document is checked on its own: a refused one
// keeps the current value and the others still apply.
TEST(SharedSettings, ReceivedValuesAreCheckedOneByOne)
{
    struct TCase {
        const char *What;
        QString Body;
        const char *Section, *Name;
        // An invalid QVariant means "same as before the call". QString() is a valid QVariant, so
        // it demands an empty text instead.
        QVariant Expected;   // the value afterwards
        bool Applied;        // listed as taken
        const char *Refusal; // part of the refusal text; empty: none
    };
    // Refused rows expect the starting value: 999999 for PopupDelay leaves 400. The unknown key
    // has no value of its own to read, so that row watches PopupDelay, its neighbour in the
    // section, which must be neither changed nor listed as applied.
    const TCase cases[] = {
        {"a switch", "<Auto><DoFirstCaps>1</DoFirstCaps></Auto>", "Auto", "DoFirstCaps", true, true, ""},
        {"a number in range", "<Popup><PopupDelay> 950 </PopupDelay></Popup>", "Popup", "PopupDelay", 950,
         true, ""},
        {"a number beyond the shared range", "<Popup><PopupDelay>999999</PopupDelay></Popup>", "Popup",
         "PopupDelay", 400, false, "PopupDelay: out of range"},
        {"a negative number", "<Search><MinCharSearch>-4</MinCharSearch></Search>", "Search",
         "MinCharSearch", 1, false, "MinCharSearch: out of range"},
        {"a switch outside 0 and 1", "<Edit><DoWrap>7</DoWrap></Edit>", "Edit", "DoWrap", true, false,
         "DoWrap: out of range"},
        {"text where a number belongs", "<Popup><HintDelay>soon</HintDelay></Popup>", "Popup", "HintDelay",
         500, false, "HintDelay: not a number"},
        {"a proxy server", "<General><ProxyServer>evil.test</ProxyServer></General>", "General",
         "ProxyServer", QString(), false, "General/ProxyServer: not shared"},
        {"a proxy password", "<General><ProxyPassword>x</ProxyPassword></General>", "General",
         "ProxyPassword", QString(), false, "General/ProxyPassword: not shared"},
        {"a backup folder", "<PhraseFile><BackupPath>/tmp/x/</BackupPath></PhraseFile>", "Phrase File",
         "BackupPath", QVariant(), false, "PhraseFile/BackupPath: not shared"},
        {"a key the program does not know", "<Popup><NoSuchKey>1</NoSuchKey></Popup>", "Popup",
         "PopupDelay", 400, false, "Popup/NoSuchKey: not shared"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Fresh settings for each case; otherwise the 950 taken in the second case would still be
        // there when the third expects 400.
        TSettings s;
        const QVariant before = s.Value(c.Section, c.Name);
        const TSharedSettingsResult r =
            ApplySharedSettings(s, Doc(c.Body + "<ClipCache><TrimSpaces>1</TrimSpaces></ClipCache>"));
        EXPECT_TRUE(r.Parsed);
        // The valid neighbour is taken whatever happens to the case's value.
        EXPECT_TRUE(s.Bool("ClipCache", "TrimSpaces"));
        const QVariant after = s.Value(c.Section, c.Name);
        // Expected values are compared as text, so a difference in the QVariant's stored number
        // type does not matter.
        if (c.Expected.isValid())
            EXPECT_EQ(after.toString(), c.Expected.toString());
        else
            EXPECT_EQ(after, before);
        // Applied lists stored names, so "Phrase File" has to become "PhraseFile" before the
        // lookup.
        const QString id = StoredName(QLatin1String(c.Section)) + u'/' + QLatin1String(c.Name);
        EXPECT_EQ(r.Applied.contains(id), c.Applied);
        // An empty Refusal starts with the terminating zero and takes the else branch, where no
        // refusal at all is allowed.
        if (*c.Refusal)
            EXPECT_TRUE(r.Refused.join("|").contains(QLatin1String(c.Refusal))) << r.Refused.join("|").toStdString();
        else
            EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join("|").toStdString();
    }
}

TEST(SharedSettings, EmptyOrDamagedTextChangesNothing)
{
    // A null string, blanks, unclosed elements and plain text all have to fail as a whole
    // document, unlike a bad value, which leaves Parsed true.
    for (const QString &text : {QString(), QStringLiteral("   "), QStringLiteral("<xml><qozconfig>"),
                                QStringLiteral("not a document")}) {
        SCOPED_TRACE(text.toStdString());
        TSettings s;
        const TSharedSettingsResult r = ApplySharedSettings(s, text);
        EXPECT_FALSE(r.Parsed);
        EXPECT_TRUE(r.Applied.isEmpty());
        // 400 is the value PopupDelay starts with.
        EXPECT_EQ(s.Int("Popup", "PopupDelay"), 400);
    }
}
