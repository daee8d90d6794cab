// Files and tags of database phrases: "embfiles" rows of the current level
// (else level 1), the file rows of versions ("historyfiles") and the tag
// links ("tags", "taglevels", "datatags").

#include "phrasedata/sql_rows.h"

#include "database/row_helpers.h"
#include "foundation/errors.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QFile>
#include <QFileInfo>

#include <set>

namespace bvx {

using namespace sqlrows;

namespace {

enum TFileKind { fkGraphic = 0, fkOLE = 1, fkHTMLImage = 2, fkRecording = 3, fkEmbedded = 4 };

TDBQuery *Reset(TDBQuery *q, const QString &sql)
{
    q->Close();
    q->ClearParams();
    q->SetSQL(sql);
    return q;
}

QDateTime LastWrite(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.lastModified() : QDateTime::currentDateTime();
}

} // namespace

// ---------------------------------------------------------------- loading files

void TQozPhrase::TakeFileRow(TDBQuery &q, bool logWriteFailure)
{
    const int kind = int(Int(q, QStringLiteral("type"), 0));
    const QString stored = Text(q, QStringLiteral("filename"));
    const QByteArray data = Bytes(q, QStringLiteral("data"));
    if (kind == fkGraphic) {
        fGraphicFileName = stored;
        const QString suffix = QFileInfo(stored).suffix();
        fGraphicExt = suffix.isEmpty() ? QString() : u'.' + suffix;
        fGraphic = data;
        return;
    }
    if (kind == fkOLE) {
        fOLEFileName = stored;
        fOLE = data;
        return;
    }
    if (kind < fkHTMLImage || kind > fkEmbedded)
        return;
    // Names from rows are reduced to a base name inside the phrase's own folder.
    const QString name = SafeBaseName(stored);
    if (name.isEmpty()) {
        LogText(QStringLiteral("Error loading data: ") + stored, -1);
        return;
    }
    const QString path = FilesFolder() + name;
    QFile::remove(path);
    const bool written = WriteFileNoFollow(path, data);
    if (!written && logWriteFailure)
        LogText(QStringLiteral("Failed to write file: ") + path, -1);
    if (kind == fkHTMLImage) {
        if (!fHTMLImages.contains(name))
            fHTMLImages << name;
    } else if (kind == fkRecording) {
        if (!fSQFiles.contains(name))
            fSQFiles << name;
        fSQTimes[name] = LastWrite(path);
    } else {
        const qsizetype at = fFiles.indexOf(name);
        RegisterEmbFile(name, int(at));
        // A file just read from its row is not changed.
        fFileChanged[int(at < 0 ? fFiles.size() - 1 : at)] = false;
    }
}

void TQozPhrase::AddEmbFileFromQuery(TDBQuery &q)
{
    TakeFileRow(q, true);
}

void TQozPhrase::LoadEmbFilesSQL()
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return;
    StartLoadingEmbFiles();
    Reset(q, QStringLiteral("SELECT * FROM embfiles WHERE id = :id1 AND lid = (SELECT MAX(lid) FROM "
                            "embfiles WHERE id = :id2 AND (lid = :lid OR lid = 1)) ORDER BY fid"));
    q->SetParam(QStringLiteral("id1"), GetIDStrNoReg());
    q->SetParam(QStringLiteral("id2"), GetIDStrNoReg());
    q->SetParam(QStringLiteral("lid"), CurrentLevelID());
    q->Open();
    for (; !q->Eof(); q->Next())
        AddEmbFileFromQuery(*q);
    q->Close();
    EndLoadingEmbFiles();
}

void TQozPhrase::LoadHistoryFiles(int hid)
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return;
    StartLoadingEmbFiles();
    Reset(q, QStringLiteral("SELECT * FROM historyfiles WHERE hid = :hid"));
    q->SetParam(QStringLiteral("hid"), hid);
    q->Open();
    for (; !q->Eof(); q->Next())
        TakeFileRow(*q, false);
    q->Close();
}

// ---------------------------------------------------------------- saving files

void TQozPhrase::SaveFilesSQL()
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return;
    const int level = CurrentLevelID();
    auto remove = [&](int kind, const QString *name) {
        Reset(q, QStringLiteral("DELETE FROM embfiles WHERE id = :id AND lid = :lid AND type = :type") +
                     (name ? QStringLiteral(" AND filename = :fn") : QString()));
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("lid"), level);
        q->SetParam(QStringLiteral("type"), kind);
        if (name)
            q->SetParam(QStringLiteral("fn"), Cut(*name, SQLKeyTextLength));
        q->ExecSQL();
    };
    if (!fOldGraphicFileName.isEmpty() && fOldGraphicFileName != fGraphicFileName)
        remove(fkGraphic, nullptr);
    if (!fOldOLEFileName.isEmpty() && fOldOLEFileName != fOLEFileName)
        remove(fkOLE, nullptr);
    const struct {
        const QStringList *old, *now;
        int kind;
    } lists[] = {{&fOldHTMLImages, &fHTMLImages, fkHTMLImage},
                 {&fOldSQFiles, &fSQFiles, fkRecording},
                 {&fOldFiles, &fFiles, fkEmbedded}};
    for (const auto &l : lists)
        for (const QString &name : *l.old)
            if (!l.now->contains(name))
                remove(l.kind, &name);

    auto save = [&](int kind, const QString &name, const QByteArray &data, bool overwrite) {
        q->Close();
        SaveEmbeddedFile(*q, key, level, overwrite, data, name, kind);
    };
    auto fileBytes = [&](const QString &name) {
        bool ok = false;
        const QByteArray data = ReadFileBytes(FileIn(name), &ok);
        if (!ok)
            throw EQozFileError(QStringLiteral("Cannot open file: ") + name);
        return data;
    };
    if (!fGraphicFileName.isEmpty() && !fGraphic.isEmpty())
        save(fkGraphic, fGraphicFileName, fGraphic, false);
    if (!fOLEFileName.isEmpty() && !fOLE.isEmpty())
        save(fkOLE, fOLEFileName, fOLE, false);
    for (const QString &name : fHTMLImages)
        save(fkHTMLImage, name, fileBytes(name), false);
    for (const QString &name : fSQFiles)
        save(fkRecording, name, fileBytes(name), true);
    for (int i = 0; i < fFiles.size(); ++i) {
        const bool changed = fFileChanged.value(i, false);
        save(fkEmbedded, fFiles.at(i), fileBytes(fFiles.at(i)), changed);
        fFileChanged[i] = false;
    }
    EndLoadingEmbFiles();
}

// ---------------------------------------------------------------- tags

TDBQuery *TQozPhrase::TagQuery() const
{
    return IsSQL() ? NodeQuery() : nullptr;
}

qint64 TQozPhrase::TagID(const QString &tag) const
{
    return fTagIDs.value(tag.toLower(), -1);
}

void TQozPhrase::LinkTagSQL(const QString &tag)
{
    TDBQuery *q = TagQuery();
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return;
    try {
        TNodeTransaction tx(q, fDataLocked);
        q->Close();
        const qint64 tid = AddItemTag(*q, tag, CurrentLevelID(), key);
        tx.Commit();
        if (tid >= 0)
            fTagIDs[tag.toLower()] = tid;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to save tag: ") + QString::fromUtf8(e.what()), 8);
    }
}

void TQozPhrase::UnlinkTagSQL(const QString &tag)
{
    TDBQuery *q = TagQuery();
    const qint64 tid = fTagIDs.take(tag.toLower());
    if (!q || tid <= 0)
        return;
    try {
        TNodeTransaction tx(q, fDataLocked);
        q->Close();
        RemoveItemTag(*q, tid, GetIDStrNoReg());
        tx.Commit();
    } catch (const std::exception &) {
    }
}

void TQozPhrase::SaveImportedTagsSQL()
{
    for (const QString &tag : fTags)
        LinkTagSQL(tag);
}

void TQozPhrase::TakeSQLTags(const QStringList &names, const QList<qint64> &ids)
{
    // Most phrases have no tags before or after: nothing to register again.
    if (names.isEmpty() && fTags.isEmpty() && fTagIDs.isEmpty())
        return;
    UnregisterTags();
    fTags.clear();
    fTagIDs.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (datatext::ListContains(fTags, names.at(i)))
            continue;
        InsertTagSorted(names.at(i));
        fTagIDs[names.at(i).toLower()] = ids.value(i, -1);
    }
    RegisterTags();
}

void TQozPhrase::LoadTagsSQL()
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return;
    Reset(q, QStringLiteral("SELECT name, maxlid.tid FROM tags INNER JOIN ( SELECT MAX(lid) lid, "
                            "taglevels.tid FROM taglevels INNER JOIN datatags ON (datatags.tid = "
                            "taglevels.tid AND datatags.id = :id) WHERE (lid = :lid OR lid = 1) GROUP "
                            "BY taglevels.tid) AS maxlid ON (maxlid.tid = tags.tid)"));
    q->SetParam(QStringLiteral("id"), GetIDStrNoReg());
    q->SetParam(QStringLiteral("lid"), CurrentLevelID());
    q->Open();
    QStringList names;
    QList<qint64> ids;
    for (; !q->Eof(); q->Next()) {
        names << q->AsString(0);
        ids << q->AsInteger(1, -1);
    }
    q->Close();
    CommitIfActive(q);
    TakeSQLTags(names, ids);
}

// ---------------------------------------------------------------- whole files

void TCustomQozFile::LoadSQLTags(const QString &pidStr)
{
    TDBQuery *q = Query();
    if (!q || !SQLConnected())
        return;
    const QString cond = pidStr.isEmpty() ? QStringLiteral("1=1") : pidStr;
    try {
        QHash<QString, std::pair<QStringList, QList<qint64>>> tags;
        Reset(q, QStringLiteral("SELECT datatags.id, tags.name, tags.tid FROM datatags INNER JOIN tags "
                                "ON (tags.tid = datatags.tid) WHERE datatags.id IN (SELECT id FROM "
                                "data WHERE datatype = 4 AND (%1)) AND datatags.tid IN (SELECT tid "
                                "FROM taglevels WHERE lid = :lid OR lid = 1)")
                     .arg(cond));
        q->SetParam(QStringLiteral("lid"), CurPhraseLevel());
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto &t = tags[q->AsString(0)];
            t.first << q->AsString(1);
            t.second << q->AsInteger(2, -1);
        }
        Reset(q, QStringLiteral("SELECT id FROM data WHERE datatype = 4 AND (%1)").arg(cond));
        q->Open();
        QStringList keys;
        for (; !q->Eof(); q->Next())
            keys << q->AsString(0);
        q->Close();
        CommitIfActive(q);
        for (const QString &key : keys)
            if (auto *phrase = dynamic_cast<TQozPhrase *>(GetDataByID(key))) {
                const auto t = tags.value(key);
                phrase->TakeSQLTags(t.first, t.second);
            }
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load tags: ") + QString::fromUtf8(e.what()), 8);
    }
}

void TCustomQozFile::LoadEmbFiles(const QString &queryStr)
{
    TDBQuery *q = Query();
    if (!q || !SQLConnected())
        return;
    const QString sql = queryStr.isEmpty()
                            ? QStringLiteral("SELECT * FROM embfiles WHERE lid = :lid OR lid = 1 "
                                             "ORDER BY id, lid DESC, fid")
                            : queryStr;
    auto open = [&] {
        Reset(q, sql);
        if (queryStr.isEmpty())
            q->SetParam(QStringLiteral("lid"), CurPhraseLevel());
        q->Open();
    };
    try {
        // The highest level that has rows, per phrase.
        QHash<QString, qint64> top;
        open();
        for (; !q->Eof(); q->Next()) {
            const QString key = Text(*q, QStringLiteral("id"));
            top[key] = std::max(top.value(key, 0), Int(*q, QStringLiteral("lid"), 1));
        }
        open();
        std::vector<TQozPhrase *> started;
        std::set<TQozPhrase *> seen;
        for (; !q->Eof(); q->Next()) {
            const QString key = Text(*q, QStringLiteral("id"));
            auto *phrase = dynamic_cast<TQozPhrase *>(GetDataByID(key));
            if (!phrase || Int(*q, QStringLiteral("lid"), 1) != top.value(key))
                continue;
            if (seen.insert(phrase).second) {
                phrase->StartLoadingEmbFiles();
                started.push_back(phrase);
            }
            phrase->AddEmbFileFromQuery(*q);
        }
        q->Close();
        CommitIfActive(q);
        for (TQozPhrase *p : started)
            p->EndLoadingEmbFiles();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load embedded files: ") + QString::fromUtf8(e.what()), 8);
    }
}

} // namespace bvx
