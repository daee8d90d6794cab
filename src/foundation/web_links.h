#pragma once
// Addresses of the program's web pages. LangID 7 selects the German page,
// every other value the English one.
#include <QString>

namespace bvx {

// Base addresses (scheme and host, no trailing "/"); settings of the program.
extern QString ProductSiteBase;
extern QString CompanySiteBase;

// Documentation version filled into the documentation paths.
constexpr int DocsVersion = 18;

QString GetDocsPageURL(int LangID, const QString &Topic);
QString GetSQLSharingDocsURL(int LangID, const QString &Suffix);
QString GetSQLTroubleshootURL(int LangID);
QString GetSharingDocsURL(int LangID);
QString GetShopURL(int LangID);
QString GetUpgradeURL(int LangID);
QString GetMaintenanceURL(int LangID);
QString GetDownloadURL(int LangID, bool Forum);
QString GetVersionHistoryURL(int LangID, bool Beta);
QString GetSupportURL(int LangID);
QString GetSafetyFAQURL(int LangID);

} // namespace bvx
