// When the running program looks for updates and what it does with a setup
// an earlier run left: the start-up look, the half-year reminder, the
// channel question and a failed hand-over.
#include "mainwindow/window_home.h"
#include "mainwindow/tray/main_status_bar.h"

#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/logger.h"
#include "integrations/update_check.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/services/update_config_dialog.h"
#include "mainwindow/tray/main_tray.h"
#include "support/test_signers.h"
#include "support/wait_events.h"
#include "ui/dialog_windows.h"
#include "ui/tray_icon.h"
#include "updater/update_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

constexpr int kVersion = 5002001; // 5.2.1

TDateTime Now()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
}

class UpdateFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("5.2.1"));
        ASSERT_TRUE(fHome.Prepare());
        UpdateState() = TUpdateState();
        const auto looked = [] { return Log.LogStrings().join('\n').count("CheckForUpdates -> Is needed?"); };
        const qsizetype before = looked();
        fWnd = fHome.StartWindow();
        ASSERT_TRUE(WaitWithEvents([&] { return looked() > before; }));
        ASSERT_NE(fWnd->Tray().TrayIcon(), nullptr);
    }
    void TearDown() override
    {
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
        UpdateRequestOptions() = {};
        UpdateEnvironment() = TUpdateEnvironment();
        Log.SetActive(false);
        QCoreApplication::setApplicationVersion(fVersion);
    }
    TSettings &S() { return fWnd->Settings(); }
    QString LeaveSetup()
    {
        const QString setup = QDir(fWnd->Paths().UpdateFolder).filePath("BrevantixSetup.deb.p7m");
        QFile f(setup);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("setup");
        return setup;
    }
    QString Notice() const { return fWnd->Tray().TrayIcon()->BalloonHint(); }

    QString fVersion;
    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(UpdateFlow, ASetupLeftInTheUpdateFolderIsOfferedAgainOrDeletedAtStart)
{
    struct Case {
        const char *what;
        int oldVersion;
        bool failedBefore;
        bool kept;
        int notice;
    };
    const std::vector<Case> cases = {
        {"the installation did not make the program newer", kVersion, false, true, 32},
        {"that installation failed here", kVersion, true, true, 35},
        {"the program is newer than at that installation", kVersion - 1000, false, false, 34},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString setup = LeaveSetup();
        S().SetValue("Hidden", "oldVersion", c.oldVersion);
        S().SetValue("General", "LastInstallCRC", QStringLiteral("1234"));
        fWnd->Updates().SetKeepUpdateFolder(false);
        if (c.failedBefore) {
            // The same setup once more: refused, the state says it was tried.
            UpdateState().LastInstallCRC = 0;
            S().SetValue("General", "LastInstallCRC", QString::number(FileCRC32(setup)));
            EXPECT_FALSE(fWnd->Updates().DoInstallUpdate(setup, true));
            EXPECT_EQ(fWnd->Updates().UpdateInstallState(), 4);
        }
        fWnd->Updates().CheckForUpdates();
        EXPECT_EQ(QFile::exists(setup), c.kept);
        EXPECT_EQ(fWnd->Tray().BalloonKind(), c.notice) << Notice().toStdString();
        EXPECT_EQ(fWnd->Updates().KeepUpdateFolder(), c.kept && !c.failedBefore);
        if (!c.kept) {
            EXPECT_EQ(S().Str("General", "LastInstallCRC"), QStringLiteral("0"));
            EXPECT_EQ(S().Int("Hidden", "oldVersion"), 0) << "an older mark is cleared";
        }
        QFile::remove(setup);
    }
}

TEST_F(UpdateFlow, ADueCheckStartsAtStartAndAHalfYearWithoutOneIsShown)
{
    // No server answers on this port: only the start of the check counts.
    S().SetValue("General", "UpdateRoot", QStringLiteral("http://127.0.0.1:9/"));
    S().SetValue("General", "CheckUpdates", 3);
    S().SetValue("General", "NextUpdate", Now() - 1.0);
    fWnd->Updates().CheckForUpdates();
    EXPECT_TRUE(Log.LogStrings().join('\n').contains("Connecting to Update Server"));
    EXPECT_NEAR(S().Float("General", "NextUpdate"), Now() + 7.0, 0.01) << "a week ahead while it runs";
    ASSERT_TRUE(WaitWithEvents([&] { return S().Float("General", "NextUpdate") < Now() + 1.0; }))
        << "a failed check tries again in 15 minutes";

    // Not due, but the last good check is half a year back: the status bar says so.
    S().SetValue("General", "NextUpdate", Now() + 3.0);
    S().SetValue("General", "LastUpdateSuccess", Now() - 200.0);
    fWnd->Updates().CheckForUpdates();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 10);
    EXPECT_TRUE(fWnd->StatusBar().StatusBarText().contains(QStringLiteral("looked for updates")))
        << fWnd->StatusBar().StatusBarText().toStdString();

    // With the checks off nothing is started.
    const qsizetype connects = Log.LogStrings().join('\n').count("Connecting to Update Server");
    S().SetValue("General", "CheckUpdates", 0);
    S().SetValue("General", "NextUpdate", Now() - 1.0);
    fWnd->Updates().CheckForUpdates();
    EXPECT_EQ(Log.LogStrings().join('\n').count("Connecting to Update Server"), connects);
}

TEST_F(UpdateFlow, TheChannelQuestionStoresTheChoice)
{
    struct Case {
        int index;
        bool beta, silent;
        int channel;
        bool betaStored;
    };
    for (const Case &c : std::vector<Case>{{0, false, false, 0, false},
                                           {2, false, true, 2, false},
                                           {4, false, false, 3, true}}) {
        SCOPED_TRACE(c.index);
        S().SetValue("General", "LastUpdateSuccess", Now() - 300.0);
        S().SetValue("General", "UpdateRoot", QStringLiteral("http://127.0.0.1:9/"));
        QString shown;
        QStringList messages;
        SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
            messages << Text;
            return int(IDOK);
        });
        SetModalRunner([&](QDialog &D) {
            auto *dlg = qobject_cast<TUpdateConfigDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            dlg->show();
            shown = QString::number(dlg->UpdatesCombo->currentIndex());
            dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                             QStringLiteral("/bvx_update_config.png"));
            // The warning stands beside "Do not check" only.
            dlg->UpdatesCombo->setCurrentIndex(0);
            EXPECT_TRUE(dlg->UpdWarnImg->isVisible());
            dlg->UpdatesCombo->setCurrentIndex(c.index);
            EXPECT_EQ(dlg->UpdWarnImg->isVisible(), c.index == 0);
            dlg->BetaCheck->setChecked(c.beta);
            // Switching silent installs on explains them.
            const qsizetype before = messages.size();
            dlg->SilentUpdateCheck->setChecked(c.silent);
            EXPECT_EQ(messages.size() - before, c.silent ? 1 : 0);
            dlg->hide();
            return int(mrOk);
        });
        messages.clear();
        fWnd->Updates().DoUpdateNag();
        const bool betaBuild = fWnd->CommandLine().BetaBuild;
        EXPECT_EQ(shown, QStringLiteral("1")) << "major versions are offered first";
        // A beta build always checks, and for betas.
        const bool refused = c.channel == 0 && betaBuild;
        EXPECT_EQ(S().Int("General", "CheckUpdates"), refused ? 1 : c.channel);
        EXPECT_EQ(messages.size(), (c.silent ? 1 : 0) + (refused ? 1 : 0)) << messages.join(u'|').toStdString();
        EXPECT_EQ(S().Bool("General", "CheckBetaUpdates"), c.betaStored || betaBuild);
        EXPECT_EQ(S().Bool("General", "SilentUpdates"), c.silent);
        if (c.channel == 0 && !refused)
            EXPECT_NEAR(S().Float("General", "LastUpdateSuccess"), Now(), 0.01) << "no reminder for half a year";
        else
            EXPECT_TRUE(Log.LogStrings().join('\n').contains("Connecting to Update Server"));
    }
}

TEST_F(UpdateFlow, TheQuestionComesBackOnALaterOpeningAfterHalfAYearWithoutChecks)
{
    int asked = 0;
    SetModalRunner([&](QDialog &D) {
        if (qobject_cast<TUpdateConfigDlg *>(&D))
            ++asked;
        return int(mrCancel);
    });
    S().SetValue("General", "CheckUpdates", 0);
    S().SetValue("General", "LastUpdateSuccess", Now() - 181.0);
    fWnd->ShowProgramWindow();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0) << "not at the first opening";
    fWnd->hide();
    fWnd->ShowProgramWindow();
    ASSERT_TRUE(WaitWithEvents([&] { return asked == 1; }));
    // A recent check, or checks on, ask nothing.
    S().SetValue("General", "LastUpdateSuccess", Now() - 10.0);
    fWnd->hide();
    fWnd->ShowProgramWindow();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
}

TEST_F(UpdateFlow, AHandOverNobodyTakesOffersToTryAgain)
{
    TestSigners signers;
    ASSERT_TRUE(signers.ok);
    S().SetValue("General", "SetupThumbprints", TestSigners::Fingerprint(signers.own.cert));
    S().SetValue("General", "SetupCAFile", signers.rootCert);
    S().SetValue("General", "SetupCRLFile", signers.crl);
    const QString setup = QDir(fWnd->Paths().UpdateFolder).filePath("BrevantixSetup.deb.p7m");
    ASSERT_TRUE(signers.Sign(signers.deb, signers.own, setup));
    // Neither a service nor the helper is there.
    UpdateRequestOptions().ServiceSocket = fHome.Home.filePath("no-service/socket");
    UpdateRequestOptions().Helper = fHome.Home.filePath("no-helper/qozinst");
    EXPECT_FALSE(fWnd->Updates().DoInstallUpdate(QString(), true));
    EXPECT_EQ(fWnd->Updates().UpdateInstallState(), 4);
    EXPECT_EQ(fWnd->Tray().BalloonKind(), 35);
    EXPECT_TRUE(Notice().contains(QStringLiteral("could not be installed"))) << Notice().toStdString();
    EXPECT_TRUE(QFile::exists(setup)) << "the setup stays for the retry";
    EXPECT_EQ(S().Str("General", "LastInstallCRC").toULongLong(), 0u);
}

TEST_F(UpdateFlow, OnlyABetaVersionIsABetaBuild)
{
    // A release asks nothing more when the user chooses "Do not check"; a
    // beta build keeps checking, for betas. "-nobeta" makes a beta a release.
    struct Case {
        const char *version;
        QStringList args;
        bool beta;
        bool betaCaption;
    };
    for (const Case &c : std::vector<Case>{{"5.2.1", {}, false, false},
                                           {"5.2.1 beta 3", {}, true, true},
                                           {"5.2.1-Beta", {QStringLiteral("-nobeta")}, false, true}}) {
        SCOPED_TRACE(c.version);
        fWnd.reset();
        QCoreApplication::setApplicationVersion(QLatin1String(c.version));
        auto w = std::make_unique<TqozMWnd4>(fHome.Options(c.args));
        w->AskUser = [](const QString &) { return true; };
        w->ShowMessage = [](const QString &) {};
        w->FormCreate();
        w->WMWindowReady();
        fWnd = std::move(w);
        EXPECT_EQ(fWnd->CommandLine().BetaBuild, c.beta);
        EXPECT_EQ(fWnd->windowTitle().contains(QStringLiteral(" - Beta")), c.betaCaption)
            << fWnd->windowTitle().toStdString();
        S().SetValue("General", "CheckUpdates", -1);
        S().SetValue("General", "CheckBetaUpdates", false);
        S().SetValue("General", "UpdateRoot", QStringLiteral("http://127.0.0.1:9/"));
        QStringList messages;
        SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
            messages << Text;
            return int(IDOK);
        });
        bool betaOffered = false;
        SetModalRunner([&](QDialog &D) {
            auto *dlg = qobject_cast<TUpdateConfigDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            betaOffered = dlg->BetaCheck->isChecked();
            dlg->UpdatesCombo->setCurrentIndex(0);
            return int(mrOk);
        });
        fWnd->Updates().DoUpdateNag();
        EXPECT_EQ(betaOffered, c.beta);
        EXPECT_EQ(S().Int("General", "CheckUpdates"), c.beta ? 1 : 0);
        EXPECT_EQ(S().Bool("General", "CheckBetaUpdates"), c.beta);
        EXPECT_EQ(messages.join(u'|').contains(QStringLiteral("always looks for updates")), c.beta)
            << messages.join(u'|').toStdString();
        SetModalRunner({});
        SetMessageSink({});
    }
}

TEST_F(UpdateFlow, TheCaptionTellsOfAnUpdateNotInstalledYet)
{
    const QString plain = fWnd->windowTitle();
    EXPECT_FALSE(plain.contains(QStringLiteral("installed"))) << plain.toStdString();
    // A verified download records the version it was fetched at: until an
    // installation replaces this version the caption says so.
    S().SetValue("Hidden", "oldVersion", kVersion);
    UpdateAppCaption(*fWnd);
    EXPECT_EQ(fWnd->windowTitle(), plain + QStringLiteral(" - Update not installed yet"));
    EXPECT_EQ(GetAppCaption(*fWnd, false), plain) << "the short form has no status";
    // An older mark is cleared at the start-up look, and the note goes.
    S().SetValue("Hidden", "oldVersion", kVersion - 1);
    fWnd->Updates().CheckForUpdates();
    EXPECT_EQ(fWnd->windowTitle(), plain);
}
