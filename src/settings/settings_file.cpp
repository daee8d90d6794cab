#include "settings/settings_file.h"
#include "foundation/xml_event_reader.h"

#include "foundation/durable_save.h"
#include "foundation/errors.h"
#include "foundation/logger.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <sys/stat.h>

namespace bvx
{

const QString kSettingsSkeleton = QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>");
const QString kNewUserCharsBefore = QStringLiteral(" \t\r\n.;!?,()[]{}");

namespace
{

const QString kConfig = QStringLiteral("config.xml");
const QString kRemoved = QStringLiteral("value removed");

bool IsSecretName(const QString &Section, const QString &Name)
{
    static const QStringList names = {
        // Enciphered values.
        QStringLiteral("NP"), QStringLiteral("ProxyUsername"), QStringLiteral("ProxyPassword"),
        QStringLiteral("SearchHistory"), QStringLiteral("DeeplAPIKey"),
        QStringLiteral("ClientSecret"), QStringLiteral("CredentialPassPhrase"),
        // Lists and older plain forms.
        QStringLiteral("IgnoreList"), QStringLiteral("SingleBlockList"),
        QStringLiteral("ProxyServer"), QStringLiteral("dsSearchHistory"), QStringLiteral("pwd"),
        QStringLiteral("viewpwd"), QStringLiteral("UserData")};
    if (names.contains(Name))
        return true;
    if (Name.endsWith(QLatin1String("APIKey")))
        return true;
    // Directory-service accounts keep tokens and user data in sections of their own.
    return Section.startsWith(QLatin1String("AzureAD"), Qt::CaseInsensitive);
}

void MaskElement(QDomElement E, const QString &Section, int Depth)
{
    // Passwords written by hand into a list value (the mail accounts').
    const QDomNamedNodeMap attributes = E.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr a = attributes.item(i).toAttr();
        if (a.name().endsWith(QLatin1String("password"), Qt::CaseInsensitive))
            a.setValue(kRemoved);
    }
    for (QDomElement c = E.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString section = Depth == 0 ? c.tagName() : Section;
        if (Depth >= 1 && IsSecretName(section, c.tagName())) {
            while (!c.firstChild().isNull())
                c.removeChild(c.firstChild());
            c.appendChild(c.ownerDocument().createTextNode(kRemoved));
            continue;
        }
        MaskElement(c, section, Depth + 1);
    }
}

} // namespace

QString ChooseSettingsFile(const TSettingsContext &C, const QString &FileName, bool *UserFileMissing)
{
    const QString own = C.UserDataFolder + kConfig;
    if (UserFileMissing)
        *UserFileMissing = !QFileInfo::exists(own);
    if (!FileName.isEmpty())
        return FileName;
    if (!C.ConfigFileArg.isEmpty())
        return C.ConfigFileArg;
    if (QFileInfo::exists(own))
        return own;
    if (!C.ProgramFolder.isEmpty() && QFileInfo::exists(C.ProgramFolder + kConfig))
        return C.ProgramFolder + kConfig;
    return C.CommonFolder + kConfig;
}

TSettingsLoadResult LoadSettingsFile(TSettings &S, bool FirstLoad, const QString &FileName,
                                     bool CheckFormat, const TSettingsFileHooks &Hooks)
{
    TSettingsLoadResult r;
    const TSettingsContext &c = S.Context();
    bool userMissing = false;
    r.FileName = ChooseSettingsFile(c, FileName, &userMissing);
    bool exists = QFileInfo::exists(r.FileName);
    if (exists && Hooks.AskReset && Hooks.AskReset()) {
        for (const QString &folder : {c.UserDataFolder, c.CommonFolder}) {
            if (folder.isEmpty())
                continue;
            for (const char *f : {"config.xml", "words.pal", "qozdesktop.xml"})
                QFile::remove(folder + QLatin1String(f));
            QDir(folder + QStringLiteral("qozfloats")).removeRecursively();
        }
        exists = QFileInfo::exists(r.FileName);
    }
    if (exists && Log.Active() && !LoggerMemoryMode)
        LogSettingsFile(r.FileName, false, nullptr);
    // Temporary files of a save the last run did not finish go.
    if (FileName.isEmpty() && !CheckFormat)
        RemoveSaveLeftovers(r.FileName);

    TXMLConfigFile ini(exists ? r.FileName : QString(), QStringLiteral("utf-8"), kSettingsSkeleton);
    const bool unreadable = ini.FailedToLoad() || ini.RootNode().tagName() != QLatin1String("qozconfig");
    if (CheckFormat && (unreadable || !exists))
        return r;
    const bool ownFile = FileName.isEmpty() && (r.FileName == c.UserDataFolder + kConfig ||
                                                (!c.ConfigFileArg.isEmpty() && r.FileName == c.ConfigFileArg));
    if (exists && unreadable && ownFile) {
        // The user's own file is damaged (cut short, overwritten, empty): it
        // is kept beside its place before the defaults are saved over it, so
        // that what is left of it can still be recovered.
        const QString copy = r.FileName + QStringLiteral(".damaged-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        if (QFile::rename(r.FileName, copy)) {
            r.DamagedCopy = copy;
            Log.Add(QStringLiteral("Damaged settings file kept as ") + copy, true, 8);
            if (Hooks.ShowError)
                Hooks.ShowError(QStringLiteral("The settings file %1 is damaged and could not be read. "
                                               "It was kept as %2; Brevantix starts with default settings.")
                                    .arg(QDir::toNativeSeparators(r.FileName), QDir::toNativeSeparators(copy)));
        } else {
            // Not kept: then it is not overwritten either.
            r.ReadOnlyFile = true;
            Log.Add(QStringLiteral("Damaged settings file could not be kept: ") + r.FileName, true, 8);
        }
    }
    r.GlobalOnly = userMissing && exists;
    try {
        S.Load(ini, FirstLoad, r.GlobalOnly, true);
        // A file without the key (a new user's, or one written by an earlier
        // version) gets the boundary set an autotext of the default mode
        // needs to fire after a blank; a value written in the file, even an
        // empty one, stays.
        if (!ini.ValueExists(QStringLiteral("Expert"), QStringLiteral("CharsBefore")))
            S.SetValue(QStringLiteral("Expert"), QStringLiteral("CharsBefore"), kNewUserCharsBefore);
    } catch (const std::exception &e) {
        r.Error = QString::fromUtf8(e.what());
        Log.Add(r.Error + QStringLiteral("\r\nErrorCode: #22"), true, 8);
        // The keys after the bad value take their defaults, and the next save
        // would write them over the user's own: the file as it was is kept
        // beside it first (a copy, never over an earlier one).
        QString kept;
        if (exists && ownFile && r.DamagedCopy.isEmpty()) {
            const QString copy = r.FileName + QStringLiteral(".damaged-") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
            if (QFile::copy(r.FileName, copy)) {
                r.DamagedCopy = kept = copy;
                Log.Add(QStringLiteral("Settings file kept as ") + copy, true, 8);
            } else {
                r.ReadOnlyFile = true;
            }
        }
        if (Hooks.ShowError)
            Hooks.ShowError(QStringLiteral("Could not load Settings:\r") + r.Error +
                            (kept.isEmpty() ? QString()
                                            : QStringLiteral("\rThe file as it was is kept as %1.")
                                                  .arg(QDir::toNativeSeparators(kept))));
    }
    r.ReadOnlyFile = r.ReadOnlyFile || (QFileInfo::exists(r.FileName) && !QFileInfo(r.FileName).isWritable());
    r.Loaded = true;
    return r;
}

QString SettingsFileToWrite(const TSettingsContext &C)
{
    return C.ConfigFileArg.isEmpty() ? C.UserDataFolder + kConfig : C.ConfigFileArg;
}

void SaveSettingsFile(const TSettings &S, const QString &FileName)
{
    const QString name = FileName.isEmpty() ? SettingsFileToWrite(S.Context()) : FileName;
    TXMLConfigFile ini(name, QStringLiteral("utf-8"), kSettingsSkeleton);
    S.Save(ini);
    ini.UpdateFile(false);
    // Secrets live in this file: owner only, whatever mode it had.
    ::chmod(QFile::encodeName(name).constData(), S_IRUSR | S_IWUSR);
}

void SaveSettingsSection(const TSettings &S, const QString &Section, const QString &FileName)
{
    const QString name = FileName.isEmpty() ? SettingsFileToWrite(S.Context()) : FileName;
    TXMLConfigFile ini(name, QStringLiteral("utf-8"), kSettingsSkeleton);
    S.SaveSection(ini, Section);
    ini.UpdateFile(false);
    ::chmod(QFile::encodeName(name).constData(), S_IRUSR | S_IWUSR);
}

QString MaskSettingsText(const QString &Xml)
{
    QDomDocument doc;
    if (!SetBoundedContent(doc, Xml))
        return QString(); // nothing is logged from a file that does not parse
    MaskElement(doc.documentElement().firstChildElement(), QString(), 0);
    return doc.toString(2);
}

void LogSettingsFile(const QString &FileName, bool Collect, QString *Text)
{
    const QString separator(102, QLatin1Char('-'));
    if (!Collect) {
        Log.Add(QStringLiteral("Settings: ") + FileName);
        Log.Add(separator);
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Log.Add(QStringLiteral("Failed to log settings: ") + f.errorString(), true, 8);
    } else {
        const QString masked = MaskSettingsText(QString::fromUtf8(f.readAll()));
        if (masked.isEmpty())
            Log.Add(QStringLiteral("Failed to log settings: the file does not parse"), true, 8);
        const QStringList lines = masked.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (Collect && Text) {
                if (!Text->isEmpty())
                    Text->append(QLatin1Char('\r'));
                Text->append(line);
            } else {
                Log.Add(line);
            }
        }
    }
    if (!Collect)
        Log.Add(separator);
}

} // namespace bvx
