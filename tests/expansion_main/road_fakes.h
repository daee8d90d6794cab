#pragma once
// Stand-ins for what the typed-text road reaches outside itself: the main
// window, the window system, the injected keys, the clock and the views; the
// output's ports (window system, clipboard, hook library) record.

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
    bool HasLog(const QString &Start) const
    {
        for (const QString &l : Logs)
            if (l.startsWith(Start))
                return true;
        return false;
    }
    int CountLogs(const QString &Start) const
    {
        int n = 0;
        for (const QString &l : Logs)
            n += l.startsWith(Start) ? 1 : 0;
        return n;
    }

    bool PhraseManagerExists() const override { return true; }
    void Log(const QString &Text, int) override { Logs << Text; }
    void PostToSelf(uint32_t Msg, uintptr_t W, intptr_t L) override { Posts.emplace_back(Msg, W, L); }
    // As the main window: keys nothing consumed go to the buffers.
    TMainExpansion *Road = nullptr;
    void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers) override
    {
        if (Road)
            Road->ProcBufferKey(Key, IsChar, Modifiers);
    }
    bool TempDisabled = false;
    int ClipboardFlushes = 0;
    void SetTempDisabled(bool Value) override { TempDisabled = Value; }
    bool IsTempDisabled() const override { return TempDisabled; }
    void FlushClipboardCache() override { ++ClipboardFlushes; }
};

class FakeWindows : public TRoadWindows
{
public:
    uint64_t Foreground = 0x1000;
    std::set<uint64_t> Gone;
    uint64_t ForegroundWindow() override { return Foreground; }
    bool IsWindow(uint64_t W) override { return !Gone.count(W); }
    QString WindowText(uint64_t) override { return QStringLiteral("Editor"); }
    QString WindowClass(uint64_t) override { return QStringLiteral("editor"); }
    QString AppExe(uint64_t) override { return QStringLiteral("editor"); }
    // Windows by (program, lower-case title).
    std::map<std::pair<QString, QString>, uint64_t> Named;
    std::vector<uint64_t> Focused;
    uint64_t FindWindowByAppAndTitle(const QString &Exe, const QString &Title) override
    {
        const auto it = Named.find({Exe, Title});
        return it == Named.end() ? 0 : it->second;
    }
    bool FocusWindow(uint64_t W) override
    {
        Focused.push_back(W);
        Foreground = W;
        return true;
    }
};

// Key events as a short text: "BS×4, 'H', 'i', ' '" (key-downs only).
class RecordingInjection : public TKeyInjection
{
public:
    QStringList Events;
    int KeyList(const uint16_t *keys, int count, bool down, uint32_t) override
    {
        for (int i = 0; down && i < count; ++i) {
            switch (keys[i]) {
            case 8: Add(QStringLiteral("BS")); break;
            case 9: Add(QStringLiteral("Tab")); break;
            case 13: Add(QStringLiteral("Enter")); break;
            case 37: Add(QStringLiteral("Left")); break;
            default: Add(QStringLiteral("vk%1").arg(keys[i])); break;
            }
        }
        return count;
    }
    bool ScanKey(uint16_t vk, uint16_t, bool down, uint32_t) override
    {
        if (down)
            Add(QStringLiteral("vk%1").arg(vk));
        return true;
    }
    bool UnicodeChar(char32_t ch, uint32_t) override
    {
        Add(u'\'' + QString::fromUcs4(&ch, 1) + u'\'');
        return true;
    }
    uint8_t KeyStateFlags() override { return 0; }
    int KeyScan(char16_t, uint32_t) override { return -1; }
    void Sleep(int) override {}

    QString Text() const
    {
        QStringList out;
        for (int i = 0; i < Events.size();) {
            int j = i;
            while (j < Events.size() && Events[j] == Events[i] && !Events[i].startsWith(u'\''))
                ++j;
            if (j - i > 1) {
                out << Events[i] + QStringLiteral("×%1").arg(j - i);
                i = j;
            } else {
                out << Events[i++];
            }
        }
        return out.join(QStringLiteral(", "));
    }

private:
    void Add(const QString &E) { Events << E; }
};

class FakeClock : public TRoadClock
{
public:
    int64_t Now = 100000;
    // Runs inside each wait step, with the milliseconds that passed.
    std::function<void(int)> OnProcess;
    int64_t Ticks() override { return Now; }
    void ProcessMessages(int Ms) override
    {
        const int step = qBound(0, Ms, 50);
        Now += step;
        if (OnProcess)
            OnProcess(step);
    }
};

class RecordingViews : public TRoadViews
{
public:
    QList<std::pair<int, QString>> Bubbles;
    void ShowBubble(int Id, const QString &Text, int) override { Bubbles.append({Id, Text}); }
    QStringList Calls; // notifications, dictionaries, search texts, blocked marks
    QString SearchText;
    QString SavePath;
    QList<QList<TQozData *>> Offered;
    void ShowMacroNotification(const QString &P) override { Calls << u"balloon:"_qs + P; }
    void OpenDictionary(const QString &N, bool R) override
    {
        Calls << u"dictionary:"_qs + N + (R ? u" ro"_qs : QString());
    }
    QString QuickSearchText() override { return SearchText; }
    void SetQuickSearchText(const QString &A, const QString &T) override
    {
        Calls << u"search:"_qs + A + u'=' + T;
    }
    void SetBlockedMark(bool Start) override { Calls << (Start ? u"blocked"_qs : u"unblocked"_qs); }
    QString AskSavePath(const QString &, const QString &) override { return SavePath; }
    void ShowFoundPopup(const QList<TQozData *> &Found) override { Offered << Found; }
    // Messages shown, and what the message saw when it came.
    QStringList Messages;
    std::function<void()> OnMessage;
    void ShowMessage(const QString &Text) override
    {
        Messages << Text;
        if (OnMessage)
            OnMessage();
    }
    // The insert choice: the number it was asked with; Cancel closes it as a user would.
    int ChoiceItem = -100;
    bool CancelChoice = false;
    int ChoiceWait = -1;
    TQozData *SelectPhraseToInsert(const QList<TQozData *> &C, int Item, const QString &Title,
                                   const QString &App, int WaitMs) override
    {
        ChoiceItem = Item;
        ChoiceWait = WaitMs;
        if (CancelChoice) {
            MacroError = kMacroErrCancelled;
            return nullptr;
        }
        return TRoadViews::SelectPhraseToInsert(C, Item, Title, App);
    }
};

// The road with every port on a fake, and a phrase tree for its nodes.
struct RoadHarness {
    RoadHarness() : exp(sink)
    {
        sink.Road = &exp;
        monitor.SetSchedulerThreaded(false);
        TRoadPorts &p = ports;
        p.Windows = &windows;
        p.Clock = &clock;
        p.Views = &views;
        p.Monitor = &monitor;
        // The phrase files: the nodes of the tree.
        p.FindAutotext = [this](const QString &A) {
            return FindNodes([&](TQozData *n) { return n->Autotext().compare(A, Qt::CaseInsensitive) == 0; });
        };
        p.FindById = [this](const QString &Id) {
            const auto l = FindNodes([&](TQozData *n) { return n->GetUUID() == Id; });
            return l.isEmpty() ? nullptr : l.first();
        };
        p.FindByPath = [this](const QString &Path) {
            const auto l = FindNodes([&](TQozData *n) { return n->GetUUID() == Path || n->Description() == Path; });
            return l.isEmpty() ? nullptr : l.first();
        };
        exp.SetRoadPorts(p);
        exp.OutWindows = &outWindows;
        exp.OutClipboard = &clipboard;
        exp.OutHook = &hook;
        SetKeyInjection(&keys);
    }
    ~RoadHarness() { SetKeyInjection(nullptr); }

    QList<TQozData *> FindNodes(const std::function<bool(TQozData *)> &Match)
    {
        QList<TQozData *> out;
        std::function<void(TCustomQozData *)> walk = [&](TCustomQozData *d) {
            for (; d; d = d->NextData()) {
                if (auto *n = dynamic_cast<TQozData *>(d); n && Match(n))
                    out << n;
                if (auto *f = dynamic_cast<TCustomQozFolder *>(d))
                    walk(f->FirstChild());
            }
        };
        walk(tree.main->FirstChild());
        return out;
    }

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
