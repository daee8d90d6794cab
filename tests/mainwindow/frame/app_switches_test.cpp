// The program in front between the allowed and declined lists.
#include "mainwindow/frame/app_switches.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(AppSwitches, TheProgramMovesBetweenTheLists)
{
    struct Case {
        bool Checked;
        QString Allowed, Declined;
        QString WantAllowed, WantDeclined;
    } cases[] = {
        // Not named yet: the file name alone.
        {true, QStringLiteral("editor.exe"), QString(), QString(), QStringLiteral("editor.exe")},
        // Already declined (another window of it): the program with this window's title.
        {true, QString(), QStringLiteral("editor.exe \"Other\""), QString(),
         QStringLiteral("editor.exe \"Other\" \"Say \"\"hi\"\"\"")},
        {false, QString(), QStringLiteral("editor.exe"), QStringLiteral("editor.exe"), QString()},
    };
    for (const Case &c : cases) {
        QString allowed = c.Allowed, declined = c.Declined;
        SwitchAppDetection(c.Checked, QStringLiteral("editor.exe"), QStringLiteral("Say \"hi\""), allowed, declined);
        EXPECT_EQ(allowed, c.WantAllowed) << c.Allowed.toStdString() << " / " << c.Declined.toStdString();
        EXPECT_EQ(declined, c.WantDeclined) << c.Allowed.toStdString() << " / " << c.Declined.toStdString();
    }
    EXPECT_EQ(AppSwitchEntry(QStringLiteral("a"), QStringLiteral("T"), QStringLiteral("b|c")), QStringLiteral("a"));
    EXPECT_EQ(AppSwitchEntry(QStringLiteral("a"), QStringLiteral("T"), QStringLiteral("b|a")), QStringLiteral("a \"T\""));
}
