// Hotkey scripts read as phrases: each hotstring a phrase with its
// abbreviation as autotext, in a folder of its own per firing option.
#include "datatools/hotstring_import.h"
#include "datatools/main_data_tools.h"

#include "foundation/codepage.h"
#include "foundation/text_chars.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

namespace bvx
{

namespace
{

constexpr int kDescriptionLength = 128;

// A same-line replacement: its comment cut off, its escapes decoded.
QString SameLineReplacement(QStringView Raw)
{
    // Only `n, `t, `r and an escaped semicolon, comma or backtick are decoded. With any other
    // character after it, the backtick is copied as it stands and the next character is handled on
    // its own.
    QString out;
    out.reserve(Raw.size());
    for (qsizetype i = 0; i < Raw.size(); ++i) {
        const QChar c = Raw[i];
        if (c == u'`' && i + 1 < Raw.size()) {
            const QChar n = Raw[i + 1];
            QChar decoded;
            if (n == u'n')
                decoded = u'\n';
            else if (n == u't')
                decoded = u'\t';
            else if (n == u'r')
                decoded = u'\r';
            else if (n == u';' || n == u',' || n == u'`')
                decoded = n;
            // A default QChar is null, which here means that no known escape was found.
            if (!decoded.isNull()) {
                out += decoded;
                // Steps over the escaped character too, so an escaped semicolon never reaches the
                // comment test below.
                ++i;
                continue;
            }
        }
        // A semicolon opens a comment only at the start or after a blank: "a;b" stays whole, while
        // "a ;b" gives "a".
        if (c == u';' && (i == 0 || Raw[i - 1] == u' ' || Raw[i - 1] == u'\t'))
            break;
        out += c;
    }
    // Blanks before a comment belong to no replacement.
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'\t'))
        out.chop(1);
    qsizetype lead = 0;
    while (lead < out.size() && (out[lead] == u' ' || out[lead] == u'\t'))
        ++lead;
    // Text that holds nothing but a comment comes out empty, and ParseHotstrings then drops the
    // hotstring.
    return out.mid(lead);
}

} // namespace

QString DecodeScriptText(const QByteArray &Bytes)
{
    // Without an expected first character, encodingForData goes by a byte order mark alone, so
    // text without one is read as ANSI below. The decoder drops the mark by default; left in, it
    // would hide a colon that opens the first line.
    if (auto enc = QStringConverter::encodingForData(Bytes)) {
        QStringDecoder d(*enc);
        return d.decode(Bytes);
    }
    return AnsiToString(Bytes);
}

// Walks the lines once and keeps those of the form :options:abbreviation::replacement, in script
// order. For "::btw::by the way" the options are empty, the abbreviation is "btw" and the
// replacement is "by the way". A line that does not fit is passed over without an error.
std::vector<THotstring> ParseHotstrings(const QString &Script)
{
    std::vector<THotstring> found;
    QString text = Script;
    // CR LF has to go first: if lone CRs were replaced before it, each CR LF would become two line
    // ends and blocks would gain empty lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The views point into lines, which stays unchanged for the whole loop; whatever goes into
        // the result is copied with toString or built anew.
        QStringView line = QStringView(lines[i]).trimmed();
        if (line.isEmpty() || line.front() != u':')
            continue;
        line = line.mid(1);
        const qsizetype optEnd = line.indexOf(u':');
        if (optEnd < 0)
            continue;
        const QStringView options = line.left(optEnd);
        line = line.mid(optEnd + 1);
        const qsizetype sep = line.indexOf(QLatin1String("::"));
        if (sep < 0)
            continue;
        THotstring h;
        // The asterisk wins over the question mark, so ":*?:" gives group 1. The number is also
        // the index into the folder array of ImportAutoHotkeyFile and has to stay within 0 to 2.
        h.Group = options.contains(u'*') ? 1 : options.contains(u'?') ? 2 : 0;
        h.Abbreviation = line.left(sep).toString();
        if (h.Abbreviation.isEmpty())
            continue;
        const QStringView rest = line.mid(sep + 2);
        if (!rest.trimmed().isEmpty()) {
            h.Replacement = SameLineReplacement(rest);
        } else {
            // A block: the lines between "(" (or "{") and ")" (or "}").
            if (i + 1 >= lines.size())
                continue;
            const QStringView open = QStringView(lines[i + 1]).trimmed();
            if (open != u"(" && open != u"{")
                continue;
            QStringList block;
            qsizetype j = i + 2;
            for (; j < lines.size(); ++j) {
                const QStringView l = QStringView(lines[j]).trimmed();
                if (l == u")" || l == u"}")
                    break;
                // Block lines are kept untrimmed and undecoded; trimming serves only to recognise
                // the closing line.
                block << lines[j];
            }
            h.Replacement = block.join(QLatin1String("\r\n"));
            // Continues after the closing line, so block lines that look like hotstrings are not
            // parsed as such.
            i = j;
        }
        // A replacement that differs from its abbreviation in case alone, such as "btw" to "BTW",
        // is skipped as well.
        if (h.Replacement.isEmpty() ||
            h.Replacement.compare(h.Abbreviation, Qt::CaseInsensitive) == 0)
            continue;
        h.Description = ReplaceControlChars(QStringView(h.Replacement).left(kDescriptionLength));
        if (h.Description.isEmpty())
            h.Description = h.Abbreviation;
        found.push_back(std::move(h));
    }
    return found;
}

namespace
{

// A folder of hotstrings: hidden from the pop-up menu, autotexts active,
// with the firing options of its group as its autotext defaults.
TCustomQozFolder *NewHotstringFolder(TCustomQozFolder *Parent, const QString &Description,
                                     const QString &User, int Group)
{
    // The insertion may give null or something that is not a folder; both end as a null result,
    // which callers have to check.
    TCustomQozData *made = Parent->InsertNew(Parent->LastChild(), dtFolder, Description, User, true);
    TCustomQozFolder *f = made ? made->AsFolder() : nullptr;
    if (!f)
        return nullptr;
    f->SetShowInPopup(false);
    f->SetAutotextActive(true);
    // Group 0 keeps the paste and character settings the new folder came with. Groups 1 and 2
    // differ only in the left mode, 2 against 3.
    if (Group > 0) {
        f->SetAutoPaste(true);
        f->SetReplaceAutotext(true);
        f->SetLeftAutoCharsMode(Group == 1 ? 2 : 3);
        f->SetRightAutoCharsMode(3);
    }
    f->AddDefaultsFromOptions();
    f->SetTriggersModified(true);
    // Saved last, so that the settings made above are already on the folder.
    f->SaveAllSQL(false);
    return f;
}

} // namespace

// Returns null if Folder is no folder, FileName is no existing file or the main folder cannot be
// made. Otherwise the result is the main folder, even when no phrase was imported.
TCustomQozData *TMainDataTools::ImportAutoHotkeyFile(const QString &FileName, TCustomQozData *Folder,
                                                     bool Silent, bool Activate)
{
    TCustomQozFolder *into = Folder ? Folder->AsFolder() : nullptr;
    if (!into || !QFileInfo(FileName).isFile())
        return nullptr;
    TQozMainFile *main = into->ParentMainFile();
    const QString user = main ? main->GetUserName() : QString();
    // Indexed by THotstring::Group. Slot 0 is filled up front and is the parent of the other two,
    // which are made when their first hotstring turns up.
    TCustomQozFolder *groups[3] = {nullptr, nullptr, nullptr};
    groups[0] = NewHotstringFolder(into, TranslateStrOr(1010, "Hotkey script"), user, 0);
    if (!groups[0])
        return nullptr;
    int imported = 0;
    {
        // The frame lives until the end of this block, so it is gone before the question, the
        // clean-up and the selection below.
        TImportFrame frame(*this, main);
        QFile f(FileName);
        if (!f.open(QIODevice::ReadOnly)) {
            // Logged even in a silent import; only the message to the user depends on Silent.
            Log(QStringLiteral("Hotkey script not readable: ") + FileName, 8);
            if (!Silent)
                ShowImportFailed(FileName);
        } else {
            const std::vector<THotstring> all = ParseHotstrings(DecodeScriptText(f.readAll()));
            // The entries for group 0 are placeholders: its folder already exists, so they are
            // never read.
            static const char *const kGroupTexts[] = {nullptr, "Hotkey script: at once", "Hotkey script: inside words"};
            static const int kGroupIds[] = {0, 1011, 1012};
            for (const THotstring &h : all) {
                // A reference into the array, so a folder made here is found again by the next
                // hotstring of its group. If making it fails, the slot stays null and the next one
                // tries again.
                TCustomQozFolder *&target = groups[h.Group];
                if (!target)
                    target = NewHotstringFolder(groups[0], TranslateStrOr(kGroupIds[h.Group], kGroupTexts[h.Group]),
                                                user, h.Group);
                if (!target)
                    continue;
                // The cast gives null both for a failed insertion and for a node that is no
                // phrase; such a hotstring is not counted.
                auto *phrase = dynamic_cast<TQozPhrase *>(
                    target->InsertNew(target->LastChild(), dtPhrase, h.Description, user, true));
                if (!phrase)
                    continue;
                phrase->SetData(h.Replacement, {}, false, false, {}, {}, nullptr, nullptr, {});
                TriggerSettings defs;
                // Each trigger takes its settings from the folder the phrase lands in, which is
                // how the group's firing options reach the phrase.
                target->ATextToTrigger(defs);
                phrase->AddAutotextTriggerWithDefs(h.Abbreviation, defs, -1);
                // Comes after the text and the trigger are set, so both are in place when the
                // phrase is saved.
                phrase->SaveAllSQL(true);
                ++imported;
            }
        }
    }
    Log(QStringLiteral("Hotstrings imported from %1: %2").arg(FileName).arg(imported), 0);
    if (!Activate && !Silent && imported > 0 && fHooks.AskYesNo)
        Activate = fHooks.AskYesNo(TranslateStrOr(840, "Note"),
                                   TranslateStrOr(875, "Make the imported phrases active now?"));
    // The folders of the options are only there with phrases in them.
    for (int g : {1, 2})
        if (groups[g] && groups[g]->Count() == 0) {
            groups[g]->Delete(false);
            // Cleared so that no pointer to the deleted folder stays in the array.
            groups[g] = nullptr;
        }
    if (Activate)
        Log(QStringLiteral("Hotstrings made active: %1").arg(imported), 0);
    if (fHooks.SelectItem)
        fHooks.SelectItem(groups[0]);
    return groups[0];
}

} // namespace bvx
