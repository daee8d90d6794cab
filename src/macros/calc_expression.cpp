/*
 * Evaluates arithmetic typed as text, such as "2*(3+4)", and returns the value as text with a
 * result code. Constants are filled in first, then parenthesised groups are worked out from the
 * inside and put back as bracketed values, here "2*[7]". The flat rest is cut into tokens, and the
 * token list shrinks by one operator class after another. Values pass between steps as text in the
 * program's number format, so that format must not change during an evaluation. The first non-zero
 * code stops the work and travels up unchanged.
 */
#include "macros/calc_expression.h"

#include "foundation/text_chars.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace bvx
{

namespace
{

enum TCharClass { ccNone, ccFunction, ccFactorial, ccModulo, ccMultiply, ccDivide, ccPower,
                  ccBracket, ccPlus, ccMinus, ccNumber };

// Fractions are cut off, so 3.7 gives 3! = 6. The limit is 21 because 20! = 2432902008176640000
// still fits a 64-bit integer and 21! does not. The caller must refuse negative values, which
// would come out as 1.
long double Factorial(long double v, int &code)
{
    // Checked before the conversion: a value beyond the integer range (or not
    // a number) has no integer to convert to.
    if (!(v < 21)) {
        code = 7;
        return 0;
    }
    const long long n = (long long)std::trunc(v);
    long long r = 1; // 0! is 1
    for (long long i = 2; i <= n; ++i)
        r *= i;
    return (long double)r;
}

// value is 0 unless the call succeeds. Names must be lower case, which EvaluateCalcExpression sees
// to; angles are in radians.
int ApplyCalcFunction(const QString &name, long double &value, long double arg)
{
    value = 0;
    if (name == u"ln") {
        if (arg <= 0)
            return 4;
        value = std::log(arg);
    } else if (name == u"sin") {
        value = std::sin(arg);
    } else if (name == u"cos") {
        value = std::cos(arg);
    } else if (name == u"tan") {
        if (std::cos(arg) == 0)
            return 4;
        value = std::sin(arg) / std::cos(arg);
    } else if (name == u"ctg") {
        if (std::sin(arg) == 0)
            return 4;
        value = std::cos(arg) / std::sin(arg);
    } else if (name == u"abs") {
        value = std::fabs(arg);
    } else if (name == u"sqrt") {
        if (arg < 0)
            return 4;
        value = std::sqrt(arg);
    } else if (name == u"round") {
        value = std::nearbyint(arg);
    } else if (name == u"floor") {
        value = std::floor(arg);
    } else if (name == u"trunc") {
        value = std::trunc(arg);
    } else if (name == u"frac") {
        value = arg - std::trunc(arg);
    } else if (name == u"ceil") {
        value = std::ceil(arg);
    } else if (name == u"rnd") {
        // Only a bound inside the integer range has an integer to draw below.
        const long double bound = std::ceil(arg);
        if (!(bound < 9223372036854775807.0L) || !(bound > -9223372036854775807.0L))
            return 4;
        const long long top = (long long)bound;
        // The bound itself is not drawn: 2.3 is raised to 3 and yields 0, 1 or 2. A bound of zero
        // or less yields 0.
        value = top > 0 ? (long double)QRandomGenerator::global()->bounded(qint64(top)) : 0;
    } else {
        return 3;
    }
    return 0;
}

// Reads whole integers only: "$ff" is 255, "-$1f" is -31. A fraction or a value beyond 64 bits
// returns false.
bool ReadInteger(const QString &t, long long &v)
{
    bool ok = false;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(u"-$"))
        v = -t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(u"0x", Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    return ok;
}

// Shrinks the list in place. Pass 0 applies functions, pass 1 factorials, and passes 2 to 7 the
// operators in the order of kOps, each from left to right. Division thus comes before
// multiplication, and modulo comes last: "2+7%4" is 9%4 = 1. On failure result may hold a
// half-reduced token, so callers must test the code first. A single token is returned without a
// check that it is a number.
int ReduceTokenList(std::vector<QString> &list, QString &result)
{
    static const char16_t *const kOps[] = {u"^", u"/", u"*", u"-", u"+", u"%"};
    int code = 0;
    auto num = [&](const QString &t, long double &v) {
        if (!IsNumberToken(t) || !TokenToFloat(t, v)) {
            code = 7;
            return false;
        }
        return true;
    };
    for (int pass = 0; pass < 8 && code == 0 && list.size() > 1; ++pass) {
        bool applied = true;
        // Repeated until a sweep changes nothing, since one sweep can leave work behind: "3!!"
        // becomes "6!" in the first and 720 in the second.
        while (applied && code == 0 && list.size() > 1) {
            applied = false;
            size_t prev = 0;
            for (size_t i = 0; i + 1 < list.size() && code == 0; ++i) {
                const QString cur = list[i];
                if (pass == 0) {
                    if (!cur.isEmpty() && cur[0] >= u'a' && cur[0] <= u'z') {
                        long double arg = 0, v = 0;
                        if (!num(list[i + 1], arg))
                            break;
                        code = ApplyCalcFunction(cur, v, arg);
                        if (code)
                            break;
                        list[i] = CalcFloatToText(v);
                        list.erase(list.begin() + long(i) + 1);
                        applied = true;
                    }
                } else if (pass == 1) {
                    if (list[i + 1] == u"!") {
                        long double v = 0;
                        if (!num(cur, v))
                            break;
                        if (v < 0) {
                            code = 6;
                            break;
                        }
                        const long double f = Factorial(v, code);
                        if (code)
                            break;
                        list[i] = CalcFloatToText(f);
                        list.erase(list.begin() + long(i) + 1);
                        applied = true;
                    }
                } else if (cur == QStringView(kOps[pass - 2])) {
                    long double a = 0, b = 0;
                    if (!num(list[prev], a) || !num(list[i + 1], b))
                        break;
                    long double v = 0;
                    switch (pass) {
                    case 2:
                        if (a < 0 && b > 0 && b < 1) {
                            code = 6;
                            break;
                        }
                        v = std::pow(a, b);
                        break;
                    case 3:
                        if (b == 0) {
                            code = 5;
                            break;
                        }
                        v = a / b;
                        break;
                    case 4: v = a * b; break;
                    case 5: v = a - b; break;
                    case 6: v = a + b; break;
                    default: {
                        // Modulo reads its integers afresh from the tokens instead of using a and
                        // b. A token that is no integer counts as 0, so "7%2.5" ends with code 5.
                        long long ia = 0, ib = 0;
                        if (!ReadInteger(list[prev], ia))
                            ia = 0;
                        if (!ReadInteger(list[i + 1], ib))
                            ib = 0;
                        if (ib == 0) {
                            code = 5;
                            break;
                        }
                        // The smallest integer by -1 has no integer result: the rest is 0.
                        v = ib == -1 ? 0 : (long double)(ia % ib);
                    }
                    }
                    // The breaks in the switch leave only the switch; this one ends the sweep
                    // before a failed result is stored.
                    if (code)
                        break;
                    // The left operand's slot takes the result, and the operator and right operand
                    // are erased. Setting i back to prev lets the next step meet the following
                    // operator: "10-2-3" becomes "8-3" and then 5. Each result is rounded to 15
                    // digits on the way, so 1/3*3 gives 0.999999999999999.
                    list[prev] = CalcFloatToText(v);
                    list.erase(list.begin() + long(i), list.begin() + long(i) + 2);
                    applied = true;
                    i = prev;
                    if (i + 1 >= list.size())
                        break;
                }
                prev = i;
            }
        }
    }
    if (!list.empty())
        result = list.front();
    // Tokens left over mean the expression was not one value.
    if (code == 0 && list.size() > 1)
        code = 7;
    return code;
}

// Copies text into out up to the closing parenthesis of its own group, with inner groups replaced
// by their values. All levels of the recursion share pos, so the caller goes on right behind the
// group. A level ends when ")" brings depth back to the l it started with, which requires balanced
// parentheses.
void Resolve(const QString &text, qsizetype &pos, int &depth, QString &out, int &code)
{
    out.clear();
    if (code)
        return;
    const int l = depth;
    ++depth;
    while (pos < text.size() && code == 0) {
        const QChar c = text[pos++];
        if (c == u'(') {
            QString inner;
            Resolve(text, pos, depth, inner, code);
            if (code)
                return;
            QString v;
            code = EvaluateFlatExpression(inner, v);
            // The brackets keep the value in one token: "3-(-2)" becomes "3-[-2]", which hides the
            // sign from the "--" replacement, and the result is 5. An empty group gives "[]",
            // which is dropped later.
            out += u'[' + v + u']';
        } else if (c == u')') {
            --depth;
            if (depth == l)
                return;
        } else {
            out += c;
        }
    }
}

} // namespace

// Looks at the first character only; TokenToFloat decides whether the rest can be read. A lone "+"
// or "-" is an operator, hence the length test.
bool IsNumberToken(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    const QChar c = Text[0];
    if (c.isDigit() || c == u'.' || c == u',')
        return true;
    return (c == u'+' || c == u'-' || c == u'$') && Text.size() > 1;
}

// Shortens the exponent form: "1e+20" becomes "1E20" and "1e-07" becomes "1E-7".
QString CalcFloatToText(long double X)
{
    QString s = QString::number(double(X), 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(u'-');
        exp.remove(0, (exp.startsWith(u'-') || exp.startsWith(u'+')) ? 1 : 0);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + (neg ? u"-"_qs : QString()) + exp;
    }
    s.replace(u'.', ProgramNumberFormat().DecimalSeparator);
    return s;
}

// Value is left alone when false is returned. Thousands marks are not skipped, so callers must
// remove them: with "," as the decimal mark "1,5" reads as 1.5, while "1.5" is refused.
bool TokenToFloat(const QString &Text, long double &Value)
{
    const QChar dec = ProgramNumberFormat().DecimalSeparator;
    QString t = Text;
    const QChar other = dec == u'.' ? u',' : u'.';
    if (!t.contains(other)) {
        t.replace(dec, u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok && !t.startsWith(u'$') && !t.contains(u"x", Qt::CaseInsensitive)) {
            Value = v;
            return true;
        }
    }
    long long i = 0;
    if (ReadInteger(Text, i)) {
        Value = (long double)i;
        return true;
    }
    return false;
}

// Keeps only the parentheses and removes "()" pairs until none is left. Balanced text ends empty,
// while ")(" keeps both characters and fails.
bool CheckParentheses(const QString &Text)
{
    QString p;
    for (const QChar c : Text)
        if (c == u'(' || c == u')')
            p += c;
    while (p.contains(u"()"_qs))
        p.replace(u"()"_qs, QString());
    return p.isEmpty();
}

// Replaces Name only where no ASCII letter touches it, so the "e" in "ceil" stays. Name must not
// be empty: an empty match would not move i on.
QString ReplaceConstantName(const QString &Text, const QString &Name, const QString &Value)
{
    QString r;
    const qsizetype n = Text.size(), k = Name.size();
    qsizetype i = 0;
    while (i < n) {
        if (Text.mid(i, k) == Name && (i == 0 || !IsAsciiLetter(Text[i - 1])) &&
            (i + k >= n || !IsAsciiLetter(Text[i + k]))) {
            r += Value;
            i += k;
        } else {
            r += Text[i++];
        }
    }
    return r;
}

// Expects lower-case text without parentheses, where "[...]" holds a finished value. Empty text
// succeeds with an empty result, so code 0 alone does not promise a number.
int EvaluateFlatExpression(const QString &Text, QString &ResultText)
{
    ResultText.clear();
    if (Text.isEmpty())
        return 0;
    QString s = Text;
    // Folds signs and spellings: "2---3" becomes "2+-3" in the first round and "2-3" in the
    // second. Each replacement shortens the text or removes a ":", so the rounds come to an end.
    static const char16_t *const kRep[][2] = {{u"+-", u"-"}, {u"-+", u"-"}, {u"--", u"+"},
                                              {u"++", u"+"}, {u"[[", u"["}, {u"]]", u"]"},
                                              {u":", u"/"},  {u"**", u"^"}, {u"[]", u""}};
    // Rounds until one changes nothing; a replacement changes the text
    // exactly when its pattern occurs.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto &r : kRep) {
            const QStringView from(r[0]);
            if (s.contains(from)) {
                s.replace(from.toString(), QString::fromUtf16(r[1]));
                changed = true;
            }
        }
    }
    std::vector<QString> list;
    QString cur;
    TCharClass prevClass = ccNone;
    bool bracket = false;
    static const char16_t *const kFuncs[] = {u"ln",  u"cos",  u"sin",  u"ctg",   u"tan",
                                             u"abs", u"rnd",  u"sqrt", u"frac",  u"ceil",
                                             u"round", u"floor", u"trunc"};
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QChar(0))
            break;
        // Everything up to "]" is copied as it stands, so an exponent such as "1E-7" is not cut
        // apart at its sign. The class is then that of a number, and a sign that follows is an
        // operator.
        if (bracket) {
            if (c == u']') {
                list.push_back(cur);
                cur.clear();
                prevClass = ccNumber;
                bracket = false;
            } else {
                cur += c;
            }
            continue;
        }
        bool isFunc = false;
        // Every function name starts with one of these letters.
        const bool maybeFunc = c == u'l' || c == u'c' || c == u's' || c == u't' || c == u'a' ||
                               c == u'r' || c == u'f';
        for (const char16_t *f : kFuncs) {
            if (!maybeFunc)
                break;
            const QStringView fv(f);
            if (QStringView(s).mid(i, fv.size()) == fv) {
                if (prevClass != ccFunction && !cur.isEmpty())
                    list.push_back(cur);
                cur = fv.toString();
                prevClass = ccFunction;
                i += fv.size() - 1;
                isFunc = true;
                break;
            }
        }
        if (isFunc)
            continue;
        TCharClass cls;
        // A sign after a value or a factorial is an operator.
        const bool afterValue = prevClass == ccNumber || prevClass == ccFactorial;
        switch (c.unicode()) {
        case u'!': cls = ccFactorial; break;
        case u'%': cls = ccModulo; break;
        case u'*': cls = ccMultiply; break;
        case u'/': cls = ccDivide; break;
        case u'^': cls = ccPower; break;
        case u'[': cls = ccBracket; break;
        // So "3-2" gives three tokens, but in "2*-3" and "abs-5" the minus stays with the number.
        case u'+': cls = afterValue ? ccPlus : ccNumber; break;
        case u'-': cls = afterValue ? ccMinus : ccNumber; break;
        default:
            // Other characters join the token they follow, which keeps the "x" of "0x1f" inside
            // the number.
            if (c == u'$' || c == u',' || IsAsciiLowerHex(c))
                cls = ccNumber;
            else
                cls = prevClass;
        }
        // Factorials are split even from each other, so that "3!!" yields two "!" tokens.
        if ((cls != prevClass || cls == ccFactorial) && !cur.isEmpty()) {
            list.push_back(cur);
            cur.clear();
        }
        prevClass = cls;
        if (c == u'[')
            bracket = true;
        else
            cur += c;
    }
    if (!cur.isEmpty())
        list.push_back(cur);
    return ReduceTokenList(list, ResultText);
}

// A closing "=" is accepted, so "1+2=" works. Parentheses are checked before Resolve, which relies
// on their balance, and an exception on the way becomes code 7.
int EvaluateCalcExpression(const QString &Expression, QString &ResultText)
{
    ResultText.clear();
    try {
        if (Expression.isEmpty())
            return 2;
        QString s = Expression;
        if (s.endsWith(u'='))
            s.chop(1);
        if (!CheckParentheses(s))
            return 1;
        s.remove(u' ');
        // The constants go in before the text is lowered: an upper-case "E" is not the constant
        // and stays an exponent, so "2E3" is 2000.
        s = ReplaceConstantName(s, u"pi"_qs, CalcFloatToText(3.1415926535897932385L));
        s = ReplaceConstantName(s, u"e"_qs, CalcFloatToText(std::exp(1.0L)));
        if (s.isEmpty())
            return 2;
        s = s.toLower();
        qsizetype pos = 0;
        int depth = 0, code = 0;
        QString flat;
        Resolve(s, pos, depth, flat, code);
        if (code)
            return code;
        return EvaluateFlatExpression(flat, ResultText);
    } catch (...) {
        return 7;
    }
}

int EvaluateExpression(const QString &Expression, QString &ResultText)
{
    return EvaluateCalcExpression(Expression, ResultText);
}

} // namespace bvx
