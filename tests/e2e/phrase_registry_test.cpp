// Loaded phrase files and the program's trigger registry: what the phrase
// tree registers through the registry sink is what the typed-text check finds,
// and what it reads back and stores is what it gave.
#include "e2e_session.h"
#include "expansion/main_expansion_road.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A data model whose trigger registry is a real one, with a few phrases.
struct TRegistryFixture {
    TRegistryFixture()
    {
        Services().triggers = &sink;
        FileServices().DataFolder = dir.path() + u'/';
        RegisterPhraseFileKind();
        main = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(),
                                           QString());
        main->AfterConstruction();
        file = static_cast<TQozFile *>(
            main->InsertNew(main->LastChild(), dtFile, QStringLiteral("F"), QString(), false));
        for (int i = 0; i < 2; ++i)
            nodes.push_back(static_cast<TQozPhrase *>(
                file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("P"), QString(), false)));
    }
    ~TRegistryFixture()
    {
        main.reset();
        Services() = saved;
        FileServices() = savedFiles;
    }
    QList<TQozData *> Found(const QString &Autotext)
    {
        QList<PStringData> recs;
        monitor.FindAutotextValue(Autotext, recs, true, false, 0);
        QList<TQozData *> r;
        for (PStringData rec : recs)
            r << dynamic_cast<TQozData *>(
                static_cast<TCustomQozData *>(static_cast<TTriggerEvent *>(rec->Data)->Data));
        return r;
    }

    const DataModelServices saved = Services();
    const PhraseFileServices savedFiles = FileServices();
    QTemporaryDir dir;
    TEventMonitor monitor;
    TTriggerRegistrySink sink{monitor};
    std::unique_ptr<TMainFile> main;
    TQozFile *file = nullptr;
    std::vector<TQozPhrase *> nodes;
};

// The main window's phrase-file manager over a registry of its own; the data
// model's services are given back afterwards.
struct TWiringFixture {
    TWiringFixture()
    {
        TPhraseFilesWiring::TOptions o;
        o.UserDataFolder = dir.path() + u'/';
        o.TempFolder = dir.path() + QStringLiteral("/tmp/");
        o.UserName = QStringLiteral("tester");
        o.Log = [this](const QString &Text, int) { log << Text; };
        wiring = std::make_unique<TPhraseFilesWiring>(monitor, o);
    }
    ~TWiringFixture()
    {
        wiring.reset();
        Services() = saved;
        FileServices() = savedFiles;
    }
    const DataModelServices saved = Services();
    const PhraseFileServices savedFiles = FileServices();
    QTemporaryDir dir;
    TEventMonitor monitor;
    QStringList log;
    std::unique_ptr<TPhraseFilesWiring> wiring;
};

// A phrase file in Dir with "mfg" and "sig"; answers its file-list entry.
QString WriteTwoPhrases(const QTemporaryDir &Dir)
{
    return WritePhraseFile(Dir.filePath(QStringLiteral("p.qzp")),
                           {{QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen")},
                            {QStringLiteral("sig"), QStringLiteral("--\nAnna")}},
                           Dir.path() + u'/');
}

TriggerSettings Autotext(const QString &Value)
{
    TriggerSettings s;
    s.AType = 7;
    s.AValue = Value;
    return s;
}

} // namespace

TEST(PhraseRegistry, SettingsComeBackAsRegistered)
{
    TriggerSettings custom = Autotext(QStringLiteral("btw"));
    custom.LeftAutoCharsMode = 10;
    custom.LeftChars = QStringLiteral("\t|#");
    custom.RightAutoCharsMode = 0;
    custom.CaseSensitive = true;
    custom.Level = 3;
    TriggerSettings fixedSet = Autotext(QStringLiteral("mfg"));
    fixedSet.LeftChars = QStringLiteral("not kept: mode 2 is the program's list");
    TriggerSettings regex;
    regex.AType = 9;
    regex.AValue = QStringLiteral("[0-9]+x");
    regex.ReplaceAutotext = false;
    TriggerSettings hotkey;
    hotkey.AType = 10;
    hotkey.Key = 0x641;
    hotkey.Active = false;
    TriggerSettings window;
    window.AType = 4;
    window.AValue = QStringLiteral("editor*");
    window.AValue2 = QStringLiteral("*Report*");
    window.AutoPaste = false;
    TriggerSettings time;
    time.AType = 6;
    time.Time = 8.5 / 24;
    TriggerSettings key;
    key.AType = 2;
    key.Key = 120;
    TriggerSettings clipboard;
    clipboard.AType = 11;
    clipboard.AValue = QStringLiteral("*invoice*");
    struct Case {
        const char *name;
        TriggerSettings in;
        QString text; // the stored text form
    };
    const std::vector<Case> cases = {
        {"own character set", custom, QStringLiteral("7|-1|btw|10|0|#9~pipe~#||-1|0|-1|0|0")},
        {"fixed set", fixedSet, QStringLiteral("7|-1|mfg|2|2|||-1|0|0|0|0")},
        {"regular expression", regex, QStringLiteral("9|-1|0|0|[0-9]+x")},
        {"hotkey", hotkey, QStringLiteral("10|-1|1601")},
        {"window", window, QStringLiteral("4|0|editor*|*Report*")},
        {"time", time, QStringLiteral("6|-1|08:30")},
        {"key", key, QStringLiteral("2|-1|120")},
        {"clipboard", clipboard, QStringLiteral("11|-1|*invoice*")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRegistryFixture fx;
        const TriggerId id = fx.sink.Register(fx.nodes[0], c.in);
        ASSERT_NE(id, 0u);
        const std::vector<TriggerEntry> got = fx.sink.EventsForData(fx.nodes[0], -1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, id);
        const TriggerSettings &s = got[0].settings;
        EXPECT_EQ(s.AType, c.in.AType);
        EXPECT_EQ(s.AValue, c.in.AValue);
        EXPECT_EQ(s.Key, c.in.Key);
        EXPECT_EQ(s.AValue2, c.in.AValue2);
        EXPECT_DOUBLE_EQ(s.Time, c.in.Time);
        EXPECT_EQ(s.AutoPaste, c.in.AutoPaste);
        EXPECT_EQ(s.Active, c.in.Active);
        EXPECT_EQ(s.Level, c.in.Level);
        EXPECT_EQ(s.CaseSensitive, c.in.CaseSensitive);
        EXPECT_EQ(s.LeftAutoCharsMode, c.in.LeftAutoCharsMode);
        EXPECT_EQ(s.LeftChars, c.in.LeftAutoCharsMode == 10 ? c.in.LeftChars : QString());
        EXPECT_EQ(fx.sink.TriggerText(s), c.text);
        // The node's stored stream gives the same triggers to another node.
        fx.sink.LoadTriggersFromStream(fx.sink.TriggerStream(fx.nodes[0], -1), fx.nodes[1], c.in.Active,
                                       nullptr);
        const std::vector<TriggerEntry> copy = fx.sink.EventsForData(fx.nodes[1], -1);
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_EQ(fx.sink.TriggerText(copy[0].settings), c.text);
    }
}

TEST(PhraseRegistry, ChangedAndRemovedTriggersLeaveTheLookups)
{
    TRegistryFixture fx;
    TQozPhrase *p = fx.nodes[0];
    const TriggerId id = fx.sink.Register(p, Autotext(QStringLiteral("abc")));
    TriggerSettings hotkey;
    hotkey.AType = 10;
    hotkey.Key = 0x641;
    fx.sink.Register(p, hotkey);
    ASSERT_EQ(fx.Found(QStringLiteral("abc")), QList<TQozData *>{p});

    fx.sink.Update(id, Autotext(QStringLiteral("abd")));
    EXPECT_TRUE(fx.Found(QStringLiteral("abc")).isEmpty());
    EXPECT_EQ(fx.Found(QStringLiteral("abd")), QList<TQozData *>{p});
    // A handle the registry does not hold changes nothing.
    fx.sink.Update(id + 8, Autotext(QStringLiteral("zzz")));
    EXPECT_TRUE(fx.Found(QStringLiteral("zzz")).isEmpty());

    fx.sink.DeleteEvents(p, TriggerKind(7), -1);
    EXPECT_TRUE(fx.Found(QStringLiteral("abd")).isEmpty());
    const std::vector<TriggerEntry> rest = fx.sink.EventsForData(p, -1);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].settings.AType, 10);
}

TEST(PhraseRegistry, FolderDefaultsAreKeptApartFromTheTriggers)
{
    TRegistryFixture fx;
    TriggerSettings defs;
    defs.RightAutoCharsMode = 12;
    defs.CaseSensitive = true;
    EXPECT_FALSE(fx.sink.GetDefaultsForData(fx.file, nullptr));
    fx.sink.AddOrSetDef(fx.file, defs);
    TriggerSettings got;
    ASSERT_TRUE(fx.sink.GetDefaultsForData(fx.file, &got));
    EXPECT_EQ(got.AType, 8);
    EXPECT_EQ(got.RightAutoCharsMode, 12);
    EXPECT_TRUE(got.CaseSensitive);
    EXPECT_TRUE(fx.sink.EventsForData(fx.file, -1).empty());
    // Right mode 12 makes the description an autotext of the node.
    EXPECT_TRUE(fx.sink.UpdateSmartFromDefs(fx.nodes[0], fx.file, QStringLiteral("Greeting")));
    EXPECT_EQ(fx.Found(QStringLiteral("Greeting")), QList<TQozData *>{fx.nodes[0]});
}

TEST(PhraseRegistry, OpenedFileRegistersItsPhrasesAndTakesThemAlongWhenClosed)
{
    QTemporaryDir dir;
    const QString list = WriteTwoPhrases(dir);
    ASSERT_FALSE(list.isEmpty());

    TWiringFixture fx;
    TEventMonitor &monitor = fx.monitor;
    TSettings settings;
    fx.wiring->ApplySettings(settings);
    fx.wiring->LoadFileList(list);
    EXPECT_EQ(fx.wiring->FilesLoaded(), 1);
    EXPECT_EQ(fx.log.filter(QStringLiteral("Phrase files loaded: 1 files, 2 autotexts")).size(), 1)
        << fx.log.join(u'\n').toStdString();
    QList<PStringData> recs;
    monitor.FindAutotextValue(QStringLiteral("mfg"), recs, true, false, 0);
    ASSERT_EQ(recs.size(), 1);
    auto *t = static_cast<TAutotextEvent *>(recs[0]->Data);
    auto *phrase = dynamic_cast<TQozPhrase *>(static_cast<TCustomQozData *>(t->Data));
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase->PlainTextForExecution(), QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen"));
    EXPECT_EQ(t->RightAutoCharsMode, 2);
    EXPECT_TRUE(t->Active);
    // The typed-text check reads the program's delimiter lists.
    bool bad = false;
    EXPECT_TRUE(t->CheckAutotextPosition(QString(QChar(0)), QStringLiteral(" "), bad));

    // Loading the list again replaces the files: no trigger twice.
    fx.wiring->LoadFileList(list);
    EXPECT_EQ(monitor.AutoList.Count(), 2);
    // Closed files leave nothing behind that points at their phrases.
    fx.wiring.reset();
    EXPECT_EQ(monitor.AutoList.Count(), 0);
    EXPECT_EQ(Services().triggers, fx.saved.triggers);
}

// A file read again from its disk (changed by another program) is cleared
// first: the phrases that went take their autotexts, hotkeys and other
// triggers out of the registry, so typing a removed abbreviation or pressing
// a removed hotkey finds nothing, and what stays points at live phrases.
TEST(PhraseRegistry, AFileReadAgainLeavesNoTriggerOfItsRemovedPhrases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qzp"));
    const QString list = WritePhraseFile(path,
                                         {{QStringLiteral("mfg"),
                                           QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen"),
                                           0x641,
                                           {QStringLiteral("4|-1|editor*|*Report*")}},
                                          {QStringLiteral("sig"), QStringLiteral("--\nAnna")}},
                                         dir.path() + u'/');
    ASSERT_FALSE(list.isEmpty());

    TWiringFixture fx;
    TEventMonitor &monitor = fx.monitor;
    fx.wiring->LoadFileList(list);
    ASSERT_EQ(fx.wiring->FilesLoaded(), 1);
    TRoadPorts ports;
    fx.wiring->FillRoadPorts(ports);
    ASSERT_EQ(ports.FindAutotext(QStringLiteral("mfg")).size(), 1);
    const auto hotkeys = [&] {
        int n = 0;
        monitor.FindHotkeyValue(0x641, [&](TTriggerEvent *) { ++n; });
        return n;
    };
    ASSERT_EQ(hotkeys(), 1);
    const qsizetype events = monitor.EventList.size();
    auto *phrase = ports.FindAutotext(QStringLiteral("sig")).value(0);
    ASSERT_NE(phrase, nullptr);
    auto *file = dynamic_cast<TQozFile *>(phrase->ParentFile());
    ASSERT_NE(file, nullptr);

    // Another program leaves only the signature in the file.
    {
        QTemporaryDir other;
        const QString kept = WritePhraseFile(other.filePath(QStringLiteral("p.qzp")),
                                             {{QStringLiteral("sig"), QStringLiteral("--\nAnna")}},
                                             other.path() + u'/');
        ASSERT_FALSE(kept.isEmpty());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(other.filePath(QStringLiteral("p.qzp")), path));
    }
    ASSERT_TRUE(file->LoadFile(false));

    EXPECT_TRUE(ports.FindAutotext(QStringLiteral("mfg")).isEmpty());
    EXPECT_EQ(hotkeys(), 0);
    EXPECT_EQ(monitor.EventList.size(), events - 2) << "the hotkey and the window trigger go";
    EXPECT_EQ(monitor.AutoList.Count(), 1);
    const QList<TQozData *> sig = ports.FindAutotext(QStringLiteral("sig"));
    ASSERT_EQ(sig.size(), 1);
    auto *now = dynamic_cast<TQozPhrase *>(sig[0]);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->PlainTextForExecution(), QStringLiteral("--\nAnna"));
    EXPECT_EQ(now->ParentFile(), file);
}

TEST(PhraseRegistry, ListsThatOpenNoFile)
{
    struct Case {
        const char *name;
        QString list;
        const char *logged;
    };
    const std::vector<Case> cases = {
        {"empty list", QString(), "Phrase files loaded: "},
        {"not XML", QStringLiteral("<phrases><file>"), "Phrase file list not loaded: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWiringFixture fx;
        fx.wiring->LoadFileList(c.list);
        EXPECT_FALSE(fx.log.filter(QLatin1String(c.logged)).isEmpty()) << fx.log.join(u'\n').toStdString();
        EXPECT_EQ(fx.monitor.AutoList.Count(), 0);
    }
}

TEST(PhraseRegistry, RoadFindsLoadedPhrasesByAutotextIdAndPath)
{
    QTemporaryDir dir;
    const QString list = WriteTwoPhrases(dir);
    ASSERT_FALSE(list.isEmpty());

    TWiringFixture fx;
    fx.wiring->LoadFileList(list);
    TRoadPorts ports;
    fx.wiring->FillRoadPorts(ports);
    ASSERT_TRUE(ports.FindAutotext && ports.FindById && ports.FindByPath && ports.DataBusy);
    EXPECT_FALSE(ports.DataBusy());

    const QList<TQozData *> found = ports.FindAutotext(QStringLiteral("MFG"));
    ASSERT_EQ(found.size(), 1);
    auto *phrase = dynamic_cast<TQozPhrase *>(found[0]);
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase->PlainTextForExecution(), QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen"));
    EXPECT_TRUE(ports.FindAutotext(QStringLiteral("xyz")).isEmpty());

    // By its id, and by the file's id with the node's.
    const QString id = phrase->GetUUID();
    EXPECT_EQ(ports.FindById(id), phrase);
    const QString fileGuid = phrase->ParentFile()->GetFileGUID();
    EXPECT_EQ(ports.FindByPath(fileGuid + u'|' + id), phrase);
    EXPECT_EQ(ports.FindById(QString()), nullptr);
    EXPECT_EQ(ports.FindById(QStringLiteral("no-such-id")), nullptr);
}
