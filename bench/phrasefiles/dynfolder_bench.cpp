// Data-fed folders against the work they are made of: a folder from a
// 100,000-row CSV against making the same phrases directly; the same rows
// from a SQLite query against a bare sqlite3 step loop plus the phrase
// making; and the column map read and written at 5,000 and 2,500 entries.

#include "file_fixture.h" // tests/phrasefiles, on the include path

#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>

using namespace bvx;
using namespace bvx::test;

namespace {

constexpr int kRows = 100000;

// Holds the same rows twice, as CSV text and as an SQLite table, so that the benchmarks differ
// only in how the rows reach the phrases.
struct Sources {
    FileFixture fx;
    TQozFile *file = nullptr;
    QString csv, db;
    Sources()
    {
        RegisterDynamicFolderKind();
        file = fx.NewFile();
        csv = fx.Path(QStringLiteral("rows.csv"));
        QByteArray text;
        text.reserve(kRows * 40);
        // Row 7 becomes "Phrase 7,The text of row 7,ab7". There is no header line, so the file has
        // exactly kRows lines and its columns go by number.
        for (int r = 0; r < kRows; ++r)
            text += "Phrase " + QByteArray::number(r) + ",The text of row " + QByteArray::number(r) +
                    ",ab" + QByteArray::number(r) + "\r\n";
        FileFixture::WriteAll(csv, text);
        db = fx.Path(QStringLiteral("rows.db"));
        sqlite3 *h = nullptr;
        sqlite3_open(db.toUtf8().constData(), &h);
        // BEGIN holds one transaction open over all the inserts; without it SQLite would commit
        // each of the 100,000 rows on its own.
        sqlite3_exec(h, "CREATE TABLE t (d TEXT, x TEXT, a TEXT); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO t VALUES (?, ?, ?)", -1, &st, nullptr);
        for (int r = 0; r < kRows; ++r) {
            const QByteArray d = "Phrase " + QByteArray::number(r), x = "The text of row " + QByteArray::number(r),
                             a = "ab" + QByteArray::number(r);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the bindings outlast d, x and a,
            // which die at the end of each round.
            sqlite3_bind_text(st, 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, x.constData(), int(x.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, a.constData(), int(a.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        // The statement must go before the connection: sqlite3_close refuses to close while one is
        // unfinalized.
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

Sources &S()
{
    static Sources s;
    return s;
}

TCustomQozFolder *NewPlainFolder()
{
    return static_cast<TCustomQozFolder *>(
        S().file->InsertNew(S().file->LastChild(), dtFolder, QStringLiteral("Plain"), QString(), false));
}

// The timed part is over: the folder goes.
void Drop(TCustomQozData *F)
{
    F->Delete(true);
}

// Both baselines make their phrases here, so they differ only in where the three strings come
// from.
void MakePhrase(TCustomQozFolder *F, const QString &D, const QString &X, const QString &A)
{
    auto *p = static_cast<TQozPhrase *>(F->InsertNew(F->LastChild(), dtPhrase, D, QString(), false));
    p->SetData(X, {}, false, false, {}, {}, nullptr, nullptr, {});
    p->AddAutotextTrigger(A, 0);
}

void BM_DirectPhrases(benchmark::State &state)
{
    const QString d = QStringLiteral("Phrase "), x = QStringLiteral("The text of row "), a = QStringLiteral("ab");
    for (auto _ : state) {
        TCustomQozFolder *f = NewPlainFolder();
        // The former value is kept and put back before Drop, so the setting does not carry over
        // into the benchmarks that follow.
        const bool was = Flags().SuppressModified;
        Flags().SuppressModified = true;
        // r = 7 gives "Phrase 7", "The text of row 7" and "ab7", the same strings as row 7 of the
        // two sources.
        for (int r = 0; r < kRows; ++r)
            MakePhrase(f, d + QString::number(r), x + QString::number(r), a + QString::number(r));
        Flags().SuppressModified = was;
        state.PauseTiming();
        Drop(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectPhrases)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DynFolderFromCsv(benchmark::State &state)
{
    for (auto _ : state) {
        auto *f = static_cast<TQozDynamicFolder *>(
            S().file->InsertNew(S().file->LastChild(), dtDynamicFolder, QStringLiteral("Dyn"), QString(), false));
        f->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(S().csv));
        f->SetFieldDefinitions(QStringLiteral("Description=1|Text=2|Autotext=3"));
        // A load that stops short would look fast, so both the result and the number of children
        // are checked before the time counts.
        if (f->Refresh(false, false, false, nullptr) != dfLoaded || f->Count() != kRows)
            state.SkipWithError("the folder did not load");
        state.PauseTiming();
        Drop(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DynFolderFromCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareSqliteStepsAndPhrases(benchmark::State &state)
{
    for (auto _ : state) {
        TCustomQozFolder *f = NewPlainFolder();
        const bool was = Flags().SuppressModified;
        Flags().SuppressModified = true;
        sqlite3 *h = nullptr;
        sqlite3_open_v2(S().db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "SELECT d, x, a FROM t", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The pointer from sqlite3_column_text belongs to the statement and is good only until
            // the next step, so fromUtf8 copies the text at once.
            auto col = [st](int c) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
            };
            MakePhrase(f, col(0), col(1), col(2));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        Flags().SuppressModified = was;
        state.PauseTiming();
        Drop(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareSqliteStepsAndPhrases)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DynFolderFromSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        auto *f = static_cast<TQozDynamicFolder *>(
            S().file->InsertNew(S().file->LastChild(), dtDynamicFolder, QStringLiteral("Dyn"), QString(), false));
        f->SetConnectionString(QStringLiteral("DriverID=SQLite;Database=%1").arg(S().db));
        f->SetQueryString(QStringLiteral("SELECT d, x, a FROM t"));
        // Here the columns go by the names the query gives them, d, x and a, not by number as for
        // the CSV.
        f->SetFieldDefinitions(QStringLiteral("Description=d|Text=x|Autotext=a"));
        if (f->Refresh(false, false, false, nullptr) != dfLoaded || f->Count() != kRows)
            state.SkipWithError(f->LastLoadError().toUtf8().constData());
        state.PauseTiming();
        Drop(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DynFolderFromSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The column map read into the folder and written back.
void BM_ColumnMap(benchmark::State &state)
{
    QStringList items;
    for (int i = 0; i < state.range(0); ++i)
        items << QStringLiteral("Field%1=Column%1").arg(i);
    const QString text = items.join(u'|');
    // Stands on its own without a file, so this benchmark does not need the sources built by S().
    TQozDynamicFolder f(nullptr, nullptr, nullptr, QString(), QString());
    for (auto _ : state) {
        // Emptied first, so that each round fills an empty map and does not start from the one the
        // last round left.
        f.SetFieldDefinitions(QString());
        f.SetFieldDefinitions(text);
        benchmark::DoNotOptimize(f.FieldDefinitions().size());
        // Asks for the last entry, Field4999 of 5,000: a search from the front would have to pass
        // all the others.
        benchmark::DoNotOptimize(f.GetFieldParam(QStringLiteral("Field%1").arg(state.range(0) - 1)));
    }
}
// One size is twice the other: work that grows with the count takes about twice as long at 5,000,
// work that grows with its square about four times.
BENCHMARK(BM_ColumnMap)->Arg(2500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
