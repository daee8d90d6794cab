// Trash folder, restore paths and restoring nodes to their former place.

#include "phrasedata/file_services.h"
#include "phrasedata/sql_rows.h"

namespace bvx {

QString TCustomQozData::RestoreEntry()
{
    QString desc = Description();
    desc.replace(QStringLiteral("|"), QStringLiteral("||"));
    return IDStr() + u',' + desc + u'|';
}

QString TCustomQozData::GenRestorePath()
{
    QString path;
    for (TCustomQozFolder *a = fParentData; a && a->DataType() != dtFile; a = a->ParentData())
        path = a->RestoreEntry() + path;
    return path;
}

QString TCustomQozData::RestorePath()
{
    if (!fRestorePath.isEmpty())
        return fRestorePath;
    QString path;
    for (TCustomQozFolder *a = fParentData;
         a && !a->IsTrashFolder() && a->DataType() != dtFile && a->DataType() != dtMainFile;
         a = a->ParentData()) {
        // A trashed folder keeps its own place in the path, so restoring the
        // node brings that folder back as well.
        path = a->RestoreEntry() + path;
        if (!a->fRestorePath.isEmpty()) {
            path = a->fRestorePath + path;
            break;
        }
    }
    return path;
}

bool TCustomQozData::IsInTrash() const
{
    if (!fRestorePath.isEmpty())
        return true;
    for (TCustomQozFolder *a = fParentData; a; a = a->ParentData())
        if (a->IsTrashFolder())
            return true;
    return false;
}

namespace {

// Entries of a restore path: an odd run of "|" ends an entry before its last bar.
QStringList SplitRestorePath(const QString &path)
{
    QStringList entries;
    if (path.size() < 2)
        return entries;
    qsizetype start = 0;
    qsizetype i = 1;
    while (i < path.size()) {
        if (path.at(i) != u'|') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < path.size() && path.at(j) == u'|')
            ++j;
        const qsizetype run = j - i;
        if (j < path.size() && run % 2 == 1) {
            entries << path.mid(start, j - 1 - start);
            start = j;
        }
        i = j;
    }
    if (start < path.size() - 1)
        entries << path.mid(start, path.size() - 1 - start);
    return entries;
}

} // namespace

QStringList RestorePathEntries(const QString &path)
{
    return SplitRestorePath(path);
}

QString TCustomQozData::GetRestoreDataPath(const QString &delimiter)
{
    QStringList texts;
    for (const QString &e : SplitRestorePath(RestorePath())) {
        const qsizetype comma = e.indexOf(u',');
        if (comma >= 0)
            texts << e.mid(comma + 1);
    }
    TCustomQozFile *file = ParentFile();
    const QString fileDesc = file ? file->Description() : QString();
    if (texts.isEmpty())
        return fileDesc;
    return fileDesc + delimiter + texts.join(delimiter);
}

bool TCustomQozData::MoveToTrash(bool updateSQL)
{
    TCustomQozFile *file = ParentFile();
    if (!file)
        return false;
    TCustomQozFolder *trash = file->FindFolderByTag(TrashFolderTag);
    if (!trash || trash == this || !fParentData)
        return false;
    const QString path = updateSQL ? GenRestorePath() : QString();
    TCustomQozFolder *parent = fParentData;
    if (!parent->Remove(this))
        return false;
    if (!trash->InsertAfter(trash->LastChild(), this, false, true, true)) {
        // Put the node back where it was when the trash refuses it.
        parent->InsertAfter(parent->LastChild(), this, false, true, false);
        return false;
    }
    if (updateSQL && IsSQL())
        if (TDBQuery *q = file->Query2(); q && !GetIDStrNoReg().isEmpty()) {
            try {
                sqlrows::Prepared(q, QStringLiteral("UPDATE data SET pid = :pid, restorepath = :rpath, "
                                                    "moddate = :mdate WHERE id = :id"));
                q->SetParam(QStringLiteral("pid"), trash->IDStr());
                q->SetParam(QStringLiteral("rpath"), path);
                // The client's clock in UTC: a Firebird server's own time is local.
                q->SetParam(QStringLiteral("mdate"), sqlrows::NowUTC());
                q->SetParam(QStringLiteral("id"), IDStr());
                q->ExecSQL();
                sqlrows::CommitIfActive(q);
            } catch (const std::exception &e) {
                sqlrows::LogText(QStringLiteral("Failed to move to trash: ") + QString::fromUtf8(e.what()), 8);
            }
        }
    return true;
}

TCustomQozData *TCustomQozData::RestoreFromTrash(TCustomQozData *target)
{
    auto *folder = dynamic_cast<TCustomQozFolder *>(target);
    if (folder && fParentData) {
        TCustomQozFolder *from = fParentData;
        if (from->Remove(this) && !folder->InsertAfter(folder->LastChild(), this, false, true, true))
            from->InsertAfter(from->LastChild(), this, false, true, false);
    }
    return this;
}

TCustomQozData *TCustomQozFolder::RestoreFromTrash(TCustomQozData *target)
{
    return TCustomQozData::RestoreFromTrash(target);
}

TCustomQozFolder *TCustomQozFolder::ProcRestoreFolder(const QString &pathID)
{
    TCustomQozFile *file = ParentFile();
    TQozMainFile *main = ParentMainFile();
    if (!file || !main)
        return this;
    const qsizetype comma = pathID.indexOf(u',');
    if (comma < 0)
        return this;
    const QString key = pathID.left(comma);
    const QString desc = pathID.mid(comma + 1);
    if (auto *byID = dynamic_cast<TCustomQozFolder *>(file->GetDataByID(key));
        byID && byID->ParentData() == this)
        return byID;
    if (TCustomQozFolder *byDesc = FindFolderByDesc(desc))
        return byDesc;
    return dynamic_cast<TCustomQozFolder *>(
        InsertNew(fLastChild, dtFolder, desc, main->GetUserName(), true));
}

void TCustomQozFolder::DeleteUnneededTrashs()
{
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(
                                              static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    TCustomQozFolder *trash = file ? file->GetTrashFolder() : nullptr;
    std::vector<TCustomQozFolder *> surplus;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = c->AsFolder(); f && f->Tag() == TrashFolderTag && f != trash)
            surplus.push_back(f);
    for (TCustomQozFolder *f : surplus) {
        // Items of a surplus trash stay in the trash that is kept.
        if (trash) {
            while (TCustomQozData *item = f->FirstChild()) {
                const QString keep = item->RestorePath();
                if (!f->Remove(item))
                    break;
                trash->InsertAfter(trash->LastChild(), item, false, true, false);
                item->SetRestorePath(keep);
            }
        }
        f->Delete(false);
    }
    if (trash && trash != fLastChild && trash->ParentData() == this && Remove(trash))
        InsertAfter(fLastChild, trash, false, true, false);
}

} // namespace bvx
