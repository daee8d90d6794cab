// A network phrase file in the running program: "New network file" with the
// address of a phrase server of our own on a loopback port shows the
// server's file, a phrase added and saved reaches the server, the server
// going away leaves the file working from its copy (the status line says
// so), and the file connects again when the server is back.
#include "e2e/e2e_session.h"
#include "phrasefiles/fake_phrase_server.h"
#include "phrasefiles/file_fixture.h"
#include "shell_e2e/program_window.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

void Keys(std::initializer_list<const char *> Keys)
{
    for (const char *k : Keys) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
}

void Type(const QString &Text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
    QThread::msleep(200);
}

QStringList PhrasesOf(const QByteArray &Archive)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("check"));
    QStringList out;
    if (f->LoadFromArchiveBytes(Archive, true))
        for (TCustomQozData *d = f->FirstChild(); d; d = d->NextData())
            out << d->Description();
    f->Delete(true);
    return out;
}

QByteArray ServedFile()
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("Served"));
    FileFixture::AddPhrase(f, QStringLiteral("Served phrase"), QStringLiteral("from the server"));
    const QByteArray bytes = f->SaveToArchiveBytes();
    f->Delete(true);
    return bytes;
}

} // namespace

TEST(NetworkFilesOnDisplay, ANetworkFileLoadsSavesGoesOfflineAndComesBack)
{
    FakePhraseServer server(ServedFile());
    server.Start();
    const quint16 port = server.Port();
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit")));
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")));

    // "New network file": the server choice, the address and port typed.
    // The Files group's further commands: the backups (disabled, passed
    // over by the keys), the database pair, then the network pair.
    const QPoint more = ButtonAt(run, QStringLiteral("FileBarMore"));
    ASSERT_FALSE(more.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, more);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_network_menu.png"));
    Keys({"Down", "Down", "Down", "Return"});
    const QString choice = ProgramWindowNamed(run, QStringLiteral("Select server"));
    ASSERT_FALSE(choice.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Keys({"alt+i"});
    Type(QStringLiteral("127.0.0.1"));
    Keys({"alt+p", "ctrl+a"});
    Type(QString::number(port));
    SaveScreen(QStringLiteral("brevantix_network_choice.png"));
    Keys({"Return"});
    const QString location = QStringLiteral("127.0.0.1:%1").arg(port);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Network phrase file added: ") + location, 15000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Network -> Loading file finished"), 15000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_network_loaded.png"));

    // A phrase added and saved goes to the server.
    ASSERT_TRUE(ClickRibbonCommand(run, window, QStringLiteral("NewPhraseAct")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New item: "), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Type(QStringLiteral("Added on the display"));
    Keys({"Return"});
    QThread::msleep(500);
    ASSERT_TRUE(ClickRibbonCommand(run, window, QStringLiteral("SaveAct")));
    ASSERT_TRUE(WaitFor(
        [&] {
            const QList<QByteArray> up = server.Uploads();
            return !up.isEmpty() &&
                   PhrasesOf(up.back()).contains(QStringLiteral("Added on the display"));
        },
        15000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(PhrasesOf(server.Uploads().back()).contains(QStringLiteral("Served phrase")));

    // The server goes away: the file works from its copy and says so.
    server.Stop();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Network -> Disconnected"), 15000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Status text: Loaded from the offline copy"), 15000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_network_offline.png"));

    // Back on the same port: connected again.
    const qsizetype connected = run.LogText().count(QStringLiteral("Network -> Connected"));
    server.Start(port);
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("Network -> Connected")) > connected; },
        20000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("Network -> Loading file finished")) >= 2; },
        20000));
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_network_back.png"));
}
