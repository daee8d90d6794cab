// Requests from outside the window's own controls: the command line a second
// start hands over, one setting changed by a remote command, a control
// operated by name, a settings file to load, the server of a network file
// and the answers of the search for servers on the local network.
#include "mainwindow/window_home.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"

#include "dialogs/settings_window.h"
#include "mainwindow/frame/outside_requests.h"
#include "mainwindow/tray/main_tray.h"
#include "settings/settings_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(OutsideRequests, AHandedOverCommandLineSplitsAtBlanksOutsideQuotes)
{
    struct Case {
        const char *what;
        QString text;
        QStringList args;
    };
    const Case cases[] = {
        {"a quoted part inside an argument",
         QStringLiteral("-open=\"/tmp/d/A B.qzp\" -nohook"),
         {"-open=/tmp/d/A B.qzp", "-nohook"}},
        {"tabs, line ends and leading blanks separate",
         QStringLiteral("  \t-a\r\n-b\x01-c "),
         {"-a", "-b", "-c"}},
        {"an empty quote pair is no argument",
         QStringLiteral("\"\" -a \"\"\"\"  \"\"-b"),
         {"-a", "-b"}},
        {"quotes inside a quoted run group and go",
         QStringLiteral("\"say \"\"hi\"\"\""),
         {"say hi"}},
        {"a tab inside quotes stays", QStringLiteral("\"tab\there\""), {"tab\there"}},
        {"an open quote runs to the end", QStringLiteral("-exec=\"a b"), {"-exec=a b"}},
        {"nothing", QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitInstanceArguments(c.text), c.args) << c.what;
}

TEST(OutsideRequests, ASQLServerAnswerNeedsTwoPartsAndGivesTheStatisticsOnlyFromAFourth)
{
    struct Case {
        const char *answer;
        bool valid;
        const char *database, *statistics;
    };
    const Case cases[] = {
        {"3|db.lan", true, "3|db.lan", ""},
        {"3|db.lan|x", true, "3|db.lan", ""},
        {"3|db.lan|x|", true, "3|db.lan", ""},
        {"3|db.lan|x|stats.lan", true, "3|db.lan", "3|stats.lan"},
        {"db.lan", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const TSQLServerAnswer a = ParseSQLServerAnswer(QString::fromUtf8(c.answer));
        EXPECT_EQ(a.Valid, c.valid);
        EXPECT_EQ(a.DatabaseLocation, QString::fromUtf8(c.database));
        EXPECT_EQ(a.StatisticsLocation, QString::fromUtf8(c.statistics));
    }
}

namespace
{

class OutsideWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        DlgFlags.fill(true);
        fWnd = fHome.StartWindow();
        SetMessageSink([this](QWidget *, const QString &Text, const QString &Caption, int) {
            fBoxes << Caption + QStringLiteral(": ") + Text;
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        SetMessageSink({});
        SetModalRunner({});
        fWnd.reset();
        DlgFlags.fill(true);
        Log.SetActive(false);
    }
    QString ConfigFile() const
    {
        return ChooseSettingsFile(fWnd->Settings().Context(), QString(), nullptr);
    }
    QString Balloon() const { return fWnd->Tray().TrayIcon()->BalloonHint(); }
    int FileCount() const { return int(fWnd->PhraseFiles()->MainFile().FilesCount()); }
    QString OwnDatabase() const
    {
        TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        return file ? file->SQLLocation().section(u'|', 1) : QString();
    }
    // Answers every modal question with Result and counts them.
    void AnswerQuestions(int Result)
    {
        SetModalRunner([this, Result](QDialog &D) {
            fQuestions << D.windowTitle();
            return Result;
        });
    }

    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fBoxes, fQuestions;
};

} // namespace

TEST_F(OutsideWindow, ASetSettingWritesTheFileAndItsBalloonLeadsToTheSetting)
{
    struct Case {
        const char *what;
        const char *section, *name;
        int type;
        const char *value;
        const char *stored; // as config.xml holds it afterwards
        int bubble;         // -1: the balloon that opens nothing
    };
    const Case cases[] = {
        {"a delay, as a number", "Expert", "KeyDelay", 1, "25", "25", 34},
        {"a number that is none", "Expert", "KeyDelay", 1, "fast", "0", 34},
        {"the key's case does not matter", "Expert", "keydelay", 1, "7", "7", 34},
        {"a Boolean without a value counts as on", "General", "DoClipCache", 2, "", "1", 7},
        {"a Boolean off", "General", "DoClipCache", 2, "false", "0", 7},
        {"a key no settings page shows", "General", "SomethingElse", 0, "x y", "x y", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fWnd->Expansion().PendingHelpBubble = 99;
        fWnd->ApplyConfigValue(QString::fromUtf8(c.section), QString::fromUtf8(c.name), c.type,
                               QString::fromUtf8(c.value));
        TXMLConfigFile ini(ConfigFile(), QStringLiteral("utf-8"), kSettingsSkeleton);
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.name),
                                 QStringLiteral("-")),
                  QString::fromUtf8(c.stored));
        EXPECT_EQ(fWnd->Expansion().PendingHelpBubble, c.bubble);
        EXPECT_EQ(fWnd->Tray().BalloonKind(), c.bubble >= 0 ? 16 : 0) << Balloon().toStdString();
        EXPECT_EQ(fWnd->Expansion().BalloonKind, fWnd->Tray().BalloonKind());
    }
    // The window took the file's value at once.
    fWnd->ApplyConfigValue(QStringLiteral("Expert"), QStringLiteral("KeyDelay"), 1,
                           QStringLiteral("12"));
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Expert"), QStringLiteral("KeyDelay")), 12);
    // Its click opens the settings with the balloon of that setting.
    AnswerQuestions(mrCancel);
    fWnd->Expansion().ProcBalloonClick(QString());
    EXPECT_EQ(fQuestions.size(), 1) << "the settings window";
    ASSERT_NE(fWnd->Dialogs().SettingsForm(), nullptr);
    // Balloon 34 points at the delays.
    EXPECT_EQ(fWnd->Dialogs().SettingsForm()->BubbleTextInd, 2517 + 34);
    EXPECT_EQ(fWnd->Dialogs().SettingsForm()->SwitchToTab, int(spDelays));
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("OpenSettings: 34, -1")))
        << fWnd->ForwardedActions().join(u'\n').toStdString();
}

TEST_F(OutsideWindow, AControlNamedFromOutsideIsOperated)
{
    // Controls of the window's own panels, as other processes name them.
    auto *panel = new QWidget(fWnd.get());
    panel->setObjectName(QStringLiteral("OutsidePanel"));
    auto *box = new QCheckBox(panel);
    box->setObjectName(QStringLiteral("OutsideCheck"));
    box->setChecked(true);
    auto *radio = new QRadioButton(panel);
    radio->setObjectName(QStringLiteral("OutsideRadio"));
    auto *button = new QPushButton(panel);
    button->setObjectName(QStringLiteral("OutsideButton"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *tabs = new QTabWidget(panel);
    tabs->addTab(new QWidget, QStringLiteral("one"));
    auto *second = new QWidget;
    second->setObjectName(QStringLiteral("OutsideSecondPage"));
    tabs->addTab(second, QStringLiteral("two"));
    // Another panel holds a box of the same name: the chain tells them apart.
    auto *other = new QWidget(fWnd.get());
    other->setObjectName(QStringLiteral("OtherPanel"));
    auto *otherBox = new QCheckBox(other);
    otherBox->setObjectName(QStringLiteral("OutsideCheck"));
    otherBox->setChecked(true);

    QAction *syntax = fWnd->NamedAction(QStringLiteral("SyntaxAct"));
    int triggered = 0;
    QObject::connect(syntax, &QAction::triggered, [&] { ++triggered; });

    fWnd->ExecCtrlCommand(QStringLiteral("SyntaxAct;0"));
    EXPECT_EQ(triggered, 1) << "an action runs whatever the state";
    fWnd->ExecCtrlCommand(QStringLiteral("OtherPanel,OutsideCheck;0"));
    EXPECT_FALSE(otherBox->isChecked());
    EXPECT_TRUE(box->isChecked()) << "the box of the other panel stays";
    fWnd->ExecCtrlCommand(QStringLiteral("OutsidePanel,OutsideCheck;0"));
    EXPECT_FALSE(box->isChecked());
    fWnd->ExecCtrlCommand(QStringLiteral("OutsidePanel,OutsideCheck"));
    EXPECT_TRUE(box->isChecked()) << "no state: ticked";
    fWnd->ExecCtrlCommand(QStringLiteral("OutsideRadio;0"));
    EXPECT_TRUE(radio->isChecked()) << "a radio button is chosen";
    fWnd->ExecCtrlCommand(QStringLiteral("OutsideButton"));
    EXPECT_EQ(clicks, 1);
    fWnd->ExecCtrlCommand(QStringLiteral("OutsideSecondPage"));
    EXPECT_EQ(tabs->currentWidget(), second);
    // A name nothing has operates nothing.
    fWnd->ExecCtrlCommand(QStringLiteral("NoSuchControl;0"));
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OutsideWindow, ASettingsFileNamedOnASecondStartIsLoadedOrReported)
{
    // A file with another value: loaded, and a balloon names it.
    fWnd->SaveSettings(QString(), true);
    const QString other = fHome.Home.filePath(QStringLiteral("team-config.xml"));
    ASSERT_TRUE(QFile::copy(ConfigFile(), other));
    {
        TXMLConfigFile ini(other, QStringLiteral("utf-8"), kSettingsSkeleton);
        ini.WriteInteger(QStringLiteral("Expert"), QStringLiteral("KeyDelay"), 41);
        ini.UpdateFile(false);
    }
    fWnd->ProcInstanceCommand(QStringLiteral("\"-configfile=%1\"").arg(other));
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Expert"), QStringLiteral("KeyDelay")), 41);
    EXPECT_EQ(fWnd->Tray().BalloonKind(), 25);
    EXPECT_TRUE(Balloon().contains(other)) << Balloon().toStdString();
    EXPECT_TRUE(fBoxes.isEmpty());
    // A file that does not parse: an error box, the settings as they were.
    const QString broken = fHome.Home.filePath(QStringLiteral("broken.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<xml><qozconfig><Expert><KeyDelay>3</Key");
    f.close();
    fWnd->ReloadSettings(broken);
    ASSERT_EQ(fBoxes.size(), 1);
    EXPECT_TRUE(fBoxes.first().startsWith(QStringLiteral("Error: ")))
        << fBoxes.first().toStdString();
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Expert"), QStringLiteral("KeyDelay")), 41);
}

TEST_F(OutsideWindow, ADatabaseToOpenAndAPhraseToRunArriveInThatOrder)
{
    const QString path = fHome.Home.filePath(QStringLiteral("A B.qozdb"));
    ASSERT_TRUE(QFile::copy(OwnDatabase(), path));
    const int before = FileCount();
    // The open choice: opened beside the user's files.
    AnswerQuestions(mrOk);
    fWnd->ProcInstanceCommand(QStringLiteral("-exec=Team/Greeting \"-open=%1\"").arg(path));
    EXPECT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(FileCount(), before + 1) << "the quoted path arrived whole";
    const QStringList done = fWnd->ForwardedActions();
    const qsizetype opened = done.indexOf(QStringLiteral("OpenPhraseFile: ") + path);
    const qsizetype ran = done.indexOf(QStringLiteral("ExecPhraseByID: Team/Greeting"));
    ASSERT_GE(opened, 0) << done.join(u'\n').toStdString();
    ASSERT_GE(ran, 0);
    EXPECT_LT(opened, ran);
}

TEST_F(OutsideWindow, ADatabaseServerFoundOnTheNetworkIsOpenedOnlyWhenTheUserSaysSo)
{
    const auto answer = [this](const char *Name, const char *Rest) {
        return QStringLiteral("12|") + fHome.Home.filePath(QString::fromUtf8(Name)) +
               QString::fromUtf8(Rest);
    };
    const int before = FileCount();
    // The first answer asks too, and No opens nothing.
    AnswerQuestions(mrNo);
    fWnd->FileCommands().DoUDPSQLFound(answer("lan.qozdb", ""));
    EXPECT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(FileCount(), before);
    EXPECT_FALSE(
        fWnd->Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("SQLServerSwitched")));
    // The same answer again is not asked about again.
    fWnd->FileCommands().DoUDPSQLFound(answer("lan.qozdb", ""));
    EXPECT_EQ(fQuestions.size(), 1);
    // Another with two parts: Yes opens it and sets no statistics location.
    AnswerQuestions(mrYes);
    fWnd->FileCommands().DoUDPSQLFound(answer("team.qozdb", ""));
    EXPECT_EQ(fQuestions.size(), 2);
    EXPECT_EQ(FileCount(), before + 1);
    EXPECT_TRUE(
        fWnd->Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("SQLServerSwitched")));
    EXPECT_TRUE(fWnd->Settings()
                    .Str(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"))
                    .isEmpty());
    // A fourth part names the statistics database, taken while none is set.
    fWnd->FileCommands().DoUDPSQLFound(answer("more.qozdb", "|x|") +
                        fHome.Home.filePath(QStringLiteral("stats.qozdb")));
    EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase")),
              QStringLiteral("12|") + fHome.Home.filePath(QStringLiteral("stats.qozdb")));
    // A one-part answer is no answer; the question switched off asks and opens nothing.
    const int files = FileCount();
    fWnd->FileCommands().DoUDPSQLFound(QStringLiteral("somehost"));
    DlgFlags[18] = false;
    fWnd->FileCommands().DoUDPSQLFound(answer("quiet.qozdb", ""));
    EXPECT_EQ(fQuestions.size(), 3);
    EXPECT_EQ(FileCount(), files);
}

TEST_F(OutsideWindow, ANetworkFileTakesItsServerOrLooksForItAgain)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    auto *file = static_cast<TQozFile *>(
        main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Net"), QString(), false));
    ASSERT_NE(file, nullptr);
    file->SetDoUDP(false);
    // "auto": the stored server, found by the search again.
    fWnd->FileCommands().SetFileServer(file, QStringLiteral("auto"));
    EXPECT_TRUE(file->DoUDP());
    // The choice cancelled: done, nothing changed, the search not held off.
    QString offered;
    fWnd->FileCommands().ChooseFileServer = [&](const QString &Server, bool) {
        offered = Server;
        EXPECT_TRUE(fWnd->FileCommands().Discovery().Suppressed) << "no search while the user chooses";
        return QString();
    };
    EXPECT_EQ(fWnd->FileCommands().SetFileServer(file, QString()), 0);
    EXPECT_FALSE(fWnd->FileCommands().Discovery().Suppressed);
    EXPECT_TRUE(file->DoUDP());
    EXPECT_EQ(offered, file->ServerLocation());
}

TEST_F(OutsideWindow, APhraseFileNamedFromOutsideIsOpenedOrTakenAsTheNewPlaceOfOne)
{
    TQozFile *own = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(own, nullptr);
    const QString moved = fHome.Home.filePath(QStringLiteral("moved.qozdb"));
    ASSERT_TRUE(QFile::copy(OwnDatabase(), moved));
    const int before = FileCount();
    struct Case {
        const char *what;
        int result;   // of the choice window
        bool replace; // "take the location" chosen
        int files;    // added
    };
    for (const Case c :
         {Case{"cancelled", mrCancel, false, 0}, Case{"its place taken", mrOk, true, 0}}) {
        SCOPED_TRACE(c.what);
        SetModalRunner([&](QDialog &D) {
            if (auto *choice = dynamic_cast<TOpenDialogEx *>(&D); choice && c.replace)
                choice->ReplaceRd->setChecked(true);
            return c.result;
        });
        fWnd->Sink().OpenPhraseFile(moved);
        EXPECT_EQ(FileCount(), before + c.files);
    }
    EXPECT_EQ(own->SQLLocation().section(u'|', 1), moved) << "the user's file now lives there";
    // The choice switched off: opened as a further file without a question.
    const QString another = fHome.Home.filePath(QStringLiteral("another.qozdb"));
    ASSERT_TRUE(QFile::copy(moved, another));
    DlgFlags[25] = false;
    AnswerQuestions(mrCancel);
    fWnd->Sink().OpenPhraseFile(another);
    EXPECT_TRUE(fQuestions.isEmpty());
    EXPECT_EQ(FileCount(), before + 1);
    // A file that cannot be opened says so.
    fWnd->Sink().OpenPhraseFile(fHome.Home.filePath(QStringLiteral("missing.qozdb")));
    EXPECT_TRUE(Balloon().contains(QStringLiteral("missing.qozdb"))) << Balloon().toStdString();
}
