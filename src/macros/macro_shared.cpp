#include "macros/macro_shared.h"

#include "macros/macro_dispatch.h"
#include "macros/macro_syntax.h"

#include <QFileInfo>

namespace bvx
{

QRegularExpression MakeMacroRegex(const QString &Expression)
{
    return QRegularExpression(StripControlChars(Expression),
                              QRegularExpression::MultilineOption);
}

namespace
{
QString Cut(const QString &s)
{
    return s.size() > kRegexSubjectLimit ? s.left(kRegexSubjectLimit) : s;
}
} // namespace

QString RegexFirstMatchText(const QRegularExpression &Regex, const QString &Subject)
{
    if (!Regex.isValid()) {
        MacroErrorDetail = Regex.errorString();
        return QString();
    }
    const auto m = Regex.match(Cut(Subject));
    return m.hasMatch() ? m.captured(0) : QString();
}

QString RegexFirstMatchSpan(const QRegularExpression &Regex, const QString &Subject, int &Offset,
                            int &Length)
{
    Offset = 0;
    Length = 0;
    if (!Regex.isValid())
        return QString();
    const auto m = Regex.match(Cut(Subject));
    if (!m.hasMatch())
        return QString();
    Offset = int(m.capturedStart(0));
    Length = int(m.capturedLength(0));
    return m.captured(0);
}

int RegexFirstMatchOffset(const QRegularExpression &Regex, const QString &Subject)
{
    if (!Regex.isValid())
        return 0;
    const auto m = Regex.match(Cut(Subject));
    return m.hasMatch() ? int(m.capturedStart(0)) : 0;
}

QString JoinNonEmpty(const QStringList &Texts, const QString &Separator)
{
    QString r;
    bool first = true;
    for (const QString &t : Texts) {
        if (t.isEmpty())
            continue;
        if (!first)
            r += Separator;
        r += t;
        first = false;
    }
    return r;
}

QString FontToString(const QFont &Font)
{
    const int size = Font.pointSize() > 0 ? Font.pointSize() : qRound(Font.pointSizeF());
    return Font.family() + u'|' + QString::number(size) + u'|' + (Font.bold() ? u'1' : u'0') +
           (Font.italic() ? u'1' : u'0') + (Font.underline() ? u'1' : u'0');
}

void SetFontFromString(QFont &Font, const QString &Text)
{
    if (Text.isEmpty())
        return;
    const QStringList parts = Text.split(u'|');
    if (parts.size() < 3 || parts[2].size() < 3)
        return;
    Font.setFamily(parts[0]);
    bool ok = false;
    const int size = parts[1].trimmed().toInt(&ok);
    if (ok && size > 0)
        Font.setPointSize(size);
    Font.setBold(parts[2][0] == u'1');
    Font.setItalic(parts[2][1] == u'1');
    Font.setUnderline(parts[2][2] == u'1');
}

int MailSecurityKind(const QString &MessageClass)
{
    if (MessageClass.contains(u"SIGN"_qs, Qt::CaseInsensitive))
        return 1;
    if (MessageClass.contains(u"SECURE"_qs, Qt::CaseInsensitive))
        return 2;
    return 0;
}

bool IsApplicationFrameHost(TWindowHandle Window)
{
    try {
        return QFileInfo(GetWindowExeName(Window)).fileName().compare(u"ApplicationFrameHost.exe"_qs,
                                                Qt::CaseInsensitive) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace bvx
