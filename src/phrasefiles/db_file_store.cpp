#include "phrasefiles/db_file_store.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/text_addresses.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/phrase_file.h"

#include <QFileInfo>

namespace bvx {

bool TDatabaseFileStore::LoadDatabaseFile(TQozFile *file)
{
    if (file->LoadSQLFile(false, QString()))
        return true;
    // A failed load shows the cache copy while one is there.
    if (file->BlockReason() == brCacheCopyExists)
        file->LoadCacheFile();
    return false;
}

void TDatabaseFileStore::SaveModifiedNodes(TCustomQozFolder *folder)
{
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        if (c->DataModified)
            c->SaveAllSQL(false);
        if (auto *f = c->AsFolder())
            SaveModifiedNodes(f);
    }
}

bool TDatabaseFileStore::SaveDatabaseFile(TQozFile *file)
{
    if (!file->SQLConnected() || file->GetReadOnly(true))
        return true;
    // Editors save as they go; whatever is still marked is written now, in
    // one transaction with the file row.
    TDBQuery *q = file->Query();
    TDBTransaction *t = q->Transaction();
    const bool own = t && !t->Active();
    try {
        if (own)
            t->StartTransaction();
        HoldTransaction(q->Connection());
        file->ForceSaveData = true;
        file->DataModified = true;
        file->SaveSQL();
        file->ForceSaveData = false;
        file->DataModified = false;
        SaveModifiedNodes(file);
        ReleaseTransaction(q->Connection());
        if (own && t->Active())
            t->Commit();
        return true;
    } catch (const std::exception &e) {
        ReleaseTransaction(q->Connection());
        file->ForceSaveData = false;
        file->LogMessage(QStringLiteral("Failed to save database file: ") + QString::fromUtf8(e.what()), 1);
        if (own && t->Active())
            t->Rollback();
        return false;
    }
}

bool TDatabaseFileStore::DatabaseAnswers(const QString &location)
{
    QString connection;
    int driver = 0;
    bool osAuth = false;
    ParseFlagIntPrefix(location, connection, driver, osAuth);
    if (driver < 0 || driver > 3)
        throw Error(QStringLiteral("Invalid database driver: %1").arg(driver));
    TAnyDBData db;
    if (driver == dtSQLite)
        return QFileInfo::exists(connection);
    return db.CheckDatabaseConnection(connection, QStringLiteral("VPUJPID"), osAuth, driver);
}

} // namespace bvx
