// Files of other programs dropped on a folder of the trees. Phrase archives
// are read in by the item moves; every other file becomes a phrase: known
// content (text, formatted text, web pages, pictures, tables) the way the
// user chooses once, anything else as a phrase that opens the file.
#include "mainwindow/files/migration_wiring.h"
#include "mainwindow/items/new_items.h"
#include "datatools/main_data_tools.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "editors/dyn_source_dialog.h"
#include "editors/item_dialogs.h"
#include "editors/reduced_picture.h"

#include "foundation/text_chars.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/desktop/launcher.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>

namespace bvx
{

namespace
{

// Content read into a phrase stays below this; larger files are embedded.
constexpr qint64 kMaxDroppedContent = 64LL * 1024 * 1024;

// Index of the drop question in the optional messages.
constexpr int kDropQuestion = 42;

// More files than this left after an answer for all show the progress.
constexpr int kDropProgressAbove = 10;

// The progress of a drop: the file's name, its number and the count.
QString DropProgressText(const QString &FileName, int Number, int Count)
{
    QString t = AppTextOr(6200, "Adding %s (%d of %d)...");
    const auto put = [&t](QLatin1String Mark, const QString &Value) {
        if (const qsizetype at = t.indexOf(Mark); at >= 0)
            t.replace(at, Mark.size(), Value);
    };
    put(QLatin1String("%s"), QFileInfo(FileName).fileName());
    put(QLatin1String("%d"), QString::number(Number));
    put(QLatin1String("%d"), QString::number(Count));
    return t;
}

bool ExtIn(const QString &Ext, std::initializer_list<const char *> List)
{
    for (const char *e : List)
        if (Ext == QLatin1String(e))
            return true;
    return false;
}

// The kinds a drop asks about; word-processor documents have no converter
// of their own here and are opened instead.
bool KnownContentExt(const QString &Ext)
{
    return ExtIn(Ext, {"txt", "csv", "rtf", "htm", "html", "bmp", "xls", "xlsx", "jpg", "jpeg",
                       "gif", "png", "tif", "tiff", "sqx"});
}

// The table files a data-fed folder reads.
bool TableFileExt(const QString &Ext)
{
    return ExtIn(Ext, {"csv", "txt", "xls", "xlsx"});
}

bool TextDocumentExt(const QString &Ext)
{
    return ExtIn(Ext, {"txt", "doc", "docx"});
}

// A settings file: the program's own "config.xml" or one the settings
// window exported.
bool SettingsDropFile(const QFileInfo &Info)
{
    return Info.isFile() && TNewItems::IsSettingsFile(Info.fileName());
}

// Phrase files, other programs' snippet files and migration packages: taken
// by the import, never turned into a phrase here.
bool SpecialDropFile(const QFileInfo &Info)
{
    const QString ext = Info.suffix().toLower();
    return TNewItems::IsPhraseFileExt(ext) || TNewItems::IsForeignSnippetExt(ext) ||
           TNewItems::IsMigrationFile(Info.fileName());
}

} // namespace

bool TNewItems::IsMigrationFile(const QString &FileName)
{
    return QFileInfo(FileName).suffix().compare(QLatin1String("qozmigration"), Qt::CaseInsensitive) == 0;
}

bool TNewItems::IsSettingsFile(const QString &FileName)
{
    const QFileInfo info(FileName);
    return info.fileName().compare(QLatin1String("config.xml"), Qt::CaseInsensitive) == 0 ||
           info.suffix().compare(QLatin1String("pcf"), Qt::CaseInsensitive) == 0;
}

bool TNewItems::IsPhraseFileExt(const QString &Ext)
{
    const QString e = Ext.startsWith(u'.') ? Ext.mid(1).toLower() : Ext.toLower();
    return ExtIn(e,
                 {"qzp", "qz3", "atx", "textexpander", "qza", "qzi", "tbv", "qozdb", "qozdbupd"});
}

bool TNewItems::IsForeignSnippetExt(const QString &Ext)
{
    const QString e = Ext.startsWith(u'.') ? Ext.mid(1).toLower() : Ext.toLower();
    return ExtIn(e, {"gtx", "dta", "textexpander", "texter", "ahk", "glo", "spf", "bvy"});
}

TCustomQozData *TNewItems::CreateDynamicFolderFromFile(const QString &FileName, TCustomQozFolder *Folder,
                                                       TCustomQozData *After)
{
    if (!Folder)
        return nullptr;
    const QFileInfo info(FileName);
    auto *dyn = dynamic_cast<TQozDynamicFolder *>(
        Folder->InsertNew(After, dtDynamicFolder, info.completeBaseName(), QString(), true));
    if (!dyn)
        return nullptr;
    const QString ext = info.suffix().toLower();
    const bool sheet = ext == u"xls" || ext == u"xlsx";
    TDynConnectionDlg dlg(&W);
    dlg.Translate();
    dlg.SetConnectionString(QStringLiteral("DriverID=%1;FileName=%2;")
                                .arg(sheet ? QStringLiteral("MSExcel") : QStringLiteral("CSV"), FileName));
    dlg.DynCheck->hide();
    if (dlg.DoPreview(false, false, !sheet)) {
        dyn->SetConnectionString(dlg.ConnectionString());
        dyn->SetQueryString(dlg.QueryString());
        dyn->SetFieldDefinitions(dlg.FieldMap());
        dyn->Refresh(false, false, false, nullptr);
    }
    if (dyn->ConnectionString().isEmpty()) {
        dyn->Delete(false);
        return nullptr;
    }
    dyn->SaveAllSQL(false);
    return dyn;
}

TCustomQozData *TNewItems::AddDroppedFilePhrase(const QString &FileName, int Action,
                                                TCustomQozFolder *Folder, TCustomQozData *After)
{
    if (!Folder || !W.PhraseFiles())
        return nullptr;
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    QString desc =
        ReplaceControlChars(QStringView(info.isDir() ? info.fileName() : info.completeBaseName())
                                .left(maxDescLength))
            .trimmed();
    if (desc.isEmpty())
        desc = info.fileName().left(maxDescLength);
    if (!desc.isEmpty())
        desc[0] = desc[0].toUpper();
    // Content of a kind a phrase cannot show, or too large, is embedded.
    if (Action == 7 && (info.isDir() || !info.isFile()))
        Action = 2;
    if (Action == 7 && (info.size() > kMaxDroppedContent || ExtIn(ext, {"xls", "xlsx", "sqx"})))
        Action = 0;
    if (Action == 0 && !info.isFile())
        Action = 2;
    // A large picture asks before its phrase is made: Cancel leaves nothing
    // behind, not even for the time of the question.
    const bool largePicture = Action == 7 &&
                              ExtIn(ext, {"bmp", "jpg", "jpeg", "gif", "png", "tif", "tiff"}) &&
                              info.size() > kReducePictureAbove;
    if (largePicture && fDropPictureAnswer < 2)
        fDropPictureAnswer = ShowImageSizeDlg(FileName, info.size(), &W);
    if (largePicture && fDropPictureAnswer == isCancel)
        return nullptr;
    TMainFile &main = W.PhraseFiles()->MainFile();
    auto *phrase = dynamic_cast<TQozPhrase *>(
        Folder->InsertNew(After, dtPhrase, desc, main.GetUserName(), true));
    if (!phrase)
        return nullptr;
    if (Action == 7 || Action == 0) {
        switch (PhraseDataFromFile(FileName, phrase, Action == 0)) {
        case TFileContent::Unreadable:
            fDropUnreadable << QDir::toNativeSeparators(FileName);
            [[fallthrough]];
        case TFileContent::Cancelled:
            phrase->Delete(false);
            return nullptr;
        default:
            return phrase;
        }
    }
    if (Action == 1)
        phrase->SetData(GetInsertFileMacro(FileName), {}, false, false, {}, {}, nullptr, nullptr,
                        {});
    else
        phrase->SetData(GetOpenFileMacro(FileName), {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(false);
    return phrase;
}

QList<TCustomQozData *> TNewItems::ProcDroppedFiles(const QStringList &Files,
                                                    TCustomQozFolder *Folder, TCustomQozData *After)
{
    QList<TCustomQozData *> placed;
    if (!Folder || !W.PhraseFiles())
        return placed;
    bool forAll = false;
    fDropPictureAnswer = 0;
    fDropUnreadable.clear();
    // Many files taken by one answer for all show how far the drop is.
    bool progress = false;
    const int progressStep = std::max(1, int(Files.size()) / 100);
    // Settings files and refused files end with a word of their own.
    bool cancelled = false, toldOf = false;
    // Files only the import takes: named to the user once the drop is over.
    QStringList notTaken;
    TCustomQozData *after = After;
    for (int i = 0; i < Files.size(); ++i) {
        const QString &name = Files.at(i);
        if (name.isEmpty())
            continue;
        if (progress) {
            if (W.StatusBar().ProgressCancelRequested) {
                W.DoLog(QStringLiteral("Drop cancelled at: ") + name, 0);
                cancelled = true;
                break;
            }
            // Shown again every 1/100 of the drop and with its last file: a
            // redraw for every one of a thousand files would cost more than
            // the files themselves.
            if ((i + 1) % progressStep == 0 || i + 1 == Files.size()) {
                W.StatusBar().UpdateWaitText(DropProgressText(name, i + 1, int(Files.size())));
                W.StatusBar().UpdateWaitProgress(i + 1);
            }
        }
        const QFileInfo info(name);
        if (!info.exists())
            continue;
        if (SettingsDropFile(info)) {
            // Loaded once the drop is over: the new settings reload the
            // phrase files the drop is working in.
            if (W.Confirm(TranslateStrOr(
                            3208,
                            "Load the settings of this file? They replace your current settings.") +
                        QStringLiteral("\n") + name))
                QTimer::singleShot(0, this, [this, name] {
                    const bool loaded = W.LoadSettings(false, name, true);
                    W.DoLog(QStringLiteral("Settings from a dropped file %1: %2")
                              .arg(loaded ? QStringLiteral("loaded") : QStringLiteral("refused"),
                                   name),
                          0);
                });
            toldOf = true;
            continue;
        }
        if (TNewItems::IsMigrationFile(name)) {
            // Restored once the drop is over: the restore reloads the phrase
            // files the drop is working in.
            QTimer::singleShot(0, this, [this, name] { AskAndLoadMigrationFile(W, name); });
            toldOf = true;
            continue;
        }
        if (SpecialDropFile(info) && W.DataTools().CanImport(name)) {
            // A phrase file or another program's snippets: read by the import
            // of their kind.
            bool alreadyOpen = false;
            TCustomQozData *made =
                W.DataTools().DoImport(name, Folder, after, alreadyOpen, false, false, false, false);
            W.DoLog(QStringLiteral("Dropped file imported: %1 (%2)")
                        .arg(name, made ? made->NonEmptyDescription() : QStringLiteral("nothing")),
                    0);
            toldOf = true;
            continue;
        }
        if (SpecialDropFile(info)) {
            W.DoLog(QStringLiteral("Dropped file not imported: ") + name, 1);
            notTaken << QDir::toNativeSeparators(name);
            continue;
        }
        const QString ext = info.suffix().toLower();
        const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
        int action = 2;
        if (info.isFile() && KnownContentExt(ext)) {
            const int remembered = GetExtAction(dotExt);
            if (remembered >= 0)
                fLastDDAct = remembered;
            if (ext == u"sqx") {
                action = 0;
            } else if (!IsDlgEnabled(kDropQuestion) || remembered >= 0 ||
                       (forAll && (fLastDDAct != 3 || TextDocumentExt(ext)))) {
                action = fLastDDAct;
            } else {
                // Only the ways a phrase of this program can take are offered.
                const int answer =
                    ShowDropActionDlg(name, int(Files.size() - i), true, false, false, false,
                                      TableFileExt(ext), true, false, false, forAll);
                if (answer < 0) {
                    W.DoLog(QStringLiteral("Drop cancelled at: ") + name, 0);
                    cancelled = true;
                    break;
                }
                fLastDDAct = answer;
                action = answer;
                if (forAll && Files.size() - i - 1 > kDropProgressAbove && !progress) {
                    progress = true;
                    W.StatusBar().StartWaitProgress(
                        DropProgressText(name, i + 1, int(Files.size())), true, int(Files.size()));
                    W.StatusBar().UpdateWaitProgress(i + 1);
                }
            }
            // A table file feeds a new data-fed folder.
            if (action == 6 && TableFileExt(ext)) {
                if (TCustomQozData *dyn = CreateDynamicFolderFromFile(name, Folder, after)) {
                    W.DoLog(QStringLiteral("Dropped file as a dynamic folder: ") + name, 0);
                    placed << dyn;
                    after = dyn;
                }
                continue;
            }
            // Learning and directory imports are no phrase: the file is
            // opened instead.
            if (action >= 3 && action <= 6)
                action = 2;
        }
        if (action == 999)
            continue;
        if (TCustomQozData *phrase = AddDroppedFilePhrase(name, action, Folder, after)) {
            W.DoLog(QStringLiteral("Dropped file as a phrase (%1): %2").arg(action).arg(name), 0);
            placed << phrase;
            after = phrase;
        }
    }
    if (progress)
        W.StatusBar().StopWaitProgress();
    if (!placed.isEmpty()) {
        // The first new item is pointed out once the trees show it: a drop
        // adds its items inside one change of the file, and the phrase list
        // follows a selected folder after its selection delay.
        auto *file = dynamic_cast<TQozFile *>(placed.first()->ParentFile());
        const int id = placed.first()->ID();
        QTimer::singleShot(300, this, [this, file, id] {
            if (!W.PhraseFiles() || !file)
                return;
            const std::vector<TCustomQozFile *> &open = W.PhraseFiles()->MainFile().Files();
            if (std::find(open.begin(), open.end(), static_cast<TCustomQozFile *>(file)) ==
                open.end())
                return;
            if (TCustomQozData *first = file->GetDataByID(id)) {
                W.DoLog(QStringLiteral("Dropped item pointed out: ") + first->NonEmptyDescription(),
                      0);
                W.HelpBubbles().ShowNodeHint(first, 0);
            }
        });
    }
    if (!notTaken.isEmpty())
        W.ShowErrorMessage(
            AppTextOr(5450, "These files are phrase files or other programs' snippet files and "
                            "were not added as phrases:\n%s")
                .replace(QLatin1String("%s"), notTaken.join(u'\n')));
    if (!fDropUnreadable.isEmpty()) {
        toldOf = true;
        W.ShowErrorMessage(AppTextOr(6201, "These files could not be read and were not added:\n%s")
                               .replace(QLatin1String("%s"), fDropUnreadable.join(u'\n')));
        fDropUnreadable.clear();
    }
    if (placed.isEmpty() && !cancelled && !toldOf) {
        W.DoLog(QStringLiteral("Nothing added by the drop"), 0);
        W.Tray().ShowBubble(AppTextOr(887, "Nothing was added."), 0, false);
    }
    return placed;
}

} // namespace bvx
