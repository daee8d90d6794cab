// "Print", "Print selection" and "Send by e-mail" on a new user's window
// (offscreen) with its default phrase database: the preview lays out the
// chosen items, prints to a PDF file with as many pages as it showed, and
// the mail program's compose window gets the exported file attached.
#include "datatools/print_preview.h"
#include "mainwindow/files/data_tools_wiring.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The page count pdfinfo reads from a PDF file (-1: not readable).
int PdfPages(const QString &File)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {File});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class PrintAndMailCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return int(IDOK);
        });
        // The print commands show with "-print".
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options({QStringLiteral("-print")}));
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        // The selections below are rows of the phrase list beside the folder tree.
        fHome.TwoTrees(*fWnd);
        test::SettleEvents();
        fFile = DefaultFile();
        ASSERT_TRUE(fFile && fFile->SQLConnected());
    }
    void TearDown() override
    {
        SetModalRunner({});
        fWnd.reset();
        SetMessageSink({});
    }
    TQozFile *DefaultFile()
    {
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (f->DataType() == dtFile)
                return static_cast<TQozFile *>(f);
        return nullptr;
    }
    void SelectFolder(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Item, true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }
    void SelectPhrases(const QList<TCustomQozData *> &Items)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->ListModel().Flush();
        ASSERT_EQ(v->SelectDataNode(Items.first(), true, true, false), int(TPhraseViews::ttPhrasesTree));
        for (TCustomQozData *item : Items.mid(1)) {
            const QModelIndex idx = v->ListModel().IndexOfNode(item);
            ASSERT_TRUE(idx.isValid());
            v->PhrasesTree()->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v->DoChangeSelection(TPhraseViews::ttPhrasesTree);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }

    // What the preview showed when a print command ran, and its printing.
    struct TShown {
        bool Shown = false;
        QString Text;
        int Pages = 0;
        bool PageButtons = false, PrintEnabled = false, Printed = false;
        int PdfPages = -1;
    };
    // Runs the named command; the preview is looked at, saved as Shot and,
    // with Print, its "Print" button clicked with the printer writing Pdf.
    TShown RunPrint(const char *Command, const QString &Pdf, const QString &Shot, bool Print = true)
    {
        TShown s;
        SetModalRunner([&](QDialog &D) {
            auto *dlg = dynamic_cast<TPrintPreviewDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            s.Shown = true;
            dlg->show();
            test::SettleEvents();
            s.Text = dlg->Document().toPlainText();
            s.Pages = dlg->PageCount();
            s.PageButtons = dlg->NextBtn->isVisible() && dlg->PrevBtn->isVisible();
            s.PrintEnabled = dlg->PrintBtn->isEnabled();
            if (!Shot.isEmpty())
                dlg->grab().save(Shot);
            if (s.PageButtons) {
                // The page buttons step through the pages.
                EXPECT_FALSE(dlg->PrevBtn->isEnabled());
                dlg->NextBtn->click();
                EXPECT_EQ(dlg->CurrentPage(), 2);
                EXPECT_TRUE(dlg->PrevBtn->isEnabled());
                dlg->PrevBtn->click();
                EXPECT_EQ(dlg->CurrentPage(), 1);
            }
            if (!Print) {
                dlg->hide();
                return int(mrCancel);
            }
            dlg->AskPrinter = [&](QPrinter &P, int Pages) {
                EXPECT_EQ(Pages, s.Pages);
                P.setOutputFormat(QPrinter::PdfFormat);
                P.setOutputFileName(Pdf);
                return true;
            };
            dlg->PrintBtn->click();
            const int r = dlg->result();
            dlg->hide();
            return r;
        });
        QAction *act = fWnd->NamedAction(QLatin1String(Command));
        EXPECT_TRUE(act && act->isVisible() && act->isEnabled()) << Command;
        if (act)
            act->trigger();
        test::SettleEvents();
        SetModalRunner({});
        s.Printed = QFileInfo(Pdf).size() > 0;
        if (s.Printed)
            s.PdfPages = PdfPages(Pdf);
        return s;
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fMessages;
};

// A folder prints as its section (its path as the heading, a row per item
// with its triggers) followed by its sub-folder's section; the PDF has the
// preview's page count; one page hides the page buttons.
TEST_F(PrintAndMailCommands, PrintShowsTheFolderOverviewAndPrintsItsPagesToTheFile)
{
    TCustomQozFolder *folder = test::AddStoredFolder(fFile, QStringLiteral("Replies"));
    test::AddStoredPhrase(folder, QStringLiteral("Thanks"), QStringLiteral("thx"));
    test::AddStoredPhrase(folder, QStringLiteral("A description that is far longer than thirty-two letters"));
    TCustomQozFolder *sub = test::AddStoredFolder(folder, QStringLiteral("Polite"));
    test::AddStoredPhrase(sub, QStringLiteral("Regards"), QStringLiteral("rgds"));
    test::AddStoredFolder(folder, QStringLiteral("Empty"));
    SelectFolder(folder);

    const QString pdf = fHome.Home.filePath(QStringLiteral("replies.pdf"));
    const QString shot = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/bvx_print_preview.png");
    const TShown s = RunPrint("PrintAct", pdf, shot);
    ASSERT_TRUE(s.Shown);
    const QString path = fFile->Description() + QStringLiteral("/Replies");
    EXPECT_TRUE(s.Text.contains(QStringLiteral("Overview of ") + path)) << s.Text.toStdString();
    EXPECT_TRUE(s.Text.contains(QStringLiteral("Overview of ") + path + QStringLiteral("/Polite")));
    // A folder without children has a row in its parent and no section.
    EXPECT_TRUE(s.Text.contains(QStringLiteral("Empty")));
    EXPECT_FALSE(s.Text.contains(path + QStringLiteral("/Empty")));
    for (const char *t : {"Thanks", "thx", "Autotext", "Regards", "rgds", "Polite"})
        EXPECT_TRUE(s.Text.contains(QLatin1String(t))) << t;
    EXPECT_TRUE(s.Text.contains(QStringLiteral("A description that is far longer") + QChar(0x2026)));
    EXPECT_FALSE(s.Text.contains(QStringLiteral("thirty-two letters")));
    // The sub-folder's section comes after the folder's.
    EXPECT_LT(s.Text.indexOf(QStringLiteral("Thanks")), s.Text.indexOf(QStringLiteral("Regards")));
    EXPECT_EQ(s.Pages, 1);
    EXPECT_FALSE(s.PageButtons);
    ASSERT_TRUE(s.Printed) << fMessages.join(u'\n').toStdString();
    EXPECT_EQ(s.PdfPages, s.Pages);
}

// Enough items for several pages: the page buttons show and step, and the
// PDF has every page of the preview.
TEST_F(PrintAndMailCommands, ALongFolderPrintsAsManyPagesAsThePreviewShows)
{
    TCustomQozFolder *folder = test::AddStoredFolder(fFile, QStringLiteral("Many"));
    for (int i = 0; i < 150; ++i)
        test::AddStoredPhrase(folder, QStringLiteral("Phrase %1").arg(i), QStringLiteral("p%1x").arg(i));
    SelectFolder(folder);
    const QString pdf = fHome.Home.filePath(QStringLiteral("many.pdf"));
    const TShown s = RunPrint("PrintAct", pdf, qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/bvx_print_preview_pages.png"));
    ASSERT_TRUE(s.Shown);
    EXPECT_GT(s.Pages, 1);
    EXPECT_TRUE(s.PageButtons);
    ASSERT_TRUE(s.Printed);
    EXPECT_EQ(s.PdfPages, s.Pages);
}

// "Print selection" lays out the selected phrases as rows of one table;
// "Print" of a folder without children shows an empty document whose
// Print button writes nothing.
TEST_F(PrintAndMailCommands, PrintSelectionListsTheSelectedItemsAndAnEmptyFolderPrintsNothing)
{
    TCustomQozFolder *folder = test::AddStoredFolder(fFile, QStringLiteral("Picked"));
    TQozPhrase *a = test::AddStoredPhrase(folder, QStringLiteral("First"), QStringLiteral("fst"));
    test::AddStoredPhrase(folder, QStringLiteral("Second"));
    TQozPhrase *c = test::AddStoredPhrase(folder, QStringLiteral("Third"));
    SelectPhrases({a, c});
    const TShown sel = RunPrint("PrintSelAct", fHome.Home.filePath(QStringLiteral("sel.pdf")), {});
    ASSERT_TRUE(sel.Shown);
    for (const char *t : {"First", "fst", "Third"})
        EXPECT_TRUE(sel.Text.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(sel.Text.contains(QStringLiteral("Second")));
    EXPECT_FALSE(sel.Text.contains(QStringLiteral("Overview of")));
    EXPECT_TRUE(sel.Printed);

    // The window offers no print for a folder without children; the
    // preview given one has nothing to print.
    TCustomQozFolder *empty = test::AddStoredFolder(fFile, QStringLiteral("Nothing here"));
    TPrintPreviewDlg dlg;
    dlg.RenderData(empty);
    EXPECT_TRUE(dlg.Document().toPlainText().trimmed().isEmpty()) << dlg.Document().toPlainText().toStdString();
    EXPECT_FALSE(dlg.PrintBtn->isEnabled());
    const QString pdf = fHome.Home.filePath(QStringLiteral("empty.pdf"));
    bool asked = false;
    dlg.AskPrinter = [&](QPrinter &P, int) {
        asked = true;
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(pdf);
        return true;
    };
    EXPECT_FALSE(dlg.PrintDocument());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Texts longer than their room are cut with an ellipsis.
TEST(PrintLayoutTexts, CutsLongTextsWithAnEllipsis)
{
    const struct {
        const char *Text;
        int Max;
        QString Cut;
    } cases[] = {{"short", 32, QStringLiteral("short")},
                 {"exactly10!", 10, QStringLiteral("exactly10!")},
                 {"eleven long", 10, QStringLiteral("eleven lon") + QChar(0x2026)},
                 {"two\nlines", 32, QStringLiteral("two lines")}};
    for (const auto &c : cases)
        EXPECT_EQ(CutPrintText(QLatin1String(c.Text), c.Max), c.Cut) << c.Text;
}

// "Send by e-mail": the selected folder is exported into the program's
// temporary folder and the compose window gets it attached, with the
// folder's name in the subject.
TEST_F(PrintAndMailCommands, SendByMailAttachesTheExportedFolderInTheComposeWindow)
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("argv"));
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$BVX_ARGV_RECORD.tmp\"\nmv \"$BVX_ARGV_RECORD.tmp\" "
                 "\"$BVX_ARGV_RECORD\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    qputenv("BVX_ARGV_RECORD", QFile::encodeName(record));

    TCustomQozFolder *folder = test::AddStoredFolder(fFile, QStringLiteral("Mail me"));
    test::AddStoredPhrase(folder, QStringLiteral("Hello"));
    SelectFolder(folder);
    QAction *act = fWnd->NamedAction(QStringLiteral("ExportEmailAct"));
    ASSERT_TRUE(act && act->isEnabled());
    act->trigger();
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(record) && t.elapsed() < 20000) {
        test::SettleEvents();
        QThread::msleep(20);
    }
    qputenv("PATH", oldPath);
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList argv;
    for (const QByteArray &a : f.readAll().split('\0'))
        if (!a.isEmpty())
            argv << QString::fromUtf8(a);
    const int attach = int(argv.indexOf(QStringLiteral("--attach")));
    ASSERT_GE(attach, 0) << argv.join(u' ').toStdString();
    const QString attached = argv.value(attach + 1);
    EXPECT_EQ(QFileInfo(attached).fileName(), QStringLiteral("Mail me.qozdb"));
    EXPECT_TRUE(QFileInfo(attached).size() > 0);
    const int subject = int(argv.indexOf(QStringLiteral("--subject")));
    ASSERT_GE(subject, 0);
    EXPECT_TRUE(argv.value(subject + 1).contains(QStringLiteral("Mail me")));
    // The attachment holds the folder: it reads back.
    TCustomQozFolder *back = test::AddStoredFolder(fFile, QStringLiteral("Back"));
    const QList<TCustomQozData *> placed =
        fWnd->ItemMoves()->ImportArchiveFiles({attached}, back, nullptr, nullptr, nullptr);
    ASSERT_EQ(placed.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_EQ(placed.first()->Description(), QStringLiteral("Mail me"));
}

} // namespace
