#pragma once
// Follows the desktop's light or dark preference through the settings portal:
// colour scheme 1 (prefer dark) means dark applications and system, any
// other value light. Without a portal on the bus the watch does nothing.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <functional>

namespace bvx
{

class TThemeWatch : public QObject
{
    Q_OBJECT
public:
    explicit TThemeWatch(QDBusConnection Bus, QObject *Parent = nullptr);
    // False when no portal answers on the bus (nothing is watched then).
    bool Start();
    std::function<void(bool AppsLight, bool SystemLight)> OnChanged;

private slots:
    void SettingChanged(const QString &Namespace, const QString &Key, const QDBusVariant &Value);

private:
    QDBusConnection fBus;
};

} // namespace bvx
