// Saving a phrase file under another name.
#include "phrasefiles/phrase_file.h"

namespace bvx
{

bool TQozFile::SaveAs(const QString &APath)
{
    if (APath.isEmpty())
        return false;
    // A snippet collection of the other tool is read, not written, unless it
    // was imported into a phrase file of our own.
    if (fFileType == ftLocal &&
        LocalLocation().endsWith(QLatin1String(".textexpander"), Qt::CaseInsensitive) && !IsTE())
        return false;
    if (HasSyncFolder())
        StopCloudSync();
    if (fFileType != ftLocal) {
        if (!IsLocalSQLite() || !BackupSQL(APath, false))
            return false;
        return SetLocation(QStringLiteral("12|") + APath, ftSQL, false, true) == 1;
    }
    const QString old = fLocalLocation;
    fLocalLocation = APath;
    fModified = true;
    if (!AcceptChanges(false, false)) {
        // Not written: the file stays where it was.
        fLocalLocation = old;
        return false;
    }
    if (TQozMainFile *main = ParentMainFile())
        main->DoModified(false);
    return true;
}

} // namespace bvx
