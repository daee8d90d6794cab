/*
 * Checks what a phrase keeps beside its text: tags, HTML images, embedded files and recordings,
 * and also the temporary folder these files live in and the counter variable. The file tests write
 * a source into the fixture's temporary directory, hand it to the phrase and then look at the
 * phrase's own copy under FilesFolder. Several tests depend on a sequence, such as adding a file,
 * changing the copy and asking twice whether it was updated.
 */
#include "test_doubles.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Replaces a file of the same name, since opening for writing truncates it. The directory is given
// without a trailing slash, because one is added here.
QString WriteSource(const QString &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

TEST(Tags, AddTagRules)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    QString added;
    // The "#" signs go but the blank stays, so this makes one tag "ab cd" and not two.
    EXPECT_TRUE(p->AddTag(QStringLiteral("#ab #cd"), added));
    EXPECT_EQ(added, QStringLiteral("ab cd"));
    EXPECT_TRUE(p->AddTag(QString(40, u'x'), added));
    EXPECT_EQ(added.size(), 32);
    // Tags are compared without regard to case, so this is a duplicate. A refused tag also empties
    // the output string left by the call before.
    EXPECT_FALSE(p->AddTag(QStringLiteral("AB CD"), added));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(p->AddTag(QStringLiteral(" # "), added));
    // Each tag is written with a leading "#" and a closing carriage return. The second one has
    // been cut from 40 to 32 characters.
    EXPECT_EQ(p->TagsListString(), QStringLiteral("#ab cd\r#") + QString(32, u'x') + u'\r');
    EXPECT_EQ(t.main->tagIndex.count(QStringLiteral("ab cd")), 1u);
    EXPECT_TRUE(p->DeleteTag(QStringLiteral("AB CD")));
    EXPECT_EQ(t.main->tagIndex.count(QStringLiteral("ab cd")), 0u);
    // One tag is left, so index 5 is out of range and must be refused without harm.
    EXPECT_FALSE(p->DeleteTagAt(5));
    t.file->readOnly = true;
    EXPECT_FALSE(p->AddTag(QStringLiteral("later"), added));
}

TEST(Files, HtmlImageIsNamedByCrc)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    const QByteArray data("image bytes");
    const QString src = WriteSource(t.temp.path(), QStringLiteral("pic.png"), data);
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    // The expected name is 24 zeros and the CRC as 8 upper-case hex digits, 32 characters in all.
    // The extension is added after toUpper and so keeps its case.
    const QString expected = QString(24, u'0') + QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper() +
                             QStringLiteral(".png");
    EXPECT_EQ(p->TakeHTMLImage(src), QStringLiteral("[QOZ_IMAGE/%1]").arg(expected));
    EXPECT_TRUE(QFileInfo::exists(p->FilesFolder() + expected));
    // HTML that refers to the same source by a file address ends up with the same name, as the
    // name depends on the bytes. The image list therefore still has one entry.
    p->SetDataStream(QStringLiteral("x"), {}, false, false, {}, {}, nullptr, nullptr,
                     QStringLiteral("<img src=\"file://%1\">").arg(src));
    EXPECT_EQ(p->HTMLImages(), QStringList{expected});
    EXPECT_TRUE(p->StoredHTML().contains(QStringLiteral("[QOZ_IMAGE/%1]").arg(expected)));
}

TEST(Files, EmbeddedFilesAreReplacedAndWatched)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    const QString src = WriteSource(t.temp.path(), QStringLiteral("doc.txt"), "one");
    p->AddEmbFile(src);
    // A second file of the same name replaces the first: the list keeps one entry and the content
    // becomes "two".
    p->AddEmbFile(WriteSource(t.temp.path(), QStringLiteral("doc.txt"), "two"));
    ASSERT_EQ(p->Files(), QStringList{QStringLiteral("doc.txt")});
    EXPECT_EQ(ReadFileBytes(p->EmbeddedFile()), QByteArray("two"));
    EXPECT_FALSE(p->CheckEmbFilesUpdated());
    // Waits for more than a second, so the new modification time differs even where file times are
    // kept in whole seconds.
    QThread::msleep(1100);
    // FilesFolder ends in a slash and WriteSource adds its own, hence the chopped character.
    WriteSource(p->FilesFolder().chopped(1), QStringLiteral("doc.txt"), "three");
    EXPECT_TRUE(p->CheckEmbFilesUpdated());
    // The check before this one has taken note of the new state, so the same change is not
    // reported twice.
    EXPECT_FALSE(p->CheckEmbFilesUpdated());
    p->DeleteEmbFile(0);
    EXPECT_FALSE(p->HasFiles());
}

TEST(Files, TwoPhrasesKeepSameNamedFilesApart)
{
    TreeFixture t;
    TQozPhrase *a = t.Phrase(t.file, QStringLiteral("a"));
    TQozPhrase *b = t.Phrase(t.file, QStringLiteral("b"));
    a->AddEmbFile(WriteSource(t.temp.path(), QStringLiteral("same.txt"), "A"));
    // The source with text "A" is overwritten here, so phrase a can return "A" just from a copy of
    // its own.
    b->AddEmbFile(WriteSource(t.temp.path(), QStringLiteral("same.txt"), "B"));
    EXPECT_EQ(ReadFileBytes(a->EmbeddedFile()), QByteArray("A"));
    EXPECT_EQ(ReadFileBytes(b->EmbeddedFile()), QByteArray("B"));
}

TEST(Files, RecordingsAreFoundByTheirMacro)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    // A macro whose recording has no file on disk adds nothing to the list.
    p->SetDataStream(QStringLiteral("{#sequorix missing}"), {}, false, false, {}, {}, nullptr,
                     nullptr, {});
    EXPECT_TRUE(p->SQFiles().isEmpty());
    const QString root = ProgramTempFolder(true);
    QDir().mkpath(root + QStringLiteral("ClbData"));
    WriteSource(root + QStringLiteral("ClbData"), QStringLiteral("rec.sqx"), "steps");
    // The name rec is used by two macros, one with a further option and one escaped by
    // backslashes, yet the file is listed once.
    p->SetDataStream(QStringLiteral("go {#sequorix rec -variablename v} \\\\\\{#kestrawl rec}"), {},
                     false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_EQ(p->SQFiles(), QStringList{QStringLiteral("rec.sqx")});
}

TEST(Files, SafeNamesAndPrivateFolder)
{
    // Both kinds of slash count as separators and the last part is kept. A name of just ".."
    // becomes empty, so it cannot lead out of a folder.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{"a.png", "a.png"},     {"../../etc/passwd", "passwd"}, {"..", ""},
                 {"dir\\x.sqx", "x.sqx"}, {"/abs/y", "y"},               {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(SafeBaseName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    TreeFixture t;
    const QString link = t.temp.path() + QStringLiteral("/linked");
    QDir().mkpath(t.temp.path() + QStringLiteral("/elsewhere"));
    ASSERT_EQ(symlink(QFile::encodeName(t.temp.path() + QStringLiteral("/elsewhere")).constData(),
                      QFile::encodeName(link).constData()),
              0);
    // The configured folder is a symbolic link, and ProgramTempFolder must throw rather than use
    // the directory behind it.
    Services().tempFolder = link + u'/';
    EXPECT_THROW(ProgramTempFolder(true), EQozFileError);
    Services().tempFolder = t.temp.path() + QStringLiteral("/fresh/");
    const QString made = ProgramTempFolder(true);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(made).constData(), &st), 0);
    // The mask keeps the permission bits alone: the new folder is open to its owner and to no one
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString target = t.temp.path() + QStringLiteral("/target");
    WriteSource(t.temp.path(), QStringLiteral("target"), "keep");
    const QString trap = t.temp.path() + QStringLiteral("/trap");
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(trap).constData()), 0);
    // The write must fail on the link itself; the content of the target shows that nothing went
    // through it.
    EXPECT_FALSE(WriteFileNoFollow(trap, "overwritten"));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("keep"));
}

TEST(CounterVariable, CountsOnEveryUseExceptPreview)
{
    TreeFixture t;
    auto *v = static_cast<TQozVariable *>(
        t.file->InsertNew(t.file->LastChild(), dtVariable, QStringLiteral("n"), QString(), true));
    // AsText returns the current value and then adds the increment, so two calls give "0" and "1"
    // and leave 2. In preview the text is still "2" but the value does not move on.
    EXPECT_EQ(v->AsText(), QStringLiteral("0"));
    EXPECT_EQ(v->AsText(), QStringLiteral("1"));
    EXPECT_FALSE(t.main->updatedEvents.empty());
    t.macros.preview = true;
    EXPECT_EQ(v->AsText(), QStringLiteral("2"));
    EXPECT_EQ(v->Value(), 2);
    t.macros.preview = false;
    v->SetIncrement(-1);
    v->AsText();
    EXPECT_EQ(v->Value(), 1);
    v->SetIncrement(0);
    v->AsText();
    EXPECT_EQ(v->Value(), 1);
    // The next step would pass the largest int, so AsText must throw instead of wrapping round to
    // a negative number.
    v->SetValue(std::numeric_limits<int>::max());
    v->SetIncrement(1);
    EXPECT_THROW(v->AsText(), ERangeError);
    EXPECT_EQ(v->PasteType(), 1);
    // The paste type of a variable is fixed at 1 and the setter has no effect on it.
    v->SetPasteType(0);
    EXPECT_EQ(v->PasteType(), 1);
}

} // namespace
