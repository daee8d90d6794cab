// The status text of the focused item and its parts.
#include "mainwindow/tray/status_text.h"

#include "foundation/text_shortening.h"
#include "ui/language.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace bvx
{

// Builds the texts of the status bar, the caption and a few labels from plain values and input
// structs. The functions keep no changing state; beyond their arguments they read the interface
// language and the system's locale. Texts are looked up by number with an English one beside it,
// and FillPlaceholders then puts in the values. ItemStateText and StatusLineText are ladders of
// tests where the first match returns, so the order of the tests is the ranking of the messages.
// The result of ItemStateText has the type of StateText in the input of StatusText, where an empty
// text and no text mean different things.
QString FillPlaceholders(QString T, std::initializer_list<QString> Args)
{
    for (const QString &a : Args) {
        int at = -1;
        // Takes whichever placeholder comes first in the text, whatever its kind, so a translation
        // must keep its placeholders in the order of the arguments. With "2" and "7", "%d of %d
        // items selected" becomes "2 of 7 items selected".
        for (const char *p : {"%d", "%s"}) {
            const int i = T.indexOf(QLatin1String(p));
            if (i >= 0 && (at < 0 || i < at))
                at = i;
        }
        // Arguments left over when the text has no more placeholders are dropped.
        if (at < 0)
            break;
        T.replace(at, 2, a);
    }
    return T;
}

QString AppCaptionText(const TAppCaptionInput &In)
{
    QString c = In.Title + QStringLiteral(" v") + In.Version;
    // The portable kinds exclude each other, in this order: with U3 and Portable both set only "
    // U3" appears. The marks after them add up, as in " - Beta - Debug".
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

// Each unit takes its share off Seconds and leaves the rest to the next; units of zero are left
// out. 90061 seconds give 1 day, then 3661 left give 1 hour, then 61 left give 1 minute: "1 day, 1
// hour", or "1 day, 1 hour, 1 min" with MinutesWithDays.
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
    // Stands before the test for 0, so clearing a bar that shows nothing also reports no change.
    if (Mode == Current)
        return false;
    if (Mode == 0)
        return true;
    if (Current == 1)
        return false;
    // With 20 shown, 17 replaces it by the exception while 15 does not. A progress notice (1) gets
    // in only when nothing is shown, since 1 >= Current fails from 2 upwards.
    return Mode >= Current || (Mode >= 16 && Mode <= 18);
}

QString DictionaryLanguageName(const QString &Dict)
{
    const QString code = Dict.left(5);
    const QLocale l(code);
    // QLocale answers an unknown code with some other locale, so its name must give back the code
    // exactly. A bare "de" fails too, because its locale is named "de_DE".
    if (l.language() == QLocale::C || l.name() != code)
        return QString();
    return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(l.language()),
                                        QLocale::territoryToString(l.territory()));
}

QString LanguageLocaleOfId(int Id)
{
    // The primary language numbers of the language data's languages.
    static const std::pair<int, const char *> known[] = {
        {1, "ar"},  {2, "bg"},  {3, "ca"},  {4, "zh"},  {5, "cs"},  {6, "da"},  {7, "de"},
        {8, "el"},  {9, "en"},  {10, "es"}, {11, "fi"}, {12, "fr"}, {13, "he"}, {14, "hu"},
        {16, "it"}, {17, "ja"}, {18, "ko"}, {19, "nl"}, {20, "nb"}, {21, "pl"}, {22, "pt"},
        {24, "ro"}, {25, "ru"}, {26, "hr"}, {27, "sk"}, {29, "sv"}, {31, "tr"}, {34, "uk"},
    };
    // The low ten bits of a Windows language id are the primary language, the bits above them the
    // regional variant. 0x0407 and 0x0807 both give 7 and so "de".
    const int primary = Id & 0x3ff;
    for (const auto &[id, name] : known)
        if (id == primary)
            return QLatin1String(name);
    return {};
}

QStringList SpellingLanguages()
{
    QStringList languages;
    // Without language data the interface shows its own English texts.
    const TFTLanguage &ui = AppLanguage();
    // An index outside the language list, on either side, counts as no language data. A language
    // that LanguageLocaleOfId does not know adds nothing, and the system's languages then come
    // first.
    if (ui.CurrentLanguage() < 0 || ui.CurrentLanguage() >= ui.LanguageCount())
        languages << QStringLiteral("en");
    else if (const QString own = LanguageLocaleOfId(ui.CurLanguageID()); !own.isEmpty())
        languages << own;
    const QLocale system = QLocale::system();
    // These tags may be written "de-AT" while name() gives "de_AT"; DefaultDictionaryIndex accepts
    // both. A language listed twice does no harm, as the second try ends like the first.
    languages << system.uiLanguages();
    languages << system.name();
    return languages;
}

int DefaultDictionaryIndex(const QStringList &Dicts, const QStringList &Languages)
{
    if (Dicts.isEmpty())
        return -1;
    // A dictionary's locale is its first five characters ("de_DE_frami").
    const auto find = [&](const QString &Locale) -> int {
        // The first match wins, so the order of Dicts decides between two dictionaries of the same
        // locale.
        for (int i = 0; i < Dicts.size(); ++i)
            if (Dicts[i].left(5).compare(Locale, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const auto forLanguage = [&](const QString &Tag) -> int {
        QString name = Tag;
        // Dictionary names and QLocale names use the underscore, so the tag must have it before
        // any comparison.
        name.replace(u'-', u'_');
        // "de_AT.UTF-8", "de_AT@euro": the locale without its code set.
        name = name.section(u'.', 0, 0).section(u'@', 0, 0);
        // A tag that QLocale does not know becomes the C locale and is passed over, which also
        // covers "C" and "POSIX".
        const QLocale l(name);
        if (name.isEmpty() || l.language() == QLocale::C || l.language() == QLocale::AnyLanguage)
            return -1;
        // With the dictionaries "en_US" and "de_DE_frami", the tag "de-AT" finds no "de_AT";
        // German's own locale name "de_DE" then finds index 1. A tag without territory, such as
        // "de", skips the first try.
        int i = name.size() >= 5 ? find(name.left(5)) : -1;
        if (i < 0)
            i = find(QLocale(l.language()).name());
        if (i < 0) {
            // The last try accepts any territory: with only "de_CH" present, "de" still finds it.
            // The underscore stays in the prefix so that it cannot match the start of a longer
            // language code.
            const QString prefix = QLocale(l.language()).name().section(u'_', 0, 0) + u'_';
            for (int j = 0; j < Dicts.size() && i < 0; ++j)
                if (Dicts[j].startsWith(prefix, Qt::CaseInsensitive))
                    i = j;
        }
        return i;
    };
    // Each language goes through all its tries before the next one, so a distant match for an
    // earlier language beats an exact match for a later one.
    for (const QString &tag : Languages)
        if (const int i = forLanguage(tag); i >= 0)
            return i;
    // The max turns "no English either" (-1) into 0, a valid index because the empty list returned
    // at the top.
    return std::max(0, forLanguage(QStringLiteral("en")));
}

QString ItemCountText(int Count)
{
    // Only 1 takes the singular text; 0 gives "0 items".
    return FillPlaceholders(Count == 1 ? AppTextOr(4601, "%d item") : AppTextOr(3998, "%d items"),
                            {QString::number(Count)});
}

QString TextCountsText(int Chars, int Words, int SelectedChars, int SelectedWords)
{
    // With a selection "selected/all", else the whole text's counts alone.
    const auto count = [](int Selected, int All) {
        // The test is for >= 0, so a selection of nothing shows "0/40" while -1 shows "40".
        // Characters and words are judged separately.
        return Selected >= 0 ? QStringLiteral("%1/%2").arg(Selected).arg(All) : QString::number(All);
    };
    return FillPlaceholders(AppTextOr(2995, "Characters: %s"), {count(SelectedChars, Chars)}) +
           QStringLiteral("   ") + FillPlaceholders(AppTextOr(2996, "Words: %s"), {count(SelectedWords, Words)});
}

QString MoneySavedText(double Amount, const QLocale &Locale)
{
    // The money format without decimals; the system's monetary settings
    // where the language's locale names no currency (the C locale).
    for (const QLocale &l : {Locale, QLocale::system()})
        if (!l.currencySymbol().isEmpty())
            return l.toCurrencyString(Amount, l.currencySymbol(), 0);
    return {};
}

QString ZoomLabelText(int Position)
{
    // Multiplying before the integer division keeps the precision: position 48 gives 144 * 100 /
    // 96 = 150, position -48 gives 50, and position 1 gives 101 with the fraction cut off.
    return QStringLiteral("%1 %").arg((Position + 96) * 100 / 96);
}

TStatusTextResult StatusText(const TStatusTextInput &In)
{
    TStatusTextResult r;
    QString t = In.StatusString;
    if (t.isEmpty() && In.HasItem) {
        if (In.PhrasesFocused) {
            // The ".." row is included in TopCount but is no item: 6 rows with it shown count as
            // 5.
            const int count = In.TopCount - (In.ParentRowShown ? 1 : 0);
            t = In.SelCount < 2 ? ItemCountText(count)
                                : FillPlaceholders(AppTextOr(3997, "%d of %d items selected"),
                                       {QString::number(In.SelCount), QString::number(count)});
        } else if (In.SelCount >= 2) {
            t = FillPlaceholders(AppTextOr(2997, "%d items selected"), {QString::number(In.SelCount)});
        }
        // A set but empty StateText wipes the count, so the code goes on to the path or the
        // statistics line; an unset one leaves the count alone.
        if (In.StateText)
            t = *In.StateText;
    }
    if (!t.isEmpty()) {
        r.Text = t;
        return r;
    }
    // The path is shown after a click on the item, or when the savings are too small to mention:
    // below 1 in money and below 60 seconds. A file never shows its path here.
    if (In.HasItem && !In.ItemIsFile &&
        (In.DataClicked || (In.TotalMoneySaved < 1 && In.TotalTimeSaved < 60))) {
        r.Text = In.HtmlPath;
        return r;
    }
    // Mode 1 is provisional; it goes back to 0 below when the time saved is under 61 seconds, and
    // the text then stays empty. From 61 seconds on FormatDuration gives at least "1 min", so the
    // sentence always has its ending.
    r.Mode = 1;
    const QString line = FillPlaceholders(AppTextOr(9, "%d phrases saved you %s"),
                              {QString::number(In.TotalPhrases), FormatDuration(In.TotalTimeSaved)});
    // A sum without its currency says nothing: then the time alone.
    if (In.TotalMoneySaved > 0 && In.TotalTimeSaved > 60 && !In.MoneyText.isEmpty()) {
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
    // Only MS SQL (1) gets the link; for the other types TroubleshootUrl is ignored.
    if (DriverType == 1)
        t += u' ' + FillPlaceholders(AppTextOr(2793, "<a href=\"%s\">Troubleshooting</a>"), {TroubleshootUrl});
    return t;
}

QString SqlDriverName(int DriverType)
{
    switch (DriverType) {
    case 0:
        return QStringLiteral("Firebird");
    case 1:
        return QStringLiteral("MS SQL");
    case 2:
        return QStringLiteral("SQLite");
    case 3:
        return QStringLiteral("MySQL");
    default:
        return QString();
    }
}

std::optional<QString> ItemStateText(const TItemStateInput &In)
{
    const QString sqlText = FillPlaceholders(AppTextOr(2962, "No connection to the %s database %s"),
                                             {SqlDriverName(In.DriverType), In.ShortFile});
    // Tested before the block reasons, so a file showing its offline copy says so even while it is
    // blocked.
    if (In.CacheLoaded)
        return FillPlaceholders(AppTextOr(2734, "Loaded from the offline copy: %s"),
                                {In.ShortFile});
    // Reasons without a case, such as the default 0, fall through to the access and item tests
    // below.
    switch (In.BlockReason) {
    case 6:
        return AppTextOr(853, "The phrase server does not accept this program version.");
    case 7:
        return AppTextOr(854, "The phrase server needs a newer program version.");
    case 8:
        return AppTextOr(866, "The phrase server refused the connection.");
    case 9:
        return AppTextOr(878, "The phrase file cannot be changed by this program version.");
    case 10:
        return AppTextOr(2706, "The phrase file is blocked.");
    case 11:
        return AppTextOr(955, "The phrase file is blocked for writing.");
    case 4:
    case 13:
        return In.SQLFile ? sqlText : AppTextOr(335, "The file cannot be changed now");
    // Unlike the cases around it, this one gives the database text without asking SQLFile.
    case 12:
        return SqlBlockedText(SqlDriverName(In.DriverType), In.DriverType, In.ShortFile,
                              In.TroubleshootUrl);
    case 15:
    case 17:
        return In.SQLFile ? sqlText : AppTextOr(2959, "No phrase server is set for this file.");
    default:
        break;
    }
    if (In.NetworkNoWrite)
        return AppTextOr(2735, "You may read but not change this network phrase file.");
    if (In.Busy)
        return FillPlaceholders(AppTextOr(2731, "The phrase file is being changed by %s"),
                                {In.BusyUser});
    if (In.ReadOnly)
        return In.Web ? FillPlaceholders(AppTextOr(2739, "The web phrase file %s is read-only"),
                                         {In.ShortFile})
                      : FillPlaceholders(AppTextOr(2730, "The phrase file %s is read-only"),
                                         {In.ShortFile});
    if (In.FailedToLock) {
        // An empty text, not nullopt: passed on as StateText it removes the count, where nullopt
        // would keep it.
        if (In.Removed)
            return QString();
        if (!In.Editor.isEmpty())
            return FillPlaceholders(AppTextOr(2729, "%s is editing this item since %s"),
                                    {In.Editor, In.EditDate});
        return AppTextOr(2964, "This item could not be locked for editing.");
    }
    if (In.CannotChange)
        return AppTextOr(2733, "You may not change this item.");
    // Ends the ladder early, so items in the trash or among the templates get none of the folder
    // and file texts below.
    if (In.TrashOrTemplate)
        return std::nullopt;
    if (In.InactiveFolder)
        return FillPlaceholders(AppTextOr(2738, "The folder %s is switched off"), {In.Description});
    if (In.HiddenFolder)
        return FillPlaceholders(AppTextOr(3392, "%s is not shown in pop-ups"), {In.Description});
    // Comes before the ordinary file line, so a failed synchronisation takes the place of path and
    // date.
    if (In.PhraseFile && In.SyncFailed)
        return AppTextOr(3960, "The last synchronisation of this phrase file failed.");
    if (In.PhraseFile) {
        QString t = In.SQLite ? AppTextOr(2970, "Phrase file")
                              : AppTextOr(2970, "Phrase file") + In.FileTypeText;
        // The result reads like "Phrase file: path | Modified: date"; without a DateText it ends
        // after the path.
        t += QStringLiteral(": ") + In.CurrentPath;
        if (!In.DateText.isEmpty())
            t += QStringLiteral(" | ") +
                 FillPlaceholders(AppTextOr(68, "Modified: %s"), {In.DateText});
        return t;
    }
    return std::nullopt;
}

namespace
{
QString ShortName(const QString &Name, int MaxLen)
{
    return ShortenText(Name, MaxLen, 5, 6, u"/\\");
}
} // namespace

QString StatusLineText(const TStatusLineInput &In)
{
    if (In.LineOff)
        return {};
    // The ladder is a lambda so that each test can simply return, while the caption is put in
    // front at one place below.
    const auto reason = [&]() -> QString {
        if (!In.StatusString.isEmpty())
            return In.StatusString;
        if (In.Starting)
            return AppTextOr(2942, "Starting...");
        if (In.Closing)
            return AppTextOr(2943, "Closing...");
        if (In.Loading)
            return In.LoadingFile.isEmpty()
                       ? AppTextOr(2940, "Loading phrase files")
                       : FillPlaceholders(AppTextOr(953, "Loading %s"), {ShortName(In.LoadingFile, 32)});
        if (In.Saving)
            return AppTextOr(2941, "Saving phrase files");
        if (In.ReadingSharedConfig)
            return AppTextOr(2736, "Reading the shared configuration");
        if (In.WritingSharedConfig)
            return AppTextOr(2737, "Writing the shared configuration");
        // Holds as long as fewer network files are connected than there are: 1 of 3 shows the
        // text, 3 of 3 moves on.
        if (In.ConnectCount < In.NetworkCount)
            return AppTextOr(959, "Connecting to the network phrase files");
        if (In.Disabled)
            return AppTextOr(870, "Disabled");
        if (In.SettingsPending)
            return AppTextOr(2949, "Refreshing the phrase files");
        // State 2 outranks a running download, while state 3 is tested only after the download and
        // the blocked files. Moving either changes which message wins.
        if (In.ConnectionState == 2)
            return AppTextOr(2706, "The phrase file is blocked.");
        if (In.Downloading)
            return FillPlaceholders(AppTextOr(2788, "Downloading %s"), {ShortName(In.DownloadName, 20)});
        if (In.AnyFileBlocked)
            return AppTextOr(2713, "A phrase file is blocked");
        if (In.ConnectionState == 3)
            return AppTextOr(955, "Not connected");
        if (!In.BusyUsers.isEmpty())
            return FillPlaceholders(AppTextOr(869, "In use by %s"), {In.BusyUsers.join(QStringLiteral(", "))});
        static const struct {
            int Reason, Id;
            const char *English;
        } kBlocked[] = {{6, 853, "The phrase file is busy"},
                        {7, 854, "The phrase file could not be locked"},
                        {8, 866, "The phrase file is read-only"},
                        {9, 878, "The phrase file is outdated"},
                        {10, 2706, "The phrase file is blocked."},
                        {11, 955, "Not connected"}};
        // The order of the table decides, not that of the list: reasons 10 and 7 together give the
        // text for 7.
        for (const auto &b : kBlocked)
            if (In.BlockReasons.contains(b.Reason))
                return AppTextOr(b.Id, b.English);
        // Disabled has already returned above, so Paused decides here: the pasting, time saved and
        // plain "Ready" texts appear only while Paused is set.
        if (!In.Disabled && !In.Paused)
            return FillPlaceholders(AppTextOr(2685, "Ready: %s"), {ShortName(In.CurrentFile, 20)});
        if (In.Pasting)
            return FillPlaceholders(AppTextOr(931, "Pasting %s"), {In.PastingDescription});
        // From 3600 seconds on the duration has at least an hour to show; 7500 gives "2 hours, 5
        // min".
        if (In.DoStatistics && In.SecondsSaved >= 3600)
            return FillPlaceholders(AppTextOr(956, "Time saved: %s"), {FormatDuration(In.SecondsSaved)});
        return AppTextOr(2818, "Ready");
    }();
    return In.Caption + u'\r' + reason;
}

} // namespace bvx
