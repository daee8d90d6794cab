#pragma once
// config.xml as a file: which file is read, loading with its error report,
// saving (owner-only file), and the settings file written to the log with
// every secret value removed.

#include "settings/settings.h"

#include <functional>

namespace bvx
{

extern const QString kSettingsSkeleton; // "<xml>\r<qozconfig>\r</qozconfig>\r</xml>"
extern const QString kNewUserCharsBefore; // boundaries before an autotext in a new user's file

struct TSettingsFileHooks {
    // Exactly Ctrl and Alt held and the user agreed to reset the settings.
    std::function<bool()> AskReset;
    // A system-modal error box.
    std::function<void(const QString &Text)> ShowError;
};

struct TSettingsLoadResult {
    bool Loaded = false;        // false only when CheckFormat refused the file
    bool ReadOnlyFile = false;  // the chosen file exists and is read-only
    bool GlobalOnly = false;    // a template was loaded for a user without a file
    QString FileName;
    QString Error;              // message of a failed load ("ErrorCode: #22")
    QString DamagedCopy;        // where a user's file that could not be read was kept
};

// The file LoadSettings reads: FileName, else the command line's, else the
// user's own, else the program folder's, else the common folder's.
QString ChooseSettingsFile(const TSettingsContext &C, const QString &FileName, bool *UserFileMissing);

TSettingsLoadResult LoadSettingsFile(TSettings &S, bool FirstLoad, const QString &FileName,
                                     bool CheckFormat, const TSettingsFileHooks &Hooks = {});

// The file the settings are written to: the one named on the command line,
// else the user's own config.xml.
QString SettingsFileToWrite(const TSettingsContext &C);

// Writes all settings into FileName (SettingsFileToWrite when empty), keeping
// keys the writer does not touch; the file is readable by its owner only.
// Throws on failure.
void SaveSettingsFile(const TSettings &S, const QString &FileName);
// The same for the keys of one section, the rest of the file as it is.
void SaveSettingsSection(const TSettings &S, const QString &Section, const QString &FileName);

// The settings text with every secret value replaced by "value removed".
QString MaskSettingsText(const QString &Xml);
// Logs the masked file, or appends its lines to Text (joined by "\r") when
// Collect is set.
void LogSettingsFile(const QString &FileName, bool Collect, QString *Text);

} // namespace bvx
