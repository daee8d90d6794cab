#pragma once
// Pure pieces of the move of old MS SQL phrase databases to GUID keys: the
// rewrite of node references inside phrase texts, the version-3 trigger
// stream of one old node and the conversion of one phrase row's content.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace bvx {

// Old integer node key → new GUID.
using TNodeKeyMap = QHash<qint64, QString>;

// Every "<FileGUID><sep><old key>" followed by a blank or "}" whose key is
// in Map becomes the new GUID; other occurrences stay. Found tells whether
// anything was replaced.
QString RewriteNodeReferences(const QString &S, const QString &FileGUID, const TNodeKeyMap &Map, bool *Found = nullptr);

// Trigger fields of one node row before version 16.
struct TOldTriggerFields {
    int Hotkey = 0;
    QString Autotext;
    int AutotextType = 0;
    bool AutoPaste = false;
    bool Replace = false;
    bool RemoveChar = false;
    bool CaseSensitive = false;
    int LeftMode = 0;
    int RightMode = 0;
    QString LeftChars;
    QString RightChars;
    QString Desc;
};

// The node's trigger stream in version 3 (version byte, then one record per
// trigger; little-endian integers, texts as byte length + UTF-16LE).
QByteArray BuildTriggerStreamV3(const TOldTriggerFields &F);

// One row of an old phrase table and its converted form.
struct TOldPhraseContent {
    int ViewMode = 0;
    QVariant Plain, Rtf, Html, Rtf1;  // stored values (NULL allowed)
};
struct TNewPhraseContent {
    QVariant Plain, Rtf, Html, Rtf1;
};
// Key: the built-in scrambling key of local databases.
TNewPhraseContent ConvertPhraseContentRow(const TOldPhraseContent &Row, const QString &Key, const QString &FileGUID,
                                          const TNodeKeyMap &Map);

// Macro parameters of an MS SQL phrase text enciphered in the current form
// from the earlier one; empty when nothing changes.
struct TEncConvPhraseContent {
    QString ID;
    int LID = 0;
    QString Plain;
    QString RTF;  // empty for NULL
};

} // namespace bvx
