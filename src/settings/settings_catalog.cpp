#include "settings/settings_catalog.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace bvx
{

namespace
{

using T = TSettingType;
using L = TLoadClass;

constexpr qint64 kNoMin = 1, kNoMax = 0;
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

// Colours are signed 32-bit values on disk; system colours have the top byte set.
constexpr int Colour(quint32 c) { return int(c); }

class TBuilder
{
public:
    std::vector<TSettingKey> Keys;

    TSettingKey &Add(const char *Section, const QString &Name, T Type, L When, QVariant Default,
                     unsigned Flags = sfNone)
    {
        TSettingKey k;
        k.Section = StoredName(QString::fromLatin1(Section));
        k.Name = StoredName(Name);
        k.Type = Type;
        k.When = When;
        k.Default = std::move(Default);
        k.Flags = Flags;
        k.Min = kNoMin;
        k.Max = kNoMax;
        Keys.push_back(std::move(k));
        return Keys.back();
    }
    TSettingKey &B(const char *S, const QString &N, L W, bool D, unsigned F = sfNone)
    {
        return Add(S, N, T::Bool, W, D, F);
    }
    TSettingKey &I(const char *S, const QString &N, L W, qint64 D, unsigned F = sfNone)
    {
        return Add(S, N, T::Int, W, D, F);
    }
    TSettingKey &IR(const char *S, const QString &N, L W, qint64 D, qint64 Min, qint64 Max,
                    unsigned F = sfNone)
    {
        TSettingKey &k = Add(S, N, T::Int, W, D, F);
        k.Min = Min;
        k.Max = Max;
        return k;
    }
    TSettingKey &S(const char *Sec, const QString &N, L W, const QString &D = QString(),
                   unsigned F = sfNone)
    {
        return Add(Sec, N, T::Str, W, D, F);
    }
    TSettingKey &E(const char *Sec, const QString &N, L W, unsigned F = sfNone)
    {
        return Add(Sec, N, T::Enc, W, QString(), F);
    }
    // A key whose missing value keeps what is in memory; Initial is that value at start.
    TSettingKey &Cur(TSettingKey &k, QVariant Initial)
    {
        k.Flags |= sfKeepCurrent;
        k.Initial = std::move(Initial);
        return k;
    }
};

std::vector<TSettingKey> Build()
{
    TBuilder b;
    // Paths, then the discovery ports.
    b.S("Paths", "LocalAppData", L::A);
    b.S("Paths", "UserMyDocs", L::A);
    b.I("General", "ListenUDPPort", L::A, 1036);
    b.I("General", "ServerUDPPort2", L::A, 1047);
    b.B("General", "BroadcastsEnabled", L::A, false);
    // Where the search for phrase servers sends its broadcasts.
    b.S("General", "UDPBroadcastAddress", L::A, QStringLiteral("255.255.255.255"), sfNotWritten);
    b.I("Dialogs", "Language", L::A, 0);
    b.B("Dialogs", "AutoThemeChange", L::A, true);
    b.Cur(b.B("Dialogs", "AppsLight", L::A, true), true);

    // Phrase files.
    b.B("Phrase File", "AutoSyncStart", L::A, false);
    b.B("Phrase File", "AutoSyncOpen", L::A, false);
    b.B("Phrase File", "AutoSyncClose", L::A, false);
    // The list's files that did not open at the last start (files/failed_files.h).
    b.S("Phrase File", "FailedAtStart", L::A, QString(), sfDelimiters);
    b.E("Phrase File", "NP", L::FAndU);
    b.B("Phrase File", "PhrasesTouched", L::F, false);
    b.B("Phrase File", "SQLServerSwitched", L::F, false);
    b.I("Phrase File", "BackupCountSQL", L::A, 20);
    b.S("Phrase File", "BackupPath", L::A, QString(), sfRuntime);
    b.B("Phrase File", "DelayLevelDescriptions", L::A, false);
    b.B("Phrase File", "CachePhraseContent", L::A, true);
    b.B("Phrase File", "LoadAllSQLData", L::A, false);
    b.B("Phrase File", "DoSQLStats", L::A, true);
    b.S("Phrase File", "LastSaveTarget", L::U);
    b.S("Phrase File", "LastSaveTemplate", L::U);
    b.S("Phrase File", "SaveHistoryPaths", L::U);

    // Translation and AI; engine keys, presets and glossaries are lists of their own.
    b.S("Translation", "DefTranslationEngine", L::A);
    b.S("Translation", "IgnoreWords", L::A);
    // Every glossary travels as a list of its own (TSettings::GlossariesXml).
    b.Add("Translation", "glossaries", T::Xml, L::A, QString(), sfNotWritten);
    b.E("Translation", "DeeplAPIKey", L::A, sfNotWritten);
    b.S("AI", "DefAITextEngine", L::A);
    b.S("AI", "TextInfoInstruction", L::A);
    b.S("AI", " AnswerInstruction", L::A);
    b.S("AI", "LastPresetEdit", L::U);
    b.S("AI", "LastPresetGen", L::U);
    // Service roots and timing of the built-in engines.
    b.S("AI", "OpenAIRoot", L::A, QStringLiteral("https://api.openai.com"));
    b.S("AI", "OpenAIOrganization", L::A);
    b.S("Translation", "DeeplRoot", L::A, QStringLiteral("https://api.deepl.com"));
    b.S("Translation", "DeeplFreeRoot", L::A, QStringLiteral("https://api-free.deepl.com"));
    b.IR("Translation", "DeeplTimeout", L::A, 10000, 100, kIntMax);
    b.IR("Translation", "DeeplTranslateTimeout", L::A, 120000, 100, kIntMax);
    b.IR("Translation", "DeeplWait", L::A, 1500, 0, kIntMax);
    b.IR("Translation", "DeeplRetryPause", L::A, 2000, 0, kIntMax);

    // Directory sign-in: the program's registration, the service addresses and the browser.
    b.S("Directory", "Tenant", L::A, QStringLiteral("common"));
    b.S("Directory", "ClientId", L::A, QStringLiteral("5f0c2e8a-7d41-4b3e-9a16-c2d8e4b7f093"));
    b.S("Directory", "ClientSecret", L::A, QStringLiteral("Tn4rKx.Wb7_hLz2Mq-Vc9sPd3Yf6Ju-Ge8Aw5Ro1"), sfNotWritten);
    b.S("Directory", "Scope", L::A, QStringLiteral("offline_access user.read Group.Read.All User.Read.All"));
    b.S("Directory", "IdentityURL", L::A, QStringLiteral("https://login.microsoftonline.com"));
    b.S("Directory", "GraphURL", L::A, QStringLiteral("https://graph.microsoft.com"));
    b.IR("Directory", "RedirectPort", L::A, 8080, 0, 65535);
    b.S("Directory", "BrowserCommand", L::A, QStringLiteral("xdg-open"));
    b.S("Directory", "CAFile", L::A);
    b.S("Directory", "CredentialPassPhrase", L::A, QStringLiteral("Wq8_vLe3k!Rz7@"), sfNotWritten);

    // Learning.
    b.B("AutoLearn", "LastSentences", L::A, false);
    b.B("AutoLearn", "LastWords", L::A, false);
    b.B("AutoLearn", "AutoCorrect", L::A, false);
    b.B("AutoLearn", "BigSentence", L::A, true);
    b.B("AutoLearn", "SmallSentence", L::A, true);
    b.B("AutoLearn", "NumberSentence", L::A, false);
    b.B("AutoLearn", "SpecSentence", L::A, false);
    b.Add("AutoLearn", "CompareDate", T::Float, L::A, 0.0, sfRuntime);
    b.B("AutoLearn", "SingleContext", L::FOrU, false);
    // The blocked learned texts, one a line.
    b.S("AutoLearn", "IgnoreList", L::A);
    b.B("General", "DoStats", L::F, true);
    b.IR("Network", "SQLPingInterval", L::F, 20000, 0, kIntMax);

    // Statistics.
    b.Add("Statistics", "StatsDate", T::Float, L::FOrU, 0.0, sfRuntime);
    b.I("Statistics", "TodayPhrases", L::FOrU, 0);
    b.I("Statistics", "TodayChars", L::FOrU, 0);
    b.I("Statistics", "TotalPhrases9", L::FOrU, 0);
    b.I("Statistics", "TotalChars", L::FOrU, 0);
    b.IR("Statistics", "UserSpeed", L::FOrU, 120, -32768, 32767);
    b.I("Statistics", "UserLoan", L::FOrU, 10);
    b.B("Statistics", "Measured", L::FOrU, false);

    // Pop-up and keys.
    b.I("General", "PopupDisplayMode", L::FOrU, 0);
    b.IR("General", "PopupPositionMode", L::FOrU, 0, 0, 5);
    b.I("General", "PopupFixedPositionX", L::FOrU, 0);
    b.I("General", "PopupFixedPositionY", L::FOrU, 0);
    b.I("General", "PopupMaxItems", L::FOrU, 20);
    b.I("General", "TrayPopupMaxItems", L::FOrU, 0, sfRuntime);
    b.B("General", "AutoSkip", L::A, false);
    b.B("General", "SalutaSense", L::A, true);
    for (int i = 0; i <= 5; ++i) {
        b.B("General", QStringLiteral("DoSound%1").arg(i), L::A, false);
        b.S("General", QStringLiteral("SoundFile%1").arg(i), L::A);
    }
    b.B("General", "IgnoreCaps", L::A, false);
    b.IR("General", "ExecKey", L::A, 9, 0, 65535);
    b.IR("General", "PopupModifier", L::A, 0, 0, 5);
    b.IR("General", "PopupShortcutType", L::A, 0, 0, 4);
    b.B("General", "PopupSearchInline", L::A, true);
    b.B("General", "PopupSearchCase", L::A, false);
    b.B("General", "PopupSearchRecurse", L::A, true);
    b.B("General", "PopupSearchMenuText", L::A, true);
    b.B("General", "PopupSearchExtended", L::A, false);
    b.B("General", "PopupSearchQJ", L::A, true);
    b.IR("General", "NewPhraseShortcut", L::A, 3139, 0, 65535);
    b.IR("General", "LastUsedShortcut", L::A, 0, 0, 65535);
    b.IR("General", "OpenSetShortcut", L::A, 0, 0, 65535);
    b.IR("General", "EnDisAppShortcut", L::A, 0, 0, 65535);
    b.IR("General", "TrayPopupShortcut", L::A, 2080, 0, 65535);
    b.IR("General", "ClearClbCacheHotkey", L::A, 0, 0, 65535);
    b.IR("General", "QuickSearchShortcut", L::A, 114, 0, 65535);
    b.IR("General", "SkipHotkey", L::A, 0, 0, 65535);
    b.I("General", "SkipHotkeyCount", L::A, 1);
    b.B("General", "ShowEmptyLevels", L::A, true);

    // Updates and proxy.
    b.IR("General", "CheckUpdates", L::A, 0, -1, 4);
    b.B("General", "CheckBetaUpdates", L::A, false);
    b.B("General", "SilentUpdates", L::A, false);
    b.I("General", "upSvcVersion", L::A, 0);
    b.Add("General", "LastUpdateSuccess", T::DateTime, L::FOrU, 0.0, sfRuntime);
    b.Add("General", "NextUpdate", T::DateTime, L::FOrU, 0.0, sfRuntime);
    b.Add("General", "LastUpdate", T::DateTime, L::FOrU, 0.0, sfRuntime);
    b.S("General", "LastInstallCRC", L::FOrU, QStringLiteral("0"));
    b.S("General", "MailConfigPassword", L::A, QStringLiteral("k#T7!wq$Zm2&rPe"), sfNotWritten);
    // The mail accounts of the program's own (passwords in the secret store).
    b.Add("Mail", "MailAccounts", T::Xml, L::A, QString());
    for (int i = -1; i <= 4; ++i)
        b.I("General", QStringLiteral("SkipUpdateVer%1").arg(i), L::FOrU, 0);
    b.IR("General", "DoProxy", L::A, 0, 0, 255, sfProxy);
    b.S("General", "ProxyServer", L::A, QString(), sfProxy);
    b.I("General", "ProxyPort", L::A, -1, sfProxy);
    b.E("General", "ProxyUsername", L::A, sfProxy);
    b.E("General", "ProxyPassword", L::A, sfProxy);
    // Web client (CA bundle, user agent) and the macros' web services; empty: default, not configured.
    b.S("Web", "CAFile", L::A);
    b.S("Web", "UserAgent", L::A);
    b.S("Web", "ShortenerURL", L::A);
    b.S("Web", "StatusUpdateURL", L::A);
    b.S("Web", "LanguageDetectionURL", L::A);
    b.S("Web", "WebMailURL", L::A);
    // Where updates come from and the signer a downloaded setup must carry.
    b.S("General", "UpdateRoot", L::FOrU, QStringLiteral("https://www.brevantix.com/updates/updates.xml"));
    b.B("General", "UpdateOpenPage", L::FOrU, false);
    b.S("General", "SetupCAFile", L::FOrU);
    b.S("General", "SetupCRLFile", L::FOrU);
    b.S("General", "SetupThumbprints", L::FOrU, QString());
    b.S("General", "Publisher", L::FOrU, QStringLiteral("Brevantix"));
    b.B("General", "ConfigDisabled", L::A, false, sfNotWritten);
    b.B("General", "EditDisabled", L::A, false, sfNotWritten);
    b.B("General", "varman", L::A, false, sfNotWritten);
    b.B("General", "StartWithDebug", L::A, false);

    // Clipboard cache, suggestions, dialogs.
    b.B("ClipCache", "PlainOnly", L::FOrU, false);
    b.B("ClipCache", "TrimSpaces", L::FOrU, false);
    b.B("ClipCache", "AutoCollect", L::FOrU, false);
    b.B("ClipCache", "FilterDups", L::FOrU, true);
    b.I("ClipCache", "AutoCollectCount", L::FOrU, 5);
    b.I("LastText", "MinLength", L::FOrU, 10);
    b.B("Dialogs", "ShowAntivirusCheck", L::FOrU, true);
    b.B("Dialogs", "ShowAutoEscape", L::FOrU, true);
    b.B("Dialogs", "FirstStart", L::FOrU, true);
    // The pop-up hotkey the user was told the desktop holds (0: none).
    b.IR("Dialogs", "PopupKeyTakenTold", L::FOrU, 0, 0, 65535);
    b.B("Dialogs", "ShowFirstVarHint", L::FOrU, true);
    b.Cur(b.B("Dialogs", "NoUpdates", L::FOrU, false, sfNotWritten), false);
    for (const QString &name : OptionalMessageNames())
        b.Cur(b.B("Dialogs", name, L::FOrU, true), true);
    b.I("Dialogs", "FindDlgWidth", L::FOrU, 483);
    b.I("Dialogs", "FindDlgHeight", L::FOrU, 277);
    for (const char *n : {"InputDlgLeft", "InputDlgTop", "FormularLeft", "FormularTop",
                          "RichFormularLeft", "RichFormularTop", "RichFormularWidth",
                          "RichFormularHeight"})
        b.Cur(b.I("Dialogs", QString::fromLatin1(n), L::FOrU, kIntMin), kIntMin);
    b.Cur(b.B("Dialogs", "InputOnTop", L::FOrU, true), true);
    b.Cur(b.B("Dialogs", "FormOnTop", L::FOrU, true), true);
    b.Cur(b.B("Dialogs", "FormShowPreview", L::FOrU, false), false);
    b.Cur(b.I("Dialogs", "FormPreviewWidth", L::FOrU, -1), -1);
    b.Cur(b.I("Dialogs", "FormWidth", L::FOrU, -1), -1);
    b.Cur(b.B("Dialogs", "FormWordWrap", L::FOrU, true), true);
    b.I("Dialogs", "PrintPreviewWidth", L::FOrU, 0);
    b.I("Dialogs", "PrintPreviewHeight", L::FOrU, 0);
    b.I("Dialogs", "LastOpenDlgRes", L::FOrU, 0);
    b.B("Dialogs", "ShowNewPhraseTarget", L::FOrU, true);
    b.B("Dialogs", "ShowTrayIconHint", L::FOrU, true);
    b.Cur(b.B("General", "FirstStart", L::FOrU, false), false);
    b.B("General", "FirstStartHint", L::FOrU, false);
    b.Cur(b.B("Dialogs", "NoWarnings", L::A, false), false);
    b.B("Dialogs", "MinOnClose", L::A, true);
    b.B("Dialogs", "CancelOnEscape", L::A, true);
    b.IR("Dialogs", "CaretPositionMode", L::A, 4, -1, 5);
    b.Cur(b.I("Dialogs", "CaretPositionX", L::A, -99999999), -99999999);
    b.Cur(b.I("Dialogs", "CaretPositionY", L::A, 0), 0);
    b.E("Dialogs", "SearchHistory", L::U);
    b.S("Dialogs", "dsSearchHistory", L::U, QString(), sfNotWritten);
    b.B("Dialogs", "ShowGlobalAppDlg", L::FOrU, true);
    b.S("Dialogs", "LastCloudFiles", L::FOrU);
    b.B("Dialogs", "OldTrayIcon", L::A, false, sfNotRead);
    b.B("Auto", "DoFirstCaps", L::A, false);
    b.B("Auto", "FixDoubleCaps", L::A, false);
    b.B("Auto", "FixAllCaps2", L::A, false);

    // Expert.
    b.S("Expert", "AllowedApps", L::A);
    b.S("Expert", "DeclinedApps", L::A);
    // The maker word of another text-expansion tool whose target programs clash.
    b.S("Expert", "ConflictingToolMaker", L::A);
    b.S("Expert", "AppMethods", L::A,
        QStringLiteral("pidgin.exe|3:safari.exe|3:abiword.exe|3:applicationframehost.exe|3:"
                       "putty.exe|3:cmd.exe|3"));
    b.B("Expert", "MinimizeOnExec", L::A, true);
    b.S("Expert", "CharsBefore", L::A, QString(), sfDelimiters);
    b.S("Expert", "CharsAfter", L::A, QStringLiteral("\t\n\r \"'>}]).,?!/\\:;-_ "), sfDelimiters);
    b.S("Expert", "GlobalPrefix", L::A);
    b.S("Expert", "SentenceDelimiters", L::A, QStringLiteral(".;!?\t\r\n"), sfDelimiters);
    b.B("Expert", "RndDelay", L::A, false);
    b.IR("Expert", "KeyDelay", L::A, 0, 0, kIntMax, sfNotWritten);
    b.I("Expert", "MinRefineLength", L::A, 3);
    b.IR("Expert", "PopupHideTime", L::A, 3600, -32768, 32767);
    b.B("Expert", "HotkeyCheck", L::A, true);
    b.B("Expert", "ClipboardBackup", L::A, true);
    b.B("Expert", "ForceFocus", L::A, true);
    b.B("Expert", "UseOldParser", L::A, false, sfNotRead);
    b.B("Expert", "SaveMeta", L::A, true);
    b.Cur(b.I("Expert", "UseClbFrom", L::A, 100), 750).Flags &= ~unsigned(sfKeepCurrent);
    b.I("Expert", "FocusDelay", L::A, 200);
    b.I("Expert", "GenPasteDelay", L::A, 200);
    b.IR("Expert", "SimKeyDelay", L::A, 90, 0, kIntMax);
    b.IR("Expert", "RestoreClbDelay", L::A, 450, 0, kIntMax);
    b.IR("Expert", "PlainClbDelay2", L::A, 50, 0, kIntMax);
    b.Cur(b.I("Expert", "SkipAtextThreshold", L::A, 10), 10);
    b.I("Expert", "GlobalTiming", L::A, 600);
    b.B("Expert", "DoRouteEnter", L::A, false);
    b.B("Expert", "WatchClipboard", L::A, false);
    b.IR("Expert", "KeyByKeyPasteMethod", L::A, 0, 0, 2);
    b.IR("Expert", "ClbPasteFormat", L::A, 0, 0, 3);
    b.B("Expert", "UTFMail", L::A, false);
    b.IR("Expert", "MailMode", L::A, 1, 0, 255);
    b.B("Expert", "DoACC", L::A, false);
    b.I("Expert", "AutoCapsCount", L::A, 2);
    b.B("Expert", "DoAutoCaps", L::A, false);
    b.S("Expert", "DocGenSeparator", L::A);

    // Pop-up look.
    b.IR("Popup", "SortPopupMode", L::A, 0, 0, 255);
    b.IR("Popup", "SortPopupCol", L::A, 0, 0, 255);
    b.IR("Popup", "SortPopupDir", L::A, 0, 0, 255);
    b.B("Popup", "FilterTray", L::A, true);
    b.B("Popup", "ShowExtraButtons", L::A, true);
    b.B("Popup", "ShowPopupTitle", L::A, false);
    b.I("Popup", "AlPopupShowDelay", L::A, 200);
    b.Cur(b.I("Popup", "HOffset", L::A, 16), 16);
    b.I("Popup", "AutolearnColor", L::A, Colour(0xFF000004));
    b.I("Popup", "AutolearnTextColor", L::A, Colour(0xFF000007));
    b.I("Popup", "SelRectColor", L::A, 0xDA6C00);
    b.I("Popup", "SelBackColor", L::A, 16045234);
    b.I("Popup", "BackColor", L::A, Colour(0xFF000004));
    b.I("Popup", "SeparatorColor", L::A, 12632256);
    b.I("Popup", "BorderColor", L::A, 8421504);
    for (const char *set : {"", "Autotext", "Hotkey", "Hot"}) {
        b.I("Popup", QStringLiteral("Popup%1BackgroundColor").arg(QLatin1String(set)), L::A,
            Colour(0xFF000004));
        b.I("Popup", QStringLiteral("Popup%1HighlightColor").arg(QLatin1String(set)), L::A,
            Colour(0xFF00001D));
    }
    for (const char *set : {"", "Auto", "Hotkey", "Hot"}) {
        b.I("Popup", QStringLiteral("Popup%1TextColor").arg(QLatin1String(set)), L::A,
            Colour(0xFF000007));
        b.I("Popup", QStringLiteral("Popup%1TextColorSelected").arg(QLatin1String(set)), L::A,
            Colour(0xFF000007));
    }
    b.S("Popup", "PopupFont", L::A);
    b.Cur(b.I("Popup", "PopupDelay", L::A, 400), 400);
    b.Cur(b.I("Popup", "HintDelay", L::A, 500), 500);
    b.Cur(b.I("Popup", "PopupHintLength", L::A, 300), 300);
    b.B("Popup", "PopupShowHint", L::A, true);
    b.I("Popup", "MaxPopupWidth", L::A, 400, sfRuntime);
    b.B("Popup", "ShowInfo", L::A, false);
    b.B("Popup", "AutoDarkColors", L::A, true);
    b.IR("Popup", "ExtraButtonsKey", L::A, 1063, 0, 0xFFFF);

    // View.
    b.I("UI", "PlainFontSize", L::A, 10);
    b.S("UI", "PlainFontName", L::A, QStringLiteral("Arial"));
    b.S("UI", "PlainFontStyle", L::A);
    b.IR("UI", "HTMLFontConversionType", L::A, 0, 0, 2);
    // Imported HTML may fetch its http(s) pictures (off: only inline pictures).
    b.B("UI", "HTMLRemotePictures", L::A, false);
    b.B("UI", "AccessRightsByOwnerOnly", L::A, false);
    b.B("UI", "HideUsers", L::A, false);
    b.B("UI", "MakroOwnFormat", L::FOrU, true);

    // Search.
    b.Cur(b.I("Search", "MinCharSearch", L::A, 1), 1);
    b.Cur(b.I("Search", "SearchThresold", L::A, 100), 100);
    b.S("Search", "SearchWhere", L::FOrU, QStringLiteral("1000"));
    for (const char *n : {"SearchCase", "SearchWhole", "SearchExact", "SearchRegEx", "SearchClb",
                          "SearchSelection"})
        b.Cur(b.B("Search", QString::fromLatin1(n), L::FOrU, false), false);

    // Hidden.
    b.S("Hidden", "BugReportAddress", L::A, QString(), sfNotWritten);
    b.I("Hidden", "MaxAutotextLength", L::A, 32, sfNotWritten);
    b.B("Hidden", "MSAutoCorrectDisabled", L::FOrU, false);
    b.I("Hidden", "oldVersion", L::FOrU, 0);
    b.B("Hidden", "SaveDictionary", L::A, true);

    // Network: no negative integers.
    for (auto [n, d] : std::initializer_list<std::pair<const char *, int>>{
             {"ConnectTimeout", 1000}, {"ReadTimeout", 30000}, {"WaitTimeout", 1500},
             {"RetryRegister", 5000}, {"RetryConnect", 2000}, {"RetryPass", 500},
             {"RetryPassCancel", 5000}, {"SuspendTimeout", 1500}, {"UdpTimeout", 1500}})
        b.Cur(b.IR("Network", QString::fromLatin1(n), L::A, d, 0, kIntMax), d);
    b.Cur(b.B("Network", "WaitThreadsTerminate", L::A, true), true);
    b.IR("Network", "SQLLoginTimeout", L::A, 3, 0, kIntMax);
    b.Cur(b.B("Network", "SQLHighLatency", L::A, false), false);
    b.S("Network", "ForceMSSQLDriver", L::A);
    b.S("General", "SQLStatsDatabase", L::A);
    b.I("Other", "UsedFeatures", L::FOrU, 0);
    b.S("Other", "Version", L::A, QStringLiteral("16.0.103"));

    // Phrase-file list.
    b.B("Phrase File", "For AllUsers", L::Files, false);
    b.Add("Phrase File", "Data", T::Xml, L::Files, QString());

    // Comments, ribbon, layout.
    b.B("UI", "ShowComments", L::A, false);
    b.B("UI", "HistoryInComments", L::A, true);
    b.S("UI", "Ribbon4", L::U);
    b.I("UI", "RibbonPos", L::U, 0);
    b.B("UI", "RibbonMinimized", L::U, false);
    b.I("Main Window", "LastDPI", L::FOrU, 96, sfRuntime);
    b.Add("Main Window", "MainSplitter", T::Float, L::FOrU, 35.0);
    b.Add("Main Window", "TreeSplitter", T::Float, L::FOrU, 40.0);
    b.Add("Main Window", "MainSplitter2", T::Float, L::FOrU, 60.0);
    b.Add("Main Window", "MainSplitter3", T::Float, L::FOrU, 15.0);
    b.B("Main Window", "Maximized", L::FOrU, false);
    for (const char *n : {"Left", "Top", "Width", "Height"})
        b.I("Main Window", QString::fromLatin1(n), L::FOrU, kIntMin, sfReadIfExists);
    b.I("Main Window", "MainSplitterWidth", L::FOrU, 310);
    b.I("Main Window", "TreeSplitterWidth", L::FOrU, 310);
    b.IR("UI", "TreeViewMode", L::FOrU, 0, 0, 1);
    static const int colWidths[16] = {128, 68, 80, 80, 80, 80, 68, 80,
                                      100, 100, 100, 60, 0, 80, 60, 100};
    for (int i = 0; i < 16; ++i)
        b.B("UI", QStringLiteral("PhraseColVis%1").arg(i), L::FOrU, i < 2,
            i == 0 ? sfNotRead : sfNone);
    for (int i = 0; i < 16; ++i)
        b.I("UI", QStringLiteral("PhraseColWidth%1").arg(i), L::FOrU, colWidths[i]);
    for (int i = 0; i < 16; ++i)
        b.I("UI", QStringLiteral("PhraseColPos%1").arg(i), L::FOrU, i);
    for (int i = 1; i <= 3; ++i)
        b.I("UI", QStringLiteral("LockWidth%1").arg(i), L::FOrU, 0);
    b.I("Edit", "TagsSplitterWidth", L::FOrU, 160, sfRuntime);
    b.B("UI", "ListSubfolders", L::FOrU, false);

    // Editor.
    b.B("Edit", "ShowFullMacros", L::FOrU, false);
    b.B("Edit", "DoWrap", L::FOrU, true);
    b.B("Edit", "DoGutter", L::FOrU, false);
    b.B("Edit", "DoSyn", L::FOrU, true);
    b.B("Edit", "DoRulers", L::FOrU, false);
    b.B("Edit", "DoShowSpecialChars", L::FOrU, false);
    b.I("Edit", "OleFitMode", L::FOrU, 2);
    b.I("Edit", "LastDDAct", L::FOrU, -1);
    b.IR("Edit", "LastNewPhraseFocus", L::FOrU, 0, 0, 1);
    b.B("Edit", "DoLastUsedFormat", L::FOrU, false);
    b.I("Edit", "LastFormat", L::FOrU, 0);
    b.S("Edit", "SelectedDict", L::FOrU);
    b.B("Edit", "CheckSyntax", L::FOrU, false);
    b.I("Edit", "ZoomValue", L::FOrU, 0);
    b.Cur(b.IR("Edit", "MacroColorMode", L::FOrU, 2, 0, 2), 2);
    b.B("Edit", "AutoChangeSortField", L::FOrU, false);
    b.S("Edit", "CustomColors", L::FOrU);
    b.S("Edit", "CustomPhraseColors", L::FOrU);
    b.B("Edit", "AutoTagsWidth", L::FOrU, false, sfNotRead);

    // Written from running state only.
    b.B("General", "SimpleMode", L::A, false, sfNotRead);
    b.B("General", "AllowEmptyVars", L::A, false, sfNotRead);
    b.B("Edit", "ShowDetails", L::A, true, sfNotRead);
    return std::move(b.Keys);
}

} // namespace

QString StoredName(const QString &Name)
{
    QString s = Name;
    s.remove(QLatin1Char(' '));
    return s;
}

const QStringList &OptionalMessageNames()
{
    static const QStringList names = {
        "ShowInsertDlg",       "ShowDeleteDlg",       "ShowDatalossDlg",   "ShowMacroErrorDlg",
        "ShowExpertDlg",       "ShowHotkeyCheckDlg",  "ShowCharsNullDlg",  "ShowExtendedConfirmation",
        "ShowFunDlg",          "ShowAppPhrase",       "ShowDetailsDlg",    "ShowBadAutotextDlg",
        "ShowUpdateDialog",    "ShowOptsChangeDlg",   "ShowUSBDlg",        "ShowNoneDelimDlg",
        "ShowSearchInserts",   "ShowAsianCheck",      "ServerFoundCheck",  "ShowMultiEditDlg",
        "FirstStart",          "ShowAllAppDlg",       "ShowToolCloseDlg",  "ShowExportPassDlg",
        "ShowDropBoxFilesDlg", "ShowOpenDlg",         "ShowSavePosDlg",    "ShowIcompatDlg",
        "ShowCancelDlg",       "ShowGlobalCfgDlg",    "ShowSQLDriverDlg",  "ShowAndroidMove",
        "ShowDnDWarn",         "ShowUpdPrivacyWarn",  "ShowRestoreWarn",   "ShowNoCloudWarn",
        "ShowSortWarn",        "ShowDelPresetWarn",   "ShowDelimBalloon",  "ShowDDDlg",
        "ShowPhraseWiz",       "ShowLastUsedBubble",  "ShowElevatedBubble", "ShowRenameTagWarn",
        "ShowPasteRich",       "ShowSyncLog",         "ShowDesktopWarn"};
    return names;
}

const std::vector<TSettingKey> &SettingsCatalog()
{
    static const std::vector<TSettingKey> keys = Build();
    return keys;
}

int FindSettingKey(const QString &Section, const QString &Name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &keys = SettingsCatalog();
        for (int i = 0; i < int(keys.size()); ++i)
            h.insert(keys[i].Id(), i);
        return h;
    }();
    return index.value(StoredName(Section) + QLatin1Char('/') + StoredName(Name), -1);
}

} // namespace bvx
