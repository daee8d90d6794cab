// AutoCorrect lists and template glossaries read from zip files the tests
// write, and the imports that turn their entries into a folder of phrases.
#include "datatools/main_data_tools.h"
#include "integrations/word_entries.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/test_doubles.h"

#include "zip_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

using TEntries = std::vector<std::pair<QString, QString>>;

// Collects what the chosen reader hands to its callback, in reading order. The callback answers
// true once StopAfter entries are in, which ends the reading; the default of -1 never equals a
// size, so everything is read. Error is not cleared here, so a caller that reuses the string has
// to start with an empty one.
TEntries ReadAll(bool AutoText, const QString &File, QString &Error, int StopAfter = -1)
{
    TEntries got;
    const auto on = [&](const QString &N, const QString &V) {
        got.emplace_back(N, V);
        return int(got.size()) == StopAfter;
    };
    const bool ok = AutoText ? ReadAutoTextEntries(File, on, Error) : ReadAutoCorrectEntries(File, on, Error);
    // A reader that fails without a message still leaves a text here, so an empty Error after
    // ReadAll means that the reading succeeded.
    if (!ok && Error.isEmpty())
        Error = QStringLiteral("failed without a reason");
    return got;
}

// The logo block is marked as not text only, so its long form is replaced by "*", which the import
// later leaves out. The block "a&amp;b" is written in escaped form because Block pastes its
// arguments into the XML as they are; the reader has to give back "a&b".
TEST(WordEntries, AutoCorrectListGivesEveryEntryWithFormattedOnesMarked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("acor_en-US.dat"));
    ASSERT_TRUE(WriteZip(file, {{"mimetype", ""},
                                {"DocumentList.xml", AutoCorrectXml(Block("teh", "the") + Block("abt", "about") +
                                                                    Block("logo", "Logo", false) +
                                                                    Block("a&amp;b", "a and b"))}}));
    QString error;
    const TEntries got = ReadAll(false, file, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const TEntries expected = {{"teh", "the"}, {"abt", "about"}, {"logo", "*"}, {"a&b", "a and b"}};
    EXPECT_EQ(got, expected);
    // A true answer stops the reading.
    error.clear();
    // The list holds four entries; the callback answers true at the first, so exactly one arrives.
    EXPECT_EQ(ReadAll(false, file, error, 1).size(), 1u);
}

// The limit lies between four and five characters: "1234" is dropped and "12345" is kept. Dropped
// entries do not reach the callback, so they do not count towards StopAfter either.
TEST(WordEntries, AutoTextSkipsPlaceholdersAndShortEntries)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Normal.dotm"));
    ASSERT_TRUE(WriteZip(file, {{"word/glossary/document.xml",
                                 GlossaryXml({{"star", "*"}, {"four", "1234"}, {"five", "12345"},
                                              {"greeting", "Kind regards"}})}}));
    QString error;
    EXPECT_EQ(ReadAll(true, file, error), (TEntries{{"five", "12345"}, {"greeting", "Kind regards"}}));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // A true answer ends the reading at once.
    EXPECT_EQ(ReadAll(true, file, error, 1), (TEntries{{"five", "12345"}}));
}

TEST(WordEntries, DamagedOrHostileFilesGiveTheReadersError)
{
    QTemporaryDir dir;
    struct TCase {
        const char *Name;
        bool AutoText;
        std::vector<std::pair<const char *, QByteArray>> Members; // empty: a file that is no zip
    };
    // 300 opening tags, each one level deeper than the last.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<x>";
    // The broken XML case cuts five bytes off the closing root tag, after the "teh" block is
    // complete: a reader that has already delivered entries must still report failure. The last
    // case packs 4 MiB of spaces, which shrink to a tiny member. The checks below ask for a false
    // result and some message, not for a particular wording.
    const std::vector<TCase> cases = {
        {"not a zip", false, {}},
        {"no entry list", false, {{"mimetype", "x"}}},
        {"no glossary", true, {{"word/document.xml", "<w:document/>"}}},
        {"broken XML", false, {{"DocumentList.xml", AutoCorrectXml(Block("teh", "the")).chopped(5)}}},
        {"nested too deep", false, {{"DocumentList.xml", deep}}},
        {"document type declaration", false,
         {{"DocumentList.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>"}}},
        {"packed far smaller than it unpacks", true, {{"word/glossary/document.xml", QByteArray(4 << 20, ' ')}}},
    };
    for (const TCase &c : cases) {
        // The case name doubles as the file name, so no case overwrites the file of another.
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        if (c.Members.empty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The bytes begin with the signature of a zip entry, so a look at the start of the
            // file alone would take it for an archive. Leaving this block destroys f, which
            // flushes and closes the file before the reader opens it.
            f.write("PK\x03\x04 this is not a zip file");
        } else {
            ASSERT_TRUE(WriteZip(file, c.Members)) << c.Name;
        }
        QString error;
        // The callbacks answer false, so the reading is not ended early and has to run into the
        // damage.
        const bool ok = c.AutoText ? ReadAutoTextEntries(file, [](const QString &, const QString &) { return false; }, error)
                                   : ReadAutoCorrectEntries(file, [](const QString &, const QString &) { return false; }, error);
        EXPECT_FALSE(ok) << c.Name;
        EXPECT_FALSE(error.isEmpty()) << c.Name;
    }
}

// A given file that exists is returned as it is, whatever the language. If it is missing, the
// search goes on by language, and as nothing is found for xx-YY the answer is an empty name.
TEST(WordEntries, TheListFileFallsBackFromTheGivenOne)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("mine.dat"));
    ASSERT_TRUE(WriteZip(own, {{"DocumentList.xml", AutoCorrectXml({})}}));
    EXPECT_EQ(AutoCorrectListFile(own, QStringLiteral("xx-YY")), own);
    EXPECT_EQ(AutoCorrectListFile(dir.filePath(QStringLiteral("missing.dat")), QStringLiteral("xx-YY")), QString());
}

// Stands in for the program around the import: the hooks record bubbles, errors and the selected
// item instead of showing them. The lambdas hold this, so the object has to stay where it was
// built for as long as tools may call them.
struct TImport {
    TreeFixture t;
    TMainDataTools tools;
    QStringList bubbles, errors;
    TCustomQozData *selected = nullptr;
    QTemporaryDir dir;
    TImport()
    {
        tools.Hooks().ShowBubble = [this](const QString &T) { bubbles << T; };
        tools.Hooks().ShowError = [this](const QString &T) { errors << T; };
        tools.Hooks().SelectItem = [this](TCustomQozData *I) { selected = I; };
    }
    // Writes under the same file name on every call, so a second list replaces the first within
    // one TImport.
    QString List(const QByteArray &Blocks)
    {
        const QString file = dir.filePath(QStringLiteral("acor_test.dat"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(WriteZip(file, {{"DocumentList.xml", AutoCorrectXml(Blocks)}}));
        return file;
    }
};

// Of the five blocks two become phrases. "logo" has "*" as its long form, "pic" is formatted and
// so also read as "*", and "a|b" has a bar in its short form; these three are left out.
TEST(WordEntriesImport, AutoCorrectEntriesBecomePhrasesOfAHiddenAutotextFolder)
{
    TImport x;
    TQozFolder *place = x.t.Folder(x.t.file, QStringLiteral("place"));
    // Gives place a child beforehand. In an empty folder the check for the last child would hold
    // wherever the new folder was inserted.
    x.t.Phrase(place, QStringLiteral("before"));
    const QString list = x.List(Block("teh", "the") + Block("abt", "about") + Block("logo", "*") +
                                Block("pic", "Picture", false) + Block("a|b", "pipe"));
    TCustomQozData *made = x.tools.DoImportWordAutoCorrect(place, false, list);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ParentData(), place);
    EXPECT_EQ(place->LastChild(), made) << "after the last child";
    EXPECT_EQ(made->Description(), TranslateStrOr(1008, "AutoCorrect"));
    auto *f = made->AsFolder();
    // The new folder stays out of the popup, while its autotexts are active and replace what was
    // typed.
    EXPECT_FALSE(f->ShowInPopup());
    EXPECT_TRUE(f->AutotextActive());
    EXPECT_TRUE(f->HotkeysActive());
    EXPECT_FALSE(f->AutoPaste());
    EXPECT_TRUE(f->ReplaceAutotext());
    ASSERT_EQ(f->Count(), 2);
    struct TWant {
        const char *Desc, *Text, *Autotext;
    } want[] = {{"the", "the", "teh"}, {"about", "about", "abt"}};
    TCustomQozData *c = f->FirstChild();
    // The long form serves as both description and text, and the short form becomes the autotext.
    // The order of the list is kept.
    for (const TWant &w : want) {
        ASSERT_NE(c, nullptr);
        auto *p = dynamic_cast<TQozPhrase *>(c);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Description(), QLatin1String(w.Desc));
        EXPECT_EQ(p->GetPlainText(true), QLatin1String(w.Text));
        EXPECT_EQ(p->FirstAutotext(), QLatin1String(w.Autotext));
        c = c->NextData();
    }
    // The finished folder is handed to the SelectItem hook, and a successful import shows no
    // bubble.
    EXPECT_EQ(x.selected, made);
    EXPECT_TRUE(x.bubbles.isEmpty());
}

// The one entry is a "*" placeholder, so the new folder would stay empty. The import then takes it
// away again, returns null and selects the place it started from. Silent suppresses the bubble and
// nothing else in this outcome.
TEST(WordEntriesImport, NothingImportedRemovesTheFolderAndSaysSoUnlessSilent)
{
    for (bool silent : {false, true}) {
        // Built anew for each pass, so the bubble count starts at 0 both times.
        TImport x;
        TQozFolder *place = x.t.Folder(x.t.file, QStringLiteral("place"));
        const int before = place->Count();
        EXPECT_EQ(x.tools.DoImportWordAutoCorrect(place, silent, x.List(Block("only", "*"))), nullptr);
        EXPECT_EQ(place->Count(), before) << silent;
        EXPECT_EQ(x.selected, place);
        EXPECT_EQ(x.bubbles.size(), silent ? 0 : 1);
    }
    // A template without AutoText entries: the same.
    TImport x;
    TQozFolder *place = x.t.Folder(x.t.file, QStringLiteral("place"));
    const QString tpl = x.dir.filePath(QStringLiteral("empty.dotx"));
    ASSERT_TRUE(WriteZip(tpl, {{"word/glossary/document.xml", GlossaryXml({})}}));
    EXPECT_EQ(x.tools.DoImportWordAutoText(place, false, tpl), nullptr);
    EXPECT_EQ(place->Count(), 0);
    EXPECT_EQ(x.bubbles.size(), 1);
}

TEST(WordEntriesImport, AutoTextEntriesAndTheirFailures)
{
    TImport x;
    TQozFolder *place = x.t.Folder(x.t.file, QStringLiteral("place"));
    const QString tpl = x.dir.filePath(QStringLiteral("letters.dotm"));
    ASSERT_TRUE(WriteZip(tpl, {{"word/glossary/document.xml", GlossaryXml({{"Closing", "Kind regards"}})}}));
    TCustomQozData *made = x.tools.DoImportWordAutoText(place, false, tpl);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Description(), TranslateStrOr(1009, "AutoText"));
    ASSERT_EQ(made->AsFolder()->Count(), 1);
    auto *p = dynamic_cast<TQozPhrase *>(made->AsFolder()->FirstChild());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Description(), QStringLiteral("Closing"));
    EXPECT_EQ(p->GetPlainText(true), QStringLiteral("Kind regards"));
    // The name of an AutoText entry goes into the description; unlike the short form of an
    // AutoCorrect entry it does not become an autotext.
    EXPECT_TRUE(p->FirstAutotext().isEmpty());
    // A damaged template: the error message, no folder left behind.
    const int count = place->Count();
    // By now place holds the folder from the successful import, so count is 1 and the failed
    // import must leave exactly that one.
    const QString bad = x.dir.filePath(QStringLiteral("bad.dotm"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a template");
    // Closed by hand because f lives on to the end of the test, while the import reads the file
    // right away; unflushed bytes would be missing.
    f.close();
    EXPECT_EQ(x.tools.DoImportWordAutoText(place, false, bad), nullptr);
    EXPECT_EQ(place->Count(), count);
    // Exactly one message also shows that the successful import before it raised none.
    EXPECT_EQ(x.errors.size(), 1);
    // A cancelled template choice changes nothing.
    x.tools.Hooks().AskFileName = [](bool, const QString &, const QString &, const QString &) { return QString(); };
    // Without a file name the import asks through AskFileName, and the empty answer counts as a
    // cancel.
    EXPECT_EQ(x.tools.DoImportWordAutoText(place, false), nullptr);
    EXPECT_EQ(place->Count(), count);
}

} // namespace
