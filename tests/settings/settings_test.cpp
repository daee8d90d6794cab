/*
 * Tests settings from three sides: values in memory with their defaults and limits, loading and
 * saving as XML files, and masking of settings text for secrets. The plain tests work on a
 * TSettings or a string directly; the SettingsFiles tests put a config.xml into a temporary folder
 * tree, load it with LoadSettingsFile, often save it, and then look at the raw XML or at a second
 * TSettings loaded from the result. The second object matters because the first still holds its
 * values and would hide a key that was not written. Folder paths reach the code through fContext,
 * so a test that changes the context does so before it makes its TSettings.
 */
#include "settings/settings.h"
#include "settings/settings_file.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/errors.h"
#include "foundation/logger.h"
#include "foundation/text_encoding.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bvx;

namespace
{

// Decodes the file as UTF-8 for tests that search or parse its text; a file that does not open
// gives an empty string. Comparisons of damaged files use ReadBytes instead, since decoding would
// replace invalid bytes.
QString ReadAll(const QString &Path)
{
    QFile f(Path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Returns the bytes untouched, so that copies and files that must not change can be compared
// exactly. A file that does not open gives an empty array.
QByteArray ReadBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content, so a test can reuse a path without remains of a longer text. The
// function returns void because ASSERT_TRUE needs that; a failed open ends this helper but not the
// test that called it.
void WriteAll(const QString &Path, const QString &Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

// Puts section elements into the two outer elements of a settings file. Body is inserted as it
// stands, so it must be well-formed XML already, unless a test wants a broken file.
QString Config(const QString &Body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><qozconfig>") + Body +
           QStringLiteral("</qozconfig></xml>");
}

// Raw text of every value element: "Section/Key" -> text (inner XML for
// elements with children).
QMap<QString, QString> RawValues(const QString &Xml)
{
    // Sections are two levels down: the document element is xml, its first child is qozconfig, and
    // the children of that are the sections. Text that does not parse leaves the document empty
    // and so gives an empty map.
    QMap<QString, QString> out;
    QDomDocument doc;
    doc.setContent(Xml);
    const QDomElement root = doc.documentElement().firstChildElement();
    for (QDomElement s = root.firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        for (QDomElement k = s.firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
            QString text;
            // A value that is itself XML would lose its tags through text(), so its first child
            // element is written out again as markup. The indent of -1 adds no white space, which
            // keeps the result comparable between two files.
            if (k.firstChildElement().isNull()) {
                text = k.text();
            } else {
                QTextStream st(&text);
                k.firstChildElement().save(st, -1);
            }
            QString id = s.tagName() + QLatin1Char('/') + k.tagName();
            // A repeated key gets a plus sign for each earlier one instead of replacing it: a
            // second Expert/KeyDelay is stored as "Expert/KeyDelay+". A key written twice
            // therefore stays visible in the map.
            while (out.contains(id))
                id += QLatin1Char('+');
            out.insert(id, text);
        }
    return out;
}

// Gives each test its own temporary folder tree and a context that points into it. googletest
// makes a new object per test, so no config.xml carries over from one to the next, and
// QTemporaryDir removes the tree at the end.
class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // The folders are made but stay empty: a test starts without a user file and without a
        // template, and writes the ones it needs.
        for (const char *f : {"user", "docs", "program", "common"})
            QDir(fDir.path()).mkpath(QLatin1String(f));
        // The paths end in a slash because the tests, like UserConfig below, append file names to
        // them directly.
        fContext.UserDataFolder = fDir.path() + QStringLiteral("/user/");
        fContext.DocumentsFolder = fDir.path() + QStringLiteral("/docs/");
        fContext.ProgramFolder = fDir.path() + QStringLiteral("/program/");
        fContext.CommonFolder = fDir.path() + QStringLiteral("/common/");
        // These names form the key names in the AI section: for "Deepl" the round trip test
        // expects AI/DeeplAPIKey in the saved file.
        fContext.AIEngineNames = {QStringLiteral("OpenAI"), QStringLiteral("Deepl")};
        fContext.ProgramVersion = QStringLiteral("18.0.22");
    }
    QString UserConfig() const { return fContext.UserDataFolder + QStringLiteral("config.xml"); }

    // Declared before the context whose paths point into it; the folder exists until the test
    // object is destroyed.
    QTemporaryDir fDir;
    TSettingsContext fContext;
};

} // namespace

// Checks two sets of defaults that differ: UseClbFrom is 750 in a new object but 100 after a load
// that does not find the key. Changing one of them does not change the other.
TEST(SettingsModel, DefaultsBeforeAndWithoutAFile)
{
    TSettings s;
    // Before any load the clipboard threshold is the start value; a file that
    // lacks the key gives the key's own default.
    EXPECT_EQ(s.Int("Expert", "UseClbFrom"), 750);
    // No file name is given, so the document holds no stored values and the load below has to fall
    // back on the default of each key.
    TXMLConfigFile empty(QString(), QStringLiteral("utf-8"), kSettingsSkeleton);
    s.Load(empty, true, false, true);
    // Expected values are QVariants so that one table can hold numbers, flags and texts. The
    // colour needs its cast because 0xFF000004 does not fit a signed int; it is compared as
    // -16777212.
    struct Case {
        const char *Section, *Name;
        QVariant Expected;
    } cases[] = {
        {"Expert", "UseClbFrom", 100},
        {"Expert", "FocusDelay", 280},
        {"Expert", "GenPasteDelay", 200},
        {"General", "ExecKey", 9},
        {"General", "NewPhraseShortcut", 3139},
        {"General", "TrayPopupShortcut", 2080},
        {"General", "QuickSearchShortcut", 114},
        {"Popup", "ExtraButtonsKey", 1063},
        {"Popup", "AutolearnColor", int(0xFF000004)},
        {"Expert", "SentenceDelimiters", QStringLiteral(".;!?\t\r\n")},
        {"Other", "Version", QStringLiteral("16.0.103")},
        {"Dialogs", "ShowSyncLog", true},
        {"Phrase File", "DoSQLStats", true},
        {"UI", "PhraseColVis1", true},
        {"UI", "PhraseColVis2", false},
        {"UI", "PhraseColWidth11", 60},
        {"Main Window", "MainSplitter3", 15.0},
        {"General", "ProxyPort", -1},
        // One tree: folders and phrases together.
        {"UI", "TreeViewMode", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.Value(c.Section, c.Name), c.Expected) << c.Section << "/" << c.Name;
}

// Follows one counter through several writes: a write may change its value or set a second key,
// and reports count stored changes, not calls of SetValue.
TEST(SettingsModel, WriterRulesAndChangeReports)
{
    TSettings s;
    int reports = 0;
    s.OnChanged = [&](const TSettingKey &, const QVariant &, const QVariant &) { ++reports; };
    // One write gives two reports: the 4 is stored as 3, and CheckBetaUpdates is switched on with
    // it.
    s.SetValue("General", "CheckUpdates", 4);
    EXPECT_EQ(s.Int("General", "CheckUpdates"), 3);
    EXPECT_TRUE(s.Bool("General", "CheckBetaUpdates"));
    EXPECT_EQ(reports, 2);
    // The 0 is raised to 1 before it is compared with the stored value, so nothing changes and the
    // counter stays at 2.
    s.SetValue("General", "SkipHotkeyCount", 0);
    EXPECT_EQ(s.Int("General", "SkipHotkeyCount"), 1);
    EXPECT_EQ(reports, 2); // 1 was already stored
    s.SetValue("Auto", "FixAllCaps2", false);
    EXPECT_EQ(reports, 2); // unchanged value: no report
    // A name that is not known is an error, not a new key; a misspelt name in a caller shows up at
    // once.
    EXPECT_THROW(s.SetValue("General", "NoSuchKey", 1), EArgumentError);
}

// Tries a value outside the range and one inside it for each key, first through SetValue and then
// through a file. Many pairs sit on the limit itself, such as 6 and 5 for PopupPositionMode;
// UserSpeed takes -32768 but not 32768, as a signed 16-bit number does.
TEST(SettingsModel, RangeErrors)
{
    struct Case {
        const char *Section, *Name;
        qint64 Bad, Good;
    } cases[] = {
        {"General", "PopupPositionMode", 6, 5},
        {"Statistics", "UserSpeed", 32768, -32768},
        {"Expert", "PopupHideTime", 40000, 0},
        {"Expert", "KeyDelay", -1, 0},
        {"Expert", "SimKeyDelay", -1, 0},
        {"Expert", "RestoreClbDelay", -5, 1},
        {"Expert", "PlainClbDelay2", -1, 0},
        {"Expert", "KeyByKeyPasteMethod", 3, 2},
        {"Expert", "ClbPasteFormat", 4, 3},
        {"Popup", "ExtraButtonsKey", 0x10000, 0xFFFF},
        {"UI", "HTMLFontConversionType", 3, 2},
        {"UI", "TreeViewMode", 2, 1},
        {"Edit", "LastNewPhraseFocus", 2, 1},
        {"Edit", "MacroColorMode", 3, 0},
        {"Network", "ReadTimeout", -1, 0},
        {"General", "ExecKey", 65536, 65535},
    };
    for (const Case &c : cases) {
        // A new object per case keeps the result independent of the keys set before it.
        TSettings s;
        EXPECT_THROW(s.SetValue(c.Section, c.Name, c.Bad), ERangeError) << c.Name;
        EXPECT_NO_THROW(s.SetValue(c.Section, c.Name, c.Good)) << c.Name;
        // The same through a file.
        TXMLConfigFile ini(Config(QStringLiteral("<%1><%2>%3</%2></%1>")
                                      .arg(StoredName(QLatin1String(c.Section)), QLatin1String(c.Name))
                                      .arg(c.Bad)));
        // The first object already holds the good value, so the load gets one of its own.
        TSettings t;
        EXPECT_THROW(t.Load(ini, true, false, true), ERangeError) << c.Name;
        // SettingsLoading() belongs to no single object. If the exception left it set, the next
        // case and later tests would run as if a load were still going on.
        EXPECT_FALSE(SettingsLoading());
    }
}

// Loads a file that has a value for the catalog's keys, saves it under another name and compares
// the two files key by key, then loads the saved file and compares the values in memory. The raw
// comparison finds changes in the stored form that a reader and writer with the same mistake would
// hide.
TEST_F(SettingsFiles, EveryKeyRoundTrips)
{
    const QString fixture = test::FixturePath(QStringLiteral("settings/config_all.xml"));
    QFile::copy(fixture, UserConfig());
    TSettings s(fContext);
    const TSettingsLoadResult r = LoadSettingsFile(s, true, QString(), true);
    ASSERT_TRUE(r.Loaded);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_FALSE(r.GlobalOnly);

    // Every key that is read came in off its default.
    const TSettings defaults(fContext);
    // Differing from the default proves that a value came from the file. A new catalog key that is
    // read therefore needs a value in config_all.xml that is not its default, or this loop fails.
    for (const TSettingKey &k : SettingsCatalog()) {
        if (k.Flags & sfNotRead)
            continue;
        if (k.Name == QLatin1String("TodayPhrases") || k.Name == QLatin1String("TodayChars"))
            continue; // taken only on the day they were written
        EXPECT_NE(s.Value(k.Section, k.Name), defaults.Value(k.Section, k.Name)) << k.Id().toStdString();
    }
    EXPECT_EQ(s.Int("Expert", "FocusDelay"), 80); // stored 0
    EXPECT_EQ(s.Str("Phrase File", "NP"), QStringLiteral("secret-NP"));
    EXPECT_EQ(s.APIKeys.value("OpenAI"), QStringLiteral("secret-DeeplAPIKey"));
    EXPECT_EQ(s.APIKeys.value("Deepl"), QStringLiteral("secret-DeeplAPIKey")); // older place
    EXPECT_EQ(s.Tasks.size(), 2);
    EXPECT_EQ(s.AIPresets, QStringList({"first|summarise", "second|translate"}));

    // Saved under its own name, so that the load further down reads what was written and not the
    // copied fixture.
    const QString saved = fContext.UserDataFolder + QStringLiteral("saved.xml");
    SaveSettingsFile(s, saved);
    const QMap<QString, QString> in = RawValues(ReadAll(fixture));
    const TXMLConfigFile fixtureDoc(fixture, QStringLiteral("utf-8"), kSettingsSkeleton);
    const TXMLConfigFile savedDoc(saved, QStringLiteral("utf-8"), kSettingsSkeleton);
    const QMap<QString, QString> out = RawValues(ReadAll(saved));
    // Written from running state, not from the file.
    const QStringList changes = {"Statistics/StatsDate", "Other/Version", "General/FirstStart",
                                 "Statistics/TodayPhrases", "Statistics/TodayChars"};
    for (auto it = in.begin(); it != in.end(); ++it) {
        // The id is split at its first slash: "Expert/KeyDelay" gives section Expert and key
        // KeyDelay. A negative index means the catalog has no such key, and it is then compared as
        // plain text.
        const int k = FindSettingKey(it.key().section('/', 0, 0), it.key().section('/', 1));
        if (changes.contains(it.key()) || (k >= 0 && (SettingsCatalog()[size_t(k)].Flags & sfNotWritten)) ||
            it.key() == QLatin1String("Translation/DeeplAPIKey"))
            continue;
        ASSERT_TRUE(out.contains(it.key())) << it.key().toStdString();
        const TSettingType type = k >= 0 ? SettingsCatalog()[size_t(k)].Type : TSettingType::Str;
        // The fallback values differ on purpose, -1 for the saved file and -2 for the fixture: a
        // number that neither document can deliver fails the comparison instead of passing as
        // equal.
        if (type == TSettingType::Float || type == TSettingType::DateTime) {
            // The document's own number form; compared as numbers.
            EXPECT_DOUBLE_EQ(savedDoc.ReadFloat(it.key().section('/', 0, 0), it.key().section('/', 1), -1),
                             fixtureDoc.ReadFloat(it.key().section('/', 0, 0), it.key().section('/', 1), -2))
                << it.key().toStdString();
            continue;
        }
        // Secrets are compared after decoding, so the stored text may differ as long as the secret
        // is the same. The test on the name's ending covers API keys that the catalog does not
        // list as encrypted.
        if (type == TSettingType::Enc || it.key().endsWith(QLatin1String("APIKey")))
            EXPECT_EQ(UnscrambleStr(Base64DecodeStr(out[it.key()]), GetBuiltinKey()),
                      UnscrambleStr(Base64DecodeStr(it.value()), GetBuiltinKey()))
                << it.key().toStdString();
        else
            EXPECT_EQ(out[it.key()], it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(out["Other/Version"], QStringLiteral("18.0.22"));
    EXPECT_EQ(out["General/FirstStart"], QStringLiteral("0"));
    EXPECT_TRUE(out.contains("AI/DeeplAPIKey")); // the older key moves to the engine's name
    EXPECT_FALSE(out.contains("Expert/KeyDelay"));

    // A second load of the saved file gives the same values.
    TSettings again(fContext);
    LoadSettingsFile(again, true, saved, true);
    // Leaves out what a save takes from the running program, such as version, first start and
    // statistics, since those may rightly differ from the values loaded first.
    for (const TSettingKey &k : SettingsCatalog())
        if (!(k.Flags & (sfNotRead | sfNotWritten)) && k.Section != QLatin1String("Statistics") &&
            k.Id() != QLatin1String("Other/Version") && k.Id() != QLatin1String("General/FirstStart")) {
            EXPECT_EQ(again.Value(k.Section, k.Name), s.Value(k.Section, k.Name)) << k.Id().toStdString();
        }
}

// Covers values whose stored form depends on something else: the proxy fields on DoProxy, the
// focus delay on a fixed shift, and the file's permissions on the save itself.
TEST_F(SettingsFiles, ProxyFocusDelayAndFileMode)
{
    TSettings s(fContext);
    s.SetValue("General", "DoProxy", 2);
    s.SetValue("General", "ProxyServer", "proxy.local");
    s.SetValue("General", "ProxyPort", 3128);
    s.SetValue("General", "ProxyPassword", "hunter2");
    // The stored number is 80 lower than the one in memory: 280 is written as 200 below, and the
    // round trip test reads a stored 0 as 80.
    s.SetValue("Expert", "FocusDelay", 280);
    // The file must exist with wider permissions before the save; otherwise the check for 0600
    // would not show that an existing file is tightened.
    WriteAll(UserConfig(), Config(QString()));
    ::chmod(QFile::encodeName(UserConfig()).constData(), 0644);
    SaveSettingsFile(s, QString());
    QMap<QString, QString> out = RawValues(ReadAll(UserConfig()));
    // With DoProxy at 2 the proxy data stays out of the file although the object holds it: server
    // and password are written empty and the port as 80 instead of 3128.
    EXPECT_EQ(out["General/ProxyServer"], QString());
    EXPECT_EQ(out["General/ProxyPort"], QStringLiteral("80"));
    EXPECT_EQ(out["General/ProxyPassword"], QString());
    EXPECT_EQ(out["Expert/FocusDelay"], QStringLiteral("200"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(UserConfig()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same object is saved again with the proxy in use. Server and port now appear, which
    // shows that the first save did not clear them in memory.
    s.SetValue("General", "DoProxy", 1);
    SaveSettingsFile(s, QString());
    out = RawValues(ReadAll(UserConfig()));
    EXPECT_EQ(out["General/ProxyServer"], QStringLiteral("proxy.local"));
    EXPECT_EQ(out["General/ProxyPort"], QStringLiteral("3128"));
    EXPECT_FALSE(out["General/ProxyPassword"].contains(QLatin1String("hunter2")));

    // A proxy forced on the command line is not overwritten by the file.
    TSettingsContext c = fContext;
    // The file still names proxy.local from the save above, so the load has a value that it must
    // not take over.
    c.ProxyForced = true;
    TSettings forced(c);
    forced.SetValue("General", "ProxyServer", "cmdline.proxy");
    LoadSettingsFile(forced, true, QString(), false);
    EXPECT_EQ(forced.Str("General", "ProxyServer"), QStringLiteral("cmdline.proxy"));
}

// The KeyDelay of -1 is out of range. FixAllCaps2 and RndDelay are already taken by then, while
// MinRefineLength stays at 3 instead of 9 and HOffset at 16 instead of 40.
TEST_F(SettingsFiles, RangeErrorStopsTheLoadKeepingEarlierKeys)
{
    WriteAll(UserConfig(),
             Config(QStringLiteral("<Auto><FixAllCaps2>1</FixAllCaps2></Auto>"
                                   "<Expert><RndDelay>1</RndDelay><KeyDelay>-1</KeyDelay>"
                                   "<MinRefineLength>9</MinRefineLength></Expert>"
                                   "<Popup><HOffset>40</HOffset></Popup>")));
    // The log is kept in memory and switched on just around the load, so that its lines can be
    // searched below for the error code.
    LoggerMemoryMode = true;
    Log.SetActive(true);
    QString shown;
    TSettingsFileHooks hooks;
    hooks.ShowError = [&](const QString &t) { shown = t; };
    TSettings s(fContext);
    const TSettingsLoadResult r = LoadSettingsFile(s, true, QString(), false, hooks);
    Log.SetActive(false);
    // Loaded stays true although the load stopped early; a caller learns of the problem from
    // Error, not from Loaded.
    EXPECT_TRUE(r.Loaded);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_TRUE(shown.startsWith(QLatin1String("Could not load Settings:\r")));
    EXPECT_TRUE(Log.LogStrings().join('\n').contains(QLatin1String("ErrorCode: #22")));
    EXPECT_TRUE(s.Bool("Auto", "FixAllCaps2"));
    EXPECT_TRUE(s.Bool("Expert", "RndDelay"));
    EXPECT_EQ(s.Int("Expert", "MinRefineLength"), 3);
    EXPECT_EQ(s.Int("Popup", "HOffset"), 16);
    EXPECT_FALSE(SettingsLoading());

    // The keys after the bad value would be written over with defaults at the
    // next save: the file as it was is kept beside it, and the user is told where.
    const QByteArray before = ReadBytes(UserConfig());
    ASSERT_TRUE(r.DamagedCopy.startsWith(UserConfig() + QStringLiteral(".damaged-"))) << r.DamagedCopy.toStdString();
    EXPECT_EQ(ReadBytes(r.DamagedCopy), before);
    EXPECT_TRUE(shown.contains(r.DamagedCopy)) << shown.toStdString();
    EXPECT_FALSE(r.ReadOnlyFile);
    // The save replaces config.xml with the values now in memory. The copy must stay as it was,
    // because it is then the one place that still has MinRefineLength 9 and HOffset 40.
    SaveSettingsFile(s, QString());
    EXPECT_EQ(ReadBytes(r.DamagedCopy), before);
    EXPECT_NE(ReadBytes(UserConfig()), before);
}

// With no config.xml in the user folder, the one in the program folder is read instead. Paths in
// it that lie in the administrator's folders have to come out in the user's own, and personal
// entries must not be taken over.
TEST_F(SettingsFiles, TemplateForAUserWithoutAFile)
{
    // The administrator's file beside the program, written in their folders.
    QString text = ReadAll(test::FixturePath(QStringLiteral("settings/config_all.xml")));
    const QString adminData = QStringLiteral("/home/admin/.config/Brevantix/");
    text.replace(QStringLiteral("<BackupPath>/home/admin/.config/Brevantix/Backups/"),
                 QStringLiteral("<BackupPath>") + adminData + QStringLiteral("Backups/"));
    WriteAll(fContext.ProgramFolder + QStringLiteral("config.xml"), text);
    TSettings s(fContext);
    const TSettingsLoadResult r = LoadSettingsFile(s, true, QString(), false);
    // GlobalOnly tells the caller that the values came from the template alone; the round trip
    // test expects false where the user has a file.
    EXPECT_TRUE(r.GlobalOnly);
    EXPECT_EQ(r.FileName, fContext.ProgramFolder + QStringLiteral("config.xml"));
    EXPECT_EQ(s.Str("Phrase File", "BackupPath"), fContext.UserDataFolder + QStringLiteral("Backups/"));
    EXPECT_EQ(s.Str("General", "SoundFile0"), fContext.DocumentsFolder + QStringLiteral("ding.wav"));
    EXPECT_TRUE(s.Str("Phrase File", "Data").contains(fContext.UserDataFolder + QStringLiteral("a.qzp")));
    // Data holds paths inside a longer text, so finding the new path is not enough: no old one may
    // be left in it either.
    EXPECT_FALSE(s.Str("Phrase File", "Data").contains(adminData));
    // Per-user state stays out.
    for (const char *key : {"LastSaveTarget", "LastSaveTemplate", "SaveHistoryPaths", "NP"})
        EXPECT_EQ(s.Str("Phrase File", key), QString()) << key;
    EXPECT_EQ(s.Str("Dialogs", "SearchHistory"), QString());
    EXPECT_TRUE(s.Tasks.isEmpty());
    // Keys every load takes still come from the template.
    EXPECT_TRUE(s.Bool("Auto", "FixAllCaps2"));
}

TEST_F(SettingsFiles, NewUserGetsTheBoundariesBeforeAutotexts)
{
    // A file without the key (none at all, or one an earlier version wrote
    // without it) gives the boundary set; what a file stores, even an empty
    // set, stays as stored.
    struct Case {
        // An empty string here means that no file is written, while a file with an empty set is a
        // whole document with an empty CharsBefore element. The two expect different results, so
        // they must not be mixed up.
        const char *name;
        QString userFile, templateFile; // empty: no such file
        QString expected;
    };
    const QString none = Config(QString());
    const QString empty = Config(QStringLiteral("<Expert><CharsBefore></CharsBefore></Expert>"));
    // The stored form #9 stands for character 9, so this file gives a set of one tab.
    const QString tab = Config(QStringLiteral("<Expert><CharsBefore>#9</CharsBefore></Expert>"));
    const std::vector<Case> cases = {
        {"no file at all", QString(), QString(), kNewUserCharsBefore},
        {"template without the key", QString(), none, kNewUserCharsBefore},
        {"template with a set", QString(), tab, QStringLiteral("\t")},
        {"own file without the key", none, QString(), kNewUserCharsBefore},
        {"a returning user's file of an earlier version",
         Config(QStringLiteral("<Other><Version>16.3.1</Version></Other><Expert><CharsAfter>#9</CharsAfter>"
                               "<FocusDelay>200</FocusDelay></Expert>")),
         QString(), kNewUserCharsBefore},
        {"own file with an empty set", empty, QString(), QString()},
        {"own file with a set and a template without", tab, none, QStringLiteral("\t")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are cleared because the save at the end of each case leaves a config.xml,
        // which the next case would otherwise find as the user's own file.
        QFile::remove(UserConfig());
        QFile::remove(fContext.ProgramFolder + QStringLiteral("config.xml"));
        if (!c.userFile.isEmpty())
            WriteAll(UserConfig(), c.userFile);
        if (!c.templateFile.isEmpty())
            WriteAll(fContext.ProgramFolder + QStringLiteral("config.xml"), c.templateFile);
        TSettings s(fContext);
        LoadSettingsFile(s, true, QString(), false);
        EXPECT_EQ(s.Str("Expert", "CharsBefore"), c.expected);
        // The first save writes the set, and the next start reads it back.
        SaveSettingsFile(s, QString());
        TSettings again(fContext);
        LoadSettingsFile(again, true, QString(), false);
        // For the empty set this shows that the save keeps the key: were it left out, the second
        // load would take it for a missing key and give kNewUserCharsBefore.
        EXPECT_EQ(again.Str("Expert", "CharsBefore"), c.expected);
    }
}

TEST_F(SettingsFiles, ListsAndConditionalKeys)
{
    // Main Window is written without its space because an XML element name cannot contain one; the
    // checks below still ask for it by the name with the space.
    WriteAll(UserConfig(),
             Config(QStringLiteral("<Tasks><Task0>-a|A</Task0><Task2>-c|C</Task2></Tasks>"
                                   "<Dialogs><AutoThemeChange>1</AutoThemeChange><AppsLight>0</AppsLight>"
                                   "<SearchHistory></SearchHistory><dsSearchHistory>old|plain</dsSearchHistory></Dialogs>"
                                   "<General><DoStats>0</DoStats></General>"
                                   "<Main Window><MainSplitter>0</MainSplitter></Main Window>")
                        .replace(QLatin1String("Main Window"), QLatin1String("MainWindow"))));
    TSettings s(fContext);
    LoadSettingsFile(s, true, QString(), false);
    ASSERT_EQ(s.Tasks.size(), 1); // stops at the first missing number
    // The stored text is split at the bar: "-a|A" gives the two fields "-a" and "A".
    EXPECT_EQ(s.Tasks[0], (TSettingsTask{"-a", "A"}));
    // The file says 0, but AutoThemeChange is 1, so the stored value is passed over and the
    // default remains.
    EXPECT_TRUE(s.Bool("Dialogs", "AppsLight")); // only read without automatic themes
    // The empty SearchHistory does not win over the older dsSearchHistory, whose text is taken
    // instead.
    EXPECT_EQ(s.Str("Dialogs", "SearchHistory"), QStringLiteral("old|plain"));
    EXPECT_FALSE(s.Bool("Phrase File", "DoSQLStats")); // follows DoStats on the first load
    // A stored splitter position of 0 is not used as it stands; the load gives 35.
    EXPECT_EQ(s.Float("Main Window", "MainSplitter"), 35.0);

    // A file that is not a settings file is refused when the format is checked.
    const QString other = fContext.UserDataFolder + QStringLiteral("other.xml");
    WriteAll(other, QStringLiteral("<xml><desktop/></xml>"));
    EXPECT_FALSE(LoadSettingsFile(s, false, other, true).Loaded);
    EXPECT_FALSE(LoadSettingsFile(s, false, fContext.UserDataFolder + QStringLiteral("missing.xml"), true).Loaded);
}

// Feeds secrets in the forms a settings file can hold them: plain element text, nested XML, a
// value that runs over two lines, and attributes. A new key that holds a secret should get an
// entry in the document and in the list of searched words.
TEST(SettingsLog, SecretsAreMasked)
{
    const QString xml = Config(QStringLiteral(
        "<PhraseFile><NP>c2VjcmV0MQ==</NP></PhraseFile>"
        "<General><ProxyServer>proxy.corp</ProxyServer><ProxyUsername>dXNlcg==</ProxyUsername>"
        "<ProxyPassword>cGFzcw==</ProxyPassword><ExecKey>9</ExecKey></General>"
        "<Dialogs><SearchHistory>hist-secret</SearchHistory><dsSearchHistory>old-secret</dsSearchHistory></Dialogs>"
        "<Translation><DeeplAPIKey>deepl-secret</DeeplAPIKey></Translation>"
        "<AI><OpenAIAPIKey>sk-secret</OpenAIAPIKey><RouteLumeAPIKey>rl-secret</RouteLumeAPIKey></AI>"
        "<Server><UserData>machine-secret</UserData><viewpwd>view-secret</viewpwd></Server>"
        "<AzureAD><Account>token-secret</Account></AzureAD>"
        "<PhraseFile2><Data><phrases><file><pwd>multi\nline-secret</pwd></file></phrases></Data></PhraseFile2>"
        "<Mail><MailAccounts><accounts><account email=\"ann@example.org\" password=\"smtp-secret\" "
        "imappassword=\"imap-secret\"/></accounts></MailAccounts></Mail>"));
    const QString masked = MaskSettingsText(xml);
    // The encoded values are searched without their closing equals signs, so a mask that cut off
    // just the end would still be noticed.
    for (const char *secret : {"c2VjcmV0MQ", "proxy.corp", "dXNlcg", "cGFzcw", "hist-secret", "old-secret",
                               "deepl-secret", "sk-secret", "rl-secret", "machine-secret",
                               "view-secret", "token-secret", "line-secret", "smtp-secret", "imap-secret"})
        EXPECT_FALSE(masked.contains(QLatin1String(secret))) << secret;
    // Masking must leave ordinary values readable, including an attribute that stands in the same
    // element as two masked passwords.
    EXPECT_TRUE(masked.contains(QLatin1String("<ExecKey>9</ExecKey>")));
    EXPECT_TRUE(masked.contains(QLatin1String("email=\"ann@example.org\"")));
    EXPECT_TRUE(masked.contains(QLatin1String("value removed")));
    // Text that ends inside an element gives an empty result, not the unmasked input.
    EXPECT_TRUE(MaskSettingsText(QStringLiteral("<xml><qozconfig><NP>")).isEmpty());
}

// A user's settings file that cannot be read is kept beside its place, the
// user is told once, and the program goes on with defaults; the next save
// writes a fresh file without touching the kept one.
TEST_F(SettingsFiles, ADamagedFileIsKeptAsideAndTheUserToldOnce)
{
    // HOffset is 40 here and 16 by default, so the check further down would notice if part of a
    // damaged file had been taken over.
    const QString intact = Config(QStringLiteral("<Expert><FocusDelay>280</FocusDelay></Expert>"
                                                 "<Popup><HOffset>40</HOffset></Popup>"));
    // Well-formed XML with every element closed; it is refused for its depth alone, unlike the
    // case of 200000 elements that are never closed.
    const QByteArray deep = "<?xml version=\"1.0\"?><xml><qozconfig>" + QByteArray("<a>").repeated(20000) +
                            QByteArray("</a>").repeated(20000) + "</qozconfig></xml>";
    QByteArray random(4096, '\0');
    // The bytes come from a formula, so a failure can be repeated. They run from 0 to 250: index 0
    // gives 13 and index 1 gives 7932 % 251 = 151.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"cut short", intact.toUtf8().left(intact.size() / 2)},
        {"random bytes", random},
        {"empty", QByteArray()},
        {"nested 20000 deep", deep},
        {"nested 200000 deep", QByteArray("<a>").repeated(200000)},
        {"another document", QByteArray("<?xml version=\"1.0\"?><html><body/></html>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The pattern also matches the kept copies, whose names begin with config.xml, so each
        // case starts without those of the one before.
        for (const QString &f : QDir(fContext.UserDataFolder).entryList({QStringLiteral("config.xml*")}))
            QFile::remove(fContext.UserDataFolder + f);
        {
            // Written as raw bytes because WriteAll would encode the text again. The inner block
            // closes the file, and so flushes it, before the load reads it.
            QFile f(UserConfig());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
        QStringList shown;
        TSettingsFileHooks hooks;
        hooks.ShowError = [&](const QString &t) { shown << t; };
        TSettings s(fContext);
        const TSettingsLoadResult r = LoadSettingsFile(s, true, QString(), false, hooks);
        EXPECT_TRUE(r.Loaded);
        EXPECT_FALSE(r.ReadOnlyFile);
        ASSERT_TRUE(r.DamagedCopy.startsWith(UserConfig() + QStringLiteral(".damaged-"))) << r.DamagedCopy.toStdString();
        QFile kept(r.DamagedCopy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy must match to the byte, also for the empty file, which counts as damaged just
        // as the others do.
        EXPECT_EQ(kept.readAll(), c.Bytes);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(r.DamagedCopy)) << shown[0].toStdString();
        EXPECT_EQ(s.Int("Popup", "HOffset"), 16); // the default

        // The save at exit writes defaults; the next start reads them silently.
        SaveSettingsFile(s, QString());
        shown.clear();
        TSettings again(fContext);
        const TSettingsLoadResult next = LoadSettingsFile(again, false, QString(), false, hooks);
        // No new copy and no message: the file written by the save is a good one, and the kept
        // copy beside it does not cause a second warning.
        EXPECT_TRUE(next.DamagedCopy.isEmpty());
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_TRUE(QFile::exists(r.DamagedCopy));
    }
}

// Settings files nest no deeper than the phrase reader allows: deeper ones
// are refused on read instead of hanging the start or overflowing the
// writer's stack at every exit.
TEST_F(SettingsFiles, DeeplyNestedElementsAreRefused)
{
    for (const int depth : {1000, 1025, 20000}) {
        SCOPED_TRACE(depth);
        // Three levels are there already, xml, qozconfig and Other, so depth - 3 inner elements
        // reach the wanted total. A depth of 1025 means 1022 of them and is the first one refused;
        // 1024 is the limit.
        const QString body = QStringLiteral("<Other>") + QStringLiteral("<n>").repeated(depth - 3) +
                             QStringLiteral("</n>").repeated(depth - 3) + QStringLiteral("</Other>");
        TXMLConfigFile ini(Config(body));
        EXPECT_EQ(ini.FailedToLoad(), depth > 1024);
    }
}

// With a settings file named on the command line, every writer writes that
// file; the user's own config.xml stays byte for byte as it was.
TEST_F(SettingsFiles, ANamedSettingsFileIsTheOnlyOneWritten)
{
    WriteAll(UserConfig(), Config(QStringLiteral("<Popup><HOffset>40</HOffset></Popup>")));
    // Taken before the first load, so that a change made by loading would show as well as one made
    // by saving.
    const QByteArray ownSum = QCryptographicHash::hash(ReadBytes(UserConfig()), QCryptographicHash::Sha256);
    const QString named = fDir.path() + QStringLiteral("/elsewhere/test-config.xml");
    QDir().mkpath(QFileInfo(named).absolutePath());
    WriteAll(named, Config(QStringLiteral("<Popup><HOffset>24</HOffset></Popup>")));
    // Set before the settings object is made, so that loading, saving and SettingsFileToWrite all
    // work with the same context.
    fContext.ConfigFileArg = named;

    TSettings s(fContext);
    const TSettingsLoadResult r = LoadSettingsFile(s, true, QString(), false);
    EXPECT_EQ(r.FileName, named);
    // The two files hold different offsets, 24 and 40, so the value shows which of them was read.
    EXPECT_EQ(s.Int("Popup", "HOffset"), 24);
    EXPECT_EQ(SettingsFileToWrite(fContext), named);
    s.SetValue(QStringLiteral("Popup"), QStringLiteral("HOffset"), 33);
    s.SetValue(QStringLiteral("Statistics"), QStringLiteral("TotalPhrases9"), 65);
    // Both ways of writing are called with an empty file name, which leaves the choice of the file
    // to the context.
    SaveSettingsFile(s, QString());
    SaveSettingsSection(s, QStringLiteral("Statistics"), QString());

    EXPECT_EQ(QCryptographicHash::hash(ReadBytes(UserConfig()), QCryptographicHash::Sha256), ownSum);
    TSettings again(fContext);
    LoadSettingsFile(again, true, QString(), false);
    // Loaded with the same context and thus from the named file: 33 and 65 show that the changes
    // went there and were not simply dropped.
    EXPECT_EQ(again.Int("Popup", "HOffset"), 33);
    EXPECT_EQ(again.Int("Statistics", "TotalPhrases9"), 65);
}

// One section can be stored on its own (the usage statistics as they
// change): its keys are written, every other value stays as the file has it.
TEST_F(SettingsFiles, OneSectionIsWrittenAloneKeepingTheRest)
{
    WriteAll(UserConfig(), Config(QStringLiteral("<Popup><HOffset>40</HOffset></Popup>"
                                                 "<Statistics><TotalPhrases9>55</TotalPhrases9></Statistics>")));
    TSettings s(fContext);
    LoadSettingsFile(s, true, QString(), false);
    ASSERT_EQ(s.Int("Statistics", "TotalPhrases9"), 55);
    // Makes memory and file differ outside the section: 12 against 40. A section save that wrote
    // other keys too would put the 12 into the file.
    s.SetValue(QStringLiteral("Popup"), QStringLiteral("HOffset"), 12); // not stored yet
    s.SetValue(QStringLiteral("Statistics"), QStringLiteral("TotalPhrases9"), 65);
    SaveSettingsSection(s, QStringLiteral("Statistics"), QString());

    const QMap<QString, QString> raw = RawValues(ReadAll(UserConfig()));
    EXPECT_EQ(raw.value(QStringLiteral("Statistics/TotalPhrases9")), QStringLiteral("65"));
    EXPECT_EQ(raw.value(QStringLiteral("Popup/HOffset")), QStringLiteral("40"));
    // FocusDelay was not in the file, and the section save must not add it with its default as a
    // full save would.
    EXPECT_FALSE(raw.contains(QStringLiteral("Expert/FocusDelay"))) << "no key of another section";
    TSettings again(fContext);
    LoadSettingsFile(again, true, QString(), false);
    EXPECT_EQ(again.Int("Statistics", "TotalPhrases9"), 65);
    // The file's 40 is read back, not the 12 that was set in memory and never saved.
    EXPECT_EQ(again.Int("Popup", "HOffset"), 40);
}
