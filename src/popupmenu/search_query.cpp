// Tokenizer, parser and evaluators of the find box's query language.
#include "popupmenu/search_query.h"

#include "foundation/errors.h"

#include <QRegularExpression>

#include <stdexcept>

namespace bvx
{

// Shared state of the in-memory match: MatchSearchQuery fills it before it walks the tree, and
// MatchTerm tests each term against it. EvalSearchQueryWith leaves it alone.
QString SearchSubject;

// The number comes from the count of values already held, so the first placeholder is "sq1".
// Params keeps the name without the colon, and the returned form ":sq1" goes into the SQL text.
QString TSQLCondition::Bind(const QVariant &Value)
{
    const QString name = ParamPrefix + QString::number(Params.size() + 1);
    Params.emplace_back(name, Value);
    return u':' + name;
}

// "50%_a" becomes "50~%~_a". The "~" has to be escaped as well, or one in the text would be read
// as the escape of the character after it.
QString SearchLikeEscape(const QString &S, bool EscapeBrackets)
{
    QString r;
    r.reserve(S.size() + 4);
    for (const QChar c : S) {
        if (c == u'%' || c == u'_' || c == u'~' || (EscapeBrackets && c == u'['))
            r += u'~';
        r += c;
    }
    return r;
}

// "ÄB" becomes "Äb". Terms and subject both go through here, so they are folded by the same rule.
QString SearchLowerCase(const QString &S)
{
    QString r = S;
    for (QChar &c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

namespace
{

// A parse failure; TryParseSearchQuery turns it into false.
class ESearchQueryError : public std::runtime_error
{
public:
    explicit ESearchQueryError(const QString &Msg) : std::runtime_error(Msg.toStdString()) {}
};

// The token list is kept parsable here: an AND or OR at the start or straight after another one is
// dropped, so "cat OR AND dog" keeps only the OR. The "-" case of the tokenizer relies on this
// when it adds an AND without looking at what came before.
void AddSearchToken(QList<TToken> &Tokens, TTokenType Type, QString Text, QChar EndChar)
{
    if (Type == ttAnd || Type == ttOr) {
        if (Tokens.isEmpty() || Tokens.last().TokenType == ttAnd || Tokens.last().TokenType == ttOr)
            return;
    } else if (Type == ttTerm) {
        // A lone quote both starts and ends with itself; the length test keeps it as text.
        if (Text.size() >= 2 && Text.startsWith(u'"') && Text.endsWith(u'"'))
            Text = Text.mid(1, Text.size() - 2);
        // Words without an operator between them are one phrase term.
        if (!Tokens.isEmpty() && Tokens.last().TokenType == ttTerm) {
            Tokens.last().Text += EndChar + Text;
            return;
        }
    }
    Tokens.append({Type, Text});
}

// An empty buffer adds nothing, so runs of spaces leave no tokens. With Operators false, AND, OR
// and NOT stay plain words; the tokenizer asks for that in front of a parenthesis.
void FlushWord(QList<TToken> &Tokens, QString &Buf, QChar EndChar, bool Operators)
{
    if (Buf.isEmpty())
        return;
    // Only the exact capitals count. A quoted "AND" still has its quotes in Buf at this point and
    // so becomes a term.
    if (Operators && Buf == QLatin1String("AND"))
        AddSearchToken(Tokens, ttAnd, Buf, EndChar);
    else if (Operators && Buf == QLatin1String("OR"))
        AddSearchToken(Tokens, ttOr, Buf, EndChar);
    else if (Operators && Buf == QLatin1String("NOT"))
        AddSearchToken(Tokens, ttNot, Buf, EndChar);
    else
        AddSearchToken(Tokens, ttTerm, Buf, EndChar);
    Buf.clear();
}

// Recursive descent over the tokens, one method per level: OR binds loosest, then AND, then NOT
// and parentheses. T is a reference, so the list must outlive the parser.
struct TParser
{
    const QList<TToken> &T;
    int I = 0;

    // Running out of tokens is a parse error, as with a query of blanks only, or a single NOT with
    // no operand.
    const TToken &Take()
    {
        if (I >= T.size())
            throw ESearchQueryError(QStringLiteral("List index out of bounds"));
        return T[I++];
    }
    bool More() const { return I < T.size(); }
    // Does no bounds check; call it only after More().
    TTokenType Next() const { return T[I].TokenType; }

    PSearchNode Join(TSearchNodeType Type, PSearchNode L, PSearchNode R)
    {
        auto n = std::make_unique<TSearchNode>();
        n->NodeType = Type;
        n->Left = std::move(L);
        n->Right = std::move(R);
        return n;
    }

    // A term that follows a complete operand without an operator is joined by OR without skipping
    // a token: "(cat) dog" reads as cat OR dog. Chains lean left: a OR b OR c gives ((a OR b) OR
    // c).
    PSearchNode ParseSearchOr()
    {
        PSearchNode left = ParseSearchAnd();
        while (More() && (Next() == ttOr || Next() == ttTerm)) {
            if (Next() == ttOr)
                ++I;
            left = Join(ntOr, std::move(left), ParseSearchAnd());
        }
        return left;
    }

    PSearchNode ParseSearchAnd()
    {
        PSearchNode left = ParseSearchPrimary();
        // A NOT straight after a complete operand (a term or a closing
        // parenthesis) joins it as AND NOT.
        while (More() && (Next() == ttAnd || Next() == ttNot)) {
            // Only AND is skipped. A NOT stays in place for ParseSearchPrimary, which builds its
            // node; "cat NOT dog" gives AND(cat, NOT(dog)).
            if (Next() == ttAnd)
                ++I;
            left = Join(ntAnd, std::move(left), ParseSearchPrimary());
        }
        return left;
    }

    PSearchNode ParseSearchPrimary()
    {
        const TToken &t = Take();
        switch (t.TokenType) {
        case ttTerm: {
            auto n = std::make_unique<TSearchNode>();
            n->Value = t.Text;
            return n;
        }
        // NOT takes just the next primary, so "NOT a AND b" means (NOT a) AND b. The operand sits
        // in Left and Right stays null.
        case ttNot:
            return Join(ntNot, ParseSearchPrimary(), nullptr);
        case ttLParen: {
            PSearchNode inner = ParseSearchOr();
            if (!More() || Next() != ttRParen)
                throw ESearchQueryError(QStringLiteral("Missing closing parenthesis"));
            ++I;
            return inner;
        }
        default:
            throw ESearchQueryError(QStringLiteral("Unexpected token: ") + t.Text);
        }
    }
};

// Reached when a node's type is none of the enum's values. It never returns, which lets the bool
// functions end on it without a result.
[[noreturn]] void UnknownNode()
{
    throw ESearchQueryError(QStringLiteral("Unknown node type"));
}

// Expects SearchSubject to be folded with the same CaseSensitive setting; here only the term is
// lowercased.
bool MatchTerm(const QString &Term, bool CaseSensitive, bool WholeWords)
{
    const QString term = CaseSensitive ? Term : SearchLowerCase(Term);
    if (!WholeWords)
        return SearchSubject.contains(term);
    QString pattern = QRegularExpression::escape(term);
    // The escaping puts a backslash before the raw CR and LF; the pair is rewritten as the pattern
    // escapes \r\n, which match the same line break.
    pattern.replace(QLatin1String("\\\r\\\n"), QLatin1String("\\r\\n"));
    pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    if (!CaseSensitive)
        pattern.prepend(QLatin1String("(?i)"));
    const QRegularExpression re(pattern);
    const QRegularExpressionMatch m = re.match(SearchSubject);
    // An empty term would match with zero length at a word boundary; that doesn't count as found.
    return m.hasMatch() && m.capturedLength() > 0;
}

// Stops as soon as the result is settled. A missing child counts as true under AND and as false
// under OR, and NOT of a missing child is true.
bool Eval(const TSearchNode *N, bool CaseSensitive, bool WholeWords)
{
    switch (N->NodeType) {
    case ntTerm:
        return MatchTerm(N->Value, CaseSensitive, WholeWords);
    case ntAnd:
        if (N->Left && !Eval(N->Left.get(), CaseSensitive, WholeWords))
            return false;
        return !N->Right || Eval(N->Right.get(), CaseSensitive, WholeWords);
    case ntOr:
        if (N->Left && Eval(N->Left.get(), CaseSensitive, WholeWords))
            return true;
        return N->Right && Eval(N->Right.get(), CaseSensitive, WholeWords);
    case ntNot:
        return !(N->Left && Eval(N->Left.get(), CaseSensitive, WholeWords));
    }
    UnknownNode();
}

// Negated tells Proc whether the term stands under an odd number of NOTs: in "cat AND NOT dog" it
// is false for cat and true for dog. Proc must still return the plain match, because the NOT node
// inverts the result itself. Under AND the right side gets no calls once the left is false.
bool EvalWith(const TSearchNode *N, const TSearchTermProc &Proc, bool CaseSensitive,
              bool WholeWords, bool Negated)
{
    switch (N->NodeType) {
    case ntTerm:
        return Proc(N->Value, CaseSensitive, WholeWords, Negated);
    case ntAnd:
        if (N->Left && !EvalWith(N->Left.get(), Proc, CaseSensitive, WholeWords, Negated))
            return false;
        return !N->Right || EvalWith(N->Right.get(), Proc, CaseSensitive, WholeWords, Negated);
    case ntOr: {
        // Both sides run, so every term gets its call.
        const bool l = N->Left && EvalWith(N->Left.get(), Proc, CaseSensitive, WholeWords, Negated);
        const bool r =
            N->Right && EvalWith(N->Right.get(), Proc, CaseSensitive, WholeWords, Negated);
        return l || r;
    }
    case ntNot:
        return !(N->Left && EvalWith(N->Left.get(), Proc, CaseSensitive, WholeWords, !Negated));
    }
    UnknownNode();
}

// Walks left to right, so the values in Out.Params stand in the order of their placeholders. Field
// is written into the SQL as it is; only the terms are bound.
void ToSQL(const TSearchNode *N, const QString &Field, bool CaseSensitive, TSQLCondition &Out,
           QString &SQL)
{
    if (!N)
        return;
    switch (N->NodeType) {
    case ntTerm: {
        // Escaping comes before the outer "%" signs are added, or those would be escaped too. The
        // term "50%" is bound as "%50~%%" against LOWER(Field).
        const QString pattern = SearchLikeEscape(
            CaseSensitive ? N->Value : SearchLowerCase(N->Value), Out.EscapeBrackets);
        const QString column = CaseSensitive ? Field : QStringLiteral("LOWER(%1)").arg(Field);
        SQL += column + QStringLiteral(" LIKE ") + Out.Bind(u'%' + pattern + u'%') +
               QStringLiteral(" ESCAPE '~'");
        return;
    }
    case ntAnd:
    case ntOr:
        // The parentheses carry the tree's grouping into the SQL, whatever the precedence there.
        SQL += u'(';
        ToSQL(N->Left.get(), Field, CaseSensitive, Out, SQL);
        SQL += N->NodeType == ntAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        ToSQL(N->Right.get(), Field, CaseSensitive, Out, SQL);
        SQL += u')';
        return;
    case ntNot:
        SQL += QStringLiteral("NOT (");
        ToSQL(N->Left.get(), Field, CaseSensitive, Out, SQL);
        SQL += u')';
        return;
    }
    UnknownNode();
}

} // namespace

// Collects characters in buf and flushes them as a word at a blank, a parenthesis or the end. For
// example, cat -"big dog" gives cat, AND, NOT, big dog.
void TokenizeSearchQuery(const QString &Query, QList<TToken> &Tokens)
{
    Tokens.clear();
    QString buf;
    bool inQuotes = false;
    for (const QChar c : Query) {
        switch (c.unicode()) {
        case 32:
        case 9:
            if (inQuotes)
                buf += c;
            else
                FlushWord(Tokens, buf, c, true);
            break;
        case 34:
            // The quotes stay in buf: FlushWord needs them to tell a quoted word from an operator,
            // and AddSearchToken strips them.
            inQuotes = !inQuotes;
            buf += c;
            break;
        case 40:
        case 41:
            FlushWord(Tokens, buf, u' ', false);
            AddSearchToken(Tokens, c == u'(' ? ttLParen : ttRParen, QString(c), u' ');
            break;
        case 45:
            // Only a hyphen that begins a word negates. After an opening quote buf is no longer
            // empty, so a hyphen there is text.
            if (buf.isEmpty()) {
                AddSearchToken(Tokens, ttAnd, QStringLiteral("AND"), u' ');
                AddSearchToken(Tokens, ttNot, QStringLiteral("-"), u' ');
            } else {
                buf += c; // a hyphen inside a word stays part of it
            }
            break;
        default:
            buf += c;
        }
    }
    FlushWord(Tokens, buf, u' ', true);
    // Trailing operators and opening parentheses are cut, so a half-typed "cat AND (" still parses
    // as cat. The first token stays in any case.
    while (Tokens.size() > 1 && Tokens.last().TokenType != ttTerm &&
           Tokens.last().TokenType != ttRParen)
        Tokens.removeLast();
}

// Root is emptied first and stays null on failure, so a tree passed in is lost either way. The
// length counts raw characters, blanks and quotes included.
bool TryParseSearchQuery(const QString &Query, PSearchNode &Root)
{
    Root.reset();
    if (Query.size() < 6)
        return false;
    try {
        QList<TToken> tokens;
        TokenizeSearchQuery(Query, tokens);
        TParser p{tokens};
        Root = p.ParseSearchOr();
        return Root && p.I > 0;
    } catch (const std::exception &) {
        Root.reset();
        return false;
    }
}

// The subject is folded once for the whole tree and must be set before Eval runs. A null Root
// matches nothing.
bool MatchSearchQuery(const TSearchNode *Root, const QString &Text, bool CaseSensitive,
                      bool WholeWords)
{
    SearchSubject = CaseSensitive ? Text : SearchLowerCase(Text);
    return Root && Eval(Root, CaseSensitive, WholeWords);
}

bool EvalSearchQueryWith(const TSearchNode *Root, const TSearchTermProc &Proc, bool CaseSensitive,
                         bool WholeWords)
{
    return Root && EvalWith(Root, Proc, CaseSensitive, WholeWords, false);
}

// Only the SQL text is reset. Params keeps earlier values, so a second call on the same object
// goes on with the next placeholder number. A null Root leaves the condition empty.
void SearchQueryToSQL(const TSearchNode *Root, const QString &FieldName, bool CaseSensitive,
                      TSQLCondition &SQL)
{
    SQL.SQL.clear();
    ToSQL(Root, FieldName, CaseSensitive, SQL, SQL.SQL);
}

// Terms are written without quotes, and each AND or OR gets its own parentheses, which shows how
// the parser grouped them.
QString SearchQueryText(const TSearchNode *Root)
{
    if (!Root)
        return {};
    switch (Root->NodeType) {
    case ntTerm:
        return Root->Value;
    case ntAnd:
        return u'(' + SearchQueryText(Root->Left.get()) + QStringLiteral(" AND ") +
               SearchQueryText(Root->Right.get()) + u')';
    case ntOr:
        return u'(' + SearchQueryText(Root->Left.get()) + QStringLiteral(" OR ") +
               SearchQueryText(Root->Right.get()) + u')';
    case ntNot:
        return QStringLiteral("NOT (") + SearchQueryText(Root->Left.get()) + u')';
    }
    UnknownNode();
}

} // namespace bvx
