#pragma once
// User, computer, domain and group queries. Domain queries read the Kerberos
// default realm (or sssd's domain), find controllers by DNS SRV records and ask
// the directory over LDAP; every query returns empty text on failure.
#include <QString>
#include <QStringList>

namespace bvx {

// Set once at start-up; GetCurrentUserName returns it when not empty.
extern QString UserNameOverride;

QString GetCurrentUserName();
QString GetComputerNameStr();
QString GetTerminalClientName();
QString GetClientComputerName();
QString GetUserDisplayName();

QString GetWorkgroupName();
bool GetJoinedDomainName(QString &Name);
bool DomainHasController(const QString &Domain);
bool IsDomainControllerReachable();
QString GetDomainControllerName(const QString &Domain);
QString GetLocalGroupList();
// The directory's user names, comma-separated; empty with *Error set when the
// directory cannot be reached or does not answer within its time-out.
QString GetDomainUsers(QString *Error = nullptr);
QString GetServerList();
QString GetUserGroups();
// The people's accounts of this computer (user ids from 1000, without the
// "nobody" account 65534) and its groups, sorted, each name once.
QStringList LocalUserNames();
QStringList LocalGroupNames();

} // namespace bvx
