#include "keyhook/hook_thread.h"

#include "keyhook/hook_messages.h"
#include "keyhook/hook_port.h"
#include "keyhook/hook_state.h"
#include "keyhook/own_input_tag.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_grab_registry.h"
#include "platform/x11/x11_injector.h"
#include "platform/x11/x11_keymap.h"
#include "platform/x11/x11_record_source.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <chrono>
#include <future>
#include <set>
#include <tuple>
#include <vector>

namespace bvx {

namespace {

uint32_t XButtonToHookButton(uint32_t xButton)
{
    switch (xButton) {
    case 1:
        return VK_LBUTTON;
    case 2:
        return VK_MBUTTON;
    case 3:
        return VK_RBUTTON;
    default:
        return 0;
    }
}

unsigned HookButtonToXButton(uint32_t button)
{
    return button == VK_LBUTTON ? 1 : button == VK_MBUTTON ? 2 : button == VK_RBUTTON ? 3 : 0;
}

uint32_t MouseMessage(uint32_t button, bool down)
{
    switch (button) {
    case VK_LBUTTON:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case VK_RBUTTON:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
}

unsigned XModsOfHotkey(uint16_t code)
{
    unsigned m = 0;
    if (code & 0x200)
        m |= ShiftMask;
    if (code & 0x400)
        m |= ControlMask;
    if (code & 0x800)
        m |= Mod1Mask;
    if (code & 0x1000)
        m |= Mod4Mask;
    return m;
}

uint64_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// State of one run of the hook thread: its connections and grabs.
class THookThread::TRun {
public:
    TRun(THookThread &owner) : fOwner(owner) {}
    ~TRun();

    bool Open();
    void InitKeyState();
    void OnRecord(const TX11InputEvent &ev);
    void DrainDisplay();
    // Reads what arrived on the control connection without acting on layout
    // changes (safe inside the record callback).
    void ReadDisplayEvents();
    void CheckPendingGrabs();
    void ResyncGrabs();
    void ReleaseGrabs();
    bool HasPendingGrabs() const { return !fPending.empty(); }

    Display *fDisplay = nullptr;
    std::unique_ptr<TX11Keymap> fKeymap;
    std::unique_ptr<TX11Injector> fInjector;
    std::unique_ptr<TX11RecordSource> fRecord;
    std::unique_ptr<TX11GrabRegistry> fGrabs;

private:
    struct TGrabCopy {
        uint32_t Time;
        bool Key;
        uint64_t Seen;
    };
    using TCombo = std::tuple<bool, uint32_t, unsigned>; // key?, keycode or button, mods
    void NoteAllowed(uint32_t time);
    bool WasAllowed(uint32_t time) const;
    void HandleKey(const TX11InputEvent &ev, uint32_t vk, bool down, bool injected, uint32_t tag,
                   bool swallowable, bool &swallow);

    THookThread &fOwner;
    int fXkbEventBase = 0;
    unsigned fNumLockMask = 0;
    std::array<uint32_t, 64> fAllowed{};
    size_t fAllowedNext = 0;
    std::vector<TGrabCopy> fPending;
    // The synthesized-input request seen last, until the device event that
    // follows it: that event is the one it made, if any.
    struct TFakeRequest {
        bool Valid = false;
        bool Ours = false;
        int Type = 0;
        uint32_t Detail = 0;
        uint32_t Tag = 0;
        bool Skip = false;
    };
    void OnKey(const TX11InputEvent &ev, bool xtest, bool own, uint32_t tag, bool skip);
    TFakeRequest fFake;
    // Our keyboard grab is in force at the server at this point of the stream.
    bool fServerGrab = false;
    bool fGrabAsked = false;
    bool fReloadPending = false;
    std::set<TCombo> fCombos;
    std::map<TCombo, uint16_t> fComboCode;
};

THookThread::TRun::~TRun()
{
    fRecord.reset();
    if (fGrabs)
        fGrabs->Clear();
    fGrabs.reset();
    if (fInjector)
        fInjector->SetKeyboardGrab(false);
    fInjector.reset();
    fKeymap.reset();
    if (fDisplay)
        XCloseDisplay(fDisplay);
}

bool THookThread::TRun::Open()
{
    fDisplay = XOpenDisplay(nullptr);
    if (!fDisplay)
        return false;
    std::string name = DisplayString(fDisplay);
    fRecord = TX11RecordSource::Open(
        name, [](void *self, const TX11InputEvent &ev) { static_cast<TRun *>(self)->OnRecord(ev); },
        this);
    fInjector = TX11Injector::Open(name);
    fKeymap = std::make_unique<TX11Keymap>(name);
    if (!fRecord || !fInjector || !fKeymap->IsValid())
        return false;
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(fDisplay, &opcode, &fXkbEventBase, &error, &major, &minor))
        return false;
    XkbSelectEvents(fDisplay, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(fDisplay, XkbUseCoreKbd, XkbStateNotify,
                          XkbGroupStateMask | XkbModifierLockMask,
                          XkbGroupStateMask | XkbModifierLockMask);
    fNumLockMask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
    fGrabs = std::make_unique<TX11GrabRegistry>(fDisplay);
    return true;
}

void THookThread::TRun::InitKeyState()
{
    XkbStateRec xs{};
    XkbGetState(fDisplay, XkbUseCoreKbd, &xs);
    fKeymap->SetGroup(xs.group);
    bool caps = (xs.locked_mods & LockMask) != 0;
    bool num = fNumLockMask && (xs.locked_mods & fNumLockMask);
    fOwner.fPort.SetCapsLock(caps);
    std::lock_guard lock(fOwner.fLock);
    HookState &s = fOwner.fState;
    std::memset(s.KeyState, 0, sizeof s.KeyState);
    s.KeyState[VK_CAPITAL] = caps ? 1 : 0;
    s.KeyState[VK_NUMLOCK] = num ? 1 : 0;
    s.KeyboardHook = 1;
    s.MouseHook = 2;
    fOwner.fPort.Post(WM_HOOKINFO, HookInfoCapsAtStart, caps ? 1 : 0);
    fOwner.fPort.Post(WM_HOOKMODIFIERS, 0, ModifierBits(s));
}

void THookThread::TRun::NoteAllowed(uint32_t time)
{
    fAllowed[fAllowedNext] = time;
    fAllowedNext = (fAllowedNext + 1) % fAllowed.size();
}

bool THookThread::TRun::WasAllowed(uint32_t time) const
{
    for (uint32_t t : fAllowed)
        if (t == time && t != 0)
            return true;
    return false;
}

void THookThread::TRun::HandleKey(const TX11InputEvent &ev, uint32_t vk, bool down,
                                  bool injected, uint32_t tag, bool swallowable, bool &swallow)
{
    THookKeyEvent e;
    e.VK = vk;
    e.Scan = ev.Detail - 8;
    e.Down = down;
    e.Injected = injected;
    e.Tag = tag;
    e.Swallowable = swallowable;
    e.Time = NowMs();
    e.Extended = IsExtendedEvdevCode(ev.Detail - 8);
    std::lock_guard lock(fOwner.fLock);
    if (fOwner.fState.KeyboardHook == 0)
        return;
    swallow = KeyboardHookProc(fOwner.fState, fOwner.fPort, e) || swallow;
}

void THookThread::TRun::OnRecord(const TX11InputEvent &ev)
{
    const bool ours = ev.Client != 0 && ev.Client == fInjector->ClientId();
    switch (ev.Kind) {
    case TX11InputEvent::FakeInput:
        fFake = {true, ours, ev.Type, ev.Detail, 0, false};
        if (ours && (ev.Type == KeyPress || ev.Type == KeyRelease) &&
            !fInjector->TakeRequest(ev.Detail, ev.Type == KeyPress, fFake.Tag, fFake.Skip))
            fFake.Tag = OwnInputTag; // ours all the same
        return;
    case TX11InputEvent::GrabKeyboard:
        if (ours)
            fGrabAsked = true;
        return;
    case TX11InputEvent::GrabReply:
        if (ours && fGrabAsked) {
            fServerGrab = ev.Detail == GrabSuccess;
            fGrabAsked = false;
        }
        return;
    case TX11InputEvent::UngrabKeyboard:
        if (ours)
            fServerGrab = false;
        return;
    case TX11InputEvent::Device:
        break;
    }
    const TFakeRequest fake = fFake;
    fFake.Valid = false;
    if (ev.Type == KeyPress || ev.Type == KeyRelease) {
        const bool made = fake.Valid && fake.Type == ev.Type && fake.Detail == ev.Detail;
        OnKey(ev, made, made && fake.Ours, fake.Tag, fake.Skip);
    } else if (ev.Type == ButtonPress || ev.Type == ButtonRelease) {
        uint32_t button = XButtonToHookButton(ev.Detail);
        bool down = ev.Type == ButtonPress;
        bool swallow = false;
        if (button) {
            std::lock_guard lock(fOwner.fLock);
            if (fOwner.fState.MouseHook != 0)
                swallow = MouseHookProc(fOwner.fState, fOwner.fPort, button,
                                        MouseMessage(button, down), ev.RootX, ev.RootY);
        }
        if (down && fGrabs->IsButtonGrabbed(ev.Detail, ev.State)) {
            XAllowEvents(fDisplay, swallow ? AsyncPointer : ReplayPointer, ev.Time);
            XFlush(fDisplay);
            NoteAllowed(ev.Time);
        }
    }
}

// xtest: a synthesized-input request made the event; own: our request.
void THookThread::TRun::OnKey(const TX11InputEvent &ev, bool xtest, bool own, uint32_t tag,
                              bool skip)
{
    if (skip)
        return;
    const bool down = ev.Type == KeyPress;
    if (!own)
        tag = 0;
    const bool injected = xtest;
    // Our grab held the key back only if it was in force as the server took
    // the key; keys taken while it was lifted for our own input went on.
    const bool keyboardGrab = fServerGrab && !own;
    const bool passiveGrab = fGrabs->IsKeyGrabbed(ev.Detail, ev.State);
    const bool swallowable = keyboardGrab || passiveGrab;
    uint32_t vk = fKeymap->VirtualKeyOf(ev.Detail);
    bool altGr = ev.Detail == fKeymap->Level3Keycode() && fKeymap->Level3Keycode() != 0;
    bool swallow = false;
    // AltGr comes with a left Ctrl around it, so that Ctrl+Alt translates.
    if (altGr && down)
        HandleKey(ev, VK_LCONTROL, true, injected, tag, swallowable, swallow);
    HandleKey(ev, vk, down, injected, tag, swallowable, swallow);
    if (altGr && !down) {
        bool ignored = false;
        HandleKey(ev, VK_LCONTROL, false, injected, tag, swallowable, ignored);
    }
    if (passiveGrab && down) {
        XAllowEvents(fDisplay, swallow ? AsyncKeyboard : ReplayKeyboard, ev.Time);
        XFlush(fDisplay);
        NoteAllowed(ev.Time);
    }
    if (keyboardGrab && !swallow) // the grab caught a key that passes: hand it on
        fInjector->PassOn(ev.Detail, down);
}

void THookThread::TRun::ReadDisplayEvents()
{
    bool &reload = fReloadPending;
    while (XEventsQueued(fDisplay, QueuedAfterReading) > 0) {
        XEvent ev;
        XNextEvent(fDisplay, &ev);
        if (fXkbEventBase && ev.type == fXkbEventBase) {
            auto *xkb = reinterpret_cast<XkbEvent *>(&ev);
            if (xkb->any.xkb_type == XkbStateNotify) {
                fKeymap->SetGroup(xkb->state.group);
                fOwner.fPort.SetCapsLock((xkb->state.locked_mods & LockMask) != 0);
            } else if (xkb->any.xkb_type == XkbNewKeyboardNotify ||
                       xkb->any.xkb_type == XkbMapNotify) {
                reload = true;
            }
        } else if (ev.type == KeyPress || ev.type == ButtonPress) {
            // The copy a passive grab delivers; its record event decides.
            uint32_t time = ev.type == KeyPress ? ev.xkey.time : ev.xbutton.time;
            if (!WasAllowed(time))
                fPending.push_back({time, ev.type == KeyPress, NowMs()});
        }
    }
}

void THookThread::TRun::DrainDisplay()
{
    ReadDisplayEvents();
    bool reload = fReloadPending;
    fReloadPending = false;
    if (reload && fKeymap->Reload()) {
        fNumLockMask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
        ResyncGrabs();
    }
}

void THookThread::TRun::CheckPendingGrabs()
{
    uint64_t now = NowMs();
    std::erase_if(fPending, [&](const TGrabCopy &g) {
        if (WasAllowed(g.Time))
            return true;
        if (now - g.Seen < 250)
            return false;
        // No record event came for it: never leave the device frozen.
        XAllowEvents(fDisplay, g.Key ? ReplayKeyboard : ReplayPointer, g.Time);
        XFlush(fDisplay);
        return true;
    });
}

void THookThread::TRun::ResyncGrabs()
{
    std::set<TCombo> wanted;
    std::map<TCombo, uint16_t> codes;
    {
        std::lock_guard lock(fOwner.fLock);
        const HookState &s = fOwner.fState;
        if (s.KeyboardHook != 0 || s.MouseHook != 0) {
            for (uint32_t code = 0; code < 0x2000; ++code) {
                if (!s.HotkeyTable[code])
                    continue;
                uint32_t vk = code & 0xFF;
                unsigned mods = XModsOfHotkey(static_cast<uint16_t>(code));
                if (unsigned b = HookButtonToXButton(vk)) {
                    TCombo c{false, b, mods};
                    wanted.insert(c);
                    codes[c] = static_cast<uint16_t>(code);
                } else if (s.HotkeysEnabled && vk >= 8 && vk != VK_NONE && vk != VK_ESCAPE) {
                    // Escape is never held back here (a grab would only stop
                    // it and let it go): the program's own hotkey grab takes
                    // it while a menu needs it.
                    if (uint32_t kc = fKeymap->KeycodeOf(static_cast<uint16_t>(vk))) {
                        TCombo c{true, kc, mods};
                        wanted.insert(c);
                        codes[c] = static_cast<uint16_t>(code);
                    }
                }
            }
            if (s.BlockEnter) {
                uint32_t enter = fKeymap->KeycodeOf(VK_RETURN);
                uint32_t tab = fKeymap->KeycodeOf(VK_TAB);
                for (uint32_t kc : {enter, uint32_t(96 + 8)}) {
                    if (kc) {
                        wanted.insert({true, kc, 0});
                        wanted.insert({true, kc, ShiftMask});
                    }
                }
                if (tab)
                    wanted.insert({true, tab, 0});
            }
            if (s.IgnoreCaps)
                if (uint32_t caps = fKeymap->KeycodeOf(VK_CAPITAL))
                    wanted.insert({true, caps, TX11GrabRegistry::kAnyModifiers});
        }
    }
    for (auto it = fCombos.begin(); it != fCombos.end();) {
        if (!wanted.count(*it)) {
            auto [key, code, mods] = *it;
            if (key)
                fGrabs->RemoveKey(code, mods);
            else
                fGrabs->RemoveButton(code, mods);
            it = fCombos.erase(it);
        } else {
            ++it;
        }
    }
    for (const TCombo &c : wanted) {
        if (fCombos.count(c))
            continue;
        auto [key, code, mods] = c;
        bool ok = key ? fGrabs->AddKey(code, mods) : fGrabs->AddButton(code, mods);
        if (ok) {
            fCombos.insert(c);
        } else {
            auto it = codes.find(c);
            fOwner.fPort.Post(WM_HOOKINFO, HookInfoGrabRefused, it == codes.end() ? 0 : it->second);
        }
    }
    XSync(fDisplay, False);
}

void THookThread::TRun::ReleaseGrabs()
{
    fGrabs->Clear();
    fCombos.clear();
}

THookThread::THookThread(HookState &state, std::recursive_mutex &lock, TX11HookPort &port)
    : fState(state), fLock(lock), fPort(port)
{
    fEventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

THookThread::~THookThread()
{
    Stop();
    if (fEventFd >= 0)
        close(fEventFd);
}

uint32_t THookThread::Start()
{
    if (fEventFd < 0)
        return 0;
    std::promise<uint32_t> started;
    auto id = started.get_future();
    try {
        fThread = std::thread([this, &started] {
            started.set_value(static_cast<uint32_t>(gettid()));
            Run();
        });
    } catch (const std::system_error &) {
        return 0;
    }
    fThreadId = id.get();
    return fThreadId;
}

void THookThread::PostThreadMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard lock(fQueueMutex);
        fQueue.push_back({msg, wParam, lParam});
        ++fPosted;
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fEventFd, &one, sizeof one);
}

bool THookThread::WaitMessagesHandled(int TimeoutMs)
{
    std::unique_lock lock(fQueueMutex);
    const uint64_t posted = fPosted;
    return fHandledChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, TimeoutMs)),
                                    [&] { return fEnded || fHandled >= posted; });
}

void THookThread::Stop()
{
    if (fThread.joinable()) {
        PostThreadMessage(WM_QUIT, 0, 0);
        fThread.join();
    }
}

void THookThread::Run()
{
    // Nobody waits for messages of a thread that has ended.
    struct TEnd {
        THookThread &T;
        ~TEnd()
        {
            {
                std::lock_guard lock(T.fQueueMutex);
                T.fEnded = true;
            }
            T.fHandledChanged.notify_all();
        }
    } end{*this};
    auto run = std::make_unique<TRun>(*this);
    if (!run->Open()) {
        // Observing needs the display with RECORD and XTest; both hooks are missing.
        fPort.Post(WM_HOOKFAILED, 1, 1);
        return;
    }
    fPort.SetKeymap(run->fKeymap.get());
    SetActiveInjector(run->fInjector.get());
    run->InitKeyState();
    run->ResyncGrabs();
    fPort.Post(WM_HOOKREADY, 0, 0);

    bool running = true;
    while (running) {
        pollfd fds[4] = {{run->fRecord->ConnectionFd(), POLLIN, 0},
                         {ConnectionNumber(run->fDisplay), POLLIN, 0},
                         {run->fInjector->ConnectionFd(), POLLIN, 0},
                         {fEventFd, POLLIN, 0}};
        poll(fds, 4, run->HasPendingGrabs() ? 50 : 1000);
        run->fRecord->Process();
        run->DrainDisplay();
        run->CheckPendingGrabs();
        run->fInjector->Drain();

        uint64_t count;
        [[maybe_unused]] ssize_t n = read(fEventFd, &count, sizeof count);
        std::deque<TMessage> messages;
        {
            std::lock_guard lock(fQueueMutex);
            messages.swap(fQueue);
        }
        // The grabs follow the table once per batch: a pop-up's keys come
        // as a row of messages.
        bool regrab = false;
        for (const TMessage &m : messages) {
            if (m.Msg == kReleaseGrabs) {
                regrab = false;
                run->ReleaseGrabs();
                continue;
            }
            regrab = regrab || m.Msg == WM_BLOCK || m.Msg == WM_BLOCKKEY || m.Msg == WM_BLOCKMOD ||
                     m.Msg == WM_BLOCKENTER || m.Msg == WM_IGNORECAPS;
            {
                std::lock_guard lock(fLock);
                running = HandleThreadMessage(fState, fPort, m.Msg, m.WParam, m.LParam);
            }
            if (!running)
                break;
        }
        if (running && regrab)
            run->ResyncGrabs();
        {
            std::lock_guard lock(fQueueMutex);
            fHandled += messages.size();
        }
        fHandledChanged.notify_all();
    }
    {
        std::lock_guard lock(fLock);
        fState.KeyboardHook = 0;
        fState.MouseHook = 0;
    }
    fPort.SetKeymap(nullptr);
    SetActiveInjector(nullptr);
}

} // namespace bvx
