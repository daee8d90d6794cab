// GLib first: its headers use names that Qt's keywords take.
#include <glib.h>
#include <libsecret/secret.h>

#include "platform/desktop/secret_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

namespace bvx
{

namespace
{

const SecretSchema *Schema()
{
    static const SecretSchema schema = {"org.brevantix.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Only a service already running is asked: starting one could wait on the user.
bool ServiceRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

} // namespace

TSecretStore::TSecretStore(QString FallbackFile) : fFile(std::move(FallbackFile)), fService(ServiceRunning()) {}

bool TSecretStore::Store(const QString &Name, const QString &Secret)
{
    if (!fService)
        return StoreInFile(Name, Secret);
    const QByteArray name = Name.toUtf8();
    GError *error = nullptr;
    gboolean ok;
    if (Secret.isEmpty()) {
        secret_password_clear_sync(Schema(), nullptr, &error, "name", name.constData(), nullptr);
        ok = error == nullptr;
    } else {
        const QByteArray label = "Brevantix " + name;
        ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                        Secret.toUtf8().constData(), nullptr, &error, "name", name.constData(),
                                        nullptr);
    }
    if (error)
        g_error_free(error);
    // A copy once kept in the file leaves it.
    if (ok)
        StoreInFile(Name, QString());
    return ok;
}

QString TSecretStore::Lookup(const QString &Name) const
{
    if (!fService)
        return LookupInFile(Name);
    GError *error = nullptr;
    gchar *value = secret_password_lookup_sync(Schema(), nullptr, &error, "name", Name.toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!value)
        return LookupInFile(Name);
    const QString r = QString::fromUtf8(value);
    secret_password_free(value);
    return r;
}

QString TSecretStore::LookupInFile(const QString &Name) const
{
    QFile f(fFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = Name.toUtf8().toBase64() + ' ';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(QByteArray::fromBase64(line.mid(prefix.size())));
    }
    return {};
}

bool TSecretStore::StoreInFile(const QString &Name, const QString &Secret)
{
    const QByteArray prefix = Name.toUtf8().toBase64() + ' ';
    QByteArray kept;
    QFile in(fFile);
    if (in.open(QIODevice::ReadOnly)) {
        while (!in.atEnd()) {
            const QByteArray line = in.readLine().trimmed();
            if (!line.isEmpty() && !line.startsWith(prefix))
                kept += line + '\n';
        }
        in.close();
    } else if (Secret.isEmpty()) {
        return true; // nothing kept, nothing to remove
    }
    if (!Secret.isEmpty())
        kept += prefix + Secret.toUtf8().toBase64() + '\n';
    QDir().mkpath(QFileInfo(fFile).absolutePath());
    QSaveFile out(fFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Readable by the user alone before anything is written.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(kept);
    return out.commit();
}

} // namespace bvx
