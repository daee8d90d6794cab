// The caret thread follows a real accessible application on the display,
// through an accessibility bus started on a private session bus.
#include "expansion/caret_thread.h"
#include "support/private_bus.h"
#include "support/wait_events.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace bvx;

namespace
{

bool WaitFor(const std::function<bool()> &Cond, int Ms = 20000)
{
    return test::WaitWithEvents(Cond, Ms);
}

class CaretOnDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One session bus for the whole process: the accessibility library
        // keeps its connection for the life of the process.
        ForgetAccessibilityBus();
        sBus = new test::TPrivateSessionBus;
        sBus->UseAsSessionBus();
        sAddress = sBus->Address();
    }
    static void TearDownTestSuite()
    {
        delete sBus;
        sBus = nullptr;
        ForgetAccessibilityBus();
    }
    // The bus launcher leaves the accessibility bus's address on the root
    // window, where the library looks first.
    static void ForgetAccessibilityBus()
    {
        if (Display *d = XOpenDisplay(nullptr)) {
            XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "AT_SPI_BUS", False));
            XCloseDisplay(d);
        }
    }
    void SetUp() override
    {
        ASSERT_FALSE(sAddress.isEmpty()) << "no private session bus";
        fThread = std::make_unique<TCaretThread>();
        QObject::connect(fThread.get(), &TCaretThread::CaretFound, &fReceiver, [this](const QRect &R) { fFound.push_back(R); });
        fThread->SetTracking(true);
        ASSERT_TRUE(WaitFor([this] { return fThread->Listening(); })) << "no accessibility bus";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sAddress);
        fApp.setProcessEnvironment(env);
        fApp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fApp.start(QStringLiteral(BVX_CARET_APP), QStringList());
        ASSERT_TRUE(fApp.waitForStarted());
        while (fWidgets.size() < 3) {
            ASSERT_TRUE(fApp.canReadLine() || fApp.waitForReadyRead(20000)) << "the application did not start";
            const QStringList f = QString::fromUtf8(fApp.readLine()).split(QLatin1Char(' '));
            ASSERT_EQ(f.size(), 5);
            fWidgets[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
    }
    void TearDown() override
    {
        fApp.closeWriteChannel();
        if (!fApp.waitForFinished(5000))
            fApp.kill();
        fThread.reset();
    }
    // The application's accessibility comes up after its window: moves the
    // caret until the first move is seen.
    bool Followed()
    {
        for (int i = 0; i < 20; ++i) {
            if (!Send(i % 2 ? "pos 0" : "pos 1"))
                return false;
            if (WaitFor([this] { return !fFound.empty(); }, 1000))
                return true;
        }
        return false;
    }
    // Sends a command and waits until the application has carried it out.
    bool Send(const char *Command)
    {
        fApp.write(QByteArray(Command) + '\n');
        return WaitFor([this] {
            fApp.waitForReadyRead(10);
            return fApp.canReadLine() && fApp.readLine().trimmed() == "ok";
        });
    }
    std::string Found() const
    {
        std::string t;
        for (const auto &w : fWidgets)
            t += QStringLiteral("%1 %2,%3 %4x%5; ").arg(w.first).arg(w.second.x()).arg(w.second.y()).arg(w.second.width()).arg(w.second.height()).toStdString();
        for (const QRect &r : fFound)
            t += QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        return t;
    }
    bool Inside(const QRect &Caret, const char *Widget) const
    {
        return fWidgets.at(QLatin1String(Widget)).contains(Caret.topLeft());
    }

    static inline test::TPrivateSessionBus *sBus = nullptr;
    static inline QString sAddress;
    // Reports still queued when a test ends die with it.
    QObject fReceiver;
    std::unique_ptr<TCaretThread> fThread;
    std::vector<QRect> fFound;
    std::map<QString, QRect> fWidgets;
    QProcess fApp;
};

} // namespace

TEST_F(CaretOnDisplay, FollowsFocusAndCaretMovesOfAnotherApplication)
{
    // Each step: a command, the widget the caret is then in, and whether it
    // lies right of the caret of the step before.
    struct TStep {
        const char *Command;
        const char *Widget;
        bool RightOfBefore;
    } steps[] = {
        {"pos 1", "edit", false},
        {"pos 3", "edit", true},
        {"pos 8", "edit", true},
        {"pos 11", "edit", true}, // the end of the text
        {"pos2 4", "edit2", false},
    };
    ASSERT_TRUE(Followed());
    QRect before;
    for (const TStep &s : steps) {
        SCOPED_TRACE(s.Command);
        ASSERT_TRUE(Send(s.Command));
        ASSERT_TRUE(WaitFor([&] {
            return !fFound.empty() && Inside(fFound.back(), s.Widget) &&
                   (!s.RightOfBefore || fFound.back().left() > before.left());
        })) << Found();
        const QRect r = fFound.back();
        EXPECT_GT(r.height(), 0);
        if (s.RightOfBefore) {
            EXPECT_EQ(r.top(), before.top());
            EXPECT_EQ(r.height(), before.height());
        }
        before = r;
    }
}

TEST_F(CaretOnDisplay, FocusWithoutATextCaretReportsNothing)
{
    ASSERT_TRUE(Followed());
    ASSERT_TRUE(Send("button"));
    // Up to the second edit's caret, nothing came from the button.
    const size_t mark = fFound.size();
    ASSERT_TRUE(Send("pos2 2"));
    ASSERT_TRUE(WaitFor([&] { return fFound.size() > mark && Inside(fFound.back(), "edit2"); })) << Found();
    for (size_t i = mark; i < fFound.size(); ++i)
        EXPECT_FALSE(Inside(fFound[i], "button")) << Found();
}

TEST_F(CaretOnDisplay, StoppingWhileWaitingReturns)
{
    ASSERT_TRUE(Followed());
    fThread->Terminate();
    EXPECT_TRUE(fThread->isFinished());
    // Stopped twice, and tracking switched after the end: nothing waits.
    fThread->Terminate();
    fThread->SetTracking(false);
}
