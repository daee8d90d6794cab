// What the window hands the AI engines beyond the settings: the usage text
// of the translation service in the interface language, also after the
// user switches the language while the program runs.
#include "window_home.h"

#include "ai/deepl_engine.h"
#include "ai/ai_registry.h"
#include "macros/qstring_print.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(AIWiring, UsageTextFollowsTheInterfaceLanguage)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    {
        QFile data(home.Home.path() + QStringLiteral("/program/qozlang.dat"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("0\tEnglish|10000:9;Deutsch|20000:7;\n"
                   "13792\t%d characters left\n"
                   "23792\t%d Zeichen frei\n");
    }
    const auto window = home.StartWindow();
    const auto deepl = BuiltInDeeplEngine();
    ASSERT_TRUE(deepl);
    EXPECT_EQ(deepl->UsageFormat(), u"%d characters left"_qs);
    // Language n is stored as n + 1; 0 follows the desktop.
    window->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), 2);
    EXPECT_EQ(deepl->UsageFormat(), u"%d Zeichen frei"_qs);
    window->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), 1);
    EXPECT_EQ(deepl->UsageFormat(), u"%d characters left"_qs);
}
