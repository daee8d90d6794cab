#pragma once
// The settings model: every key of config.xml with its value in memory, and
// the load and save of one open settings document.
//
// Values are kept in memory in the form the program uses: scrambled values in
// clear, delimiter sets decoded, the focus delay with its 80 ms added. Writers
// that have side effects (hotkeys, hook flags, timers) are not here: the owner
// installs OnChanged and acts on the keys it cares about.

#include "foundation/xml_config_file.h"
#include "settings/settings_catalog.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace bvx
{

// What the defaults and path rules depend on; filled by the owner.
struct TSettingsContext {
    QString UserDataFolder;  // with trailing "/"
    QString DocumentsFolder; // with trailing "/"
    QString ProgramFolder;   // with trailing "/"
    QString CommonFolder;    // administrator's templates, with trailing "/"
    QString ConfigFileArg;   // settings file named on the command line
    bool Portable = false;
    bool ProxyForced = false; // a proxy came from the command line
    int ScreenHeight = 1024;
    int PixelsPerInch = 96;
    QString ProgramVersion = QStringLiteral("18.0.0");
    // Names of the registered AI engines, in registration order.
    QStringList AIEngineNames;
};

// One jump-list task: arguments and friendly name.
struct TSettingsTask {
    QString Args;
    QString Name;
    bool operator==(const TSettingsTask &o) const { return Args == o.Args && Name == o.Name; }
};

// Focus delay in use = stored value + this.
constexpr int kFocusDelayOffset = 80;

// True while any settings load runs (process-wide).
bool SettingsLoading();

class TSettings
{
public:
    explicit TSettings(TSettingsContext Context = {});

    const TSettingsContext &Context() const { return fContext; }
    void SetContext(const TSettingsContext &C) { fContext = C; }

    QVariant Value(const QString &Section, const QString &Name) const;
    bool Bool(const QString &Section, const QString &Name) const;
    int Int(const QString &Section, const QString &Name) const;
    double Float(const QString &Section, const QString &Name) const;
    QString Str(const QString &Section, const QString &Name) const;
    // Stores a value through its writer rules; an unknown key throws
    // EArgumentError, an integer outside its range ERangeError.
    void SetValue(const QString &Section, const QString &Name, const QVariant &V);

    // Called for each value that changes (also while loading).
    std::function<void(const TSettingKey &Key, const QVariant &Old, const QVariant &New)> OnChanged;

    // Lists kept beside the keyed values.
    QList<TSettingsTask> Tasks;
    QStringList AIPresets;
    // AIPresets came from the older [OpenAIPresets] section, in its older form.
    bool AIPresetsOlderForm = false;
    // The whole Translation "glossaries" element as XML text; empty: none.
    QString GlossariesXml;
    QMap<QString, bool> BuiltInPresetVisible; // "Vis<id>" -> shown
    // Data-fed folders from outside whose source the user let run, as
    // "<folder UUID>_<settings fingerprint>".
    QStringList DynamicSourceConsents;
    QMap<QString, QString> APIKeys;           // engine name -> key

    // Reads all sections from an open document in load order. A value outside
    // its range throws ERangeError at its key; keys before it stay applied.
    void Load(const TXMLConfigFile &Ini, bool FirstLoad, bool GlobalOnly, bool LoadFiles);
    // Writes every written key into the document (not the file).
    void Save(TXMLConfigFile &Ini) const;
    // Writes the written keys of one section only.
    void SaveSection(TXMLConfigFile &Ini, const QString &Section) const;

    // The file was written before version 16 / needs the old list conversion.
    bool SettingsBefore16() const { return fBefore16; }
    bool ConvertOldFileList() const { return fConvertOldList; }
    // The stored data folders of the document last loaded.
    QString StoredLocalAppData() const { return fStoredLocalAppData; }
    QString StoredUserMyDocs() const { return fStoredUserMyDocs; }

    // A template path moved from the stored folders to this user's folders.
    QString RebaseSettingsPath(const QString &Path) const;

private:
    QVariant ResolveDefault(const TSettingKey &K) const;
    QVariant ReadKey(const TXMLConfigFile &Ini, const TSettingKey &K, bool &Present) const;
    void WriteKey(TXMLConfigFile &Ini, const TSettingKey &K) const;
    void Store(const TSettingKey &K, QVariant V);
    void LoadLists(const TXMLConfigFile &Ini, bool GlobalOnly);
    void LoadTasks(const TXMLConfigFile &Ini);
    void SaveLists(TXMLConfigFile &Ini) const;
    bool ShouldRead(const TSettingKey &K, bool FirstLoad, bool GlobalOnly, bool LoadFiles) const;

    TSettingsContext fContext;
    QHash<QString, QVariant> fValues;
    bool fGlobalOnly = false;
    bool fBefore16 = false;
    bool fConvertOldList = false;
    QString fStoredLocalAppData;
    QString fStoredUserMyDocs;
};

} // namespace bvx
