/*
 * Decides the cond and check macros: their parameters are cut into options, the operands compared,
 * and the text of the branch that applies is returned unevaluated. An optional evaluator expands
 * the operands just before the comparison, which both macros leave to EvalCondition. Scan
 * positions count from 1 while Qt's own calls count from 0, hence the repeated p - 1. Two further
 * functions tell whether a position in a macro's text lies in a branch or outside.
 */
#include "macros/condition_macros.h"

#include "foundation/text_numbers.h"
#include "foundation/text_scanning.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_shared.h"
#include "macros/macro_syntax.h"

namespace bvx
{

namespace
{
bool TextAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() &&
           t.mid(p - 1, tok.size()).compare(tok, Qt::CaseInsensitive) == 0;
}

bool ExactAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() && t.mid(p - 1, tok.size()) == tok;
}

// The top-level option scan of cond and check: values run to the cut.
QHash<QString, QString> ScanTopLevel(QString t, const QStringList &names, bool skipOne)
{
    // Walks from the right and cuts off each option found, so the next value ends where that
    // option began: " -if a -then b" gives "b", then "a". If an option is repeated, the leftmost
    // wins. skipOne drops the blank after names listed without one.
    QHash<QString, QString> r;
    int p = int(t.size()) + 1;
    while (PrevTopLevelPos(t, p)) {
        for (const QString &n : names) {
            if (!TextAt(t, p, n))
                continue;
            r.insert(n, t.mid(p - 1 + n.size() + (skipOne ? 1 : 0)));
            t.truncate(p - 1);
            break;
        }
    }
    return r;
}
} // namespace

const QStringList &ConditionOperators()
{
    // The order is a contract: EvalCondition switches on the index, and SplitCondition tries only
    // the first 15, as the last two are joins.
    static const QStringList ops = {u"=="_qs,  u".="_qs,  u"=."_qs, u"=.="_qs,  u"!="_qs,
                                    u"!.="_qs, u"!=."_qs, u"!=.="_qs, u"->"_qs, u"<-"_qs,
                                    u">"_qs,   u"<"_qs,   u">="_qs, u"<="_qs,   u"regex"_qs,
                                    u" || "_qs, u" && "_qs};
    return ops;
}

// Returns the whole Subject on a match and an empty text otherwise, so an empty Subject cannot
// count as a match. An empty Expression accepts any Subject; an invalid one matches nothing. Only
// the first kRegexSubjectLimit characters are tested.
QString RegexFullMatch(const QString &Subject, const QString &Expression)
{
    if (Expression.isEmpty())
        return Subject;
    if (Subject.isEmpty())
        return QString();
    // The whole subject must match, not just its first match.
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(StripControlChars(Expression)),
        QRegularExpression::MultilineOption);
    if (!re.isValid())
        return QString();
    const QString s = Subject.size() > kRegexSubjectLimit ? Subject.left(kRegexSubjectLimit)
                                                           : Subject;
    return re.match(s).hasMatch() ? Subject : QString();
}

// Subject is the left side of the written condition, Value the right. "->" and "<-" compare
// lengths, while ">" and its relatives compare numbers, so 10 > 9 holds. An unknown operator gives
// false.
bool EvalCondition(const QString &Op, const QString &Value, const QString &Subject)
{
    const int k = int(ConditionOperators().indexOf(Op));
    switch (k) {
    case 0: return Subject == Value;
    case 1: return Subject.startsWith(Value);
    case 2: return Subject.endsWith(Value);
    case 3: return Subject.contains(Value);
    case 4: return Subject != Value;
    case 5: return !Subject.startsWith(Value);
    case 6: return !Subject.endsWith(Value);
    case 7: return !Subject.contains(Value);
    case 8: return Subject.size() > Value.size();
    case 9: return Subject.size() < Value.size();
    case 10: return StrToFloatSwapSep(Subject) > StrToFloatSwapSep(Value);
    case 11: return StrToFloatSwapSep(Subject) < StrToFloatSwapSep(Value);
    case 12: return StrToFloatSwapSep(Subject) >= StrToFloatSwapSep(Value);
    case 13: return StrToFloatSwapSep(Subject) <= StrToFloatSwapSep(Value);
    case 14: return !Subject.isEmpty() && !RegexFullMatch(Subject, Value).isEmpty();
    default: return false;
    }
}

TCondOptions SplitCondOptions(const QString &Params)
{
    // The added blank lets an option at the very start match its name, which begins with one.
    const auto v = ScanTopLevel(u' ' + Params, {u" -if "_qs, u" -then "_qs, u" -else "_qs}, false);
    return {v.value(u" -if "_qs), v.value(u" -then "_qs), v.value(u" -else "_qs)};
}

// AConOperator links a record to the next one: 0 for or, 1 for and, -1 for the last. Empty text
// gives no records, while a join with nothing behind it adds a record without an operator, which
// counts as false.
QList<TCondRec> SplitCondition(const QString &Condition)
{
    QList<TCondRec> recs;
    QStringList parts;
    QList<int> joins;
    int p = 0, start = 1;
    while (NextTopLevelPos(Condition, p)) {
        const bool orJ = ExactAt(Condition, p, u" || ");
        const bool andJ = !orJ && ExactAt(Condition, p, u" && ");
        if (orJ || andJ) {
            parts << Condition.mid(start - 1, p - start);
            joins << (orJ ? 0 : 1);
            start = p + 4;
            p = start - 1;
        }
    }
    if (start <= Condition.size() || !parts.isEmpty())
        parts << Condition.mid(start - 1);
    joins << -1;
    const QStringList &ops = ConditionOperators();
    for (int i = 0; i < parts.size(); ++i) {
        const QString &c = parts[i];
        TCondRec r;
        r.AConOperator = joins[i];
        bool found = false;
        int q = 0;
        while (!found && NextTopLevelPos(c, q)) {
            for (int k = 0; k < 15; ++k) {
                // The blanks belong to the token, so ">" is not found in ">=" and the order of ops
                // does not matter here.
                const QString tok = u' ' + ops[k] + u' ';
                if (ExactAt(c, q, tok)) {
                    r.AText = c.left(q - 1);
                    r.AOperator = ops[k];
                    r.ASubText = c.mid(q - 1 + tok.size());
                    found = true;
                    break;
                }
            }
        }
        // A single " = " counts as "==", but only when no listed operator was found.
        if (!found) {
            const qsizetype eq = c.indexOf(u" = "_qs);
            if (eq >= 0) {
                r.AText = c.left(eq);
                r.AOperator = ops[0];
                r.ASubText = c.mid(eq + 3);
            }
        }
        recs << r;
    }
    return recs;
}

// Joins are worked off from left to right without precedence: true || false && false ends as
// false. A part that cannot change the result so far is skipped, and its operands are not
// evaluated. An empty condition is true.
bool EvaluateCondition(const QString &Condition, const TMacroTextEvaluator &Evaluate)
{
    const QList<TCondRec> recs = SplitCondition(Condition);
    if (recs.isEmpty())
        return true;
    auto eval = [&](const TCondRec &r) {
        if (r.AOperator.isEmpty())
            return false;
        const QString a = Evaluate ? Evaluate(r.AText) : r.AText;
        const QString b = UnescapeMacroTextAll(Evaluate ? Evaluate(r.ASubText) : r.ASubText);
        return EvalCondition(r.AOperator, b, a);
    };
    bool result = eval(recs[0]);
    for (int i = 1; i < recs.size(); ++i) {
        const int join = recs[i - 1].AConOperator;
        if ((join == 1 && !result) || (join == 0 && result))
            continue;
        result = eval(recs[i]);
    }
    return result;
}

QString EvaluateCondMacro(const QString &Params, const TMacroTextEvaluator &Evaluate)
{
    const TCondOptions o = SplitCondOptions(Params);
    return EvaluateCondition(o.If, Evaluate) ? o.Then : o.Else;
}

// The first case that holds supplies the output; if none does, the else text is returned, empty
// when that option is absent.
QString EvaluateCheckMacro(const QString &Params, const TMacroTextEvaluator &Evaluate)
{
    const QString t = Params.startsWith(u' ') ? Params : u' ' + Params;
    const auto v = ScanTopLevel(t, {u" -text"_qs, u" -case"_qs, u" -else"_qs}, true);
    QString subject = v.value(u" -text"_qs);
    if (Evaluate) {
        subject = Evaluate(subject);
        UnescapeMacroText(subject, false);
    }
    const QStringList cases = SplitTopLevel(v.value(u" -case"_qs), u'|', true);
    for (const QString &piece : cases) {
        const qsizetype b = piece.indexOf(u' ');
        if (b <= 0)
            continue;
        const QString op = piece.left(b);
        const QString after = piece.mid(b + 1);
        const int out = Evaluate ? PosTextNoEsc(u"-output ", after) - 1
                                 : int(after.indexOf(u"-output "_qs));
        if (out < 0)
            continue;
        // For the case "== 1 -output one", after is "1 -output one" and out is 2. The value "1"
        // loses the blank before the option, and 8 is the length of "-output ".
        QString value = after.left(qMax(0, out - 1));
        const QString output = after.mid(out + 8);
        if (Evaluate) {
            value = Evaluate(value);
            UnescapeMacroText(value, false);
        }
        if (EvalCondition(op, value, subject))
            return output;
    }
    return v.value(u" -else"_qs);
}

bool HandleCheckMacro(const QString &Params)
{
    MacroResult = EvaluateCheckMacro(Params, nullptr);
    return true;
}

// Walks back from Pos, and the nearest option decides: after "-if " the position is in the
// condition and so outside, after "-then " or "-else " it is in a branch. In text that does not
// start as a cond macro every position is outside.
bool IsOutsideCondBranch(const QString &Text, int Pos)
{
    if (!Text.left(7).startsWith(u"{#cond "_qs, Qt::CaseInsensitive))
        return true;
    int p = Pos;
    while (PrevTopLevelPos(Text, p)) {
        if (TextAt(Text, p, u"-if "))
            return true;
        if (TextAt(Text, p, u"-then ") || TextAt(Text, p, u"-else "))
            return false;
    }
    return false;
}

bool IsOutsideCheckBranch(const QString &Text, int Pos)
{
    if (!Text.left(8).startsWith(u"{#check "_qs, Qt::CaseInsensitive))
        return true;
    int p = Pos;
    while (PrevTopLevelPos(Text, p)) {
        // A "|" starts a new case, so the text between it and "-output " is compared, not put out.
        if (Text[p - 1] == u'|' || TextAt(Text, p, u"-text ") || TextAt(Text, p, u"-case "))
            return true;
        if (TextAt(Text, p, u"-output ") || TextAt(Text, p, u"-else "))
            return false;
    }
    return false;
}

} // namespace bvx
