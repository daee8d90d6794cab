// Data-fed folders in the real main window (offscreen, a new user's phrase
// database): "New dynamic folder" with its source set up in the source
// dialog, the window's Refresh reading a rewritten file, and a table file
// dropped with the dynamic-folder answer.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/window_home.h"

#include "editors/dyn_folder_frame.h"
#include "editors/dyn_source_dialog.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Every test gets its own home, file directory and window. fFile is borrowed from the window, so a
// test that rebuilds fWnd must fetch it again before using it.
class DynamicFolderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::LetGoOfTheKeys());
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Both handlers are in place before FormCreate and WMWindowReady, so whatever startup asks
        // or reports already lands here. The answer is no unless a test installs its own handler.
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [this](const QString &Text) { fShown << Text; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        ASSERT_TRUE(fFiles.isValid());
    }
    void TearDown() override
    {
        // The runners capture local variables of the test body by reference, and those are gone by
        // now. The runner is cleared before the window closes, so no dialog can reach it any more.
        SetModalRunner({});
        fWnd.reset();
    }
    // WriteOnly truncates, so a second call with the same name replaces the whole content. The
    // data reaches the disk when f is destroyed at the return, and the returned full path is what
    // the tests expect in the FileName parameter.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        QFile f(fFiles.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return f.fileName();
    }
    // The result of save is ignored: a picture that can't be written does not fail a test.
    static void Shot(QWidget &W, const char *Name)
    {
        W.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                      QLatin1String(Name) + QStringLiteral(".png"));
    }
    // Lists the direct children only, in sibling order, so comparisons check the row order as well
    // as the names.
    static QStringList Descriptions(TCustomQozFolder *F)
    {
        QStringList d;
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            d << c->Description();
        return d;
    }

    test::TWindowHome fHome;
    QTemporaryDir fFiles;
    QStringList fShown;
    // Declared after fHome and fFiles, so that even without TearDown the window would be destroyed
    // before the directories it works in.
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(DynamicFolderWindow, NewFolderFromACsvExpandsAndFollowsTheFile)
{
    const QString csv = Write(QStringLiteral("greetings.csv"),
                              "Name,Body,Abbr\r\nHello,Hello there,hth\r\nBye,Goodbye for now,gbn\r\n");
    int dialogs = 0;
    // Called in place of a modal loop while the action is being triggered. Any dialog other than
    // the source dialog is cancelled and not counted, so dialogs ends at 1 only if the source
    // dialog came up exactly once.
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TDynConnectionDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        ++dialogs;
        D.show();
        QTest::qWaitForWindowExposed(&D);
        // Delimited text, the file typed, the columns typed.
        dlg->SourceCombo->setCurrentIndex(dskCSV);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand. The settings frame is fetched only afterwards, because it must
        // be the one for delimited text.
        emit dlg->SourceCombo->activated(dskCSV);
        auto *frame = dynamic_cast<TDynFileSettingsFrame *>(dlg->Frame());
        // ASSERT_TRUE can't be used in a lambda that returns a value, so the check is an EXPECT
        // followed by an explicit way out before the pointer is used.
        EXPECT_TRUE(frame);
        if (!frame)
            return int(mrCancel);
        QTest::keyClicks(frame->FileEdit, csv);
        // The click goes near the left edge, onto the box itself. The default position is the
        // widget's centre, which in a wide widget can lie outside the part that reacts.
        QTest::mouseClick(frame->HeaderCheck, Qt::LeftButton, {}, QPoint(6, frame->HeaderCheck->height() / 2));
        QTest::keyClicks(dlg->DescFieldCombo, QStringLiteral("Name"));
        QTest::keyClicks(dlg->TextFieldCombo, QStringLiteral("Body"));
        QTest::keyClicks(dlg->AtextFieldCombo, QStringLiteral("Abbr"));
        Shot(D, "dyn_window_source_dialog");
        EXPECT_TRUE(dlg->OKBtn->isEnabled());
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        D.hide();
        // The dialog was shown, not executed, so the result is what the OK click left behind. Had
        // OK not accepted, it would still be 0, the rejected value.
        return D.result();
    });
    // The file is selected in the folder tree and the action states are then worked out for that
    // same node. Without this order the isEnabled check below could speak of an earlier selection.
    fWnd->PhraseViews()->LastFocusTree = TPhraseViews::ttDirTree;
    fWnd->PhraseViews()->FocusActiveTree();
    fWnd->PhraseViews()->DirModel().Flush();
    fWnd->PhraseViews()->SelectDataNode(fFile, true, true, true);
    fWnd->ActionStates().UpdateMenuStates(TPhraseViews::ttDirTree, fFile);
    QAction *make = fWnd->NamedAction(QStringLiteral("NewDynFolderAct"));
    ASSERT_TRUE(make);
    ASSERT_TRUE(make->isEnabled());
    make->trigger();
    test::SettleEvents();
    EXPECT_EQ(dialogs, 1);
    // The loop runs on to the end, so with several dynamic folders the last one would be taken.
    TQozDynamicFolder *dyn = nullptr;
    for (TCustomQozData *c = fFile->FirstChild(); c; c = c->NextData())
        if (auto *d = dynamic_cast<TQozDynamicFolder *>(c))
            dyn = d;
    ASSERT_TRUE(dyn);
    // Three lines were written but two phrases are expected: with the header box ticked, the first
    // line only names the columns.
    EXPECT_EQ(Descriptions(dyn), (QStringList{QStringLiteral("Hello"), QStringLiteral("Bye")}));
    auto *hello = dynamic_cast<TQozPhrase *>(FindPhraseByAutotext(QStringLiteral("hth")));
    ASSERT_TRUE(hello) << "the row's abbreviation is a registered autotext";
    EXPECT_EQ(hello->GetPlainText(false), QStringLiteral("Hello there"));
    EXPECT_EQ(hello->IsInDynFolder(), dyn);

    // The panel shows the folder and its source.
    fWnd->PhraseViews()->SelectDataNode(dyn, true, true, true);
    test::SettleEvents();
    TDynFolderFrame *panel = fWnd->EditorFrames()->DynFolderFrame();
    EXPECT_EQ(fWnd->EditorFrames()->CurrentPanel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->SourceLbl->toolTip(), csv);
    Shot(*fWnd, "dyn_window_panel");
    // What the folder shows comes from its source: nothing new is made in
    // it by hand, and its phrases are copied, never moved out.
    fWnd->ActionStates().UpdateMenuStates(TPhraseViews::ttDirTree, dyn);
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("NewPhraseAct"))->isEnabled());
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("NewFolderAct"))->isEnabled());
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("NewSepAct"))->isVisible());
    // The counter-check: with the file as the node the action is enabled again, so it was the
    // dynamic folder that disabled it and not the general state of the window.
    fWnd->ActionStates().UpdateMenuStates(TPhraseViews::ttDirTree, fFile);
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("NewPhraseAct"))->isEnabled());

    // The file rewritten: the window's Refresh with the folder selected
    // reads it again.
    Write(QStringLiteral("greetings.csv"), "Name,Body,Abbr\r\nThanks,Thank you,tyv\r\nLater,See you later,syl\r\nNight,Good night,gnt\r\n");
    {
        // The modification time is set five seconds ahead, so the rewritten file differs in time
        // from the first version even if both were written within one tick of the file system's
        // clock. The inner block closes the file before the refresh.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    fWnd->PhraseViews()->LastFocusTree = TPhraseViews::ttDirTree;
    fWnd->PhraseViews()->FocusActiveTree();
    fWnd->PhraseViews()->DirModel().Flush();
    fWnd->PhraseViews()->SelectDataNode(dyn, true, true, true);
    fWnd->ActionStates().UpdateMenuStates(TPhraseViews::ttDirTree, dyn);
    ASSERT_TRUE(fWnd->NamedAction(QStringLiteral("RefreshAct"))->isEnabled());
    fWnd->NamedAction(QStringLiteral("RefreshAct"))->trigger();
    test::SettleEvents();
    EXPECT_EQ(Descriptions(dyn),
              (QStringList{QStringLiteral("Thanks"), QStringLiteral("Later"), QStringLiteral("Night")}));
    // A refresh replaces the registered autotexts too: hth went with its row, and gnt came with a
    // new one.
    EXPECT_FALSE(FindPhraseByAutotext(QStringLiteral("hth")));
    EXPECT_TRUE(FindPhraseByAutotext(QStringLiteral("gnt")));

    // A broken file: the error is shown and the phrases stay.
    Write(QStringLiteral("greetings.csv"), "Name,Body,Abbr\r\nA,B,C,D\r\n");
    // The header names three columns and the next line has four values. The header counts as row
    // 1, hence the "Row 2" expected in the message. This time the panel's own button starts the
    // refresh, not the window's action.
    panel->DynRefreshBtn->click();
    test::SettleEvents();
    EXPECT_EQ(Descriptions(dyn).size(), 3);
    ASSERT_FALSE(fShown.isEmpty());
    EXPECT_TRUE(fShown.last().contains(QStringLiteral("Row 2"))) << fShown.last().toStdString();

    // Stored with the phrase database: after a new start the folder reads
    // its source again.
    Write(QStringLiteral("greetings.csv"), "Name,Body,Abbr\r\nMorning,Good morning,gmg\r\nNoon,Good day,gdy\r\n");
    // The old window has to go before a second one opens the same home. From here dyn, hello,
    // panel and fFile point to destroyed objects; fFile and dyn are looked up again below before
    // use.
    fWnd.reset();
    fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
    // Every question is still answered with no, yet the rows are expected below: a folder set up
    // here by the user does not depend on a consent at the next start.
    fWnd->AskUser = [](const QString &) { return false; };
    fWnd->FormCreate();
    fWnd->WMWindowReady();
    fWnd->show();
    test::SettleEvents();
    fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(fFile);
    dyn = nullptr;
    for (TCustomQozData *c = fFile->FirstChild(); c; c = c->NextData())
        if (auto *d = dynamic_cast<TQozDynamicFolder *>(c))
            dyn = d;
    ASSERT_TRUE(dyn) << "the folder is stored";
    EXPECT_EQ(dyn->GetConnectionParam(QStringLiteral("FileName")), csv);
    // The definitions are pairs of phrase field and column, joined by a bar. Columns go by name
    // here because the file has a header; the tests without one use numbers, as in Description=1.
    EXPECT_EQ(dyn->FieldDefinitions(), QStringLiteral("Description=Name|Text=Body|Autotext=Abbr"));
    EXPECT_EQ(Descriptions(dyn), (QStringList{QStringLiteral("Morning"), QStringLiteral("Noon")}));
    EXPECT_TRUE(FindPhraseByAutotext(QStringLiteral("gdy")));
}

TEST_F(DynamicFolderWindow, NewFolderWithoutASourceGoesAgain)
{
    SetModalRunner([](QDialog &D) {
        if (auto *dlg = qobject_cast<TDynConnectionDlg *>(&D)) {
            D.show();
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            D.hide();
            return D.result();
        }
        return int(mrCancel);
    });
    // Only the count before and after is compared, so the test holds whether the folder is never
    // inserted or is inserted for the dialog and removed on Cancel.
    const int before = fFile->Count();
    fWnd->PhraseViews()->LastFocusTree = TPhraseViews::ttDirTree;
    fWnd->PhraseViews()->FocusActiveTree();
    fWnd->PhraseViews()->DirModel().Flush();
    fWnd->PhraseViews()->SelectDataNode(fFile, true, true, true);
    fWnd->ActionStates().UpdateMenuStates(TPhraseViews::ttDirTree, fFile);
    fWnd->NamedAction(QStringLiteral("NewDynFolderAct"))->trigger();
    test::SettleEvents();
    EXPECT_EQ(fFile->Count(), before);
}

TEST_F(DynamicFolderWindow, ADroppedCsvWithTheDynamicFolderAnswerMakesSuchAFolder)
{
    // No header line here: both lines must become phrases, the first column giving the description
    // and the second the text.
    const QString csv = Write(QStringLiteral("drop.csv"), "Alpha,first\r\nBeta,second\r\n");
    QStringList seen;
    // Each dialog leaves its name in seen, so the later comparison proves both the order, question
    // before preview, and that neither came twice. Any other dialog is rejected without a trace in
    // the list.
    SetModalRunner([&](QDialog &D) {
        D.show();
        QTest::qWaitForWindowExposed(&D);
        if (auto *a = qobject_cast<TDDActDlg *>(&D)) {
            seen << QStringLiteral("question");
            EXPECT_TRUE(a->DynFolderBtn->isVisible());
            QTest::mouseClick(a->DynFolderBtn, Qt::LeftButton, {}, QPoint(6, a->DynFolderBtn->height() / 2));
            QTest::mouseClick(a->OKBtn, Qt::LeftButton);
        } else if (D.objectName() == u"DynPreviewDlg") {
            seen << QStringLiteral("preview");
            Shot(D, "dyn_window_drop_preview");
            D.accept();
        } else {
            D.reject();
        }
        D.hide();
        return D.result();
    });
    auto *folder = test::AddItem(fFile, dtFolder, "Dropped")->AsFolder();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(csv)});
    const QList<TCustomQozData *> made = fWnd->ItemMoves()->DropFromOutside(data, folder, nullptr);
    test::SettleEvents();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("question"), QStringLiteral("preview")}));
    ASSERT_EQ(folder->Count(), 1);
    auto *dyn = dynamic_cast<TQozDynamicFolder *>(folder->FirstChild());
    ASSERT_TRUE(dyn);
    // The folder is named after the file without its extension: drop.csv gives "drop".
    EXPECT_EQ(dyn->Description(), QStringLiteral("drop"));
    EXPECT_EQ(dyn->GetConnectionParam(QStringLiteral("FileName")), csv);
    EXPECT_EQ(Descriptions(dyn), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(static_cast<TQozPhrase *>(dyn->FirstChild())->GetPlainText(false), QStringLiteral("first"));
}

TEST_F(DynamicFolderWindow, AFolderImportedIntoThePhraseDatabaseRunsItsSourceOnceAgreedTo)
{
    const QString csv = Write(QStringLiteral("shared.csv"), "North,Up there\r\nSouth,Down there\r\n");
    auto *made = dynamic_cast<TQozDynamicFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtDynamicFolder, QStringLiteral("Shared rows"), QString(), false));
    ASSERT_TRUE(made);
    made->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    made->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    // The source is read once before the export, to show that the settings work. An empty folder
    // after the import is then due to the refused consent and not to a bad source.
    ASSERT_EQ(made->Refresh(false, false, false, nullptr), dfLoaded);
    made->SaveAllSQL(true);
    const QString exported = fFiles.filePath(QStringLiteral("shared.qozdb"));
    ASSERT_TRUE(fWnd->ItemMoves()->ExportDataToFile({made}, exported, true));
    // The refusal has to come first: the agreeing pass replaces the window, after which made no
    // longer exists and could not be compared.
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        int asked = 0;
        // Only questions that name the folder are counted, but every question gets the same
        // answer, so another question during the import does not upset the count.
        fWnd->AskUser = [&](const QString &Question) {
            if (Question.contains(QStringLiteral("Shared rows")))
                ++asked;
            return agree;
        };
        bool incomplete = false;
        const QList<TCustomQozData *> placed = fWnd->ItemMoves()->ImportFileIntoFolder(
            TPhraseViews::ttDirTree, exported, false, nullptr, fFile, &incomplete);
        test::SettleEvents();
        ASSERT_EQ(placed.size(), 1);
        auto *dyn = dynamic_cast<TQozDynamicFolder *>(placed.first());
        ASSERT_TRUE(dyn);
        EXPECT_NE(dyn, made);
        EXPECT_EQ(asked, 1) << "the user is asked once for the imported folder";
        // A refused source is no import error: the folder is placed and keeps its connection
        // settings, it just has no phrases.
        EXPECT_FALSE(incomplete) << (fShown.isEmpty() ? std::string() : fShown.last().toStdString());
        EXPECT_EQ(Descriptions(dyn), agree ? (QStringList{QStringLiteral("North"), QStringLiteral("South")})
                                           : QStringList())
            << "the source runs only with the user's consent";
        EXPECT_EQ(dyn->GetConnectionParam(QStringLiteral("FileName")), csv);
        if (!agree)
            continue;
        // The answer is kept for this folder and these settings, also by
        // the next start: the source runs again without a question.
        const QString uuid = dyn->GetUUID(), hash = dyn->SettingsHash();
        // The UUID and the settings hash were copied beforehand because dyn is destroyed with this
        // window.
        fWnd.reset();
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        asked = 0;
        fWnd->AskUser = [&](const QString &) {
            ++asked;
            return false;
        };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        test::SettleEvents();
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        TQozDynamicFolder *again = nullptr;
        // Searched by UUID, since the original and the imports of both passes share one
        // description.
        for (TCustomQozData *c = fFile->FirstChild(); c; c = c->NextData())
            if (c->GetUUID() == uuid)
                again = dynamic_cast<TQozDynamicFolder *>(c);
        ASSERT_TRUE(again) << "the imported folder is stored";
        ASSERT_TRUE(DynamicSourceConsent());
        // The consent function is called directly with the stored hash and must say yes although
        // the handler would say no, so the yes can only come from the kept answer. With an unknown
        // hash the handler is asked, and its no is returned.
        EXPECT_TRUE(DynamicSourceConsent()(again, hash));
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(DynamicSourceConsent()(again, QStringLiteral("other settings")))
            << "changed settings are asked for again";
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(DynamicFolderWindow, ASnippetExportsFillInsBecomeMacros)
{
    // The first text holds three codes in a row: %fill:name% becomes an input macro, %key:tab% the
    // tab key and %Y the four-digit year. In "100% sure" the percent sign starts no code, so the
    // text must come through unchanged.
    const QString csv =
        Write(QStringLiteral("snippets.csv"), "Greeting,Dear %fill:name%%key:tab%%Y,dgr\r\nPlain,100% sure,pln\r\n");
    struct Case {
        const char *settings;
        QStringList texts;
    };
    // The two settings differ only in IsTE=YES. Without it the same file must give the raw texts,
    // so the conversion never touches an ordinary table.
    const Case cases[] = {
        {"DriverID=CSV;FileName=%1;Delim=,;IsTE=YES",
         {QStringLiteral("Dear {#input -def name}{#TAB}{#datetime -f yyyy}"), QStringLiteral("100% sure")}},
        {"DriverID=CSV;FileName=%1;Delim=,",
         {QStringLiteral("Dear %fill:name%%key:tab%%Y"), QStringLiteral("100% sure")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        auto *dyn = dynamic_cast<TQozDynamicFolder *>(
            fFile->InsertNew(fFile->LastChild(), dtDynamicFolder, QStringLiteral("Snippets"), QString(), false));
        ASSERT_TRUE(dyn);
        dyn->SetConnectionString(QString::fromLatin1(c.settings).arg(csv));
        dyn->SetFieldDefinitions(QStringLiteral("Description=1|Text=2|Autotext=3"));
        ASSERT_EQ(dyn->Refresh(false, false, false, nullptr), dfLoaded);
        QStringList texts;
        for (TCustomQozData *p = dyn->FirstChild(); p; p = p->NextData())
            texts << static_cast<TQozPhrase *>(p)->GetPlainText(false);
        EXPECT_EQ(texts, c.texts);
        // Removed before the next pass, so that the two folders do not both hold the abbreviations
        // dgr and pln.
        dyn->Delete(true);
    }
}
