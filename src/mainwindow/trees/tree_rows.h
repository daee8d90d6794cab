#pragma once
// What a row of the phrase trees shows: its texts, the index of its picture
// in the tree pictures, its background and text colours and its hint.

#include "mainwindow/trees/tree_sort.h"
#include "ui/graphics_colours.h"

#include <QIcon>
#include <QString>

namespace bvx
{

class TCustomQozData;
class TCustomQozFile;

// Display state the rows read from the main window.
struct TRowLook {
    bool AppsLight = true;       // the applications use a light theme
    bool AutoDarkColors = false; // item colours adapted to a dark theme
    bool ShowEmptyLevels = false;
    TColor MenuColor = TColor(-1); // the system menu colour (0xRRGGBB); counts as no colour
};

// Row text of the folder tree and the flat list: the description, a blank
// for a separator, or a write-blocked file's reason.
QString DirRowText(TCustomQozData *Shown);
// Cell text of the phrase list.
QString PhraseCellText(const TPhraseRow &Row, int Column);
// Picture index of a row in column 0 (-1: none).
int RowImageIndex(TCustomQozData *Shown, TCustomQozData *Link, bool Expanded);
// Picture index of an entry of the "Edit history" menu: a special file 48 plus
// its kind; another phrase file 40 in a cloud folder, 0 as a SQLite
// database, else 8 times its storage kind; a folder 52; a separator 94; a
// phrase its own icon (76 without one); a variable 91; anything else -1.
int HistoryImageIndex(TCustomQozData *Item);
// The picture of an index, from the desktop's icon theme.
QIcon TreeImage(int Index);
// Stored colour of an item when it has one (not -1, 0 or the menu colour), else NoColor.
quint32 ItemColor(TCustomQozData *Item, const TRowLook &Look);
// Background of a row as a display colour; -1 for the tree's own colour.
TColor RowBackground(TCustomQozData *Shown, const TRowLook &Look);
// Text colour of a row; -1 for the tree's normal text colour.
TColor RowTextColor(const TPhraseRow &Row, const TRowLook &Look, bool Selected, bool Cut);
// Hint of a row in a column of the phrase list or the folder tree (Column 0).
QString RowHint(const TPhraseRow &Row, int Column);
// What a folder holds: its phrases, its folders and, for a phrase file, its
// variables, one line each and only counts above 0 (CR LF between lines).
QString GetFolderCountsHint(TCustomQozData *Folder);
QString GetFileStatsText(TCustomQozFile *File);

// Summaries of an item's application restrictions and a folder's read and
// write permissions (the Applications, Read access and Write access columns).
QString GetAppRestrictionText(TCustomQozData *Item, const QString &Prefix, bool WithNone);
QString GetReadAccessText(TCustomQozData *Item, const QString &Prefix, bool UseParent);
QString WritePermissionText(TCustomQozData *Item, const QString &Prefix, bool UseParent);

} // namespace bvx
