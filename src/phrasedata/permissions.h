#pragma once
// Who may read and change a folder: an owner and six comma lists, or the
// simple rights number of a database.

#include <QString>
#include <QStringList>

namespace bvx {

class TDBQuery;

enum TRightsUpdateResult {
    ruOK = 0,
    ruBadRD = 1,
    ruBadWD = 2,
    ruBadRG = 3,
    ruBadWG = 4,
    ruBadRU = 5,
    ruBadWU = 6,
    ruBadSR = 7,
    ruInternalError = 8,
};

class TQozPermissions {
public:
    explicit TQozPermissions(const QString &nOwner);

    void Clear();
    void Assign(const TQozPermissions &p);
    bool Empty() const;
    bool OwnerOnly() const;

    TRightsUpdateResult CanRead(const QString &user, const QString &domain, const QString &group,
                                bool allowClearGroup) const;
    TRightsUpdateResult CanWrite(const QString &user, const QString &domain, const QString &group,
                                 bool allowClearGroup) const;
    TRightsUpdateResult AllowAll(const QString &user, const QString &domain, const QString &group);
    TRightsUpdateResult SetPermissions(const QString &user, const QString &domain,
                                       const QString &group, const QString &rg, const QString &wg,
                                       const QString &rd, const QString &wd, const QString &ru,
                                       const QString &wu);
    TRightsUpdateResult PermissionsEqualOrBelow(const QString &rg, const QString &wg,
                                                const QString &rd, const QString &wd,
                                                const QString &ru, const QString &wu) const;
    TRightsUpdateResult PermissionsEqualOrBelow(const TQozPermissions *p) const;
    bool SamePermissions(const TQozPermissions &p) const;

    // The permissions block of node XML; empty for an empty set.
    QString GenXMLNode() const;

    QString Owner() const { return fOwner; }
    void SetOwner(const QString &v) { fOwner = v; }
    QString ReadDomains() const { return fReadDomains; }
    QString WriteDomains() const { return fWriteDomains; }
    QString ReadGroups() const { return fReadGroups; }
    QString WriteGroups() const { return fWriteGroups; }
    QString ReadUsers() const { return fReadUsers; }
    QString WriteUsers() const { return fWriteUsers; }
    // Loaders store the lists directly.
    void SetReadDomains(const QString &v) { fReadDomains = v; }
    void SetWriteDomains(const QString &v) { fWriteDomains = v; }
    void SetReadGroups(const QString &v) { fReadGroups = v; }
    void SetWriteGroups(const QString &v) { fWriteGroups = v; }
    void SetReadUsers(const QString &v) { fReadUsers = v; }
    void SetWriteUsers(const QString &v) { fWriteUsers = v; }

    int SQLSimpleRights() const { return fSQLSimpleRights; }
    void SetSQLSimpleRights(int v);
    bool IsSingleDomain() const;
    bool IsSingleGroup() const;
    bool IsSingleUser() const;
    bool IsOwnerOnly() const;
    bool AccessWritesEnabled() const { return !Empty(); }
    void SetAccessWritesEnabled(bool v);
    bool StoredAccessWritesEnabled() const { return fAccessWritesEnabled; }

    // Rows of a database file: the rights rows of one node, the consecutive
    // rows of node Id from a query of many nodes, and the differences to the
    // last loaded lists written back.
    bool LoadSQL(TDBQuery &q, const QString &id, bool updateOldValues);
    void QueryToData(TDBQuery &q, const QString &id);
    // Empties owner and lists before rows are taken.
    void ClearRights();
    void SaveSQL(TDBQuery &q, const QString &id, bool dataLocked);

    QString OldOwner, OldReadUsers, OldWriteUsers, OldReadGroups, OldWriteGroups, OldReadDomains,
        OldWriteDomains;
    bool UseSimpleRights = false;

private:
    void TakeRightsRow(int kind, const QString &value, int rights);
    void RememberLoaded();
    enum Side { ReadSide, WriteSide };
    TRightsUpdateResult CheckLists(Side side, const QString &user, const QString &domain,
                                   const QString &group, bool allowClearGroup) const;

    QString fOwner;
    QString fReadDomains, fWriteDomains, fReadGroups, fWriteGroups, fReadUsers, fWriteUsers;
    bool fAccessWritesEnabled = true;
    int fSQLSimpleRights = 0;
};

} // namespace bvx
