#pragma once
// Starts the test target application and follows what it reports.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <functional>

namespace bvx::test {

class TTextTarget {
public:
    // Program: path of bvx_text_target; Lengths: changes report lengths only.
    // Title: the window's title instead of "Text target".
    // Rich: a third, formatted field (FocusRich(), RichHtml()).
    // More: further options ("--slow-keys", "--unlisted-ping", "--password").
    explicit TTextTarget(const QString &program, bool lengths = false, const QString &title = {},
                         bool rich = false, const QStringList &more = {})
    {
        fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        if (lengths)
            args << QStringLiteral("--lengths");
        if (!title.isEmpty())
            args << QStringLiteral("--title") << title;
        if (rich)
            args << QStringLiteral("--rich");
        args << more;
        fProcess.start(program, args);
        Wait([this] { return fWindow != 0; }, 20000);
    }
    ~TTextTarget()
    {
        Command("quit");
        if (!fProcess.waitForFinished(5000))
            fProcess.kill();
        fProcess.waitForFinished(2000);
    }
    uint32_t Window() const { return fWindow; }
    QString Line() const { return fLine; }
    QString Plain() const { return fPlain; }
    // The formatted field's document as HTML.
    QString RichHtml() const { return fRich; }
    int LineLength() const { return fLineLength; }
    // Changes of the line edit reported so far (one per insert or key).
    int LineChanges() const { return fLineChanges; }
    // Fetches both texts now (after length reports).
    bool Get() { return Ask("get", "GOT"); }
    // Presses of Escape that reached a field so far.
    int EscapesReceived() const { return fEscapes; }

    void Command(const QByteArray &line) { fProcess.write(line + '\n'); }
    // Sends a command and waits for its answer.
    bool Ask(const QByteArray &line, const QByteArray &answer)
    {
        const int before = fAnswers.count(answer);
        Command(line);
        return Wait([&] { return fAnswers.count(answer) > before; });
    }
    bool Clear() { return Ask("clear", "CLEARED"); }
    // Selects the whole line.
    bool SelectLine() { return Ask("select", "SELECTED"); }
    bool Focus(bool plain) { return Ask(plain ? "focus plain" : "focus line", "FOCUSED"); }
    bool FocusRich() { return Ask("focus rich", "FOCUSED"); }
    // The line loses the focus and takes it again.
    bool Refocus() { return Ask("refocus", "FOCUSED"); }
    bool OwnClipboard(const QString &text, const QString &html)
    {
        return Ask("setclip " + text.toUtf8().toBase64() + ' ' + html.toUtf8().toBase64(),
                   "CLIP");
    }
    // Processes events until pred holds; false after the limit (a hang guard).
    bool Wait(const std::function<bool()> &pred, int limitMs = 15000)
    {
        QDeadlineTimer deadline(limitMs);
        while (!pred()) {
            if (deadline.hasExpired() || fProcess.state() == QProcess::NotRunning)
                return pred();
            fProcess.waitForReadyRead(5);
            Read();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        return true;
    }
    bool WaitLine(const QString &text) { return Wait([&] { return fLine == text; }); }
    bool WaitPlain(const QString &text) { return Wait([&] { return fPlain == text; }); }

private:
    void Read()
    {
        fPending += fProcess.readAllStandardOutput();
        for (qsizetype end; (end = fPending.indexOf('\n')) >= 0;) {
            const QByteArray line = fPending.left(end);
            fPending.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = space < 0 ? line : line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            if (word == "READY")
                fWindow = rest.toUInt();
            else if (word == "LINE") {
                fLine = QString::fromUtf8(QByteArray::fromBase64(rest));
                ++fLineChanges;
            }
            else if (word == "LINELEN")
                fLineLength = rest.toInt();
            else if (word == "PLAIN")
                fPlain = QString::fromUtf8(QByteArray::fromBase64(rest));
            else if (word == "RICH")
                fRich = QString::fromUtf8(QByteArray::fromBase64(rest));
            else if (word == "KEY")
                fEscapes += rest.toInt() == 0x01000000; // Qt::Key_Escape
            else
                fAnswers.append(word);
        }
    }

    QProcess fProcess;
    QByteArray fPending;
    QList<QByteArray> fAnswers;
    uint32_t fWindow = 0;
    int fLineLength = 0;
    int fLineChanges = 0;
    int fEscapes = 0;
    QString fLine, fPlain, fRich;
};

} // namespace bvx::test
