/*
 * Checks how a phrase file is loaded, moved, saved and kept in a cache copy, using real files
 * below the fixture's folder. Load tests write chosen bytes to a path, point a new file object at
 * it with SetLocationPath, call LoadFile and read the outcome from BlockReason. Save tests go the
 * other way: they change the object, call SaveFile and compare the bytes on disk before and after.
 * SetLocationPath just names the place, while SetLocation also checks it, saves at the old place
 * and loads from the new one. The fixture collects messages, boxes and log lines and supplies the
 * typed passwords, so each test makes its own.
 */
#include "file_fixture.h"

#include "phrasefiles/file_texts.h"
#include "foundation/web_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Puts the byte order mark FF FE before the text. utf16() gives the units in the machine's own
// order, which agrees with this mark on a little-endian machine. The length counts two bytes per
// unit, so "<a" becomes 2 + 4 = 6 bytes.
QByteArray Utf16(const QString &s)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    return out;
}

// The archive comment is a list of 11 fields, all "0" except the first, which holds the version of
// the writing program. A test for a newer program changes just that field.
QStringList Comment(const QString &first = QStringLiteral("16.0.103"))
{
    QStringList c(11, QStringLiteral("0"));
    c[0] = first;
    return c;
}

// A valid document with one phrase, as this program writes it.
QByteArray SampleDocument(FileFixture &fx)
{
    TQozFile *f = fx.NewFile(QStringLiteral("Sample"));
    FileFixture::AddPhrase(f, QStringLiteral("Hello"), QStringLiteral("Hello there"));
    // This is the document alone, without an archive around it; the callers pack it with the
    // password and comment they want to test, or write it bare.
    const QByteArray doc = f->GenerateDocument();
    // The temporary file object is removed so that it does not remain beside the one under test.
    f->Delete(true);
    return doc;
}

} // namespace

// Every kind of unusable file has to end in its own block reason. The number of error messages
// differs: a wrong password and a newer version are told by the reason alone.
TEST(LocalLoad, ErrorsEndInBlockReasonsAndReportOnce)
{
    struct Case {
        const char *name;
        int reason;
        int fileErrorMessages;
        std::function<QByteArray(FileFixture &)> bytes;
    };
    const std::vector<Case> cases = {
        {"not an archive", brNotReadable, 1,
         [](FileFixture &) { return QByteArray("PK\x03\x04 not really a zip archive"); }},
        {"xml error", brXMLError, 1,
         [](FileFixture &) {
             // The folder element is still open when the document closes. Archive, comment and
             // password are right, so it is the XML parser that fails.
             return WriteQzpArchive(Utf16(QStringLiteral("<phrases><folder><description>x"
                                                         "</description></phrases>")),
                                    Comment(), QzpArchivePassword());
         }},
        {"wrong password", brWrongPassword, 0,
         [](FileFixture &fx) {
             // The document itself is good, but it is packed with a user password and the fixture
             // has no typed answers queued.
             return WriteQzpArchive(SampleDocument(fx), Comment(), QzpUserPassword("secret"));
         }},
        // 64 MiB of blanks packed into a few dozen KiB, as a zip bomb is made:
        // refused like a downloaded copy instead of filling the memory.
        {"unpacks far beyond its size", brNotReadable, 1,
         [](FileFixture &) {
             return WriteQzpArchive(QByteArray(64 * 1024 * 1024, ' '), Comment(), QzpArchivePassword());
         }},
        {"newer program", brNewerVersion, 0,
         [](FileFixture &fx) {
             return WriteQzpArchive(SampleDocument(fx), Comment(QStringLiteral("99.1.2")),
                                    QzpArchivePassword());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case starts the message count at zero.
        FileFixture fx;
        const QString path = fx.Path(QStringLiteral("in.qzp"));
        // Building the bytes may create and delete a file object in the same fixture, so it is
        // done before the tested object is made.
        FileFixture::WriteAll(path, c.bytes(fx));
        TQozFile *f = fx.NewFile(QString());
        f->SetLocationPath(path);
        // The result is not looked at; the block reason tells the cases apart.
        f->LoadFile(false);
        EXPECT_EQ(f->BlockReason(), c.reason);
        EXPECT_EQ(fx.window.Count(WM_FILEERROR), c.fileErrorMessages);
        if (c.fileErrorMessages) {
            EXPECT_EQ(fx.window.messages.front().w, ftLocal);
            EXPECT_EQ(fx.window.messages.front().l, 0);
        }
        // The case is picked by its name, so renaming it in the table would skip these checks
        // without a failure.
        if (QLatin1String(c.name) == QLatin1String("unpacks far beyond its size")) {
            // The message names the file and why.
            EXPECT_TRUE(f->LastXMLError().startsWith(path + QStringLiteral(" is not opened: it would unpack")))
                << f->LastXMLError().toStdString();
            EXPECT_EQ(f->Count(), 0);
        }
        if (c.reason == brNewerVersion) {
            // The version is packed in steps of a thousand: 99.1.2 gives 99 * 1000000 + 1 * 1000 +
            // 2 = 99001002.
            EXPECT_EQ(f->FileVersion(), 99001002);
            EXPECT_EQ(f->Count(), 0);
        }
        // Whatever the reason, a blocked file reports itself read-only, which matters because its
        // tree does not hold what is on disk.
        EXPECT_TRUE(f->GetReadOnly(true));
    }
}

TEST(LocalLoad, FormsOfLocalFiles)
{
    FileFixture fx;
    // 0-byte file: new, named after the file, not loaded while it has no children.
    const QString empty = fx.Path(QStringLiteral("Empty Notes.qzp"));
    FileFixture::WriteAll(empty, {});
    TQozFile *a = fx.NewFile(QString());
    a->SetLocationPath(empty);
    a->LoadFile(false);
    EXPECT_EQ(a->Description(), QStringLiteral("Empty Notes"));
    // An empty file stays marked as not loaded, while the missing file below has no block reason
    // at all.
    EXPECT_EQ(a->BlockReason(), brNotLoaded);

    // A missing file is new and writable; its first save writes it.
    TQozFile *b = fx.NewFile(QString());
    b->SetLocationPath(fx.Path(QStringLiteral("fresh.qzp")));
    b->LoadFile(false);
    EXPECT_EQ(b->BlockReason(), brNone);
    EXPECT_EQ(b->Description(), QStringLiteral("fresh"));
    // Nothing was changed since the load, yet the save writes, because there is no file at the
    // path.
    EXPECT_TRUE(b->SaveFile());
    EXPECT_TRUE(QFileInfo::exists(fx.Path(QStringLiteral("fresh.qzp"))));

    // An old bare document without archive.
    const QString bare = fx.Path(QStringLiteral("old.qzp"));
    FileFixture::WriteAll(bare, SampleDocument(fx));
    TQozFile *c = fx.NewFile(QString());
    c->SetLocationPath(bare);
    c->LoadFile(false);
    EXPECT_EQ(c->BlockReason(), brNone);
    ASSERT_TRUE(c->FirstChild());
    EXPECT_EQ(c->FirstChild()->Description(), QStringLiteral("Hello"));
    // The end of the load made the trash folder, last.
    ASSERT_TRUE(c->GetTrashFolder());
    EXPECT_EQ(c->LastChild(), c->GetTrashFolder());
    // Adding the trash folder at the end of the load must not count as a change, or each file
    // opened this way would ask to be saved.
    EXPECT_FALSE(c->Modified());
}

TEST(LocalLoad, PasswordArchiveOpensWithTheTypedPassword)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("locked.qzp"));
    FileFixture::WriteAll(path, WriteQzpArchive(SampleDocument(fx), Comment(), QzpUserPassword("secret")));
    // The answers are given in order: "guess" is refused, the user is asked again and "secret"
    // opens the file, which makes two questions.
    fx.answers = {QStringLiteral("guess"), QStringLiteral("secret")};
    fx.rememberPassword = true;
    TQozFile *f = fx.NewFile(QString());
    f->SetLocationPath(path);
    f->LoadFile(false);
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_EQ(fx.passwordAsks, 2);
    ASSERT_TRUE(f->FirstChild());
    EXPECT_EQ(f->Password(), QStringLiteral("secret"));
    // The remembered password opens it again without asking.
    f->LoadFile(false);
    EXPECT_EQ(f->BlockReason(), brNone);
    // Still two, so the second load took the remembered password and did not ask.
    EXPECT_EQ(fx.passwordAsks, 2);
    // The stored form reads back; it is not the plain text.
    EXPECT_NE(f->SavedLoadPassword(), QStringLiteral("secret"));
    // The stored form can be turned back, so it is not a hash: the plain password is needed to
    // open the archive again.
    EXPECT_EQ(TQozFile::PlainPassword(f->SavedLoadPassword()), QStringLiteral("secret"));
}

TEST(LocalSave, APasswordSetOrRemovedIsWrittenAtOnceAndLeavesNothingUnsaved)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("p.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    FileFixture::AddPhrase(f, QStringLiteral("One"), QStringLiteral("1"));
    ASSERT_TRUE(f->SaveFile());
    int copies = 0;
    // The rows build on each other. The second is refused and must leave the password of the first
    // in force, which is why its load switch is still expected to be on; the third removes it.
    const struct {
        const char *password;
        bool start, open, view;
        bool ok;          // the write succeeds
        bool asksOnLoad;  // the file's load switch
    } steps[] = {
        {"secret", true, false, false, true, true},
        {"secret", false, false, false, false, true}, // no switch: refused, nothing changes
        {"", false, false, false, true, false},        // removed
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.password << s.start << s.open << s.view);
        const QByteArray before = FileFixture::ReadAll(path);
        // Cleared first, so that a modified flag seen afterwards can come only from the call.
        f->SetModified(false);
        EXPECT_EQ(f->ProcPWDWrite(QString::fromUtf8(s.password), s.start, s.open, s.view, true), s.ok);
        // The file was written by the call: nothing is left to save.
        EXPECT_FALSE(f->Modified());
        // The bytes differ exactly when the call succeeded: a refused call must not touch the
        // file.
        EXPECT_EQ(FileFixture::ReadAll(path) != before, s.ok);
        EXPECT_EQ(f->CheckPwdOnLoad(), s.asksOnLoad);
        // What was written reads back with the phrase.
        const QString copy = fx.Path(QStringLiteral("copy%1.qzp").arg(++copies));
        // Reads from a copy with its own name, copy1 to copy3, so that the second object does not
        // share the path of the first.
        FileFixture::WriteAll(copy, FileFixture::ReadAll(path));
        // Queued for every step, although after the third the file opens without a question.
        fx.answers = {QStringLiteral("secret")};
        TQozFile *g = fx.NewFile(QString());
        g->SetLocationPath(copy);
        g->LoadFile(false);
        EXPECT_EQ(g->BlockReason(), brNone);
        ASSERT_TRUE(g->FirstChild());
        EXPECT_EQ(g->FirstChild()->Description(), QStringLiteral("One"));
    }
}

// In this older form the archive opens with the program's own password, and the user's password
// lies in a second entry, pwd.xml, which is checked separately.
TEST(LocalLoad, OldPasswordDocument)
{
    FileFixture fx;
    struct Case {
        const char *name;
        QByteArray pwdXml;
        std::deque<QString> answers;
        bool opens;
    };
    const QString stored = TQozFile::StoredPasswordForm(QStringLiteral("open sesame"));
    // The password goes into the document in its stored form and then as Base64.
    const QByteArray good = "<?xml version=\"1.0\"?><pwd_doc><pwd>" +
                            stored.toUtf8().toBase64() + "</pwd><pwdonopen>True</pwdonopen></pwd_doc>";
    const std::vector<Case> cases = {
        {"right password", good, {QStringLiteral("open sesame")}, true},
        {"cancelled", good, {}, false},
        {"unreadable document opens", QByteArray("<not xml"), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZipWriter w;
        // Both entries use the same archive password, so opening the zip does not yet show whether
        // the user knows the right one.
        w.Add(QStringLiteral("phrases.qzp"), SampleDocument(fx), QzpArchivePassword());
        w.Add(QStringLiteral("pwd.xml"), c.pwdXml, QzpArchivePassword());
        TQzpArchive zip;
        zip.Open(w.Save("16.0.103"));
        fx.answers = c.answers;
        TQozFile *f = fx.NewFile(QString());
        // An empty queue of answers stands for a cancelled question. With the unreadable document
        // there is no password to compare, so the file opens although no answer is queued.
        EXPECT_EQ(f->DoCheckPassWordOld(zip, QStringLiteral("?"), QStringLiteral("file")), c.opens);
        EXPECT_TRUE(f->ReadPwdDocument(zip));
        // Compared by the document and not by the outcome: in the cancelled case the switch was
        // read as well, even though the file did not open. The unreadable document leaves it off.
        EXPECT_EQ(f->CheckPwdOnOpen(), c.pwdXml == good);
    }
}

// SetLocation returns 1 when the location is accepted, 2 when another open file has it and 0 when
// it cannot be used.
TEST(SetLocation, ResultsByCase)
{
    FileFixture fx;
    TQozFile *other = fx.NewFile(QStringLiteral("Other"));
    ASSERT_EQ(other->SetLocation(fx.Path(QStringLiteral("other.qzp")), ftLocal, true, false), 1);

    TQozFile *f = fx.NewFile(QStringLiteral("Mine"));
    ASSERT_EQ(f->SetLocation(fx.Path(QStringLiteral("mine.qzp")), ftLocal, true, false), 1);
    // The new location renames the file after its base name, so "Mine" has become "mine".
    EXPECT_EQ(f->Description(), QStringLiteral("mine"));
    // This phrase exists in memory only. If one of the cases below loaded anything, it would be
    // lost and the count would change.
    FileFixture::AddPhrase(f, QStringLiteral("kept in memory"), QString());
    const int children = f->Count();

    struct Case {
        const char *name;
        QString path;
        int kind;
        int result;
    };
    // All of these leave the file where it is. The address fails on its ending, and the path below
    // /proc fails because no folder can be created there, whatever rights the user has.
    const std::vector<Case> cases = {
        {"same kind and path: nothing happens", fx.Path(QStringLiteral("mine.qzp")), ftLocal, 1},
        {"duplicate of another open file", fx.Path(QStringLiteral("other.qzp")), ftLocal, 2},
        {"web address without .qzp", QStringLiteral("http://example.org/phrases.zip"), ftURL, 0},
        {"local path that cannot be written", QStringLiteral("/proc/no-such-dir/x.qzp"), ftLocal, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the duplicate message must come from the call that follows.
        fx.log.clear();
        EXPECT_EQ(f->SetLocation(c.path, c.kind, true, false), c.result);
        EXPECT_EQ(f->Count(), children);
        EXPECT_EQ(f->QozFileType(), ftLocal);
        EXPECT_EQ(f->StoredLocalLocation(), fx.Path(QStringLiteral("mine.qzp")));
        if (c.result == 2) {
            EXPECT_TRUE(fx.log.contains(QStringLiteral("Duplicate location")));
        }
    }
    // A usable new path saves at the old place first, then loads the new one.
    f->SetModified(true);
    // The modified flag set just before makes the move write the old file first; the phrase added
    // above would otherwise be lost with the load.
    EXPECT_EQ(f->SetLocation(fx.Path(QStringLiteral("sub/new.qzp")), ftLocal, true, false), 1);
    EXPECT_TRUE(QFileInfo::exists(fx.Path(QStringLiteral("mine.qzp"))));
    // The folder of the new location is created at once, but the file itself is not there until a
    // later save.
    EXPECT_FALSE(QFileInfo::exists(fx.Path(QStringLiteral("sub/new.qzp"))));
    EXPECT_TRUE(QDir(fx.Path(QStringLiteral("sub"))).exists());
    EXPECT_EQ(f->Description(), QStringLiteral("new"));
    EXPECT_TRUE(f->LocationChanged());
}

TEST(SetLocation, ShouldSaveFalseSkipsTheNextSave)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    ASSERT_EQ(f->SetLocation(fx.Path(QStringLiteral("a.qzp")), ftLocal, true, false), 1);
    QStringList seen;
    // Set after the first SetLocation, so it sees just the move from a to b. shouldSave is passed
    // by reference, and setting it to false cancels the save at the old place.
    fx.main->Events.OnFileLocationChanged = [&](TCustomQozFile *, const QString &oldPath,
                                                const QString &newPath, bool &shouldSave) {
        seen << oldPath << newPath;
        shouldSave = false;
    };
    f->SetModified(true);
    ASSERT_EQ(f->SetLocation(fx.Path(QStringLiteral("b.qzp")), ftLocal, true, false), 1);
    // The handler ran once with both paths. Since a.qzp was not written before the move, its
    // absence below shows that the save was left out.
    EXPECT_EQ(seen, QStringList({fx.Path(QStringLiteral("a.qzp")), fx.Path(QStringLiteral("b.qzp"))}));
    // The save at the old location was skipped.
    EXPECT_FALSE(QFileInfo::exists(fx.Path(QStringLiteral("a.qzp"))));
}

// Goes through the conditions of a save in turn, comparing the bytes on disk, because SaveFile
// returns true also when it has written nothing.
TEST(LocalSave, WhatIsWritten)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("s.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    FileFixture::AddPhrase(f, QStringLiteral("One"), QStringLiteral("1"));
    // A missing file is written even without changes.
    f->SetModified(false);
    ASSERT_TRUE(f->SaveFile());
    const QByteArray first = FileFixture::ReadAll(path);
    ASSERT_FALSE(first.isEmpty());
    // Unmodified and existing: not rewritten.
    QThread::msleep(5);
    ASSERT_TRUE(f->SaveFile());
    // The pause before the save matters: a rewrite would carry later times and so give other
    // bytes, even with the same content.
    EXPECT_EQ(FileFixture::ReadAll(path), first);
    // Modified: rewritten.
    f->SetModified(true);
    ASSERT_TRUE(f->SaveFile());
    EXPECT_NE(FileFixture::ReadAll(path), first);
    EXPECT_FALSE(f->Modified());
    // StopAllSaving and SkipSave write nothing.
    const QByteArray second = FileFixture::ReadAll(path);
    f->SetModified(true);
    FileServices().StopAllSaving = true;
    EXPECT_TRUE(f->SaveFile());
    // The switch belongs to the shared services and not to this file, so it is set back at once;
    // left on, it would keep later saves from writing.
    FileServices().StopAllSaving = false;
    f->SkipSave = true;
    EXPECT_TRUE(f->SaveFile());
    // SkipSave holds for one save: the call that obeys it also clears it.
    EXPECT_FALSE(f->SkipSave);
    EXPECT_EQ(FileFixture::ReadAll(path), second);
}

TEST(LocalLoad, ANewerFileOnDiskNeedsAnUpdate)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("u.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    FileFixture::AddPhrase(f, QStringLiteral("One"), QStringLiteral("1"));
    ASSERT_TRUE(f->SaveFile());
    // Loaded again so that the remembered file date comes from a read, as for a file the user has
    // opened.
    f->LoadFile(false);
    EXPECT_FALSE(f->CheckNeedUpdate()) << "as read";
    // Another program writes the file later.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Qt changes a file time only through an open file. A minute ahead is far more than the
    // precision of any file system in use.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(f->CheckNeedUpdate());
    // A blocked file, a special file and a missing file are never out of date.
    f->SetBlockReason(brNotReadable);
    // The disk copy is still the newer one here, so the block alone turns the answer to false.
    EXPECT_FALSE(f->CheckNeedUpdate());
    // The block is lifted again, so that the next check fails for the missing file and not for
    // this reason.
    f->SetBlockReason(brNone);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(f->CheckNeedUpdate());
    EXPECT_FALSE(fx.main->EnsureLastItemsFolder()->CheckNeedUpdate());
}

TEST(LocalSave, ReadOnlyFileIsReportedAndKept)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("ro.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    FileFixture::AddPhrase(f, QStringLiteral("One"), QStringLiteral("1"));
    ASSERT_TRUE(f->SaveFile());
    const QByteArray before = FileFixture::ReadAll(path);
    // Takes away the write permission for everyone after a normal first save, so there is content
    // that can be compared.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    f->SetModified(true);
    // The save returns true although the file keeps its old bytes. The box and the read-only flag
    // are what tell of it, so the result alone is no proof of writing.
    EXPECT_TRUE(f->SaveFile());
    EXPECT_EQ(FileFixture::ReadAll(path), before);
    ASSERT_EQ(fx.boxes.size(), 1);
    EXPECT_TRUE(fx.boxes.front().startsWith(QStringLiteral("text825 | text3788")));
    EXPECT_TRUE(f->ReadOnlyFlag());
}

TEST(LocalSave, FailedSaveKeepsTheContentInTheCacheCopy)
{
    FileFixture fx;
    // The target is a folder, so the rename over it fails.
    const QString path = fx.Path(QStringLiteral("blocked.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    // Makes a folder with a subfolder at the path of the file. A file cannot be renamed over a
    // folder, so writing fails at its last step.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
    FileFixture::AddPhrase(f, QStringLiteral("Precious"), QStringLiteral("do not lose me"));
    f->SetModified(true);
    EXPECT_FALSE(f->SaveFile());
    // After the failure the object works on the cache copy, and GetCurrentFile gives that path
    // instead of the real one.
    EXPECT_TRUE(f->CacheLoaded());
    EXPECT_EQ(fx.backups, 2); // before writing, and after the failure
    const QString cache = f->CachePath();
    // A local file normally has no cache path; it has one here because the save failed.
    ASSERT_FALSE(cache.isEmpty());
    EXPECT_TRUE(cache.startsWith(fx.Path(QStringLiteral("data/Local_Cache_"))));
    EXPECT_EQ(f->GetCurrentFile(true), cache);

    // The copy holds the content.
    TQozFile *g = fx.NewFile(QStringLiteral("Reader"));
    // Read by another object straight from the copy's bytes, so the phrase cannot come from the
    // memory of the first.
    ASSERT_TRUE(g->LoadFromArchiveBytes(FileFixture::ReadAll(cache), true));
    ASSERT_TRUE(g->FirstChild());
    EXPECT_EQ(g->FirstChild()->Description(), QStringLiteral("Precious"));
}

TEST(CacheCopies, NamesHashTheUtf8Path)
{
    FileFixture fx;
    TQozFile *a = fx.NewFile(QStringLiteral("A"));
    TQozFile *b = fx.NewFile(QStringLiteral("B"));
    // The two addresses differ in one letter outside ASCII. A conversion that lost such letters
    // would give both the same hash and so one common cache file.
    a->SetLocation(QStringLiteral("http://example.org/m\u00fcller.qzp"), ftURL, true, false);
    b->SetLocation(QStringLiteral("http://example.org/m\u00f6ller.qzp"), ftURL, true, false);
    const QString ca = a->CachePath(), cb = b->CachePath();
    EXPECT_TRUE(ca.startsWith(fx.Path(QStringLiteral("data/HTTP_Cache_"))));
    EXPECT_NE(ca, cb);
    // The 17 characters are the 11 of "HTTP_Cache_" and the first 6 hex digits of the MD5 of the
    // address in UTF-8.
    EXPECT_EQ(ca.mid(ca.lastIndexOf(u'/') + 1, 17),
              QStringLiteral("HTTP_Cache_") +
                  MD5HexUtf8(QStringLiteral("http://example.org/m\u00fcller.qzp")).left(6));
    // A local file off a remote drive has no copy; without caching none either.
    TQozFile *c = fx.NewFile(QStringLiteral("C"));
    c->SetLocationPath(fx.Path(QStringLiteral("local.qzp")));
    EXPECT_TRUE(c->CachePath().isEmpty());
    a->SetCanCache(false);
    EXPECT_TRUE(a->CachePath().isEmpty());
}

// The .qza ending selects a form without an archive: UTF-16 text after a byte order mark, in which
// the phrase texts are not readable.
TEST(MobileFiles, NoArchiveEncipheredValuesAndTheShortCacheForm)
{
    FileFixture fx;
    const QString path = fx.Path(QStringLiteral("phone.qza"));
    TQozFile *f = fx.NewFile(QStringLiteral("Phone"));
    f->SetLocationPath(path);
    EXPECT_TRUE(f->IsMobileFile());
    EXPECT_FALSE(f->IsQZP());
    FileFixture::AddPhrase(f, QStringLiteral("Sig"), QStringLiteral("Best regards"));
    f->SetModified(true);
    ASSERT_TRUE(f->SaveFile());
    const QByteArray bytes = FileFixture::ReadAll(path);
    // Has to hold before the next step, which skips these two bytes without looking and halves the
    // rest: a file of 10 bytes has 4 units.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("<min_ver>16.0.103</min_ver>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<deviceos>")));
    // There is no archive password around this file, so the values themselves must not stand in it
    // as plain text.
    EXPECT_FALSE(text.contains(QStringLiteral("Best regards")));

    QByteArray cache;
    // The same object written to a stream gives the short form: the minimum version is 0 and the
    // device element is left out.
    ASSERT_TRUE(f->WriteToStream(cache));
    const QString cacheText = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(cache.constData() + 2), (cache.size() - 2) / 2);
    EXPECT_TRUE(cacheText.contains(QStringLiteral("<min_ver>0</min_ver>")));
    EXPECT_FALSE(cacheText.contains(QStringLiteral("<deviceos>")));

    TQozFile *g = fx.NewFile(QString());
    g->SetLocationPath(path);
    g->LoadFile(false);
    // The enciphered form has to read back by the ordinary load, chosen by the ending of the path.
    EXPECT_EQ(g->BlockReason(), brNone);
    ASSERT_TRUE(g->FirstChild());
    EXPECT_EQ(g->FirstChild()->Description(), QStringLiteral("Sig"));
}
