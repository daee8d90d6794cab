#pragma once
// Window messages inside the process (the hook library, worker threads and
// the main window use them). A receiver is
// a QObject registered under a window handle; posted messages arrive in order
// as TWindowMessageEvent through its event loop, sent messages are delivered at
// once on the receiver's thread (a direct call there, a blocking queued call
// from any other thread) and carry the receiver's answer back. Messages live
// only inside the process: no other program can post or send them.

#include <QEvent>
#include <QObject>

#include <cstdint>

namespace bvx {

class TWindowMessageEvent : public QEvent {
public:
    TWindowMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam)
    {
    }
    static QEvent::Type EventType();

    uint32_t Msg;
    uintptr_t WParam;
    intptr_t LParam;
    // The receiver's answer to a sent message.
    intptr_t Result = 0;
};

// Registers receiver and returns its handle (never 0). The receiver must be
// unregistered before it is destroyed.
intptr_t RegisterMessageWindow(QObject *receiver);
void UnregisterMessageWindow(intptr_t handle);

// False when the handle names no receiver.
bool PostWindowMessage(intptr_t handle, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The receiver's answer; 0 when the handle names no receiver.
intptr_t SendWindowMessage(intptr_t handle, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace bvx
