#pragma once
// Merging a whole phrase database file (".qozdb") or an update package
// (".qozdbupd") into a folder of a local phrase database, table by table
// with one statement each: the source file is attached to the target's
// connection, identifiers the target already has get new ones (children,
// autotext links and phrase references follow them), users, groups,
// domains, tags and levels are matched by name, and rows left without their
// parent are removed. The whole merge is one transaction: a failure leaves
// the target as it was.
#include <QString>

#include <functional>

namespace bvx
{

class TAnyDBData;

struct TDBImportRequest {
    // The source file.
    QString FileName;
    // The id of the folder (or file root) the rows go into.
    QString TargetID;
    // -1: the source's root merges into the target itself (the target takes
    // its levels and rights); 0 or more: the imported top-level items take
    // that place among the target's children.
    int Position = -1;
    // An update package: rows keep their parents, those whose parent the
    // target lacks land directly under the target.
    bool UpdatePackage = false;
    // The target folder is inactive: imported folders become inactive too.
    bool TargetInactive = false;
    // Levels the target lacks are added (not for a file synchronised through
    // a shared folder, whose levels come from there).
    bool AddLevels = true;
    // The current user's name, the last modifier of every imported row.
    QString UserName;
    // Asks for the source's password (the file name is given); false: the
    // user cancelled.
    std::function<bool(const QString &FileName, QString &Password)> AskPassword;
    // Tests the file password of the source's root (its stored form); false:
    // refused, nothing is imported.
    std::function<bool(const QString &StoredPassword)> CheckRootPassword;
};

struct TDBImportResult {
    enum TStatus { Imported, Empty, Cancelled, Failed };
    TStatus Status = Failed;
    // The highest data row of the target before the import (-1: none); rows
    // above it are the imported ones.
    qint64 RowIDBefore = -1;
    qint64 ItemsBefore = 0;
    qint64 ItemsAfter = 0;
    int SourceVersion = 0;
    // The ids that were replaced, old to new.
    int ReIdentified = 0;
    QString Error;
};

// Runs the merge on Target's open SQLite connection.
TDBImportResult ImportPhraseDatabaseRows(TAnyDBData &Target, const TDBImportRequest &Request);

// Rewrites the phrase references ("{#insert ID}" and the other macros that
// name a phrase by id) of Text through the old-to-new id pairs of Map;
// true when something changed.
bool RewritePhraseReferences(QString &Text, const std::function<QString(const QString &OldID)> &Map);

} // namespace bvx
