// The window's answers to network phrase files, on a new user's window
// (offscreen) with a phrase server of our own on a loopback port: the
// counters, the error boxes, the commands the policies offer, the password
// questions, the two commands and the search for servers.
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/network_discovery.h"
#include "mainwindow/files/network_files.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/window_home.h"
#include "phrasefiles/fake_phrase_server.h"

#include "foundation/logger.h"
#include "settings/settings.h"
#include "ui/optional_messages.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/network_client.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/server_discovery.h"

#include <QAction>
#include <QUdpSocket>

#include <memory>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The tests talk to the window through its hooks: error boxes land in fBoxes, password questions
// in fAsked, and fTyped is the answer given. Served() and PhrasesIn() turn phrase lists into
// archive bytes and back, for what the fake server hands out and receives.
class NetworkFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole process. They are copied before the first assertion
        // because TearDown runs even when SetUp fails, and it writes this copy back.
        fSavedClient = NetworkClientSettings();
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(true);
        test::SettleEvents();
        // Short rounds, pauses not waited out.
        NetworkClientSettings().Times.WaitTimeout = 20;
        // The requested length is ignored and 2 ms are slept instead. The result turns false once
        // stop is set, which tells the caller not to go on.
        NetworkClientSettings().Pause = [](int, const std::atomic<bool> &stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !stop;
        };
        TNetworkFileEvents::THooks &h = Events().Hooks;
        // Caption and text are joined into one string, so a single comparison covers both, as in
        // "Error | The phrase server refused the connection."
        h.Message = [this](const QString &Caption, const QString &Text, bool) {
            fBoxes << Caption + QStringLiteral(" | ") + Text;
        };
        // fTyped is read when the question comes, so a test can change the answer between two
        // questions. An empty text acts as a cancelled question.
        h.AskPassword = [this](const QString &Caption, const QString &) {
            fAsked << Caption;
            return fTyped;
        };
    }
    void TearDown() override
    {
        // The window ends first, so its network files do not see the settings change under them.
        fWnd.reset();
        NetworkClientSettings() = fSavedClient;
    }
    TNetworkFileEvents &Events() { return fWnd->FileCommands().NetworkEvents(); }
    TMainFile &Main() { return fWnd->PhraseFiles()->MainFile(); }
    QStringList LogSince(int From) const { return Log.LogStrings().mid(From); }
    // Builds the archive with a temporary file inside the window's own main file and deletes it
    // again, so the window must exist. The returned bytes do not depend on that file any more.
    QByteArray Served(const QStringList &Phrases)
    {
        auto *f = static_cast<TQozFile *>(
            Main().InsertNew(Main().LastChild(), dtFile, QStringLiteral("served"), QString(), false));
        for (const QString &p : Phrases)
            f->InsertNew(f->LastChild(), dtPhrase, p, QString(), false);
        const QByteArray bytes = f->SaveToArchiveBytes();
        f->Delete(true);
        return bytes;
    }
    // The phrases of a file as the server holds it.
    QStringList PhrasesIn(const QByteArray &Archive)
    {
        auto *f = static_cast<TQozFile *>(
            Main().InsertNew(Main().LastChild(), dtFile, QStringLiteral("check"), QString(), false));
        // Bytes that do not load give an empty list, so a bad upload fails the caller's
        // comparison. The names are copied out before the file is deleted.
        const QStringList out = f->LoadFromArchiveBytes(Archive, true) ? Phrases(f) : QStringList();
        f->Delete(true);
        return out;
    }
    // The box that tells the user the server kept the file from changing.
    static QString RefusedBox(TQozFile *File)
    {
        // The two-argument arg() fills both places in one pass, so a percent sign in the server's
        // location is not taken for a placeholder.
        return QStringLiteral("Error | The phrase server %1 did not let this program change the phrase "
                              "file \"%2\": another program is changing it, or the server did not "
                              "answer. Nothing was changed on the server; try again later.")
            .arg(File->ServerLocation(), File->Description());
    }
    // Lists the phrases directly under the file, in their order; folders and what they contain are
    // left out. A null file gives an empty list.
    static QStringList Phrases(TQozFile *File)
    {
        QStringList out;
        for (TCustomQozData *d = File ? File->FirstChild() : nullptr; d; d = d->NextData())
            if (d->DataType() == dtPhrase)
                out << d->Description();
        return out;
    }

    // The window is declared after the lists and the answer its hooks use, so even without
    // TearDown it would be destroyed before them.
    test::TWindowHome fHome;
    QStringList fBoxes, fAsked;
    QString fTyped;
    std::unique_ptr<TqozMWnd4> fWnd;
    TNetworkClientSettings fSavedClient;
};

TEST_F(NetworkFiles, CountersNeverGoBelowZeroAndAreLogged)
{
    TNetworkFileEvents &e = Events();
    const unsigned files = e.NetworkCount();
    struct Step {
        bool network;
        unsigned count;
    };
    // Each count is the value expected after its step. Starting from 0 the rows give 1, 2, 1, 0,
    // 0, 0; the last two test the lower limit.
    const Step steps[] = {{true, files + 1}, {true, files + 2}, {false, files + 1},
                          {false, files},    {false, 0},        {false, 0}};
    for (const Step &s : steps) {
        // With files already counted at the start, the last two rows do not apply: from 2 the
        // fourth row ends at 2 again, and one more decrement would give 1, not 0.
        if (!s.network && files > 0 && s.count == 0)
            continue;
        const int from = int(Log.LogStrings().size());
        e.FileNetworkChange(nullptr, s.network);
        EXPECT_EQ(e.NetworkCount(), s.count);
        EXPECT_TRUE(LogSince(from).join(u'\n').contains(
            QStringLiteral("Network changed [%1]").arg(s.count)));
    }
    e.NetConnected(nullptr);
    EXPECT_EQ(e.ConnectCount(), 1u);
    e.NetDisconnected(nullptr);
    // One disconnect more than there were connects. The counter is unsigned, so without a lower
    // limit it would wrap round to a huge number instead of staying at 0.
    e.NetDisconnected(nullptr);
    EXPECT_EQ(e.ConnectCount(), 0u);
}

TEST_F(NetworkFiles, ErrorBoxes)
{
    TNetworkFileEvents &e = Events();
    e.NetworkError(nullptr, 1237);
    e.NetworkError(nullptr, 1237);
    // Two equal errors in a row make one box. This has to hold before front() may be called on the
    // list.
    ASSERT_EQ(fBoxes.size(), 1);
    EXPECT_EQ(fBoxes.front(), QStringLiteral("Error | The phrase server refused the connection."));
    // A refused upload says so every time; other codes only log.
    e.NetworkError(nullptr, 1251);
    e.NetworkError(nullptr, 1251);
    e.NetworkError(nullptr, 1226);
    // One box from the two 1237 errors, two from the 1251 errors and none from 1226 make 3.
    EXPECT_EQ(fBoxes.size(), 3);
    EXPECT_EQ(fBoxes.back(), QStringLiteral("Error | The phrase server did not take the phrase file."));
    // An error while loading ends the loading pause.
    e.NetworkFileStart(nullptr);
    EXPECT_TRUE(e.Loading());
    // 1226 shows no box, as seen above, yet it must still end the loading state.
    e.NetworkError(nullptr, 1226);
    EXPECT_FALSE(e.Loading());
}

TEST_F(NetworkFiles, PoliciesDecideWhatIsOffered)
{
    QAction *open = fWnd->NamedAction(QStringLiteral("OpenMainWndMenu"));
    ASSERT_TRUE(open);
    // Only the first argument differs between the two calls, so it alone decides whether the
    // command is visible.
    Events().NetworkPoliciesChanged(false, true, true);
    EXPECT_FALSE(open->isVisible());
    Events().NetworkPoliciesChanged(true, true, true);
    EXPECT_TRUE(open->isVisible());
}

TEST_F(NetworkFiles, PasswordQuestions)
{
    auto *file = static_cast<TQozFile *>(
        Main().InsertNew(Main().LastChild(), dtFile, QStringLiteral("net"), QString(), false));
    file->SetDoUDP(false);
    // No server has to answer at this address: the test calls PasswordNeeded itself, in place of
    // the network client.
    file->SetLocation(QStringLiteral("127.0.0.1:9"), ftNetwork, true, false);
    TNetworkFileEvents &e = Events();
    // Starts filled, so that the check below shows a cancelled question clears the text rather
    // than leaving it alone.
    QString pwd = QStringLiteral("left over");
    // The first question is cancelled: the file waits, and no question comes
    // again, not even on a retry, ...
    fTyped.clear();
    e.PasswordNeeded(file, false, pwd);
    EXPECT_EQ(fAsked.size(), 1);
    EXPECT_TRUE(pwd.isEmpty());
    EXPECT_EQ(e.NeedPassword(), file);
    e.PasswordNeeded(file, false, pwd);
    // The second argument tells that the last password was wrong. Even then the cancelled file is
    // not asked about again, so the number of questions stays at 1.
    e.PasswordNeeded(file, true, pwd);
    EXPECT_EQ(fAsked.size(), 1);
    EXPECT_EQ(e.NeedPassword(), file);
    // ... until the user reloads the file.
    fTyped = QStringLiteral("typed");
    // Reloading lifts the earlier refusal; the next call asks again and the count goes to 2.
    file->Refresh(false);
    e.PasswordNeeded(file, false, pwd);
    EXPECT_EQ(fAsked.size(), 2);
    EXPECT_EQ(pwd, QStringLiteral("typed"));
    // Once a password was given, no file is noted as waiting for one.
    EXPECT_EQ(e.NeedPassword(), nullptr);
    // A wrong answer asks again, saying so.
    e.PasswordNeeded(file, true, pwd);
    EXPECT_EQ(fAsked.size(), 3);
    EXPECT_EQ(fAsked.back(), QStringLiteral("Wrong password"));
    file->Delete(true);
}

// One command covers the whole way: the server first refuses the password, the user is told, and
// the file then connects by itself once the answers change.
TEST_F(NetworkFiles, NewNetworkFileLoadsFromTheServerAndReportsAWrongPassword)
{
    test::FakePhraseServer server(Served({QStringLiteral("From the server")}));
    server.PassMode = 241;
    // With this answer the client reports a wrong password; the 200 set later lets the file load.
    server.PassAnswer = 500;
    server.Start();
    fTyped = QStringLiteral("wrong");
    // Takes the place of the server choice, so the command gets the fake server's location without
    // a dialog.
    fWnd->FileCommands().ChooseFileServer = [&](const QString &, bool) { return server.Location(); };
    QAction *cmd = fWnd->NamedAction(QStringLiteral("NewNetworkFileAct"));
    ASSERT_TRUE(cmd);
    const unsigned before = Events().NetworkCount();
    cmd->trigger();
    TQozFile *file = nullptr;
    // The new file is recognised by its server location. The dynamic_cast passes over entries of
    // another type.
    for (TCustomQozFile *f : Main().Files())
        if (auto *q = dynamic_cast<TQozFile *>(f); q && q->ServerLocation() == server.Location())
            file = q;
    ASSERT_TRUE(file);
    EXPECT_EQ(Events().NetworkCount(), before + 1);
    // The answer comes over a socket some time after the command returns, so the test has to wait
    // for the box.
    ASSERT_TRUE(test::WaitUntil([&] { return !fBoxes.isEmpty(); }));
    EXPECT_EQ(fBoxes.front(),
              QStringLiteral("Error | The password of the phrase file %1 is wrong.")
                  .arg(file->Description()));
    // The right password: the file comes from the server.
    server.PassAnswer = 200;
    // The command is not triggered again. A wrong password leads to another question, and that one
    // picks up the new text.
    fTyped = QStringLiteral("right");
    ASSERT_TRUE(test::WaitUntil([&] { return file->FullyConnected(); }));
    EXPECT_EQ(Phrases(file), QStringList{QStringLiteral("From the server")});
    EXPECT_EQ(file->Password(), QStringLiteral("right"));
    EXPECT_GE(Events().ConnectCount(), 1u);
}

TEST_F(NetworkFiles, DiscoveryClientsAndTheFoundServer)
{
    TNetworkDiscovery d;
    d.ChangeUDPClients(false);
    EXPECT_EQ(d.UDPClientsCount(), 0);
    d.ChangeUDPClients(true);
    d.ChangeUDPClients(true);
    d.ChangeUDPClients(false);
    // From 0, two additions and one removal leave 1; the removal at 0 before them did not count as
    // -1.
    EXPECT_EQ(d.UDPClientsCount(), 1);

    // A file waiting without a server takes the one the search finds: the
    // search broadcasts to a responder on the loopback interface.
    test::FakePhraseServer server(Served({QStringLiteral("Found")}));
    server.Start();
    // Answers a search with the location of the fake server, which is how the file gets to know
    // it.
    test::UdpResponder responder({QByteArrayLiteral("i_am_on: ") + server.Location().toLatin1()});
    TSettings &s = fWnd->Settings();
    s.SetValue(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled"), true);
    // The loopback address keeps the search on this machine, and the ports below are the
    // responder's own and a free one, so a running program does not get in the way.
    s.SetValue(QStringLiteral("General"), QStringLiteral("UDPBroadcastAddress"),
               QStringLiteral("127.0.0.1"));
    s.SetValue(QStringLiteral("General"), QStringLiteral("ServerUDPPort2"), int(responder.Port()));
    s.SetValue(QStringLiteral("General"), QStringLiteral("ListenUDPPort"), int(test::FreeUdpPort()));
    // The scan is restarted after the settings are written, so that it runs with these addresses
    // and ports.
    fWnd->FileCommands().RestartUDPScan();
    ASSERT_TRUE(fWnd->FileCommands().UDPScan().Running());
    // "auto" in place of a location makes a file without a server that takes part in the search;
    // DoUDP() confirms this below.
    fWnd->FileCommands().ChooseFileServer = [](const QString &, bool) {
        return QStringLiteral("auto");
    };
    TQozFile *file = fWnd->FileCommands().AddNetworkPhraseFile(QString());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->DoUDP());
    ASSERT_TRUE(test::WaitUntil([&] { return file->FullyConnected(); }));
    EXPECT_FALSE(responder.Requests().isEmpty());
    // The location was never given to the file, so it can only have come from the responder's
    // answer.
    EXPECT_EQ(file->ServerLocation(), server.Location());
    EXPECT_EQ(Phrases(file), QStringList{QStringLiteral("Found")});
}

} // namespace

namespace
{

TEST_F(NetworkFiles, StatusLineFollowsAConnectedFile)
{
    test::FakePhraseServer server(Served({QStringLiteral("Read only")}));
    server.CanWrite = 221;
    server.Start();
    TQozFile *file = fWnd->FileCommands().AddNetworkPhraseFile(server.Location());
    ASSERT_TRUE(file);
    // Both conditions are waited for, because the status text checked next is that of a connected
    // file without the right to change it.
    ASSERT_TRUE(test::WaitUntil([&] { return file->FullyConnected() && !file->CanWrite(); }));
    // A missing state text becomes an empty string, so the comparison fails with a readable
    // message.
    EXPECT_EQ(fWnd->StatusBar().ItemStateText(file).value_or(QString()),
              QStringLiteral("You may read but not change this network phrase file."));
    // The server goes away: the line says the file works from its copy.
    server.Stop();
    ASSERT_TRUE(test::WaitUntil([&] { return !file->Connected(); }));
    EXPECT_TRUE(fWnd->StatusBar()
                    .ItemStateText(file)
                    .value_or(QString())
                    .startsWith(QStringLiteral("Loaded from the offline copy")));
    // Losing the server neither frees the file for changes nor empties it: the phrases loaded
    // before are still there.
    EXPECT_TRUE(file->GetBlockWrite());
    EXPECT_EQ(Phrases(file), QStringList{QStringLiteral("Read only")});
}

// Another program holds the shared file: a new phrase is refused and
// nothing is created or sent; once the file is given back the phrase is
// added, reaches the server, and the window gives the file back in turn.
TEST_F(NetworkFiles, ANewPhraseWaitsForTheOtherProgram)
{
    // DlgFlags is global. The destructor puts the flag back even when a failed assertion leaves
    // the test early.
    struct KeepDialogFlag {
        bool saved = DlgFlags[0];
        ~KeepDialogFlag() { DlgFlags[0] = saved; }
    } keep;
    DlgFlags[0] = false;
    test::FakePhraseServer server(Served({QStringLiteral("Shared")}));
    // Turned on before the server starts, so the file meets a server that hands out the right to
    // change from its first connection on.
    server.EditLock = true;
    server.Start();
    TQozFile *file = fWnd->FileCommands().AddNetworkPhraseFile(server.Location());
    ASSERT_TRUE(file);
    ASSERT_TRUE(test::WaitUntil([&] { return file->FullyConnected() && !file->GetReadOnly(true); }));
    test::OtherProgram other(server.Port());
    ASSERT_TRUE(other.Greeted());
    // A second connection takes the right to change the file. 200 is the answer that grants it,
    // here and for giving it back.
    ASSERT_EQ(other.Ask("TRYFILEMOD"), 200);

    const QString refused = QStringLiteral("While the other one changes it");
    fWnd->NewItems().AddNewPhrase(file, nullptr, refused, QStringLiteral("text"), {}, QString(), QString(),
                                  nullptr, nullptr);
    EXPECT_FALSE(Phrases(file).contains(refused));
    EXPECT_EQ(fBoxes, QStringList{RefusedBox(file)});
    // A refused change must not leave the file's change counter raised.
    EXPECT_EQ(file->ChangeCount(), 0);
    EXPECT_TRUE(server.Uploads().isEmpty());
    // The window never got the right, so it must not give one back. This is checked before the
    // other program sends its own ENDFILEMOD.
    EXPECT_EQ(server.LineCount(QStringLiteral("ENDFILEMOD")), 0);

    ASSERT_EQ(other.Ask("ENDFILEMOD"), 200);
    const QString added = QStringLiteral("After the other one");
    fWnd->NewItems().AddNewPhrase(file, nullptr, added, QStringLiteral("text"), {}, QString(), QString(),
                                  nullptr, nullptr);
    // The phrase is in the file as soon as the call returns; the upload follows later and is
    // waited for below.
    EXPECT_TRUE(Phrases(file).contains(added));
    EXPECT_EQ(fBoxes.size(), 1) << "a granted change tells nothing";
    EXPECT_EQ(file->ChangeCount(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !server.Uploads().isEmpty(); }));
    // -1 means that nobody holds the right. The other program's successful request after it
    // confirms this from outside.
    ASSERT_TRUE(test::WaitUntil([&] { return server.LockHolder() == -1; }));
    EXPECT_EQ(other.Ask("TRYFILEMOD"), 200);
}

// The ribbon's New phrase and Save all ask the server for the right to
// change the shared file. While another program holds it the user is told,
// no phrase is made, nothing is sent and the file stays as it was (a pending
// change stays pending); once it is given back each goes through and the
// window gives the right back in turn.
TEST_F(NetworkFiles, NewPhraseAndSaveAllAskTheServerFirst)
{
    test::FakePhraseServer server(Served({QStringLiteral("Shared")}));
    server.EditLock = true;
    server.Start();
    TQozFile *file = fWnd->FileCommands().AddNetworkPhraseFile(server.Location());
    ASSERT_TRUE(file);
    ASSERT_TRUE(test::WaitUntil([&] { return file->FullyConnected() && !file->GetReadOnly(true); }));
    test::OtherProgram other(server.Port());
    ASSERT_TRUE(other.Greeted());
    // The name the New phrase command gives by itself; the expected lists below rely on it.
    const QString made = QStringLiteral("New Phrase");

    struct Case {
        const char *action;
        // What the file and the server hold once the command went through.
        QStringList phrases, uploaded;
    };
    // The rows build on each other: the first adds a phrase and sends nothing, and the second
    // sends that same phrase. Turned round, Save all would have no new phrase to send.
    const Case cases[] = {
        {"NewPhraseAct", {made, QStringLiteral("Shared")}, {}},
        {"SaveAct", {made, QStringLiteral("Shared")}, {made, QStringLiteral("Shared")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        QAction *action = fWnd->NamedAction(QLatin1String(c.action));
        ASSERT_TRUE(action);
        // The commands work on the selection, so the file is selected before each attempt.
        fWnd->PhraseViews()->SelectDataNode(file, true, true, true);
        ASSERT_EQ(other.Ask("TRYFILEMOD"), 200);
        const QStringList before = Phrases(file);
        // The state before the refused attempt is kept to compare with, since in the second row
        // the file still carries the first row's unsent change.
        const bool pending = file->Modified();
        const qsizetype uploads = server.Uploads().size();
        fBoxes.clear();
        // A disabled action would ignore trigger(), and the missing box would then look like a
        // fault in the refusal.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(fBoxes, QStringList{RefusedBox(file)});
        EXPECT_EQ(Phrases(file), before);
        EXPECT_EQ(file->Modified(), pending);
        EXPECT_EQ(file->ChangeCount(), 0);
        // Gives an upload sent by mistake the chance to arrive before the uploads are counted.
        test::SettleEvents();
        EXPECT_EQ(server.Uploads().size(), uploads);

        ASSERT_EQ(other.Ask("ENDFILEMOD"), 200);
        fWnd->PhraseViews()->SelectDataNode(file, true, true, true);
        action->trigger();
        // The one box is still that of the refusal; the granted attempt adds none.
        EXPECT_TRUE(fBoxes.size() == 1) << fBoxes.join(u'\n').toStdString();
        EXPECT_EQ(Phrases(file), c.phrases);
        EXPECT_EQ(file->ChangeCount(), 0);
        if (!c.uploaded.isEmpty()) {
            // Compared with the count from before the row, so uploads of earlier rows do not end
            // the wait. The newest one is then unpacked and its phrases compared.
            ASSERT_TRUE(test::WaitUntil([&] { return server.Uploads().size() > uploads; }));
            EXPECT_EQ(PhrasesIn(server.Uploads().back()), c.uploaded);
            EXPECT_FALSE(file->Modified());
        } else {
            // A new phrase alone stays in the window's copy; an empty list in the table stands for
            // no upload.
            EXPECT_EQ(server.Uploads().size(), uploads);
        }
        // The window gives the right back some time after the command. The next row needs it free,
        // or the other program's TRYFILEMOD would not be granted.
        ASSERT_TRUE(test::WaitUntil([&] { return server.LockHolder() == -1; }));
    }
}

} // namespace
