#pragma once
// Hook through which the upgrade chain reports an upgrade script that failed
// as a whole; the chain goes on. The main window shows the message; without
// a hook it is logged.

#include <QString>

#include <functional>

namespace bvx {

using TUpgradeErrorHook = std::function<void(const QString &Msg, const QString &Caption)>;
void SetUpgradeErrorHook(TUpgradeErrorHook Hook);
void ReportUpgradeError(const QString &Msg);

} // namespace bvx
