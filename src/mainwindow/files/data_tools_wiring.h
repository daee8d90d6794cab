#pragma once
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

} // namespace bvx
