// The data macros' readers against their plain baselines in the same run:
// a 10 MB CSV file parsed by the table reader and split into lines, the
// sender analysis with large name lists and one precompiled expression, and
// 100k SQLite rows through the sql macro and a bare step loop.
#include "database/outside_sql.h"
#include "foundation/table_reader.h"
#include "integrations/mail_config.h"
#include "macros/data/mail_names.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

using namespace bvx;

namespace
{

QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

const QString &CsvFile()
{
    static const QString path = [] {
        const QString p = Dir().filePath(QStringLiteral("big.csv"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray line = "alpha;\"beta, gamma\";12345;delta epsilon zeta;eta\r\n";
        const qint64 lines = (qint64(10) << 20) / line.size();
        for (qint64 i = 0; i < lines; ++i)
            f.write(line);
        return p;
    }();
    return path;
}

void BM_TableReaderCsv(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        ClearTableFileCache();
        benchmark::DoNotOptimize(LoadTableFile(file, true));
        benchmark::DoNotOptimize(TableRowCount());
    }
    State.SetBytesProcessed(State.iterations() * QFile(file).size());
    // The heap the loaded table holds, per byte of the file.
    ClearTableFileCache();
    // Small blocks and the large ones the allocator maps on their own.
    auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = heap();
    LoadTableFile(file, true);
    const size_t after = heap();
    State.counters["heap_per_file_byte"] =
        double(after > before ? after - before : 0) / double(QFile(file).size());
    ClearTableFileCache();
}
BENCHMARK(BM_TableReaderCsv)->Unit(benchmark::kMillisecond);

void BM_PlainLineSplit(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(f.readAll());
        benchmark::DoNotOptimize(text.split(QStringLiteral("\r\n")).size());
    }
    State.SetBytesProcessed(State.iterations() * QFile(file).size());
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);

void LoadNames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray xml = "<mailconfig><languages><lang id=\"en\"><unofficial><phrases>";
    for (int i = 0; i < 500; ++i)
        xml += "<p><value>Closing words " + QByteArray::number(i) + "</value></p>";
    xml += "</phrases></unofficial></lang></languages><names><female>";
    for (int i = 0; i < 5000; ++i)
        xml += "Anna" + QByteArray::number(i) + "\n";
    xml += "</female><male>";
    for (int i = 0; i < 5000; ++i)
        xml += "Hans" + QByteArray::number(i) + "\n";
    xml += "Hans</male></names></mailconfig>";
    LoadMailConfigXml(xml);
}

const QString kBody =
    QStringLiteral("Hello,\r\nthe goods left today.\r\nClosing words 499\r\nHans Mueller\r\n");

void BM_AnalyzeMailSender(benchmark::State &State)
{
    LoadNames();
    for (auto _ : State) {
        ClearMailItemData();
        MailItemData().Item.FromName = QStringLiteral("Mueller, Hans (IT)");
        MailItemData().Item.FromMail = QStringLiteral("hans.mueller@x.de");
        MailItemData().Item.Body = kBody;
        AnalyzeMailSender();
        benchmark::DoNotOptimize(MailItemData().FromFirstName);
    }
}
BENCHMARK(BM_AnalyzeMailSender);

void BM_OnePrecompiledExpression(benchmark::State &State)
{
    LoadNames();
    QStringList alternatives;
    for (const TMailSalutation &s : MailConfig().Salutations)
        alternatives << QRegularExpression::escape(s.Value);
    QRegularExpression re(u"(?:"_qs + alternatives.join(u'|') + u")\\s+(\\w+) (\\w+)"_qs,
                          QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    for (auto _ : State) {
        const auto m = re.match(kBody);
        benchmark::DoNotOptimize(m.captured(1));
        benchmark::DoNotOptimize(GuessGender(m.captured(1)));
    }
}
BENCHMARK(BM_OnePrecompiledExpression);

const QString &RowsDatabase()
{
    static const QString path = [] {
        const QString p = Dir().filePath(QStringLiteral("rows.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(p).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t(a TEXT, b INTEGER); BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &st, nullptr);
        for (int i = 0; i < 100000; ++i) {
            sqlite3_bind_text(st, 1, "some text", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

void BM_SqlMacroFetch(benchmark::State &State)
{
    const QString con = u"DriverID=SQLite;Database="_qs + RowsDatabase();
    for (auto _ : State) {
        TSQL sql;
        sql.Connect(con);
        benchmark::DoNotOptimize(
            sql.Fetch(QStringLiteral("SELECT a, b FROM t"), {}, u","_qs, u"|"_qs, QString(), true));
    }
}
BENCHMARK(BM_SqlMacroFetch)->Unit(benchmark::kMillisecond);

void BM_BareSqliteSteps(benchmark::State &State)
{
    const QByteArray path = QFile::encodeName(RowsDatabase());
    for (auto _ : State) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT a, b FROM t", -1, &st, nullptr);
        QString out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!out.isEmpty())
                out += u'|';
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) +
                   u',' +
                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareSqliteSteps)->Unit(benchmark::kMillisecond);

} // namespace
