#pragma once
// The window's part of the database import: the data tools' hooks it needs
// and the "Import database" command.

namespace bvx
{

class TqozMWnd4;
class TCustomQozFolder;

// Sets the import hooks of W.DataTools() and connects its command.
void WireDatabaseImport(TqozMWnd4 &W);

// "Import database": a phrase database or an update package chosen in the
// open dialog goes into the folder of the current item (the current folder
// itself), behind its children. False when nothing was imported.
bool ImportDatabaseIntoCurrentFolder(TqozMWnd4 &W);

} // namespace bvx
