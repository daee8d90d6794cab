// Translation of a form, text lookup and icon picking, each beside its baseline.
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Times translating a form of 500 labels, looking up single texts and picking one image out of an
// icon file. Each has a baseline that does only the unavoidable work: setting ready-made texts, a
// hash lookup with a real copy, and decoding one image already in memory. The language and icon
// data are generated here and written to temporary folders before timing starts. Widgets and
// pixmaps need the QApplication, so the benchmarks that use them call its accessor first.
QApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_ui";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// Sets both the number of texts per language and the number of labels, so that each label's tag
// has a text in either language.
constexpr int kWidgets = 500;

// Two languages with texts 1..500 at Base 10000 and 20000.
struct Language {
    // Declared before lang, so the folder is removed only after lang has been destroyed.
    QTemporaryDir dir;
    bvx::TFTLanguage lang;
    Language()
    {
        // The line numbered 0 names the languages and their bases; each further line is a number,
        // a tab and a text. Text 7 is thus stored as 10007 in English and 20007 in German.
        QByteArray data = "0\tEnglish|10000:9;Deutsch|20000:7;\n";
        for (int i = 1; i <= kWidgets; ++i) {
            data +=
                QByteArray::number(10000 + i) + "\tCaption number " + QByteArray::number(i) + "\n";
            data +=
                QByteArray::number(20000 + i) + "\tBeschriftung " + QByteArray::number(i) + "\n";
        }
        const QString path = dir.filePath(QStringLiteral("qozlang.dat"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        // Set before the source is loaded, so a message sent to the sink during loading gets the
        // answer 1 and no window waits for a click.
        bvx::SetMessageSink([](QWidget *, const QString &, const QString &, int) { return 1; });
        lang.SetSource(path);
    }
};

// The labels are children of the form, which deletes them; the vector only borrows the pointers.
struct Form {
    QWidget form;
    std::vector<QLabel *> labels;
    Form()
    {
        for (int i = 1; i <= kWidgets; ++i) {
            auto *l = new QLabel(QStringLiteral("design"), &form);
            // The tag is the text's number without the language base: label 7 stands for 10007 or
            // 20007.
            bvx::SetObjectTag(l, i);
            labels.push_back(l);
        }
    }
};

void BM_TranslateForm(benchmark::State &state)
{
    App();
    Language l;
    Form f;
    // Alternating languages, so every caption really changes.
    int current = 0;
    for (auto _ : state) {
        current = 1 - current;
        l.lang.SetCurrentLanguage(current);
        l.lang.Translate(&f.form);
    }
}
BENCHMARK(BM_TranslateForm);

void BM_SetTextsDirectly(benchmark::State &state)
{
    App();
    Form f;
    QStringList texts[2];
    for (int i = 1; i <= kWidgets; ++i) {
        texts[0] << QStringLiteral("Caption number %1").arg(i);
        texts[1] << QStringLiteral("Beschriftung %1").arg(i);
    }
    int current = 0;
    for (auto _ : state) {
        current = 1 - current;
        for (int i = 0; i < kWidgets; ++i)
            f.labels[size_t(i)]->setText(texts[current][i]);
    }
}
BENCHMARK(BM_SetTextsDirectly);

void BM_TranslateStr(benchmark::State &state)
{
    App();
    Language l;
    int id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.lang.TranslateStr(id));
        // Steps through 1 to 500 and wraps: 500 % 500 + 1 is 1 again, so 0 is never asked for.
        id = id % kWidgets + 1;
    }
}
BENCHMARK(BM_TranslateStr);

void BM_HashLookupAndCopy(benchmark::State &state)
{
    QHash<quint32, QString> table;
    for (int i = 1; i <= kWidgets; ++i)
        table.insert(quint32(10000 + i), QStringLiteral("Caption number %1").arg(i));
    int id = 1;
    for (auto _ : state) {
        QString copy = table.value(quint32(10000 + id));
        // value() returns a string that shares its data with the table; detaching forces the copy
        // this baseline is meant to include.
        copy.detach();
        benchmark::DoNotOptimize(copy);
        id = id % kWidgets + 1;
    }
}
BENCHMARK(BM_HashLookupAndCopy);

// An icon file of 14 images, 8 to 256 pixels, as 32-bit bitmaps.
QByteArray FourteenImages(QByteArray *chosenOnly)
{
    // The largest is 255, the highest number that the one-byte width and height fields below can
    // hold.
    const int sizes[] = {8, 16, 20, 24, 32, 40, 48, 60, 64, 72, 80, 96, 128, 255};
    QList<QByteArray> images;
    for (int s : sizes) {
        QByteArray d(40, '\0');
        qToLittleEndian<quint32>(40, d.data());
        qToLittleEndian<qint32>(s, d.data() + 4);
        // An icon's bitmap header counts the colour rows and the mask rows together, hence twice
        // the height.
        qToLittleEndian<qint32>(s * 2, d.data() + 8);
        qToLittleEndian<quint16>(1, d.data() + 12);
        qToLittleEndian<quint16>(32, d.data() + 14);
        d += QByteArray(s * s * 4, '\x7f');
        // The mask has one bit per pixel, with rows padded to 4 bytes: 20 pixels take 4 bytes a
        // row, 48 take 8, so 384 bytes for the 48-pixel image.
        d += QByteArray(((s + 31) / 32) * 4 * s, '\0');
        images << d;
    }
    auto ico = [&](const QList<int> &which) {
        QByteArray head(6, '\0'), body;
        qToLittleEndian<quint16>(1, head.data() + 2);
        qToLittleEndian<quint16>(quint16(which.size()), head.data() + 4);
        // Image data follows the 6-byte header and one 16-byte entry per image: it starts at 230
        // for 14 images and at 22 for one. The loop advances the offset in the order in which the
        // bodies are appended, which keeps the entries pointing at their own data.
        quint32 offset = quint32(6 + 16 * which.size());
        for (int i : which) {
            QByteArray e(16, '\0');
            e[0] = char(sizes[i]);
            e[1] = char(sizes[i]);
            qToLittleEndian<quint16>(1, e.data() + 4);
            qToLittleEndian<quint16>(32, e.data() + 6);
            qToLittleEndian<quint32>(quint32(images[i].size()), e.data() + 8);
            qToLittleEndian<quint32>(offset, e.data() + 12);
            offset += quint32(images[i].size());
            head += e;
            body += images[i];
        }
        return head + body;
    };
    *chosenOnly = ico({6}); // the 48-pixel image
    QList<int> all;
    // The bound must match the number of entries in sizes.
    for (int i = 0; i < 14; ++i)
        all << i;
    return ico(all);
}

void BM_LoadResIcon14(benchmark::State &state)
{
    App();
    QByteArray single;
    const QByteArray full = FourteenImages(&single);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("BENCH_ICON.ico")));
    f.open(QIODevice::WriteOnly);
    f.write(full);
    f.close();
    bvx::SetIconFolder(dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(bvx::LoadResIcon(QStringLiteral("BENCH_ICON"), 48, 32));
    // The folder setting outlives this function while the temporary folder does not, so it is
    // pointed back at the built-in icons.
    bvx::SetIconFolder(QStringLiteral(":/icons"));
}
BENCHMARK(BM_LoadResIcon14);

void BM_DecodeChosenImageAlone(benchmark::State &state)
{
    App();
    QByteArray single;
    FourteenImages(&single);
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(single, "ICO"));
}
BENCHMARK(BM_DecodeChosenImageAlone);

} // namespace
