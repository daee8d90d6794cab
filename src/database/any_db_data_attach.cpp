// A second SQLite file on the module's own connection, for statements that
// read one file and write the other in one go.
#include "database/any_db_data.h"

#include "database/db_backend.h"
#include "database/sqlite_keys.h"

#include <QRegularExpression>

#include <functional>

namespace bvx {

namespace {

bool IsPlainSchemaName(const QString &Alias)
{
    static const QRegularExpression kName(QStringLiteral("^[a-z][a-z0-9_]{0,30}$"));
    return Alias != QLatin1String("main") && Alias != QLatin1String("temp") && kName.match(Alias).hasMatch();
}

} // namespace

bool TAnyDBData::AttachSQLiteDatabase(const QString &Path, const QString &Alias, const QString &EncPwd)
{
    if (!Database.Connected() || Database.DriverType() != dtSQLite || !IsPlainSchemaName(Alias)) {
        RecordError(QStringLiteral("No SQLite connection to attach to"));
        return false;
    }
    if (Database.InTransaction())
        Database.Commit();
    const QByteArray password = SQLiteKey(EncPwd).toUtf8();
    const QByteArray given = SQLiteCipherKey(password);
    // The key as the opener gives it; a test program's raw key also tries the
    // password as it stands, as the opener does.
    QList<QByteArray> keys{given};
    if (given != password)
        keys << password;
    // SQLite reads an attached file's schema while attaching, with the
    // library's default cipher settings: they are the files' own for that
    // moment (every connection of the program sets its own after its key).
    const auto defaults = [this](const QString &Name, const QVariant &Value) {
        TDBResult r;
        Database.Execute(QStringLiteral("PRAGMA %1").arg(Name), {}, &r);
        const QVariant old = r.Rows.empty() || r.Rows[0].empty() ? QVariant() : r.Rows[0][0];
        if (Value.isValid())
            Database.ExecuteRaw(QStringLiteral("PRAGMA %1 = %2").arg(Name).arg(Value.toInt()));
        return old;
    };
    QVariant oldPage, oldIter;
    try {
        oldPage = defaults(QStringLiteral("cipher_default_page_size"), kSQLiteCipherPageSize);
        oldIter = defaults(QStringLiteral("cipher_default_kdf_iter"), kSQLiteKdfIter);
    } catch (const Error &e) {
        RecordError(e.Message());
        return false;
    }
    struct TRestore {
        std::function<void()> Run;
        ~TRestore() { Run(); }
    } restore{[&] {
        try {
            if (!oldPage.isNull())
                defaults(QStringLiteral("cipher_default_page_size"), oldPage);
            if (!oldIter.isNull())
                defaults(QStringLiteral("cipher_default_kdf_iter"), oldIter);
        } catch (const Error &) {
        }
    }};
    QString error;
    for (const QByteArray &key : keys) {
        try {
            TDBResult result;
            Database.Execute(QStringLiteral("ATTACH DATABASE :path AS %1 KEY :key").arg(Alias),
                             {{QStringLiteral("path"), Path}, {QStringLiteral("key"), QString::fromUtf8(key)}},
                             &result);
            try {
                // Reading the schema proves the key.
                Database.Execute(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(Alias), {}, &result);
                return true;
            } catch (...) {
                DetachSQLiteDatabase(Alias);
                throw;
            }
        } catch (const Error &e) {
            error = e.Message();
        }
    }
    RecordError(error.isEmpty() ? QStringLiteral("The file could not be attached") : error);
    return false;
}

void TAnyDBData::DetachSQLiteDatabase(const QString &Alias)
{
    if (!Database.Connected() || !IsPlainSchemaName(Alias))
        return;
    try {
        if (Database.InTransaction())
            Database.Commit();
        TDBResult result;
        Database.Execute(QStringLiteral("PRAGMA database_list"), {}, &result);
        for (const auto &row : result.Rows)
            if (row.size() > 1 && row[1].toString() == Alias) {
                Database.ExecuteRaw(QStringLiteral("DETACH DATABASE ") + Alias);
                break;
            }
    } catch (const Error &) {
        // nothing attached under that name
    }
}

} // namespace bvx
