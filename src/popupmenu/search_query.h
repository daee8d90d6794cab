#pragma once
// The query language of the find box: terms joined by AND, OR, NOT, a
// leading "-" and parentheses. A query is cut into tokens, parsed into a
// tree, and the tree is either matched against a text in memory or written
// as an SQL condition over one column, with the terms bound as values.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bvx
{

enum TTokenType { ttTerm = 0, ttAnd = 1, ttOr = 2, ttNot = 3, ttLParen = 4, ttRParen = 5 };

struct TToken
{
    TTokenType TokenType = ttTerm;
    QString Text;
};

enum TSearchNodeType { ntTerm = 0, ntAnd = 1, ntOr = 2, ntNot = 3 };

struct TSearchNode;
using PSearchNode = std::unique_ptr<TSearchNode>;

struct TSearchNode
{
    TSearchNodeType NodeType = ntTerm;
    QString Value; // the term; empty for the operators
    PSearchNode Left, Right;
};

// An SQL condition with named placeholders and the values bound to them.
struct TSQLCondition
{
    QString SQL;
    std::vector<std::pair<QString, QVariant>> Params;
    // Placeholder names are ParamPrefix + a running number.
    QString ParamPrefix = QStringLiteral("sq");
    // "[" is a LIKE wildcard on Microsoft SQL Server and an invalid escape
    // on Firebird: callers for Firebird clear it.
    bool EscapeBrackets = true;
    bool IsEmpty() const { return SQL.isEmpty(); }
    // Adds a value and gives its placeholder (":name").
    QString Bind(const QVariant &Value);
};

// Text as a LIKE pattern with "~" before every wildcard (and "~" itself).
QString SearchLikeEscape(const QString &S, bool EscapeBrackets);
// Lowercases only the letters A to Z.
QString SearchLowerCase(const QString &S);

void TokenizeSearchQuery(const QString &Query, QList<TToken> &Tokens);
// False for a query under six characters, a parse error or no token used.
bool TryParseSearchQuery(const QString &Query, PSearchNode &Root);
bool MatchSearchQuery(const TSearchNode *Root, const QString &Text, bool CaseSensitive,
                      bool WholeWords);
using TSearchTermProc =
    std::function<bool(const QString &Term, bool CaseSensitive, bool WholeWords, bool Negated)>;
bool EvalSearchQueryWith(const TSearchNode *Root, const TSearchTermProc &Proc, bool CaseSensitive,
                         bool WholeWords);
// The tree as a condition over FieldName (a column or a dialect expression):
// each term a LIKE with the "~" escape, so "%" and "_" match themselves.
void SearchQueryToSQL(const TSearchNode *Root, const QString &FieldName, bool CaseSensitive,
                      TSQLCondition &SQL);
// The tree written out, for logs and tests: «(cat AND NOT (dog))».
QString SearchQueryText(const TSearchNode *Root);

// The text the query's terms are tested against (already lowercased when
// the match ignores case).
extern QString SearchSubject;

} // namespace bvx
