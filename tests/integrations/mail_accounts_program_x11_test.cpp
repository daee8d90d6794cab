// The real program and a mail account the user wrote into config.xml with
// its password: after a start the password lives in the secret store, and
// the config.xml saved at the end keeps the account but not the password.
#include "foundation/xml_config_file.h"
#include "platform/desktop/secret_store.h"
#include "support/program_run.h"
#include "support/secret_service.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(MailAccountsInTheProgram, APasswordInTheSettingMovesToTheSecretStore)
{
    TPrivateSecretService &keyring = TestKeyring(); // this process's session bus first
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    if (!keyring.BusAddress().isEmpty())
        run.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.BusAddress());
    const QString config = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    const QString program = QStringLiteral(BVX_PROGRAM);
    const QString password = QStringLiteral("Pa55-%1").arg(QCoreApplication::applicationPid());
    TSecretStore store(QFileInfo(config).absolutePath() + QStringLiteral("/secrets"), QStringLiteral("Mail"));
    const QString name = QStringLiteral("smtp:ann@smtp.example.org");

    // A new user's first start writes config.xml.
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    run.Stop();
    ASSERT_TRUE(QFileInfo::exists(config));
    {
        TXMLConfigFile ini(config, QStringLiteral("utf-8"), QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
        ini.WriteXML(QStringLiteral("Mail"), QStringLiteral("MailAccounts"),
                     QStringLiteral("<accounts><account key=\"own\" email=\"ann@example.org\" "
                                    "smtp=\"smtp.example.org\" user=\"ann\" password=\"%1\"/></accounts>")
                         .arg(password));
        ini.UpdateFile(false);
    }
    ASSERT_TRUE(FileText(config).contains(password));
    QDir(run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix"))).removeRecursively(); // the next log only

    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    EXPECT_EQ(store.Lookup(name), password) << run.LogText().toStdString();
    run.Stop();
    const QString text = FileText(config);
    EXPECT_TRUE(text.contains(QStringLiteral("email=\"ann@example.org\""))) << text.toStdString();
    EXPECT_FALSE(text.contains(password));
    EXPECT_FALSE(text.contains(QStringLiteral("password=")));
    EXPECT_FALSE(run.LogText().contains(password));
    EXPECT_EQ(store.UsesSecretService(), keyring.Running());
    EXPECT_TRUE(store.Clear(name));
}
