#pragma once
// The SQLite client with an optional log of what it is sent, installed as the
// program's SQLite client: a benchmark records the statements a piece of
// program code runs once and replays them straight to the client as the raw
// figure of the same work.

#include "database/db_backend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace bvx::bench {

struct Statement {
    QString sql;
    std::vector<QVariant> params;
};

class RecordingBackend : public TDBBackend {
public:
    explicit RecordingBackend(std::unique_ptr<TDBBackend> inner) : fInner(std::move(inner)) {}
    TDriverType DriverType() const override { return fInner->DriverType(); }
    void Open(const TDBParams &p) override { fInner->Open(p); }
    void Close() override { fInner->Close(); }
    bool Connected() const override { return fInner->Connected(); }
    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        if (log)
            log->push_back({sql, params});
        return fInner->Execute(sql, params);
    }
    void StartTransaction(const TDBTxOptions &o) override { fInner->StartTransaction(o); }
    void Commit() override { fInner->Commit(); }
    void Rollback() override { fInner->Rollback(); }
    bool InTransaction() const override { return fInner->InTransaction(); }
    QVariant LastInsertId() override { return fInner->LastInsertId(); }
    bool ExecuteSpecial(const QString &s, const TDBParams &p) override { return fInner->ExecuteSpecial(s, p); }
    sqlite3 *SQLiteHandle() override { return fInner->SQLiteHandle(); }

    std::vector<Statement> *log = nullptr;
    TDBBackend *Inner() { return fInner.get(); }

private:
    std::unique_ptr<TDBBackend> fInner;
};

// The client of the connection opened last.
inline RecordingBackend *&LastBackend()
{
    static RecordingBackend *b = nullptr;
    return b;
}

// Every SQLite connection opened from now on is recorded.
inline void InstallRecordingSQLite()
{
    SetDBBackendFactory(dtSQLite, [] {
        auto b = std::make_unique<RecordingBackend>(CreateSQLiteBackend());
        LastBackend() = b.get();
        return std::unique_ptr<TDBBackend>(std::move(b));
    });
}

// Runs recorded statements on a client and steps through their rows.
inline void Replay(RecordingBackend *backend, const std::vector<Statement> &log, bool transaction)
{
    TDBBackend *b = backend->Inner();
    if (transaction)
        b->StartTransaction({});
    for (const Statement &s : log) {
        TDBResult r = b->Execute(s.sql, s.params);
        for (const auto &row : r.Rows)
            benchmark::DoNotOptimize(row.data());
    }
    if (transaction)
        b->Commit();
}

} // namespace bvx::bench
