// A long embedded template read and written by a parameter frame, the same
// text put into the macro editor field and one character typed at its end,
// and the hand-over of 10,000 temporary values through the saved file.
#include "common/offscreen_app.h" // bench/
#include "macrodialogs/calc_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_vars_file.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{
// About 50 bytes per nested macro, each holding options of its own.
QString Template(int Macros)
{
    QString t;
    for (int i = 0; i < Macros; ++i)
        t += QStringLiteral("Line %1 {#calc %1+1 -digits 2 -round auto} text -x ")
                 .arg(i, 5, 10, QLatin1Char('0'));
    return t;
}

void BM_FrameSetGetParameters(benchmark::State &State)
{
    bench::OffscreenApp();
    const QString text = QStringLiteral("-style ") + Template(int(State.range(0))) +
                         QStringLiteral(" -level 1 -start 5");
    TMacroDlgNumList frame;
    for (auto _ : State) {
        frame.SetParameters(text);
        benchmark::DoNotOptimize(frame.GetParameters());
    }
    State.counters["KB"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_FrameSetGetParameters)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_EditorSetText(benchmark::State &State)
{
    bench::OffscreenApp();
    const QString text = Template(int(State.range(0)));
    TMacroEditFrame field;
    for (auto _ : State)
        field.SetText(text);
}
BENCHMARK(BM_EditorSetText)->Arg(100)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_EditorTypeAtEnd(benchmark::State &State)
{
    bench::OffscreenApp();
    TMacroEditFrame field;
    field.resize(400, 200);
    field.show();
    field.SetText(Template(200));
    field.Editor()->moveCursor(QTextCursor::End);
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field.Editor(), &press);
    }
}
BENCHMARK(BM_EditorTypeAtEnd)->Unit(benchmark::kMicrosecond);

// The pairs the variables file carries in both of its benchmarks.
QList<std::pair<QString, QString>> TenThousandPairs()
{
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < 10000; ++i)
        values.append(
            {QStringLiteral("name%1").arg(i), QStringLiteral("value of the pair %1").arg(i)});
    return values;
}

void BM_VarsFileRoundTrip(benchmark::State &State)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vars.dat"));
    const QList<std::pair<QString, QString>> values = TenThousandPairs();
    for (auto _ : State) {
        SaveMacroVarsFile(file, values);
        int n = 0;
        LoadMacroVarsFile(file, [&](const QString &, const QString &) { ++n; });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_VarsFileRoundTrip)->Unit(benchmark::kMillisecond);

// The baseline of the round trip: the same number of bytes written whole to
// a file of the same kind and read back, with no text to encode.
void BM_VarsFileBytesOnly(benchmark::State &State)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vars.dat"));
    const QList<std::pair<QString, QString>> values = TenThousandPairs();
    SaveMacroVarsFile(file, values);
    const QByteArray bytes(QFileInfo(file).size(), 'x');
    for (auto _ : State) {
        QSaveFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.commit();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(in.readAll());
    }
}
BENCHMARK(BM_VarsFileBytesOnly)->Unit(benchmark::kMillisecond);
} // namespace
