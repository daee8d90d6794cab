#include "integrations/signature_verifier.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <limits>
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

// One DER element at p (at most max bytes): its header and content range.
struct TDerItem {
    const unsigned char *start = nullptr, *content = nullptr, *end = nullptr;
    int tag = 0, cls = 0;
    bool constructed = false;
};

bool ReadDer(const unsigned char *&p, const unsigned char *limit, TDerItem &item)
{
    if (p >= limit)
        return false;
    item.start = p;
    long len = 0;
    const int r = ASN1_get_object(&p, &len, &item.tag, &item.cls, long(limit - p));
    // 0x80: a fault; 0x21: indefinite length, which the split below leaves to the library.
    if ((r & 0x80) || r == 0x21 || len < 0 || len > limit - p)
        return false;
    item.constructed = (r & V_ASN1_CONSTRUCTED) != 0;
    item.content = p;
    item.end = p + len;
    return true;
}

void PutHeader(QByteArray &out, int tag, int cls, qsizetype length)
{
    unsigned char header[16];
    unsigned char *p = header;
    ASN1_put_object(&p, 1, int(length), tag, cls);
    out.append(reinterpret_cast<const char *>(header), p - header);
}

// The signed setup: the message and the package it carries. Where the
// message has the usual definite-length form, the package is not copied:
// the message is parsed without it (as if detached) and the package is read
// where the file holds it, so a setup of many megabytes is read once.
struct TSignedSetup {
    QFile file;
    QByteArray bytes; // the file, where it cannot be mapped
    CmsPtr cms;
    const unsigned char *content = nullptr;
    qint64 contentLength = 0;
    bool detached = false;
};

// The message with its eContent left out, or empty when the file does not
// have the form looked for (the library then parses all of it).
QByteArray SplitOffContent(const unsigned char *data, qint64 size, TSignedSetup &setup)
{
    const unsigned char *limit = data + size, *p = data;
    TDerItem ci, type, explicit0, sd, version, algs, encap, eType, eExplicit, octets;
    // The next element of Parent at p with Tag of Class; p moves behind it.
    auto next = [&p](const TDerItem &parent, TDerItem &item, int tag, int cls = V_ASN1_UNIVERSAL) {
        if (!ReadDer(p, parent.end, item) || item.tag != tag || item.cls != cls)
            return false;
        p = item.end;
        return true;
    };
    TDerItem file;
    file.end = limit;
    if (!next(file, ci, V_ASN1_SEQUENCE) || ci.end != limit || !ci.constructed)
        return {};
    p = ci.content;
    if (!next(ci, type, V_ASN1_OBJECT) || !next(ci, explicit0, 0, V_ASN1_CONTEXT_SPECIFIC) ||
        explicit0.end != ci.end)
        return {};
    p = explicit0.content;
    if (!next(explicit0, sd, V_ASN1_SEQUENCE) || sd.end != explicit0.end)
        return {};
    p = sd.content;
    if (!next(sd, version, V_ASN1_INTEGER) || !next(sd, algs, V_ASN1_SET) ||
        !next(sd, encap, V_ASN1_SEQUENCE))
        return {};
    p = encap.content;
    if (!next(encap, eType, V_ASN1_OBJECT) || !next(encap, eExplicit, 0, V_ASN1_CONTEXT_SPECIFIC) ||
        eExplicit.end != encap.end)
        return {};
    p = eExplicit.content;
    if (!next(eExplicit, octets, V_ASN1_OCTET_STRING) || octets.constructed ||
        octets.end != eExplicit.end)
        return {};
    setup.content = octets.content;
    setup.contentLength = octets.end - octets.content;

    auto bytes = [](const unsigned char *from, const unsigned char *to) {
        return QByteArray(reinterpret_cast<const char *>(from), qsizetype(to - from));
    };
    QByteArray encapOut;
    const QByteArray eTypeBytes = bytes(eType.start, eType.end);
    PutHeader(encapOut, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL, eTypeBytes.size());
    encapOut += eTypeBytes;
    const QByteArray sdBody = bytes(sd.content, encap.start) + encapOut + bytes(encap.end, sd.end);
    QByteArray sdOut;
    PutHeader(sdOut, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL, sdBody.size());
    sdOut += sdBody;
    QByteArray explicitOut;
    PutHeader(explicitOut, 0, V_ASN1_CONTEXT_SPECIFIC, sdOut.size());
    explicitOut += sdOut;
    const QByteArray ciBody = bytes(type.start, type.end) + explicitOut;
    QByteArray out;
    PutHeader(out, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL, ciBody.size());
    out += ciBody;
    return out;
}

// Reads the signed setup; a file that is no CMS SignedData message with its
// content inside counts as unsigned.
void ReadSignedSetup(const QString &fileName, TSignedSetup &setup)
{
    setup.file.setFileName(fileName);
    if (!setup.file.open(QIODevice::ReadOnly))
        throw ESignatureError(setup.file.errorString());
    const qint64 size = setup.file.size();
    const unsigned char *data = size > 0 ? setup.file.map(0, size) : nullptr;
    if (!data && size > 0) {
        setup.bytes = setup.file.readAll();
        data = reinterpret_cast<const unsigned char *>(setup.bytes.constData());
    }
    if (!data || size > std::numeric_limits<int>::max())
        FailTrust(SignatureStatus::kNoSignature);
    const QByteArray split = SplitOffContent(data, size, setup);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(split.constData());
    if (!split.isEmpty())
        setup.cms.reset(d2i_CMS_ContentInfo(nullptr, &p, long(split.size())));
    setup.detached = bool(setup.cms);
    if (!setup.cms) {
        // Not the usual form: the library reads all of it, package included.
        p = data;
        setup.cms.reset(d2i_CMS_ContentInfo(nullptr, &p, long(size)));
        // The file is the message and nothing else.
        if (p != data + size)
            setup.cms.reset();
        ASN1_OCTET_STRING **content = setup.cms ? CMS_get0_content(setup.cms.get()) : nullptr;
        setup.content = content && *content ? ASN1_STRING_get0_data(*content) : nullptr;
        setup.contentLength = content && *content ? ASN1_STRING_length(*content) : 0;
    }
    CMS_ContentInfo *cms = setup.cms.get();
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed)
        FailTrust(SignatureStatus::kNoSignature);
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(cms);
    if (!infos || sk_CMS_SignerInfo_num(infos) == 0 || !setup.content)
        FailTrust(SignatureStatus::kNoSignature);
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
// The signature of every signer over its signed attributes, and the
// content's digest against the digest those attributes hold. The digest is
// taken over the content where the message holds it, in one pass; a signer
// without signed attributes (its signature covers the content itself) goes
// through the library's whole check instead.
bool SignaturesHold(const TSignedSetup &setup)
{
    CMS_ContentInfo *cms = setup.cms.get();
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(cms);
    bool allWithAttributes = true;
    for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i)
        if (CMS_signed_get_attr_count(sk_CMS_SignerInfo_value(infos, i)) <= 0)
            allWithAttributes = false;
    if (!allWithAttributes) {
        BioPtr content(setup.detached ? BIO_new_mem_buf(setup.content, int(setup.contentLength))
                                      : nullptr);
        return CMS_verify(cms, nullptr, nullptr, content.get(), nullptr,
                          CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
    }
    CMS_set1_signers_certs(cms, nullptr, 0);
    for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
        CMS_SignerInfo *si = sk_CMS_SignerInfo_value(infos, i);
        X509 *signer = nullptr;
        X509_ALGOR *digestAlg = nullptr;
        CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digestAlg, nullptr);
        if (!signer)
            throw ESignatureError(
                QStringLiteral("Could not locate signer certificate in embedded signature."));
        if (CMS_SignerInfo_verify(si) != 1)
            return false;
        // The signed content type must be the message's.
        const auto *type = static_cast<const ASN1_OBJECT *>(CMS_signed_get0_data_by_OBJ(
            si, OBJ_nid2obj(NID_pkcs9_contentType), -3, V_ASN1_OBJECT));
        if (!type || OBJ_cmp(type, CMS_get0_eContentType(cms)) != 0)
            return false;
        const auto *wanted = static_cast<const ASN1_OCTET_STRING *>(CMS_signed_get0_data_by_OBJ(
            si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
        const ASN1_OBJECT *digestObj = nullptr;
        X509_ALGOR_get0(&digestObj, nullptr, nullptr, digestAlg);
        const EVP_MD *md = EVP_get_digestbyobj(digestObj);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!wanted || !md ||
            EVP_Digest(setup.content, size_t(setup.contentLength), digest, &len, md, nullptr) != 1 ||
            int(len) != ASN1_STRING_length(wanted) ||
            memcmp(digest, ASN1_STRING_get0_data(wanted), len) != 0)
            return false;
    }
    return true;
}

// The trust check: the content digest and the signature over it, then the
// signer's chain to a trusted root with revocation tested for every
// certificate of it. Hands back the signer certificate.
CertPtr VerifyAuthenticode(const TSignedSetup &setup, const TSignatureTrust &trust)
{
    CMS_ContentInfo *cms = setup.cms.get();
    if (!SignaturesHold(setup)) {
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
    // The system's authorities by their hashed names, looked up as needed:
    // the default bundle file would be parsed whole on every check.
    if (X509_LOOKUP *dir = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir())) {
        const char *env = getenv(X509_get_default_cert_dir_env());
        X509_LOOKUP_add_dir(dir, env && *env ? env : X509_get_default_cert_dir(), X509_FILETYPE_PEM);
    }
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
    TSignedSetup setup;
    ReadSignedSetup(fileName, setup);
    const CertPtr signer = VerifyAuthenticode(setup, trust);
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
    // The same reading as the verification's, so that the bytes written are
    // the bytes that were checked.
    TSignedSetup setup;
    try {
        ReadSignedSetup(SignedFile, setup);
    } catch (const ESignatureError &) {
        return fail(QStringLiteral("The signed file carries no package."));
    }
    QFile out(OutFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint64 len = setup.contentLength;
    if (out.write(reinterpret_cast<const char *>(setup.content), len) != len ||
        !out.flush()) {
        out.remove();
        return fail(out.errorString());
    }
    return true;
}

} // namespace bvx
