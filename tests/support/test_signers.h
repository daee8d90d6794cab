/*
 * Builds a small signing world in a temporary folder during construction: one chain of tool runs
 * makes the root, three signers, the revocation list and the package, and ok tells whether it got
 * to the end. Paths are set before their files exist, so a filled path proves nothing and ok has
 * to be checked first. Sign and Tamper then derive the files under test, and the folder goes with
 * the object.
 */
#pragma once
// Code-signing stand-ins for setup verification tests, made at run time with
// the openssl tool: a root authority with a revocation list, the maker's own
// signer, a foreign signer of another maker (valid chain), a signer the
// authority revoked, and a tiny .deb package to sign into ".deb.p7m" files.
#include "support/test_ca.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace bvx::test
{

struct TestSigners {
    struct Signer {
        QString cert, key;
    };
    QTemporaryDir dir;
    QString rootCert, rootKey, crl, crlDer, deb;
    Signer own, foreign, revoked;
    bool ok = false;

    // crlUrl: a distribution point written into the signers' certificates.
    explicit TestSigners(const QString &crlUrl = {})
    {
        rootCert = Path("root.pem");
        rootKey = Path("root.key");
        crl = Path("root.crl.pem");
        crlDer = Path("root.crl");
        deb = Path("tiny.deb");
        QString ext = "keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n";
        if (!crlUrl.isEmpty())
            ext += "crlDistributionPoints=URI:" + crlUrl + "\n";
        // What the ca command is given to work with: a database that records revocations, the
        // number of the next list, and the list's digest and lifetime.
        const QString cnf = "[ca]\ndefault_ca=tca\n[tca]\ndatabase=" + Path("index.txt") +
                            "\ncrlnumber=" + Path("crlnumber") +
                            "\ndefault_md=sha256\ndefault_crl_days=30\n";
        // Each step uses files of earlier ones, and the first failure ends the chain. Revoking has
        // to come before -gencrl, or the list would lack the entry. The database can start empty
        // although x509, not ca, issues the signers: -revoke adds an entry it does not find. The
        // serials are decimal, so 1003 stands in the list as 03EB.
        ok = Write("signer.ext", ext.toUtf8()) && Write("ca.cnf", cnf.toUtf8()) &&
             Write("index.txt", "") && Write("crlnumber", "01\n") &&
             TestCA::Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                          "-nodes", "-keyout", rootKey, "-out", rootCert, "-days", "30", "-subj",
                          "/O=Brevantix Test/CN=Brevantix Test Root", "-addext",
                          "basicConstraints=critical,CA:TRUE", "-addext",
                          "keyUsage=critical,keyCertSign,cRLSign"}) &&
             MakeSigner("own", "/O=Brevantix/CN=Brevantix Code Signing", "1001", own) &&
             MakeSigner("foreign", "/O=Other Maker Ltd/CN=Other Maker Code Signing", "1002",
                        foreign) &&
             MakeSigner("revoked", "/O=Brevantix/CN=Brevantix Old Signing", "1003", revoked) &&
             Ca({"-revoke", revoked.cert}) && Ca({"-gencrl", "-out", crl}) &&
             TestCA::Run({"crl", "-in", crl, "-outform", "DER", "-out", crlDer}) && MakeDeb();
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    // Signs `in` into a DER CMS message with the content attached; streamed,
    // the message has indefinite lengths and the content in pieces (BER).
    bool Sign(const QString &in, const Signer &signer, const QString &out, bool streamed = false) const
    {
        // -nodetach puts the package inside the message, and -binary keeps its bytes from a
        // line-end translation that would spoil it.
        QStringList args{"cms", "-sign", "-binary", "-nodetach", "-md", "sha256", "-outform",
                         "DER", "-in", in, "-signer", signer.cert, "-inkey", signer.key,
                         "-out", out};
        if (streamed)
            args << "-stream";
        return TestCA::Run(args);
    }

    // A copy of a signed file with one byte of the carried package changed.
    bool Tamper(const QString &signedFile, const QString &out) const
    {
        QFile f(signedFile), d(deb);
        if (!f.open(QIODevice::ReadOnly) || !d.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = f.readAll();
        const QByteArray package = d.readAll();
        // The package is found only when it lies in the message in one run; content split by
        // streaming gives -1, and so false.
        const qsizetype at = bytes.indexOf(package);
        if (at < 0)
            return false;
        // Flipping the lowest bit of the middle byte leaves lengths and encoding intact, so it is
        // the content's digest that stops matching. A package of 800 bytes found at 60 is changed
        // at 60 + 400 = 460.
        bytes[at + package.size() / 2] = char(bytes[at + package.size() / 2] ^ 0x01);
        QFile o(out);
        return o.open(QIODevice::WriteOnly) && o.write(bytes) == bytes.size();
    }

    // "AB:CD:…" as the openssl tool writes a SHA-256 fingerprint.
    static QString Fingerprint(const QString &cert)
    {
        QProcess p;
        p.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", cert});
        if (!p.waitForFinished(60000))
            return {};
        const QString line = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        // Keeps what follows the "=" in a line like "sha256 Fingerprint=AB:CD"; without one the
        // index is -1 and the whole line comes back.
        return line.mid(line.indexOf('=') + 1);
    }

    // The result is empty both for an empty file and for one that cannot be opened.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    bool Write(const QString &name, const QByteArray &data) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    bool Ca(QStringList args) const
    {
        args = QStringList{"ca", "-config", Path("ca.cnf"), "-keyfile", rootKey, "-cert", rootCert} +
               args;
        return TestCA::Run(args);
    }
    bool MakeSigner(const QString &name, const QString &subject, const QString &serial,
                    Signer &signer) const
    {
        signer.cert = Path(name + ".pem");
        signer.key = Path(name + ".key");
        const QString csr = Path(name + ".csr");
        return TestCA::Run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-nodes", "-keyout", signer.key, "-out", csr, "-subj", subject}) &&
               TestCA::Run({"x509", "-req", "-in", csr, "-CA", rootCert, "-CAkey", rootKey,
                            "-set_serial", serial, "-days", "2", "-extfile", Path("signer.ext"),
                            "-out", signer.cert});
    }
    bool MakeDeb()
    {
        const QString root = Path("pkg");
        if (!QDir().mkpath(root + "/DEBIAN") || !QDir().mkpath(root + "/usr/share/doc/brevantix-test"))
            return false;
        QFile control(root + "/DEBIAN/control");
        QFile doc(root + "/usr/share/doc/brevantix-test/README");
        if (!control.open(QIODevice::WriteOnly) || !doc.open(QIODevice::WriteOnly))
            return false;
        control.write("Package: brevantix-test\nVersion: 18.1.0\nArchitecture: all\n"
                      "Maintainer: Test <test@example.invalid>\nDescription: test package\n");
        doc.write("A tiny package for setup verification tests.\n");
        // QFile buffers its writes; closing passes them on before dpkg-deb reads the tree.
        control.close();
        doc.close();
        QProcess p;
        // --root-owner-group records root as the owner of the packed files, whoever runs the
        // tests.
        p.start("dpkg-deb", {"--build", "--root-owner-group", root, deb});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
};

} // namespace bvx::test
