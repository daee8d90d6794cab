#include "platform/x11/x11_record_source.h"

#include "platform/x11/x11_error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <cstring>

namespace bvx {

namespace {

// Request and reply codes recorded besides the device events.
constexpr unsigned char kGrabKeyboard = 31;
constexpr unsigned char kUngrabKeyboard = 32;
constexpr unsigned char kXTestFakeInput = 2;
constexpr unsigned char kReply = 1;

void OnIntercept(XPointer closure, XRecordInterceptData *data)
{
    auto *source = reinterpret_cast<TX11RecordSource *>(closure);
    const unsigned char *raw = data->data;
    const size_t length = size_t(data->data_len) * 4;
    TX11InputEvent ev;
    ev.Client = uint32_t(data->id_base);
    if (data->category == XRecordFromClient && length >= 8) {
        if (source->XTestOpcode() && raw[0] == source->XTestOpcode() &&
            raw[1] == kXTestFakeInput) {
            ev.Kind = TX11InputEvent::FakeInput;
            ev.Type = raw[4];
            ev.Detail = raw[5];
            TX11RecordSource::Deliver(closure, ev);
        } else if (raw[0] == kGrabKeyboard || raw[0] == kUngrabKeyboard) {
            ev.Kind = raw[0] == kGrabKeyboard ? TX11InputEvent::GrabKeyboard
                                              : TX11InputEvent::UngrabKeyboard;
            TX11RecordSource::Deliver(closure, ev);
        }
    } else if (data->category == XRecordFromServer && length >= 32) {
        if (raw[0] == kReply) { // only GrabKeyboard replies are recorded
            ev.Kind = TX11InputEvent::GrabReply;
            ev.Detail = raw[1];
            TX11RecordSource::Deliver(closure, ev);
        } else {
            ev.Client = 0;
            ev.Type = raw[0] & 0x7F;
            ev.Detail = raw[1];
            std::memcpy(&ev.Time, raw + 4, 4);
            int16_t x, y;
            uint16_t state;
            std::memcpy(&x, raw + 20, 2);
            std::memcpy(&y, raw + 22, 2);
            std::memcpy(&state, raw + 28, 2);
            ev.RootX = x;
            ev.RootY = y;
            ev.State = state;
            if (ev.Type >= KeyPress && ev.Type <= ButtonRelease)
                TX11RecordSource::Deliver(closure, ev);
        }
    }
    XRecordFreeData(data);
}

} // namespace

std::unique_ptr<TX11RecordSource> TX11RecordSource::Open(const std::string &displayName,
                                                         TSink sink, void *context)
{
    InstallX11ErrorTrap();
    const char *name = displayName.empty() ? nullptr : displayName.c_str();
    std::unique_ptr<TX11RecordSource> src(new TX11RecordSource);
    src->fSink = sink;
    src->fSinkContext = context;
    src->fControl = XOpenDisplay(name);
    if (!src->fControl)
        return nullptr;
    AdoptX11Display(src->fControl);
    src->fData = XOpenDisplay(name);
    if (!src->fData)
        return nullptr;
    AdoptX11Display(src->fData);
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(src->fControl, &major, &minor))
        return nullptr;
    XRecordRange *range = XRecordAllocRange();
    if (!range)
        return nullptr;
    range->device_events.first = KeyPress;
    range->device_events.last = ButtonRelease;
    range->core_requests.first = kGrabKeyboard;
    range->core_requests.last = kUngrabKeyboard;
    range->core_replies.first = kGrabKeyboard;
    range->core_replies.last = kGrabKeyboard;
    int xtestEvent = 0, xtestError = 0;
    if (XQueryExtension(src->fControl, "XTEST", &src->fXTestOpcode, &xtestEvent, &xtestError)) {
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last =
            static_cast<unsigned char>(src->fXTestOpcode);
        range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last =
            kXTestFakeInput;
    } else {
        src->fXTestOpcode = 0;
    }
    XRecordClientSpec clients = XRecordAllClients;
    src->fContext = XRecordCreateContext(src->fControl, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(src->fControl, False);
    if (!src->fContext)
        return nullptr;
    if (!XRecordEnableContextAsync(src->fData, src->fContext, OnIntercept,
                                   reinterpret_cast<XPointer>(src.get())))
        return nullptr;
    return src;
}

TX11RecordSource::~TX11RecordSource()
{
    if (fContext && fControl) {
        XRecordDisableContext(fControl, fContext);
        XSync(fControl, False);
        if (fData)
            XRecordProcessReplies(fData);
        XRecordFreeContext(fControl, fContext);
        XSync(fControl, False);
    }
    if (fData) {
        ReleaseX11Display(fData);
        XCloseDisplay(fData);
    }
    if (fControl) {
        ReleaseX11Display(fControl);
        XCloseDisplay(fControl);
    }
}

void TX11RecordSource::Deliver(void *self, const TX11InputEvent &event)
{
    auto *src = static_cast<TX11RecordSource *>(self);
    src->fSink(src->fSinkContext, event);
}

int TX11RecordSource::ConnectionFd() const
{
    return ConnectionNumber(fData);
}

void TX11RecordSource::Process()
{
    XRecordProcessReplies(fData);
}

} // namespace bvx
