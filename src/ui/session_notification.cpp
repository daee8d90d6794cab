/*
 * Turns the signals of one login-manager session into window messages for the windows that asked
 * for them. A process-wide registry holds the current source and, per window handle, the signal
 * connections made for it. The source has to be installed before a window registers, because the
 * connections hang on that object. A lock then travels from its signal through a lambda to
 * PostWindowMessage, with the event number as wParam.
 */
#include "ui/session_notification.h"

#include "platform/desktop/logind_session.h"
#include "platform/ipc/message_numbers.h"
#include "platform/ipc/window_messages.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <map>

namespace bvx
{

namespace
{

struct TRegistry {
    // Becomes null by itself when the session object is destroyed, so LoadWtsApi then answers
    // false.
    QPointer<TLogindSession> Source;
    std::map<intptr_t, QList<QMetaObject::Connection>> Windows;
};

TRegistry &Registry()
{
    static TRegistry r;
    return r;
}

void Disconnect(QList<QMetaObject::Connection> &Connections)
{
    for (const QMetaObject::Connection &c : Connections)
        QObject::disconnect(c);
    Connections.clear();
}

} // namespace

// Replacing the source drops the registrations too, even for a non-null Source, so windows must
// register again afterwards.
void SetSessionNotificationSource(TLogindSession *Source)
{
    TRegistry &r = Registry();
    for (auto &w : r.Windows)
        Disconnect(w.second);
    r.Windows.clear();
    r.Source = Source;
}

bool LoadWtsApi()
{
    const TRegistry &r = Registry();
    return r.Source && r.Source->IsValid();
}

bool RegisterSessionNotification(intptr_t Wnd, uint32_t)
{
    if (!LoadWtsApi() || Wnd == 0)
        return false;
    TRegistry &r = Registry();
    QList<QMetaObject::Connection> &conns = r.Windows[Wnd];
    // A second registration replaces the first: each change arrives once.
    Disconnect(conns);
    TLogindSession *s = r.Source;
    const auto post = [Wnd](uintptr_t Event) { PostWindowMessage(Wnd, WM_WTSSESSION_CHANGE, Event, 0); };
    conns << QObject::connect(s, &TLogindSession::Locked, s, [post] { post(WTS_SESSION_LOCK); })
          << QObject::connect(s, &TLogindSession::Unlocked, s, [post] { post(WTS_SESSION_UNLOCK); })
          << QObject::connect(s, &TLogindSession::ActiveChanged, s, [post](bool Active) {
                 post(Active ? WTS_CONSOLE_CONNECT : WTS_CONSOLE_DISCONNECT);
             });
    return true;
}

bool UnregisterSessionNotification(intptr_t Wnd)
{
    if (!LoadWtsApi())
        return false;
    TRegistry &r = Registry();
    const auto it = r.Windows.find(Wnd);
    if (it == r.Windows.end())
        return false;
    Disconnect(it->second);
    r.Windows.erase(it);
    return true;
}

} // namespace bvx
