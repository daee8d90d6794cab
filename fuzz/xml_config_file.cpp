// config.xml and the other settings documents: parsed from text and from a
// file, then read back through every typed reader.
#include "fuzz_target.h"

#include "foundation/xml_config_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace bvx;

namespace
{

// Tries nine section and name pairs, mixed ones such as "Options" with "b" included, so lookups
// run for names the input is unlikely to hold as well as for plausible ones.
void ReadAll(const TXMLConfigFile &Config)
{
    const QString sections[] = {QStringLiteral("Options"), QStringLiteral("a"), QString()};
    const QString names[] = {QStringLiteral("Value"), QStringLiteral("b"), QString()};
    for (const QString &s : sections) {
        for (const QString &n : names) {
            (void)Config.ReadString(s, n, QString());
            (void)Config.ReadInteger(s, n, 0);
            (void)Config.ReadBool(s, n, false);
            (void)Config.ReadDateTime(s, n, 0);
            // A new buffer for each pair keeps bytes and position left by one read out of the
            // next.
            QBuffer b;
            b.open(QIODevice::ReadWrite);
            fuzz::Refusable([&] { (void)Config.ReadBinaryStream(s, n, b); });
        }
    }
}

} // namespace

BVX_FUZZ_TARGET
{
    fuzz::Refusable([&] {
        TXMLConfigFile fromText(fuzz::Utf8(Data, Size));
        ReadAll(fromText);
    });
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    fuzz::Refusable([&] {
        // The QFile above has gone out of scope and so is flushed and closed before this
        // constructor opens the path. This instance starts from the raw bytes, the earlier one
        // from text already decoded.
        TXMLConfigFile fromFile(path, QStringLiteral("UTF-8"),
                                QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
        ReadAll(fromFile);
        // Written only after ReadAll, so the reads see the input's own value and not "x".
        fromFile.WriteString(QStringLiteral("Options"), QStringLiteral("Value"),
                             QStringLiteral("x"));
        fromFile.UpdateFile(false);
    });
    return 0;
}
