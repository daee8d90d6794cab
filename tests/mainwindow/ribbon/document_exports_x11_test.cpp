// The ribbon's document exports and the AutoCorrect import in the real main
// window of a new user: a folder chosen in the tree, the command clicked in
// the import and export group's "More" menu, the file named in the save
// dialog; the written file, or the new folder in the tree, is checked.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "mainwindow/window_home.h"

#include "datatools/main_data_tools.h"
#include "integrations/document_generator.h"
#include "foundation/system_shell.h"
#include "integrations/docx_text.h"
#include "macros/data/data_macros.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidgetAction>

#include <functional>

#include <gtest/gtest.h>
#include <zip.h>

using namespace bvx;

namespace
{

// Gives each test a home and a window of its own. The usual path is Folder to build the data,
// Choose to focus it, Click to run the command from the menu, SaveAs inside the dialog that opens,
// then Read to check the file. Item pointers, fFile included, belong to the running window; a test
// that restarts it keeps paths and looks the items up again.
class DocumentExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home has to be ready before the window starts in it. A failed assertion here skips
        // the test body, but TearDown still runs, then perhaps without a window.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fWnd->resize(1600, 900);
        fWnd->show();
        // The tests click at real positions, so the window has to be on the screen before the
        // first of them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWnd.get()));
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }

    TCustomQozData *Folder(const char *Name, const std::vector<std::pair<const char *, const char *>> &Phrases)
    {
        // Adds the folder to the main phrase file and the phrases in the order given, so
        // FirstChild and LastChild are the first and last pair. A line break inside a text is
        // written as \r. The casts hold because dtPhrase items are phrases.
        TCustomQozData *f = test::AddItem(fFile, dtFolder, Name);
        for (const auto &[desc, text] : Phrases) {
            auto *p = static_cast<TQozPhrase *>(test::AddItem(f, dtPhrase, desc));
            p->SetData(QString::fromUtf8(text), {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        return f;
    }
    void Choose(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        // The items were added just before, so the tree model is flushed before the selection, and
        // the list model after it. The action states are then updated by hand, because Click
        // refuses an entry that is still disabled from the earlier focus.
        v->DirModel().Flush();
        v->SelectDataNode(Item, true, true, Item->IsFolder());
        v->ListModel().Flush();
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
        test::SettleEvents();
    }
    // The "More" button of the ribbon's import and export group.
    QToolButton *MoreButton()
    {
        // The button has no name to search for: it is the first tool button with a menu among the
        // widget actions of the group called ImportExportBar. Without one the result is null,
        // which Click reports.
        for (TRibbonGroup *g : fWnd->Ribbon()->findChildren<TRibbonGroup *>()) {
            if (g->objectName() != QLatin1String("ImportExportBar"))
                continue;
            for (QAction *a : g->Bar()->actions())
                if (auto *wa = qobject_cast<QWidgetAction *>(a))
                    if (auto *more = qobject_cast<QToolButton *>(wa->defaultWidget()); more && more->menu())
                        return more;
        }
        return nullptr;
    }
    // Clicks More, then the entry Name of its menu; while the command runs,
    // InDialog gets the modal window that opens (if any).
    void Click(const QString &Name, std::function<void(QWidget *)> InDialog = {})
    {
        fWnd->Ribbon()->setCurrentIndex(0);
        QToolButton *more = MoreButton();
        // A failed assertion leaves this helper, not the test that called it. The test goes on and
        // fails again at its own check of the file or folder.
        ASSERT_TRUE(more) << "no More button in the import and export group";
        // The ribbon's tab of the group comes to the front first.
        for (QWidget *p = more; p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                tabs->setCurrentWidget(tabs->widget(0));
        // The two flags carry the state of the watch below: first the menu is awaited, then the
        // dialog. The timer's function holds them by reference, so the timer is stopped before
        // they go out of scope.
        bool menuSeen = false, dialogSeen = false;
        QTimer menuWatch;
        menuWatch.setInterval(20);
        // The watch runs from a timer because an open menu or a modal dialog may hold up the code
        // that opened it. Timer events still arrive in their event loops, so the entry can be
        // clicked and the dialog filled in from here.
        QObject::connect(&menuWatch, &QTimer::timeout, [&] {
            if (!menuSeen) {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                menuSeen = true;
                QAction *entry = nullptr;
                for (QAction *a : menu->actions())
                    if (a->objectName() == Name)
                        entry = a;
                // An entry that is missing, hidden or disabled is not clicked. The menu is closed,
                // since an open popup would keep catching the mouse, and the caller sees that no
                // dialog or no result came.
                if (!entry || !entry->isVisible() || !entry->isEnabled()) {
                    menu->close();
                    return;
                }
                // Clicked after this watch returns: the command's dialog then
                // runs while the watch goes on.
                const QPoint at = menu->actionGeometry(entry).center();
                // The menu is the context of the delayed call, so the click is dropped if the menu
                // is destroyed first. The position is copied, as this function has returned by
                // then.
                QTimer::singleShot(0, menu, [menu, at] { QTest::mouseClick(menu, Qt::LeftButton, {}, at); });
                return;
            }
            // The flag is set before InDialog runs, so one dialog is handed over and a second
            // modal window is not. Without InDialog no modal window is looked for.
            if (!dialogSeen && InDialog) {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    dialogSeen = true;
                    InDialog(modal);
                }
            }
        });
        // Started before the click, because the click may not return until the menu has closed
        // again.
        menuWatch.start();
        QTest::mouseClick(more, Qt::LeftButton);
        // Waits up to 100 times 20 ms, about two seconds, and stops as soon as the menu and, where
        // one is expected, the dialog were seen. If the click above returned late, both flags are
        // already set and nothing is waited for.
        for (int i = 0; i < 100 && (!menuSeen || (InDialog && !dialogSeen)); ++i)
            QTest::qWait(20);
        menuWatch.stop();
        test::SettleEvents();
        EXPECT_TRUE(menuSeen) << "the More menu did not open";
        if (InDialog)
            EXPECT_TRUE(dialogSeen) << Name.toStdString() << ": no dialog";
    }
    // Puts FileName into the save dialog and accepts it.
    static void SaveAs(QWidget *Dialog, const QString &FileName)
    {
        // Works with Qt's own file dialog, whose name field is called fileNameEdit. A dialog of
        // the platform would have no such child widgets to find.
        auto *dlg = qobject_cast<QFileDialog *>(Dialog);
        ASSERT_TRUE(dlg) << Dialog->metaObject()->className();
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        // The name as pasted (typing would open the name completer's list),
        // then the dialog's Save button.
        edit->setText(FileName);
        auto *buttons = dlg->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        QPushButton *save = buttons->button(QDialogButtonBox::Save);
        // The button box of a file dialog has either a Save or an Open button, depending on its
        // accept mode, so the other one is tried when there is no Save button.
        if (!save)
            save = buttons->button(QDialogButtonBox::Open);
        ASSERT_TRUE(save);
        // A click on a disabled button does nothing. This check names the cause, where otherwise
        // just a missing file would show up later.
        ASSERT_TRUE(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
    }
    static QByteArray Read(const QString &FileName)
    {
        // A file that is missing or cannot be opened gives an empty array, so the checks of the
        // content also report that nothing was written.
        QFile f(FileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Shot(const QString &Name)
    {
        // Pictures go to the folder named by the environment variable, or to the test's home
        // without it. They are for looking at; no check compares them.
        const QString folder = qEnvironmentVariable("BVX_TEST_SHOTS", fHome.Home.path());
        QDir().mkpath(folder);
        const QString file = folder + u'/' + Name;
        fWnd->grab().save(file);
        return file;
    }

    // Declared before the window and therefore destroyed after it, so the home outlives the window
    // that works in it.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TCustomQozData *fFile = nullptr;
};

TEST_F(DocumentExports, HTMLPageOfTheChosenFolderWithItsEntriesEscaped)
{
    TCustomQozData *folder =
        Folder("Letters", {{"Tom & Jerry", "Hi <there>"}, {"second", "line 1\rline 2"}, {"third", "\"quoted\""}});
    Choose(folder);
    const QString target = fHome.Home.path() + QStringLiteral("/letters.html");
    Click(QStringLiteral("HTMLExpAct"), [&](QWidget *D) { SaveAs(D, target); });
    const QString page = QString::fromUtf8(Read(target));
    ASSERT_FALSE(page.isEmpty()) << "nothing written to " << target.toStdString();
    EXPECT_TRUE(page.startsWith(QLatin1String("<html>\r\n")));
    // Three phrases give three headings, so the folder's own name must not add a fourth of the
    // same level.
    EXPECT_EQ(page.count(QLatin1String("<h3>")), 3);
    for (const char *line : {"<h3>Tom &amp; Jerry</h3>", "<p>Hi &lt;there&gt;</p>", "<p>line 1<br/>line 2</p>",
                             "<p>&quot;quoted&quot;</p>"})
        EXPECT_TRUE(page.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(page.endsWith(QLatin1String("</body>\r\n</html>\r\n")));
}

// The XML document and the phone file of the chosen folder: written through
// the save dialog, and read back by the program's own import.
TEST_F(DocumentExports, XMLDocumentAndPhoneFileOfTheChosenFolderReadBack)
{
    TCustomQozData *folder = Folder("Letters", {{"Tom & Jerry", "Hi <there>"}, {"second", "line 1\rline 2"}});
    // Skips the two bytes of the byte order mark and takes the rest as 16-bit units: 10 bytes give
    // (10 - 2) / 2 = 4 units. The mark has to be there, and the units are read in the byte order
    // of the machine.
    const auto utf16 = [](const QByteArray &Bytes) {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData() + 2), (Bytes.size() - 2) / 2);
    };
    struct TCase {
        const char *Command, *File;
        bool Phone;
    } cases[] = {{"ExportXMLAct", "letters.xml", false}, {"ExportAndroidXMLAct", "letters.qza", true}};
    QStringList guids;
    for (const TCase &c : cases) {
        Choose(folder);
        const QString target = fHome.Home.path() + u'/' + QLatin1String(c.File);
        Click(QLatin1String(c.Command), [&](QWidget *D) { SaveAs(D, target); });
        const QByteArray bytes = Read(target);
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << c.Command << ": nothing written to " << target.toStdString();
        const QString text = utf16(bytes);
        EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n")))
            << c.Command;
        EXPECT_TRUE(text.endsWith(QLatin1String("</phrases>\r\n"))) << c.Command;
        // The title is readable in the XML document and must not be in the phone file. For the
        // phone file it is therefore the import below that shows the phrases are in it.
        EXPECT_EQ(text.contains(QLatin1String("Tom &amp; Jerry")), !c.Phone) << c.Command << "\n"
                                                                             << text.toStdString();
        // Takes what stands between the first "<guid" and the next "</guid>", the rest of the
        // opening tag included. That is enough to compare two exports, as both are cut the same
        // way.
        if (c.Phone)
            guids << text.section(QLatin1String("<guid"), 1, 1).section(QLatin1String("</guid>"), 0, 0);
        // The program reads its export back: the two phrases, their texts whole.
        TCustomQozData *into = Folder(c.Phone ? "From phone file" : "From XML", {});
        // The import goes into a new, empty folder, so the two phrases counted below cannot be the
        // ones that were exported.
        bool alreadyOpen = false;
        TCustomQozData *made = fWnd->DataTools().DoImport(target, into->AsFolder(), nullptr, alreadyOpen, true,
                                                          true, false, true);
        ASSERT_TRUE(made && made->AsFolder()) << c.Command << ": the export did not import, outcome "
                                              << fWnd->DataTools().LastImportOutcome() << "\n"
                                              << Log.LogStrings().filter(QStringLiteral("mport")).join(u'\n').toStdString();
        TCustomQozFolder *back = made->AsFolder();
        ASSERT_EQ(back->Count(), 2) << c.Command;
        // Title and text must come back without their escapes, and the line break as \r again.
        // First and last child also show that the order was kept.
        auto *first = static_cast<TQozPhrase *>(back->FirstChild());
        EXPECT_EQ(first->Description(), QStringLiteral("Tom & Jerry")) << c.Command;
        EXPECT_EQ(first->GetPlainText(true), QStringLiteral("Hi <there>")) << c.Command;
        EXPECT_EQ(static_cast<TQozPhrase *>(back->LastChild())->GetPlainText(true), QStringLiteral("line 1\rline 2"))
            << c.Command;
    }
    // A second phone export gets an identifier of its own.
    Choose(folder);
    const QString again = fHome.Home.path() + QStringLiteral("/again.qza");
    Click(QStringLiteral("ExportAndroidXMLAct"), [&](QWidget *D) { SaveAs(D, again); });
    guids << utf16(Read(again)).section(QLatin1String("<guid"), 1, 1).section(QLatin1String("</guid>"), 0, 0);
    // One identifier comes from the phone case of the loop, the other from the export just made of
    // the same folder.
    ASSERT_EQ(guids.size(), 2);
    EXPECT_FALSE(guids[0].isEmpty());
    EXPECT_NE(guids[0], guids[1]);
    Shot(QStringLiteral("xml-exports.png"));
}

// The folder's phrases as one word-processor document, written by the office
// program and read back.
TEST_F(DocumentExports, WordDocumentOfTheChosenFolder)
{
    // Needs the office program on the machine that runs the tests; without it the test counts as
    // skipped, not as failed.
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    TCustomQozData *folder = Folder("Minutes", {{"first", "Opening of the meeting"}, {"second", "Any other business"}});
    Choose(folder);
    const QString target = fHome.Home.path() + QStringLiteral("/minutes.doc");
    Click(QStringLiteral("ExportWordAct"), [&](QWidget *D) { SaveAs(D, target); });
    // The office program's binary document (a compound file).
    const QByteArray bytes = Read(target);
    ASSERT_TRUE(bytes.startsWith("\xD0\xCF\x11\xE0")) << "no document written to " << target.toStdString();
    QString text, error;
    ASSERT_TRUE(GetWordDocText(target, text, error)) << error.toStdString();
    // The two checks belong together. indexOf gives -1 for a text that is not found, and -1 would
    // pass the first check as smaller. With the second one, both texts are present and in the
    // folder's order.
    EXPECT_LT(text.indexOf(QLatin1String("Opening of the meeting")), text.indexOf(QLatin1String("Any other business")));
    EXPECT_GE(text.indexOf(QLatin1String("Opening of the meeting")), 0) << text.toStdString();
}

TEST_F(DocumentExports, TextFileOfTheChosenPhraseWithoutItsMacros)
{
    TCustomQozData *folder = Folder("Notes", {{"greeting", "Hello {#clipboard} world"}});
    // The phrase itself is chosen this time, not its folder, as the command writes a single
    // phrase.
    TCustomQozData *phrase = folder->AsFolder()->FirstChild();
    Choose(phrase);
    const QString target = fHome.Home.path() + QStringLiteral("/greeting.txt");
    Click(QStringLiteral("ExportTextFileAct"), [&](QWidget *D) { SaveAs(D, target); });
    // The macro vanishes but the spaces on both sides of it stay, which makes two in a row. The
    // file ends with a line break that the phrase does not have.
    EXPECT_EQ(Read(target), QByteArray("Hello  world\r\n"));
}

TEST_F(DocumentExports, AutoCorrectImportMakesAFolderOfTheUsersList)
{
    // The user's AutoCorrect list of the office program, for the interface language.
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/libreoffice/4/user/autocorr");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The locale's name is part of the file name, for example acor_en-US.dat for en-US, so the
    // list is found under whatever language the test runs in.
    const QString list = folder + QStringLiteral("/acor_") + QLocale().bcp47Name() + QStringLiteral(".dat");
    // Two entries, each with the abbreviation typed and the text that replaces it. Further down
    // the abbreviation is expected as the autotext and the replacement as the description.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<block-list:block-list xmlns:block-list=\"http://openoffice.org/2001/block-list\">"
                           "<block-list:block block-list:abbreviated-name=\"teh\" block-list:name=\"the\"/>"
                           "<block-list:block block-list:abbreviated-name=\"abt\" block-list:name=\"about\"/>"
                           "</block-list:block-list>";
    int err = 0;
    // The list is a zip archive with the XML inside. ZIP_TRUNCATE starts it empty even if a file
    // of that name exists.
    zip_t *z = zip_open(QFile::encodeName(list).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    // It is read when the archive is closed, so xml has to live until then.
    zip_source_t *src = zip_source_buffer(z, xml.constData(), zip_uint64_t(xml.size()), 0);
    ASSERT_GE(zip_file_add(z, "DocumentList.xml", src, ZIP_FL_OVERWRITE), 0);
    // Closing writes the archive to disk, so this has to come before the import is clicked.
    ASSERT_EQ(zip_close(z), 0);

    TCustomQozData *place = Folder("Imports", {});
    Choose(place);
    // No dialog is expected, so Click waits just for the menu. Whether the command ran shows in
    // the folder count below.
    Click(QStringLiteral("ImportWordAct"));
    TCustomQozFolder *f = place->AsFolder();
    ASSERT_EQ(f->Count(), 1) << "no folder imported";
    TCustomQozFolder *made = f->FirstChild()->AsFolder();
    ASSERT_TRUE(made);
    // Compared with the translated text, and with the English one where there is no translation,
    // so the check does not depend on the interface language.
    EXPECT_EQ(made->Description(), TranslateStrOr(1008, "AutoCorrect"));
    EXPECT_FALSE(made->ShowInPopup());
    ASSERT_EQ(made->Count(), 2);
    auto *first = static_cast<TQozData *>(made->FirstChild());
    EXPECT_EQ(first->Description(), QStringLiteral("the"));
    EXPECT_EQ(first->FirstAutotext(), QStringLiteral("teh"));
    EXPECT_EQ(static_cast<TQozData *>(made->LastChild())->FirstAutotext(), QStringLiteral("abt"));
    // The new folder is the one the tree shows chosen.
    test::SettleEvents();
    EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree), made);
    Shot(QStringLiteral("autocorrect-import.png"));

    // Stored at once: a window started again over the same home has them.
    const QString placePath = place->GetUniqueDataPath();
    // The path was taken while the item still existed; place, f and made are not used from here
    // on. The old window is destroyed first, because a plain assignment would start the new one
    // while the old one was still running on the same home.
    fWnd.reset();
    fWnd = fHome.StartWindow();
    ASSERT_TRUE(fWnd->PhraseFiles());
    TCustomQozData *again = fWnd->PhraseFiles()->MainFile().FindDataByPath(placePath, false);
    ASSERT_TRUE(again) << placePath.toStdString();
    ASSERT_EQ(again->AsFolder()->Count(), 1);
    TCustomQozFolder *stored = again->AsFolder()->FirstChild()->AsFolder();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->ShowInPopup());
    // The file gives its items in the order of its sort settings.
    QMap<QString, QString> autotexts;
    // Collected into a map by description, so the comparison below holds for either order of the
    // two items.
    for (TCustomQozData *c = stored->FirstChild(); c; c = c->NextData())
        autotexts[c->Description()] = static_cast<TQozData *>(c)->FirstAutotext();
    EXPECT_EQ(autotexts, (QMap<QString, QString>{{QStringLiteral("the"), QStringLiteral("teh")},
                                                 {QStringLiteral("about"), QStringLiteral("abt")}}));
}

TEST_F(DocumentExports, TheDocumentGeneratorOfTheWindowPicksTwoPhrasesIntoInsertMacros)
{
    TCustomQozData *folder = Folder("Letters", {{"opening", "Dear Sir"}, {"terms", "Our terms"}, {"closing", "Bye"}});
    TCustomQozFolder *f = folder->AsFolder();
    TCustomQozData *opening = f->FirstChild(), *closing = f->LastChild();
    bool shown = false;
    // The runner takes the place of the usual modal run: the generator's dialog arrives here, is
    // operated by mouse, and the number returned is its result. A dialog of another kind is
    // cancelled so that the test cannot hang on it.
    SetModalRunner([&](QDialog &D) {
        auto *g = dynamic_cast<TDocMan *>(&D);
        if (!g)
            return int(mrCancel);
        shown = true;
        g->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g));
        // The first and the last phrase, picked one after the other.
        for (const char *name : {"opening", "closing"}) {
            const QList<QTreeWidgetItem *> found =
                g->SourceTree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive);
            // The search covers the whole tree and wants the exact name, so one hit is expected.
            // With none the dialog is cancelled, as there would be no item to click.
            EXPECT_EQ(found.size(), 1) << name;
            if (found.isEmpty())
                return int(mrCancel);
            // The earlier pick is deselected first, so that the add button gets one phrase at a
            // time. Scrolling then brings the item into view, as its rectangle is in viewport
            // coordinates and the click goes to the viewport.
            g->SourceTree->clearSelection();
            g->SourceTree->scrollToItem(found.first());
            QTest::mouseClick(g->SourceTree->viewport(), Qt::LeftButton, {},
                              g->SourceTree->visualItemRect(found.first()).center());
            QTest::mouseClick(g->AddBtn, Qt::LeftButton);
        }
        EXPECT_EQ(g->DestTree->count(), 2);
        const QString folderOfShots = qEnvironmentVariable("BVX_TEST_SHOTS", fHome.Home.path());
        QDir().mkpath(folderOfShots);
        g->grab().save(folderOfShots + QStringLiteral("/document-generator.png"));
        // The click on OK sets the dialog's result, which is then returned as if the dialog had
        // been run the usual way.
        QTest::mouseClick(g->OKBtn, Qt::LeftButton);
        return g->result();
    });
    QString result;
    ASSERT_TRUE(DataMacroPorts().DocumentGenerator);
    const bool ok = DataMacroPorts().DocumentGenerator(QStringLiteral("-phrasesfolderid ") + folder->GetUniqueDataPath(),
                                                       QString(), result);
    // The runner refers to local variables of this test, so it is removed as soon as the generator
    // has returned.
    SetModalRunner({});
    EXPECT_TRUE(shown) << "the generator did not open";
    ASSERT_TRUE(ok);
    // Builds the macro expected for one phrase from its path and its prepared name. The result
    // must be the two macros one after the other with nothing between them, and no trace of
    // "terms".
    const auto insert = [](TCustomQozData *P) {
        return QStringLiteral("{#insert -id ") + P->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
               TGlobalVariable::PrepareVariableName(P->Description()) + u'}';
    };
    EXPECT_EQ(result.toStdString(), (insert(opening) + insert(closing)).toStdString());
}

TEST_F(DocumentExports, TheDocumentGeneratorsSavedSelectionIsUsedAgainAfterARestart)
{
    TCustomQozData *folder = Folder("Letters", {{"opening", "Dear Sir"}, {"terms", "Our terms"}, {"closing", "Bye"}});
    TCustomQozData *selections = Folder("Selections", {});
    const QString folderPath = folder->GetUniqueDataPath(), selectionsPath = selections->GetUniqueDataPath();
    // The second folder is where the generator keeps its selections. With it given, the combo box
    // and the save button are expected to be visible.
    const QString params =
        QStringLiteral("-phrasesfolderid ") + folderPath + QStringLiteral(" -templatesfolderid ") + selectionsPath;
    // Gives false unless exactly one item has the name, so the caller can report which phrase
    // could not be picked.
    const auto click = [](QTreeWidget *Tree, const char *Name) {
        const QList<QTreeWidgetItem *> found =
            Tree->findItems(QLatin1String(Name), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.size() != 1)
            return false;
        Tree->scrollToItem(found.first());
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(found.first()).center());
        return true;
    };
    // The first and the last phrase picked, kept as "Greeting", then OK.
    bool saved = false;
    SetModalRunner([&](QDialog &D) {
        // Saving asks for a name in a second dialog. It comes through this same runner while the
        // generator's call is still waiting in its click on SaveBtn.
        if (auto *input = dynamic_cast<TInputExDlg *>(&D)) {
            input->Edit->setText(QStringLiteral("Greeting"));
            return int(mrOk);
        }
        auto *g = dynamic_cast<TDocMan *>(&D);
        if (!g)
            return int(mrCancel);
        g->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g));
        EXPECT_TRUE(g->TemplateCombo->isVisible());
        EXPECT_TRUE(g->SaveBtn->isVisible());
        for (const char *name : {"opening", "closing"}) {
            EXPECT_TRUE(click(g->SourceTree, name)) << name;
            QTest::mouseClick(g->AddBtn, Qt::LeftButton);
        }
        EXPECT_TRUE(g->SaveBtn->isEnabled());
        QTest::mouseClick(g->SaveBtn, Qt::LeftButton);
        // Read after the name dialog has closed: the new selection must already be the current one
        // in the combo box.
        saved = g->TemplateCombo->currentText() == QStringLiteral("Greeting");
        QTest::mouseClick(g->OKBtn, Qt::LeftButton);
        return g->result();
    });
    QString result;
    ASSERT_TRUE(DataMacroPorts().DocumentGenerator);
    ASSERT_TRUE(DataMacroPorts().DocumentGenerator(params, QString(), result));
    SetModalRunner({});
    EXPECT_TRUE(saved);
    // The selection is kept as an item of the given folder under the name typed, which is why it
    // can survive the restart below.
    ASSERT_EQ(selections->AsFolder()->Count(), 1);
    EXPECT_EQ(selections->AsFolder()->FirstChild()->Description(), QStringLiteral("Greeting"));

    // A window started again over the same home offers it; chosen, it picks
    // the same phrases.
    fWnd.reset();
    fWnd = fHome.StartWindow();
    fWnd->resize(1600, 900);
    fWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fWnd.get()));
    TCustomQozData *again = fWnd->PhraseFiles()->MainFile().FindDataByPath(folderPath, false);
    ASSERT_TRUE(again);
    TCustomQozFolder *f = again->AsFolder();
    // The file gives its items in the order of its sort settings.
    TCustomQozData *opening = nullptr, *closing = nullptr;
    // Looked up by name, since after the restart the first and last child need not be the ones
    // created first and last.
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
        if (c->Description() == QLatin1String("opening"))
            opening = c;
        else if (c->Description() == QLatin1String("closing"))
            closing = c;
    }
    ASSERT_TRUE(opening && closing);
    QStringList offered;
    SetModalRunner([&](QDialog &D) {
        auto *g = dynamic_cast<TDocMan *>(&D);
        if (!g)
            return int(mrCancel);
        g->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g));
        for (int i = 0; i < g->TemplateCombo->count(); ++i)
            offered << g->TemplateCombo->itemText(i);
        // With the list closed, the Down key moves from the first entry to the next, here from the
        // one for no selection to "Greeting". Nothing is added by hand in this run, so the phrases
        // can come from the saved selection alone.
        g->TemplateCombo->setFocus();
        QTest::keyClick(g->TemplateCombo, Qt::Key_Down);
        const QString folderOfShots = qEnvironmentVariable("BVX_TEST_SHOTS", fHome.Home.path());
        QDir().mkpath(folderOfShots);
        g->grab().save(folderOfShots + QStringLiteral("/document-generator-selection-again.png"));
        QTest::mouseClick(g->OKBtn, Qt::LeftButton);
        return g->result();
    });
    // The first run left its macros in this string. They must not be what the comparison at the
    // end finds.
    result.clear();
    const bool ok = DataMacroPorts().DocumentGenerator(params, QString(), result);
    SetModalRunner({});
    ASSERT_TRUE(ok);
    EXPECT_EQ(offered, (QStringList{TranslateStrOr(2354, "(no saved selection)"), QStringLiteral("Greeting")}));
    const auto insert = [](TCustomQozData *P) {
        return QStringLiteral("{#insert -id ") + P->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
               TGlobalVariable::PrepareVariableName(P->Description()) + u'}';
    };
    // The expected text uses the items found after the restart, in the order they were picked
    // before it, so the saved selection has to keep that order too.
    EXPECT_EQ(result.toStdString(), (insert(opening) + insert(closing)).toStdString());
}

} // namespace
