// Program entry.
#include <QApplication>

#include <csignal>

namespace {

void QuitOnSignal(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevantix"));
    std::signal(SIGTERM, QuitOnSignal);
    std::signal(SIGINT, QuitOnSignal);
    return QApplication::exec();
}
