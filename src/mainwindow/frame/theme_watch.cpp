#include "mainwindow/frame/theme_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace bvx
{

namespace
{
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
} // namespace

TThemeWatch::TThemeWatch(QDBusConnection Bus, QObject *Parent) : QObject(Parent), fBus(std::move(Bus)) {}

bool TThemeWatch::Start()
{
    if (!fBus.isConnected() || !fBus.interface() || !fBus.interface()->isServiceRegistered(kPortal))
        return false;
    // The slot's parameter types are looked up by name when connecting; a
    // type Qt has not met yet in this process is unknown by name.
    qRegisterMetaType<QDBusVariant>();
    // The scheme at start, asked without waiting: a portal that does not
    // answer leaves the stored look.
    QDBusMessage read = QDBusMessage::createMethodCall(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                                       QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    auto *watcher = new QDBusPendingCallWatcher(fBus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *W) {
        W->deleteLater();
        const QDBusMessage reply = W->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // The value comes wrapped in one or two variants.
        QVariant v = reply.arguments().constFirst();
        for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
            v = v.value<QDBusVariant>().variant();
        bool ok = false;
        const uint scheme = v.toUInt(&ok);
        if (!ok)
            return;
        const bool light = scheme != 1;
        if (OnChanged)
            OnChanged(light, light);
    });
    return fBus.connect(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
                        this, SLOT(SettingChanged(QString, QString, QDBusVariant)));
}

void TThemeWatch::SettingChanged(const QString &Namespace, const QString &Key, const QDBusVariant &Value)
{
    if (Namespace != QLatin1String("org.freedesktop.appearance") || Key != QLatin1String("color-scheme"))
        return;
    const bool light = Value.variant().toUInt() != 1;
    if (OnChanged)
        OnChanged(light, light);
}

} // namespace bvx
