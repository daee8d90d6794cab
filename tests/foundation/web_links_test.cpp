#include "foundation/web_links.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(WebLinks, PathsByLanguage)
{
    const QString p = ProductSiteBase;
    struct Case { QString got; QString want; };
    const Case cases[] = {
        {GetDocsPageURL(7, ""), p + "/de/docs/18"},
        {GetDocsPageURL(9, "hotkeys"), p + "/docs/18/anchor/hotkeys"},
        {GetSQLSharingDocsURL(9, "install/"), p + "/docs/18/share/sql/install/"},
        {GetSQLSharingDocsURL(7, ""), p + "/de/docs/18/gemeinsam-nutzen/sql/"},
        {GetSQLTroubleshootURL(7), p + "/de/docs/18/gemeinsam-nutzen/sql/fehlerbehebung/"},
        {GetSharingDocsURL(9), p + "/docs/18/share/"},
        {GetShopURL(7), p + "/de/shop/"},
        {GetUpgradeURL(9), p + "/shop/upgrade/"},
        {GetMaintenanceURL(7), p + "/de/shop/wartung/"},
        {GetDownloadURL(9, false), p + "/download/"},
        {GetVersionHistoryURL(9, true), p + "/beta/"},
        {GetVersionHistoryURL(7, false), p + "/de/download/versionshistorie/"},
        {GetSupportURL(1031), p + "/support/"},
        {GetSafetyFAQURL(7), p + "/de/faq/#ist-brevantix-sicher-8820"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WebLinks, ForumIsOnCompanySite)
{
    const QString saved = CompanySiteBase;
    CompanySiteBase = "https://company.test";
    EXPECT_EQ(GetDownloadURL(9, true), "https://company.test/forum/viewtopic.php?f=170&t=13939");
    EXPECT_EQ(GetDownloadURL(7, true), "https://company.test/forum/viewtopic.php?f=171&t=13938");
    CompanySiteBase = saved;
}
