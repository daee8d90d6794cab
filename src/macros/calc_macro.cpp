/*
 * Runs the calc macro: it separates options from the expression, works out which decimal and
 * thousands marks the user typed, evaluates, and puts the formatted value into MacroResult. The
 * evaluator reads and writes numbers in the program's number format, so that shared setting is
 * switched to the output marks during the call and restored afterwards. The order matters: marks
 * are detected in the typed text, then the format is switched, then the numbers are checked and
 * rewritten, and only then evaluated.
 */
#include "macros/calc_macro.h"

#include "macros/calc_expression.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"

#include <cmath>

namespace bvx
{

namespace
{
QChar OtherMark(QChar c)
{
    return c == u'.' ? u',' : u'.';
}


// Rewrites every number in the typed marks into the program's marks.
QString NormalizeNumbers(const QString &expr, QChar inDec, QChar inThou, QChar dec)
{
    QString r;
    int pos = 0;
    int last = 0;
    for (;;) {
        const int before = pos;
        const QString num = NextNumberToken(expr, pos);
        if (num.isEmpty())
            break;
        const int start = pos - int(num.size());
        r += expr.mid(last, start - last);
        QString n;
        for (const QChar c : num) {
            // With "," as the typed decimal mark and "." as the target, "1.234,5+1" becomes
            // "1234.5+1".
            if (c == inThou)
                continue;
            n += c == inDec ? dec : c;
        }
        r += n;
        last = pos;
        if (pos <= before)
            break;
    }
    r += expr.mid(last);
    return r;
}
} // namespace

QString NextNumberToken(const QString &Text, int &Pos)
{
    while (Pos < Text.size() && !Text[Pos].isDigit())
        ++Pos;
    const int start = Pos;
    while (Pos < Text.size() && (Text[Pos].isDigit() || Text[Pos] == u'.' || Text[Pos] == u','))
        ++Pos;
    return Text.mid(start, Pos - start);
}

// Returns false and leaves both marks alone when the number is ambiguous, as "1.234" is. A leading
// "0" settles it at once: "0,123" has a decimal comma. A mark that occurs twice separates
// thousands, and when each occurs once the later one is the decimal mark.
bool DetectNumberMarks(const QString &Number, QChar &Dec, QChar &Thou)
{
    if (Number.size() > 1 && Number[0] == u'0' && !Number[1].isDigit()) {
        Dec = Number[1];
        Thou = OtherMark(Dec);
        return true;
    }
    const int dots = int(Number.count(u'.')), commas = int(Number.count(u','));
    const qsizetype lastDot = Number.lastIndexOf(u'.'), lastComma = Number.lastIndexOf(u',');
    auto digitsAfter = [&](qsizetype at) {
        int n = 0;
        for (qsizetype i = at + 1; i < Number.size() && Number[i].isDigit(); ++i)
            ++n;
        return n;
    };
    bool decided = false;
    if (dots >= 2) {
        Dec = u',';
        decided = true;
    } else if (commas >= 2) {
        Dec = u'.';
        decided = true;
    } else if (dots == 1 && commas == 1) {
        Dec = lastDot > lastComma ? u'.' : u',';
        decided = true;
    }
    // A single mark not followed by exactly three digits is taken as the decimal mark, as in
    // "1.5", and this overrules the choice above.
    if (dots == 1 && digitsAfter(lastDot) != 3) {
        Dec = u'.';
        decided = true;
    } else if (commas == 1 && digitsAfter(lastComma) != 3) {
        Dec = u',';
        decided = true;
    }
    if (decided)
        Thou = OtherMark(Dec);
    return decided;
}

// Returns 999 for a number without Dec, the value FormatCalcNumber takes as "do not round".
int CountDecimals(const QString &Number, QChar Dec)
{
    const qsizetype at = Number.indexOf(Dec);
    if (at <= 0)
        return 999;
    int n = 0;
    for (qsizetype i = at + 1; i < Number.size() && Number[i].isDigit(); ++i)
        ++n;
    return n;
}

// The first number that settles the marks settles them for the whole expression; if none does, the
// marks passed in stay. A negative Decimals asks for the longest fraction typed, counted with the
// mark just found: "1.25+3.5" gives 2. It becomes 999 if no number has a decimal mark.
void ScanNumberMarks(const QString &Expr, QChar &Dec, QChar &Thou, int &Decimals)
{
    int pos = 0;
    bool decided = false;
    for (;;) {
        const QString n = NextNumberToken(Expr, pos);
        if (n.isEmpty())
            break;
        if (!decided)
            decided = DetectNumberMarks(n, Dec, Thou);
    }
    if (Decimals < 0) {
        int best = -1;
        pos = 0;
        for (;;) {
            const QString n = NextNumberToken(Expr, pos);
            if (n.isEmpty())
                break;
            const int c = CountDecimals(n, Dec);
            if (c != 999)
                best = qMax(best, c);
        }
        Decimals = best < 0 ? 999 : best;
    }
}

bool CheckNumberMarks(QString &Expr, QChar Dec, QChar Thou)
{
    int pos = 0;
    for (;;) {
        const QString n = NextNumberToken(Expr, pos);
        if (n.isEmpty())
            return true;
        const qsizetype t = n.indexOf(Thou), d = n.indexOf(Dec);
        // A lone thousands mark without three characters after it is taken as a decimal mark: with
        // "." as Dec, "2,75" becomes "2.75". The length stays the same, so pos remains valid.
        if (n.count(Thou) == 1 && t > 0 && d < 0 && n.size() - t - 1 != 3) {
            Expr[pos - n.size() + t] = Dec;
            continue;
        }
        if (t >= 0) {
            if (d >= 0 && d < t)
                return false;
            // Every group after a thousands mark has three characters.
            qsizetype at = t;
            while (at >= 0) {
                const qsizetype next = n.indexOf(Thou, at + 1);
                // A group ends at the next thousands mark, the decimal mark or the end of the
                // number: "1,23,456" fails on "23".
                const qsizetype end = next >= 0 ? next : (d > at ? d : n.size());
                if (end - at - 1 < 3)
                    return false;
                at = next;
            }
        }
    }
}

// The two marks must differ, so the thousands mark gives way when it equals Ch; SetThousandsMark
// does the reverse.
void SetDecimalMark(QChar Ch)
{
    TNumberFormat f = ProgramNumberFormat();
    f.DecimalSeparator = Ch;
    if (f.ThousandSeparator == Ch)
        f.ThousandSeparator = OtherMark(Ch);
    SetProgramNumberFormat(f);
}

void SetThousandsMark(QChar Ch)
{
    TNumberFormat f = ProgramNumberFormat();
    f.ThousandSeparator = Ch;
    if (f.DecimalSeparator == Ch)
        f.DecimalSeparator = OtherMark(Ch);
    SetProgramNumberFormat(f);
}

QString FormatCalcNumber(int MinIntDigits, int Decimals, long double X, bool Thousands)
{
    const TNumberFormat pf = ProgramNumberFormat();
    const QChar dec = pf.DecimalSeparator;
    const QChar thou = pf.ThousandSeparator;
    if (Decimals < 0)
        Decimals = 0;
    QString s;
    if (Decimals >= 999) {
        s = CalcFloatToText(X);
    } else {
        s = QString::number(double(X), 'f', Decimals);
        s.replace(u'.', dec);
    }
    if (Thousands) {
        qsizetype end = s.indexOf(dec);
        if (end < 0)
            end = s.size();
        const qsizetype first = s.startsWith(u'-') ? 1 : 0;
        // Marks go in from the right, so positions further left stay valid, and the test against
        // first keeps one from landing before the leading digit: 1234567 becomes "1,234,567".
        for (qsizetype i = end - 3; i > first; i -= 3)
            s.insert(i, thou);
    }
    if (MinIntDigits > 0) {
        qsizetype at = s.indexOf(dec);
        const QString intPart = at <= 0 ? s : s.left(at);
        // The width counts digits, but intPart already holds its thousands marks, so one place is
        // added for every four characters: "1,234" with a width of 6 has target 7 and becomes
        // "001,234".
        const int target = MinIntDigits + (Thousands ? int(intPart.size()) / 4 : 0);
        const int pad = target - int(intPart.size());
        if (pad > 0)
            s.prepend(QString(pad, u'0'));
    }
    return s;
}

// Returns false only when an exception was caught. Marks that do not fit give a message text and a
// failed evaluation an empty result, both with true.
bool HandleCalcMacro(const QString &Params)
{
    if (Params.isEmpty()) {
        MacroResult.clear();
        return true;
    }
    // The marks are put back however the evaluation ends.
    const TNumberFormatSaver saved;
    try {
        // Options are found in any case; the expression keeps its own, so
        // the constants "pi" and "e" are known.
        const TMacroOptions o = ScanMacroOptions(
            Params, {u" -digits"_qs, u" -round"_qs, u" -decimalmark"_qs, u" -thousands"_qs, u" -auto"_qs});
        int decimals = 999;
        int minInt = -1;
        bool thousands = false, autoRound = false, autoDec = false, autoThou = false;
        const TNumberFormat pf = ProgramNumberFormat();
        // The program's marks stand in when the typed numbers do not settle theirs, and they are
        // the output marks unless an option says otherwise.
        QChar inDec = pf.DecimalSeparator, inThou = pf.ThousandSeparator;
        QChar outDec = inDec, outThou = inThou;
        if (o.Has(u" -digits"_qs)) {
            bool ok = false;
            minInt = o.Value(u" -digits"_qs).trimmed().toInt(&ok);
            if (!ok)
                minInt = -1;
        }
        if (o.Has(u" -auto"_qs)) {
            autoRound = autoDec = autoThou = thousands = true;
        }
        if (o.Has(u" -round"_qs)) {
            const QString v = o.Value(u" -round"_qs).trimmed();
            if (v.compare(u"AUTO"_qs, Qt::CaseInsensitive) == 0) {
                autoRound = true;
                // A negative count makes ScanNumberMarks use the decimals typed.
                decimals = -1;
            } else {
                bool ok = false;
                const int d = v.toInt(&ok);
                if (ok)
                    decimals = d;
            }
        }
        if (o.Has(u" -decimalmark"_qs)) {
            const QString v = o.Value(u" -decimalmark"_qs).trimmed();
            if (v.compare(u"AUTO"_qs, Qt::CaseInsensitive) == 0)
                autoDec = true;
            else if (v.size() == 1)
                outDec = v[0];
        }
        if (o.Has(u" -thousands"_qs)) {
            const QString v = o.Value(u" -thousands"_qs).trimmed();
            if (v.compare(u"NONE"_qs, Qt::CaseInsensitive) != 0) {
                thousands = true;
                if (v.compare(u"AUTO"_qs, Qt::CaseInsensitive) == 0)
                    autoThou = true;
                else if (v.size() == 1)
                    outThou = v[0];
            }
        }
        (void)autoRound;
        QString expr = o.Main;
        ScanNumberMarks(expr, inDec, inThou, decimals);
        if (autoDec)
            outDec = inDec;
        if (autoThou)
            outThou = inThou;
        // The later call wins a conflict, so the decimal mark is set last: if both are ",", the
        // thousands mark ends as ".".
        SetThousandsMark(outThou);
        SetDecimalMark(outDec);
        if (!CheckNumberMarks(expr, inDec, inThou)) {
            const auto &h = MacroDispatchHooks();
            MacroResult = h.TranslateStr ? h.TranslateStr(1166) : QString::number(1166);
            return true;
        }
        // The numbers are read in the marks they were typed with.
        expr = NormalizeNumbers(expr, inDec, inThou, ProgramNumberFormat().DecimalSeparator);
        QString text;
        if (EvaluateCalcExpression(expr, text) != 0) {
            MacroResult.clear();
            return true;
        }
        long double x = 0;
        // Needed although the code was 0: a lone "()" succeeds with empty text.
        if (!TokenToFloat(text, x)) {
            MacroResult.clear();
            return true;
        }
        MacroResult = FormatCalcNumber(minInt, decimals, x, thousands);
        return true;
    } catch (...) {
        MacroResult.clear();
        return false;
    }
}

} // namespace bvx
