#pragma once
#include <QString>

// The window's part of migration packages: restoring one, with the window's
// dialogs for the places it asks about, and the settings read again.

namespace bvx
{

class TqozMWnd4;

// Asks (text 4310) and then restores the migration package FileName: the
// settings and phrase files go to this computer's folders and the window
// reads the settings again. True when restored.
bool AskAndLoadMigrationFile(TqozMWnd4 &W, const QString &FileName);
// Restores without asking first.
bool LoadMigrationFile(TqozMWnd4 &W, const QString &FileName);

// Writes this installation into the migration package FileName: the
// settings (saved first), the update list and the local phrase files.
bool SaveMigrationFile(TqozMWnd4 &W, const QString &FileName);
// "Save migration package": the save dialog (on the desktop, a dated
// name), then SaveMigrationFile; the written package, empty when not.
QString SaveMigrateActExecute(TqozMWnd4 &W);
// "Load migration package": the open dialog, the question, the restore.
bool LoadMigrateActExecute(TqozMWnd4 &W);
// Connects both commands.
void WireMigrationCommands(TqozMWnd4 &W);

} // namespace bvx
