// The desktop's colour scheme as the settings portal reports it, on a
// private session bus with a stand-in portal.
#include "mainwindow/frame/theme_watch.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace bvx;

// Runs a theme watcher against a private session bus, where a second connection plays the settings
// portal and sends it change signals. The watcher must fail to start while nobody owns the
// portal's name; once started, it reports each scheme change through a callback that fills a list
// checked at the end.
TEST(ThemeWatch, ColourSchemeOneIsDarkOthersLightAndNoPortalIsSilent)
{
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    QDBusConnection watchBus = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("theme-watch"));
    ASSERT_TRUE(watchBus.isConnected());
    {
        // This scope destroys the first watcher before the portal appears, so only the later one
        // can report.
        TThemeWatch none(watchBus);
        EXPECT_FALSE(none.Start());
    }
    QDBusConnection portal = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("theme-portal"));
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    TThemeWatch watch(watchBus);
    QList<std::pair<bool, bool>> seen;
    watch.OnChanged = [&seen](bool Apps, bool System) { seen.append({Apps, System}); };
    ASSERT_TRUE(watch.Start());
    const auto send = [&](const QString &Key, uint Value) {
        QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                    QStringLiteral("org.freedesktop.portal.Settings"),
                                                    QStringLiteral("SettingChanged"));
        // The inner QDBusVariant makes the value travel as a D-Bus variant, not as a bare unsigned
        // integer.
        m << QStringLiteral("org.freedesktop.appearance") << Key
          << QVariant::fromValue(QDBusVariant(QVariant::fromValue(Value)));
        portal.send(m);
    };
    const auto waitFor = [&](qsizetype Count) {
        QElapsedTimer t;
        t.start();
        // Signals arrive through the event loop, so it has to be pumped; after five seconds the
        // wait just ends and the size check below fails.
        while (seen.size() < Count && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    send(QStringLiteral("color-scheme"), 1);
    waitFor(1);
    // Its value 1 would read as dark, so a leak would put (false, false) in the second entry.
    send(QStringLiteral("accent-color"), 1); // another key: nothing
    send(QStringLiteral("color-scheme"), 2);
    waitFor(2);
    send(QStringLiteral("color-scheme"), 0);
    waitFor(3);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], std::make_pair(false, false));
    EXPECT_EQ(seen[1], std::make_pair(true, true));
    EXPECT_EQ(seen[2], std::make_pair(true, true));
    QDBusConnection::disconnectFromBus(QStringLiteral("theme-watch"));
    QDBusConnection::disconnectFromBus(QStringLiteral("theme-portal"));
}
