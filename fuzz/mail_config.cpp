// The mail configuration: its XML document (greetings, exclusions, company
// patterns, first names) and the password-protected archive that carries it.
#include "fuzz_target.h"

#include "integrations/mail_config.h"
#include "platform/archive/zip_archive.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    fuzz::Refusable([&] {
        LoadMailConfigXml(bytes);
        // What was read is used as the mail add-in uses it.
        const TMailConfigData &c = MailConfig();
        for (const TCompanyPattern &p : c.Companies)
            if (p.IsRegEx)
                (void)QRegularExpression(p.Value).isValid();
    });
    // As the archive: the input itself, and the input packed as its entry.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mailconfig.dat"));
    for (const QByteArray &file : {bytes, [&] {
             TZipWriter w;
             w.Add(QStringLiteral("mailconfig.xml"), bytes, MailConfigPassword().toUtf8());
             return w.Save(QByteArray());
         }()}) {
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(file);
        }
        fuzz::Refusable([&] { LoadMailConfig(path); });
    }
    ClearMailConfig();
    return 0;
}
