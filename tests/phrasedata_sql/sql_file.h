#pragma once
// The phrase file of a database for tests and benchmarks: the file services
// over an open data module.

#include "phrasedata/test_doubles.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"

#include <QUuid>

namespace bvx::test {

// The data module the next SQLFile is created over.
inline TAnyDBData *gNextDB = nullptr;

class SQLFile : public TestFile {
public:
    SQLFile(TCustomQozData *m, TCustomQozData *f, TCustomQozData *p, const QString &d,
            const QString &o)
        : TestFile(m, f, p, d, o), db(gNextDB)
    {
        fileType = 4;
    }
    TAnyDBData *db;
    qint64 uid = -1;
    TDBQuery *Query() const override { return &db->Query; }
    TDBQuery *Query2() const override { return &db->Query2; }
    TDBQuery *LockQuery() const override { return &db->LockQuery; }
    bool SQLConnected() const override { return db->Database.Connected(); }
    int DBDriverType() const override { return db->DBDriverType; }
    int SQLDBVersion() const override { return db->DBVersion; }
    qint64 UserUID() const override { return uid; }
    QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString ConnectionGUID() const override { return guid; }
};

// A phrase file of the tree over an open data module, keyed like the file row,
// for the user "anna".
inline SQLFile *AddSQLFile(TCustomQozFolder &main, TAnyDBData &db)
{
    RegisterNodeKind(dtFile, [](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p,
                                const QString &d, const QString &o) {
        return std::make_unique<SQLFile>(m, f, p, d, o);
    });
    gNextDB = &db;
    auto *file = static_cast<SQLFile *>(main.Add(dtFile, QStringLiteral("DB"), QString(), false));
    db.Query.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 2"));
    file->SetUUID(db.Query.AsString(0));
    db.Query.Close();
    file->uid = GetUserIdOrInsert(db.Query, QStringLiteral("anna"));
    return file;
}

} // namespace bvx::test
