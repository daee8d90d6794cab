// sql: rows of the user's own database as text. The query is the phrase's
// own statement; the results of macros nested in it are bound values.
#include "database/db_errors.h"
#include "database/outside_sql.h"
#include "foundation/system_files.h"
#include "macros/data/data_macros.h"
#include "macros/desktop_ports.h"
#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace bvx
{

namespace
{

// Text ids for Tr; its callers pass an English default along with them.
constexpr int kPassCaption = 3890;
constexpr int kPassPrompt = 3887;

// A missing hook, an empty answer and an answer that is just the id as text, such as "3890", count
// as no translation, and Default is used.
QString Tr(int Id, const QString &Default)
{
    const auto &h = MacroDispatchHooks();
    const QString t = h.TranslateStr ? h.TranslateStr(Id) : QString();
    return t.isEmpty() || t == QString::number(Id) ? Default : t;
}

// Reads the DriverID entry of the connection string in either letter case. The name must stand at
// the start or after a ";", so it is not found at the end of a longer key.
// "Server=a;DriverID=MySQL" hands "MySQL" to DriverTypeOf; with no such entry the dialect is
// SQLite.
TDriverType DriverOf(const QString &ConStr)
{
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*DriverID\\s*=\\s*([^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(ConStr);
    return m.hasMatch() ? DriverTypeOf(m.captured(1).trimmed()) : dtSQLite;
}

// A literal made of pieces and placeholders, in the dialect's concatenation.
QString Concat(const QStringList &Parts, TDriverType Driver)
{
    // A literal that was nothing but a placeholder arrives as one part and needs no operator.
    // Parts may not be empty; BindPlaceholders calls this after it has added at least one
    // placeholder.
    if (Parts.size() == 1)
        return Parts.first();
    // MySQL reads || as a logical OR by default, so its pieces go through CONCAT.
    if (Driver == dtMySQL)
        return u"CONCAT("_qs + Parts.join(u", "_qs) + u')';
    if (Driver == dtMSSQL)
        return u'(' + Parts.join(u" + "_qs) + u')';
    return u'(' + Parts.join(u" || "_qs) + u')';
}

// Placeholders inside a quoted literal: a literal that is only a placeholder
// becomes the placeholder; one inside a longer literal is joined to the
// literal's other pieces. Placeholders outside literals stay as they are.
QString BindPlaceholders(const QString &Sql, int Count, TDriverType Driver)
{
    static const QRegularExpression ph(QStringLiteral(":bvxarg(\\d+)"));
    QString out;
    qsizetype i = 0;
    const qsizetype n = Sql.size();
    while (i < n) {
        const QChar c = Sql[i];
        if (c != u'\'') {
            out += c;
            ++i;
            continue;
        }
        // A literal: up to the closing quote, doubled quotes inside.
        qsizetype j = i + 1;
        QString content;
        bool closed = false;
        while (j < n) {
            if (Sql[j] == u'\'') {
                if (j + 1 < n && Sql[j + 1] == u'\'') {
                    // The quote stays doubled in content, so a piece cut from it can be put
                    // between quotes again without further escaping.
                    content += u"''"_qs;
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            content += Sql[j++];
        }
        // With no closing quote the rest of the text is copied as it stands and the scan ends.
        if (!closed) {
            out += Sql.mid(i);
            break;
        }
        QStringList parts;
        qsizetype from = 0;
        auto it = ph.globalMatch(content);
        bool any = false;
        while (it.hasNext()) {
            const auto m = it.next();
            // A number without a value is no placeholder. "from" stays where it is, so this text
            // becomes part of the next quoted piece.
            if (m.captured(1).toInt() >= Count)
                continue;
            any = true;
            // Empty pieces are left out. With one value, 'a:bvxarg0b' is split into 'a', :bvxarg0
            // and 'b', which SQLite gets as ('a' || :bvxarg0 || 'b').
            if (m.capturedStart() > from)
                parts << u'\'' + content.mid(from, m.capturedStart() - from) + u'\'';
            parts << m.captured(0);
            from = m.capturedEnd();
        }
        if (!any) {
            out += u'\'' + content + u'\'';
        } else {
            if (from < content.size())
                parts << u'\'' + content.mid(from) + u'\'';
            out += Concat(parts, Driver);
        }
        i = j + 1;
    }
    return out;
}

// Whether the text holds more than one statement: a ";" outside quotes and
// comments with anything but blanks after it.
bool SeveralStatements(const QString &Sql)
{
    const qsizetype n = Sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            for (++i; i < n; ++i)
                if (Sql[i] == c) {
                    // A doubled quote character belongs to the quoted text, so both are stepped
                    // over and the search for the end goes on.
                    if (i + 1 < n && Sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
        } else if (c == u'-' && i + 1 < n && Sql[i + 1] == u'-') {
            while (i < n && Sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && Sql[i + 1] == u'*') {
            const qsizetype e = Sql.indexOf(u"*/"_qs, i + 2);
            i = e < 0 ? n : e + 1;
        } else if (c == u';') {
            if (!Sql.mid(i + 1).trimmed().isEmpty() &&
                !(Sql.mid(i + 1).trimmed().startsWith(u"--"_qs)))
                return true;
        }
    }
    return false;
}

// A placeholder outside the query (connection string, separators) is put
// back as text: those are no SQL.
QString PutBack(QString Text, const QStringList &Values)
{
    // The highest index goes first: the name with index 1 also matches the front of ":bvxarg10"
    // and would break that placeholder.
    for (qsizetype i = Values.size() - 1; i >= 0; --i)
        Text.replace(BoundValueName(int(i)), Values[i]);
    return Text;
}

// HandleSqlMacro gives this to Connect as its password source. A cancelled prompt returns an empty
// string, the same as an empty entry.
QString AskPassword()
{
    QString prompt = Tr(kPassPrompt, QStringLiteral("Password of the database:"));
    prompt.replace(u"%s"_qs, QString());
    // A PromptPassword port takes the place of the built-in dialog. BeginMacroWindow and
    // EndMacroWindow must stay paired around both ways of asking.
    if (DataMacroPorts().PromptPassword) {
        QString password;
        BeginMacroWindow();
        const bool ok =
            DataMacroPorts().PromptPassword(Tr(kPassCaption, QStringLiteral("Password")), prompt, password);
        EndMacroWindow();
        return ok ? password : QString();
    }
    auto dlg = WindowFactory().Create<TPassDlg>();
    if (!dlg)
        return QString();
    dlg->setWindowTitle(Tr(kPassCaption, QStringLiteral("Password")));
    dlg->PassLbl->setText(prompt);
    dlg->MemCheck->setVisible(false);
    dlg->ResetPwdCheck->setVisible(false);
    dlg->NoPwdBtn->setVisible(false);
    BeginMacroWindow();
    const bool ok = dlg->exec() == QDialog::Accepted;
    EndMacroWindow();
    return ok ? dlg->PassEdit->text() : QString();
}

} // namespace

// Nested results take two ways: in the connection string and the separators they are put back as
// text, in the query they stay placeholders and travel in "bound". MacroResult is cleared first
// and filled last, so a failure leaves it empty.
bool HandleSqlMacro(const QString &P)
{
    MacroResult.clear();
    const QString framed = P.startsWith(u' ') ? P : u' ' + P;
    const TMacroOptions o =
        ScanMacroOptions(framed, {u" -query "_qs, u" -connectionstring "_qs,
                                  u" -fieldseparator "_qs, u" -rowseparator "_qs});
    // This is a copy, so the unescaping leaves the values in MacroState as they are.
    QStringList values = MacroState().BoundMacroValues;
    for (QString &v : values)
        UnescapeMacroText(v, false);
    // A nested result inside the connection string is one entry's value: it
    // may not add entries of its own (another database, server or key).
    const QString conText = o.Value(u" -connectionstring "_qs);
    // This has to run before PutBack: once a value is in the string, its ";" looks like one of the
    // string's own.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (conText.contains(BoundValueName(int(i))) &&
            (values[i].contains(u';') || values[i].contains(u'\n') || values[i].contains(u'\r'))) {
            MacroError = kMacroErrInvalidValue;
            MacroErrorDetail =
                QStringLiteral("A value put into the connection string may not hold \";\" or a line break");
            return false;
        }
    const QString conStr = ExpandEnvVars(PutBack(conText, values));
    const QString fieldSep = PutBack(o.Value(u" -fieldseparator "_qs), values);
    const QString rowSep = PutBack(o.Value(u" -rowseparator "_qs), values);
    QString query = o.Value(u" -query "_qs);
    if (query.trimmed().isEmpty()) {
        MacroError = kMacroErrEmptyParam;
        return false;
    }
    if (SeveralStatements(query)) {
        MacroErrorDetail =
            QStringLiteral("The sql macro runs one statement; the query holds more than one");
        return false;
    }
    // The question comes before Connect, so a refusal opens no connection and asks for no
    // password.
    if (!ConfirmOutsideAction(u"sql"_qs, query.left(200))) {
        MacroError = kMacroErrCancelled;
        return false;
    }
    // The dialect is read from the finished connection string, because the DriverID may itself
    // come from a placeholder or an environment variable.
    query = BindPlaceholders(query, int(values.size()), DriverOf(conStr));
    QHash<QString, QVariant> bound;
    // The key is the placeholder's name without its first character, the colon that stands in the
    // query text.
    for (qsizetype i = 0; i < values.size(); ++i)
        bound.insert(BoundValueName(int(i)).mid(1), values[i]);
    TSQL sql;
    if (!sql.Connect(conStr, AskPassword)) {
        MacroErrorDetail = sql.LastError().isEmpty()
                               ? QStringLiteral("No connection to the database")
                               : sql.LastError();
        return false;
    }
    const QString result = sql.Fetch(query, bound, fieldSep, rowSep, QString(), true);
    // An empty text can be a proper answer, so failure is read from LastError and not from the
    // result.
    if (!sql.LastError().isEmpty()) {
        MacroErrorDetail = sql.LastError();
        return false;
    }
    MacroResult = result;
    return true;
}

} // namespace bvx
