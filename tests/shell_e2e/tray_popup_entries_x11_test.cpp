// The real program's tray pop-up below its phrases offers a new phrase from
// the selection, and Shift+Enter on an entry opens that phrase in the program
// window instead of inserting it; the Help tab's "Support" button opens the
// support page with the desktop's opener.
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Grabs the whole screen, not one window, into BVX_SCREENSHOT_DIR or else the temporary folder.
// Without a screen nothing is saved, and a failed save does not fail the test.
void Shot(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                   u'/' + Name);
}

// The last log line that starts with Head.
QString LastLine(TProgramRun &Session, const QString &Head)
{
    // One copy of the log serves both searches, since the program may write on between two reads.
    const QString log = Session.LogText();
    const qsizetype at = log.lastIndexOf(Head);
    // The length is the newline's place less the start: in "a\nTray pop-up: X\n" the head is at 2
    // and the newline at 16, which gives 14 characters. Without a match the result is empty.
    return at < 0 ? QString() : log.mid(at, log.indexOf(u'\n', at) - at).trimmed();
}

} // namespace

TEST(TrayPopupEntriesOnDisplay, ShiftEnterOpensTheEntrysPhraseForEditing)
{
    // Declared before the session and so destroyed after it: the folder with the phrase file
    // outlasts the session object.
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("entries.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            // The order matters: the expected pop-up line and the number of Down presses below
            // both rely on "Greeting" coming before "Farewell".
            for (const char *name : {"Greeting", "Farewell"}) {
                auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                    file->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
                p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {},
                           {}, nullptr, nullptr, {});
            }
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM))) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready")))
        << session.LogText().toStdString();
    // The hotkey is caught by the hook, so pressing it earlier would be useless.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready"), 30000))
        << session.LogText().toStdString();
    // The hook may not know the hotkey yet, so a press can be lost. Up to five are sent, each with
    // 3 seconds to take effect, and none once the pop-up's line is in the log.
    for (int attempt = 0;
         attempt < 5 && !session.LogText().contains(QStringLiteral("Tray pop-up: ")); ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+space")});
        WaitFor([&] { return session.LogText().contains(QStringLiteral("Tray pop-up: ")); }, 3000);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tray pop-up: "), 5000))
        << session.LogText().toStdString();
    // The phrases, then the fixed entry of a new user whose file may be written.
    EXPECT_EQ(LastLine(session, QStringLiteral("Tray pop-up: ")).toStdString(),
              "Tray pop-up: Greeting, Farewell | New phrase from the clipboard");
    QThread::msleep(500);
    Shot(QStringLiteral("brevantix_tray_popup_entries.png"));

    // The second entry, then Shift+Enter: the window opens on that phrase and
    // nothing is inserted.
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QThread::msleep(150);
    // The pop-up opens with no entry chosen: the first Down goes to "Greeting", this one to
    // "Farewell".
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QThread::msleep(150);
    Xdotool({QStringLiteral("key"), QStringLiteral("shift+Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tray pop-up: edit Farewell"), 10000))
        << session.LogText().right(3000).toStdString();
    // The line before shows that the pop-up asked for editing; this one shows that the window
    // really loaded the phrase.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Farewell"), 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_FALSE(ProgramWindow(session).isEmpty());
    // "TrayPopup: " is spelled differently from the "Tray pop-up: " lines awaited above, so those
    // do not match it. The check comes after the phrase has loaded, when the key press has been
    // dealt with.
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("TrayPopup: ")))
        << session.LogText().toStdString();
    QThread::msleep(500);
    Shot(QStringLiteral("brevantix_tray_popup_edit.png"));
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
}

TEST(SupportOnDisplay, TheSupportButtonOpensTheSupportPage)
{
    QTemporaryDir data;
    QString id;
    const QString list =
        WriteOnePhraseFile(data.filePath(QStringLiteral("support.qzp")), data.path() + u'/',
                           QStringLiteral("Any"), QStringLiteral("text"), id);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    // The desktop's opener stands in for the browser: it writes down what it
    // was asked to open.
    const QString bin = data.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opened = data.filePath(QStringLiteral("opened.txt"));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script appends each argument as a line of its own to the file. arg() replaces only %1
    // and leaves the %s for the shell's printf; the doubled backslash reaches the script as a
    // single one.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
    // Closing writes out the buffered text, so the script is complete before the program can run
    // it.
    opener.close();
    // A new file is not executable, and a search along PATH would pass over it and find the
    // desktop's real opener.
    opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    // Put in front, the folder is searched before the system's own. This must come before the
    // program starts, because a process gets its environment at its start.
    session.Env().insert(QStringLiteral("PATH"),
                         bin + u':' + session.Env().value(QStringLiteral("PATH")));
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // The Help tab must be open first, as the button's place is read from what the program logs
    // about its ribbon.
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabHelp")))
        << session.LogText().toStdString();
    const QPoint support = ButtonAt(session, QStringLiteral("SupportAct"));
    ASSERT_FALSE(support.isNull())
        << LastLine(session, QStringLiteral("Ribbon buttons: ")).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_help_tab.png"));
    Click(window, support);
    // The redirection in the script creates the file, so its existence shows that the opener was
    // called.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(opened); }, 10000))
        << session.LogText().right(2000).toStdString();
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Trimming removes the newline the script adds, without which the check of the ending would
    // fail.
    const QString url = QString::fromUtf8(file.readAll()).trimmed();
    // Only the scheme and the last part of the path are fixed; the host between them is left open.
    EXPECT_TRUE(url.startsWith(QLatin1String("https://")) &&
                url.endsWith(QLatin1String("/support/")))
        << url.toStdString();
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
}
