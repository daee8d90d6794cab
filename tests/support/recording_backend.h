#pragma once
// A server client that records the statements it is given instead of sending
// them: the statements of a server kind that cannot run here are checked as
// the server would receive them (templates expanded, "?" parameters).

#include "database/db_backend.h"

#include <functional>
#include <memory>
#include <optional>

namespace bvx::test {

struct TRecorded {
    QString Sql;
    std::vector<QVariant> Params;
};

struct TRecording {
    std::vector<TRecorded> Statements;
    // Row counts of the array statements, in order (their rows are in Statements too).
    std::vector<size_t> Arrays;
    TDBParams LastParams;
    // Key of the next "OUTPUT INSERTED." row.
    int NextKey = 7;
    // Answer of a statement; none: the default (a key for "OUTPUT INSERTED.",
    // no rows for other SELECTs, an unknown row count otherwise). May throw.
    std::function<std::optional<TDBResult>(const QString &sql, const std::vector<QVariant> &params)> Answer;

    // The first statement starting with prefix, nullptr when none.
    const TRecorded *Find(const QString &prefix) const
    {
        for (const auto &s : Statements)
            if (s.Sql.startsWith(prefix))
                return &s;
        return nullptr;
    }
    // Index of the first statement starting with prefix, -1 when none.
    int IndexOf(const QString &prefix) const
    {
        for (size_t i = 0; i < Statements.size(); ++i)
            if (Statements[i].Sql.startsWith(prefix))
                return int(i);
        return -1;
    }
    // All statements starting with prefix.
    std::vector<TRecorded> All(const QString &prefix) const
    {
        std::vector<TRecorded> r;
        for (const auto &s : Statements)
            if (s.Sql.startsWith(prefix))
                r.push_back(s);
        return r;
    }
};

// One row of values, columns named c0, c1, ...
inline TDBResult OneRow(const QVariantList &values)
{
    TDBResult r;
    r.HasRows = true;
    for (int i = 0; i < values.size(); ++i)
        r.Columns << QStringLiteral("c%1").arg(i);
    r.Rows.emplace_back(values.begin(), values.end());
    return r;
}

class TRecordingBackend final : public TDBBackend {
public:
    TRecordingBackend(TDriverType driver, std::shared_ptr<TRecording> log) : fDriver(driver), fLog(std::move(log)) {}
    TDriverType DriverType() const override { return fDriver; }
    void Open(const TDBParams &p) override
    {
        fLog->LastParams = p;
        fOpen = true;
    }
    void Close() override { fOpen = false; }
    bool Connected() const override { return fOpen; }
    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        fLog->Statements.push_back({sql, params});
        if (fLog->Answer)
            if (std::optional<TDBResult> r = fLog->Answer(sql, params))
                return *r;
        if (sql.contains(QLatin1String("OUTPUT INSERTED.")))
            return OneRow({fLog->NextKey++});
        TDBResult r;
        r.HasRows = sql.startsWith(QLatin1String("SELECT"));
        return r;
    }
    qint64 ExecuteArray(const QString &sql, std::span<const std::vector<QVariant>> rows) override
    {
        fLog->Arrays.push_back(rows.size());
        return TDBBackend::ExecuteArray(sql, rows);
    }
    void StartTransaction(const TDBTxOptions &) override { fTx = true; }
    void Commit() override { fTx = false; }
    void Rollback() override { fTx = false; }
    bool InTransaction() const override { return fTx; }

private:
    TDriverType fDriver;
    std::shared_ptr<TRecording> fLog;
    bool fOpen = false;
    bool fTx = false;
};

// Installs the recorder as the client of a driver while it lives.
class TRecordingClient {
public:
    explicit TRecordingClient(TDriverType driver) : fDriver(driver), Log(std::make_shared<TRecording>())
    {
        SetDBBackendFactory(driver, [driver, log = Log] { return std::make_unique<TRecordingBackend>(driver, log); });
    }
    ~TRecordingClient() { SetDBBackendFactory(fDriver, nullptr); }
    TRecordingClient(const TRecordingClient &) = delete;
    TRecordingClient &operator=(const TRecordingClient &) = delete;

private:
    TDriverType fDriver;

public:
    std::shared_ptr<TRecording> Log;
};

} // namespace bvx::test
