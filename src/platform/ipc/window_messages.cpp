/*
 * Delivers messages through a process-wide map from integer handles to receivers. Posting hands a
 * heap event to the receiver's event loop; sending runs the receiver on its own thread and returns
 * the answer it left in the event. One mutex guards both the map and the handle counter.
 */
#include "platform/ipc/window_messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <map>
#include <mutex>

namespace bvx {

namespace {

std::mutex gWindowsMutex;
std::map<intptr_t, QPointer<QObject>> gWindows;
intptr_t gNextHandle = 0x10000;

// The pointer is copied out so that the mutex is free again during delivery; a receiver may then
// register or unregister windows itself.
QPointer<QObject> Lookup(intptr_t handle)
{
    std::lock_guard lock(gWindowsMutex);
    auto it = gWindows.find(handle);
    return it == gWindows.end() ? QPointer<QObject>() : it->second;
}

} // namespace

QEvent::Type TWindowMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

intptr_t RegisterMessageWindow(QObject *receiver)
{
    std::lock_guard lock(gWindowsMutex);
    intptr_t handle = gNextHandle++;
    gWindows[handle] = receiver;
    return handle;
}

void UnregisterMessageWindow(intptr_t handle)
{
    std::lock_guard lock(gWindowsMutex);
    gWindows.erase(handle);
}

bool PostWindowMessage(intptr_t handle, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    QPointer<QObject> receiver = Lookup(handle);
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new TWindowMessageEvent(msg, wParam, lParam));
    return true;
}

intptr_t SendWindowMessage(intptr_t handle, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    QPointer<QObject> receiver = Lookup(handle);
    if (!receiver)
        return 0;
    TWindowMessageEvent event(msg, wParam, lParam);
    // A blocking queued call to the current thread would deadlock, hence the direct send here.
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendEvent(receiver, &event);
    } else {
        // The lambda may refer to the stack event because the blocking call returns only after the
        // receiver has run.
        QObject *target = receiver;
        QMetaObject::invokeMethod(
            target, [target, &event] { QCoreApplication::sendEvent(target, &event); },
            Qt::BlockingQueuedConnection);
    }
    return event.Result;
}

} // namespace bvx
