/*
 * Checks how phrase files are written to and read from .qzp archives, working in a temporary
 * directory. A small tree is built in memory and saved. The tests then inspect the archive from
 * outside, through libzip or ReadQzpArchive, or load it into a second TQozFile that shares nothing
 * with the first but the path. Other cases pack damaged or altered content with WriteQzpArchive
 * and expect a particular block reason, or expect a save to leave the bytes alone. SetLocationPath
 * has to come before SaveFile or LoadFile, as it names the file they work on.
 */
#include "foundation/errors.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace bvx;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart has to check existence itself.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so earlier content is replaced. ASSERT_TRUE needs a void
// function, and on failure it leaves only this helper; the calling test runs on. The bytes reach
// the disk when f is closed on return.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Skips the two-byte FF FE mark and reads the rest as 16-bit units: a 10-byte document gives (10 -
// 2) / 2 = 4 units. The document must hold at least the mark.
QString DocumentText(const QByteArray &doc)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(doc.constData() + 2),
                              (doc.size() - 2) / 2);
}

// The directory is deleted with the fixture, so each test declares it first and every file object
// is destroyed before it.
struct Fixture {
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

// The holder owns the file and the returned pointer is only borrowed, so the holder must stay
// alive as long as the pointer is used. The tree is a folder with one phrase in it, followed by a
// phrase at top level; the counts expected in the tests depend on this shape.
TQozFile *NewFileWithContent(std::unique_ptr<TQozFile> &holder)
{
    holder = std::make_unique<TQozFile>(nullptr, nullptr, nullptr, QStringLiteral("Root"), QString());
    TQozFile *f = holder.get();
    auto *folder = static_cast<TCustomQozFolder *>(
        f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false));
    auto *p = static_cast<TQozPhrase *>(
        folder->InsertNew(nullptr, dtPhrase, QStringLiteral("Hello"), QString(), false));
    // The text has characters outside ASCII, and one outside Latin-1, so a lossy encoding on the
    // way to disk would show up in the round trip.
    p->SetData(QStringLiteral("Hello, wörld ✓"), {}, false, false, {}, {}, nullptr, nullptr, {});
    f->InsertNew(f->LastChild(), dtPhrase, QStringLiteral("Top"), QString(), false);
    f->SetModified(true);
    return f;
}

} // namespace

TEST(QzpArchive, WrittenArchiveHasOneAesEntryAndElevenLineComment)
{
    Fixture fx;
    std::unique_ptr<TQozFile> holder;
    TQozFile *f = NewFileWithContent(holder);
    f->SetLocationPath(fx.Path("a.qzp"));
    ASSERT_TRUE(f->SaveFile());

    const QByteArray bytes = ReadAll(fx.Path("a.qzp"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fx.Path("a.qzp")).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 1);
    EXPECT_STREQ(zip_get_name(z, 0, 0), "phrases.qzp");
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_128);
    // Closes the archive without writing anything back.
    zip_discard(z);

    const TQzpContents c = ReadQzpArchive(bytes, QzpArchivePassword());
    ASSERT_EQ(c.Comment.size(), 11);
    EXPECT_EQ(c.Comment[0], QStringLiteral("16.0.103"));
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(c.Comment[i] == QLatin1String("0") || c.Comment[i] == QLatin1String("-1"));
    // The folder and both phrases make 3; the root is not counted.
    EXPECT_EQ(c.Comment[9], QStringLiteral("3"));  // nodes
    EXPECT_EQ(c.Comment[10], QStringLiteral("1")); // folders

    ASSERT_GE(c.Document.size(), 2);
    // Plain char may be signed, in which case 0xFF would compare as -1 without the cast.
    EXPECT_EQ(quint8(c.Document[0]), 0xFF);
    EXPECT_EQ(quint8(c.Document[1]), 0xFE);
    const QStringList lines = DocumentText(c.Document).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<phrases>"));
    EXPECT_EQ(lines[2], QStringLiteral("<min_ver>16.0.103</min_ver>"));
    EXPECT_EQ(lines[3], QStringLiteral("<qoz_ver>"));
    EXPECT_TRUE(lines[4].startsWith(QLatin1String("<win>"))) << lines[4].toStdString();

    // Entries are only readable with the key.
    EXPECT_THROW(ReadQzpArchive(bytes, QByteArray("wrong")), EQozPassError);
}

TEST(QzpArchive, RoundTripKeepsTreeAndUnknownVersionElements)
{
    Fixture fx;
    std::unique_ptr<TQozFile> holder;
    TQozFile *f = NewFileWithContent(holder);
    f->SetCanCache(false);
    f->SetLocationPath(fx.Path("b.qzp"));
    ASSERT_TRUE(f->SaveFile());

    // Put an unknown version element into the stored document.
    TQzpContents c = ReadQzpArchive(ReadAll(fx.Path("b.qzp")), QzpArchivePassword());
    QString text = DocumentText(c.Document);
    text.replace(QStringLiteral("</qoz_ver>"), QStringLiteral("<future>x1</future>\r\n</qoz_ver>"));
    // A value that a fresh save would not be expected to produce, so that after the second save a
    // rewritten number can be told from one merely carried over.
    text.replace(QRegularExpression(QStringLiteral("<win>\\d+</win>")), QStringLiteral("<win>1</win>"));
    QByteArray doc("\xFF\xFE", 2);
    // size() counts UTF-16 units, hence two bytes for each.
    doc.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The original comment is reused, so the version it states still lets the document be loaded.
    WriteAll(fx.Path("b.qzp"), WriteQzpArchive(doc, c.Comment, QzpArchivePassword()));

    TQozFile g(nullptr, nullptr, nullptr, QString(), QString());
    g.SetLocationPath(fx.Path("b.qzp"));
    ASSERT_TRUE(g.LoadFile());
    EXPECT_EQ(g.BlockReason(), brNone);
    EXPECT_FALSE(g.CanCache());
    EXPECT_TRUE(g.DoUDP());
    EXPECT_EQ(g.FileGUID(), f->GetFileGUID());
    // Count covers direct children only: 2 here, where the archive comment says 3 for the whole
    // tree.
    ASSERT_EQ(g.Count(), 2);
    auto *folder = dynamic_cast<TCustomQozFolder *>(g.FirstChild());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Description(), QStringLiteral("Greetings"));
    auto *p = dynamic_cast<TQozPhrase *>(folder->FirstChild());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello, wörld ✓"));
    EXPECT_EQ(g.LastChild()->Description(), QStringLiteral("Top"));
    EXPECT_TRUE(g.ExtraVersionXML().contains(QLatin1String("<future>x1</future>")));

    // Saved again: the unknown element survives and "win" is rewritten.
    g.SetModified(true);
    // The modified flag set just before is what makes this write, since the file already exists.
    ASSERT_TRUE(g.SaveFile());
    const QString again = DocumentText(ReadQzpArchive(ReadAll(fx.Path("b.qzp")), QzpArchivePassword()).Document);
    EXPECT_TRUE(again.contains(QLatin1String("<future>x1</future>")));
    EXPECT_FALSE(again.contains(QLatin1String("<win>1</win>")));
    EXPECT_TRUE(again.contains(QLatin1String("<docache>False</docache>")));
    EXPECT_FALSE(again.contains(QLatin1String("<autofind>")));
}

TEST(QzpArchive, LoadErrorsSetTheirBlockReason)
{
    Fixture fx;
    // Not an archive, and not a document either: blocked, never loaded empty.
    WriteAll(fx.Path("junk.qzp"), QByteArray("this is no zip archive at all"));
    TQozFile a(nullptr, nullptr, nullptr, QString(), QString());
    a.SetLocationPath(fx.Path("junk.qzp"));
    EXPECT_FALSE(a.LoadFile());
    EXPECT_EQ(a.BlockReason(), brXMLError);
    // Much the same junk, but starting with PK, is reported as a bad archive and no longer as a
    // bad document.
    WriteAll(fx.Path("junk2.qzp"), QByteArray("PK but no zip archive at all"));
    TQozFile a2(nullptr, nullptr, nullptr, QString(), QString());
    a2.SetLocationPath(fx.Path("junk2.qzp"));
    EXPECT_FALSE(a2.LoadFile());
    EXPECT_EQ(a2.BlockReason(), brNotArchive);
    a2.SetModified(true);
    // A blocked file reports success but writes nothing, so content that could not be read is not
    // replaced by an empty tree.
    EXPECT_TRUE(a2.SaveFile());
    EXPECT_EQ(ReadAll(fx.Path("junk2.qzp")), QByteArray("PK but no zip archive at all"));

    // Wrong password.
    std::unique_ptr<TQozFile> holder;
    TQozFile *src = NewFileWithContent(holder);
    WriteAll(fx.Path("pwd.qzp"), WriteQzpArchive(src->GenerateDocument(), src->ArchiveComment(),
                                                 QByteArray("other key")));
    TQozFile b(nullptr, nullptr, nullptr, QString(), QString());
    b.SetLocationPath(fx.Path("pwd.qzp"));
    EXPECT_FALSE(b.LoadFile());
    EXPECT_EQ(b.BlockReason(), brWrongPassword);

    // Newer program version in the comment: content not read.
    QStringList comment = src->ArchiveComment();
    comment[0] = QStringLiteral("99.0.1");
    WriteAll(fx.Path("new.qzp"), WriteQzpArchive(src->GenerateDocument(), comment, QzpArchivePassword()));
    TQozFile c(nullptr, nullptr, nullptr, QString(), QString());
    c.SetLocationPath(fx.Path("new.qzp"));
    EXPECT_FALSE(c.LoadFile());
    EXPECT_EQ(c.BlockReason(), brNewerVersion);
    // Each part of the version takes three decimal digits: 99 * 1000000 + 0 * 1000 + 1 = 99000001.
    EXPECT_EQ(c.FileVersion(), 99000001);
    EXPECT_EQ(c.Count(), 0);

    // Broken document.
    const QString bad = QStringLiteral("<?xml version=\"1.0\"?>\r\n<phrases>\r\n<folder>\r\n</phrases>\r\n");
    QByteArray doc("\xFF\xFE", 2);
    doc.append(reinterpret_cast<const char *>(bad.utf16()), bad.size() * 2);
    // Mark, key and comment are all good here, which leaves the unclosed folder as the only cause
    // of failure.
    WriteAll(fx.Path("xml.qzp"), WriteQzpArchive(doc, src->ArchiveComment(), QzpArchivePassword()));
    TQozFile d(nullptr, nullptr, nullptr, QString(), QString());
    d.SetLocationPath(fx.Path("xml.qzp"));
    EXPECT_FALSE(d.LoadFile());
    EXPECT_EQ(d.BlockReason(), brXMLError);

    // A 0-byte file is new.
    WriteAll(fx.Path("Empty List.qzp"), QByteArray());
    TQozFile e(nullptr, nullptr, nullptr, QString(), QString());
    e.SetLocationPath(fx.Path("Empty List.qzp"));
    // Loading succeeds although a block reason is set, and the description comes from the file
    // name without its extension.
    EXPECT_TRUE(e.LoadFile());
    EXPECT_EQ(e.Description(), QStringLiteral("Empty List"));
    EXPECT_EQ(e.BlockReason(), brEmptyNew);
}

TEST(QzpArchive, SaveWritesOnlyWhenNeededAndReplacesAtomically)
{
    Fixture fx;
    std::unique_ptr<TQozFile> holder;
    TQozFile *f = NewFileWithContent(holder);
    f->SetLocationPath(fx.Path("c.qzp"));
    ASSERT_TRUE(f->SaveFile());
    EXPECT_FALSE(f->Modified());

    // Unmodified and present: not rewritten.
    WriteAll(fx.Path("c.qzp"), QByteArray("marker"));
    // True means that nothing failed, not that something was written; the marker would be gone
    // after any write.
    EXPECT_TRUE(f->SaveFile());
    EXPECT_EQ(ReadAll(fx.Path("c.qzp")), QByteArray("marker"));

    // Missing: written even when unmodified.
    QFile::remove(fx.Path("c.qzp"));
    EXPECT_TRUE(f->SaveFile());
    EXPECT_TRUE(QFile::exists(fx.Path("c.qzp")));

    // Read-only: nothing to do, not written.
    f->SetModified(true);
    f->SetReadOnly(true);
    const QByteArray before = ReadAll(fx.Path("c.qzp"));
    EXPECT_TRUE(f->SaveFile());
    EXPECT_EQ(ReadAll(fx.Path("c.qzp")), before);

    // No temporary file remains beside the saved one.
    f->SetReadOnly(false);
    f->SetModified(true);
    EXPECT_TRUE(f->SaveFile());
    EXPECT_EQ(QDir(fx.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("c.qzp")});
}

TEST(QzpArchive, UntrustedArchiveWithHugeExpansionIsRefused)
{
    // At 200:1 these 8388608 bytes would still take about 41943; a run of one letter deflates to
    // far less.
    const QByteArray big(8 * 1024 * 1024, 'a'); // compresses far beyond 200:1
    const QByteArray bytes = WriteQzpArchive(big, {QStringLiteral("16.0.103")}, QzpArchivePassword());
    EXPECT_THROW(ReadQzpArchive(bytes, QzpArchivePassword(), true), EQozFileError);
    // The same bytes read in full without the limit, which shows that the refusal came from the
    // third argument and not from a bad archive.
    EXPECT_EQ(ReadQzpArchive(bytes, QzpArchivePassword(), false).Document.size(), big.size());
}
