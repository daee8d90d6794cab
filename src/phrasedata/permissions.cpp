#include "phrasedata/permissions.h"

#include "phrasedata/data_text.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/services.h"
#include "phrasedata/file_services.h"
#include "phrasedata/sql_rows.h"

namespace bvx {

using datatext::ListContains;
using datatext::SameTextInvariant;
using datatext::StrictList;

namespace {

bool ContainsStar(const QString &list)
{
    return list.contains(u'*');
}

QString OsUserName()
{
    const DirectorySignIn *s = Services().signIn;
    return s ? s->OperatingSystemUserName() : QString();
}

} // namespace

TQozPermissions::TQozPermissions(const QString &nOwner) : fOwner(nOwner)
{
    fWriteUsers = QStringLiteral("*");
    OldWriteUsers = QStringLiteral("*");
}

void TQozPermissions::Clear()
{
    fReadUsers.clear();
    fWriteUsers = QStringLiteral("*");
    fReadDomains.clear();
    fWriteDomains.clear();
    fReadGroups.clear();
    fWriteGroups.clear();
    fSQLSimpleRights = 0;
    UseSimpleRights = false;
}

void TQozPermissions::Assign(const TQozPermissions &p)
{
    fOwner = p.fOwner;
    fReadUsers = p.fReadUsers;
    fWriteUsers = p.fWriteUsers;
    fReadDomains = p.fReadDomains;
    fWriteDomains = p.fWriteDomains;
    fReadGroups = p.fReadGroups;
    fWriteGroups = p.fWriteGroups;
    fAccessWritesEnabled = p.AccessWritesEnabled();
}

bool TQozPermissions::Empty() const
{
    if (UseSimpleRights)
        return false;
    return ContainsStar(fWriteUsers) || ContainsStar(fWriteGroups) || ContainsStar(fWriteDomains);
}

void TQozPermissions::SetAccessWritesEnabled(bool v)
{
    fAccessWritesEnabled = v;
    if (!v)
        Clear();
}

void TQozPermissions::SetSQLSimpleRights(int v)
{
    fSQLSimpleRights = v;
    UseSimpleRights = v > 0;
}

bool TQozPermissions::IsOwnerOnly() const
{
    return fWriteUsers.isEmpty() && fWriteDomains.isEmpty() && fWriteGroups.isEmpty();
}

bool TQozPermissions::IsSingleUser() const
{
    return fWriteGroups.isEmpty() && fWriteDomains.isEmpty() && !fWriteUsers.isEmpty() &&
           fWriteUsers != QStringLiteral("*");
}

bool TQozPermissions::IsSingleGroup() const
{
    return fWriteUsers.isEmpty() && fWriteDomains.isEmpty() && !fWriteGroups.isEmpty() &&
           fWriteGroups != QStringLiteral("*");
}

bool TQozPermissions::IsSingleDomain() const
{
    return fWriteUsers.isEmpty() && fWriteGroups.isEmpty() && !fWriteDomains.isEmpty() &&
           fWriteDomains != QStringLiteral("*");
}

bool TQozPermissions::OwnerOnly() const
{
    return (fReadUsers.isEmpty() || fReadUsers == fOwner) &&
           (fWriteUsers.isEmpty() || fWriteUsers == fOwner) && fReadGroups.isEmpty() &&
           fWriteGroups.isEmpty() && fReadDomains.isEmpty() && fWriteDomains.isEmpty();
}

// Steps over the user, domain and group lists shared by reading and writing.
TRightsUpdateResult TQozPermissions::CheckLists(Side side, const QString &user,
                                                const QString &domain, const QString &group,
                                                bool allowClearGroup) const
{
    const bool w = side == WriteSide;
    const QString &users = w ? fWriteUsers : fReadUsers;
    const QString &domains = w ? fWriteDomains : fReadDomains;
    const QString &groups = w ? fWriteGroups : fReadGroups;
    TRightsUpdateResult result = ruOK;
    const QString star = QStringLiteral("*");

    if (users == star)
        return ruOK;
    if (!user.isEmpty() && !users.isEmpty()) {
        const QStringList l = StrictList(users);
        if (ListContains(l, user) || l.contains(star))
            return ruOK;
        result = w ? ruBadWU : ruBadRU;
    }
    if (domains == star)
        return ruOK;
    if (!domain.isEmpty() && !domains.isEmpty()) {
        const QStringList l = StrictList(domains);
        if (ListContains(l, domain) || l.contains(star))
            return ruOK;
        result = w ? ruBadWD : ruBadRD;
    }
    if (groups == star)
        return ruOK;
    if (!group.isEmpty() && group != star && !groups.isEmpty()) {
        const QStringList l = StrictList(groups);
        if (l.contains(star))
            return ruOK;
        result = w ? ruBadWG : ruBadRG;
        for (const QString &g : StrictList(group))
            if (ListContains(l, g))
                return ruOK;
    } else if (!group.isEmpty() || !allowClearGroup) {
        result = w ? ruBadWG : ruBadRG;
    }
    return result;
}

TRightsUpdateResult TQozPermissions::CanWrite(const QString &user, const QString &domain,
                                              const QString &group, bool allowClearGroup) const
{
    if (UseSimpleRights)
        return fSQLSimpleRights < 2 ? ruBadSR : ruOK;
    if (!AccessWritesEnabled())
        return ruOK;
    if (fOwner.isEmpty() || SameTextInvariant(user, fOwner))
        return ruOK;
    if (Empty())
        return ruOK;
    TRightsUpdateResult r = CheckLists(WriteSide, user, domain, group, allowClearGroup);
    if (r != ruOK) {
        const DirectorySignIn *s = Services().signIn;
        if (s && s->IsAuthorized() && SameTextInvariant(user, s->UserName())) {
            const QString os = OsUserName();
            if (!SameTextInvariant(user, os))
                r = CanWrite(os, QString(), QString(), false);
        }
    }
    return r;
}

TRightsUpdateResult TQozPermissions::CanRead(const QString &user, const QString &domain,
                                             const QString &group, bool allowClearGroup) const
{
    if (UseSimpleRights || !AccessWritesEnabled())
        return ruOK;
    if (fOwner.isEmpty() || SameTextInvariant(user, fOwner))
        return ruOK;
    if (CanWrite(user, domain, group, allowClearGroup) == ruOK)
        return ruOK;
    TRightsUpdateResult r = CheckLists(ReadSide, user, domain, group, allowClearGroup);
    if (r != ruOK) {
        const DirectorySignIn *s = Services().signIn;
        if (s && s->IsAuthorized() && SameTextInvariant(user, s->UserName())) {
            const QString os = OsUserName();
            if (!SameTextInvariant(user, os))
                r = CanRead(os, QString(), QString(), false);
        }
    }
    return r;
}

TRightsUpdateResult TQozPermissions::AllowAll(const QString &user, const QString &domain,
                                              const QString &group)
{
    const TRightsUpdateResult r = CanWrite(user, domain, group, false);
    if (r != ruOK)
        return r;
    fReadUsers.clear();
    fReadGroups.clear();
    fWriteGroups.clear();
    fReadDomains.clear();
    fWriteDomains.clear();
    fWriteUsers = QStringLiteral("*");
    UseSimpleRights = false;
    return ruOK;
}

TRightsUpdateResult TQozPermissions::SetPermissions(const QString &user, const QString &domain,
                                                    const QString &group, const QString &rg,
                                                    const QString &wg, const QString &rd,
                                                    const QString &wd, const QString &ru,
                                                    const QString &wu)
{
    fAccessWritesEnabled = true;
    if (fReadGroups == rg && fWriteGroups == wg && fReadDomains == rd && fWriteDomains == wd &&
        fReadUsers == ru && fWriteUsers == wu)
        return ruOK;
    TRightsUpdateResult r = CanWrite(user, domain, group, false);
    if (r != ruOK)
        return r;
    TQozPermissions after(fOwner);
    after.fReadGroups = rg;
    after.fWriteGroups = wg;
    after.fReadDomains = rd;
    after.fWriteDomains = wd;
    after.fReadUsers = ru;
    after.fWriteUsers = wu;
    r = after.CanWrite(user, domain, group, false);
    if (r != ruOK)
        return r;
    fReadGroups = rg;
    fWriteGroups = wg;
    fReadDomains = rd;
    fWriteDomains = wd;
    fReadUsers = ru;
    fWriteUsers = wu;
    return ruOK;
}

TRightsUpdateResult TQozPermissions::PermissionsEqualOrBelow(const QString &rg,
                                                             const QString &wg,
                                                             const QString &rd,
                                                             const QString &wd,
                                                             const QString &ru,
                                                             const QString &wu) const
{
    const QString star = QStringLiteral("*");
    if (Empty() || (fReadUsers == star && fReadDomains == star && fReadGroups == star))
        return ruOK;
    if ((ru == star || wu == star) && fReadUsers != star)
        return ruBadRU;
    if ((rd == star || wd == star) && fReadDomains != star)
        return ruBadRD;
    if ((rg == star || wg == star) && fReadGroups != star)
        return ruBadRG;
    for (const QString &u : StrictList(ru)) {
        const auto r = CanRead(u, star, star, true);
        if (r != ruOK)
            return r;
    }
    for (const QString &d : StrictList(rd)) {
        const auto r = CanRead(star, d, star, true);
        if (r != ruOK)
            return r;
    }
    for (const QString &g : StrictList(rg)) {
        const auto r = CanRead(star, star, g, false);
        if (r != ruOK)
            return r;
    }
    return ruOK;
}

TRightsUpdateResult TQozPermissions::PermissionsEqualOrBelow(const TQozPermissions *p) const
{
    if (!p)
        return ruInternalError;
    return PermissionsEqualOrBelow(p->fReadGroups, p->fWriteGroups, p->fReadDomains,
                                   p->fWriteDomains, p->fReadUsers, p->fWriteUsers);
}

namespace {

bool SameSet(const QString &a, const QString &b)
{
    const QStringList la = StrictList(a), lb = StrictList(b);
    const QString star = QStringLiteral("*");
    if (!lb.contains(star))
        for (const QString &e : la)
            if (!ListContains(lb, e))
                return false;
    if (!la.contains(star))
        for (const QString &e : lb)
            if (!ListContains(la, e))
                return false;
    return true;
}

} // namespace

bool TQozPermissions::SamePermissions(const TQozPermissions &p) const
{
    return SameSet(fReadUsers, p.fReadUsers) && SameSet(fWriteUsers, p.fWriteUsers) &&
           SameSet(fReadGroups, p.fReadGroups) && SameSet(fWriteGroups, p.fWriteGroups) &&
           SameSet(fReadDomains, p.fReadDomains) && SameSet(fWriteDomains, p.fWriteDomains);
}

QString TQozPermissions::GenXMLNode() const
{
    if (Empty())
        return {};
    QString x = WriteXMLElement(QStringLiteral("permissions"), QString(), true, false, false);
    x += WriteXMLElement(QStringLiteral("owner"), fOwner, true, true, true);
    auto opt = [&](const char *tag, const QString &v) {
        if (!v.isEmpty())
            x += WriteXMLElement(QLatin1String(tag), v, true, true, true);
    };
    opt("readusers", fReadUsers);
    opt("writeusers", fWriteUsers);
    opt("readfroups", fReadDomains);
    opt("writegroups", fWriteDomains);
    opt("readgr", fReadGroups);
    opt("writegr", fWriteGroups);
    x += WriteXMLElement(QStringLiteral("permissions"), QString(), false, true, false);
    return x;
}

} // namespace bvx

// ---------------------------------------------------------------- folders

#include "phrasedata/file_services.h"

namespace bvx {

bool TCustomQozFolder::AccessWritesEnabled() const
{
    return fPermissions && !fPermissions->Empty();
}

void TCustomQozFolder::SetAccessWritesEnabled(bool v)
{
    if (!fPermissions || v == fPermissions->AccessWritesEnabled())
        return;
    if (IsPrivateFolder() && !v)
        return;
    fPermissions->SetAccessWritesEnabled(v);
    RepaintNode();
    DoModified(true);
}

void TCustomQozFolder::SetAccessRightsEnabledEx(bool v, bool force)
{
    if (force) {
        if (fPermissions)
            fPermissions->SetAccessWritesEnabled(v);
    } else {
        SetAccessWritesEnabled(v);
    }
}

bool TCustomQozFolder::SetOwner(const QString &owner)
{
    TQozMainFile *main = ParentMainFile();
    if (!main || main->GetUserName().isEmpty() || !fPermissions)
        return false;
    if (!CheckCanChange(false, false))
        return false;
    fPermissions->SetOwner(owner);
    DoModified(true);
    return true;
}

bool TCustomQozFolder::AllowAll(const QString &user, const QString &domain, const QString &group)
{
    if (!fPermissions)
        return false;
    if (fPermissions->AllowAll(user, domain, group) != ruOK)
        return false;
    DoModified(true);
    return true;
}

TRightsUpdateResult TCustomQozFolder::CheckCanSetPermissions(
    const QString &user, const QString &domain, const QString &group, const QString &rg,
    const QString &wg, const QString &rd, const QString &wd, const QString &ru, const QString &wu,
    bool)
{
    if (!fPermissions)
        return ruInternalError;
    const TRightsUpdateResult r =
        fPermissions->SetPermissions(user, domain, group, rg, wg, rd, wd, ru, wu);
    if (r != ruOK)
        if (TQozMainFile *main = ParentMainFile())
            main->OnLog(QStringLiteral("Could not set new permissions for folder %1 - user "
                                       "%2/%3/%4 has no write access")
                            .arg(Description(), user, group, domain),
                        1);
    return r;
}

TRightsUpdateResult TCustomQozFolder::SetPermissions(const QString &user, const QString &domain,
                                                     const QString &group, const QString &rg,
                                                     const QString &wg, const QString &rd,
                                                     const QString &wd, const QString &ru,
                                                     const QString &wu, bool force)
{
    if (IsTrashFolder() || (!force && InPrivateFolder() && !IsPrivateFolder()))
        return ruOK;
    const TRightsUpdateResult r =
        CheckCanSetPermissions(user, domain, group, rg, wg, rd, wd, ru, wu, force);
    if (r != ruOK)
        return r;
    SetShowInsertMenu(CheckCanChange(true, true));
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *f = c->AsFolder();
        if (!f || !f->Permissions())
            continue;
        if (fPermissions->PermissionsEqualOrBelow(f->Permissions()) != ruOK) {
            f->CheckSQLLoaded(false);
            f->SetPermissions(user, domain, group, rg, wg, rd, wd, ru, wu, false);
            f->SaveAllSQL(false);
        }
    }
    RepaintNode();
    DoModified(true);
    return ruOK;
}

bool TCustomQozFolder::CheckNeedForcePermissions(TQozPermissions *p)
{
    if (!ParentMainFile() || !p)
        return false;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *f = c->AsFolder();
        if (!f || !f->Permissions())
            continue;
        if (p->PermissionsEqualOrBelow(f->Permissions()) != ruOK)
            return true;
        if (f->CheckNeedForcePermissions(p))
            return true;
    }
    return false;
}

bool TCustomQozFolder::CheckNeedForcePermissions(const QString &user, const QString &domain,
                                                 const QString &group, const QString &rg,
                                                 const QString &wg, const QString &rd,
                                                 const QString &wd, const QString &ru,
                                                 const QString &wu)
{
    TQozPermissions p(user);
    p.SetPermissions(user, domain, group, rg, wg, rd, wd, ru, wu);
    return CheckNeedForcePermissions(&p);
}

void TCustomQozFolder::InheritPermissions()
{
    TQozMainFile *main = ParentMainFile();
    if (!main || !fPermissions)
        return;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *f = c->AsFolder();
        if (!f)
            continue;
        f->SetPermissions(main->GetUserName(), main->GetWorkDomain(), main->GetUserGroups(),
                          fPermissions->ReadGroups(), fPermissions->WriteGroups(),
                          fPermissions->ReadDomains(), fPermissions->WriteDomains(),
                          fPermissions->ReadUsers(), fPermissions->WriteUsers(), false);
        f->SetAccessWritesEnabled(AccessWritesEnabled());
        f->InheritPermissions();
    }
}

void TCustomQozFolder::ProcOldInheritance()
{
    TQozMainFile *main = ParentMainFile();
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *d = c->AsData();
        auto *f = c->AsFolder();
        if (fInheritAO && d && (!f || fInheritSubs)) {
            d->fLeftAutoCharsMode = fLeftAutoCharsMode;
            d->fRightAutoCharsMode = fRightAutoCharsMode;
            d->fLeftChars = fLeftChars;
            d->fRightChars = fRightChars;
            d->fDoReplace = fDoReplace;
            d->fRemoveChar = fRemoveChar;
            d->fAutoPaste = fAutoPaste;
            d->fCaseSensitive = fCaseSensitive;
            d->fTimingType = fTimingType;
            d->fTimingInterval = fTimingInterval;
            d->fTimingEnabled = fTimingEnabled;
        }
        if (fInheritApps && d && (!f || fInheritSubApps)) {
            d->SetAllowedApps(fAllowedApps);
            d->SetDeclinedApps(fDeclineApps);
        }
        if (fInheritPermissions && f && main && fPermissions) {
            f->SetPermissions(main->GetUserName(), main->GetWorkDomain(), main->GetUserGroups(),
                              fPermissions->ReadGroups(), fPermissions->WriteGroups(),
                              fPermissions->ReadDomains(), fPermissions->WriteDomains(),
                              fPermissions->ReadUsers(), fPermissions->WriteUsers(), false);
            f->SetAccessWritesEnabled(AccessWritesEnabled());
        }
        if (f)
            f->ProcOldInheritance();
    }
}

void TCustomQozFolder::ApplyInheritedRights()
{
    TQozMainFile *main = ParentMainFile();
    if (!fPermissions)
        return;
    if (!IsPrivateFolder() && fParentData && fParentData->InPrivateFolder() &&
        fParentData->Permissions()) {
        TQozPermissions *pp = fParentData->Permissions();
        SetPermissions(pp->Owner(), QString(), QString(), QString(), QString(), QString(),
                       QString(), pp->ReadUsers(), pp->WriteUsers(), true);
        SetAccessRightsEnabledEx(true, true);
    }
    SetShowInsertMenu(CheckCanChange(true, true));
    if (fPermissions->Owner().isEmpty() && main)
        fPermissions->SetOwner(main->GetUserName());
    if (!CheckCanRead())
        UpdateNodeVisibility(true);
}

bool TCustomQozFolder::IsPrivateFolder() const
{
    const TCustomQozFile *file = ParentFile();
    return IsSQL() && fTag == PrivateFolderTag && file && file->PrivateFoldersActive();
}

bool TCustomQozFolder::InPrivateFolder() const
{
    if (!IsSQL())
        return false;
    if (IsPrivateFolder())
        return true;
    for (const TCustomQozFolder *a = this; a && a->DataType() == dtFolder; a = a->ParentData()) {
        if (a->IsPrivateFolder())
            return true;
        if (!a->AccessWritesEnabled() || !a->Permissions() || !a->Permissions()->OwnerOnly())
            return false;
        if (a->ParentData() && a->ParentData()->IsPrivateFolder())
            return true;
    }
    return false;
}

bool TCustomQozFolder::HasInvisibleChildren()
{
    if (fDataType == dtDynamicFolder || fDataType == dtExtendedFile || IsTrashFolder())
        return false;
    if (IsSQL()) {
        // Children the user may not read are not loaded: the stored rows tell.
        TCustomQozFile *file = IsFileNode()
                                   ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                   : ParentFile();
        if (TDBQuery *q = file ? file->Query() : nullptr) {
            try {
                sqlrows::Prepared(q, QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid"));
                q->SetParam(QStringLiteral("pid"), IDStr());
                q->Open();
                const qint64 rows = q->Eof() ? 0 : q->AsInteger(0);
                q->Close();
                sqlrows::CommitIfActive(q);
                if (rows != fChildCount)
                    return true;
            } catch (const std::exception &) {
            }
        }
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            if (auto *f = c->AsFolder(); f && f->HasInvisibleChildren())
                return true;
        return false;
    }
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (!c->CheckCanRead())
            return true;
        if (auto *f = c->AsFolder(); f && f->HasInvisibleChildren())
            return true;
    }
    return false;
}

} // namespace bvx
