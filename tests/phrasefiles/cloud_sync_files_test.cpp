// The small files of a shared sync folder: the names of user and change
// files for any database name and participant, and the user file's lines
// as this program writes them and as another participant may leave them.

#include "phrasefiles/cloud_sync.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

TEST(SyncFolderFiles, NamesHoldTheDatabaseAndParticipantAsGiven)
{
    struct TCase {
        const char *DB, *UUID;
        qint64 Number;
        const char *UserFile, *ChangeFile; // the user file numbered 1
    };
    // Database names are file names: "%" followed by digits is text in them.
    const TCase cases[] = {
        {"phrases", "ab12cd34", 1, "phrases_ab12cd34_1.usr", "phrases_ab12cd34_1.qozdbupd"},
        {"Sales 100%1", "00ff00ff", 7, "Sales 100%1_00ff00ff_1.usr",
         "Sales 100%1_00ff00ff_7.qozdbupd"},
        {"%1%2%3", "%4%5%6%7", 12, "%1%2%3_%4%5%6%7_1.usr", "%1%2%3_%4%5%6%7_12.qozdbupd"},
        {"160%0156", "PC7%99xy", 1LL << 40, "160%0156_PC7%99xy_1.usr",
         "160%0156_PC7%99xy_1099511627776.qozdbupd"},
    };
    for (const TCase &c : cases) {
        const QString db = QString::fromUtf8(c.DB), uuid = QString::fromUtf8(c.UUID);
        SCOPED_TRACE(c.DB);
        EXPECT_EQ(SyncUserFileName(db, uuid, 1).toStdString(), std::string(c.UserFile));
        EXPECT_EQ(SyncChangeFileName(db, uuid, c.Number).toStdString(), std::string(c.ChangeFile));
        for (const QString &name : {SyncUserFileName(db, uuid, 1), SyncChangeFileName(db, uuid, c.Number)}) {
            QString back;
            ASSERT_TRUE(ParseSyncFileName(db, name, back)) << name.toStdString();
            EXPECT_EQ(back, uuid);
        }
    }
}

TEST(SyncFolderFiles, AParticipantIdIsEightHexDigits)
{
    const struct {
        const char *Id;
        bool Ok;
    } cases[] = {
        {"ab12cd34", true}, {"00FF00ff", true}, {"ABCDEF09", true}, {"ab12cd3", false},
        {"ab12cd345", false}, {"", false}, {"zz12cd34", false}, {"%1%2%3%4", false},
        {"ab12 d34", false}, {"ab12cd3\xc3\xa4", false}, {"'; DROP ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSyncParticipantId(QString::fromUtf8(c.Id)), c.Ok) << c.Id;
}

TEST(SyncFolderFiles, TheUserFileKeepsTheParticipantItNames)
{
    // Computer and user names are the participant's own: "%" in them stays.
    for (const char *identity : {"HOST\\anna", "PC 50%\\%1 %3", "h\\%2%4%5", "\xc3\xa4\\\xe2\x82\xac"}) {
        const QString id = QString::fromUtf8(identity);
        const QString text = SyncUserFileText(id, 18000100);
        TSyncUserData rec;
        ReadSyncUsrText(text.toUtf8(), rec);
        EXPECT_EQ(rec.User, id) << identity;
        EXPECT_EQ(rec.AppVersion, 18000100) << identity;
        EXPECT_EQ(rec.OS, 1) << identity;
        EXPECT_EQ(rec.DBVersion, kSyncDBVersion) << identity;
        EXPECT_TRUE(text.startsWith(QString::number(kSyncUserFileVersion) + QStringLiteral("\r\n")));
    }
}

TEST(SyncFolderFiles, AUserFileOfAnotherParticipantIsReadAsFarAsItGoes)
{
    struct TCase {
        const char *Name;
        QByteArray Bytes;
        const char *User;
        int AppVersion, OS, DBVersion;
    };
    // What a field cannot give keeps the record's value (here -1, 9, -1).
    const TCase cases[] = {
        {"whole", "16000156\r\nPC7\\bob\r\n17000001\r\nWin\r\n18000045\r\n", "PC7\\bob", 17000001, 0, 18000045},
        {"cut after the user", "16000156\r\nPC7\\bob", "PC7\\bob", -1, 9, -1},
        {"empty", "", "", -1, 9, -1},
        {"numbers beyond int", "1\r\nu\r\n99999999999999999999\r\nLinux\r\n-1", "u", 0, 1, -1},
        {"bare line feeds", "1\nu\n2\nWin\n3\n", "", -1, 9, -1},
    };
    for (const TCase &c : cases) {
        TSyncUserData rec;
        rec.User = QString();
        rec.AppVersion = -1;
        rec.OS = 9;
        rec.DBVersion = -1;
        ReadSyncUsrText(c.Bytes, rec);
        EXPECT_EQ(rec.User.toStdString(), std::string(c.User)) << c.Name;
        EXPECT_EQ(rec.AppVersion, c.AppVersion) << c.Name;
        EXPECT_EQ(rec.OS, c.OS) << c.Name;
        EXPECT_EQ(rec.DBVersion, c.DBVersion) << c.Name;
    }
}

TEST(SyncFolderFiles, AnOversizedUserFileIsReadOnlyInItsFirstPart)
{
    // A user file is a few lines; one of many megabytes is not read whole.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("phrases_ab12cd34_1.usr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray head = "16000156\r\nHOST\\anna\r\n";
    f.write(head + QByteArray(kSyncUserFileMaxBytes, 'x') + "\r\n18000100\r\nLinux\r\n18000044\r\n");
    f.close();
    TSyncUserData rec;
    ASSERT_TRUE(ReadSyncUsrData(path, rec));
    EXPECT_EQ(rec.User, QStringLiteral("HOST\\anna"));
    // The lines beyond the first part are not read.
    EXPECT_EQ(rec.AppVersion, 0);
    EXPECT_EQ(rec.DBVersion, 0);
}

} // namespace
