#pragma once
// Word-processor files (.doc, .docx) as RTF, converted by the office
// program (LibreOffice, started headless for each conversion).

#include <QByteArray>
#include <QString>

namespace bvx
{

// The office program's command (unset: "soffice" from PATH).
QString &OfficeProgram();
// The office program can be started (its file found and executable).
bool OfficeProgramFound();
// How long one conversion may take.
constexpr int kOfficeConvertTimeoutMs = 60000;

// Converts FileName to RTF in a private folder of its own; false with a
// message for the user when the office program is missing, fails or takes
// too long.
bool LoadWordFileAsRichText(const QString &FileName, QByteArray &Rtf, QString &Error);

} // namespace bvx
