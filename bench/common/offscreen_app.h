#pragma once
// The offscreen application of a benchmark program: made at its first use
// and kept to the end of the process, since the widgets' statics are torn
// down around it at exit.
#include <QApplication>

#include <errno.h>

namespace bvx::bench
{

inline QApplication &OffscreenApp()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace bvx::bench
