#pragma once
// The settings one participant of a shared phrase database hands to the
// others. Only an allow-list of plain switches and bounded numbers travels:
// never scrambled values, passwords, keys, proxy credentials, paths, programs
// or macros. A received document is checked key by key (type and range)
// before anything is stored.

#include "settings/settings.h"

#include <QStringList>

#include <vector>

namespace bvx
{

struct TShareableSetting {
    const char *Section; // as shown, blanks kept ("Phrase File")
    const char *Name;
    qint64 Min, Max;     // accepted range; booleans are 0..1
};

// The allow-list, in the order it is written.
const std::vector<TShareableSetting> &ShareableSettings();
// Section/Name (stored form) is on the allow-list.
bool IsShareableSetting(const QString &Section, const QString &Name);

// The settings document (settings-file form) holding only the shareable keys
// of S with their current values.
QString SharedSettingsText(const TSettings &S);

struct TSharedSettingsResult {
    bool Parsed = false;    // the text was a settings document
    QStringList Applied;    // "Section/Name" stored into the settings
    QStringList Refused;    // "Section/Name: reason" left as they were
};

// Stores the shareable keys found in Xml into S. A key off the allow-list, a
// value of the wrong type or outside its range is refused and S keeps its
// value; an empty or unreadable text changes nothing.
TSharedSettingsResult ApplySharedSettings(TSettings &S, const QString &Xml);

} // namespace bvx
