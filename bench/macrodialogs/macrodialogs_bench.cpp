// A long embedded template read and written by a parameter frame, the same
// text put into the macro editor field and one character typed at its end
// (against a plain text edit), the hand-over of 10,000 temporary values
// through the saved file, the installed browsers read from 200 desktop
// entries (against reading and splitting the same files), and the frames of
// the outside macros on their longest texts (against the option scanner).
#include "common/offscreen_app.h" // bench/
#include "macrodialogs/calc_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/extraction_frames.h"
#include "macrodialogs/mail_dde_frames.h"
#include "macrodialogs/macro_vars_file.h"
#include "macrodialogs/option_scanner.h"
#include "macrodialogs/program_frames.h"
#include "macrodialogs/sheet_frames.h"
#include "macrodialogs/source_frames.h"
#include "macrodialogs/web_browser_list.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QDir>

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

// Baseline of the typing figure: a plain text edit holding the same text.
void BM_PlainEditTypeAtEnd(benchmark::State &State)
{
    bench::OffscreenApp();
    QTextEdit edit;
    edit.resize(400, 200);
    edit.show();
    edit.setPlainText(Template(200));
    edit.moveCursor(QTextCursor::End);
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&edit, &press);
    }
}
BENCHMARK(BM_PlainEditTypeAtEnd)->Unit(benchmark::kMicrosecond);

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

namespace
{
// 200 desktop entries in a data folder of their own (every fourth no browser).
struct TDesktopEntries {
    QTemporaryDir home, system;
    TDesktopEntries()
    {
        QDir().mkpath(system.path() + QStringLiteral("/applications"));
        for (int i = 0; i < 200; ++i) {
            QFile f(system.path() + QStringLiteral("/applications/app%1.desktop").arg(i, 3, 10, QLatin1Char('0')));
            if (!f.open(QIODevice::WriteOnly))
                continue;
            f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nName[de]=Programm %1\n"
                                   "Comment=An application of the benchmark\nExec=/usr/bin/app%1 --flag %u\n"
                                   "Icon=app%1\nMimeType=%2\nCategories=Network;\n")
                        .arg(i)
                        .arg(i % 4 ? QStringLiteral("text/html;x-scheme-handler/http;") : QStringLiteral("text/plain;"))
                        .toUtf8());
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    }
};
} // namespace

void BM_BrowserList200Entries(benchmark::State &State)
{
    bench::OffscreenApp();
    TDesktopEntries entries;
    for (auto _ : State) {
        TWebBrowserList list;
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_BrowserList200Entries)->Unit(benchmark::kMillisecond);

// Baseline: the same files read and split into lines and keys.
void BM_DesktopFilesReadOnly(benchmark::State &State)
{
    TDesktopEntries entries;
    const QDir dir(entries.system.path() + QStringLiteral("/applications"));
    for (auto _ : State) {
        int keys = 0;
        for (const QString &name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                keys += line.indexOf(u'=') > 0;
            }
        }
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_DesktopFilesReadOnly)->Unit(benchmark::kMillisecond);

namespace
{
// The longest text of each frame's tests, made long by a 200-macro value.
template <class TFrame> void FrameRoundTrip(benchmark::State &State, const QString &Text, const QStringList &Entries)
{
    bench::OffscreenApp();
    TFrame frame;
    const bool scanOnly = State.range(0) == 1;
    for (auto _ : State) {
        if (scanOnly) {
            benchmark::DoNotOptimize(ScanFrameOptions(Text, Entries).Main);
        } else {
            frame.SetParameters(Text);
            benchmark::DoNotOptimize(frame.GetParameters());
        }
    }
}
} // namespace

// Argument 0: the frame's round trip; 1: the option scanner over the same text.
void BM_RunFrameRoundTrip(benchmark::State &State)
{
    FrameRoundTrip<TRunForm>(State, QStringLiteral("-file \"/opt/a b/tool\" -params \"") + Template(200) +
                                        QStringLiteral("\" -workdir \"/tmp\""),
                             {QStringLiteral(" -file"), QStringLiteral(" -params"), QStringLiteral(" -workdir")});
}
BENCHMARK(BM_RunFrameRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MailFrameRoundTrip(benchmark::State &State)
{
    FrameRoundTrip<TMailForm>(State,
                              QStringLiteral("-to Sales -cc a -bcc b -subject Hi -body ") + Template(200),
                              {QStringLiteral(" -to"), QStringLiteral(" -cc"), QStringLiteral(" -bcc"),
                               QStringLiteral(" -subject"), QStringLiteral(" -body")});
}
BENCHMARK(BM_MailFrameRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SheetFrameRoundTrip(benchmark::State &State)
{
    FrameRoundTrip<TMacroDlgXLS>(State,
                                 QStringLiteral("-col A -row 2 -endcol ") + Template(200) +
                                     QStringLiteral(" -endrow 5 -file x.xlsx -rowseparator ; "),
                                 {QStringLiteral(" -col "), QStringLiteral(" -row "), QStringLiteral(" -endcol "),
                                  QStringLiteral(" -endrow "), QStringLiteral(" -file "), QStringLiteral(" -sheet "),
                                  QStringLiteral(" -colseparator "), QStringLiteral(" -rowseparator ")});
}
BENCHMARK(BM_SheetFrameRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SqlFrameRoundTrip(benchmark::State &State)
{
    FrameRoundTrip<TMacroDlgSQL>(State,
                                 QStringLiteral("-connectionstring DriverID=SQLite;Database=/tmp/t.db -query ") +
                                     Template(200) + QStringLiteral(" -fieldseparator ; -rowseparator |"),
                                 {QStringLiteral(" -query "), QStringLiteral(" -connectionstring "),
                                  QStringLiteral(" -fieldseparator "), QStringLiteral(" -rowseparator ")});
}
BENCHMARK(BM_SqlFrameRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
