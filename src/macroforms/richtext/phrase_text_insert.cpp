/*
 * Turns phrase text into document content in two stages. InsertPhraseText scans once for the
 * outermost comments, variable references and macros, and hands each to its insert routine with
 * the plain text before it. InsertMacroText then cuts a macro into tagged stretches around
 * whatever is nested in it, calling itself for inner macros. Everything goes in at the caret in
 * the editor's current text style, so the style has to be set before each insertion. Positions
 * here are 1-based while QString counts from 0, hence the many offsets of one.
 */
#include "macroforms/richtext/phrase_text_insert.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macros/macro_options.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <random>

namespace bvx
{

namespace
{

// The number of the stretch being inserted, so a nested one differs.
int gParentStretch = -1;

bool CommentOpenAt(QStringView t, int p)
{
    return MatchUnescapedAt(u"(*", t, p, u"\\");
}
bool CommentCloseAt(QStringView t, int p)
{
    return MatchUnescapedAt(u"*)", t, p, u"\\");
}
bool MacroOpen(QStringView t, int p)
{
    return MatchUnescapedAt(u"{#", t, p, u"\\\\\\");
}
bool MacroClose(QStringView t, int p)
{
    return MatchUnescapedAt(u"}", t, p, u"\\\\\\");
}
bool VarOpen(QStringView t, int p)
{
    return MatchUnescapedAt(u"{{", t, p, u"\\");
}
bool VarClose(QStringView t, int p)
{
    return MatchUnescapedAt(u"}}", t, p, u"\\");
}

// Pieces of text inserted with positions 1-based in Text.
QString Mid1(const QString &t, int from, int to) // from..to inclusive
{
    return to < from ? QString() : t.mid(from - 1, to - from + 1);
}

// The next nested macro, or reference to a known variable, from From; a
// reference to no variable is code of the run around it.
int NextNestedStart(const QString &t, int From)
{
    bool isVar = false;
    int p = FindNextMacroStart(t, From, isVar);
    while (p > 0 && isVar) {
        // FindMacroEnd gives the first of the two closing braces. For "{{ab}}" at p = 1 it is 5,
        // so the name is mid(2, 2) = "ab" and the search goes on at 7. An unclosed reference is
        // returned too; InsertMacroText then keeps the rest as code.
        const int end = FindMacroEnd(t, p + 2, true);
        if (end <= 0 || FindMacroVariable(t.mid(p + 1, end - p - 2)))
            return p;
        p = FindNextMacroStart(t, end + 2, isVar);
    }
    return p;
}

} // namespace

int NextMacroStretchNumber(int Avoid)
{
    // Static, so the generator is seeded on the first call only. With the default Avoid of -1 the
    // loop below never repeats, since the range starts at 0.
    static std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> dist(0, 9999998);
    int n = dist(gen);
    while (n == Avoid)
        n = dist(gen);
    return n;
}

int CurrentItemNo(RichDocument &Edit)
{
    const int pos = Edit.Caret().position();
    const TRichItemList items = RichItems(Edit.Document());
    int found = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        const TRichItem &it = items[size_t(i)];
        // An item that starts exactly at the caret counts only when none starts earlier. With
        // items at 0, 5 and 9, caret 5 gives item 0 and caret 6 gives item 1. An empty list gives
        // -1.
        if (it.Position < pos || (it.Position == pos && found < 0))
            found = i;
        if (it.Position >= pos)
            break;
    }
    return found;
}

void InsertUnicodeText(RichDocument &Edit, const QString &Text)
{
    Edit.InsertText(Text);
}

void InsertTextWithBackColor(RichDocument &Edit, const QString &Text, quint32 BackColor)
{
    QTextCharFormat f = Edit.TextStyle(Edit.CurTextStyleNo());
    if (BackColor == kRichNoColor)
        f.clearBackground();
    else
        f.setBackground(RichColor(BackColor));
    // Text inserted through here has to be visible, so a hidden style loses its Hidden property
    // and is drawn in black.
    if (f.boolProperty(richprop::Hidden)) {
        f.clearProperty(richprop::Hidden);
        f.setForeground(QColor(Qt::black));
    }
    const int saved = Edit.CurTextStyleNo();
    Edit.SetCurTextStyleNo(Edit.FindOrAddTextStyle(f));
    Edit.InsertText(Text);
    Edit.SetCurTextStyleNo(saved);
}

bool CanInsertWithoutSplit(RichDocument &Edit, bool IgnoreEdges)
{
    QTextCursor c = Edit.Caret();
    // charFormat() describes the character before the caret, or the first one of the line when the
    // caret stands at the start of a line that is not empty.
    const QTextCharFormat before = c.charFormat();
    if (IsMacroRunTag(before.stringProperty(richprop::Tag))) {
        // Inside a run, unless the caret stands at the run's end or start.
        if (IgnoreEdges)
            return false;
        QTextCursor next = c;
        next.clearSelection();
        if (!next.atBlockEnd()) {
            // One step further, charFormat() describes the character that followed the caret. The
            // same tag on both sides means that the caret is inside one stretch.
            next.movePosition(QTextCursor::NextCharacter);
            if (next.charFormat().stringProperty(richprop::Tag) ==
                before.stringProperty(richprop::Tag))
                return false;
        }
    }
    return true;
}

int InsertMacroLabel(RichDocument &Edit, const QString &Text)
{
    // Drops the two braces at each end: "{{Name}}" has 8 characters, and mid(2, 4) leaves "Name".
    const QString caption = Text.mid(2, Text.size() - 4);
    Edit.InsertLabel(rvsMacroLabel, caption, Text, RichColor(VariableMacroColor(caption)));
    return Edit.Caret().position();
}

bool InsertLocalMacroLabel(RichDocument &View, const QString &MacroText)
{
    // A false result inserts nothing, and InsertMacroText relies on that to go on and write the
    // macro as a run instead.
    if (RichMacroSettings().OldPlainView)
        return false;
    const QString name = GetVariableNameOption(MacroText);
    if (name.isEmpty())
        return false;
    View.InsertLabel(rvsMacroLabelLocal, name, MacroText,
                     RichColor(GetMacroHighlightColor(MacroText)));
    return true;
}

int InsertCommentText(RichDocument &Edit, const QString &Text)
{
    const int saved = Edit.CurTextStyleNo();
    Edit.SetCurTextStyleNo(GetCommentTextStyleNo(Edit));
    Edit.InsertText(Text);
    const int no = Edit.Caret().position();
    Edit.SetCurTextStyleNo(saved);
    return no;
}

int InsertMacroText(RichDocument &View, const QString &MacroText, int StyleNo, bool NoSplit)
{
    Q_UNUSED(NoSplit);
    if (InsertLocalMacroLabel(View, MacroText))
        return View.Caret().position();
    const int savedStyle = View.CurTextStyleNo();
    const quint32 color = GetMacroHighlightColor(MacroText);
    const int macroStyle = GetMacroTextStyleNo(View, color, StyleNo);
    View.SetCurTextStyleNo(macroStyle);
    const int parent = gParentStretch;

    QString remaining = MacroText;
    // The search starts at 3 to step over the macro's own "{#", which would otherwise be found as
    // nested. For "{#a {#b} c}" it gives 5, so the first stretch is "{#a " and "{#b} c}" remains.
    int nested = NextNestedStart(remaining, 3);
    QString stretch = nested > 0 ? remaining.left(nested - 1) : remaining;
    remaining.remove(0, stretch.size());
    for (;;) {
        // a. the stretch as lines
        QString s = stretch;
        // The pair is replaced before the single line feed; the other way round "\r\n" would
        // become two breaks.
        s.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(u'\n', u'\r');
        const QStringList lines = s.split(u'\r');
        const int n = NextMacroStretchNumber(parent);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                View.InsertParagraphBreak();
            View.SetCurTextStyleNo(macroStyle);
            // Only the final line of the final stretch is marked as last; a stretch followed by a
            // nested construct is not. With number 42, "{#a" and "b}" on two lines get the prefix
            // followed by 1042 and 1142.
            const bool last = i + 1 == lines.size() && remaining.isEmpty();
            const QString tag = MacroTagPrefix() + u'1' + (last ? u'1' : u'0') + QString::number(n);
            // An empty line is the paragraph break alone.
            if (!lines[i].isEmpty())
                View.InsertText(lines[i], tag);
        }
        if (remaining.isEmpty())
            break;
        // c. the nested construct at the start of the remaining text
        const bool nestedVar = remaining.startsWith(QLatin1String("{{"));
        const int end = FindMacroEnd(remaining, 3, nestedVar);
        // No end was found, so everything left becomes one last stretch of code, and the next turn
        // of the loop ends it.
        if (end <= 0) {
            stretch = remaining;
            remaining.clear();
            continue;
        }
        const int closeLen = nestedVar ? 2 : 1;
        // For "{{ab}}x}" end is 5 and closeLen 2, so the construct covers characters 1 to 6.
        const int constructEnd = end + closeLen - 1; // 1-based, inclusive
        if (constructEnd >= int(remaining.size())) {
            // The construct closes the text: it stays code of the run.
            stretch = remaining;
            remaining.clear();
            continue;
        }
        const QString construct = remaining.left(constructEnd);
        remaining.remove(0, constructEnd);
        QString code; // an unknown variable stays code of the next stretch
        if (nestedVar) {
            const QString name = construct.mid(2, construct.size() - 4);
            if (FindMacroVariable(name))
                InsertMacroLabel(View, construct);
            else
                code = construct;
        } else {
            // The nested call reads this as its parent, so its stretches draw numbers other than
            // n. It is put back afterwards because the outer stretches that follow avoid the outer
            // parent.
            gParentStretch = n;
            // Style -1 stands for the current style, which is the outer macro's here, so the inner
            // run builds on it.
            InsertMacroText(View, construct, -1, true);
            gParentStretch = parent;
        }
        View.SetCurTextStyleNo(macroStyle);
        nested = NextNestedStart(remaining, 1);
        stretch = nested > 0 ? remaining.left(nested - 1) : remaining;
        remaining.remove(0, stretch.size());
        stretch.prepend(code);
    }
    const int no = View.Caret().position();
    View.SetCurTextStyleNo(savedStyle);
    return no;
}

void DeleteSelectionClearTags(RichDocument &Edit, bool ClearTags)
{
    QTextCursor &cur = Edit.Caret();
    if (Edit.IsEmpty() || !cur.hasSelection())
        return;
    if (ClearTags) {
        const int from = cur.selectionStart(), to = cur.selectionEnd();
        const TRichItemList items = CaretItems(Edit);
        int first = -1, last = -1;
        for (int i = 0; i < int(items.size()); ++i) {
            const TRichItem &it = items[size_t(i)];
            // first is the item that holds the start of the selection, last the final one that
            // begins before its end.
            if (it.EndPosition() > from && first < 0)
                first = i;
            if (it.Position < to)
                last = i;
        }
        const bool lineStart =
            first >= 0 && items[size_t(first)].Position == from && !items[size_t(first)].SamePara;
        const bool beforeLast = last >= 0 && last + 1 < int(items.size());
        // Tags are cleared only if the first item opens its line right at the selection's start
        // and the item after the last one opens a new line. Otherwise the selection is removed
        // with its tags as they are.
        if (lineStart && beforeLast && !items[size_t(last + 1)].SamePara) {
            for (int i = first; i <= last; ++i) {
                const TRichItem &it = items[size_t(i)];
                if (it.Kind == TRichItemKind::Table || it.Tag.isEmpty())
                    continue;
                QTextCursor c(Edit.Document());
                // The range is clipped to the selection, so the part of an item outside it keeps
                // its tag.
                c.setPosition(qMax(from, it.Position));
                c.setPosition(qMin(to, it.EndPosition()), QTextCursor::KeepAnchor);
                QTextCharFormat f = it.Format;
                f.clearProperty(richprop::Tag);
                // setCharFormat replaces the whole format. A merge would leave the tag in place,
                // as it cannot remove a property. An empty line has no characters to select and is
                // handled through its block below.
                if (c.hasSelection())
                    c.setCharFormat(f);
                if (!it.SamePara) {
                    QTextCursor b(it.Block);
                    QTextCharFormat bf = it.Block.charFormat();
                    bf.clearProperty(richprop::Tag);
                    b.setBlockCharFormat(bf);
                }
            }
        }
    }
    cur.removeSelectedText();
}

void InsertPhraseText(RichDocument &View, const QString &Text, int StyleNo, bool KeepStyle)
{
    const TRichEditBlock edit(View.Document());
    QTextCursor &cur = View.Caret();
    // The style and the run state are read before the selection is deleted, since the deletion can
    // change what stands at the caret.
    const int entry = View.StyleAtCaret();
    View.SetCurTextStyleNo(entry);
    const bool inRun = IsMacroRunTag(cur.charFormat().stringProperty(richprop::Tag));
    const int plain = GetPlainTextStyleNo(View, inRun);
    // Deleting comes before the test for empty text, so inserting an empty phrase just removes the
    // selection.
    DeleteSelectionClearTags(View, false);
    if (Text.isEmpty())
        return;
    const bool trailingEntry = !KeepStyle && CanInsertWithoutSplit(View, false);
    View.SetCurTextStyleNo(plain);

    const int n = int(Text.size());
    // start is where the outermost open construct begins, and depth counts the nesting. plainFrom
    // is the first character not yet inserted. In "Hi {#a} there" the macro closes at 7 with start
    // 4: characters 1 to 3 go in as plain text, 4 to 7 as a macro, and plainFrom becomes 8.
    int depth = 0, start = 0, plainFrom = 1, lastClose = 0, macroVars = 0;
    bool inMacro = false, inVar = false, inComment = false;
    auto flushPlain = [&](int upTo) { // inserts plain text plainFrom..upTo−1
        if (upTo > plainFrom)
            InsertUnicodeText(View, Mid1(Text, plainFrom, upTo - 1));
    };
    int p = 1;
    while (p <= n) {
        if (!inMacro && CommentOpenAt(Text, p)) {
            if (depth == 0) {
                start = p;
                inComment = true;
            }
            ++depth;
            p += 2;
            continue;
        }
        if (inComment && !inMacro && CommentCloseAt(Text, p)) {
            // Comments nest, so "(*a(*b*)c*)" is inserted once, when the outer one closes.
            if (depth == 1) {
                flushPlain(start);
                InsertCommentText(View, Mid1(Text, start, p + 1));
                View.SetCurTextStyleNo(plain);
                plainFrom = p + 2;
                inComment = false;
            }
            --depth;
            p += 2;
            continue;
        }
        if (!inMacro && !inComment && VarOpen(Text, p)) {
            if (depth == 0) {
                start = p;
                inVar = true;
                depth = 1;
                p += 2;
            } else {
                ++depth;
                ++p;
            }
            continue;
        }
        if (inVar && !inMacro && !inComment && VarClose(Text, p)) {
            if (depth == 1) {
                const QString ref = Mid1(Text, start, p + 1);
                // For an unknown name plainFrom stays where it is, so the reference goes in later
                // as ordinary text together with its surroundings.
                if (FindMacroVariable(ref.mid(2, ref.size() - 4))) {
                    flushPlain(start);
                    InsertMacroLabel(View, ref);
                    View.SetCurTextStyleNo(plain);
                    plainFrom = p + 2;
                }
                inVar = false;
            }
            --depth;
            p += 2;
            continue;
        }
        if (inMacro && !inComment && !inVar) {
            // Inside a macro a reference is skipped up to its "}}". Otherwise the first brace of
            // "}}" in "{#a {{b}} c}" would be taken for the macro's end at 8 instead of 12.
            if (macroVars > 0) {
                if (VarClose(Text, p)) {
                    macroVars = 0;
                    p += 2;
                } else {
                    ++p;
                }
                continue;
            }
            if (VarOpen(Text, p)) {
                ++macroVars;
                p += 2;
                continue;
            }
        }
        if (!inComment && !inVar && (!inMacro || macroVars == 0)) {
            if (inMacro && MacroClose(Text, p)) {
                // Inner macros only change the depth here; InsertMacroText finds them again in the
                // outer text.
                if (depth == 1) {
                    flushPlain(start);
                    InsertMacroText(View, Mid1(Text, start, p), StyleNo, false);
                    View.SetCurTextStyleNo(plain);
                    plainFrom = p + 1;
                    inMacro = false;
                }
                --depth;
                lastClose = p;
                ++p;
                continue;
            }
            if (MacroOpen(Text, p)) {
                if (depth == 0) {
                    start = p;
                    inMacro = true;
                }
                ++depth;
                p += 2;
                continue;
            }
        }
        ++p;
    }
    // 5. an unclosed macro ends at the last closing brace seen after its start
    if (inMacro && lastClose > start) {
        flushPlain(start);
        InsertMacroText(View, Mid1(Text, start, lastClose), StyleNo, false);
        View.SetCurTextStyleNo(plain);
        plainFrom = lastClose + 1;
    }
    const bool useEntry = trailingEntry && !inRun;
    if (plainFrom <= n) {
        if (useEntry)
            View.SetCurTextStyleNo(entry);
        InsertUnicodeText(View, Mid1(Text, plainFrom, n));
    }
    // The style left current is the one that further typing takes: the entry style only if the
    // caret was outside a run and KeepStyle was false.
    View.SetCurTextStyleNo(useEntry ? entry : plain);
}

} // namespace bvx
