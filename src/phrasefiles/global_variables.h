#pragma once
// Global variables of a phrase file: named values that macros read and write.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace bvx {

class TQozFile;
class TQozPhrase;

class TGlobalVariable {
public:
    TGlobalVariable(TQozFile *AFile, const QString &AName);
    ~TGlobalVariable();

    // Not empty, at most 32 characters, no TAB, LF, CR, "{" or "}".
    static bool CheckSyntax(const QString &S);
    // Stored form of a name: trimmed, no line breaks, 32 characters, " -" as " —".
    static QString PrepareVariableName(const QString &S);

    TQozFile *ParentFile() const { return fParentFile; }
    QString Name() const { return fName; }
    void SetName(const QString &value);
    QString PlainText() const { return fPlainText; }
    QByteArray RichText() const { return fRichText; }
    QString Comment() const { return fComment; }
    void SetComment(const QString &value);
    QString SingleMacroName() const { return fSingleMacroName; }
    void SetSingleMacroName(const QString &value);
    bool SingleMacroMode() const { return !fSingleMacroName.isEmpty(); }
    // The macro a single-macro variable holds: its plain value before the
    // embed marker "%[%QOZ_EMBED_PARAMS%]%" (all of it without the marker);
    // the plain value of any other variable.
    QString SingleMacroText() const;
    // The plain value from the embed marker on; empty without it.
    QString SingleMacroEmbedParams() const;
    // SingleMacroText with its embed part, when there is one, passed as
    // " -embeddata <Base64 of its UTF-8>" before the macro's last character.
    QString SingleMacroTextWithEmbedAsParam() const;
    bool IsTemp() const { return fIsTemp; }
    void SetIsTemp(bool value);
    bool IsEmpty() const { return fPlainText.isEmpty() && fRichText.isEmpty(); }
    bool IsRich() const { return !fRichText.isEmpty(); }
    QDateTime CreateDate() const { return fCreateDate; }
    void SetCreateDate(const QDateTime &value);
    QDateTime ModDate() const { return fModDate; }
    void SetData(const QString &plain, const QByteArray &rich, bool temporary);

    // Id within the file, assigned on first request.
    int ID();
    int RawID() const { return fID; }
    void SetID(int value);

    // "id;id;" texts of the phrases and variables that use this variable.
    QString PhraseList() const;
    void SetPhraseList(const QString &text);
    QString VariableList() const;
    void SetVariableList(const QString &text) { fTempVarList = text; }
    int UsePhraseCount() const { return int(fPhraseIDs.size()); }
    std::vector<int> PhraseIDs() const;
    std::vector<int> VariableIDs();
    // The usage lists; with addToDB (or unless onlyFromMemory) a database
    // file also writes its link rows (their errors are ignored).
    bool SetUsedInPhrase(int phraseID, bool addToDB = false);
    bool SetUsedInVar(TGlobalVariable *v, bool addToDB = false);
    void RemovePhrase(int phraseID, bool onlyFromMemory = true);
    void RemoveVariable(int varID, bool onlyFromMemory = true);

    // ---- databases of the old schema keep variables in rows
    // The owning file keeps its variables in its database.
    bool IsSQL() const;
    // Writes the row (when modified and with an id); false after an error of
    // the update, which the user is shown.
    bool SaveSQL();
    // One link row per listed phrase and variable; rows that fail are skipped.
    void SaveUsedSQL();
    // Fills the variable from a row of the variables table.
    void ReadRow(const class TDBQuery &q);
    QString LastEditor() const { return fLastEditor; }

    // The "var" element.
    QString ToXML();

    // XML reading
    void OnDataTag(const QString &tagName, const QString &tagText, int encType);

    bool DataModified = false;

private:
    friend class TQozFile;
    friend class TFileMerger;
    friend bool RenameVariableRefsIn(TGlobalVariable *, const std::vector<std::pair<QString, QString>> &);
    void ReportModified();
    void ResolveVarList();
    // A link row written or deleted in a database file; errors are ignored.
    void LinkRow(const QString &sql, int a, int b);

    TQozFile *fParentFile;
    QString fName;
    QString fPlainText;
    QByteArray fRichText;
    QString fComment;
    QString fSingleMacroName;
    bool fIsTemp = false;
    int fID = -1;
    QDateTime fCreateDate;
    QDateTime fModDate;
    std::map<int, bool> fPhraseIDs;
    std::map<int, bool> fVarIDs;
    QString fTempVarList;
    QString fLastEditor;
};

using TVariableRenames = std::vector<std::pair<QString, QString>>; // (old name, new name)

// Renames every variable reference "{{OldName}}" (names compared ignoring
// case, as variable names are; escaped references stay) to "{{NewName}}".
// True when something changed.
bool RenameVariableRefsInText(QString &Text, const QString &OldName, const QString &NewName);
// The same in the content of a phrase or a variable, plain and formatted.
bool RenameVariableRefs(const QString &OldName, const QString &NewName, TQozPhrase *Item);
bool RenameVariableRefs(const QString &OldName, const QString &NewName, TGlobalVariable *Item);
// Several renames at once: each reference follows the first pair with its
// name, so a new name that is another pair's old name is not renamed again.
bool RenameVariableRefsIn(QString &Text, const TVariableRenames &Renames);
bool RenameVariableRefsIn(TQozPhrase *Item, const TVariableRenames &Renames);
bool RenameVariableRefsIn(TGlobalVariable *Item, const TVariableRenames &Renames);

// Variables that became phrases: case-folded variable name -> the phrase
// that now holds the variable's content.
using TVariablePhraseMap = std::map<QString, TQozPhrase *>;
// "{#embed -id <phrase path> -variablename <name>}", the macro that takes a
// variable's place once the variable is a phrase.
QString VariableEmbedMacro(const QString &Name, TQozPhrase *Phrase);
// Every reference "{{name}}" whose name Embeds holds (case-folded keys;
// escaped references stay) becomes the macro given for it. True when
// something changed.
bool EmbedVariableRefsIn(QString &Text, const std::map<QString, QString> &Embeds);
// The references of a phrase's content (plain and formatted) to the mapped
// variables become embed macros of their phrases; the phrase is stored and,
// in a database, saved. True when something changed.
bool ConvertVariableRefsToPhrases(TQozPhrase *Phrase, const TVariablePhraseMap &Map);

} // namespace bvx
