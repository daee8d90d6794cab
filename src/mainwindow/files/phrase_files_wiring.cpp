#include "mainwindow/files/phrase_files_wiring.h"
#include "datatools/foreign_snippets.h"

// The trigger types stay out of this file: the special files' kind names clash with them.
#include "expansion/formatted_output.h"
#include "expansion/main_expansion_road.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/rich_controls.h"
#include "macroforms/richtext/rich_text_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "integrations/spreadsheet_reader.h"
#include "platform/ipc/window_messages.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include <QElapsedTimer>
#include <QLocale>

namespace bvx
{

// Spreadsheet sources of the data-fed folders read through the program's
// spreadsheet reader.
static void InstallDynamicSheetReader()
{
    TDynSheetReader &r = DynamicSheetReader();
    r.Open = [](const QString &FileName, int Sheet) { return OpenExcelSheet(FileName, Sheet); };
    r.Close = [] { CloseExcel(); };
    r.LastError = [] { return LastSpreadsheetError(); };
    r.Cell = [](int Row, int Col) { return GetExcelCellText(Row, Col); };
    r.LastRow = [] { return GetExcelLastRow(); };
    r.LastColumn = [] { return GetExcelLastColumn(); };
}

// Phrase files tell the main window through its message handle.
class TPhraseFilesWiring::TWindowChannel : public MainWindowChannel
{
public:
    explicit TWindowChannel(intptr_t Window) : fWindow(Window) {}
    void PostMessage(int msg, qintptr wParam, qintptr lParam) override
    {
        if (fWindow)
            PostWindowMessage(fWindow, uint32_t(msg), uintptr_t(wParam), intptr_t(lParam));
    }
    void SendMessage(int msg, qintptr wParam, qintptr lParam) override
    {
        if (fWindow)
            SendWindowMessage(fWindow, uint32_t(msg), uintptr_t(wParam), intptr_t(lParam));
    }

private:
    intptr_t fWindow;
};

TPhraseFilesWiring::TPhraseFilesWiring(TEventMonitor &Monitor, TOptions Options)
    : fOptions(std::move(Options)), fSink(Monitor), fRichText(std::make_unique<TRichTextServices>()),
      fChannel(std::make_unique<TWindowChannel>(fOptions.Window))
{
    // Phrases with embedded controls show them live from the first phrase on.
    RegisterRichTextClasses();
    DataModelServices &s = Services();
    s.triggers = &fSink;
    s.richText = fRichText.get();
    // Formatted phrases run through their formatted document.
    RichFormRunner() = &ExecuteRichForm;
    s.settings.PortableMode = fOptions.Portable;
    s.tempFolder = fOptions.TempFolder;
    PhraseFileServices &f = FileServices();
    f.window = fChannel.get();
    f.DataFolder = fOptions.UserDataFolder;
    f.StoreSecret = fOptions.StoreSecret;
    f.LookupSecret = fOptions.LookupSecret;
    f.MakeBackup = [](TQozFile *File, bool Async) { return File->MakeBackup(Async); };
    f.AskRetry = [](const QString &Caption, const QString &Text) {
        return ShowMessageBox(nullptr, Text, Caption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
    };
    // What another program saved into a shared file meanwhile comes in first.
    f.CheckMergeFile = [](TQozFile *File) { File->CheckMergeFile(); };
    f.ShowError = [this](const QString &Caption, const QString &Text) {
        Log(Caption + QStringLiteral(": ") + Text, 8);
        if (fOptions.ShowError)
            fOptions.ShowError(Caption, Text);
    };
    // Database phrase files (the first start's default file among them).
    fDatabaseStore = std::make_unique<TDatabaseFileStore>();
    f.database = fDatabaseStore.get();
    WindowFactory().Register<TPassDlg>([] { return std::make_unique<TPassDlg>(); });
    f.AskPassword = [](TPasswordRequest &R) {
        bool remember = R.DoSave, reset = R.DoReset;
        QString typed;
        const int r = ShowPasswordDlg(R.Prompt, R.FileDesc, R.ShowWarning, remember, reset, typed,
                                      R.ShowNoPassword, R.CanSave, R.CanReset);
        R.DoSave = remember;
        R.DoReset = reset;
        R.Password = typed;
        return r == mrOk ? paOK : r == mrIgnore ? paNoPassword : paCancel;
    };
    LoadLanguageAbbreviations();
    RegisterPhraseFileKind();
    RegisterExtendedFileKind();
    RegisterDynamicFolderKind();
    InstallDynamicSheetReader();
    DynamicSnippetConverter() = [](const QString &Text) { return ConvertFillInSnippet(Text); };
    fMain = std::make_unique<TMainFile>(fOptions.DirTree, fOptions.PhraseTree, fOptions.UserName,
                                        QString(), QString());
    fMain->AfterConstruction();
    fMain->Events.OnLog = [this](const QString &Text, int ErrNum) { Log(Text, ErrNum > 1 ? 8 : 0); };
}

TPhraseFilesWiring::~TPhraseFilesWiring()
{
    fMain.reset();
    if (Services().triggers == &fSink)
        Services().triggers = nullptr;
    if (Services().richText == fRichText.get())
        Services().richText = nullptr;
    RichFormRunner() = nullptr;
    if (FileServices().window == fChannel.get())
        FileServices().window = nullptr;
    FileServices().ShowError = nullptr;
    if (FileServices().database == fDatabaseStore.get())
        FileServices().database = nullptr;
    FileServices().AskPassword = nullptr;
    FileServices().MakeBackup = nullptr;
    FileServices().SharedConfig = nullptr;
    FileServices().AskRetry = nullptr;
    FileServices().CheckMergeFile = nullptr;
    FileServices().StoreSecret = nullptr;
    FileServices().LookupSecret = nullptr;
    WindowFactory().Unregister<TPassDlg>();
}

void TPhraseFilesWiring::LoadLanguageAbbreviations()
{
    // Upper-case ISO 639 code → the language's name without its part in parentheses.
    QMap<QString, QString> &table = LanguageAbbreviations();
    table.clear();
    for (int l = int(QLocale::Abkhazian); l <= int(QLocale::LastLanguage); ++l) {
        const auto language = QLocale::Language(l);
        const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1).toUpper();
        if (code.isEmpty() || table.contains(code))
            continue;
        const QString name = QLocale::languageToString(language).section(u'(', 0, 0).trimmed();
        if (!name.isEmpty())
            table.insert(code, name);
    }
}

void TPhraseFilesWiring::Log(const QString &Text, int MsgType) const
{
    if (fOptions.Log)
        fOptions.Log(Text, MsgType);
}

void TPhraseFilesWiring::ApplySettings(const TSettings &Settings)
{
    const QString ex = QStringLiteral("Expert"), pf = QStringLiteral("Phrase File");
    DataModelSettings &s = Services().settings;
    s.CharsBefore = Settings.Str(ex, QStringLiteral("CharsBefore"));
    s.CharsAfter = Settings.Str(ex, QStringLiteral("CharsAfter"));
    s.UseClbFrom = Settings.Int(ex, QStringLiteral("UseClbFrom"));
    s.CachePhraseContent = Settings.Bool(pf, QStringLiteral("CachePhraseContent"));
    s.LoadAllSQLData = Settings.Bool(pf, QStringLiteral("LoadAllSQLData"));
    s.DoSQLStats = Settings.Bool(pf, QStringLiteral("DoSQLStats"));
    FileServices().BackupRoot = Settings.Str(pf, QStringLiteral("BackupPath"));
    FileServices().BackupCount = Settings.Int(pf, QStringLiteral("BackupCountSQL"));
    TTriggerRegistrySink::SetDelimiters(s.CharsBefore, s.CharsAfter);
    // Formatted documents built for conversion and macro colours.
    TRichMacroSettings &r = RichMacroSettings();
    const QString ui = QStringLiteral("UI");
    r.DefaultFontSize = Settings.Int(ui, QStringLiteral("PlainFontSize"));
    r.DefaultFontName = Settings.Str(ui, QStringLiteral("PlainFontName"));
    r.DefaultFontStyle = Settings.Str(ui, QStringLiteral("PlainFontStyle"));
    r.HTMLFontConversionType = Settings.Int(ui, QStringLiteral("HTMLFontConversionType"));
    r.MacroColorMode = Settings.Int(QStringLiteral("Edit"), QStringLiteral("MacroColorMode"));
    r.AllowRemotePictures = Settings.Bool(ui, QStringLiteral("HTMLRemotePictures"));
}

void TPhraseFilesWiring::LoadFileList(const QString &ListXml)
{
    QElapsedTimer timer;
    timer.start();
    const QString list = ListXml.trimmed();
    const QString xml = list.startsWith(QLatin1String("<phrases"))
                            ? list
                            : QStringLiteral("<phrases>") + list + QStringLiteral("</phrases>");
    fListLoaded = false;
    try {
        fMain->LoadFromXML(xml);
        fListLoaded = true;
    } catch (const std::exception &e) {
        // A broken list leaves the files read so far open.
        Log(QStringLiteral("Phrase file list not loaded: ") + QString::fromUtf8(e.what()), 8);
    }
    fFilesLoaded = fMain->FilesCount();
    Log(QStringLiteral("Phrase files loaded: %1 files, %2 autotexts in %3 ms")
            .arg(fFilesLoaded)
            .arg(fSink.AutotextCount())
            .arg(timer.elapsed()),
        0);
}

QString TPhraseFilesWiring::FileListXml()
{
    return QStringLiteral("<phrases>") + QString::fromUtf8(fMain->SaveFileList()) +
           QStringLiteral("</phrases>");
}

TQozFile *TPhraseFilesWiring::OpenLocalPhraseFile(const QString &Path)
{
    if (Path.isEmpty() || !fMain->GetConfigAllowed(true))
        return nullptr;
    const bool database = Path.endsWith(QLatin1String(".qozdb"), Qt::CaseInsensitive);
    auto *file = dynamic_cast<TQozFile *>(
        fMain->InsertNew(fMain->LastChild(), dtFile, TranslateStr(2976), QString(), false));
    if (!file)
        return nullptr;
    file->AskForPassword = true;
    const int answer = database ? file->SetLocation(QStringLiteral("12|") + Path, ftSQL, false, false)
                                : file->SetLocation(Path, ftLocal, false, false);
    if (answer != 1) {
        Log(QStringLiteral("Phrase file not opened: ") + Path, 8);
        file->Delete(true);
        return nullptr;
    }
    fFilesLoaded = fMain->FilesCount();
    Log(QStringLiteral("Phrase file opened: ") + Path, 0);
    return file;
}

void TPhraseFilesWiring::FillRoadPorts(TRoadPorts &Ports)
{
    Ports.FindAutotext = [this](const QString &Autotext) {
        QList<TQozData *> out;
        for (TCustomQozData *n : fSink.NodesWithAutotext(Autotext))
            if (auto *d = dynamic_cast<TQozData *>(n); d && !d->IsInTrash())
                out << d;
        return out;
    };
    const auto byPath = [this](const QString &Path) -> TQozData * {
        if (Path.isEmpty())
            return nullptr;
        return dynamic_cast<TQozData *>(fMain->FindDataByPath(Path, true));
    };
    Ports.FindById = byPath;
    Ports.FindByPath = byPath;
    Ports.DataBusy = [this] { return fMain->IsLoading(); };
}

} // namespace bvx
