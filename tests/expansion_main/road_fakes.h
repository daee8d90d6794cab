#pragma once
// Stand-ins for what the typed-text road reaches outside itself: the main
// window, the window system, the injected keys, the clock and the views; the
// output's ports (window system, clipboard, hook library) record. The bodies
// are compiled once, in road_fakes.cpp (library bvx_test_road_fakes).

#include "expansion/event_monitor.h"
#include "expansion/keybd.h"
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "expansion/output_fakes.h"
#include "keyhook/hook_messages.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/phrase.h"
#include "test_doubles.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace bvx::test
{

class FakeSink : public TNullMainWindowSink
{
public:
    QStringList Logs;
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> Posts;
    bool HasLog(const QString &Start) const;
    int CountLogs(const QString &Start) const;

    bool PhraseManagerExists() const override;
    void Log(const QString &Text, int) override;
    void PostToSelf(uint32_t Msg, uintptr_t W, intptr_t L) override;
    // As the main window: keys nothing consumed go to the buffers.
    TMainExpansion *Road = nullptr;
    void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers) override;
    bool TempDisabled = false;
    int ClipboardFlushes = 0;
    void SetTempDisabled(bool Value) override;
    bool IsTempDisabled() const override;
    void FlushClipboardCache() override;
};

class FakeWindows : public TRoadWindows
{
public:
    uint64_t Foreground = 0x1000;
    std::set<uint64_t> Gone;
    uint64_t ForegroundWindow() override;
    bool IsWindow(uint64_t W) override;
    QString WindowText(uint64_t) override;
    QString WindowClass(uint64_t) override;
    QString AppExe(uint64_t) override;
    // Windows by (program, lower-case title).
    std::map<std::pair<QString, QString>, uint64_t> Named;
    std::vector<uint64_t> Focused;
    uint64_t FindWindowByAppAndTitle(const QString &Exe, const QString &Title) override;
    bool FocusWindow(uint64_t W) override;
};

// Key events as a short text: "BS×4, 'H', 'i', ' '" (key-downs only).
class RecordingInjection : public TKeyInjection
{
public:
    QStringList Events;
    int KeyList(const uint16_t *keys, int count, bool down, uint32_t) override;
    bool ScanKey(uint16_t vk, uint16_t, bool down, uint32_t) override;
    bool UnicodeChar(char32_t ch, uint32_t) override;
    uint8_t KeyStateFlags() override;
    int KeyScan(char16_t, uint32_t) override;
    void Sleep(int) override;

    QString Text() const;

private:
    void Add(const QString &E);
};

class FakeClock : public TRoadClock
{
public:
    int64_t Now = 100000;
    // Runs inside each wait step, with the milliseconds that passed.
    std::function<void(int)> OnProcess;
    int64_t Ticks() override;
    void ProcessMessages(int Ms) override;
};

class RecordingViews : public TRoadViews
{
public:
    QList<std::pair<int, QString>> Bubbles;
    void ShowBubble(int Id, const QString &Text, int) override;
    QStringList Calls; // notifications, dictionaries, search texts, blocked marks
    QString SearchText;
    QString SavePath;
    QList<QList<TQozData *>> Offered;
    void ShowMacroNotification(const QString &P) override;
    void OpenDictionary(const QString &N, bool R) override;
    QString QuickSearchText() override;
    void SetQuickSearchText(const QString &A, const QString &T) override;
    void SetBlockedMark(bool Start) override;
    QString AskSavePath(const QString &, const QString &) override;
    void ShowFoundPopup(const QList<TQozData *> &Found) override;
    // Messages shown, and what the message saw when it came.
    QStringList Messages;
    std::function<void()> OnMessage;
    void ShowMessage(const QString &Text) override;
    // The insert choice: the number it was asked with; Cancel closes it as a user would.
    int ChoiceItem = -100;
    bool CancelChoice = false;
    int ChoiceWait = -1;
    TQozData *SelectPhraseToInsert(const QList<TQozData *> &C, int Item, const QString &Title,
                                   const QString &App, int WaitMs) override;
};

// The road with every port on a fake, and a phrase tree for its nodes.
struct RoadHarness {
    RoadHarness();
    ~RoadHarness();

    QList<TQozData *> FindNodes(const std::function<bool(TQozData *)> &Match);

    TRoadPorts ports;

    TreeFixture tree;
    TEventMonitor monitor;
    FakeSink sink;
    FakeWindows windows;
    TFakeWindows outWindows;
    TFakeClipboard clipboard;
    TFakeHook hook;
    FakeClock clock;
    RecordingViews views;
    RecordingInjection keys;
    TMainExpansion exp;
};

} // namespace bvx::test
