// Per-application output methods from their stored text form.
#include "expansion/main_expansion.h"

namespace bvx
{

void TMainExpansion::SetAppMethods(const QString &Value)
{
    fAppMethods = Value;
    fAppMethodList.clear();
    // "name|method" pairs joined by ":"; a missing or unreadable method is 2.
    for (const QString &entry : Value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        const QString name = entry.left(bar < 0 ? entry.size() : bar).trimmed().toLower();
        if (name.isEmpty())
            continue;
        bool ok = false;
        const int method = bar < 0 ? 0 : entry.mid(bar + 1).trimmed().toInt(&ok);
        const int value = ok ? method : 2;
        // The first entry of a name counts. Names stored with ".exe" also
        // name the program of that name here, where executables have none.
        if (!fAppMethodList.contains(name))
            fAppMethodList.insert(name, value);
        if (name.endsWith(QLatin1String(".exe")) && !fAppMethodList.contains(name.chopped(4)))
            fAppMethodList.insert(name.chopped(4), value);
    }
    AppMethodsOn = !fAppMethodList.isEmpty();
}

} // namespace bvx
