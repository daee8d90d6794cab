#include "foundation/system_processes.h"
#include "platform/x11/window_info.h"

#include "qstring_print.h"
#include "x11_test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

QList<TWindowHandle> WindowsTitled(const QString &prefix)
{
    QList<TWindowHandle> out;
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowIsViewable(w) && x11::WindowTitle(w).startsWith(prefix))
            out << w;
    return out;
}

} // namespace

TEST(SystemWindowsX11, ChildWindowsAndTheirExecutable)
{
    Helper helper({"windows", "2", "BvxTwin"});
    ASSERT_TRUE(helper.Ready());
    ASSERT_TRUE(PumpUntil([] { return WindowsTitled("BvxTwin").size() == 2; }));
    const QString exe = QFileInfo(QStringLiteral(BVX_X11_HELPER)).canonicalFilePath();
    const QString exeName = QFileInfo(exe).fileName();

    const QList<TWindowHandle> mine = WindowsTitled("BvxTwin");
    for (TWindowHandle w : mine) {
        EXPECT_EQ(GetWindowExeName(w), exe);
        EXPECT_TRUE(IsAppWindow(w));
        EXPECT_TRUE(GetWindowTextStr(w).startsWith("BvxTwin "));
        EXPECT_FALSE(GetWindowClassStr(w).isEmpty());
        EXPECT_EQ(x11::WindowPid(w), helper.Pid());
    }

    QStringList top;
    ListTopWindows(top);
    EXPECT_EQ(top.filter(exe.toLower() + "=").size(), 1) << top.join("\n").toStdString();

    QStringList titles;
    ListWindowsOfExe(titles, exeName.toUpper());
    titles.sort();
    EXPECT_EQ(titles, QStringList({"BvxTwin 1", "BvxTwin 2"}));

    QStringList apps;
    ListAppWindows(apps);
    EXPECT_EQ(apps.filter(exeName + "=").size(), 1);

    const TWindowHandle found = FindWindowByExe(exeName.left(8) + "*");
    EXPECT_TRUE(mine.contains(found));
    EXPECT_EQ(FindWindowByExe("no-such-exe"), 0u);
}
