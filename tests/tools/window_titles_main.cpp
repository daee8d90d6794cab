// A program of the display tests: writes its arguments, one a line, to the
// file given first, then shows one top-level window per further argument,
// titled with it, until it is ended.
#include <QApplication>
#include <QFile>
#include <QLabel>

#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    QFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (const QString &a : args.mid(2))
        out.write(a.toUtf8() + '\n');
    out.close();
    std::vector<std::unique_ptr<QLabel>> windows;
    for (const QString &title : args.mid(2)) {
        auto w = std::make_unique<QLabel>(title);
        w->setWindowTitle(title);
        w->resize(240, 80);
        w->show();
        windows.push_back(std::move(w));
    }
    return app.exec();
}
