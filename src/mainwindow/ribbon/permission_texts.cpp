/*
 * Puts a folder's write permissions into words, either as the full list of users, groups and
 * domains or as a one-line summary worded by the shape of those lists. Both functions only read
 * the permissions, fetch their wording by number through the Text callback and put Prefix in front
 * of the result.
 */
#include "mainwindow/ribbon/permission_texts.h"

#include "phrasedata/permissions.h"
#include "ui/input_dialogs.h"
#include "ui/text_format.h"

#include <QStringList>

namespace bvx
{

namespace
{

// Exactly one name: "anna" passes, while "", "*" and "anna,ben" do not.
bool Single(const QString &List)
{
    return !List.isEmpty() && List != QStringLiteral("*") && !List.contains(u',');
}

} // namespace

QString WritePermissionText(const TQozPermissions *P, const TTextById &Text, const QString &Prefix)
{
    QString r;
    const QString all = QStringLiteral("*");
    if (!P || !P->AccessWritesEnabled() || P->WriteDomains() == all || P->WriteGroups() == all ||
        P->WriteUsers() == all) {
        r = Text(101);
    } else {
        QStringList parts;
        for (const auto &[list, id] : {std::pair{P->WriteUsers(), 1023}, {P->WriteGroups(), 1022},
                                       {P->WriteDomains(), 1021}})
            if (!list.isEmpty())
                parts << Text(id) + QStringLiteral(": ") + list;
        r = parts.join(LastItemSeparator);
    }
    // Writing is restricted but all three lists are empty, so no part was added.
    if (r.isEmpty())
        r = Text(1569);
    return Prefix + r;
}

QString WritePermissionSummary(const TQozPermissions *P, const QString &User, const QString &Current,
                               const TTextById &Text, const QString &Prefix)
{
    const auto same = [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; };
    // Text 725 stands for the user at the program: Name equals User or Current, ignoring case.
    // Another name is filled into text 726.
    const auto someoneElse = [&](const QString &Name) {
        return !same(User, Name) && !same(Current, Name) ? FillText(Text(726), {Name}) : Text(725);
    };
    const QString all = QStringLiteral("*");
    QString r;
    if (!P || !P->AccessWritesEnabled()) {
        r = Text(724);
    } else if (P->OwnerOnly()) {
        r = someoneElse(P->Owner());
    } else if (Single(P->WriteUsers()) && P->WriteGroups().isEmpty() && P->WriteDomains().isEmpty()) {
        r = someoneElse(JoinCommaList(P->WriteUsers()));
    } else if (Single(P->WriteGroups()) && P->WriteUsers().isEmpty() && P->WriteDomains().isEmpty()) {
        r = FillText(Text(727), {JoinCommaList(P->WriteGroups())});
    } else if (Single(P->WriteDomains()) && P->WriteUsers().isEmpty() && P->WriteGroups().isEmpty()) {
        r = FillText(Text(728), {JoinCommaList(P->WriteDomains())});
    } else if (P->WriteDomains() == all || P->WriteGroups() == all || P->WriteUsers() == all) {
        // A "*" gets this far because Single refuses it.
        r = Text(729);
    } else {
        // Mixed lists name only their kinds: users "anna,ben" with group "staff" gives texts 1022
        // and 1023, without the names.
        QStringList kinds;
        for (const auto &[list, id] : {std::pair{P->WriteDomains(), 1021}, {P->WriteGroups(), 1022},
                                       {P->WriteUsers(), 1023}})
            if (!list.isEmpty())
                kinds << Text(id);
        r = FillText(Text(1020), {kinds.join(QStringLiteral(", "))});
    }
    return Prefix + r;
}

} // namespace bvx
