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

} // namespace bvx
