#pragma once
// Who may change a folder, as the window's texts say it: the list of users,
// groups and domains with write access, and the short summary shown as a
// hint of the private-folder action.

#include <QString>

#include <functional>

namespace bvx
{

class TQozPermissions;

using TTextById = std::function<QString(int Id)>;

// Null P or unrestricted writing: "everyone" (text 101).
QString WritePermissionText(const TQozPermissions *P, const TTextById &Text, const QString &Prefix);
// User and Current: the phrase-file manager's user name and current user.
QString WritePermissionSummary(const TQozPermissions *P, const QString &User, const QString &Current,
                               const TTextById &Text, const QString &Prefix);

} // namespace bvx
