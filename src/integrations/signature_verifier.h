#pragma once
// Verification of a setup before it is run: the setup ("BrevantixSetup.deb.p7m")
// is a DER CMS SignedData message carrying the .deb package. Its signature,
// the signer's chain to a trusted root and its revocation state are checked,
// then the signer certificate's SHA-256 thumbprint must be one of the pinned
// ones. The main program, the update service and the installer helper all
// link this small library (Qt Core and OpenSSL only), so they behave alike.

#include <QString>
#include <QStringList>

namespace bvx {

// The maker's code-signing certificate (SHA-256 thumbprints, separated by
// ";") and company name, the defaults of the settings of every program that
// verifies setups. No signer is pinned until the maker's certificate is
// configured: until then no setup passes.
constexpr const char kSetupThumbprintsDefault[] = "";
constexpr const char kSetupPublisherDefault[] = "Brevantix";

// Filled by VerifyFileSignature.
struct TSignatureVerificationResult {
    bool IsValid = false;         // every check passed
    QString ErrorMessage;         // the first failed check, empty when valid
    QString SignerSubject;        // the signer's subject (common name, else organisation)
    QString SignerIssuer;         // the signer's issuer, named the same way
    QString SignerSha256Thumbprint; // 64 upper-case hexadecimal digits
};

// Where trust comes from besides the system's certificate authorities.
struct TSignatureTrust {
    QString CAFile;  // PEM file of further trusted roots and intermediates (may be empty)
    QString CRLFile; // PEM or DER file of revocation lists (may be empty)
    // Revocation lists named by the certificates' distribution points
    // (http only) are fetched when none of the given lists covers them.
    bool FetchDistributionPoints = true;
    int FetchTimeoutSeconds = 15;
    // The moment the chain is checked at, in seconds since 1970 (0: now).
    qint64 AtTime = 0;
};

// The statuses the trust check reports, in the form the messages show.
namespace SignatureStatus {
constexpr unsigned kNoSignature = 0x800B0100;
constexpr unsigned kBadDigest = 0x80096010;
constexpr unsigned kUntrustedRoot = 0x800B0109;
constexpr unsigned kRevoked = 0x800B010C;
constexpr unsigned kExpired = 0x800B0101;
constexpr unsigned kNoRevocationList = 0x800B010E;
} // namespace SignatureStatus

// Checks FileName against the expected signer; never throws for a failed
// check, the reason is in Result. An empty Publisher skips the publisher test.
void VerifyFileSignature(const QString &FileName, const QStringList &ExpectedThumbprints,
                         TSignatureVerificationResult &Result, const QString &Publisher = {},
                         const TSignatureTrust &Trust = {});

// Writes the package carried by the signed setup SignedFile to OutFile
// (created 0600). Call it only after VerifyFileSignature said the setup is
// valid. False with a reason in Error when the message holds no content or
// the file cannot be written.
bool ExtractSignedContent(const QString &SignedFile, const QString &OutFile, QString *Error = nullptr);

// Text helpers of the thumbprint comparison.
QString BytesToHex(const QByteArray &Bytes);   // upper case, two digits a byte
QString NormalizeHex(const QString &Text);     // upper case, only 0-9 and A-F kept
bool ThumbprintInList(const QString &Thumbprint, const QStringList &List);

} // namespace bvx
