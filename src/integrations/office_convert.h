#pragma once
// Word-processor files converted by the office program (LibreOffice, started
// headless for each call with a private profile in a folder of its own).

#include "foundation/system_shell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bvx
{

// How long one run of the office program may take before it is killed.
constexpr int kOfficeConvertTimeoutMs = 60000;
// The limit the runs use (kOfficeConvertTimeoutMs unless a test sets less).
int &OfficeTimeoutMs();

// Runs the office program headless with Args after its profile options, in
// WorkDir (a private folder the caller owns; the profile goes into it).
// False with a message for the user when it is missing, cannot start, fails
// or takes too long (it is then killed with its helpers).
bool RunOfficeProgram(const QStringList &Args, const QString &WorkDir, QString &Error);

// Converts Source with the office filter Filter ("rtf", "txt:Text",
// "docx:MS Word 2007 XML", ...) in a private folder and returns the bytes of
// the result (its name ends with OutSuffix). False with a message when the
// office program is missing, fails, takes too long or writes nothing.
bool ConvertWithOffice(const QString &Source, const QString &Filter, const QString &OutSuffix,
                       QByteArray &Out, QString &Error);

// A document made from the word-processor template TemplateFile with the
// open document ContentOdt inserted at its end, stored with the office
// filter Filter ("MS Word 2007 XML", "MS Word 97", "writer8"); its bytes in
// Out. The script that drives the office program needs Python with its UNO
// bridge; false with a message when that, the office program or the template
// fails (the caller then composes without it).
bool ComposeWithTemplate(const QString &TemplateFile, const QString &ContentOdt, const QString &Filter,
                         QByteArray &Out, QString &Error);

// Converts FileName to RTF; false with a message for the user when the
// office program is missing, fails or takes too long.
bool LoadWordFileAsRichText(const QString &FileName, QByteArray &Rtf, QString &Error);

} // namespace bvx
