#include "fuzz_target.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

namespace bvx::fuzz
{

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Pictures and fonts need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bvx_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace bvx::fuzz

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libQt6Gui\n"
           "leak:libglib\n"
           "leak:libicuuc\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    bvx::fuzz::EnsureApplication();
    return 0;
}
