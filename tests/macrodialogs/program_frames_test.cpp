// The frames of the macros that start or open something outside the
// program: texts into controls and back, the installed browsers of fixture
// desktop folders, the environment list and the window-focus options.
#include "macrodialogs/program_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/web_browser_list.h"
#include "phrasedata/test_doubles.h"
#include "platform/desktop/launcher.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Desktop folders of a test: XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CONFIG_HOME
// point into a temporary folder while the fixture lives.
class TDesktopFolders
{
public:
    TDesktopFolders()
    {
        for (const char *v : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            fSaved.append({v, qgetenv(v)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(fHome.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(fSystem.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fConfig.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(fConfig.path() + QStringLiteral("/none")));
    }
    ~TDesktopFolders()
    {
        for (const auto &[name, value] : fSaved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    void Entry(bool Home, const QString &Name, const QByteArray &Text)
    {
        const QString dir = (Home ? fHome.path() : fSystem.path()) + QStringLiteral("/applications");
        QDir().mkpath(dir);
        QFile f(dir + u'/' + Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }
    void MimeApps(const QByteArray &Text)
    {
        QFile f(fConfig.path() + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }
    static QByteArray Browser(const char *Name, const char *Exec)
    {
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + Name + "\nExec=" + Exec +
               "\nIcon=web-browser\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
    }

private:
    QTemporaryDir fHome, fSystem, fConfig;
    QList<std::pair<const char *, QByteArray>> fSaved;
};

// Two browsers, one program that is no browser, one forwarder of a virtual
// machine host, one hidden entry and one with the same program as web1.
void TwoBrowsers(TDesktopFolders &D)
{
    D.Entry(true, QStringLiteral("web1.desktop"), TDesktopFolders::Browser("Web One", "/usr/bin/web1 %u"));
    D.Entry(false, QStringLiteral("web2.desktop"), TDesktopFolders::Browser("Web Two", "\"/opt/web two/web2\" --new %U"));
    D.Entry(false, QStringLiteral("editor.desktop"),
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor %F\nMimeType=text/plain;\n");
    D.Entry(false, QStringLiteral("vmhost.desktop"),
            TDesktopFolders::Browser("Host Browser", "/mnt/hgfs/VMwareHostOpen.exe --url %u"));
    D.Entry(false, QStringLiteral("quiet.desktop"),
            "[Desktop Entry]\nType=Application\nName=Quiet\nNoDisplay=true\nExec=/usr/bin/quiet %u\n"
            "MimeType=x-scheme-handler/http;\n");
}
} // namespace

TEST(ProgramFrames, RunReadsPathArgumentsAndFolder)
{
    QTemporaryDir tmp;
    const QString tool = tmp.path() + QStringLiteral("/dir with blank/tool");
    struct TCase {
        QString Text, Path, Params, Dir;
        QString Back; // empty: the text itself
    };
    const TCase cases[] = {
        {QStringLiteral("-file \"%1\" -params \"a -b\"").arg(tool), tool, QStringLiteral("a -b"), QString(), QString()},
        {QStringLiteral("-file \"%1\" -params \"x\" -workdir \"%2\"").arg(tool, tmp.path()), tool, QStringLiteral("x"),
         tmp.path(), QString()},
        // A program alone, without the option, fills the path.
        {QStringLiteral("calc"), QStringLiteral("calc"), QString(), QString(), QStringLiteral("-file \"calc\"")},
        {QStringLiteral("\"/usr/bin/my tool\""), QStringLiteral("/usr/bin/my tool"), QString(), QString(),
         QStringLiteral("-file \"/usr/bin/my tool\"")},
        // Arguments without a path write nothing.
        {QStringLiteral("-params \"a b\""), QString(), QStringLiteral("a b"), QString(), QStringLiteral("\x01")},
        {QString(), QString(), QString(), QString(), QStringLiteral("\x01")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TRunForm f;
        f.SetParameters(c.Text);
        EXPECT_EQ(f.PathEdit->text(), c.Path);
        EXPECT_EQ(f.ParamEdit->text(), c.Params);
        EXPECT_EQ(f.DirEdit->text(), c.Dir);
        const QString back = c.Back == u"\x01" ? QString() : c.Back.isEmpty() ? c.Text : c.Back;
        EXPECT_EQ(f.GetParameters(), back);
    }
    TRunForm f;
    f.SetParameters(QStringLiteral("-file \"/opt/tools/Editor.AppImage\""));
    EXPECT_FALSE(f.GetAutoVarName().isEmpty());
    EXPECT_LE(f.GetAutoVarName().size(), 32);
}

TEST(ProgramFrames, OpenFolderSelectsAFileInItsFolder)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/a b/c.txt");
    struct TCase {
        QString Text, Path;
        bool Select;
        QString Back;
    };
    const TCase cases[] = {
        {QStringLiteral("/select, \"%1\"").arg(file), file, true, QString()},
        {QStringLiteral("/SELECT, %1").arg(file), file, true, QStringLiteral("/select, \"%1\"").arg(file)},
        {tmp.path(), tmp.path(), false, QString()},
        {QString(), QString(), false, QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TFolderDlg f;
        f.SetParameters(c.Text);
        EXPECT_EQ(f.MacroEditor->Text(), c.Path);
        EXPECT_EQ(f.SelCheck->isChecked(), c.Select);
        EXPECT_EQ(f.GetParameters(), c.Back.isEmpty() ? c.Text : c.Back);
    }
    TFolderDlg f;
    f.SetParameters(QStringLiteral("/select, \"%1\"").arg(file));
    f.SelCheck->setChecked(false);
    EXPECT_EQ(f.GetParameters(), file);
}

TEST(ProgramFrames, OpenKeepsItsTextAndTakesTheRowsFilter)
{
    TOpenForm f;
    f.SetCurMacroIndex(27);
    f.SetParameters(QStringLiteral("~/notes -x.txt"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("~/notes -x.txt"));
    EXPECT_FALSE(f.Filter.isEmpty());
    TOpenForm g;
    g.SetCurMacroIndex(92);
    EXPECT_TRUE(g.Filter.isEmpty());
}

TEST(ProgramFrames, BrowserListFollowsTheDesktopEntries)
{
    TDesktopFolders d;
    TwoBrowsers(d);
    d.Entry(false, QStringLiteral("web1copy.desktop"), TDesktopFolders::Browser("Web One Copy", "/usr/bin/web1"));
    d.MimeApps("[Default Applications]\nx-scheme-handler/http=web1copy.desktop;web2.desktop;\n");
    const TWebBrowserList list;
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i)
        rows << QStringLiteral("%1=%2%3").arg(list.Items(i).Name(), list.Items(i).Command(),
                                            list.Items(i).IsDefault() ? QStringLiteral(" *") : QString());
    // Of two entries with the default's program only the first is marked.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Web One=/usr/bin/web1 *"), QStringLiteral("Web One Copy=/usr/bin/web1"),
                                 QStringLiteral("Web Two=/opt/web two/web2")}));
    // The url macro's browser option reads the same list.
    EXPECT_EQ(InstalledBrowserCommand(QStringLiteral("web two")), QStringLiteral("/opt/web two/web2"));
    EXPECT_EQ(list.CommandOf(QStringLiteral("WEB TWO")), InstalledBrowserCommand(QStringLiteral("web two")));

    // Without mimeapps for links the HTML handler is the default; without
    // either nothing is marked.
    d.MimeApps("[Default Applications]\ntext/html=web2.desktop\n");
    const TWebBrowserList html;
    EXPECT_TRUE(html.Items(2).IsDefault());
    EXPECT_FALSE(html.Items(0).IsDefault());
    d.MimeApps("");
    const TWebBrowserList none;
    for (int i = 0; i < none.Count(); ++i)
        EXPECT_FALSE(none.Items(i).IsDefault());
}

TEST(ProgramFrames, UrlSelectsTheBrowserAndTheWait)
{
    TDesktopFolders d;
    TwoBrowsers(d);
    d.MimeApps("[Default Applications]\nx-scheme-handler/http=web2.desktop\n");
    TUrlForm f;
    f.SetParameters(QStringLiteral("x -wait -timeout 5000 -browser Web One"));
    // Default item, two browsers, other program.
    ASSERT_EQ(f.BrowserCombo->count(), 4);
    EXPECT_TRUE(f.BrowserCombo->itemText(0).contains(QStringLiteral("Web Two")));
    EXPECT_EQ(f.BrowserCombo->currentText(), QStringLiteral("Web One"));
    EXPECT_TRUE(f.WaitCheck->isChecked());
    EXPECT_EQ(f.TimeoutEdit->Position(), 5000);
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("x"));
    EXPECT_FALSE(f.CustomBrowserEdit->isVisibleTo(&f));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("x -wait -timeout 5000 -browser Web One"));

    struct TCase {
        QString Text, Address;
        bool Wait;
        int Item; // -1: the last
        QString Back;
    };
    const TCase cases[] = {
        // The wait option of a nested macro belongs to it.
        {QStringLiteral("{#calc -wait}"), QStringLiteral("{#calc -wait}"), false, 0, QString()},
        {QStringLiteral("http://a.example -wait -timeout 0"), QStringLiteral("http://a.example"), true, 0,
         QStringLiteral("http://a.example -wait")},
        {QStringLiteral("http://a.example -timeout abc"), QStringLiteral("http://a.example"), false, 0,
         QStringLiteral("http://a.example")},
        {QStringLiteral("http://b.example -browser web two"), QStringLiteral("http://b.example"), false, 2,
         QStringLiteral("http://b.example -browser Web Two")},
        {QString(), QString(), false, 0, QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        f.SetParameters(c.Text);
        EXPECT_EQ(f.MacroEditor->Text(), c.Address);
        EXPECT_EQ(f.WaitCheck->isChecked(), c.Wait);
        EXPECT_EQ(f.BrowserCombo->currentIndex(), c.Item < 0 ? f.BrowserCombo->count() - 1 : c.Item);
        EXPECT_EQ(f.GetParameters(), c.Back.isEmpty() ? c.Text : c.Back);
    }
    // An unknown name is a program of the user's, expanded against the
    // current folder and shown in the path field.
    f.SetParameters(QStringLiteral("http://c.example -browser mybrowser"));
    EXPECT_EQ(f.BrowserCombo->currentIndex(), f.BrowserCombo->count() - 1);
    EXPECT_EQ(f.CustomBrowserEdit->text(), QDir::current().absoluteFilePath(QStringLiteral("mybrowser")));
    EXPECT_TRUE(f.CustomBrowserEdit->isVisibleTo(&f));
    EXPECT_TRUE(f.WaitCheck->isEnabled());
    // A path outside the program's folder is written as it is; one beside
    // the program relative to its folder.
    f.CustomBrowserEdit->setText(QStringLiteral("/opt/other/browser"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("http://c.example -browser /opt/other/browser"));
    f.CustomBrowserEdit->setText(QCoreApplication::applicationDirPath() + QStringLiteral("/tools/browser"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("http://c.example -browser tools/browser"));
    // A named browser cannot wait for the page.
    f.SetParameters(QStringLiteral("http://c.example -browser Web Two"));
    EXPECT_FALSE(f.WaitCheck->isEnabled());
}

TEST(ProgramFrames, EnvironmentVariableIsWrittenBetweenPercentSigns)
{
    qputenv("BVX_FRAME_TEST", "value of the test");
    struct TCase {
        const char *Typed, *Written;
    };
    const TCase cases[] = {
        {"TEMP", "%TEMP%"}, {"%TEMP", "%TEMP%"}, {"TEMP%", "%TEMP%"}, {" %TEMP% ", "%TEMP%"}, {"", ""}, {"%", "%%"},
    };
    TEnvForm f;
    f.SetParameters(QString());
    // Every variable of the process is offered.
    EXPECT_GE(f.EnvCombo->findText(QStringLiteral("%BVX_FRAME_TEST%")), 0);
    EXPECT_EQ(f.EnvCombo->findText(QStringLiteral("%PATH%")) >= 0, qEnvironmentVariableIsSet("PATH"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        f.EnvCombo->setEditText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Written));
    }
    f.SetParameters(QStringLiteral("%BVX_FRAME_TEST%"));
    EXPECT_EQ(f.PreviewLbl->text(), QStringLiteral("value of the test"));
    EXPECT_EQ(f.GetAutoVarName(), QStringLiteral("%BVX_FRAME_TEST%"));
    qunsetenv("BVX_FRAME_TEST");
}

TEST(ProgramFrames, FocusReadsTitleStateAndProgram)
{
    struct TCase {
        const char *Text, *Title;
        int State;
        const char *Exe, *Back;
    };
    const TCase cases[] = {
        {"Untitled - Editor -windowstate MAXIMIZE -exe editor.exe", "Untitled - Editor", 1, "editor.exe",
         "Untitled - Editor -windowstate maximize -exe editor.exe"},
        // The silent option is read and not written again.
        {"Notes -silent -windowstate hide", "Notes", 5, "", "Notes -windowstate hide"},
        {"Notes -windowstate sideways", "Notes", 0, "", "Notes"},
        // The title option wins over the rest.
        {"ignored -window Title", "Title", 0, "", "Title"},
        {"", "", 0, "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TFocusForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.WndEdit->currentText(), QString::fromUtf8(c.Title));
        EXPECT_EQ(f.StateCombo->currentIndex(), c.State);
        EXPECT_EQ(f.ProcessCombo->currentText(), QString::fromUtf8(c.Exe));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back));
    }
}
