#pragma once
// The captions over the trees, the folder caption with the current content
// level, and the levels menu's entries.

#include <QString>

#include <functional>
#include <vector>

namespace bvx
{

// Which trees show and the language texts the two captions take, for the
// list view (search results) or the tree view, one or two trees, and the
// phrase list listing subfolders' items.
struct TTreeViewLayout {
    bool DirTreeVisible = true, PhrasesTreeVisible = true, ListTreeVisible = false;
    bool ListSubfoldersEnabled = true;
    int DirTag = 773, PhrasesTag = 773;
    bool operator==(const TTreeViewLayout &) const = default;
};
TTreeViewLayout TreeViewLayoutFor(bool ListView, bool TwoTrees, bool ListSubfolders);

// The folder caption: Base, and with more than one level of the current
// file its current level (Text gives language texts by id; Description of
// level 1 may be empty: the default level's name then).
QString DirLabelCaption(const QString &Base, int LevelCount, bool HasLevel, int LevelID,
                        const QString &Description, const std::function<QString(int)> &Text);

// One entry of the levels menu.
struct TLevelMenuEntry {
    int Index = 0; // the level's index in the list of every file's levels
    int Group = 1; // 1 for the first file listed, at most 255
    QString Caption;
    bool Checked = false;
    bool SeparatorBefore = false;
};
// A level of some open file as the menu sees it.
struct TLevelInfo {
    const void *File = nullptr;
    bool SpecialFile = false;
    int FileLevelCount = 1;
    int LevelID = 1;
    QString Description;
    QString HotkeyText; // empty: no hotkey
    bool Current = false;
};
// The menu shows only when the open files hold more levels than files.
inline bool LevelsMenuShown(int FilesCount, int LevelsCount) { return FilesCount < LevelsCount; }
// The entries: levels of special files and of one-level files are left
// out; a separator starts every file after the first.
std::vector<TLevelMenuEntry> LevelMenuEntries(const std::vector<TLevelInfo> &Levels,
                                              const std::function<QString(int)> &Text);
// A level's caption: level 1 without a description is the default level
// (text 3226); others their description shortened to 60 characters.
QString LevelCaption(int LevelID, const QString &Description, const std::function<QString(int)> &Text);

} // namespace bvx
