#pragma once
// A content level of a phrase file (one version of its texts, for example
// one per language). The main file owns the levels of all open files.

#include <QMap>
#include <QString>
#include <QVariant>

namespace bvx {

class TCustomQozFile;

class TQozLevel {
public:
    TQozLevel(const QString &ADesc, const QString &AAbbr, int ALID, quint16 AHotkey,
              TCustomQozFile *AFile);
    ~TQozLevel();
    TQozLevel(const TQozLevel &) = delete;
    TQozLevel &operator=(const TQozLevel &) = delete;

    int LID() const { return fLID; }
    // Level 1 without a name reads as language text 3226.
    QString Description() const;
    // The setters also write the file's levels row when it has a database.
    void SetDescription(const QString &value);
    QString Abbr() const { return fAbbr; }
    void SetAbbr(const QString &value);
    quint16 Hotkey() const { return fHotkey; }
    void SetHotkey(quint16 value);
    TCustomQozFile *ParentFile() const { return fParentFile; }

private:
    void StoreColumn(const QString &column, const QVariant &value);

    int fLID;
    QString fDescription;
    QString fAbbr;
    quint16 fHotkey = 0;
    TCustomQozFile *fParentFile;
};

// Language codes by language name (upper-case ISO 639 code → name), filled by
// the main window at start-up; a level named after a language takes its code.
QMap<QString, QString> &LanguageAbbreviations();
// The code of the first language whose name equals name (ignoring case).
QString LanguageAbbreviationFor(const QString &name);

} // namespace bvx
