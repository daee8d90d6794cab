// Maintenance of local encrypted SQLite databases: backup, restore with
// password discovery, compaction, integrity check, user password changes
// and the decrypted copy. Copies go through sqlcipher_export into a temporary
// file in the target folder that is then renamed over the target, so a failed
// copy never leaves a half-written file.

#define SQLITE_HAS_CODEC 1
#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/sqlite_keys.h"
#include "foundation/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <sqlite3.h>

namespace bvx {

namespace {

// Cipher settings of every file this program writes (as the client opens them).
constexpr int kKdfIter = 64000;
constexpr int kCipherPageSize = 4096;

[[noreturn]] void Fail(sqlite3 *db)
{
    const int ext = sqlite3_extended_errcode(db);
    const TDBErrorKind kind = (ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED ? TDBErrorKind::RecordLocked
                                                                                           : TDBErrorKind::Other;
    throw EDBEngineError(dtSQLite, kind, ext, QString::fromUtf8(sqlite3_errmsg(db)));
}

void Exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db);
}

// Opens a file of the program with a full database password (empty: a
// plain file).
void OpenFile(TDBConnection &c, const QString &path, const QString &password, const QString &mode)
{
    TDBParams &p = c.Params();
    p.Clear();
    p.Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    p.Add(QStringLiteral("Database"), path);
    p.Add(QStringLiteral("OpenMode"), mode);
    if (!password.isEmpty()) {
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), password);
    }
    c.Open();
}

// Writes the whole database of Source into Dest under DestPassword (empty:
// unencrypted); Dest is replaced only when the copy is complete.
void ExportTo(sqlite3 *source, const QString &dest, const QString &destPassword, bool ownerOnly)
{
    const QFileInfo target(dest);
    QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw Error(QStringLiteral("Cannot write to %1: %2").arg(target.absolutePath(), tmp.errorString()));
    if (ownerOnly)
        tmp.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    tmp.close();
    const QByteArray file = tmp.fileName().toUtf8();
    const QByteArray key = SQLiteCipherKey(destPassword.toUtf8());
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(source, "ATTACH DATABASE ?1 AS bvx_export KEY ?2", -1, &stmt, nullptr) != SQLITE_OK)
        Fail(source);
    sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        Fail(source);
    try {
        if (!key.isEmpty()) {
            Exec(source, QStringLiteral("PRAGMA bvx_export.kdf_iter = %1").arg(kKdfIter).toUtf8().constData());
            Exec(source,
                 QStringLiteral("PRAGMA bvx_export.cipher_page_size = %1").arg(kCipherPageSize).toUtf8().constData());
        }
        Exec(source, "SELECT sqlcipher_export('bvx_export')");
        Exec(source, "DETACH DATABASE bvx_export");
    } catch (...) {
        sqlite3_exec(source, "DETACH DATABASE bvx_export", nullptr, nullptr, nullptr);
        throw;
    }
    if (std::rename(file.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw Error(QStringLiteral("Cannot replace %1").arg(dest));
    tmp.setAutoRemove(false);
}

QString ErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

bool TAnyDBData::Backup(const QString &DestPath, const QString &EncPwd, const QString &DestPwd)
{
    // The copy is always protected by the key and DestPwd, whatever the
    // source's own password is.
    Q_UNUSED(EncPwd);
    try {
        for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction})
            if (t->Active())
                t->Commit();
        sqlite3 *db = Database.SQLiteHandle();
        if (!db)
            return false;
        ExportTo(db, DestPath, SQLiteKey(DestPwd), false);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TAnyDBData::Restore(const QString &BackupPath, const QString &TargetPath, QString &EncPwd,
                         const DBPwdCallbackProc &CheckPwdProc)
{
    QString working;
    for (;;) {
        ResetConnection(dtSQLite);
        TDBParams &p = Database.Params();
        // A missing backup must not be created as an empty database.
        AddSQLiteParams(p, BackupPath, QStringLiteral("ReadWrite"));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), SQLiteKey(working));
        try {
            Database.Open();
            if (Database.Connected())
                break;
            return false;
        } catch (const EDBEngineError &e) {
            if (e.Kind() == TDBErrorKind::RecordLocked)
                return false;
        }
        if (!EncPwd.isEmpty()) {
            working = EncPwd;
            EncPwd.clear();
        } else {
            int code = 0;
            QString pwd = working;
            if (CheckPwdProc && CheckPwdProc(BackupPath, pwd, code))
                working = pwd;
            else
                return false;
        }
    }
    EncPwd = working;
    try {
        sqlite3 *db = Database.SQLiteHandle();
        ExportTo(db, TargetPath, SQLiteKey(working), false);
        Database.Close();
        if (!working.isEmpty())
            IsEncrypted = true;
        return true;
    } catch (const std::exception &e) {
        RecordError(ErrorText(e));
        try {
            Database.Close();
        } catch (...) {
        }
        return false;
    }
}

bool TAnyDBData::Optimize(const QString &FileName, const QString &EncPwd)
{
    try {
        TDBConnection c;
        OpenFile(c, FileName, EncPwd.isEmpty() ? SQLiteKey(QString()) : EncPwd, QStringLiteral("ReadWrite"));
        Exec(c.SQLiteHandle(), "VACUUM");
        Exec(c.SQLiteHandle(), "ANALYZE");
        c.Close();
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(ErrorText(e));
    }
    return false;
}

namespace {

int ProgressStep(void *ctx)
{
    auto *f = static_cast<std::pair<const std::function<void(int)> *, int> *>(ctx);
    (*f->first)(++f->second);
    return 0;
}

} // namespace

bool TAnyDBData::CheckDB(const QString &FileName, const std::function<void(int)> &AOnProgress)
{
    // The module's own open database is checked on its connection (it is held
    // exclusively); any other file must open with the key alone.
    const QString open = Database.Params().Value(QStringLiteral("Database"));
    const bool own = Database.Connected() && Database.DriverType() == dtSQLite
        && QFileInfo(open).canonicalFilePath() == QFileInfo(FileName).canonicalFilePath();
    TDBConnection side;
    try {
        if (!own) {
            if (!QFileInfo::exists(FileName)) {
                RecordError(QStringLiteral("File not found"));
                return false;
            }
            try {
                OpenFile(side, FileName, SQLiteKey(QString()), QStringLiteral("ReadOnly"));
            } catch (const EDBEngineError &e) {
                if ((e.NativeCode() & 0xff) == SQLITE_NOTADB) {
                    RecordError(QStringLiteral("Database is password protected"));
                    return false;
                }
                throw;
            }
        }
        sqlite3 *db = own ? Database.SQLiteHandle() : side.SQLiteHandle();
        std::pair<const std::function<void(int)> *, int> ctx{&AOnProgress, 0};
        if (AOnProgress)
            sqlite3_progress_handler(db, 4, &ProgressStep, &ctx);
        QStringList problems;
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        const int ext = sqlite3_extended_errcode(db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (rc != SQLITE_DONE) {
            RecordError(EDBEngineError(dtSQLite, TDBErrorKind::Other, ext, msg));
            return false;
        }
        if (problems == QStringList{QStringLiteral("ok")})
            return true;
        ValidateError(problems.join(QLatin1Char('\n')));
        return false;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(ErrorText(e));
    }
    return false;
}

namespace {

// Changes the password of a closed file.
void Rekey(const QString &path, const QString &from, const QString &to)
{
    TDBConnection c;
    OpenFile(c, path, from, QStringLiteral("ReadWrite"));
    const QByteArray key = SQLiteCipherKey(to.toUtf8());
    if (sqlite3_rekey(c.SQLiteHandle(), key.constData(), int(key.size())) != SQLITE_OK)
        Fail(c.SQLiteHandle());
    c.Close();
}

} // namespace

bool TAnyDBData::ChangeDBPassword(const QString &From, const QString &To, bool Encrypted)
{
    try {
        Database.Close();
        Rekey(Database.Params().Value(QStringLiteral("Database")), From, To);
        Database.Params().Add(QStringLiteral("Password"), To);
        IsEncrypted = Encrypted;
        Database.Open();
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(ErrorText(e));
    }
    return false;
}

bool TAnyDBData::EncryptDB(const QString &APwd)
{
    if (APwd.isEmpty())
        return true;
    // From the key in use: the built-in prefix alone, or with an earlier password.
    return ChangeDBPassword(Database.Params().Value(QStringLiteral("Password")), SQLiteKey(APwd), true);
}

bool TAnyDBData::DecryptDB()
{
    if (!IsEncrypted)
        return true;
    return ChangeDBPassword(Database.Params().Value(QStringLiteral("Password")), SQLiteKey(QString()), false);
}

bool TAnyDBData::DecryptDBHidden()
{
    if (Database.DriverType() != dtSQLite)
        return true;
    const QFileInfo fi(Database.Params().Value(QStringLiteral("Database")));
    const QString dest = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral("_plain.qozdb"));
    try {
        // The open database is the source (it is held exclusively); closed,
        // the file is read with the key alone.
        TDBConnection side;
        sqlite3 *db = Database.SQLiteHandle();
        if (!db) {
            OpenFile(side, fi.filePath(), SQLiteKey(QString()), QStringLiteral("ReadOnly"));
            db = side.SQLiteHandle();
        }
        ExportTo(db, dest, QString(), true);
        Log.Add(QStringLiteral("Decrypted copy written: ") + QFileInfo(dest).fileName(), true, 1);
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(ErrorText(e));
    }
    return false;
}

bool TAnyDBData::CheckDBPwd(const QString &APwd)
{
    try {
        Database.Close();
        Database.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        Database.Params().Add(QStringLiteral("Password"), APwd);
        Database.Open();
        return Database.Connected();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace bvx
