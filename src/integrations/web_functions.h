#pragma once
// The web services macros reach: an address shortener, a status-update
// service and a language detector. Their base addresses are settings; the
// credentials come from the macro's parameters. Each call makes one request
// through the program's proxy and, when that gave nothing, one without.

#include <QString>

namespace bvx
{

// Base addresses of the services ("https://host[:port][/path]"); empty: the
// service is not configured.
struct TWebServiceURLs {
    QString Shortener;
    QString StatusUpdate;
    QString LanguageDetection;
};
void SetWebServiceURLs(const TWebServiceURLs &URLs);
TWebServiceURLs WebServiceURLs();

// The error text of a call to a service whose address is not set.
QString WebServiceNotConfiguredText();

// ShortURL is empty when the service does not confirm. Throws Error when the
// service is not configured or the last try fails.
void ShortenURL(const QString &LongURL, const QString &Login, const QString &ApiKey, QString &ShortURL);
// True when the service took the post; false on any failure (Error, when
// given, tells which).
bool PostStatusUpdate(const QString &UserName, const QString &Password, const QString &Text,
                      QString *Error = nullptr);
// All outputs are cleared first; a missing part of the answer leaves its
// output cleared. Throws Error when the service is not configured or the
// last try fails.
void DetectLanguage(const QString &Text, bool &IsReliable, double &Confidence, QString &Language);

// Installs the bitly, twitter and langdetect macro handlers.
void InstallWebMacros();

} // namespace bvx
