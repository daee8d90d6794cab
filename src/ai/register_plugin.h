#pragma once
// Finding engines in plug-in libraries and letting them go at program end.

#include <QString>

#include <functional>

namespace bvx
{

// Where the plug-in host reports what it loaded or refused (none: silent).
std::function<void(const QString &)> &AIPluginLog();

// Registers one plug-in library; true when its engine was registered. The
// file is checked again (no symbolic link; owner root or the user; not
// writable by group or others) and the checked file is the one loaded. An
// engine without a provider name, or with the name of a registered engine in
// any case, is refused: keys are kept by provider name.
bool RegisterAIPlugin(const QString &LibraryPath);
// Frees every plug-in engine (each unloads its library after its DeInit)
// and takes it out of the registry; the built-in engines stay.
void UnregisterAIPlugins();

// Opens the library at Path after the checks above; none with the reason in
// Why. Sha256 (when given) receives the hash of the loaded file in hex.
void *OpenCheckedLibrary(const QString &Path, QString &Why, QString *Sha256 = nullptr);

} // namespace bvx
