// The frames that list what the display has: the keyboard layouts of the X
// server (after setxkbmap us,de) and the windows and programs of the window
// focus frame, with windows of a test program open (the program's own
// windows are left out by the window lists themselves, by its file name).
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/node_layout_frames.h"
#include "macrodialogs/program_frames.h"
#include "macrodialogs/source_frames.h"
#include "macros/macro_dialog_runner.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
bool RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList Items(const QComboBox *C)
{
    QStringList out;
    for (int i = 0; i < C->count(); ++i)
        out << C->itemText(i);
    return out;
}
} // namespace

TEST(WindowLayoutFrames, LayoutsOfTheServer)
{
    ASSERT_TRUE(RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us,de")}));
    const QList<TKeyboardLayoutItem> layouts = ListKeyboardLayouts();
    ASSERT_EQ(layouts.size(), 2);
    EXPECT_EQ(layouts[0].KLID, QStringLiteral("00000409"));
    EXPECT_EQ(layouts[1].KLID, QStringLiteral("00000407"));
    struct TCase {
        const char *Text;
        int Selected;
        const char *Back;
    };
    const TCase cases[] = {
        {"00000407", 1, "00000407"},
        {"00000409", 0, "00000409"},
        // Another letter case or an unknown layout: the first one.
        {"0000040a", 0, "00000409"},
        {"", 0, "00000409"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TLayoutForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(Items(f.LayCombo), (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
        EXPECT_EQ(f.LayCombo->currentIndex(), c.Selected);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back));
    }
    // A layout without a known identifier is not offered.
    ASSERT_TRUE(RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us,xx")}) ||
                RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
    EXPECT_EQ(ListKeyboardLayouts().size(), 1);
}

TEST(WindowLayoutFrames, FocusListsTheWindowsOfOtherPrograms)
{
    QTemporaryDir tmp;
    const QString argsFile = tmp.path() + QStringLiteral("/argv.txt");
    QProcess titles;
    titles.start(QStringLiteral(BVX_WINDOW_TITLES),
                 {argsFile, QStringLiteral("Test Window One"), QStringLiteral("Test Window Two")});
    ASSERT_TRUE(titles.waitForStarted());
    TFocusForm f;
    const QDeadlineTimer deadline(20000);
    do {
        QApplication::processEvents();
        f.SetParameters(QString());
        if (Items(f.WndEdit).contains(QStringLiteral("Test Window Two")))
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    const QStringList windows = Items(f.WndEdit);
    EXPECT_TRUE(windows.contains(QStringLiteral("Test Window One"))) << windows.join(u'|').toStdString();
    EXPECT_TRUE(windows.contains(QStringLiteral("Test Window Two")));
    const QStringList programs = Items(f.ProcessCombo);
    EXPECT_TRUE(programs.contains(QStringLiteral("bvx_window_titles"))) << programs.join(u'|').toStdString();
    // The program's windows follow the program field.
    f.ProcessCombo->setEditText(QStringLiteral("bvx_window_titles"));
    EXPECT_EQ(Items(f.WndEdit).size(), 2);
    f.ProcessCombo->setEditText(QStringLiteral("no-such-program"));
    EXPECT_TRUE(Items(f.WndEdit).isEmpty());
    titles.kill();
    titles.waitForFinished();
    QFile argv(argsFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    EXPECT_EQ(argv.readAll(), QByteArray("Test Window One\nTest Window Two\n"));
}

namespace
{
// Shows Row's dialog in the host on the display, lets Act work on its frame,
// saves a picture of the window as <Name>.png and cancels.
void ShowAndSave(int Row, const QString &Params, const char *Name,
                 const std::function<void(TMacroInsertDialog &)> &Act = {})
{
    // The program's own texts, as a user reads them.
    AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    AppLanguage().SetCurrentLanguage(0);
    InstallMacroDialogs();
    bool shown = false;
    SetModalRunner([&](QDialog &D) {
        auto *host = qobject_cast<TMacroInsertDialog *>(&D);
        if (!host)
            return int(mrCancel);
        D.show();
        QTest::qWaitForWindowExposed(&D);
        if (Act)
            Act(*host);
        QTest::qWait(200);
        D.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + QLatin1String(Name) +
                      QStringLiteral(".png"));
        shown = true;
        return int(mrCancel);
    });
    QString result;
    EXPECT_FALSE(ShowMacroDialog(Row, true, false, result, 0, false, QString(), QString(), Params));
    EXPECT_TRUE(shown) << Name;
    SetModalRunner({});
}
} // namespace

// The dialogs as the user sees them: the url dialog with fixture browsers and
// the desktop's default marked, the layout dialog after setxkbmap us,de and
// the SQL dialog's test on a real database file.
TEST(WindowLayoutFrames, DialogsShowTheirLists)
{
    QTemporaryDir tmp;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(tmp.path() + QStringLiteral("/apps/applications"));
    for (const auto &[file, name] : {std::pair{"web1.desktop", "Web One"}, std::pair{"web2.desktop", "Web Two"}}) {
        QFile f(tmp.path() + QStringLiteral("/apps/applications/") + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=/usr/bin/" + file +
                " %u\nMimeType=x-scheme-handler/http;\n");
    }
    {
        QFile m(tmp.path() + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("[Default Applications]\nx-scheme-handler/http=web2.desktop\n");
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + QStringLiteral("/none")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(tmp.path() + QStringLiteral("/apps")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path()));
    QStringList browsers;
    ShowAndSave(21, QStringLiteral("https://example.org -browser Web One"), "brevantix_url_dialog",
                [&](TMacroInsertDialog &D) {
                    auto *f = qobject_cast<TUrlForm *>(D.Frame());
                    ASSERT_NE(f, nullptr);
                    browsers = Items(f->BrowserCombo);
                });
    ASSERT_EQ(browsers.size(), 4);
    EXPECT_TRUE(browsers[0].endsWith(QStringLiteral("(Web Two)"))) << browsers[0].toStdString();
    EXPECT_EQ(browsers.mid(1, 2), (QStringList{QStringLiteral("Web One"), QStringLiteral("Web Two")}));
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    ASSERT_TRUE(RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us,de")}));
    QStringList layouts;
    ShowAndSave(50, QStringLiteral("00000407"), "brevantix_layout_dialog", [&](TMacroInsertDialog &D) {
        auto *f = qobject_cast<TLayoutForm *>(D.Frame());
        ASSERT_NE(f, nullptr);
        layouts = Items(f->LayCombo);
        EXPECT_EQ(f->LayCombo->currentText(), QStringLiteral("German"));
    });
    EXPECT_EQ(layouts, (QStringList{QStringLiteral("English"), QStringLiteral("German")}));

    QString shown;
    const QString db = tmp.path() + QStringLiteral("/t.db");
    ShowAndSave(138, QStringLiteral("-connectionstring DriverID=SQLite;Database=%1 -query select 1").arg(db),
                "brevantix_sql_dialog", [&](TMacroInsertDialog &D) {
                    auto *f = qobject_cast<TMacroDlgSQL *>(D.Frame());
                    ASSERT_NE(f, nullptr);
                    QTest::mouseClick(f->TestQueryBtn, Qt::LeftButton);
                    shown = f->TestResultLbl->text();
                });
    EXPECT_EQ(shown, QStringLiteral("1"));
    ShowAndSave(18, QStringLiteral("-file \"/opt/my tools/tool\" -params \"a -b\""), "brevantix_run_dialog");
    ShowAndSave(6, QStringLiteral("-to Sales -subject Hi -body Line one"), "brevantix_mail_dialog");
    ShowAndSave(10, QStringLiteral("greet -random"), "brevantix_insert_dialog");
    ShowAndSave(130, QString(), "brevantix_xls_dialog");
    ShowAndSave(23, QStringLiteral("Untitled - Editor -windowstate maximize"), "brevantix_focus_dialog");
}
