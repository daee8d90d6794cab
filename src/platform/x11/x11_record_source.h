#pragma once
// Every key and button event of the X display, as the server processes it,
// through a RECORD context on two connections of its own.

#include <cstdint>
#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace bvx {

struct TX11InputEvent {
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

private:
    TX11RecordSource() = default;

    Display *fControl = nullptr;
    Display *fData = nullptr;
    unsigned long fContext = 0;
    TSink fSink = nullptr;
    void *fSinkContext = nullptr;
};

} // namespace bvx
