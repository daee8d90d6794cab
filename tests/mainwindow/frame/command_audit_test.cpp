// Every command a new user can reach does something. The real main window
// (offscreen, a new user's home) is walked: the ribbon's buttons and "More"
// menus, the tray menu, the trees' and comments' context menus, the column
// menu, the phrase editor's menu and the pop-up's button menus. Each shown and enabled command is
// triggered with a prepared selection (a phrase, a folder, the trash with a
// deleted phrase, the phrase file, a special file); it has to reach a handler
// that does something the user or the program can see: a dialog or message,
// a menu, a changed tree, setting, clipboard or window, a program started,
// or a log line of its own. A line that only records a command as not built
// does not count. The texts of every dialog, message and question a command
// opens are sentences of the program.
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/text_faults.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Commands offered to nobody until the work behind them is built: the window
// hides them, or shows them disabled with the reason in the tool tip.
// clang-format off
const std::set<QString> kHiddenUntilBuilt = {
    // The FTP and snippet-folder files.
    "NewFTPFileAct", "OpenFTPFileAct", "OpenTE5FileAct",
    // Import, export and print.
    "ImportMenu", "ImportDAAct",
    "TextExpImportAct", "GhostAct", "ImpWizAct",
    "Export1", "Export3",
    // The sync options.
    "OfflineAct", "OfflineRibbonAct", "SyncOptsAct"};
// clang-format on

// Commands the walk leaves out, each shown to work elsewhere: Exit ends the
// window (checked at the end of the walk on a window of its own).
const std::set<QString> kNotWalked = {"ExitMenu"};

// Entries of the pop-up's button menus that act on the pop-up entry they
// were opened on (its phrase, its level): without a pop-up shown they have
// nothing to do, and the pop-up tests drive them on a live one. Here they
// only must not end in a command that is not built.
const std::set<QString> kNeedLivePopup = {"CustomHintItem", "ExecPhraseExtraItem",
                                          "SetExtraBtnLevelItem"};

// Commands that show their work only from a state another command makes
// first: the default size after a bigger one, left alignment after right.
const std::map<QString, QString> kFirst = {{"FontDefaultAct", "FontBiggerAct"},
                                           {"rvActionAlignLeft1", "rvActionAlignRight1"}};

// A command found in one of the window's menus or bars.
struct TFound {
    QString Where;
    QAction *Action = nullptr;
};

QString NameOf(const QAction *A)
{
    return A->objectName().isEmpty() ? QString(A->text()).remove(u'&') : A->objectName();
}

void AddMenu(std::vector<TFound> &Out, const QString &Where, QMenu *Menu)
{
    if (!Menu)
        return;
    emit Menu->aboutToShow();
    for (QAction *a : Menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            AddMenu(Out, Where + u'/' + NameOf(a), a->menu());
        else
            Out.push_back({Where, a});
    }
    emit Menu->aboutToHide();
}

// What the user can see of the window and the program, for a before and after.
struct TSnapshot {
    QStringList Widgets;
    QString Clipboard;
    QSet<QWidget *> TopLevels;
    QStringList Editor, Trees;
    bool operator==(const TSnapshot &) const = default;
};

class CommandAudit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fBin.isValid());
        // Addresses and folders the commands open go to a stand-in of the
        // desktop's opener, which notes them.
        fOpened = fBin.filePath(QStringLiteral("opened.txt"));
        QFile opener(fBin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(fOpened).toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The mail program's compose window, as a record too.
        QFile composer(fBin.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(composer.open(QIODevice::WriteOnly));
        composer.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(fOpened).toUtf8());
        composer.close();
        composer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(fBin.path()) + ':' + fPath);
        SetModalRunner([this](QDialog &D) {
            fDialogs << D.metaObject()->className() + QStringLiteral(" ") + D.windowTitle();
            // Its texts as it shows.
            D.show();
            QApplication::processEvents();
            CheckTexts(test::TextsOf(&D));
            // Its title shows whole in the title bar.
            if (D.width() < TitleRoom(D))
                fTextFaults[fCurrent].insert(QStringLiteral("the title \"%1\" is cut: %2 of %3 px")
                                                 .arg(D.windowTitle())
                                                 .arg(D.width())
                                                 .arg(TitleRoom(D)));
            D.hide();
            return int(mrCancel);
        });
        SetMessageSink([this](QWidget *, const QString &Text, const QString &Caption, int) {
            fDialogs << QStringLiteral("message: ") + Text;
            CheckTexts({Text, Caption});
            return IDCANCEL;
        });
        // Dialogs shown without the runner (colour, file and input dialogs)
        // and menus are closed as they come up.
        fCloser.setInterval(20);
        QObject::connect(&fCloser, &QTimer::timeout, [this] { CloseWhatCameUp(); });
    }
    void TearDown() override
    {
        fCloser.stop();
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
        fHome.reset();
        qputenv("PATH", fPath);
        Log.SetActive(false);
    }

    // Texts the command being triggered showed that are not sentences.
    void CheckTexts(const QStringList &Texts)
    {
        for (const QString &f : test::TextFaults(Texts))
            fTextFaults[fCurrent].insert(f);
    }

    void CloseWhatCameUp()
    {
        if (QWidget *m = QApplication::activeModalWidget()) {
            fDialogs << m->metaObject()->className() + QStringLiteral(" ") + m->windowTitle();
            CheckTexts(test::TextsOf(m));
            if (auto *d = qobject_cast<QDialog *>(m))
                d->done(QDialog::Rejected);
            else
                m->close();
        }
        if (QWidget *p = QApplication::activePopupWidget()) {
            fDialogs << QStringLiteral("menu ") + p->objectName();
            p->close();
        }
    }

    // A new user's window, shown, with the items the contexts select.
    void Start()
    {
        fWnd.reset();
        fHome = std::make_unique<test::TWindowHome>();
        ASSERT_TRUE(fHome->Prepare());
        // The language data the build puts beside the program: the texts
        // are those a user reads.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                                fHome->Home.path() + QStringLiteral("/program/qozlang.dat")));
        fWnd = fHome->StartWindow(false);
        fWnd->AskUser = [this](const QString &Q) {
            fDialogs << QStringLiteral("question: ") + Q;
            CheckTexts({Q});
            return false;
        };
        fWnd->ShowMessage = [this](const QString &T) {
            fDialogs << QStringLiteral("message: ") + T;
            CheckTexts({T});
        };
        fWnd->OpenUrl = [this](const QString &U) { fDialogs << QStringLiteral("address: ") + U; };
        fWnd->resize(1280, 800);
        fWnd->show();
        // Every changed setting counts.
        auto old = fWnd->Settings().OnChanged;
        fWnd->Settings().OnChanged = [this, old](const TSettingKey &K, const QVariant &O,
                                                 const QVariant &N) {
            ++fChanges;
            if (old)
                old(K, O, N);
        };
        for (QAbstractItemModel *m :
             {static_cast<QAbstractItemModel *>(&fWnd->PhraseViews()->DirModel()),
              static_cast<QAbstractItemModel *>(&fWnd->PhraseViews()->ListModel())}) {
            for (auto signal :
                 {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                QObject::connect(m, signal, fWnd.get(), [this] { ++fChanges; });
            QObject::connect(m, &QAbstractItemModel::dataChanged, fWnd.get(),
                             [this] { ++fChanges; });
            QObject::connect(m, &QAbstractItemModel::modelReset, fWnd.get(),
                             [this] { ++fChanges; });
            QObject::connect(m, &QAbstractItemModel::layoutChanged, fWnd.get(),
                             [this] { ++fChanges; });
        }
        QObject::connect(fWnd->PhraseViews(), &TPhraseViews::CurrentItemChanged, fWnd.get(),
                         [this] { ++fChanges; });
        // The pop-up's button menus come with their first use: a right click
        // on a scroll button makes them.
        fCloser.start();
        fWnd->PopupCommands().CursorPopupUpDownMouse(nullptr, 10, 10);
        test::SettleEvents();
        CloseWhatCameUp();
        fCloser.stop();
        test::SettleEvents();
    }

    TQozFile *File() const { return fWnd->PhraseFiles()->MainFile().MainPhraseFile(); }

    TCustomQozData *Child(TCustomQozData *Folder, const QString &Name) const
    {
        if (!Folder || !Folder->AsFolder())
            return nullptr;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    TCustomQozData *Ensure(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        if (TCustomQozData *d = Child(Parent, QLatin1String(Name)))
            return d;
        TCustomQozData *d = test::AddItem(Parent, Kind, Name);
        if (d)
            d->SaveAllSQL(true);
        return d;
    }

    enum TContext { cxPhrase, cxFolder, cxTrash, cxFile, cxSpecial, cxCount };
    static const char *ContextName(int C)
    {
        static const char *const names[] = {"a phrase in the list", "a folder in the tree",
                                            "the trash", "the phrase file", "a special file"};
        return names[C];
    }

    // The context's item selected as a user would; false when the window
    // cannot give it any more (a new window is started then).
    bool Prepare(int Context)
    {
        if (!fWnd || !fWnd->isVisible() || !File() ||
            !fWnd->PhraseViews()->PhrasesTree()->isVisible())
            return false;
        TPhraseViews *v = fWnd->PhraseViews();
        TQozFile *file = File();
        TCustomQozData *folder = Ensure(file, dtFolder, "Letters");
        // The phrase between two others: it moves up and down.
        Ensure(folder, dtPhrase, "Opening");
        TCustomQozData *phrase = Ensure(folder, dtPhrase, "Greeting");
        TCustomQozData *second = Ensure(folder, dtPhrase, "Farewell");
        Ensure(folder, dtFolder, "Drafts");
        if (!folder || !phrase || !second)
            return false;
        TCustomQozData *target = nullptr;
        bool inList = false;
        switch (Context) {
        case cxPhrase:
            target = phrase;
            inList = true;
            break;
        case cxFolder:
            target = folder;
            break;
        case cxTrash: {
            TCustomQozFolder *trash = file->GetTrashFolder();
            if (!trash)
                return false;
            if (!trash->FirstChild()) {
                TCustomQozData *gone = Ensure(folder, dtPhrase, "Old note");
                if (!gone || !gone->MoveToTrash(gone->IsSQL()))
                    return false;
            }
            target = trash;
            break;
        }
        case cxFile:
            target = file;
            break;
        case cxSpecial:
            for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
                if (f->DataType() == dtExtendedFile)
                    target = f;
            break;
        }
        if (!target)
            return false;
        v->DirModel().Flush();
        if (v->SelectDataNode(target, true, true, !inList) < 0)
            return false;
        test::SettleEvents();
        if (inList) {
            // A sort by a column that an earlier command chose ends: the
            // list stands in the order made by hand, as a new user's does.
            v->ResetPhraseSortOrder();
            v->PhrasesTree()->setFocus();
            v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        } else {
            v->DirTree()->setFocus();
            v->LastFocusTree = TPhraseViews::ttDirTree;
        }
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
        return v->GetCurrentData() == target;
    }

    // Every command the window shows now, where it shows it.
    std::vector<TFound> ShownCommands()
    {
        std::vector<TFound> found;
        TRibbon *ribbon = fWnd->Ribbon();
        for (TRibbonGroup *g : ribbon->findChildren<TRibbonGroup *>()) {
            if (g->isHidden())
                continue;
            const QString where = QStringLiteral("ribbon ") + g->objectName();
            for (QAction *a : g->Bar()->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                if (auto *wa = qobject_cast<QWidgetAction *>(a)) {
                    if (auto *more = qobject_cast<QToolButton *>(wa->defaultWidget()))
                        AddMenu(found, where + QStringLiteral("/More"), more->menu());
                    continue;
                }
                if (a->menu())
                    AddMenu(found, where + u'/' + NameOf(a), a->menu());
                else
                    found.push_back({where, a});
            }
        }
        fWnd->Tray().TrayRightPopupPopup();
        AddMenu(found, QStringLiteral("tray menu"), fWnd->Tray().TrayRightPopup());
        TTreeMenus *menus = fWnd->TreeMenus();
        if (menus->BeforePopup)
            menus->BeforePopup();
        AddMenu(found, QStringLiteral("tree menu ") + menus->CurrentPopup()->objectName(),
                menus->CurrentPopup());
        menus->UpdateColumnMenu();
        AddMenu(found, QStringLiteral("column menu"), menus->ColPopup());
        if (fWnd->Detail().ComPopup) {
            fWnd->Detail().ComPopupPopup();
            AddMenu(found, QStringLiteral("comments menu"), fWnd->Detail().ComPopup);
        }
        // The phrase editor's context menu, as a right click in its text opens it.
        if (TEditorFrames *f = fWnd->EditorFrames();
            f && f->PhraseFrame() && f->PhraseFrame()->isVisible())
            if (QMenu *m = f->PhraseFrame()->PhrasePopupPopup(QPoint(5, 5)))
                AddMenu(found, QStringLiteral("editor menu"), m);
        for (QMenu *m :
             {fWnd->PopupCommands().UpDownPopup(), fWnd->PopupCommands().ExtraButtonPopup(),
              fWnd->PopupCommands().HintPopup()})
            if (m)
                AddMenu(found, QStringLiteral("pop-up menu ") + m->objectName(), m);
        // The menu of a tray pop-up's entry, as a right click on the entry of
        // the item the context selects opens it.
        if (QMenu *m = OpenEntryMenu()) {
            AddMenu(found, QStringLiteral("pop-up entry menu"), m);
            m->close();
        }
        return found;
    }

    // A right click on the tray pop-up's entry of the item the context
    // selects: the entry menu, or none.
    QMenu *OpenEntryMenu()
    {
        TCustomQozData *item = fWnd->PhraseViews()->GetCurrentData();
        if (!item || !fWnd->PopupCommands().TrayPopup())
            return nullptr;
        fWnd->PopupCommands().PopupItemRightClick(fWnd->PopupCommands().TrayPopup(), nullptr, 10, 10, 0, item);
        return fWnd->PopupCommands().DataPopup();
    }

    TSnapshot Snapshot() const
    {
        TSnapshot s;
        for (QWidget *w : fWnd->findChildren<QWidget *>())
            if (w->isVisible())
                s.Widgets << QStringLiteral("%1 %2 %3,%4 %5x%6")
                                 .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                 .arg(w->x())
                                 .arg(w->y())
                                 .arg(w->width())
                                 .arg(w->height());
        if (const QMimeData *m = QApplication::clipboard()->mimeData())
            s.Clipboard = m->formats().join(u',') + m->text();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != fWnd.get())
                s.TopLevels << w;
        if (TEditorFrames *f = fWnd->EditorFrames(); f && f->PhraseFrame()) {
            TPhraseFrame *p = f->PhraseFrame();
            s.Editor << QString::number(p->isVisible());
            if (p->RichMemo) {
                const QTextCharFormat c = p->RichMemo->currentCharFormat();
                const QTextBlockFormat b = p->RichMemo->textCursor().blockFormat();
                // The text, the selection and the formats at the caret.
                s.Editor << p->RichMemo->toHtml()
                         << QStringLiteral("%1-%2")
                                .arg(p->RichMemo->textCursor().selectionStart())
                                .arg(p->RichMemo->textCursor().selectionEnd())
                         << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                .arg(c.verticalAlignment())
                                .arg(c.fontWeight())
                                .arg(c.fontItalic())
                                .arg(c.fontUnderline())
                                .arg(c.fontStrikeOut())
                                .arg(b.indent())
                                .arg(int(b.alignment()));
            }
        }
        // The rows selected and the columns shown.
        TPhraseViews *v = fWnd->PhraseViews();
        for (QTreeView *t : {v->DirTree(), v->PhrasesTree()}) {
            QStringList rows;
            for (const QModelIndex &i : t->selectionModel()->selectedRows())
                rows << i.data().toString();
            s.Trees << rows.join(u',');
            QString columns;
            for (int c = 0; c < t->model()->columnCount(); ++c)
                columns += t->isColumnHidden(c) ? u'-' : u'+';
            s.Trees << columns;
        }
        return s;
    }

    // The log lines a command wrote itself: not the refreshes that follow
    // any selection, not the record of a command that is not built.
    static QStringList OwnLines(const QStringList &Lines, const QStringList &Forwarded)
    {
        static const char *const kNoise[] = {
            "Menu states:",    "Ribbon buttons:", "Ribbon tab:",         "Tree menu ",
            "Tray menu",       "ComPopup",        "Window Change Event", "MS SQL Driver",
            "Tray icon state", "Status text",     "Status notice",       "LoadFrame: "};
        QStringList own;
        for (const QString &l : Lines) {
            bool noise = false;
            for (const char *n : kNoise)
                noise = noise || l.contains(QLatin1String(n));
            for (const QString &f : Forwarded)
                noise = noise || l.endsWith(f);
            if (!noise)
                own << l;
        }
        return own;
    }

    // What triggering A did; empty: nothing (dead). Forwarded: the lines of
    // a command that is not built.
    QStringList Trigger(QAction *A, QStringList &Forwarded)
    {
        fDialogs.clear();
        fChanges = 0;
        fCurrent = NameOf(A);
        const int logBefore = Log.LogStrings().size();
        const int fwdBefore = fWnd->ForwardedActions().size();
        const qint64 openedBefore = QFileInfo(fOpened).size();
        const TSnapshot before = Snapshot();
        const bool wasChecked = A->isChecked();
        fCloser.start();
        A->trigger();
        test::SettleEvents();
        CloseWhatCameUp();
        fCloser.stop();
        QStringList did;
        if (!fWnd || !fWnd->isVisible())
            did << QStringLiteral("the window closed");
        Forwarded = fWnd->ForwardedActions().mid(fwdBefore);
        did << fDialogs;
        if (fChanges)
            did << QStringLiteral("%1 changes of trees or settings").arg(fChanges);
        if (QFileInfo(fOpened).size() != openedBefore)
            did << QStringLiteral("the desktop's opener started");
        const TSnapshot after = Snapshot();
        if (after.Widgets != before.Widgets)
            did << QStringLiteral("the window changed");
        if (after.Clipboard != before.Clipboard)
            did << QStringLiteral("the clipboard changed");
        if (after.TopLevels != before.TopLevels) {
            did << QStringLiteral("a window showed");
            for (QWidget *w : after.TopLevels)
                if (!before.TopLevels.contains(w))
                    w->close();
        }
        if (after.Editor != before.Editor)
            did << QStringLiteral("the editor changed");
        if (after.Trees != before.Trees)
            did << QStringLiteral("the trees' selection or columns changed");
        did << OwnLines(Log.LogStrings().mid(logBefore), Forwarded);
        // A check mark set again leaves the next context as it was.
        if (A->isCheckable() && A->isChecked() != wasChecked && A->isEnabled() && A->isVisible())
            A->trigger();
        test::SettleEvents();
        CloseWhatCameUp();
        return did;
    }

    std::unique_ptr<test::TWindowHome> fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QTemporaryDir fBin;
    QString fOpened;
    QByteArray fPath;
    QStringList fDialogs;
    QString fCurrent;                                 // the command triggered now
    std::map<QString, std::set<QString>> fTextFaults; // command: its texts' faults
    int fChanges = 0;
    QTimer fCloser;
};

} // namespace

TEST_F(CommandAudit, EveryShownCommandReachesAHandlerThatActs)
{
    std::map<QString, QString> alive;           // name: what it did
    std::map<QString, std::set<QString>> shown; // name: where it showed
    std::map<QString, QStringList> forwarded;   // name: its "not built" lines
    std::set<QString> hiddenShown;              // a command that should be hidden showed
    for (int context = 0; context < cxCount; ++context) {
        Start();
        ASSERT_TRUE(Prepare(context)) << ContextName(context);
        std::set<QString> tried;
        // The commands as the window shows them now; made again after a
        // command ended the window or its file and a new one started.
        std::vector<TFound> commands = ShownCommands();
        for (size_t i = 0; i < commands.size(); ++i) {
            const TFound c = commands[i];
            const QString name = NameOf(c.Action);
            // Hidden, or disabled and telling why.
            if (kHiddenUntilBuilt.count(name) && c.Action->isVisible() &&
                (c.Action->isEnabled() || c.Action->toolTip().isEmpty()))
                hiddenShown.insert(name + QStringLiteral(" in ") + c.Where);
            if (!c.Action->isEnabled() || kNotWalked.count(name) || tried.count(name + c.Where))
                continue;
            tried.insert(name + c.Where);
            shown[name].insert(c.Where + QStringLiteral(" with ") +
                               QLatin1String(ContextName(context)));
            if (alive.count(name))
                continue;
            if (!Prepare(context)) {
                // Tried again in the new window.
                tried.erase(name + c.Where);
                Start();
                ASSERT_TRUE(Prepare(context)) << ContextName(context);
                commands = ShownCommands();
                i = size_t(-1);
                continue;
            }
            // An entry menu's command acts on the entry the menu was opened
            // on: the right click on it comes again, as a user's would.
            if (c.Where == QLatin1String("pop-up entry menu"))
                OpenEntryMenu();
            // The state after the preparation decides: shown and enabled now.
            if (!c.Action->isEnabled() || !c.Action->isVisible())
                continue;
            if (auto first = kFirst.find(name); first != kFirst.end()) {
                QStringList ignored;
                Trigger(fWnd->NamedAction(first->second), ignored);
            }
            // The entry menu acts on the entry it opened on: opened again on
            // the context's item, as a command before may have moved or
            // freed the item it was opened on first.
            if (c.Where == QLatin1String("pop-up entry menu"))
                if (TCustomQozData *item = fWnd->PhraseViews()->GetCurrentData();
                    item && fWnd->PopupCommands().TrayPopup()) {
                    fWnd->PopupCommands().PopupItemRightClick(fWnd->PopupCommands().TrayPopup(), nullptr, 10, 10, 0,
                                                              item);
                    if (QMenu *m = fWnd->PopupCommands().DataPopup())
                        m->close();
                    test::SettleEvents();
                }
            QStringList fwd;
            QStringList did = Trigger(c.Action, fwd);
            if (did.isEmpty() && fwd.isEmpty() && kNeedLivePopup.count(name))
                did << QStringLiteral("(acts on a live pop-up)");
            if (!did.isEmpty())
                alive[name] = c.Where + QStringLiteral(": ") + did.join(QStringLiteral(" | "));
            else if (!fwd.isEmpty())
                forwarded[name] = fwd;
            if (!fWnd || !fWnd->isVisible() || !File()) {
                Start();
                ASSERT_TRUE(Prepare(context)) << ContextName(context);
                commands = ShownCommands();
                i = size_t(-1);
            }
        }
    }
    QStringList dead;
    for (const auto &[name, where] : shown)
        if (!alive.count(name))
            dead << QStringLiteral("%1 (%2)%3")
                        .arg(name,
                             QStringList(where.begin(), where.end()).join(QStringLiteral(", ")),
                             forwarded.count(name)
                                 ? QStringLiteral(": only ") + forwarded[name].join(u';')
                                 : QString());
    EXPECT_TRUE(dead.isEmpty()) << "commands that do nothing:\n  "
                                << dead.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(hiddenShown.empty()) << "commands not built that show:\n  "
                                     << QStringList(hiddenShown.begin(), hiddenShown.end())
                                            .join(QStringLiteral("\n  "))
                                            .toStdString();
    QStringList badTexts;
    for (const auto &[name, faults] : fTextFaults)
        for (const QString &f : faults)
            badTexts << name + QStringLiteral(": ") + f;
    EXPECT_TRUE(badTexts.isEmpty()) << "texts of what the commands opened:\n  "
                                    << badTexts.join(QStringLiteral("\n  ")).toStdString();
    if (qEnvironmentVariableIsSet("BVX_AUDIT_VERBOSE"))
        for (const auto &[name, did] : alive)
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(did.left(200)));
    // Exit, on a window of its own: the window ends.
    Start();
    QAction *exit = fWnd->NamedAction(QStringLiteral("ExitMenu"));
    ASSERT_TRUE(exit->isVisible() && exit->isEnabled());
    exit->trigger();
    test::SettleEvents();
    EXPECT_FALSE(fWnd->isVisible());
}
