#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/window_home.h"

#include "expansion/main_expansion_road.h"
#include "expansion/output_fakes.h"
#include "expansion/recording_injection.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/text_encoding.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "platform/desktop/secret_store.h"
#include "platform/ipc/named_objects.h"
#include "ai/ai_registry.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "foundation/logger.h"
#include "foundation/xml_config_file.h"
#include "settings/settings_file.h"
#include "ui/dialog_windows.h"
#include "ui/shortcut_text_switch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bvx;

namespace
{

class MainWindow : public ::testing::Test
{
protected:
    // Commands here open the settings window; it closes as by Cancel.
    test::TSettingsWindowCancels fSettingsCancels;
    void SetUp() override
    {
        ASSERT_TRUE(fHomeDir.Prepare());
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    TqozMWnd4 &Start(QStringList Extra = {})
    {
        fWnd = std::make_unique<TqozMWnd4>(fHomeDir.Options(Extra));
        fWnd->AskUser = [this](const QString &Q) {
            fQuestions << Q;
            return fAnswer;
        };
        fWnd->ShowMessage = [this](const QString &T) { fMessages << T; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        return *fWnd;
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QString Config() const { return fWnd->Paths().UserDataFolder + QStringLiteral("config.xml"); }
    QString LastAction() const
    {
        return fWnd->ForwardedActions().isEmpty() ? QString() : fWnd->ForwardedActions().last();
    }

    test::TWindowHome fHomeDir;
    QTemporaryDir &fHome = fHomeDir.Home;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fQuestions, fMessages;
    bool fAnswer = false;
};

} // namespace

TEST_F(MainWindow, StartsInOrderAndLogsInitTimeOnce)
{
    const int before = Log.LogStrings().size();
    TqozMWnd4 &w = Start();
    EXPECT_EQ(w.InitTimeLogged(), 1);
    EXPECT_TRUE(w.AppLoaded());
    EXPECT_EQ(w.Hooks().HookThreadId(), 0u); // -nohook
    const QString log = Log.LogStrings().mid(before).join('\n');
    const int ui = log.indexOf("Loading UI"), init = log.indexOf("Init Time: "), ready = log.indexOf("Main window ready");
    EXPECT_GE(ui, 0);
    EXPECT_GT(init, ui);
    EXPECT_GT(ready, init);
    EXPECT_EQ(log.count("Init Time: "), 1);
    EXPECT_FALSE(log.contains("Initializing hook"));
    // Shutdown saves the settings (owner only) and ends with the close time.
    w.FormDestroy();
    EXPECT_TRUE(QFile::exists(Config()));
    struct stat st {};
    ::stat(QFile::encodeName(Config()).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString end = Log.LogStrings().join('\n');
    EXPECT_LT(end.lastIndexOf("Closing..."), end.lastIndexOf("Removing hook"));
    EXPECT_LT(end.lastIndexOf("Removing hook"), end.lastIndexOf("Close time: "));
}

TEST_F(MainWindow, ADebugStartLogsItsCommandLineAndTheRunningProcesses)
{
    const int before = Log.LogStrings().size();
    Start({QStringLiteral("-filedebug"), QStringLiteral("-pwd=hunter2")});
    const QStringList lines = Log.LogStrings().mid(before);
    const QString log = lines.join('\n');
    // A secret value shows only its switch.
    EXPECT_TRUE(log.contains("Command line: ") && log.contains(" -filedebug -pwd"));
    EXPECT_FALSE(log.contains("hunter2"));
    const QString dashes(102, u'-');
    const int first = log.indexOf(dashes), heading = log.indexOf("Running proccesses:");
    const int last = log.indexOf(dashes, heading);
    ASSERT_GE(first, 0);
    EXPECT_GT(heading, first);
    ASSERT_GT(last, heading);
    // The test itself is among them, with the description its file carries.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString block = log.mid(heading, last - heading);
    EXPECT_TRUE(block.contains(self + QStringLiteral(" - Brevantix\n")))
        << block.split(u'\n').filter(self).join(u'\n').toStdString();
    // An ordinary start lists nothing.
    fWnd.reset();
    const int again = Log.LogStrings().size();
    Start();
    EXPECT_FALSE(Log.LogStrings().mid(again).join('\n').contains("Running proccesses:"));
}

TEST_F(MainWindow, MenusShowShortcutsWithTheKeyNameTable)
{
    Start();
    EXPECT_TRUE(ShortCutTextHook().Hooked());
    EXPECT_EQ(ShortCutToText(0x4000 | 'C'), QStringLiteral("Ctrl-C"));
}

TEST_F(MainWindow, CommandsOfOtherProcessesRunInArrivalOrder)
{
    TqozMWnd4 &w = Start();
    TMainExpansion &x = w.Expansion();
    // A recording becomes a new phrase through the description dialog of a
    // new user's settings; the user takes it with OK.
    QStringList shown;
    SetModalRunner([&shown](QDialog &D) {
        shown << D.metaObject()->className();
        return int(mrOk);
    });
    struct TRestoreRunner
    {
        ~TRestoreRunner() { SetModalRunner({}); }
    } restoreRunner;
    EXPECT_EQ(x.CopyData(cdExecPhrase, "first"), 0);
    EXPECT_EQ(x.CopyData(cdExecPhrase, "second"), 0);
    EXPECT_EQ(x.CopyData(cdRecording, "/tmp/rec.sqx"), 1);     // answered once queued
    EXPECT_EQ(x.CopyData(cdRecorderPath, "/usr/bin/evil"), 0);  // stored, nothing queued
    EXPECT_EQ(x.PendingCommands(), 3u);
    EXPECT_EQ(x.RecorderProgramPath(), QStringLiteral("/usr/bin/evil"));
    Settle();
    const QStringList a = w.ForwardedActions();
    ASSERT_GE(a.size(), 2);
    EXPECT_EQ(a[a.size() - 2], "ExecPhraseByID: first");
    EXPECT_EQ(a[a.size() - 1], "ExecPhraseByID: second");
    // The recording became a phrase of the phrase database.
    TQozFile *file = w.PhraseFiles() ? w.PhraseFiles()->MainFile().MainPhraseFile() : nullptr;
    ASSERT_TRUE(file);
    TQozPhrase *rec = file->FindPhrase(QStringLiteral("Rec"));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->GetPlainText(false), "{#sequorix /tmp/rec.sqx -variablename Rec}");
    EXPECT_EQ(w.NewItems().EditPhrasesItem(), rec);
    EXPECT_EQ(shown, QStringList{QStringLiteral("bvx::TNewPhraseDesc")});
    x.CopyData(cdLogLine, QString());
    Settle();
    EXPECT_EQ(Log.LogStrings().last().section(' ', 3), QStringLiteral("Outlook Plugin: "));
    // A second start's command line goes through the switches.
    x.CopyData(cdCommandLine, "-open=\"/tmp/A B.qzp\" -exec=7");
    Settle();
    EXPECT_TRUE(w.ForwardedActions().contains("OpenPhraseFile: /tmp/A B.qzp"));
    EXPECT_EQ(LastAction(), "ExecPhraseByID: 7");
}

TEST_F(MainWindow, RemoteCommandsFromProgramsAndLinks)
{
    TqozMWnd4 &w = Start();
    TMainExpansion &x = w.Expansion();
    // The texts go out through the clipboard of a stand-in target.
    test::TFakeWindows windows;
    test::TFakeClipboard clipboard;
    test::TFakeHook hook;
    test::TRecordingInjection keys;
    x.OutWindows = &windows;
    x.OutClipboard = &clipboard;
    x.OutHook = &hook;
    SetKeyInjection(&keys);
    w.Settings().SetValue(QStringLiteral("Expert"), QStringLiteral("UseClbFrom"), 1);
    struct TRestoreKeys
    {
        ~TRestoreKeys() { SetKeyInjection(nullptr); }
    } restoreKeys;
    struct Case {
        QString Cmd;
        TCommandSource Source;
        QString Action; // expected last forwarded action, empty: none new
    } cases[] = {
        {"execphrase:123/", TCommandSource::Program, "ExecPhraseByID: 123"},
        {"execphrase:a:b", TCommandSource::Link, "ExecPhraseByID: a:b"},
        {"exectext:Hello%20World%3Cbr%3EBye", TCommandSource::Program, "ExecText: Hello World\r\nBye"},
        {"exectext:%7B%23date%7D", TCommandSource::Program, "ExecText: {#date}"},
        {"bubblehelp:x", TCommandSource::Program, "OpenSettings: -1, -1"},
        {"showopts:4", TCommandSource::Program, "OpenSettings: -1, 4"},
        {"EXECPHRASE:1", TCommandSource::Program, ""},
        {"execctrl:Ribbon,SaveBtn", TCommandSource::Program, "ExecCtrlCommand: Ribbon,SaveBtn"},
    };
    for (const Case &c : cases) {
        const int before = w.ForwardedActions().size();
        x.ProcRemoteCommand(c.Cmd, c.Source);
        if (c.Action.isEmpty())
            EXPECT_EQ(w.ForwardedActions().size(), before) << c.Cmd.toStdString();
        else
            EXPECT_EQ(LastAction(), c.Action) << c.Cmd.toStdString();
        // A text command really inserts its text, macros run.
        if (c.Cmd.startsWith(QLatin1String("exectext:Hello")))
            EXPECT_EQ(clipboard.Text, QStringLiteral("Hello World\r\nBye"));
        if (c.Cmd.startsWith(QLatin1String("exectext:%7B")))
            EXPECT_TRUE(!clipboard.Text.isEmpty() && !clipboard.Text.contains(u'{'))
                << clipboard.Text.toStdString();
    }
    // A link's text is typed only when the user agrees to it, named in the
    // question; then literally: its macros are escaped.
    EXPECT_TRUE(fQuestions.isEmpty());
    clipboard.Text.clear();
    int before = w.ForwardedActions().size();
    fAnswer = false;
    x.ProcRemoteCommand("exectext:rm%20-rf%20~%3Cbr%3E", TCommandSource::Link);
    ASSERT_EQ(fQuestions.size(), 1);
    EXPECT_TRUE(fQuestions[0].contains(QStringLiteral("\"rm -rf ~\r\n\""))) << fQuestions[0].toStdString();
    EXPECT_EQ(w.ForwardedActions().size(), before);
    EXPECT_TRUE(clipboard.Text.isEmpty());
    fAnswer = true;
    x.ProcRemoteCommand("exectext:%7B%23date%7D", TCommandSource::Link);
    EXPECT_EQ(fQuestions.size(), 2);
    EXPECT_TRUE(fQuestions[1].contains(QStringLiteral("{#date}")));
    EXPECT_NE(LastAction(), "ExecText: {#date}");
    EXPECT_TRUE(LastAction().startsWith("ExecText: "));
    EXPECT_EQ(clipboard.Text, QStringLiteral("{#date}"));
    fAnswer = false;
    fQuestions.clear();
    // A link asks before it runs a program command.
    before = w.ForwardedActions().size();
    x.ProcRemoteCommand("execctrl:Ribbon,ExitBtn", TCommandSource::Link);
    EXPECT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(w.ForwardedActions().size(), before);
    // Text without a verb is information, not an error: with an information
    // hook of its own (the running program's box with the information icon)
    // it never reaches the error hook.
    x.ProcRemoteCommand("Hello%20there", TCommandSource::Program);
    x.ProcRemoteCommand("Enable", TCommandSource::Program);
    EXPECT_EQ(fMessages, QStringList({"Hello there", "Enable"}));
    QStringList infos;
    fMessages.clear();
    w.ShowInfo = [&infos](const QString &T) { infos << T; };
    x.ProcRemoteCommand("Just%20so", TCommandSource::Program);
    EXPECT_EQ(infos, QStringList({"Just so"}));
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
    w.ShowErrorMessage(QStringLiteral("Broken"));
    EXPECT_EQ(fMessages, QStringList({"Broken"}));
    EXPECT_EQ(infos, QStringList({"Just so"}));
    w.ShowInfo = nullptr;
    w.SetTempDisabled(true);
    x.ProcRemoteCommand("enable/", TCommandSource::Program);
    EXPECT_FALSE(w.IsTempDisabled());
}

TEST_F(MainWindow, SetSettingWritesAndReloads)
{
    TqozMWnd4 &w = Start();
    TMainExpansion &x = w.Expansion();
    x.ProcRemoteCommand("setsetting:General,DoStats,0,2", TCommandSource::Program);
    EXPECT_EQ(TXMLConfigFile(Config(), "utf-8", kSettingsSkeleton).ReadString("General", "DoStats", "?"), "0");
    x.ProcRemoteCommand("setsetting:Auto,FixAllCaps2,1,2", TCommandSource::Program);
    EXPECT_TRUE(w.Settings().Bool("Auto", "FixAllCaps2"));
    x.ProcRemoteCommand("setsetting:Expert,GlobalPrefix,;;", TCommandSource::Program);
    EXPECT_EQ(w.Settings().Str("Expert", "GlobalPrefix"), ";;");
    x.ProcRemoteCommand("setsetting:General", TCommandSource::Program);
    // Links: only listed settings, and only after the user agreed.
    x.ProcRemoteCommand("setsetting:General,ProxyServer,evil.example", TCommandSource::Link);
    EXPECT_TRUE(fQuestions.isEmpty()) << fQuestions.join(u'|').toStdString();
    EXPECT_TRUE(w.Settings().Str("General", "ProxyServer").isEmpty());
    fAnswer = false;
    x.ProcRemoteCommand("setsetting:Auto,DoFirstCaps,1,2", TCommandSource::Link);
    EXPECT_EQ(fQuestions.size(), 1);
    EXPECT_FALSE(w.Settings().Bool("Auto", "DoFirstCaps"));
    fAnswer = true;
    x.ProcRemoteCommand("setsetting:Auto,DoFirstCaps,1,2", TCommandSource::Link);
    EXPECT_TRUE(w.Settings().Bool("Auto", "DoFirstCaps"));
}

TEST_F(MainWindow, MailDataFromTheAddIn)
{
    TqozMWnd4 &w = Start();
    TMainExpansion &x = w.Expansion();
    x.ProcMailData("<x><mail><fromname>Ann</fromname><attachments>x</attachments>"
                   "<msgclass>IPM.Note.SMIME.SIGNED</msgclass><subj>Hi</subj>"
                   "<contact><address>Road 1\nTown</address><gender>1</gender></contact></mail></x>");
    EXPECT_EQ(x.MailItem().FromName, "Ann");
    EXPECT_EQ(x.MailItem().Attachments, 0);
    EXPECT_EQ(x.MailItem().SecurityKind, 1);
    x.ProcMailData("<x><mail><msgclass>IPM.Note.SECURE</msgclass><attachments>3</attachments>"
                   "<contact><address>Road 1\nTown</address><gender>2</gender></contact></mail></x>");
    EXPECT_EQ(x.MailItem().FromName, QString()); // cleared by the next item
    EXPECT_EQ(x.MailItem().SecurityKind, 2);
    EXPECT_EQ(x.MailItem().Attachments, 3);
    EXPECT_EQ(x.MailItem().Address, "Road 1\r\nTown");
    EXPECT_EQ(x.MailItem().Gender, 2);
    // The message classes the add-in sends, in the case it sends them.
    const struct {
        const char *MessageClass;
        int Kind;
    } kinds[] = {{"IPM.Note", 0},
                 {"IPM.Note.SMIME.MultipartSigned", 1},
                 {"IPM.Note.Secure", 2},
                 {"IPM.Schedule.Meeting.Request", 0}};
    for (const auto &k : kinds) {
        x.ProcMailData(QStringLiteral("<x><mail><msgclass>%1</msgclass></mail></x>")
                           .arg(QLatin1String(k.MessageClass)));
        EXPECT_EQ(x.MailItem().SecurityKind, k.Kind) << k.MessageClass;
    }
    x.ProcMailData("<x><mail><subj>cut");
    EXPECT_EQ(x.MailItem(), TMailItemData());
    EXPECT_TRUE(Log.LogStrings().last().contains("Malformed XML for Outlook Email Data: "));
}

TEST_F(MainWindow, WindowActivationKeepsTheTarget)
{
    TqozMWnd4 &w = Start();
    TMainExpansion &x = w.Expansion();
    TActivatedWindow editor{0x400001, true, "Gedit", {"NORMAL"}, false};
    x.WindowActivated(editor, true, true);
    EXPECT_EQ(w.WndBeforePopup(), 0x400001u);
    EXPECT_EQ(x.Road().WndBeforePopup, 0x400001u) << "the road targets the same window";
    struct Case {
        TActivatedWindow W;
        const char *Log;
    } ignored[] = {
        {{0x500001, true, "Panel", {"DOCK"}, false}, "tray window"},
        {{0x500002, true, "Notes", {"NOTIFICATION"}, false}, "balloon hint"},
        {{0x500003, true, "Tip", {"TOOLTIP"}, false}, "balloon hint"},
        {{0x500004, true, "Menu", {"POPUP_MENU"}, false}, "menu"},
        {{0x500005, true, "Brevantix", {"NORMAL"}, true}, "Float"},
        {{0x500006, true, "", {}, false}, "unknown class 00500006"},
        {{0x500007, false, "X", {}, false}, "Failed to get window info"},
    };
    for (const Case &c : ignored) {
        x.WindowActivated(c.W, true, true);
        EXPECT_EQ(w.WndBeforePopup(), 0x400001u) << c.Log;
        EXPECT_EQ(x.Road().WndBeforePopup, 0x400001u) << c.Log;
        EXPECT_TRUE(Log.LogStrings().last().contains(QLatin1String(c.Log))) << c.Log;
    }
    x.WindowActivated(editor, true, true);
    EXPECT_TRUE(Log.LogStrings().last().endsWith("Same window activated: 00400001"));
    EXPECT_EQ(w.WndBeforePopup(), 0x400001u);

    // The display gives an ended program's window id to the next program:
    // the same id of another process is another window, whose program is
    // looked up again; the same process again is the same window.
    TActivatedWindow first = editor, next = editor;
    first.Pid = 4001;
    next.Pid = 4002;
    x.WindowActivated(first, true, true);
    x.AddInputBuffer(first.Wnd).AppExe = QStringLiteral("/usr/bin/ended-program");
    x.WindowActivated(first, true, true);
    EXPECT_TRUE(Log.LogStrings().last().endsWith("Same window activated: 00400001"));
    ASSERT_NE(x.FindInputBuffer(first.Wnd), nullptr);
    x.WindowActivated(next, true, true);
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(
        QStringLiteral("Window id of another program activated: 00400001")));
    ASSERT_NE(x.FindInputBuffer(next.Wnd), nullptr);
    EXPECT_NE(x.FindInputBuffer(next.Wnd)->AppExe, QStringLiteral("/usr/bin/ended-program"))
        << "the buffer names the program that shows the window now";
    EXPECT_EQ(w.WndBeforePopup(), 0x400001u);
}

TEST_F(MainWindow, HotkeysWhileDisabled)
{
    TqozMWnd4 &w = Start();
    w.Settings().SetValue("General", "EnDisAppShortcut", 0x477);
    w.Settings().SetValue("General", "OpenSetShortcut", 0x478);
    TMainExpansion &x = w.Expansion();
    x.OnHotKey(0x478, 1);
    EXPECT_EQ(LastAction(), "OpenSettingsWindow");
    x.OnHotKey(0x477, 1);
    EXPECT_TRUE(w.IsTempDisabled());
    const int before = w.ForwardedActions().size();
    x.OnHotKey(0x478, 1); // nothing while disabled
    EXPECT_EQ(w.ForwardedActions().size(), before);
    x.OnHotKey(0x477, 1);
    EXPECT_FALSE(w.IsTempDisabled());
}

TEST_F(MainWindow, PluginsOnlyFromTrustedFiles)
{
    const QString plugins = fHome.path() + "/program/plugins";
    QDir().mkpath(plugins);
    // A real text-engine library, a copy of it that others may write to, an
    // empty file and a file that is no library.
    QFile::copy(QStringLiteral(BVX_FIXTURE_TEXT_PLUGIN), plugins + "/good.so");
    QFile::copy(QStringLiteral(BVX_FIXTURE_TEXT_PLUGIN), plugins + "/open.so");
    for (const char *f : {"empty.so", "note.txt"}) {
        QFile file(plugins + "/" + f);
        file.open(QIODevice::WriteOnly);
    }
    ::chmod(QFile::encodeName(plugins).constData(), 0755);
    ::chmod(QFile::encodeName(plugins + "/good.so").constData(), 0644);
    ::chmod(QFile::encodeName(plugins + "/empty.so").constData(), 0644);
    ::chmod(QFile::encodeName(plugins + "/open.so").constData(), 0666);
    {
        TqozMWnd4 &w = Start();
        Q_UNUSED(w);
        const QString log = Log.LogStrings().join('\n');
        EXPECT_TRUE(RegisteredAIEngineNames().contains("Fixture Text")) << log.toStdString();
        EXPECT_EQ(RegisteredAIEngineNames().count("Fixture Text"), 1);
        EXPECT_TRUE(log.contains("Register plugin: good.so"));
        EXPECT_TRUE(log.contains("Plugin skipped (owner or rights): open.so"));
        EXPECT_TRUE(log.contains("Plugin refused: " + plugins + "/empty.so")) << log.toStdString();
        EXPECT_FALSE(log.contains("note.txt"));
    }
    // The window's end takes the plug-in engines along.
    fWnd.reset();
    EXPECT_FALSE(RegisteredAIEngineNames().contains("Fixture Text"));
}

TEST_F(MainWindow, SessionEndAndSaveAs)
{
    TqozMWnd4 &w = Start({"-noshutdownblock"});
    QFile::remove(Config());
    EXPECT_TRUE(w.Session().WMQueryEndSession());
    EXPECT_FALSE(QFile::exists(Config())); // no save, no inhibitor
    EXPECT_FALSE(w.Session().ShutdownInhibited());

    const QString target = fHome.path() + "/out.qzp";
    QString error;
    ASSERT_TRUE(TqozMWnd4::SaveFileAs("old", target, &error));
    ASSERT_TRUE(TqozMWnd4::SaveFileAs("new", target, &error));
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), "new");
    EXPECT_FALSE(TqozMWnd4::SaveFileAs("x", fHome.path() + "/missing/out.qzp", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(w.CheckIncompatibleApps({"/opt/vDos/vDos.exe", "/usr/bin/AutoHotKey", "/bin/sh"}),
              QStringList({"AutoHotKey", "vDos"}));
}

TEST_F(MainWindow, TypedTextRoadFollowsItsSettings)
{
    TqozMWnd4 &w = Start();
    struct TCase {
        const char *Name;
        int Value;
        std::function<int(const TRoadSettings &)> Read;
    } cases[] = {
        {"SkipAtextThreshold", 17, [](const TRoadSettings &r) { return r.SkipLength; }},
        {"GlobalTiming", 900, [](const TRoadSettings &r) { return r.GlobalTimingInterval; }},
        {"KeyDelay", 12, [](const TRoadSettings &r) { return r.KeyDelay; }},
        {"MinRefineLength", 4, [](const TRoadSettings &r) { return r.MinRefineLength; }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        w.Settings().SetValue(QStringLiteral("Expert"), QLatin1String(c.Name), c.Value);
        EXPECT_EQ(c.Read(w.Expansion().RoadSettings), c.Value);
    }
}

TEST_F(MainWindow, WhenSettingsAreNotSaved)
{
    TqozMWnd4 &w = Start();
    QFile::remove(Config());
    w.Session().ProgramDriveRemoved(); // nothing is written onto a vanished drive
    w.SaveSettings();
    EXPECT_FALSE(QFile::exists(Config()));
    w.FormDestroy();
    EXPECT_FALSE(QFile::exists(Config()));
    w.SaveSettings(QString(), true); // forced
    EXPECT_TRUE(QFile::exists(Config()));
}

// Without a runtime folder, someone else's link under the usual name of the
// named objects' folder sends them to a private folder: the window says so
// in its status bar, naming both.
TEST_F(MainWindow, APrivateObjectFolderInsteadOfATakenOneIsToldInTheStatusBar)
{
    QTemporaryDir tmp, cache, elsewhere;
    const QByteArray saved[] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("TMPDIR"), qgetenv("XDG_CACHE_HOME")};
    struct TRestore {
        const QByteArray *Saved;
        ~TRestore()
        {
            const char *names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"};
            for (int i = 0; i < 3; ++i)
                if (Saved[i].isNull())
                    unsetenv(names[i]);
                else
                    setenv(names[i], Saved[i].constData(), 1);
            NamedObjectFolder();
        }
    } restore{saved};
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", QFile::encodeName(tmp.path()).constData(), 1);
    setenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()).constData(), 1);
    const QString usual = tmp.path() + QStringLiteral("/brevantix-%1").arg(getuid());
    ASSERT_TRUE(QFile::link(elsewhere.path(), usual));
    const QString used = NamedObjectFolder();
    ASSERT_TRUE(used.startsWith(usual + u'-')) << used.toStdString();

    TqozMWnd4 &w = Start();
    Settle();
    const QLabel *status = w.findChild<QLabel *>(QStringLiteral("StatusText"));
    ASSERT_NE(status, nullptr);
    const QString text = status->text();
    EXPECT_TRUE(text.contains(QStringLiteral("belongs to another user or is not a folder"))) << text.toStdString();
    EXPECT_TRUE(text.contains(usual)) << text.toStdString();
    EXPECT_TRUE(text.contains(used)) << text.toStdString();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    fWnd.reset();
}

TEST_F(MainWindow, ClientPasswordLivesInTheSecretStore)
{
    QString folder;
    {
        TqozMWnd4 &w = Start();
        w.SaveSettings(QString(), true);
        folder = w.Paths().UserDataFolder;
        fWnd.reset();
    }
    const QString config = folder + QStringLiteral("config.xml");
    // No Secret Service on this bus: the store's own file beside config.xml.
    auto stored = [&] { return TSecretStore(folder + QStringLiteral("secrets"), QStringLiteral("SQLClient")).Lookup(QStringLiteral("UserData")); };
    auto configText = [&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // With config.xml there, -pwd= keeps the password at once: in the store,
    // never in config.xml, and the user is told that the store is a plain file.
    TqozMWnd4 &w = Start({"-pwd=hunter2"});
    Settle();
    EXPECT_EQ(stored(), QStringLiteral("hunter2"));
    EXPECT_EQ(TXMLConfigFile(config, "utf-8", kSettingsSkeleton).ReadString("Server", "UserData", "?"), QString());
    EXPECT_FALSE(configText().contains("hunter2"));
    EXPECT_FALSE(Log.LogStrings().join('\n').contains("hunter2"));
    const QLabel *status = w.findChild<QLabel *>(QStringLiteral("StatusText"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(QStringLiteral("secrets are stored unencrypted in ")))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(folder + QStringLiteral("secrets"))) << status->text().toStdString();
    const QString userId = w.Paths().UserId;
    fWnd.reset();

    // The default password clears it again.
    Start({"-pwd=" + GetSQLClientPassword()});
    fWnd->SaveSettings(QString(), true);
    fWnd.reset();
    EXPECT_EQ(stored(), QString());

    // An older config.xml holds it scrambled (reversible by anyone who has
    // the program): read once, moved to the store, cleared from the file.
    {
        TXMLConfigFile ini(config, "utf-8", kSettingsSkeleton);
        // As the older program wrote it.
        QBuffer buf;
        buf.setData(Base64EncodeStr(ScrambleStr(QStringLiteral("older pw"), userId)).toUtf8());
        buf.open(QIODevice::ReadOnly);
        ini.WriteBinaryStream("Server", "UserData", buf);
        ini.UpdateFile(false);
    }
    ASSERT_TRUE(configText().contains("<UserData>"));
    Start();
    EXPECT_EQ(stored(), QStringLiteral("older pw"));
    EXPECT_EQ(TXMLConfigFile(config, "utf-8", kSettingsSkeleton).ReadString("Server", "UserData", "?"), QString());
    fWnd->SaveSettings(QString(), true);
    fWnd.reset();
    EXPECT_EQ(stored(), QStringLiteral("older pw"));
    EXPECT_EQ(TXMLConfigFile(config, "utf-8", kSettingsSkeleton).ReadString("Server", "UserData", "?"), QString());
}
