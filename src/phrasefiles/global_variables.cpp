/*
 * Keeps the named text variables of a phrase file: their content, their links to phrases and to
 * one another, their XML form, and the "{{name}}" references to them in texts. The file object
 * owns the variables in fVars, sorted by case-folded name for binary search, while fVIDs finds
 * them by id. On reading, a "var" start tag creates fCurVar, data tags fill it, and the element's
 * end moves it into the list; after an import, references to renamed variables are rewritten once
 * the list ends. ConvertVariablesToPhrases turns the variables into phrases, replaces their
 * references by embed macros and empties the list.
 */
#include "phrasefiles/global_variables.h"

#include "database/row_helpers.h"
#include "foundation/text_scanning.h"
#include "foundation/value_codec.h"
#include "foundation/xml_event_reader.h"
#include "foundation/errors.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <algorithm>
#include <optional>

namespace bvx {

namespace {

// The map yields its ids in ascending order, and each one gets a closing ";", so ids 7 and 3 give
// "3;7;". ParseIdList needs that last ";" to see the final id.
QString IdListText(const std::map<int, bool> &ids)
{
    QString s;
    for (const auto &p : ids)
        s += QString::number(p.first) + u';';
    return s;
}

// Tokens that are followed by ";" and read as integers of 0 or more.
std::vector<int> ParseIdList(const QString &text)
{
    // For "4; 7;x;9" the result is 4 and 7: blanks are trimmed, "x" is no number, and 9 is dropped
    // because no ";" ends it.
    std::vector<int> ids;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u';')
            continue;
        bool ok = false;
        const int id = text.mid(start, i - start).trimmed().toInt(&ok);
        if (ok && id >= 0)
            ids.push_back(id);
        start = i + 1;
    }
    return ids;
}

// The one key for comparing and ordering names. The list is sorted by it, so a search or insertion
// that used another comparison would miss entries.
QString FoldName(const QString &name)
{
    return name.toCaseFolded();
}

// Walks the unescaped references "{{name}}" with a valid name; where Replace
// gives a text, it takes the whole reference's place.
template <typename F>
bool ReplaceVariableRefs(QString &Text, F Replace)
{
    bool changed = false;
    // Positions count from 1 and 0 means not found. In "a{{xy}}b" open is 2 and close is 6, so the
    // name is mid(3, 2) = "xy" and the replacement covers 6 characters from index 1.
    for (int p = 1;;) {
        const int open = PosTextUnescaped(Text, u"{{", p, int(Text.size()), u"\\");
        const int close = open ? PosTextUnescaped(Text, u"}}", open + 2, int(Text.size()), u"\\") : 0;
        if (close == 0)
            break;
        const QString name = Text.mid(open + 1, close - open - 2);
        const std::optional<QString> with =
            TGlobalVariable::CheckSyntax(name) ? Replace(name) : std::optional<QString>();
        if (!with) {
            // Only the opening braces are skipped, not the text up to the closing ones. In
            // "{{a{{b}}" the first try reads the invalid name "a{{b", and the next one still finds
            // "{{b}}".
            p = open + 2;
            continue;
        }
        Text.replace(open - 1, close - open + 2, *with);
        changed = true;
        // The search goes on behind the inserted text, so a replacement that itself holds a
        // reference is not replaced again. Renaming A to B and B to A in one call therefore swaps
        // the two.
        p = open + int(with->size());
    }
    return changed;
}

} // namespace

// ---------------------------------------------------------------- variable

TGlobalVariable::TGlobalVariable(TQozFile *AFile, const QString &AName)
    : fParentFile(AFile), fName(PrepareVariableName(AName))
{
    fCreateDate = QDateTime::currentDateTimeUtc();
    fModDate = fCreateDate;
}

TGlobalVariable::~TGlobalVariable()
{
    // The other variables drop their in-memory links to this id, since fVarIDs holds bare numbers
    // that would otherwise outlive the variable. No link rows are deleted here.
    if (fParentFile) {
        for (int i = 0; i < fParentFile->VariableCount(); ++i)
            if (TGlobalVariable *other = fParentFile->GetVariable(i); other && other != this)
                other->fVarIDs.erase(fID);
        if (fID > 0)
            fParentFile->UnregisterVID(fID, this);
    }
}

// Accepts 1 to 32 UTF-16 units. Braces are refused because they delimit the "{{name}}" references.
bool TGlobalVariable::CheckSyntax(const QString &S)
{
    if (S.isEmpty() || S.size() > 32)
        return false;
    for (QChar c : S)
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'{' || c == u'}')
            return false;
    return true;
}

// Cleans a name but rejects nothing: the result can be empty or hold braces, which is for
// CheckSyntax to tell. The dash replacement keeps the length, so the limit of 32 still holds after
// it. "a -b" becomes "a —b" and no longer contains " -", the form that starts a parameter in the
// macros built here.
QString TGlobalVariable::PrepareVariableName(const QString &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S.at(b).unicode() <= 32)
        ++b;
    while (e > b && S.at(e - 1).unicode() <= 32)
        --e;
    QString s = S.mid(b, e - b);
    s.remove(u'\r');
    s.remove(u'\n');
    s = s.left(32);
    s.replace(QStringLiteral(" -"), QStringLiteral(" \u2014"));
    return s;
}

void TGlobalVariable::ReportModified()
{
    // Temporary variables do not make the file modified, and neither do changes made while the
    // file is loading or being cleared. Setters must therefore update fIsTemp before they call
    // this.
    if (fIsTemp || Flags().SuppressModified || !fParentFile)
        return;
    if (fParentFile->Loading() || fParentFile->IsFileClearing())
        return;
    fParentFile->SetModified(true);
    DataModified = true;
    if (fParentFile->FileType() != ftSQL)
        fModDate = QDateTime::currentDateTimeUtc();
}

void TGlobalVariable::SetName(const QString &value)
{
    const QString n = PrepareVariableName(value);
    // The comparison is exact, so a change of case alone counts as a rename. Within a file the
    // change has to go through RenameVar, because assigning fName in place could leave the sorted
    // list out of order.
    if (n == fName)
        return;
    if (fParentFile)
        fParentFile->RenameVar(this, n);
    else
        fName = n;
}

void TGlobalVariable::SetComment(const QString &value)
{
    if (value == fComment)
        return;
    fComment = value;
    ReportModified();
}

namespace
{
// Separates the macro from its embedded parameters when both are stored in fPlainText.
const QString &EmbedParamsMarker()
{
    static const QString marker = QStringLiteral("%[%QOZ_EMBED_PARAMS%]%");
    return marker;
}
} // namespace

QString TGlobalVariable::SingleMacroText() const
{
    if (!SingleMacroMode())
        return fPlainText;
    // In single macro mode "{#m}" followed by the marker and its data yields just "{#m}". Outside
    // that mode the text is returned whole.
    const qsizetype m = fPlainText.indexOf(EmbedParamsMarker());
    return m < 0 ? fPlainText : fPlainText.left(m);
}

QString TGlobalVariable::SingleMacroEmbedParams() const
{
    // The marker stays at the head of the result, so in single macro mode SingleMacroText plus
    // this text gives fPlainText again.
    const qsizetype m = fPlainText.indexOf(EmbedParamsMarker());
    return m < 0 ? QString() : fPlainText.mid(m);
}

QString TGlobalVariable::SingleMacroTextWithEmbedAsParam() const
{
    QString text = SingleMacroText();
    const QString embed = SingleMacroEmbedParams();
    // The parameter goes in before the last character, the closing brace: "{#m}" becomes "{#m
    // -embeddata ...}". Base64 keeps spaces and braces of the data out of the macro.
    if (!embed.isEmpty() && text.size() > 1)
        text.insert(text.size() - 1,
                    QStringLiteral(" -embeddata ") + QString::fromLatin1(embed.toUtf8().toBase64()));
    return text;
}

void TGlobalVariable::SetSingleMacroName(const QString &value)
{
    if (value == fSingleMacroName)
        return;
    fSingleMacroName = value;
    // A new macro name replaces the whole content, including parameters stored behind the marker.
    // An empty name only clears the name and leaves the text as it is.
    if (!value.isEmpty()) {
        fPlainText = QStringLiteral("{#") + value + u'}';
        fRichText.clear();
    }
    ReportModified();
}

void TGlobalVariable::SetIsTemp(bool value)
{
    if (value == fIsTemp)
        return;
    fIsTemp = value;
    // Only the step from temporary to permanent is reported, as ToXML leaves out the content of
    // temporary variables and now has something new to write.
    if (!value)
        ReportModified();
}

void TGlobalVariable::SetCreateDate(const QDateTime &value)
{
    fCreateDate = value;
    // The modification date is overwritten as well, so a caller that needs a different one must
    // set it after this call.
    fModDate = value;
}

void TGlobalVariable::SetData(const QString &plain, const QByteArray &rich, bool temporary)
{
    if (plain == fPlainText && rich == fRichText && temporary == fIsTemp)
        return;
    fPlainText = plain;
    fRichText = rich;
    fIsTemp = temporary;
    ReportModified();
}

// Ids are given on first use. In a database file this may insert the variable's row, which is why
// code that must not create one reads fID directly. Without a parent file the id stays negative.
int TGlobalVariable::ID()
{
    if (fID < 0 && fParentFile)
        SetID(fParentFile->NewVariableID(this));
    return fID;
}

void TGlobalVariable::SetID(int value)
{
    if (value == fID)
        return;
    // The old number is released before the new one is registered, so fVIDs does not keep two
    // entries for this variable. Negative values mean "no id" and are not registered.
    if (fParentFile && fID >= 0)
        fParentFile->UnregisterVID(fID, this);
    fID = value;
    if (fParentFile && fID >= 0)
        fParentFile->RegisterVID(fID, this);
}

QString TGlobalVariable::PhraseList() const
{
    return IdListText(fPhraseIDs);
}

void TGlobalVariable::SetPhraseList(const QString &text)
{
    if (!fParentFile)
        return;
    // Ids that the file does not know are dropped, so the phrases must be there before their list
    // is set. Links are added to those present; none are removed.
    for (int id : ParseIdList(text))
        if (fParentFile->GetDataByID(id))
            fPhraseIDs[id] = true;
}

// Turns the id list kept from loading into links. It waits until the links are needed because a
// variable can name others that come later in the file; ids still unknown at that point are
// dropped.
void TGlobalVariable::ResolveVarList()
{
    if (fTempVarList.isEmpty() || !fParentFile)
        return;
    const QString pending = fTempVarList;
    fTempVarList.clear();
    for (int id : ParseIdList(pending))
        if (fParentFile->GetVariableByID(id))
            fVarIDs[id] = true;
}

QString TGlobalVariable::VariableList() const
{
    // A list not yet resolved is given back as it was read, so saving before the first use of the
    // links loses none of them.
    return fTempVarList.isEmpty() ? IdListText(fVarIDs) : fTempVarList;
}

bool TGlobalVariable::SetUsedInPhrase(int phraseID, bool addToDB)
{
    // True is returned only for a new link, which lets callers mark the file modified just when
    // something changed and keeps a second row from being inserted.
    if (fPhraseIDs.count(phraseID))
        return false;
    fPhraseIDs[phraseID] = true;
    if (addToDB)
        LinkRow(QStringLiteral("INSERT INTO datavariables (vid, id) VALUES (:a, :b)"), ID(), phraseID);
    return true;
}

bool TGlobalVariable::SetUsedInVar(TGlobalVariable *v, bool addToDB)
{
    // Links still waiting as text must be resolved first, or one that exists already would look
    // new and get a second row.
    ResolveVarList();
    if (!v)
        return false;
    const int id = v->ID();
    if (fVarIDs.count(id))
        return false;
    fVarIDs[id] = true;
    if (addToDB)
        LinkRow(QStringLiteral("INSERT INTO varvariables (vid, usedvid) VALUES (:a, :b)"), ID(), id);
    return true;
}

void TGlobalVariable::RemovePhrase(int phraseID, bool onlyFromMemory)
{
    fPhraseIDs.erase(phraseID);
    // Uses fID rather than ID(), since a deletion has no reason to create an id.
    if (!onlyFromMemory)
        LinkRow(QStringLiteral("DELETE FROM datavariables WHERE vid = :a AND id = :b"), fID, phraseID);
}

void TGlobalVariable::RemoveVariable(int varID, bool onlyFromMemory)
{
    // Without this step a pending list could bring the removed link back when it is resolved
    // later.
    ResolveVarList();
    fVarIDs.erase(varID);
    if (!onlyFromMemory)
        LinkRow(QStringLiteral("DELETE FROM varvariables WHERE vid = :a AND usedvid = :b"), fID, varID);
}

std::vector<int> TGlobalVariable::PhraseIDs() const
{
    std::vector<int> ids;
    for (const auto &p : fPhraseIDs)
        ids.push_back(p.first);
    return ids;
}

std::vector<int> TGlobalVariable::VariableIDs()
{
    ResolveVarList();
    std::vector<int> ids;
    for (const auto &p : fVarIDs)
        ids.push_back(p.first);
    return ids;
}

// Writing can change the object, as ID() assigns a missing id. A temporary variable is written
// with its name, dates and links but without plain or rich text. The creation date precedes the
// modification date, which OnDataTag relies on.
QString TGlobalVariable::ToXML()
{
    QString x = WriteXMLElement(QStringLiteral("var"), {}, true, false, false);
    x += WriteXMLElement(QStringLiteral("name"), fName, true, true, true);
    x += WriteXMLElement(QStringLiteral("vid"), QString::number(ID()), true, true, false);
    x += WriteXMLElement(QStringLiteral("cdate"), XMLDateText(fCreateDate), true, true, false);
    x += WriteXMLElement(QStringLiteral("mdate"), XMLDateText(fModDate), true, true, false);
    if (!fIsTemp && !fPlainText.isEmpty())
        x += WriteXMLElement(QStringLiteral("text"), fPlainText, true, true, true, true);
    if (!fIsTemp && !fRichText.isEmpty())
        x += WriteXMLElementBytes(QStringLiteral("rtf"), fRichText, true, true, true, true);
    if (!fSingleMacroName.isEmpty())
        x += WriteXMLElement(QStringLiteral("macro"), fSingleMacroName, true, true, true);
    if (!fComment.isEmpty())
        x += WriteXMLElement(QStringLiteral("comment"), fComment, true, true, true);
    if (const QString p = PhraseList(); !p.isEmpty())
        x += WriteXMLElement(QStringLiteral("phlist"), p, true, true, true, true);
    if (const QString v = VariableList(); !v.isEmpty())
        x += WriteXMLElement(QStringLiteral("varlist"), v, true, true, true, true);
    x += WriteXMLElement(QStringLiteral("var"), {}, false, true, false);
    return x;
}

void TGlobalVariable::OnDataTag(const QString &tagName, const QString &tagText, int enc)
{
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    if (is("vid")) {
        int n = -1;
        if (!ParseXMLInt(tagText, n))
            n = -1;
        // An imported id belongs to the other file's numbering. It is stored without registering,
        // so it cannot displace a variable of this file in fVIDs; OnDataTagVarImport then replaces
        // it.
        if (Flags().DataImporting)
            fID = n;
        else
            SetID(n);
    } else if (is("cdate")) {
        QDateTime dt;
        if (ParseXMLDate(QString(tagText).replace(u'.', u','), dt))
            fCreateDate = dt;
    } else if (is("mdate")) {
        QDateTime dt;
        // An unreadable date falls back to the creation date, which works because "cdate" is
        // written before "mdate".
        fModDate = ParseXMLDate(QString(tagText).replace(u'.', u','), dt) ? dt : fCreateDate;
    } else if (is("name")) {
        // The name can be set directly because a variable being read is not in the sorted list
        // yet.
        fName = PrepareVariableName(DecodeStoredValue(tagText, enc));
    } else if (is("text")) {
        fPlainText = DecodeStoredValue(tagText, enc);
    } else if (is("comment")) {
        fComment = DecodeStoredValue(tagText, enc);
    } else if (is("macro")) {
        fSingleMacroName = DecodeStoredValue(tagText, enc);
    } else if (is("rtf")) {
        fRichText = QByteArray::fromBase64(tagText.toLatin1());
    } else if (is("phlist")) {
        // Phrase ids of an import are numbers of the source file and could hit unrelated phrases
        // here, so they are ignored.
        if (!Flags().DataImporting)
            SetPhraseList(DecodeStoredValue(tagText, enc));
    } else if (is("varlist")) {
        // Kept as text until ResolveVarList, since the variables it names may not have been read
        // yet.
        fTempVarList = DecodeStoredValue(tagText, enc);
    }
}

// ---------------------------------------------------------------- references

bool RenameVariableRefsIn(QString &Text, const TVariableRenames &Renames)
{
    if (Renames.empty())
        return false;
    // The first pair whose old name matches regardless of case decides. A reference already
    // spelled exactly like the new name is left alone, so it does not count as a change, whereas
    // "{{City}}" renamed to "city" is rewritten.
    return ReplaceVariableRefs(Text, [&Renames](const QString &Name) -> std::optional<QString> {
        const QString folded = FoldName(Name);
        for (const auto &[oldName, newName] : Renames)
            if (FoldName(oldName) == folded)
                return newName == Name ? std::optional<QString>() : QStringLiteral("{{%1}}").arg(newName);
        return {};
    });
}

bool RenameVariableRefsIn(TQozPhrase *Item, const TVariableRenames &Renames)
{
    // Pictures and documents keep their content as it is.
    if (!Item || !Item->GraphicStream().isEmpty() || Item->HasOLE())
        return false;
    QString plain = Item->GetPlainText(false);
    QByteArray rich = Item->StoredRichText();
    const bool isRVF = Item->NewRichFormat();
    bool changed = RenameVariableRefsIn(plain, Renames);
    if (!rich.isEmpty())
        if (const RichTextServices *rt = Services().richText)
            changed = rt->RenameVariableRefs(rich, isRVF, Renames) || changed;
    if (changed)
        Item->SetDataStream(plain, rich, isRVF, false, Item->ImageFileName(), Item->GraphicExt(),
                            nullptr, nullptr, Item->StoredHTML());
    return changed;
}

bool RenameVariableRefsIn(TGlobalVariable *Item, const TVariableRenames &Renames)
{
    if (!Item)
        return false;
    // Works on copies and assigns them only after a change, so an untouched variable neither
    // reports a modification nor gets a new date.
    QString plain = Item->fPlainText;
    QString macro = Item->fSingleMacroName;
    QByteArray rich = Item->fRichText;
    bool changed = RenameVariableRefsIn(plain, Renames);
    changed = RenameVariableRefsIn(macro, Renames) || changed;
    if (!rich.isEmpty())
        if (const RichTextServices *rt = Services().richText)
            changed = rt->RenameVariableRefs(rich, true, Renames) || changed;
    if (!changed)
        return false;
    Item->fPlainText = plain;
    Item->fSingleMacroName = macro;
    Item->fRichText = rich;
    Item->ReportModified();
    return true;
}

bool RenameVariableRefsInText(QString &Text, const QString &OldName, const QString &NewName)
{
    return RenameVariableRefsIn(Text, {{OldName, NewName}});
}

bool RenameVariableRefs(const QString &OldName, const QString &NewName, TQozPhrase *Item)
{
    return RenameVariableRefsIn(Item, {{OldName, NewName}});
}

bool RenameVariableRefs(const QString &OldName, const QString &NewName, TGlobalVariable *Item)
{
    return RenameVariableRefsIn(Item, {{OldName, NewName}});
}

// ---------------------------------------------------------------- the file's list

namespace {

// Expects a key that is already folded; passing a raw name would break the search order.
auto VarLess = [](const std::unique_ptr<TGlobalVariable> &v, const QString &folded) {
    return FoldName(v->Name()) < folded;
};

} // namespace

TGlobalVariable *TQozFile::GetVar(const QString &name) const
{
    const QString folded = FoldName(name);
    auto it = std::lower_bound(fVars.begin(), fVars.end(), folded, VarLess);
    return it != fVars.end() && FoldName((*it)->Name()) == folded ? it->get() : nullptr;
}

TGlobalVariable *TQozFile::GetVariable(int index) const
{
    return index >= 0 && index < int(fVars.size()) ? fVars[size_t(index)].get() : nullptr;
}

// Returns null and leaves index at -1 when the name is invalid or taken. On success index is the
// place in the sorted list, which later insertions can shift.
TGlobalVariable *TQozFile::NewVarIndex(const QString &name, int &index)
{
    index = -1;
    if (!TGlobalVariable::CheckSyntax(name) || GetVar(name))
        return nullptr;
    auto v = std::make_unique<TGlobalVariable>(this, name);
    const QString folded = FoldName(v->Name());
    // Checked a second time with the cleaned name: " City" passes the first test although "City"
    // exists, because only the constructor trims it.
    if (GetVar(v->Name()))
        return nullptr;
    auto it = std::lower_bound(fVars.begin(), fVars.end(), folded, VarLess);
    index = int(it - fVars.begin());
    TGlobalVariable *raw = v.get();
    fVars.insert(it, std::move(v));
    SetVarsChanged(true);
    SetModified(true);
    return raw;
}

TGlobalVariable *TQozFile::NewVar(const QString &name)
{
    int index = -1;
    return NewVarIndex(name, index);
}

TGlobalVariable *TQozFile::GetOrAddVar(const QString &name, TCustomQozData *user, bool addSQL)
{
    if (!TGlobalVariable::CheckSyntax(name))
        return nullptr;
    TGlobalVariable *v = GetVar(name);
    if (!v && addSQL) {
        // Written to the database first: a row that cannot be written leaves nothing behind.
        auto fresh = std::make_unique<TGlobalVariable>(this, name);
        if (GetVar(fresh->Name()))
            return nullptr;
        // ID() comes before SaveSQL because it finds or creates the row. The variable is still
        // outside fVars here, so a failure just destroys it and leaves the list as it was.
        if (fresh->IsSQL()) {
            fresh->DataModified = true;
            if (fresh->ID() < 0 || !fresh->SaveSQL())
                return nullptr;
        }
        v = fresh.get();
        auto it = std::lower_bound(fVars.begin(), fVars.end(), FoldName(v->Name()), VarLess);
        fVars.insert(it, std::move(fresh));
        SetVarsChanged(true);
        SetModified(true);
    }
    // Reached without a variable only when addSQL is false; the new one then exists in memory
    // alone.
    if (!v)
        v = NewVar(name);
    if (!v)
        return nullptr;
    // Only phrases are recorded as users, and the file is marked modified only if the link is new.
    if (user && user->DataType() == dtPhrase && v->SetUsedInPhrase(user->ID(), addSQL))
        SetModified(true);
    return v;
}

// Takes the variable out, renames it and inserts it at its new sorted place. The object itself
// does not move in memory, so pointers to it stay valid. The caller makes sure that the new name
// is valid and free, as neither is tested here.
void TQozFile::RenameVar(TGlobalVariable *v, const QString &newName)
{
    auto it = std::find_if(fVars.begin(), fVars.end(), [&](const auto &p) { return p.get() == v; });
    if (it == fVars.end())
        return;
    std::unique_ptr<TGlobalVariable> owned = std::move(*it);
    // The emptied slot must go before the next search, because VarLess dereferences every entry it
    // meets.
    fVars.erase(it);
    const QString oldName = owned->fName;
    owned->fName = newName;
    TGlobalVariable *raw = owned.get();
    auto pos = std::lower_bound(fVars.begin(), fVars.end(), FoldName(newName), VarLess);
    fVars.insert(pos, std::move(owned));
    SetModified(true);
    // A table row is keyed by the name: the row moves to the new name.
    if (KeepsVariableTable() && !raw->IsTemp() && !fLoading) {
        raw->DataModified = true;
        // The old row is removed first, and the new one is written only if that succeeded, so the
        // table does not end up with both names.
        if (DeleteVariableRow(oldName))
            SaveVariableRow(raw);
    }
}

void TQozFile::ClearVariables()
{
    std::vector<std::unique_ptr<TGlobalVariable>> vars;
    // The variables are moved out first, so each destructor finds an empty list and does not
    // search it for links to itself.
    vars.swap(fVars);
    fImportVarList.clear();
    fImportVars.clear();
    // Keeps UnregisterVID from announcing a change for each variable destroyed, including a
    // half-read fCurVar. fNextVID is left alone, so ids are not given out again.
    fClearingVars = true;
    for (auto &v : vars) {
        try {
            v.reset();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("ClearVariables Error: ") + QString::fromUtf8(e.what()), 1);
        }
    }
    fCurVar.reset();
    fClearingVars = false;
    fVIDs.clear();
    fVarsChanged = false;
}

int TQozFile::NewVariableID(TGlobalVariable *v)
{
    // A database names the id of the variable's row, made when missing.
    if (v && v->IsSQL())
        return int(GetVariableIdOrInsert(*Query(), v->Name(), true));
    // The counter is not advanced here but in RegisterVID, so two calls without a registration
    // between them return the same number.
    return fNextVID;
}

void TQozFile::RegisterVID(int id, TGlobalVariable *v)
{
    fVIDs[id] = v;
    // Keeps the next free id above every registered one: with fNextVID at 5, registering 9 moves
    // it to 10, while registering 3 leaves it.
    if (fNextVID <= id)
        fNextVID = id + 1;
    SetVarsChanged(true);
}

void TQozFile::UnregisterVID(int id, TGlobalVariable *v)
{
    auto it = fVIDs.find(id);
    // The entry is removed only if it still belongs to this variable, since a later registration
    // of the same id may have replaced it.
    if (it != fVIDs.end() && it.value() == v)
        fVIDs.erase(it);
    if (!fClearingVars)
        SetVarsChanged(true);
}

void TQozFile::SetVarsChanged(bool v)
{
    if (IsSpecialFile())
        return;
    fVarsChanged = v;
    // The event is held back during loading and while updates are counted, but fVarsChanged is set
    // even then.
    if (v && fVarsUpdateCount == 0 && !fLoading)
        if (TMainFile *main = Main())
            Fire(main->Events.OnVarsChanged, this);
}

void TQozFile::EndUpdateVars()
{
    // Only lowers the counter, never below zero. Changes made meanwhile are not announced here and
    // show only in fVarsChanged.
    if (fVarsUpdateCount > 0)
        --fVarsUpdateCount;
}

QString TQozFile::SaveGlobalVars()
{
    if (fVars.empty())
        return {};
    QString x = WriteXMLElement(QStringLiteral("variables"), {}, true, false, false);
    for (auto &v : fVars)
        x += v->ToXML();
    x += WriteXMLElement(QStringLiteral("variables"), {}, false, true, false);
    return x;
}

void TQozFile::OnFileTag(XMLTag &tag)
{
    // The variable starts without a name and stays outside fVars until OnDataTagVarImport takes it
    // over, so an invalid one can be dropped without touching the list.
    if (tag.Name == QLatin1String("var"))
        fCurVar = std::make_unique<TGlobalVariable>(this, QString());
}

void TQozFile::OnFileDataTag(const QString &tagName, const QString &tagText)
{
    if (tagName == QLatin1String("variables")) {
        // The list is kept sorted as variables arrive.
        if (Flags().DataImporting)
            ApplyImportVarRenames();
        return;
    }
    if (fCurVar)
        fCurVar->OnDataTag(tagName, tagText,
                           EncryptedValueMode ? 5 : DocumentEncodingType(fFileVersion));
}

// End of a "var" element: the variable joins the list. While importing, a
// variable whose name exists is the same one when its values match (its
// phrases become users of the existing one), else it gets a free name (first
// 28 characters and a number from 2) and the rename is recorded.
void TQozFile::OnDataTagVarImport()
{
    if (!fCurVar)
        return;
    std::unique_ptr<TGlobalVariable> v = std::move(fCurVar);
    if (!TGlobalVariable::CheckSyntax(v->Name()))
        return;
    const bool importing = Flags().DataImporting;
    if (TGlobalVariable *existing = GetVar(v->Name())) {
        // In a normal load the first variable of a name wins and later ones are dropped.
        if (!importing)
            return;
        if (existing->PlainText() == v->PlainText() && existing->RichText() == v->RichText()) {
            for (const auto &p : v->fPhraseIDs)
                if (existing->SetUsedInPhrase(p.first, true))
                    SetModified(true);
            fVarNamesDuplicate = true;
            return;
        }
        // If "City" exists with other content, the import becomes "City2", or "City3" if that is
        // taken too. With 28 characters kept, numbers of up to four digits stay within the limit
        // of 32.
        const QString base = v->Name().left(28);
        QString candidate;
        for (int n = 2;; ++n) {
            candidate = base + QString::number(n);
            if (!GetVar(candidate))
                break;
        }
        fImportVars.emplace_back(v->Name(), candidate);
        fVarNamesChanged = true;
        v->fName = candidate;
    }
    if (importing) {
        const int oldVID = v->fID;
        // The foreign id is dropped without SetID, which would try to unregister it. ID() then
        // fetches one from this file; in a database that goes by name, so the renaming above has
        // to be done first.
        v->fID = -1;
        v->ID();
        AddImportVID(oldVID, v.get());
        fImportVarList.push_back(v.get());
    }
    auto pos = std::lower_bound(fVars.begin(), fVars.end(), FoldName(v->Name()), VarLess);
    fVars.insert(pos, std::move(v));
    if (importing)
        SetVarsChanged(true);
}

void TQozFile::ApplyImportVarRenames()
{
    // Only the imported variables are rewritten, because references in those already here mean the
    // existing variables. This waits for the end of the list, since a variable may refer to one
    // that was renamed after it was read.
    for (TGlobalVariable *v : fImportVarList)
        RenameVariableRefsIn(v, fImportVars);
    // The import's variable state ends with its "variables" element.
    fImportVars.clear();
    fImportVarList.clear();
}

} // namespace bvx

// ---------------------------------------------------------------- variables that became phrases

namespace bvx {

QString VariableEmbedMacro(const QString &Name, TQozPhrase *Phrase)
{
    // Both values are filled in by a single arg call, so a "%1" or "%2" within the path or the
    // name is not taken for a placeholder.
    return QStringLiteral("{#embed -id %1 -variablename %2}")
        .arg(Phrase ? Phrase->GetUniqueDataPath() : QString(), Name);
}

bool EmbedVariableRefsIn(QString &Text, const std::map<QString, QString> &Embeds)
{
    if (Embeds.empty())
        return false;
    return ReplaceVariableRefs(Text, [&Embeds](const QString &Name) -> std::optional<QString> {
        // The keys of Embeds must be folded names; references without an entry stay as they are.
        const auto it = Embeds.find(FoldName(Name));
        return it == Embeds.end() ? std::optional<QString>() : it->second;
    });
}

bool ConvertVariableRefsToPhrases(TQozPhrase *Phrase, const TVariablePhraseMap &Map)
{
    // Pictures and documents keep their content as it is.
    if (!Phrase || Map.empty() || !Phrase->GraphicStream().isEmpty() || Phrase->HasOLE())
        return false;
    // The macros are made from the phrases' descriptions and paths, so the target phrases must
    // already be in place. Entries without a phrase are left out and their references remain.
    std::map<QString, QString> embeds;
    for (const auto &[folded, target] : Map)
        if (target)
            embeds.emplace(folded, VariableEmbedMacro(target->Description(), target));
    QString plain = Phrase->GetPlainText(false);
    QByteArray rich = Phrase->StoredRichText();
    const bool isRVF = Phrase->NewRichFormat();
    bool changed = EmbedVariableRefsIn(plain, embeds);
    if (!rich.isEmpty())
        if (const RichTextServices *rt = Services().richText)
            changed = rt->ConvertVariablesToEmbeds(rich, isRVF, embeds) || changed;
    if (!changed)
        return false;
    Phrase->SetDataStream(plain, rich, isRVF, false, Phrase->ImageFileName(), Phrase->GraphicExt(),
                          nullptr, nullptr, Phrase->StoredHTML());
    if (Phrase->IsSQL())
        Phrase->SaveSQL();
    return true;
}

namespace {

// Gathers the phrases of all subfolders in tree order before they are changed, so the conversion
// does not alter anything during the walk.
void CollectPhrases(TCustomQozFolder *Folder, std::vector<TQozPhrase *> &Out)
{
    for (TCustomQozData *d = Folder->FirstChild(); d; d = d->NextData()) {
        if (auto *p = dynamic_cast<TQozPhrase *>(d))
            Out.push_back(p);
        else if (TCustomQozFolder *f = d->AsFolder())
            CollectPhrases(f, Out);
    }
}

} // namespace

// Runs in a fixed order: find or make the folder, create the phrases, rewrite the references, then
// remove the variables. It returns false, with the variables kept, when there are none or no
// folder can be made.
bool TQozFile::ConvertVariablesToPhrases()
{
    if (fVars.empty())
        return false;
    TMainFile *main = Main();
    if (main && IsSQL()) {
        LoadSQLVariableVarLinks();
        LoadSQLVariablePhraseLinks();
    }
    const QString owner = main ? main->GetUserName() : QString();
    const QString caption = TranslateStrOr(2098, "Global variables");
    // The folder an earlier conversion made takes the variables stored since:
    // a variable set again after a restart updates its phrase there.
    TCustomQozFolder *folder = nullptr;
    for (TCustomQozData *d = FirstChild(); d && !folder; d = d->NextData())
        if (TCustomQozFolder *f = d->AsFolder();
            f && !f->IsTrashFolder() && d->Description() == caption)
            folder = f;
    if (!folder) {
        // The new folder goes before the trash folder if there is one, else to the end. It is
        // saved ahead of the phrases that are put into it.
        TCustomQozFolder *trash = GetTrashFolder();
        folder = static_cast<TCustomQozFolder *>(
            trash ? InsertNewBefore(trash, dtFolder, caption, owner, false)
                  : InsertNew(LastChild(), dtFolder, caption, owner, false));
        if (!folder) {
            LogMessage(QStringLiteral("Variables not converted: no folder for them"), 1);
            return false;
        }
        folder->SetShowInPopup(false);
        if (folder->IsSQL())
            folder->SaveAllSQL(true);
    }

    // Each variable becomes a phrase with its content (formatted content kept).
    TVariablePhraseMap map;
    for (const auto &v : fVars) {
        TQozPhrase *p = nullptr;
        // A phrase of the same name, ignoring case, is reused, so a repeated conversion updates it
        // instead of adding a second one. A folder of that name fails the cast and the search goes
        // on.
        for (TCustomQozData *d = folder->FirstChild(); d && !p; d = d->NextData())
            if (FoldName(d->Description()) == FoldName(v->Name()))
                p = dynamic_cast<TQozPhrase *>(d);
        if (!p)
            p = dynamic_cast<TQozPhrase *>(
                folder->InsertNew(folder->LastChild(), dtPhrase, v->Name(), owner, false));
        if (!p)
            continue;
        p->SetDataStream(v->PlainText(), v->RichText(), true, false, QString(), QString(), nullptr,
                         nullptr, QString());
        if (p->IsSQL())
            p->SaveAllSQL(true);
        map.emplace(FoldName(v->Name()), p);
    }
    // The phrases that used a variable now embed its phrase; the new phrases
    // themselves may refer to other variables too.
    std::vector<TQozPhrase *> phrases;
    // Done only after the loop above has finished, so that a reference to any converted variable
    // finds its phrase, whatever the order of the list.
    CollectPhrases(this, phrases);
    int converted = 0;
    for (TQozPhrase *p : phrases)
        if (ConvertVariableRefsToPhrases(p, map))
            ++converted;
    LogMessage(QStringLiteral("Global variables converted into phrases: %1, phrases changed: %2")
                   .arg(map.size())
                   .arg(converted),
               0);
    // The phrases hold them now: the rows of the variables table go, so the
    // next load does not make them again.
    if (KeepsVariableTable() && VariableTableReady(false)) {
        TDBQuery *q = Query();
        try {
            sqlrows::Prepared(q, QStringLiteral("DELETE FROM globalvariables"));
            q->ExecSQL();
            sqlrows::CommitIfActive(q);
        } catch (const std::exception &e) {
            // A failure here is only logged. Rows that remain are picked up by a later conversion,
            // which updates the same phrases.
            LogMessage(QStringLiteral("Variables table not emptied: ") + QString::fromUtf8(e.what()), 1);
        }
    }
    ClearVariables();
    // ClearVariables does not mark the file modified, so a file that is not a database needs this
    // for the conversion to count as an unsaved change.
    if (!IsSQL())
        SetModified(true);
    return true;
}

} // namespace bvx
