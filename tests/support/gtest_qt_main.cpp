// Test entry: a QApplication exists for every test, so code that needs an
// event loop, the clipboard or widgets runs as in the program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libgio\n"
           "leak:libQt6Gui\n"
           "leak:libQt6DBus\n"
           "leak:libQt6XcbQpa\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libicuuc\n"
           "leak:libfbclient\n"
           "leak:libmariadb\n";
}

int main(int argc, char **argv)
{
    // Listing the tests (ctest's discovery) needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
