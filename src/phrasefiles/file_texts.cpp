/*
 * Supplies language texts with fallbacks, tests whether a file can be written, and switches the
 * shared EncryptedValueMode for the length of a scope.
 */
#include "phrasefiles/file_texts.h"

#include "foundation/value_codec.h"
#include "phrasedata/services.h"

#include <QFile>

#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace bvx {

// The earlier mode is kept per object, so nested scopes restore it step by step.
TMobileModeScope::TMobileModeScope(bool on) : fWas(EncryptedValueMode)
{
    EncryptedValueMode = on;
}

TMobileModeScope::~TMobileModeScope()
{
    EncryptedValueMode = fWas;
}

QString FormatText(int id, const QString &arg, const char *fallback)
{
    QString t = TranslateStr(id);
    if (t.isEmpty())
        t = QString::fromUtf8(fallback);
    if (t.isEmpty())
        return arg;
    // Replacing by position leaves the argument's own percent signs alone: "Open %s" with "a%1"
    // gives "Open a%1".
    if (qsizetype i = t.indexOf(QLatin1String("%s")); i >= 0)
        return t.replace(i, 2, arg);
    if (t.contains(QLatin1String("%1")))
        return t.arg(arg);
    return t;
}

QString SpecialFileDescription(int kind)
{
    static const struct {
        int Text;
        const char *English;
    } names[] = {{330, "Clipboard history"}, {332, "Last used items"}, {334, "Last sentences"}};
    if (kind < 0 || kind >= int(std::size(names)))
        return {};
    const QString t = TranslateStr(names[kind].Text);
    return t.isEmpty() ? QString::fromUtf8(names[kind].English) : t;
}

bool HasWritePermission(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0222) == 0)
        return false;
    // When stat fails, this call still decides; for a missing file it gives false.
    return access(native.constData(), W_OK) == 0;
}

} // namespace bvx
