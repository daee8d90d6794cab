// Node lifecycle, descriptions and the change protocol.

#include "foundation/errors.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>

namespace bvx {

DataModelServices &Services()
{
    static DataModelServices services;
    return services;
}

DataModelFlags &Flags()
{
    static DataModelFlags flags;
    return flags;
}

QString TranslateStr(int id)
{
    const LanguageTexts *l = Services().language;
    return l ? l->TranslateStr(id) : QString();
}

QString TranslateStrOr(int id, const char *Fallback)
{
    const QString t = TranslateStr(id);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

void KeepInterfaceResponsive()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) {
        timer.start();
        return;
    }
    if (timer.elapsed() >= 20) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        timer.restart();
    }
}

int CheckedEnum(int v, int lo, int hi, const char *what)
{
    if (v < lo || v > hi)
        throw ERangeError(QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(v));
    return v;
}

void AppendUtf16(QByteArray &stream, const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        stream.append(char(u & 0xFF));
        stream.append(char(u >> 8));
    }
}

// ---------------------------------------------------------------- creation

namespace {

std::map<TQozDataType, NodeConstructor> &KindRegistry()
{
    static std::map<TQozDataType, NodeConstructor> registry;
    return registry;
}

} // namespace

void RegisterNodeKind(TQozDataType kind, NodeConstructor ctor)
{
    KindRegistry()[kind] = std::move(ctor);
}

std::unique_ptr<TCustomQozData> CreateNode(TQozDataType kind, TCustomQozData *pMain,
                                           TCustomQozData *pFile, TCustomQozData *pData,
                                           const QString &nDesc, const QString &nOwner)
{
    std::unique_ptr<TCustomQozData> node;
    switch (kind) {
    case dtMainFile:
        throw EQozDataError(TranslateStr(900));
    case dtFolder:
        node = std::make_unique<TQozFolder>(pMain, pFile, pData, nDesc, nOwner);
        break;
    case dtPhrase:
        node = std::make_unique<TQozPhrase>(pMain, pFile, pData, nDesc);
        break;
    case dtVariable:
        node = std::make_unique<TQozVariable>(pMain, pFile, pData, nDesc);
        break;
    case dtSeparator:
        node = std::make_unique<TQozSeparator>(pMain, pFile, pData, nDesc);
        break;
    default: {
        auto it = KindRegistry().find(kind);
        if (it == KindRegistry().end() || !it->second)
            return nullptr;
        node = it->second(pMain, pFile, pData, nDesc, nOwner);
        if (!node)
            return nullptr;
    }
    }
    node->AfterConstruction();
    return node;
}

// ---------------------------------------------------------------- TCustomQozData

TCustomQozData::TCustomQozData(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                               TCustomQozData *pData, const QString &nDesc)
    : fDataType(kind)
{
    fParentData = pData ? static_cast<TCustomQozFolder *>(pData) : nullptr;
    fParentMainFile = pMain ? pMain : (kind == dtMainFile ? this : nullptr);
    fParentFile = IsFileNode() ? this : pFile;
    fDescription = nDesc;
    fCreateDate = QDateTime::currentDateTimeUtc();
    fModDate = fCreateDate;
    if (fParentData) {
        TCustomQozData *last = fParentData->LastChild();
        fPosition = last ? last->Position() + 1 : 0;
    }
}

void TCustomQozData::AfterConstruction()
{
    if (fParentData) {
        if (fParentMainFile)
            CreateTreeNode();
    } else if (fParentMainFile == this) {
        CreateTreeNode();
    }
}

TCustomQozData::~TCustomQozData()
{
    if (fParentMainFile && fParentMainFile != this)
        ParentMainFile()->NodeFreed(this);
    ReleaseLockState();
    if (TCustomQozFile *file = IsFileNode() ? nullptr : ParentFile()) {
        if (fID > 0)
            file->UnregisterID(fID, this);
        if (!fUUID.isEmpty())
            file->UnregisterUID(fUUID, this);
    }
    RemoveTreeNode(true);
}

TCustomQozFolder *TCustomQozData::AsFolder()
{
    return fIsFolder ? static_cast<TCustomQozFolder *>(this) : nullptr;
}

TQozData *TCustomQozData::AsData()
{
    return dynamic_cast<TQozData *>(this);
}

bool TCustomQozData::IsFileNode() const
{
    return fDataType == dtMainFile || fDataType == dtFile || fDataType == dtExtendedFile;
}

TQozMainFile *TCustomQozData::ParentMainFile() const
{
    return static_cast<TQozMainFile *>(fParentMainFile);
}

TCustomQozFile *TCustomQozData::ParentFile() const
{
    return static_cast<TCustomQozFile *>(fParentFile);
}

bool TCustomQozData::IsChildOf(const TCustomQozData *data) const
{
    for (const TCustomQozData *n = this; n; n = n->fParentData)
        if (n == data)
            return true;
    return false;
}

int TCustomQozData::SQLDBVersion() const
{
    const TCustomQozFile *file = ParentFile();
    return file && IsSQL() ? file->SQLDBVersion() : 0;
}

bool TCustomQozData::IgnoreMacros() const
{
    const TCustomQozFile *file = ParentFile();
    return file && file->DataType() == dtExtendedFile && file->ExType() == 0;
}

void TCustomQozData::SetColor(quint32 value)
{
    // Colour 0 means "none" in stored files; black is kept as the nearest colour.
    if (value == 0)
        value = 0x000001;
    if (value == fColor || !CheckCanChange(false, false))
        return;
    fColor = value;
    UpdateVisuals();
    if (TQozMainFile *main = ParentMainFile())
        main->RepaintTree();
    DoModified(true);
}

void TCustomQozData::SetCreateDate(const QDateTime &v)
{
    if (v == fCreateDate)
        return;
    fCreateDate = v;
    DoModified(false);
}

// ---------------------------------------------------------------- descriptions

QString TCustomQozData::Description() const
{
    if (fDataType == dtFolder && IsTrashFolder()) {
        const QString t = TranslateStr(3430);
        return t.isEmpty() ? fDescription : t;
    }
    return fDescription;
}

QString TCustomQozData::NonEmptyDescription() const
{
    if (!fDescription.isEmpty())
        return fDescription;
    switch (fDataType) {
    case dtPhrase: {
        auto *p = const_cast<TQozPhrase *>(static_cast<const TQozPhrase *>(this));
        switch (p->StoredViewMode()) {
        case 1: return TranslateStr(1002);
        case 3: return TranslateStr(999);
        case 4: return TranslateStr(1017);
        case 6: return TranslateStr(4262);
        default: return TranslateStr(1001);
        }
    }
    case dtVariable: return TranslateStr(1006);
    case dtFolder:
    case dtTEGroup: return TranslateStr(1005);
    case dtTEData: return TranslateStr(1001);
    case dtFile: {
        const auto *f = static_cast<const TCustomQozFile *>(this);
        if (f->FileType() == 4 && f->DBDriverType() == 2)
            return TranslateStr(2979);
        return TranslateStr(2976 + f->FileType());
    }
    case dtMainFile: return QStringLiteral("Brevantix");
    case dtExtendedFile: {
        const auto *f = static_cast<const TCustomQozFile *>(this);
        switch (f->ExType()) {
        case 0: return TranslateStr(330);
        case 1: return TranslateStr(332);
        case 2: return TranslateStr(334);
        default: return {};
        }
    }
    default: return {};
    }
}

void TCustomQozData::SetDescription(const QString &value)
{
    if (value == Description())
        return;
    fDescription = datatext::TrimBlanks(value);
    if (fDescription.isEmpty())
        fDescription = NonEmptyDescription();
    fDescNeedUpdate = true;
    UpdateVisuals();
    DoModified(true);
}

void TCustomQozData::GenEmptyDescription()
{
    if (!fDescription.isEmpty())
        return;
    fDescription = NonEmptyDescription();
    UpdateTreeNode();
}

int TCustomQozData::CurrentLevelID()
{
    const TCustomQozFile *file = ParentFile();
    return file ? file->CurPhraseLevel() : 1;
}

// ---------------------------------------------------------------- change protocol

void TCustomQozData::DoModified(bool addSQLHistory)
{
    if (Flags().SuppressModified)
        return;
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(this) : ParentFile();
    if (!file || file->LoadingFromFile() || file->IsFileClearing())
        return;
    file->SetModified(true);
    if (!IsSQL())
        fModDate = QDateTime::currentDateTimeUtc();
    if (addSQLHistory)
        DataModified = true;
    if (fParentData && fParentData->IsTemplate())
        if (TQozMainFile *main = ParentMainFile())
            main->OnTemplatesChanged(this);
}

bool TCustomQozData::CheckCanChange(bool ignoreLoad, bool ignoreFailedLock)
{
    bool result = true;
    TCustomQozFile *file = ParentFile();
    if (file && !IsFileNode()) {
        const bool loading =
            file->LoadingFromFile() || file->IsFileClearing() || Flags().Merging;
        if (loading && !ignoreLoad)
            return true;
        result = !file->GetReadOnly(true);
    } else if (IsFileNode()) {
        file = static_cast<TCustomQozFile *>(this);
        if (ignoreLoad && (file->LoadingFromFile() || file->IsFileClearing()))
            return true;
        result = !file->GetReadOnly(true);
    }
    if (result && ParentMainFile()) {
        TCustomQozFolder *dyn = IsInDynFolder();
        if (dyn) {
            auto *d = dynamic_cast<TDynamicFolder *>(dyn);
            if (!d || !d->Updating())
                result = false;
        } else if (TCustomQozFolder *self = AsFolder()) {
            if (TQozPermissions *p = self->Permissions()) {
                TQozMainFile *main = ParentMainFile();
                result = p->CanWrite(main->GetUserName(), main->GetWorkDomain(),
                                     main->GetUserGroups(), false) == ruOK;
            }
        } else if (fParentData) {
            result = fParentData->CheckCanChange(ignoreLoad, true);
        }
    }
    if (!ignoreFailedLock && fFailedToLock)
        result = false;
    return result;
}

bool TCustomQozData::CheckCanChangeLink()
{
    bool result;
    if (fIsLink) {
        TCustomQozData *target = LinkData();
        result = target && target->CheckCanChange(false, false);
    } else {
        result = CheckCanChange(false, false);
    }
    return result && !IsInTrash();
}

bool TCustomQozData::CheckCanRead()
{
    TQozMainFile *main = ParentMainFile();
    if (!main)
        return true;
    TCustomQozFolder *folder = AsFolder();
    if (!folder)
        folder = fParentData;
    if (!folder || !folder->Permissions())
        return true;
    return folder->Permissions()->CanRead(main->GetUserName(), main->GetWorkDomain(),
                                          main->GetUserGroups(), false) == ruOK;
}

bool TCustomQozData::CheckCanMove()
{
    return CheckCanChange(false, false);
}

bool TCustomQozData::CheckCanCopy()
{
    return CheckCanRead() && (!fParentData || fParentData->CheckCanChange(false, false));
}

bool TCustomQozData::CheckCanSort()
{
    return !fParentData || fParentData->CheckCanSort();
}

bool TCustomQozData::CheckCanExport()
{
    const TCustomQozFile *file = ParentFile();
    return !file || file->GetContentVisible();
}

// ---------------------------------------------------------------- copying

void TCustomQozData::Assign(TCustomQozData *data)
{
    if (!data)
        return;
    SetDescription(data->Description());
    if (data->fIsLink) {
        fIsLink = true;
        fLinkPath = data->fLinkPath;
        fLinkData = data->fLinkData;
    } else {
        fIsLink = false;
        fLinkPath.clear();
        fLinkData = nullptr;
        fColor = data->fColor;
    }
    fCreateDate = data->fCreateDate;
    fModDate = data->fModDate;
    UpdateLinkState();
    SaveAllSQL(false);
}

qint64 TCustomQozData::Size()
{
    return 84 + 2 * qint64(fDescription.size() + fRestorePath.size() + fLastEditor.size() +
                           fCurrentEditor.size());
}

// ---------------------------------------------------------------- tree entries

bool TCustomQozData::NodeVisible()
{
    TQozMainFile *main = ParentMainFile();
    if (!main)
        return false;
    if (!CheckCanRead())
        return false;
    if (IsFileNode() || main->SingleTree() || IsFolder())
        return true;
    if (!fParentData)
        return true;
    if (fParentData->IsFocusedFolder())
        return true;
    return Services().settings.ListSubfolders && HasFocusedAncestor();
}

bool TCustomQozData::IsFocusedFolder()
{
    TQozMainFile *main = ParentMainFile();
    if (!main || !main->ParentDirTree())
        return false;
    TreeAdapter *dir = main->ParentDirTree();
    TreeEntry *f = dir->Focused();
    return f && dir->Shown(f) == this;
}

bool TCustomQozData::HasFocusedAncestor()
{
    TQozMainFile *main = ParentMainFile();
    if (!main || !main->ParentDirTree())
        return false;
    TreeAdapter *dir = main->ParentDirTree();
    TreeEntry *f = dir->Focused();
    if (!f)
        return false;
    for (TCustomQozFolder *a = fParentData; a; a = a->ParentData())
        if (a->DirTreeNode() == f || dir->Shown(f) == a)
            return true;
    return false;
}

void TCustomQozData::CreateTreeNode()
{
    TQozMainFile *main = ParentMainFile();
    if (!main || fTreeNode || !NodeVisible())
        return;
    TreeAdapter *tree = main->ParentPhraseTree();
    if (!tree)
        return;
    TCustomQozData *shown = this;
    TCustomQozData *link = nullptr;
    if (fIsLink) {
        TCustomQozData *target = LinkData();
        shown = target ? target : this;
        link = this;
    }
    if (main == this) {
        fTreeNode = tree->Root();
        tree->SetData(fTreeNode, shown, link);
    } else {
        TCustomQozData *prev = fPrevData;
        while (prev && !prev->fTreeNode)
            prev = prev->fPrevData;
        if (prev)
            fTreeNode = tree->InsertAfter(prev->fTreeNode, shown, link);
        else
            fTreeNode = tree->AddLastChild(fParentData ? fParentData->fTreeNode : nullptr, shown,
                                           link);
    }
    UpdateTreeNode();
}

void TCustomQozData::RemoveTreeNode(bool deleteEntry)
{
    if (fParentMainFile == this) {
        fTreeNode = nullptr;
        return;
    }
    TQozMainFile *main = ParentMainFile();
    if (!fTreeNode || !main)
        return;
    if (!Flags().BulkDelete && main != this)
        main->OnDeleteNode(this);
    if (TreeAdapter *tree = main->ParentPhraseTree()) {
        tree->SetData(fTreeNode, nullptr, nullptr);
        if (deleteEntry && main != this)
            tree->Delete(fTreeNode);
    }
    fTreeNode = nullptr;
}

void TCustomQozData::MoveTreeNode(TCustomQozData *oldNeighbour)
{
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *tree = main ? main->ParentPhraseTree() : nullptr;
    if (tree && fTreeNode) {
        TCustomQozData *next = fNextData;
        while (next && !next->fTreeNode)
            next = next->fNextData;
        if (next) {
            tree->MoveBefore(fTreeNode, next->fTreeNode);
        } else if (oldNeighbour) {
            TCustomQozData *n = oldNeighbour->fNextData ? oldNeighbour->fNextData : oldNeighbour;
            while (n && !n->fTreeNode)
                n = n->fPrevData;
            if (n && n != this)
                tree->MoveBefore(fTreeNode, n->fTreeNode);
            else
                tree->MoveLastChild(fTreeNode, fParentData ? fParentData->fTreeNode : nullptr);
        } else {
            tree->MoveLastChild(fTreeNode, fParentData ? fParentData->fTreeNode : nullptr);
        }
    }
    UpdateNodeVisibility(true);
    UpdateTreeNode();
}

void TCustomQozData::UpdateTreeNodePosition()
{
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *tree = main ? main->ParentPhraseTree() : nullptr;
    if (tree && fTreeNode) {
        if (fPrevData && fPrevData->fTreeNode)
            tree->MoveAfter(fTreeNode, fPrevData->fTreeNode);
        else
            tree->MoveFirstChild(fTreeNode, fParentData ? fParentData->fTreeNode : nullptr);
    }
    if (TCustomQozFolder *f = AsFolder())
        f->UpdateDirTreeNodePosition();
}

void TCustomQozData::UpdateNodeVisibility(bool repaint)
{
    if (NodeVisible()) {
        CreateTreeNode();
        if (repaint)
            RepaintNode();
    } else {
        RemoveTreeNode(true);
    }
}

void TCustomQozData::UpdateTreeNode()
{
    TQozMainFile *main = ParentMainFile();
    if (fTreeNode && main && main->ParentPhraseTree())
        main->ParentPhraseTree()->Invalidate(fTreeNode);
}

void TCustomQozData::UpdateVisuals()
{
    UpdateTreeNode();
    UpdateFloat();
}

void TCustomQozData::RepaintNode()
{
    UpdateTreeNode();
}

// ---------------------------------------------------------------- TQozData construction

TQozData::TQozData(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                   TCustomQozData *pData, const QString &nDesc)
    : TCustomQozData(kind, pMain, pFile, pData, nDesc)
{
    fLeftChars = Services().settings.CharsBefore;
    fRightChars = Services().settings.CharsAfter;
}

TQozData::~TQozData()
{
    // A node of a phrase file opened on its own (the temporary database of a
    // copy, a drag or an import) registered the triggers it was read or
    // pasted with in the program's registry like any other: they go with it,
    // or the registry would hand a typed abbreviation to a freed node.
    if (!fParentMainFile) {
        ClearTriggers();
        return;
    }
    if (!Flags().BulkDelete && fParentMainFile != this) {
        if (TQozMainFile *main = ParentMainFile()) {
            if (HotkeyRegistered)
                main->UnRegisterHotkey(fHotkey, this);
            UnregisterSingleFields();
            ClearTriggers();
        }
    }
}

bool TQozData::HasLevelData()
{
    return fHasLevelData || CurrentLevelID() == 1;
}

void TQozData::UpdateVisuals()
{
    if (!fAppsEnabled) {
        fAllowedApps.clear();
        fDeclineApps.clear();
        AllowedAppList.clear();
        DeclineAppList.clear();
        fAppsEnabled = true;
    }
    UpdateTreeNode();
    UpdateFloat();
}

void TQozData::SetDescription(const QString &value)
{
    if (fRightAutoCharsMode != 12) {
        TCustomQozData::SetDescription(value);
        return;
    }
    if (value == Description())
        return;
    UnregisterSingleFields();
    fDescription = datatext::TrimBlanks(value);
    if (fDescription.isEmpty())
        fDescription = NonEmptyDescription();
    UpdateAutotext();
    UpdateVisuals();
}

void TQozData::DoAllModified()
{
    DoModified(true);
    ContentModified = true;
    fTriggersModified = true;
    fParentAutotextOptions = false;
}

void TQozData::Assign(TCustomQozData *data)
{
    if (auto *d = dynamic_cast<TQozData *>(data)) {
        TriggerSink *sink = Services().triggers;
        const bool cloned = sink && sink->CloneTriggersFromData(d, this);
        SetTriggersModified(cloned);
        if (!cloned) {
            SetAutotext(d->fAutotext);
            SetRegEx(d->fRegEx);
            SetHotkey(d->fHotkey);
            SetLeftAutoCharsMode(d->LeftAutoCharsMode());
            SetRightAutoCharsMode(d->fRightAutoCharsMode);
            SetLeftChars(d->LeftChars());
            SetRightChars(d->RightChars());
            SetReplaceAutotext(d->fDoReplace);
            SetRemoveExecChar(d->fRemoveChar);
            SetCaseSensitive(d->fCaseSensitive);
            SetAutoPaste(d->fAutoPaste);
        }
        SetAllowedApps(d->fAllowedApps);
        SetDeclinedApps(d->fDeclineApps);
        SetAppsEnabled(d->AppsEnabled());
    }
    TCustomQozData::Assign(data);
}

qint64 TQozData::Size()
{
    return TCustomQozData::Size() + 120 + 2 * qint64(fAllowedApps.size() + fDeclineApps.size());
}

bool TQozData::SameOptions(TQozData *data)
{
    if (!data)
        return false;
    return ExecPasteTarget() == data->ExecPasteTarget() &&
           ExecPasteParams().compare(data->ExecPasteParams(), Qt::CaseInsensitive) == 0 &&
           SameAppLists(fAllowedApps, data->fAllowedApps) &&
           SameAppLists(fDeclineApps, data->fDeclineApps);
}

bool TQozData::SameOptionsFolder(TCustomQozData *folder)
{
    auto *f = dynamic_cast<TCustomQozFolder *>(folder);
    if (!f)
        return true;
    return LeftChars() == f->LeftChars() && RightChars() == f->RightChars() &&
           LeftAutoCharsMode() == f->LeftAutoCharsMode() &&
           fRightAutoCharsMode == f->RightAutoCharsMode() && AutoPaste() == f->AutoPaste() &&
           fCaseSensitive == f->CaseSensitive() && fDoReplace == f->ReplaceAutotext() &&
           fRemoveChar == f->RemoveExecChar() && fAllowedApps == f->AllowedApps() &&
           fDeclineApps == f->DeclinedApps();
}

bool TQozData::StandardSettings() const
{
    return LeftAutoCharsMode() == 2 && fRightAutoCharsMode == 2 && fAutoPaste && fDoReplace &&
           !fRemoveChar && !fCaseSensitive;
}

// ---------------------------------------------------------------- TCustomQozPhrase

void TCustomQozPhrase::SetPasteType(int v)
{
    CheckedEnum(v, -1, 1, "PasteType");
    if (v == fPasteType || fDataType == dtVariable || !CheckCanChange(false, false))
        return;
    fPasteType = v;
    DoModified(true);
}

void TCustomQozPhrase::Assign(TCustomQozData *data)
{
    if (auto *p = dynamic_cast<TCustomQozPhrase *>(data))
        fPasteType = p->fPasteType;
    TQozData::Assign(data);
}

void TCustomQozPhrase::ApplyEmbedParams(const QString &text, int offset, QString &result)
{
    result = text;
    for (TCustomQozFolder *f = fParentData; f; f = f->ParentData()) {
        if (!f->EmbedParams().isEmpty()) {
            result = ResolveEmbedParams(text + f->EmbedParams(), offset);
            return;
        }
    }
}

} // namespace bvx
