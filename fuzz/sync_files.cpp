// The files other participants leave in a shared sync folder: a user file's
// lines, and the names of user and change files read for the participant
// they belong to (the input's first line the database name, the rest the
// file name).
#include "fuzz_target.h"

#include "phrasefiles/cloud_sync.h"

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    TSyncUserData rec;
    ReadSyncUsrText(bytes, rec);
    const QString text = fuzz::Utf8(Data, Size);
    const qsizetype nl = text.indexOf(u'\n');
    const QString db = nl < 0 ? QStringLiteral("phrases") : text.left(nl);
    const QString name = nl < 0 ? text : text.mid(nl + 1);
    QString uuid = QStringLiteral("kept");
    if (ParseSyncFileName(db, name, uuid) && uuid.size() > 8)
        std::abort();
    // The names this program writes give back the participant they name.
    const QString id = name.left(8);
    if (id.size() == 8) {
        for (const QString &own :
             {SyncUserFileName(db, id, 1), SyncChangeFileName(db, id, qint64(Size) << 20)}) {
            QString back;
            if (!ParseSyncFileName(db, own, back) || back != id)
                std::abort();
        }
    }
    return 0;
}
