#pragma once
// A private home for a main window under test: its folders in a temporary
// folder, the log kept in memory, and the options of a start without the
// hook library or window events.
#include "foundation/logger.h"
#include "mainwindow/main_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bvx::test
{

struct TWindowHome {
    QTemporaryDir Home;
    // Call first in SetUp: the folders and the log.
    bool Prepare()
    {
        if (!Home.isValid())
            return false;
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString folder = Home.path() + QLatin1Char('/') + QLatin1String(v);
            QDir().mkpath(folder);
            qputenv(v, QFile::encodeName(folder));
        }
        QDir().mkpath(Home.path() + QStringLiteral("/program"));
        LoggerMemoryMode = true;
        Log.SetActive(true);
        return true;
    }
    TMainWindowOptions Options(const QStringList &Extra = {}) const
    {
        TMainWindowOptions o;
        o.Args = QStringList{QStringLiteral("-nohook"), QStringLiteral("-noeventhook")} + Extra;
        o.ProgramFolder = Home.path() + QStringLiteral("/program");
        o.Removable = 0;
        return o;
    }
};

} // namespace bvx::test
