// The list of open phrase files lives in config.xml: a file the user adds is
// still open after a restart, and so are the files of the first start.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString ReadText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(FileListOnDisplay, AddedFileIsOpenAgainAfterARestart)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QString added = run.Folder(QStringLiteral("added.qzp"));
    ASSERT_FALSE(WritePhraseFile(added, {{QStringLiteral("qxf"), QStringLiteral("From the added file")}},
                                 run.Folder(QString()) + QLatin1Char('/'))
                     .isEmpty());

    // A new user's first start that opens one more file.
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM),
                          {QStringLiteral("-filedebug"), QStringLiteral("-open=") + added}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Phrase file opened: ") + added))
        << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));

    // The stored list names the default database, the last-used items and the added file.
    const QString config = ReadText(data + QStringLiteral("config.xml"));
    EXPECT_TRUE(config.contains(QStringLiteral("phrases.qozdb"))) << config.toStdString();
    EXPECT_TRUE(config.contains(QStringLiteral("<lastused>"))) << config.toStdString();
    EXPECT_TRUE(config.contains(QStringLiteral("added.qzp"))) << config.toStdString();

    // The second start, without the command, opens all three and the added
    // file's phrase expands.
    ClearLogs(run);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    const QString log = run.LogText();
    for (const char *db : {"phrases.qozdb", "lastused.qozdb"})
        EXPECT_TRUE(log.contains(QStringLiteral("Loading SQL file: 12|") + data + QLatin1String(db)))
            << db << "\n"
            << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Phrase file opened")));
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qxf "), QStringLiteral("From the added file ")))
        << run.LogText().right(4000).toStdString();

    // The second exit writes the list again and keeps the file in it.
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    EXPECT_TRUE(ReadText(data + QStringLiteral("config.xml")).contains(QStringLiteral("added.qzp")));
}
