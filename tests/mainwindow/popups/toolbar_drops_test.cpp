// Files and text dropped on a floating toolbar of the real main window
// (offscreen, a new user's phrase database): where each drop goes in the
// toolbar's folder and what it becomes there.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "foundation/logger.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/popups/popup_commands.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;

namespace
{

// Snippets of another program: one phrase in a folder.
const char kSnippets[] = R"X(<?xml version="1.0" encoding="UTF-8"?>
<snippets>
  <f n="Mail"><a d="Greeting" a="hi" e="Hello there"/></f>
</snippets>)X";

class ToolbarDrops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [this](const QString &Text) { fShown << Text; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        ASSERT_TRUE(fFiles.isValid());
    }
    void TearDown() override
    {
        fWnd.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Log.SetActive(false);
    }
    TCustomQozFolder *Folder(TCustomQozFolder *In, const QString &Name)
    {
        return static_cast<TCustomQozFolder *>(In->InsertNew(In->LastChild(), dtFolder, Name, QString(), false));
    }
    TQozPhrase *Phrase(TCustomQozFolder *In, const QString &Name)
    {
        auto *p = static_cast<TQozPhrase *>(In->InsertNew(In->LastChild(), dtPhrase, Name, QString(), false));
        p->SetData(Name.toLower(), {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
public:
    // A file of the test's own folder.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        QFile f(fFiles.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return f.fileName();
    }

protected:
    static QStringList Names(TCustomQozFolder *F)
    {
        QStringList r;
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            r << c->Description();
        return r;
    }
    // The toolbar's entry of an item of its first level.
    static TExCustomMenuItem *EntryOf(TExPopupMenu &Menu, TCustomQozData *Item)
    {
        for (int i = 0; i < Menu.Items().AllCount(); ++i)
            if (Menu.Items().AllItem(i)->Data == Item)
                return Menu.Items().AllItem(i);
        return nullptr;
    }
    // Drags Data over the row of Item's entry and drops it there, as the
    // window system delivers a drop; true when the toolbar took it.
    bool DropOn(TCustomQozFolder *Toolbar, TCustomQozData *Item, QMimeData &Data, const QString &Shot = {})
    {
        auto *menu = dynamic_cast<TQtPopupMenu *>(Toolbar->Toolbar());
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return false;
        TExForm *form = menu->FormOf(&menu->Items());
        TExCustomMenuItem *entry = EntryOf(*menu, Item);
        EXPECT_NE(form, nullptr);
        EXPECT_NE(entry, nullptr);
        if (!form || !entry)
            return false;
        const QPoint at = menu->RowRect(entry).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(form, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, actions, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(form, &move);
        if (!Shot.isEmpty())
            form->grab().save(Shot);
        QDropEvent drop(QPointF(at), actions, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(form, &drop);
        // The drop is taken once the window system's drop is over.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return drop.isAccepted();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QTemporaryDir fFiles;
    QStringList fShown;
};

} // namespace

// Each drop lands in the folder that holds the entry it was dropped on:
// another program's snippet file through the import of its kind, text and
// HTML as a new phrase right after that entry.
TEST_F(ToolbarDrops, FilesAreImportedAndTextMakesAPhraseAfterTheEntryDroppedOn)
{
    struct Case {
        const char *Name;
        const char *On; // the entry dropped on
        std::function<void(QMimeData &, ToolbarDrops &)> Fill;
        QStringList Want; // the toolbar folder's items afterwards
        const char *Made; // the new item among them
        std::function<void(TCustomQozData *)> Check; // the new item
    };
    const QList<Case> cases{
        // The import of snippets puts what the file holds into the folder,
        // after what it already has.
        {"snippet file on a phrase", "One",
         [](QMimeData &M, ToolbarDrops &T) {
             M.setUrls({QUrl::fromLocalFile(T.Write(QStringLiteral("mine.bvy"), kSnippets))});
         },
         {"One", "Two", "Sub", "Mail"}, "Mail",
         [](TCustomQozData *Made) {
             TCustomQozFolder *mail = Made->AsFolder();
             ASSERT_NE(mail, nullptr);
             auto *greeting = dynamic_cast<TQozPhrase *>(mail->FirstChild());
             ASSERT_NE(greeting, nullptr);
             EXPECT_EQ(greeting->Description(), QStringLiteral("Greeting"));
             EXPECT_EQ(greeting->GetPlainText(true), QStringLiteral("Hello there"));
         }},
        {"text on a phrase", "Two",
         [](QMimeData &M, ToolbarDrops &) { M.setText(QStringLiteral("Dropped words here")); },
         {"One", "Two", "Dropped words here", "Sub"}, "Dropped words here",
         [](TCustomQozData *Made) {
             auto *p = dynamic_cast<TQozPhrase *>(Made);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->GetPlainText(true), QStringLiteral("Dropped words here"));
         }},
        {"web address with its text: the text, nothing fetched", "One",
         [](QMimeData &M, ToolbarDrops &) {
             M.setUrls({QUrl(QStringLiteral("https://example.com/page"))});
             M.setText(QStringLiteral("https://example.com/page"));
         },
         {"One", "https://example.com/page", "Two", "Sub"}, "https://example.com/page",
         [](TCustomQozData *Made) {
             auto *p = dynamic_cast<TQozPhrase *>(Made);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->GetPlainText(true), QStringLiteral("https://example.com/page"));
         }},
        {"web page text on a sub-folder: beside it, not into it", "Sub",
         [](QMimeData &M, ToolbarDrops &) {
             M.setText(QStringLiteral("Bold news"));
             M.setHtml(QStringLiteral("<p><b>Bold</b> news</p>"));
         },
         {"One", "Two", "Sub", "Bold news"}, "Bold news",
         [](TCustomQozData *Made) {
             auto *p = dynamic_cast<TQozPhrase *>(Made);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->GetPlainText(true), QStringLiteral("Bold news"));
             EXPECT_EQ(p->ViewMode(), 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *desk = Folder(fFile, QStringLiteral("Desk"));
        Phrase(desk, QStringLiteral("One"));
        Phrase(desk, QStringLiteral("Two"));
        TCustomQozFolder *sub = Folder(desk, QStringLiteral("Sub"));
        Phrase(sub, QStringLiteral("Inside"));
        // An application comes to the front; the folder is placed on the
        // desktop as "Place on Desktop" does.
        fWnd->PhraseFiles()->MainFile().UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
        fWnd->PopupCommands().ShowFolderToolbarAtFreePlace(desk);
        ASSERT_NE(desk->Toolbar(), nullptr);
        ASSERT_TRUE(desk->Toolbar()->IsVisible());
        TCustomQozData *on = nullptr;
        for (TCustomQozData *d = desk->FirstChild(); d; d = d->NextData())
            if (d->Description() == QLatin1String(c.On))
                on = d;
        ASSERT_NE(on, nullptr);
        QMimeData data;
        c.Fill(data, *this);
        const QString shot = c.On == QLatin1String("One") ? QStringLiteral("/tmp/s70b/toolbar_drop.png") : QString();
        EXPECT_TRUE(DropOn(desk, on, data, shot));
        EXPECT_EQ(Names(desk), c.Want);
        // Nothing went into the sub-folder.
        EXPECT_EQ(Names(sub), QStringList{QStringLiteral("Inside")});
        TCustomQozData *made = nullptr;
        for (TCustomQozData *d = desk->FirstChild(); d; d = d->NextData())
            if (d->Description() == QLatin1String(c.Made))
                made = d;
        ASSERT_NE(made, nullptr);
        c.Check(made);
        EXPECT_TRUE(fShown.isEmpty()) << fShown.join(u'|').toStdString();
        desk->CloseToolbar();
        desk->Delete(false);
    }
}

// A folder that may not change takes nothing from a drop on its toolbar,
// neither files nor text, and nothing goes anywhere else instead.
TEST_F(ToolbarDrops, NothingLandsWhereTheFolderMayNotChange)
{
    struct Case {
        const char *Name;
        std::function<void(QMimeData &, ToolbarDrops &)> Fill;
    };
    const QList<Case> cases{
        {"snippet file",
         [](QMimeData &M, ToolbarDrops &T) {
             M.setUrls({QUrl::fromLocalFile(T.Write(QStringLiteral("mine.bvy"), kSnippets))});
         }},
        {"text", [](QMimeData &M, ToolbarDrops &) { M.setText(QStringLiteral("Words")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *desk = Folder(fFile, QStringLiteral("Locked"));
        TQozPhrase *one = Phrase(desk, QStringLiteral("One"));
        fWnd->PhraseFiles()->MainFile().UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
        fWnd->PopupCommands().ShowFolderToolbarAtFreePlace(desk);
        ASSERT_NE(desk->Toolbar(), nullptr);
        desk->SetForceReadOnly(true);
        QMimeData data;
        c.Fill(data, *this);
        const QStringList before = Names(fFile);
        DropOn(desk, one, data);
        EXPECT_EQ(Names(desk), QStringList{QStringLiteral("One")});
        EXPECT_EQ(Names(fFile), before);
        desk->SetForceReadOnly(false);
        desk->CloseToolbar();
        desk->Delete(false);
    }
}
