// The status text of the focused item and its parts.
#include "mainwindow/status_text.h"

#include "ui/language.h"

#include <QLocale>

namespace bvx
{

QString FillPlaceholders(QString T, std::initializer_list<QString> Args)
{
    for (const QString &a : Args) {
        int at = -1;
        for (const char *p : {"%d", "%s"}) {
            const int i = T.indexOf(QLatin1String(p));
            if (i >= 0 && (at < 0 || i < at))
                at = i;
        }
        if (at < 0)
            break;
        T.replace(at, 2, a);
    }
    return T;
}

QString AppCaptionText(const TAppCaptionInput &In)
{
    QString c = In.Title + QStringLiteral(" v") + In.Version;
    if (In.U3)
        c += QStringLiteral(" U3");
    else if (In.PortableApps)
        c += QStringLiteral(" Portable");
    else if (In.Portable)
        c += QStringLiteral(" USB");
    if (In.Beta)
        c += QStringLiteral(" - Beta");
    if (In.Debug)
        c += QStringLiteral(" - Debug");
    if (In.MasterUser)
        c += AppTextOr(2470, " - Master user");
    if (In.UpdatePending)
        c += QStringLiteral(" - ") + AppTextOr(1024, "Update not installed yet");
    return c;
}

QString FormatDuration(qint64 Seconds, bool MinutesWithDays)
{
    QString s;
    const qint64 days = Seconds / 86400;
    if (days > 0) {
        s = QString::number(days) + u' ' + (days == 1 ? AppTextOr(518, "day") : AppTextOr(515, "days"));
        Seconds %= 86400;
    }
    const qint64 hours = Seconds / 3600;
    if (hours > 0) {
        if (!s.isEmpty())
            s += QStringLiteral(", ");
        s += QString::number(hours) + u' ' + (hours == 1 ? AppTextOr(517, "hour") : AppTextOr(514, "hours"));
        Seconds %= 3600;
    }
    if (days == 0 || MinutesWithDays) {
        const qint64 minutes = Seconds / 60;
        if (minutes > 0) {
            if (!s.isEmpty())
                s += QStringLiteral(", ");
            s += QString::number(minutes) + u' ' + AppTextOr(516, "min");
        }
    }
    return s;
}

bool StatusHintModeReplaces(int Current, int Mode)
{
    if (Mode == Current)
        return false;
    if (Mode == 0)
        return true;
    if (Current == 1)
        return false;
    return Mode >= Current || (Mode >= 16 && Mode <= 18);
}

QString DictionaryLanguageName(const QString &Dict)
{
    const QString code = Dict.left(5);
    const QLocale l(code);
    if (l.language() == QLocale::C || l.name() != code)
        return QString();
    return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(l.language()),
                                        QLocale::territoryToString(l.territory()));
}

QString ZoomLabelText(int Position)
{
    return QStringLiteral("%1 %").arg((Position + 96) * 100 / 96);
}

TStatusTextResult StatusText(const TStatusTextInput &In)
{
    TStatusTextResult r;
    QString t = In.StatusString;
    if (t.isEmpty() && In.HasItem) {
        if (In.PhrasesFocused) {
            const int count = In.TopCount - (In.ParentRowShown ? 1 : 0);
            t = In.SelCount < 2 ? FillPlaceholders(AppTextOr(3998, "%d items"), {QString::number(count)})
                                : FillPlaceholders(AppTextOr(3997, "%d of %d items selected"),
                                       {QString::number(In.SelCount), QString::number(count)});
        } else if (In.SelCount >= 2) {
            t = FillPlaceholders(AppTextOr(2997, "%d items selected"), {QString::number(In.SelCount)});
        }
        if (!In.StateText.isEmpty())
            t = In.StateText;
    }
    if (!t.isEmpty()) {
        r.Text = t;
        return r;
    }
    if (In.HasItem && !In.ItemIsFile &&
        (In.DataClicked || (In.TotalMoneySaved < 1 && In.TotalTimeSaved < 60))) {
        r.Text = In.HtmlPath;
        return r;
    }
    r.Mode = 1;
    const QString line = FillPlaceholders(AppTextOr(9, "%d phrases saved you %s"),
                              {QString::number(In.TotalPhrases), FormatDuration(In.TotalTimeSaved)});
    if (In.TotalMoneySaved > 0 && In.TotalTimeSaved > 60) {
        r.Text = line + u' ' + AppTextOr(82, "and") + u' ' + In.MoneyText;
    } else if (In.TotalTimeSaved < 61) {
        r.Mode = 0;
    } else {
        r.Text = line;
    }
    return r;
}

QString SqlBlockedText(const QString &DriverName, int DriverType, const QString &ShortFile,
                       const QString &TroubleshootUrl)
{
    QString t = FillPlaceholders(AppTextOr(2962, "No connection to the %s database %s"), {DriverName, ShortFile});
    if (DriverType == 1)
        t += u' ' + FillPlaceholders(AppTextOr(2793, "<a href=\"%s\">Troubleshooting</a>"), {TroubleshootUrl});
    return t;
}

} // namespace bvx
