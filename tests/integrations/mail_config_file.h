#pragma once
// Writes a mail data file as the program ships it: one password-protected
// entry "mailconfig.xml".
#include "integrations/mail_config.h"
#include "platform/archive/zip_archive.h"

#include <QFile>

namespace bvx::test
{

inline bool WriteMailConfigFile(const QString &Path, const QByteArray &Xml,
                                const QString &Password = DefaultMailConfigPassword())
{
    TZipWriter w;
    w.Add(QStringLiteral("mailconfig.xml"), Xml, Password.toUtf8());
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(w.Save(QByteArray())) >= 0;
}

} // namespace bvx::test
