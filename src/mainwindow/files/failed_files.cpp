/*
 * Settles which files that failed to open stay in the list. Records from the settings are matched
 * with the files by location; a failing file gets a new record or is marked to leave. The marked
 * files are deleted before the new records replace the old ones.
 */
#include "mainwindow/files/failed_files.h"

#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <vector>

namespace bvx
{

namespace
{

const QString kSection = QStringLiteral("Phrase File");
const QString kKey = QStringLiteral("FailedAtStart");

// Where the file is, as its list entry names it.
QString FileKey(const TQozFile &File)
{
    return File.QozFileType() == ftSQL ? File.SQLLocation() : File.LocalLocation();
}

QString ShownPath(const TQozFile &File)
{
    QString path = FileKey(File);
    // The part of an SQL location before the first '|' is not shown: "x|C:/data/a.db" becomes
    // "C:/data/a.db".
    if (File.QozFileType() == ftSQL)
        path = path.section(u'|', 1);
    return QDir::toNativeSeparators(path);
}

} // namespace

bool FailedToOpen(const TQozFile &File)
{
    if (File.DataType() == dtExtendedFile)
        return false;
    const bool local =
        File.QozFileType() == ftLocal || (File.QozFileType() == ftSQL && File.IsLocalSQLite());
    if (!local)
        return false;
    switch (File.BlockReason()) {
    case brXMLError:
    case brWrongPassword:
    case brNotReadable:
    case brLoadFailed:
        return true;
    default:
        return false;
    }
}

bool ReviewFilesFailedAtStart(TMainFile &Main, TSettings &Settings,
                              const std::function<bool(const QString &Question)> &AskKeep,
                              const std::function<void(const QString &Line)> &Log)
{
    // "0<TAB>location": failed at the last start, not asked yet; "1": kept by the user.
    QHash<QString, bool> before;
    for (const QString &line : Settings.Str(kSection, kKey).split(u'\n', Qt::SkipEmptyParts))
        before.insert(line.section(u'\t', 1), line.startsWith(u'1'));
    QStringList after;
    std::vector<TQozFile *> leave;
    for (TCustomQozFile *f : Main.Files()) {
        auto *file = dynamic_cast<TQozFile *>(f);
        if (!file || !FailedToOpen(*file))
            continue;
        const QString key = FileKey(*file);
        if (key.isEmpty())
            continue;
        const auto was = before.constFind(key);
        if (was == before.constEnd()) {
            after << QStringLiteral("0\t") + key;
            continue;
        }
        if (*was) {
            after << QStringLiteral("1\t") + key;
            continue;
        }
        QString question = QStringLiteral(
            "The phrase file \"%1\" (%2) could not be opened, at the last start neither.\n\n"
            "Keep it in the list of phrase files? No takes it out of the list; the file itself "
            "stays where it is.");
        // Both values go in with one call, so a "%2" inside the file's name is not taken for a
        // placeholder.
        question = question.arg(file->NonEmptyDescription(), ShownPath(*file));
        // A missing AskKeep counts as a no: the file leaves the list.
        if (AskKeep && AskKeep(question)) {
            after << QStringLiteral("1\t") + key;
            if (Log)
                Log(QStringLiteral("Phrase file kept after failing twice: ") + ShownPath(*file));
        } else {
            leave.push_back(file);
        }
    }
    // Deleted only now, since taking files out of Main's list would disturb the loop above. The
    // log line comes first because it still reads the file.
    for (TQozFile *file : leave) {
        if (Log)
            Log(QStringLiteral("Phrase file taken out of the list after failing twice: ") +
                ShownPath(*file));
        Main.DeleteChild(file);
    }
    // The whole value is rewritten: a file that opened, or left the list, has no line in the new
    // text and so loses its record.
    Settings.SetValue(kSection, kKey, after.join(u'\n'));
    return !leave.empty();
}

} // namespace bvx
