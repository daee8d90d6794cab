// Test entry: a QApplication exists for every test, so code that needs an
// event loop, the clipboard or widgets runs as in the program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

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
