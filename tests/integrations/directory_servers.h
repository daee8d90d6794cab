/*
 * Runs a whole sign-in and directory exchange inside the test process. The authorization page
 * hands out a numbered code and remembers its challenge, the token request checks the code against
 * it and issues the next token pair, and directory requests must carry the current Token before
 * they reach the handler given to SetGraph. Record keeps each request first, so refused ones are
 * counted too. The server answers on its own threads, and fMutex guards the state they share with
 * the test. The constructor returns with the server listening; the handler has to be set before
 * the first directory request that needs it.
 */
#pragma once
// The identity platform and the directory service of the sign-in tests: one
// HTTPS server on 127.0.0.1 with a throwaway certificate authority, answering
// the authorization, token, directory and batch requests as the real
// services do, recording what came in. A browser stand-in records the pages
// it was asked to open and, for the sign-in page, follows it like a browser.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "integrations/directory_signin.h"
#include "support/test_ca.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bvx::test
{

// A fixed clock that tests move forward.
struct TTestClock {
    const QDateTime Base = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    // Atomic, so that the client may read the time on another thread while a test moves it on.
    std::atomic<qint64> Seconds{0};
    QDateTime Now() const { return Base.addSecs(Seconds); }
};

class TDirectoryServers
{
public:
    // Path is decoded while Query is the raw text after the question mark, so a test can check
    // both what was meant and how it was encoded. Of a name that occurs twice, Params keeps the
    // last value.
    struct TRequest {
        std::string Method, Path, Query, Body, Authorization;
        std::map<std::string, std::string> Params; // query and form fields
    };
    // Answer of a directory request: status, body, extra headers.
    struct TAnswer {
        int Status = 200;
        std::string Body;
        std::vector<std::pair<std::string, std::string>> Headers;
    };
    using THandler = std::function<TAnswer(const TRequest &)>;

    // Sets up the routes, binds a port, starts the listening thread and writes the browser script.
    // The routes are in place before the server starts to accept connections.
    TDirectoryServers()
        : fServer(QFile::encodeName(fCA.serverCert).constData(),
                  QFile::encodeName(fCA.serverKey).constData())
    {
        fServer.Get("/common/oauth2/v2.0/authorize", [this](const httplib::Request &q,
                                                            httplib::Response &r) {
            // Record takes fMutex itself and the mutex is not recursive, so it has to run before
            // the lock below; the other way round the request would hang.
            const TRequest req = Record(q);
            // A code for this client and challenge, sent back to the redirect address.
            std::lock_guard lock(fMutex);
            const std::string code = "code-" + std::to_string(++fCodes);
            // Kept for the token request, which must bring the verifier for this challenge and the
            // same redirect address. A missing parameter is stored as empty.
            fChallenges[code] = {
                req.Params.count("code_challenge") ? req.Params.at("code_challenge") : "",
                req.Params.count("redirect_uri") ? req.Params.at("redirect_uri") : ""};
            QUrl back(QString::fromStdString(
                req.Params.count("redirect_uri") ? req.Params.at("redirect_uri") : ""));
            QUrlQuery bq;
            bq.addQueryItem(QStringLiteral("code"), QString::fromStdString(code));
            // The state goes back unchanged, so that the program can match the answer to the
            // sign-in it started.
            bq.addQueryItem(
                QStringLiteral("state"),
                QString::fromStdString(req.Params.count("state") ? req.Params.at("state") : ""));
            back.setQuery(bq);
            r.set_redirect(back.toString(QUrl::FullyEncoded).toStdString());
        });
        fServer.Post(
            "/common/oauth2/v2.0/token", [this](const httplib::Request &q, httplib::Response &r) {
                const TRequest req = Record(q);
                std::lock_guard lock(fMutex);
                const std::string grant = Param(req, "grant_type");
                bool ok = Param(req, "client_id") == ClientId;
                if (grant == "authorization_code") {
                    const std::string code = Param(req, "code");
                    // StoredCode is accepted without a challenge, since no authorization request
                    // handed it out; the verifier check below applies only to codes in
                    // fChallenges.
                    ok = ok && (fChallenges.count(code) || code == StoredCode);
                    if (ok && fChallenges.count(code)) {
                        // The verifier must hash to the challenge of the code's sign-in.
                        const QByteArray verifier =
                            QByteArray::fromStdString(Param(req, "code_verifier"));
                        // The S256 method of PKCE: the SHA-256 of the verifier in base64url
                        // without padding. The 32 bytes of the hash become 43 characters; with the
                        // trailing equals sign kept, the comparison would fail.
                        const QByteArray hash =
                            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding |
                                          QByteArray::OmitTrailingEquals);
                        ok = hash.toStdString() == fChallenges[code].first &&
                             Param(req, "redirect_uri") == fChallenges[code].second;
                        // A code works once, even when the verifier was wrong. StoredCode is not
                        // in the map and stays usable.
                        fChallenges.erase(code);
                    }
                } else if (grant == "refresh_token") {
                    // Only the newest refresh token is accepted, because each success replaces
                    // fRefresh.
                    ok = ok && RefreshWorks && Param(req, "refresh_token") == fRefresh;
                } else {
                    ok = false;
                }
                if (!ok) {
                    r.status = 400;
                    r.set_content(R"({"error":"invalid_grant","error_description":"refused"})",
                                  "application/json");
                    return;
                }
                // The first success gives access-1 and refresh-1, the next access-2 and refresh-2.
                // Only one access token is kept, so a new one makes the directory refuse the one
                // before.
                ++fTokens;
                Token = "access-" + std::to_string(fTokens);
                fRefresh = "refresh-" + std::to_string(fTokens);
                r.set_content("{\"token_type\":\"Bearer\",\"expires_in\":3600,\"access_token\":\"" +
                                  Token + "\",\"refresh_token\":\"" + fRefresh + "\"}",
                              "application/json");
            });
        const auto directory = [this](const httplib::Request &q, httplib::Response &r) {
            const TRequest req = Record(q);
            THandler h;
            {
                // The lock covers the token check and the copying of the handler, not the call. A
                // handler may therefore hold its answer back while the test still calls Requests()
                // or other requests are recorded.
                std::lock_guard lock(fMutex);
                if (req.Authorization != "Bearer " + Token) {
                    r.status = 401;
                    r.set_content(R"({"error":{"code":"InvalidAuthenticationToken"}})",
                                  "application/json");
                    return;
                }
                h = Graph;
            }
            // Without a handler a request with a good token gets a 404.
            const TAnswer a = h ? h(req) : TAnswer{404, "{}", {}};
            r.status = a.Status;
            for (const auto &[k, v] : a.Headers)
                r.set_header(k, v);
            r.set_content(a.Body, "application/json");
        };
        fServer.Get(R"(/v1\.0/.*)", directory);
        fServer.Post(R"(/v1\.0/.*)", directory);
        // The system picks a free port, so several of these servers can run side by side in one
        // test.
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        // Waits until the thread really listens, so that neither an early request nor an early
        // stop() comes before the server is running.
        while (!fServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // The browser stand-in: records the address; the sign-in page it follows
        // with curl to the redirect, as a browser does.
        fBrowser = fDir.filePath(QStringLiteral("browser"));
        fOpened = fDir.filePath(QStringLiteral("opened"));
        QFile b(fBrowser);
        b.open(QIODevice::WriteOnly);
        // Each call appends its address as one line to the "opened" file. An address containing
        // "authorize" is then fetched with curl, which follows the redirect back to the program,
        // unless the "no-follow" file exists. The script looks for that file at each run, so
        // following can be switched off after construction.
        b.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n"
                               "case \"$1\" in *authorize*) [ -e '%2' ] || exec curl -s -L "
                               "--cacert '%3' -o /dev/null \"$1\";; esac\n")
                    .arg(fOpened, fDir.filePath(QStringLiteral("no-follow")), fCA.ca)
                    .toUtf8());
        b.close();
        b.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~TDirectoryServers()
    {
        // stop() makes the listening call return, and only then can the join finish. Destroying a
        // thread that was not joined would end the whole process.
        fServer.stop();
        fThread.join();
    }

    bool Ok() const { return fCA.ok && fPort > 0; }
    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(fPort); }
    QString CAFile() const { return fCA.ca; }
    const TestCA &CA() const { return fCA; }
    // The browser stand-in only records, it does not follow the sign-in page.
    void BrowserOnlyRecords()
    {
        // Opening for writing creates the empty file, and its existence is all that the browser
        // script tests.
        QFile(fDir.filePath(QStringLiteral("no-follow"))).open(QIODevice::WriteOnly);
    }
    // The pages the browser was asked to open.
    QStringList Opened() const
    {
        // The file appears with the first opened page, so a missing file means that none was
        // opened. The addresses come in the order in which they were written.
        QFile f(fOpened);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    // Settings that point the sign-in at these servers.
    TDirectorySettings Settings() const
    {
        TDirectorySettings s;
        s.ClientId = QString::fromStdString(ClientId);
        s.ClientSecret = QStringLiteral("client-secret-value");
        // One server plays both roles; the paths under /common/ and /v1.0/ keep them apart.
        s.IdentityURL = Base();
        s.GraphURL = Base();
        s.RedirectPort = 0;
        s.BrowserCommand = fBrowser;
        s.CAFile = fCA.ca;
        s.CredentialPassPhrase = QStringLiteral("Wq8_vLe3k!Rz7@");
        return s;
    }

    // Returns copies, which the caller can read without the lock while more requests arrive. The
    // path is matched by its beginning: "/v1.0/users" also finds "/v1.0/users/ada", and an empty
    // prefix finds everything.
    std::vector<TRequest> Requests(const std::string &PathPrefix = std::string()) const
    {
        std::lock_guard lock(fMutex);
        std::vector<TRequest> r;
        for (const TRequest &q : fRequests)
            if (q.Path.rfind(PathPrefix, 0) == 0)
                r.push_back(q);
        return r;
    }
    // Gives an empty string for a missing parameter, so a caller that must tell missing from empty
    // has to look in Params.
    static std::string Param(const TRequest &R, const char *Name)
    {
        const auto it = R.Params.find(Name);
        return it == R.Params.end() ? std::string() : it->second;
    }
    // Makes the access token the directory accepts, as a finished sign-in would.
    std::string IssueToken()
    {
        // Uses the same counter as the token request, so a token issued here never has the same
        // text as one from a sign-in.
        std::lock_guard lock(fMutex);
        Token = "access-" + std::to_string(++fTokens);
        fRefresh = "refresh-" + std::to_string(fTokens);
        return Token;
    }
    std::string Refresh() const
    {
        std::lock_guard lock(fMutex);
        return fRefresh;
    }
    void SetGraph(THandler H)
    {
        // Takes effect from the next directory request on; one already being answered goes on with
        // its own copy of the old handler.
        std::lock_guard lock(fMutex);
        Graph = std::move(H);
    }

    std::string ClientId = "7c1d2e3f-0a4b-4c5d-8e6f-1a2b3c4d5e6f";
    std::string StoredCode = "stored-code";
    // Set to false, it makes each refresh fail with invalid_grant, even with the right token.
    bool RefreshWorks = true;
    std::string Token; // the access token the directory accepts

private:
    TRequest Record(const httplib::Request &q)
    {
        TRequest r;
        r.Method = q.method;
        r.Path = q.path;
        r.Body = q.body;
        r.Authorization = q.get_header_value("Authorization");
        for (const auto &[k, v] : q.params)
            r.Params[k] = v;
        // Form fields join the query parameters and win over one of the same name. A body of
        // another content type, such as the JSON of a batch, is kept in Body alone.
        if (q.get_header_value("Content-Type") == "application/x-www-form-urlencoded") {
            const QUrlQuery form(QString::fromStdString(q.body));
            for (const auto &[k, v] : form.queryItems(QUrl::FullyDecoded))
                r.Params[k.toStdString()] = v.toStdString();
        }
        // Taken from the request target as it was sent: "/v1.0/users?$select=id" gives
        // "$select=id".
        const size_t at = q.target.find('?');
        r.Query = at == std::string::npos ? std::string() : q.target.substr(at + 1);
        std::lock_guard lock(fMutex);
        fRequests.push_back(r);
        return r;
    }

    // Declared before fServer because the constructor passes the paths of its certificate and key
    // to the server, and members are initialised in the order of their declaration.
    TestCA fCA;
    QTemporaryDir fDir;
    QString fBrowser, fOpened;
    httplib::SSLServer fServer;
    int fPort = 0;
    std::thread fThread;
    // Mutable, so that the const readers Requests() and Refresh() can lock it.
    mutable std::mutex fMutex;
    std::vector<TRequest> fRequests;
    std::map<std::string, std::pair<std::string, std::string>>
        fChallenges; // code -> challenge, redirect
    int fCodes = 0, fTokens = 0;
    std::string fRefresh;
    THandler Graph;
};

} // namespace bvx::test
