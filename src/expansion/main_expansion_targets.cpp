// Output targets of a phrase, key-press macros, the typing-speed measure and
// the default ports of the typed-text road.
#include "expansion/main_expansion.h"

#include "expansion/event_monitor.h"
#include "expansion/keybd.h"
#include "expansion/output_keys.h"
#include "foundation/clipboard.h"
#include "foundation/system_files.h"
#include "foundation/system_processes.h"
#include "foundation/text_shortening.h"
#include "foundation/text_splitting.h"
#include "keyhook/own_input_tag.h"
#include "keyhook/qozkey.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "macros/phrase_choice.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "platform/x11/window_info.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

namespace bvx
{

namespace
{
enum : int { ptWindow = 2, ptClipboard = 3, ptFile = 4, ptMail = 5 };
constexpr int kRowGetTemp = 110;

// Text put into a macro built here: nothing in it may end or start a macro.
QString Literal(QString S)
{
    EscapeLiteralRange(1, int(S.size()), S);
    return S;
}

// Virtual keys and modifiers of the key-press names.
struct TKeyCode {
    uint16_t Vk;
    uint8_t Mod;
};
const QHash<QString, TKeyCode> &KeyCodes()
{
    static const QHash<QString, TKeyCode> t = [] {
        QHash<QString, TKeyCode> h{
            {u"ctrl"_qs, {17, 0x08}},   {u"alt"_qs, {18, 0x04}},     {u"shift"_qs, {16, 0x02}},
            {u"bksp"_qs, {8, 0}},       {u"tab"_qs, {9, 0}},         {u"break"_qs, {19, 0}},
            {u"del"_qs, {46, 0}},       {u"left"_qs, {37, 0}},       {u"right"_qs, {39, 0}},
            {u"up"_qs, {38, 0}},        {u"down"_qs, {40, 0}},       {u"enter"_qs, {13, 0}},
            {u"esc"_qs, {27, 0}},       {u"standby"_qs, {95, 0}},    {u"multiply"_qs, {106, 0}},
            {u"add"_qs, {107, 0}},      {u"separator"_qs, {108, 0}}, {u"subtract"_qs, {109, 0}},
            {u"decimal"_qs, {110, 0}},  {u"divide"_qs, {111, 0}},    {u"ins"_qs, {45, 0}},
            {u"home"_qs, {36, 0}},      {u"end"_qs, {35, 0}},        {u"pgdn"_qs, {34, 0}},
            {u"pgup"_qs, {33, 0}},      {u"prtsc"_qs, {44, 0}},      {u"scrolllock"_qs, {145, 0}},
            {u"numlock"_qs, {144, 0}},  {u"capslock"_qs, {20, 0}},   {u"lwin"_qs, {91, 0x10}},
            {u"rwin"_qs, {92, 0x10}},   {u"space"_qs, {32, 0}},      {u"back"_qs, {166, 0}},
            {u"forward"_qs, {167, 0}},  {u"refresh"_qs, {168, 0}},   {u"browserstop"_qs, {169, 0}},
            {u"search"_qs, {170, 0}},   {u"favorites"_qs, {171, 0}}, {u"browserhome"_qs, {172, 0}},
            {u"mute"_qs, {173, 0}},     {u"voldown"_qs, {174, 0}},   {u"volup"_qs, {175, 0}},
            {u"next"_qs, {176, 0}},     {u"prev"_qs, {177, 0}},      {u"stop"_qs, {178, 0}},
            {u"playpause"_qs, {179, 0}}, {u"mail"_qs, {180, 0}},     {u"mediaselect"_qs, {181, 0}},
            {u"app1"_qs, {182, 0}},     {u"app2"_qs, {183, 0}},      {u"apps"_qs, {93, 0}},
            {u"none"_qs, {0, 0}},       {u"sqchars"_qs, {0, 0}}};
        for (int i = 0; i <= 9; ++i)
            h.insert(QStringLiteral("numpad%1").arg(i), {uint16_t(96 + i), 0});
        for (int i = 1; i <= 16; ++i)
            h.insert(QStringLiteral("f%1").arg(i), {uint16_t(111 + i), 0});
        h.insert(u"leftmousebutton"_qs, {1, 0});
        h.insert(u"rightmousebutton"_qs, {2, 0});
        h.insert(u"middlemousebutton"_qs, {4, 0});
        return h;
    }();
    return t;
}
} // namespace

bool TMainExpansion::ApplyPasteTarget(TQozData *Phrase, QString &Text, bool &Handled)
{
    Handled = false;
    const QStringList params = SplitTopLevel(Phrase->ExecPasteParams(), u'|', true);
    auto *p = dynamic_cast<TQozPhrase *>(Phrase);
    const QString id = Phrase->GetUUID();
    switch (Phrase->ExecPasteTarget()) {
    case ptWindow: {
        const QString exe = params.value(0).trimmed();
        const QString title = params.value(1).trimmed().toLower();
        if (exe.isEmpty() && title.isEmpty())
            return false;
        const uint64_t w = Windows().FindWindowByAppAndTitle(exe, title);
        if (w && Windows().FocusWindow(w)) {
            MacroTargetWindow = quintptr(w);
            Clock().ProcessMessages(RoadSettings.FocusDelay);
        }
        return false;
    }
    case ptClipboard:
        if (auto *cp = dynamic_cast<TCustomQozPhrase *>(Phrase))
            SetClipboardText(p ? p->PlainTextForExecution() : cp->AsText());
        Handled = true;
        return false;
    case ptFile: {
        QString path = params.value(0);
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty()) {
            const int vm = p ? p->ViewMode() : 0;
            path += vm == 1 || vm == 5 ? QStringLiteral(".rtf")
                    : vm == 4          ? QStringLiteral(".docx")
                                       : QStringLiteral(".txt");
        }
        Text = QStringLiteral("{#output -content {#insert -id %1} -target %2}").arg(id, Literal(path));
        return true;
    }
    case ptMail: {
        // Recipients, the send flag and the attachments; a "|" of the
        // recipients is stored doubled by the target editor.
        TSplitResult fields;
        SplitQuoted(Phrase->ExecPasteParams(), fields, u'|', 3, 3, QString());
        QString to = fields.value(0);
        const QString send = fields.value(1);
        const QString attach = fields.value(2);
        const QString ref = QStringLiteral("{#insert -id %1}").arg(id);
        QString options;
        QStringList attachments;
        if (p && p->ViewMode() == 6) {
            attachments << ref;
        } else {
            options = QStringLiteral("-body ") + ref;
            if (p && p->ViewMode() > 0)
                options += QStringLiteral(" -html");
        }
        if (!attach.isEmpty())
            attachments << Literal(attach);
        if (!attachments.isEmpty())
            options += (options.isEmpty() ? QString() : QStringLiteral(" ")) +
                       QStringLiteral("-attach ") + attachments.join(u'|');
        if (!send.isEmpty() && send != u"0")
            options += QStringLiteral(" -send");
        to = to.isEmpty()
                 ? QStringLiteral("{#input -head E-mail address -required email -single}")
                 : Literal(to);
        Text = QStringLiteral("{#mail -to %1 -subject %2 %3}")
                   .arg(to, Literal(Phrase->Description()), options);
        return true;
    }
    default:
        return false;
    }
}

void TMainExpansion::GetPhraseHTMLForOutput(TQozPhrase *Phrase, QString &HTML)
{
    HTML = Phrase->HTMLText();
    if (Phrase->LiteralTextBody())
        return;
    const QString source = std::exchange(HTML, {});
    EvaluateHTMLMacros(source, HTML);
}

void TMainExpansion::EvaluateHTMLMacros(const QString &HTML, QString &Result)
{
    Result.clear();
    QString text = HTML;
    text.remove(u'\r');
    text.remove(u'\n');
    if (RunFormPass(text) == 0)
        return;
    EvaluateHTMLMacroText(text, Result);
}

void TMainExpansion::EvaluateHTMLMacroText(const QString &Text, QString &Result)
{
    static const QRegularExpression lineBreak(QStringLiteral("</?br>"),
                                              QRegularExpression::CaseInsensitiveOption);
    Result.clear();
    int from = 1;
    bool isVar = false;
    for (int a = FindNextMacroStart(Text, from, isVar); a > 0; a = FindNextMacroStart(Text, from, isVar)) {
        int b = FindMacroEnd(Text, a + 2, isVar);
        if (b <= 0)
            break;
        if (isVar) {
            // Variables stay as they are.
            b = qMin(b + 1, int(Text.size()));
            Result += Text.mid(from - 1, b - from + 1);
            from = b + 1;
            continue;
        }
        Result += Text.mid(from - 1, a - from);
        const QString occ = Text.mid(a - 1, b - a + 1);
        from = b + 1;
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occ, varName, name, normalized, kind, params);
        if (kind != 1)
            continue;
        params.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
        params.replace(lineBreak, QStringLiteral("\r\n"));
        QString evaluated;
        EvaluateHTMLMacroText(params.trimmed(), evaluated);
        const bool temp = MacroIndexOf(name.toLower()) == kRowGetTemp;
        if (temp)
            IncTempNesting();
        QString res;
        if (ExecuteMacro(name + u' ' + evaluated))
            GetMacroResult(res);
        if (temp)
            DecTempNesting();
        Result += res;
    }
    Result += Text.mid(from - 1);
}

bool TMainExpansion::ParseKeyMacro(const QString &Name, const QString &Params, TSimRec &Rec)
{
    QString params = Params;
    QString count;
    const qsizetype c = params.lastIndexOf(QLatin1String("-count"), -1, Qt::CaseInsensitive);
    if (c >= 0) {
        count = params.mid(c + 6).trimmed().section(u' ', 0, 0);
        params = params.left(c);
    }
    const qsizetype ch = params.lastIndexOf(QLatin1String("-chars"), -1, Qt::CaseInsensitive);
    if (ch >= 0) {
        Rec.Chars = params.mid(ch + 6).trimmed();
        params = params.left(ch);
    }
    bool ok = false;
    Rec.Count = count.isEmpty() ? 1 : qMax(0, count.toInt(&ok));
    if (!count.isEmpty() && !ok)
        Rec.Count = 1;
    const auto it = KeyCodes().constFind(Name.toLower());
    if (it == KeyCodes().cend())
        return false;
    Rec.vKey = it->Vk;
    Rec.Modifiers = it->Mod;
    Rec.IsMouse = it->Vk == 1 || it->Vk == 2 || it->Vk == 4;
    return true;
}

void TMainExpansion::SendKeySequence(const TSimRec &Seq)
{
    for (int i = 0; i < Seq.Count; ++i) {
        const std::vector<uint16_t> key{Seq.vKey};
        if (Seq.vKey)
            SendKeyList(key, true, Seq.vKey == 93, OwnInputTag);
        if (Seq.Child)
            SendKeySequence(*Seq.Child);
        if (!Seq.Chars.isEmpty())
            TypeUnicodeText(Seq.Chars, OwnInputTag);
        if (Seq.vKey)
            SendKeyList(key, false, Seq.vKey == 93, OwnInputTag);
    }
}

// Default ports.

uint64_t TX11RoadWindows::ForegroundWindow()
{
    return x11::ForegroundWindow();
}

bool TX11RoadWindows::IsWindow(uint64_t Wnd)
{
    return Wnd != 0 && x11::WindowExists(x11::TWindowId(Wnd));
}

uint64_t TX11RoadWindows::FindWindowByAppAndTitle(const QString &Exe, const QString &Title)
{
    if (Title.isEmpty())
        return FindWindowByExe(Exe);
    for (x11::TWindowId w : x11::TopLevelWindows()) {
        if (!IsAppWindow(w))
            continue;
        const QString text = GetWindowTextStr(w).toLower().trimmed();
        if (text.isEmpty() || !MatchesWildcard(Title, text))
            continue;
        if (!Exe.isEmpty() && !MatchesWildcard(Exe, QFileInfo(GetWindowExeName(w)).fileName()))
            continue;
        return x11::WindowTopLevel(w);
    }
    return 0;
}

bool TX11RoadWindows::FocusWindow(uint64_t Wnd)
{
    return Wnd != 0 && x11::ActivateWindow(x11::TWindowId(Wnd), true);
}

uint64_t TRoadWindows::FindWindowByAppAndTitle(const QString &, const QString &)
{
    return 0;
}

bool TRoadWindows::FocusWindow(uint64_t)
{
    return false;
}

QString TX11RoadWindows::WindowText(uint64_t Wnd)
{
    return Wnd ? x11::WindowTitle(x11::TWindowId(Wnd)) : QString();
}

QString TX11RoadWindows::WindowClass(uint64_t Wnd)
{
    return Wnd ? x11::WindowClass(x11::TWindowId(Wnd)) : QString();
}

QString TX11RoadWindows::AppExe(uint64_t Wnd)
{
    const int64_t pid = Wnd ? x11::WindowPid(x11::TWindowId(Wnd)) : 0;
    if (pid <= 0)
        return QString();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
}

int64_t TRoadClock::Ticks()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

void TRoadClock::ProcessMessages(int Ms)
{
    if (!QCoreApplication::instance())
        return;
    if (Ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

QDateTime TRoadClock::Now()
{
    return QDateTime::currentDateTime();
}

void TRoadViews::ShowBubble(int, const QString &, int) {}
void TRoadViews::PlayEventSound(int) {}
void TRoadViews::HidePopupMenus() {}
bool TRoadViews::CursorPopupVisible()
{
    return false;
}
void TRoadViews::ShowFoundPopup(const QList<TQozData *> &) {}
void TRoadViews::ShowFolderPopup(TQozData *) {}
TQozData *TRoadViews::SelectPhraseToInsert(const QList<TQozData *> &Candidates, int Item,
                                           const QString &TargetTitle, const QString &TargetApp,
                                           int)
{
    if (Candidates.isEmpty())
        return nullptr;
    // Without a window to choose in, the first phrase; a number still picks.
    if (Item == 0)
        return Candidates.first();
    int wait = 0;
    const QList<TCustomQozData *> all(Candidates.cbegin(), Candidates.cend());
    return dynamic_cast<TQozData *>(
        bvx::SelectPhraseToInsert(wait, all, 0, TargetTitle, TargetApp, {}, false, Item));
}
bool TRoadViews::ShowForm(QString &)
{
    return false;
}
void TRoadViews::LearnTypedText(const QString &, AutoWordRec &) {}
void TRoadViews::UpdateStats(TQozData *, int) {}
void TRoadViews::ShowMessage(const QString &) {}
void TRoadViews::ShowMacroNotification(const QString &) {}
void TRoadViews::OpenDictionary(const QString &, bool) {}
QString TRoadViews::QuickSearchText()
{
    return QString();
}
void TRoadViews::SetQuickSearchText(const QString &, const QString &) {}
void TRoadViews::SetBlockedMark(bool) {}
QString TRoadViews::AskSavePath(const QString &, const QString &)
{
    return QString();
}

void TMainExpansion::SetRoadPorts(const TRoadPorts &Ports)
{
    fPorts = Ports;
}

TRoadWindows &TMainExpansion::Windows()
{
    static TX11RoadWindows def;
    return fPorts.Windows ? *fPorts.Windows : def;
}

TRoadClock &TMainExpansion::Clock()
{
    static TRoadClock def;
    return fPorts.Clock ? *fPorts.Clock : def;
}

TRoadViews &TMainExpansion::Views()
{
    static TRoadViews def;
    return fPorts.Views ? *fPorts.Views : def;
}

TEventMonitor &TMainExpansion::Monitor()
{
    return fPorts.Monitor ? *fPorts.Monitor : EventMonitor();
}

} // namespace bvx
