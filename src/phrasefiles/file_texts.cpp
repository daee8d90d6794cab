#include "phrasefiles/file_texts.h"

#include "foundation/value_codec.h"
#include "phrasedata/services.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace bvx {

TMobileModeScope::TMobileModeScope(bool on) : fWas(EncryptedValueMode)
{
    EncryptedValueMode = on;
}

TMobileModeScope::~TMobileModeScope()
{
    EncryptedValueMode = fWas;
}

QString FormatText(int id, const QString &arg)
{
    QString t = TranslateStr(id);
    if (t.isEmpty())
        return QString::number(id) + u' ' + arg;
    if (qsizetype i = t.indexOf(QLatin1String("%s")); i >= 0)
        return t.replace(i, 2, arg);
    if (t.contains(QLatin1String("%1")))
        return t.arg(arg);
    return t;
}

bool HasWritePermission(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0222) == 0)
        return false;
    return access(native.constData(), W_OK) == 0;
}

} // namespace bvx
