// Keys of nodes, their unique paths across files, links and readable paths.

#include "phrasedata/data_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/node_xml.h"

namespace bvx {

namespace {
// From this schema version on, the database key of a node is its fUUID text; below it, the key is
// the integer fID.
constexpr int kUuidKeyVersion = 16000008;
}

// Hands out a number on first need: a negative fID gets one from the file, while 0 gets one only
// if the node is not the file itself and not in a connected database. Asking can mark the node
// modified, through SetID.
int TCustomQozData::ID()
{
    TCustomQozFile *file = ParentFile();
    if (file && (fID < 0 || (fID == 0 && file != this && !IsSQL())))
        SetID(file->NewID(this));
    return fID;
}

// The old number leaves the file's register before fID changes, and the new one enters after it.
// Zero and negative numbers stay unregistered.
void TCustomQozData::SetID(int value)
{
    if (value == fID)
        return;
    TCustomQozFile *file = ParentFile();
    if (fID > 0 && file)
        file->UnregisterID(fID, this);
    fID = value;
    if (value > 0 && file)
        file->RegisterID(value, this);
    DoModified(false);
}

// Creates and registers the UUID on first need. An empty answer from NewUUID is not registered, so
// the next call asks again.
QString TCustomQozData::GetUUID()
{
    TCustomQozFile *file = ParentFile();
    if (fUUID.isEmpty() && file) {
        fUUID = file->NewUUID(this);
        if (!fUUID.isEmpty())
            file->RegisterUID(fUUID, this);
    }
    return fUUID;
}

// Unlike SetID, this does not mark the node modified, so a loader can call it while it reads a
// row.
void TCustomQozData::SetUUID(const QString &value)
{
    if (value == fUUID)
        return;
    TCustomQozFile *file = ParentFile();
    if (!fUUID.isEmpty() && file)
        file->UnregisterUID(fUUID, this);
    fUUID = value;
    if (file && !value.isEmpty())
        file->RegisterUID(value, this);
}

QString TCustomQozData::IDStr()
{
    if (SQLDBVersion() < kUuidKeyVersion) {
        // Called for its effect: the node gets a UUID even where the number serves as key.
        GetUUID();
        return fID < 0 ? QString() : QString::number(fID);
    }
    ID();
    return GetUUID();
}

// Old schemas need the file's GUID in front, as in "G|42", because numbers are given out per file.
// A UUID stands alone.
QString TCustomQozData::GetUniqueDataPath()
{
    if (SQLDBVersion() < kUuidKeyVersion) {
        TCustomQozFile *file = ParentFile();
        const QString guid = file ? file->GetFileGUID() : QString();
        return guid + u'|' + QString::number(ID());
    }
    return GetUUID();
}

// Swaps this file's own GUID for its export GUID. With own "G" and export "E", "G|7" becomes
// "E|7", "G|x" becomes "E|1" and a bare "G" becomes "E|0". Paths with another GUID come back
// unchanged.
QString TCustomQozData::GetExportPath(const QString &path)
{
    TCustomQozFile *file = ParentFile();
    if (path.isEmpty() || !file)
        return path;
    QString guid;
    int number = 0;
    const qsizetype bar = path.indexOf(u'|');
    if (bar < 0) {
        guid = path;
    } else {
        guid = path.left(bar);
        bool ok = false;
        number = path.mid(bar + 1).toInt(&ok);
        if (!ok)
            number = 1;
    }
    if (guid == file->GetFileGUID())
        return file->GetExportGUID() + u'|' + QString::number(number);
    return path;
}

// ---------------------------------------------------------------- links

TCustomQozData *TCustomQozData::PathHook(const QString &path, bool activeOnly) const
{
    TQozMainFile *main = ParentMainFile();
    if (!main || path.isEmpty())
        return nullptr;
    TCustomQozData *d = main->FindDataByPath(path, activeOnly);
    if (d && activeOnly && d->IsInTrash())
        return nullptr;
    return d;
}

// A found target is kept for later calls. A missing one stays null, so the next call searches
// again.
TCustomQozData *TCustomQozData::LinkData()
{
    if (fLinkData)
        return fLinkData;
    fLinkData = PathHook(fLinkPath, true);
    return fLinkData;
}

void TCustomQozData::LinkTo(TCustomQozData *data)
{
    if (fDataType == dtSeparator || !data)
        return;
    fIsLink = true;
    fLinkData = data;
    // Must be set before UpdateLinkState, which drops the pointer of a node shown in the tree and
    // finds the target again by this path.
    fLinkPath = data->GetUniqueDataPath();
    UpdateLinkState();
    DoModified(true);
    SaveAllSQL(false);
}

void TCustomQozData::UpdateLinkPath(const QString &newPath)
{
    fLinkPath = newPath;
    // Without this mark TQozData::SaveMainSQL returns before it writes the path, unless
    // ForceSaveData is set.
    DataModified = true;
    SaveMainSQL();
    UpdateLinkState();
}

void TCustomQozData::UpdateLinkState()
{
    if (TQozMainFile *main = ParentMainFile(); main && main != this) {
        if (fIsLink)
            main->RegisterLinkQuery(this);
        else
            main->UnRegisterLinkQuery(this);
    }
    if (!fTreeNode)
        return;
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *tree = main ? main->ParentPhraseTree() : nullptr;
    fLinkData = nullptr;
    TCustomQozData *target = fIsLink ? LinkData() : nullptr;
    // A link without a reachable target is shown with its own data, still marked as a link.
    if (tree)
        tree->SetData(fTreeNode, target ? target : this, fIsLink ? this : nullptr);
    UpdateTreeNode();
}

// Drops the target pointer but keeps fIsLink and fLinkPath, so LinkData can find the target again.
void TCustomQozData::FreeLink()
{
    fLinkData = nullptr;
    TQozMainFile *main = ParentMainFile();
    if (fTreeNode && main && main->ParentPhraseTree())
        main->ParentPhraseTree()->SetData(fTreeNode, this, this);
    UpdateTreeNode();
}

// ---------------------------------------------------------------- readable paths

namespace {

// Ancestors below the main file, from the top down.
std::vector<TCustomQozData *> Ancestors(const TCustomQozData *node)
{
    std::vector<TCustomQozData *> list;
    for (TCustomQozData *a = node->ParentData(); a && a->DataType() != dtMainFile;
         a = a->ParentData())
        list.insert(list.begin(), a);
    return list;
}

QString ApplyHint(QString path)
{
    // A path of 200 characters keeps its last 126, the end nearest to the node.
    if (path.size() > 128)
        path = QStringLiteral("...") + path.right(126);
    const QString format = TranslateStr(1013);
    return format.isEmpty() ? path : format.arg(path);
}

} // namespace

QString TCustomQozData::GetDataPath(const QString &delimiter, bool addHintText)
{
    QStringList parts;
    for (TCustomQozData *a : Ancestors(this))
        parts << a->Description();
    QString path = parts.join(delimiter);
    if (addHintText && !path.isEmpty())
        path = ApplyHint(path);
    return path;
}

QString TCustomQozData::GetFullDataPath(const QString &delimiter, bool addHintText)
{
    QStringList parts;
    for (TCustomQozData *a : Ancestors(this))
        parts << a->Description();
    parts << Description();
    QString path = parts.join(delimiter);
    return addHintText ? ApplyHint(path) : path;
}

// Built from the parent upward, so a long path loses its top folders. Descriptions count in full
// and each delimiter as 3, whatever its length; markup is not counted. Descriptions of 60, 50 and
// 30 give 60, 113 and 146, so the third becomes "...".
QString TCustomQozData::GetHTMLDataPath(const QString &delimiter)
{
    QString result;
    int count = 0;
    for (TCustomQozData *a = fParentData; a && a->DataType() != dtMainFile; a = a->ParentData()) {
        QString piece;
        if (!result.isEmpty()) {
            piece = delimiter;
            count += 3;
        }
        count += int(a->Description().size());
        if (count > 128) {
            result = QStringLiteral("...") + piece + result;
            break;
        }
        // The link names the folder by its unique path, looked up again on a click.
        const QString link =
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(XMLEscape(a->GetUniqueDataPath()), XMLEscape(a->Description()));
        result = link + piece + result;
    }
    return result;
}

QString TCustomQozData::GetComparePath()
{
    QStringList parts;
    for (TCustomQozData *a : Ancestors(this)) {
        // Files enter by index, so their descriptions do not affect the comparison.
        if (a->IsFileNode())
            parts << QString::number(static_cast<TCustomQozFile *>(a)->GetFileIndex());
        else
            parts << a->Description();
    }
    return parts.join(u'-');
}

// Counts the main file too, which the readable paths leave out: its direct children have depth 1.
int TCustomQozData::DataDepthLevel() const
{
    int n = 0;
    for (TCustomQozData *a = fParentData; a; a = a->ParentData())
        ++n;
    return n;
}

// ---------------------------------------------------------------- kind queries

bool TCustomQozData::IsTE() const
{
    const TCustomQozFile *f = ParentFile();
    return f && f->IsTEFile();
}

bool TCustomQozData::IsTE5() const
{
    const TCustomQozFile *f = ParentFile();
    return f && f->IsTE5File();
}

bool TCustomQozData::IsMobile() const
{
    const TCustomQozFile *f = ParentFile();
    return f && f->IsMobileFile();
}

bool TCustomQozData::IsTemplate()
{
    return fParentData && fParentData->IsTemplate();
}

// The search starts at the parent, so a dynamic folder is not inside itself. With nested ones the
// nearest is returned.
TCustomQozFolder *TCustomQozData::IsInDynFolder() const
{
    for (TCustomQozFolder *a = fParentData; a; a = a->ParentData())
        if (a->DataType() == dtDynamicFolder)
            return a;
    return nullptr;
}

bool TCustomQozData::IsInExtraFolder() const
{
    for (TCustomQozFolder *a = fParentData; a; a = a->ParentData())
        if (a->DataType() == dtExtendedFile)
            return true;
    return false;
}

} // namespace bvx
