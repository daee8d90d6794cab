#pragma once
// Directory group membership over LDAP. The server and search base come from
// the LDAP client configuration (ldap.conf, LDAP* environment); the bind is a
// SASL bind with the session's credentials (GSSAPI by default), never a simple
// bind with a password.
#include <QString>
#include <QStringList>

#include <memory>

namespace bvx {

class TLdapSession;

// How long a directory request waits for the server, in seconds.
inline constexpr int kDirectoryTimeoutSeconds = 5;

class TNetGroups
{
public:
    enum class TNameKind { Groups, Users };

    TNetGroups();
    ~TNetGroups();
    TNetGroups(const TNetGroups &) = delete;
    TNetGroups &operator=(const TNetGroups &) = delete;

    // Fills Groups with the first name component of every group the user is
    // in, directly or through nested groups; False with fLastError set when the
    // user's entry cannot be found or the first lookup fails.
    bool GetUserGroups();
    // Names of all groups or user accounts below the search base; empty on failure.
    QStringList ListNames(TNameKind Kind);

    QString fLastError;
    QStringList Groups;

private:
    std::unique_ptr<TLdapSession> fSession;
};

// Value of Attribute of the directory object ObjectName (a distinguished name;
// empty = the current user). Throws Error with the directory's message.
QString MakeLDAPPath(const QString &Attribute, const QString &ObjectName);

} // namespace bvx
