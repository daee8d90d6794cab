/*
 * Serves three macros by calling web services. A handler scans its parameters for options and
 * calls the matching public function, which builds the address from the configured base and sends
 * the request through WithProxyFallBack. Failures travel up to the handler as Error exceptions,
 * except from PostStatusUpdate, which turns them into false and a text. The base addresses are
 * shared state and must be set before a call, and InstallWebMacros must have run before a macro
 * can reach its handler.
 */
#include "integrations/web_functions.h"
#include "foundation/xml_event_reader.h"

#include "foundation/errors.h"
#include "foundation/locked_value.h"
#include "foundation/url_encoding.h"
#include "foundation/web_texts.h"
#include "integrations/http_wrapper.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"

#include <QDomDocument>

#include <functional>

namespace bvx
{

namespace
{

// Rows of the macro table under which InstallWebMacros registers the handlers; a wrong number
// would bind a handler to another macro.
constexpr int kBitlyRow = 72;
constexpr int kTwitterRow = 74;
constexpr int kLangDetectRow = 82;

TLockedValue<TWebServiceURLs> &URLs()
{
    // Created on first use, which C++ makes thread-safe, so the addresses can be stored however
    // early in the start-up.
    static TLockedValue<TWebServiceURLs> u;
    return u;
}

// The service's base address without a closing "/", or Error when unset.
QString BaseOf(QString TWebServiceURLs::*Field)
{
    QString base = WebServiceURLs().*Field;
    base = base.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        throw Error(WebServiceNotConfiguredText());
    return base;
}

// One try through the program's proxy (its login as Basic, a failure
// ignored) when one is set, then, without a result, one without proxy whose
// failure passes to the caller.
template <typename TResult>
TResult WithProxyFallBack(const std::function<TResult(THTTPWrapper &)> &Call, const TResult &NoResult)
{
    // Both tries share one object and Call can run twice, so it must set up what it needs on each
    // run. An answer equal to NoResult counts as a failed proxy try, but after the second try it
    // is returned as it is. Callers name TResult because it cannot be deduced from a lambda.
    THTTPWrapper http;
    // The services get their credentials in clear: only secure addresses,
    // plain http only to this computer.
    http.SetSecureOnly(true);
    if (!http.Proxy().Address.isEmpty()) {
        http.HTTPBasicAuthProxy();
        try {
            TResult r = Call(http);
            if (r != NoResult)
                return r;
        } catch (const Error &) {
        }
    }
    http.HTTPNoProxy();
    return Call(http);
}

// Percent-encodes a form value after its line breaks, "&" and blanks became
// "+": every byte but letters, digits, "+" and "-._~" is escaped, so "%" or
// "=" of the text cannot change the form.
QByteArray FormValue(const QString &Text)
{
    // The "+" is exempt from escaping because it already stands for a blank: "50% off" becomes
    // "50%+off" and then "50%25+off".
    return LineBreaksToPlus(Text).toUtf8().toPercentEncoding("+");
}

// The text behind Marker up to Stop, and Rest behind the marker; false when
// the marker is missing.
bool TextBehind(QString &Rest, const QString &Marker, QChar Stop, QString &Value)
{
    // Rest moves behind the marker but not behind the value, and stays put when the marker is
    // missing. Successive calls therefore find markers only in the order they have in the text.
    const qsizetype at = Rest.indexOf(Marker);
    if (at < 0)
        return false;
    Rest = Rest.mid(at + Marker.size());
    const qsizetype end = Rest.indexOf(Stop);
    Value = UnescapeJSONQuotes(end < 0 ? Rest : Rest.left(end));
    return true;
}

QString OptionValue(const TMacroOptions &O, const QString &Name)
{
    QString v = O.Value(Name);
    if (v.endsWith(u' '))
        v.chop(1);
    return v.trimmed();
}

bool FailWith(const QString &Detail)
{
    MacroError = 0;
    MacroErrorDetail = Detail;
    return false;
}

// Without any of the three options the whole parameter text is taken as the address, with empty
// login and key. An address the service does not confirm returns false without going through
// FailWith.
bool DoBitly(const QString &Params)
{
    MacroResult.clear();
    const TMacroOptions o = ScanMacroOptions(Params + u' ', {u"-usr "_qs, u"-apikey "_qs, u"-url "_qs});
    const bool any = o.Has(u"-usr "_qs) || o.Has(u"-apikey "_qs) || o.Has(u"-url "_qs);
    QString shortURL;
    try {
        if (any)
            ShortenURL(OptionValue(o, u"-url "_qs), OptionValue(o, u"-usr "_qs), OptionValue(o, u"-apikey "_qs), shortURL);
        else
            ShortenURL(Params.trimmed(), QString(), QString(), shortURL);
    } catch (const Error &e) {
        return FailWith(e.Message());
    }
    MacroResult = shortURL;
    return !shortURL.isEmpty();
}

// Needs no try block for Error, since PostStatusUpdate catches it. MacroResult stays empty on
// success too.
bool DoTwitter(const QString &Params)
{
    MacroResult.clear();
    const TMacroOptions o = ScanMacroOptions(Params + u' ', {u"-usr "_qs, u"-pass "_qs, u"-text "_qs});
    QString error;
    if (!PostStatusUpdate(OptionValue(o, u"-usr "_qs), OptionValue(o, u"-pass "_qs), OptionValue(o, u"-text "_qs),
                          &error))
        return FailWith(error);
    return true;
}

bool DoLangDetect(const QString &Params)
{
    MacroResult.clear();
    const TMacroOptions o =
        ScanMacroOptions(Params + u' ', {u"-reliable"_qs, u"-minconfidence "_qs, u"-text "_qs});
    const QString text = OptionValue(o, u"-text "_qs);
    if (text.isEmpty())
        return true;
    bool ok = false;
    double minConfidence = OptionValue(o, u"-minconfidence "_qs).toDouble(&ok);
    // A missing or unreadable limit becomes -1, and only limits above 0 are applied below. With a
    // limit of 0.5 and a confidence of 0.3 the language is cleared, yet the macro still succeeds.
    if (!ok)
        minConfidence = -1;
    bool reliable = false;
    double confidence = 0;
    QString language;
    try {
        DetectLanguage(text, reliable, confidence, language);
    } catch (const Error &e) {
        return FailWith(e.Message());
    }
    if ((o.Has(u"-reliable"_qs) && !reliable) || (minConfidence > 0 && minConfidence > confidence))
        language.clear();
    MacroResult = language;
    return true;
}

} // namespace

void SetWebServiceURLs(const TWebServiceURLs &U)
{
    URLs().Set(U);
}

TWebServiceURLs WebServiceURLs()
{
    return URLs().Get();
}

QString WebServiceNotConfiguredText()
{
    return QStringLiteral("Web service not configured");
}

// The three values go into the address in one arg call. Put in one after another, the %2 of an
// escape such as %2F in the login would be taken for a place marker.
void ShortenURL(const QString &LongURL, const QString &Login, const QString &ApiKey, QString &ShortURL)
{
    ShortURL.clear();
    // "&" and "?" of the long address are encoded, not left out (the address
    // stays whole); login and key are encoded too, so that neither can add
    // query keys.
    const QString url = BaseOf(&TWebServiceURLs::Shortener) +
                        QStringLiteral("/v3/shorten?login=%1&apiKey=%2&uri=%3&format=xml")
                            .arg(URLEncode(Login, true, true, false), URLEncode(ApiKey, true, true, false),
                                 URLEncode(LongURL, true, true, false));
    const QString answer = WithProxyFallBack<QString>(
        [&url](THTTPWrapper &http) {
            QString text;
            HTTPGetText(http, url, text);
            return text;
        },
        QString());
    QDomDocument doc;
    if (!SetBoundedContent(doc, answer))
        return;
    const QDomElement root = doc.documentElement();
    // This is the status inside the document, not the HTTP one. Missing elements need no test, as
    // Qt returns null elements with empty text for them.
    if (root.firstChildElement(QStringLiteral("status_code")).text() != QLatin1String("200"))
        return;
    ShortURL = root.firstChildElement(QStringLiteral("data")).firstChildElement(QStringLiteral("url")).text();
}

// ErrorText has a meaning only when false is returned: a failed proxy try may have filled it
// before the direct one succeeded.
bool PostStatusUpdate(const QString &UserName, const QString &Password, const QString &Text, QString *ErrorText)
{
    try {
        const QString url = BaseOf(&TWebServiceURLs::StatusUpdate) + QStringLiteral("/statuses/update.xml");
        const QByteArray body = "status=" + FormValue(Text);
        return WithProxyFallBack<bool>(
            [&](THTTPWrapper &http) {
                http.SetServerLogin(UserName, Password);
                const bool ok = http.Post(url, body);
                if (!ok && ErrorText)
                    *ErrorText = http.LastResponse().Error;
                return ok;
            },
            false);
    } catch (const Error &e) {
        if (ErrorText)
            *ErrorText = e.Message();
        return false;
    }
}

void DetectLanguage(const QString &Text, bool &IsReliable, double &Confidence, QString &Language)
{
    IsReliable = false;
    Confidence = 0;
    Language.clear();
    const QString url = BaseOf(&TWebServiceURLs::LanguageDetection) +
                        QStringLiteral("/ajax/services/language/detect?v=1.0&ie=UTF8&q=") +
                        URLEncodeBytes(Text.toUtf8(), true, false);
    QString rest = WithProxyFallBack<QString>(
        [&url](THTTPWrapper &http) {
            QString text;
            HTTPGetText(http, url, text);
            return text;
        },
        QString());
    QString value;
    // The answer is searched as text, not parsed, so the markers must match to the blank and come
    // in this order. From {"responseData": {"language":"en","isReliable":false,"confidence":0.25}
    // the three steps take "en", false and 0.25.
    if (TextBehind(rest, QStringLiteral("{\"responseData\": {\"language\":\""), u'"', value))
        Language = value;
    if (TextBehind(rest, QStringLiteral("\"isReliable\":"), u',', value))
        IsReliable = value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    if (TextBehind(rest, QStringLiteral("\"confidence\":"), u'}', value)) {
        bool ok = false;
        const double c = value.trimmed().toDouble(&ok);
        Confidence = ok ? c : 0;
    }
}

void InstallWebMacros()
{
    SetMacroProc(kBitlyRow, DoBitly);
    SetMacroProc(kTwitterRow, DoTwitter);
    SetMacroProc(kLangDetectRow, DoLangDetect);
}

} // namespace bvx
