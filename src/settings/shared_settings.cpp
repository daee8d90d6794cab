/*
 * Exports the settings of a fixed allow-list as config XML and applies such a document, received
 * as text, to the settings in memory. Export and import both walk the same list and resolve each
 * entry through the settings catalog, so an entry the catalog lacks, or holds with another type
 * than Bool or Int, drops out of both. On import each value stands alone: a bad one is refused by
 * name while the others still take effect. No file is written here.
 */
#include "settings/shared_settings.h"

#include "foundation/xml_config_file.h"
#include "settings/settings_catalog.h"
#include "settings/settings_file.h"

#include <QDomElement>

namespace bvx
{

namespace
{

// Limits of a switch. They make an incoming 2 out of range instead of letting it pass as true.
constexpr qint64 kB0 = 0, kB1 = 1;

// Typing and pop-up behaviour a team wants alike; nothing that names a file,
// a program, a server, an account or a secret.
const std::vector<TShareableSetting> kShareable = {
    {"AutoLearn", "LastSentences", kB0, kB1},
    {"AutoLearn", "LastWords", kB0, kB1},
    {"AutoLearn", "AutoCorrect", kB0, kB1},
    {"AutoLearn", "BigSentence", kB0, kB1},
    {"AutoLearn", "SmallSentence", kB0, kB1},
    {"AutoLearn", "NumberSentence", kB0, kB1},
    {"AutoLearn", "SpecSentence", kB0, kB1},
    {"Auto", "DoFirstCaps", kB0, kB1},
    {"Auto", "FixDoubleCaps", kB0, kB1},
    {"Auto", "FixAllCaps2", kB0, kB1},
    {"General", "AutoSkip", kB0, kB1},
    {"General", "IgnoreCaps", kB0, kB1},
    {"General", "ShowEmptyLevels", kB0, kB1},
    {"General", "PopupSearchInline", kB0, kB1},
    {"General", "PopupSearchCase", kB0, kB1},
    {"General", "PopupSearchRecurse", kB0, kB1},
    {"General", "PopupSearchMenuText", kB0, kB1},
    {"General", "PopupSearchExtended", kB0, kB1},
    {"General", "PopupMaxItems", 1, 500},
    {"Popup", "SortPopupMode", 0, 255},
    {"Popup", "SortPopupCol", 0, 255},
    {"Popup", "SortPopupDir", 0, 255},
    {"Popup", "FilterTray", kB0, kB1},
    {"Popup", "ShowExtraButtons", kB0, kB1},
    {"Popup", "ShowPopupTitle", kB0, kB1},
    {"Popup", "PopupShowHint", kB0, kB1},
    {"Popup", "PopupDelay", 0, 10000},
    {"Popup", "HintDelay", 0, 10000},
    {"Popup", "ShowInfo", kB0, kB1},
    {"Search", "MinCharSearch", 1, 100},
    {"Search", "SearchThresold", 0, 100000},
    {"UI", "ShowComments", kB0, kB1},
    {"UI", "HistoryInComments", kB0, kB1},
    {"Edit", "DoWrap", kB0, kB1},
    {"Edit", "DoSyn", kB0, kB1},
    {"Edit", "MacroColorMode", 0, 2},
    {"ClipCache", "PlainOnly", kB0, kB1},
    {"ClipCache", "TrimSpaces", kB0, kB1},
    {"ClipCache", "FilterDups", kB0, kB1},
};

// The catalog key of an allow-list entry; only switches and whole numbers
// qualify, whatever the list says.
const TSettingKey *CatalogKey(const TShareableSetting &E)
{
    // The lookup goes through StoredName because the catalog holds names with blanks removed. The
    // sign must be tested before the cast below, where -1 would turn into a huge index.
    const int i = FindSettingKey(StoredName(QLatin1String(E.Section)), StoredName(QLatin1String(E.Name)));
    if (i < 0)
        return nullptr;
    const TSettingKey &k = SettingsCatalog()[size_t(i)];
    if (k.Type != TSettingType::Bool && k.Type != TSettingType::Int)
        return nullptr;
    return &k;
}

} // namespace

// The raw list, including entries that CatalogKey would turn down.
const std::vector<TShareableSetting> &ShareableSettings()
{
    return kShareable;
}

// Compares with the catalog's names, case included, so the arguments must already be in stored
// form: "popup" does not match "Popup".
bool IsShareableSetting(const QString &Section, const QString &Name)
{
    for (const TShareableSetting &e : kShareable)
        if (const TSettingKey *k = CatalogKey(e); k && k->Section == Section && k->Name == Name)
            return true;
    return false;
}

QString SharedSettingsText(const TSettings &S)
{
    TXMLConfigFile ini(kSettingsSkeleton);
    for (const TShareableSetting &e : kShareable) {
        const TSettingKey *k = CatalogKey(e);
        if (!k)
            continue;
        if (k->Type == TSettingType::Bool)
            ini.WriteBool(k->Section, k->Name, S.Bool(k->Section, k->Name));
        else
            ini.WriteInteger(k->Section, k->Name, S.Int(k->Section, k->Name));
    }
    return ini.XMLText();
}

// Blank text and text that does not parse return early, with no setting touched.
TSharedSettingsResult ApplySharedSettings(TSettings &S, const QString &Xml)
{
    TSharedSettingsResult r;
    if (Xml.trimmed().isEmpty())
        return r;
    TXMLConfigFile ini(Xml);
    const QDomElement root = ini.RootNode();
    if (ini.FailedToLoad() || root.isNull())
        return r;
    // Set before any value is checked, so it stays true even if every value is refused.
    r.Parsed = true;
    // Every value element of the document: what is not on the list is named
    // as refused, so that a log shows what a participant tried to send.
    for (QDomElement sec = root.firstChildElement(); !sec.isNull(); sec = sec.nextSiblingElement())
        for (QDomElement v = sec.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
            if (!IsShareableSetting(sec.tagName(), v.tagName()))
                r.Refused << sec.tagName() + QLatin1Char('/') + v.tagName() + QStringLiteral(": not shared");
    // Walks the list, not the document, so no name from outside the list can reach SetValue.
    for (const TShareableSetting &e : kShareable) {
        const TSettingKey *k = CatalogKey(e);
        if (!k || !ini.ValueExists(k->Section, k->Name))
            continue;
        const QString id = k->Id();
        const QString text = ini.ReadString(k->Section, k->Name, QString()).trimmed();
        bool ok = false;
        // An empty element fails here, as does a switch spelled "true"; both are refused as not a
        // number.
        const qint64 n = text.toLongLong(&ok);
        if (!ok) {
            r.Refused << id + QStringLiteral(": not a number");
            continue;
        }
        // Both ranges must hold, so the narrower limit wins. For PopupMaxItems the list allows 1
        // to 500: 500 passes this part, 0 and 501 do not.
        if (n < e.Min || n > e.Max || (k->HasRange() && (n < k->Min || n > k->Max))) {
            r.Refused << id + QStringLiteral(": out of range");
            continue;
        }
        if (k->Type == TSettingType::Bool)
            S.SetValue(k->Section, k->Name, n != 0);
        else
            S.SetValue(k->Section, k->Name, n);
        r.Applied << id;
    }
    return r;
}

} // namespace bvx
