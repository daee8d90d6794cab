// A small accessible application for the caret tests: two line edits and a
// button. Commands on stdin, one a line, each answered "ok" once done:
// "pos N" (first edit focused, caret at N), "pos2 N" (second edit), "button".
// At start it prints each widget's screen rectangle.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *edit = new QLineEdit(QStringLiteral("hello world"));
    auto *edit2 = new QLineEdit(QStringLiteral("second line"));
    auto *button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(edit);
    layout->addWidget(edit2);
    layout->addWidget(button);
    w.show();
    w.activateWindow();
    edit->setFocus();
    edit->setCursorPosition(0);
    const auto print = [](const char *Name, QWidget *W) {
        const QRect r(W->mapToGlobal(QPoint(0, 0)), W->size());
        std::printf("%s %d %d %d %d\n", Name, r.x(), r.y(), r.width(), r.height());
    };
    print("edit", edit);
    print("edit2", edit2);
    print("button", button);
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, int(n));
        int eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol);
            pending.remove(0, eol + 1);
            int p = 0;
            if (std::sscanf(line.constData(), "pos2 %d", &p) == 1) {
                edit2->setFocus();
                edit2->setCursorPosition(p);
            } else if (std::sscanf(line.constData(), "pos %d", &p) == 1) {
                edit->setFocus();
                edit->setCursorPosition(p);
            } else if (line == "button") {
                button->setFocus();
            }
            std::printf("ok\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
