// The directory queries of the signed-in user: one request task at a time,
// throttling answers obeyed, result pages followed on the directory's own
// host, results handed to the main thread.
#include "integrations/directory_signin.h"

#include "foundation/text_shortening.h"
#include "integrations/directory_http.h"

#include <QThread>
#include <QUrl>

#include <chrono>

namespace bvx
{

namespace
{

using Json = nlohmann::ordered_json;

Json Parse(const QByteArray &Text)
{
    return ParseDirectoryAnswer(Text);
}

QString Encoded(const QString &S)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(S));
}

} // namespace

QString JsonText(const Json &Value)
{
    if (Value.is_string())
        return QString::fromStdString(Value.get<std::string>());
    if (Value.is_null() || Value.is_discarded())
        return {};
    return QString::fromStdString(Value.dump());
}

Json ParseDirectoryAnswer(const QByteArray &Body)
{
    return Json::parse(Body.constData(), Body.constData() + Body.size(), nullptr, false);
}

bool ReadDirectoryPage(const Json &Page, QString &PageURL, const QString &ResProperty,
                       const QString &FilterProperty, const QString &FilterValue, QStringList &List)
{
    PageURL.clear();
    if (!Page.is_object())
        return false;
    if (const auto next = Page.find("@odata.nextLink"); next != Page.end())
        PageURL = JsonText(*next);
    const auto values = Page.find("value");
    if (values == Page.end() || !values->is_array())
        return true;
    const std::string res =
        (ResProperty.isEmpty() ? QStringLiteral("displayName") : ResProperty).toStdString();
    const std::string filter = FilterProperty.toStdString();
    for (const Json &e : *values) {
        if (!e.is_object())
            continue;
        const auto r = e.find(res);
        const QString text = r != e.end() ? JsonText(*r) : QString();
        bool passes = FilterProperty.isEmpty();
        if (!passes) {
            const auto f = e.find(filter);
            passes =
                f != e.end() ? MatchesWildcard(FilterValue, JsonText(*f)) : FilterValue.isEmpty();
        }
        if (passes && !text.isEmpty())
            List << text;
    }
    return true;
}

QString ReadDirectoryUserValue(const QByteArray &Body)
{
    const Json j = Parse(Body);
    if (!j.is_object() || j.size() <= 1)
        return {};
    const Json &second = std::next(j.begin()).value();
    if (second.is_array())
        return second.empty() ? QString() : JsonText(second.front());
    return JsonText(second);
}

std::optional<std::vector<std::pair<QString, Json>>> ReadDirectoryBatch(const QByteArray &Body)
{
    const Json j = Parse(Body);
    if (!j.is_object())
        return std::nullopt;
    const auto responses = j.find("responses");
    if (responses == j.end() || !responses->is_array())
        return std::nullopt;
    std::vector<std::pair<QString, Json>> out;
    for (const Json &answer : *responses) {
        if (!answer.is_object())
            continue;
        const auto body = answer.find("body");
        if (body == answer.end())
            continue;
        const auto context = body->is_object() ? body->find("@odata.context") : body->end();
        out.emplace_back(body->is_object() && context != body->end() ? JsonText(*context)
                                                                     : QString(),
                         *body);
    }
    return out;
}

QString DirectoryErrorText(long Status, const QByteArray &Body)
{
    const Json error = Parse(Body);
    QString text = QStringLiteral("HTTP %1").arg(Status);
    if (error.is_object()) {
        const auto e = error.find("error");
        if (e != error.end() && e->is_object()) {
            if (const auto code = e->find("code"); code != e->end())
                text += u' ' + JsonText(*code).left(100);
        }
    }
    return text;
}

QString JoinGroupNames(const QStringList &Names)
{
    QStringList parts;
    for (const QString &n : Names) {
        if (n.contains(u',') || n.contains(u'"'))
            parts << u'"' + QString(n).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            parts << n;
    }
    return parts.join(u',');
}

// What the user-data batch brought, collected on the request task and
// applied on the main thread in one go.
struct TAzureAD::TUserAnswers {
    bool User = false, Groups = false, Photo = false;
    Json UserBody;
    QStringList GroupNames;
    QByteArray PhotoBytes;
};

bool TAzureAD::WaitWork(int Ms)
{
    std::unique_lock lock(fGateMutex);
    return fGateDone.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return !fWorking; });
}

bool TAzureAD::StartRequest(TBody Body)
{
    if (fTask.joinable()) {
        // A request made by the running request itself would wait on itself.
        if (fTask.get_id() == std::this_thread::get_id() || !WaitWork(GateWaitMs)) {
            LogLine(QStringLiteral("Directory request dropped: another one is still running"));
            return false;
        }
        fTask.join();
    }
    fWorking = true;
    fTask = std::jthread([this, Body = std::move(Body)](std::stop_token Stop) {
        Body(Stop);
        {
            std::lock_guard lock(fGateMutex);
            fWorking = false;
        }
        fGateDone.notify_all();
    });
    return true;
}

bool TAzureAD::WaitForToken(std::stop_token Stop)
{
    if (CheckConnection())
        return true;
    CheckAuthorization();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TokenWaitMs);
    while (!CheckConnection() && !Stop.stop_requested() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return CheckConnection();
}

bool TAzureAD::OnGraphHost(const QString &URL) const
{
    const QUrl u(URL), graph(Settings().GraphURL);
    return u.isValid() && u.scheme() == QLatin1String("https") &&
           graph.scheme() == QLatin1String("https") &&
           u.host().compare(graph.host(), Qt::CaseInsensitive) == 0 &&
           u.port(443) == graph.port(443);
}

bool TAzureAD::GraphGet(const QString &URL, QByteArray &Reply)
{
    return GraphSend(false, URL, {}, Reply);
}

bool TAzureAD::GraphPost(const QString &URL, const QByteArray &Body, QByteArray &Reply)
{
    return GraphSend(true, URL, Body, Reply);
}

bool TAzureAD::GraphSend(bool Post, const QString &URL, const QByteArray &Body, QByteArray &Reply)
{
    Reply.clear();
    if (!CheckAuthorization())
        return false;
    // Throttled: nothing is sent, as if an empty answer had come.
    if (fDelayUntil.isValid() && fNow() < fDelayUntil)
        return true;
    if (!OnGraphHost(URL)) {
        SetLastError(QStringLiteral("not an address of the directory service"));
        return false;
    }
    TDirectoryRequest r;
    r.Method = Post ? "POST" : "GET";
    r.URL = URL;
    if (Post) {
        r.ContentType = "application/json";
        r.Body = Body;
    }
    r.Headers << "Authorization: Bearer " + fOAuth.AccToken().toUtf8();
    r.CAFile = Settings().CAFile;
    const TDirectoryReply a = DirectoryRequest(r);
    r.Headers.clear();
    if (!a.Sent) {
        SetLastError(a.Error);
        return false;
    }
    if (a.Success()) {
        Reply = a.Body;
        return !Reply.isEmpty();
    }
    SetLastError(DirectoryErrorText(long(a.Status), a.Body));
    // A refused token means a new sign-in; the batch's 401 does not.
    if (a.Status == 403 || (a.Status == 401 && !Post))
        ResetAuthorization();
    if (a.Status == 429) {
        bool ok = false;
        const int seconds = QString::fromLatin1(a.RetryAfter).trimmed().toInt(&ok);
        fDelayUntil = fNow().addSecs(ok && seconds >= 0 ? seconds : 1);
    } else if (a.Status == 503) {
        fDelayUntil = fNow().addSecs(120);
    }
    return false;
}

bool TAzureAD::ReadPage(const Json &Page, QString &PageURL, const QString &ResProperty,
                        const QString &FilterProperty, const QString &FilterValue,
                        QStringList &List)
{
    return ReadDirectoryPage(Page, PageURL, ResProperty, FilterProperty, FilterValue, List);
}

void TAzureAD::GetAllResults(const QString &AURL, TAzureInfoType InfoType,
                             const QString &ResProperty, const QString &FilterProperty,
                             const QString &FilterValue, void *UserData)
{
    StartRequest([=, this](std::stop_token Stop) {
        QStringList list;
        if (!WaitForToken(Stop))
            return;
        QString page = AURL;
        QByteArray reply;
        bool ok = GraphGet(page, reply);
        if (!ok) {
            if (!WaitForToken(Stop))
                return;
        } else {
            while (ok && !page.isEmpty() && !Stop.stop_requested()) {
                if (!ReadPage(Parse(reply), page, ResProperty, FilterProperty, FilterValue, list))
                    break;
                if (page.isEmpty())
                    break;
                // Next pages only from the directory's own host.
                if (!OnGraphHost(page)) {
                    SetLastError(QStringLiteral(
                        "a next page outside the directory service was not followed"));
                    break;
                }
                ok = GraphGet(page, reply);
            }
        }
        Post([this, list, InfoType, UserData] {
            if (OnListResult)
                OnListResult(this, list, InfoType, UserData);
        });
    });
}

void TAzureAD::ListAllUsers(void *UserData)
{
    GetAllResults(Settings().GraphURL + QStringLiteral("/v1.0/users?$select=id,userPrincipalName"),
                  aitUsers, QStringLiteral("userPrincipalName"), QString(), QString(), UserData);
}

void TAzureAD::ListAllGroups(void *UserData, bool Security)
{
    QString url = Settings().GraphURL + QStringLiteral("/v1.0/groups?$select=id,displayName");
    if (Security)
        url += QStringLiteral("&$filter=securityEnabled%20eq%20true");
    GetAllResults(url, aitGroups, QStringLiteral("displayName"), QString(), QString(), UserData);
}

void TAzureAD::ListMemberOfGroups(void *UserData, bool Transitive, bool Security)
{
    QString url = Settings().GraphURL +
                  (Transitive ? QStringLiteral("/v1.0/me/transitiveMemberOf/microsoft.graph.group")
                              : QStringLiteral("/v1.0/me/memberOf/microsoft.graph.group"));
    url += QStringLiteral("?$select=id,displayName");
    if (Security)
        url += QStringLiteral(",securityEnabled");
    GetAllResults(url, aitGroupMemberships, QStringLiteral("displayName"),
                  Security ? QStringLiteral("securityEnabled") : QString(),
                  Security ? QStringLiteral("true") : QString(), UserData);
}

void TAzureAD::GetUserValue(const QString &AProp, void *UserData, const QString &UserId)
{
    fLastQueryResult.clear();
    // The user id and the property are data: encoded, they cannot change the path or query.
    const QString url = Settings().GraphURL +
                        (UserId.isEmpty() ? QStringLiteral("/v1.0/me")
                                          : QStringLiteral("/v1.0/users/") + Encoded(UserId)) +
                        QStringLiteral("?$select=") + Encoded(AProp);
    StartRequest([=, this](std::stop_token Stop) {
        if (!WaitForToken(Stop))
            return;
        QByteArray reply;
        if (!GraphGet(url, reply) && (!WaitForToken(Stop) || !GraphGet(url, reply)))
            return;
        const QString value = ReadDirectoryUserValue(reply);
        Post([this, value, UserData] {
            fLastQueryResult = value;
            if (OnStringResult)
                OnStringResult(this, value, UserData);
        });
    });
}

void TAzureAD::GetBatchResults(const QString &AURL, const QByteArray &AParams, void *UserData,
                               TAzureBatchCallback ACallback)
{
    RunBatch(AURL, AParams, UserData, std::move(ACallback), nullptr);
}

void TAzureAD::RunBatch(const QString &AURL, const QByteArray &AParams, void *UserData,
                        TAzureBatchCallback ACallback, std::function<void()> Done)
{
    StartRequest([=, this](std::stop_token Stop) {
        if (!WaitForToken(Stop))
            return;
        QByteArray reply;
        if (!GraphPost(AURL, AParams, reply) &&
            (!WaitForToken(Stop) || !GraphPost(AURL, AParams, reply)))
            return;
        const auto answers = ReadDirectoryBatch(reply);
        if (!answers)
            return;
        for (const auto &[context, body] : *answers)
            ACallback(context, body, UserData);
        if (Done)
            Done();
    });
}

void TAzureAD::BufferUserData()
{
    const QByteArray body =
        QStringLiteral(R"({"requests": [{"id": "1", "method": "GET", "url": "%1"}, )"
                       R"({"id": "2", "method": "GET", "url": "%2"}, )"
                       R"({"id": "3", "method": "GET", "url": "%3"}]})")
            .arg(QStringLiteral("/me?$select=id,displayName,userPrincipalName"),
                 QStringLiteral("/me/transitiveMemberOf/"
                                "microsoft.graph.group?$select=displayName,securityEnabled"),
                 QStringLiteral("/me/photos/240x240/$value"))
            .toUtf8();
    // Collected on the task, applied on the main thread when the batch is done.
    auto answers = std::make_shared<TUserAnswers>();
    RunBatch(
        Settings().GraphURL + QStringLiteral("/v1.0/$batch"), body, answers.get(),
        [this, answers](const QString &AContext, const Json &Body, void *) {
            UserDataProc(AContext, Body, *answers);
        },
        [this, answers] { Post([this, answers] { ApplyUserAnswers(*answers); }); });
}

void TAzureAD::UserDataProc(const QString &AContext, const Json &Body, TUserAnswers &Answers)
{
    if (AContext.contains(QLatin1String("$metadata#users"))) {
        Answers.User = true;
        Answers.UserBody = Body;
    } else if (AContext.contains(QLatin1String("$metadata#groups"))) {
        // Only security groups; their further pages are fetched here, on the task.
        Answers.Groups = true;
        QString page;
        ReadPage(Body, page, QString(), QStringLiteral("securityEnabled"), QStringLiteral("true"),
                 Answers.GroupNames);
        QByteArray reply;
        while (!page.isEmpty() && OnGraphHost(page) && GraphGet(page, reply))
            ReadPage(Parse(reply), page, QString(), QStringLiteral("securityEnabled"),
                     QStringLiteral("true"), Answers.GroupNames);
    } else {
        // The photo comes as Base64 text; an error answer (no photo) leaves it empty.
        Answers.Photo = true;
        Answers.PhotoBytes =
            Body.is_string() ? QByteArray::fromBase64(JsonText(Body).toLatin1()) : QByteArray();
    }
}

void TAzureAD::ApplyUserAnswers(const TUserAnswers &Answers)
{
    if (!Answers.User && !Answers.Groups && !Answers.Photo)
        return;
    fUsrDT = fNow();
    bool dataChanged = false, extrasChanged = false;
    if (Answers.User && Answers.UserBody.is_object()) {
        const Json &b = Answers.UserBody;
        const auto take = [&](const char *Member, const QString &Held,
                              const std::function<void(const QString &)> &Set) {
            if (!b.contains(Member))
                return;
            const QString v = JsonText(b[Member]);
            if (v != Held) {
                Set(v);
                dataChanged = true;
            }
        };
        take("id", fUserID, [this](const QString &V) { fUserID = V; });
        take("userPrincipalName", fUserName, [this](const QString &V) { SetUserName(V); });
        take("displayName", fUserDisplayName, [this](const QString &V) { fUserDisplayName = V; });
    }
    if (Answers.Groups) {
        const QString joined = JoinGroupNames(Answers.GroupNames);
        if (joined != fUserGroups) {
            fUserGroups = joined;
            dataChanged = true;
        }
    }
    if (Answers.Photo) {
        fUserPhoto = Answers.PhotoBytes;
        extrasChanged = true;
    }
    if (dataChanged) {
        if (OnUserDataChanged)
            OnUserDataChanged();
    } else if (extrasChanged) {
        if (OnUserExtrasChanged)
            OnUserExtrasChanged();
    }
}

} // namespace bvx
