// Saves through a temporary file: the write window a watcher sees, the old
// file kept when a save is given up, and the removal of what saves cut short
// left beside a file (and of nothing else).
#include "foundation/durable_save.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QByteArray Read(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

struct THookGuard {
    ~THookGuard() { WriteWindowHook() = {}; }
};

} // namespace

TEST(DurableSave, TheWatcherSeesTheWindowAndAGivenUpSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.qzp"));
    ASSERT_TRUE(Write(path, "old"));
    THookGuard guard;
    QStringList seen;
    QByteArray before = "old";
    WriteWindowHook() = [&](const QString &File, bool Entered) {
        seen << (Entered ? QStringLiteral("in ") : QStringLiteral("out ")) +
                    QDir(dir.path()).relativeFilePath(File);
        // As the window opens the old file is still whole.
        if (Entered)
            EXPECT_EQ(Read(path), before);
    };
    {
        TDurableSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new");
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(Read(path), QByteArray("new"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("in store.qzp"), QStringLiteral("out store.qzp")}));

    // A save that is not committed ends its window and leaves the file as it was.
    seen.clear();
    before = "new";
    {
        TDurableSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    EXPECT_EQ(Read(path), QByteArray("new"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("in store.qzp"), QStringLiteral("out store.qzp")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.qzp")});
}

TEST(DurableSave, LeftoversOfCutSavesGoAndOtherFilesStay)
{
    struct Case {
        const char *name;
        bool removed;
    };
    const Case cases[] = {
        {"store.qzp.Ab12cd", true}, // a temporary name of a save
        {"store.qzp.x9QzPk", true},
        {"store.qzp.backup", false},  // small letters only: maybe the user's
        {"store.qzp.Ab12c", false},   // five letters
        {"store.qzp.Ab12cde", false}, // seven letters
        {"store.qzp.Ab-2cd", false},
        {"other.qzp.Ab12cd", false}, // another file's
        {"store.qzp", false},        // the file itself
        {"store.qzpXAb12cd", false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases)
        ASSERT_TRUE(Write(dir.filePath(QLatin1String(c.name)), "x")) << c.name;
    EXPECT_EQ(RemoveSaveLeftovers(dir.filePath(QStringLiteral("store.qzp"))), 2);
    for (const Case &c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QLatin1String(c.name))), !c.removed) << c.name;
}
