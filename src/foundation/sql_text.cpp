/*
 * Converts values to and from the text forms used in SQL statements, connection paths and ODBC
 * setup. Connection paths are taken apart from the left: a prefix ending in "|", then a host
 * ending in ":", then the database; display names and connection strings are put together from
 * these parts. The quoting kind and the forced driver prefix are process-wide state, the first
 * atomic, the second behind a mutex.
 */
#include "foundation/sql_text.h"

#include "foundation/errors.h"
#include "foundation/text_addresses.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>

#include <odbcinst.h>

namespace bvx {

namespace {

std::atomic<TSQLQuoteKind> gQuoteKind{TSQLQuoteKind::Standard};

QMutex gDriverPrefixLock;
QString gDriverPrefix;

// An empty prefix matches any text, so a caller for whom empty means "not set" has to test for
// that first.
bool StartsWithNoCase(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

void SetSQLQuoteKind(TSQLQuoteKind kind) { gQuoteKind.store(kind); }
TSQLQuoteKind GetSQLQuoteKind() { return gQuoteKind.load(); }

QString SQLQuote(const QString &S, int MaxLen) { return SQLQuote(S, MaxLen, GetSQLQuoteKind()); }

// The cut comes before the doubling, so a doubled quote is never split and the result can exceed
// MaxLen: "O'Brien" with MaxLen 4 gives "O'Br", then "O''Br". A negative MaxLen counts as 0.
QString SQLQuote(const QString &S, int MaxLen, TSQLQuoteKind Kind)
{
    QString r = S.left(qMax(0, MaxLen));
    r.replace(u'\'', QStringLiteral("''"));
    if (Kind == TSQLQuoteKind::BackslashEscaping)
        r.replace(u'\\', QStringLiteral("\\\\"));
    return r;
}

// With "!" as EscChar, "50%_a!" becomes "50!%!_a!!" and the clause "ESCAPE '!'". S is read while
// Pattern is being written, so the two must be different strings.
void SQLLikeEscape(const QString &S, QChar EscChar, QString &Pattern, QString &EscClause)
{
    Pattern.clear();
    Pattern.reserve(S.size() + 8);
    bool escaped = false;
    for (const QChar c : S) {
        if (c == u'%' || c == u'[' || c == u'_' || c == EscChar) {
            Pattern += EscChar;
            escaped = true;
        }
        Pattern += c;
    }
    EscClause = escaped ? QStringLiteral("ESCAPE '") + EscChar + u'\'' : QString();
}

QString SQLStr(const QString &S) { return S; }
bool SQLBool(int I) { return I != 0; }
int IfInt(bool Cond, int Value) { return Cond ? Value : 0; }

bool StrToBoolDef(const QString &S, bool Default)
{
    bool ok = false;
    const double n = S.toDouble(&ok);
    if (ok && !S.trimmed().isEmpty() && S.trimmed() == S)
        return n != 0;
    if (S.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (S.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return Default;
}

QString FloatToStrComma(double X)
{
    // Fifteen significant digits, then shown with ten decimals.
    const double rounded = QString::number(X, 'g', 15).toDouble();
    QString s = QString::number(rounded, 'f', 10);
    s.replace(u'.', u',');
    return s;
}

// A dot makes the text invalid: "1,5" gives 1.5, but "1.5" gives 0. Unreadable text gives 0 too,
// so callers cannot tell it from a real zero.
double StrToFloatComma(const QString &S)
{
    if (S.contains(u'.'))
        return 0;
    QString t = S.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString FloatToSQLStr(int Decimals, double X)
{
    return QString::number(X, 'f', qBound(0, Decimals, 255));
}

QString SQLDateTimeStr(const QDateTime &T)
{
    return T.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SQLStrToDateTime(const QString &S)
{
    const QString t = S.trimmed();
    // fromString has to match the whole text, so a form with more parts than t fails and the next
    // is tried; a date alone reaches the last form and gets midnight.
    static const char *const fixedForms[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                             "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:m:s", "yyyy-MM-dd"};
    for (const char *form : fixedForms) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    // Second attempt: the same date form with the locale's time format.
    const QLocale loc = QLocale::system();
    for (const QString &tf : {loc.timeFormat(QLocale::LongFormat), loc.timeFormat(QLocale::ShortFormat)}) {
        const QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd ") + tf);
        if (d.isValid())
            return d;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(S));
}

// Only the first colon is looked at, and only from the third character on, so "C:\data\shop.fdb"
// has no host and stays unchanged. "srv:C:\data\shop.fdb" returns "srv" and leaves the rest in
// Path.
QString ExtractSQLHost(QString &Path)
{
    const qsizetype colon = Path.indexOf(u':');
    if (colon >= 2) {
        const QString host = Path.left(colon);
        Path = Path.mid(colon + 1);
        return host;
    }
    return {};
}

QString ExtractSQLDatabase(const QString &Path)
{
    QString p = Path;
    ExtractSQLHost(p);
    return p;
}

QString StripSQLPathPrefix(const QString &Path)
{
    const qsizetype bar = Path.indexOf(u'|');
    return bar < 0 ? Path : Path.mid(bar + 1);
}

QString GetSQLHost(const QString &Path, const QString &Default)
{
    QString p = StripSQLPathPrefix(Path);
    const QString host = ExtractSQLHost(p);
    return host.isEmpty() ? Default : host;
}

// "C:\data\shop.v2.fdb" gives "shop.v2". If nothing is left, as for ".fdb" or a text ending in a
// slash, Name comes back whole.
QString ExtractFileBaseName(const QString &Name)
{
    const qsizetype sep = qMax(Name.lastIndexOf(u'\\'), Name.lastIndexOf(u'/'));
    QString file = Name.mid(sep + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot >= 0)
        file.truncate(dot);
    return file.isEmpty() ? Name : file;
}

QString GetSQLPathDisplayName(const QString &Path)
{
    // ExtractSQLDatabase does not remove the prefix itself, so it has to go first.
    const QString rest = StripSQLPathPrefix(Path);
    const QString host = GetSQLHost(rest, QString());
    const QString base = ExtractFileBaseName(ExtractSQLDatabase(rest));
    return host.isEmpty() ? base : host + u':' + base;
}

// 0 is an empty host or localhost, 1 a name with a dot after its first character, 2 the rest, such
// as a bare machine name.
int GetSQLHostKind(const QString &Host)
{
    if (Host.isEmpty() || Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return 0;
    const qsizetype dot = Host.indexOf(u'.');
    return dot <= 0 ? 2 : 1;
}

QString SQLDriverID(int Driver)
{
    switch (Driver) {
    case 0: return QStringLiteral("FB");
    case 1: return QStringLiteral("MSSQL");
    case 2: return QStringLiteral("SQLite");
    case 3: return QStringLiteral("MySQL");
    default: return {};
    }
}

QString SQLPathToConnStr(const QString &Path)
{
    QString rest;
    int driver = 0;
    bool osAuth = false;
    ParseFlagIntPrefix(Path, rest, driver, osAuth);
    // Cuts the host out of rest, so it must run before rest is written as the database.
    const QString host = ExtractSQLHost(rest);
    if (driver < 0 || driver > 3)
        throw ERangeError(QStringLiteral("Driver number %1 out of range").arg(driver));
    QString r = QStringLiteral("DriverID=") + SQLDriverID(driver) + u';';
    if (!host.isEmpty())
        r += QStringLiteral("Server=") + host + u';';
    if (!rest.isEmpty())
        r += QStringLiteral("Database=") + rest + u';';
    if (osAuth)
        r += QStringLiteral("OSAuthent=Yes;");
    return r;
}

QString PathToEscapedURL(const QString &Path)
{
    QString p = Path.startsWith(QLatin1String("\\\\")) ? Path : QStringLiteral("\\\\") + Path;
    p.replace(u'\\', u'/');
    // Form encoding: unreserved kept, blank as "+", everything else "%XX".
    QString enc;
    static const char hex[] = "0123456789ABCDEF";
    // Encodes UTF-8 bytes, so a character beyond ASCII yields several "%XX" groups. Without the
    // unsigned cast a negative char would index outside hex.
    for (const char ch : p.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            enc += QChar(c);
        } else if (c == ' ') {
            enc += u'+';
        } else {
            enc += u'%';
            enc += QChar(hex[c >> 4]);
            enc += QChar(hex[c & 15]);
        }
    }
    const qsizetype colon = enc.indexOf(QLatin1String("%3A"));
    if (colon >= 0)
        enc.replace(colon, 3, QStringLiteral(":"));
    enc.replace(QLatin1String("%2F"), QLatin1String("/"));
    // A "+" left here stands for a blank, since a literal plus has already become "%2B".
    enc.replace(QLatin1String("+"), QLatin1String("%20"));
    return enc;
}

void SetForceMSSQLDriver(const QString &Prefix)
{
    QMutexLocker lock(&gDriverPrefixLock);
    gDriverPrefix = Prefix;
}

QString GetForceMSSQLDriver()
{
    QMutexLocker lock(&gDriverPrefixLock);
    return gDriverPrefix;
}

QStringList ODBCInstalledDrivers()
{
    // The last byte is withheld from the call and stays zero, so qstrlen below finds an end; the
    // 65535 passed is also the most a 16-bit WORD holds.
    QByteArray buf(64 * 1024, '\0');
    WORD used = 0;
    if (!SQLGetInstalledDrivers(buf.data(), static_cast<WORD>(buf.size() - 1), &used))
        return {};
    QStringList names;
    const char *p = buf.constData();
    const char *end = p + qMin<qsizetype>(used, buf.size());
    while (p < end && *p) {
        const QString name = QString::fromUtf8(p);
        names << name;
        p += qstrlen(p) + 1;
    }
    return names;
}

bool ODBCDriverExists(const QString &Prefix)
{
    for (const QString &name : ODBCInstalledDrivers())
        if (StartsWithNoCase(name, Prefix))
            return true;
    return false;
}

QString FindODBCDriver(const QStringList &Candidates, const QString &Default)
{
    const QStringList installed = ODBCInstalledDrivers();
    const QString forced = GetForceMSSQLDriver();
    // A forced prefix replaces the candidates: if no installed driver matches it, Default is
    // returned without trying them.
    if (!forced.isEmpty()) {
        for (const QString &name : installed)
            if (StartsWithNoCase(name, forced))
                return name;
        return Default;
    }
    // Candidate order outranks the order of installed drivers: the first candidate with a match
    // wins.
    for (const QString &candidate : Candidates)
        for (const QString &name : installed)
            if (StartsWithNoCase(name, candidate))
                return name;
    return Default;
}

QString GetODBCDriverDLL(const QString &DriverName)
{
    if (DriverName.isEmpty())
        return {};
    QByteArray buf(4096, '\0');
    const QByteArray section = DriverName.toUtf8();
    const int n = SQLGetPrivateProfileString(section.constData(), "Driver", "", buf.data(),
                                             static_cast<int>(buf.size()), "ODBCINST.INI");
    if (n <= 0)
        return {};
    return QString::fromUtf8(buf.constData(), qstrnlen(buf.constData(), buf.size()));
}

} // namespace bvx
