#include "mailaddin/native_host/host_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace bvx
{

const char *const kMailExtensionId = "qozmsol@brevantix";
const char *const kNativeHostName = "qozmsol";

bool PerUserRegistration(const QString &ProgramPath)
{
    const QFileInfo program(ProgramPath);
    QFile ini(program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
              QStringLiteral(".ini"));
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Section and key names compare without case, like the value.
    bool inConfig = false;
    while (!ini.atEnd()) {
        const QString line = QString::fromUtf8(ini.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inConfig = line.mid(1, line.size() - 2)
                           .trimmed()
                           .compare(QLatin1String("CONFIG"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inConfig && eq > 0 &&
            line.left(eq).trimmed().compare(QLatin1String("PRIVILEGES"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed().compare(QLatin1String("USER"), Qt::CaseInsensitive) ==
                   0;
    }
    return false;
}

QString ManifestFolder(bool PerUser)
{
    return PerUser ? QDir::homePath() + QStringLiteral("/.mozilla/native-messaging-hosts")
                   : QStringLiteral("/usr/lib/mozilla/native-messaging-hosts");
}

QString ManifestText(const QString &ProgramPath)
{
    QJsonObject o;
    o[QLatin1String("name")] = QLatin1String(kNativeHostName);
    o[QLatin1String("description")] = QStringLiteral("Brevantix mail add-in host");
    o[QLatin1String("path")] = QFileInfo(ProgramPath).absoluteFilePath();
    o[QLatin1String("type")] = QStringLiteral("stdio");
    o[QLatin1String("allowed_extensions")] = QJsonArray{QLatin1String(kMailExtensionId)};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

namespace
{

bool Apply(const QString &Folder, const QString &ProgramPath, bool Register, QString &Error)
{
    const QString file =
        Folder + QLatin1Char('/') + QLatin1String(kNativeHostName) + QStringLiteral(".json");
    if (!Register) {
        if (QFile::exists(file) && !QFile::remove(file)) {
            Error = QStringLiteral("Cannot remove ") + file;
            return false;
        }
        return true;
    }
    QSaveFile out(file);
    if (!QDir().mkpath(Folder) || !out.open(QIODevice::WriteOnly) ||
        out.write(ManifestText(ProgramPath).toUtf8()) < 0 || !out.commit()) {
        Error = QStringLiteral("Cannot write ") + file;
        return false;
    }
    return true;
}

} // namespace

bool RegisterHost(const QString &ProgramPath, bool Register, QString &Error)
{
    if (PerUserRegistration(ProgramPath) &&
        Apply(ManifestFolder(true), ProgramPath, Register, Error))
        return true;
    return Apply(ManifestFolder(false), ProgramPath, Register, Error);
}

} // namespace bvx
