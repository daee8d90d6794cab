/*
 * Fills a signer from the built-in default constants and has a setup file checked against a given
 * signer, handing on the verifier's error text when the check fails.
 */
#include "updater/setup_check.h"

#include "integrations/signature_verifier.h"

namespace bvx
{

TSetupSigner DefaultSetupSigner()
{
    TSetupSigner s;
    // Empty parts are dropped, so "a;;b;" gives the two thumbprints a and b.
    s.Thumbprints = QString::fromLatin1(kSetupThumbprintsDefault).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    s.Publisher = QString::fromLatin1(kSetupPublisherDefault);
    return s;
}

bool SetupIsGenuine(const QString &Path, const TSetupSigner &Signer, QString *Message)
{
    TSignatureTrust trust;
    trust.CAFile = Signer.CAFile;
    trust.CRLFile = Signer.CRLFile;
    TSignatureVerificationResult result;
    VerifyFileSignature(Path, Signer.Thumbprints, result, Signer.Publisher, trust);
    if (!result.IsValid && Message)
        *Message = result.ErrorMessage;
    return result.IsValid;
}

} // namespace bvx
