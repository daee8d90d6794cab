// Test entry: a QApplication exists for every test, so code that needs an
// event loop, the clipboard or widgets runs as in the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
