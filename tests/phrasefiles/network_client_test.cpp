/*
 * Runs the network file client and the server discovery against fakes on the local machine.
 * FakePhraseServer answers the line protocol, NetworkFile opens a file on it and counts the events
 * of the main file, and NetworkClock replaces the client's pauses with short recorded ones. Most
 * client tests follow one path: start the server, open its location, wait for a state, then
 * compare the lines the server received with the file's phrases, its block reason and the log. The
 * client works in the background, so results are awaited before they are checked. The discovery
 * tests cover the datagram texts, the scan thread and the check thread.
 */
#include "fake_phrase_server.h"
#include "file_fixture.h"

#include "phrasefiles/network_client.h"
#include "phrasefiles/server_discovery.h"

#include <QFileInfo>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Builds the bytes of a phrase file for the fake server to serve. The file is made in the
// fixture's own main file, saved to memory and then deleted, so it does not stay beside the file
// under test. The bytes have to be taken before the deletion.
QByteArray SampleArchive(FileFixture &fx, const QStringList &phrases)
{
    TQozFile *f = fx.NewFile(QStringLiteral("Served"));
    for (const QString &p : phrases)
        FileFixture::AddPhrase(f, p, QStringLiteral("text of ") + p);
    const QByteArray bytes = f->SaveToArchiveBytes();
    f->Delete(true);
    return bytes;
}

// The phrases at the top of a file.
QStringList PhraseNames(TQozFile *file)
{
    QStringList out;
    // A null file gives an empty list. Folders are passed over and not entered, so a phrase inside
    // a folder does not appear.
    for (TCustomQozData *d = file ? file->FirstChild() : nullptr; d; d = d->NextData())
        if (d->DataType() == dtPhrase)
            out << d->Description();
    return out;
}

// The network clients' pauses are recorded instead of waited out; the
// rounds of a session follow each other quickly.
class NetworkClock {
public:
    // Takes over the process-wide client settings while the object lives. The Pause function holds
    // a pointer to this object, so a client must not outlive the clock; the client tests delete
    // their file before they end.
    NetworkClock()
    {
        // Saved before anything is changed, since the destructor puts this copy back for the next
        // test.
        saved = NetworkClientSettings();
        TNetworkClientSettings &s = NetworkClientSettings();
        // Starts from the default times, so the values that tests look for, such as 2000 for a
        // retry, do not depend on earlier changes.
        s.Times = TNetworkTimes();
        s.Times.WaitTimeout = 20;
        s.Times.ReadTimeout = 5000;
        s.Pause = [this](int ms, const std::atomic<bool> &stop) {
            {
                // Pauses are reported from client threads while the test reads the list. The inner
                // block frees the lock before the sleep, so a reader does not wait for it.
                std::lock_guard<std::mutex> g(lock);
                pauses.push_back(ms);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // False tells the client that it was asked to stop during the pause.
            return !stop;
        };
    }
    ~NetworkClock() { NetworkClientSettings() = saved; }
    std::vector<int> Pauses()
    {
        std::lock_guard<std::mutex> g(lock);
        return pauses;
    }
    // Whether the pauses hold `first` directly followed by `second`.
    bool HasSequence(int first, int second)
    {
        // Works on a copy taken under the lock, so the client may go on recording during the
        // search.
        const std::vector<int> p = Pauses();
        // Written as i + 1 < size because size() is unsigned: with an empty list, size() - 1 would
        // wrap round to a huge number.
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (p[i] == first && p[i + 1] == second)
                return true;
        return false;
    }
    std::mutex lock;
    std::vector<int> pauses;
    TNetworkClientSettings saved;
};

// A file of the fixture's main file with the network events recorded.
struct NetworkFile {
    // Connects handlers that write into this object, so it has to stay alive while the main file
    // can still raise events. The events belong to the main file and not to one file: when a test
    // opens several files, all of them are counted together.
    explicit NetworkFile(FileFixture &fx) : fx(fx)
    {
        TMainFileEvents &ev = fx.main->Events;
        ev.OnNetworkConnected = [this](TCustomQozFile *) { ++connected; };
        ev.OnNetworkDisconnected = [this](TCustomQozFile *) { ++disconnected; };
        ev.OnNetworkError = [this](TCustomQozFile *, int code) { errors.push_back(code); };
        // Version results go into the same list as errors, so HasError finds a code whichever of
        // the two events brought it.
        ev.OnNetworkVersionStatus = [this](TCustomQozFile *, int code) { errors.push_back(code); };
        ev.OnNetworkFileStart = [this](TCustomQozFile *) { ++loads; };
        ev.OnCancelPassword = [this](TCustomQozFile *) { ++cancelled; };
        ev.OnEndSave = [this](TCustomQozFile *) { ++saved; };
        ev.OnPasswordNeeded = [this](TCustomQozFile *, bool retry, QString &pwd) {
            ++asked;
            // Counts just the questions that come with the retry mark, that is, after a password
            // was refused; asked counts all of them.
            retries += retry ? 1 : 0;
            pwd = typed;
        };
    }
    TQozFile *Open(const QString &location)
    {
        file = fx.NewFile(QString());
        // Discovery is switched off before the location is set, because setting the location
        // already creates the connection.
        file->SetDoUDP(false);
        file->SetLocation(location, ftNetwork, true, false);
        return file;
    }
    bool HasError(int code) const { return std::count(errors.begin(), errors.end(), code) > 0; }
    bool LogHas(const QString &part) const
    {
        for (const QString &l : fx.log)
            if (l.contains(part))
                return true;
        return false;
    }

    FileFixture &fx;
    TQozFile *file = nullptr;
    int connected = 0, disconnected = 0, loads = 0, cancelled = 0, saved = 0, asked = 0,
        retries = 0;
    std::vector<int> errors;
    QString typed;
};

} // namespace

TEST(NetworkServerLocation, PortsAndDefaults)
{
    struct Case {
        const char *location;
        const char *host;
        quint16 port;
    };
    const Case cases[] = {
        {"files.example", "files.example", 1026}, {"files.example:0", "files.example", 1026},
        {"files.example:abc", "files.example", 1026}, {"files.example:-4", "files.example", 1026},
        {"files.example:1030", "files.example", 1030}, {" 10.0.0.5 : 2000 ", "10.0.0.5", 2000},
        {"files.example:70000", "files.example", 1026},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        QString host;
        // Starts at 0, so a port of 1026 has to come from the call.
        quint16 port = 0;
        SplitServerLocation(QString::fromLatin1(c.location), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.host));
        EXPECT_EQ(port, c.port);
    }
    // The file's client goes to the same port.
    FileFixture fx;
    NetworkClock clock;
    NetworkFile nf(fx);
    // No server is started for this part: the target of the connection can be read as soon as the
    // file is opened.
    for (const char *location : {"127.0.0.1", "127.0.0.1:0"}) {
        SCOPED_TRACE(location);
        TQozFile *f = nf.Open(QString::fromLatin1(location));
        ASSERT_TRUE(f->Connection());
        EXPECT_EQ(f->Connection()->Port(), DefaultServerPort);
        EXPECT_EQ(f->ConnectionServer, QStringLiteral("127.0.0.1:1026"));
        f->Delete(true);
    }
}

TEST(NetworkClient, LoadsUploadsAndFollowsTheServer)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("From the server")}));
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("From the server")});
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_TRUE(f->Connected());
    EXPECT_EQ(nf.connected, 1);
    const QString cache = f->CachePath();
    EXPECT_TRUE(QFileInfo::exists(cache));
    // The session's order: greeting, version with the computer, rights, file.
    const QStringList lines = server.Lines();
    // Six lines are needed because the checks read the version, the password mode and the four
    // lines after them.
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("VERSION ")));
    EXPECT_EQ(lines[1], QStringLiteral("PASSMODE"));
    EXPECT_EQ(lines.mid(2, 4), (QStringList{QStringLiteral("CANWRITE"), QStringLiteral("CANCONFIG"),
                                            QStringLiteral("GETDOSTATS"),
                                            QStringLiteral("GETFILE RELOAD")}));
    EXPECT_EQ(server.LineCount(QStringLiteral("PASS")), 0);

    // Later rounds ask for changes only: 234 leaves the file as it is.
    ASSERT_TRUE(WaitUntil([&] { return server.LineCount(QStringLiteral("GETFILE")) >= 3; }));
    // Three or more requests for changes have gone out by now, yet the file was loaded just once.
    EXPECT_EQ(nf.loads, 1);
    EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("From the server")});

    // A phrase added and saved reaches the server.
    FileFixture::AddPhrase(f, QStringLiteral("Added here"), QStringLiteral("new"));
    f->SetModified(true);
    f->SaveFile();
    ASSERT_TRUE(WaitUntil([&] { return !server.Uploads().isEmpty(); }));
    TQozFile *check = fx.NewFile(QStringLiteral("check"));
    // The upload is a complete archive, so it is checked by loading it into a second file of the
    // same main file.
    ASSERT_TRUE(check->LoadFromArchiveBytes(server.Uploads().front(), true));
    EXPECT_TRUE(PhraseNames(check).contains(QStringLiteral("Added here")));
    check->Delete(true);
    // Waits for the end of the save, so that stopping the server below does not cut into it.
    ASSERT_TRUE(WaitUntil([&] { return nf.saved >= 1; }));

    // The server goes away: the file works from its cache copy.
    const quint16 port = server.Port();
    server.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !f->Connected(); }));
    EXPECT_TRUE(f->CacheLoaded());
    EXPECT_FALSE(f->FullyConnected());
    // The phrases are there and usable, but the block reason still says that the server's own file
    // is not loaded.
    EXPECT_EQ(f->BlockReason(), brNotLoaded);
    EXPECT_TRUE(PhraseNames(f).contains(QStringLiteral("Added here")));
    EXPECT_GE(nf.disconnected, 1);

    // It comes back on the same port: connected again, the file from the server.
    server.Start(port);
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    EXPECT_FALSE(f->CacheLoaded());
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_TRUE(PhraseNames(f).contains(QStringLiteral("Added here")));
    EXPECT_GE(nf.connected, 2);
    // Between the tries the client paused for RetryConnect, never for longer.
    const std::vector<int> pauses = clock.Pauses();
    EXPECT_GE(std::count(pauses.begin(), pauses.end(), 2000), 1);
    EXPECT_EQ(std::count_if(pauses.begin(), pauses.end(), [](int ms) { return ms != 2000; }), 0);
    f->Delete(true);
}

TEST(NetworkClient, VersionAnswers)
{
    struct Case {
        const char *name;
        QByteArray code;
        QByteArray version;
        int status;
        int pause;
    };
    // Each row gives the server's answer, the status the file must report and the pause that must
    // follow. A plain 200 with version 9.9.9 ends in the same status 1237 as code 238. The four
    // version answers use the version pause, while an answer that cannot be used gets 5000 ms.
    const Case cases[] = {
        {"too old", "200", "9.9.9", 1237, NetworkVersionPause},
        {"too old, 238", "238", "3.1.0", 1237, NetworkVersionPause},
        {"refused 237", "237", "", 1239, NetworkVersionPause},
        {"refused 239", "239", "", 1240, NetworkVersionPause},
        {"no usable answer", "500", "", 1236, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture fx;
        NetworkClock clock;
        FakePhraseServer server(SampleArchive(fx, {QStringLiteral("x")}));
        // Returning true means the handler has answered the line itself. False leaves the line to
        // the fake's normal answer.
        server.SetHandler([&](FakePhraseServer::Conn &conn, const QString &line, int) {
            if (!line.startsWith(QLatin1String("VERSION")))
                return false;
            conn.Line(c.code);
            // Rows without a version send just the code line.
            if (!c.version.isEmpty())
                conn.Line(c.version);
            return true;
        });
        server.Start();
        NetworkFile nf(fx);
        TQozFile *f = nf.Open(server.Location());
        // The second connection matters: the client first pauses for the failure and then 2000 ms
        // for the retry, so both pauses are on record once it has connected again.
        ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 2 && nf.HasError(c.status); }));
        EXPECT_TRUE(clock.HasSequence(c.pause, 2000));
        // The session has to end at the version step, before the password mode is asked for.
        EXPECT_EQ(server.LineCount(QStringLiteral("PASSMODE")), 0);
        EXPECT_TRUE(PhraseNames(f).isEmpty());
        f->Delete(true);
    }
}

TEST(NetworkClient, PasswordModes)
{
    struct Case {
        const char *name;
        int passMode;
        int passAnswer;
        const char *typed;
        bool passSent;
        bool kept;
        int status; // 0: loads
        int pause;
    };
    // Follows one password through the modes. Mode 242 never sends it. Mode 241 sends it and keeps
    // it in the file once it is accepted. Mode 240 and the unknown 299 send it but do not keep it.
    // A refused password is dropped even in mode 241, and with nothing typed no PASS line goes
    // out.
    const Case cases[] = {
        {"none needed", 242, 200, "secret", false, false, 0, 0},
        {"stored, accepted", 241, 200, "secret", true, true, 0, 0},
        {"manual, accepted", 240, 200, "secret", true, false, 0, 0},
        {"unknown mode asks", 299, 200, "secret", true, false, 0, 0},
        {"refused", 241, 500, "wrong", true, false, 1246, 500},
        {"no password", 240, 200, "", false, false, 1247, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture fx;
        NetworkClock clock;
        FakePhraseServer server(SampleArchive(fx, {QStringLiteral("Guarded")}));
        // The modes are set before the start, so the first session already meets them.
        server.PassMode = c.passMode;
        server.PassAnswer = c.passAnswer;
        server.Start();
        NetworkFile nf(fx);
        // Has to be filled before the file is opened, since the password may be asked for as soon
        // as the session runs.
        nf.typed = QString::fromLatin1(c.typed);
        TQozFile *f = nf.Open(server.Location());
        if (c.status == 0) {
            ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
            EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("Guarded")});
        } else {
            // As in the version test, the second connection shows that the failure pause and the
            // retry pause are both recorded.
            ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 2; }));
            EXPECT_TRUE(clock.HasSequence(c.pause, 2000));
            EXPECT_FALSE(f->FullyConnected());
        }
        if (c.status == 1246) {
            ASSERT_TRUE(WaitUntil([&] { return f->BlockReason() == brWrongPassword; }));
            // The next session says the last one was wrong.
            EXPECT_TRUE(WaitUntil([&] { return nf.retries >= 1; }));
        }
        if (c.status == 1247) {
            ASSERT_TRUE(WaitUntil([&] { return nf.cancelled >= 1; }));
        }
        // The line carries the stored form of the password and not the typed text, so the expected
        // line is built with the same function.
        const QString passLine =
            QStringLiteral("PASS ") + TQozFile::StoredPasswordForm(QString::fromLatin1(c.typed));
        EXPECT_EQ(server.LineCount(passLine) > 0, c.passSent);
        EXPECT_EQ(f->Password(), c.kept ? QString::fromLatin1(c.typed) : QString());
        // The password never shows in the log.
        if (*c.typed) {
            // Both the stored form and the typed text are looked for. An empty text is left out
            // because contains() finds it in every line.
            EXPECT_FALSE(nf.LogHas(TQozFile::StoredPasswordForm(QString::fromLatin1(c.typed))));
            EXPECT_FALSE(nf.LogHas(QString::fromLatin1(c.typed)));
        }
        f->Delete(true);
    }
}

TEST(NetworkClient, BusyFileAsksForTheWholeFileAgain)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("Later")}));
    server.Start();
    NetworkFile nf(fx);
    // NetworkFile::Open is not used here, because the change bracket has to be open before the
    // location is set and the first file arrives.
    TQozFile *f = fx.NewFile(QString());
    f->SetDoUDP(false);
    f->BeginChanges(false); // the user is in the middle of a change
    f->SetLocation(server.Location(), ftNetwork, true, false);
    nf.file = f;
    // While the bracket is open the received file cannot be taken over, so the client must repeat
    // the full request. A request for changes only would leave the file empty, as it has no
    // earlier state to build on.
    ASSERT_TRUE(WaitUntil([&] { return server.LineCount(QStringLiteral("GETFILE RELOAD")) >= 2; }));
    EXPECT_EQ(server.LineCount(QStringLiteral("GETFILE")), 0);
    EXPECT_TRUE(PhraseNames(f).isEmpty());
    f->EndChanges();
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("Later")});
    // Once the whole file is in, the later rounds go back to asking for changes.
    ASSERT_TRUE(WaitUntil([&] { return server.LineCount(QStringLiteral("GETFILE")) >= 1; }));
    f->Delete(true);
}

TEST(NetworkClient, SuspendDropsTheSessionForAWhile)
{
    FileFixture fx;
    NetworkClock clock;
    // Set after the clock, whose constructor resets the times, and before the file is opened. The
    // value differs from the other pauses, so it can be recognised in the record.
    NetworkClientSettings().Times.SuspendTimeout = 1500;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("s")}));
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    EXPECT_EQ(server.Connections(), 1);
    f->SendNetworkCommand(QStringLiteral("SUSPEND"));
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 2; }));
    // The suspended session first rests for 1500 ms and then goes through the normal retry pause
    // before it connects.
    EXPECT_TRUE(clock.HasSequence(1500, 2000));
    // The client carries out this command itself and does not pass it on to the server.
    EXPECT_EQ(server.LineCount(QStringLiteral("SUSPEND")), 0);
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    f->Delete(true);
}

TEST(NetworkClient, ServerNamedPath)
{
    FileFixture fx;
    NetworkClock clock;
    const QString shared = fx.Path(QStringLiteral("shared.qzp"));
    FileFixture::WriteAll(shared, SampleArchive(fx, {QStringLiteral("On the share")}));
    // Read by the server's handler and changed by the test further down, so both sides take the
    // lock for it once the server runs.
    QString named = shared;
    FakePhraseServer server;
    std::mutex lock;
    server.SetHandler([&](FakePhraseServer::Conn &conn, const QString &line, int) {
        // Just the full request is answered with code 260 and a path. Requests for changes still
        // get the fake's normal answer.
        if (line == QLatin1String("GETFILE RELOAD")) {
            conn.Line("260");
            std::lock_guard<std::mutex> g(lock);
            conn.Line(named.toUtf8());
            return true;
        }
        return false;
    });
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("On the share")});
    EXPECT_EQ(f->Connection()->NetFileMode(), 1);

    // Saving writes the named path; the command never goes to the server.
    FileFixture::AddPhrase(f, QStringLiteral("Saved to the share"), QStringLiteral("t"));
    // Read before the save, so that the wait below can tell when the shared file has been
    // rewritten.
    const QByteArray before = FileFixture::ReadAll(shared);
    f->SetModified(true);
    f->SaveFile();
    ASSERT_TRUE(WaitUntil([&] { return FileFixture::ReadAll(shared) != before; }));
    EXPECT_EQ(server.LineCount(QStringLiteral("UPDATEFILE")), 0);
    TQozFile *check = fx.NewFile(QStringLiteral("check"));
    ASSERT_TRUE(check->LoadFromArchiveBytes(FileFixture::ReadAll(shared), true));
    EXPECT_TRUE(PhraseNames(check).contains(QStringLiteral("Saved to the share")));
    check->Delete(true);

    // Paths that are not an absolute ".qzp" file load nothing over the file.
    const QString folder = fx.Path(QStringLiteral("afolder.qzp"));
    QDir().mkpath(folder);
    // The four paths fail for different reasons: not absolute, wrong ending, a folder, and no such
    // file.
    for (const QString &bad : {QStringLiteral("relative/file.qzp"), fx.Path(QStringLiteral("x.txt")),
                               folder, fx.Path(QStringLiteral("missing.qzp"))}) {
        SCOPED_TRACE(bad.toStdString());
        // Every round waits for the same message, so a line left from the round before would end
        // the wait too early.
        fx.log.clear();
        {
            std::lock_guard<std::mutex> g(lock);
            named = bad;
        }
        f->SendNetworkCommand(QStringLiteral("GETFILE RELOAD"));
        ASSERT_TRUE(WaitUntil([&] { return nf.LogHas(QStringLiteral("Failed to read file mode 0: ")); }));
        // The phrase saved earlier is still there and the file is not blocked: a path that cannot
        // be read leaves the loaded content alone.
        EXPECT_TRUE(PhraseNames(f).contains(QStringLiteral("Saved to the share")));
        EXPECT_EQ(f->BlockReason(), brNone);
    }
    f->Delete(true);
}

TEST(NetworkClient, RefusedUploadIsReported)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("r")}));
    server.SetHandler([](FakePhraseServer::Conn &conn, const QString &line, int) {
        if (line != QLatin1String("UPDATEFILE"))
            return false;
        // Refuses the upload at the command line, before any file bytes are taken; the client must
        // report this as 1251.
        conn.Line("256");
        return true;
    });
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    // The mark alone is enough to make the save send the file; no phrase has to change.
    f->SetModified(true);
    f->SaveFile();
    ASSERT_TRUE(WaitUntil([&] { return nf.HasError(1251); }));
    EXPECT_TRUE(server.Uploads().isEmpty());
    f->Delete(true);
}

TEST(NetworkClient, OneProgramAtATimeChangesTheFile)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("Shared")}));
    // Switched on before the start, so that the sessions work with the edit lock from their first
    // line.
    server.EditLock = true;
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    ASSERT_EQ(server.LockHolder(), -1) << "nobody holds the file at the start";
    // A second client on the same server, used to hold the lock against the file under test.
    OtherProgram other(server.Port());
    ASSERT_TRUE(other.Greeted());
    auto sentByUs = [&](const QString &line) { return server.LineCount(line); };

    // The other program holds the file: this one is refused, asks nothing
    // back and uploads nothing.
    ASSERT_EQ(other.Ask("TRYFILEMOD"), 200);
    EXPECT_FALSE(f->BeginChanges(false));
    EXPECT_FALSE(f->CanChangeOK == ncsOK);
    EXPECT_TRUE(nf.LogHas(QStringLiteral("another program is changing it")));
    // Called although BeginChanges returned false. It must not send ENDFILEMOD, since this file
    // never got the lock.
    f->EndChanges();
    EXPECT_EQ(sentByUs(QStringLiteral("ENDFILEMOD")), 0);
    FileFixture::AddPhrase(f, QStringLiteral("Refused"), QStringLiteral("not sent"));
    f->SetModified(true);
    EXPECT_FALSE(f->AcceptChanges(false, false));
    // The refused save must leave no bracket open, or a later EndChanges would not be the
    // outermost one and the lock would stay held.
    EXPECT_EQ(f->ChangeCount(), 0);
    EXPECT_TRUE(server.Uploads().isEmpty());

    // The other program gives the file back: this one gets it, a nested
    // bracket asks nothing more, and now the other one is refused.
    ASSERT_EQ(other.Ask("ENDFILEMOD"), 200);
    // Taken just before the two brackets, so the check below measures growth: two BeginChanges
    // calls may add one TRYFILEMOD.
    const int asked = sentByUs(QStringLiteral("TRYFILEMOD"));
    ASSERT_TRUE(f->BeginChanges(false));
    EXPECT_EQ(f->CanChangeOK, ncsOK);
    ASSERT_TRUE(f->BeginChanges(false));
    EXPECT_EQ(sentByUs(QStringLiteral("TRYFILEMOD")), asked + 1);
    EXPECT_NE(server.LockHolder(), -1);
    EXPECT_EQ(other.Ask("TRYFILEMOD"), server.LockRefused);

    // Only the outermost end gives the file back.
    const int ended = sentByUs(QStringLiteral("ENDFILEMOD"));
    // Takes the depth from 2 to 1, so the count of ENDFILEMOD must not move yet.
    f->EndChanges();
    EXPECT_EQ(sentByUs(QStringLiteral("ENDFILEMOD")), ended);
    f->EndChanges();
    // The release reaches the server a little later than the call, so the lock is awaited before
    // the count is compared.
    ASSERT_TRUE(WaitUntil([&] { return server.LockHolder() == -1; }));
    EXPECT_EQ(sentByUs(QStringLiteral("ENDFILEMOD")), ended + 1);
    EXPECT_EQ(other.Ask("TRYFILEMOD"), 200);
    EXPECT_EQ(other.Ask("ENDFILEMOD"), 200);

    // A save opens its own bracket: asked, written, given back.
    ASSERT_TRUE(f->AcceptChanges(false, false));
    // Both conditions are needed: the upload arrives while the lock is still held, and the lock is
    // free only after the bracket has closed.
    ASSERT_TRUE(WaitUntil([&] { return !server.Uploads().isEmpty() && server.LockHolder() == -1; }));

    // Without its server nothing is asked: the file works from its copy.
    server.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !f->Connected(); }));
    // The result is not looked at here; what counts is that no lock request waits in the queue for
    // the server's return.
    f->BeginChanges(false);
    f->EndChanges();
    EXPECT_FALSE(f->QueuedCommands().contains(QLatin1String("TRYFILEMOD")));
    f->Delete(true);
}

TEST(NetworkClient, ReloadTimerStartsAndStops)
{
    FileFixture fx;
    NetworkClock clock;
    NetworkFile nf(fx);
    // The timer needs no running server, so the location just has to be a valid one.
    TQozFile *f = nf.Open(QStringLiteral("127.0.0.1:1"));
    // Stopping a timer that was never started must do nothing, and so it must not write the stop
    // line either.
    f->StopReloadTimer();
    EXPECT_FALSE(nf.LogHas(QStringLiteral("Reload timer stop for the file")));
    f->StartReloadTimer();
    EXPECT_TRUE(f->ReloadTimerActive());
    EXPECT_EQ(f->ReloadTimerInterval(), 60000);
    EXPECT_TRUE(nf.LogHas(QStringLiteral("Reload timer started for the file")));
    f->StopReloadTimer();
    EXPECT_FALSE(f->ReloadTimerActive());
    EXPECT_EQ(f->ReloadTimerInterval(), 0) << "the timer is freed";
    EXPECT_TRUE(nf.LogHas(QStringLiteral("Reload timer stop for the file")));
    // A file released while its timer runs stops it on the way out.
    f->StartReloadTimer();
    // The stop line is already in the log from above; without this the last check would pass even
    // if the deletion did not stop the timer.
    fx.log.clear();
    f->Delete(true);
    EXPECT_TRUE(nf.LogHas(QStringLiteral("Reload timer stop for the file")));
}

TEST(NetworkClient, BadStreamsLoseNothing)
{
    struct Case {
        const char *name;
        std::function<void(FakePhraseServer::Conn &)> answer;
        const char *logPart;
        bool error1226;
    };
    // The first two rows break the stream itself and must report 1226. The other two deliver a
    // complete stream whose content is no use, which is logged but gives no 1226.
    const Case cases[] = {
        {"closed mid-stream",
         [](FakePhraseServer::Conn &c) {
             c.Line("200");
             // The length comes first, as four bytes with the highest first: 000003e8 announces
             // 1000 bytes, but 10 follow before the connection is closed.
             c.Raw(QByteArray::fromHex("000003e8") + QByteArray(10, 'x'));
             c.Close();
         },
         "Connection closed by the server", true},
        {"above 512 MiB",
         [](FakePhraseServer::Conn &c) {
             c.Line("200");
             // 20000001 is 536870913, one byte more than 512 MiB (536870912). The length alone has
             // to be refused, so no content is sent.
             c.Raw(QByteArray::fromHex("20000001"));
         },
         "more than the 512 MiB", true},
        {"empty stream",
         [](FakePhraseServer::Conn &c) {
             c.Line("200");
             c.Stream({});
         },
         "an empty file", false},
        {"no phrase file",
         [](FakePhraseServer::Conn &c) {
             c.Line("200");
             c.Stream("<html>not here</html>");
         },
         "no phrase file", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture fx;
        NetworkClock clock;
        FakePhraseServer server(SampleArchive(fx, {QStringLiteral("Good")}));
        // Atomic because the handler counts on the server's side while the test runs.
        std::atomic<int> reloads{0};
        server.SetHandler([&](FakePhraseServer::Conn &conn, const QString &line, int) {
            // The count rises only for full requests, because || stops at the first true part. The
            // first such request sees 0 and gets the good archive; from the second on the broken
            // answer is sent.
            if (line != QLatin1String("GETFILE RELOAD") || reloads++ == 0)
                return false;
            c.answer(conn);
            return true;
        });
        server.Start();
        NetworkFile nf(fx);
        TQozFile *f = nf.Open(server.Location());
        ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
        const QString cache = f->CachePath();
        const QByteArray cacheBefore = FileFixture::ReadAll(cache);
        ASSERT_FALSE(cacheBefore.isEmpty());
        // Leaves out the lines of the good load, so the message awaited below belongs to the
        // broken answer.
        fx.log.clear();
        f->SendNetworkCommand(QStringLiteral("GETFILE RELOAD"));
        ASSERT_TRUE(WaitUntil([&] { return nf.LogHas(QString::fromLatin1(c.logPart)); }));
        EXPECT_TRUE(nf.LogHas(server.Location()));
        EXPECT_EQ(PhraseNames(f), QStringList{QStringLiteral("Good")});
        EXPECT_EQ(nf.HasError(1226), c.error1226);
        // The cache copy is opened as a file and not just compared, which shows that it can still
        // be read after the failed load.
        TQozFile *check = fx.NewFile(QStringLiteral("check"));
        ASSERT_TRUE(check->LoadFromArchiveBytes(FileFixture::ReadAll(cache), true));
        EXPECT_EQ(PhraseNames(check), QStringList{QStringLiteral("Good")});
        check->Delete(true);
        // After a complete but useless answer the session goes on, so the file must still be fully
        // connected and the cache unchanged byte for byte.
        if (!c.error1226) {
            EXPECT_TRUE(f->FullyConnected());
            EXPECT_EQ(FileFixture::ReadAll(cache), cacheBefore);
        }
        f->Delete(true);
    }
}

TEST(NetworkClient, UnreachableServerAtStartOpensTheCacheCopy)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("Kept")}));
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    // Kept for the second opening, which has to use the same location to find the same cache copy.
    const QString location = server.Location();
    f->Delete(true);
    server.Stop();

    // Drops what the first opening reported, so that 1236 has to come from the second one.
    nf.errors.clear();
    TQozFile *again = nf.Open(location);
    // Checked without waiting: the cache copy is loaded during the opening itself, before the
    // client has given up on the server.
    EXPECT_TRUE(again->CacheLoaded());
    EXPECT_EQ(PhraseNames(again), QStringList{QStringLiteral("Kept")});
    ASSERT_TRUE(WaitUntil([&] { return nf.HasError(1236); }));
    // Checked again after the failed connection, which must not empty the file.
    EXPECT_EQ(PhraseNames(again), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(again->BlockReason(), brNotLoaded);
    again->Delete(true);
}

TEST(NetworkClient, StatisticsLine)
{
    FileFixture fx;
    NetworkClock clock;
    FakePhraseServer server(SampleArchive(fx, {QStringLiteral("s")}));
    server.Start();
    NetworkFile nf(fx);
    TQozFile *f = nf.Open(server.Location());
    ASSERT_TRUE(WaitUntil([&] { return f->FullyConnected(); }));
    f->SendNetworkStats(7, 2.5);
    // The number of seconds or other second value goes out with two decimals, so 2.5 is sent as
    // 2.50.
    ASSERT_TRUE(WaitUntil([&] { return server.LineCount(QStringLiteral("STATS 7 2.50")) == 1; }));
    f->Delete(true);
}

// ---------------------------------------------------------------- discovery

TEST(ServerDiscovery, AnswersAndAddresses)
{
    struct Case {
        const char *datagram;
        int kind;
        const char *address;
    };
    // Kind 1 is a phrase server, 2 a database and 0 no answer at all. Blanks after the colon are
    // dropped, and the database text is handed over whole with its | signs. A request from another
    // client, such as "where_are_you:1036", counts as no answer.
    const Case cases[] = {
        {"i_am_on: host:1030", 1, "host:1030"},
        {"i_am_on:10.1.2.3", 1, "10.1.2.3"},
        {"i_am_sql_on: MySQL|phrases|x", 2, "MySQL|phrases|x"},
        {"hello there", 0, ""},
        {"where_are_you:1036", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.datagram);
        QString address;
        EXPECT_EQ(ParseDiscoveryAnswer(QByteArray(c.datagram), address), c.kind);
        EXPECT_EQ(address, QString::fromLatin1(c.address));
    }
    EXPECT_EQ(DiscoveryRequest(1036), QByteArray("where_are_you:1036"));
    for (const char *good : {"host", "host:1030", "files.example.org:99", "10.0.0.1"})
        EXPECT_TRUE(ValidServerAddress(QString::fromLatin1(good))) << good;
    // Covers an empty address, a blank, a second colon, signs that do not belong in a host name,
    // and a text of 256 characters.
    for (const QString &bad : {QString(), QStringLiteral("a b"), QStringLiteral("host:1:2"),
                               QStringLiteral("host;rm"), QStringLiteral("/etc/x"),
                               QString(256, u'a')})
        EXPECT_FALSE(ValidServerAddress(bad)) << bad.toStdString();
}

TEST(ServerDiscovery, ScanThreadFindsServers)
{
    // The usable server comes last, after an unknown text, an address with a blank and a database,
    // so the scan has to sort the answers and not take the first.
    UdpResponder responder({"who knows", "i_am_on: bad host!", "i_am_sql_on: MySQL|phrases",
                            "i_am_on: host:1030"});
    const quint16 listen = FreeUdpPort();
    // Declared before the scan thread, so they are destroyed after it; its callbacks write into
    // them.
    QStringList servers, databases;
    TUDPScanThread scan(
        responder.Port(), listen, QStringLiteral("127.0.0.1"), 200,
        [&](const QString &a) { servers << a; }, [&](const QString &a) { databases << a; });
    // The thread waits while its event is reset.
    WaitUntil([] { return false; }, 150);
    EXPECT_TRUE(responder.Requests().isEmpty());
    scan.SetEvent();
    ASSERT_TRUE(WaitUntil([&] { return !servers.isEmpty() && !databases.isEmpty(); }));
    scan.ResetEvent();
    // The request names the port on which the scan listens, so that the responder knows where to
    // send its answers.
    EXPECT_EQ(responder.Requests().front(), DiscoveryRequest(listen));
    EXPECT_EQ(servers.front(), QStringLiteral("host:1030"));
    EXPECT_FALSE(servers.contains(QStringLiteral("bad host!")));
    EXPECT_EQ(databases.front(), QStringLiteral("MySQL|phrases"));
    EXPECT_FALSE(scan.Failed());
}

TEST(ServerDiscovery, CheckThreadReportsTheFirstServerThatGreets)
{
    NetworkClock clock;
    // A listener that answers with something other than the greeting.
    FakePhraseServer good;
    good.Start();
    // Carries the port from the helper thread to the test; 0 means that the listener is not ready
    // yet.
    std::atomic<quint16> rudePort{0};
    std::unique_ptr<QThread> rudeThread(QThread::create([&] {
        QTcpServer rude;
        rude.listen(QHostAddress::LocalHost, 0);
        rudePort = rude.serverPort();
        // The time limit lets the thread end even if nobody connects, so the wait() further down
        // cannot hang.
        if (rude.waitForNewConnection(5000)) {
            std::unique_ptr<QTcpSocket> s(rude.nextPendingConnection());
            s->write("500 go away\r\n");
            s->waitForBytesWritten(1000);
            s->waitForDisconnected(2000);
        }
    }));
    rudeThread->start();
    // The port has to be known before the address list is built from it.
    while (!rudePort)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Takes a free port from the system and closes it again, which gives an address where nobody
    // listens.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 deadPort = closed.serverPort();
    closed.close();

    // The good server stands last: a refused connection and a wrong greeting both have to be
    // passed over before it is reported.
    const QString list = QStringLiteral("127.0.0.1:%1,127.0.0.1:%2,%3")
                             .arg(deadPort)
                             .arg(rudePort.load())
                             .arg(good.Location());
    QString server;
    quint16 port = 0;
    bool connected = false, called = false;
    {
        // The inner block ends the check thread before the variables that its callback writes to
        // are read and used again.
        TServerCheckThread check(
            list,
            [&](const QString &s, quint16 p, bool c) {
                server = s;
                port = p;
                connected = c;
                called = true;
            },
            1047, FreeUdpPort(), 1026);
        ASSERT_TRUE(WaitUntil([&] { return called; }));
    }
    // A QThread must not be destroyed while it runs, so the helper is awaited before its pointer
    // goes out of scope.
    rudeThread->wait();
    EXPECT_TRUE(connected);
    EXPECT_EQ(server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(port, good.Port());

    // With no list, the server that answers the broadcast is checked.
    UdpResponder responder({QByteArrayLiteral("i_am_on: ") + good.Location().toLatin1()});
    // Reset so that the next wait ends with the second thread's report and not at once with the
    // first.
    called = false;
    {
        TServerCheckThread check(
            QString(),
            [&](const QString &s, quint16 p, bool c) {
                server = s;
                port = p;
                connected = c;
                called = true;
            },
            responder.Port(), FreeUdpPort(), 1026, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(WaitUntil([&] { return called; }));
    }
    EXPECT_TRUE(connected);
    EXPECT_EQ(port, good.Port());
}
