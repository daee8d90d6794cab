#include "phrasefiles/db_file_store.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/text_addresses.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <QFileInfo>

namespace bvx {

namespace {

// Global variables of databases: a value set since the last save, by a macro
// or an editor, gets its row now (the old schema's rows with their links, or
// the row of the later schemas' own table). False when a row could not be
// written.
bool SaveModifiedVariables(TQozFile *file)
{
    bool ok = true;
    for (int i = 0; i < file->VariableCount(); ++i) {
        TGlobalVariable *v = file->GetVariable(i);
        if (!v || v->IsTemp() || !v->DataModified)
            continue;
        if (file->KeepsVariableTable()) {
            ok = file->SaveVariableRow(v) && ok;
            continue;
        }
        if (!v->IsSQL())
            continue;
        try {
            // The row is found by name or made here.
            if (v->ID() < 0 || !v->SaveSQL()) {
                ok = false;
                continue;
            }
        } catch (const std::exception &e) {
            file->LogMessage(QStringLiteral("Failed to save variable: ") + QString::fromUtf8(e.what()), 1);
            ok = false;
            continue;
        }
        v->SaveUsedSQL();
    }
    return ok;
}

} // namespace

bool TDatabaseFileStore::LoadDatabaseFile(TQozFile *file)
{
    if (file->LoadSQLFile(false, QString()))
        return true;
    // A failed load shows the cache copy while one is there.
    if (file->BlockReason() == brCacheCopyExists)
        file->LoadCacheFile();
    return false;
}

bool TDatabaseFileStore::SaveModifiedNodes(TCustomQozFolder *folder)
{
    bool ok = true;
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        if (c->DataModified) {
            c->SaveAllSQL(false);
            // A row that could not be written keeps its mark (an item the
            // user may not change is left as it is).
            if (c->DataModified && c->CheckCanChange(false, false))
                ok = false;
        }
        if (auto *f = c->AsFolder())
            ok = SaveModifiedNodes(f) && ok;
    }
    return ok;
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
        const bool nodesSaved = SaveModifiedNodes(file);
        ReleaseTransaction(q->Connection());
        if (own && t->Active())
            t->Commit();
        if (!nodesSaved) {
            file->LogMessage(QStringLiteral("Failed to save database file: items not written"), 1);
            SaveModifiedVariables(file);
            return false;
        }
    } catch (const std::exception &e) {
        ReleaseTransaction(q->Connection());
        file->ForceSaveData = false;
        file->LogMessage(QStringLiteral("Failed to save database file: ") + QString::fromUtf8(e.what()), 1);
        if (own && t->Active())
            t->Rollback();
        return false;
    }
    return SaveModifiedVariables(file);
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
