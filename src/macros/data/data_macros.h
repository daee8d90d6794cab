#pragma once
// The data macros and what they reach in the layers above them. The main
// window fills the ports at start-up; an empty member means that service is
// not there, and the macro that needs it fails with its message.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

class TAzureAD;
struct TMailItemFields;

struct TDataMacroPorts {
    // The mail item the mail add-in handed over last; false when none.
    std::function<bool(TMailItemFields &Item)> ReadMailItem;
    // A word-processor file (.doc, .docx) as RTF; false with a reason.
    std::function<bool(const QString &FileName, QByteArray &Rtf, QString &Error)> WordFileAsRtf;
    // The directory sign-in, null while none exists.
    std::function<TAzureAD *()> DirectorySignIn;
    // The document generator: shows its window for one docgen call; false
    // when the user cancelled. Unset: the generator is not part of this build.
    std::function<bool(const QString &Params, const QString &Head, QString &Result)>
        DocumentGenerator;
    // Asks for a password the database wants (on top, echo hidden, OK only
    // with a password); false when the user cancelled. Unset: the plain
    // password window of the data layer asks.
    std::function<bool(const QString &Caption, const QString &Prompt, QString &Password)> PromptPassword;
};

TDataMacroPorts &DataMacroPorts();

// Installs the handlers of the data macros in the macro table and the end of
// an execution (closing the spreadsheet, forgetting the table file).
void InstallDataMacros();

// The handlers (each a macro table handler).
bool HandleTextFileMacro(const QString &P);
bool HandleRtfFileMacro(const QString &P);
bool HandleHtmlFileMacro(const QString &P);
bool HandleImgFileMacro(const QString &P);
bool HandleWordFileMacro(const QString &P);
bool HandleInsertFileMacro(const QString &P);
bool HandlePasteFileMacro(const QString &P);
bool HandleEmbedFileMacro(const QString &P);
bool HandleOpenDlgMacro(const QString &P);
bool HandleSaveDlgMacro(const QString &P);
bool DoExtractXML(const QString &P);
bool HandleSqlMacro(const QString &P);
bool HandleDocGenMacro(const QString &P);
bool HandleExtractCellMacro(const QString &P);
bool HandleGetXlsColMacro(const QString &P);
bool HandleGetXlsRowMacro(const QString &P);
bool HandleExtractXlsColMacro(const QString &P);
bool HandleExtractXlsRowMacro(const QString &P);
bool HandleXlsMacro(const QString &P);
bool HandleCsvMacro(const QString &P);
bool HandleOlMailDataMacro(const QString &P);
bool HandleFindNameMacro(const QString &P);
bool HandleDetectGenderMacro(const QString &P);
bool HandleMtGenderSwitchMacro(const QString &P);
bool HandleAdLdapMacro(const QString &P);
bool DoHTTP(const QString &P);

// Split into a file list at "|": each part trimmed with its environment
// variables expanded; only existing files stay.
QStringList FileListFromParams(const QString &Text);
// pastefile, then a short wait while events are processed.
void PasteFileWithDelay(const QString &Files);

// The lines of a word-processor document (.doc, .docx) for the table
// reader: paragraphs as they stand (empty ones left out), each table row as its cells joined by
// ";" (quoted where needed); false with a reason that names the file.
bool LoadWordDocLines(const QString &FileName, QStringList &Lines, QString &Error);

// The value of a directory attribute of a user (empty: the signed-in user).
QString GetDirectoryUserValue(const QString &Attribute, const QString &UserId);

} // namespace bvx
