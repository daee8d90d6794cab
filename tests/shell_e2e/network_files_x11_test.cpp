// A network phrase file in the running program: "New network file" with the
// address of a phrase server of our own on a loopback port shows the
// server's file, a phrase added and saved reaches the server, the server
// going away leaves the file working from its copy (the status line says
// so), and the file connects again when the server is back. While another
// program holds the right to change the shared file, New phrase tells the
// user and makes nothing. With the search for servers on, the automatic
// choice takes the server that answers the search.
#include "e2e/e2e_session.h"
#include "phrasefiles/fake_phrase_server.h"
#include "phrasefiles/file_fixture.h"
#include "shell_e2e/program_window.h"

#include <QTemporaryDir>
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

// The program's window placed and sized, on the Phrases tab; false when a
// step fails.
bool PlaceOnPhrasesTab(TProgramRun &Run, const QString &window)
{
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    return ClickTab(Run, window, QStringLiteral("RibbonTabEdit")) &&
           ClickTab(Run, window, QStringLiteral("RibbonTabPhrases"));
}

// A new user's window so placed; empty when a step fails.
QString PhrasesTabWindow(TProgramRun &Run)
{
    const QString window = OpenNewUsersWindow(Run);
    return !window.isEmpty() && PlaceOnPhrasesTab(Run, window) ? window : QString();
}

// "New network file": the server choice, the address and port typed; true
// once the server's file is loaded. The Files group's further commands: the
// backups (disabled, passed over by the keys), the database pair, then the
// network pair. Screens saves the menu and the choice.
bool AddNetworkFile(TProgramRun &Run, const QString &Window, quint16 Port, bool Screens)
{
    const QPoint more = ButtonAt(Run, QStringLiteral("FileBarMore"));
    if (more.isNull())
        return false;
    Click(Window, more);
    QThread::msleep(500);
    if (Screens)
        SaveScreen(QStringLiteral("brevantix_network_menu.png"));
    Keys({"Down", "Down", "Down", "Return"});
    if (ProgramWindowNamed(Run, QStringLiteral("Select server")).isEmpty())
        return false;
    QThread::msleep(400);
    Keys({"alt+i"});
    Type(QStringLiteral("127.0.0.1"));
    Keys({"alt+p", "ctrl+a"});
    Type(QString::number(Port));
    if (Screens)
        SaveScreen(QStringLiteral("brevantix_network_choice.png"));
    Keys({"Return"});
    const QString location = QStringLiteral("127.0.0.1:%1").arg(Port);
    if (!Run.WaitLog(QStringLiteral("Network phrase file added: ") + location, 15000) ||
        !Run.WaitLog(QStringLiteral("Network -> Loading file finished"), 15000))
        return false;
    QThread::msleep(800);
    return true;
}

// The new phrase's description typed, Save clicked, and the upload that
// holds it seen by the server.
bool NameAndSave(TProgramRun &Run, const QString &Window, FakePhraseServer &Server, const QString &Text)
{
    QThread::msleep(400);
    Type(Text);
    Keys({"Return"});
    QThread::msleep(500);
    if (!ClickRibbonCommand(Run, Window, QStringLiteral("SaveAct")))
        return false;
    return WaitFor(
        [&] {
            const QList<QByteArray> up = Server.Uploads();
            return !up.isEmpty() && PhrasesOf(up.back()).contains(Text);
        },
        15000);
}

} // namespace

TEST(NetworkFilesOnDisplay, ANetworkFileLoadsSavesGoesOfflineAndComesBack)
{
    FakePhraseServer server(ServedFile());
    server.Start();
    const quint16 port = server.Port();
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = PhrasesTabWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();

    ASSERT_TRUE(AddNetworkFile(run, window, port, true)) << run.LogText().right(3000).toStdString();
    SaveScreen(QStringLiteral("brevantix_network_loaded.png"));

    // A phrase added and saved goes to the server.
    ASSERT_TRUE(ClickRibbonCommand(run, window, QStringLiteral("NewPhraseAct")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New item: "), 10000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(NameAndSave(run, window, server, QStringLiteral("Added on the display")))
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

// The shared file is held by another program on the same server: New phrase
// on the network file shows the refusal, no phrase comes and the server's
// file stays as it was; once the other program is done the phrase is made
// and saved to the server.
TEST(NetworkFilesOnDisplay, ANewPhraseIsRefusedWhileAnotherProgramChangesTheFile)
{
    FakePhraseServer server(ServedFile());
    server.EditLock = true;
    server.Start();
    const quint16 port = server.Port();
    const QByteArray served = ServedFile();
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = PhrasesTabWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(AddNetworkFile(run, window, port, false)) << run.LogText().right(3000).toStdString();

    OtherProgram other(port);
    ASSERT_TRUE(other.Greeted());
    ASSERT_EQ(other.Ask("TRYFILEMOD"), 200);
    const qsizetype madeBefore = run.LogText().count(QStringLiteral("New item: "));
    ASSERT_TRUE(ClickRibbonCommand(run, window, QStringLiteral("NewPhraseAct")));
    const QString box = ProgramWindowNamed(run, QStringLiteral("Error"), window);
    ASSERT_FALSE(box.isEmpty()) << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("did not let this program change the file")));
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_network_change_refused.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    Keys({"Return"});
    ASSERT_TRUE(WaitFor(
        [&] { return ProgramWindowNamed(run, QStringLiteral("Error"), window).isEmpty(); }, 10000));
    QThread::msleep(500);
    EXPECT_EQ(run.LogText().count(QStringLiteral("New item: ")), madeBefore) << "no phrase was made";
    EXPECT_EQ(server.LineCount(QStringLiteral("UPDATEFILE")), 0);
    EXPECT_TRUE(server.Uploads().isEmpty());
    EXPECT_EQ(PhrasesOf(server.CurrentFile()), PhrasesOf(served));

    // The other program is done: the phrase is made and reaches the server.
    ASSERT_EQ(other.Ask("ENDFILEMOD"), 200);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(ClickRibbonCommand(run, window, QStringLiteral("NewPhraseAct")));
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("New item: ")) > madeBefore; }, 10000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(NameAndSave(run, window, server, QStringLiteral("Granted on the display")))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(PhrasesOf(server.Uploads().back()).contains(QStringLiteral("Served phrase")));
    ASSERT_TRUE(WaitFor([&] { return server.LockHolder() == -1; }, 10000));
    SaveScreen(QStringLiteral("brevantix_network_change_granted.png"));
}

// The search for servers on (to a responder of our own on the loopback
// interface, which names the fake server) and the server field left empty:
// the automatic choice of "New network file" finds the server and the file
// loads from it.
TEST(NetworkFilesOnDisplay, TheAutomaticChoiceTakesTheServerTheSearchFinds)
{
    FakePhraseServer server(ServedFile());
    server.Start();
    UdpResponder responder({QByteArrayLiteral("i_am_on: ") + server.Location().toLatin1()});
    QTemporaryDir data;
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("local.qzp")),
                                         {{QStringLiteral("local"), QStringLiteral("Local text")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.WriteSettings(
        QStringLiteral("<General><BroadcastsEnabled>1</BroadcastsEnabled>"
                       "<UDPBroadcastAddress>127.0.0.1</UDPBroadcastAddress>"
                       "<ServerUDPPort2>%1</ServerUDPPort2><ListenUDPPort>%2</ListenUDPPort></General>")
            .arg(responder.Port())
            .arg(FreeUdpPort()),
        list));
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(PlaceOnPhrasesTab(session, window));
    const QPoint more = ButtonAt(session, QStringLiteral("FileBarMore"));
    ASSERT_FALSE(more.isNull()) << session.LogText().right(3000).toStdString();
    Click(window, more);
    QThread::msleep(500);
    Keys({"Down", "Down", "Down", "Return"});
    const QString choice = ProgramWindowNamed(session, QStringLiteral("Select server"));
    ASSERT_FALSE(choice.isEmpty()) << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_network_automatic_choice.png"));
    // The automatic choice is the one offered; the address stays empty and
    // the file takes the address of the server that answered.
    Keys({"Return"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Network phrase file added: ") + server.Location(), 15000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Network -> Loading file finished"), 20000))
        << session.LogText().right(3000).toStdString();
    EXPECT_FALSE(responder.Requests().isEmpty());
    EXPECT_TRUE(responder.Requests().front().startsWith("where_are_you:"));
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_network_found.png"));
}

