/*
 * Gathers the helpers that work on phrase nodes and their settings from outside the node classes.
 * Lookups by autotext or path run through hooks that other code installs, and the results are
 * narrowed to the wanted node type by casts. Application lists are parsed, changed as entries and
 * rebuilt as text, with comparison and difference both resting on subtraction. Hooks, menu
 * columns, the variable-name check and the cipher settings live in function-local statics, so a
 * change to one is seen by later calls throughout the process.
 */
#include "phrasedata/data_utils.h"

#include "phrasedata/data_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>

#include <zip.h>

namespace bvx {

using datatext::BarListItem;
using datatext::BuildBarList;
using datatext::ParseBarList;

// Returns a reference so that the owner of the lookup can assign its function. Until then the hook
// is empty, which ByAutotext and ByPath test before calling.
AutotextHook &DataAutotextHook()
{
    static AutotextHook hook;
    return hook;
}

PathHook &DataPathHook()
{
    static PathHook hook;
    return hook;
}

namespace {

// Without an installed hook the list stays empty, so the autotext searches report nothing found
// rather than calling an empty function, which would throw.
std::vector<TCustomQozData *> ByAutotext(const QString &text)
{
    std::vector<TCustomQozData *> list;
    if (DataAutotextHook())
        DataAutotextHook()(list, text);
    return list;
}

TCustomQozData *ByPath(const QString &path, bool activeOnly)
{
    return DataPathHook() ? DataPathHook()(path, activeOnly) : nullptr;
}

} // namespace

// Walks depth first, handing over a folder before its contents. Fn must leave the current item
// alive and in its place, because NextData is read from it after the call.
void ForEachFolderItem(TCustomQozFolder *Folder, bool SubFolders,
                       const std::function<void(TCustomQozData *)> &Fn)
{
    Folder->CheckSQLLoaded(true);
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        // A link counts as a plain item even if it leads to a folder, so the walk does not follow
        // it and cannot be led round in a circle by one.
        TCustomQozFolder *sub = c->IsLink() ? nullptr : c->AsFolder();
        if (!sub) {
            Fn(c);
        } else if (SubFolders) {
            Fn(c);
            ForEachFolderItem(sub, true, Fn);
        }
    }
}

TCustomQozData *FindFirstDataByAutotext(const QString &text)
{
    const auto list = ByAutotext(text);
    return list.empty() ? nullptr : list.front();
}

// Several nodes may share an autotext; the first folder in the hook's order wins, and matches of
// other types are passed over.
TCustomQozFolder *FindFolderByAutotext(const QString &text)
{
    for (TCustomQozData *d : ByAutotext(text))
        if (auto *f = dynamic_cast<TCustomQozFolder *>(d))
            return f;
    return nullptr;
}

TCustomQozPhrase *FindPhraseByAutotext(const QString &text)
{
    // An empty text is turned away before the hook is asked, so it cannot match phrases that have
    // no autotext.
    if (text.isEmpty())
        return nullptr;
    for (TCustomQozData *d : ByAutotext(text))
        if (auto *p = dynamic_cast<TCustomQozPhrase *>(d))
            return p;
    return nullptr;
}

TCustomQozPhrase *FindPhraseByPath(const QString &path)
{
    // A null from the lookup passes through the cast as null, so an unknown path and a node of
    // another type give the same answer.
    return dynamic_cast<TCustomQozPhrase *>(ByPath(path, false));
}

TCustomQozFolder *FindFolderByPath(const QString &path)
{
    return dynamic_cast<TCustomQozFolder *>(ByPath(path, false));
}

TCustomQozData *FindActiveDataByPath(const QString &path)
{
    return ByPath(path, true);
}

// Cuts the description to six characters first and removes blanks afterwards, so "Dear Sir"
// contributes "DearS". A null node contributes nothing.
QString GenUniqueAutotext(TCustomQozData *node)
{
    QString desc = node ? node->Description().left(6) : QString();
    desc.remove(u' ');
    // The upper bound of bounded is exclusive, so the number lies between 10 and 100008 inclusive.
    const quint32 n = 10 + QRandomGenerator::global()->bounded(100008 - 10 + 1);
    return QStringLiteral("##") + desc + u'_' + QString::number(n);
}

// Builds a code from text and combines it with the existing autotext. Mode 0 works word by word
// and mode 1 on the whole text; other modes give an empty code. Position 2 returns the code alone,
// 1 puts it behind the existing text, and other values put it in front.
QString GenerateAutotext(const QString &text, const QString &existing, int firstN, int lastN,
                         int mode, int position, bool combine)
{
    QString code;
    if (mode == 0) {
        // The beginnings of all words come before the endings of all words. "Best regards Tom"
        // with firstN 2 and lastN 1 gives "BereTo" followed by "tsm".
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        if (firstN > 0)
            for (const QString &w : words)
                code += w.left(firstN);
        if (lastN > 0)
            for (const QString &w : words)
                code += w.size() <= lastN ? w : w.right(lastN);
    } else if (mode == 1) {
        if (firstN > 0)
            code += text.left(firstN);
        // The tail is taken only if it does not overlap the head. Five characters with firstN 3
        // and lastN 3 leave two behind the head, so just the first three are used.
        if (lastN > 0 && (firstN == 0 || text.size() - firstN >= lastN))
            code += text.right(lastN);
    }
    if (position == 2)
        return code;
    const bool behind = position == 1;
    if (!combine)
        return behind ? existing + code : code + existing;
    // With combine each alternative gets the code: "a|b" and code "x" behind give "ax|bx". Without
    // combine the result is "a|bx".
    QStringList entries = SetPipeDelimitedText(existing);
    if (entries.isEmpty())
        return code;
    for (QString &e : entries)
        e = behind ? e + code : code + e;
    return entries.join(u'|');
}

namespace {

qsizetype FindProgram(const std::vector<BarListItem> &list, const QString &name)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        if (list[i].program.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// Removes from a what b covers. An entry of b without titles removes the whole program, while one
// with titles takes away only those titles. If a names the program without titles, a titled entry
// of b leaves it as it is.
QString SubtractAppLists(const QString &a, const QString &b)
{
    if (b.isEmpty())
        return a;
    auto la = ParseBarList(a);
    auto lb = ParseBarList(b);
    // Going backwards keeps the indexes still to be visited valid when an entry is erased.
    for (qsizetype i = qsizetype(la.size()) - 1; i >= 0; --i) {
        const qsizetype j = FindProgram(lb, la[i].program);
        if (j < 0)
            continue;
        if (!lb[j].hasTitles) {
            la.erase(la.begin() + i);
        } else if (la[i].hasTitles) {
            for (const QString &t : lb[j].titles)
                la[i].titles.removeIf(
                    [&](const QString &x) { return x.compare(t, Qt::CaseInsensitive) == 0; });
            // An entry whose last title was removed must go as well; {x, y} minus {X} keeps y, but
            // {x} minus {X} drops the program.
            if (la[i].titles.isEmpty())
                la.erase(la.begin() + i);
        }
        // Each entry of b is used up by one match, so a repeated program in a needs a second entry
        // in b to be reduced too.
        lb.erase(lb.begin() + j);
    }
    return BuildBarList(la);
}

QString MergeAppLists(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    auto la = ParseBarList(a);
    const auto lb = ParseBarList(b);
    for (const BarListItem &eb : lb) {
        qsizetype found = -1;
        for (qsizetype i = qsizetype(la.size()) - 1; i >= 0; --i) {
            if (la[i].program.compare(eb.program, Qt::CaseInsensitive) != 0)
                continue;
            // An entry of b without titles replaces titled entries of the same program: they are
            // erased here, and if no untitled one turns up, eb is appended below.
            if (la[i].hasTitles && !eb.hasTitles) {
                la.erase(la.begin() + i);
                continue;
            }
            found = i;
            break;
        }
        if (found < 0) {
            la.push_back(eb);
        } else if (!la[found].hasTitles && eb.hasTitles) {
            la[found].titles = eb.titles;
            la[found].hasTitles = true;
        } else if (la[found].hasTitles && eb.hasTitles) {
            // Titles are united ignoring case, keeping the spelling already present: {x} and {X,
            // y} give {x, y}.
            for (const QString &t : eb.titles)
                if (!datatext::ListContains(la[found].titles, t))
                    la[found].titles << t;
        }
    }
    return BuildBarList(la);
}

// Two lists are equal when neither has anything left after subtracting the other, so order and
// letter case do not matter.
bool SameAppLists(const QString &a, const QString &b)
{
    return SubtractAppLists(a, b).isEmpty() && SubtractAppLists(b, a).isEmpty();
}

void DiffAppLists(const QString &a, const QString &b, QString &onlyInB, QString &onlyInA)
{
    onlyInB = SubtractAppLists(b, a);
    onlyInA = SubtractAppLists(a, b);
}

// Key names are replaced in the caller's string itself, so chars holds real control characters
// afterwards. The tests run from top to bottom and the first hit decides; a set that fits none
// gives 10.
int CharsToAutoCharsMode(QString &chars, bool isLeft, int def)
{
    chars.replace(QStringLiteral("Enter"), QStringLiteral("\r"), Qt::CaseInsensitive);
    chars.replace(QStringLiteral("Tab"), QStringLiteral("\t"), Qt::CaseInsensitive);
    chars.replace(QStringLiteral("Space"), QStringLiteral(" "), Qt::CaseInsensitive);
    chars.replace(QStringLiteral("Leezeichen"), QStringLiteral(" "), Qt::CaseInsensitive);
    const DataModelSettings &s = Services().settings;
    if (chars.isEmpty())
        return def;
    if (chars == QStringLiteral("**"))
        return 1;
    // The configured set is tested before the fixed ones: if it is ".", that text gives 2 and not
    // 8.
    if (chars == (isLeft ? s.CharsBefore : s.CharsAfter))
        return 2;
    if (chars == QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        return 3;
    if (chars == QStringLiteral("0123456789") || chars == QStringLiteral("1234567890") ||
        chars == QStringLiteral("9876543210"))
        return 4;
    if (chars.contains(QStringLiteral("\r\n")))
        return 5;
    if (chars == QStringLiteral("\t"))
        return 6;
    if (chars == QStringLiteral(" "))
        return 7;
    if (chars == QStringLiteral("."))
        return 8;
    if (chars == QStringLiteral(","))
        return 9;
    return 10;
}

// Names the characters that would be invisible in a list: "a" followed by a carriage return is
// shown as "a, Enter".
QString CharsDisplayText(const QString &chars, const QString &enterName, const QString &tabName)
{
    QStringList items;
    for (QChar c : chars) {
        switch (c.unicode()) {
        case 13: items << enterName; break;
        case 9: items << tabName; break;
        case 0: items << QStringLiteral("#0"); break;
        case 10: items << QStringLiteral("#10"); break;
        default: items << QString(c);
        }
    }
    return items.join(QStringLiteral(", "));
}

QStringList SetPipeDelimitedText(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(u'|', Qt::KeepEmptyParts);
}

// Each marker passes the text gathered so far into the next segment, where it replaces the first
// value placeholder. "Tom", marker, "Hi ", placeholder, "!" gives "Hi Tom!", which in turn feeds
// the following segment. A segment without a placeholder drops what came before it. The 1-based
// offset only limits the search for the first marker; the text in front of it is kept as the first
// value.
QString ResolveEmbedParams(const QString &text, int offset)
{
    static const QString marker = QStringLiteral("%[%QOZ_EMBED_PARAMS%]%");
    const qsizetype first = text.indexOf(marker, std::max(0, offset - 1));
    if (first < 0)
        return text;
    QString value = text.left(first);
    qsizetype at = first + marker.size();
    while (true) {
        const qsizetype next = text.indexOf(marker, at);
        QString segment = next < 0 ? text.mid(at) : text.mid(at, next - at);
        const qsizetype v = segment.indexOf(QStringLiteral("%[%value%]%"));
        // The 11 is the length of the placeholder and must change along with it.
        if (v >= 0)
            segment.replace(v, 11, value);
        value = segment;
        if (next < 0)
            break;
        at = next + marker.size();
    }
    return value;
}

MenuColumnLayout &MenuColumns()
{
    static MenuColumnLayout layout;
    return layout;
}

void SetMenuColumnLayout(int layout)
{
    // A row gives the column of description, autotext, hotkey and number in that order. Layout 3
    // puts the autotext in column 0, the number in 1 and the description in 2, and hides the
    // hotkey with 255.
    static const int table[12][4] = {{0, 255, 255, 1}, {1, 255, 255, 0}, {1, 0, 255, 2},
                                     {2, 0, 255, 1},   {1, 2, 255, 0},   {0, 1, 255, 2},
                                     {0, 1, 2, 3},     {2, 1, 3, 0},     {2, 0, 3, 1},
                                     {1, 0, 3, 2},     {0, 255, 1, 2},   {1, 255, 2, 0}};
    static const int def[4] = {0, 1, 2, 3};
    const int *row = layout >= 0 && layout < 12 ? table[layout] : def;
    MenuColumnLayout &m = MenuColumns();
    m.description = row[0];
    m.autotext = row[1];
    m.hotkey = row[2];
    m.number = row[3];
    // A negative layout applies the default columns but leaves the remembered choice untouched.
    if (layout >= 0)
        m.layout = layout;
}

bool AutotextColumnShown()
{
    // The upper limit rejects 255, the mark of a hidden column.
    return MenuColumns().autotext >= 0 && MenuColumns().autotext <= 4;
}

bool HotkeyColumnShown()
{
    return MenuColumns().hotkey >= 0 && MenuColumns().hotkey <= 4;
}

// Mode 0 trims both ends, 1 only the front and 2 only the back; other values return the text
// unchanged.
QString ApplyTrimMode(const QString &text, int mode)
{
    switch (mode) {
    case 0: return text.trimmed();
    case 1: {
        qsizetype i = 0;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        return text.mid(i);
    }
    case 2: {
        qsizetype e = text.size();
        while (e > 0 && text.at(e - 1).isSpace())
            --e;
        return text.left(e);
    }
    default: return text;
    }
}

QString ChangeCase(const QString &text, bool upper, bool firstOnly)
{
    if (!firstOnly)
        return upper ? text.toUpper() : text.toLower();
    if (text.isEmpty())
        return text;
    const QString first = text.left(1);
    return (upper ? first.toUpper() : first.toLower()) + text.mid(1);
}

QString DateTimeDisplayText(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    const QLocale loc;
    // A moment from today, judged in local time, is shown by its time alone.
    if (local.date() == QDate::currentDate())
        return loc.toString(local.time(), QLocale::ShortFormat);
    return loc.toString(local, QLocale::ShortFormat);
}

// The carriage return goes in front of the new line, and only if text already holds something, so
// no separator is left at the end. The count rises even for an empty s.
void AppendLine(const QString &s, int &count, QString &text)
{
    ++count;
    if (!text.isEmpty())
        text += u'\r';
    text += s;
}

bool TypeInsteadOfPaste(const QString &text)
{
    const int limit = Services().settings.UseClbFrom;
    // A limit of 1 switches typing off altogether. Otherwise the limit itself still counts: with
    // 20, a text of 20 characters is typed and one of 21 is not.
    return limit != 1 && text.size() <= limit;
}

QString MapToProgramDrive(const QString &path)
{
    // Paths on Linux carry no drive letter.
    return path;
}

QStringList ReadArchiveComment(const QString &fileName)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    int len = 0;
    const char *comment = zip_get_archive_comment(z, &len, ZIP_FL_ENC_RAW);
    QStringList lines;
    // The comment's memory belongs to the open archive, so it is copied into lines before the
    // archive is released. zip_discard closes it without writing anything.
    if (comment && len > 0)
        lines = QString::fromLocal8Bit(comment, len).split(QStringLiteral("\r\n"));
    zip_discard(z);
    return lines;
}

bool NeedFullContent(TCustomQozData *node)
{
    const TCustomQozFile *file = node ? node->ParentFile() : nullptr;
    return file && file->DataType() == dtExtendedFile;
}

std::function<bool(const QString &)> &GlobalVariableSyntax()
{
    // This check holds until another is assigned through the returned reference.
    static std::function<bool(const QString &)> check = [](const QString &name) {
        return !name.isEmpty() && name.size() < 33;
    };
    return check;
}

// The order decides which code is reported: an overlong name gives 1 even if its syntax is bad
// too. An emptied syntax hook makes names of permitted length fail with 2, and without a file the
// duplicate test is skipped.
int CheckVariableName(const QString &name, TCustomQozFile *file)
{
    if (name.size() >= 33)
        return 1;
    if (!GlobalVariableSyntax() || !GlobalVariableSyntax()(name))
        return 2;
    if (file && file->HasVariable(name))
        return 3;
    return 0;
}

namespace {

// A folder reports its own level and other nodes count one below their parent. A node without a
// parent is at 1 and null at 0.
int Depth(TCustomQozData *n)
{
    if (!n)
        return 0;
    if (n->IsFolder())
        return n->DataDepthLevel();
    return n->ParentData() ? n->ParentData()->DataDepthLevel() + 1 : 1;
}

} // namespace

// A negative result puts a first. Nodes come before global variables, and among variables the
// higher type leads.
int CompareMergeDifferences(const MergeDifference &a, const MergeDifference &b)
{
    if (a.kind != b.kind)
        return a.kind == 0 ? -1 : 1;
    if (a.kind == 1)
        return b.type - a.type;
    // For equal types below 4 the deeper item2 comes first, and at equal depth the one with the
    // higher position. Depths 5 and 2 give 2 - 5 = -3, so the node at depth 5 leads.
    if (a.type == b.type && a.type < 4) {
        const int da = Depth(a.item2), db = Depth(b.item2);
        if (da != db)
            return db - da;
        const int pa = a.item2 ? a.item2->Position() : 0, pb = b.item2 ? b.item2->Position() : 0;
        return pb - pa;
    }
    if (a.type == 4 && a.item1 && b.item1)
        return Depth(a.item1) - Depth(b.item1);
    return b.type - a.type;
}

// The earlier date comes first; the names are compared only when the dates are equal.
int CompareNameAndDate(const QString &nameA, const QDateTime &dateA, const QString &nameB,
                       const QDateTime &dateB)
{
    if (dateA < dateB)
        return -1;
    if (dateA > dateB)
        return 1;
    return nameA.compare(nameB, Qt::CaseInsensitive);
}

namespace {

// Stored tables, each byte kept under a fixed mask.
constexpr unsigned char kMask = 0x5A;
constexpr unsigned char kKeyTable[16] = {0x1b, 0x69, 0x6b, 0x3e, 0x0c, 0x30, 0x2c, 0x68,
                                         0x3f, 0x1d, 0x31, 0x6e, 0x0a, 0x2e, 0x33, 0x14};
constexpr unsigned char kIVTable[16] = {0x6c, 0x0f, 0x3b, 0x29, 0x62, 0x1e, 0x0b, 0x34,
                                        0x37, 0x65, 0x2a, 0x13, 0x0d, 0x2f, 0x68, 0x1a};

// The parameter is a reference to an array of exactly 16 bytes, so a table of another length does
// not compile.
QByteArray Unmask(const unsigned char (&t)[16])
{
    QByteArray out(16, '\0');
    for (int i = 0; i < 16; ++i)
        out[i] = char(t[i] ^ kMask);
    return out;
}

QByteArray &KeySetting()
{
    // The table is unmasked once, at first use; after that the static holds the current value,
    // including one set later.
    static QByteArray key = Unmask(kKeyTable);
    return key;
}

QByteArray &IVSetting()
{
    static QByteArray iv = Unmask(kIVTable);
    return iv;
}

} // namespace

QByteArray GetConnectionCipherKey()
{
    return KeySetting();
}

QByteArray GetConnectionCipherIV()
{
    return IVSetting();
}

void SetConnectionCipherKey(const QByteArray &key)
{
    // A key of any other length is ignored without notice and the previous one stays in force.
    if (key.size() == 16)
        KeySetting() = key;
}

void SetConnectionCipherIV(const QByteArray &iv)
{
    if (iv.size() == 16)
        IVSetting() = iv;
}

void AutotextEnumCallback(const TriggerSettings &t, TCustomQozData *node)
{
    auto *d = dynamic_cast<TQozData *>(node);
    if (t.AType != 7 || !d)
        return;
    d->SetTmpAutotext(t.AValue);
    // A right mode of 12 takes precedence and gives 6 whatever UserMode says. Otherwise UserMode 2
    // becomes 5 and other values pass unchanged.
    d->SetTmpAutoMode(t.RightAutoCharsMode == 12 ? 6 : (t.UserMode == 2 ? 5 : t.UserMode));
}

void HotkeyEnumCallback(const TriggerSettings &t, TCustomQozData *node)
{
    auto *d = dynamic_cast<TQozData *>(node);
    // Only triggers of type 10 carry over their key; other types leave the node's temporary hotkey
    // as it was.
    if (t.AType == 10 && d)
        d->SetTmpHotkey(t.Key);
}

// A direct child is accepted with or without recurse, deeper descendants only with it. The folder
// itself is excluded explicitly, so the result does not depend on how IsChildOf treats a node
// compared with itself.
bool DefaultsAssignAccepts(TCustomQozData *folder, TCustomQozData *node, bool recurse)
{
    if (!node || !folder)
        return false;
    if (node->ParentData() == folder)
        return true;
    return recurse && node != folder && node->IsChildOf(folder);
}

} // namespace bvx
