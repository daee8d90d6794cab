// The extension in the real mail program: loaded from a private profile, it
// starts the registered host, whose first line reaches the program's socket.
#include "host_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

bool CopyFolder(const QString &From, const QString &To)
{
    QDir().mkpath(To);
    for (const QFileInfo &f : QDir(From).entryInfoList(QDir::Files))
        if (!QFile::copy(f.absoluteFilePath(), To + QLatin1Char('/') + f.fileName()))
            return false;
    return true;
}

bool WriteFile(const QString &Path, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size();
}

// The add-in's entry in the profile's extensions.json, active or not.
bool ExtensionActive(const QString &Profile)
{
    QFile f(Profile + QStringLiteral("/extensions.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QJsonValue &a :
         QJsonDocument::fromJson(f.readAll()).object().value("addons").toArray())
        if (a.toObject().value("id").toString() == QLatin1String("qozmsol@brevantix"))
            return a.toObject().value("active").toBool();
    return false;
}

} // namespace

TEST(MailProgram, TheExtensionStartsTheHost)
{
    const QString thunderbird = QStandardPaths::findExecutable(QStringLiteral("thunderbird"));
    if (thunderbird.isEmpty())
        GTEST_SKIP() << "thunderbird is not installed";
    TProgramStandIn program;
    ASSERT_TRUE(program.Listen());
    QTemporaryDir dir;
    const QString home = dir.filePath("home"), profile = dir.filePath("profile");
    const QString argv = dir.filePath("host-argv"), wrapper = dir.filePath("host.sh");
    ASSERT_TRUE(
        CopyFolder(QStringLiteral(BVX_EXTENSION_DIR), profile + "/extensions/qozmsol@brevantix"));
    ASSERT_TRUE(
        WriteFile(profile + "/user.js", "user_pref(\"extensions.autoDisableScopes\", 0);\n"));
    // A host that records how it was started, then runs the real one.
    ASSERT_TRUE(WriteFile(wrapper, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                       QFile::encodeName(argv) +
                                       "'\nexec '" BVX_QOZMSOL "' \"$@\"\n"));
    QFile(wrapper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QJsonObject manifest{{"name", "qozmsol"},
                               {"description", "test host"},
                               {"path", wrapper},
                               {"type", "stdio"},
                               {"allowed_extensions", QJsonArray{"qozmsol@brevantix"}}};
    const QString manifestPath = home + "/.mozilla/native-messaging-hosts/qozmsol.json";
    ASSERT_TRUE(WriteFile(manifestPath, QJsonDocument(manifest).toJson()));

    QProcess mail;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", program.Runtime.path());
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.remove(QLatin1String(v));
    mail.setProcessEnvironment(env);
    mail.setProcessChannelMode(QProcess::MergedChannels);
    mail.start(thunderbird, {"--no-remote", "-profile", profile});
    ASSERT_TRUE(mail.waitForStarted(10000));
    const bool arrived =
        WaitWithEvents([&] { return program.Texts(11).contains("Mail add-in started"); }, 120000);
    mail.terminate();
    if (!mail.waitForFinished(20000)) {
        mail.kill();
        mail.waitForFinished(5000);
    }
    ASSERT_TRUE(arrived) << mail.readAll().right(4000).toStdString();
    EXPECT_TRUE(ExtensionActive(profile));
    QFile args(argv);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({manifestPath, "qozmsol@brevantix"}));
    EXPECT_TRUE(program.Texts(10).isEmpty()); // no mail was selected
}
