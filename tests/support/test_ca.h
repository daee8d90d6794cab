/*
 * Makes the authority's and the server's files in a temporary folder during construction; ok turns
 * true only when every openssl call succeeded, and the files go when the object does.
 */
#pragma once
// A throwaway certificate authority and a server certificate for 127.0.0.1,
// made with the openssl tool, for local TLS services in tests.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace bvx::test
{

struct TestCA {
    QTemporaryDir dir;
    QString ca, serverCert, serverKey;
    bool ok = false;
    TestCA()
    {
        ca = dir.filePath(QStringLiteral("ca.pem"));
        serverCert = dir.filePath(QStringLiteral("server.pem"));
        serverKey = dir.filePath(QStringLiteral("server.key"));
        const QString caKey = dir.filePath(QStringLiteral("ca.key"));
        const QString csr = dir.filePath(QStringLiteral("server.csr"));
        const QString ext = dir.filePath(QStringLiteral("ext.cnf"));
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly) || f.write("subjectAltName=IP:127.0.0.1\n") < 0)
            return;
        f.close();
        // The order matters: the authority's key and certificate, then the server's key and
        // request, then the signing that needs them all. The IP address enters the certificate
        // through the extension file given to the last call.
        ok = Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca,
                  "-days", "1", "-subj", "/CN=Test CA"}) &&
             Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", serverKey, "-out", csr,
                  "-subj", "/CN=127.0.0.1"}) &&
             Run({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial",
                  "-out", serverCert, "-days", "1", "-extfile", ext});
    }
    static bool Run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // A tool that cannot be started gives false here too, as waitForFinished then fails.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

} // namespace bvx::test
