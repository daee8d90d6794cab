// What a user changes survives the end of the program: each row of the table
// makes one change in a new user's program through its window, as a user
// does, ends the program in each of three ways (Exit from the tray menu, the
// end of the session as the login manager announces it, and SIGKILL once the
// program has reported the change saved), starts it again with the same home
// and finds the change in the window and in the files.
// Before the X11 headers, whose macros clash with its names.
#include "phrasefiles/dynamic_folders.h"

#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "e2e/e2e_xdotool.h"
#include "integrations/spreadsheet_writer.h"
#include "phrasefiles/fake_phrase_server.h"
#include "phrasefiles/file_fixture.h"
#include "shell_e2e/program_window.h"
#include "support/login_stand_in.h"
#include "support/private_bus.h"
#include "support/tray_host.h"
#include "tools/text_target_client.h"

#include "foundation/system_users.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"
#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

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
    // What every start after the first is given besides the debug log.
    QStringList Args;
    // What a row's change made, for its checks.
    QString Kept;
    // Once, while the next start comes up: what a user answers then.
    std::function<::testing::AssertionResult(TRestartRun &)> AtStart;
    // Most rows work on the phrase list beside the folder tree: each start's
    // window is switched to two trees, unless the row works on the new user's
    // one tree or its subject is the view.
    bool ViewAsStored = false;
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
    if (!R.Run.Start(QStringLiteral(BVX_PROGRAM),
                     QStringList{QStringLiteral("-filedebug")} + R.Args))
        return R.Fail(QStringLiteral("the start"));
    if (R.AtStart)
        if (auto answered = std::exchange(R.AtStart, {})(R); !answered)
            return answered;
    if (!R.WaitLog(QStringLiteral("Application is ready"), 90000) ||
        !WaitFor([&] { return R.Log().count(QLatin1String("File loaded in")) >= 2; }, 60000))
        return R.Fail(QStringLiteral("the start"));
    if (!R.WaitLog(QStringLiteral("Hook Ready")))
        return R.Fail(QStringLiteral("no keyboard hook"));
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), R.Args) != 0)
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
    if (!R.ViewAsStored && !SwitchToTwoTrees(R.Run, R.Window))
        return R.Fail(QStringLiteral("the window did not switch to two trees"));
    return ::testing::AssertionSuccess();
}

// The window wide enough for the ribbon's Files group, below the
// notification area's icons (the Exit ending reaches the tray menu there).
void WidenForTheFilesGroup(TRestartRun &R)
{
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), R.Window, QStringLiteral("0"),
             QStringLiteral("48")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), R.Window, QStringLiteral("1270"),
             QStringLiteral("900")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(500);
}

// The ribbon's Phrases tab shown afresh: a change of tabs makes the window
// log where its buttons are now.
bool ShowPhrasesTab(TRestartRun &R)
{
    return ClickTab(R.Run, R.Window, QStringLiteral("RibbonTabEdit")) &&
           ClickTab(R.Run, R.Window, QStringLiteral("RibbonTabPhrases"));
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
        // The tray menu closes under the keys when the program gives the focus
        // back to the target after an output just then: a menu that left Exit
        // unchosen (the program runs on and has not begun to close) is opened
        // again, twice at most.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0 && R.Log().contains(QStringLiteral("Close time: ")))
                break;
            int x = 0, y = 0;
            if (!WaitFor([&] { return R.Tray.IconCenter(x, y); }, 10000)) {
                if (attempt == 0)
                    return R.Fail(QStringLiteral("no tray icon"));
                break;
            }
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
            if (p.waitForFinished(attempt < 2 ? 15000 : 30000))
                break;
        }
        if (p.state() != QProcess::NotRunning) {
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
// Prepare readies the user's files after the first start (a returning
// user's settings, a named settings file) and may give the later starts
// their arguments.
struct TRestartRow {
    const char *Name;
    std::function<void(TQozFile *)> Seed;
    std::function<::testing::AssertionResult(TRestartRun &)> Change;
    std::function<::testing::AssertionResult(TRestartRun &)> Window;
    std::function<::testing::AssertionResult(TRestartRun &)> Files;
    std::function<::testing::AssertionResult(TRestartRun &)> Prepare = {};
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

// A phrase file handed over by a second start: the running program asks
// whether it opens beside the others or takes the place of one; the user
// keeps "open" and presses Return.
::testing::AssertionResult AnswerOpenChoice(TRestartRun &R)
{
    QString box;
    QStringList seen;
    WaitFor(
        [&] {
            seen.clear();
            for (const QString &id :
                 Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(R.Run.Process().processId())})
                     .split(u'\n', Qt::SkipEmptyParts)) {
                const QString name = Xdotool({QStringLiteral("getwindowname"), id}).trimmed();
                seen << name;
                if (name.startsWith(QLatin1String("What do you want to do?")))
                    box = id;
            }
            return !box.isEmpty();
        },
        20000);
    SaveScreen(QStringLiteral("brevantix_restart_open_choice.png"));
    if (box.isEmpty())
        return R.Fail(QStringLiteral("no open choice; windows: ") +
                      seen.join(QStringLiteral(" | ")));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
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
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-open=") + path}) != 0)
        return R.Fail(QStringLiteral("the second start failed"));
    if (auto answered = AnswerOpenChoice(R); !answered)
        return answered;
    if (!R.WaitLog(QStringLiteral("Phrase file opened: ") + path))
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
    if (!ShowPhrasesTab(R))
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

// Every item of the database by its folder path ("Trash/Old note"), with a
// phrase's plain text (empty for a folder).
QMap<QString, QString> StoredTree(TRestartRun &R)
{
    QMap<QString, QString> out;
    WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
        std::function<void(TCustomQozData *, const QString &)> walk = [&](TCustomQozData *First,
                                                                          const QString &Path) {
            for (TCustomQozData *n = First; n; n = n->NextData()) {
                const QString path = Path + n->NonEmptyDescription();
                auto *p = dynamic_cast<TQozPhrase *>(n);
                out.insert(path, p ? p->PlainTextForExecution() : QString());
                if (TCustomQozFolder *folder = n->AsFolder())
                    walk(folder->FirstChild(), path + u'/');
            }
        };
        walk(f->FirstChild(), QString());
    });
    return out;
}

::testing::AssertionResult TreeHas(TRestartRun &R, const QStringList &Present,
                                   const QStringList &Absent)
{
    const QMap<QString, QString> tree = StoredTree(R);
    for (const QString &p : Present)
        if (!tree.contains(p))
            return ::testing::AssertionFailure()
                   << "no " << p.toStdString() << " in " << tree.keys().join(u',').toStdString();
    for (const QString &p : Absent)
        if (tree.contains(p))
            return ::testing::AssertionFailure() << "still " << p.toStdString();
    return ::testing::AssertionSuccess();
}

// The autotext rows of the phrase Description as the database holds them.
std::vector<TriggerSettings> StoredAutotexts(TRestartRun &R, const QString &Description)
{
    std::vector<TriggerSettings> found;
    WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (c->Description() == Description)
                for (const TriggerEntry &e : Services().triggers->EventsForData(c, -1))
                    if (e.settings.AType == 7)
                        found.push_back(e.settings);
    });
    return found;
}

// "Entire word" of the autotext's options menu (Default, At the end of the
// word, In the middle of the word, Entire word, Expert settings), with no
// other step: the choice is stored on its own.
::testing::AssertionResult ChooseEntireWord(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Greeting")); !shown)
        return shown;
    const QPoint options = FieldPoint(R, QStringLiteral("AutotextOptions"));
    if (options.isNull())
        return R.Fail(QStringLiteral("no autotext options button"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Greeting"));
    ClickScreen(options);
    QThread::msleep(400);
    for (int i = 0; i < 4; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(120);
    }
    SaveScreen(QStringLiteral("brevantix_restart_autotext_options.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitMore(QStringLiteral("Edit stored: Greeting"), stored))
        return R.Fail(QStringLiteral("the chosen option was not stored"));
    return ::testing::AssertionSuccess();
}

// A row of the phrase list renamed in place: F2, the new name, Return.
::testing::AssertionResult RenameRow(TRestartRun &R, const QString &From, const QString &To)
{
    if (auto shown = ShowPhrase(R, From); !shown)
        return shown;
    PressKeys(R.Window, {"F2"});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Type(To);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The renamed row is shown again once its new name is stored.
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases/") + To + u' '))
        return R.Fail(QStringLiteral("the row was not renamed"));
    return ::testing::AssertionSuccess();
}

// The shown phrase goes to the trash with the Delete key.
::testing::AssertionResult DeleteShown(TRestartRun &R, const QString &Description)
{
    if (auto shown = ShowPhrase(R, Description); !shown)
        return shown;
    const qsizetype trashed = R.Log().count(QStringLiteral("Moved to the trash: 1 items"));
    PressKeys(R.Window, {"Delete"});
    if (!R.WaitMore(QStringLiteral("Moved to the trash: 1 items"), trashed))
        return R.Fail(QStringLiteral("not moved to the trash: ") + Description);
    return ::testing::AssertionSuccess();
}

// Deleted, then brought back by the trash menu's Restore.
::testing::AssertionResult DeleteAndRestore(TRestartRun &R)
{
    if (auto deleted = DeleteShown(R, QStringLiteral("Kept note")); !deleted)
        return deleted;
    QThread::msleep(300);
    // The trash is the last row of the list; Return opens it.
    PressKeys(R.Window, {"End"});
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases/Trash ")))
        return R.Fail(QStringLiteral("the trash was not reached"));
    PressKeys(R.Window, {"Return"});
    QThread::msleep(300);
    PressKeys(R.Window, {"Tab", "Down"});
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases/Trash/Kept note ")))
        return R.Fail(QStringLiteral("the trash does not list the phrase"));
    QThread::msleep(300);
    PressKeys(R.Window, {"Menu"});
    if (!R.WaitLog(QStringLiteral("Tree menu TrashPopup: Restore")))
        return R.Fail(QStringLiteral("no trash menu"));
    QThread::msleep(300);
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    if (!R.WaitLog(QStringLiteral("Restored from the trash: 1 items")))
        return R.Fail(QStringLiteral("not restored"));
    return ::testing::AssertionSuccess();
}

QString ConfigFile(TRestartRun &R)
{
    return R.Data() + QStringLiteral("config.xml");
}

bool WriteText(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

QByteArray FileSum(const QString &Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A returning user's settings file, written by a version that did not
// store the characters before an autotext.
::testing::AssertionResult DropCharsBefore(TRestartRun &R)
{
    QString config = ReadText(ConfigFile(R));
    const qsizetype before = config.size();
    config.remove(
        QRegularExpression(QStringLiteral("<CharsBefore>[^<]*</CharsBefore>|<CharsBefore */>")));
    if (config.size() == before || !WriteText(ConfigFile(R), config.toUtf8()))
        return R.Fail(QStringLiteral("the settings file had no CharsBefore to take out"));
    return ::testing::AssertionSuccess();
}

// The empty text target in front, the program having seen it come there.
::testing::AssertionResult FocusTargetSeen(TRestartRun &R, TTextTarget &Target, TKeyboard &Keys)
{
    const TActivationSeen seen(R.Run, Target.Window());
    if (auto ready = FocusEmptyTarget(Target, Keys); !ready)
        return ready;
    if (!seen.Wait())
        return R.Fail(QStringLiteral("the program did not see the target's activation"));
    return ::testing::AssertionSuccess();
}

// Pieces typed one after the other in another application, each seen
// there before the next (Unexpanded: what the target shows a moment after
// the first piece, when it must not have expanded yet), until the target
// shows Shown.
::testing::AssertionResult TypedInTurn(TRestartRun &R, const QStringList &Pieces,
                                       const QString &Shown, const QString &Unexpanded = {})
{
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    if (auto ready = FocusTargetSeen(R, target, keys); !ready)
        return ready;
    QString typed;
    for (const QString &piece : Pieces) {
        typed += piece;
        // A piece ending in a blank is not waited for by the typing itself.
        if (!TypeSeen(keys, target, piece) || (&piece != &Pieces.back() && !target.WaitLine(typed)))
            return R.Fail(QStringLiteral("typing showed: ") + target.Line());
        if (&piece == &Pieces.front() && !Unexpanded.isEmpty()) {
            QThread::msleep(800);
            if (target.Line() != Unexpanded)
                return R.Fail(QStringLiteral("expanded too soon: ") + target.Line());
        }
    }
    if (!target.WaitLine(Shown))
        return R.Fail(QStringLiteral("the target shows: ") + target.Line());
    return ::testing::AssertionSuccess();
}

// "a btw " typed in another application: the autotext after a word and a
// blank expands.
::testing::AssertionResult TypedAfterAWord(TRestartRun &R)
{
    return TypedInTurn(R, {QStringLiteral("a "), QStringLiteral("btw ")},
                       QStringLiteral("a by the way "));
}

const QString kNamedSettings = QStringLiteral("named-settings.xml");
// A session on a settings file named on the command line: a copy of the
// user's own, whose checksum is kept to be compared at the end.
::testing::AssertionResult UseNamedSettings(TRestartRun &R)
{
    const QString named = R.Run.Folder(kNamedSettings);
    if (!QFile::copy(ConfigFile(R), named))
        return R.Fail(QStringLiteral("the named settings file was not made"));
    R.Args = {QStringLiteral("-configfile=") + named};
    WriteText(R.Run.Folder(QStringLiteral("own-config.sum")), FileSum(ConfigFile(R)));
    return ::testing::AssertionSuccess();
}

// The settings file is overwritten with what does not parse.
const QByteArray kBadSettings = "<?xml version=\"1.0\"?>\n<Settings><General><Version>9</Ver";
::testing::AssertionResult SpoilSettings(TRestartRun &R)
{
    if (!WriteText(ConfigFile(R), kBadSettings))
        return R.Fail(QStringLiteral("the settings file was not overwritten"));
    // The start tells of the damaged file in a message; the user reads it
    // and presses Return.
    R.AtStart = [](TRestartRun &R) -> ::testing::AssertionResult {
        if (!R.WaitLog(QStringLiteral("Damaged settings file kept as "), 60000))
            return R.Fail(QStringLiteral("the damaged file was not kept"));
        QString box;
        WaitFor(
            [&] {
                for (const QString &id :
                     Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"),
                              QString::number(R.Run.Process().processId())})
                         .split(u'\n', Qt::SkipEmptyParts))
                    if (Xdotool({QStringLiteral("getwindowname"), id})
                            .trimmed()
                            .startsWith(QStringLiteral("Brevantix")))
                        box = id;
                return !box.isEmpty();
            },
            20000);
        if (box.isEmpty())
            return R.Fail(QStringLiteral("no message about the damaged file"));
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_restart_damaged_settings.png"));
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        return ::testing::AssertionSuccess();
    };
    return ::testing::AssertionSuccess();
}

// Ctrl+Alt+H pressed in another application writes the phrase there.
::testing::AssertionResult HotkeyExpands(TRestartRun &R)
{
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    if (auto ready = FocusTargetSeen(R, target, keys); !ready)
        return ready;
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+h")});
    if (!target.WaitLine(QStringLiteral("12 High Street")))
        return R.Fail(QStringLiteral("the hotkey gave: ") + target.Line());
    return ::testing::AssertionSuccess();
}

// The entries of the last tree menu shown, in the order the keyboard walks them.
QStringList TreeMenuEntries(TRestartRun &R)
{
    const QString log = R.Log();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Tree menu "));
    if (at < 0)
        return {};
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    return line.section(QStringLiteral(": "), 1).trimmed().split(QStringLiteral(" | "));
}

// The first colour of the tree menu's Color palette on the shown phrase.
::testing::AssertionResult ColourFromTheTreeMenu(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Red note")); !shown)
        return shown;
    const qsizetype menus = R.Log().count(QStringLiteral("Tree menu "));
    PressKeys(R.Window, {"Menu"});
    if (!R.WaitMore(QStringLiteral("Tree menu "), menus, 10000))
        return R.Fail(QStringLiteral("no tree menu"));
    QThread::msleep(300);
    const qsizetype colour = TreeMenuEntries(R).indexOf(QStringLiteral("Color"));
    if (colour < 0)
        return R.Fail(QStringLiteral("no Color in the tree menu"));
    for (qsizetype i = 0; i <= colour; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(100);
    }
    // The palette: None, then the colours.
    for (const char *k : {"Right", "Down"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
    SaveScreen(QStringLiteral("brevantix_restart_colour_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitLog(QStringLiteral(" on 1 items")))
        return R.Fail(QStringLiteral("no colour given"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Colour #([0-9A-F]{6}) on 1 items")).match(R.Log());
    if (!m.hasMatch())
        return R.Fail(QStringLiteral("a colour of no value given"));
    R.Kept = m.captured(1);
    return ::testing::AssertionSuccess();
}

// A hotkey added through the trigger list's add button: Ctrl+Alt+H typed
// into its field, then the field left.
::testing::AssertionResult AddHotkey(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Address")); !shown)
        return shown;
    const QPoint add = FieldPoint(R, QStringLiteral("AddTrigger"));
    if (add.isNull())
        return R.Fail(QStringLiteral("no add trigger button"));
    ClickScreen(add);
    QThread::msleep(400);
    // Autotext, another autotext kind, RegEx, Hotkey.
    for (int i = 0; i < 4; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(120);
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(600);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+h")});
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_restart_hotkey.png"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Address"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    if (!R.WaitMore(QStringLiteral("Edit stored: Address"), stored))
        return R.Fail(QStringLiteral("the hotkey was not stored"));
    return HotkeyExpands(R);
}

// A tag added with the tag bar's add button: its name typed into the dialog.
::testing::AssertionResult AddTag(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Tagged note")); !shown)
        return shown;
    const QPoint add = FieldPoint(R, QStringLiteral("TagAdd"));
    if (add.isNull())
        return R.Fail(QStringLiteral("no add tag button"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Tagged note"));
    ClickScreen(add);
    QString dialog;
    WaitFor(
        [&] {
            dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("tag")})
                         .section(u'\n', -1)
                         .trimmed();
            return !dialog.isEmpty();
        },
        10000);
    if (dialog.isEmpty())
        return R.Fail(QStringLiteral("no tag dialog"));
    QThread::msleep(300);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    Type(QStringLiteral("urgent"));
    SaveScreen(QStringLiteral("brevantix_restart_tag_dialog.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitMore(QStringLiteral("Edit stored: Tagged note"), stored))
        return R.Fail(QStringLiteral("the tag was not stored"));
    return ::testing::AssertionSuccess();
}

// The panel widths of the last "Panels: " or "Window place stored: … panels"
// line, and the screen points of the handles between them.
QString LoggedPanels(TRestartRun &R, QList<QPoint> *Handles = nullptr)
{
    const QString log = R.Log();
    const qsizetype at = std::max(log.lastIndexOf(QStringLiteral("Panels: ")),
                                  log.lastIndexOf(QStringLiteral(" panels ")));
    if (at < 0)
        return {};
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("anels:? ([0-9|]+) handles((?: -?\\d+,-?\\d+)*)"))
            .match(line);
    if (!m.hasMatch())
        return {};
    if (Handles)
        for (const QString &p : m.captured(2).split(u' ', Qt::SkipEmptyParts))
            *Handles << QPoint(p.section(u',', 0, 0).toInt(), p.section(u',', 1, 1).toInt());
    return m.captured(1);
}

// The handle before the editor (a new user's one tree shows) dragged 60
// pixels to the right: the tree panel grows.
::testing::AssertionResult DragTheTreesHandle(TRestartRun &R)
{
    QList<QPoint> handles;
    QString before;
    WaitFor([&] { return !(before = LoggedPanels(R, &handles)).isEmpty(); }, 10000);
    if (handles.isEmpty())
        return R.Fail(QStringLiteral("no panel handles"));
    const qsizetype stored = R.Log().count(QStringLiteral("Window place stored: "));
    const QPoint from = handles.back();
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int dx = 10; dx <= 60; dx += 10) {
        QThread::msleep(60);
        Xdotool({QStringLiteral("mousemove"), QString::number(from.x() + dx),
                 QString::number(from.y())});
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!R.WaitMore(QStringLiteral("Window place stored: "), stored))
        return R.Fail(QStringLiteral("the panel widths were not stored"));
    R.Kept = LoggedPanels(R);
    if (R.Kept.section(u'|', 0, 1) == before.section(u'|', 0, 1))
        return R.Fail(QStringLiteral("the drag did not move the handle: ") + before);
    return ::testing::AssertionSuccess();
}

// The target "Paste into clipboard", the third of the target list.
::testing::AssertionResult ChooseClipboardTarget(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Clip note")); !shown)
        return shown;
    const QPoint target = FieldPoint(R, QStringLiteral("Target"));
    if (target.isNull())
        return R.Fail(QStringLiteral("no target field"));
    const qsizetype stored = R.Log().count(QStringLiteral("Edit stored: Clip note"));
    ClickScreen(target);
    QThread::msleep(400);
    for (const char *k : {"Home", "Down", "Down"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    SaveScreen(QStringLiteral("brevantix_restart_target.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitMore(QStringLiteral("Edit stored: Clip note"), stored))
        return R.Fail(QStringLiteral("the target was not stored"));
    return ::testing::AssertionSuccess();
}

const QString kVariablesArchive = QStringLiteral("variables.qzp");
// An archive opened from the file manager whose phrase sets a variable with
// {#set -save}, typed in another application.
::testing::AssertionResult SetAVariableInAnArchive(TRestartRun &R)
{
    const QString path = R.Run.Folder(kVariablesArchive);
    if (WritePhraseFile(
            path,
            {{QStringLiteral("qsa"), QStringLiteral("{#set -name town -content Paris -save}set")},
             {QStringLiteral("qwa"), QStringLiteral("in {{town}}")}},
            R.Run.Folder(QString()) + u'/')
            .isEmpty())
        return R.Fail(QStringLiteral("the archive was not written"));
    if (R.Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-open=") + path}) != 0)
        return R.Fail(QStringLiteral("the second start failed"));
    if (auto answered = AnswerOpenChoice(R); !answered)
        return answered;
    if (!R.WaitLog(QStringLiteral("Phrase file opened: ") + path))
        return R.Fail(QStringLiteral("the file was not opened"));
    if (!WaitFor(
            [&] {
                return ReadText(R.Data() + QStringLiteral("config.xml"))
                    .contains(kVariablesArchive);
            },
            10000))
        return R.Fail(QStringLiteral("the settings file does not list the opened file"));
    if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qsa "),
                                  QStringLiteral("set "));
        !typed)
        return typed << "\n" << R.Log().right(3000).toStdString();
    if (!R.WaitLog(QStringLiteral("Variable stored: town")) ||
        !R.WaitLog(QStringLiteral("UnBlocking keyboard")))
        return R.Fail(QStringLiteral("the variable was not stored"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// Cut from the list and pasted on a folder's row: the phrase moves into it.
::testing::AssertionResult CutIntoAFolder(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Moved note")); !shown)
        return shown;
    PressKeys(R.Window, {"ctrl+x"});
    if (!R.WaitLog(QStringLiteral("Copied 1 database items")))
        return R.Fail(QStringLiteral("not cut"));
    // The folder's row is the one above ("..", Letters, Moved note, Trash).
    const qsizetype shown = R.Log().count(QStringLiteral("LoadFrame: phrases/Letters "));
    PressKeys(R.Window, {"Up"});
    if (!R.WaitMore(QStringLiteral("LoadFrame: phrases/Letters "), shown))
        return R.Fail(QStringLiteral("the folder's row was not reached"));
    PressKeys(R.Window, {"ctrl+v"});
    // The paste is told once the cut phrase has left its place too.
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases/Letters/Moved note ")) ||
        !R.WaitLog(QStringLiteral("Pasted 1 items")))
        return R.Fail(QStringLiteral("not moved into the folder"));
    return ::testing::AssertionSuccess();
}

// "Import spreadsheet" under the import group's "More": a sheet of two
// greetings chosen in the file dialog and taken through the column preview
// as it stands.
::testing::AssertionResult ImportSpreadsheet(TRestartRun &R)
{
    const QString sheet = R.Data() + QStringLiteral("greetings.xlsx");
    const char *cells[][3] = {
        {"Description", "Autotext", "Text"}, {"Regards", "krx", "Kind regards"}, {"Bye", "gbx", "Goodbye"}};
    if (!NewExcelSheet())
        return R.Fail(QStringLiteral("no sheet to write"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            SetExcelCellText(r + 1, c + 1, QString::fromUtf8(cells[r][c]));
    if (!SaveExcelSheetAs(sheet))
        return R.Fail(QStringLiteral("the sheet was not written"));
    WidenForTheFilesGroup(R);
    if (!ShowPhrasesTab(R))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    const QPoint entry =
        MenuEntryAt(R.Run, R.Window, QStringLiteral("ImportExportBarMore"), QStringLiteral("ExcelImportAct"));
    if (entry.isNull())
        return R.Fail(QStringLiteral("no Import spreadsheet entry"));
    Click(R.Window, entry);
    if (!PickInFileDialog(R.Run, QStringLiteral("Import"), sheet))
        return R.Fail(QStringLiteral("no file dialog"));
    const QString preview = ProgramWindowNamed(R.Run, QStringLiteral("Import of greetings.xlsx"), R.Window);
    if (preview.isEmpty())
        return R.Fail(QStringLiteral("no column preview"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preview});
    QThread::msleep(400);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Each row is stored as it is made.
    if (!R.WaitLog(QStringLiteral("Table import of %1: 2 phrases").arg(sheet)))
        return R.Fail(QStringLiteral("the rows were not imported"));
    return ::testing::AssertionSuccess();
}

const QString kNewFileName = QStringLiteral("work.qzp");
const QString kNewDatabaseName = QStringLiteral("team.qozdb");
// "New phrase file" of the ribbon's Files group: the notice, the file dialog
// given the new file's path (its extension picks an archive or a database),
// the choice to open it beside the database. The settings file lists it once
// it is made.
::testing::AssertionResult CreatePhraseFileNamed(TRestartRun &R, const QString &Name)
{
    const QString work = R.Data() + Name;
    WidenForTheFilesGroup(R);
    if (!ShowPhrasesTab(R))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    const QPoint create = ButtonAt(R.Run, QStringLiteral("NewLocalFileAct"));
    if (create.isNull())
        return R.Fail(QStringLiteral("no New phrase file button"));
    Click(R.Window, create);
    if (ProgramWindowNamed(R.Run, QStringLiteral("Information")).isEmpty())
        return R.Fail(QStringLiteral("no notice before the file dialog"));
    QThread::msleep(400);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!PickInFileDialog(R.Run, QStringLiteral("Open phrase file"), work))
        return R.Fail(QStringLiteral("no file dialog"));
    QThread::msleep(1000);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitLog(QStringLiteral("Phrase file opened: ") + work))
        return R.Fail(QStringLiteral("the new file was not opened"));
    if (!WaitFor([&] { return ReadText(R.Data() + QStringLiteral("config.xml")).contains(Name); }, 10000))
        return R.Fail(QStringLiteral("the settings file does not list the new file"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CreatePhraseFile(TRestartRun &R)
{
    return CreatePhraseFileNamed(R, kNewFileName);
}

// A new phrase file made, then "Close file" (Yes of the question): the
// settings file lists it no more.
::testing::AssertionResult CreateAndCloseAPhraseFile(TRestartRun &R)
{
    if (auto made = CreatePhraseFile(R); !made)
        return made;
    if (!ShowPhrasesTab(R))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    QThread::msleep(300);
    const QPoint close = ButtonAt(R.Run, QStringLiteral("DelFileAct"));
    if (close.isNull())
        return R.Fail(QStringLiteral("no Close file button"));
    Click(R.Window, close);
    if (ProgramWindowNamed(R.Run, QStringLiteral("Please confirm")).isEmpty())
        return R.Fail(QStringLiteral("no question before the file is closed"));
    QThread::msleep(400);
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    if (!WaitFor([&] { return !ReadText(R.Data() + QStringLiteral("config.xml")).contains(kNewFileName); },
                 10000))
        return R.Fail(QStringLiteral("the settings file still lists the closed file"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// The autostart entry "Start with the desktop" writes.
QString AutostartEntry(TRestartRun &R)
{
    return R.Run.Folder(QStringLiteral("XDG_CONFIG_HOME/autostart/brevantix.desktop"));
}

// The settings window from the tray menu's "Settings" (its next to last
// entry), "Start with the desktop" ticked by its key, OK.
::testing::AssertionResult StartWithTheDesktop(TRestartRun &R)
{
    int x = 0, y = 0;
    if (!WaitFor([&] { return R.Tray.IconCenter(x, y); }, 10000))
        return R.Fail(QStringLiteral("no tray icon"));
    const qsizetype pages = R.Log().count(QStringLiteral("Settings page: "));
    const qsizetype menus = R.Log().count(QStringLiteral("Tray menu shown"));
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("3")});
    if (!R.WaitMore(QStringLiteral("Tray menu shown"), menus, 10000))
        return R.Fail(QStringLiteral("no tray menu"));
    QThread::msleep(300);
    for (const char *k : {"Up", "Up", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    if (!R.WaitMore(QStringLiteral("Settings page: "), pages, 30000))
        return R.Fail(QStringLiteral("the settings window did not open"));
    const QString window = ProgramWindowNamed(R.Run, QStringLiteral("Settings"));
    if (window.isEmpty())
        return R.Fail(QStringLiteral("no settings window"));
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+d")});
    if (!WaitFor([&] { return QFileInfo::exists(AutostartEntry(R)); }, 10000))
        return R.Fail(QStringLiteral("no autostart entry"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!WaitFor(
            [&] {
                return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Settings")})
                    .trimmed()
                    .isEmpty();
            },
            10000))
        return R.Fail(QStringLiteral("the settings window did not close"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// The settings window from the tray menu's "Settings" (its next to last
// entry); false when it did not open.
bool OpenSettingsFromTray(TRestartRun &R)
{
    int x = 0, y = 0;
    if (!WaitFor([&] { return R.Tray.IconCenter(x, y); }, 10000))
        return false;
    const qsizetype pages = R.Log().count(QStringLiteral("Settings page: "));
    const qsizetype menus = R.Log().count(QStringLiteral("Tray menu shown"));
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("3")});
    if (!R.WaitMore(QStringLiteral("Tray menu shown"), menus, 10000))
        return false;
    QThread::msleep(300);
    for (const char *k : {"Up", "Up", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    return R.WaitMore(QStringLiteral("Settings page: "), pages, 30000);
}

// Where Name stands in the settings window and the index it shows, as the
// last "Settings fields" line after Since characters of the log tells it.
QPoint SettingsPoint(TRestartRun &R, const QString &Name, qsizetype Since, int *Value = nullptr)
{
    QPoint at;
    WaitFor(
        [&] {
            const QString log = R.Log();
            const qsizetype line = log.lastIndexOf(QStringLiteral("Settings fields: "));
            if (line < Since)
                return false;
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("(?:^| )%1 (-?\\d+),(-?\\d+)(?:=(-?\\d+))?")
                                       .arg(QRegularExpression::escape(Name)))
                    .match(log.mid(line + 17, log.indexOf(u'\n', line) - line - 17));
            if (m.hasMatch()) {
                at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                if (Value)
                    *Value = m.captured(3).toInt();
            }
            return m.hasMatch();
        },
        10000);
    return at;
}

// The settings page Page shown by a click on its entry in the page list.
::testing::AssertionResult ShowSettingsPage(TRestartRun &R, const QString &Page)
{
    const QPoint entry = SettingsPoint(R, QStringLiteral("page:") + Page, 0);
    if (entry.isNull())
        return R.Fail(QStringLiteral("no page entry ") + Page);
    const qsizetype before = R.Log().size();
    ClickScreen(entry);
    if (!WaitFor([&] { return R.Log().indexOf(QStringLiteral("Settings page: ") + Page, before) >= 0; }, 10000))
        return R.Fail(QStringLiteral("the page was not shown: ") + Page);
    return ::testing::AssertionSuccess();
}

// The last entry of the settings page's choice list Name, chosen by a click
// that opens the list, End and Return.
::testing::AssertionResult ChooseLastEntry(TRestartRun &R, const QString &Name)
{
    const QPoint combo = SettingsPoint(R, Name, 0);
    if (combo.isNull())
        return R.Fail(QStringLiteral("no choice list ") + Name);
    ClickScreen(combo);
    QThread::msleep(400);
    for (const char *k : {"End", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(300);
    }
    return ::testing::AssertionSuccess();
}

// The user's settings file holds Text.
bool ConfigHas(TRestartRun &R, const QString &Text)
{
    return ReadText(R.Data() + QStringLiteral("config.xml")).contains(Text);
}

// The settings window's Dialogs page: the dark theme and the last language
// of the list (German) chosen, OK; the settings file has both.
::testing::AssertionResult DarkThemeAndGerman(TRestartRun &R)
{
    if (!OpenSettingsFromTray(R))
        return R.Fail(QStringLiteral("the settings window did not open"));
    const QString window = ProgramWindowNamed(R.Run, QStringLiteral("Settings"));
    if (window.isEmpty())
        return R.Fail(QStringLiteral("no settings window"));
    if (auto shown = ShowSettingsPage(R, QStringLiteral("DialogsTab")); !shown)
        return shown;
    if (auto chosen = ChooseLastEntry(R, QStringLiteral("SkinCombo")); !chosen)
        return chosen;
    if (auto chosen = ChooseLastEntry(R, QStringLiteral("LangCombo")); !chosen)
        return chosen;
    SaveScreen(QStringLiteral("brevantix_restart_settings_dialogs_page.png"));
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!WaitFor([&] { return ConfigHas(R, QStringLiteral("<AppsLight>0</AppsLight>")) &&
                              ConfigHas(R, QStringLiteral("<AutoThemeChange>0</AutoThemeChange>")) &&
                              ConfigHas(R, QStringLiteral("<Language>2</Language>")); },
                 15000))
        return R.Fail(QStringLiteral("the settings file does not hold the theme and the language"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// A special file in the detail area: the folder tree has the keys at the
// start and walks down from the phrase database to it.
::testing::AssertionResult ShowSpecialFile(TRestartRun &R, const QString &Name, bool WithPanel = true)
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(200);
    const QString shown = QStringLiteral("LoadFrame: ") + Name + u' ';
    const qsizetype before = R.Log().count(QStringLiteral("Panel fields: "));
    const qsizetype loaded = R.Log().count(shown);
    // The tree shows a row a moment after the last arrow key: each key waits
    // for its row to be shown, or the walk would pass the one it looks for.
    const QString anyRow = QStringLiteral("LoadFrame: ");
    qsizetype rows = R.Log().count(anyRow);
    PressKeys(R.Window, {"Home"});
    R.WaitMore(anyRow, rows, 1500);
    for (int i = 0; i < 6 && R.Log().count(shown) == loaded; ++i) {
        rows = R.Log().count(anyRow);
        PressKeys(R.Window, {"Down"});
        R.WaitMore(anyRow, rows, 2000);
    }
    if (!R.WaitMore(shown, loaded, 3000) ||
        (WithPanel && !R.WaitMore(QStringLiteral("Panel fields: "), before, 5000)))
        return R.Fail(QStringLiteral("not shown: ") + Name);
    return ::testing::AssertionSuccess();
}

// Where the special-file panel's field Name stands, and the panel's option
// states, as its last "Panel fields" line tells them.
QPoint PanelFieldPoint(TRestartRun &R, const QString &Name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name))
            .match(LastLogLine(R.Run, QStringLiteral("Panel fields: ")));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// A panel check box clicked; the panel logs its states after the option is stored.
::testing::AssertionResult ClickPanelCheck(TRestartRun &R, const QString &Name, const QString &States)
{
    const QPoint at = PanelFieldPoint(R, Name);
    if (at.isNull())
        return R.Fail(QStringLiteral("no field ") + Name);
    const qsizetype before = R.Log().count(QStringLiteral("Panel fields: "));
    ClickScreen(at);
    if (!R.WaitMore(QStringLiteral("Panel fields: "), before, 5000) ||
        !LastLogLine(R.Run, QStringLiteral("Panel fields: ")).trimmed().endsWith(States))
        return R.Fail(QStringLiteral("after a click on %1, not %2").arg(Name, States));
    return ::testing::AssertionSuccess();
}

// The last used items are cleared when the program ends: "Clear on exit"
// ticked in their panel.
::testing::AssertionResult TickClearOnExit(TRestartRun &R)
{
    if (auto shown = ShowSpecialFile(R, QStringLiteral("Last used items")); !shown)
        return shown;
    if (!LastLogLine(R.Run, QStringLiteral("Panel fields: ")).contains(QStringLiteral("ClearOnExit=0 ")))
        return R.Fail(QStringLiteral("a new user's last used items are cleared on exit"));
    SaveScreen(QStringLiteral("brevantix_last_used_panel.png"));
    if (auto clicked = ClickPanelCheck(R, QStringLiteral("ClearCheck"), QStringLiteral("")); !clicked)
        return clicked;
    if (!LastLogLine(R.Run, QStringLiteral("Panel fields: ")).contains(QStringLiteral("ClearOnExit=1 ")))
        return R.Fail(QStringLiteral("the click did not tick Clear on exit"));
    return ::testing::AssertionSuccess();
}

// "Content levels" of the ribbon for the shown database: its levels window,
// logged with the count of its levels. Empty: it did not open.
QString OpenLevelsWindow(TRestartRun &R)
{
    WidenForTheFilesGroup(R);
    PressKeys(R.Window, {"Home", "Down"});
    if (!R.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000) || !ShowPhrasesTab(R))
        return {};
    QThread::msleep(300);
    const QPoint levels = ButtonAt(R.Run, QStringLiteral("ManageLevelsAct"));
    if (levels.isNull())
        return {};
    const qsizetype shown = R.Log().count(QStringLiteral("Levels window: "));
    Click(R.Window, levels);
    if (!R.WaitMore(QStringLiteral("Levels window: "), shown, 10000))
        return {};
    return LastLogLine(R.Run, QStringLiteral("Levels window: "));
}

// A level "Support" added in the levels window of the database, then OK.
::testing::AssertionResult AddContentLevel(TRestartRun &R)
{
    const QString line = OpenLevelsWindow(R);
    if (!line.contains(QStringLiteral("phrases, 1 levels")))
        return R.Fail(QStringLiteral("no levels window with one level: ") + line);
    const QString dialog = ProgramWindowNamed(R.Run, QStringLiteral("Manage levels"));
    if (dialog.isEmpty())
        return R.Fail(QStringLiteral("no levels window"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(400);
    QPoint add, ok;
    if (!WaitFor(
            [&] {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("Levels window buttons: AddBtn (\\d+),(\\d+) "
                                                      "DelBtn \\d+,\\d+ OkBtn (\\d+),(\\d+)"))
                        .match(R.Log());
                if (m.hasMatch()) {
                    add = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                    ok = QPoint(m.captured(3).toInt(), m.captured(4).toInt());
                }
                return m.hasMatch();
            },
            10000))
        return R.Fail(QStringLiteral("the levels window's buttons were not logged"));
    const qsizetype switched = R.Log().count(QStringLiteral("Level switched: "));
    Xdotool({QStringLiteral("mousemove"), QString::number(add.x()), QString::number(add.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    if (!R.WaitMore(QStringLiteral("Level switched: "), switched, 10000))
        return R.Fail(QStringLiteral("no level added"));
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Support")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(500);
    Xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    if (!WaitFor(
            [&] {
                return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("Manage levels")})
                    .isEmpty();
            },
            10000))
        return R.Fail(QStringLiteral("the levels window did not close"));
    QThread::msleep(800);
    return ::testing::AssertionSuccess();
}

// The folder tree has the keys: the window is put in a known place and its
// tree is clicked below its last file.
void FocusFolderTree(TRestartRun &R)
{
    WidenForTheFilesGroup(R);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("700"), QStringLiteral("click"),
             QStringLiteral("1")});
    QThread::msleep(300);
}

// The clipboard history switched on in the settings window ("Keep a
// clipboard cache" on its first page, OK), then in its panel "Save without
// text formatting" ticked, "Trim spaces" ticked and "Save without text
// formatting" unticked again: "Trim spaces" is no longer available.
::testing::AssertionResult ClipboardHistoryWithFormatting(TRestartRun &R)
{
    if (!OpenSettingsFromTray(R))
        return R.Fail(QStringLiteral("the settings window did not open"));
    const QString window = ProgramWindowNamed(R.Run, QStringLiteral("Settings"));
    int on = -1;
    const QPoint cache = SettingsPoint(R, QStringLiteral("DoCCCheck"), 0, &on);
    if (window.isEmpty() || cache.isNull())
        return R.Fail(QStringLiteral("no clipboard cache switch"));
    if (on == 0)
        ClickScreen(cache);
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!WaitFor([&] { return ProgramWindowNamed(R.Run, QStringLiteral("Settings")).isEmpty(); }, 10000))
        return R.Fail(QStringLiteral("the settings window did not close"));
    QThread::msleep(500);
    // The keys go to the folder tree again: a click on its empty part below
    // the files (the window in a known place) gives it the focus.
    FocusFolderTree(R);
    if (auto shown = ShowSpecialFile(R, QStringLiteral("Clipboard history")); !shown)
        return shown;
    const QString before = LastLogLine(R.Run, QStringLiteral("Panel fields: "));
    if (!before.contains(QStringLiteral("PlainOnly=0 TrimSpaces=0 TrimAvailable=0")))
        return R.Fail(QStringLiteral("a new user's clipboard history panel: ") + before);
    // Saved without formatting: spaces may be trimmed; trimming ticked; then
    // with formatting again, which takes trimming away but keeps its tick.
    const struct {
        const char *Check, *After;
    } clicks[] = {{"DoFormatedCheck", "PlainOnly=1 TrimSpaces=0 TrimAvailable=1"},
                  {"TrimCheck", "PlainOnly=1 TrimSpaces=1 TrimAvailable=1"},
                  {"DoFormatedCheck", "PlainOnly=0 TrimSpaces=1 TrimAvailable=0"}};
    for (const auto &c : clicks)
        if (auto clicked = ClickPanelCheck(R, QLatin1String(c.Check), QLatin1String(c.After)); !clicked)
            return clicked;
    SaveScreen(QStringLiteral("brevantix_clipboard_history_panel.png"));
    return ::testing::AssertionSuccess();
}


// The phrase server of the network file row, on a loopback port: started
// once, it serves every start of the program.
bvx::test::FakePhraseServer &RowServer()
{
    static bvx::test::FakePhraseServer server([] {
        bvx::test::FileFixture fx;
        TQozFile *f = fx.NewFile(QStringLiteral("Served"));
        bvx::test::FileFixture::AddPhrase(f, QStringLiteral("Served phrase"),
                                          QStringLiteral("from the server"));
        const QByteArray bytes = f->SaveToArchiveBytes();
        f->Delete(true);
        return bytes;
    }());
    if (server.Port() == 0)
        server.Start();
    return server;
}

// "New network file" of the Files group's further commands (the backups,
// the database pair, then the network pair), the server's address and port
// typed in the server choice: the file loads from the server and the
// settings file lists it.
::testing::AssertionResult AddNetworkFile(TRestartRun &R)
{
    const QString location = RowServer().Location();
    WidenForTheFilesGroup(R);
    if (!ShowPhrasesTab(R))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    const QPoint more = ButtonAt(R.Run, QStringLiteral("FileBarMore"));
    if (more.isNull())
        return R.Fail(QStringLiteral("no further commands of the Files group"));
    Click(R.Window, more);
    QThread::msleep(500);
    for (const char *k : {"Down", "Down", "Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
    if (ProgramWindowNamed(R.Run, QStringLiteral("Select server")).isEmpty())
        return R.Fail(QStringLiteral("no server choice"));
    QThread::msleep(400);
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+i")});
    QThread::msleep(250);
    Type(QStringLiteral("127.0.0.1"));
    for (const char *k : {"alt+p", "ctrl+a"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
    Type(QString::number(RowServer().Port()));
    QThread::msleep(200);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!R.WaitLog(QStringLiteral("Network phrase file added: ") + location))
        return R.Fail(QStringLiteral("the network file was not added"));
    if (!R.WaitLog(QStringLiteral("Network -> Loading file finished")))
        return R.Fail(QStringLiteral("the network file did not load"));
    if (!WaitFor([&] { return ReadText(R.Data() + QStringLiteral("config.xml")).contains(location); },
                 10000))
        return R.Fail(QStringLiteral("the settings file does not list the network file"));
    return ::testing::AssertionSuccess();
}

// The text target under another program name, for a program a restriction
// leaves alone.
QString OtherTarget(TRestartRun &R)
{
    const QString other = R.Run.Folder(QStringLiteral("other/bvx_other_target"));
    if (!QFileInfo::exists(other)) {
        QDir().mkpath(QFileInfo(other).path());
        QFile::copy(QStringLiteral(BVX_TEXT_TARGET), other);
        QFile(other).setPermissions(QFile(other).permissions() | QFileDevice::ExeOwner);
    }
    return other;
}

// The entry Entry of the tree menu on the shown row, opened with the menu
// key and walked to by the keyboard; Then are the keys after it (a
// sub-menu's keys, Return).
::testing::AssertionResult ChooseInTreeMenu(TRestartRun &R, const QString &Entry, const QList<const char *> &Then)
{
    const qsizetype menus = R.Log().count(QStringLiteral("Tree menu "));
    PressKeys(R.Window, {"Menu"});
    if (!R.WaitMore(QStringLiteral("Tree menu "), menus, 10000)) {
        SaveScreen(QStringLiteral("brevantix_restart_no_tree_menu.png"));
        return R.Fail(QStringLiteral("no tree menu"));
    }
    QThread::msleep(300);
    const qsizetype at = TreeMenuEntries(R).indexOf(Entry);
    if (at < 0)
        return R.Fail(QStringLiteral("no %1 in the tree menu").arg(Entry));
    for (qsizetype i = 0; i <= at; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(120);
    }
    for (const char *k : Then) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(300);
    }
    return ::testing::AssertionSuccess();
}

// The point Name of a logged window line ("… Name x,y …").
QPoint LoggedPoint(const QString &Line, const QString &Name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name)).match(Line);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// "Restrict to applications" of the tree menu's "Application restrictions"
// on the phrase qrs while the text target runs: "Decline in" and the target
// chosen in the restriction window's first row, OK.
::testing::AssertionResult DeclineTheTarget(TRestartRun &R)
{
    OtherTarget(R);
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    if (target.Window() == 0)
        return R.Fail(QStringLiteral("no text target"));
    // Below the program's window, out of its way.
    Xdotool({QStringLiteral("windowmove"), QString::number(target.Window()), QStringLiteral("700"),
             QStringLiteral("820")});
    QThread::msleep(300);
    // The keys back to the program's window, which the target took.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), R.Window});
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), R.Window});
    QThread::msleep(400);
    if (auto shown = ShowPhrase(R, QStringLiteral("qrs")); !shown)
        return shown;
    QThread::msleep(300);
    const qsizetype opened = R.Log().count(QStringLiteral("Application restriction fields: "));
    if (auto chosen = ChooseInTreeMenu(R, QStringLiteral("Application restrictions"), {"Right", "Return"});
        !chosen)
        return chosen;
    if (!R.WaitMore(QStringLiteral("Application restriction fields: "), opened, 10000))
        return R.Fail(QStringLiteral("no restriction window"));
    const QString fields = LastLogLine(R.Run, QStringLiteral("Application restriction fields: "));
    const QStringList offered = fields.section(QStringLiteral(" apps "), 1).trimmed().split(u'|');
    qsizetype at = -1;
    for (qsizetype i = 0; i < offered.size() && at < 0; ++i)
        if (offered[i].compare(QLatin1String("bvx_text_target"), Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        return R.Fail(QStringLiteral("the running target is not offered: ") + fields);
    // "Decline in", then the target in the program list (its keys skip the
    // list's separators).
    ClickScreen(LoggedPoint(fields, QStringLiteral("CondCombo")));
    QThread::msleep(300);
    for (const char *k : {"Down", "Return", "Tab"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    for (qsizetype i = 0; i < at; ++i)
        if (!offered[i].isEmpty()) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            QThread::msleep(120);
        }
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_restart_restriction_window.png"));
    const qsizetype set = R.Log().count(QStringLiteral("Application restrictions of qrs set"));
    ClickScreen(LoggedPoint(fields, QStringLiteral("OkBtn")));
    if (!R.WaitMore(QStringLiteral("Application restrictions of qrs set"), set))
        return R.Fail(QStringLiteral("the restriction was not set"));
    const QString line = LastLogLine(R.Run, QStringLiteral("Application restriction set: "));
    if (!line.contains(QStringLiteral("declined \"bvx_text_target")))
        return R.Fail(QStringLiteral("not declined: ") + line);
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// The point Name has in the last log line that starts with Head ("Name x,y");
// null when the line or the name is not there.
QPoint LoggedPoint(TRestartRun &R, const QString &Head, const QString &Name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name)).match(LastLogLine(R.Run, Head));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

const QByteArray kDynamicRows = "Hello,Hello there,hth\r\nBye,Goodbye for now,gbn\r\n";

// "New dynamic folder" from the New group's "More" menu; in the source
// dialog that comes at once the user types the table file (delimited text
// is chosen already) and the columns of description, text and autotext,
// then OK. The folder is stored with the phrases of the file's rows.
::testing::AssertionResult MakeDynamicFolder(TRestartRun &R)
{
    R.Kept = R.Data() + QStringLiteral("greetings.csv");
    if (!WriteText(R.Kept, kDynamicRows))
        return R.Fail(QStringLiteral("the table file was not written"));
    WidenForTheFilesGroup(R);
    if (!ShowPhrasesTab(R))
        return R.Fail(QStringLiteral("no ribbon tabs"));
    const QPoint more = ButtonAt(R.Run, QStringLiteral("InsertRecordBarMore"));
    if (more.isNull())
        return R.Fail(QStringLiteral("no More button in the New group"));
    const QString menuHead = QStringLiteral("Ribbon menu InsertRecordBarMore: ");
    const qsizetype menus = R.Log().count(menuHead);
    Click(R.Window, more);
    if (!R.WaitMore(menuHead, menus, 5000))
        return R.Fail(QStringLiteral("the More menu did not open"));
    const QPoint entry = LoggedPoint(R, menuHead, QStringLiteral("NewDynFolderAct"));
    if (entry.isNull())
        return R.Fail(QStringLiteral("no New dynamic folder entry"));
    QThread::msleep(200);
    const QString fieldsHead = QStringLiteral("Source dialog fields: ");
    const qsizetype dialogs = R.Log().count(fieldsHead);
    Click(R.Window, entry);
    if (!R.WaitMore(fieldsHead, dialogs, 10000))
        return R.Fail(QStringLiteral("no source dialog"));
    const QString dialog = ProgramWindowNamed(R.Run, QStringLiteral("Connection settings"));
    if (dialog.isEmpty())
        return R.Fail(QStringLiteral("the source dialog is not shown"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(300);
    const std::pair<const char *, QString> typed[] = {{"FileEdit", R.Kept},
                                                      {"DescFieldCombo", QStringLiteral("1")},
                                                      {"TextFieldCombo", QStringLiteral("2")},
                                                      {"AtextFieldCombo", QStringLiteral("3")}};
    for (const auto &[field, text] : typed) {
        const QPoint at = LoggedPoint(R, fieldsHead, QLatin1String(field));
        if (at.isNull())
            return R.Fail(QStringLiteral("no field ") + QLatin1String(field));
        ClickScreen(at);
        Type(text);
        QThread::msleep(200);
    }
    SaveScreen(QStringLiteral("brevantix_restart_dynamic_source.png"));
    ClickScreen(LoggedPoint(R, fieldsHead, QStringLiteral("OKBtn")));
    if (!R.WaitLog(QStringLiteral("Dynamic folder stored: New Dynamic Folder, 2 phrases")))
        return R.Fail(QStringLiteral("the dynamic folder was not stored"));
    QThread::msleep(500);
    return ::testing::AssertionSuccess();
}

// qrs typed in the declined target stays as typed; in the other program it
// expands.
::testing::AssertionResult DeclinedTargetOnly(TRestartRun &R)
{
    {
        TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
        TKeyboard keys;
        if (auto ready = FocusTargetSeen(R, target, keys); !ready)
            return ready;
        if (!TypeSeen(keys, target, QStringLiteral("qrs")))
            return R.Fail(QStringLiteral("typing showed: ") + target.Line());
        QThread::msleep(1500);
        if (target.Line() != QLatin1String("qrs"))
            return R.Fail(QStringLiteral("the declined program got: ") + target.Line());
        // The other program started while the first one runs, so that its
        // window is a window of its own.
        if (auto typed = TypedExpands(R.Run, OtherTarget(R), QStringLiteral("qrs"), QStringLiteral("Kept away"));
            !typed)
            return typed << "\n" << R.Log().right(3000).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The counter's abbreviation typed into its trigger list, then its value
// typed into its panel and left to the pause: both stored, the value last.
::testing::AssertionResult SetTheCounter(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("Counter")); !shown)
        return shown;
    const QPoint value = FieldPoint(R, QStringLiteral("ValueEdit"));
    const QPoint abbrev = FieldPoint(R, QStringLiteral("Autotext"));
    if (value.isNull() || abbrev.isNull())
        return R.Fail(QStringLiteral("no value or autotext field"));
    ClickScreen(abbrev);
    Type(QStringLiteral("cnq"));
    const qsizetype left = R.Log().count(QStringLiteral("Edit stored: Counter"));
    ClickScreen(value);
    if (!R.WaitMore(QStringLiteral("Edit stored: Counter"), left))
        return R.Fail(QStringLiteral("leaving the autotext did not store it"));
    QThread::msleep(300);
    const qsizetype typed = R.Log().count(QStringLiteral("Edit stored: Counter"));
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("41"));
    SaveScreen(QStringLiteral("brevantix_restart_counter_panel.png"));
    if (!R.WaitMore(QStringLiteral("Edit stored: Counter"), typed))
        return R.Fail(QStringLiteral("the pause did not store the value"));
    return ::testing::AssertionSuccess();
}

// The permissions window of the folder Shared from the tree menu's
// "Sharing" → "Users and groups..." (its fourth entry); its "Permissions
// window fields" line once shown, empty when it did not open.
QString OpenPermissionsWindow(TRestartRun &R)
{
    if (!ShowPhrase(R, QStringLiteral("Shared")))
        return {};
    QThread::msleep(300);
    const qsizetype opened = R.Log().count(QStringLiteral("Permissions window fields: "));
    if (!ChooseInTreeMenu(R, QStringLiteral("Sharing"), {"Right", "Down", "Down", "Down", "Return"}))
        return {};
    if (!R.WaitMore(QStringLiteral("Permissions window fields: "), opened, 10000))
        return {};
    return LastLogLine(R.Run, QStringLiteral("Permissions window fields: "));
}

// Everyone may change the new folder; in its permissions window the only
// row becomes "Me" (the current user may change it), OK.
::testing::AssertionResult OnlyMeMayChange(TRestartRun &R)
{
    const QString fields = OpenPermissionsWindow(R);
    if (!fields.trimmed().endsWith(QStringLiteral("rows 0 1")))
        return R.Fail(QStringLiteral("a new folder's permissions window: ") + fields);
    ClickScreen(LoggedPoint(fields, QStringLiteral("TypeCombo")));
    QThread::msleep(300);
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
    SaveScreen(QStringLiteral("brevantix_restart_permissions_window.png"));
    const qsizetype set = R.Log().count(QStringLiteral("Permissions set for 1 folders"));
    ClickScreen(LoggedPoint(fields, QStringLiteral("OkBtn")));
    if (!R.WaitMore(QStringLiteral("Permissions set for 1 folders"), set))
        return R.Fail(QStringLiteral("the permissions were not set"));
    QThread::msleep(300);
    return ::testing::AssertionSuccess();
}

// The phrase database shown from the folder tree and its "Global
// variables..." window; its "Global variables window fields" line, empty
// when it did not open.
QString OpenGlobalVariablesWindow(TRestartRun &R)
{
    FocusFolderTree(R);
    if (!ShowSpecialFile(R, QStringLiteral("phrases"), false))
        return {};
    const qsizetype opened = R.Log().count(QStringLiteral("Global variables window fields: "));
    if (!ChooseInTreeMenu(R, QStringLiteral("Global variables..."), {"Return"}))
        return {};
    if (!R.WaitMore(QStringLiteral("Global variables window fields: "), opened, 10000))
        return {};
    return LastLogLine(R.Run, QStringLiteral("Global variables window fields: "));
}

// The variable river set by a macro typed in another application, then its
// content typed anew in the "Global variables..." window, which is closed.
::testing::AssertionResult TypeIntoTheVariablesWindow(TRestartRun &R)
{
    if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("sgv "),
                                  QStringLiteral("set "));
        !typed)
        return typed << "\n" << R.Log().right(3000).toStdString();
    if (!R.WaitLog(QStringLiteral("Variable stored: river")) || !R.WaitLog(QStringLiteral("UnBlocking keyboard")))
        return R.Fail(QStringLiteral("the variable was not set"));
    QThread::msleep(500);
    const QString fields = OpenGlobalVariablesWindow(R);
    if (!fields.trimmed().endsWith(QStringLiteral("variables river")))
        return R.Fail(QStringLiteral("the variables window: ") + fields);
    ClickScreen(LoggedPoint(fields, QStringLiteral("GlobalVarEdit")));
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("Danube"));
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_restart_variables_window.png"));
    ClickScreen(LoggedPoint(fields, QStringLiteral("CloseBtn")));
    if (!R.WaitLog(QStringLiteral("Global variable stored: river")))
        return R.Fail(QStringLiteral("the variable was not stored"));
    QThread::msleep(300);
    return ::testing::AssertionSuccess();
}

// After a start the folder reads its file again: its panel shows the rows'
// phrases and a row's abbreviation typed elsewhere gives the row's text.
::testing::AssertionResult DynamicFolderFollowsItsFile(TRestartRun &R)
{
    if (auto shown = ShowPhrase(R, QStringLiteral("New Dynamic Folder")); !shown)
        return shown;
    if (!R.WaitLog(QStringLiteral("New Dynamic Folder: 2 phrases from ") + R.Data() +
                   QStringLiteral("greetings.csv")))
        return R.Fail(QStringLiteral("the panel does not show the file's phrases"));
    return TypedInTurn(R, {QStringLiteral("hth ")}, QStringLiteral("Hello there "));
}

// A new user's settings file and window give one tree, folders and phrases
// together; the row keeps each start's view as stored.
::testing::AssertionResult NewUsersOneTree(TRestartRun &R)
{
    R.ViewAsStored = true;
    if (!ConfigHas(R, QStringLiteral("<TreeViewMode>0</TreeViewMode>")))
        return ::testing::AssertionFailure()
               << "the first start's settings file: " << ReadText(R.Data() + QStringLiteral("config.xml")).toStdString();
    return ::testing::AssertionSuccess();
}

// "2 Trees" on the View tab of the window that shows one tree; the settings
// file holds the view at once.
::testing::AssertionResult SwitchToTheTwoTrees(TRestartRun &R)
{
    if (!R.WaitLog(QStringLiteral("Tree captions: ")) || ShowsTwoTrees(R.Run))
        return R.Fail(QStringLiteral("a new user's window does not show one tree"));
    SaveScreen(QStringLiteral("brevantix_restart_one_tree.png"));
    if (!SwitchToTwoTrees(R.Run, R.Window))
        return R.Fail(QStringLiteral("the window did not switch to two trees"));
    if (!WaitFor([&] { return ConfigHas(R, QStringLiteral("<TreeViewMode>1</TreeViewMode>")); }, 10000))
        return R.Fail(QStringLiteral("the settings file does not hold the two trees"));
    return ::testing::AssertionSuccess();
}

// The paste delay has no control in the settings window: it is changed by
// another program of the same user through the program's command socket,
// and the settings file holds it at once.
::testing::AssertionResult PasteDelayThroughTheCommandSocket(TRestartRun &R)
{
    const QString socket = R.Run.Folder(QStringLiteral("XDG_RUNTIME_DIR/brevantix/mainwnd"));
    if (!SendCopyDataTo(socket, 9, QStringLiteral("setsetting:Expert,GenPasteDelay,350,1")))
        return R.Fail(QStringLiteral("the command socket did not take the setting"));
    if (!WaitFor([&] { return ConfigHas(R, QStringLiteral("<GenPasteDelay>350</GenPasteDelay>")); }, 10000))
        return R.Fail(QStringLiteral("the settings file does not hold the paste delay"));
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
    {"NetworkFile",
     {},
     AddNetworkFile,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!R.WaitLog(QStringLiteral("Network -> Loading file finished")))
             return R.Fail(QStringLiteral("the network file did not load from its server again"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!ReadText(R.Data() + QStringLiteral("config.xml")).contains(RowServer().Location()))
             return ::testing::AssertionFailure() << "the file list lost the network file";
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
    {"AutotextOptions",
     [](TQozFile *F) {
         AddPhraseWithAutotext(F, QStringLiteral("Greeting"), QStringLiteral("qgt"),
                               QStringLiteral("Good morning"));
     },
     ChooseEntireWord,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // An entire word waits for the blank after it, where the default
         // options expand as soon as the last letter is typed.
         return TypedInTurn(R, {QStringLiteral("qgt"), QStringLiteral(" ")},
                            QStringLiteral("Good morning "), QStringLiteral("qgt"));
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const std::vector<TriggerSettings> stored = StoredAutotexts(R, QStringLiteral("Greeting"));
         if (stored.size() != 1 || stored.front().AValue != QLatin1String("qgt") ||
             stored.front().LeftAutoCharsMode != 2 || stored.front().RightAutoCharsMode != 2)
             return ::testing::AssertionFailure()
                    << stored.size() << " autotexts, the first "
                    << (stored.empty() ? 0 : stored.front().LeftAutoCharsMode) << '/'
                    << (stored.empty() ? 0 : stored.front().RightAutoCharsMode);
         return ::testing::AssertionSuccess();
     }},
    {"DynamicFolder",
     {},
     MakeDynamicFolder,
     DynamicFolderFollowsItsFile,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         RegisterDynamicFolderKind();
         QString settings;
         int phrases = -1;
         if (!WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
                 // A folder read from a database reads its source once the
                 // reading of the rows is done.
                 QCoreApplication::processEvents();
                 for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                     if (auto *d = dynamic_cast<TQozDynamicFolder *>(n)) {
                         settings = d->GetConnectionParam(QStringLiteral("FileName")) + u'|' +
                                    d->FieldDefinitions();
                         phrases = d->Count();
                     }
             }))
             return ::testing::AssertionFailure() << "the database was not read";
         const QString want = R.Data() + QStringLiteral("greetings.csv|Description=1|Text=2|Autotext=3");
         if (settings != want)
             return ::testing::AssertionFailure() << "stored: " << settings.toStdString();
         if (phrases != 2)
             return ::testing::AssertionFailure() << phrases << " phrases read from the file";
         return ::testing::AssertionSuccess();
     }},
    {"FolderName",
     [](TQozFile *F) {
         F->InsertNew(F->LastChild(), dtFolder, QStringLiteral("Drafts"), QString(), false)
             ->SaveAllSQL(true);
     },
     [](TRestartRun &R) {
         return RenameRow(R, QStringLiteral("Drafts"), QStringLiteral("Letters"));
     },
     [](TRestartRun &R) { return ShowPhrase(R, QStringLiteral("Letters")); },
     [](TRestartRun &R) {
         return TreeHas(R, {QStringLiteral("Letters")}, {QStringLiteral("Drafts")});
     }},
    {"DeletedToTheTrash",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Old note"), QStringLiteral("Gone")); },
     [](TRestartRun &R) { return DeleteShown(R, QStringLiteral("Old note")); },
     {},
     [](TRestartRun &R) {
         return TreeHas(R, {QStringLiteral("Trash/Old note")}, {QStringLiteral("Old note")});
     }},
    {"RestoredFromTheTrash",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Kept note"), QStringLiteral("Back")); },
     DeleteAndRestore, [](TRestartRun &R) { return ShowPhrase(R, QStringLiteral("Kept note")); },
     [](TRestartRun &R) {
         return TreeHas(R, {QStringLiteral("Kept note")}, {QStringLiteral("Trash/Kept note")});
     }},
    {"CharsBeforeOfAReturningUser",
     [](TQozFile *F) { AddSavedPhrase(F, QStringLiteral("btw"), QStringLiteral("by the way")); },
     TypedAfterAWord, TypedAfterAWord,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // Written back with the boundaries it was given, not as an empty value.
         const QRegularExpressionMatch m =
             QRegularExpression(QStringLiteral("<CharsBefore>([^<]*)</CharsBefore>"))
                 .match(ReadText(ConfigFile(R)));
         if (m.hasMatch() && !m.captured(1).contains(u' '))
             return ::testing::AssertionFailure() << "written as: " << m.captured(1).toStdString();
         return ::testing::AssertionSuccess();
     },
     DropCharsBefore},
    {"NamedSettingsFile",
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
         if (!ReadText(R.Run.Folder(kNamedSettings))
                  .contains(QStringLiteral("<Left>%1</Left>").arg(kPlace.x())))
             return ::testing::AssertionFailure() << "the named file lost the place";
         QFile sum(R.Run.Folder(QStringLiteral("own-config.sum")));
         if (!sum.open(QIODevice::ReadOnly) || sum.readAll() != FileSum(ConfigFile(R)))
             return ::testing::AssertionFailure() << "the user's own config.xml was written";
         return ::testing::AssertionSuccess();
     },
     UseNamedSettings},
    {"DamagedSettingsFile",
     [](TQozFile *F) { AddSavedPhrase(F, QStringLiteral("qdm"), QStringLiteral("Still here")); },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The phrases are the user's still.
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("qdm "), QStringLiteral("Still here "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         return MoveAndResize(R);
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (R.Log().contains(QStringLiteral("Damaged settings file")))
             return R.Fail(QStringLiteral("the written settings file did not parse"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QStringList kept =
             QDir(R.Data()).entryList({QStringLiteral("config.xml.damaged-*")});
         if (kept.size() != 1)
             return ::testing::AssertionFailure() << kept.size() << " damaged copies kept";
         QFile f(R.Data() + kept.front());
         if (!f.open(QIODevice::ReadOnly) || f.readAll() != kBadSettings)
             return ::testing::AssertionFailure() << "the kept copy is not the user's file";
         if (!ReadText(ConfigFile(R)).contains(QStringLiteral("<Left>%1</Left>").arg(kPlace.x())))
             return ::testing::AssertionFailure() << "the new settings file lost the place";
         return ::testing::AssertionSuccess();
     },
     SpoilSettings},
    {"Colour",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Red note"), QStringLiteral("Coloured")); },
     ColourFromTheTreeMenu,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         quint32 colour = 0;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (n->Description() == QLatin1String("Red note"))
                     colour = n->Color();
         });
         if (R.Kept.isEmpty() || colour != R.Kept.toUInt(nullptr, 16))
             return ::testing::AssertionFailure()
                    << "stored colour " << QString::number(colour, 16).toStdString() << ", given "
                    << R.Kept.toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"Hotkey",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Address"), QStringLiteral("12 High Street")); },
     AddHotkey,
     HotkeyExpands,
     {}},
    {"Tags",
     [](TQozFile *F) { AddPhrase(F, QStringLiteral("Tagged note"), QStringLiteral("Marked")); },
     AddTag,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         QStringList tags;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             f->LoadChildrenTags();
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (auto *p = dynamic_cast<TQozPhrase *>(n);
                     p && p->Description() == QLatin1String("Tagged note"))
                     tags = p->Tags();
         });
         if (!tags.contains(QStringLiteral("urgent")))
             return ::testing::AssertionFailure() << "tags: " << tags.join(u',').toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"GlobalVariable",
     [](TQozFile *F) {
         AddSavedPhrase(F, QStringLiteral("svr"),
                        QStringLiteral("{#set -name city -content Rome -save}set"));
         AddSavedPhrase(F, QStringLiteral("wvr"), QStringLiteral("in {{city}}"));
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("svr "), QStringLiteral("set "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         if (!R.WaitLog(QStringLiteral("Variable stored: city")))
             return R.Fail(QStringLiteral("the variable was not stored"));
         // The output ends and the keyboard is the user's again.
         if (!R.WaitLog(QStringLiteral("UnBlocking keyboard")))
             return R.Fail(QStringLiteral("the output did not end"));
         QThread::msleep(500);
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("wvr "), QStringLiteral("in Rome "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         // Set again after the restart: the next start keeps one place for it.
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("svr "), QStringLiteral("set "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         if (!R.WaitLog(QStringLiteral("Variable stored: city")))
             return R.Fail(QStringLiteral("the variable was not stored again"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The folders of the variables, each with the values it holds.
         QStringList folders;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (n->AsFolder() && n->Description() == QLatin1String("Global variables")) {
                     QStringList held;
                     for (TCustomQozData *c = n->AsFolder()->FirstChild(); c; c = c->NextData())
                         if (auto *p = dynamic_cast<TQozPhrase *>(c))
                             held << p->Description() + u'=' + p->PlainTextForExecution();
                     folders << held.join(u',');
                 }
         });
         if (folders != QStringList{QStringLiteral("city=Rome")})
             return ::testing::AssertionFailure()
                    << "the variables' folders: " << folders.join(u" | ").toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"SplitterPositions",
     {},
     DragTheTreesHandle,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         QString now;
         WaitFor([&] { return !(now = LoggedPanels(R)).isEmpty(); }, 10000);
         // The trees keep their widths; the editor takes the rest.
         if (now.section(u'|', 0, 1) != R.Kept.section(u'|', 0, 1))
             return R.Fail(QStringLiteral("panels %1, left at %2").arg(now, R.Kept));
         return ::testing::AssertionSuccess();
     },
     {},
     [](TRestartRun &R) {
         R.ViewAsStored = true;
         return ::testing::AssertionSuccess();
     }},
    {"Target",
     [](TQozFile *F) {
         AddPhrase(F, QStringLiteral("Clip note"), QStringLiteral("To the clipboard"));
     },
     ChooseClipboardTarget,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         int target = -1;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (auto *d = dynamic_cast<TQozData *>(n);
                     d && d->Description() == QLatin1String("Clip note"))
                     target = d->ExecPasteTarget();
         });
         // 1 the current application, 2 a program or window, 3 the clipboard.
         if (target != 3)
             return ::testing::AssertionFailure() << "stored target " << target;
         return ::testing::AssertionSuccess();
     }},
    {"GlobalVariableInAnArchive",
     {},
     SetAVariableInAnArchive,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET),
                                       QStringLiteral("qwa "), QStringLiteral("in Paris "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         return ::testing::AssertionSuccess();
     },
     {}},
    {"MovedToAFolder",
     [](TQozFile *F) {
         F->InsertNew(F->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
             ->SaveAllSQL(true);
         AddPhrase(F, QStringLiteral("Moved note"), QStringLiteral("Elsewhere"));
     },
     CutIntoAFolder,
     {},
     [](TRestartRun &R) {
         return TreeHas(R, {QStringLiteral("Letters/Moved note")}, {QStringLiteral("Moved note")});
     }},
    {"ImportedSpreadsheet",
     {},
     ImportSpreadsheet,
     {},
     [](TRestartRun &R) {
         return TreeHas(R, {QStringLiteral("greetings/Regards"), QStringLiteral("greetings/Bye")},
                        {QStringLiteral("greetings/Description")});
     }},
    {"NewPhraseFile",
     {},
     CreatePhraseFile,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!R.WaitLog(R.Data() + kNewFileName))
             return R.Fail(QStringLiteral("the new file was not loaded again"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!QFileInfo(R.Data() + kNewFileName).isFile())
             return ::testing::AssertionFailure() << "the new file is not on the disk";
         if (!ReadText(R.Data() + QStringLiteral("config.xml")).contains(kNewFileName))
             return ::testing::AssertionFailure() << "the file list lost the new file";
         return ::testing::AssertionSuccess();
     }},
    {"NewPhraseDatabase",
     {},
     [](TRestartRun &R) { return CreatePhraseFileNamed(R, kNewDatabaseName); },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!WaitFor([&] { return R.Log().contains(R.Data() + kNewDatabaseName); }, 20000))
             return R.Fail(QStringLiteral("the new database was not loaded again"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // A database on the disk (an encrypted SQLite file, not an archive's
         // XML) that the settings file lists.
         QFile f(R.Data() + kNewDatabaseName);
         if (!f.open(QIODevice::ReadOnly))
             return ::testing::AssertionFailure() << "the new database is not on the disk";
         const QByteArray head = f.read(64);
         if (head.startsWith("<?xml") || head.startsWith("PK"))
             return ::testing::AssertionFailure() << "an archive was made, not a database";
         if (!ReadText(R.Data() + QStringLiteral("config.xml")).contains(kNewDatabaseName))
             return ::testing::AssertionFailure() << "the file list lost the new database";
         return ::testing::AssertionSuccess();
     }},
    {"ClosedPhraseFile",
     {},
     CreateAndCloseAPhraseFile,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (R.Log().contains(R.Data() + kNewFileName))
             return R.Fail(QStringLiteral("the closed file was loaded again"));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (ReadText(R.Data() + QStringLiteral("config.xml")).contains(kNewFileName))
             return ::testing::AssertionFailure() << "the file list still has the closed file";
         return ::testing::AssertionSuccess();
     }},
    {"PasteDelay",
     {},
     PasteDelayThroughTheCommandSocket,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!ConfigHas(R, QStringLiteral("<GenPasteDelay>350</GenPasteDelay>")))
             return ::testing::AssertionFailure()
                    << "the settings file lost the paste delay: "
                    << ReadText(R.Data() + QStringLiteral("config.xml")).toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"StartWithTheDesktop",
     {},
     StartWithTheDesktop,
     {},
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString entry = ReadText(AutostartEntry(R));
         if (!entry.contains(QStringLiteral("Exec=\"")))
             return ::testing::AssertionFailure() << "autostart entry: " << entry.toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"ClipboardHistoryOptions",
     {},
     ClipboardHistoryWithFormatting,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         FocusFolderTree(R);
         if (auto shown = ShowSpecialFile(R, QStringLiteral("Clipboard history")); !shown)
             return shown;
         const QString line = LastLogLine(R.Run, QStringLiteral("Panel fields: "));
         if (!line.contains(QStringLiteral("PlainOnly=0 TrimSpaces=1 TrimAvailable=0")))
             return R.Fail(QStringLiteral("after the restart: ") + line);
         return ::testing::AssertionSuccess();
     },
     {}},
    {"SpecialFileClearOnExit",
     {},
     TickClearOnExit,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto shown = ShowSpecialFile(R, QStringLiteral("Last used items")); !shown)
             return shown;
         const QString line = LastLogLine(R.Run, QStringLiteral("Panel fields: "));
         if (!line.contains(QStringLiteral("ClearOnExit=1 ")))
             return R.Fail(QStringLiteral("after the restart: ") + line);
         return ::testing::AssertionSuccess();
     },
     {}},
    {"DarkThemeAndLanguage",
     {},
     DarkThemeAndGerman,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The settings window shows both as chosen (its captions now German).
         const qsizetype since = R.Log().size();
         if (!OpenSettingsFromTray(R))
             return R.Fail(QStringLiteral("no settings window after the restart"));
         if (auto shown = ShowSettingsPage(R, QStringLiteral("DialogsTab")); !shown)
             return shown;
         int skin = -1, language = -1;
         SettingsPoint(R, QStringLiteral("SkinCombo"), since, &skin);
         SettingsPoint(R, QStringLiteral("LangCombo"), since, &language);
         Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
         QThread::msleep(500);
         if (skin != 2 || language != 2)
             return R.Fail(QStringLiteral("after the restart: theme %1, language %2").arg(skin).arg(language));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         for (const char *kept : {"<AppsLight>0</AppsLight>", "<AutoThemeChange>0</AutoThemeChange>",
                                  "<Language>2</Language>"})
             if (!ConfigHas(R, QLatin1String(kept)))
                 return ::testing::AssertionFailure() << "the settings file lost " << kept;
         return ::testing::AssertionSuccess();
     }},
    {"ContentLevel",
     {},
     AddContentLevel,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString line = OpenLevelsWindow(R);
         if (!line.contains(QStringLiteral("phrases, 2 levels")))
             return R.Fail(QStringLiteral("the levels window after the restart: ") + line);
         Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
         QThread::msleep(300);
         return ::testing::AssertionSuccess();
     },
     {}},
    {"ApplicationRestriction",
     [](TQozFile *F) {
         AddPhraseWithAutotext(F, QStringLiteral("qrs"), QStringLiteral("qrs"), QStringLiteral("Kept away"));
     },
     DeclineTheTarget,
     DeclinedTargetOnly,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         QString declined;
         bool enabled = false;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (auto *d = dynamic_cast<TQozData *>(n); d && d->Description() == QLatin1String("qrs")) {
                     declined = d->DeclinedApps();
                     enabled = d->AppsEnabled();
                 }
         });
         if (!enabled || !declined.contains(QStringLiteral("bvx_text_target"), Qt::CaseInsensitive))
             return ::testing::AssertionFailure()
                    << "stored: declined \"" << declined.toStdString() << "\", switched on " << enabled;
         return ::testing::AssertionSuccess();
     }},
    {"CounterValue",
     [](TQozFile *F) {
         auto *var = static_cast<TQozVariable *>(
             F->InsertNew(F->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
         var->SetValue(0);
         var->SetIncrement(1);
         var->SaveAllSQL(true);
     },
     SetTheCounter,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The value set, then counted on: the abbreviation twice in another
         // application, a blank between.
         TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
         TKeyboard keys;
         if (auto ready = FocusTargetSeen(R, target, keys); !ready)
             return ready;
         for (const char *shown : {"41", "41 42"}) {
             if (!TypeSeen(keys, target, QStringLiteral("cn")))
                 return R.Fail(QStringLiteral("typing showed: ") + target.Line());
             keys.Type('q');
             if (!target.WaitLine(QLatin1String(shown)))
                 return R.Fail(QStringLiteral("the target shows: ") + target.Line());
             keys.Type(' ');
             if (!target.WaitLine(QLatin1String(shown) + u' '))
                 return R.Fail(QStringLiteral("the target shows: ") + target.Line());
         }
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         int value = -1;
         WriteDatabaseWith(R.Database(), R.Data(), [&](TQozFile *f) {
             for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                 if (auto *v = dynamic_cast<TQozVariable *>(n))
                     value = v->Value();
         });
         if (value != 43)
             return ::testing::AssertionFailure() << "stored value " << value << " after two uses of 41";
         return ::testing::AssertionSuccess();
     }},
    {"Permissions",
     [](TQozFile *F) {
         F->InsertNew(F->LastChild(), dtFolder, QStringLiteral("Shared"), QString(), false)->SaveAllSQL(true);
     },
     OnlyMeMayChange,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         const QString fields = OpenPermissionsWindow(R);
         Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
         QThread::msleep(300);
         if (!fields.trimmed().endsWith(QStringLiteral("rows 1 1")))
             return R.Fail(QStringLiteral("the permissions window after the restart: ") + fields);
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // Read as the user the program runs for.
         QString write, read;
         bool found = false;
         WriteDatabaseWith(
             R.Database(), R.Data(),
             [&](TQozFile *f) {
                 for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                     if (TCustomQozFolder *folder = n->AsFolder();
                         folder && n->Description() == QLatin1String("Shared") && folder->Permissions()) {
                         found = true;
                         write = folder->Permissions()->WriteUsers();
                         read = folder->Permissions()->ReadUsers();
                     }
             },
             {}, GetCurrentUserName());
         // The database lists whoever may change a folder among its readers too.
         const QString user = GetCurrentUserName();
         if (!found || write != user || (!read.isEmpty() && read != user))
             return ::testing::AssertionFailure() << "stored: folder found " << found << ", write \""
                                                  << write.toStdString() << "\", read \"" << read.toStdString() << '"';
         return ::testing::AssertionSuccess();
     }},
    {"GlobalVariableInTheVariablesWindow",
     [](TQozFile *F) {
         AddSavedPhrase(F, QStringLiteral("sgv"), QStringLiteral("{#set -name river -content Thames -save}set"));
         AddSavedPhrase(F, QStringLiteral("wgv"), QStringLiteral("on the {{river}}"));
     },
     TypeIntoTheVariablesWindow,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (auto typed = TypedExpands(R.Run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("wgv "),
                                       QStringLiteral("on the Danube "));
             !typed)
             return typed << "\n" << R.Log().right(3000).toStdString();
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The start after the change made the variable a phrase of the
         // variables' folder: it holds what was typed in the window, once.
         QStringList held;
         const QMap<QString, QString> tree = StoredTree(R);
         for (auto it = tree.begin(); it != tree.end(); ++it)
             if (it.key().endsWith(QLatin1String("/river")))
                 held << it.key() + u'=' + it.value();
         if (held.size() != 1 || !held.front().endsWith(QLatin1String("=Danube")))
             return ::testing::AssertionFailure()
                    << "the variable's phrases: " << held.join(u',').toStdString() << "; the items: "
                    << tree.keys().join(u',').toStdString();
         return ::testing::AssertionSuccess();
     }},
    {"TwoTrees",
     {},
     SwitchToTheTwoTrees,
     [](TRestartRun &R) -> ::testing::AssertionResult {
         // The phrase list is back beside the folder tree, under its caption.
         if (!R.WaitLog(QStringLiteral("Tree captions: ")) || !ShowsTwoTrees(R.Run))
             return R.Fail(QStringLiteral("after the restart: ") +
                           LastLogLine(R.Run, QStringLiteral("Tree captions: ")));
         return ::testing::AssertionSuccess();
     },
     [](TRestartRun &R) -> ::testing::AssertionResult {
         if (!ConfigHas(R, QStringLiteral("<TreeViewMode>1</TreeViewMode>")))
             return ::testing::AssertionFailure() << "the settings file lost the two trees";
         return ::testing::AssertionSuccess();
     },
     NewUsersOneTree},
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
        if (row.Prepare) {
            ASSERT_TRUE(row.Prepare(r));
        }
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
        ASSERT_EQ(r.Run.StartAgain(QStringLiteral(BVX_PROGRAM),
                                   r.Args + QStringList{QStringLiteral("-shutdown")}),
                  0);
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
