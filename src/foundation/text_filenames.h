#pragma once
// File-name texts and reading text files of unknown encoding.

#include <QString>
#include <QStringView>

namespace bvx
{

// A name safe for files: ":" "|" to "-", "\" "/" to "_", ?*"<> removed, 65 characters at most.
QString CleanFileName(QStringView S);
// Path with a new extension Ext (or, with ReplaceName, a new file part
// Name + "." + Ext). Throws EArgumentError ("Wrong file name!") for a path
// ending in a drive colon unless AllowDrive.
QString ChangeFileNameExt(QStringView Path, QStringView Name, QStringView Ext, bool AllowDrive,
                          bool ReplaceName);
// The whole file as text: UTF-8 or UTF-16 by its byte-order mark, else
// 8-bit; empty when the file is missing or unreadable.
QString ReadTextFileAutoEnc(const QString &FileName);
// The text after the last "/".
QString ExtractURLFileName(QStringView S);

} // namespace bvx
