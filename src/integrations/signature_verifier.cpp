#include "integrations/signature_verifier.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace bvx {

namespace {

// Raised for each failed check and caught by VerifyFileSignature.
class ESignatureError : public std::exception {
public:
    explicit ESignatureError(QString message) : fMessage(std::move(message)) {}
    const QString &Message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return "signature check failed"; }

private:
    QString fMessage;
};

struct CmsFree {
    void operator()(CMS_ContentInfo *p) const { CMS_ContentInfo_free(p); }
};
struct BioFree {
    void operator()(BIO *p) const { BIO_free(p); }
};
struct StoreFree {
    void operator()(X509_STORE *p) const { X509_STORE_free(p); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX *p) const { X509_STORE_CTX_free(p); }
};
struct CertFree {
    void operator()(X509 *p) const { X509_free(p); }
};
struct CertStackFree {
    void operator()(STACK_OF(X509) *p) const { sk_X509_pop_free(p, X509_free); }
};
struct CrlStackFree {
    void operator()(STACK_OF(X509_CRL) *p) const { sk_X509_CRL_pop_free(p, X509_CRL_free); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using CertStackPtr = std::unique_ptr<STACK_OF(X509), CertStackFree>;
using CrlStackPtr = std::unique_ptr<STACK_OF(X509_CRL), CrlStackFree>;

[[noreturn]] void FailTrust(unsigned status)
{
    ERR_clear_error();
    throw ESignatureError(QStringLiteral("Authenticode verification failed. WinVerifyTrust status: 0x") +
                          QStringLiteral("%1").arg(status, 8, 16, QLatin1Char('0')).toUpper());
}

QString OpenSslErrorText()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0)
        return QStringLiteral("Unknown signature error.");
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Reads the signed message; a file that is no CMS SignedData message with
// its content inside counts as unsigned.
CmsPtr ReadSignedMessage(const QString &fileName)
{
    BioPtr in(BIO_new_file(QFile::encodeName(fileName).constData(), "rb"));
    if (!in)
        throw ESignatureError(OpenSslErrorText());
    CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        FailTrust(SignatureStatus::kNoSignature);
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(cms.get());
    ASN1_OCTET_STRING **content = CMS_get0_content(cms.get());
    if (!infos || sk_CMS_SignerInfo_num(infos) == 0 || !content || !*content)
        FailTrust(SignatureStatus::kNoSignature);
    return cms;
}

void AddCrls(X509_STORE *store, const QString &fileName, CrlStackPtr &loaded)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    auto add = [&](X509_CRL *crl) {
        X509_STORE_add_crl(store, crl);
        sk_X509_CRL_push(loaded.get(), crl);
    };
    BioPtr pem(BIO_new_mem_buf(data.constData(), int(data.size())));
    int count = 0;
    while (X509_CRL *crl = PEM_read_bio_X509_CRL(pem.get(), nullptr, nullptr, nullptr)) {
        add(crl);
        ++count;
    }
    if (count == 0) {
        BioPtr der(BIO_new_mem_buf(data.constData(), int(data.size())));
        if (X509_CRL *crl = d2i_X509_CRL_bio(der.get(), nullptr))
            add(crl);
    }
    ERR_clear_error();
}

bool CrlCovers(STACK_OF(X509_CRL) *crls, X509 *cert)
{
    for (int i = 0; i < sk_X509_CRL_num(crls); ++i)
        if (X509_NAME_cmp(X509_CRL_get_issuer(sk_X509_CRL_value(crls, i)),
                          X509_get_issuer_name(cert)) == 0)
            return true;
    return false;
}

// Fetches the revocation lists of the chain's certificates from their http
// distribution points when no given list is by their issuer.
void FetchDistributionPoints(X509_STORE *store, STACK_OF(X509) *chain, CrlStackPtr &loaded,
                             int timeout)
{
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509 *cert = sk_X509_value(chain, i);
        if (X509_check_issued(cert, cert) == X509_V_OK || CrlCovers(loaded.get(), cert))
            continue;
        auto *points = static_cast<CRL_DIST_POINTS *>(
            X509_get_ext_d2i(cert, NID_crl_distribution_points, nullptr, nullptr));
        if (!points)
            continue;
        for (int p = 0; p < sk_DIST_POINT_num(points) && !CrlCovers(loaded.get(), cert); ++p) {
            DIST_POINT *point = sk_DIST_POINT_value(points, p);
            if (!point->distpoint || point->distpoint->type != 0)
                continue;
            GENERAL_NAMES *names = point->distpoint->name.fullname;
            for (int n = 0; n < sk_GENERAL_NAME_num(names); ++n) {
                GENERAL_NAME *name = sk_GENERAL_NAME_value(names, n);
                if (name->type != GEN_URI)
                    continue;
                const auto *uri = name->d.uniformResourceIdentifier;
                const QByteArray url(reinterpret_cast<const char *>(ASN1_STRING_get0_data(uri)),
                                     ASN1_STRING_length(uri));
                if (!url.startsWith("http://"))
                    continue;
                if (X509_CRL *crl = X509_CRL_load_http(url.constData(), nullptr, nullptr, timeout)) {
                    X509_STORE_add_crl(store, crl);
                    sk_X509_CRL_push(loaded.get(), crl);
                    break;
                }
            }
        }
        CRL_DIST_POINTS_free(points);
    }
    ERR_clear_error();
}

unsigned StatusOfChainError(int error)
{
    switch (error) {
    case X509_V_ERR_CERT_REVOKED:
        return SignatureStatus::kRevoked;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return SignatureStatus::kExpired;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
    case X509_V_ERR_DIFFERENT_CRL_SCOPE:
    case X509_V_ERR_KEYUSAGE_NO_CRL_SIGN:
    case X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD:
    case X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD:
        return SignatureStatus::kNoRevocationList;
    default:
        return SignatureStatus::kUntrustedRoot;
    }
}

// One chain check of the signer; X509_V_OK or the failing check. With
// chainOut the built chain is handed back.
int VerifyChain(X509_STORE *store, X509 *signer, STACK_OF(X509) *untrusted, unsigned long flags,
                qint64 atTime, CertStackPtr *chainOut)
{
    std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
    if (!ctx || !X509_STORE_CTX_init(ctx.get(), store, signer, untrusted))
        throw ESignatureError(OpenSslErrorText());
    X509_STORE_CTX_set_flags(ctx.get(), flags);
    if (atTime > 0)
        X509_STORE_CTX_set_time(ctx.get(), 0, time_t(atTime));
    const int ok = X509_verify_cert(ctx.get());
    const int error = ok == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx.get());
    if (chainOut && ok == 1)
        chainOut->reset(X509_STORE_CTX_get1_chain(ctx.get()));
    ERR_clear_error();
    return error == X509_V_OK && ok != 1 ? X509_V_ERR_UNSPECIFIED : error;
}

// The trust check: the content digest and the signature over it, then the
// signer's chain to a trusted root with revocation tested for every
// certificate of it. Hands back the signer certificate.
CertPtr VerifyAuthenticode(CMS_ContentInfo *cms, const TSignatureTrust &trust)
{
    if (CMS_verify(cms, nullptr, nullptr, nullptr, nullptr,
                   CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
        const unsigned long e = ERR_peek_last_error();
        if (ERR_GET_LIB(e) == ERR_LIB_CMS &&
            ERR_GET_REASON(e) == CMS_R_SIGNER_CERTIFICATE_NOT_FOUND) {
            ERR_clear_error();
            throw ESignatureError(
                QStringLiteral("Could not locate signer certificate in embedded signature."));
        }
        FailTrust(SignatureStatus::kBadDigest);
    }
    STACK_OF(X509) *signers = CMS_get0_signers(cms);
    if (!signers || sk_X509_num(signers) == 0)
        throw ESignatureError(
            QStringLiteral("Could not locate signer certificate in embedded signature."));
    X509 *signer = sk_X509_value(signers, 0);
    X509_up_ref(signer);
    CertPtr signerRef(signer);
    sk_X509_free(signers);

    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!store)
        throw ESignatureError(OpenSslErrorText());
    X509_STORE_set_default_paths(store.get());
    if (!trust.CAFile.isEmpty())
        X509_STORE_load_file(store.get(), QFile::encodeName(trust.CAFile).constData());
    ERR_clear_error();
    CertStackPtr untrusted(CMS_get1_certs(cms));
    CrlStackPtr crls(sk_X509_CRL_new_null());
    AddCrls(store.get(), trust.CRLFile, crls);

    // The chain without revocation first: it names the certificates whose
    // lists are needed, and a chain that fails gives its own status.
    CertStackPtr chain;
    int error = VerifyChain(store.get(), signer, untrusted.get(), 0, trust.AtTime, &chain);
    if (error != X509_V_OK)
        FailTrust(StatusOfChainError(error));
    if (trust.FetchDistributionPoints)
        FetchDistributionPoints(store.get(), chain.get(), crls, trust.FetchTimeoutSeconds);
    error = VerifyChain(store.get(), signer, untrusted.get(),
                        X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL, trust.AtTime, nullptr);
    if (error != X509_V_OK)
        FailTrust(StatusOfChainError(error));
    return signerRef;
}

QString NameEntryText(X509_NAME *name, int nid)
{
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    unsigned char *utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (len < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), len);
    OPENSSL_free(utf8);
    return text;
}

// The simple display name: the common name, else the organisation.
QString GetCertNameString(X509 *cert, bool issuer)
{
    X509_NAME *name = issuer ? X509_get_issuer_name(cert) : X509_get_subject_name(cert);
    QString text = NameEntryText(name, NID_commonName);
    if (text.isEmpty())
        text = NameEntryText(name, NID_organizationName);
    return text;
}

QString GetCertSha256Thumbprint(X509 *cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (X509_digest(cert, EVP_sha256(), md, &len) != 1)
        throw ESignatureError(OpenSslErrorText());
    return BytesToHex(QByteArray(reinterpret_cast<const char *>(md), int(len)));
}

void VerifySteps(const QString &fileName, const QStringList &expected,
                 TSignatureVerificationResult &result, const QString &publisher,
                 const TSignatureTrust &trust)
{
    if (!QFileInfo(fileName).isFile())
        throw ESignatureError(QStringLiteral("File does not exist."));
    if (expected.isEmpty())
        throw ESignatureError(
            QStringLiteral("No expected publisher certificate thumbprint configured."));
    const CmsPtr cms = ReadSignedMessage(fileName);
    const CertPtr signer = VerifyAuthenticode(cms.get(), trust);
    result.SignerSubject = GetCertNameString(signer.get(), false);
    result.SignerIssuer = GetCertNameString(signer.get(), true);
    result.SignerSha256Thumbprint = GetCertSha256Thumbprint(signer.get());
    if (!ThumbprintInList(result.SignerSha256Thumbprint, expected))
        throw ESignatureError(
            QStringLiteral("Signer certificate thumbprint mismatch. Actual SHA-256 thumbprint: %1")
                .arg(result.SignerSha256Thumbprint));
    if (!publisher.isEmpty() && !result.SignerSubject.toUpper().contains(publisher.toUpper()))
        throw ESignatureError(
            QStringLiteral("Signer publisher mismatch. Subject: %1").arg(result.SignerSubject));
}

} // namespace

QString BytesToHex(const QByteArray &Bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(Bytes.size() * 2);
    for (const char c : Bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0x0F]);
    }
    return out;
}

QString NormalizeHex(const QString &Text)
{
    QString out;
    for (const QChar c : Text.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            out += c;
    return out;
}

bool ThumbprintInList(const QString &Thumbprint, const QStringList &List)
{
    const QString wanted = NormalizeHex(Thumbprint);
    if (wanted.isEmpty())
        return false;
    for (const QString &entry : List)
        if (NormalizeHex(entry) == wanted)
            return true;
    return false;
}

void VerifyFileSignature(const QString &FileName, const QStringList &ExpectedThumbprints,
                         TSignatureVerificationResult &Result, const QString &Publisher,
                         const TSignatureTrust &Trust)
{
    Result = TSignatureVerificationResult();
    try {
        VerifySteps(FileName, ExpectedThumbprints, Result, Publisher, Trust);
        Result.IsValid = true;
    } catch (const ESignatureError &e) {
        Result.ErrorMessage = e.Message();
    } catch (const std::exception &e) {
        Result.ErrorMessage = QString::fromUtf8(e.what());
    }
    ERR_clear_error();
}

bool ExtractSignedContent(const QString &SignedFile, const QString &OutFile, QString *Error)
{
    auto fail = [&](const QString &why) {
        if (Error)
            *Error = why;
        ERR_clear_error();
        return false;
    };
    BioPtr in(BIO_new_file(QFile::encodeName(SignedFile).constData(), "rb"));
    if (!in)
        return fail(QStringLiteral("Cannot open %1").arg(SignedFile));
    CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
    ASN1_OCTET_STRING **content = cms ? CMS_get0_content(cms.get()) : nullptr;
    if (!content || !*content)
        return fail(QStringLiteral("The signed file carries no package."));
    QFile out(OutFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint64 len = ASN1_STRING_length(*content);
    if (out.write(reinterpret_cast<const char *>(ASN1_STRING_get0_data(*content)), len) != len ||
        !out.flush()) {
        out.remove();
        return fail(out.errorString());
    }
    return true;
}

} // namespace bvx
