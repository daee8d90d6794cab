#pragma once
// The saved macro-variables file: the temporary macro values carried to and
// from another process (the macro-recording program, a file named on the
// command line). A small binary file: a header of two version numbers and a
// pair count, then each name and value enciphered.

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace bvx
{

using TMacroVarsCallback = std::function<void(const QString &Name, const QString &Value)>;

// Calls Callback for every pair of the file, in file order. A missing,
// short or newer file gives nothing; a damaged pair reads as empty texts.
void LoadMacroVarsFile(const QString &FileName, const TMacroVarsCallback &Callback);
// Writes all pairs; with no pair nothing is written and an existing file
// stays as it is. False when the file could not be written.
bool SaveMacroVarsFile(const QString &FileName, const QList<std::pair<QString, QString>> &Values);

} // namespace bvx
