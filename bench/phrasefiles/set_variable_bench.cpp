// "{#set -save}" of one global variable in a phrase database of 50,000
// phrases: the file's store of that one variable (its own row) against the
// raw work it stands for, the row written by one statement in one
// transaction; and, for scale, the whole-file save the macro once made.

#include "file_fixture.h" // tests/phrasefiles, on the include path

#include "database/row_helpers.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/global_variables.h"

#include <benchmark/benchmark.h>

#include <QUuid>

using namespace bvx;
using namespace bvx::test;

namespace
{

constexpr int kFolders = 500;
constexpr int kPerFolder = 100; // 50,000 phrases

QString NewKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

struct Database {
    FileFixture fx;
    TDatabaseFileStore store;
    TQozFile *file = nullptr;
    TGlobalVariable *var = nullptr;

    Database()
    {
        FileServices().database = &store;
        Services().triggers = nullptr; // the trigger registry's work is not what is measured
        file = fx.NewFile(QStringLiteral("Bench"));
        file->SetLocation(QStringLiteral("12|") + fx.Path(QStringLiteral("bench.qozdb")), ftSQL,
                          true, false);
        Fill();
        file->LoadFile(false);
        var = file->GetOrAddVar(QStringLiteral("counter"), nullptr, false);
        var->SetData(QStringLiteral("0"), {}, false);
        file->SaveVariable(var); // the table is made once, as at the first store
    }

    void Fill()
    {
        TDBQuery *q = file->Query();
        q->Transaction()->StartTransaction();
        const qint64 uid = file->UID();
        const QString root = file->GetIDStrNoReg();
        std::vector<std::vector<QVariant>> data, folders, phrases;
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = NewKey();
            data.push_back({folder, root, uid, uid, f, 3, QStringLiteral("Folder %1").arg(f)});
            folders.push_back({folder});
            for (int p = 0; p < kPerFolder; ++p) {
                const QString key = NewKey();
                data.push_back({key, folder, uid, uid, p, 4,
                                QStringLiteral("Phrase %1").arg(f * kPerFolder + p)});
                phrases.push_back(
                    {key, QStringLiteral("Text of phrase %1").arg(f * kPerFolder + p)});
            }
        }
        sqlrows::Prepared(
            q, QStringLiteral("INSERT INTO data (id, pid, owner, lastmoduser, pos, datatype, ") +
                   sqlrows::kDesc + QStringLiteral(") VALUES (:id, :pid, :o, :u, :pos, :t, :d)"));
        q->ExecArray(data, 1000);
        sqlrows::Prepared(q, QStringLiteral("INSERT INTO folders (id) VALUES (:id)"));
        q->ExecArray(folders, 1000);
        sqlrows::Prepared(
            q, QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES (:id, 1, :p)"));
        q->ExecArray(phrases, 1000);
        CommitIfActive(*q);
    }
};

Database &DB()
{
    static Database d;
    return d;
}

// What the macro does: the value changes, the file stores that variable.
void BM_SetSaveOneVariable(benchmark::State &state)
{
    Database &d = DB();
    int n = 0;
    for (auto _ : state) {
        d.var->SetData(QString::number(++n), {}, false);
        if (!d.file->SaveVariable(d.var))
            state.SkipWithError("the variable was not stored");
    }
    state.counters["phrases"] = kFolders * kPerFolder;
}

// The raw work: that one row written by one statement in its own transaction.
void BM_WriteVariableRowDirectly(benchmark::State &state)
{
    Database &d = DB();
    TDBQuery *q = d.file->Query();
    int n = 0;
    for (auto _ : state) {
        q->Transaction()->StartTransaction();
        sqlrows::Prepared(
            q, QStringLiteral("INSERT OR REPLACE INTO globalvariables (name, plain, rtf, comment, "
                              "singlemacroname, createdate, moddate) VALUES (:n, :p, NULL, '', '', "
                              ":cd, :md)"));
        q->SetParam(QStringLiteral("n"), QStringLiteral("counter"));
        q->SetParam(QStringLiteral("p"), QString::number(++n));
        q->SetParam(QStringLiteral("cd"), QDateTime::currentDateTimeUtc());
        q->SetParam(QStringLiteral("md"), QDateTime::currentDateTimeUtc());
        q->ExecSQL();
        CommitIfActive(*q);
    }
}

// For scale: the whole file saved, as the macro did before.
void BM_SaveWholeFileForOneVariable(benchmark::State &state)
{
    Database &d = DB();
    int n = 0;
    for (auto _ : state) {
        d.var->SetData(QString::number(++n), {}, false);
        d.file->SaveFile();
    }
}

} // namespace

BENCHMARK(BM_SetSaveOneVariable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteVariableRowDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWholeFileForOneVariable)->Unit(benchmark::kMicrosecond);
