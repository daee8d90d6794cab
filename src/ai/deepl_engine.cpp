/*
 * Runs translations, glossary changes and usage queries against the DeepL web service. Public
 * operations hold fLock from start to end, network waits included, and most first call
 * EnsureReady, which checks usage once and then loads the languages and glossaries. Request sends
 * each call through libcurl, and the readers of deepl_answers interpret the body. Settings and the
 * last error are under fConfigLock, held only for short copies, so they can be read or changed
 * while a request is running. Where both locks are needed, fLock is taken first.
 */
#include "ai/deepl_engine.h"

#include "ai/deepl_answers.h"

#include "foundation/http_options.h"

#include <QThread>
#include <QUrl>

#include <curl/curl.h>

namespace bvx
{

namespace
{

struct TTransfer {
    QByteArray Body;
    QStringList Headers;
};

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full byte count would make it abort the transfer.
size_t OnData(char *Ptr, size_t Size, size_t N, void *User)
{
    static_cast<TTransfer *>(User)->Body.append(Ptr, qsizetype(Size * N));
    return Size * N;
}

size_t OnHeader(char *Ptr, size_t Size, size_t N, void *User)
{
    auto *t = static_cast<TTransfer *>(User);
    const QString line = QString::fromUtf8(Ptr, qsizetype(Size * N)).trimmed();
    // One transfer can bring several header blocks, for example after a redirect or an interim 100
    // reply. Clearing at each status line keeps just the last block, which callers use as error
    // text.
    if (line.startsWith(u"HTTP/"_qs))
        t->Headers.clear(); // a new reply
    if (!line.isEmpty())
        t->Headers << line;
    return Size * N;
}

QByteArray FormText(const QList<QPair<QString, QString>> &Fields)
{
    QByteArray r;
    for (const auto &[name, value] : Fields) {
        if (!r.isEmpty())
            r += '&';
        // Encoding both sides keeps a "&" or "=" inside a value from being taken for a separator:
        // text with "a&b" becomes text=a%26b. The result is plain ASCII and serves as a POST body
        // or a URL query alike.
        r += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return r;
}

} // namespace

TDeeplAIEngine::TDeeplAIEngine() = default;

void TDeeplAIEngine::SetRoots(const QString &PaidRoot, const QString &FreeRoot)
{
    std::lock_guard lock(fConfigLock);
    fPaidRoot = PaidRoot;
    fFreeRoot = FreeRoot;
}

void TDeeplAIEngine::SetTiming(const TDeeplTiming &Timing)
{
    std::lock_guard lock(fConfigLock);
    fTiming = Timing;
}

void TDeeplAIEngine::SetCAFile(const QString &File)
{
    std::lock_guard lock(fConfigLock);
    fCAFile = File;
}

void TDeeplAIEngine::SetUsageFormat(const QString &Format)
{
    std::lock_guard lock(fConfigLock);
    fUsageFormat = Format;
}

QString TDeeplAIEngine::UsageFormat() const
{
    std::lock_guard lock(fConfigLock);
    return fUsageFormat;
}

void TDeeplAIEngine::SetAPIKey(const QString &Value)
{
    // Request copies the key under this same lock, so it sees either the old key or the new one,
    // never a half-written string.
    std::lock_guard lock(fConfigLock);
    TAIEngine::SetAPIKey(Value);
}

QString TDeeplAIEngine::EngineProviderHelpURL()
{
    return QStringLiteral("https://developers.deepl.com/docs/getting-started/readme");
}

QString TDeeplAIEngine::EngineProviderWebURL() { return QStringLiteral("https://www.deepl.com/en/pro#developer"); }

QString TDeeplAIEngine::GetLastEngineError()
{
    std::lock_guard lock(fConfigLock);
    return fLastError;
}

void TDeeplAIEngine::SetError(const QString &E)
{
    std::lock_guard lock(fConfigLock);
    fLastError = E;
}

bool TDeeplAIEngine::IsConfigured()
{
    std::lock_guard lock(fConfigLock);
    return !fAPIKey.isEmpty();
}

TDeeplTiming TDeeplAIEngine::Timing() const
{
    std::lock_guard lock(fConfigLock);
    return fTiming;
}

// Performs one HTTP exchange and blocks until it ends. POST sends Fields as the form body; for
// other methods they go into the URL. Ok in the reply means that the transfer completed, while
// Status carries the service's verdict separately. A TimeoutMs of 0 or less takes the configured
// default.
TRESTReply TDeeplAIEngine::Request(const char *Method, const QString &Resource, const TFields &Fields,
                                   int TimeoutMs, bool Free)
{
    TRESTReply r;
    CurlGlobalInit();
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.Error = u"HTTP client cannot be created"_qs;
        return r;
    }
    const bool post = qstrcmp(Method, "POST") == 0;
    const QByteArray form = FormText(Fields);
    // The settings as they are now: a settings load may change them while
    // this request waits for the service.
    QString root, caFile, key;
    int defaultTimeout = 0;
    {
        std::lock_guard lock(fConfigLock);
        root = Free ? fFreeRoot : fPaidRoot;
        caFile = fCAFile;
        key = fAPIKey;
        defaultTimeout = fTiming.TimeoutMs;
    }
    QString url = root + u'/' + Resource;
    if (!post && !form.isEmpty())
        url += u'?' + QString::fromLatin1(form);
    QString error;
    if (!SetCurlWebOptions(curl, url, caFile, ProgramProxy(), error)) {
        curl_easy_cleanup(curl);
        r.Error = error;
        return r;
    }
    TTransfer t;
    // libcurl writes here during the transfer, so the buffer must outlive the handle. It starts
    // empty so that an unused buffer can be recognised when the error is reported.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(TimeoutMs > 0 ? TimeoutMs : defaultTimeout));
    // curl_slist_append copies the string, but the list itself is only referenced by the handle
    // and may be freed only after the transfer.
    const std::string auth = "Authorization: DeepL-Auth-Key " + key.toStdString();
    curl_slist *headers = curl_slist_append(nullptr, auth.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which otherwise measures the data with
        // strlen when it makes its copy.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(form.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form.constData());
    } else if (qstrcmp(Method, "DELETE") == 0) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    const CURLcode code = curl_easy_perform(curl);
    // The status has to be fetched before cleanup, which destroys the handle it is read from.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.Status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        // The buffer holds the more detailed text when libcurl supplied one; otherwise the general
        // text for the code is used.
        r.Error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return r;
    }
    r.Ok = true;
    r.Content = std::move(t.Body);
    r.HeaderLines = t.Headers.join(u"\r\n"_qs);
    return r;
}

// Asks for the usage afresh on every call and remembers which endpoint answered with a limit.
// Count and Limit are 0 unless the answer is an object that holds them.
bool TDeeplAIEngine::UsageQuery(bool Free, qint64 &Count, qint64 &Limit)
{
    SetError(QString());
    Count = Limit = 0;
    // Set before the request, so a failed query counts as checked too and EnsureReady does not
    // repeat it, with its wait, on each call.
    fUsageChecked = true;
    const TRESTReply r = Request("GET", u"v2/usage"_qs, {}, 0, Free);
    if (!r.Ok) {
        SetError(r.Error);
        return false;
    }
    const TDeeplUsage u = ReadDeeplUsage(r.Content);
    if (!u.Object) {
        SetError(r.HeaderLines);
        return false;
    }
    Count = u.Count;
    Limit = u.Limit;
    if (Limit > 0) {
        fUseFreeEndpoint = Free;
        return true;
    }
    // A key of the free plan is refused by the paid endpoint.
    if (!Free && Count == 0)
        return UsageQuery(true, Count, Limit);
    return false;
}

// Brings the engine to the state in which languages and glossaries are known; callers hold fLock.
// Once both flags are set it returns without any request. When loading the languages fails,
// fLanguagesLoaded stays false and the next call tries again.
bool TDeeplAIEngine::EnsureReady()
{
    if (!fUsageChecked) {
        qint64 count = 0, limit = 0;
        UsageQuery(fUseFreeEndpoint, count, limit);
        QThread::msleep(ulong(Timing().UsageWaitMs));
    }
    if (fUsageChecked && !fLanguagesLoaded)
        LoadLanguages();
    return fUsageChecked && fLanguagesLoaded;
}

void TDeeplAIEngine::LoadLanguages()
{
    SetError(QString());
    const TRESTReply r = Request("GET", u"v2/languages"_qs);
    if (!r.Ok) {
        SetError(r.Error);
        return;
    }
    TDeeplLanguages l = ReadDeeplLanguages(r.Content);
    if (!l.Json) {
        SetError(r.HeaderLines + u"\r\n"_qs + QString::fromUtf8(r.Content));
        return;
    }
    fLanguageIDs = std::move(l.IDs);
    fLanguageNames = std::move(l.Names);
    // Must be set before LoadGlossaries, which calls EnsureReady itself: with the flag still
    // false, that call would load the languages again and recurse without end.
    fLanguagesLoaded = true;
    LoadGlossaries();
}

bool TDeeplAIEngine::LoadGlossaries()
{
    SetError(QString());
    EnsureReady();
    const TRESTReply r = Request("GET", u"v2/glossaries"_qs);
    if (!r.Ok) {
        SetError(r.Error);
        return false;
    }
    TDeeplGlossaries g = ReadDeeplGlossaries(r.Content);
    if (!g.Json) {
        SetError(r.HeaderLines);
        return false;
    }
    // The held list is replaced only by a proper new one; a failed or refused request leaves the
    // earlier entries in place.
    if (g.Listed) {
        fGlossaryIDs = std::move(g.Items);
        return true;
    }
    if (g.Object)
        SetError(g.Message);
    return false;
}

QString TDeeplAIEngine::GlossaryID(const QString &Name) const
{
    // The first match in list order wins, which is why UpdateGlosaary puts a new glossary at the
    // front. An unknown name gives an empty string.
    for (const auto &[name, id] : fGlossaryIDs)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return id;
    return {};
}

bool TDeeplAIEngine::CheckConnection()
{
    std::lock_guard lock(fLock);
    return EnsureReady();
}

QString TDeeplAIEngine::EngineUsageStats(int)
{
    std::lock_guard lock(fLock);
    qint64 count = 0, limit = 0;
    if (!UsageQuery(fUseFreeEndpoint, count, limit))
        return {};
    // Shows what is left, not what is used: a limit of 500000 and a count of 120000 put 380000 in
    // place of "%d". The replacement works on a copy, so the stored format keeps its placeholder.
    return UsageFormat().replace(u"%d"_qs, QString::number(limit - count));
}

QString TDeeplAIEngine::SupportedLanguageIDs()
{
    std::lock_guard lock(fLock);
    EnsureReady();
    return fLanguageIDs.join(u',');
}

QString TDeeplAIEngine::SupportedLanguageNames()
{
    std::lock_guard lock(fLock);
    EnsureReady();
    return fLanguageNames.join(u',');
}

bool TDeeplAIEngine::TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                                   const QString &Params, QString &OutStr)
{
    std::lock_guard lock(fLock);
    // Ready first: the glossary list of the service comes with it.
    EnsureReady();
    const TParamList list = CreateParamList(Params);
    const QString name = GetParamStr(list, u"GlosarryName"_qs, QString());
    // A name that is not in the list gives an empty identifier, and the text is then translated
    // without a glossary.
    const QString glossaryId = name.isEmpty() ? QString() : GlossaryID(name);
    const QString ignoreTags = GetParamStr(list, u"IgnoreTags"_qs, QString());
    const QString nonSplit = GetParamStr(list, u"NonSplitTags"_qs, QString());
    // Cleared after EnsureReady, so that an error from loading the lists is not reported as one of
    // this translation.
    SetError(QString());
    OutStr.clear();
    TFields f = {{u"text"_qs, S}, {u"target_lang"_qs, ToLang}};
    // Without a source language the service detects it from the text.
    if (!FromLang.isEmpty())
        f.append({u"source_lang"_qs, FromLang});
    f.append({u"preserve_formatting"_qs, u"1"_qs});
    if (!glossaryId.isEmpty())
        f.append({u"glossary_id"_qs, glossaryId});
    // Either tag list alone is enough to ask for XML handling, which both lists depend on.
    if (!ignoreTags.isEmpty() || !nonSplit.isEmpty())
        f.append({u"tag_handling"_qs, u"xml"_qs});
    if (!ignoreTags.isEmpty())
        f.append({u"ignore_tags"_qs, ignoreTags});
    if (!nonSplit.isEmpty())
        f.append({u"non_splitting_tags"_qs, nonSplit});
    const TDeeplTiming timing = Timing();
    // Up to three tries, but only a body that is not JSON leads to another one. A transport error
    // or a JSON refusal returns at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const TRESTReply r = Request("POST", u"v2/translate"_qs, f, timing.TranslateTimeoutMs);
        if (!r.Ok) {
            SetError(r.Error);
            return false;
        }
        const TDeeplTranslation t = ReadDeeplTranslation(r.Content);
        if (!t.Json) {
            // Proxies and outages answer with pages: the same request again.
            SetError(r.HeaderLines);
            QThread::msleep(ulong(timing.RetryPauseMs));
            continue;
        }
        if (t.Translated) {
            OutStr = t.Text;
            return true;
        }
        if (t.Object)
            SetError(t.Message);
        return false;
    }
    return false;
}

bool TDeeplAIEngine::DeleteGlossary(const QString &Name)
{
    std::lock_guard lock(fLock);
    SetError(QString());
    EnsureReady();
    const QString id = GlossaryID(Name);
    // Removes the first entry of that name, the same one GlossaryID looks at, so identifier and
    // entry belong together.
    const auto drop = [this, &Name] {
        for (qsizetype i = 0; i < fGlossaryIDs.size(); ++i)
            if (fGlossaryIDs[i].first.compare(Name, Qt::CaseInsensitive) == 0) {
                fGlossaryIDs.removeAt(i);
                return;
            }
    };
    // Without an identifier there is nothing to address on the service, so just the local entry
    // goes and the call succeeds.
    if (id.isEmpty()) {
        drop();
        return true;
    }
    const TRESTReply r = Request("DELETE", u"v2/glossaries/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(id)));
    if (!r.Ok) {
        SetError(r.Error);
        return false;
    }
    // 204 is the answer to a completed deletion. On any other status the local entry stays, so the
    // name can still be found and deleted later.
    if (r.Status != 204)
        return false;
    drop();
    return true;
}

bool TDeeplAIEngine::UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang, const QString &AToLang,
                                    const QString &ADict)
{
    std::lock_guard lock(fLock);
    // The pairs as tab-separated lines, split at the first "=" of each.
    QStringList lines;
    for (const std::u16string &item : CreateParamList(ADict)) {
        const QString pair = QString::fromStdU16String(item);
        const qsizetype eq = pair.indexOf(u'=');
        // Items with no "=" or nothing before it are left out. "cat=Katze" becomes cat, a tab and
        // Katze, while "a=b=c" keeps "b=c" as its second column.
        if (eq > 0)
            lines << pair.left(eq) + u'\t' + pair.mid(eq + 1);
    }
    const QString oldId = GlossaryID(AGlossaryName);
    SetError(QString());
    EnsureReady();
    const TRESTReply r = Request("POST", u"v2/glossaries"_qs,
                                 {{u"name"_qs, AGlossaryName},
                                  {u"source_lang"_qs, AFromLang},
                                  {u"target_lang"_qs, AToLang},
                                  {u"entries_format"_qs, u"tsv"_qs},
                                  {u"entries"_qs, lines.join(u'\n')}});
    if (!r.Ok) {
        SetError(r.Error);
        return false;
    }
    const TDeeplNewGlossary made = ReadDeeplNewGlossary(r.Content);
    if (!made.Json) {
        SetError(r.HeaderLines);
        return false;
    }
    const QString id = made.ID;
    if (id.isEmpty()) {
        if (made.Object)
            SetError(made.Message);
        return false;
    }
    // The new glossary stands; the old one goes only now.
    if (!oldId.isEmpty()) {
        Request("DELETE", u"v2/glossaries/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(oldId)));
        for (qsizetype i = 0; i < fGlossaryIDs.size(); ++i)
            if (fGlossaryIDs[i].second == oldId)
                fGlossaryIDs.removeAt(i--);
    }
    // At the front, the new entry is found before any other of the same name.
    fGlossaryIDs.prepend({AGlossaryName, id});
    return true;
}

} // namespace bvx
