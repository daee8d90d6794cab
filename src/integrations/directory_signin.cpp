/*
 * Holds the user's sign-in to the directory and the identity that comes from it. The OAuth client
 * keeps the code, the tokens and their expiry; the code here decides from them whether to grant,
 * refresh or open a new sign-in, and adds a flag that lets the user count as signed in while a new
 * sign-in is pending. LoadCredentials fills tokens and user data from the secret store, with
 * config.xml as the older source, and SaveCredentials writes them back, so the store has to be set
 * before either can use it.
 */
#include "integrations/directory_signin.h"

#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/system_users.h"
#include "foundation/text_encoding.h"
#include "foundation/text_numbers.h"
#include "foundation/xml_config_file.h"
#include "platform/desktop/secret_store.h"

#include <QMetaObject>

#include <cmath>
#include <initializer_list>

namespace bvx
{

namespace
{

const QString kDefaultSection = QStringLiteral("AzureAD");

// Values that are secret or tell who the user is: kept in the secret store.
// An older config.xml held them scrambled under the same names.
const char *const kSecretKeys[] = {"AuthCode", "AccToken",       "RefreshToken", "UsrID",
                                   "UsrName",  "UsrDisplayName", "UsrGroups"};

QString Scrambled(const QString &Value, const QString &PassPhrase)
{
    return Base64EncodeStr(ScrambleStr(Value, PassPhrase));
}

// A damaged stored value reads as empty.
QString Unscrambled(const QString &Stored, const QString &PassPhrase)
{
    // Nothing stored is the normal case at a first start, so it skips the decoding.
    if (Stored.isEmpty())
        return {};
    try {
        return UnscrambleStr(Base64DecodeStr(Stored), PassPhrase);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

TAzureAD::TAzureAD(QObject *Parent) : QObject(Parent), fOAuth(this)
{
    // The client asks fNow at each call instead of holding a copy, so a clock set later by
    // SetClock also governs token expiry there.
    fOAuth.Now = [this] { return fNow(); };
    // Queued, so that OnAuthEnd runs on this object's thread whichever thread obtained the token.
    // The handler is looked up when the posted call runs, so one set or cleared in between counts.
    fOAuth.OnNewToken = [this] {
        Post([this] {
            if (OnAuthEnd)
                OnAuthEnd();
        });
    };
    fOAuth.OnLog = [this](const QString &Text) { LogLine(Text); };
    SetSettings(TDirectorySettings());
}

TAzureAD::~TAzureAD()
{
    // Joined here and not left to the member's own destructor: fWorking, the gate mutex and the
    // condition variable are declared after fTask and would be destroyed before it, under a
    // request still running.
    if (fTask.joinable()) {
        fTask.request_stop();
        fTask.join();
    }
}

TDirectorySettings TAzureAD::Settings() const
{
    return fSettings.Get();
}

void TAzureAD::SetSettings(const TDirectorySettings &Settings)
{
    fSettings.Set(Settings);
    // Starts from the client's present settings, so fields not assigned below keep their values.
    // With the tenant "common" the token address ends in /common/oauth2/v2.0/token.
    TOAuthSettings o = fOAuth.Settings();
    const QString base =
        Settings.IdentityURL + u'/' + Settings.Tenant + QStringLiteral("/oauth2/v2.0/");
    o.AuthorizeURL = base + QStringLiteral("authorize");
    o.TokenURL = base + QStringLiteral("token");
    o.ClientId = Settings.ClientId;
    o.ClientSecret = Settings.ClientSecret;
    o.Scope = Settings.Scope;
    o.RedirectPort = Settings.RedirectPort;
    o.BrowserCommand = Settings.BrowserCommand;
    o.CAFile = Settings.CAFile;
    fOAuth.SetSettings(o);
}

// A null store is accepted: LoadCredentials then reads config.xml alone and SaveCredentials writes
// the values there, scrambled.
void TAzureAD::SetSecretStore(std::unique_ptr<TSecretStore> Store)
{
    fSecrets = std::move(Store);
    if (fSecrets && !fSecrets->UsesSecretService())
        LogLine(QStringLiteral("No Secret Service on the session bus: the sign-in is kept in ") +
                fSecrets->FallbackFile() + QStringLiteral(", readable by the user only"));
}

void TAzureAD::SetClock(std::function<QDateTime()> Now)
{
    fNow = std::move(Now);
}

void TAzureAD::LogLine(const QString &Text) const
{
    if (OnLog)
        OnLog(Text);
}

void TAzureAD::Post(std::function<void()> F)
{
    QMetaObject::invokeMethod(this, std::move(F), Qt::QueuedConnection);
}

QString TAzureAD::LastAzureError() const
{
    std::lock_guard lock(fErrorMutex);
    return fLastError;
}

void TAzureAD::SetLastError(const QString &Text)
{
    {
        // The lock ends before the log line is written, so an OnLog handler may call
        // LastAzureError without a deadlock.
        std::lock_guard lock(fErrorMutex);
        fLastError = Text;
    }
    LogLine(QStringLiteral("Directory request failed: ") + Text);
}

QString TAzureAD::OperatingSystemUserName() const
{
    return GetCurrentUserName();
}

bool TAzureAD::CheckConnection() const
{
    // An expiry that was never set is an invalid QDateTime, which Qt orders before every valid
    // one, so it counts as expired.
    return !fOAuth.AuthCode().isEmpty() && !fOAuth.AccToken().isEmpty() &&
           !fOAuth.RefreshToken().isEmpty() && fNow() < fOAuth.ExpireDT();
}

// True means a usable access token is at hand, if need be after a grant or refresh made during
// this call. False means a browser sign-in was started instead, and the caller has to try again
// once it has ended.
bool TAzureAD::CheckAuthorization()
{
    if (fOAuth.AuthCode().isEmpty()) {
        fOAuth.StartAuthorization();
        return false;
    }
    // A failed grant starts a new sign-in; the user keeps the directory
    // identity meanwhile.
    const auto signInAgain = [this] {
        ResetAuthorization();
        // Set after the reset, which clears the flag; the other way round IsAuthorized would turn
        // false during the new sign-in.
        fWasAuthorized = true;
        fOAuth.StartAuthorization();
        return false;
    };
    if (fOAuth.AccToken().isEmpty())
        return fOAuth.GrantAuthToken() || signInAgain();
    if (fOAuth.ExpireDT() > fNow())
        return true;
    if (!fOAuth.RefreshToken().isEmpty())
        return fOAuth.GrantRefresh() || signInAgain();
    // Expired with no refresh token: the old code and token stay in place, so IsAuthorized still
    // holds while the user signs in.
    fOAuth.StartAuthorization();
    return false;
}

bool TAzureAD::IsAuthorized() const
{
    return fWasAuthorized || (!fOAuth.AuthCode().isEmpty() && !fOAuth.AccToken().isEmpty());
}

void TAzureAD::ResetAuthorization()
{
    fWasAuthorized = false;
    fOAuth.CancelAuthorization();
    fOAuth.ClearTokens();
}

void TAzureAD::SignOut()
{
    ResetAuthorization();
    ResetBufferedData();
    const TDirectorySettings d = Settings();
    // The local sign-out holds whether or not a browser opens the page.
    fOAuth.OpenInBrowser(d.IdentityURL + u'/' + d.Tenant + QStringLiteral("/oauth2/v2.0/logout"));
    LogLine(QStringLiteral("Signed out of the directory"));
}

void TAzureAD::ResetBufferedData()
{
    fUsrDT = QDateTime();
    fUserID.clear();
    fUserName.clear();
    fUserDisplayName.clear();
    fUserGroups.clear();
}

void TAzureAD::SetUserName(const QString &Value)
{
    fUserName = Value;
    const qsizetype at = Value.indexOf(u'@');
    // The domain follows the first "@": "ann@corp" gives "corp", while "ann" and "@corp" give an
    // empty one.
    fUserDomain = at >= 1 ? Value.mid(at + 1) : QString();
}

QString TAzureAD::UserInitials() const
{
    if (fUserDisplayName.isEmpty())
        return fUserName.left(1).toUpper();
    QString r = fUserDisplayName.left(1).toUpper();
    const qsizetype blank = fUserDisplayName.indexOf(u' ');
    // Needs a character on both sides of the first blank: "Ann Berg" gives "AB", "Ann " only "A".
    if (blank > 0 && blank < fUserDisplayName.size() - 1)
        r += fUserDisplayName.mid(blank + 1, 1).toUpper();
    return r;
}

void TAzureAD::LoadCredentials(TXMLConfigFile &ACfgFile, const QString &Section)
{
    const QString section = Section.isEmpty() ? kDefaultSection : Section;
    const QString pass = Settings().CredentialPassPhrase;
    bool moved = false;
    // The store's value; a value still in config.xml moves into the store.
    const auto secret = [&](const char *Key) {
        const QString name = QLatin1String(Key);
        QString v = fSecrets ? fSecrets->Lookup(name) : QString();
        if (ACfgFile.ValueExists(section, name)) {
            const QString older = Unscrambled(ACfgFile.ReadString(section, name, QString()), pass);
            // The store wins over config.xml. The older entry is not deleted here; SaveCredentials
            // does that once the store has accepted the value.
            if (v.isEmpty() && !older.isEmpty()) {
                v = older;
                if (fSecrets)
                    fSecrets->Store(name, v);
                moved = true;
            }
        }
        return v;
    };
    fOAuth.ClearTokens();
    fOAuth.SetAuthCode(secret("AuthCode"));
    fOAuth.SetAccToken(secret("AccToken"));
    fOAuth.SetRefreshToken(secret("RefreshToken"));
    const TDateTime expire = ACfgFile.ReadDateTime(section, QStringLiteral("ExpireDT"), 0);
    fOAuth.SetExpireDT(expire == 0 ? QDateTime() : DateTimeToQt(expire));
    // The saved flag covers a program closed during a renewed sign-in, when no code exists but the
    // user still counts as signed in.
    fWasAuthorized = !fOAuth.AuthCode().isEmpty() ||
                     ACfgFile.ReadBool(section, QStringLiteral("Authorized"), false);
    const double usr = StrToFloatAnySep(
        Unscrambled(ACfgFile.ReadString(section, QStringLiteral("UsrInfoDT"), QString()), pass), 0);
    fUsrDT = usr == 0 ? QDateTime() : DateTimeToQt(usr);
    // Read before the age check, so values left in config.xml reach the store even when the data
    // is then dropped as outdated.
    const QString id = secret("UsrID"), name = secret("UsrName"),
                  display = secret("UsrDisplayName"), groups = secret("UsrGroups");
    if (moved)
        LogLine(QStringLiteral("Sign-in moved from config.xml into the secret store"));
    // User data fetched 30 or more whole days ago is outdated.
    const qint64 ms = std::llabs(qint64(std::llround((DateTimeFromQt(fNow()) - usr) * 86400000.0)));
    if (ms / 86400000 >= 30) {
        fUserID.clear();
        fUserDisplayName.clear();
        fUserGroups.clear();
        SetUserName(QString());
        return;
    }
    fUserID = id;
    fUserDisplayName = display;
    fUserGroups = groups;
    SetUserName(name);
}

void TAzureAD::SaveCredentials(TXMLConfigFile &ACfgFile, const QString &Section)
{
    const QString section = Section.isEmpty() ? kDefaultSection : Section;
    const QString pass = Settings().CredentialPassPhrase;
    const auto secret = [&](const char *Key, const QString &Value) {
        const QString name = QLatin1String(Key);
        // Left in its older scrambled place only when the store refuses it.
        if (fSecrets && fSecrets->Store(name, Value))
            ACfgFile.DeleteValue(section, name);
        else
            ACfgFile.WriteString(section, name, Scrambled(Value, pass));
    };
    secret("AuthCode", fOAuth.AuthCode());
    secret("AccToken", fOAuth.AccToken());
    secret("RefreshToken", fOAuth.RefreshToken());
    const QDateTime expire = fOAuth.ExpireDT();
    // An expiry not known is written as 0, which LoadCredentials turns back into an invalid date.
    ACfgFile.WriteDateTime(section, QStringLiteral("ExpireDT"),
                           expire.isValid() ? DateTimeFromQt(expire) : 0);
    ACfgFile.WriteBool(section, QStringLiteral("Authorized"), IsAuthorized());
    ACfgFile.WriteString(
        section, QStringLiteral("UsrInfoDT"),
        Scrambled(FloatToStrSep(u',', fUsrDT.isValid() ? DateTimeFromQt(fUsrDT) : 0), pass));
    secret("UsrID", fUserID);
    secret("UsrName", fUserName);
    secret("UsrDisplayName", fUserDisplayName);
    secret("UsrGroups", fUserGroups);
}

} // namespace bvx
