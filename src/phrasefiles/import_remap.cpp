// Imported content keeps its references: macros and links that name items of
// the file they came from, by its GUID and an id or by a UUID, are rewritten
// to the items the import made.

#include "phrasedata/phrase.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <array>
#include <functional>
#include <vector>

namespace bvx {

namespace {

// Macros whose parameters name phrases.
bool RefersToPhrases(const QString &Name)
{
    // Compared ignoring case, so "{#INSERT ...}" counts as "insert". Macros that are not listed
    // here keep their "-id " values.
    static const std::array<QLatin1String, 6> names = {
        QLatin1String("insert"),  QLatin1String("msgbox"),          QLatin1String("embed"),
        QLatin1String("docgen"),  QLatin1String("formphrasecombo"), QLatin1String("setphrase")};
    for (const QLatin1String &n : names)
        if (Name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const std::array<QLatin1String, 10> &UUIDParameters()
{
    // Each entry starts with the hyphen and ends with the space. The hyphen keeps "-id " from
    // matching inside "-folderid ", and the space puts the value directly behind the match. No
    // entry is a prefix of another, so their order does not matter.
    static const std::array<QLatin1String, 10> params = {
        QLatin1String("-id "),        QLatin1String("-phrasesfolderid "),  QLatin1String("-templatesfolderid "),
        QLatin1String("-defaulttemplateid "), QLatin1String("-folderid "), QLatin1String("-sourceid "),
        QLatin1String("-yesid "),     QLatin1String("-noid "),             QLatin1String("-okid "),
        QLatin1String("-cancelid ")};
    return params;
}

// The text form of a UUID without braces: 32 hex digits and 4 hyphens, as TMainFile::NewUUID
// writes it.
constexpr int UUIDLength = 36;

// The walk over macros shared by both UUID rewrites: Lookup gives the node a
// UUID names (null: left as it is); OnlyInsertID limits the walk to the
// "-id " parameter of "insert".
bool RewriteUUIDRefs(QString &Text, const std::function<TCustomQozData *(const QString &)> &Lookup,
                     bool OnlyInsertID)
{
    // One bracket that is still open. nameStart is the index behind its two opening characters;
    // named is set at the first space, and phrases then tells whether the parameters are looked
    // at.
    struct Open {
        qsizetype nameStart;
        bool named = false;
        bool phrases = false;
        bool doubleBrace = false;
    };
    // A stack, because macros nest: inside an inner macro its own name decides, and after its end
    // the outer macro's decision applies again.
    std::vector<Open> open;
    bool changed = false;
    qsizetype i = 0;
    while (i < Text.size()) {
        const QChar c = Text.at(i);
        const QChar next = i + 1 < Text.size() ? Text.at(i + 1) : QChar();
        // "{{" is pushed too, so that its closing braces do not end the macro around it: in
        // "{#insert {{x}} -id ...}" the "-id " still belongs to "insert".
        if (c == u'{' && (next == u'#' || next == u'{')) {
            open.push_back(Open{i + 2, false, false, next == u'{'});
            i += 2;
            continue;
        }
        if (c == u'}' && !open.empty()) {
            // A "{{" entry takes both closing braces at once. A "{#" entry takes one, so the "}}"
            // behind two nested macros closes one after the other.
            const bool twice = open.back().doubleBrace && next == u'}';
            open.pop_back();
            i += twice ? 2 : 1;
            continue;
        }
        if (open.empty()) {
            ++i;
            continue;
        }
        Open &top = open.back();
        if (!top.named) {
            // The name ends at the first space. A macro closed before any space has no parameters
            // and is popped without a name.
            if (c == u' ') {
                const QString name = Text.mid(top.nameStart, i - top.nameStart);
                top.named = true;
                top.phrases = OnlyInsertID ? name.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0
                                           : RefersToPhrases(name);
            }
            ++i;
            continue;
        }
        if (top.phrases) {
            bool matched = false;
            for (const QLatin1String &p : UUIDParameters()) {
                if (OnlyInsertID && p != QLatin1String("-id "))
                    continue;
                if (Text.mid(i, p.size()).compare(p, Qt::CaseInsensitive) != 0)
                    continue;
                // The flag is needed because a continue inside the inner loop cannot reach the
                // outer one. After a match i has been moved already, and the step at the end of
                // the outer loop would skip a character.
                matched = true;
                const qsizetype at = i + p.size();
                if (TCustomQozData *node = Lookup(Text.mid(at, UUIDLength))) {
                    const QString path = node->GetUniqueDataPath();
                    // The path may be longer or shorter than the UUID, so i is set behind the
                    // inserted text, which is not scanned itself.
                    Text.replace(at, UUIDLength, path);
                    i = at + path.size();
                    changed = true;
                } else {
                    // Left as it is; the walk goes on behind the parameter
                    // (what follows may be no UUID and end the macro).
                    i = at;
                }
                break;
            }
            if (matched)
                continue;
        }
        ++i;
    }
    return changed;
}

} // namespace

// Replaces "GUID|id" by the path of the imported item. With the GUID G and the text "{#insert -id
// G|17}", idStart points at the "1" and end at the "}"; item 17's new path takes the place of
// "G|17". Macro names play no part here, unlike in the UUID walk.
bool TQozFile::RemapImportGUIDRefs(QString &Text) const
{
    if (fImportGUID.isEmpty())
        return false;
    bool changed = false;
    qsizetype p = Text.indexOf(fImportGUID);
    while (p >= 0) {
        const qsizetype idStart = p + fImportGUID.size() + 1;
        qsizetype end = idStart;
        while (end < Text.size() && Text.at(end) != u' ' && Text.at(end) != u'}')
            ++end;
        // The GUID ends the text, or no space or "}" follows the id: not a reference inside a
        // macro, so it stays and the search goes on one character further.
        if (idStart > Text.size() || end >= Text.size()) {
            p = Text.indexOf(fImportGUID, p + 1);
            continue;
        }
        bool ok = false;
        const int id = Text.mid(idStart, end - idStart).toInt(&ok);
        if (ok && id >= 0) {
            const auto it = fImportIDs.find(id);
            // An id that the import did not bring gives an empty path, which removes the reference
            // from the text.
            TCustomQozData *node = it != fImportIDs.end() ? it->second : nullptr;
            const QString path = node ? node->GetUniqueDataPath() : QString();
            Text.replace(p, end - p, path);
            changed = true;
            // Goes on after the inserted text: a second reference close
            // behind the first is not skipped.
            p = Text.indexOf(fImportGUID, p + path.size());
        } else {
            p = Text.indexOf(fImportGUID, idStart);
        }
    }
    return changed;
}

bool TQozFile::RemapImportUIDRefs(QString &Text) const
{
    if (fImportUIDs.empty())
        return false;
    return RewriteUUIDRefs(
        Text,
        [this](const QString &uuid) -> TCustomQozData * {
            // A UUID the import does not know gives null and stays in the text, whereas
            // RemapImportGUIDRefs removes an unknown id.
            const auto it = fImportUIDs.find(uuid);
            return it != fImportUIDs.end() ? it->second : nullptr;
        },
        false);
}

bool TQozFile::RemapInsertIdRefs(QString &Text)
{
    // Looks the UUIDs up in this file itself, so it works without the maps of a running import.
    return RewriteUUIDRefs(
        Text, [this](const QString &uuid) { return GetDataByUID(uuid); }, true);
}

void TQozFile::StartImport(bool NeedConvertIDs)
{
    // Without conversion fImportMaps is not set here, and StopImport returns at once when it is
    // false.
    if (!NeedConvertIDs)
        return;
    fVarNamesChanged = false;
    fVarNamesDuplicate = false;
    fLevelImport = false;
    fImportMaps = true;
    fImportIDs.clear();
    fImportUIDs.clear();
    fImportVIDs.clear();
}

void TQozFile::AddImportVID(int OldVID, TGlobalVariable *Variable)
{
    // ID() assigns an id on first request, so the variable has its new one from here on. An old id
    // given twice keeps the later variable.
    if (fImportMaps && OldVID > 0 && Variable)
        fImportVIDs[OldVID] = Variable->ID();
}

namespace {

// A phrase's texts through a rewrite; saved when something changed.
void RewritePhraseTexts(TCustomQozData *Node, const std::function<bool(QString &)> &Rewrite)
{
    auto *p = dynamic_cast<TQozPhrase *>(Node);
    if (!p)
        return;
    QString plain = p->GetPlainText(false);
    QString rich = QString::fromUtf8(p->StoredRichText());
    // Both rewrites run as separate calls; joined by "||" the second would be skipped once the
    // first changed something.
    const bool a = Rewrite(plain), b = Rewrite(rich);
    // Unchanged formatted text is handed back as its stored bytes instead of being decoded and
    // encoded again.
    if (a || b)
        p->SetData(plain, b ? rich.toUtf8() : p->StoredRichText(), p->NewRichFormat(), false, {}, {},
                   nullptr, nullptr, {});
}

} // namespace

// Runs after all items are read, since a reference may name an item that comes later in the
// import. Items with numeric ids come first, then those with UUIDs, then the variables.
void TQozFile::StopImport()
{
    if (!fImportMaps)
        return;
    try {
        const QString prefix = fImportGUID + u'|';
        for (const auto &[oldID, node] : fImportIDs) {
            if (!node)
                continue;
            if (node->IsLink()) {
                const QString path = node->GetLinkPath();
                if (fImportGUID.isEmpty() || !path.startsWith(prefix))
                    continue;
                bool ok = false;
                const int linked = path.mid(prefix.size()).toInt(&ok);
                if (!ok)
                    continue;
                const auto it = fImportIDs.find(linked);
                if (it != fImportIDs.end()) {
                    node->UpdateLinkPath(it->second->GetUniqueDataPath());
                } else if (fImportGUID != GetFileGUID()) {
                    // The item it named did not come along from the other file.
                    node->UpdateLinkPath(QString());
                } else {
                    continue; // content of this file: the item is still here
                }
                // The path is set before these two calls, so the link's state and its saved row
                // both follow the new target.
                node->UpdateLinkState();
                node->SaveAllSQL(false);
            } else {
                RewritePhraseTexts(node, [this](QString &t) { return RemapImportGUIDRefs(t); });
            }
        }
        for (const auto &[oldUID, node] : fImportUIDs) {
            if (!node)
                continue;
            if (node->IsLink()) {
                const auto it = fImportUIDs.find(node->GetLinkPath());
                if (it != fImportUIDs.end()) {
                    node->UpdateLinkPath(it->second->GetUniqueDataPath());
                    node->UpdateLinkState();
                    node->SaveAllSQL(false);
                }
            } else {
                RewritePhraseTexts(node, [this](QString &t) { return RemapImportUIDRefs(t); });
            }
        }
        // A variable's list still holds the old ids. With old id 3 now 12 and old id 8 not
        // imported, "3;8;" becomes "12;".
        for (TGlobalVariable *v : fImportVarList) {
            QString list;
            for (const QString &part : v->VariableList().split(u';', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int oldVID = part.toInt(&ok);
                const auto it = ok ? fImportVIDs.find(oldVID) : fImportVIDs.end();
                if (it != fImportVIDs.end())
                    list += QString::number(it->second) + u';';
            }
            v->SetVariableList(list);
            QString plain = v->PlainText();
            if (RemapImportGUIDRefs(plain))
                v->SetData(plain, v->RichText(), v->IsTemp());
            // SaveSQL writes a row only for a modified variable, and SetVariableList does not set
            // the flag.
            v->DataModified = true;
            SaveVariable(v);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to stop import: ") + QString::fromUtf8(e.what()), 1);
    }
    // Outside the try block, so the maps with their node pointers are dropped after an error too.
    fImportMaps = false;
    fImportIDs.clear();
    fImportUIDs.clear();
    fImportVIDs.clear();
}

} // namespace bvx
