#include "foundation/web_links.h"

namespace bvx {

QString ProductSiteBase = QStringLiteral("https://www.brevantix.com");
QString CompanySiteBase = QStringLiteral("https://www.brevantix.com");

namespace {

bool IsGerman(int langId) { return langId == 7; }

QString Product(int langId, const char *en, const char *de)
{
    return ProductSiteBase + QLatin1String(IsGerman(langId) ? de : en);
}

QString Docs(int langId, const char *en, const char *de)
{
    return Product(langId, en, de).arg(DocsVersion);
}

} // namespace

QString GetDocsPageURL(int LangID, const QString &Topic)
{
    QString url = Docs(LangID, "/docs/%1", "/de/docs/%1");
    if (!Topic.isEmpty())
        url += QStringLiteral("/anchor/") + Topic;
    return url;
}

QString GetSQLSharingDocsURL(int LangID, const QString &Suffix)
{
    return Docs(LangID, "/docs/%1/share/sql/", "/de/docs/%1/gemeinsam-nutzen/sql/") + Suffix;
}

QString GetSQLTroubleshootURL(int LangID)
{
    return Docs(LangID, "/docs/%1/share/sql/troubleshooting/",
                "/de/docs/%1/gemeinsam-nutzen/sql/fehlerbehebung/");
}

QString GetSharingDocsURL(int LangID)
{
    return Docs(LangID, "/docs/%1/share/", "/de/docs/%1/gemeinsam-nutzen/");
}

QString GetShopURL(int LangID) { return Product(LangID, "/shop/", "/de/shop/"); }
QString GetUpgradeURL(int LangID) { return Product(LangID, "/shop/upgrade/", "/de/shop/upgrade/"); }

QString GetMaintenanceURL(int LangID)
{
    return Product(LangID, "/shop/maintenance/", "/de/shop/wartung/");
}

QString GetDownloadURL(int LangID, bool Forum)
{
    if (Forum)
        return CompanySiteBase + QLatin1String(IsGerman(LangID)
                                                   ? "/forum/viewtopic.php?f=171&t=13938"
                                                   : "/forum/viewtopic.php?f=170&t=13939");
    return Product(LangID, "/download/", "/de/download/");
}

QString GetVersionHistoryURL(int LangID, bool Beta)
{
    if (Beta)
        return Product(LangID, "/beta/", "/de/beta/");
    return Product(LangID, "/download/changelog/", "/de/download/versionshistorie/");
}

QString GetSupportURL(int LangID) { return Product(LangID, "/support/", "/de/support/"); }

QString GetSafetyFAQURL(int LangID)
{
    return Product(LangID, "/faq/#is-brevantix-safe-to-use-8820", "/de/faq/#ist-brevantix-sicher-8820");
}

} // namespace bvx
