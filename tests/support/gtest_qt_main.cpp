// Test entry: a QApplication exists for every test, so code that needs an
// event loop, the clipboard or widgets runs as in the program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "app/keep_graphics_drivers.h"

namespace
{

// A key a display test leaves down on the display's keyboard (a release sent
// to a window that lost the focus on the press, a program ended between the
// two) repeats into every test after it. Each test's keys are let go when it
// ends, and its output names them.
class TReleaseKeysLeftDown : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &Info) override
    {
        Display *d = XOpenDisplay(nullptr);
        if (!d)
            return;
        char keys[32] = {};
        XQueryKeymap(d, keys);
        for (int kc = 8; kc < 256; ++kc) {
            if (keys[kc / 8] & (1 << (kc % 8))) {
                std::fprintf(stderr, "%s.%s left key %d down; released\n", Info.test_suite_name(), Info.name(), kc);
                XTestFakeKeyEvent(d, unsigned(kc), False, CurrentTime);
            }
        }
        // A mouse button left down likewise: the next test's press would
        // not count, and its click would be a lone release.
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
            for (unsigned b = 1; b <= 5; ++b)
                if (mask & (Button1Mask << (b - 1))) {
                    std::fprintf(stderr, "%s.%s left mouse button %u down; released\n", Info.test_suite_name(),
                                 Info.name(), b);
                    XTestFakeButtonEvent(d, b, False, CurrentTime);
                }
        }
        XSync(d, False);
        XCloseDisplay(d);
    }
};

// A suite whose set-up failed has its tests skipped, and the test run counts
// a skipped test as passed: such a test fails instead, after the set-up's
// failure (printed above it).
class TSuiteSetUpFailureFails : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        const ::testing::TestSuite *suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "the test suite's set-up failed";
    }
};

} // namespace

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
           "leak:/dri/\n"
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpFailureFails);
    // Tests off the display run without DISPLAY.
    const char *display = std::getenv("DISPLAY");
    if (display && *display)
        ::testing::UnitTest::GetInstance()->listeners().Append(new TReleaseKeysLeftDown);
    return RUN_ALL_TESTS();
}
