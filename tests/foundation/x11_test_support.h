#pragma once
// Display-test helpers: child processes run while this process keeps serving
// its X events (it may own the clipboard the child reads).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

namespace bvx::test {

// Processes events for about ms milliseconds.
inline void Pump(int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Processes events until cond holds; false when it never does (guard only).
inline bool PumpUntil(const std::function<bool()> &cond, int guardMs = 20000)
{
    QDeadlineTimer until(guardMs);
    while (!cond()) {
        if (until.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs a program to its end; returns its standard output.
inline QByteArray Run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isNull())
        p.write(input);
    p.closeWriteChannel();
    PumpUntil([&] { return p.state() == QProcess::NotRunning; });
    return p.readAllStandardOutput();
}

inline QByteArray ReadClipboardTarget(const QString &target)
{
    return Run("xclip", {"-o", "-selection", "clipboard", "-t", target});
}

inline void WriteClipboardTarget(const QString &target, const QByteArray &data)
{
    Run("xclip", {"-i", "-selection", "clipboard", "-t", target}, data);
}

// The companion program, running until destroyed.
class Helper
{
public:
    explicit Helper(const QStringList &args)
    {
        fProcess.start(QStringLiteral(BVX_X11_HELPER), args);
        fReady = fProcess.waitForStarted(10000) &&
                 PumpUntil([this] { return fProcess.canReadLine() || fProcess.state() == QProcess::NotRunning; }) &&
                 fProcess.readLine().trimmed() == "ready";
    }
    ~Helper()
    {
        fProcess.closeWriteChannel();
        if (!PumpUntil([this] { return fProcess.state() == QProcess::NotRunning; }, 5000))
            fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    bool Ready() const { return fReady; }
    qint64 Pid() const { return fProcess.processId(); }
    // Sends a command line and waits for the answer line without processing
    // this process's events, so whatever the helper does meanwhile reaches
    // this process only afterwards, all at once.
    bool RunUnattended(const QByteArray &command, const QByteArray &answer)
    {
        fProcess.write(command + '\n');
        if (!fProcess.waitForBytesWritten(5000))
            return false;
        for (int i = 0; i < 200; ++i) {
            while (fProcess.canReadLine())
                if (fProcess.readLine().trimmed() == answer)
                    return true;
            if (fProcess.state() == QProcess::NotRunning)
                return false;
            fProcess.waitForReadyRead(100);
        }
        return false;
    }

private:
    QProcess fProcess;
    bool fReady = false;
};

} // namespace bvx::test
