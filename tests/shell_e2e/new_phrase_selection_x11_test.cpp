// A new user makes a phrase of what is selected in another application: with
// "hello" selected there, the new-phrase hotkey of a new user's settings
// (Ctrl+Alt+C) copies it into a new phrase of the user's phrase database and
// puts the clipboard back as it was; with nothing selected the program window
// opens on a new phrase instead, and the clipboard is put back as well.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The clipboard's text as another program pasting now would get it.
QString ClipboardText()
{
    QCoreApplication::processEvents();
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool WaitClipboard(const QString &Text)
{
    return WaitFor([&] { return ClipboardText() == Text; }, 5000);
}

// What the user sees, kept for a look.
void Shot(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(
            qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + Name +
            QStringLiteral(".png"));
}

// A left click at a point of the screen.
void ClickScreen(QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void PressNewPhraseHotkey()
{
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+c")});
}

// The description dialog of the new phrase, once it shows (empty when it does not).
QString DescriptionDialog()
{
    QString window;
    WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("Input phrase description")})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 10000);
    return window;
}

} // namespace

TEST(NewPhraseFromSelectionOnDisplay, TheSelectionBecomesAPhraseAndTheClipboardComesBack)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Hook Ready")));
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    // What the user had copied before.
    ASSERT_TRUE(target.OwnClipboard(QStringLiteral("copied before"), QString()));
    ASSERT_TRUE(WaitClipboard(QStringLiteral("copied before")));

    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("hello")));
    ASSERT_TRUE(target.SelectLine());
    PressNewPhraseHotkey();
    // A new user's program asks for the description first; OK keeps the one offered.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase dialog"), 10000)) << run.LogText().right(3000).toStdString();
    const QString dialog = DescriptionDialog();
    ASSERT_FALSE(dialog.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(300);
    // Press and release through the display's keyboard: the dialog closes
    // on the press.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase: "), 10000)) << run.LogText().right(3000).toStdString();
    const QString log = run.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("New phrase from the selection in bvx_text_target")))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("UnBlocking keyboard after copy for new phrase creation")));
    EXPECT_TRUE(WaitClipboard(QStringLiteral("copied before")))
        << ClipboardText().toStdString() << "\n" << run.LogText().right(4000).toStdString();
    // The hotkey itself never reached the application, and typing goes on.
    EXPECT_EQ(target.Line(), QStringLiteral("hello"));
    // The dialog had the focus: the user goes back to the application.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(target.Window())});
    ASSERT_TRUE(target.Focus(false));
    ASSERT_TRUE(target.Clear());
    EXPECT_TRUE(TypeSeen(keys, target, QStringLiteral("ab")));

    // Nothing selected: the program window opens on a new phrase.
    ASSERT_TRUE(target.Clear());
    ASSERT_TRUE(target.Focus(false));
    PressNewPhraseHotkey();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase wizard: "), 10000)) << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Nothing selected for a new phrase in bvx_text_target")));
    // The program window, not the wizard's balloon beside it.
    QString window;
    WaitFor(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Brevantix v")})
                         .section(u'\n', -1);
            return !window.isEmpty();
        },
        20000);
    ASSERT_FALSE(window.isEmpty());
    // Its caption tells the version.
    EXPECT_TRUE(Xdotool({QStringLiteral("getwindowname"), window}).startsWith(QStringLiteral("Brevantix v")))
        << Xdotool({QStringLiteral("getwindowname"), window}).toStdString();
    EXPECT_TRUE(WaitClipboard(QStringLiteral("copied before"))) << ClipboardText().toStdString();
    // The editor's balloons lead through the new phrase: the description,
    // its text, the trigger list; Next goes on, Back goes back.
    QPoint back;
    const auto step = [&](int Step, const QString &Control) {
        const QRegularExpression re(
            QStringLiteral(
                "New phrase wizard step %1 at %2, next at (\\d+),(\\d+), back at (\\d+),(\\d+)")
                .arg(Step)
                .arg(Control));
        QPoint next;
        WaitFor(
            [&] {
                QRegularExpressionMatch m;
                for (auto it = re.globalMatch(run.LogText()); it.hasNext();)
                    m = it.next();
                if (m.hasMatch()) {
                    next = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                    back = QPoint(m.captured(3).toInt(), m.captured(4).toInt());
                }
                return !next.isNull();
            },
            10000);
        return next;
    };
    const QPoint description = step(0, QStringLiteral("DescEdit"));
    ASSERT_FALSE(description.isNull()) << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    Shot(QStringLiteral("brevantix_new_phrase_wizard"));
    ClickScreen(description);
    const QPoint content = step(1, QStringLiteral("RichMemo"));
    ASSERT_FALSE(content.isNull()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_new_phrase_wizard_text"));
    ClickScreen(content);
    const QPoint triggers = step(2, QStringLiteral("TriggersFrame"));
    ASSERT_FALSE(triggers.isNull()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_new_phrase_wizard_triggers"));
    // Back: the balloon at the text again; it stays while the program ends.
    ClickScreen(back);
    EXPECT_TRUE(WaitFor(
        [&] {
            return run.LogText().count(QStringLiteral("New phrase wizard step 1 at RichMemo")) == 2;
        },
        10000))
        << run.LogText().right(3000).toStdString();
    // The name of the new phrase is being edited in its row.
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QStringList texts;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(n))
                texts << p->Description() + u'=' + p->PlainTextForExecution();
    }));
    // One press, one phrase.
    EXPECT_EQ(texts.count(QStringLiteral("hello=hello")), 1) << texts.join(u',').toStdString();
}
