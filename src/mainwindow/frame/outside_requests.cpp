// What the main window does for requests from outside its own controls: a
// setting changed by a remote command, a control operated by name, a
// settings file to reload, the server of a network phrase file, and the
// answers of the search for servers on the local network.
#include "mainwindow/frame/outside_requests.h"
#include "mainwindow/files/network_discovery.h"

#include "dialogs/settings_window.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings_file.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

namespace bvx
{

int SettingsBubbleOfKey(const QString &Name)
{
    static const struct {
        const char *Key;
        int Bubble;
    } table[] = {
        {"CharsBefore", 0},
        {"CharsAfter", 1},
        {"IgnoreCaps", 3},
        {"ExecKey", 4},
        {"LocalOnly", 5},
        {"AllowedApps", 6},
        {"DeclinedApps", 6},
        {"DoClipCache", 7},
        {"Active", 11},
        {"DoAutoCorrectFolder", 13},
        {"DoLastUsed", 15},
        {"DoRouteEnter", 17},
        {"UTFMail", 18},
        {"MailMode", 18},
        {"PopupDisplayMode", 20},
        {"SortPopupMode", 21},
        {"SortPopupCol", 21},
        {"SortPopupDir", 21},
        {"SuggestionLength", 22},
        {"WordSuggestionLength", 23},
        {"MaxCharsAfterPopupEx", 24},
        {"PopupSearchCount", 26},
        {"PopupSearchInline", 26},
        {"PopupSearchInlineExt", 26},
        {"PopupSearchCase", 26},
        {"PopupSearchRecurse", 26},
        {"PopupSearchMenuText", 26},
        {"PopupSearchExtended", 26},
        {"PopupPositionMode", 27},
        {"CaretPositionMode", 28},
        {"DoACC", 29},
        {"PopupShortcutType", 31},
        {"PartExec", 32},
        {"BigPartExec", 33},
        {"doRndDelay", 34},
        {"KeyDelay", 34},
        {"FocusDelay", 34},
        {"GenPasteDelay", 34},
        {"PlainClbDelay", 34},
        {"RichClbDelay", 34},
        {"UseClbFrom", 35},
        {"KeyByKeyPasteMethod", 36},
        {"DoLastSentence", 39},
        {"BackupCountSQL", 40},
    };
    for (const auto &row : table)
        if (Name.compare(QLatin1String(row.Key), Qt::CaseInsensitive) == 0)
            return row.Bubble;
    return -1;
}

bool TextToBool(const QString &Text, bool Default)
{
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok ? n != 0 : Default;
}

QStringList SplitInstanceArguments(const QString &Text)
{
    QStringList out;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    const auto isBlank = [](QChar C) { return C.unicode() >= 1 && C.unicode() <= 32; };
    for (;;) {
        // Blanks and empty quote pairs between arguments.
        while (i < n) {
            if (isBlank(Text[i]))
                ++i;
            else if (Text[i] == u'"' && i + 1 < n && Text[i + 1] == u'"')
                i += 2;
            else
                break;
        }
        if (i >= n)
            break;
        QString arg;
        bool quoted = false;
        while (i < n && (quoted || Text[i].unicode() > 32)) {
            if (Text[i] == u'"')
                quoted = !quoted;
            else
                arg += Text[i];
            ++i;
        }
        out << arg;
    }
    return out;
}

TSQLServerAnswer ParseSQLServerAnswer(const QString &Answer)
{
    TSQLServerAnswer a;
    const QStringList parts = Answer.split(u'|');
    if (parts.size() < 2)
        return a;
    a.Valid = true;
    a.DatabaseLocation = parts[0] + u'|' + parts[1];
    a.Host = parts[1];
    if (parts.size() >= 4 && !parts[3].isEmpty())
        a.StatisticsLocation = parts[0] + u'|' + parts[3];
    return a;
}

void TqozMWnd4::ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                                 const QString &Value)
{
    // An open settings window hands over what it shows first, and shows the
    // new value afterwards.
    const bool windowShown = Dialogs().SettingsForm() && Dialogs().SettingsForm()->isVisible();
    if (windowShown)
        Dialogs().SettingsForm()->SaveSettings();
    SaveSettings(QString(), true);
    const QString file = ChooseSettingsFile(fSettings.Context(), QString(), nullptr);
    try {
        TXMLConfigFile ini(file, QStringLiteral("utf-8"), kSettingsSkeleton);
        switch (Type) {
        case 1:
            ini.WriteInteger(Section, Name, Value.trimmed().toInt());
            break;
        case 2:
            ini.WriteBool(Section, Name, TextToBool(Value, true));
            break;
        default:
            ini.WriteString(Section, Name, Value);
        }
        ini.UpdateFile(false);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Could not write the setting: ") + QString::fromUtf8(e.what()), 8);
        return;
    }
    LoadSettings(false, QString(), false);
    if (windowShown)
        Dialogs().SettingsForm()->LoadSettings();
    // The balloon's click opens the settings where the setting is, when
    // there is such a place.
    const int bubble = SettingsBubbleOfKey(Name);
    fExpansion->PendingHelpBubble = bubble;
    if (bubble >= 0)
        Tray().ShowBubble(
            AppTextOr(2826, "The setting was changed. Click here to see it in the settings."), 16,
            false);
    else
        Tray().ShowBubble(AppTextOr(2249, "The setting was changed."), 0, false);
}

void TqozMWnd4::ReloadSettings(const QString &FileName)
{
    if (LoadSettings(false, FileName, true)) {
        Language().TranslateUI(Language().DefaultLanguage());
        Tray().ShowBubble(AppTextOr(694, "The settings were loaded from %s.")
                              .replace(QLatin1String("%s"), FileName),
                          25, false);
        return;
    }
    raise();
    activateWindow();
    ShowMessageBox(this, AppTextOr(695, "The settings file could not be loaded."),
                   AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
}

void TqozMWnd4::ExecCtrlCommand(const QString &Path)
{
    QString names = Path;
    bool state = true;
    if (const qsizetype semi = names.indexOf(u';'); semi >= 0) {
        state = TextToBool(names.mid(semi + 1), true);
        names.truncate(semi);
    }
    names = names.trimmed();
    Forward(QStringLiteral("ExecCtrlCommand: ") + Path);
    QObject *target = this;
    if (!names.isEmpty() && names != objectName()) {
        // Each name among what the one before holds, from the window down.
        for (const QString &name : names.split(u',')) {
            QObject *found = target->findChild<QObject *>(name.trimmed());
            if (!found)
                break;
            target = found;
        }
        if (target == this) {
            DoLog(QStringLiteral("Control not found: ") + Path, 0);
            return;
        }
    }
    OpenMain();
    if (fPhraseViews && fPhraseViews->DirTree()->model()) {
        QTreeView *tree = fPhraseViews->DirTree();
        tree->setCurrentIndex(tree->model()->index(0, 0));
    }
    if (auto *action = qobject_cast<QAction *>(target)) {
        action->trigger();
    } else if (auto *radio = qobject_cast<QRadioButton *>(target)) {
        radio->setChecked(true);
    } else if (auto *check = qobject_cast<QCheckBox *>(target)) {
        check->setChecked(state);
    } else if (auto *button = qobject_cast<QAbstractButton *>(target)) {
        button->click();
    } else if (auto *page = qobject_cast<QWidget *>(target)) {
        // A page of a tab or page control becomes the one shown.
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget())) {
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    }
}

int TFileCommands::SetFileServer(TQozFile *File, const QString &Server)
{
    if (!File) {
        TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
        if (!item)
            return 5;
        File = dynamic_cast<TQozFile *>(item->IsFileNode() ? item : item->ParentFile());
        if (!File)
            return 5;
    }
    File->AskForPassword = true;
    QString server = Server;
    if (server.isEmpty()) {
        fDiscovery.Suppressed = true;
        ReevaluateDiscovery();
        server = ChooseFileServer ? ChooseFileServer(File->ServerLocation(), File->DoUDP())
                                  : ShowServerSelectDlg(File->ServerLocation(), File->DoUDP());
        fDiscovery.Suppressed = false;
        ReevaluateDiscovery();
    }
    int result = 1;
    if (server.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        // A new location ends the search for the file: switched on after it.
        result = File->SetLocation(File->ServerLocation(), ftNetwork, false, false);
        File->SetDoUDP(true);
        ReevaluateDiscovery();
    } else if (!server.isEmpty()) {
        File->SetDoUDP(false);
        result = File->SetLocation(server, ftNetwork, false, false);
        if (result == 0)
            result = File->LastFileError();
        if (result == 2)
            ShowMessageBox(&W, AppTextOr(993, "This phrase file is open already."),
                           AppTextOr(825, "Error"), MB_OK | MB_ICONWARNING);
    }
    if (result != 1)
        return 5;
    W.HelpBubbles().ShowDataHint(File, AppTextOr(2593, "The phrase file is open."));
    return 0;
}

void TFileCommands::ReevaluateDiscovery()
{
    // Searching while a network file waits for its server, or while no
    // server database is open and a found server would still be offered.
    bool dbOpen = false, waiting = false;
    if (W.PhraseFiles()) {
        TMainFile &main = W.PhraseFiles()->MainFile();
        waiting = main.HasUDPWaitingFiles();
        for (TCustomQozFile *f : main.Files())
            if (auto *q = dynamic_cast<TQozFile *>(f);
                q && q->QozFileType() == ftSQL && !q->IsLocalSQLite())
                dbOpen = true;
    }
    const bool offer =
        !dbOpen && (IsDlgEnabled(18) || !W.Settings().Bool(QStringLiteral("Phrase File"),
                                                           QStringLiteral("SQLServerSwitched")));
    fDiscovery.Searching = !fDiscovery.Suppressed && (waiting || offer);
    if (fUDPScan)
        fUDPScan->UpdateUDPEvent();
}

void TFileCommands::DoUDPServerFound(const QString &NewServer)
{
    W.DoLog(QStringLiteral("Phrase server found: ") + NewServer, 0);
    if (!FoundServers.contains(NewServer))
        FoundServers << NewServer;
    // A network file waiting without a server of its own takes the one found.
    if (W.PhraseFiles() && !W.PhraseFiles()->MainFile().IsLoading()) {
        const std::vector<TQozFile *> waiting = W.PhraseFiles()->MainFile().UDPWaitList();
        for (TQozFile *file : waiting)
            if (file->IsNetwork() && file->DoUDP() && file->ServerLocation().isEmpty() &&
                !file->Connected()) {
                file->SetLocation(NewServer, ftNetwork, true, false);
                file->SetDoUDP(true);
            }
    }
    ReevaluateDiscovery();
}

void TFileCommands::DoUDPSQLFound(const QString &NewServer)
{
    fDiscovery.Searching = false;
    struct TAtEnd {
        TFileCommands *F;
        ~TAtEnd() { F->ReevaluateDiscovery(); }
    } atEnd{this};
    if (!W.PhraseFiles() || W.PhraseFiles()->MainFile().IsLoading())
        return;
    for (TCustomQozFile *f : W.PhraseFiles()->MainFile().Files())
        if (auto *q = dynamic_cast<TQozFile *>(f); q && q->IsSaving())
            return;
    const TSQLServerAnswer answer = ParseSQLServerAnswer(NewServer);
    if (!answer.Valid)
        return;
    W.DoLog(QStringLiteral("Database server found: ") + answer.Host, 0);
    bool dbOpen = false;
    for (TCustomQozFile *f : W.PhraseFiles()->MainFile().Files())
        if (auto *q = dynamic_cast<TQozFile *>(f);
            q && q->QozFileType() == ftSQL && !q->IsLocalSQLite())
            dbOpen = true;
    if (!dbOpen) {
        // Any computer of the network can send such an answer, and the
        // phrases of its database may run macros: the user is asked every
        // time, also for the first server found, and once per answer.
        if (fDiscovery.KnownAnswers.contains(NewServer) || !IsDlgEnabled(18))
            return;
        fDiscovery.KnownAnswers << NewServer;
        const QString question =
            AppTextOr(2841, "A phrase database was found on the server %s. Open it?")
                .replace(QLatin1String("%s"), answer.Host);
        if (ShowOptionalMsgDlgText(18, question) != mrYes)
            return;
        const bool first =
            !W.Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("SQLServerSwitched"));
        if (!OpenSQLPhraseFile(answer.DatabaseLocation))
            return;
        if (first) {
            W.Settings().SetValue(QStringLiteral("Phrase File"),
                                  QStringLiteral("SQLServerSwitched"), true);
            W.SaveSettings();
        }
    }
    if (!answer.StatisticsLocation.isEmpty() &&
        W.Settings().Str(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase")).isEmpty()) {
        try {
            W.Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"),
                                  answer.StatisticsLocation);
            W.Stats().InitSQLStatsServer();
        } catch (const std::exception &e) {
            W.DoLog(QStringLiteral("Statistics database not set: ") + QString::fromUtf8(e.what()),
                    0);
        }
    }
}

bool TFileCommands::OpenSQLPhraseFile(const QString &Location)
{
    if (!W.PhraseFiles() || !W.PhraseFiles()->MainFile().GetConfigAllowed(true))
        return false;
    TMainFile &main = W.PhraseFiles()->MainFile();
    auto *file = dynamic_cast<TQozFile *>(
        main.InsertNew(main.LastChild(), dtFile, TranslateStr(2976), QString(), false));
    if (!file)
        return false;
    file->AskForPassword = true;
    if (file->SetLocation(Location, ftSQL, false, false) != 1) {
        W.DoLog(QStringLiteral("Phrase database not opened: ") + Location, 8);
        file->Delete(true);
        return false;
    }
    W.DoLog(QStringLiteral("Phrase database opened: ") + Location, 0);
    W.SaveSettings();
    return true;
}

} // namespace bvx
