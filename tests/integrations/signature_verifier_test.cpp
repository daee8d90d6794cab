/*
 * Runs the signature verifier against certificates, revocation lists and signed packages generated
 * for the test run. SignedSetups makes the good, foreign, revoked and tampered files once, and
 * several tests share them through Setups(), asserting ok before they touch a file. A table then
 * drives the verifier through its outcomes, while a separate test serves a revocation list over
 * local HTTP and counts the fetches. The others cover extraction of the carried package, the hex
 * helpers, the settings defaults and damaged messages. Tests that write do so under names of their
 * own, which keeps the shared files unchanged.
 */
#include "integrations/signature_verifier.h"
#include "settings/settings_catalog.h"
#include "support/test_signers.h"

#include <QDateTime>
#include <QFileInfo>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Expected for a file that carries no signature, as the bare package in the table.
const QString kNoSignature =
    QStringLiteral("Authenticode verification failed. WinVerifyTrust status: 0x800B0100");

// Takes the digits without 0x: "80096010" ends the message with 0x80096010. The texts are compared
// exactly, so the digits must be in upper case.
QString Status(const char *hex)
{
    return QStringLiteral("Authenticode verification failed. WinVerifyTrust status: 0x") +
           QLatin1String(hex);
}

// The signers, their signed setups and the tampered copy, made once.
struct SignedSetups {
    TestSigners signers;
    QString own, foreign, revoked, tampered, streamed, streamedTampered;
    // Stays false unless each signing and tampering step succeeded.
    bool ok = false;
    SignedSetups()
    {
        own = signers.Path("BrevantixSetup.deb.p7m");
        foreign = signers.Path("foreign.deb.p7m");
        revoked = signers.Path("revoked.deb.p7m");
        tampered = signers.Path("tampered.deb.p7m");
        streamed = signers.Path("streamed.deb.p7m");
        streamedTampered = signers.Path("streamed-tampered.deb.p7m");
        // The order matters, because Tamper copies from a file that an earlier Sign wrote: own
        // before tampered, streamed before streamedTampered. The first failure stops the chain.
        // The extra true asks for the streamed form, which the table lists as indefinite lengths.
        ok = signers.ok && signers.Sign(signers.deb, signers.own, own) &&
             signers.Sign(signers.deb, signers.foreign, foreign) &&
             signers.Sign(signers.deb, signers.revoked, revoked) &&
             signers.Tamper(own, tampered) && signers.Sign(signers.deb, signers.own, streamed, true) &&
             signers.Tamper(streamed, streamedTampered);
    }
    // Returns a new value on each call, so a case may change its trust without touching the next
    // one.
    TSignatureTrust Trust() const
    {
        TSignatureTrust t;
        t.CAFile = signers.rootCert;
        t.CRLFile = signers.crl;
        // Revocation is then decided by the CRL file alone, with no network request.
        t.FetchDistributionPoints = false;
        return t;
    }
};

// The static is built on the first call and kept until the program ends. A failed setup is not
// tried again; each test that uses it then stops at its own check of ok.
SignedSetups &Setups()
{
    static SignedSetups s;
    return s;
}

} // namespace

TEST(SignatureVerifier, ChecksInOrderWithTheirMessages)
{
    SignedSetups &s = Setups();
    ASSERT_TRUE(s.ok);
    const QString ownPrint = TestSigners::Fingerprint(s.signers.own.cert);
    // Messages and results carry the normalized form, without colons and in upper case.
    const QString foreignPrint = NormalizeHex(TestSigners::Fingerprint(s.signers.foreign.cert));
    // A SHA-256 digest has 32 bytes, hence 64 hex digits.
    ASSERT_EQ(NormalizeHex(ownPrint).size(), 64);
    // The pinned value as an administrator might paste it: lower case, colons.
    const QStringList pinned{QStringLiteral("0000"), ownPrint.toLower()};

    struct Case {
        const char *name;
        QString file;
        QStringList thumbprints;
        QString publisher;
        // Changes the default trust for this case; left empty when the default will do.
        std::function<void(TSignatureTrust &)> trust;
        QString message; // empty: valid
        // Expected signer details. They stay empty when the check ends before a signer is accepted
        // as genuine, but are filled for a thumbprint or publisher mismatch, where the signature
        // itself held.
        QString subject, issuer, thumbprint;
    };
    const QString root = QStringLiteral("Brevantix Test Root");
    const QString ownSubject = QStringLiteral("Brevantix Code Signing");
    const QString ownThumb = NormalizeHex(ownPrint);
    // Each failing case spoils one thing and leaves the others in order, so the message shows
    // which check stopped it. The foreign signer, for example, has the same trusted root and fails
    // only on its thumbprint. The publisher matches as part of the subject in any case: "brevantix
    // code" is found in "Brevantix Code Signing".
    const std::vector<Case> cases = {
        {"missing file", s.signers.Path("none.deb.p7m"), pinned, {}, {},
         QStringLiteral("File does not exist."), {}, {}, {}},
        {"no thumbprint configured", s.own, {}, {}, {},
         QStringLiteral("No expected publisher certificate thumbprint configured."), {}, {}, {}},
        {"unsigned package", s.signers.deb, pinned, {}, {}, kNoSignature, {}, {}, {}},
        {"own signer, lower case with colons", s.own, pinned, {}, {}, {}, ownSubject, root,
         ownThumb},
        {"own signer, publisher in any case", s.own, pinned, QStringLiteral("brevantix code"), {},
         {}, ownSubject, root, ownThumb},
        {"publisher mismatch", s.own, pinned, QStringLiteral("Other Maker"), {},
         QStringLiteral("Signer publisher mismatch. Subject: Brevantix Code Signing"), ownSubject,
         root, ownThumb},
        {"foreign valid signer", s.foreign, pinned, {}, {},
         QStringLiteral("Signer certificate thumbprint mismatch. Actual SHA-256 thumbprint: ") +
             foreignPrint,
         QStringLiteral("Other Maker Code Signing"), root, foreignPrint},
        {"tampered package", s.tampered, pinned, {}, {}, Status("80096010"), {}, {}, {}},
        {"indefinite lengths", s.streamed, pinned, {}, {}, {}, ownSubject, root, ownThumb},
        {"indefinite lengths, tampered", s.streamedTampered, pinned, {}, {}, Status("80096010"), {},
         {}, {}},
        {"revoked signer", s.revoked, pinned, {}, {}, Status("800B010C"), {}, {}, {}},
        {"root not trusted", s.own, pinned, {}, [](TSignatureTrust &t) { t.CAFile.clear(); },
         Status("800B0109"), {}, {}, {}},
        {"no revocation list", s.own, pinned, {}, [](TSignatureTrust &t) { t.CRLFile.clear(); },
         Status("800B010E"), {}, {}, {}},
        {"signer expired", s.own, pinned, {},
         [](TSignatureTrust &t) {
             // Three days ahead, 259200 seconds, by when the test signer's certificate is expected
             // to have run out. Only the time used for checking moves, not the system clock.
             t.AtTime = QDateTime::currentSecsSinceEpoch() + 3 * 24 * 3600;
         },
         Status("800B0101"), {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSignatureTrust trust = s.Trust();
        // Calling an empty std::function would throw.
        if (c.trust)
            c.trust(trust);
        TSignatureVerificationResult r;
        // Old text is put in on purpose: the verifier must reset the result, or valid cases would
        // still show an error.
        r.ErrorMessage = QStringLiteral("left from before");
        r.SignerSubject = QStringLiteral("left from before");
        VerifyFileSignature(c.file, c.thumbprints, r, c.publisher, trust);
        EXPECT_EQ(r.IsValid, c.message.isEmpty());
        EXPECT_EQ(r.ErrorMessage.toStdString(), c.message.toStdString());
        EXPECT_EQ(r.SignerSubject.toStdString(), c.subject.toStdString());
        EXPECT_EQ(r.SignerIssuer.toStdString(), c.issuer.toStdString());
        EXPECT_EQ(r.SignerSha256Thumbprint.toStdString(), c.thumbprint.toStdString());
    }
}

TEST(SignatureVerifier, RevocationListsFromDistributionPoints)
{
    // The port has to be known before the certificates are made, because their distribution point
    // carries it. So the server binds first and starts listening later.
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    TestSigners signers(QStringLiteral("http://127.0.0.1:%1/root.crl").arg(port));
    ASSERT_TRUE(signers.ok);
    // Counted on the server's thread and read on the test's thread, hence atomic.
    std::atomic<int> fetched = 0;
    const std::string crl = TestSigners::ReadAll(signers.crlDer).toStdString();
    server.Get("/root.crl", [&](const httplib::Request &, httplib::Response &res) {
        ++fetched;
        res.set_content(crl, "application/pkix-crl");
    });
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString own = signers.Path("own.deb.p7m"), revoked = signers.Path("revoked.deb.p7m");
    ASSERT_TRUE(signers.Sign(signers.deb, signers.own, own));
    ASSERT_TRUE(signers.Sign(signers.deb, signers.revoked, revoked));
    const QStringList pinned{TestSigners::Fingerprint(signers.own.cert)};

    // CRLFile stays unset and fetching keeps its default, so the list can only come from the
    // server.
    TSignatureTrust trust;
    trust.CAFile = signers.rootCert;
    TSignatureVerificationResult r;
    VerifyFileSignature(own, pinned, r, {}, trust);
    EXPECT_TRUE(r.IsValid) << r.ErrorMessage.toStdString();
    VerifyFileSignature(revoked, pinned, r, {}, trust);
    EXPECT_EQ(r.ErrorMessage.toStdString(), Status("800B010C").toStdString());
    // One fetch for each of the two verifications: the second did not reuse the first one's list.
    EXPECT_EQ(fetched, 2);
    // Without fetching, nothing tells whether the signer was revoked.
    trust.FetchDistributionPoints = false;
    VerifyFileSignature(own, pinned, r, {}, trust);
    EXPECT_EQ(r.ErrorMessage.toStdString(), Status("800B010E").toStdString());
    EXPECT_EQ(fetched, 2);
    // Stopping ends the listening call; without it the join would wait forever.
    server.stop();
    t.join();
}

TEST(SignatureVerifier, ExtractsTheCarriedPackagePrivately)
{
    SignedSetups &s = Setups();
    ASSERT_TRUE(s.ok);
    const QString out = s.signers.Path("extracted.deb");
    QString error;
    ASSERT_TRUE(ExtractSignedContent(s.own, out, &error)) << error.toStdString();
    EXPECT_EQ(TestSigners::ReadAll(out), TestSigners::ReadAll(s.signers.deb));
    // Writes to the same path again, so extraction must replace an existing file, and the
    // indefinite form must give the same package bytes.
    ASSERT_TRUE(ExtractSignedContent(s.streamed, out, &error)) << error.toStdString();
    EXPECT_EQ(TestSigners::ReadAll(out), TestSigners::ReadAll(s.signers.deb));
    // For a file of the current user Qt reports both owner and user bits. Exact equality therefore
    // rules out access for group and others.
    EXPECT_EQ(QFileInfo(out).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    EXPECT_FALSE(ExtractSignedContent(s.signers.deb, s.signers.Path("x.deb"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SignatureVerifier, HexHelpers)
{
    // The length is given because the data starts with a NUL byte, where a plain C string would
    // end.
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x0f\xa5\xff", 4)), QStringLiteral("000FA5FF"));
    // Spaces, separators and the non-hex g drop out and the rest turns upper case.
    EXPECT_EQ(NormalizeHex(QStringLiteral(" ab:cd-Ef 0g9")), QStringLiteral("ABCDEF09"));
    EXPECT_TRUE(ThumbprintInList(QStringLiteral("ABCD"), {QStringLiteral("x"), QStringLiteral("a b:c d")}));
    // The whole value has to match; a common beginning is not enough.
    EXPECT_FALSE(ThumbprintInList(QStringLiteral("ABCD"), {QStringLiteral("ABCDEF")}));
    // An empty thumbprint matches nothing, not even an empty entry in the list.
    EXPECT_FALSE(ThumbprintInList(QString(), {QString()}));
}

TEST(SignatureVerifier, TheProgramsSettingsDefaultToTheSharedSigner)
{
    const std::vector<TSettingKey> &keys = SettingsCatalog();
    const int thumbprints = FindSettingKey(QStringLiteral("General"), QStringLiteral("SetupThumbprints"));
    const int publisher = FindSettingKey(QStringLiteral("General"), QStringLiteral("Publisher"));
    // Checked before the casts below, where a negative index would turn into a huge one.
    ASSERT_GE(thumbprints, 0);
    ASSERT_GE(publisher, 0);
    EXPECT_EQ(keys[size_t(thumbprints)].Default.toString(), QLatin1String(kSetupThumbprintsDefault));
    EXPECT_EQ(keys[size_t(publisher)].Default.toString(), QLatin1String(kSetupPublisherDefault));
}

TEST(SignatureVerifier, CutOrBentMessagesNeverPass)
{
    SignedSetups &s = Setups();
    ASSERT_TRUE(s.ok);
    const QByteArray whole = TestSigners::ReadAll(s.own);
    const QStringList pinned{TestSigners::Fingerprint(s.signers.own.cert)};
    const QString path = s.signers.Path("cut.deb.p7m");
    // Truncating keeps a short cut from leaving the tail of a longer one. The file is closed when
    // the lambda returns, so the verifier sees all the bytes.
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Every cut inside the headers and the signer part, a few inside the package.
    std::vector<qsizetype> cuts;
    // Lengths 0 to 95, starting with an empty file.
    for (qsizetype n = 0; n < qMin<qsizetype>(whole.size(), 96); ++n)
        cuts.push_back(n);
    // Walks back from the end in steps of 3 through the last 400 bytes, up to 133 cuts. The bound
    // of 96 avoids repeating lengths from the first loop.
    for (qsizetype n = whole.size() - 1; n > whole.size() - 400 && n > 96; n -= 3)
        cuts.push_back(n);
    for (const qsizetype n : cuts) {
        ASSERT_TRUE(write(whole.left(n)));
        TSignatureVerificationResult r;
        VerifyFileSignature(path, pinned, r, {}, s.Trust());
        EXPECT_FALSE(r.IsValid) << "cut at " << n;
    }
    // Trailing bytes and a changed length byte of the outer element.
    ASSERT_TRUE(write(whole + QByteArray(1, '\0')));
    TSignatureVerificationResult r;
    VerifyFileSignature(path, pinned, r, {}, s.Trust());
    EXPECT_FALSE(r.IsValid);
    QByteArray bent = whole;
    // Adding one gives a different byte whatever it was; 0xFF wraps to 0.
    bent[3] = char(bent[3] + 1);
    ASSERT_TRUE(write(bent));
    VerifyFileSignature(path, pinned, r, {}, s.Trust());
    EXPECT_FALSE(r.IsValid);
    // The whole file still passes.
    ASSERT_TRUE(write(whole));
    // The counter-check: the same path, helper and trust accept the unchanged bytes, so the
    // refusals above came from the damage.
    VerifyFileSignature(path, pinned, r, {}, s.Trust());
    EXPECT_TRUE(r.IsValid) << r.ErrorMessage.toStdString();
}
