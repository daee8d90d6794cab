// The arithmetic evaluator of the calc macro.
#include "fuzz_target.h"

#include "macros/calc_expression.h"

using namespace bvx;

// Passes the input, read as UTF-8, to three evaluators in turn and then to the parenthesis and
// number checks, which run outside the refusal wrapper.
BVX_FUZZ_TARGET
{
    const QString text = fuzz::Utf8(Data, Size);
    QString result;
    fuzz::Refusable([&] { (void)EvaluateCalcExpression(text, result); });
    fuzz::Refusable([&] { (void)EvaluateExpression(text, result); });
    fuzz::Refusable([&] { (void)EvaluateFlatExpression(text, result); });
    (void)CheckParentheses(text);
    (void)IsNumberToken(text);
    long double v = 0;
    (void)TokenToFloat(text, v);
    return 0;
}
