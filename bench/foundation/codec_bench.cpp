// Storage formats: the event reader against QXmlStreamReader, the element
// writer against bare Base64, AES strings against a bare EVP loop, and the
// growth of macro-text encryption with the text length.
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"
#include "foundation/value_codec.h"
#include "foundation/xml_event_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <string>

using namespace bvx;

namespace
{

constexpr int kElements = 100000;

QByteArray Utf16LE(const QString &S)
{
    return QByteArray(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
}

// A UTF-16 phrase document of about 50 MB: 100k phrases, each text with a length hint.
const QString &PhraseDocument()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("phrases.xml"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("\xFF\xFE", 2);
        f.write(Utf16LE(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<phrases>\r\n")));
        const QString body = QString(200, u'x') + QStringLiteral(" &lt;value&gt; ");
        for (int i = 0; i < kElements; ++i) {
            const QString text = QString::number(i) + body;
            f.write(Utf16LE(QStringLiteral("<phrase>\r\n<id>%1</id>\r\n<text l=\"%2\">%3</text>\r\n"
                                           "</phrase>\r\n")
                                .arg(i)
                                .arg(text.size())
                                .arg(text)));
        }
        f.write(Utf16LE(QStringLiteral("</phrases>\r\n")));
        return p;
    }();
    return path;
}

// Resident memory of the process from /proc/self/status ("VmRSS" now,
// "VmHWM" the peak so far), in bytes.
long StatusBytes(const char *Field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(Field) + ':';
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size())) * 1024;
    return 0;
}

// Run alone (--benchmark_filter=ParseFolderXML) for the peak to be the reader's.
void BM_ParseFolderXML(benchmark::State &State)
{
    const long before = StatusBytes("VmRSS");
    QFile f(PhraseDocument());
    f.open(QIODevice::ReadOnly);
    const qint64 size = f.size();
    qint64 chars = 0;
    for (auto _ : State)
        ParseFolderXML(f, [&](const QString &, const QString &Text) { chars += Text.size(); }, {});
    benchmark::DoNotOptimize(chars);
    State.SetBytesProcessed(State.iterations() * size);
    State.counters["doc_MB"] = double(size) / 1e6;
    State.counters["rss_start_MB"] = double(before) / 1e6;
    State.counters["peak_rss_MB"] = double(StatusBytes("VmHWM")) / 1e6;
}
BENCHMARK(BM_ParseFolderXML)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_QXmlStreamReader(benchmark::State &State)
{
    QFile f(PhraseDocument());
    f.open(QIODevice::ReadOnly);
    const qint64 size = f.size();
    qint64 chars = 0;
    for (auto _ : State) {
        f.seek(0);
        QXmlStreamReader r(&f);
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::Characters)
                chars += r.text().size();
        }
        if (r.hasError())
            State.SkipWithError(r.errorString().toStdString().c_str());
    }
    benchmark::DoNotOptimize(chars);
    State.SetBytesProcessed(State.iterations() * size);
}
BENCHMARK(BM_QXmlStreamReader)->Unit(benchmark::kMillisecond)->MinTime(3);

const QString &MegabyteText()
{
    static const QString text = [] {
        QString s;
        s.reserve(1 << 20);
        while (s.size() < (1 << 20))
            s += QStringLiteral("Phrase text with some words, numbers 12345 and signs <>&. ");
        s.truncate(1 << 20);
        return s;
    }();
    return text;
}

void BM_WriteXMLElementBase64(benchmark::State &State)
{
    EncryptedValueMode = false;
    EscapedValueMode = false;
    const QString &value = MegabyteText();
    for (auto _ : State)
        benchmark::DoNotOptimize(
            WriteXMLElement(QStringLiteral("text"), value, true, true, true, true));
    State.SetBytesProcessed(State.iterations() * value.size());
}
BENCHMARK(BM_WriteXMLElementBase64)->Unit(benchmark::kMicrosecond);

void BM_BareToBase64(benchmark::State &State)
{
    const QByteArray bytes = MegabyteText().toUtf8();
    for (auto _ : State)
        benchmark::DoNotOptimize(bytes.toBase64());
    State.SetBytesProcessed(State.iterations() * bytes.size());
}
BENCHMARK(BM_BareToBase64)->Unit(benchmark::kMicrosecond);

const QString kKey = QStringLiteral("0123456789abcdef");
const QString kIV = QStringLiteral("1234567890123456");

void BM_EncryptStrAES(benchmark::State &State)
{
    const QString &plain = MegabyteText();
    for (auto _ : State)
        benchmark::DoNotOptimize(EncryptStrAES(plain, kKey, kIV));
    State.SetBytesProcessed(State.iterations() * plain.size());
}
BENCHMARK(BM_EncryptStrAES)->Unit(benchmark::kMicrosecond);

void BM_BareEvpAes128Cbc(benchmark::State &State)
{
    const QByteArray plain = MegabyteText().toUtf8();
    const QByteArray key = kKey.toLatin1();
    const QByteArray iv = kIV.toLatin1();
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    for (auto _ : State) {
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        int m = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData()));
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          int(plain.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    State.SetBytesProcessed(State.iterations() * plain.size());
}
BENCHMARK(BM_BareEvpAes128Cbc)->Unit(benchmark::kMicrosecond);

// Text with one macro per 100 characters, of the given size.
QString MacroText(qsizetype Size)
{
    const QString block = QStringLiteral("Dear {{name}}, your order ships on ") +
                          QStringLiteral("{#calc 1+2 {{v}}} and more plain text follows here. ");
    QString s;
    while (s.size() < Size) {
        QString piece = block;
        piece.resize(100, u'.');
        s += piece;
    }
    s.truncate(Size);
    return s;
}

void BM_EncryptMacroText(benchmark::State &State)
{
    const QString text = MacroText(State.range(0));
    for (auto _ : State)
        benchmark::DoNotOptimize(EncryptMacroText(text, false, false));
    State.SetBytesProcessed(State.iterations() * text.size());
}
BENCHMARK(BM_EncryptMacroText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

} // namespace
