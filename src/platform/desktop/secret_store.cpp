// GLib first: its headers use names that Qt's keywords take.
#include <glib.h>
#include <libsecret/secret.h>

#include "platform/desktop/secret_store.h"

#include "foundation/durable_save.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QDir>

namespace bvx
{

namespace
{

const SecretSchema *Schema()
{
    static const SecretSchema schema = {"org.brevantix.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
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

// The attributes that find an entry: its name, and its service when it has one
// (the program-wide entries were stored with the name alone).
GHashTable *Attributes(const QByteArray &Name, const QByteArray &Service)
{
    GHashTable *a = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(a, const_cast<char *>("name"), const_cast<char *>(Name.constData()));
    if (!Service.isEmpty())
        g_hash_table_insert(a, const_cast<char *>("service"), const_cast<char *>(Service.constData()));
    return a;
}

std::function<void(const QString &)> &PlainFileNotice()
{
    static std::function<void(const QString &)> notice;
    return notice;
}

void TellPlainFile(const QString &File)
{
    if (const auto &notice = PlainFileNotice())
        notice(File);
}

} // namespace

void TSecretStore::SetPlainFileNotice(std::function<void(const QString &File)> Notice)
{
    PlainFileNotice() = std::move(Notice);
}

TSecretStore::TSecretStore(QString FallbackFile, QString Service)
    : fFile(std::move(FallbackFile)), fServiceName(std::move(Service)), fService(ServiceRunning())
{
    // What a save of the file cut short left beside it holds secrets too: it goes.
    if (!fFile.isEmpty())
        RemoveSaveLeftovers(fFile);
}

QString TSecretStore::FileKey(const QString &Name) const
{
    return fServiceName.isEmpty() ? Name : fServiceName + QLatin1Char('/') + Name;
}

bool TSecretStore::Store(const QString &Name, const QString &Secret)
{
    if (!fService)
        return StoreInFile(Name, Secret);
    const QByteArray name = Name.toUtf8();
    const QByteArray service = fServiceName.toUtf8();
    GHashTable *attributes = Attributes(name, service);
    GError *error = nullptr;
    gboolean ok;
    if (Secret.isEmpty()) {
        secret_password_clearv_sync(Schema(), attributes, nullptr, &error);
        ok = error == nullptr;
    } else {
        const QByteArray label = "Brevantix " + FileKey(Name).toUtf8();
        QByteArray secret = Secret.toUtf8();
        ok = secret_password_storev_sync(Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.constData(),
                                         secret.constData(), nullptr, &error);
        secret.fill('\0');
    }
    g_hash_table_unref(attributes);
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
    const QByteArray name = Name.toUtf8();
    const QByteArray service = fServiceName.toUtf8();
    GHashTable *attributes = Attributes(name, service);
    GError *error = nullptr;
    gchar *value = secret_password_lookupv_sync(Schema(), attributes, nullptr, &error);
    g_hash_table_unref(attributes);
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
    const QByteArray prefix = FileKey(Name).toUtf8().toBase64() + ' ';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(prefix)) {
            TellPlainFile(fFile);
            return QString::fromUtf8(QByteArray::fromBase64(line.mid(prefix.size())));
        }
    }
    return {};
}

bool TSecretStore::StoreInFile(const QString &Name, const QString &Secret)
{
    const QByteArray prefix = FileKey(Name).toUtf8().toBase64() + ' ';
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
    // Renamed in whole, the folder synced after (a power loss after a save).
    TDurableSaveFile out(fFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Readable by the user alone before anything is written.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(kept);
    if (!out.Commit())
        return false;
    if (!Secret.isEmpty())
        TellPlainFile(fFile);
    return true;
}

} // namespace bvx
