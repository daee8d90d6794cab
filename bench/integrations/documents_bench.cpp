// Document readers and the HTML export against the least work they can do:
// the text of a large .docx and the cells of a large workbook against
// inflating the same members and one XML pass that keeps nothing; reading a
// cell near the top and near the bottom of the sheet; the HTML page of a
// folder of 50,000 phrases against writing the same lines with a plain
// buffered writer.
#include "datatools/phrase_exports.h"
#include "integrations/docx_text.h"
#include "integrations/spreadsheet_reader.h"
#include "integrations/spreadsheet_writer.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/services.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/test_doubles.h"

#include "common/offscreen_app.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <memory>

using namespace bvx;

namespace
{

QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

bool WriteZip(const QString &FileName, const QList<QPair<const char *, QByteArray>> &Members)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &m : Members) {
        zip_source_t *src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        if (zip_file_add(z, m.first, src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// The baseline: inflate the member and walk its XML once, keeping nothing.
qint64 InflateAndWalk(const QString &FileName, const char *Member)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &err);
    if (!z)
        return -1;
    zip_stat_t st;
    QByteArray bytes;
    if (zip_stat(z, Member, 0, &st) == 0) {
        bytes.resize(qsizetype(st.size));
        if (zip_file_t *f = zip_fopen(z, Member, 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(z);
    QXmlStreamReader x(bytes);
    qint64 tokens = 0;
    while (!x.atEnd()) {
        x.readNext();
        ++tokens;
    }
    return tokens;
}

// ---- a .docx with 10 MB of document.xml ---------------------------------------

const QString &BigDocx()
{
    static const QString file = [] {
        const QString name = Dir().filePath(QStringLiteral("big.docx"));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:body>";
        int n = 0;
        while (xml.size() < 10 * 1024 * 1024) {
            xml += "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>Paragraph ";
            xml += QByteArray::number(++n);
            xml += " of the letter, with a few words.</w:t></w:r><w:r><w:tab/><w:t>More</w:t><w:br/>"
                   "<w:t>text after a break.</w:t></w:r></w:p>";
        }
        xml += "</w:body></w:document>";
        WriteZip(name, {{"word/document.xml", xml}});
        return name;
    }();
    return file;
}

void BM_DocxInflateAndWalk(benchmark::State &State)
{
    const QString &file = BigDocx();
    for (auto _ : State)
        benchmark::DoNotOptimize(InflateAndWalk(file, "word/document.xml"));
}
BENCHMARK(BM_DocxInflateAndWalk)->Unit(benchmark::kMillisecond);

void BM_GetWordDocText(benchmark::State &State)
{
    const QString &file = BigDocx();
    for (auto _ : State) {
        QString text, error;
        if (!GetWordDocText(file, text, error))
            State.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_GetWordDocText)->Unit(benchmark::kMillisecond);

// ---- a workbook of 50,000 rows and 10 columns --------------------------------

constexpr int kRows = 50000, kCols = 10;

const QString &BigSheet()
{
    static const QString file = [] {
        const QString name = Dir().filePath(QStringLiteral("big.xlsx"));
        NewExcelSheet();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                SetExcelCellText(r, c, c % 2 ? QStringLiteral("text %1/%2").arg(r).arg(c) : QString::number(r * c));
        SaveExcelSheetAs(name);
        return name;
    }();
    return file;
}

void BM_SheetInflateAndWalk(benchmark::State &State)
{
    const QString &file = BigSheet();
    for (auto _ : State) {
        benchmark::DoNotOptimize(InflateAndWalk(file, "xl/sharedStrings.xml"));
        benchmark::DoNotOptimize(InflateAndWalk(file, "xl/worksheets/sheet1.xml"));
    }
}
BENCHMARK(BM_SheetInflateAndWalk)->Unit(benchmark::kMillisecond);

void BM_OpenExcelSheet(benchmark::State &State)
{
    const QString &file = BigSheet();
    for (auto _ : State) {
        CloseExcel();
        if (!OpenExcelSheet(file, 1))
            State.SkipWithError(LastSpreadsheetError().toStdString().c_str());
    }
    CloseExcel();
}
BENCHMARK(BM_OpenExcelSheet)->Unit(benchmark::kMillisecond);

// One cell of the open sheet, by its row.
void BM_ExcelCellAtRow(benchmark::State &State)
{
    if (!OpenExcelSheet(BigSheet(), 1)) {
        State.SkipWithError("the workbook could not be opened");
        return;
    }
    const int row = int(State.range(0));
    int col = 1;
    for (auto _ : State) {
        benchmark::DoNotOptimize(GetExcelCellText(row, col));
        col = col % kCols + 1;
    }
}
BENCHMARK(BM_ExcelCellAtRow)->Arg(100)->Arg(kRows);

// ---- the HTML page of 50,000 phrases -----------------------------------------

// The phrases' triggers go into the program's own trigger registry, as in
// the running program.
struct TBigFolder {
    test::TreeFixture t;
    TEventMonitor Monitor;
    TTriggerRegistrySink Sink{Monitor};
    TQozFolder *Folder = nullptr;
    TBigFolder()
    {
        bench::OffscreenApp();
        Services().triggers = &Sink;
        Folder = t.Folder(t.file, QStringLiteral("Letters"));
        for (int i = 0; i < 50000; ++i) {
            TQozPhrase *p = t.Phrase(Folder, QStringLiteral("Phrase %1 <with> & marks").arg(i),
                                     QStringLiteral("Dear customer,\rthank you for order %1 & \"more\".").arg(i));
            p->SetAutotext(QStringLiteral("ph%1").arg(i));
        }
    }
};

TBigFolder &BigFolder()
{
    static TBigFolder f;
    return f;
}

void BM_HTMLExportPage(benchmark::State &State)
{
    TBigFolder &f = BigFolder();
    const QString out = Dir().filePath(QStringLiteral("page.html"));
    qint64 bytes = 0;
    for (auto _ : State) {
        const QByteArray page = HTMLExportPage(f.Folder);
        QString error;
        if (!SaveExportFile(out, page, error))
            State.SkipWithError(error.toStdString().c_str());
        bytes = page.size();
    }
    State.SetBytesProcessed(State.iterations() * bytes);
}
BENCHMARK(BM_HTMLExportPage)->Unit(benchmark::kMillisecond);

// The same bytes, line by line through a buffered stdio writer.
void BM_HTMLPlainWriter(benchmark::State &State)
{
    const QByteArray page = HTMLExportPage(BigFolder().Folder);
    const QList<QByteArray> lines = page.split('\n');
    const QByteArray out = QFile::encodeName(Dir().filePath(QStringLiteral("plain.html")));
    for (auto _ : State) {
        FILE *f = std::fopen(out.constData(), "wb");
        for (const QByteArray &l : lines) {
            std::fwrite(l.constData(), 1, size_t(l.size()), f);
            std::fputc('\n', f);
        }
        std::fclose(f);
    }
    State.SetBytesProcessed(State.iterations() * page.size());
}
BENCHMARK(BM_HTMLPlainWriter)->Unit(benchmark::kMillisecond);

} // namespace
