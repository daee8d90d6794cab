/*
 * Turns a tree node into a picture number. PickerImageIndex settles the kind through a fixed
 * series of tests, and hands files, folders and remaining items to a helper each. The helper picks
 * a base number and adds an offset for the state; the first state that applies wins, so the order
 * of the tests is their priority. No result is kept: each call asks the node again.
 */
#include "phrasefiles/tree_icons.h"

#include "foundation/system_shell.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>

namespace bvx
{

bool NodeMayChange(TCustomQozData *Item)
{
    return Item->CheckCanChange(false, true);
}

bool NodeFileBusy(TCustomQozData *Item)
{
    // An item without a parent file, or with one of another type, counts as not busy.
    auto *file = dynamic_cast<TQozFile *>(Item->ParentFile());
    return file && file->IsBusy();
}

namespace
{

bool WritesByPermissions(TCustomQozFolder *Folder)
{
    return Folder->AccessWritesEnabled() && Folder->Permissions() && !Folder->Permissions()->Empty();
}

bool InDropbox(const QString &Path)
{
    const QString box = GetDropboxFolder();
    if (box.isEmpty() || Path.isEmpty())
        return false;
    // Both paths are cleaned and lowered, and the closing slash keeps "/home/dropbox2/a" from
    // counting as inside "/home/dropbox".
    QString prefix = QDir::cleanPath(box).toLower();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return QDir::cleanPath(Path).toLower().startsWith(prefix);
}

// Each file type has a block of eight pictures, so type 2 while busy gives 2 * 8 + 4 = 20. Lying
// in Dropbox overrides the type.
int FileIndex(TQozFile *File)
{
    int base;
    if (InDropbox(File->GetCurrentFile(false)))
        base = 40;
    else if (File->FileType() == 0 && File->IsSQLite())
        base = 0; // a local database file
    else
        base = File->FileType() * 8;
    if (File->LoadedFromCache())
        return base + 1;
    if (File->GetBlockWrite())
        return base + 7;
    if (File->IsBusy() || File->FailedToLock())
        return base + 4;
    if (File->GetReadOnly(false))
        return base + 5;
    if (!File->Active())
        return base + 3;
    // The password picture, offset 6, appears only when no earlier state applies and permissions
    // grant no writing.
    if (!WritesByPermissions(File))
        return base + (File->PassEnabled() ? 6 : 0);
    return base + 2;
}

// A folder the owner alone may write to, inside a private folder.
bool OwnersOwnInPrivate(TCustomQozFolder *Folder)
{
    if (!Folder->Permissions() || !Folder->Permissions()->OwnerOnly() || !Folder->AccessWritesEnabled())
        return false;
    // Starts at the parent, since FolderIndex has already tested the folder itself.
    for (TCustomQozData *p = Folder->ParentData(); p; p = p->ParentData())
        if (TCustomQozFolder *f = p->AsFolder(); f && p->IsFolder() && f->IsPrivateFolder())
            return true;
    return false;
}

int FolderIndex(TCustomQozFolder *Folder, bool Expanded)
{
    if (Folder->IsPrivateFolder() || OwnersOwnInPrivate(Folder))
        return Expanded ? 127 : 126;
    // Open pictures lie 12 above closed ones. An open template that failed to lock but may be
    // changed gives 70 + 3 = 73.
    const int base = Folder->IsTemplate() ? (Expanded ? 70 : 58) : (Expanded ? 64 : 52);
    const bool mayChange = NodeMayChange(Folder);
    if (NodeFileBusy(Folder) || (Folder->FailedToLock() && mayChange))
        return base + 3;
    if (WritesByPermissions(Folder))
        return base + 1;
    if (!mayChange)
        return base + 4;
    if (!Folder->Active())
        return base + 2;
    return base;
}

int ItemIndex(TCustomQozData *Item)
{
    int index;
    // Being inside a template outranks an item's own icon, but variables and dtTEData items are
    // settled before that. A negative IconIndex means no own icon.
    if (Item->DataType() == dtVariable)
        index = 91;
    else if (Item->DataType() == dtTEData)
        index = Item->IconIndex() < 0 ? 76 : Item->IconIndex();
    else if (Item->ParentData() && Item->ParentData()->IsTemplate())
        index = 95;
    else if (Item->IconIndex() < 0 || Item->IsMobile())
        index = 76;
    else
        index = Item->IconIndex();
    const bool mayChange = NodeMayChange(Item);
    // Busy and lock states show only on changeable items: a variable gives 91, 92 when busy, or 93
    // when it may not be changed.
    if (mayChange && (NodeFileBusy(Item) || Item->FailedToLock()))
        return index + 1;
    if (!mayChange)
        return index + 2;
    return index;
}

} // namespace

int PickerImageIndex(TCustomQozData *Shown, TCustomQozData *Link, bool Expanded)
{
    if (!Shown)
        return -1;
    // A link whose target is missing shows itself.
    if (Link || Shown->IsLink()) {
        if (Shown->IsFolder())
            return 106;
        // A link to anything but a folder or phrase falls through to the ordinary pictures.
        if (auto *phrase = dynamic_cast<TQozPhrase *>(Shown))
            return phrase->GetLinkIcon();
    }
    if (auto *ext = dynamic_cast<TExtendedFile *>(Shown))
        return 48 + ext->ExType();
    if (auto *file = dynamic_cast<TQozFile *>(Shown))
        return FileIndex(file);
    if (Shown->DataType() == dtSeparator)
        return 94;
    // Tested before the general folder case, so dynamic folders show no state.
    if (Shown->DataType() == dtDynamicFolder)
        return Expanded ? 118 : 117;
    if (TCustomQozFolder *f = Shown->AsFolder(); f && Shown->IsFolder())
        return FolderIndex(f, Expanded);
    return ItemIndex(Shown);
}

} // namespace bvx
