// The mail add-in's costs: a long mail's document, a frame from the host's
// input to the program's mail data, and the start-up load of the mail data.
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "integrations/mail_config.h"
#include "mailaddin/native_host/olmail_document.h"
#include "platform/archive/zip_archive.h"
#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace bvx;

namespace
{

QString LongBody()
{
    // Mail text with the characters that need escaping now and then.
    QString s;
    const QString line = QStringLiteral("Prices for <item> & delivery \"soon\", see below.\r\n");
    while (s.size() < 1024 * 1024)
        s += line;
    return s.left(1024 * 1024);
}

void BM_MailDocument1MB(benchmark::State &State)
{
    TMailItemValues m;
    m.Kind = TMailItemKind::Mail;
    m.MessageClass = QStringLiteral("IPM.Note");
    m.FromName = QStringLiteral("Ann");
    m.Body = LongBody();
    for (auto _ : State) {
        QString d = BuildMailDocument(m);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_MailDocument1MB)->Unit(benchmark::kMillisecond);

// The baseline: a plain copy of the same characters.
void BM_PlainCopy1MB(benchmark::State &State)
{
    const QString body = LongBody();
    for (auto _ : State) {
        QString c(body.constData(), body.size());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_PlainCopy1MB)->Unit(benchmark::kMillisecond);

QByteArray Frame(const QByteArray &Json)
{
    QByteArray f(4, '\0');
    qToLittleEndian<quint32>(quint32(Json.size()), f.data());
    return f + Json;
}

// One frame written to the running host, until the program's mail data holds it.
void BM_HostFrameToMailData(benchmark::State &State)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    test::TNullMainWindowSink sink;
    TMainExpansion x(sink);
    TInstanceServer server;
    int done = 0;
    server.OnCopyData = [&](quint32 Code, const QString &Text) {
        const qint64 r = x.CopyData(Code, Text);
        x.ProcessPostponed();
        ++done;
        return r;
    };
    if (!server.Listen(InstanceSocketPath())) {
        State.SkipWithError("no socket");
        return;
    }
    QProcess host;
    host.start(QStringLiteral(BVX_QOZMSOL), {});
    host.waitForStarted();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : State) {
        const QJsonObject item{{"fromname", QStringLiteral("Sender %1").arg(++n)},
                               {"msgclass", "IPM.Note"},
                               {"subj", "Offer"},
                               {"body", QString(2000, u'x')}};
        const QByteArray f =
            Frame(QJsonDocument(QJsonObject{{"type", "item"}, {"kind", "mail"}, {"item", item}})
                      .toJson(QJsonDocument::Compact));
        QElapsedTimer t;
        t.start();
        const int before = done;
        host.write(f);
        host.waitForBytesWritten(1000);
        while (done == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        State.SetIterationTime(ms.back() / 1e3);
    }
    host.closeWriteChannel();
    host.waitForFinished();
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        State.counters["p95_ms"] = ms[size_t(double(ms.size() - 1) * 0.95)];
}
BENCHMARK(BM_HostFrameToMailData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

QByteArray NamesXml(int Count)
{
    QByteArray female, male;
    for (int i = 0; i < Count / 2; ++i) {
        female += "Name" + QByteArray::number(i * 7919 % 100000) + "a\n";
        male += "Name" + QByteArray::number(i * 104729 % 100000) + "o\n";
    }
    return "<c><names><female>" + female + "</female><male>" + male + "</male></names></c>";
}

struct TMailDataFile {
    QTemporaryDir Dir;
    QString Path;
    explicit TMailDataFile(int Count)
    {
        Path = Dir.filePath(QStringLiteral("mailconfig.dat"));
        TZipWriter w;
        w.Add(QStringLiteral("mailconfig.xml"), NamesXml(Count),
              DefaultMailConfigPassword().toUtf8());
        QFile f(Path);
        f.open(QIODevice::WriteOnly);
        f.write(w.Save(QByteArray()));
    }
};

void BM_LoadMailConfig(benchmark::State &State)
{
    TMailDataFile file(int(State.range(0)));
    for (auto _ : State) {
        LoadMailConfig(file.Path);
        benchmark::DoNotOptimize(MailConfig().FemaleNames.size());
    }
    ClearMailConfig();
}
BENCHMARK(BM_LoadMailConfig)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The baseline: extracting the entry and parsing it, nothing more.
void BM_ZipAndDom(benchmark::State &State)
{
    TMailDataFile file(int(State.range(0)));
    for (auto _ : State) {
        QFile f(file.Path);
        f.open(QIODevice::ReadOnly);
        const TZipReader zip(f.readAll());
        QDomDocument doc;
        doc.setContent(
            zip.Extract(QStringLiteral("mailconfig.xml"), DefaultMailConfigPassword().toUtf8()));
        benchmark::DoNotOptimize(doc.documentElement());
    }
}
BENCHMARK(BM_ZipAndDom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
