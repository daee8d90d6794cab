// What a user changes survives the end of the program: each row of the table
// makes one change in a new user's program through its window, as a user
// does, ends the program in each of three ways (Exit from the tray menu, the
// end of the session as the login manager announces it, and SIGKILL once the
// program has reported the change saved), starts it again with the same home
// and finds the change in the window and in the files.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"
#include "support/login_stand_in.h"
#include "support/private_bus.h"
#include "support/tray_host.h"
#include "tools/text_target_client.h"

#include "phrasedata/phrase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

enum class TEnding { Exit, SessionEnd, Kill };

const char *EndingName(TEnding E)
{
    switch (E) {
    case TEnding::Exit:
        return "Exit from the tray menu";
    case TEnding::SessionEnd:
        return "end of the session";
    case TEnding::Kill:
        return "SIGKILL after the save";
    }
    return "";
}

QString ReadText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One user's program on the display: its home, a notification area for its
// tray icon and a login manager that can announce the end of the session.
struct TRestartRun {
    TRestartRun()
    {
        Login = std::make_unique<TLoginStandIn>(Bus.Address());
        Run.Env().insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), Bus.Address());
    }
    // With BVX_KEEP_LOGS set the debug logs of each start stay there for a look.
    ~TRestartRun() { KeepLogs(); }
    void KeepLogs() const
    {
        const QString keep = qEnvironmentVariable("BVX_KEEP_LOGS");
        if (keep.isEmpty())
            return;
        QDir().mkpath(keep);
        const QDir logs(Run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
        for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
            QFile::copy(logs.filePath(f), keep + u'/' +
                                              QString::number(QCoreApplication::applicationPid()) +
                                              u'_' + QString::number(++fKept) + u'_' + f);
    }
    mutable int fKept = 0;
    QString Data() const { return Run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/")); }
    QString Database() const { return Data() + QStringLiteral("phrases.qozdb"); }
    QString Log() const { return Run.LogText(); }
    ::testing::AssertionResult Fail(const QString &What) const
    {
        QStringList lines = Log().split(u'\n');
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [](const QString &L) { return L.contains(QLatin1String("   <")); }),
            lines.end());
        return ::testing::AssertionFailure()
               << What.toStdString() << "\n"
               << lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join(u'\n').toStdString();
    }
    bool WaitLog(const QString &Text, int Ms = 20000) { return Run.WaitLog(Text, Ms); }
    // The count of Text in the log grows past Before.
    bool WaitMore(const QString &Text, qsizetype Before, int Ms = 20000)
    {
        return WaitFor([&] { return !Run.Running() || Log().count(Text) > Before; }, Ms) &&
               Log().count(Text) > Before;
    }

    TTrayHost Tray;
    TPrivateSessionBus Bus;
    std::unique_ptr<TLoginStandIn> Login;
    TProgramRun Run;
    QString Window;
};

// A new user's first start makes the user's files; the program ends.
::testing::AssertionResult FirstStart(TRestartRun &R)
{
    if (!R.Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
        !R.WaitLog(QStringLiteral("Main window ready"), 90000) ||
        !WaitFor([&] { return R.Log().count(QLatin1String("File loaded in")) >= 2; }, 60000))
        return R.Fail(QStringLiteral("first start"));
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}) != 0 ||
        !R.Run.Process().waitForFinished(30000))
        return R.Fail(QStringLiteral("the first start did not end"));
    return ::testing::AssertionSuccess();
}

// The program on the user's files again, its window opened by a second start
// as a user opens it, showing the phrase database.
::testing::AssertionResult StartWithWindow(TRestartRun &R)
{
    R.KeepLogs();
    ClearLogs(R.Run);
    if (!R.Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
        !R.WaitLog(QStringLiteral("Application is ready"), 90000) ||
        !WaitFor([&] { return R.Log().count(QLatin1String("File loaded in")) >= 2; }, 60000))
        return R.Fail(QStringLiteral("the start"));
    if (!R.WaitLog(QStringLiteral("Hook Ready")))
        return R.Fail(QStringLiteral("no keyboard hook"));
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {}) != 0)
        return R.Fail(QStringLiteral("the second start"));
    // The program window by its caption: the tray icon is a window of the program too.
    WaitFor(
        [&] {
            R.Window.clear();
            for (const QString &id :
                 Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(R.Run.Process().processId())})
                     .split(u'\n', Qt::SkipEmptyParts))
                if (Xdotool({QStringLiteral("getwindowname"), id})
                        .startsWith(QStringLiteral("Brevantix v")))
                    R.Window = id;
            return !R.Window.isEmpty();
        },
        60000);
    if (R.Window.isEmpty() || !R.WaitLog(QStringLiteral("LoadFrame: phrases")))
        return R.Fail(QStringLiteral("no window"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(300);
    return ::testing::AssertionSuccess();
}

// The phrase Description of the phrase database in the editor: the phrase
// list gets the keys and the rows are walked down until the editor shows it.
::testing::AssertionResult ShowPhrase(TRestartRun &R, const QString &Description)
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(200);
    const QString shown = QStringLiteral("LoadFrame: phrases/") + Description + u' ';
    if (R.Log().contains(shown))
        return ::testing::AssertionSuccess();
    PressKeys(R.Window, {"Tab", "Home"});
    for (int i = 0; i < 12; ++i) {
        if (R.WaitLog(shown, 1200))
            return ::testing::AssertionSuccess();
        PressKeys(R.Window, {"Down"});
    }
    return R.Fail(QStringLiteral("not shown: ") + Description);
}

// Where the editor's field Name stands on the screen, as the last "Editor
// fields" line after the item was shown tells it.
QPoint FieldPoint(TRestartRun &R, const QString &Name)
{
    QPoint at;
    WaitFor(
        [&] {
            const QString log = R.Log();
            const qsizetype line = log.lastIndexOf(QStringLiteral("Editor fields: "));
            if (line < 0 || line < log.lastIndexOf(QStringLiteral("LoadFrame: ")))
                return false;
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name))
                    .match(log.mid(line, log.indexOf(u'\n', line) - line));
            if (m.hasMatch())
                at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
            return m.hasMatch();
        },
        10000);
    return at;
}

void ClickScreen(QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(200);
}

void Type(const QString &Text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
}

// Ends the program one of the three ways; Kill follows the change step, which
// waited until the program reported its change saved.
::testing::AssertionResult EndProgram(TRestartRun &R, TEnding Ending)
{
    QProcess &p = R.Run.Process();
    switch (Ending) {
    case TEnding::Exit: {
        int x = 0, y = 0;
        if (!WaitFor([&] { return R.Tray.IconCenter(x, y); }, 10000))
            return R.Fail(QStringLiteral("no tray icon"));
        const qsizetype menus = R.Log().count(QStringLiteral("Tray menu shown"));
        Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                 QStringLiteral("click"), QStringLiteral("3")});
        if (!R.WaitMore(QStringLiteral("Tray menu shown"), menus, 10000))
            return R.Fail(QStringLiteral("no tray menu"));
        QThread::msleep(300);
        // Exit is the menu's last entry.
        Xdotool({QStringLiteral("key"), QStringLiteral("Up")});
        QThread::msleep(200);
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!p.waitForFinished(30000)) {
            // A debug run that logged an error asks whether to send the log: No.
            if (R.Log().contains(QStringLiteral("Close time: ")))
                Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            if (!p.waitForFinished(20000))
                return R.Fail(QStringLiteral("Exit did not end the program"));
        }
        break;
    }
    case TEnding::SessionEnd: {
        // The login manager announces the end; the program saves while it
        // holds its delay, then the session's processes are terminated.
        R.Login->EmitPrepareForShutdown(true);
        if (!R.WaitLog(QStringLiteral("Windows is shutting down")))
            return R.Fail(QStringLiteral("the end of the session was not heard"));
        if (R.Log().contains(QStringLiteral("File(s) modified")) &&
            !R.WaitLog(QStringLiteral("Saving data on shutdown done")))
            return R.Fail(QStringLiteral("nothing saved at the end of the session"));
        p.terminate();
        if (!p.waitForFinished(30000))
            return R.Fail(QStringLiteral("SIGTERM did not end the program"));
        break;
    }
    case TEnding::Kill:
        p.kill();
        p.waitForFinished(10000);
        break;
    }
    return ::testing::AssertionSuccess();
}

// The program has ended and the database is read as the program's phrase-file
// code reads it: the phrases' description and plain text.
QMap<QString, QString> StoredPhrases(TRestartRun &R)
{
    QMap<QString, QString> out;
    WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(n))
                out.insert(p->Description(), p->PlainTextForExecution());
    });
    return out;
}

void AddPhrase(TQozFile *F, const QString &Description, const QString &Text)
{
    auto *p = static_cast<TQozPhrase *>(
        F->InsertNew(F->LastChild(), dtPhrase, Description, QString(), false));
    p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(true);
}

// One row: the phrases added to the new user's database before the program
// starts, the change made through the window (it returns once the program
// reported it saved), and the check after the restart, through the window of
// the running program (Window) and in the files once it ended (Files).
struct TRestartRow {
    const char *Name;
    std::function<void(TQozFile *)> Seed;
    std::function<::testing::AssertionResult(TRestartRun &)> Change;
    std::function<::testing::AssertionResult(TRestartRun &)> Window;
    std::function<::testing::AssertionResult(TRestartRun &)> Files;
};

std::ostream &operator<<(std::ostream &S, const TRestartRow &Row)
{
    return S << Row.Name;
}

// The user types into the editor's text and pauses: the editor stores the
// edit on its own.
::testing::AssertionResult TypeIntoText(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Letter ending")); !shown)
        return shown;
    const QPoint memo = FieldPoint(R, QStringLiteral("RichMemo"));
    if (memo.isNull())
        return R.Fail(QStringLiteral("no editor field"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Letter ending"));
    ClickScreen(memo);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    Type(QStringLiteral(" and thanks"));
    SaveScreen(QStringLiteral("brevantix_restart_typed_text.png"));
    if (!R.WaitMore(QStringLiteral("Edit stored: Letter ending"), stored))
        return R.Fail(QStringLiteral("the pause did not store the edit"));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RenameInDescription(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Draft name")); !shown)
        return shown;
    const QPoint desc = FieldPoint(R, QStringLiteral("DescEdit"));
    if (desc.isNull())
        return R.Fail(QStringLiteral("no description field"));
    ClickScreen(desc);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("Final name"));
    if (!R.WaitLog(QStringLiteral("Edit stored: Final name")))
        return R.Fail(QStringLiteral("the description was not stored"));
    return ::testing::AssertionSuccess();
}

// A new autotext acts as soon as its field is left: typed in another
// application, without a click on another item.
::testing::AssertionResult AutotextLeftActsAtOnce(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Signature")); !shown)
        return shown;
    const QPoint field = FieldPoint(R, QStringLiteral("Autotext"));
    if (field.isNull())
        return R.Fail(QStringLiteral("no autotext field"));
    ClickScreen(field);
    Type(QStringLiteral("qsg"));
    QThread::msleep(200);
    SaveScreen(QStringLiteral("brevantix_restart_autotext.png"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Signature"));
    // Leaving the field: the keys go on to the next field.
    Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    if (!R.WaitMore(QStringLiteral("Edit stored: Signature"), stored))
        return R.Fail(QStringLiteral("leaving the field did not store it"));
    // A new autotext of the default options expands as soon as it is typed.
    if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qsg"),
                                  QStringLiteral("Best regards"));
        !typed)
        return typed << "\n" << R.Log().right(3000).toStdString();
    return ::testing::AssertionSuccess();
}

// The window moved and resized as the user leaves it.
const QRect kPlace(140, 90, 900, 640);
::testing::AssertionResult MoveAndResize(TRestartRun &R)
{
    const qsizetype stored = R.Log().count(QStringLiteral("Window place stored: "));
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), R.Window,
             QString::number(kPlace.width()), QString::number(kPlace.height())});
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), R.Window,
             QString::number(kPlace.x()), QString::number(kPlace.y())});
    if (!WaitFor(
            [&] {
                const QString log = R.Log();
                const qsizetype at = log.lastIndexOf(QStringLiteral("Window place stored: "));
                return log.count(QStringLiteral("Window place stored: ")) > stored &&
                       log.mid(at).startsWith(QStringLiteral("Window place stored: %1,%2 %3x%4")
                                                  .arg(kPlace.x())
                                                  .arg(kPlace.y())
                                                  .arg(kPlace.width())
                                                  .arg(kPlace.height()));
            },
            20000)) {
        const QRect now = WindowRect(R.Window);
        return R.Fail(
            QStringLiteral("the place was not stored; window %1 \"%2\" at %3,%4 %5x%6")
                .arg(R.Window, Xdotool({QStringLiteral("getwindowname"), R.Window}).trimmed())
                .arg(now.x())
                .arg(now.y())
                .arg(now.width())
                .arg(now.height()));
    }
    return ::testing::AssertionSuccess();
}

const QString kArchiveName = QStringLiteral("opened.qzp");
// A phrase file opened from the file manager (a second start with the file).
::testing::AssertionResult OpenArchive(TRestartRun &R)
{
    const QString path = R.Run.Folder(kArchiveName);
    if (WritePhraseFile(path, {{QStringLiteral("qop"), QStringLiteral("From the opened file")}},
                        R.Run.Folder(QString()) + u'/')
            .isEmpty())
        return R.Fail(QStringLiteral("the archive was not written"));
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-open=") + path}) != 0 ||
        !R.WaitLog(QStringLiteral("Phrase file opened: ") + path))
        return R.Fail(QStringLiteral("the file was not opened"));
    // Saved: the settings file lists it.
    if (!WaitFor(
            [&] {
                return ReadText(R.Data() + QStringLiteral("config.xml")).contains(kArchiveName);
            },
            10000))
        return R.Fail(QStringLiteral("the settings file does not list the opened file"));
    return ::testing::AssertionSuccess();
}

// A phrase used in another application: the usage statistics count it and
// the settings file has the count a moment later.
::testing::AssertionResult UseAPhrase(TRestartRun &R)
{
    if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qus "),
                                  QStringLiteral("Counted use "));
        !typed)
        return typed << "\n" << R.Log().right(3000).toStdString();
    if (!WaitFor(
            [&] {
                return ReadText(R.Data() + QStringLiteral("config.xml"))
                    .contains(QStringLiteral("<TotalPhrases9>1</TotalPhrases9>"));
            },
            20000))
        return R.Fail(QStringLiteral("the settings file does not count the use"));
    return ::testing::AssertionSuccess();
}

// The phrases "Order a" to "Order e" as the phrase list shows them from its
// first row down: the letters in the order the rows come.
QString ListedOrder(TRestartRun &R)
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(200);
    const qsizetype from = R.Log().size();
    PressKeys(R.Window, {"Tab", "Home"});
    for (int i = 0; i < 10; ++i) {
        const qsizetype shown = R.Log().count(QStringLiteral("LoadFrame: "));
        PressKeys(R.Window, {"Down"});
        if (!R.WaitMore(QStringLiteral("LoadFrame: "), shown, 1500))
            break; // the last row
    }
    QString order;
    const QRegularExpression row(QStringLiteral("LoadFrame: phrases/Order ([a-e]) "));
    for (const QRegularExpressionMatch &m : row.globalMatch(R.Log().mid(from)))
        if (!order.endsWith(m.captured(1)))
            order += m.captured(1);
    return order;
}

// Three phrases picked in the phrase list and moved up with the ribbon's
// button; the phrase database sorts by description, so its question whether
// it keeps the order made by hand is answered Yes.
::testing::AssertionResult MoveThreeUp(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Order b")); !shown)
        return shown;
    PressKeys(R.Window, {"shift+Down", "shift+Down"});
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases/Order d ")))
        return R.Fail(QStringLiteral("the selection did not grow"));
    if (!ClickTab(R.Run, R.Window, QStringLiteral("RibbonTabEdit")) ||
        !ClickTab(R.Run, R.Window, QStringLiteral("RibbonTabPhrases")))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    const QPoint up = ButtonAt(R.Run, QStringLiteral("UpAct"));
    if (up.isNull())
        return R.Fail(QStringLiteral("no Move up button"));
    const qsizetype moved = R.Log().count(QStringLiteral("Items moved up: 3"));
    Click(R.Window, up);
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_restart_move_up_question.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    if (!R.WaitMore(QStringLiteral("Items moved up: 3"), moved))
        return R.Fail(QStringLiteral("the items did not move"));
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_restart_moved_up.png"));
    return ::testing::AssertionSuccess();
}

const std::vector<TRestartRow> kRows = {
    {"PhraseText",
     [](TQozFile *F) {
         AddPhrase(F, QStringLiteral("Letter ending"), QStringLiteral("Kind regards"));
     },
     TypeIntoText,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto shown = ShowPhrase(R, QStringLiteral("Letter ending")); !shown)
             return shown;
         // The editor shows the text with the typed words: its status counts them.
         const QPoint memo = FieldPoint(R, QStringLiteral("RichMemo"));
         if (memo.isNull())
             return R.Fail(QStringLiteral("no editor field"));
         ClickScreen(memo);
         if (!R.WaitLog(QStringLiteral("Text counts: Characters: 23 ")))
             return R.Fail(QStringLiteral("the editor does not show the typed text"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString text = StoredPhrases(R).value(QStringLiteral("Letter ending"));
         if (text != QLatin1String("Kind regards and thanks"))
             return ::testing::AssertionFailure() << "stored: " << text.toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"Description",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Draft name"), QStringLiteral("Body")); },
     RenameInDescription,
     [](TRestartRun &R) { return ShowPhrase(R, QStringLiteral("Final name")); },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QMap<QString, QString> stored = StoredPhrases(R);
         if (!stored.contains(QStringLiteral("Final name")) ||
             stored.contains(QStringLiteral("Draft name")))
             return ::testing::AssertionFailure()
                    << "stored: " << stored.keys().join(u',').toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"AutotextActiveAtOnce",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Signature"), QStringLiteral("Best regards")); },
     AutotextLeftActsAtOnce,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("qsg"), QStringLiteral("Best regards"));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         return ::testing::AssertionSuccess();
     },
     {}},
    {"WindowPlace",
     {},
     MoveAndResize,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QRect now = WindowRect(R.Window);
         if (now != kPlace)
             return ::testing::AssertionFailure() << "window at " << now.x() << ',' << now.y()
                                                  << ' ' << now.width() << 'x' << now.height();
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString config = ReadText(R.Data() + QStringLiteral("config.xml"));
         for (const QString &key : {QStringLiteral("<Left>%1</Left>").arg(kPlace.x()),
                                    QStringLiteral("<Width>%1</Width>").arg(kPlace.width())})
             if (!config.contains(key))
                 return ::testing::AssertionFailure() << "no " << key.toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"OpenedArchive",
     {},
     OpenArchive,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!R.Log().contains(R.Run.Folder(kArchiveName)))
             return R.Fail(QStringLiteral("the opened file was not loaded"));
         if (auto typed =
                 TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qop "),
                              QStringLiteral("From the opened file "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!ReadText(R.Data() + QStringLiteral("config.xml")).contains(kArchiveName))
             return ::testing::AssertionFailure() << "the file list lost the opened file";
         return ::testing::AssertionSuccess();
     }},
    {"UsageStatistics",
     [](TQozFile *F) { AddSavedPhrase(F, QStringLiteral("qus"), QStringLiteral("Counted use")); },
     UseAPhrase,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!ReadText(R.Data() + QStringLiteral("config.xml"))
                  .contains(QStringLiteral("<TotalPhrases9>1</TotalPhrases9>")))
             return ::testing::AssertionFailure() << "the use is no longer counted";
         return ::testing::AssertionSuccess();
     }},
    {"HandMadeOrder",
     [](TQozFile *F) {
         for (const char *n : {"Order a", "Order b", "Order c", "Order d", "Order e"})
             AddPhrase(F, QLatin1String(n), QStringLiteral("Text of ") + QLatin1String(n));
     },
     MoveThreeUp,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString order = ListedOrder(R);
         if (order != QLatin1String("bcdae"))
             return R.Fail(QStringLiteral("the list shows ") + order);
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         QString order;
         int sortField = 0;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             sortField = f->SortField();
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (n->Description().startsWith(QLatin1String("Order ")))
                     order += n->Description().back();
         });
         if (order != QLatin1String("bcdae") || sortField != -1)
             return ::testing::AssertionFailure()
                    << "stored: " << order.toStdString() << ", sort field " << sortField;
         return ::testing::AssertionSuccess();
     }},
};

class RestartTable : public ::testing::TestWithParam<TRestartRow>
{
};

} // namespace

TEST_P(RestartTable, TheChangeSurvivesEveryEnding)
{
    const TRestartRow &row = GetParam();
    for (TEnding ending : {TEnding::Exit, TEnding::SessionEnd, TEnding::Kill}) {
        SCOPED_TRACE(EndingName(ending));
        TRestartRun r;
        ASSERT_TRUE(r.Tray.Valid());
        ASSERT_TRUE(r.Login->Valid());
        ASSERT_TRUE(FirstStart(r));
        if (row.Seed) {
            ASSERT_TRUE(WriteDatabaseWith(r.Database(), r.Data(), row.Seed));
        }
        ASSERT_TRUE(StartWithWindow(r));
        ASSERT_TRUE(row.Change(r));
        ASSERT_TRUE(EndProgram(r, ending));

        ASSERT_TRUE(StartWithWindow(r));
        if (row.Window) {
            EXPECT_TRUE(row.Window(r));
        }
        SaveScreen(QStringLiteral("brevantix_restart_%1_%2.png")
                       .arg(QLatin1String(row.Name))
                       .arg(int(ending)));
        ASSERT_EQ(r.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
        ASSERT_TRUE(r.Run.Process().waitForFinished(30000));
        if (row.Files) {
            EXPECT_TRUE(row.Files(r));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RestartTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TRestartRow> &I) {
                             return std::string(I.param.Name);
                         });
