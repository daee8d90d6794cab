// Attached files and tags of phrases on real phrase databases.

#include "phrasedata_sql/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace bvx;
using namespace bvx::test;

namespace {

// Helpers for checking the embfiles table directly. The tests use type 0 for the picture of a
// phrase, type 2 for the images of its HTML text and type 4 for attached files.
class FileRows : public DBFixture {
protected:
    // Counts over every level, as the query has no lid condition. One commits after reading, so
    // each call sees the current state of the table.
    qint64 Rows(const QString &key, int type)
    {
        return One(QStringLiteral("SELECT COUNT(*) FROM embfiles WHERE id = :id AND type = :t"),
                   {{QStringLiteral("id"), key}, {QStringLiteral("t"), type}})
            .toLongLong();
    }
    // A small file outside the program's folders.
    QString Source(const QString &name, const QByteArray &data)
    {
        QDir().mkpath(fDir.path() + QStringLiteral("/src"));
        const QString path = fDir.path() + QStringLiteral("/src/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // The QFile closes when it goes out of scope here, so the bytes are on disk before the
        // caller uses the path.
        return path;
    }
    // Each image has its own name and bytes: Images(3) refers to i0.png, i1.png and i2.png,
    // holding image0, image1 and image2.
    QString Images(int n)
    {
        QString html = QStringLiteral("<p>");
        for (int i = 0; i < n; ++i)
            html += QStringLiteral("<img src=\"%1\">")
                        .arg(Source(QStringLiteral("i%1.png").arg(i), QByteArray("image") + QByteArray::number(i)));
        return html + QStringLiteral("</p>");
    }
};

TEST_P(FileRows, FilesAndTagsSurviveAFreshLoad)
{
    // The key outlives the first tree. That tree is destroyed at the end of the inner block, so
    // nothing checked later can come from its nodes.
    QString key;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        // A picture is content of its own view mode.
        TQozPhrase *gp = t.Phrase(f, QStringLiteral("picture"));
        const QByteArray graphic("GRAPHICDATA");
        gp->SetDataStream({}, {}, false, false, {}, QStringLiteral(".png"), nullptr, &graphic, {});
        ASSERT_EQ(gp->GraphicStream(), graphic);
        gp->SaveAllSQL(false);
        EXPECT_EQ(Rows(gp->GetIDStrNoReg(), 0), 1);
        TQozPhrase *p = t.Phrase(f, QStringLiteral("with files"));
        p->SetDataStream(QStringLiteral("text"), {}, false, false, {}, {}, nullptr, nullptr, Images(3));
        ASSERT_EQ(p->HTMLImages().size(), 3);
        p->AddEmbFile(Source(QStringLiteral("notes.txt"), "attached bytes"));
        QString added;
        // The leading # is not part of the tag: the reloaded list further down shows greeting.
        ASSERT_TRUE(p->AddTag(QStringLiteral("#greeting"), added));
        ASSERT_TRUE(p->AddTag(QStringLiteral("Work"), added));
        // The lookup ignores letter case, and the tag has its id before the phrase is saved.
        EXPECT_GT(p->TagID(QStringLiteral("work")), 0);
        p->SaveAllSQL(false);
        key = p->GetIDStrNoReg();
        EXPECT_EQ(Rows(key, 2), 3);
        EXPECT_EQ(Rows(key, 4), 1);
    }
    TAnyDBData second;
    // Servers are read back over a second connection that may not create the database. SQLite goes
    // on with the connection that is already open.
    if (GetParam() != dtSQLite) {
        ASSERT_EQ(Open(second, false), 0) << second.LastDBError.toStdString();
    }
    TreeFixture t;
    SQLFile *g = NewFile(t, GetParam() == dtSQLite ? fDB : second);
    g->LoadSQLChildren(false);
    ASSERT_EQ(g->Count(), 2);
    auto *gp = static_cast<TQozPhrase *>(g->FirstChild());
    // The children come without their content, so the picture has to be loaded before its bytes
    // are compared.
    ASSERT_TRUE(gp->CheckSQLLoaded(true));
    EXPECT_EQ(gp->ViewMode(), 2);
    EXPECT_EQ(gp->GraphicStream(), QByteArray("GRAPHICDATA"));
    EXPECT_EQ(gp->GraphicExt(), QStringLiteral(".png"));
    auto *p = static_cast<TQozPhrase *>(gp->NextData());
    // This check must stand before GetPlainText. The phrase has just been listed with no extra
    // data, and after the text is asked for the files, images and tags are there as well.
    EXPECT_FALSE(p->ExtraDataLoaded());
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("text"));
    EXPECT_EQ(p->Files(), QStringList{QStringLiteral("notes.txt")});
    // A file written to disk by the load does not count as changed, or the next save would write
    // it back for nothing.
    EXPECT_FALSE(p->FileChanged(0));
    EXPECT_EQ(ReadFileBytes(p->FilesFolder() + QStringLiteral("notes.txt")), QByteArray("attached bytes"));
    EXPECT_EQ(p->HTMLImages().size(), 3);
    for (const QString &name : p->HTMLImages())
        EXPECT_TRUE(QFileInfo::exists(p->FilesFolder() + name)) << name.toStdString();
    EXPECT_EQ(p->Tags(), (QStringList{QStringLiteral("greeting"), QStringLiteral("Work")}));
    EXPECT_GT(p->TagID(QStringLiteral("greeting")), 0);
    // The index of the main object is keyed by the lower-case form, while the tag list keeps Work
    // as it was typed.
    EXPECT_EQ(t.main->tagIndex.count(QStringLiteral("work")), 1u);

    // Deleting a tag removes its link row.
    ASSERT_TRUE(p->DeleteTag(QStringLiteral("greeting")));
    // Two links were stored, so one is left. No save is called in between: DeleteTag writes to the
    // database by itself.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datatags WHERE id = :id"), {{QStringLiteral("id"), key}})
                  .toInt(),
              1);
}

TEST_P(FileRows, OnlyChangedFilesAreWritten)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    const QString html = Images(3);
    p->SetDataStream(QStringLiteral("t"), {}, false, false, {}, {}, nullptr, nullptr, html);
    p->AddEmbFile(Source(QStringLiteral("a.txt"), "original"));
    p->SaveAllSQL(false);
    const QString key = p->GetIDStrNoReg();
    ASSERT_EQ(Rows(key, 2), 3);
    // The names are noted now, because the check after the image is dropped has to know which rows
    // existed before.
    const QStringList before = p->HTMLImages();

    // An unchanged file is not written again.
    Exec(QStringLiteral("UPDATE embfiles SET data = :d WHERE id = :id AND type = 4"),
         {{QStringLiteral("id"), key}, {QStringLiteral("d"), QByteArray("row kept")}});
    // Renaming gives the save something to write. The bytes planted in the row differ from those
    // on disk, so they survive only if the save leaves the file row alone.
    p->SetDescription(QStringLiteral("renamed"));
    p->SaveAllSQL(false);
    const QHash<QString, QVariant> id{{QStringLiteral("id"), key}};
    EXPECT_EQ(One(QStringLiteral("SELECT data FROM embfiles WHERE id = :id AND type = 4"), id).toByteArray(),
              QByteArray("row kept"));

    // A file edited on disk is noticed and written.
    const QString path = p->FilesFolder() + QStringLiteral("a.txt");
    ASSERT_TRUE(WriteFileNoFollow(path, "edited"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The modification time is pushed a minute ahead, so the edit is noticed even if it falls
    // within the time resolution of the file system.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    // The first call reports the edit and takes note of it, so the second finds nothing new. The
    // file still counts as unsaved, as the save that follows writes it.
    EXPECT_TRUE(p->CheckEmbFilesUpdated());
    EXPECT_FALSE(p->CheckEmbFilesUpdated());
    p->SaveAllSQL(false);
    EXPECT_EQ(One(QStringLiteral("SELECT data FROM embfiles WHERE id = :id AND type = 4"), id).toByteArray(),
              QByteArray("edited"));

    // Dropping one of three images deletes exactly its row.
    const qsizetype cut = html.lastIndexOf(QStringLiteral("<img"));
    // The text is cut before its last img tag and closed again, which leaves i0.png and i1.png.
    p->SetDataStream(QStringLiteral("t"), {}, false, false, {}, {}, nullptr, nullptr,
                     html.left(cut) + QStringLiteral("</p>"));
    ASSERT_EQ(p->HTMLImages().size(), 2);
    p->SaveAllSQL(false);
    EXPECT_EQ(Rows(key, 2), 2);
    // Each earlier name is checked, not just the count: the two remaining images must keep their
    // names and rows, and the dropped one must have none.
    for (const QString &name : before)
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM embfiles WHERE id = :id AND filename = :n"),
                      {{QStringLiteral("id"), key}, {QStringLiteral("n"), name}})
                      .toInt(),
                  p->HTMLImages().contains(name) ? 1 : 0)
            << name.toStdString();

    // Removing the attached file deletes its row.
    p->DeleteEmbFile(0);
    p->SaveAllSQL(false);
    EXPECT_EQ(Rows(key, 4), 0);
}

TEST_P(FileRows, FilesOfTheCurrentLevelElseLevelOne)
{
    // With rows in level 1 only, level 2 falls back to one.txt. With rows in both, level 2 shows
    // two.txt alone; the lists are not merged.
    const struct {
        bool rowsInLevel2;
        const char *loaded;
    } cases[] = {{false, "one.txt"}, {true, "two.txt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.loaded);
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
        const QString key = p->GetIDStrNoReg();
        const qint64 level2 = AddLevel(fDB.Query);
        CommitIfActive();
        // The rows are written past the phrase object, so LoadEmbFilesSQL has to find them in the
        // database. A positive result means that the row was stored.
        ASSERT_GT(SaveEmbeddedFile(fDB.Query, key, 1, false, "1", QStringLiteral("one.txt"), 4), 0);
        if (c.rowsInLevel2) {
            ASSERT_GT(SaveEmbeddedFile(fDB.Query, key, level2, false, "2", QStringLiteral("two.txt"), 4), 0);
        }
        CommitIfActive();
        // Switching the level of the file is what makes the load look at level 2 first.
        f->curLevel = int(level2);
        p->LoadEmbFilesSQL();
        EXPECT_EQ(p->Files(), QStringList{QString::fromUtf8(c.loaded)});
    }
}

TEST_P(FileRows, FileNamesFromRowsStayInThePhrasesFolder)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
    const QString key = p->GetIDStrNoReg();
    // Names in rows may contain directories. The load keeps just the last part, so
    // ../../escaped.txt becomes escaped.txt and sub/pic.png becomes pic.png.
    ASSERT_GT(SaveEmbeddedFile(fDB.Query, key, 1, false, "evil", QStringLiteral("../../escaped.txt"), 4), 0);
    ASSERT_GT(SaveEmbeddedFile(fDB.Query, key, 1, false, "img", QStringLiteral("sub/pic.png"), 2), 0);
    CommitIfActive();
    p->LoadEmbFilesSQL();
    EXPECT_EQ(p->Files(), QStringList{QStringLiteral("escaped.txt")});
    EXPECT_EQ(p->HTMLImages(), QStringList{QStringLiteral("pic.png")});
    EXPECT_EQ(ReadFileBytes(p->FilesFolder() + QStringLiteral("escaped.txt")), QByteArray("evil"));
    // This is the place the stored name would have led to, two folders above the folder of the
    // phrase.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(p->FilesFolder() + QStringLiteral("../../escaped.txt")).absoluteFilePath()));
}

TEST_P(FileRows, WholeFileReloadsTagsAndFiles)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *a = Saved(t.Phrase(f, QStringLiteral("a"), QStringLiteral("x")));
    TQozPhrase *b = Saved(t.Phrase(f, QStringLiteral("b"), QStringLiteral("y")));
    QString added;
    ASSERT_TRUE(b->AddTag(QStringLiteral("old"), added));
    // The rows change behind the tree: a gets a tag and a file it does not know of, and b loses
    // the link of a tag it still shows.
    ASSERT_GE(AddItemTag(fDB.Query, QStringLiteral("fresh"), 1, a->GetIDStrNoReg()), 0);
    ASSERT_GT(SaveEmbeddedFile(fDB.Query, a->GetIDStrNoReg(), 1, false, "A", QStringLiteral("a.txt"), 4), 0);
    CommitIfActive();
    Exec(QStringLiteral("DELETE FROM datatags WHERE id = :id"), {{QStringLiteral("id"), b->GetIDStrNoReg()}});

    // The reload replaces what the nodes held instead of adding to it. It fills a, empties b, and
    // brings the tag index into line.
    f->LoadSQLTags(QString());
    EXPECT_EQ(a->Tags(), QStringList{QStringLiteral("fresh")});
    EXPECT_TRUE(b->Tags().isEmpty());
    EXPECT_EQ(t.main->tagIndex.count(QStringLiteral("fresh")), 1u);
    EXPECT_EQ(t.main->tagIndex.count(QStringLiteral("old")), 0u);

    // Files are reloaded in the same way, and b, which has no rows, ends with an empty list.
    f->LoadEmbFiles(QString());
    EXPECT_EQ(a->Files(), QStringList{QStringLiteral("a.txt")});
    EXPECT_TRUE(b->Files().isEmpty());
}

// Every test of the suite runs once per driver. SetUp skips the server drivers when no test server
// is configured.
INSTANTIATE_TEST_SUITE_P(Drivers, FileRows, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
