#include "database/db_backend.h"
namespace bvx {
namespace {
class TMissing final : public TDBBackend {
public:
    explicit TMissing(TDriverType d) : fD(d) {}
    TDriverType DriverType() const override { return fD; }
    void Open(const TDBParams &) override { throw EDBEngineError(fD, TDBErrorKind::Other, 0, QStringLiteral("Client not available")); }
    void Close() override {}
    bool Connected() const override { return false; }
    TDBResult Execute(const QString &, const std::vector<QVariant> &) override { return {}; }
    void StartTransaction(const TDBTxOptions &) override {}
    void Commit() override {}
    void Rollback() override {}
    bool InTransaction() const override { return false; }
private:
    TDriverType fD;
};
}
std::unique_ptr<TDBBackend> CreateODBCBackend() { return std::make_unique<TMissing>(dtMSSQL); }
bool DBClientLibraryPresent(TDriverType) { return true; }
}
