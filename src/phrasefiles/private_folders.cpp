// Private folders of shared phrase databases: one top-level folder per user
// (tag 11) that only its owner reads and writes.

#include "phrasefiles/phrase_file.h"

#include "phrasedata/permissions.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"

namespace bvx {

// Walks only the top level and returns the first folder that carries the tag and whose permissions
// name the user as owner, ignoring case: user "ANNA" finds the folder of "anna". A folder without
// permissions is passed over. Null means there is no main file or no match.
TCustomQozFolder *TQozFile::PrivateFolder() const
{
    const TMainFile *main = Main();
    if (!main)
        return nullptr;
    const QString user = main->GetUserName();
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData()) {
        auto *f = c->AsFolder();
        if (f && f->Tag() == PrivateFolderTag && f->Permissions() &&
            f->Permissions()->Owner().compare(user, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

void TQozFile::SetPrivateFoldersActive(bool v)
{
    // fPrivateFoldersSet tells "never set" from "set to false", so the first call takes effect
    // even when v equals the field's current value.
    if (v == fPrivateFolders && fPrivateFoldersSet)
        return;
    fPrivateFolders = v;
    fPrivateFoldersSet = true;
    ProcPrivateFolder();
    if (!v)
        DeleteEmptyPrivateFolders();
    // The switch is kept in the file row.
    if (IsSQL()) {
        ForceSaveData = true;
        SaveSQL();
        ForceSaveData = false;
    }
}

void TQozFile::ProcPrivateFolder()
{
    TMainFile *main = Main();
    if (!main || fFileType != ftSQL || IsSpecialFile() || GetBlockWrite())
        return;
    TCustomQozFolder *own = PrivateFolder();
    if (fPrivateFolders) {
        if (own) {
            own->UpdateTreeNode();
            return;
        }
        const QString user = main->GetUserName();
        auto *f = dynamic_cast<TCustomQozFolder *>(
            InsertNew(nullptr, dtFolder, FormatText(3577, user, "Private folder of %s"), user, false));
        if (!f)
            return;
        // Owner and tag are set before the save, so the stored row already has both.
        // PrivateFolder() needs the two to find the folder again; without them the next call would
        // insert another one.
        f->SetPermissions(user, QString(), QString(), QString(), QString(), QString(), QString(), user, user,
                          true);
        f->SetTag(PrivateFolderTag);
        f->SaveAllSQL(true);
        return;
    }
    if (own) {
        if (own->Count() > 0)
            own->UpdateTreeNode();
        else
            own->Delete(false);
    }
}

void TQozFile::DeleteEmptyPrivateFolders()
{
    // Collected first and deleted afterwards, because deleting inside the walk would ask a removed
    // folder for its NextData().
    std::vector<TCustomQozFolder *> empty;
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
        if (auto *f = c->AsFolder(); f && f->Tag() == PrivateFolderTag && f->Count() == 0)
            empty.push_back(f);
    for (TCustomQozFolder *f : empty) {
        // Children may wait in the database.
        if (IsSQL())
            f->LoadSQLChildren(false);
        // Counted again after loading: a folder that showed 0 children but receives 3 from the
        // database is kept.
        if (f->Count() == 0)
            f->Delete(false);
    }
}

void TQozFile::UpdatePrivateFolders()
{
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
        if (auto *f = c->AsFolder(); f && f->Tag() == PrivateFolderTag)
            f->UpdateTreeNode();
}

} // namespace bvx
