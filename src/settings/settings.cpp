/*
 * Holds one value per catalog key and moves these values between memory and an XML configuration.
 * Load walks the catalog in order: ShouldRead picks the keys, ReadKey fetches the raw value, Load
 * adapts single keys, and Store converts, checks the range and reports the change. That order
 * matters, because some keys are adapted with values stored earlier in the same pass. WriteKey
 * turns the adapted values back into their file form. Engine keys, presets, glossaries, consents
 * and tasks lie outside the catalog and have their own load and save steps. A load with GlobalOnly
 * takes the file as a template and maps its folders to this user's.
 */
#include "settings/settings.h"
#include "foundation/xml_event_reader.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/errors.h"
#include "foundation/system_versions.h"
#include "foundation/text_delimiters.h"
#include "foundation/text_encoding.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <cmath>

namespace bvx
{

namespace
{

// A counter instead of a flag, so that with nested or parallel loads SettingsLoading stays true
// until the last one ends.
std::atomic<int> gLoading{0};

// The destructor also runs when Load is left by an exception, such as a range error, so the count
// can't stay raised.
struct TLoadingScope {
    TLoadingScope() { ++gLoading; }
    ~TLoadingScope() { --gLoading; }
};

TDateTime NowLocal() { return DateTimeFromQt(QDateTime::currentDateTime()); }

// Undoes Scramble in reverse order: Base64 first, then the cipher. An empty text means no value
// and skips both steps.
QString Unscramble(const QString &Stored)
{
    if (Stored.isEmpty())
        return QString();
    return UnscrambleStr(Base64DecodeStr(Stored), GetBuiltinKey());
}

QString Scramble(const QString &Plain)
{
    if (Plain.isEmpty())
        return QString();
    return Base64EncodeStr(ScrambleStr(Plain, GetBuiltinKey()));
}

[[noreturn]] void RangeError() { throw ERangeError(QStringLiteral("Range check error")); }

// An empty prefix is refused because any text starts with it. Otherwise RebaseSettingsPath would
// put the user's folder in front of any path while no stored folder is known.
bool StartsWithCI(const QString &S, const QString &Prefix)
{
    return !Prefix.isEmpty() && S.startsWith(Prefix, Qt::CaseInsensitive);
}

// The first element child of a value element, as text.
QString InnerXml(const QDomElement &E)
{
    const QDomElement child = E.firstChildElement();
    if (child.isNull())
        return QString();
    QString text;
    QTextStream s(&text);
    // An indent of -1 adds no line breaks or spaces of its own.
    child.save(s, -1);
    // The stream buffers its output; without the flush, text could still be empty when it is
    // returned.
    s.flush();
    return text;
}

} // namespace

bool SettingsLoading() { return gLoading.load() > 0; }

// Gives each catalog key a value before anything is read, Initial going before the default. It
// writes to fValues directly, so OnChanged isn't called and no range is checked. ResolveDefault
// reads fContext, which is therefore set first.
TSettings::TSettings(TSettingsContext Context) : fContext(std::move(Context))
{
    for (const TSettingKey &k : SettingsCatalog())
        fValues.insert(k.Id(), k.Initial.isValid() ? k.Initial : ResolveDefault(k));
}

// Keys without sfRuntime have a fixed default; the others are worked out from the screen, the
// folders or the clock at the time of the call.
QVariant TSettings::ResolveDefault(const TSettingKey &K) const
{
    if (!(K.Flags & sfRuntime))
        return K.Default;
    // A missing resolution counts as 96, which leaves the sizes below unscaled.
    const int ppi = fContext.PixelsPerInch > 0 ? fContext.PixelsPerInch : 96;
    const QString &n = K.Name;
    if (n == QLatin1String("BackupPath")) {
        if (fContext.Portable && !fContext.ProgramFolder.isEmpty())
            return QDir(fContext.ProgramFolder).relativeFilePath(fContext.DocumentsFolder);
        return fContext.UserDataFolder;
    }
    if (n == QLatin1String("TrayPopupMaxItems"))
        return (fContext.ScreenHeight / std::max(1, 28 * ppi / 96)) * 3 / 4;
    if (n == QLatin1String("LastDPI"))
        return ppi;
    if (n == QLatin1String("MaxPopupWidth"))
        return 400 * ppi / 96;
    if (n == QLatin1String("TagsSplitterWidth"))
        return 160 * ppi / 96;
    // Dates count in days: 4152 hours back are 173 days, 168 hours ahead are 7.
    const TDateTime now = NowLocal();
    if (n == QLatin1String("LastUpdateSuccess"))
        return now - 4152.0 / 24.0;
    if (n == QLatin1String("NextUpdate"))
        return now + 168.0 / 24.0;
    // Any runtime key not handled above ends up here, so a new one that isn't a date needs its own
    // branch before this line.
    return now; // CompareDate, StatsDate, LastUpdate
}

// An unknown name gives an invalid QVariant and no error, so the typed readers below return false,
// 0 or an empty text for it. SetValue, in contrast, throws.
QVariant TSettings::Value(const QString &Section, const QString &Name) const
{
    return fValues.value(StoredName(Section) + QLatin1Char('/') + StoredName(Name));
}
bool TSettings::Bool(const QString &S, const QString &N) const { return Value(S, N).toBool(); }
int TSettings::Int(const QString &S, const QString &N) const { return Value(S, N).toInt(); }
double TSettings::Float(const QString &S, const QString &N) const { return Value(S, N).toDouble(); }
QString TSettings::Str(const QString &S, const QString &N) const { return Value(S, N).toString(); }

void TSettings::SetValue(const QString &Section, const QString &Name, const QVariant &V)
{
    const int i = FindSettingKey(Section, Name);
    if (i < 0)
        throw EArgumentError(QStringLiteral("Unknown setting %1/%2").arg(Section, Name));
    Store(SettingsCatalog()[size_t(i)], V);
}

// The one way into fValues after construction. The value is brought to the key's type first, so
// the comparison with the old one is between like types, and a range error is thrown before
// anything changes.
void TSettings::Store(const TSettingKey &K, QVariant V)
{
    switch (K.Type) {
    case TSettingType::Bool:
        V = V.toBool();
        break;
    case TSettingType::Int: {
        const qint64 n = V.toLongLong();
        if (K.HasRange() && (n < K.Min || n > K.Max))
            RangeError();
        V = int(n);
        break;
    }
    case TSettingType::Float:
    case TSettingType::DateTime:
        V = V.toDouble();
        break;
    default:
        V = V.toString();
    }
    // Writer rules of single keys.
    if (K.Section == QLatin1String("General")) {
        // The value 4 is split into 3 plus CheckBetaUpdates. The nested call reports the beta
        // key's change before that of CheckUpdates itself.
        if (K.Name == QLatin1String("CheckUpdates") && V.toInt() == 4) {
            V = 3;
            Store(SettingsCatalog()[size_t(FindSettingKey(K.Section, QStringLiteral("CheckBetaUpdates")))],
                  true);
        } else if (K.Name == QLatin1String("SkipHotkeyCount") && V.toInt() <= 0) {
            V = 1;
        }
    }
    // Taken only after the nested Store above, which may change the table and invalidate an
    // earlier reference.
    QVariant &slot = fValues[K.Id()];
    // An unchanged value causes no notification.
    if (slot == V)
        return;
    const QVariant old = slot;
    // Stored before the call, so a handler that reads the setting back gets the new value.
    // Handlers also run during Load and can ask SettingsLoading().
    slot = V;
    if (OnChanged)
        OnChanged(K, old, V);
}

// The flags go before the load class: sfNotRead and a forced proxy rule a key out in any load. In
// a repeated load with GlobalOnly, only class A and, if LoadFiles is set, class Files are read.
bool TSettings::ShouldRead(const TSettingKey &K, bool FirstLoad, bool GlobalOnly,
                           bool LoadFiles) const
{
    if (K.Flags & sfNotRead)
        return false;
    if ((K.Flags & sfProxy) && fContext.ProxyForced)
        return false;
    switch (K.When) {
    case TLoadClass::A:
        return true;
    case TLoadClass::U:
        return !GlobalOnly;
    case TLoadClass::F:
        return FirstLoad;
    case TLoadClass::FAndU:
        return FirstLoad && !GlobalOnly;
    case TLoadClass::FOrU:
        return FirstLoad || !GlobalOnly;
    case TLoadClass::Files:
        return LoadFiles;
    }
    return false;
}

QVariant TSettings::ReadKey(const TXMLConfigFile &Ini, const TSettingKey &K, bool &Present) const
{
    Present = Ini.ValueExists(K.Section, K.Name);
    const QVariant current = fValues.value(K.Id());
    // A key missing from the file goes back to its default unless a flag keeps the current value.
    // If it is there but unreadable, only sfKeepCurrent brings the current value back;
    // sfReadIfExists then gives the default.
    if (!Present)
        return (K.Flags & (sfKeepCurrent | sfReadIfExists)) ? current : ResolveDefault(K);
    const QVariant def = (K.Flags & sfKeepCurrent) ? current : ResolveDefault(K);
    switch (K.Type) {
    case TSettingType::Bool:
        return Ini.ReadBool(K.Section, K.Name, def.toBool());
    case TSettingType::Int: {
        // Read wide so that a value beyond 32 bits is a range error, not a wrap.
        bool ok = false;
        const qint64 n = Ini.ReadString(K.Section, K.Name, QString()).trimmed().toLongLong(&ok);
        // Text that isn't a number, or one beyond 64 bits, gives the fall-back. The key's own
        // limits are checked later in Store.
        return ok ? QVariant(n) : def;
    }
    case TSettingType::Float:
        return Ini.ReadFloat(K.Section, K.Name, def.toDouble());
    case TSettingType::DateTime:
        return Ini.ReadDateTime(K.Section, K.Name, def.toDouble());
    case TSettingType::Str: {
        const QString s = Ini.ReadString(K.Section, K.Name, def.toString());
        // WriteKey does the matching encoding for keys with sfDelimiters.
        return (K.Flags & sfDelimiters) ? DecodeDelimiterChars(s) : s;
    }
    case TSettingType::Enc:
        return Unscramble(Ini.ReadString(K.Section, K.Name, QString()));
    case TSettingType::Xml: {
        const QDomElement root = Ini.RootNode();
        const QDomElement e = root.firstChildElement(K.Section).firstChildElement(K.Name);
        return InnerXml(e);
    }
    }
    return def;
}

// Swaps the leading folder of a template's path for this user's folder and keeps the rest. It
// compares with the folders Load has taken from the Paths section, so those keys have to come
// before any path that is rebased.
QString TSettings::RebaseSettingsPath(const QString &Path) const
{
    if (!fGlobalOnly || Path.isEmpty())
        return Path;
    if (StartsWithCI(Path, fStoredLocalAppData))
        return fContext.UserDataFolder + Path.mid(fStoredLocalAppData.size());
    if (StartsWithCI(Path, fStoredUserMyDocs))
        return fContext.DocumentsFolder + Path.mid(fStoredUserMyDocs.size());
    return Path;
}

void TSettings::Load(const TXMLConfigFile &Ini, bool FirstLoad, bool GlobalOnly, bool LoadFiles)
{
    TLoadingScope loading;
    // Set before the loop because RebaseSettingsPath and LoadTasks read it.
    fGlobalOnly = GlobalOnly;
    bool listsDone = false;
    for (const TSettingKey &k : SettingsCatalog()) {
        // The preset and key lists sit between the AI keys and learning.
        if (!listsDone && k.Section == QLatin1String("AutoLearn")) {
            LoadLists(Ini, GlobalOnly);
            listsDone = true;
        }
        if (!ShouldRead(k, FirstLoad, GlobalOnly, LoadFiles))
            continue;
        const QString &n = k.Name;
        // With the automatic theme change on, the value in memory stays and the file's is ignored.
        if (n == QLatin1String("AppsLight") && Bool(QStringLiteral("Dialogs"), QStringLiteral("AutoThemeChange")))
            continue;
        bool present = false;
        QVariant v = ReadKey(Ini, k, present);
        if (k.Section == QLatin1String("Paths")) {
            (n == QLatin1String("LocalAppData") ? fStoredLocalAppData : fStoredUserMyDocs) = v.toString();
        } else if (k.Section == QLatin1String("Statistics") &&
                   (n == QLatin1String("TodayPhrases") || n == QLatin1String("TodayChars"))) {
            // Day counters are kept only if StatsDate is today, so that key must be read before
            // them. Whole days are compared: 45000.9 and 45001.1 are under five hours apart but
            // count as two days.
            if (std::floor(Float(QStringLiteral("Statistics"), QStringLiteral("StatsDate"))) !=
                std::floor(NowLocal()))
                v = 0;
        } else if (n == QLatin1String("FocusDelay")) {
            // The file holds the delay less this offset, and WriteKey subtracts it again. Store
            // checks the range of the sum.
            v = v.toLongLong() + kFocusDelayOffset;
        } else if (n.startsWith(QLatin1String("SoundFile")) && !v.toString().isEmpty()) {
            QString path = v.toString();
            // The folder and the path are joined without a separator, so ProgramFolder has to end
            // with one. WriteKey cuts the same prefix off.
            if (QFileInfo(path).isRelative() && !fContext.ProgramFolder.isEmpty())
                path = QDir::cleanPath(fContext.ProgramFolder + path);
            v = RebaseSettingsPath(path);
        } else if (n == QLatin1String("BackupPath")) {
            const QString path = RebaseSettingsPath(v.toString());
            // The folder is created before the test for it. A normal load takes the path even if
            // that failed; a template's path must exist, or the first load uses the user data
            // folder and a later one keeps the current value.
            QDir().mkpath(path);
            if (!GlobalOnly || QFileInfo(path).isDir())
                v = path;
            else if (FirstLoad)
                v = fContext.UserDataFolder;
            else
                continue;
        } else if (n == QLatin1String("SearchHistory") && v.toString().isEmpty()) {
            // An empty history is looked up under a second name, and stays empty if that is
            // missing too.
            v = Ini.ReadString(k.Section, QStringLiteral("dsSearchHistory"), QString());
        } else if (k.Section == QLatin1String("MainWindow") && k.Type == TSettingType::Float &&
                   v.toDouble() == 0.0) {
            // A window measure of 0 counts as not set.
            v = k.Default;
        } else if (n == QLatin1String("Data") && GlobalOnly) {
            // A template's file list points into this user's folders.
            QString data = v.toString();
            // The folder may occur many times in the list, so all occurrences are replaced. An
            // empty search text has to be kept out, since replace would then insert the folder
            // around each character.
            if (!fStoredLocalAppData.isEmpty() &&
                fStoredLocalAppData.compare(fContext.UserDataFolder, Qt::CaseInsensitive) != 0)
                data.replace(fStoredLocalAppData, fContext.UserDataFolder, Qt::CaseInsensitive);
            if (!fStoredUserMyDocs.isEmpty() &&
                fStoredUserMyDocs.compare(fContext.DocumentsFolder, Qt::CaseInsensitive) != 0)
                data.replace(fStoredUserMyDocs, fContext.DocumentsFolder, Qt::CaseInsensitive);
            v = data;
        } else if (n == QLatin1String("Version") && k.Section == QLatin1String("Other")) {
            // A version number of 16000050 sets only fConvertOldList; one below 16000000 sets both
            // flags.
            const int version = VersionToInt(3, v.toString());
            fBefore16 = version < 16000000;
            fConvertOldList = version < 16000106;
        }
        // A range error thrown here ends the whole load: keys before this one have their new
        // values, those after it keep the old ones.
        Store(k, v);
        if (n == QLatin1String("DoStats") && FirstLoad)
            SetValue(QStringLiteral("Phrase File"), QStringLiteral("DoSQLStats"), v);
        // The flag is cleared only now, after Store has reported the new list, so handlers of that
        // change can still see it.
        if (n == QLatin1String("Data"))
            fConvertOldList = false;
    }
    LoadTasks(Ini);
}

// Replaces the lists in memory with those of the file. An error while reading engine keys ends
// only that step; the lists after it still load.
void TSettings::LoadLists(const TXMLConfigFile &Ini, bool GlobalOnly)
{
    (void)GlobalOnly;
    // API keys per registered engine, with the older places as fall-backs.
    try {
        for (const QString &engine : fContext.AIEngineNames) {
            QString key = Unscramble(
                Ini.ReadString(QStringLiteral("AI"), MakeXMLName(engine) + QStringLiteral("APIKey"), QString()));
            if (key.isEmpty() && engine == QLatin1String("Deepl"))
                key = Unscramble(Ini.ReadString(QStringLiteral("Translation"), QStringLiteral("DeeplAPIKey"), QString()));
            if (key.isEmpty() && engine == QLatin1String("OpenAI"))
                key = Unscramble(Ini.ReadString(QStringLiteral("OpenAI"), QStringLiteral("APIKey"), QString()));
            // An empty key is inserted too, so one that is gone from the file doesn't live on in
            // memory.
            APIKeys.insert(engine, key);
        }
    } catch (const Error &) {
        // Keys read so far stay.
    }
    const auto readVis = [this, &Ini](const QString &Section) {
        Ini.IterateSection(Section, QString(), [this](const QDomElement &e, const QString &) {
            // Entries are kept under their tag name, which SaveLists writes back. Any text but "0"
            // means visible.
            if (e.tagName().startsWith(QLatin1String("Vis")))
                BuiltInPresetVisible.insert(e.tagName(), e.text() != QLatin1String("0"));
            return false;
        });
    };
    BuiltInPresetVisible.clear();
    readVis(Ini.SectionExists(QStringLiteral("AIBuiltInPresets")) ? QStringLiteral("AIBuiltInPresets")
                                                                  : QStringLiteral("OpenAIBuiltInPresets"));
    GlossariesXml.clear();
    if (const QDomElement g = Ini.RootNode().firstChildElement(QStringLiteral("Translation")).firstChildElement(
            QStringLiteral("glossaries"));
        !g.isNull()) {
        // The stream ends with this block, and its destructor flushes the text into GlossariesXml.
        QTextStream out(&GlossariesXml);
        g.save(out, -1);
    }
    AIPresets.clear();
    // Tells which section the presets came from; SaveLists writes them to AIPresets in either
    // case.
    AIPresetsOlderForm = !Ini.SectionExists(QStringLiteral("AIPresets"));
    const QString presets = AIPresetsOlderForm ? QStringLiteral("OpenAIPresets") : QStringLiteral("AIPresets");
    Ini.IterateSection(presets, QString(), [this](const QDomElement &e, const QString &) {
        AIPresets << e.text();
        return false;
    });
    DynamicSourceConsents.clear();
    Ini.IterateSection(QStringLiteral("DynamicSources"), QString(), [this](const QDomElement &e, const QString &) {
        // Trimmed and without duplicates, in the order of the file.
        const QString key = e.text().trimmed();
        if (!key.isEmpty() && !DynamicSourceConsents.contains(key))
            DynamicSourceConsents << key;
        return false;
    });
}

void TSettings::LoadTasks(const TXMLConfigFile &Ini)
{
    // Returns before the list is cleared, so a template leaves the user's tasks as they are.
    if (fGlobalOnly)
        return;
    Tasks.clear();
    for (int i = 0; i <= 9; ++i) {
        const QString name = QStringLiteral("Task%1").arg(i);
        // The first missing number ends the list: with Task0, Task1 and Task3 in the file, two
        // tasks are read. An entry without a bar is merely skipped.
        if (!Ini.ValueExists(QStringLiteral("Tasks"), name))
            break;
        const QString v = Ini.ReadString(QStringLiteral("Tasks"), name, QString());
        const int bar = v.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        // Split at the first bar, so "a|b|c" gives "a" and "b|c". The part before the bar can't
        // contain one itself.
        Tasks.push_back({v.left(bar), v.mid(bar + 1)});
    }
}

// Works on a copy of the value: what is adapted for the file doesn't change the setting in memory.
void TSettings::WriteKey(TXMLConfigFile &Ini, const TSettingKey &K) const
{
    QVariant v = fValues.value(K.Id());
    const QString &n = K.Name;
    if (K.Section == QLatin1String("General")) {
        if (n == QLatin1String("FirstStart"))
            v = false;
        // Unless DoProxy is 1, the proxy details don't reach the file: the port is written as 80
        // and the rest as empty.
        if ((K.Flags & sfProxy) && n != QLatin1String("DoProxy") &&
            Int(QStringLiteral("General"), QStringLiteral("DoProxy")) != 1)
            v = n == QLatin1String("ProxyPort") ? QVariant(80) : QVariant(QString());
        // Sounds inside the program folder are stored relative to it, so they are still found when
        // the folder moves; Load puts the prefix back.
        if (n.startsWith(QLatin1String("SoundFile")) && !fContext.ProgramFolder.isEmpty() &&
            v.toString().startsWith(fContext.ProgramFolder))
            v = v.toString().mid(fContext.ProgramFolder.size());
    }
    // The counters belong to the day of saving; Load compares this date with today to decide
    // whether to reset them.
    if (n == QLatin1String("StatsDate"))
        v = NowLocal();
    if (n == QLatin1String("Version") && K.Section == QLatin1String("Other"))
        v = fContext.ProgramVersion;
    if (n == QLatin1String("FocusDelay"))
        v = v.toInt() - kFocusDelayOffset;
    // Derived from SimpleMode at each save; the key's own value is not used.
    if (n == QLatin1String("ShowDetails"))
        v = !Bool(QStringLiteral("General"), QStringLiteral("SimpleMode"));
    // Without a chosen dictionary neither key is written, and what the file has for them stays.
    if (K.Section == QLatin1String("Edit") &&
        (n == QLatin1String("SelectedDict") || n == QLatin1String("CheckSyntax")) &&
        Str(QStringLiteral("Edit"), QStringLiteral("SelectedDict")).isEmpty())
        return;
    switch (K.Type) {
    case TSettingType::Bool:
        Ini.WriteBool(K.Section, n, v.toBool());
        break;
    case TSettingType::Int:
        Ini.WriteInteger(K.Section, n, v.toInt());
        break;
    case TSettingType::Float:
        Ini.WriteFloat(K.Section, n, v.toDouble());
        break;
    case TSettingType::DateTime:
        Ini.WriteDateTime(K.Section, n, v.toDouble());
        break;
    case TSettingType::Str:
        Ini.WriteString(K.Section, n,
                        (K.Flags & sfDelimiters) ? EncodeDelimiterChars(v.toString()) : v.toString());
        break;
    case TSettingType::Enc:
        Ini.WriteString(K.Section, n, Scramble(v.toString()));
        break;
    case TSettingType::Xml:
        // The old element goes first. An empty value is still written as an empty entry, so that
        // ReadKey finds the key present and returns empty, not the default.
        Ini.DeleteValue(K.Section, n);
        if (v.toString().isEmpty())
            Ini.WriteString(K.Section, n, QString());
        else
            Ini.WriteXML(K.Section, n, v.toString());
        break;
    }
}

// Writes into the configuration it is given, in place; WriteKey isn't called for keys with
// sfNotWritten, so their entries stay.
void TSettings::Save(TXMLConfigFile &Ini) const
{
    for (const TSettingKey &k : SettingsCatalog())
        if (!(k.Flags & sfNotWritten))
            WriteKey(Ini, k);
    SaveLists(Ini);
}

// Covers catalog keys only: engine keys, presets, glossaries, consents and tasks are left to Save.
void TSettings::SaveSection(TXMLConfigFile &Ini, const QString &Section) const
{
    for (const TSettingKey &k : SettingsCatalog())
        if (!(k.Flags & sfNotWritten) && k.Section == Section)
            WriteKey(Ini, k);
}

void TSettings::SaveLists(TXMLConfigFile &Ini) const
{
    // An engine without a key gets an empty entry, which overwrites a key stored earlier.
    for (const QString &engine : fContext.AIEngineNames)
        Ini.WriteString(QStringLiteral("AI"), MakeXMLName(engine) + QStringLiteral("APIKey"),
                        Scramble(APIKeys.value(engine)));
    for (auto it = BuiltInPresetVisible.begin(); it != BuiltInPresetVisible.end(); ++it)
        Ini.WriteBool(QStringLiteral("AIBuiltInPresets"), it.key(), it.value());
    // AddString adds entries, so the section is emptied first; otherwise the presets would pile up
    // with each save.
    Ini.DeleteSection(QStringLiteral("AIPresets"));
    for (const QString &p : AIPresets)
        Ini.AddString(QStringLiteral("AIPresets"), QStringLiteral("Preset"), p);
    Ini.DeleteSection(QStringLiteral("DynamicSources"));
    for (const QString &k : DynamicSourceConsents)
        Ini.AddString(QStringLiteral("DynamicSources"), QStringLiteral("Source"), k);
    // Every glossary, none when there are none.
    Ini.DeleteValue(QStringLiteral("Translation"), QStringLiteral("glossaries"));
    if (!GlossariesXml.isEmpty()) {
        QDomDocument doc;
        // The text is parsed in a document of its own, and nothing is appended if that fails.
        if (SetBoundedContent(doc, GlossariesXml)) {
            QDomElement parent = Ini.RootNode().firstChildElement(QStringLiteral("Translation"));
            if (parent.isNull())
                parent = Ini.RootNode().appendChild(Ini.RootNode().ownerDocument().createElement(
                                                        QStringLiteral("Translation")))
                             .toElement();
            // A node belongs to its document, so a deep copy is imported into the configuration's
            // document before it is appended.
            parent.appendChild(parent.ownerDocument().importNode(doc.documentElement(), true));
        }
    }
    // LoadTasks reads until a number is missing. If a list shrank from three tasks to two, a
    // leftover Task2 would come back at the next load.
    Ini.DeleteSection(QStringLiteral("Tasks"));
    for (int i = 0; i < Tasks.size(); ++i)
        Ini.WriteString(QStringLiteral("Tasks"), QStringLiteral("Task%1").arg(i),
                        Tasks[i].Args + QLatin1Char('|') + Tasks[i].Name);
}

} // namespace bvx
