/*
 * Answers who the user is, what the computer is called, and which domain, controllers and groups
 * belong to them. Local answers come from the passwd and group databases and gethostname; the
 * domain name comes from the Kerberos or sssd settings through KerberosRealm, and SrvTargets turns
 * it into controller host names by DNS. Group and user lists of the directory come from a
 * TNetGroups object created for the call. Nothing is cached here, so a changed setting shows at
 * the next call.
 */
#include "foundation/system_users.h"

#include "foundation/dir_groups.h"
#include "foundation/system_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/nameser.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <resolv.h>
#include <unistd.h>

#include <vector>

namespace bvx {

QString UserNameOverride;

namespace {

// The strings in pw point into buf, so the caller must keep buf unchanged for as long as it reads
// pw. An unknown user id gives return code 0 with a null result, hence both tests.
bool PasswdEntry(passwd &pw, std::vector<char> &buf)
{
    passwd *result = nullptr;
    buf.resize(16384);
    return getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result;
}

QString IniValue(const QString &file, const QString &section, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString current;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Section and key match without regard to case, and the first match wins. The line is cut
        // at its first "=", so a value may hold more of them; a line starting with "=" has no key
        // and is passed over.
        if (eq > 0 && current.compare(section, Qt::CaseInsensitive) == 0 &&
            line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString KerberosRealm()
{
    QString conf = GetEnvVariable(QStringLiteral("KRB5_CONFIG"));
    if (conf.isEmpty())
        conf = QStringLiteral("/etc/krb5.conf");
    // KRB5_CONFIG may name several files separated by colons; the first that gives a realm wins.
    // The first sssd domain is used only when none does.
    for (const QString &file : conf.split(u':', Qt::SkipEmptyParts)) {
        const QString realm = IniValue(file, QStringLiteral("libdefaults"), QStringLiteral("default_realm"));
        if (!realm.isEmpty())
            return realm;
    }
    const QString domains = IniValue(QStringLiteral("/etc/sssd/sssd.conf"), QStringLiteral("sssd"),
                                     QStringLiteral("domains"));
    return domains.split(u',', Qt::SkipEmptyParts).value(0).trimmed();
}

// Targets of the SRV records of a name, in answer order.
QStringList SrvTargets(const QString &name)
{
    QStringList out;
    unsigned char answer[8192];
    const QByteArray q = name.toUtf8();
    struct __res_state st {};
    if (res_ninit(&st) != 0)
        return out;
    const int len = res_nquery(&st, q.constData(), ns_c_in, ns_t_srv, answer, sizeof answer);
    if (len > 0) {
        ns_msg msg;
        if (ns_initparse(answer, len, &msg) == 0) {
            for (int i = 0; i < ns_msg_count(msg, ns_s_an); ++i) {
                ns_rr rr;
                if (ns_parserr(&msg, ns_s_an, i, &rr) != 0 || ns_rr_type(rr) != ns_t_srv)
                    continue;
                char target[NS_MAXDNAME];
                // SRV data starts with priority, weight and port, two bytes each, so the target
                // name begins at byte 6. The name may be compressed by pointing back into the
                // message, which is why the message's bounds are passed too.
                if (ns_name_uncompress(ns_msg_base(msg), ns_msg_end(msg), ns_rr_rdata(rr) + 6,
                                       target, sizeof target) >= 0)
                    out << QString::fromUtf8(target);
            }
        }
    }
    res_nclose(&st);
    return out;
}

} // namespace

QString GetCurrentUserName()
{
    if (!UserNameOverride.isEmpty())
        return UserNameOverride;
    passwd pw {};
    std::vector<char> buf;
    if (PasswdEntry(pw, buf))
        return QString::fromLocal8Bit(pw.pw_name).left(256);
    return GetEnvVariable(QStringLiteral("USER")).left(256);
}

QString GetComputerNameStr()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    QString name = QString::fromLocal8Bit(host);
    // "pc-12.example.org" gives "PC-12": the host part alone, in capitals, at most 15 characters.
    name = name.section(u'.', 0, 0);
    return name.toUpper().left(15);
}

QString GetTerminalClientName() { return {}; }

QString GetClientComputerName()
{
    const QString client = GetTerminalClientName();
    return client.isEmpty() ? GetComputerNameStr() : client + QStringLiteral("_TS");
}

QString GetUserDisplayName()
{
    passwd pw {};
    std::vector<char> buf;
    if (!PasswdEntry(pw, buf) || !pw.pw_gecos)
        return {};
    return QString::fromLocal8Bit(pw.pw_gecos).section(u',', 0, 0).trimmed();
}

QString GetWorkgroupName() { return KerberosRealm(); }

bool GetJoinedDomainName(QString &Name)
{
    // Name is left as it was when there is no realm.
    const QString realm = KerberosRealm();
    if (realm.isEmpty())
        return false;
    Name = realm;
    return true;
}

bool DomainHasController(const QString &Domain)
{
    if (Domain.isEmpty())
        return false;
    return !SrvTargets(QStringLiteral("_ldap._tcp.dc._msdcs.") + Domain).isEmpty();
}

bool IsDomainControllerReachable()
{
    QString domain;
    return GetJoinedDomainName(domain) && !domain.isEmpty() && DomainHasController(domain);
}

QString GetDomainControllerName(const QString &Domain)
{
    // An empty Domain stands for this computer's own. The first target in answer order is taken;
    // the records' priorities are not compared.
    const QString domain = Domain.isEmpty() ? GetWorkgroupName() : Domain;
    if (domain.isEmpty())
        return {};
    return SrvTargets(QStringLiteral("_ldap._tcp.dc._msdcs.") + domain).value(0);
}

QString GetLocalGroupList()
{
    TNetGroups dir;
    return dir.ListNames(TNetGroups::TNameKind::Groups).join(u',');
}

QString GetDomainUsers(QString *Error)
{
    TNetGroups dir;
    const QString names = dir.ListNames(TNetGroups::TNameKind::Users).join(u',');
    if (Error)
        *Error = names.isEmpty() ? dir.fLastError : QString();
    return names;
}

QString GetServerList() { return {}; }

QString GetUserGroups()
{
    QStringList list;
    auto add = [&list](const QString &name) {
        if (name.isEmpty() || name == QLatin1String("None"))
            return;
        // Directory and local groups can share a name; the first spelling stays, so "Staff" from
        // the directory hides a local "staff".
        for (const QString &have : list)
            if (have.compare(name, Qt::CaseInsensitive) == 0)
                return;
        list << name;
    };
    TNetGroups dir;
    if (dir.GetUserGroups())
        for (const QString &g : dir.Groups)
            add(g);
    passwd pw {};
    std::vector<char> buf;
    if (PasswdEntry(pw, buf)) {
        int count = 64;
        std::vector<gid_t> gids(count);
        // When the array is too small, getgrouplist returns -1 and puts the number needed in
        // count, which sizes the second call.
        if (getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &count) < 0) {
            gids.resize(count);
            getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &count);
        }
        // Entries beyond count are still 0, which is root's group id; without this cut, root's
        // group would be listed for users who are not in it.
        gids.resize(qMax(0, count));
        for (gid_t gid : gids) {
            group gr {};
            group *res = nullptr;
            std::vector<char> gbuf(16384);
            if (getgrgid_r(gid, &gr, gbuf.data(), gbuf.size(), &res) == 0 && res)
                add(QString::fromLocal8Bit(gr.gr_name));
        }
    }
    return list.join(u',');
}

QStringList LocalUserNames()
{
    QStringList names;
    // getpwent steps through one position shared by the whole process, so two such walks must not
    // run at once.
    setpwent();
    while (const passwd *pw = getpwent())
        if (pw->pw_uid >= 1000 && pw->pw_uid != 65534 && pw->pw_name && *pw->pw_name)
            names << QString::fromLocal8Bit(pw->pw_name);
    endpwent();
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}

QStringList LocalGroupNames()
{
    QStringList names;
    setgrent();
    while (const group *gr = getgrent())
        if (gr->gr_name && *gr->gr_name)
            names << QString::fromLocal8Bit(gr->gr_name);
    endgrent();
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}

} // namespace bvx
