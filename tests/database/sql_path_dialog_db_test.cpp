// The connection-path dialog on the offscreen platform: path text in and
// out, the input check, the connection check against the Firebird test
// server and an unreachable port, and server discovery from a loopback
// responder.

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "database/sql_path_dialog.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Runs the event loop in slices of at most 20 ms until the condition holds or the time is up.
// Timers and results queued to this thread only arrive while events are processed, so a plain
// sleep would never see them.
bool WaitUntil(const std::function<bool()> &cond, int ms = 20000)
{
    QDeadlineTimer d(ms);
    while (!cond() && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more, so a change made by the last round of events still counts
    // when the deadline has just passed.
    return cond();
}

// Server searches of these tests ask a closed loopback port unless a test
// starts its own responder.
class PathDialog : public ::testing::Test {
protected:
    // The search target and listen time are global settings, not part of a dialog. They are set
    // again before each test, which undoes the port and time that the responder test puts in.
    void SetUp() override
    {
        SetSQLBrowserTarget(QStringLiteral("127.0.0.1"), 9);
        SetSQLBrowserListenTime(300);
    }
    // TearDown also runs after a failed ASSERT, so a factory installed by a test does not stay in
    // force for the next one.
    void TearDown() override { SetDBBackendFactory(dtMSSQL, nullptr); }
};

TEST_F(PathDialog, PathTextIsParsedIntoTheControls)
{
    // readBack is kept apart from text because reading the path back may give a tidied form of
    // what was put in.
    struct Case {
        QString text;
        int driver;
        bool os;
        QString host;
        int kind;
        QString edit;
        QString readBack;
    };
    // The first digit is the OS login and the second the driver index: "11|srv\inst:phrases.mdf"
    // checks the OS button, selects driver 1 and shows "phrases" without its extension. A bare
    // name gives kind 1, a path kind 0. With driver 2 there is no host part, so the colon in
    // "C:\data" stays in the path. An unreadable driver digit, as in "1x", counts as 0.
    const Case cases[] = {
        {QStringLiteral("10|srv:phrases"), 0, true, QStringLiteral("srv"), 1, QStringLiteral("phrases"),
         QStringLiteral("10|srv:phrases")},
        {QStringLiteral("00|srv:phrases.fdb"), 0, false, QStringLiteral("srv"), 1, QStringLiteral("phrases.fdb"),
         QStringLiteral("00|srv:phrases")},
        {QStringLiteral("00|srv:/data/p.fdb"), 0, false, QStringLiteral("srv"), 0, QStringLiteral("/data/p.fdb"),
         QStringLiteral("00|srv:/data/p.fdb")},
        {QStringLiteral("02|C:\\data\\p.qozdb"), 2, false, QStringLiteral("localhost"), 0,
         QStringLiteral("C:\\data\\p.qozdb"), QStringLiteral("02|C:\\data\\p.qozdb")},
        {QStringLiteral("02|/home/u/p.qozdb"), 2, false, QStringLiteral("localhost"), 0,
         QStringLiteral("/home/u/p.qozdb"), QStringLiteral("02|/home/u/p.qozdb")},
        {QStringLiteral("11|srv\\inst:phrases.mdf"), 1, true, QStringLiteral("srv\\inst"), 1,
         QStringLiteral("phrases"), QStringLiteral("11|srv\\inst:phrases")},
        {QStringLiteral("1x|srv:phrases"), 0, true, QStringLiteral("srv"), 1, QStringLiteral("phrases"),
         QStringLiteral("10|srv:phrases")},
    };
    for (const Case &c : cases) {
        TSQLPathDlg dlg;
        dlg.SetSelectedPath(c.text);
        const std::string n = c.text.toStdString();
        EXPECT_EQ(dlg.DriverCombo->currentIndex(), c.driver) << n;
        EXPECT_EQ(dlg.OSAuthRadio->isChecked(), c.os) << n;
        EXPECT_EQ(dlg.HostCombo->currentText(), c.host) << n;
        EXPECT_EQ(dlg.PathCombo->currentIndex(), c.kind) << n;
        EXPECT_EQ(dlg.PathEdit->text(), c.edit) << n;
        // A Firebird name keeps ".fdb" in the edit field but loses it here: "00|srv:phrases.fdb"
        // comes back as "00|srv:phrases". A full path such as "/data/p.fdb" keeps its extension.
        EXPECT_EQ(dlg.SelectedPath(), c.readBack) << n;
    }
    // An empty text changes nothing.
    TSQLPathDlg dlg;
    const QString before = dlg.SelectedPath();
    dlg.SetSelectedPath(QString());
    EXPECT_EQ(dlg.SelectedPath(), before);
}

TEST_F(PathDialog, LocalHostIsLeftOutOfTheText)
{
    TSQLPathDlg dlg;
    dlg.SetSelectedPath(QStringLiteral("11|phrases"));
    // Upper case, the loopback address and an empty host must all give the same text with no host
    // part, so one local database does not get several spellings.
    for (const char *host : {"localhost", "LOCALHOST", "127.0.0.1", ""}) {
        dlg.HostCombo->setEditText(QString::fromLatin1(host));
        EXPECT_EQ(dlg.SelectedPath(), QStringLiteral("11|phrases")) << host;
    }
}

TEST_F(PathDialog, InputCheckFollowsTheEntries)
{
    struct Case {
        const char *name;
        QString path, host, edit;
        bool valid;
    };
    // path picks the server kind and the entry mode; host and edit are then typed over it. That is
    // how "dbx" can be tested in path mode, where it is refused, while the bare name "phr" passes
    // in alias mode. A host of one blank counts as no host, and SQLite needs none.
    const Case cases[] = {
        {"Firebird path", QStringLiteral("00|srv:/db/x.fdb"), QStringLiteral("srv"), QStringLiteral("/db/x.fdb"), true},
        {"Firebird without host", QStringLiteral("00|srv:/db/x.fdb"), QString(), QStringLiteral("/db/x.fdb"), false},
        {"Firebird bare name in path mode", QStringLiteral("00|srv:/db/x.fdb"), QStringLiteral("srv"), QStringLiteral("dbx"),
         false},
        {"Firebird alias", QStringLiteral("00|srv:phr"), QStringLiteral("srv"), QStringLiteral("phr"), true},
        {"Firebird alias with slash", QStringLiteral("00|srv:phr"), QStringLiteral("srv"), QStringLiteral("a/b"), false},
        {"MS SQL name", QStringLiteral("11|srv\\i:phr"), QStringLiteral("srv\\i"), QStringLiteral("phr"), true},
        {"MS SQL without host", QStringLiteral("11|srv\\i:phr"), QStringLiteral(" "), QStringLiteral("phr"), false},
        {"MS SQL empty name", QStringLiteral("11|srv\\i:phr"), QStringLiteral("srv\\i"), QStringLiteral("  "), false},
        {"SQLite file", QStringLiteral("02|/tmp/x.qozdb"), QString(), QStringLiteral("/tmp/x.qozdb"), true},
    };
    for (const Case &c : cases) {
        TSQLPathDlg dlg;
        dlg.SetSelectedPath(c.path);
        // The host and path go in after SetSelectedPath, because that call fills the same controls
        // and would overwrite them.
        dlg.HostCombo->setEditText(c.host);
        dlg.PathEdit->setText(c.edit);
        EXPECT_EQ(dlg.InputValid(), c.valid) << c.name;
        // No check is started by hand here: the button has to follow the text changes by itself
        // and agree with InputValid.
        EXPECT_EQ(dlg.OKBtn->isEnabled(), c.valid) << c.name;
    }
}

TEST_F(PathDialog, ConnectionCheckBeforeAccepting)
{
    const QString fbHost = EnvOr("BVX_TEST_FB_HOST");
    if (fbHost.isEmpty())
        GTEST_SKIP() << "no Firebird test server";
    // An existing database on the test server.
    const QString file = EnvOr("BVX_TEST_FB_DIR") + QStringLiteral("/pathdlg.fdb");
    {
        // The block ends this object, and with it its connection, before the dialog makes its own
        // connection to the same file.
        TAnyDBData db;
        db.OpenPhrasesDatabase(fbHost + QLatin1Char(':') + file, QStringLiteral("o"), QString(), false, dtFirebird,
                               true, true, {}, {}, EnvOr("BVX_TEST_FB_USER"), EnvOr("BVX_TEST_FB_PASSWORD"), false);
    }
    // The link is set through a static function and so outlives each dialog; the end of the test
    // clears it again for the tests that follow.
    TSQLPathDlg::SetTroubleshootLink(QStringLiteral("http://127.0.0.1/help"));
    struct Case {
        const char *name;
        QString path;
        bool accepted;
    };
    // The "/1" after the address is Firebird's way to name a port, so the first row tries port 1
    // on this machine and fails without needing another host.
    const Case cases[] = {
        {"unreachable server", QStringLiteral("00|127.0.0.1/1:/none/x.fdb"), false},
        {"test server", QStringLiteral("00|") + fbHost + QStringLiteral(":") + file, true},
    };
    for (const Case &c : cases) {
        TSQLPathDlg dlg;
        dlg.SetSelectedPath(c.path);
        dlg.show();
        ASSERT_TRUE(dlg.OKBtn->isEnabled()) << c.name;
        // The check goes on after this call returns. The button is disabled at once, which keeps a
        // second check from being started, and is enabled again when the outcome has been handled.
        dlg.OKBtnClick();
        EXPECT_FALSE(dlg.OKBtn->isEnabled());
        // Both conditions are needed: the test may have stopped running before its result has
        // reached the dialog through the event loop.
        ASSERT_TRUE(WaitUntil([&] { return !TSQLPathDlg::TestRunning() && dlg.OKBtn->isEnabled(); })) << c.name;
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        // A refused connection shows as red text in both the path and the host field; after a
        // success neither may be red.
        const bool red = dlg.PathEdit->palette().color(QPalette::Text) == QColor(Qt::red);
        EXPECT_EQ(red, !c.accepted) << c.name;
        EXPECT_EQ(dlg.HostCombo->lineEdit()->palette().color(QPalette::Text) == QColor(Qt::red), !c.accepted);
        // isVisibleTo asks whether the label would show if the dialog did. A plain isVisible would
        // be false for any child of a closed dialog and would prove nothing in the accepted case.
        EXPECT_EQ(dlg.TroubleLbl->isVisibleTo(&dlg), !c.accepted) << c.name;
        EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.name;
    }
    TSQLPathDlg::SetTroubleshootLink(QString());
}

TEST(SQLBrowserReply, NamedInstancesOnlyAndBoundedNames)
{
    // Builds a reply as one type byte, the text length in two bytes with the low one first, and
    // the text. The row with 300 letters has 328 bytes of text, so its length bytes are 0x48 and
    // 0x01.
    auto reply = [](const QByteArray &text) {
        QByteArray b;
        b.append(char(0x05));
        b.append(char(text.size() & 0xff));
        b.append(char((text.size() >> 8) & 0xff));
        return b + text;
    };
    struct Case {
        const char *name;
        QByteArray data;
        QStringList want;
    };
    // A server without an instance name is left out, and so is one whose name is too long. A
    // stated length larger than the data is no reason to drop the reply: the parser keeps to the
    // bytes that are there and still finds H\I.
    const Case cases[] = {
        {"two instances",
         reply("ServerName;H;InstanceName;I;IsClustered;No;Version;15.0;tcp;1433;;ServerName;H;InstanceName;J;;"),
         {QStringLiteral("H\\I"), QStringLiteral("H\\J")}},
        {"no instance name", reply("ServerName;H;IsClustered;No;;"), {}},
        {"wrong first byte", QByteArray("\x04\x05\x00ServerName;H;InstanceName;I;;", 31), {}},
        {"too long", reply("ServerName;" + QByteArray(300, 'h') + ";InstanceName;I;;"), {}},
        {"length beyond the data", QByteArray("\x05\xff\xffServerName;H;InstanceName;I;;", 31),
         {QStringLiteral("H\\I")}},
        {"empty", QByteArray(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseSQLBrowserReply(c.data), c.want) << c.name;
}

// Accepts every connection, as a reachable MS SQL server would.
class TAcceptingBackend final : public TDBBackend {
public:
    TDriverType DriverType() const override { return dtMSSQL; }
    void Open(const TDBParams &) override { fOpen = true; }
    void Close() override { fOpen = false; }
    bool Connected() const override { return fOpen; }
    // Answers any statement with a result that claims to have rows but carries no values, so code
    // that only asks whether rows came back goes on.
    TDBResult Execute(const QString &, const std::vector<QVariant> &) override
    {
        TDBResult r;
        r.HasRows = true;
        return r;
    }
    void StartTransaction(const TDBTxOptions &) override {}
    void Commit() override {}
    void Rollback() override {}
    bool InTransaction() const override { return false; }

private:
    bool fOpen = false;
};

TEST_F(PathDialog, LoopbackResponderInstanceIsOffered)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // The address was bound with port 0, which lets the system pick a free port. getsockname
    // writes the chosen port back into the structure, where the search target is taken from below.
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    std::atomic<int> requests{0};
    std::thread responder([&] {
        // Answers the first request, then stops.
        pollfd p{s, POLLIN, 0};
        // The wait is limited to 10 seconds, so the join at the end returns even if the dialog
        // sends nothing.
        if (::poll(&p, 1, 10000) <= 0)
            return;
        char buf[16];
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fl);
        // Only a request of exactly one byte with value 2 is counted, but any datagram is
        // answered. A wrong request therefore shows up in the final count and not as a missing
        // instance.
        if (n == 1 && buf[0] == 0x02)
            ++requests;
        const QByteArray text("ServerName;H;InstanceName;I;IsClustered;No;;");
        QByteArray r;
        // The text has 44 characters, so its length fits the low byte and the high byte is zero.
        r.append(char(0x05)).append(char(text.size())).append(char(0)).append(text);
        ::sendto(s, r.constData(), size_t(r.size()), 0, reinterpret_cast<sockaddr *>(&from), fl);
    });
    // Target, listen time and backend have to be in place before the dialog is built, as it may
    // start its search from then on.
    SetSQLBrowserTarget(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
    SetSQLBrowserListenTime(3000);
    SetDBBackendFactory(dtMSSQL, [] { return std::make_unique<TAcceptingBackend>(); });
    {
        TSQLPathDlg dlg;
        dlg.SetSelectedPath(QStringLiteral("11|phrases"));
        dlg.HostCombo->setEditText(QStringLiteral("typed"));
        // This must stay an EXPECT. An ASSERT would leave the function with the responder thread
        // still joinable, and destroying such a std::thread ends the whole program.
        EXPECT_TRUE(WaitUntil([&] { return dlg.HostCombo->findText(QStringLiteral("H\\I")) >= 0; }));
        // The host text the user had stays.
        EXPECT_EQ(dlg.HostCombo->currentText(), QStringLiteral("typed"));
    }
    // The thread uses the socket and the local variables by reference, so it is joined before the
    // socket is closed and before the counter is read.
    responder.join();
    ::close(s);
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(PathDialog, TextsComeFromTheTranslationHook)
{
    // The hook knows a single id and gives an empty string for the others. Empty means no
    // translation, so the dialog falls back to its built-in text, as the next two checks show.
    SetDBTranslateHook([](int id) { return id == 2443 ? QStringLiteral("Treiber:") : QString(); });
    TSQLPathDlg dlg;
    EXPECT_EQ(dlg.DriverLbl->text(), QStringLiteral("Treiber:"));
    EXPECT_EQ(dlg.SQLAuthRadio->text(), QStringLiteral("SQL Authetification"));
    SetDBTranslateHook(nullptr);
    EXPECT_FALSE(dlg.ShowDriverSelection());
    dlg.SetShowDriverSelection(true);
    EXPECT_TRUE(dlg.DriverCombo->isVisibleTo(&dlg));
    // The load button stays hidden until a click handler is set, so the user is not offered a
    // button that does nothing.
    EXPECT_FALSE(dlg.LoadConfigBtn->isVisibleTo(&dlg));
    int clicks = 0;
    dlg.SetOnSelectFileClick([&] { ++clicks; });
    EXPECT_TRUE(dlg.LoadConfigBtn->isVisibleTo(&dlg));
    dlg.LoadConfigBtn->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PathDialog, ShowRoutineFillsTheDialogAndCancelGivesNothing)
{
    // No preset path: the server kind starts at MS SQL; a preset path picks its own.
    struct Case {
        QString preset;
        int driver;
        QString shown;
    };
    const Case cases[] = {
        {QString(), int(dtMSSQL), QString()},
        {QStringLiteral("10|srv:phrases"), 0, QStringLiteral("10|srv:phrases")},
    };
    for (const Case &c : cases) {
        QString title, prompt, path;
        // The value -1 is no valid index. If the timer finds no dialog, it stays and the driver
        // check below fails.
        int driver = -1;
        // The timer is started before the dialog because ShowSQLPathDlg blocks until the dialog
        // closes; the timer then fires inside the dialog's own event loop. The locals captured by
        // reference are still alive for the same reason.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TSQLPathDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            title = dlg->windowTitle();
            prompt = dlg->PromtLbl->text();
            driver = dlg->DriverCombo->currentIndex();
            path = dlg->SelectedPath();
            dlg->reject();
        });
        const std::string n = c.preset.toStdString();
        EXPECT_TRUE(ShowSQLPathDlg(QStringLiteral("Add"), QStringLiteral("Which database?"), c.preset, {},
                                   QStringLiteral("qozphrases"))
                        .isEmpty())
            << n;
        EXPECT_EQ(title, QStringLiteral("Add")) << n;
        EXPECT_EQ(prompt, QStringLiteral("Which database?")) << n;
        EXPECT_EQ(driver, c.driver) << n;
        // Without a preset the path text is not compared, only the driver, as the first row states
        // no expected text.
        if (!c.shown.isEmpty())
            EXPECT_EQ(path, c.shown) << n;
    }
}

} // namespace
