#pragma once
// A private home for a main window under test: its folders in a temporary
// folder, the log kept in memory, and the options of a start without the
// hook library or window events.
#include "foundation/logger.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/tree_commands.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>

namespace bvx::test
{

// Lets the queued events of the window run.
inline void SettleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Lets go of the keys an earlier test's input left held. The offscreen
// platform takes the keys of the last input event as the ones the user holds:
// a click made with Ctrl+Alt would still hold them when the next test's
// window starts and asks whether to reset all settings. True when no key is
// held any more.
inline bool LetGoOfTheKeys()
{
    if (QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier) {
        QWidget receiver;
        QTest::keyRelease(&receiver, Qt::Key_Control);
    }
    return QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier;
}

// A new item at the end of Parent.
inline TCustomQozData *AddItem(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
{
    TCustomQozFolder *f = Parent->AsFolder();
    return f->InsertNew(f->LastChild(), Kind, QLatin1String(Name), QString(), false);
}

// The settings window closes as by Cancel as soon as it opens, for the tests
// of commands that open it; other modal windows run as they would.
struct TSettingsWindowCancels {
    int Opened = 0;
    TSettingsWindowCancels()
    {
        SetModalRunner([this](QDialog &D) {
            if (!D.inherits("bvx::TSettingsForm"))
                return D.exec();
            ++Opened;
            return int(IDCANCEL);
        });
    }
    ~TSettingsWindowCancels() { SetModalRunner({}); }
};

struct TWindowHome {
    QTemporaryDir Home;
    // The folders of the environment point back where they pointed before,
    // not into this home after it is gone.
    ~TWindowHome()
    {
        for (const auto &[name, value] : fSaved) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    // Call first in SetUp: the folders, the log and no key held.
    bool Prepare()
    {
        if (!Home.isValid() || !LetGoOfTheKeys())
            return false;
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            if (!fSaved.count(v))
                fSaved[v] = qEnvironmentVariableIsSet(v) ? qgetenv(v) : QByteArray();
            const QString folder = Home.path() + QLatin1Char('/') + QLatin1String(v);
            QDir().mkpath(folder);
            qputenv(v, QFile::encodeName(folder));
        }
        QDir().mkpath(Home.path() + QStringLiteral("/program"));
        LoggerMemoryMode = true;
        Log.SetActive(true);
        return true;
    }
    TMainWindowOptions Options(const QStringList &Extra = {}) const
    {
        TMainWindowOptions o;
        // The first-start question would wait for an answer at every first opening.
        o.Args = QStringList{QStringLiteral("-nohook"), QStringLiteral("-noeventhook"),
                             QStringLiteral("-nowizard")} +
                 Extra;
        o.ProgramFolder = Home.path() + QStringLiteral("/program");
        o.Removable = 0;
        return o;
    }
    // A started window that takes every question as Yes (or No) and shows no message.
    std::unique_ptr<TqozMWnd4> StartWindow(bool AnswerYes = true) const
    {
        const bool firstStart = !HasSettingsFile();
        auto w = std::make_unique<TqozMWnd4>(Options());
        w->AskUser = [AnswerYes](const QString &) { return AnswerYes; };
        w->ShowMessage = [](const QString &) {};
        w->FormCreate();
        w->WMWindowReady();
        if (firstStart && TwoTreesAtFirstStart)
            TwoTrees(*w);
        return w;
    }
    // The folder tree and the phrase list side by side, as the "2 Trees"
    // command switches to them; the next start keeps them.
    static void TwoTrees(TqozMWnd4 &W)
    {
        if (W.TreeCommands().SplitViewMode() != 1)
            W.NamedAction(QStringLiteral("TwoTreesAct"))->trigger();
    }
    // A new user's window shows one tree; the window's tests work on the
    // folder tree and the phrase list side by side, so a first start (no
    // settings file yet) switches to two trees, which the next start keeps.
    // A test of the new user's view clears this before its first start.
    bool TwoTreesAtFirstStart = true;
    bool HasSettingsFile() const
    {
        QDirIterator it(Home.path(), {QStringLiteral("config.xml")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    }
    // A phrase file saved as a whole (a first start's default file is a
    // database, which writes as it goes), opened in the window.
    TQozFile *AddFile(TqozMWnd4 &W, const QString &Name, const QString &FileName) const
    {
        TMainFile &main = W.PhraseFiles()->MainFile();
        auto *file = static_cast<TQozFile *>(main.InsertNew(main.LastChild(), dtFile, Name, QString(), false));
        if (file) {
            file->SetLocationPath(Home.filePath(FileName));
            file->LoadFile(false);
        }
        return file;
    }

private:
    std::map<std::string, QByteArray> fSaved; // null: was not set
};

} // namespace bvx::test
