/*
 * Runs update checks against a loopback web server and compares the posted window messages, in
 * order, with the expected ones. A test sets the served document, a TUpdateThread reads it into
 * the process-wide UpdateState(), and a TMessageRecorder collects what the thread posts to its
 * handle. The fixture resets UpdateState() and UpdateEnvironment() before a test, but tests that
 * loop over cases must reset the state themselves. Later tests fill the state by hand to drive the
 * selection window and the setup download with its signature check. The last test covers the
 * waiter on a named quit event and needs neither server nor fixture.
 */
#include "integrations/update_check.h"
#include "integrations/update_select_dialog.h"
#include "platform/ipc/message_numbers.h"
#include "platform/ipc/named_objects.h"
#include "platform/ipc/window_messages.h"
#include "support/test_signers.h"
#include "support/wait_events.h"
#include "ui/dialog_windows.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

struct TMsg {
    uint32_t Msg;
    uintptr_t WParam;
    intptr_t LParam;
    // All three fields count, so comparing vectors of these checks the order, the number and the
    // parameters of the messages at once.
    bool operator==(const TMsg &o) const
    {
        return Msg == o.Msg && WParam == o.WParam && LParam == o.LParam;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TMsg.
// The subtraction is unsigned: a message number below WM_USER would print as a huge value.
void PrintTo(const TMsg &m, std::ostream *os)
{
    *os << "WM_USER+" << (m.Msg - WM_USER) << "(" << m.WParam << ", " << m.LParam << ")";
}

// A window that keeps the messages posted to it.
class TMessageRecorder : public QObject
{
public:
    TMessageRecorder() : Handle(RegisterMessageWindow(this)) {}
    // Runs before the QObject base is destroyed, so the handle is withdrawn while the receiver
    // still exists.
    ~TMessageRecorder() override { UnregisterMessageWindow(Handle); }
    bool event(QEvent *E) override
    {
        // This test is what makes the static_cast below valid; other events keep their normal
        // QObject handling.
        if (E->type() != TWindowMessageEvent::EventType())
            return QObject::event(E);
        auto *m = static_cast<TWindowMessageEvent *>(E);
        Got.push_back({m->Msg, m->WParam, m->LParam});
        return true;
    }
    // Searches everything received so far, so a message that came before the call counts too. Got
    // is not cleared, and a second wait for the same number therefore succeeds at once.
    bool WaitFor(uint32_t Msg)
    {
        return WaitWithEvents([&] {
            for (const TMsg &m : Got)
                if (m.Msg == Msg)
                    return true;
            return false;
        });
    }
    const intptr_t Handle;
    std::vector<TMsg> Got;
};

// A loopback web server for the update document and the setups.
struct TUpdateServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // The request handlers run on the server's threads while a test replaces the document, so both
    // sides take this lock. Tests fill files directly, without it, and must do so before the first
    // request.
    std::mutex lock;
    std::string document;
    std::map<std::string, std::string> files;
    // Atomic because the handler increments it before taking the lock and the test reads it from
    // its own thread.
    std::atomic<int> setupRequests = 0;
    TUpdateServer()
    {
        // The system picks a free port, so parallel runs do not collide. Binding apart from
        // listening makes the port known before the thread starts.
        port = server.bind_to_any_port("127.0.0.1");
        server.Get("/updates.xml", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard l(lock);
            res.set_content(document, "text/xml");
        });
        // The captured rest of the path is the key in files: a request for /dl/own.deb.p7m looks
        // up "own.deb.p7m".
        server.Get(R"(/dl/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
            // Counted before the lookup, so a request that ends in 404 counts as well, and a count
            // of zero means that no setup was asked for.
            ++setupRequests;
            std::lock_guard l(lock);
            const auto it = files.find(req.matches[1]);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        thread = std::thread([this] { server.listen_after_bind(); });
        // The constructor returns only when the server is running, so the first check cannot come
        // too early and stop() in the destructor finds a running server.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TUpdateServer()
    {
        // stop() makes listen_after_bind() return, which lets the join finish. The order matters:
        // joining first would block for good, and destroying a thread that was not joined ends the
        // program.
        server.stop();
        thread.join();
    }
    QString URL(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    void SetDocument(const QString &xml)
    {
        std::lock_guard l(lock);
        document = xml.toStdString();
    }
};

// The update document with the offers given as (element, version) pairs.
QString Document(const std::vector<std::pair<QString, QString>> &versions, const QString &extra = {},
                 const QString &files = {})
{
    // Each pair becomes one element: ("majorupdate", "18.1.0") gives
    // <majorupdate>18.1.0</majorupdate>. Nothing is escaped, so the arguments must already be
    // valid XML; extra lands directly below the root element.
    QString v;
    for (const auto &[kind, version] : versions)
        v += QStringLiteral("<%1>%2</%1>").arg(kind, version);
    // The fixed service version 2.1.0 comes back in the tests as 2001000, the WParam expected with
    // WM_UPDATESFOUND. The three-argument arg() replaces all markers in one pass, so markers
    // inside the inserted text stay as they are.
    return QStringLiteral("<?xml version=\"1.0\"?><updates>%1<client><versions>%2</versions>"
                          "<installationtype><standard><files>%3</files>"
                          "<updatewebpage><majorupdate>https://example.invalid/major</majorupdate>"
                          "</updatewebpage></standard></installationtype></client>"
                          "<winupdateservice><version>2.1.0</version></winupdateservice></updates>")
        .arg(extra, v, files);
}

// A new user's state and environment before every test.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        UpdateState() = TUpdateState();
        TUpdateEnvironment &env = UpdateEnvironment();
        // Starts from the defaults, so that a setting made by an earlier test cannot leak into
        // this one.
        env = TUpdateEnvironment();
        env.UserDataFolder = dataDir.filePath("data");
        // Only the data folder is created below; a test that downloads starts without an update
        // folder.
        env.UpdateFolder = dataDir.filePath("update");
        QDir().mkpath(env.UserDataFolder);
        // The lambda holds the fixture's this pointer, which is one reason why TearDown must
        // replace the environment before the fixture goes away.
        env.OpenPage = [this](const QString &url) { opened << url; };
        env.VersionText = QStringLiteral("18.0.22");
    }
    void TearDown() override
    {
        // Comes first, because a download still running may use the environment and the folders
        // that are given up afterwards. The modal runner and the message sink are dropped next,
        // since they refer to variables local to the test body.
        WaitForUpdateDownload();
        SetModalRunner({});
        SetMessageSink({});
        UpdateEnvironment() = TUpdateEnvironment();
    }
    // One check to the end; its messages.
    std::vector<TMsg> Check(const QString &request, bool silent, int mode, bool beta = false,
                            const QString &version = QStringLiteral("18.0.22"))
    {
        // Declared outside the inner block so that the window handle stays registered for as long
        // as the thread object exists.
        TMessageRecorder rec;
        {
            TUpdateThread t(rec.Handle, nullptr, silent, beta, mode, version, request);
            EXPECT_TRUE(rec.WaitFor(WM_UPDATECHECKDONE));
        }
        // Delivers what was posted after the done message or during the thread object's
        // destruction, so a surplus message shows up in the result.
        QCoreApplication::processEvents();
        return rec.Got;
    }
    // A failing window test leaves its screenshot in its kept folder.
    void KeepShotOnFailure(const QPixmap &shot, const QString &name)
    {
        // True after any failure so far in the same test, so in a loop the cases after a failing
        // one leave their screenshots too.
        if (!HasFailure())
            return;
        // Without this the QTemporaryDir would delete the picture together with its folder when
        // the fixture ends.
        dataDir.setAutoRemove(false);
        const QString path = dataDir.filePath(name + ".png");
        shot.save(path);
        std::cerr << "screenshot: " << path.toStdString() << "\n";
    }
    QTemporaryDir dataDir;
    QStringList opened;
};

// The flag becomes 0 or 1 in WParam: Done(true, 30) is {WM_UPDATECHECKDONE, 1, 30}.
const TMsg Done(bool ok, int interval) { return {WM_UPDATECHECKDONE, ok, interval}; }

} // namespace

TEST_F(UpdateCheck, OffersFollowTheVersionRules)
{
    TUpdateServer server;
    const QString url = server.URL("/updates.xml");
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> offers;
        bool silent;
        int mode;
        bool beta;
        // Kinds as the cases below use them: -1 beta, 0 new version, 1 major, 2 minor, 3
        // experimental.
        int selected;
        std::vector<int> offered;        // kinds offered
        std::vector<TMsg> messages;
    };
    // 2001000 is 2.1.0 packed as 2 * 1000000 + 1 * 1000 + 0. LParam tells a silent check (1) from
    // one the user asked for (0).
    const TMsg found{WM_UPDATESFOUND, 2001000, 0}, foundSilent{WM_UPDATESFOUND, 2001000, 1};
    const TMsg none{WM_NOUPDATEFOUND, 0, 0};
    // In the first case 18.0.30 packs to 18000030 and 18.1.0 to 18001000, so the minor update is
    // the older one and goes. With mode 1 a silent check drops kinds 2 and 3 and, having nothing
    // left, posts just the done message; a check the user asked for also posts WM_NOUPDATEFOUND
    // when nothing is found.
    const std::vector<Case> cases = {
        {"minor not newer than major is dropped",
         {{"majorupdate", "18.1.0"}, {"minorupdate", "18.0.30"}}, false, 2, false, 1, {1},
         {found, Done(true, 0)}},
        {"new version of the same major number is no offer",
         {{"newversion", "18.5.0"}}, false, 3, false, kNoUpdateKind, {}, {none, Done(true, 0)}},
        {"new major number is offered", {{"newversion", "19.0.0"}}, false, 3, false, 0, {0},
         {found, Done(true, 0)}},
        {"kinds above the update mode are dropped in a silent check",
         {{"minorupdate", "18.0.30"}, {"experimentalupdate", "18.0.40"}}, true, 1, false,
         kNoUpdateKind, {}, {Done(true, 0)}},
        {"a check the user asked for admits every update",
         {{"minorupdate", "18.0.30"}, {"experimentalupdate", "18.0.40"}}, false, 1, false, 3,
         {2, 3}, {found, Done(true, 0)}},
        {"beta only when asked for", {{"betaversion", "19.0.0"}}, false, 3, false,
         kNoUpdateKind, {}, {none, Done(true, 0)}},
        {"beta asked for", {{"betaversion", "19.0.0"}}, true, 3, true, -1, {-1},
         {foundSilent, Done(true, 0)}},
        {"older versions are no offer", {{"majorupdate", "18.0.22"}}, false, 3, false,
         kNoUpdateKind, {}, {none, Done(true, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Versions, offers and the selected kind live in the shared state, so the case before
        // would otherwise show through.
        UpdateState() = TUpdateState();
        server.SetDocument(Document(c.offers));
        EXPECT_EQ(Check(url, c.silent, c.mode, c.beta), c.messages);
        const TUpdateState &st = UpdateState();
        EXPECT_EQ(st.SelectedKind, c.selected);
        std::vector<int> offered;
        // The range must take in the negative beta kind, so the loop starts at kUpdateKindFirst
        // and not at 0.
        for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k)
            if (UpdateState().OfferedOf(k))
                offered.push_back(k);
        EXPECT_EQ(offered, c.offered);
    }
    // The minor update was dropped from the state, not only from the offers.
    UpdateState() = TUpdateState();
    server.SetDocument(Document({{"majorupdate", "18.1.0"}, {"minorupdate", "18.0.30"}}));
    Check(url, false, 2);
    // 18.1.0 packs to 18 * 1000000 + 1 * 1000 + 0; the 0 for the minor update below means that no
    // version is held.
    EXPECT_EQ(UpdateState().VersionOf(1), 18001000);
    EXPECT_EQ(UpdateState().VersionOf(2), 0);
    EXPECT_FALSE(UpdateState().OnlyExperimental);
    // WebPage is an array and kinds can be negative, hence the conversion by Index().
    EXPECT_EQ(UpdateState().WebPage[TUpdateState::Index(1)], QStringLiteral("https://example.invalid/major"));
}

TEST_F(UpdateCheck, SkippedVersionsAreQuietInSilentChecks)
{
    TUpdateServer server;
    server.SetDocument(Document({{"majorupdate", "18.1.0"}}));
    // Set to exactly the version the document offers. The state is not reset between the two
    // checks, so the second one runs with the same skip mark and differs only in not being silent.
    UpdateState().SkippedOf(1) = 18001000;
    EXPECT_EQ(Check(server.URL("/updates.xml"), true, 3), std::vector<TMsg>{Done(true, 0)});
    EXPECT_FALSE(UpdateState().OfferedOf(1));
    // The user's own check still shows it.
    EXPECT_EQ(Check(server.URL("/updates.xml"), false, 3),
              (std::vector<TMsg>{{WM_UPDATESFOUND, 2001000, 0}, Done(true, 0)}));
}

TEST_F(UpdateCheck, IntervalsFailuresAndTheSavedDocument)
{
    TUpdateServer server;
    const QString url = server.URL("/updates.xml");
    struct Case {
        const char *name;
        QString document;
        std::vector<TMsg> messages;
    };
    // An interval that is no number gives 7, while a missing one gives 0, so the two stay
    // distinguishable. For the unreadable answers the server did respond, so a failed done message
    // is expected without WM_UPDATEERROR before it.
    const std::vector<Case> cases = {
        {"days given", Document({}, "<interval>30</interval>"), {{WM_NOUPDATEFOUND, 0, 0}, Done(true, 30)}},
        {"not a number", Document({}, "<interval>soon</interval>"), {{WM_NOUPDATEFOUND, 0, 0}, Done(true, 7)}},
        {"no interval", Document({}), {{WM_NOUPDATEFOUND, 0, 0}, Done(true, 0)}},
        {"not a document", "<updates><client>", {Done(false, 0)}},
        {"empty answer", "", {Done(false, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.SetDocument(c.document);
        EXPECT_EQ(Check(url, false, 3), c.messages);
    }
    // The last readable document was saved; a check can run on that file.
    const QString saved = QDir(UpdateEnvironment().UserDataFolder).filePath("updates.xml");
    ASSERT_TRUE(QFileInfo(saved).isFile());
    server.SetDocument(Document({{"majorupdate", "18.1.0"}}));
    // This check replaces the saved file with the document offering 18.1.0, which is what the last
    // check must find.
    Check(url, true, 3);
    // With the server stopped and the state cleared, the offer found next can come only from the
    // file.
    server.server.stop();
    UpdateState() = TUpdateState();
    EXPECT_EQ(Check(saved, false, 3), (std::vector<TMsg>{{WM_UPDATESFOUND, 2001000, 0}, Done(true, 0)}));
    EXPECT_EQ(UpdateState().SelectedKind, 1);
}

TEST_F(UpdateCheck, NoConnectionIsReportedThenTheFailedCheck)
{
    // A port that was free a moment ago: nobody listens there.
    int port = 0;
    {
        // The address is zeroed, so the port is 0 and bind() lets the system choose one;
        // getsockname() then reads the choice back. Closing the socket leaves a port number on
        // which a connection is refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), len), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len), 0);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/updates.xml").arg(port);
    // For WM_UPDATEERROR the silent flag is in WParam: 1 here and 0 for the user's own check
    // below. The failed done message still follows, so a caller waiting for it is not left
    // hanging.
    EXPECT_EQ(Check(url, true, 3), (std::vector<TMsg>{{WM_UPDATEERROR, 1, 0}, Done(false, 0)}));
    EXPECT_EQ(Check(url, false, 3), (std::vector<TMsg>{{WM_UPDATEERROR, 0, 0}, Done(false, 0)}));
}

TEST_F(UpdateCheck, OnlyWebPagesAreOpened)
{
    TUpdateServer server;
    // One check per address, each against a fresh document. The fixture's OpenPage gathers the
    // opened pages over all three, so the final comparison also catches a page opened twice.
    for (const QString &page : {QStringLiteral("https://example.invalid/news"),
                                QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:x()")}) {
        server.SetDocument(Document({}, "<webpage>" + page + "</webpage>"));
        Check(server.URL("/updates.xml"), true, 3);
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.invalid/news")});
}

TEST(UpdateSetupName, KeepsTheAddressExtension)
{
    // The base name is fixed and only the extension comes from the address, with its letter case
    // kept and the query cut off. Version digits such as "18.1.0" do not become part of the
    // extension, and encoded slashes or shell characters leave the name without one.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"https://h/dl/brevantix-18.1.0.deb.p7m", "BrevantixSetup.deb.p7m"},
        {"https://h/dl/BREVANTIX.DEB.P7M?x=1", "BrevantixSetup.DEB.P7M"},
        {"https://h/dl/setup.deb", "BrevantixSetup.deb"},
        {"https://h/dl/download", "BrevantixSetup"},
        {"https://h/dl/a.b%2F..%2F..%2Fx", "BrevantixSetup"},
        {"https://h/dl/x.sh;rm -rf", "BrevantixSetup"},
    };
    for (const auto &[url, name] : cases)
        EXPECT_EQ(SetupFileNameFor(QString::fromLatin1(url)).toStdString(), name) << url;
}

// ---- selection and download --------------------------------------------

namespace
{

// The first two fields are input for PlaySelection; the others are filled while the window is
// shown. The callbacks keep a reference, so the object must outlive the call that opens the
// window.
struct TSelectionPlay {
    QString radio;           // object name of the radio button to click
    bool ok = true;          // OK, else the window is closed
    QStringList lines;       // offer lines seen
    bool comboVisible = false;
    QString selLbl, html;
    int boxes = 0;           // message boxes shown
    QPixmap shot;            // the window before OK
};

void PlaySelection(TSelectionPlay &play)
{
    SetModalRunner([&play](QDialog &d) {
        // A cast to a reference throws std::bad_cast if another dialog turns up, so the play
        // cannot go on with the wrong window.
        auto &dlg = dynamic_cast<TUpdateSelDlg &>(d);
        dlg.show();
        // Lets the window be laid out and shown before its texts and visibility are read.
        QCoreApplication::processEvents();
        for (int i = 0; i < dlg.SelUpdCombo->count(); ++i)
            play.lines << dlg.SelUpdCombo->itemText(i);
        play.comboVisible = dlg.SelUpdCombo->isVisible();
        play.selLbl = dlg.SelLbl->isVisible() ? dlg.SelLbl->text() : QString();
        play.html = dlg.HTMLbl->text();
        // An unknown object name finds nothing, and the window's preset choice then stands. The
        // click goes near the left edge, onto the button's indicator, because the far end of a
        // wide widget may not react.
        if (auto *r = dlg.findChild<QRadioButton *>(play.radio))
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
        // Taken before the window is answered, since it may be hidden afterwards.
        play.shot = dlg.grab();
        if (play.ok)
            QTest::mouseClick(dlg.YesBtn, Qt::LeftButton);
        else
            dlg.reject();
        return dlg.result();
    });
    // Message boxes are answered with OK and counted, so a test can tell whether the user would
    // have been asked.
    SetMessageSink([&play](QWidget *, const QString &, const QString &, int) {
        ++play.boxes;
        return int(IDOK);
    });
}

// Puts an offer into the state as if a check had found it. SelectedKind is left alone, so a test
// that bypasses the selection window must set it as well.
void Offer(int kind, int version, const QString &url = {})
{
    UpdateState().VersionOf(kind) = version;
    UpdateState().OfferedOf(kind) = true;
    UpdateState().DownloadURL[TUpdateState::Index(kind)] = url;
    UpdateState().WebPage[TUpdateState::Index(kind)] = QStringLiteral("https://example.invalid/page%1").arg(kind);
}

} // namespace

TEST_F(UpdateCheck, SelectionWindowShowsOffersAndEachButtonItsAction)
{
    // ShowUpdateSelection() gets its window from this factory. The registration is process-wide
    // and is taken back at the end of the test.
    WindowFactory().Register<TUpdateSelDlg>([] { return std::make_unique<TUpdateSelDlg>(); });
    struct Case {
        const char *radio;
        bool ok;
        int result;
        bool silentChosen, skipped;
        int boxes;
    };
    // Result 0 is the kind of the first offer, the new version. The silent choice brings one
    // message box, RadioButton4 marks both offers as skipped, and RadioButton2 with the window
    // closed gives no kind although the button was clicked.
    const std::vector<Case> cases = {
        {"SilentRadio", true, 0, true, false, 1},
        {"RadioButton2", true, 0, false, false, 0},
        {"RadioButton3", true, kNoUpdateKind, false, false, 0},
        {"RadioButton4", true, kNoUpdateKind, false, true, 0},
        {"RadioButton2", false, kNoUpdateKind, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.radio) + (c.ok ? " OK" : " closed"));
        UpdateState() = TUpdateState();
        // The packed numbers come back as text: 19000000 as v19.0.0 and 18000030 as v18.0.30.
        Offer(0, 19000000);
        Offer(2, 18000030);
        TSelectionPlay play;
        play.radio = c.radio;
        play.ok = c.ok;
        PlaySelection(play);
        EXPECT_EQ(ShowUpdateSelection(), c.result);
        EXPECT_EQ(play.lines, (QStringList{"New version v19.0.0", "Minor update v18.0.30"}));
        EXPECT_TRUE(play.comboVisible);
        EXPECT_TRUE(play.html.contains("19.0.0")) << play.html.toStdString();
        EXPECT_EQ(UpdateState().SilentInstallChosen, c.silentChosen);
        // Both offers must be marked, not just the one selected in the list.
        EXPECT_EQ(UpdateState().SkippedOf(0), c.skipped ? 19000000 : 0);
        EXPECT_EQ(UpdateState().SkippedOf(2), c.skipped ? 18000030 : 0);
        EXPECT_EQ(play.boxes, c.boxes);
        KeepShotOnFailure(play.shot, play.radio);
    }
    // One offer: the list gives way to a line of text.
    UpdateState() = TUpdateState();
    Offer(1, 18001000);
    TSelectionPlay play;
    play.radio = "RadioButton2";
    PlaySelection(play);
    EXPECT_EQ(ShowUpdateSelection(), 1);
    EXPECT_FALSE(play.comboVisible);
    EXPECT_EQ(play.selLbl, QStringLiteral("Major update v18.1.0"));
    KeepShotOnFailure(play.shot, "one_offer");
    WindowFactory().Unregister<TUpdateSelDlg>();
}

TEST_F(UpdateCheck, DownloadVerifiesTheSetup)
{
    TestSigners signers;
    ASSERT_TRUE(signers.ok);
    const QString own = signers.Path("own.deb.p7m"), foreign = signers.Path("foreign.deb.p7m");
    // Both files wrap the same package, so the signer is the difference between the first two
    // cases.
    ASSERT_TRUE(signers.Sign(signers.deb, signers.own, own));
    ASSERT_TRUE(signers.Sign(signers.deb, signers.foreign, foreign));
    TUpdateServer server;
    server.files["own.deb.p7m"] = TestSigners::ReadAll(own).toStdString();
    server.files["foreign.deb.p7m"] = TestSigners::ReadAll(foreign).toStdString();
    server.files["plain.deb"] = TestSigners::ReadAll(signers.deb).toStdString();
    TUpdateEnvironment &env = UpdateEnvironment();
    // Only the own signer's fingerprint is accepted. The root certificate and the revocation list
    // are local files, and fetching is turned off, so the verification does not depend on a
    // network.
    env.Thumbprints = {TestSigners::Fingerprint(signers.own.cert)};
    env.Trust.CAFile = signers.rootCert;
    env.Trust.CRLFile = signers.crl;
    env.Trust.FetchDistributionPoints = false;

    const QString setup = QDir(env.UpdateFolder).filePath("BrevantixSetup.deb.p7m");
    struct Case {
        const char *name;
        const char *file;
        std::vector<TMsg> messages;
        QString kept;
    };
    // The LParam of WM_UPDATEERROR separates the failures: 2 when the file arrived but did not
    // verify, 0 when the download itself failed. The last name is not among the served files, so
    // the server answers 404.
    const std::vector<Case> cases = {
        {"own signer", "own.deb.p7m", {{WM_UPDATEDOWNLOADING, 1, 18001000}, {WM_UPDATEVERIFIED, 1, 0}}, setup},
        {"foreign signer", "foreign.deb.p7m", {{WM_UPDATEDOWNLOADING, 1, 18001000}, {WM_UPDATEERROR, 1, 2}}, {}},
        {"unsigned package", "plain.deb", {{WM_UPDATEDOWNLOADING, 1, 18001000}, {WM_UPDATEERROR, 1, 2}}, {}},
        {"download fails", "missing.deb.p7m", {{WM_UPDATEDOWNLOADING, 1, 18001000}, {WM_UPDATEERROR, 1, 0}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A setup kept by the case before would otherwise satisfy or spoil the folder listing
        // below.
        QDir(env.UpdateFolder).removeRecursively();
        UpdateState() = TUpdateState();
        // Any nonzero value will do; it shows that starting a new download clears the field, even
        // when that download fails later.
        UpdateState().LastInstallCRC = 1234;
        Offer(1, 18001000, server.URL(QStringLiteral("/dl/") + c.file));
        UpdateState().SelectedKind = 1;
        TMessageRecorder rec;
        EXPECT_TRUE(ProcUpdatesFound(rec.Handle, 18000022, true, true, false));
        // Wait first, then process events: the download posts its messages before it ends, and in
        // the reverse order the last ones could be missed.
        WaitForUpdateDownload();
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.Got, c.messages);
        EXPECT_EQ(UpdateState().LastInstallCRC, 0u);
        EXPECT_EQ(UpdateState().DownloadedFile, c.kept);
        // Only a verified setup stays in the update folder.
        EXPECT_EQ(QDir(env.UpdateFolder).entryList(QDir::Files),
                  c.kept.isEmpty() ? QStringList() : QStringList{"BrevantixSetup.deb.p7m"});
        if (!c.kept.isEmpty()) {
            // The kept file is still the signed container, byte for byte, and not the package
            // taken out of it.
            EXPECT_EQ(TestSigners::ReadAll(c.kept), TestSigners::ReadAll(own));
        }
    }
}

TEST_F(UpdateCheck, NoDownloadWhenSkippedOlderOrPageInstead)
{
    WindowFactory().Register<TUpdateSelDlg>([] { return std::make_unique<TUpdateSelDlg>(); });
    TUpdateServer server;
    // The content does not matter, because the test expects that it is never requested.
    server.files["own.deb.p7m"] = "x";
    const QString dl = server.URL("/dl/own.deb.p7m");
    TMessageRecorder rec;

    // Skipping in the window records the versions and downloads nothing.
    Offer(1, 18001000, dl);
    // The third argument of ProcUpdatesFound is false in the next call, so the choice comes from
    // the window played here; the calls after it pass true and rely on SelectedKind.
    TSelectionPlay play;
    play.radio = "RadioButton4";
    PlaySelection(play);
    EXPECT_TRUE(ProcUpdatesFound(rec.Handle, 18000022, false, true, false));
    EXPECT_EQ(UpdateState().SkippedOf(1), 18001000);
    // Offers below the running version are ignored.
    UpdateState() = TUpdateState();
    Offer(1, 18001000, dl);
    UpdateState().SelectedKind = 1;
    // The running version 18.2.0 (18002000) is above the offered 18.1.0 (18001000), so neither a
    // download nor a page is expected.
    EXPECT_TRUE(ProcUpdatesFound(rec.Handle, 18002000, true, true, false));
    // The web page instead of the download, also when no address is given.
    EXPECT_TRUE(ProcUpdatesFound(rec.Handle, 18000022, true, true, true));
    // Offers the same version again with an empty address; SelectedKind is still 1 from above.
    Offer(1, 18001000);
    EXPECT_TRUE(ProcUpdatesFound(rec.Handle, 18000022, true, true, false));
    WaitForUpdateDownload();
    QCoreApplication::processEvents();
    // One recorder serves all four calls, so an empty list means that none of them announced a
    // download or an error. The two opened pages come from the last two calls.
    EXPECT_TRUE(rec.Got.empty());
    EXPECT_EQ(server.setupRequests, 0);
    EXPECT_EQ(opened, (QStringList{"https://example.invalid/page1", "https://example.invalid/page1"}));
    WindowFactory().Unregister<TUpdateSelDlg>();
}

namespace bvx::test {
namespace {

// The quit event's waiter: another process's set reaches the owner once; a
// request left from an earlier run does not; gone first, it calls nothing.
TEST(QuitEventWait, ASetReachesTheOwnerOnceAndAnOldOneIsCleared)
{
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Must be set before the first named event is created, so that this test and a running program
    // do not meet under the same name.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString name = QStringLiteral("Global\\BrevantixEvent");
    {
        // Left set by an earlier run: cleared, nothing is called.
        std::unique_ptr<TNamedEvent> earlier = CreateGlobalEvent(name, false, false);
        ASSERT_TRUE(earlier);
        // Set before the waiter exists; this order is what makes it a leftover request.
        earlier->SetEvent();
        // Atomic because the callback may run on the waiter's thread while the test reads the
        // count.
        std::atomic<int> calls{0};
        TWaitThread wait([&] { ++calls; }, name);
        ASSERT_TRUE(wait.Waiting());
        // That nothing happens cannot be waited for, so the test allows a fixed time in which a
        // wrong call would show.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(calls.load(), 0);

        // Another process sets it now: one call.
        earlier->SetEvent();
        EXPECT_TRUE(WaitWithEvents([&] { return calls.load() == 1; }, 5000));
        // A second set after the first call must not raise the count to 2.
        earlier->SetEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(calls.load(), 1) << "the waiter ends after its call";
    }
    {
        // Destroyed while waiting: it ends and calls nothing.
        std::atomic<int> calls{0};
        {
            // The inner block ends at once, so the waiter is destroyed with no set pending. The
            // counter is declared outside and is still valid should a late call come.
            TWaitThread wait([&] { ++calls; }, name);
        }
        EXPECT_EQ(calls.load(), 0);
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
} // namespace bvx::test
