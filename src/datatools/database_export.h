#pragma once
// Writing items of a local phrase database into a new phrase database file
// set-wise: the new file is attached to the source's connection and each
// table's rows of the exported subtrees are copied with one statement. The
// file is written under a temporary name in the target's folder and takes
// the target's name only when every row arrived; an old file of that name
// survives a failure.
#include <QString>
#include <QStringList>

namespace bvx
{

class TAnyDBData;

struct TDBExportRequest {
    // The new file.
    QString FileName;
    // The row that becomes the new file's root: the exported folder itself,
    // or (DummyMain) the parent of the exported items.
    QString RootID;
    // The root only holds the exported items (a single phrase, a selection).
    bool DummyMain = true;
    // The exported items below a dummy root (their subtrees go along).
    QStringList ItemIDs;
    // Without the identity of this computer's users: the users are "*" and
    // the exporting program's user, every folder readable by all users.
    bool Clean = false;
    // The password the new file is encrypted with besides the built-in key.
    QString EncPwd;
};

struct TDBExportResult {
    bool Ok = false;
    // Items written (the root not counted).
    int Items = 0;
    QString Error;
};

// The user name a clean export writes as owner of every row.
constexpr char kCleanExportUser[] = "morvanemedia";

TDBExportResult ExportPhraseDatabaseRows(TAnyDBData &Source, const TDBExportRequest &Request);

} // namespace bvx
