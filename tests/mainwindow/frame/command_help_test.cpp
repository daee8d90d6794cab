// The help text names every switch the command line takes and only those;
// unknown switches are told apart from known ones and from plain arguments.
#include "mainwindow/frame/command_help.h"
#include "mainwindow/frame/command_line.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace bvx;

TEST(CommandHelp, EverySwitchListedIsOneTheCommandLineTakes)
{
    const QStringList lines =
        CommandLineHelp(QStringLiteral("brevantix")).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 20);
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("Usage: brevantix")));
    int listed = 0;
    for (const QString &line : lines.mid(1)) {
        // "  -a=FILE, -b  What it does."
        const QString field = line.trimmed().section(QStringLiteral("  "), 0, 0);
        const QString does = line.trimmed().section(QStringLiteral("  "), 1).trimmed();
        EXPECT_TRUE(does.endsWith(u'.')) << line.toStdString();
        for (QString sw : field.split(QStringLiteral(", "))) {
            ++listed;
            sw.remove(QRegularExpression(QStringLiteral(R"(\[[^\]]*\])")));
            sw.replace(QRegularExpression(QStringLiteral("[A-Z]+$")), QStringLiteral("x"));
            if (IsHelpSwitch(sw))
                continue;
            TCommandLine c;
            TCommandLineEnv env;
            env.IsRoot = true;
            EXPECT_NE(ProcCommandLine(c, sw, env), TSwitchResult::Ignored) << sw.toStdString();
        }
    }
    EXPECT_GT(listed, 60);
}

TEST(CommandHelp, UnknownSwitchesAreThoseNoSwitchTakes)
{
    struct Case {
        QStringList Args, Unknown;
    };
    const Case cases[] = {
        {{"-nohook", "-filedebug=/tmp/x", "-Open=a.qzp"}, {}},
        {{"-bogus", "-nohook", "--nohook"}, {"-bogus", "--nohook"}},
        // Plain arguments and links are not switches; help is known.
        {{"file.qzp", "qoz://run", "-?", "--help"}, {}},
        {{"-pwd=secret", "-pwdx"}, {"-pwdx"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnknownSwitches(c.Args), c.Unknown) << c.Args.join(u' ').toStdString();
    for (const char *help : {"--help", "-help", "-h", "-H", "-?", "/?"})
        EXPECT_TRUE(IsHelpSwitch(QLatin1String(help))) << help;
    EXPECT_FALSE(IsHelpSwitch(QStringLiteral("-hidden")));
}
