#include "mainwindow/tray/stats_autosave.h"

#include "mainwindow/tray/typing_stats.h"

#include "foundation/logger.h"
#include "settings/settings_file.h"

#include <QObject>
#include <QTimer>

namespace bvx
{

namespace
{

const QString kTimerName = QStringLiteral("typingStatsStore");

} // namespace

bool StoreTypingStatsNow(TSettings &Settings, const TTypingStats &Stats)
{
    StoreTypingStats(Settings, Stats);
    try {
        SaveSettingsSection(Settings, QStringLiteral("Statistics"), QString());
        return true;
    } catch (const std::exception &e) {
        Log.Add(QStringLiteral("Statistics not stored: ") + QString::fromUtf8(e.what()), true, 8);
        return false;
    }
}

void StoreTypingStatsSoon(QObject *Owner, TSettings &Settings, const TTypingStats &Stats,
                          std::function<bool()> Allowed, int DelayMs)
{
    if (!Owner)
        return;
    auto *timer = Owner->findChild<QTimer *>(kTimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(Owner);
        timer->setObjectName(kTimerName);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer,
                         [&Settings, &Stats, Allowed = std::move(Allowed)] {
                             if (!Allowed || Allowed())
                                 StoreTypingStatsNow(Settings, Stats);
                         });
    }
    timer->start(DelayMs);
}

} // namespace bvx
