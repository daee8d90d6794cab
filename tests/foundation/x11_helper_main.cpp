// Test companion on the X display:
//   clip <mime>=<file>...   owns the clipboard with the given targets until it
//                           loses it or stdin closes
//   windows <n> <title>     shows n top-level windows until stdin closes
//   burst <n> <ms> <text>   on "go" from stdin sets the clipboard text n
//                           times, ms apart (text and the round number),
//                           prints "done" and holds it like clip
// Prints "ready" once set up.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;

    // Ends when the test closes our stdin; a line "go" starts a burst.
    std::function<void()> onGo;
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            app.quit();
        else if (onGo && QByteArray(buf, int(n)).contains("go"))
            onGo();
    });

    std::vector<std::unique_ptr<QWidget>> windows;
    if (args[1] == "clip") {
        auto *mime = new QMimeData;
        for (int i = 2; i < args.size(); ++i) {
            const qsizetype eq = args[i].indexOf('=');
            QFile f(args[i].mid(eq + 1));
            if (eq < 0 || !f.open(QIODevice::ReadOnly))
                return 3;
            mime->setData(args[i].left(eq), f.readAll());
        }
        QClipboard *cb = QGuiApplication::clipboard();
        cb->setMimeData(mime, QClipboard::Clipboard);
        QObject::connect(cb, &QClipboard::dataChanged, &app, [&] {
            if (!cb->ownsClipboard())
                app.quit();
        });
    } else if (args[1] == "burst" && args.size() >= 5) {
        QClipboard *cb = QGuiApplication::clipboard();
        auto *timer = new QTimer(&app);
        timer->setInterval(args[3].toInt());
        const int rounds = args[2].toInt();
        const QString text = args[4];
        QObject::connect(timer, &QTimer::timeout, &app, [&app, timer, cb, rounds, text, round = 0]() mutable {
            cb->setText(QStringLiteral("%1 %2").arg(text).arg(++round), QClipboard::Clipboard);
            if (round < rounds)
                return;
            timer->stop();
            std::printf("done\n");
            std::fflush(stdout);
            QObject::connect(cb, &QClipboard::dataChanged, &app, [&app, cb] {
                if (!cb->ownsClipboard())
                    app.quit();
            });
        });
        onGo = [timer] { timer->start(); };
    } else if (args[1] == "windows" && args.size() >= 4) {
        for (int i = 0; i < args[2].toInt(); ++i) {
            auto w = std::make_unique<QWidget>();
            w->setWindowTitle(QStringLiteral("%1 %2").arg(args[3]).arg(i + 1));
            w->resize(200, 100);
            w->show();
            windows.push_back(std::move(w));
        }
    } else {
        return 2;
    }
    QMetaObject::invokeMethod(&app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    }, Qt::QueuedConnection);
    return app.exec();
}
