#pragma once
// The export command another process sends or the command line carries:
// "autotext|path" or "autotext|path|option". The folder carrying the
// autotext is exported to the path.
#include <QDateTime>
#include <QString>

#include <optional>

namespace bvx
{

struct TExportCommand {
    QString Autotext;
    // The whole target path: a missing folder is the default folder, a
    // missing extension ".qozdb"; the option "timestamp" adds the time to
    // the name.
    QString Path;
};

// Reads Command; nothing when it has no autotext or no "|".
std::optional<TExportCommand> ParseExportCommand(const QString &Command, const QString &DefaultFolder,
                                                 const QDateTime &Now);

} // namespace bvx
