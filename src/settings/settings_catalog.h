#pragma once
// Every key of config.xml: section, name, type, when it is read, the value a
// missing key yields and the range a stored value must keep. The table is in
// load order; a range error stops a load at its key, so the keys before it
// stay applied.

#include <QString>
#include <QVariant>

#include <vector>

namespace bvx
{

enum class TSettingType {
    Bool,
    Int,
    Float,
    DateTime,
    Str,
    Enc, // scrambled with the built-in key, Base64 text on disk
    Xml, // the value element's first child element
};

// When a key is read.
enum class TLoadClass {
    A,      // every load
    U,      // only the user's own file
    F,      // only the first load
    FAndU,  // first load of the user's own file
    FOrU,   // first load, or any load of the user's own file
    Files,  // only with the phrase-file list
};

enum TSettingFlag : unsigned {
    sfNone = 0,
    sfNotWritten = 1,   // read, never written
    sfNotRead = 2,      // written, never read
    sfKeepCurrent = 4,  // a missing key keeps the value in memory
    sfProxy = 8,        // read only when no proxy was forced for this run
    sfDelimiters = 16,  // stored with "#n" codes for NUL, tab, LF, CR
    sfRuntime = 32,     // default depends on the running context
    sfReadIfExists = 64 // read only when the key exists
};

struct TSettingKey {
    QString Section; // as stored: blanks removed
    QString Name;    // as stored: blanks removed, case kept
    TSettingType Type;
    TLoadClass When;
    QVariant Default; // what a missing key yields
    unsigned Flags = sfNone;
    qint64 Min = 0, Max = 0; // range of integers; Min > Max: no range
    QVariant Initial;        // value before any load (invalid: Default)

    bool HasRange() const { return Min <= Max; }
    QString Id() const { return Section + QLatin1Char('/') + Name; }
};

// The table, built once.
const std::vector<TSettingKey> &SettingsCatalog();
// Index into SettingsCatalog() or -1.
int FindSettingKey(const QString &Section, const QString &Name);

// The 47 do-not-show-again flags of the optional messages, in table order.
const QStringList &OptionalMessageNames();

// Names with blanks removed, as the document stores them.
QString StoredName(const QString &Name);

} // namespace bvx
