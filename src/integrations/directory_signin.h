#pragma once
// Sign-in of the user to the organisation's directory service and the
// directory identity that then stands in for the local user: user name,
// display name, domain, security groups and photo. The tokens, the code and
// the buffered user data live in the secret store, never in config.xml.
// One object serves the program; the main window makes it at start-up and
// installs it as the phrase data's directory sign-in.

#include "foundation/locked_value.h"
#include "integrations/directory_queries.h"
#include "integrations/oauth_client.h"
#include "phrasedata/services.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace bvx
{

class TSecretStore;
class TXMLConfigFile;

// The program's registration with the directory service and the addresses
// of its services.
struct TDirectorySettings {
    QString Tenant = QStringLiteral("common");
    QString ClientId;
    QString ClientSecret;
    QString Scope = QStringLiteral("offline_access user.read Group.Read.All User.Read.All");
    QString IdentityURL = QStringLiteral("https://login.microsoftonline.com");
    QString GraphURL = QStringLiteral("https://graph.microsoft.com");
    int RedirectPort = 8080;
    QString BrowserCommand = QStringLiteral("xdg-open");
    QString CAFile;
    // Unscrambles credentials an older config.xml still holds.
    QString CredentialPassPhrase;
};

class TAzureAD : public QObject, public DirectorySignIn
{
    Q_OBJECT
public:
    explicit TAzureAD(QObject *Parent = nullptr);
    ~TAzureAD() override;

    void SetSettings(const TDirectorySettings &Settings);
    TDirectorySettings Settings() const;
    // Where the credentials are kept (owned).
    void SetSecretStore(std::unique_ptr<TSecretStore> Store);
    // The clock of token expiry, throttling and the age of the user data.
    void SetClock(std::function<QDateTime()> Now);
    QDateTime Now() const { return fNow(); }
    TOAuthClient &OAuth() { return fOAuth; }
    // Debug-log lines, never with a secret.
    std::function<void(const QString &)> OnLog;

    // Sign-in.
    bool CheckConnection() const;
    bool CheckAuthorization();
    void ResetAuthorization();
    void SignOut();
    void ResetBufferedData();
    void LoadCredentials(TXMLConfigFile &ACfgFile, const QString &Section);
    void SaveCredentials(TXMLConfigFile &ACfgFile, const QString &Section);

    // Directory queries: each returns at once; results come on the main thread.
    void BufferUserData();
    void ListAllUsers(void *UserData);
    void ListAllGroups(void *UserData, bool Security);
    void ListMemberOfGroups(void *UserData, bool Transitive, bool Security);
    void GetUserValue(const QString &AProp, void *UserData, const QString &UserId);
    // A batch POST of AParams to AURL; ACallback sees each answer.
    void GetBatchResults(const QString &AURL, const QByteArray &AParams, void *UserData,
                         TAzureBatchCallback ACallback);

    // DirectorySignIn
    bool IsAuthorized() const override;
    QString UserName() const override { return fUserName; }
    QString UserDomain() const override { return fUserDomain; }
    QString UserGroups() const override { return fUserGroups; }
    QString OperatingSystemUserName() const override;

    QString UserID() const { return fUserID; }
    QString UserDisplayName() const { return fUserDisplayName; }
    QString UserInitials() const;
    QByteArray UserPhoto() const { return fUserPhoto; }
    QString AccessToken() const { return fOAuth.AccToken(); }
    QString LastAzureError() const;
    QString LastQueryResult() const { return fLastQueryResult; }
    // A request task exists and runs.
    bool Working() const { return fWorking; }
    // Waits up to Ms for the running request to end; true when none runs.
    bool WaitWork(int Ms);

    // Raised on the main thread.
    std::function<void()> OnAuthEnd;
    std::function<void()> OnUserDataChanged;
    std::function<void()> OnUserExtrasChanged;
    TAzureADListResultEvent OnListResult;
    TAzureADStringResultEvent OnStringResult;

    // Replaceable for tests: how long a request waits for the previous one.
    int GateWaitMs = 500;
    // How long a request waits for a usable token.
    int TokenWaitMs = 10000;

private:
    struct TUserAnswers;
    using TBody = std::function<void(std::stop_token)>;

    void SetUserName(const QString &Value);
    // Starts Body on the request task unless the running one stays busy.
    bool StartRequest(TBody Body);
    bool WaitForToken(std::stop_token Stop);
    bool GraphGet(const QString &URL, QByteArray &Reply);
    bool GraphPost(const QString &URL, const QByteArray &Body, QByteArray &Reply);
    bool GraphSend(bool Post, const QString &URL, const QByteArray &Body, QByteArray &Reply);
    bool OnGraphHost(const QString &URL) const;
    // Reads one result page into List and replaces PageURL by the next page's address.
    bool ReadPage(const nlohmann::ordered_json &Page, QString &PageURL, const QString &ResProperty,
                  const QString &FilterProperty, const QString &FilterValue, QStringList &List);
    void GetAllResults(const QString &AURL, TAzureInfoType InfoType, const QString &ResProperty,
                       const QString &FilterProperty, const QString &FilterValue, void *UserData);
    void RunBatch(const QString &AURL, const QByteArray &AParams, void *UserData,
                  TAzureBatchCallback ACallback, std::function<void()> Done);
    void UserDataProc(const QString &AContext, const nlohmann::ordered_json &Body,
                      TUserAnswers &Answers);
    void ApplyUserAnswers(const TUserAnswers &Answers);
    void SetLastError(const QString &Text);
    void LogLine(const QString &Text) const;
    // Runs F on the main thread later, unless this object is gone by then.
    void Post(std::function<void()> F);

    TLockedValue<TDirectorySettings> fSettings; // a settings load meets a running request
    std::function<QDateTime()> fNow = [] { return QDateTime::currentDateTime(); };
    std::unique_ptr<TSecretStore> fSecrets;
    TOAuthClient fOAuth;
    std::atomic<bool> fWasAuthorized{false};

    mutable std::mutex fErrorMutex;
    QString fLastError;
    QDateTime fDelayUntil; // only the running request touches it

    // Buffered user data (main thread).
    QDateTime fUsrDT;
    QString fUserID, fUserName, fUserDisplayName, fUserGroups, fUserDomain;
    QByteArray fUserPhoto;
    QString fLastQueryResult;

    // The request task.
    std::jthread fTask;
    std::atomic<bool> fWorking{false};
    std::mutex fGateMutex;
    std::condition_variable fGateDone;
};

} // namespace bvx
