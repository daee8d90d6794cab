#include "foundation/durable_save.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace bvx
{

TWriteWindowHook &WriteWindowHook()
{
    static TWriteWindowHook hook;
    return hook;
}

TDurableSaveFile::TDurableSaveFile(const QString &Name) : QSaveFile(Name)
{
    // Never written in place: a save cut short must leave the old file whole.
    setDirectWriteFallback(false);
}

TDurableSaveFile::~TDurableSaveFile()
{
    if (fInWindow && WriteWindowHook())
        WriteWindowHook()(fileName(), false);
}

bool TDurableSaveFile::open(OpenMode Mode)
{
    if (!QSaveFile::open(Mode))
        return false;
    fInWindow = true;
    if (WriteWindowHook())
        WriteWindowHook()(fileName(), true);
    return true;
}

bool TDurableSaveFile::Commit()
{
    const bool ok = commit();
    if (fInWindow) {
        fInWindow = false;
        if (WriteWindowHook())
            WriteWindowHook()(fileName(), false);
    }
    // The folder's sync is what a file system offers: one that cannot sync
    // a folder (some network mounts) still has the file renamed in.
    if (ok)
        SyncFolderOf(fileName());
    return ok;
}

bool SyncFolderOf(const QString &File)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(File).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int RemoveSaveLeftovers(const QString &File)
{
    // A save's temporary file is the target's name with a dot and six
    // random letters or digits behind it; a name of small letters alone
    // (".backup") may be the user's own file and stays.
    const QFileInfo target(File);
    const QRegularExpression leftover(QStringLiteral("^") +
                                      QRegularExpression::escape(target.fileName()) +
                                      QStringLiteral("\\.(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}$"));
    QDir folder = target.absoluteDir();
    int removed = 0;
    for (const QString &name : folder.entryList({target.fileName() + QStringLiteral(".??????")},
                                                QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(name).hasMatch() && folder.remove(name))
            ++removed;
    return removed;
}

} // namespace bvx
