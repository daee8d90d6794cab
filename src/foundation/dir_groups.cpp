#include "foundation/dir_groups.h"

#include "foundation/errors.h"
#include "foundation/system_users.h"

#include <ldap.h>
#include <sasl/sasl.h>

#include <functional>
#include <memory>

namespace bvx {

namespace {

// SASL prompts: the mechanisms used need no answers beyond the defaults.
int Interact(LDAP *, unsigned, void *, void *in)
{
    for (auto *p = static_cast<sasl_interact_t *>(in); p && p->id != SASL_CB_LIST_END; ++p) {
        p->result = p->defresult ? p->defresult : "";
        p->len = unsigned(strlen(static_cast<const char *>(p->result)));
    }
    return LDAP_SUCCESS;
}

QString LdapMessage(int rc) { return QString::fromUtf8(ldap_err2string(rc)); }

QString EscapeFilterValue(const QString &v)
{
    const QByteArray raw = v.toUtf8();
    berval in{ber_len_t(raw.size()), const_cast<char *>(raw.constData())};
    berval out{};
    if (ldap_bv2escaped_filter_value(&in, &out) != 0)
        return {};
    const QString r = QString::fromUtf8(out.bv_val, qsizetype(out.bv_len));
    ber_memfree(out.bv_val);
    return r;
}

} // namespace

// One bound connection to the directory.
class TLdapSession
{
public:
    LDAP *ld = nullptr;
    QString base;

    ~TLdapSession()
    {
        if (ld)
            ldap_unbind_ext_s(ld, nullptr, nullptr);
    }

    // Throws Error when the directory cannot be reached or the bind fails.
    void Open()
    {
        int rc = ldap_initialize(&ld, nullptr);
        if (rc != LDAP_SUCCESS)
            throw Error(LdapMessage(rc));
        const int version = LDAP_VERSION3;
        ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
        ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        // A server that takes the connection and never answers must not
        // hold the caller (a dialog's list) for ever: the connection and
        // every request wait at most this long.
        timeval wait{kDirectoryTimeoutSeconds, 0};
        ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &wait);
        ldap_set_option(ld, LDAP_OPT_TIMEOUT, &wait);
        char *mech = nullptr;
        ldap_get_option(ld, LDAP_OPT_X_SASL_MECH, &mech);
        const QByteArray mechanism = mech ? QByteArray(mech) : QByteArray("GSSAPI");
        ldap_memfree(mech);
        rc = ldap_sasl_interactive_bind_s(ld, nullptr, mechanism.constData(), nullptr, nullptr,
                                          LDAP_SASL_QUIET, Interact, nullptr);
        if (rc != LDAP_SUCCESS)
            throw Error(LdapMessage(rc));
        char *defbase = nullptr;
        ldap_get_option(ld, LDAP_OPT_DEFBASE, &defbase);
        base = defbase ? QString::fromUtf8(defbase) : QString();
        ldap_memfree(defbase);
    }

    // Calls f for each value of attr in the entries found; throws on failure.
    void Search(const QString &searchBase, int scope, const QString &filter, const char *attr,
                const std::function<void(const QString &dn, const QString &value)> &f)
    {
        const QByteArray b = searchBase.toUtf8();
        const QByteArray flt = filter.toUtf8();
        char *attrs[] = {const_cast<char *>(attr), nullptr};
        LDAPMessage *res = nullptr;
        const int rc = ldap_search_ext_s(ld, b.isEmpty() ? nullptr : b.constData(), scope,
                                         flt.constData(), attrs, 0, nullptr, nullptr, nullptr,
                                         LDAP_NO_LIMIT, &res);
        std::unique_ptr<LDAPMessage, int (*)(LDAPMessage *)> guard(res, ldap_msgfree);
        if (rc != LDAP_SUCCESS)
            throw Error(LdapMessage(rc));
        for (LDAPMessage *e = ldap_first_entry(ld, res); e; e = ldap_next_entry(ld, e)) {
            char *dnRaw = ldap_get_dn(ld, e);
            const QString dn = QString::fromUtf8(dnRaw);
            ldap_memfree(dnRaw);
            berval **vals = ldap_get_values_len(ld, e, attr);
            bool any = false;
            for (int i = 0; vals && vals[i]; ++i) {
                any = true;
                f(dn, QString::fromUtf8(vals[i]->bv_val, qsizetype(vals[i]->bv_len)));
            }
            if (!any && qstrcmp(attr, LDAP_NO_ATTRS) == 0)
                f(dn, QString());
            ldap_value_free_len(vals);
        }
    }

    // The current user's distinguished name: the bound identity, else a
    // search for the logon name.
    QString UserDN()
    {
        berval *authz = nullptr;
        if (ldap_whoami_s(ld, &authz, nullptr, nullptr) == LDAP_SUCCESS && authz) {
            QString id = QString::fromUtf8(authz->bv_val, qsizetype(authz->bv_len));
            ber_bvfree(authz);
            if (id.startsWith(QLatin1String("dn:")) && !id.contains(QLatin1String("cn=auth")))
                return id.mid(3);
        }
        const QString user = EscapeFilterValue(GetCurrentUserName());
        QString found;
        Search(base, LDAP_SCOPE_SUBTREE,
               QStringLiteral("(|(uid=%1)(sAMAccountName=%1))").arg(user), LDAP_NO_ATTRS,
               [&found](const QString &dn, const QString &) {
                   if (found.isEmpty())
                       found = dn;
               });
        if (found.isEmpty())
            throw Error(QStringLiteral("No directory entry for user %1").arg(GetCurrentUserName()));
        return found;
    }
};

TNetGroups::TNetGroups() = default;

TNetGroups::~TNetGroups() = default;

bool TNetGroups::GetUserGroups()
{
    Groups.clear();
    Groups.reserve(100);
    QString userDN;
    try {
        fSession = std::make_unique<TLdapSession>();
        fSession->Open();
        userDN = fSession->UserDN();
    } catch (const Error &e) {
        fLastError = e.Message();
        return false;
    }

    auto listed = [this](const QString &dn) {
        for (const QString &g : Groups)
            if (g.compare(dn, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    bool firstFailed = false;
    // Depth first; a group already listed is not followed again, which also ends cycles.
    std::function<void(const QString &, bool)> walk = [&](const QString &dn, bool first) {
        QStringList memberOf;
        try {
            fSession->Search(dn, LDAP_SCOPE_BASE, QStringLiteral("(objectClass=*)"), "memberOf",
                             [&memberOf](const QString &, const QString &v) { memberOf << v; });
        } catch (const Error &e) {
            fLastError = e.Message();
            firstFailed = first;
            return;
        }
        for (const QString &group : memberOf) {
            if (listed(group))
                continue;
            Groups << group;
            walk(group, false);
        }
    };
    if (!userDN.isEmpty())
        walk(userDN, true);
    if (firstFailed)
        return false;

    for (QString &g : Groups) {
        g.remove(0, g.indexOf(u'=') + 1);
        const qsizetype comma = g.indexOf(u',');
        if (comma >= 0)
            g.truncate(comma);
    }
    return true;
}

QStringList TNetGroups::ListNames(TNameKind Kind)
{
    QStringList names;
    try {
        fSession = std::make_unique<TLdapSession>();
        fSession->Open();
        const bool groups = Kind == TNameKind::Groups;
        const QString filter = groups
            ? QStringLiteral("(|(objectClass=group)(objectClass=groupOfNames)(objectClass=posixGroup))")
            : QStringLiteral("(|(objectClass=user)(objectClass=posixAccount)(objectClass=inetOrgPerson))");
        const char *attr = groups ? "cn" : "uid";
        fSession->Search(fSession->base, LDAP_SCOPE_SUBTREE, filter, attr,
                         [&names](const QString &, const QString &v) {
                             if (!names.contains(v, Qt::CaseInsensitive))
                                 names << v;
                         });
        if (!groups)
            fSession->Search(fSession->base, LDAP_SCOPE_SUBTREE, QStringLiteral("(objectClass=user)"),
                             "sAMAccountName", [&names](const QString &, const QString &v) {
                                 if (!names.contains(v, Qt::CaseInsensitive))
                                     names << v;
                             });
    } catch (const Error &e) {
        fLastError = e.Message();
        return {};
    }
    return names;
}

QString MakeLDAPPath(const QString &Attribute, const QString &ObjectName)
{
    TLdapSession s;
    s.Open();
    const QString dn = ObjectName.isEmpty() ? s.UserDN() : ObjectName;
    const QByteArray attr = Attribute.toUtf8();
    QString value;
    bool have = false;
    s.Search(dn, LDAP_SCOPE_BASE, QStringLiteral("(objectClass=*)"), attr.constData(),
             [&](const QString &, const QString &v) {
                 if (!have) {
                     value = v;
                     have = true;
                 }
             });
    return value;
}

} // namespace bvx
