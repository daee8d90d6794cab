#include "phrasefiles/levels.h"

#include "phrasedata/services.h"
#include "phrasefiles/file_hooks.h"

namespace bvx {

TQozLevel::TQozLevel(const QString &ADesc, const QString &AAbbr, int ALID, quint16 AHotkey,
                     TCustomQozFile *AFile)
    : fLID(ALID), fDescription(ADesc), fAbbr(AAbbr.left(16)), fParentFile(AFile)
{
    SetHotkey(AHotkey);
}

TQozLevel::~TQozLevel()
{
    SetHotkey(0);
}

QString TQozLevel::Description() const
{
    if (fLID == 1 && fDescription.isEmpty())
        return TranslateStr(3226);
    return fDescription;
}

void TQozLevel::SetHotkey(quint16 value)
{
    if (value == fHotkey)
        return;
    const auto &hook = FileServices().LevelHotkey;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, false);
    fHotkey = value;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, true);
}

QMap<QString, QString> &LanguageAbbreviations()
{
    static QMap<QString, QString> table;
    return table;
}

QString LanguageAbbreviationFor(const QString &name)
{
    const QMap<QString, QString> &table = LanguageAbbreviations();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

} // namespace bvx
