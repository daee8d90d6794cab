#include "foundation/errors.h"
#include "foundation/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/stat.h>

namespace bvx
{

namespace
{

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t ModeOf(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Each test starts from the logger's defaults and leaves them as they were.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        LoggerMemoryMode = false;
        LoggerMaxLines = 0;
    }
    void TearDown() override
    {
        LoggerMemoryMode = false;
        LoggerMaxLines = 0;
    }
    QString Path(const QString &name) const { return fDir.filePath(name); }

    QTemporaryDir fDir;
};

} // namespace

TEST_F(LoggerTest, LineFormat)
{
    struct Case {
        bool stamp;
        int type;
        const char *pattern;
    };
    const Case cases[] = {
        {true, -1, R"(^\[00\] \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} x\r\n$)"},
        {true, 3, R"(^\[03\] \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} x\r\n$)"},
        {true, 123, R"(^\[123\] \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3} x\r\n$)"},
        {false, 5, R"(^x\r\n$)"},
    };
    int n = 0;
    for (const Case &c : cases) {
        TLogger log;
        const QString file = Path(QStringLiteral("line%1.txt").arg(++n));
        log.SetFileName(file);
        log.SetActive(true);
        log.Add(QStringLiteral("x"), c.stamp, c.type);
        const QByteArray bytes = ReadAll(file);
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << c.pattern;
        const QString line = QString::fromUtf8(bytes.mid(3));
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(line).hasMatch())
            << line.toStdString();
    }

    // The stamp is the local date and time.
    TLogger log;
    log.SetFileName(Path(QStringLiteral("now.txt")));
    log.SetActive(true);
    const QDateTime before = QDateTime::currentDateTime();
    log.Add(QStringLiteral("now"), true, 1);
    const QString stamp = QString::fromUtf8(ReadAll(log.FileName()).mid(3).mid(5, 23));
    const QDateTime logged =
        QDateTime::fromString(stamp, QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    ASSERT_TRUE(logged.isValid()) << stamp.toStdString();
    EXPECT_GE(logged.msecsTo(before), -60000);
    EXPECT_LE(logged.msecsTo(before), 0);
}

TEST_F(LoggerTest, FileModeAppendsUtf8WithOneMark)
{
    TLogger log;
    const QString file = Path(QStringLiteral("sub/dir/log.txt"));
    log.SetFileName(file);
    EXPECT_EQ(log.FileName(), file);
    log.Add(QStringLiteral("dropped while inactive"), false);
    EXPECT_FALSE(QFile::exists(file));

    log.SetActive(true);
    log.Add(QStringLiteral("eins"), false);
    log.Add(QStringLiteral("zwei \u00e4\u20ac"), false);
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF"
                                        "eins\r\nzwei \xC3\xA4\xE2\x82\xAC\r\n"));
    // Typed text: only the user may read the file and the folders made for it.
    EXPECT_EQ(ModeOf(file), mode_t(0600));
    EXPECT_EQ(ModeOf(Path(QStringLiteral("sub"))), mode_t(0700));
    EXPECT_EQ(ModeOf(Path(QStringLiteral("sub/dir"))), mode_t(0700));

    // Named again: emptied, later lines without a mark.
    log.SetFileName(file);
    EXPECT_EQ(QFileInfo(file).size(), 0);
    log.Add(QStringLiteral("drei"), false);
    EXPECT_EQ(ReadAll(file), QByteArray("drei\r\n"));
}

TEST_F(LoggerTest, FileNameChanges)
{
    TLogger log;
    log.SetActive(true);
    log.Add(QStringLiteral("no file, no memory mode"));
    EXPECT_TRUE(log.LogStrings().isEmpty());

    const QString good = Path(QStringLiteral("good.txt"));
    log.SetFileName(good);
    // A bare file name has no folder part: nothing changes.
    log.SetFileName(QStringLiteral("bare.txt"));
    EXPECT_EQ(log.FileName(), good);

    // A folder that cannot be created turns file logging off.
    QFile blocker(Path(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log.SetFileName(Path(QStringLiteral("plainfile/sub/log.txt")));
    EXPECT_TRUE(log.FileName().isEmpty());
    log.Add(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(good));
}

TEST_F(LoggerTest, MemoryModeKeepsTheLastLines)
{
    TLogger log;
    log.SetFileName(Path(QStringLiteral("memory.txt")));
    LoggerMemoryMode = true;
    log.Add(QStringLiteral("inactive"), false);
    EXPECT_TRUE(log.LogStrings().isEmpty());

    log.SetActive(true);
    LoggerMaxLines = 3;
    for (int i = 1; i <= 5; ++i)
        log.Add(QString::number(i), false);
    EXPECT_EQ(log.LogStrings(), (QStringList{"3", "4", "5"}));
    EXPECT_FALSE(QFile::exists(log.FileName()));

    // A lower limit set later still leaves at most that many lines.
    LoggerMaxLines = 1;
    log.Add(QStringLiteral("6"), false);
    EXPECT_EQ(log.LogStrings(), QStringList{"6"});

    LoggerMaxLines = 0;
    log.Add(QStringLiteral("7 \u00fc"), false);
    log.SaveToFile();
    EXPECT_EQ(ReadAll(log.FileName()), QByteArray("6\r\n7 \xC3\xBC\r\n"));
    EXPECT_EQ(ModeOf(log.FileName()), mode_t(0600));
}

TEST_F(LoggerTest, SaveToFileReportsErrorsAndNeedsAName)
{
    TLogger log;
    LoggerMemoryMode = true;
    log.SetActive(true);
    log.Add(QStringLiteral("x"));
    EXPECT_NO_THROW(log.SaveToFile()); // no file name: nothing to do

    log.SetFileName(Path(QStringLiteral("target")));
    ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("target")));
    EXPECT_THROW(log.SaveToFile(), Error);
}

TEST_F(LoggerTest, ThreadsWriteWholeLines)
{
    for (const bool memory : {false, true}) {
        TLogger log;
        LoggerMemoryMode = memory;
        const QString file = Path(memory ? QStringLiteral("mt-mem.txt") : QStringLiteral("mt.txt"));
        log.SetFileName(file);
        log.SetActive(true);
        constexpr int kThreads = 8;
        constexpr int kLines = 1000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                const QString body = QString(40, QChar(u'a' + t));
                for (int i = 0; i < kLines; ++i)
                    log.Add(QStringLiteral("t%1 %2 %3").arg(t).arg(i).arg(body));
            });
        }
        for (auto &th : threads)
            th.join();
        if (memory)
            log.SaveToFile();

        QByteArray bytes = ReadAll(file);
        if (!memory) {
            ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            bytes.remove(0, 3);
        }
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast(); // after the last line break
        ASSERT_EQ(lines.size(), kThreads * kLines) << "memory " << memory;
        const QRegularExpression whole(
            QStringLiteral(R"(^\[00\] [\d.: ]{24}t(\d) (\d+) ([a-h])\3{39}\r$)"));
        std::vector<int> next(kThreads, 0);
        for (const QByteArray &line : lines) {
            const auto m = whole.match(QString::fromLatin1(line));
            ASSERT_TRUE(m.hasMatch()) << line.constData();
            const int t = m.captured(1).toInt();
            ASSERT_EQ(m.captured(3), QString(QChar(u'a' + t)));
            // Each thread's lines keep their order.
            EXPECT_EQ(m.captured(2).toInt(), next[size_t(t)]++);
        }
    }
}

} // namespace bvx
