// Setup verification against the bare digest of the same bytes: the user
// waits for the check before the installation starts, so the check should
// cost little more than reading and hashing the setup once.
#include "integrations/signature_verifier.h"
#include "support/test_signers.h"

#include <QFile>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <random>

using namespace bvx;
using namespace bvx::test;

namespace
{

constexpr qint64 kSetupBytes = 100 * 1024 * 1024;

// A 100 MB package signed by the maker's test signer, made once.
struct TBigSetup {
    TestSigners signers;
    QString package, setup;
    QStringList pinned;
    TSignatureTrust trust;
    bool ok = false;
    TBigSetup()
    {
        if (!signers.ok)
            return;
        package = signers.Path("big.deb");
        setup = signers.Path("BrevantixSetup.deb.p7m");
        QFile f(package);
        if (!f.open(QIODevice::WriteOnly))
            return;
        std::mt19937_64 rng(7);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < kSetupBytes; done += block.size()) {
            for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
                const quint64 v = rng();
                memcpy(block.data() + i, &v, 8);
            }
            f.write(block);
        }
        f.close();
        pinned = {TestSigners::Fingerprint(signers.own.cert)};
        trust.CAFile = signers.rootCert;
        trust.CRLFile = signers.crl;
        trust.FetchDistributionPoints = false;
        ok = signers.Sign(package, signers.own, setup);
    }
};

TBigSetup &BigSetup()
{
    static TBigSetup s;
    return s;
}

void BM_VerifyFileSignature(benchmark::State &state)
{
    TBigSetup &s = BigSetup();
    if (!s.ok) {
        state.SkipWithError("no signed setup");
        return;
    }
    for (auto _ : state) {
        TSignatureVerificationResult r;
        VerifyFileSignature(s.setup, s.pinned, r, {}, s.trust);
        if (!r.IsValid) {
            state.SkipWithError(r.ErrorMessage.toStdString().c_str());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(s.setup).size());
}

// The baseline: the setup read from the file and hashed with SHA-256.
void BM_Sha256OfSetup(benchmark::State &state)
{
    TBigSetup &s = BigSetup();
    if (!s.ok) {
        state.SkipWithError("no signed setup");
        return;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    unsigned char md[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        QFile f(s.setup);
        f.open(QIODevice::ReadOnly);
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        qint64 n = 0;
        while ((n = f.read(chunk.data(), chunk.size())) > 0)
            EVP_DigestUpdate(ctx, chunk.constData(), size_t(n));
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, md, &len);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(state.iterations() * QFile(s.setup).size());
}

} // namespace

BENCHMARK(BM_Sha256OfSetup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifyFileSignature)->Unit(benchmark::kMillisecond)->UseRealTime();
