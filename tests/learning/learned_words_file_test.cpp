// The dictionary file: round trips, versions, read-only files, damaged
// archives and files this program cannot read.

#include "learning/auto_learn_engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "foundation/codepage.h"
#include "platform/archive/zip_archive.h"

namespace bvx {
namespace {

bool LearnSentence(TAutoLearnEngine &E, const QStringList &Words)
{
    for (const QString &w : Words)
        E.LearnWord(w, 1);
    return E.LearnBuffer(1);
}

// A dictionary with links, several contexts, nil back entries, sentence
// ends and corrections.
void Fill(TAutoLearnEngine &E)
{
    E.MinimumResultLength = 3;
    LearnSentence(E, {QStringLiteral("the "), QStringLiteral("quick "), QStringLiteral("fox. ")});
    LearnSentence(E, {QStringLiteral("a "), QStringLiteral("quick "), QStringLiteral("look. ")});
    LearnSentence(E, {QStringLiteral("the "), QStringLiteral("quick "), QStringLiteral("fox. ")});
    LearnSentence(E, {QStringLiteral("Grüße "), QStringLiteral("aus "), QStringLiteral("Köln. ")});
    E.AddOrIncRightState(QStringLiteral("the"), QStringLiteral("teh"));
    E.AddOrIncRightState(QStringLiteral("the"), QStringLiteral("teh"));
    E.AddOrIncRightState(QStringLiteral("quick"), QStringLiteral("qiuck"));
    E.DeleteWord(QStringLiteral("a ")); // leaves nil entries behind
}

// The whole dictionary as text, by indexes.
QString Dump(const TAutoLearnEngine &E)
{
    QString s;
    auto index = [&E](const TALWord *W) {
        if (!W)
            return -1;
        bool found = false;
        return E.FindWordIndex(W->Text, found);
    };
    for (int i = 0; i < E.Count(); ++i) {
        const TALWord &w = E.Word(i);
        s += QStringLiteral("%1|%2|%3 ->").arg(w.Text).arg(w.Count).arg(w.Age);
        for (const auto &c : w.Connections)
            s += QStringLiteral(" %1#%2@%3").arg(index(c.Word)).arg(c.Count).arg(c.Age);
        s += QStringLiteral(" back");
        for (const auto &row : w.BackWords) {
            s += QLatin1Char('|');
            for (const TALWord *b : row)
                s += QStringLiteral(",%1").arg(index(b));
        }
        s += QStringLiteral(" ends");
        for (bool e : w.SentenceEnds)
            s += e ? QLatin1Char('1') : QLatin1Char('0');
        s += QLatin1Char('\n');
    }
    for (int i = 0; i < E.CorrectionCount(); ++i) {
        const TCorrectedWord &c = E.Correction(i);
        s += QStringLiteral("C %1|%2|%3 ->").arg(c.Text).arg(c.Count).arg(c.Age);
        for (const auto &r : c.RightStates)
            s += QStringLiteral(" %1#%2@%3").arg(r.Word->Text).arg(r.Count).arg(r.Age);
        s += QLatin1Char('\n');
    }
    return s;
}

// Writes an archive with the entry text given.
void WriteArchive(const QString &File, const QByteArray &Entry,
                  const QString &Password = TAutoLearnEngine::DefaultArchivePassword())
{
    TZipWriter w;
    w.Add(QStringLiteral("words.pal"), Entry, StringToAnsi(Password));
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(w.Save("7.0.68\r\n1.0.0"));
}

QByteArray Entry(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    TZipReader r(f.readAll());
    return r.Extract(QStringLiteral("words.pal"), StringToAnsi(TAutoLearnEngine::DefaultArchivePassword()));
}

class LearnedWordsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString File() const { return dir.filePath(QStringLiteral("dict/words.pal")); }
};

TEST_F(LearnedWordsFile, WriteThenReadGivesTheSameDictionary)
{
    QString before;
    {
        TAutoLearnEngine e;
        e.LoadFromFile(File(), false);
        Fill(e);
        before = Dump(e);
        ASSERT_TRUE(e.SaveToFile());
        EXPECT_FALSE(e.Modified());
    }
    ASSERT_TRUE(QFile::exists(File()));
    TAutoLearnEngine r;
    ASSERT_EQ(r.LoadFromFile(File(), false), TDictLoad::Loaded);
    EXPECT_FALSE(r.Modified());
    // A word seen only at sentence starts has no rows: its sentence end is
    // not kept.
    QString expected = before;
    expected.replace(QStringLiteral("the |3|0 -> 1#2@0 back ends0"), QStringLiteral("the |3|0 -> 1#2@0 back ends"));
    expected.replace(QStringLiteral("back ends0"), QStringLiteral("back ends"));
    EXPECT_EQ(Dump(r), expected);
    EXPECT_NE(before.indexOf(QStringLiteral(",-1")), -1); // nil entries were part of it

    // Words outside the 8-bit code page keep their letters.
    bool found = false;
    r.FindWordIndex(QStringLiteral("Grüße "), found);
    EXPECT_TRUE(found);
    TAutoLearnEngine u;
    u.LoadFromFile(File(), false);
    LearnSentence(u, {QStringLiteral("Żółw "), QStringLiteral("idzie "), QStringLiteral("wolno. ")});
    LearnSentence(u, {QStringLiteral("Zolw "), QStringLiteral("idzie "), QStringLiteral("wolno. ")});
    ASSERT_TRUE(u.SaveToFile());
    EXPECT_TRUE(Entry(File()).startsWith("7.0.67\r\n"));
    TAutoLearnEngine v;
    ASSERT_EQ(v.LoadFromFile(File(), false), TDictLoad::Loaded);
    v.FindWordIndex(QStringLiteral("Żółw "), found);
    EXPECT_TRUE(found);
    v.FindWordIndex(QStringLiteral("Zolw "), found);
    EXPECT_TRUE(found);
}

TEST_F(LearnedWordsFile, VersionLines)
{
    QDir().mkpath(dir.filePath(QStringLiteral("dict")));
    // No version line: read from the first line as words.
    WriteArchive(File(), "alpha ! !4! !1\r\nbeta ! !2! !0\r\n <connections> \r\n1#3@0;\r\n\r\n");
    TAutoLearnEngine e;
    ASSERT_EQ(e.LoadFromFile(File(), false), TDictLoad::Loaded);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Word(0).Text, QStringLiteral("alpha "));
    EXPECT_EQ(e.Word(0).Count, 4);
    ASSERT_EQ(e.Word(0).Connections.size(), 1u);
    EXPECT_EQ(e.Word(0).Connections[0].Count, 3);

    // A newer program's file is not read and is kept on the next save.
    WriteArchive(File(), "99.0.0\r\nalpha ! !4! !1\r\n");
    TAutoLearnEngine n;
    EXPECT_EQ(n.LoadFromFile(File(), false), TDictLoad::TooNew);
    EXPECT_EQ(n.Count(), 0);
    LearnSentence(n, {QStringLiteral("new "), QStringLiteral("words "), QStringLiteral("here. ")});
    ASSERT_TRUE(n.SaveToFile());
    EXPECT_TRUE(Entry(File() + QStringLiteral(".bak")).startsWith("99.0.0"));
    EXPECT_TRUE(Entry(File()).startsWith("7.0.68"));

    // A list in another order is put into this one's.
    WriteArchive(File(), "7.0.68\r\nzulu ! !2! !0\r\nalpha ! !2! !0\r\n <connections> \r\n1#2@0;\r\n\r\n");
    TAutoLearnEngine s;
    ASSERT_EQ(s.LoadFromFile(File(), false), TDictLoad::Loaded);
    EXPECT_EQ(s.Word(0).Text, QStringLiteral("alpha "));
    bool found = false;
    EXPECT_EQ(s.FindWordIndex(QStringLiteral("zulu "), found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(s.Word(1).Connections[0].Word, &s.Word(0));
}

TEST_F(LearnedWordsFile, BadFilesStopTheLoadAndAreKept)
{
    QDir().mkpath(dir.filePath(QStringLiteral("dict")));
    QByteArray good;
    {
        TAutoLearnEngine e;
        e.LoadFromFile(File(), false);
        Fill(e);
        ASSERT_TRUE(e.SaveToFile());
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    struct Case {
        const char *Name;
        std::function<void()> Make;
    } cases[] = {
        {"truncated", [&] {
             QFile f(File());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(good.left(good.size() / 2));
         }},
        {"damaged", [&] {
             QByteArray b = good;
             for (qsizetype i = 60; i < 120 && i < b.size(); ++i)
                 b[i] = char(b[i] ^ 0x5A);
             QFile f(File());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(b);
         }},
        {"wrong key", [&] { WriteArchive(File(), "7.0.68\r\nx ! !1! !0\r\n", QStringLiteral("another")); }},
        {"long ends line", [&] {
             WriteArchive(File(), "7.0.68\r\na ! !2! !0\r\nb ! !2! !0\r\n <connections> \r\n1#2@0;\r\n\r\n"
                                  " <backconnections> \r\n\r\n|,0\r\n <ends> \r\n\r\n-1,0,\r\n");
         }},
        {"too many ends lines", [&] {
             WriteArchive(File(), "7.0.68\r\na ! !2! !0\r\n <connections> \r\n\r\n <backconnections> \r\n\r\n"
                                  " <ends> \r\n\r\n-1,\r\n");
         }},
    };
    for (const Case &c : cases) {
        QFile::remove(File() + QStringLiteral(".bak"));
        c.Make();
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bad = f.readAll();
        f.close();
        QStringList log;
        TAutoLearnEngine e;
        e.OnLog = [&](const QString &S) { log << S; };
        EXPECT_EQ(e.LoadFromFile(File(), false), TDictLoad::Unreadable) << c.Name;
        EXPECT_FALSE(e.LastLoadError().isEmpty()) << c.Name;
        EXPECT_FALSE(log.filter(QStringLiteral("Failed to load dictionary: ")).isEmpty()) << c.Name;
        LearnSentence(e, {QStringLiteral("after "), QStringLiteral("the "), QStringLiteral("failure. ")});
        ASSERT_TRUE(e.SaveToFile()) << c.Name;
        QFile bak(File() + QStringLiteral(".bak"));
        ASSERT_TRUE(bak.open(QIODevice::ReadOnly)) << c.Name;
        EXPECT_EQ(bak.readAll(), bad) << c.Name;
    }
}

TEST_F(LearnedWordsFile, ReadOnlyAndFailedSaves)
{
    TAutoLearnEngine e;
    e.LoadFromFile(File(), false);
    Fill(e);
    ASSERT_TRUE(e.SaveToFile());
    ASSERT_TRUE(e.ToggleReadOnly(true));
    EXPECT_TRUE(e.IsReadOnly());
    LearnSentence(e, {QStringLiteral("more "), QStringLiteral("words "), QStringLiteral("now. ")});
    // Learning stops at sentence ends while read-only; other changes stay unsaved.
    bool found = false;
    e.FindWordIndex(QStringLiteral("more "), found);
    EXPECT_FALSE(found);
    e.IgnoreText(QStringLiteral("x"));
    const QByteArray before = Entry(File());
    e.SaveToFile();
    EXPECT_TRUE(e.Modified());
    EXPECT_EQ(Entry(File()), before);
    ASSERT_TRUE(e.ToggleReadOnly(false));
    EXPECT_FALSE(e.IsReadOnly());

    // A folder that cannot be written: the old file stays, the changes stay unsaved.
    QFile::setPermissions(dir.filePath(QStringLiteral("dict")), QFile::ReadOwner | QFile::ExeOwner);
    LearnSentence(e, {QStringLiteral("more "), QStringLiteral("words "), QStringLiteral("now. ")});
    if (getuid() != 0) {
        EXPECT_FALSE(e.SaveToFile());
        EXPECT_TRUE(e.Modified());
        EXPECT_EQ(Entry(File()), before);
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("dict")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(e.SaveToFile());
    EXPECT_FALSE(e.Modified());

    // A folder that is a file: nothing can be written there.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList log;
    TAutoLearnEngine b;
    b.OnLog = [&](const QString &S) { log << S; };
    b.LoadFromFile(dir.filePath(QStringLiteral("blocker/words.pal")), false);
    Fill(b);
    EXPECT_FALSE(b.SaveToFile());
    EXPECT_TRUE(b.Modified());
    EXPECT_FALSE(log.filter(QStringLiteral("Failed to compress dictionary: ")).isEmpty());
}

// The engine saves when it goes, except a dictionary emptied together with
// its file, which would otherwise come back as an empty file.
TEST_F(LearnedWordsFile, TheEndSavesUnlessTheDictionaryWasClearedWithItsFile)
{
    const struct {
        const char *Name;
        bool Clear;        // emptied before the end
        bool DeleteFile;   // ... and its file deleted
        bool LearnAfter;   // words learned after the clearing
        bool FileAtTheEnd; // a file exists once the engine is gone
        int WordsRead;     // words a new engine reads from it
    } cases[] = {
        {"learned words", false, false, false, true, -1},
        {"cleared, file kept", true, false, false, true, 0},
        {"cleared with its file", true, true, false, false, 0},
        {"cleared with its file, then learned", true, true, true, true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(File());
        {
            TAutoLearnEngine e;
            e.LoadFromFile(File(), false);
            Fill(e);
            ASSERT_TRUE(e.SaveToFile());
            if (c.Clear)
                e.Clear(c.DeleteFile);
            EXPECT_EQ(QFile::exists(File()), !c.DeleteFile);
            if (c.LearnAfter)
                LearnSentence(e, {QStringLiteral("learned "), QStringLiteral("again "), QStringLiteral("later. ")});
            else if (!c.Clear)
                LearnSentence(e, {QStringLiteral("one "), QStringLiteral("more "), QStringLiteral("sentence. ")});
        }
        EXPECT_EQ(QFile::exists(File()), c.FileAtTheEnd);
        if (!c.FileAtTheEnd)
            continue;
        TAutoLearnEngine r;
        const TDictLoad read = r.LoadFromFile(File(), false);
        ASSERT_TRUE(read == TDictLoad::Loaded || (c.WordsRead == 0 && read == TDictLoad::Empty));
        bool found = false;
        r.FindWordIndex(c.LearnAfter ? QStringLiteral("later. ") : QStringLiteral("sentence. "), found);
        EXPECT_EQ(found, c.WordsRead < 0);
        if (c.WordsRead >= 0)
            EXPECT_EQ(r.Count(), c.WordsRead);
    }
}

TEST_F(LearnedWordsFile, DailyCollectionRunsOnANewDay)
{
    {
        TAutoLearnEngine e;
        e.LoadFromFile(File(), false);
        Fill(e);
        ASSERT_TRUE(e.SaveToFile());
    }
    TAutoLearnEngine r;
    r.LoadFromFile(File(), true);
    EXPECT_TRUE(r.Modified());
    for (int i = 0; i < r.Count(); ++i)
        EXPECT_EQ(r.Word(i).Age, 1);
    r.SetGarbageTraceFolder(dir.path());
    r.SetMaximumWordLife(1);
    r.CollectGarbage();
    EXPECT_EQ(r.Count(), 0);
    QFile trace(dir.filePath(QStringLiteral("garbage.txt")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_EQ(trace.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const QString text = QString::fromUtf8(trace.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Garbage collection started")));
    EXPECT_TRUE(text.contains(QStringLiteral("quick ")));
}

} // namespace
} // namespace bvx
