#pragma once
#include <QString>

// The window's part of the data tools' imports and exports: the hooks they
// need of the window and the commands they serve.

namespace bvx
{

class TqozMWnd4;
class TCustomQozFolder;

// Sets the hooks of W.DataTools() and connects their commands.
void WireDataTools(TqozMWnd4 &W);

// "Import database": a phrase database or an update package chosen in the
// open dialog goes into the folder of the current item (the current folder
// itself), behind its children. False when nothing was imported.
bool ImportDatabaseIntoCurrentFolder(TqozMWnd4 &W);

// "Export": the selected items of the active tree go to the file named in
// the save dialog (".qozdb" when it names no extension); the written file.
QString ExportCurrentItems(TqozMWnd4 &W);

// "Send by e-mail": the selection exported into the program's temporary
// folder (named after the current item, "phrases" for several) and handed
// to the mail program's compose window as an attachment; the written file.
QString SendExportByMail(TqozMWnd4 &W);

// "Print" (the current item) and "Print selection" (the selected items of
// the active tree): the print preview; true when it printed.
bool PrintCurrentItems(TqozMWnd4 &W, bool Selection);

} // namespace bvx
