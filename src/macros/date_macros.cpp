/*
 * Turns the parameters of the date, time and calendar macros into text. Most of the work meets in
 * FormatMacroDateTime, which shifts and rounds a moment and then writes it with
 * FormatDateTimeTokens; the current moment or the date chosen in the calendar is fed into it.
 * Between functions a moment travels as a day number with the time of day as its fraction, and is
 * turned into a QDateTime without a zone for calendar steps. The two calculation macros parse
 * their own texts and give a difference instead. Handlers leave their answer in the shared
 * MacroResult, and the calendar also keeps chosen dates in MacroState under their heading.
 */
#include "macros/date_macros.h"

#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"

#include <QTimeZone>

#include <cmath>
#include <ctime>

namespace bvx
{

// Shows the calendar: heading, preset date, whether -manual was given, and the chosen date as
// output. HandleCalendarMacro treats false, and a hook that is not set, as cancelled.
std::function<bool(const QString &, const QDate &, bool, QDate &)> CalendarDialogHook;

namespace
{

// Day 0 of the day numbers; 1 January 1900 is therefore day 2.
const QDate kEpoch(1899, 12, 30);

// Unreadable or empty text gives def. For the rounding steps that is 0, which switches rounding
// off.
int ToIntOr(const QString &s, int def)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The locale's time format without the time-zone token.
QString LocaleTimeFormat(const QLocale &l, QLocale::FormatType t)
{
    QString f = l.timeFormat(t);
    // The token goes together with the blank before it first, so that no stray blank stays in the
    // middle of the format.
    f.remove(u" t"_qs);
    f.remove(u't');
    return f.trimmed();
}

QString TwoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

// The fraction counts forward from midnight even before day 0: 1 January 1900 06:00 is 2.25, and
// 29 December 1899 18:00 is -1 + 0.75 = -0.25. DaysToDateTime relies on this.
double DateTimeToDays(const QDateTime &Value)
{
    return double(kEpoch.daysTo(Value.date())) + Value.time().msecsSinceStartOfDay() / 86400000.0;
}

// Reverses DateTimeToDays. It rounds down with floor instead of cutting off, so -0.25 becomes day
// -1 with 0.75 of a day, which is 18:00 again.
QDateTime DaysToDateTime(double Days)
{
    // The wall-clock value without a zone: shifting it is plain calendar
    // arithmetic, as on the day numbers, and needs no zone lookup.
    const double whole = std::floor(Days);
    // Rounding hides the small error of the fraction. It can reach the full 86400000, which
    // addMSecs carries into the next day; a QTime could not hold that value.
    const qint64 ms = qRound64((Days - whole) * 86400000.0);
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime(0, 0), Qt::UTC).addMSecs(ms);
}

// The current local wall-clock time as a day number, to the millisecond.
double NowDays()
{
    // localtime_r uses the zone rules already loaded (no file check per call).
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm lt{};
    // If the conversion fails, Qt supplies the local time instead.
    if (!localtime_r(&ts.tv_sec, &lt))
        return DateTimeToDays(QDateTime::currentDateTime());
    // tm counts years from 1900 and months from 0.
    const QDate d(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    const qint64 ms = ((qint64(lt.tm_hour) * 60 + lt.tm_min) * 60 + lt.tm_sec) * 1000 +
                      ts.tv_nsec / 1000000;
    return double(kEpoch.daysTo(d)) + double(ms) / 86400000.0;
}

// Walks through the format and writes a value for each run of token letters, in either case; other
// characters are copied. With 14:05, "hh:mm" gives "14:05", because an m after an hour means
// minutes, while elsewhere it means the month.
QString FormatDateTimeTokens(const QString &Format, const QDateTime &Value, const QLocale &Locale)
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    // This is settled before the walk, because the marker usually follows the hour whose value
    // depends on it.
    const bool ampm = Format.contains(u"am/pm"_qs, Qt::CaseInsensitive) ||
                      Format.contains(u"a/p"_qs, Qt::CaseInsensitive);
    QString r;
    // Set by an hour token. It survives separators, quoted text and the am/pm marker, and is
    // cleared by the other tokens, so in "h:n m" the m is a month again.
    bool afterHour = false;
    const int n = int(Format.size());
    int i = 0;
    // Length of the run of one letter from i on; c must be lower case, as the format's characters
    // are lowered before they are compared.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && Format[k].toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = Format[i];
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes and without reading tokens in it. A missing end
        // quote makes the rest of the format literal.
        if (c == u'"' || c == u'\'') {
            const qsizetype e = Format.indexOf(c, i + 1);
            const int end = e < 0 ? n : int(e);
            r += Format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // The markers are tested before the single letters; an "a" that starts neither of them is
        // ordinary text.
        if (lc == u'a' && Format.mid(i, 5).compare(u"am/pm"_qs, Qt::CaseInsensitive) == 0) {
            r += t.hour() < 12 ? u"AM"_qs : u"PM"_qs;
            i += 5;
            continue;
        }
        if (lc == u'a' && Format.mid(i, 3).compare(u"a/p"_qs, Qt::CaseInsensitive) == 0) {
            r += t.hour() < 12 ? u"A"_qs : u"P"_qs;
            i += 3;
            continue;
        }
        const int len = run(lc);
        // Short date, then the time unless it is exactly midnight. One letter is one token, so
        // "cc" writes it twice.
        if (lc == u'c') {
            r += Locale.toString(d, QLocale::ShortFormat);
            if (t.msecsSinceStartOfDay() != 0)
                r += u' ' + Locale.toString(t, LocaleTimeFormat(Locale, QLocale::LongFormat));
            i += 1;
        } else if (lc == u'd') {
            // One token takes at most six letters: seven of them give the long date followed by
            // the day number.
            const int k = qMin(len, 6);
            switch (k) {
            case 1: r += QString::number(d.day()); break;
            case 2: r += TwoDigits(d.day()); break;
            case 3: r += Locale.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: r += Locale.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
            case 5: r += Locale.toString(d, QLocale::ShortFormat); break;
            default: r += Locale.toString(d, QLocale::LongFormat); break;
            }
            i += k;
        } else if (lc == u'm') {
            const int k = qMin(len, 4);
            // Three or more letters are a month name even directly after an hour.
            if (afterHour && k <= 2) {
                r += k == 1 ? QString::number(t.minute()) : TwoDigits(t.minute());
            } else {
                switch (k) {
                case 1: r += QString::number(d.month()); break;
                case 2: r += TwoDigits(d.month()); break;
                case 3: r += Locale.monthName(d.month(), QLocale::ShortFormat); break;
                default: r += Locale.monthName(d.month(), QLocale::LongFormat); break;
                }
            }
            afterHour = false;
            i += k;
        } else if (lc == u'y') {
            // The whole run is one token here: for 2024, "yy" gives "24", and "yyy" as well as
            // "yyyy" gives "2024".
            if (len <= 2)
                r += TwoDigits(d.year() % 100);
            else
                r += QString::number(d.year()).rightJustified(4, u'0');
            i += len;
        } else if (lc == u'h') {
            const int k = qMin(len, 2);
            int h = t.hour();
            // On the 12-hour clock 0 and 12 both become 12, and 13 becomes 1.
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            r += k == 1 ? QString::number(h) : TwoDigits(h);
            afterHour = true;
            i += k;
            // Skips the reset at the end of the loop, which would clear afterHour at once.
            continue;
        } else if (lc == u'n') {
            const int k = qMin(len, 2);
            r += k == 1 ? QString::number(t.minute()) : TwoDigits(t.minute());
            i += k;
        } else if (lc == u's') {
            const int k = qMin(len, 2);
            r += k == 1 ? QString::number(t.second()) : TwoDigits(t.second());
            i += k;
        } else if (lc == u'z') {
            // Three letters pad to three digits, fewer are taken one by one: 5 ms is "5" for "z",
            // "55" for "zz" and "005" for "zzz".
            const int k = len >= 3 ? 3 : 1;
            r += k == 1 ? QString::number(t.msec()) : QString::number(t.msec()).rightJustified(3, u'0');
            i += k;
        } else if (lc == u't') {
            // One letter is the locale's short time, two are the long one.
            const int k = qMin(len, 2);
            r += Locale.toString(t, LocaleTimeFormat(Locale, k == 1 ? QLocale::ShortFormat
                                                                    : QLocale::LongFormat));
            i += k;
        } else {
            r += c;
            ++i;
            continue;
        }
        afterHour = false;
    }
    return r;
}

// Tries the locale's own formats first and fixed patterns after them, so where both could read a
// text the locale's reading wins. Value is changed only on success.
bool TextToDateTime(const QString &Text, QDateTime &Value)
{
    const QString s = Text.trimmed();
    if (s.isEmpty())
        return false;
    const QLocale l;
    for (auto f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime v = l.toDateTime(s, f);
        if (v.isValid()) {
            Value = v;
            return true;
        }
        // A date without a time stands for midnight.
        const QDate d = l.toDate(s, f);
        if (d.isValid()) {
            Value = QDateTime(d, QTime(0, 0));
            return true;
        }
    }
    for (const char16_t *f : {u"yyyy-MM-dd HH:mm:ss", u"yyyy-MM-dd HH:mm", u"yyyy-MM-ddTHH:mm:ss",
                              u"yyyy-MM-ddTHH:mm", u"yyyy-MM-dd", u"dd.MM.yyyy HH:mm:ss",
                              u"dd.MM.yyyy HH:mm", u"dd.MM.yyyy"}) {
        const QDateTime v = QDateTime::fromString(s, QString::fromUtf16(f));
        if (v.isValid()) {
            Value = v;
            return true;
        }
    }
    return false;
}

// The counterpart of TextToDateTime for a bare time, with the same order and the same rule for
// Value.
bool TextToTime(const QString &Text, QTime &Value)
{
    const QString s = Text.trimmed();
    const QLocale l;
    for (auto f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QTime t = l.toTime(s, f);
        if (t.isValid()) {
            Value = t;
            return true;
        }
    }
    for (const char16_t *f : {u"H:mm:ss", u"H:mm", u"HH:mm:ss", u"HH:mm"}) {
        const QTime t = QTime::fromString(s, QString::fromUtf16(f));
        if (t.isValid()) {
            Value = t;
            return true;
        }
    }
    return false;
}

// Moves day by day and steps over days off after each move, keeping the time of day. From a
// Friday, Count 1 gives Monday, or Saturday in a six-day week. Count 0 returns the start even if
// it is a day off.
double AddWorkDays(int Count, bool SixDayWeek, double DateTime)
{
    QDateTime v = DaysToDateTime(DateTime);
    const int step = Count < 0 ? -1 : 1;
    auto off = [&](const QDate &d) {
        const int w = d.dayOfWeek();
        return w == 7 || (!SixDayWeek && w == 6);
    };
    for (int i = 0; i < std::abs(Count); ++i) {
        v = v.addDays(step);
        while (off(v.date()))
            v = v.addDays(step);
    }
    return DateTimeToDays(v);
}

// Goes to the Count-th given weekday, 1 for Monday to 7 for Sunday, backwards when Count is not
// positive. From a Wednesday, weekday 5 and Count 2 find the Friday two days on and add a week.
double ShiftToWeekday(int Weekday, int Count, double DateTime)
{
    QDateTime v = DaysToDateTime(DateTime);
    const int step = Count > 0 ? 1 : -1;
    // The first step is taken before the comparison, so a start on the wanted weekday moves on to
    // the next one.
    v = v.addDays(step);
    // No date would match such a weekday, and the loop below would not end; the result is the
    // shift by one day.
    if (Weekday <= 0 || Weekday > 7)
        return DateTimeToDays(v);
    while (v.date().dayOfWeek() != Weekday)
        v = v.addDays(step);
    // The weekday found already counts as the first, which leaves one week less than Count. For
    // Count 0 the number is held at 0.
    v = v.addDays(qint64(step) * 7 * (std::abs(Count) - 1 > 0 ? std::abs(Count) - 1 : 0));
    return DateTimeToDays(v);
}

// Writes the zone's standard-time name for "%i", in summer too. The test in front saves the zone
// lookup for texts without it.
QString ReplaceTimeZoneName(const QString &Text)
{
    if (!Text.contains(u"%i"_qs, Qt::CaseInsensitive))
        return Text;
    QString s = Text;
    s.replace(u"%i"_qs,
              QTimeZone::systemTimeZone().displayName(QTimeZone::StandardTime,
                                                      QTimeZone::LongName),
              Qt::CaseInsensitive);
    return s;
}

// Pos counts from 1. An odd number of backslashes directly before it escapes the character; in an
// even number they escape one another.
bool IsBackslashEscaped(const QString &Text, int Pos)
{
    int n = 0;
    for (int p = Pos - 1; p >= 1 && Text[p - 1] == u'\\'; --p)
        ++n;
    return n % 2 == 1;
}

// Writes a span through the units D, H and N. The largest unit present takes the whole amount and
// the smaller ones share what is left: 1500 minutes are "25:0" with "H:N" and "1 1:0" with "D
// H:N". What is below the smallest unit present is dropped, so 90 minutes with "H" alone are "1".
QString FormatMinutesSpan(const QString &Format, qint64 Minutes)
{
    // A negative span is written with one leading minus sign.
    const bool negative = Minutes < 0;
    qint64 rest = negative ? -Minutes : Minutes;
    QString f = Format;
    // Finds the first place of a token that has no escaping backslash. Letter case counts here,
    // unlike in FormatDateTimeTokens.
    auto find = [&f](const QString &tok) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = f.indexOf(tok, from);
            if (at < 0)
                return qsizetype(-1);
            // indexOf counts from 0 and IsBackslashEscaped from 1.
            if (!IsBackslashEscaped(f, int(at) + 1))
                return at;
            from = at + 1;
        }
    };
    struct Unit {
        QString Double, Single;
        qint64 Size;
    };
    // Sizes are in minutes. The order from large to small must stay, since each unit works on the
    // remainder of the one before.
    const Unit units[] = {{u"DD"_qs, u"D"_qs, 1440}, {u"HH"_qs, u"H"_qs, 60}, {u"NN"_qs, u"N"_qs, 1}};
    // Which units are present decides what the larger ones take.
    qsizetype at[3];
    bool dbl[3];
    // The double form is looked for first, because the single letter would also be found inside
    // it.
    for (int k = 0; k < 3; ++k) {
        at[k] = find(units[k].Double);
        dbl[k] = at[k] >= 0;
        if (!dbl[k])
            at[k] = find(units[k].Single);
    }
    qint64 value[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (at[k] < 0)
            continue;
        bool smaller = false;
        for (int j = k + 1; j < 3; ++j)
            smaller = smaller || at[j] >= 0;
        value[k] = smaller ? rest / units[k].Size : rest / units[k].Size;
        if (smaller)
            rest -= value[k] * units[k].Size;
        else
            rest = 0;
    }
    for (int k = 0; k < 3; ++k) {
        if (at[k] < 0)
            continue;
        // The place is searched again, because values written before it may have changed the
        // length of the text.
        const qsizetype pos = find(dbl[k] ? units[k].Double : units[k].Single);
        if (pos < 0)
            continue;
        const QString v = dbl[k] ? QString::number(value[k]).rightJustified(2, u'0')
                                 : QString::number(value[k]);
        f.replace(pos, dbl[k] ? 2 : 1, v);
    }
    return negative ? u'-' + f : f;
}

// The shared path of the formatting macros: choose the moment, shift it, round it, then give
// either one number or the formatted text. Changing this order changes results.
QString FormatMacroDateTime(const QString &Params, const QString &DefaultFormat, double DateTime)
{
    const QString p = Params.startsWith(u' ') ? Params : u' ' + Params;
    const QStringList names = {u" -f"_qs, u" -s"_qs,     u" -d"_qs,    u" -w"_qs,
                               u" -y"_qs, u" -a"_qs,     u" -r"_qs,    u"-rp"_qs,
                               u"-value"_qs, u" -locale"_qs};
    const TMacroOptions o = ScanMacroOptions(p, names);
    QString format = o.Value(u" -f"_qs).trimmed();
    if (format.isEmpty())
        format = DefaultFormat;
    double dtDays = DateTime;
    if (o.Has(u"-value"_qs)) {
        QDateTime v;
        // An unreadable -value leaves the moment passed by the caller.
        if (TextToDateTime(o.Value(u"-value"_qs), v))
            dtDays = DateTimeToDays(v);
    }
    QDateTime dt = DaysToDateTime(dtDays);

    // Shift items: a run of "+", "-" and digits, then one unit letter.
    const QString shift = o.Value(u" -s"_qs).trimmed();
    // There is one slot for each unit, so a repeated unit replaces the earlier number and does not
    // add to it. "+1M-3D" sets months to 1 and days to -3.
    int days = 0, w5 = 0, w6 = 0, months = 0, years = 0, hours = 0, mins = 0, secs = 0, wd = 0;
    QString num;
    for (const QChar c : shift) {
        if (c == u'+' || c == u'-' || c.isDigit()) {
            num += c;
            continue;
        }
        bool ok = false;
        const int v = num.toInt(&ok);
        // A letter without a readable number before it shifts by 0. Digits with no letter after
        // them have no effect.
        const int n = ok ? v : 0;
        num.clear();
        // Letter case matters: W counts work days of a six-day week, w those of a five-day week,
        // and d means a weekday, while D falls to the default and means days.
        switch (c.unicode()) {
        case u'Y': years = n; break;
        case u'M': months = n; break;
        case u'W': w6 = n; break;
        case u'w': w5 = n; break;
        case u'H': hours = n; break;
        case u'N': mins = n; break;
        case u'S': secs = n; break;
        case u'd': wd = n; break;
        default: days = n; break;
        }
    }
    // Shifts run in this fixed order, however they were written. It matters at month ends: 30
    // January plus a day and a month is 31 January and then the last day of February; the month
    // first would give 1 March.
    if (days)
        dt = dt.addSecs(qint64(days) * 86400);
    if (w5)
        dt = DaysToDateTime(AddWorkDays(w5, false, DateTimeToDays(dt)));
    if (w6)
        dt = DaysToDateTime(AddWorkDays(w6, true, DateTimeToDays(dt)));
    if (months)
        dt = dt.addMonths(months);
    // As months, so that 29 February plus one year becomes 28 February.
    if (years)
        dt = dt.addMonths(12 * years);
    if (hours)
        dt = dt.addSecs(qint64(hours) * 3600);
    if (mins)
        dt = dt.addSecs(qint64(mins) * 60);
    if (secs)
        dt = dt.addSecs(secs);
    // The last digit is the weekday and the digits before it are the count: 25 means the second
    // Friday ahead, -15 the Friday before.
    if (wd)
        dt = DaysToDateTime(ShiftToWeekday(std::abs(wd) % 10, wd / 10, DateTimeToDays(dt)));

    // -rp rounds up and wins over -r, which rounds to the nearest step. Steps are minutes counted
    // from the full hour.
    const bool up = o.Has(u"-rp"_qs);
    const int step = up ? ToIntOr(o.Value(u"-rp"_qs), 0) : ToIntOr(o.Value(u" -r"_qs), 0);
    if (step > 0) {
        const int m = dt.time().minute();
        // The number of steps rounded up. For minute 22 and step 15 it is 36 / 15 = 2, so nm is
        // 30; rounding to the nearest compares 22 - 15 = 7 with 30 - 22 = 8 and goes back to 15. A
        // tie stays up.
        const int c = (m + step - 1) / step;
        int nm = c * step;
        if (!up && m - (c - 1) * step < c * step - m)
            nm = (c - 1) * step;
        QTime t = dt.time();
        if (nm < 60) {
            dt.setTime(QTime(t.hour(), nm, 0, t.msec()));
        } else {
            // Minute 60 and above is no valid time, so it becomes the next full hour; adding
            // seconds also carries 23 o'clock into the next day.
            dt.setTime(QTime(t.hour(), 0, 0, t.msec()));
            dt = dt.addSecs(3600);
        }
    }

    // The leftmost of -d, -w, -y, -a counts.
    int leftmost = -1;
    QString which;
    for (const QString &k : {u" -d"_qs, u" -w"_qs, u" -y"_qs, u" -a"_qs}) {
        if (!o.Has(k))
            continue;
        const int at = int(p.indexOf(k));
        if (leftmost < 0 || at < leftmost) {
            leftmost = at;
            which = k;
        }
    }
    // These options return a bare number, and the format and the locale are not used.
    if (which == u" -d")
        return QString::number(dt.date().dayOfYear());
    if (which == u" -w" || which == u" -y") {
        int year = 0;
        // ISO week, together with the year that week belongs to: 1 January 2021 gives week 53 and
        // year 2020.
        const int week = dt.date().weekNumber(&year);
        return QString::number(which == u" -w" ? week : year);
    }
    if (which == u" -a")
        return QString::number(qint64(std::floor(DateTimeToDays(dt))));

    // Lower-case "w" is the weekday number, 1 for Sunday.
    const int sundayFirst = dt.date().dayOfWeek() % 7 + 1;
    // This is done before the tokens are read, because a replacement afterwards would also hit a
    // "w" in the names of days and months.
    format.replace(u'w', QString::number(sundayFirst));
    const QString loc = o.Value(u" -locale"_qs).trimmed();
    const QLocale locale = loc.isEmpty() ? QLocale() : QLocale(loc);
    // The zone name goes in last; its letters would otherwise be read as format tokens.
    return ReplaceTimeZoneName(FormatDateTimeTokens(format, dt, locale));
}

// Works on the ordered pair and puts the sign back at the end, so swapping the dates changes just
// the sign. A mode outside the range counts whole years.
qint64 DateDifference(double Date1, double Date2, int Mode)
{
    if (Mode < 0 || Mode > 10)
        Mode = 0;
    const bool neg = Date1 > Date2;
    const QDateTime a = DaysToDateTime(neg ? Date2 : Date1);
    const QDateTime b = DaysToDateTime(neg ? Date1 : Date2);
    const qint64 ms = a.msecsTo(b);
    // Full spans of 24 hours; a part of a day is dropped.
    const qint64 days = ms / 86400000;
    // Counts from the first date on, without the day on which the span ends. Friday to Monday is
    // three days, Friday to Sunday: 1 work day, or 2 with Saturday.
    auto countDays = [&](bool sat) {
        qint64 n = 0;
        QDate d = a.date();
        for (qint64 i = 0; i < days; ++i, d = d.addDays(1)) {
            const int w = d.dayOfWeek();
            if (w <= 5 || (sat && w == 6))
                ++n;
        }
        return n;
    };
    qint64 r = 0;
    switch (Mode) {
    case 0: {
        int y = b.date().year() - a.date().year();
        // A year counts once its anniversary is reached: 15 June 2020 to 14 June 2024 gives 4 and
        // is reduced to 3.
        if (y > 0 && a.addYears(y) > b)
            --y;
        r = y;
        break;
    }
    // Months have an average length here, 365.25 / 12 = 30.4375 days, so the 28 days from 1
    // February to 1 March give 0.
    case 1: r = qint64(double(ms) / 86400000.0 / 30.4375); break;
    case 2: r = days; break;
    case 3: r = countDays(false); break;
    case 4: r = countDays(true); break;
    // This mode and the next give the days off, as the rest of the work days.
    case 5: r = days - countDays(false); break;
    case 6: r = days - countDays(true); break;
    case 7: r = days / 7; break;
    case 8: r = ms / 3600000; break;
    case 9: r = ms / 60000; break;
    default: r = 0; break;
    }
    return neg ? -r : r;
}

// Without -f the result is the locale's short date.
bool HandleDateMacro(const QString &P)
{
    MacroResult = FormatMacroDateTime(P, u"ddddd"_qs, NowDays());
    return true;
}

// Without -f the result is the locale's long time, without its zone.
bool HandleTimeMacro(const QString &P)
{
    MacroResult = FormatMacroDateTime(P, u"tt"_qs, NowDays());
    return true;
}

bool HandleDateTimeMacro(const QString &P)
{
    MacroResult = FormatMacroDateTime(P, u"c"_qs, NowDays());
    return true;
}

// A date that is missing or cannot be read stands for now, so -date1 alone measures the time from
// that date until now.
bool HandleDateCalcMacro(const QString &P)
{
    const TMacroOptions o =
        ScanMacroOptions(u' ' + P, {u" -date1 "_qs, u" -date2 "_qs, u" -mode "_qs});
    auto read = [&](const QString &k) {
        QDateTime v;
        return TextToDateTime(o.Value(k).trimmed(), v) ? DateTimeToDays(v) : NowDays();
    };
    const int mode = ToIntOr(o.Value(u" -mode "_qs), 0);
    MacroResult = QString::number(DateDifference(read(u" -date1 "_qs), read(u" -date2 "_qs), mode));
    return true;
}

// Gives the minutes between two times as text. Bare times are both placed on today, so 22:00 to
// 06:00 is a negative span of 16 hours and not the night between them.
bool HandleTimeCalcMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(
        u' ' + P, {u" -time1 "_qs, u" -time2 "_qs, u" -f "_qs, u" -r "_qs, u" -rp "_qs});
    auto read = [&](const QString &k) {
        const QString s = o.Value(k).trimmed();
        QTime t;
        if (TextToTime(s, t))
            return QDateTime(QDate::currentDate(), t);
        QDateTime v;
        return TextToDateTime(s, v) ? v : QDateTime::currentDateTime();
    };
    const QDateTime a = read(u" -time1 "_qs), b = read(u" -time2 "_qs);
    qint64 span = a.secsTo(b) / 60;
    const bool up = o.Has(u" -rp "_qs);
    const int step = up ? ToIntOr(o.Value(u" -rp "_qs), 0) : ToIntOr(o.Value(u" -r "_qs), 0);
    if (step > 0) {
        // As in FormatMacroDateTime, but on the whole span: 50 minutes with step 15 go up to 60,
        // or to 45 as the nearest. Up means towards larger numbers, so -50 becomes -45.
        const qint64 c = qint64(std::ceil(double(span) / step));
        qint64 v = c * step;
        if (!up && span - (c - 1) * step < c * step - span)
            v = (c - 1) * step;
        span = v;
    }
    QString f = o.Value(u" -f "_qs);
    if (f.trimmed().isEmpty())
        f = u"H:N"_qs;
    MacroResult = FormatMinutesSpan(f, span);
    return true;
}

// Takes the date from an earlier answer or from the dialog, then formats it like the date macro.
bool HandleCalendarMacro(const QString &P)
{
    const QString p = P.startsWith(u' ') ? P : u' ' + P;
    const TMacroOptions o = ScanMacroOptions(
        p, {u" -f"_qs, u" -d"_qs, u" -w"_qs, u" -a"_qs, u" -y"_qs, u" -locale"_qs, u" -s"_qs,
            u" -def"_qs, u" -manual"_qs, u" -head"_qs});
    // The formatting options are passed on as they were written.
    QString passed;
    // -s is not among these: it shifts the preset of the dialog, and handing it on would shift the
    // chosen date as well.
    for (const QString &k : {u" -f"_qs, u" -d"_qs, u" -w"_qs, u" -a"_qs, u" -y"_qs, u" -locale"_qs})
        if (o.Has(k))
            passed += k + u' ' + o.Value(k);
    const QString head = o.Value(u" -head"_qs).trimmed();
    auto &st = MacroState();
    QDate chosen;
    // A heading answered before gives its date again without a dialog; calendars without a heading
    // do not share answers. AnswerHeads and AnswerValues belong together by index.
    const qsizetype known = head.isEmpty() ? -1 : st.AnswerHeads.indexOf(u"calendar:"_qs + head);
    if (known >= 0) {
        chosen = QDate::fromString(st.AnswerValues[known], Qt::ISODate);
    } else {
        const QString rawDef = o.Value(u" -def"_qs).trimmed();
        const bool last = rawDef.compare(u"@last"_qs, Qt::CaseInsensitive) == 0;
        const QString def = ResolveLastValue(P, rawDef);
        QDate preset = QDate::currentDate();
        // -s decides the preset before -def is looked at. With neither, or with a default that
        // cannot be read, it is today.
        if (o.Has(u" -s"_qs)) {
            // The shifted day comes back as ISO text. "mm" is the month here, since no hour stands
            // before it.
            const QString shifted =
                FormatMacroDateTime(u" -s "_qs + o.Value(u" -s"_qs).trimmed() + u" -f yyyy-mm-dd"_qs,
                                    u"yyyy-mm-dd"_qs,
                                    DateTimeToDays(QDateTime(QDate::currentDate(), QTime(0, 0))));
            preset = QDate::fromString(shifted, Qt::ISODate);
        } else {
            QDateTime v;
            if (TextToDateTime(def, v))
                preset = v.date();
        }
        if (!CalendarDialogHook ||
            !CalendarDialogHook(head.isEmpty() ? QString() : head, preset,
                                o.Has(u" -manual"_qs), chosen)) {
            MacroResult.clear();
            MacroError = kMacroErrCancelled;
            return false;
        }
        if (!head.isEmpty()) {
            // Both lists must grow together, or the indexes of later answers no longer match.
            st.AnswerHeads << u"calendar:"_qs + head;
            st.AnswerValues << chosen.toString(Qt::ISODate);
        }
        // The choice is remembered just for "@last", in the locale's short form, one of the first
        // that TextToDateTime tries.
        if (last)
            StoreLastValue(P, QLocale().toString(chosen, QLocale::ShortFormat));
    }
    MacroResult = FormatMacroDateTime(passed, u"ddddd"_qs,
                                      DateTimeToDays(QDateTime(chosen, QTime(0, 0))));
    return true;
}

} // namespace bvx
