#pragma once
// What the updater tests share: a clock whose time passes on demand,
// recording stand-ins for the system's tools, and signed setups.
#include "support/test_signers.h"
#include "updater/service_socket.h"
#include "updater/setup_check.h"
#include "updater/update_clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace bvx::test
{

// Waits take almost no real time (a moment each, so that other processes
// get on meanwhile); the time they stand for is added up and each sleep is
// recorded.
class TStepClock : public TUpdateClock
{
public:
    qint64 NowMs() override { return fNow; }
    void SleepMs(int Ms) override
    {
        std::lock_guard<std::mutex> lock(fSleepsMutex);
        fSleeps.push_back(Ms);
        fNow += Ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void WaitMs(std::condition_variable &Cv, std::unique_lock<std::mutex> &Lock, int Ms) override
    {
        fNow += Ms;
        ++fWaits;
        Cv.wait_for(Lock, std::chrono::milliseconds(2));
    }
    std::vector<int> Sleeps()
    {
        std::lock_guard<std::mutex> lock(fSleepsMutex);
        return fSleeps;
    }
    qint64 SleptMs()
    {
        qint64 sum = 0;
        for (int s : Sleeps())
            sum += s;
        return sum;
    }
    std::atomic<qint64> fNow{1000000};
    std::atomic<int> fWaits{0};

private:
    std::mutex fSleepsMutex;
    std::vector<int> fSleeps;
};

// A folder of shell scripts that stand in for tools. Each appends its name
// and arguments, one line a call, to calls.log.
class TRecorders
{
public:
    TRecorders() { ::chmod(QFile::encodeName(fDir.path()).constData(), 0755); }
    QString Path(const QString &Name) const { return fDir.filePath(Name); }
    QString Log() const { return fDir.filePath(QStringLiteral("calls.log")); }

    // A recorder named Name that runs Body (sh) after recording.
    QString Add(const QString &Name, const QString &Body = QString())
    {
        const QString path = Path(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(("#!/bin/sh\nprintf '%s\\n' \"" + Name + " $*\" >> '" + Log() + "'\n" + Body + "\n").toUtf8());
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }
    // The recorded lines of tool Name.
    QStringList Calls(const QString &Name = QString()) const
    {
        QFile f(Log());
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (Name.isEmpty() || line.startsWith(Name + QLatin1Char(' ')) || line == Name)
                out << line;
        return out;
    }

private:
    QTemporaryDir fDir;
};

// Signed setups of a package made here with dpkg-deb.
struct TSetups {
    TestSigners Signers;
    QTemporaryDir Dir;

    // The package Name at Version, signed by Signer into a setup file.
    QString Make(const QString &Version, const TestSigners::Signer *Signer,
                 const QString &Name = QStringLiteral("brevantix"),
                 const QString &FileName = QStringLiteral("BrevantixSetup.deb.p7m"))
    {
        const QString root = Dir.filePath(Name + "-" + Version);
        QDir().mkpath(root + "/DEBIAN");
        QDir().mkpath(root + "/usr/bin");
        QFile control(root + "/DEBIAN/control");
        if (!control.open(QIODevice::WriteOnly))
            return QString();
        control.write(("Package: " + Name + "\nVersion: " + Version +
                       "\nArchitecture: all\nMaintainer: Test <test@example.invalid>\nDescription: test\n")
                          .toUtf8());
        control.close();
        QFile program(root + "/usr/bin/brevantix");
        if (!program.open(QIODevice::WriteOnly))
            return QString();
        program.write("#!/bin/sh\n");
        program.close();
        const QString deb = root + ".deb";
        QProcess p;
        p.start("dpkg-deb", {"--build", "--root-owner-group", root, deb});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QString();
        // Each setup in a folder of its own, so that none replaces another.
        const QString folder = Dir.filePath(QString::number(++fMade));
        QDir().mkpath(folder);
        const QString out = folder + "/" + FileName;
        if (!Signer) {
            QFile::remove(out);
            return QFile::copy(deb, out) ? out : QString();
        }
        return Signers.Sign(deb, *Signer, out) ? out : QString();
    }

    TSetupSigner Expected() const
    {
        TSetupSigner s;
        s.Thumbprints = {TestSigners::Fingerprint(Signers.own.cert)};
        s.CAFile = Signers.rootCert;
        s.CRLFile = Signers.crl;
        return s;
    }

private:
    int fMade = 0;
};

// One set of signers and setups for all tests of a program: making the
// authority and its signers takes a while.
inline TSetups &SharedSetups()
{
    static TSetups setups;
    return setups;
}

// A stand-in for the update service: listens at Path and answers one
// request on a thread of its own.
class TOneRequestService
{
public:
    explicit TOneRequestService(const QString &Path)
    {
        fListener = ListenServiceSocket(Path, &fWhy);
        if (fListener < 0)
            return;
        ::fcntl(fListener, F_SETFL, 0);
        fThread = std::thread([this] {
            const int conn = ::accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
            WriteServiceAnswer(conn, ReadInstallRequest(conn, fGot));
            ::close(conn);
        });
    }
    ~TOneRequestService() { Received(); }
    bool Valid() const { return fListener >= 0; }
    QString Why() const { return fWhy; }
    // Waits for the request; the socket closes.
    TReceivedRequest Received()
    {
        if (fThread.joinable())
            fThread.join();
        if (fListener >= 0)
            ::close(fListener);
        fListener = -1;
        return fGot;
    }

private:
    int fListener = -1;
    QString fWhy;
    TReceivedRequest fGot;
    std::thread fThread;
};

} // namespace bvx::test
