#pragma once
// Every key and button event of the X display, as the server processes it,
// through a RECORD context on two connections of its own; in the same
// stream and in the server's order, every client's synthesized input
// requests (XTest) and keyboard grabs. The server handles a synthesized
// event within its request, so the device event that follows a request in
// the stream is the one that request made.

#include <cstdint>
#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace bvx {

struct TX11InputEvent {
    enum TKind {
        Device,        // a key or button event as the server processed it
        FakeInput,     // an XTest request; Type and Detail of the event it asks for
        GrabKeyboard,  // a GrabKeyboard request
        GrabReply,     // the answer to a GrabKeyboard request; Detail the status
        UngrabKeyboard // an UngrabKeyboard request
    };
    TKind Kind = Device;
    // The resource-ID base of the client that sent the request (0 for device events).
    uint32_t Client = 0;
    int Type = 0;        // KeyPress, KeyRelease, ButtonPress, ButtonRelease
    uint32_t Detail = 0; // keycode or button
    uint32_t Time = 0;   // server time
    int RootX = 0, RootY = 0;
    unsigned State = 0; // modifier and button state before the event
};

class TX11RecordSource {
public:
    using TSink = void (*)(void *context, const TX11InputEvent &event);

    // nullptr when the display cannot be opened or lacks RECORD.
    static std::unique_ptr<TX11RecordSource> Open(const std::string &displayName, TSink sink,
                                                  void *context);
    ~TX11RecordSource();
    TX11RecordSource(const TX11RecordSource &) = delete;
    TX11RecordSource &operator=(const TX11RecordSource &) = delete;

    // Descriptor to poll; Process hands what has arrived to the sink.
    int ConnectionFd() const;
    void Process();

    // Called by the RECORD reply handler with the source as closure.
    static void Deliver(void *self, const TX11InputEvent &event);
    int XTestOpcode() const { return fXTestOpcode; }

private:
    TX11RecordSource() = default;

    Display *fControl = nullptr;
    Display *fData = nullptr;
    unsigned long fContext = 0;
    TSink fSink = nullptr;
    int fXTestOpcode = 0;
    void *fSinkContext = nullptr;
};

} // namespace bvx
