// The saved macro-variables file: what is written is read back, and files
// from elsewhere are read as far as they are sound.
#include "macrodialogs/macro_vars_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

using TPairs = QList<std::pair<QString, QString>>;

// Collects the pairs in the order in which the loader hands them to the callback. The loader's own
// return value is not looked at, so a missing file, a refused one and one without pairs all give
// an empty list here.
TPairs Read(const QString &File)
{
    TPairs r;
    LoadMacroVarsFile(File, [&](const QString &N, const QString &V) { r.append({N, V}); });
    return r;
}

// Builds the four-byte numbers of the file by hand, low byte first whatever the machine's own
// order, so Int(48) is 30 00 00 00 in hex.
QByteArray Int(qint32 V)
{
    QByteArray b(4, '\0');
    qToLittleEndian(V, b.data());
    return b;
}

// A file that cannot be opened gives an empty array, so callers notice it by the size or content
// they compare.
QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly empties the file first, so each call replaces the earlier content. A
// failed ASSERT_TRUE leaves this helper only; the calling test goes on. The file is closed on
// return, so the data is there for the next reader.
void WriteAll(const QString &File, const QByteArray &Data)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// Each test gets its own fixture and so a fresh, empty folder, which is removed with it. The file
// name is built from dir, so dir must stay declared before file.
struct VarsFile : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("vars.dat"));
};

} // namespace

TEST_F(VarsFile, PairsComeBackInOrder)
{
    const std::vector<TPairs> cases = {
        {{QStringLiteral("name"), QStringLiteral("value")}},
        // An empty value, text beyond Latin-1, several pairs in their order.
        {{QStringLiteral("b"), QString()},
         {QStringLiteral("a"), QStringLiteral("Gr\u00fc\u00dfe \u20ac \U0001F600")},
         {QStringLiteral("sixteen chars ab"), QString(100, u'x')}},
    };
    for (const TPairs &pairs : cases) {
        // Every case is saved over the same file, so the second round also shows that a save
        // replaces the old pairs and does not append to them.
        ASSERT_TRUE(SaveMacroVarsFile(file, pairs));
        EXPECT_EQ(Read(file), pairs);
    }
}

TEST_F(VarsFile, LayoutOfOnePair)
{
    // 16 characters make one cipher block: 24 Base64 characters, 48 bytes.
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("sixteen chars ab"), QString()}}));
    const QByteArray d = ReadAll(file);
    // Three header numbers fill bytes 0 to 11, the length of the name is at 12, its text runs from
    // 16 to 63, and the length of the empty value follows at 64 with no text after it.
    ASSERT_EQ(d.size(), 12 + 4 + 48 + 4);
    EXPECT_EQ(d.left(12), Int(3000017) + Int(3000017) + Int(1));
    EXPECT_EQ(d.mid(12, 4), Int(48));
    EXPECT_EQ(d.mid(64, 4), Int(0));
    // 17 characters take two blocks.
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("seventeen chars a"), QString()}}));
    // 17 bytes are padded to 32, which make 44 Base64 characters (11 groups of 4), and at two
    // bytes each that is a length of 88.
    EXPECT_EQ(ReadAll(file).mid(12, 4), Int(88));
}

TEST_F(VarsFile, NothingToWriteKeepsTheFile)
{
    // An empty list counts as success, but no file is made for it.
    EXPECT_TRUE(SaveMacroVarsFile(file, {}));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("kept"), QStringLiteral("1")}}));
    // With a file in place the empty list leaves it alone, so saving no pairs is no way to clear
    // it.
    EXPECT_TRUE(SaveMacroVarsFile(file, {}));
    EXPECT_EQ(Read(file).size(), 1);
    // This needs a pair, as an empty list reports success without writing. The missing folders are
    // not created, and the save returns false.
    EXPECT_FALSE(SaveMacroVarsFile(dir.filePath(QStringLiteral("no/such/folder/vars.dat")),
                                   {{QStringLiteral("a"), QStringLiteral("b")}}));
}

TEST_F(VarsFile, FilesFromElsewhere)
{
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("one"), QStringLiteral("1")},
                                         {QStringLiteral("two"), QStringLiteral("2")}}));
    const QByteArray good = ReadAll(file);
    // The two stored pairs without their 12 header bytes, so that each case can put a header of
    // its own before them.
    const QByteArray pairs = good.mid(12);
    struct Case {
        const char *name;
        QByteArray data;
        int expected; // pairs read
    };
    // The first header number may be as low as 1, while 3000018 in both version places yields no
    // pairs. The count is only an upper limit: 5 with two pairs present gives 2, and 1 gives 1.
    // Reading ends with the data, even when the count is the largest 32-bit number.
    const std::vector<Case> cases = {
        {"any format version", Int(1) + Int(3000017) + Int(2) + pairs, 2},
        {"newer compatible version", Int(3000018) + Int(3000018) + Int(2) + pairs, 0},
        {"count beyond the pairs", Int(3000017) + Int(3000017) + Int(5) + pairs, 2},
        {"count below the pairs", Int(3000017) + Int(3000017) + Int(1) + pairs, 1},
        {"no count", Int(3000017) + Int(3000017), 0},
        {"shorter than the header", QByteArray("abc"), 0},
        {"odd length reads empty", Int(3000017) + Int(3000017) + Int(1) + Int(3) + Int(0), 1},
        // A few bytes after the last pair are no pair, however many are counted.
        {"huge count and a short tail", Int(3000017) + Int(3000017) + Int(0x7fffffff) + pairs + "\\\\", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(file, c.data);
        EXPECT_EQ(Read(file).size(), c.expected);
    }
    // The table only counted one pair for these bytes; here its content is checked. The length 3
    // cannot hold whole two-byte characters, and the name comes back empty while the pair itself
    // is kept.
    WriteAll(file, Int(3000017) + Int(3000017) + Int(1) + Int(3) + Int(0));
    EXPECT_EQ(Read(file), (TPairs{{QString(), QString()}}));
    EXPECT_TRUE(Read(dir.filePath(QStringLiteral("missing.dat"))).isEmpty());
}

TEST_F(VarsFile, CipherIsAes128CbcOfTheZeroPaddedName)
{
    // The stored block equals what openssl makes of the zero-padded UTF-8
    // bytes with the pass phrase (one zero byte appended) and a zero vector.
    const QString name = QStringLiteral("sixteen chars ab");
    ASSERT_TRUE(SaveMacroVarsFile(file, {{name, QStringLiteral("v")}}));
    const QByteArray d = ReadAll(file);
    QByteArray stored;
    // The Base64 text is stored with two bytes per character, low byte first. Taking every second
    // byte from offset 16 turns the 48 bytes into the 24 plain characters that openssl prints.
    for (int i = 0; i < 48; i += 2)
        stored += d.at(16 + i);
    // The -K and -iv options of openssl take hex digits, so the key is converted and the vector is
    // written as 32 zero digits for 16 bytes. The name is exactly one block long, which -nopad
    // requires.
    const QByteArray key = QByteArray(BVX_MACRO_VARS_PASSPHRASE).append('\0').toHex();
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"),
                                              QStringLiteral("-nopad"), QStringLiteral("-K"), QString::fromLatin1(key),
                                              QStringLiteral("-iv"), QString(32, u'0'), QStringLiteral("-base64")});
    ASSERT_TRUE(openssl.waitForStarted());
    openssl.write(name.toUtf8());
    // openssl reads to the end of its input, so without this it would keep waiting and
    // waitForFinished would time out.
    openssl.closeWriteChannel();
    ASSERT_TRUE(openssl.waitForFinished());
    EXPECT_EQ(stored, openssl.readAllStandardOutput().trimmed());
}

TEST_F(VarsFile, NewFilesAreTheUsersAloneAndOldOnesKeepTheirRights)
{
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("a"), QStringLiteral("b")}}));
    // Qt reports the rights of the owner and of the current user in separate bits. The mask drops
    // the owner bits and keeps user, group and others, so any right for the latter two fails the
    // comparison.
    EXPECT_EQ(QFile::permissions(file) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Both owner and user bits are listed because the later comparison is made without a mask. The
    // group's read right is what a newly made file would not have.
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, shared));
    ASSERT_TRUE(SaveMacroVarsFile(file, {{QStringLiteral("c"), QStringLiteral("d")}}));
    EXPECT_EQ(QFile::permissions(file), shared);
    EXPECT_EQ(Read(file), (TPairs{{QStringLiteral("c"), QStringLiteral("d")}}));
}

TEST_F(VarsFile, WhatACutShortSaveLeftGoesWhenTheFileIsRead)
{
    const TPairs pairs{{QStringLiteral("name"), QStringLiteral("value")}};
    ASSERT_TRUE(SaveMacroVarsFile(file, pairs));
    // A save's temporary file (six letters or digits after the name) goes;
    // a name of small letters alone may be the user's own and stays.
    const struct {
        const char *Suffix;
        bool Goes;
    } beside[] = {{".Ab3xYz", true}, {".0q9W2e", true}, {".backup", false}, {".Ab3xY", false}};
    // The neighbours are made after the save and before the read, so it is the read that has to
    // remove them.
    for (const auto &b : beside)
        WriteAll(file + QLatin1String(b.Suffix), "part");
    // This read does the clearing as well as returning the pairs, so it must come before the loop
    // that looks for the files. ".backup" has the right length but small letters only, and
    // ".Ab3xY" is one character short.
    EXPECT_EQ(Read(file), pairs);
    for (const auto &b : beside)
        EXPECT_EQ(QFile::exists(file + QLatin1String(b.Suffix)), !b.Goes) << b.Suffix;
}
