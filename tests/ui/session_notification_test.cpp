#include "ui/session_notification.h"

#include "platform/desktop/logind_session.h"
#include "platform/ipc/message_numbers.h"
#include "platform/ipc/window_messages.h"
#include "support/login_stand_in.h"
#include "support/private_bus.h"
#include "support/wait_events.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;

namespace
{

// A window that records the session messages it gets.
class TSessionWindow : public QObject
{
public:
    TSessionWindow() : Handle(RegisterMessageWindow(this)) {}
    ~TSessionWindow() override { UnregisterMessageWindow(Handle); }
    bool event(QEvent *E) override
    {
        if (E->type() != TWindowMessageEvent::EventType())
            return QObject::event(E);
        auto *m = static_cast<TWindowMessageEvent *>(E);
        if (m->Msg == WM_WTSSESSION_CHANGE)
            Events << int(m->WParam);
        return true;
    }
    // Lets pending bus signals and posted messages arrive.
    void Settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const intptr_t Handle;
    QList<int> Events;
};

class SessionNotification : public ::testing::Test
{
protected:
    void TearDown() override { SetSessionNotificationSource(nullptr); }
    static inline test::TPrivateSessionBus fBus;
};

} // namespace

TEST_F(SessionNotification, WithoutALoginManagerBothRoutinesFail)
{
    TSessionWindow w;
    SetSessionNotificationSource(nullptr);
    EXPECT_FALSE(LoadWtsApi());
    EXPECT_FALSE(RegisterSessionNotification(w.Handle, 0));
    EXPECT_FALSE(UnregisterSessionNotification(w.Handle));

    // A bus on which no login manager answers.
    ASSERT_FALSE(fBus.Address().isEmpty());
    TLogindSession none(QDBusConnection::connectToBus(fBus.Address(), QStringLiteral("no-login")));
    EXPECT_FALSE(none.IsValid());
    SetSessionNotificationSource(&none);
    EXPECT_FALSE(LoadWtsApi());
    EXPECT_FALSE(RegisterSessionNotification(w.Handle, 0));
    EXPECT_FALSE(UnregisterSessionNotification(w.Handle));
}

TEST_F(SessionNotification, ChangesOfTheSessionReachTheRegisteredWindowOnce)
{
    ASSERT_FALSE(fBus.Address().isEmpty());
    test::TLoginStandIn login(fBus.Address());
    ASSERT_TRUE(login.Valid());
    auto session =
        std::make_unique<TLogindSession>(QDBusConnection::connectToBus(fBus.Address(), QStringLiteral("login")));
    ASSERT_TRUE(session->IsValid());
    SetSessionNotificationSource(session.get());
    EXPECT_TRUE(LoadWtsApi());

    TSessionWindow w, other;
    ASSERT_TRUE(RegisterSessionNotification(w.Handle, 0));
    ASSERT_TRUE(RegisterSessionNotification(w.Handle, 0)); // again: still once
    login.EmitLock();
    ASSERT_TRUE(test::WaitWithEvents([&] { return !w.Events.isEmpty(); }));
    // Each change is waited for before the next: the unlock signal and the
    // activity property travel apart on the bus, so their order is not fixed.
    login.EmitUnlock();
    ASSERT_TRUE(test::WaitWithEvents([&] { return w.Events.size() >= 2; }));
    login.EmitActive(false);
    ASSERT_TRUE(test::WaitWithEvents([&] { return w.Events.size() >= 3; }));
    login.EmitActive(true);
    ASSERT_TRUE(test::WaitWithEvents([&] { return w.Events.size() >= 4; }));
    w.Settle();
    EXPECT_EQ(w.Events, (QList<int>{7, 8, 2, 1}));
    EXPECT_TRUE(other.Events.isEmpty());

    // Nothing arrives after the window unregistered.
    EXPECT_TRUE(UnregisterSessionNotification(w.Handle));
    EXPECT_FALSE(UnregisterSessionNotification(w.Handle));
    ASSERT_TRUE(RegisterSessionNotification(other.Handle, 0));
    login.EmitLock();
    ASSERT_TRUE(test::WaitWithEvents([&] { return !other.Events.isEmpty(); }));
    w.Settle();
    EXPECT_EQ(w.Events.size(), 4);
    EXPECT_EQ(other.Events, QList<int>{7});

    // The source going ends the notices without a crash.
    session.reset();
    login.EmitLock();
    other.Settle();
    EXPECT_EQ(other.Events, QList<int>{7});
    EXPECT_FALSE(LoadWtsApi());
}
