#pragma once
// The comparisons of the cond and check macros: the operator table, one
// comparison, the splitting and short-circuit evaluation of a condition,
// the check case list and the branch position tests.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

// 0..14 comparison operators, 15 " || ", 16 " && ".
const QStringList &ConditionOperators();

struct TCondRec {
    QString AText;
    QString AOperator;
    QString ASubText;
    int AConOperator = -1; // 0 " || " follows, 1 " && " follows, -1 last
};

bool EvalCondition(const QString &Op, const QString &Value, const QString &Subject);
// Subject when Expression matches all of it; an empty Expression gives Subject.
QString RegexFullMatch(const QString &Subject, const QString &Expression);

// Evaluates a text the way the interpreter does (its macros run, variables
// are replaced). The plain identity is used where no interpreter is given.
using TMacroTextEvaluator = std::function<QString(const QString &Text)>;

struct TCondOptions {
    QString If, Then, Else;
};
TCondOptions SplitCondOptions(const QString &Params);
QList<TCondRec> SplitCondition(const QString &Condition);
// Left to right, no precedence, short-circuit; operands are evaluated only
// when their comparison is reached. An empty condition is true.
bool EvaluateCondition(const QString &Condition, const TMacroTextEvaluator &Evaluate);
// The branch text a cond chooses (not yet evaluated).
QString EvaluateCondMacro(const QString &Params, const TMacroTextEvaluator &Evaluate);
// The output a check chooses. Without an evaluator this is the handler form.
QString EvaluateCheckMacro(const QString &Params, const TMacroTextEvaluator &Evaluate);

bool HandleCheckMacro(const QString &Params);

bool IsOutsideCondBranch(const QString &Text, int Pos);
bool IsOutsideCheckBranch(const QString &Text, int Pos);

} // namespace bvx
