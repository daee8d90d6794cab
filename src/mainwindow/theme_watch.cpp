#include "mainwindow/theme_watch.h"

#include <QDBusConnectionInterface>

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
