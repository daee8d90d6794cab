// The program loads the mail data at start-up: from the user's data folder,
// else the common one, else the program folder.
#include "mail_config_file.h"

#include "mainwindow/window_home.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QByteArray Names(const char *Female)
{
    return QByteArray("<c><names><female>") + Female + "</female></names></c>";
}

class MailDataAtStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fUserData = fHome.Home.path() + QStringLiteral("/XDG_CONFIG_HOME/Brevantix/");
        fProgram = fHome.Home.path() + QStringLiteral("/program/");
        QDir().mkpath(fUserData);
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    void Start() { fWnd = fHome.StartWindow(); }
    QString LogText() const { return Log.LogStrings().join(QLatin1Char('\n')); }

    test::TWindowHome fHome;
    QString fUserData, fProgram;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(MailDataAtStartUp, TheUsersFileComesBeforeTheProgramsOne)
{
    ASSERT_TRUE(test::WriteMailConfigFile(fProgram + "mailconfig.dat", Names("Program")));
    Start();
    EXPECT_EQ(fWnd->Paths().UserDataFolder, fUserData);
    EXPECT_EQ(MailConfig().FemaleNames, QStringList{"Program"});
    fWnd.reset();
    EXPECT_TRUE(MailConfig().FemaleNames.isEmpty()); // emptied at the end
    ASSERT_TRUE(test::WriteMailConfigFile(fUserData + "mailconfig.dat", Names("User")));
    Start();
    EXPECT_EQ(MailConfig().FemaleNames, QStringList{"User"});
    EXPECT_FALSE(LogText().contains("Failed to load outlook plugin configuration"));
}

TEST_F(MailDataAtStartUp, AFileThatDoesNotOpenIsLogged)
{
    ASSERT_TRUE(test::WriteMailConfigFile(fUserData + "mailconfig.dat", Names("Locked"),
                                          "not the password"));
    ASSERT_TRUE(test::WriteMailConfigFile(fProgram + "mailconfig.dat", Names("Program")));
    Start();
    EXPECT_TRUE(MailConfig().FemaleNames.isEmpty()); // the first file found is the one loaded
    EXPECT_TRUE(LogText().contains("Failed to load outlook plugin configuration: "))
        << LogText().toStdString();
    EXPECT_FALSE(fWnd->StartupFailed());
}

TEST_F(MailDataAtStartUp, APortableProgramLoadsNone)
{
    ASSERT_TRUE(test::WriteMailConfigFile(fProgram + "mailconfig.dat", Names("Program")));
    fWnd = std::make_unique<TqozMWnd4>(fHome.Options({"-portable"}));
    fWnd->AskUser = [](const QString &) { return true; };
    fWnd->ShowMessage = [](const QString &) {};
    fWnd->FormCreate();
    fWnd->WMWindowReady();
    ASSERT_TRUE(fWnd->Paths().DoPortable);
    EXPECT_TRUE(MailConfig().FemaleNames.isEmpty());
}
