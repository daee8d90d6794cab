/*
 * Turns a command text such as "sig|out\base" into an autotext and a full file path, then exports
 * the folder that carries the autotext through the program's hooks. The parser reads neither disk
 * nor clock, since the default folder and the time are handed in. The method supplies both, logs
 * the parsed command and passes folder and path to the export hook.
 */
#include "datatools/export_commands.h"

#include "datatools/main_data_tools.h"

#include "phrasedata/nodes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace bvx
{

std::optional<TExportCommand> ParseExportCommand(const QString &Command, const QString &DefaultFolder,
                                                 const QDateTime &Now)
{
    const qsizetype bar = Command.indexOf(u'|');
    // Zero is refused as well as -1: a bar in first place means the autotext is empty.
    if (bar <= 0)
        return std::nullopt;
    TExportCommand out;
    out.Autotext = Command.left(bar);
    QString path = Command.mid(bar + 1);
    QString option;
    if (const qsizetype more = path.indexOf(u'|'); more >= 0) {
        option = path.mid(more + 1);
        path = path.left(more);
    }
    // Either separator ends the folder part.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    QString name = path.mid(slash + 1);
    QString ext;
    // A dot in first place belongs to the name, so ".base" counts as having no extension and
    // becomes ".base.qozdb".
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) {
        ext = name.mid(dot);
        name = name.left(dot);
    }
    if (name.isEmpty())
        return std::nullopt;
    // Hours and minutes are parted by a dot because Windows file names cannot hold a colon.
    if (option.compare(QLatin1String("timestamp"), Qt::CaseInsensitive) == 0)
        name += u'_' + Now.toString(QStringLiteral("dd-MM-yyyy_hh.mm"));
    if (folder.isEmpty())
        folder = DefaultFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    if (ext.isEmpty() || ext == QLatin1String("."))
        ext = QStringLiteral(".qozdb");
    out.Path = folder + name + ext;
    return out;
}

bool TMainDataTools::ExportCommand(const QString &Command)
{
    const QString desktop = fHooks.DefaultExportFolder
                                ? fHooks.DefaultExportFolder()
                                : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const std::optional<TExportCommand> cmd = ParseExportCommand(Command, desktop, QDateTime::currentDateTime());
    if (!cmd)
        return false;
    if (fHooks.Log)
        fHooks.Log(QStringLiteral("ExportCmd: %1 | %2").arg(cmd->Autotext, cmd->Path), 0);
    TCustomQozFolder *folder = fHooks.FindFolderByAutotext ? fHooks.FindFolderByAutotext(cmd->Autotext) : nullptr;
    if (!folder || !fHooks.ExportDataToFile)
        return false;
    // True means the export was handed over; how the hook fared is not looked at.
    fHooks.ExportDataToFile(folder, cmd->Path, false);
    return true;
}

} // namespace bvx
