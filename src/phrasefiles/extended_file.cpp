/*
 * Keeps a short list of items, such as a clipboard history, in its own database file and holds it
 * near a fixed number of entries. The main file decides which special list an object is, and that
 * answer steers its name, its defaults and its XML element. Inserts first trim items from the end,
 * except while loading, when stored items come in uncounted. The settings live in reused columns
 * of the files row: LoadSQL reads them after the base class has loaded, and SaveSQL writes them
 * after the base class has saved. Trimming deletes stored items, whereas lowering the limit drops
 * them from memory only.
 */
#include "phrasefiles/file_texts.h"
#include "phrasefiles/extended_file.h"

#include "database/row_helpers.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/sql_rows.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"

#include <QFileInfo>

namespace bvx {

TExtendedFile::TExtendedFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                             const QString &nDesc, const QString &nOwner)
    : TQozFile(dtExtendedFile, pMain, pFile, pData, nDesc, nOwner)
{
    fShowInsertMenu = false;
    fFileType = ftSQL;
}

TExtendedFile::~TExtendedFile()
{
    // A list that clears itself at the end is cleared by its save.
    if (fClearOnExit) {
        // An exception leaving a destructor would end the program, so a standard exception from
        // the save is swallowed here.
        try {
            SaveFile();
        } catch (const std::exception &) {
        }
    }
}

// The kind is not stored here: the main file finds it from this object's address. Without a main
// file the list counts as no special file, which also makes GenXMLNode return nothing.
int TExtendedFile::ExType() const
{
    const TMainFile *main = Main();
    return main ? main->ExtendedKind(this) : etNoSpecialFile;
}

void TExtendedFile::SetClearOnExit(bool v)
{
    if (v == fClearOnExit)
        return;
    fClearOnExit = v;
    SetModified(true);
}

void TExtendedFile::SetMaxItemsCount(int v)
{
    // A negative limit is ignored, but zero is accepted and empties the list in memory. Lowering
    // the limit from 20 to 5 with 12 items loaded drops the last 7.
    if (v == fMaxItems || v < 0)
        return;
    fMaxItems = v;
    // Surplus items leave memory only; the storage keeps them.
    while (Count() > fMaxItems && LastChild())
        DeleteChild(LastChild());
    SetModified(true);
}

void TExtendedFile::SetExtraData(const QString &v)
{
    if (v == fExtraData)
        return;
    fExtraData = v;
    SetModified(true);
}

bool TExtendedFile::CheckCanChange(bool, bool)
{
    return true;
}

// Deletes from the end until one more item fits. With a limit of 20 and 22 items, three go,
// leaving 19 and the newcomer. The item in keep is spared because the caller still needs it as the
// position for the insert; if it is the only one left, the loop ends and the list may pass its
// limit.
void TExtendedFile::MakeRoom(TCustomQozData *keep)
{
    while (Count() + 1 > fMaxItems) {
        TCustomQozData *last = LastChild();
        if (last && last == keep)
            last = last->PrevData();
        if (!last)
            break;
        const int before = Count();
        last->Delete(false);
        if (Count() >= before)
            break; // an item that stays stops the trimming
    }
}

TCustomQozData *TExtendedFile::Add(TQozDataType dType, const QString &nDesc, const QString &nOwner,
                                   bool isNew)
{
    // Stored items must all come in while loading, so nothing is trimmed then. Otherwise a limit
    // of zero is raised to one, giving the new item a place.
    if (!fLoading) {
        if (fMaxItems > 0)
            MakeRoom(nullptr);
        else
            fMaxItems = 1;
    }
    return TQozFile::Add(dType, nDesc, nOwner, isNew);
}

TCustomQozData *TExtendedFile::InsertNew(TCustomQozData *prev, TQozDataType dType,
                                         const QString &nDesc, const QString &nOwner,
                                         bool checkAccess)
{
    // With a neighbour set and a limit of one, the test below would skip the trimming and leave
    // two items, so the neighbour is dropped first.
    if (fMaxItems == 1)
        prev = nullptr; // a single item always sits at the top
    // The oldest item goes and the new one comes in one change of the
    // database: a list is never read back one item short.
    sqlrows::TNodeTransaction tx(fFileType == ftSQL && !fLoading ? Query() : nullptr, DataLocked());
    if (Count() + 1 > fMaxItems && (fMaxItems > 1 || !prev)) {
        try {
            MakeRoom(prev);
        } catch (const std::exception &) {
            // A failed delete stops the trimming.
        }
    }
    // Runs even when the trimming above failed, so the new item is not lost, though the list may
    // then be over its limit. An exception from here goes to the caller and skips the commit.
    TCustomQozData *made = TQozFile::InsertNew(prev, dType, nDesc, nOwner, checkAccess);
    tx.Commit();
    return made;
}

// Makes space for an item arriving from another parent. It has to run before the base class
// inserts the item, because the test counts the newcomer as one more.
void TExtendedFile::MakeRoomFor(TCustomQozData *data, TCustomQozData *beside)
{
    // An item moved inside the list takes no more room.
    if (fLoading || !data || data->ParentData() == this)
        return;
    if (Count() + 1 > fMaxItems && (fMaxItems > 1 || !beside))
        MakeRoom(beside);
}

bool TExtendedFile::InsertAfter(TCustomQozData *prev, TCustomQozData *data, bool isNew, bool isMove,
                                bool checkAccess)
{
    // While loading, the given position is kept, even with a limit of one.
    if (fMaxItems == 1 && !fLoading)
        prev = nullptr;
    MakeRoomFor(data, prev);
    return TQozFile::InsertAfter(prev, data, isNew, isMove, checkAccess);
}

bool TExtendedFile::InsertBefore(TCustomQozData *next, TCustomQozData *data, bool isNew, bool isMove)
{
    if (fMaxItems == 1 && !fLoading)
        next = nullptr; // alone in the list, so at the top
    MakeRoomFor(data, next);
    return TQozFile::InsertBefore(next, data, isNew, isMove);
}

// Reads this list's settings from the main file's XML. The closing tag of the list's element
// starts the loading of its own database, so by then the settings inside the element have been
// taken in; the check of fLoading keeps that from starting again during a load.
void TExtendedFile::OnDataTag(const QString &tagName, const QString &tagText)
{
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    if (is("description")) {
        const int kind = ExType();
        if (kind >= etClipboard && kind <= etLastSentence)
            SetDescription(SpecialFileDescription(kind));
        else
            TQozFile::OnDataTag(tagName, tagText);
    } else if (is("clearonexit")) {
        fClearOnExit = ParseXMLBool(tagText, false);
    } else if (is("maxcount")) {
        int n = 20;
        // Text that is not a number gives 20, the same value GenXMLNode leaves out when writing.
        fMaxItems = ParseXMLInt(tagText, n) ? n : 20;
    } else if (is("edata")) {
        // How the text is decoded depends on fFileVersion, so the version must be known before
        // this tag arrives.
        fExtraData = DecodeStoredValue(tagText, DocumentEncodingType(fFileVersion));
    } else if ((is("clipboard") || is("lastused") || is("lastsentence")) && Main() && !fLoading) {
        // End of this file's element in the main file's list.
        LoadFile(false);
    } else if (is("server") || is("network") || is("type") || is("autofind") ||
               is("autoserver") || is("localchange")) {
        // The storage of special files is fixed.
    } else {
        TQozFile::OnDataTag(tagName, tagText);
    }
}

QString TExtendedFile::GenXMLNode(bool includePermissions)
{
    static const char *names[] = {"clipboard", "lastused", "lastsentence"};
    const int kind = ExType();
    if (kind < etClipboard || kind > etLastSentence)
        return {};
    // The kind is used directly as the index, so the three kinds must keep the values 0 to 2 in
    // the order of this table.
    const QString name = QLatin1String(names[kind]);
    QString x = WriteXMLElement(name, {}, true, false, false);
    if (!fExtraData.isEmpty())
        x += WriteXMLElement(QStringLiteral("edata"), fExtraData, true, true, true);
    x += WriteXMLElement(QStringLiteral("clearonexit"), XMLBoolText(fClearOnExit), true, true, false);
    if (fMaxItems != 20)
        x += WriteXMLElement(QStringLiteral("maxcount"), QString::number(fMaxItems), true, true, false);
    // Calls the folder's version directly, so the base file class's own version does not run for
    // this element.
    x += TCustomQozFolder::GenXMLNode(includePermissions);
    x += WriteXMLElement(name, {}, false, true, false);
    return x;
}

bool TExtendedFile::SaveFile()
{
    // Reports success with nothing written, which also leaves a self-clearing list uncleared.
    if (FileServices().StopAllSaving)
        return true;
    if (fFileType == ftSQL) {
        // Items are written as they come; a list that clears itself drops them.
        if (fClearOnExit && !GetReadOnly(false))
            if (TDBQuery *q = Query()) {
                try {
                    // Rows without a parent id stay; the items in memory are not touched. A
                    // failure is logged and the save still counts as successful.
                    sqlrows::Prepared(q, QStringLiteral("DELETE FROM data WHERE pid IS NOT NULL"))->ExecSQL();
                    CommitIfActive(*q);
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("Failed to clear items: ") + QString::fromUtf8(e.what()), 1);
                }
            }
        return true;
    }
    return TQozFile::SaveFile();
}

bool TExtendedFile::LoadFile(bool unblockUI)
{
    const QString path = GetCurrentFile(false);
    // Has to be asked before the base class loads, since the file may exist afterwards even if it
    // was made just then. The answer separates a new list, which gets the defaults below, from an
    // existing one.
    const bool existed = !path.isEmpty() && QFileInfo::exists(path);
    const bool ok = TQozFile::LoadFile(unblockUI);
    if (existed || !ok)
        return ok;
    fClearOnExit = false;
    // The last sentences keep the no-limit rule the main file gave them.
    if (ExType() != etLastSentence)
        fMaxItems = 20;
    // A new clipboard history is shown with Ctrl+Alt+V.
    if (ExType() == etClipboard)
        if (TriggerSink *sink = Services().triggers) {
            TriggerSettings t;
            t.AType = 10;
            t.Key = 0x0C56;
            t.Level = CurrentTriggerSaveLevel();
            sink->Register(this, t);
            SetTriggersModified(true);
        }
    // On the next load the file exists and the defaults above are skipped, so they are saved right
    // away.
    DataModified = true;
    SaveAllSQL(true);
    return ok;
}

bool TExtendedFile::LoadSQL()
{
    if (!TQozFile::LoadSQL())
        return false;
    // Its database's own row may hold an older name (its file's): the
    // list is shown under its translated name.
    if (const QString name = SpecialFileDescription(ExType()); !name.isEmpty() && fDescription != name) {
        fDescription = name;
        UpdateTreeNode();
    }
    TDBQuery *q = Query();
    if (!q)
        return false;
    try {
        // The markers in braces pick the row limit in the syntax of the database in use. If no row
        // is found, the settings keep the values they had.
        sqlrows::Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM files "
                                            "WHERE id = :id {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("id"), IDStr());
        q->Open();
        if (!q->Eof()) {
            fInfo = sqlrows::Text(*q, QStringLiteral("info"));
            fEmbedParams = sqlrows::Text(*q, QStringLiteral("ltextadd"));
            fShowPopupItem = sqlrows::Flag(*q, QStringLiteral("popupvis"), true);
            fActive = sqlrows::Flag(*q, QStringLiteral("active"), true);
            // Any number but zero means true; SaveSQL writes -1 for it.
            fClearOnExit = sqlrows::Int(*q, QStringLiteral("filetype"), 0) != 0;
            // The column doudp holds the item limit. A stored 0 becomes 20 for a clipboard list,
            // and the largest int, in effect no limit, for the last sentences.
            fMaxItems = int(sqlrows::Int(*q, QStringLiteral("doudp"), 20));
            // A list with room for nothing is one whose database was made
            // and not yet given its settings (the program ended in between):
            // it gets the size a new list gets.
            if (fMaxItems < 1)
                fMaxItems = ExType() == etLastSentence ? 2147483647 : 20;
            fExtraData = sqlrows::Text(*q, QStringLiteral("urlpath"));
        }
        q->Close();
        CommitIfActive(*q);
        const int kind = ExType();
        // These two kinds get fixed sort settings at each load, whatever was set before. Their
        // order matters because MakeRoom chooses what to delete by position.
        if (kind == etClipboard || kind == etLastUsed) {
            fSortField = -1;
            fSortMode = 0;
            fSortDir = false;
            fSortField2 = -2;
            fSortDir2 = false;
        }
        return true;
    } catch (const std::exception &) {
        LogMessage(QStringLiteral("Failed to load SQL file: %1").arg(RawID()), 1);
        return false;
    }
}

void TExtendedFile::SaveSQL()
{
    // The base class saves first, because the statement below only updates a row that exists and
    // would change nothing without one.
    TQozFile::SaveSQL();
    TDBQuery *q = DataLocked() ? LockQuery() : Query();
    if (!q || fFileType != ftSQL || !IsSQL())
        return;
    try {
        sqlrows::TNodeTransaction tx(q, DataLocked());
        sqlrows::Prepared(q, QStringLiteral("UPDATE files SET popupvis = :pv, active = :a, urlpath = :u, "
                                            "filetype = :ft, doudp = :n, ltextadd = :NEWLDATA WHERE id = :id"));
        q->SetParam(QStringLiteral("pv"), fShowPopupItem ? 1 : 0);
        q->SetParam(QStringLiteral("a"), fActive ? 1 : 0);
        q->SetParam(QStringLiteral("u"), fExtraData);
        // The columns filetype, doudp and urlpath carry the clear flag, the item limit and the
        // extra data here; LoadSQL must read them the same way.
        q->SetParam(QStringLiteral("ft"), fClearOnExit ? -1 : 0);
        q->SetParam(QStringLiteral("n"), fMaxItems);
        q->SetParam(QStringLiteral("NEWLDATA"), fEmbedParams);
        q->SetParam(QStringLiteral("id"), IDStr());
        q->ExecSQL();
        tx.Commit();
    } catch (const std::exception &) {
        LogMessage(QStringLiteral("Failed to save sql for file: %1").arg(RawID()), 1);
    }
}

// Empties the list in memory and then deletes the rows directly under this file's id, leaving its
// settings alone. Without a database query or an id, only memory is cleared. A failed delete is
// logged, and the rows then remain stored.
void TExtendedFile::Flush()
{
    const QString key = GetIDStrNoReg();
    TCustomQozFolder::Clear(false);
    TDBQuery *q = fFileType == ftSQL ? Query() : nullptr;
    if (!q || key.isEmpty())
        return;
    try {
        sqlrows::Prepared(q, QStringLiteral("DELETE FROM data WHERE pid = :pid"));
        q->SetParam(QStringLiteral("pid"), key);
        q->ExecSQL();
        CommitIfActive(*q);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to clear items: ") + QString::fromUtf8(e.what()), 1);
    }
}

// Must run before the node factory is asked for this kind; the factory's caller owns the object it
// gets.
void RegisterExtendedFileKind()
{
    RegisterNodeKind(dtExtendedFile, [](TCustomQozData *pMain, TCustomQozData *pFile,
                                        TCustomQozData *pData, const QString &nDesc,
                                        const QString &nOwner) {
        return std::unique_ptr<TCustomQozData>(new TExtendedFile(pMain, pFile, pData, nDesc, nOwner));
    });
}

} // namespace bvx
