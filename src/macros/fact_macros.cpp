#include "macros/fact_macros.h"

#include "foundation/codepage.h"
#include "foundation/system_winver.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"

#include <QCursor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdlib>

extern char **environ;

namespace bvx
{

namespace
{
QString LookUpEnv(const QString &Name)
{
    const QByteArray exact = Name.toLocal8Bit();
    if (const char *v = std::getenv(exact.constData()))
        return QString::fromLocal8Bit(v);
    for (char **e = environ; e && *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (!eq)
            continue;
        const QString n = QString::fromLocal8Bit(*e, eq - *e);
        if (n.compare(Name, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(eq + 1);
    }
    return QString();
}

bool HasEnv(const QString &Name)
{
    const QByteArray exact = Name.toLocal8Bit();
    if (std::getenv(exact.constData()))
        return true;
    for (char **e = environ; e && *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (eq && QString::fromLocal8Bit(*e, eq - *e).compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

QString ExpandEnvReferences(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("%([^%\\s]+)%"));
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(Text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(Text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        out += HasEnv(name) ? LookUpEnv(name) : m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(Text).mid(last);
    return out;
}

bool HandleRndMacro(const QString &P)
{
    bool ok = false;
    int range = P.trimmed().toInt(&ok);
    if (!ok || P.trimmed().isEmpty())
        range = 100;
    // The process-wide generator: numbers drawn within one clock tick differ.
    MacroResult = QString::number(range < 1 ? 0 : QRandomGenerator::global()->bounded(range));
    return true;
}

bool HandleAscMacro(const QString &P)
{
    const QString t = P.trimmed();
    if (t.isEmpty()) {
        MacroError = kMacroErrEmptyParam;
        return false;
    }
    bool ok = false;
    const int code = t.toInt(&ok);
    if (!ok) {
        MacroError = kMacroErrInvalidValue;
        MacroErrorDetail = t;
        return false;
    }
    MacroResult = AnsiToString(QByteArray(1, char(code & 0xFF)));
    return true;
}

bool HandleEnvMacro(const QString &P)
{
    if (P.isEmpty()) {
        MacroError = kMacroErrEmptyParam;
        return false;
    }
    MacroResult = ExpandEnvReferences(P);
    return true;
}

bool HandleQozVersionMacro(const QString &)
{
    const auto &ports = MacroDesktopPorts();
    MacroResult = ports.ProgramCaption ? ports.ProgramCaption() : QString();
    return true;
}

bool HandleOsMacro(const QString &)
{
    MacroResult = GetWindowsVersionName(false, false);
    return true;
}

namespace
{
bool CurrentBuffer(bool Title)
{
    const auto &ports = MacroDesktopPorts();
    MacroResult.clear();
    if (!ports.GetCurrentInputBuffer) {
        MacroError = kMacroErrUnknown;
        return false;
    }
    QString text, title;
    ports.GetCurrentInputBuffer(text, title);
    MacroResult = Title ? title : text;
    return true;
}
} // namespace

bool HandleGetFocusMacro(const QString &)
{
    return CurrentBuffer(false);
}

bool HandleGetWindowTitleMacro(const QString &)
{
    return CurrentBuffer(true);
}

bool HandleMouseXMacro(const QString &)
{
    MacroResult = QString::number(QCursor::pos().x());
    return true;
}

bool HandleMouseYMacro(const QString &)
{
    MacroResult = QString::number(QCursor::pos().y());
    return true;
}

} // namespace bvx
