/*
 * Implements the text macros as handlers that take the parameter text, often split it with
 * ScanMacroOptions into a main part and option values, and leave their output in MacroResult.
 * SetResult stores that output and returns true, so a handler can end with it; the
 * regular-expression handlers return false for a missing expression. Form validation turns a type
 * name into an index, the index into an expression, and then matches the text against it. The
 * option finders work on raw macro text with positions that count from 1.
 */
#include "macros/text_macros.h"

#include "foundation/text_addresses.h"
#include "foundation/text_scanning.h"
#include "foundation/url_encoding.h"
#include "macros/condition_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_shared.h"
#include "macros/macro_syntax.h"

#include <QRandomGenerator>

#include <climits>

namespace bvx
{

namespace
{

int ToIntOr(const QString &s, int def)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : def;
}

bool SetResult(const QString &s)
{
    MacroResult = s;
    return true;
}

// Strips characters with a code below 33, that is the blank, tabs, line breaks and other control
// characters. A no-break space (160) stays, unlike with QString::trimmed.
QString TrimLow(QStringView s, bool left, bool right)
{
    qsizetype a = 0, b = s.size();
    while (left && a < b && s[a].unicode() < 33)
        ++a;
    while (right && b > a && s[b - 1].unicode() < 33)
        --b;
    return s.mid(a, b - a).toString();
}

// Items at single bars; two bars in a row stand for one bar.
QStringList SplitSingleBars(const QString &s)
{
    QStringList items;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'|') {
            if (i + 1 < s.size() && s[i + 1] == u'|') {
                cur += u'|';
                ++i;
            } else {
                items << cur;
                cur.clear();
            }
        } else {
            cur += s[i];
        }
    }
    // The last item is added even when empty, so an empty text gives one empty item. For example,
    // a||b|c gives the two items a|b and c.
    items << cur;
    return items;
}

// A word is a run of letters, and anything else ends it: with upper set, don't becomes Don'T and
// 2nd becomes 2Nd. The rest of each run keeps its case.
QString CaseWords(const QString &s, bool upper)
{
    QString r = s;
    bool inRun = false;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const bool letter = r[i].isLetter();
        if (letter && !inRun)
            r[i] = upper ? r[i].toUpper() : r[i].toLower();
        inRun = letter;
    }
    return r;
}

// Converts the first character as a string, because its upper-case form can be longer than one
// character.
QString CaseFirst(const QString &s, bool upper)
{
    if (s.isEmpty())
        return s;
    QString first = s.left(1);
    return (upper ? first.toUpper() : first.toLower()) + s.mid(1);
}

// The "-substr " value of pos and lastpos: the rightmost occurrence at
// position 3 or later.
bool SubstrOption(const QString &p, QString &main, QString &value)
{
    const int at = LastPosText(p, u"-substr ");
    if (at < 3)
        return false;
    // LastPosText counts from 1 and the option name has 8 characters. In "abcb -substr b" the
    // option is at 6, so the value starts at index 13 and the main text is abcb once its
    // separating blank is dropped.
    value = p.mid(at - 1 + 8);
    main = p.left(at - 1);
    if (main.endsWith(u' '))
        main.chop(1);
    return true;
}

struct TRegexParams {
    QString Expr, Text, RepExpr, Delim;
    bool FindAll = false;
};

TRegexParams ScanRegex(const QString &P)
{
    // The blank put in front lets an option at the very start of the parameters match its name,
    // which begins with a blank.
    const TMacroOptions o = ScanMacroOptions(
        u' ' + P, {u" -expr "_qs, u" -text "_qs, u" -delim "_qs, u" -findall"_qs, u" -repexpr "_qs});
    TRegexParams r;
    r.Expr = o.Value(u" -expr "_qs);
    r.Text = o.Value(u" -text "_qs);
    r.Delim = o.Value(u" -delim "_qs);
    r.RepExpr = o.Value(u" -repexpr "_qs);
    r.FindAll = o.Has(u" -findall"_qs);
    return r;
}

// The order is the type index that FormFieldTypeOf returns, so a new name must not shift the
// others.
const char16_t *const kInputTypeNames[] = {u"email",   u"url",     u"filepath", u"folderpath",
                                           u"letters", u"numbers", u"text"};
// Expressions for the types 4 to 6 only; the index is shifted by 4 when they are read.
const char16_t *const kInputTypeExprs[] = {u"[\\p{L}]*", u"[-+]?\\d+((\\.|,)\\d+)?",
                                           u"[^0-9\\cA-\\cZ]*"};

} // namespace

QString RegexExtract(const QString &Text, const QString &Expr)
{
    if (Expr.isEmpty())
        return Text;
    return RegexFirstMatchText(MakeMacroRegex(Expr), Text);
}

// Collects the matches from left to right into List, which is cleared first; true means at least
// one was found. An empty expression takes the whole text as the one match, and an invalid one
// leaves its message in MacroErrorDetail.
bool RegexFindAll(const QString &Text, const QString &Expr, QStringList &List)
{
    List.clear();
    if (Expr.isEmpty()) {
        if (!Text.isEmpty())
            List << Text;
        return !List.isEmpty();
    }
    const QRegularExpression re = MakeMacroRegex(Expr);
    if (!re.isValid()) {
        MacroErrorDetail = re.errorString();
        return false;
    }
    QString rest = Text;
    for (;;) {
        int off = 0, len = 0;
        const QString m = RegexFirstMatchSpan(re, rest, off, len);
        // A zero length ends the search; an empty match at the start would remove nothing below
        // and the loop would never finish.
        if (len == 0)
            break;
        List << m;
        rest.remove(0, off + len);
    }
    return !List.isEmpty();
}

// Returns the position of the first match counted from 1, or 0 for none, which includes an invalid
// expression. Only the first kRegexSubjectLimit characters are searched.
int RegexMatchPos(const QString &Text, const QString &Expr)
{
    const QRegularExpression re = MakeMacroRegex(Expr);
    int off = 0, len = 0;
    const auto m = re.match(Text.left(kRegexSubjectLimit));
    (void)off;
    (void)len;
    return m.hasMatch() ? int(m.capturedStart(0)) + 1 : 0;
}

QString NormalizeEmailText(const QString &Text)
{
    static const QRegularExpression at(u"(\\(|\\[|\\{|\\s)+(at|@)(\\)|\\]|\\}|\\s)+"_qs,
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression dot(u"(\\(|\\[|\\{|\\s)+(dot|point|punkt)(\\)|\\]|\\}|\\s)+"_qs,
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::MultilineOption);
    QString s = Text;
    s.replace(at, u"@"_qs);
    s.replace(dot, u"."_qs);
    return s;
}

int FormFieldTypeOf(const QString &Name, int Default)
{
    const QString n = Name.trimmed();
    if (n.isEmpty())
        return 8;
    if (n.compare(u"utNone"_qs, Qt::CaseInsensitive) == 0)
        return -1;
    for (int i = 0; i < 7; ++i)
        if (n.compare(QString::fromUtf16(kInputTypeNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    // The callers here pass 7, so a name that is not in the table is taken as an expression of its
    // own.
    return Default;
}

QString InputTypeExpression(int TypeIndex)
{
    if (TypeIndex >= 0 && TypeIndex < 4)
        return AddressPattern(TypeIndex);
    return TypeIndex >= 4 && TypeIndex < 7 ? QString::fromUtf16(kInputTypeExprs[TypeIndex - 4])
                                           : QString();
}

QString ValidateFormValueByType(const QString &Text, int TypeIndex)
{
    if (TypeIndex < 0)
        return QString();
    const QString expr = InputTypeExpression(TypeIndex);
    // For email and url a match within the text is enough and is what is returned; the other types
    // go through RegexFullMatch.
    if (TypeIndex <= 1)
        return RegexExtract(Text, expr);
    QString r = RegexFullMatch(Text, expr);
    // A second try without the surrounding white space, so that a number typed with blanks around
    // it can still be accepted.
    if (r.isEmpty())
        r = RegexFullMatch(Text.trimmed(), expr);
    return r;
}

QString ValidateFormValue(const QString &Text, const QString &TypeName)
{
    const int t = FormFieldTypeOf(TypeName, 7);
    if (t == 7)
        return RegexFullMatch(Text, TypeName);
    return ValidateFormValueByType(Text, t);
}

QString RegexMatchText(const QString &Text, const QString &TypeOrExpr, bool RemoveLineBreaks)
{
    QString t = Text;
    if (RemoveLineBreaks) {
        t.remove(u'\r');
        t.remove(u'\n');
    }
    // The type must be known before matching, since only email text is normalized first.
    const int type = FormFieldTypeOf(TypeOrExpr, 7);
    if (type == 0)
        t = NormalizeEmailText(t);
    if (type == 7)
        return RegexFullMatch(t, TypeOrExpr);
    return ValidateFormValueByType(t, type);
}

// Walks back from Pos to the nearest " -id " and sets IdPos to the position just behind it, where
// the value starts: 6 for " -id 7". A closing brace or carriage return ends the search, which
// keeps it within the same macro or line. IdPos is unchanged when the result is false.
bool FindOptionBefore(const QString &Text, int Pos, int &IdPos)
{
    // Pos may lie beyond the text; the limit of size + 1 keeps the index p - 2 inside it.
    for (int p = qMin(Pos, int(Text.size()) + 1); p >= 1; --p) {
        if (p >= 6 && QStringView(Text).mid(p - 6, 5).compare(u" -id ", Qt::CaseInsensitive) == 0) {
            IdPos = p;
            return true;
        }
        if (p >= 2 && (Text[p - 2] == u'}' || Text[p - 2] == u'\r'))
            return false;
    }
    return false;
}

QString GetOptionValueAt(const QString &Text, int Pos)
{
    if (Pos < 1)
        return QString();
    // The value runs up to the next unescaped " -" or, without one, to the closing brace. In "{#x
    // -id 7}" with Pos 9 the brace is at 10, which gives 7.
    int end = FindUnescapedText(Text, u" -", u"\\\\\\", Pos);
    if (end == 0) {
        const qsizetype b = Text.indexOf(u'}', Pos - 1);
        if (b < 0)
            return QString();
        end = int(b) + 1;
    }
    return Text.mid(Pos - 1, end - Pos);
}

bool HandleLengthMacro(const QString &P)
{
    return SetResult(QString::number(P.size()));
}

bool HandleSubstrMacro(const QString &P)
{
    const TMacroOptions o =
        ScanMacroOptions(P, {u"-from"_qs, u"-count"_qs, u"-tod"_qs, u"-to"_qs});
    // The start is known before the end options, whatever their order.
    int start = o.Has(u"-from"_qs) ? ToIntOr(o.Value(u"-from"_qs), 1) : 1;
    if (start < 1)
        start = 1;
    // INT_MAX stands for no limit. The count is 64 bits wide so that the subtractions below cannot
    // overflow with extreme option values.
    qint64 count = o.Has(u"-count"_qs) ? ToIntOr(o.Value(u"-count"_qs), INT_MAX) : INT_MAX;
    // The -to option wins over -tod, and both win over -count. For abcdef from 2, -to 5 gives 3
    // characters, bcd, and -tod 5 gives 2, bc. An unreadable end falls back to the start and so
    // gives an empty result.
    if (o.Has(u"-to"_qs))
        count = qint64(ToIntOr(o.Value(u"-to"_qs), start)) - start;
    else if (o.Has(u"-tod"_qs))
        count = qint64(ToIntOr(o.Value(u"-tod"_qs), start)) - start - 1;
    if (count <= 0 || start > o.Main.size())
        return SetResult(QString());
    return SetResult(o.Main.mid(start - 1, qMin<qint64>(count, o.Main.size())));
}

bool HandleTrimMacro(const QString &P)
{
    return SetResult(TrimLow(P, true, true));
}

bool HandleTrimLeftMacro(const QString &P)
{
    return SetResult(TrimLow(P, true, false));
}

bool HandleTrimRightMacro(const QString &P)
{
    return SetResult(TrimLow(P, false, true));
}

bool HandleReplaceMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u" -oldtext"_qs, u" -newtext"_qs});
    QString text = o.Main;
    const QStringList olds = SplitSingleBars(o.Value(u" -oldtext"_qs));
    const QStringList news = SplitSingleBars(o.Value(u" -newtext"_qs));
    // With equal counts the items are replaced pair by pair, and each pair works on the result of
    // the one before: a|b to b|c turns a into c.
    if (olds.size() == news.size()) {
        for (int i = 0; i < olds.size(); ++i)
            if (!olds[i].isEmpty())
                text.replace(olds[i], news[i], Qt::CaseSensitive);
    } else {
        // With unequal counts the bars are not separators: both lists are joined again and
        // replaced as one text, so a|b to x replaces only the literal a|b.
        const QString o1 = olds.join(u'|');
        if (!o1.isEmpty())
            text.replace(o1, news.join(u'|'), Qt::CaseSensitive);
    }
    return SetResult(text);
}

bool HandlePosMacro(const QString &P)
{
    QString main, value;
    // A missing or empty search text is no failure: the result is 0, the same as for a text that
    // is not found.
    if (!SubstrOption(P, main, value) || value.isEmpty())
        return SetResult(u"0"_qs);
    return SetResult(QString::number(main.indexOf(value) + 1));
}

bool HandleLastPosMacro(const QString &P)
{
    QString main, value;
    if (!SubstrOption(P, main, value) || value.isEmpty())
        return SetResult(u"0"_qs);
    return SetResult(QString::number(main.lastIndexOf(value) + 1));
}

bool HandleLowerCaseMacro(const QString &P)
{
    return SetResult(P.toLower());
}

bool HandleUpperCaseMacro(const QString &P)
{
    return SetResult(P.toUpper());
}

bool HandleLowerCaseFirstMacro(const QString &P)
{
    return SetResult(CaseFirst(P, false));
}

bool HandleUpperCaseFirstMacro(const QString &P)
{
    return SetResult(CaseFirst(P, true));
}

bool HandleLowerCaseWordMacro(const QString &P)
{
    return SetResult(CaseWords(P, false));
}

bool HandleUpperCaseWordMacro(const QString &P)
{
    return SetResult(CaseWords(P, true));
}

bool HandleDecStrMacro(const QString &P)
{
    // The lower bound keeps the length from becoming -1 for an empty text, which QString::left
    // would take as the whole string.
    return SetResult(P.left(qMax<qsizetype>(0, P.size() - 1)));
}

bool HandleLastCharsMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u"-count"_qs});
    // Without -count one character is returned. An unreadable count returns the whole text, and
    // zero or less returns none.
    int n = 1;
    if (o.Has(u"-count"_qs)) {
        bool ok = false;
        n = o.Value(u"-count"_qs).trimmed().toInt(&ok);
        if (!ok)
            n = int(o.Main.size());
    }
    return SetResult(n <= 0 ? QString() : o.Main.right(n));
}

bool HandleRandomTextMacro(const QString &P)
{
    if (P.isEmpty())
        return SetResult(QString());
    const QStringList parts = SplitTopLevel(P, u'|', true);
    if (parts.isEmpty())
        return SetResult(QString());
    // The upper bound is exclusive, so the index fits the list; the check for an empty list has to
    // come first.
    return SetResult(parts[int(QRandomGenerator::global()->bounded(qsizetype(parts.size())))]);
}

bool HandleHeadFootFilledMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u" -header "_qs, u" -footer "_qs});
    // Header and footer appear only around a text that is not empty.
    if (o.Main.isEmpty())
        return SetResult(QString());
    return SetResult(o.Value(u" -header "_qs) + o.Main + o.Value(u" -footer "_qs));
}

bool HandleTextEmptyMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u" -output "_qs});
    return SetResult(o.Main.isEmpty() ? o.Value(u" -output "_qs) : o.Main);
}

bool HandleDbanMacro(const QString &)
{
    return SetResult(QString());
}

bool HandleUrlEncodeMacro(const QString &P)
{
    return SetResult(URLEncode(P, true, true, false));
}

bool HandleUrlDecodeMacro(const QString &P)
{
    return SetResult(URLDecode(P));
}

bool HandleRegexGetMacro(const QString &P)
{
    const TRegexParams r = ScanRegex(P);
    if (r.Expr.isEmpty())
        return false;
    if (r.FindAll) {
        QStringList all;
        // No match still succeeds with an empty result; only a missing expression makes the macro
        // fail.
        RegexFindAll(r.Text, r.Expr, all);
        return SetResult(all.join(r.Delim));
    }
    return SetResult(RegexExtract(r.Text, r.Expr));
}

bool HandleRegexPosMacro(const QString &P)
{
    const TRegexParams r = ScanRegex(P);
    if (r.Expr.isEmpty())
        return false;
    return SetResult(QString::number(RegexMatchPos(r.Text, r.Expr)));
}

bool HandleRegexRepMacro(const QString &P)
{
    const TRegexParams r = ScanRegex(P);
    if (r.Expr.isEmpty())
        return false;
    const QRegularExpression re = MakeMacroRegex(r.Expr);
    if (!re.isValid()) {
        MacroErrorDetail = re.errorString();
        return false;
    }
    QString t = r.Text;
    // The replacement may refer to captured groups as \1, \2 and so on, as QString::replace
    // resolves them.
    t.replace(re, r.RepExpr);
    return SetResult(t);
}

bool HandleRegexCountMacro(const QString &P)
{
    const TRegexParams r = ScanRegex(P);
    if (r.Expr.isEmpty())
        return false;
    QStringList all;
    // Counts what RegexFindAll collects, so empty matches are not included: \d+ in a1b22 gives 2.
    RegexFindAll(r.Text, r.Expr, all);
    return SetResult(QString::number(all.size()));
}

} // namespace bvx
