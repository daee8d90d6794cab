// The bodies of the typed-text road's stand-ins (road_fakes.h).

#include "road_fakes.h"

namespace bvx::test
{

bool FakeSink::HasLog(const QString &Start) const
{
    for (const QString &l : Logs)
        if (l.startsWith(Start))
            return true;
    return false;
}

int FakeSink::CountLogs(const QString &Start) const
{
    int n = 0;
    for (const QString &l : Logs)
        n += l.startsWith(Start) ? 1 : 0;
    return n;
}

bool FakeSink::PhraseManagerExists() const
{
    return true;
}

void FakeSink::Log(const QString &Text, int)
{
    Logs << Text;
}

void FakeSink::PostToSelf(uint32_t Msg, uintptr_t W, intptr_t L)
{
    Posts.emplace_back(Msg, W, L);
}

void FakeSink::ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers)
{
    if (Road)
        Road->ProcBufferKey(Key, IsChar, Modifiers);
}

void FakeSink::SetTempDisabled(bool Value)
{
    TempDisabled = Value;
}

bool FakeSink::IsTempDisabled() const
{
    return TempDisabled;
}

void FakeSink::FlushClipboardCache()
{
    ++ClipboardFlushes;
}

uint64_t FakeWindows::ForegroundWindow()
{
    return Foreground;
}

bool FakeWindows::IsWindow(uint64_t W)
{
    return !Gone.count(W);
}

QString FakeWindows::WindowText(uint64_t)
{
    return QStringLiteral("Editor");
}

QString FakeWindows::WindowClass(uint64_t)
{
    return QStringLiteral("editor");
}

QString FakeWindows::AppExe(uint64_t)
{
    return QStringLiteral("editor");
}

uint64_t FakeWindows::FindWindowByAppAndTitle(const QString &Exe, const QString &Title)
{
    const auto it = Named.find({Exe, Title});
    return it == Named.end() ? 0 : it->second;
}

bool FakeWindows::FocusWindow(uint64_t W)
{
    Focused.push_back(W);
    Foreground = W;
    return true;
}

int RecordingInjection::KeyList(const uint16_t *keys, int count, bool down, uint32_t)
{
    for (int i = 0; down && i < count; ++i) {
        switch (keys[i]) {
        case 8:
            Add(QStringLiteral("BS"));
            break;
        case 9:
            Add(QStringLiteral("Tab"));
            break;
        case 13:
            Add(QStringLiteral("Enter"));
            break;
        case 37:
            Add(QStringLiteral("Left"));
            break;
        default:
            Add(QStringLiteral("vk%1").arg(keys[i]));
            break;
        }
    }
    return count;
}

bool RecordingInjection::ScanKey(uint16_t vk, uint16_t, bool down, uint32_t)
{
    if (down)
        Add(QStringLiteral("vk%1").arg(vk));
    return true;
}

bool RecordingInjection::UnicodeChar(char32_t ch, uint32_t)
{
    Add(u'\'' + QString::fromUcs4(&ch, 1) + u'\'');
    return true;
}

uint8_t RecordingInjection::KeyStateFlags()
{
    return 0;
}

int RecordingInjection::KeyScan(char16_t, uint32_t)
{
    return -1;
}

void RecordingInjection::Sleep(int) {}

QString RecordingInjection::Text() const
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

void RecordingInjection::Add(const QString &E)
{
    Events << E;
}

int64_t FakeClock::Ticks()
{
    return Now;
}

void FakeClock::ProcessMessages(int Ms)
{
    const int step = qBound(0, Ms, 50);
    Now += step;
    if (OnProcess)
        OnProcess(step);
}

void RecordingViews::ShowBubble(int Id, const QString &Text, int)
{
    Bubbles.append({Id, Text});
}

void RecordingViews::ShowMacroNotification(const QString &P)
{
    Calls << u"balloon:"_qs + P;
}

void RecordingViews::OpenDictionary(const QString &N, bool R)
{
    Calls << u"dictionary:"_qs + N + (R ? u" ro"_qs : QString());
}

QString RecordingViews::QuickSearchText()
{
    return SearchText;
}

void RecordingViews::SetQuickSearchText(const QString &A, const QString &T)
{
    Calls << u"search:"_qs + A + u'=' + T;
}

void RecordingViews::SetBlockedMark(bool Start)
{
    Calls << (Start ? u"blocked"_qs : u"unblocked"_qs);
}

QString RecordingViews::AskSavePath(const QString &, const QString &)
{
    return SavePath;
}

void RecordingViews::ShowFoundPopup(const QList<TQozData *> &Found)
{
    Offered << Found;
}

void RecordingViews::ShowMessage(const QString &Text)
{
    Messages << Text;
    if (OnMessage)
        OnMessage();
}

TQozData *RecordingViews::SelectPhraseToInsert(const QList<TQozData *> &C, int Item,
                                               const QString &Title, const QString &App, int WaitMs)
{
    ChoiceItem = Item;
    ChoiceWait = WaitMs;
    if (CancelChoice) {
        MacroError = kMacroErrCancelled;
        return nullptr;
    }
    return TRoadViews::SelectPhraseToInsert(C, Item, Title, App);
}

RoadHarness::RoadHarness() : exp(sink)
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
        return FindNodes(
            [&](TQozData *n) { return n->Autotext().compare(A, Qt::CaseInsensitive) == 0; });
    };
    p.FindById = [this](const QString &Id) {
        const auto l = FindNodes([&](TQozData *n) { return n->GetUUID() == Id; });
        return l.isEmpty() ? nullptr : l.first();
    };
    p.FindByPath = [this](const QString &Path) {
        const auto l = FindNodes(
            [&](TQozData *n) { return n->GetUUID() == Path || n->Description() == Path; });
        return l.isEmpty() ? nullptr : l.first();
    };
    exp.SetRoadPorts(p);
    exp.OutWindows = &outWindows;
    exp.OutClipboard = &clipboard;
    exp.OutHook = &hook;
    SetKeyInjection(&keys);
}

RoadHarness::~RoadHarness()
{
    SetKeyInjection(nullptr);
}

QList<TQozData *> RoadHarness::FindNodes(const std::function<bool(TQozData *)> &Match)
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

} // namespace bvx::test
