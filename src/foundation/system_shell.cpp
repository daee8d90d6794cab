// GLib first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "foundation/system_shell.h"

#include "foundation/text_encoding.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <filesystem>
#include <system_error>

namespace bvx {

QString RoamingAppDataFolder;

namespace {

QString Home() { return QDir::homePath(); }

QString ExistingFolder(const QString &path)
{
    return (!path.isEmpty() && QFileInfo(path).isDir()) ? path : QString();
}

QString DesktopEntryQuote(const QString &arg)
{
    // Desktop-entry Exec quoting: double quotes with \, ", ` and $ escaped.
    QString q = arg;
    for (const char *c : {"\\", "\"", "`", "$"})
        q.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return u'"' + q + u'"';
}

} // namespace

QWidget *GetTopParent(QWidget *Control)
{
    QWidget *w = Control;
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

bool CreateShortcut(const QString &Target, const QString &Arguments, const QString &LinkFile)
{
    if (Target.isEmpty() || LinkFile.isEmpty())
        return false;
    QString exec = DesktopEntryQuote(Target);
    for (const QString &a : QProcess::splitCommand(Arguments))
        exec += u' ' + DesktopEntryQuote(a);
    QSaveFile f(LinkFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                             .arg(QFileInfo(Target).completeBaseName(), exec);
    f.write(text.toUtf8());
    if (!f.commit())
        return false;
    QFile::setPermissions(LinkFile, QFile::permissions(LinkFile) | QFileDevice::ExeOwner);
    return true;
}

QString BrowseForFolder(const QString &Caption, const QString &Prompt, const QString &InitialFolder)
{
    QFileDialog dialog(nullptr, Caption, InitialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::LookIn, Prompt.left(261));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().left(261);
}

void RecycleFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(FileName);
    GFile *file = g_file_new_for_path(path.constData());
    g_file_trash(file, nullptr, nullptr);
    g_object_unref(file);
}

void DeleteFolder(const QString &Folder)
{
    QString f = Folder;
    if (f.endsWith(u'\\') || (f.endsWith(u'/') && f.size() > 1))
        f.chop(1);
    if (f.isEmpty() || !QDir::isAbsolutePath(f))
        return;
    const QString clean = QDir::cleanPath(f);
    if (clean == QLatin1String("/") || clean == QDir::cleanPath(Home()))
        return;
    std::error_code ec;
    const std::filesystem::path p(QFile::encodeName(clean).toStdString());
    // A link is removed itself; remove_all does not descend through links.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(p, ec)))
        return;
    std::filesystem::remove_all(p, ec);
}

bool AreBalloonTipsEnabled() { return true; }

bool GetWindowsLightTheme(bool &AppsLight, bool &SystemLight)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return false;
    const bool hasKey = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!hasKey)
        return false;
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    gchar *scheme = g_settings_get_string(settings, "color-scheme");
    const bool light = qstrcmp(scheme, "prefer-dark") != 0;
    g_free(scheme);
    g_object_unref(settings);
    AppsLight = light;
    SystemLight = light;
    return true;
}

QString &OfficeProgram()
{
    static QString program = QStringLiteral("soffice");
    return program;
}

bool OfficeProgramFound()
{
    const QString program = OfficeProgram().contains(u'/') ? OfficeProgram()
                                                            : QStandardPaths::findExecutable(OfficeProgram());
    return !program.isEmpty() && QFileInfo(program).isExecutable();
}

// Documents are read and written through LibreOffice: "installed" when its
// program is found.
int GetWordVersion() { return OfficeProgramFound() ? 1 : 0; }
bool WordVersionAtLeast(int V) { return GetWordVersion() >= V; }
QString GetNormalTemplatePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Brevantix/Templates/");
    for (const QString &name : {QStringLiteral("Normal.dotm"), QStringLiteral("Normal.dot")})
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return {};
}
int GetOutlookVersion() { return 0; }
bool IsOutlookInstalled() { return GetOutlookVersion() > 0; }
int GetExcelVersion() { return 0; }
// Spreadsheets are read and written by libraries of this program.
bool IsExcelInstalled() { return true; }

QString GetAutoHotkeyScript()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString script = docs + QStringLiteral("/autohotkey.ahk");
    return QFileInfo::exists(script) ? script : QString();
}

QString GetDirectAccessDataFile() { return {}; }
QString GetGhostTyperMRU(bool FirstOnly)
{
    Q_UNUSED(FirstOnly);
    return {};
}
bool FindSecuritySuite(QStringList *List)
{
    Q_UNUSED(List);
    return false;
}

QString GetDropboxFolder()
{
    const QString base = RoamingAppDataFolder.isEmpty() ? Home() : RoamingAppDataFolder;
    QFile f(base + QStringLiteral("/.dropbox/host.db"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2)
        return {};
    return ExistingFolder(Base64DecodeStr(QString::fromLatin1(lines[1].trimmed())));
}

QString GetSkyDriveFolder() { return {}; }
QString GetOneDriveFolder() { return ExistingFolder(Home() + QStringLiteral("/OneDrive")); }
QString GetGoogleDriveFolder() { return ExistingFolder(Home() + QStringLiteral("/Google Drive")); }
QString GetICloudFolder() { return ExistingFolder(Home() + QStringLiteral("/iCloudDrive")); }

bool IsInCloudFolder(const QString &Path)
{
    for (const QString &folder : {GetICloudFolder(), GetGoogleDriveFolder(), GetOneDriveFolder(),
                                  GetSkyDriveFolder(), GetDropboxFolder()})
        if (!folder.isEmpty() && Path.startsWith(folder, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace bvx
