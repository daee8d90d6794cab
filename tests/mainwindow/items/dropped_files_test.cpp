// Files of other programs dropped on a folder of the real main window
// (offscreen, a new user's phrase database): what phrase each becomes, when
// the drop question comes and how its answer serves later files.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "support/wait_events.h"
#include "mainwindow/window_home.h"

#include "editors/item_dialogs.h"
#include "editors/phrase_frame.h"
#include "foundation/logger.h"
#include "macros/macro_syntax.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace bvx;

namespace
{

// Each drop question as the user meets it; Answer plays the user and says
// which choice to click (null: Cancel) and which "same" option.
struct DropQuestions {
    QStringList Files; // the file named by each question
    // Asked once per drop question. An empty function and a null result both cancel the question,
    // so a test that sets nothing plays a user who cancels.
    std::function<QRadioButton *(TDDActDlg &)> Choice;
    // Called only after a choice was clicked. Left empty, or returning null, it clicks neither
    // "same" option, and the answer is given with the dialog's options as they stand.
    std::function<QRadioButton *(TDDActDlg &)> Same;
    // Path for a picture of the dialog; when empty no picture is taken.
    QString Shot;
    // The question about an oversized picture: the files it names and the
    // choice clicked (null: Cancel).
    QStringList Pictures;
    std::function<QRadioButton *(TImgSizeDlg &)> PictureChoice;
    // Installs a runner that stands in for the modal loop of the dialogs: it shows the dialog,
    // records its text, clicks and hands back the result. The runner keeps a pointer to this
    // object, so the object must live as long as dialogs may come up and must not be moved or
    // copied meanwhile.
    explicit DropQuestions()
    {
        SetModalRunner([this](QDialog &d) {
            // The dialog's type decides how it is answered. The picture question is looked for
            // first and returns early, so it never counts in Files.
            if (auto *p = qobject_cast<TImgSizeDlg *>(&d)) {
                d.show();
                // The clicks below go to positions inside real widgets, so the window has to be on
                // screen and laid out first.
                QTest::qWaitForWindowExposed(&d);
                Pictures << p->TipLbl->text();
                QRadioButton *choice = PictureChoice ? PictureChoice(*p) : nullptr;
                if (choice)
                    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
                // The button clicked closes the dialog and sets the result that is returned below;
                // no result is made up here.
                QTest::mouseClick(choice ? p->OKBtn : p->CancelBtn, Qt::LeftButton);
                d.hide();
                return d.result();
            }
            auto *a = qobject_cast<TDDActDlg *>(&d);
            // A dialog of another kind is neither shown nor recorded, just answered with Cancel,
            // so an unexpected one cannot block the test run.
            if (!a)
                return int(mrCancel);
            d.show();
            QTest::qWaitForWindowExposed(&d);
            // This is the whole text of the label, not a bare path, which is why the tests look
            // for a file name with contains().
            Files << a->TipLbl->text();
            // The text was added just above, so a size of 1 means the first question; later ones
            // leave the picture as it is.
            if (!Shot.isEmpty() && Files.size() == 1)
                d.grab().save(Shot);
            QRadioButton *choice = Choice ? Choice(*a) : nullptr;
            if (!choice) {
                QTest::mouseClick(a->CancelBtn, Qt::LeftButton);
                d.hide();
                return d.result();
            }
            // Fails the test when the choice wanted is not among those the dialog offers for this
            // file.
            EXPECT_TRUE(choice->isVisible());
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            if (QRadioButton *same = Same ? Same(*a) : nullptr) {
                EXPECT_TRUE(same->isVisible());
                // On its round mark: the row is wider than its text.
                QTest::mouseClick(same, Qt::LeftButton, {}, QPoint(6, same->height() / 2));
            }
            QTest::mouseClick(a->OKBtn, Qt::LeftButton);
            d.hide();
            return d.result();
        });
    }
    // Takes the runner away again, since it points into this object. Two of these alive at once
    // would not stack: the later one replaces the runner, and the first to go removes it.
    ~DropQuestions() { SetModalRunner({}); }
};

// Runs each test on a window of its own with its own home and a temporary folder for the dropped
// files. Members are destroyed in reverse order, so the window, declared after the folders, goes
// before them even when TearDown was not reached.
class DroppedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home has to be ready before the window is made, because the window is built from the
        // options it returns.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Set before FormCreate so that a question or message during the start already lands here.
        // A yes/no question gets "no" unless a test replaces this function.
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [this](const QString &Text) { fShown << Text; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        // Borrowed from the window's phrase files: it is valid only while fWnd lives and is never
        // deleted here.
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        ASSERT_TRUE(fFiles.isValid());
        // The answers kept for extensions live outside the window, so one left by an earlier test
        // would suppress questions this one counts.
        ClearExtActions();
    }
    void TearDown() override
    {
        ClearExtActions();
        // Destroyed here, while the home and the dropped files still exist on disk.
        fWnd.reset();
        Log.SetActive(false);
    }
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        // The file is closed when f goes out of scope, so its bytes are written out by the time
        // the caller uses the path. A file of the same name is overwritten.
        QFile f(fFiles.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return f.fileName();
    }
    QString Picture(const QString &Name)
    {
        // At 8 x 6 pixels the file stays far below the 512000 bytes the large pictures of these
        // tests exceed, so it raises no question about its size.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = fFiles.filePath(Name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Drops Files on a new folder as another program's drag brings them.
    QList<TCustomQozData *> Drop(const QStringList &Files, TCustomQozFolder *&Folder)
    {
        // Each call adds another folder, so a folder returned here holds nothing from earlier
        // drops. The caller gets it through the reference.
        Folder = test::AddItem(fFile, dtFolder, "Dropped")->AsFolder();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : Files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        return fWnd->ItemMoves()->DropFromOutside(data, Folder, nullptr);
    }
    static QStringList Texts(const QList<TCustomQozData *> &Items)
    {
        QStringList t;
        // The cast is unchecked: the list must hold phrases only, not folders.
        for (TCustomQozData *d : Items)
            t << static_cast<TQozPhrase *>(d)->GetPlainText(false);
        return t;
    }

    test::TWindowHome fHome;
    QTemporaryDir fFiles;
    QStringList fShown; // the error messages shown
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

// Each row of the table is one drop on a new folder, checked in three ways: the phrases returned,
// the number of questions, and what the folder then holds. Embedding stands apart at the end
// because there the copied file is read back as well.
TEST_F(DroppedFiles, EachFileBecomesAPhraseTheWayTheUserChoseOnce)
{
    const QString notes = Write(QStringLiteral("notes.txt"), "Dear Sir");
    // UTF-8 with a byte order mark: C3 BC is ü and C3 9F is ß, so the text is "Grüße" and the mark
    // must not show up in it. The literal is split before the "e", which would otherwise be read
    // as a further hex digit of \x9F.
    const QString more = Write(QStringLiteral("more.txt"), "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                                           "e");
    const QString tool = Write(QStringLiteral("tool.bin"), "\x01\x02");
    const QString sub = fFiles.filePath(QStringLiteral("Letters"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString page = Write(QStringLiteral("page.html"), "<p>Hello <b>world</b></p>");
    const QString rtf = Write(QStringLiteral("styled.rtf"), "{\\rtf1\\ansi {\\b Bold} text}");
    const QString pic = Picture(QStringLiteral("blue.png"));
    // This file and the next are told by their names; their contents are no real settings and no
    // real phrase file.
    const QString config = Write(QStringLiteral("config.xml"), "<config/>");
    const QString archive = Write(QStringLiteral("other.qz3"), "x");
    struct Case {
        const char *name;
        QStringList files;
        std::function<QRadioButton *(TDDActDlg &)> choice; // null: Cancel
        std::function<QRadioButton *(TDDActDlg &)> same;
        QStringList texts; // of the new phrases, in order
        int questions;     // how many times the drop asked
        QList<int> modes;  // view modes of the new phrases (empty: not checked)
    };
    const auto content = [](TDDActDlg &a) { return a.ContentBtn; };
    const auto insert = [](TDDActDlg &a) { return a.InsertBtn; };
    const auto open = [](TDDActDlg &a) { return a.OpenBtn; };
    const auto embed = [](TDDActDlg &a) { return a.EmbedBtn; };
    const auto none = [](TDDActDlg &a) { return a.NoneBtn; };
    const auto forAll = [](TDDActDlg &a) { return a.SameActCheck; };
    const auto sameExt = [](TDDActDlg &a) { return a.SameExtActCheck; };
    // Two rows differ in one answer only. Cancel on notes.txt ends the drop, so tool.bin makes no
    // phrase although it would need no question; "none" on notes.txt passes over that file, and
    // tool.bin still becomes its open macro.
    const Case cases[] = {
        {"two text files, content for all: one question, drop order",
         {notes, more},
         content,
         forAll,
         {QStringLiteral("Dear Sir"), QStringLiteral("Grüße")},
         1,
         {0, 0}},
        {"a file of no known kind opens without a question",
         {tool},
         nullptr,
         nullptr,
         {QStringLiteral("{#open ") + tool + u'}'},
         0,
         {}},
        {"a folder opens as a folder",
         {sub},
         nullptr,
         nullptr,
         {QStringLiteral("{#openfolder ") + sub + u'}'},
         0,
         {}},
        {"cancel stops the whole drop", {notes, tool}, nullptr, nullptr, {}, 1, {}},
        {"a web page as content keeps its markup",
         {page},
         content,
         nullptr,
         {QStringLiteral("Hello world")},
         1,
         {3}},
        {"formatted text as content is formatted",
         {rtf},
         content,
         nullptr,
         {QStringLiteral("Bold text")},
         1,
         {1}},
        {"a picture as content", {pic}, content, nullptr, {QString()}, 1, {2}},
        {"inserting the file",
         {notes},
         insert,
         nullptr,
         {QStringLiteral("{#embedfile ") + notes + u'}'},
         1,
         {}},
        {"opening the file",
         {notes},
         open,
         nullptr,
         {QStringLiteral("{#open ") + notes + u'}'},
         1,
         {}},
        {"none skips this file only",
         {notes, tool},
         none,
         nullptr,
         {QStringLiteral("{#open ") + tool + u'}'},
         1,
         {}},
        {"settings files and other phrase files make no phrase",
         {config, archive},
         nullptr,
         nullptr,
         {},
         0,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no answer kept for an extension, so the rows do not depend on their
        // order.
        ClearExtActions();
        DropQuestions q;
        q.Choice = c.choice;
        q.Same = c.same;
        TCustomQozFolder *folder = nullptr;
        const QList<TCustomQozData *> placed = Drop(c.files, folder);
        EXPECT_EQ(Texts(placed), c.texts);
        EXPECT_EQ(q.Files.size(), c.questions) << q.Files.join(u',').toStdString();
        // The folder holds them, in drop order.
        QList<TCustomQozData *> inFolder;
        // Walks the folder's children by their sibling links and leaves out subfolders; comparing
        // the pointers shows that the phrases returned are the very ones stored, in the same
        // order.
        for (TCustomQozData *d = folder->FirstChild(); d; d = d->NextData())
            if (!d->IsFolder())
                inFolder << d;
        EXPECT_EQ(inFolder, placed);
        // Bounded by both lists: an empty modes list checks nothing, and a drop that placed too
        // few phrases has already failed above and is not read past its end.
        for (int i = 0; i < c.modes.size() && i < placed.size(); ++i)
            EXPECT_EQ(static_cast<TQozPhrase *>(placed.at(i))->ViewMode(), c.modes.at(i)) << i;
    }
    // The embedded file: a file phrase holding a copy.
    {
        ClearExtActions();
        DropQuestions q;
        q.Choice = embed;
        TCustomQozFolder *folder = nullptr;
        const QList<TCustomQozData *> placed = Drop({notes}, folder);
        // Stops the test here on a wrong count, because first() must not be called on an empty
        // list.
        ASSERT_EQ(placed.size(), 1);
        auto *phrase = static_cast<TQozPhrase *>(placed.first());
        EXPECT_EQ(phrase->ViewMode(), 6);
        // The description comes from the file name: notes.txt loses its extension and gets a
        // capital letter.
        EXPECT_EQ(phrase->Description(), QStringLiteral("Notes"));
        QFile copy(phrase->EmbeddedFile());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << phrase->EmbeddedFile().toStdString();
        EXPECT_EQ(copy.readAll(), QByteArray("Dear Sir"));
        // The path must differ from the dropped file's: the phrase holds a copy of its own, not a
        // reference to the original.
        EXPECT_NE(phrase->EmbeddedFile(), notes);
    }
}

// The limit at work is 512000 bytes of file size, not a number of pixels. One drop carries two
// files above it, of different format and orientation, and one far below, so a single answer can
// be seen to serve both large ones and to leave the small one alone.
TEST_F(DroppedFiles, OversizedPicturesAskOnceAndGoInReducedOrUnchangedOrNotAtAll)
{
    // Noise does not pack below the size limit.
    auto noise = [&](const QString &Name, const char *Format, int W, int H) {
        QImage img(W, H, QImage::Format_RGB32);
        // A fixed seed gives the same pixels, and so the same expected sizes, on every run.
        quint32 seed = 11;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The unsigned product wraps at 32 bits by design; that wrap is part of the
                // generator.
                seed = seed * 1664525u + 1013904223u;
                // Takes the upper 24 bits as red, green and blue. The low bits of such a generator
                // repeat after a short cycle and would make the picture easier to pack.
                img.setPixel(x, y, seed >> 8);
            }
        const QString path = fFiles.filePath(Name);
        // For PNG, 100 means hardly any compression, for JPEG the best quality; both keep the file
        // large. The wide picture holds 800 * 400 * 3 = 960000 bytes of colour alone.
        EXPECT_TRUE(img.save(path, Format, 100));
        // The tests of the question mean nothing with a file below the limit, so that is checked
        // at once.
        EXPECT_GT(QFileInfo(path).size(), 512000) << Name.toStdString();
        return path;
    };
    const QString png = noise(QStringLiteral("wide.png"), "PNG", 800, 400);
    const QString jpeg = noise(QStringLiteral("tall.jpg"), "JPEG", 500, 1000);
    const QString small = Picture(QStringLiteral("small.png"));
    // Works out the size expected after reduction from the file's bytes. A file of 1024000 bytes
    // gives 512000 / 1024000 = 0.5, so 800 x 400 becomes 400 x 200. From 2048000 bytes on, the
    // factor stays at 0.25.
    const auto reduced = [](const QString &File, QSize Size) {
        const double f = std::max(0.25, 512000.0 / double(QFileInfo(File).size()));
        // The longer side is scaled and rounded first and the other follows from the rounded
        // value; the order shows in the result. With a factor of 0.5333, 800 gives 427 and the
        // height 427 * 400 / 800 = 213.5, rounded to 214, while scaling 400 directly would give
        // 213.
        if (Size.height() < Size.width()) {
            const double w = std::nearbyint(Size.width() * f);
            return QSize(int(w), int(std::nearbyint(w * Size.height() / Size.width())));
        }
        // Taken by upright pictures, and a square one would come here too.
        const double h = std::nearbyint(Size.height() * f);
        return QSize(int(std::nearbyint(h * Size.width() / Size.height())), int(h));
    };
    const struct {
        const char *name;
        std::function<QRadioButton *(TImgSizeDlg &)> choice; // null: Cancel
        QList<QSize> sizes;                                  // of the new phrases' pictures
        QList<QByteArray> formats;
    } cases[] = {
        {"reduced: the answer serves both large pictures",
         [](TImgSizeDlg &d) { return d.AutoRadio; },
         {reduced(png, {800, 400}), reduced(jpeg, {500, 1000}), {8, 6}},
         {"png", "jpeg", "png"}},
        {"unchanged",
         [](TImgSizeDlg &d) { return d.OrigRadio; },
         {{800, 400}, {500, 1000}, {8, 6}},
         {"png", "jpeg", "png"}},
        {"cancel: no phrase of the large pictures", nullptr, {{8, 6}}, {"png"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClearExtActions();
        DropQuestions q;
        // Content for all answers the drop question once, so what the rows differ in is the
        // picture question alone.
        q.Choice = [](TDDActDlg &d) { return d.ContentBtn; };
        q.Same = [](TDDActDlg &d) { return d.SameActCheck; };
        q.PictureChoice = c.choice;
        TCustomQozFolder *folder = nullptr;
        const QList<TCustomQozData *> placed = Drop({png, jpeg, small}, folder);
        ASSERT_EQ(q.Pictures.size(), 1) << q.Pictures.join(u',').toStdString();
        EXPECT_TRUE(q.Pictures.first().contains(QStringLiteral("wide.png")));
        // The loop below reads the expected lists by the same index, so the counts have to agree
        // before it starts.
        ASSERT_EQ(placed.size(), c.sizes.size());
        for (int i = 0; i < placed.size(); ++i) {
            auto *phrase = static_cast<TQozPhrase *>(placed.at(i));
            EXPECT_EQ(phrase->ViewMode(), 2) << i;
            // The buffer and the reader work on this local array without copying it, so it has to
            // be declared before them and outlive them.
            QByteArray stream = phrase->GraphicStream();
            QBuffer buf(&stream);
            QImageReader reader(&buf);
            // The format is read from the stored bytes: a reduced JPEG has to stay a JPEG and not
            // turn into a PNG.
            EXPECT_EQ(reader.format(), c.formats.at(i)) << i;
            EXPECT_EQ(reader.size(), c.sizes.at(i)) << i;
        }
    }
}

// Needs no window and creates no files: both checks go by the name alone and ignore case. A
// migration package needs its extension at the very end, so "old.qozmigration.bak" and a bare
// "qozmigration" are none. Settings are either a file named exactly config.xml, which
// "myconfig.xml" is not, or one ending in .pcf.
TEST(DroppedFileKinds, MigrationPackagesAndSettingsFilesByTheirNames)
{
    const struct {
        const char *name;
        bool migration, settings;
    } cases[] = {
        {"/home/ann/old.qozmigration", true, false},
        {"OLD.QozMigration", true, false},
        {"old.qozmigration.bak", false, false},
        {"qozmigration", false, false},
        {"/home/ann/.config/Brevantix/config.xml", false, true},
        {"CONFIG.XML", false, true},
        {"myconfig.xml", false, false},
        {"config.xml.bak", false, false},
        {"exported.pcf", false, true},
        {"Exported.PCF", false, true},
        {"notes.txt", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TNewItems::IsMigrationFile(QString::fromUtf8(c.name)), c.migration);
        EXPECT_EQ(TNewItems::IsSettingsFile(QString::fromUtf8(c.name)), c.settings);
    }
}

// One DropQuestions serves both drops, so its list of questions runs on from the first to the
// second and the counts below are totals.
TEST_F(DroppedFiles, AnAnswerKeptForAnExtensionServesLaterDrops)
{
    const QString a = Picture(QStringLiteral("a.png")), b = Picture(QStringLiteral("b.png"));
    const QString c = Picture(QStringLiteral("c.png"));
    const QString text = Write(QStringLiteral("t.txt"), "plain");
    DropQuestions q;
    // The picture goes to the folder named by BVX_SHOT_DIR, or into the test's own home when that
    // is not set.
    q.Shot = QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                 .filePath(QStringLiteral("drop_question.png"));
    q.Choice = [](TDDActDlg &d) { return d.InsertBtn; };
    q.Same = [](TDDActDlg &d) { return d.SameExtActCheck; };
    TCustomQozFolder *folder = nullptr;
    EXPECT_EQ(Texts(Drop({a, b}, folder)),
              (QStringList{QStringLiteral("{#embedfile ") + a + u'}',
                           QStringLiteral("{#embedfile ") + b + u'}'}));
    // The answer for a.png was kept for its extension, so b.png in the same drop raised no
    // question.
    ASSERT_EQ(q.Files.size(), 1);
    EXPECT_TRUE(q.Files.first().contains(QStringLiteral("a.png"))) << q.Files.first().toStdString();
    // A later drop of that kind is not asked about; another kind is.
    q.Choice = [](TDDActDlg &d) { return d.ContentBtn; };
    q.Same = nullptr;
    // If c.png were asked about, it would now be taken as content and come back as a picture. Its
    // embedfile macro proves that the earlier answer was used.
    EXPECT_EQ(Texts(Drop({c, text}, folder)),
              (QStringList{QStringLiteral("{#embedfile ") + c + u'}', QStringLiteral("plain")}));
    // One question from the first drop plus the one about t.txt.
    ASSERT_EQ(q.Files.size(), 2);
    EXPECT_TRUE(q.Files.last().contains(QStringLiteral("t.txt")));
    // Taken at the first question, so it must be there by now.
    EXPECT_TRUE(QFileInfo::exists(q.Shot));
}

// Here the files go to the editor frame directly and not through ItemMoves. They are inserted into
// the text of the phrase being shown, and no new phrases are made, so the checks read that one
// phrase after it was saved.
TEST_F(DroppedFiles, FilesDroppedOnTheEditorGoIntoThePhraseShown)
{
    const QString folder = fFiles.filePath(QStringLiteral("Letters"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString url =
        Write(QStringLiteral("site.url"), "[InternetShortcut]\nURL=https://example.org/a\n");
    const QString text = Write(QStringLiteral("body.txt"), "Agenda");
    // Two large pictures: noise does not pack below the size limit.
    QStringList large;
    // Both pictures use the same seed and hold the same pixels; the names tell them apart. Each
    // has 600 * 400 * 3 = 720000 bytes of colour.
    for (const char *name : {"big1.png", "big2.png"}) {
        QImage img(600, 400, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                img.setPixel(x, y, seed >> 8);
            }
        const QString path = fFiles.filePath(QLatin1String(name));
        ASSERT_TRUE(img.save(path, "PNG"));
        ASSERT_GT(QFileInfo(path).size(), 512000);
        large << path;
    }
    const QString small = Picture(QStringLiteral("small.png"));
    TCustomQozData *home = test::AddItem(fFile, dtFolder, "Editor drops");
    auto *phrase = static_cast<TQozPhrase *>(test::AddItem(home, dtPhrase, "Letter"));
    // Gives the phrase a known beginning; what the drop inserts must come after it and leave it in
    // place.
    phrase->SetData(QStringLiteral("Start "), {}, false, false, {}, {}, nullptr, nullptr, {});
    test::SettleEvents();
    fWnd->PhraseViews()->DirModel().Flush();
    ASSERT_GE(fWnd->PhraseViews()->SelectDataNode(phrase, true, true, false), 0);
    test::SettleEvents();
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    // The frame has to show this phrase before the drop, or the files would be meant for another
    // one.
    ASSERT_EQ(frame->curData, phrase);
    QStringList asked;
    // Takes the place of the picture dialog, so no DropQuestions is needed. It notes the file
    // asked about and answers "reduce".
    frame->AskPictureSize = [&](const QString &File, qint64) {
        asked << QFileInfo(File).fileName();
        return int(isReduce);
    };
    // The files go in at the cursor, so it is put behind "Start " first.
    QTextCursor end = frame->RichMemo->textCursor();
    end.movePosition(QTextCursor::End);
    frame->RichMemo->setTextCursor(end);
    // One drop: the folder, the web shortcut, the text, two large pictures, a small one.
    frame->OnFilesDropped({folder, url, text, large.at(0), large.at(1), small}, phrase);
    test::SettleEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("big1.png")}) << "one question serves the drop";
    // The drop changes the editor's document; the phrase itself has the new text only after this
    // save, and GetPlainText below reads the phrase.
    fWnd->EditorFrames()->SaveCurrentData(false, true);
    const QString plain = phrase->GetPlainText(false);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Start "))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("{#openfolder ") + folder + u'}'))
        << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("https://example.org/a"))) << plain.toStdString();
    // The shortcut's address goes in, not the raw lines of the file.
    EXPECT_FALSE(plain.contains(QStringLiteral("InternetShortcut")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Agenda"))) << plain.toStdString();
    // One image tag per picture: the two reduced ones and the small one.
    EXPECT_EQ(frame->RichMemo->document()->toHtml().count(QStringLiteral("<img")), 3);
    // A later drop asks again.
    asked.clear();
    frame->OnFilesDropped({large.at(0)}, phrase);
    test::SettleEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("big1.png")});
    frame->grab().save(QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                           .filePath(QStringLiteral("editor_drop.png")));
}

TEST_F(DroppedFiles, ARealWordDocumentDroppedOnTheEditorGoesInAsItsText)
{
    // A .docx the installed office program makes from a text file.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A missing program fails the test; it is not skipped.
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice belongs to the packages the tests need";
    const QString source = Write(QStringLiteral("minutes.txt"), "Minutes of the meeting\n");
    QProcess make;
    make.setWorkingDirectory(fFiles.path());
    // The office program gets a profile of its own in the temporary folder. With the user's
    // profile, an instance already running could take over the request, and the user's settings
    // would be touched.
    make.start(office, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(fFiles.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                        QStringLiteral("--outdir"), fFiles.path(), source});
    // Also false when the program could not be started, not only after the 60 seconds.
    ASSERT_TRUE(make.waitForFinished(60000)) << "the office program took too long";
    const QString docx = fFiles.filePath(QStringLiteral("minutes.docx"));
    // The conversion is judged by the file it leaves, with the program's error output as the
    // message when there is none.
    ASSERT_TRUE(QFileInfo(docx).isFile()) << make.readAllStandardError().toStdString();

    TCustomQozData *home = test::AddItem(fFile, dtFolder, "Documents");
    auto *phrase = static_cast<TQozPhrase *>(test::AddItem(home, dtPhrase, "Minutes"));
    // From here on the steps are those of the editor test above: fill the phrase, select it, put
    // the cursor at the end, drop, save, read the phrase.
    phrase->SetData(QStringLiteral("Start "), {}, false, false, {}, {}, nullptr, nullptr, {});
    test::SettleEvents();
    fWnd->PhraseViews()->DirModel().Flush();
    ASSERT_GE(fWnd->PhraseViews()->SelectDataNode(phrase, true, true, false), 0);
    test::SettleEvents();
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_EQ(frame->curData, phrase);
    QTextCursor end = frame->RichMemo->textCursor();
    end.movePosition(QTextCursor::End);
    frame->RichMemo->setTextCursor(end);
    frame->OnFilesDropped({docx}, phrase);
    test::SettleEvents();
    fWnd->EditorFrames()->SaveCurrentData(false, true);
    const QString plain = phrase->GetPlainText(false);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Start "))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Minutes of the meeting"))) << plain.toStdString();
}

// Dropping a settings file makes no phrase. The window asks first, and with "yes" the load waits
// until the drop is over, so the log is looked at twice: right after the drop and again once the
// events have run.
TEST_F(DroppedFiles, ADroppedSettingsFileAsksAndIsLoadedAfterTheDrop)
{
    // The settings the window wrote at its first start, as a file of its own.
    fWnd->SaveSettings(QString(), true);
    const QString own = fHome.Home.path() + QStringLiteral("/XDG_CONFIG_HOME/Brevantix/config.xml");
    ASSERT_TRUE(QFileInfo::exists(own));
    const QString config = fFiles.filePath(QStringLiteral("config.xml"));
    // A copy of settings the program wrote itself, so there is something real to load.
    ASSERT_TRUE(QFile::copy(own, config));
    // "No" has to come first. The log is searched as a whole, so the line left by a load would
    // make the later checks for its absence fail.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        QStringList questions;
        // Replaces the fixture's function, which answers "no", and records what was asked.
        fWnd->AskUser = [&](const QString &Q) {
            questions << Q;
            return yes;
        };
        TCustomQozFolder *folder = nullptr;
        EXPECT_TRUE(Drop({config}, folder).isEmpty());
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.first().contains(config));
        EXPECT_EQ(folder->FirstChild(), nullptr);
        // The load comes after the drop (it may read the phrase files again).
        EXPECT_FALSE(
            Log.LogStrings().join(u'\n').contains(QStringLiteral("Settings from a dropped file")));
        // Runs the load that was put off until after the drop.
        test::SettleEvents();
        const QString log = Log.LogStrings().join(u'\n');
        // Checks both ways: with "yes" the line with the path must be there, with "no" it must be
        // missing.
        EXPECT_EQ(log.contains(QStringLiteral("Settings from a dropped file loaded: ") + config),
                  yes);
    }
}

} // namespace

TEST_F(DroppedFiles, TheFirstNewItemIsPointedOutAndAnEmptyDropSaysSo)
{
    // Counts a text in the whole log, which keeps growing over the rows. The rows therefore take
    // the count before the drop and compare the difference.
    const auto logCount = [](const char *Text) {
        return Log.LogStrings().join(u'\n').count(QLatin1String(Text));
    };
    // Files of this unknown kind become open macros without a question, so the drop places two
    // items undisturbed.
    const QString a = Write(QStringLiteral("a.xyz"), "one"),
                  b = Write(QStringLiteral("b.xyz"), "two");
    const QString text = Write(QStringLiteral("t.txt"), "plain");
    const QString snippets = Write(QStringLiteral("s.gtx"), "snippets");
    struct Case {
        const char *name;
        QStringList files;
        int items;
        bool pointed, nothing;
        QString named; // by the message shown at the end of the drop
    };
    // The last two rows both place nothing but end differently: a file that cannot be read here is
    // reported by the log line and a message, while a question the user cancelled ends without
    // either.
    const std::vector<Case> cases{
        {"two files", {a, b}, 2, true, false, {}},
        {"another program's snippets, not read here", {snippets}, 0, false, true, snippets},
        {"the question cancelled", {text}, 0, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearExtActions();
        // Without a Choice every drop question is cancelled, which is what the last row needs.
        DropQuestions q;
        const qsizetype pointed = logCount("Dropped item pointed out: "),
                        nothing = logCount("Nothing added by the drop"),
                        bubbles = logCount("Help bubble at ");
        TCustomQozFolder *folder = nullptr;
        const QList<TCustomQozData *> items = Drop(c.files, folder);
        EXPECT_EQ(items.size(), c.items);
        // The bubble comes some time after the drop, so it is awaited for up to 5 seconds. That
        // something does not come cannot be awaited, so the other rows let events run for half a
        // second before counting.
        if (c.pointed)
            EXPECT_TRUE(
                test::WaitWithEvents([&] { return logCount("Help bubble at ") > bubbles; }, 5000))
                << "a bubble at the first of them, shown in its tree";
        else
            QTest::qWait(500);
        EXPECT_EQ(logCount("Dropped item pointed out: ") - pointed, c.pointed ? 1 : 0);
        EXPECT_EQ(logCount("Nothing added by the drop") - nothing, c.nothing ? 1 : 0);
        if (c.named.isEmpty()) {
            EXPECT_TRUE(fShown.isEmpty()) << fShown.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(fShown.size(), 1);
            EXPECT_TRUE(fShown.first().contains(c.named)) << fShown.first().toStdString();
            // The placeholder in the message must have been replaced by the file's name.
            EXPECT_FALSE(fShown.first().contains(QLatin1String("%s")));
        }
        // The next row expects to find only its own messages.
        fShown.clear();
    }
}

TEST_F(DroppedFiles, FilesPastedFromTheClipboardAreTakenAsDroppedOnes)
{
    const QString other = Write(QStringLiteral("notes.xyz"), "one");
    TCustomQozFolder *folder = test::AddItem(fFile, dtFolder, "Pasted")->AsFolder();
    // The user clicks the folder in the folder tree.
    TPhraseViews *views = fWnd->PhraseViews();
    QTreeView *tree = views->DirTree();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QModelIndex idx = views->DirModel().RevealNode(folder);
    // A row under a closed parent has no rectangle to click, so all parents are opened first.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        tree->expand(p);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Brings the row into the visible part, or the click below could land outside the viewport.
    tree->scrollTo(idx);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(idx).center());
    tree->setFocus();
    // Pasting goes to the current folder, so the click must have made it current.
    ASSERT_EQ(views->GetCurrentData(TPhraseViews::ttDirTree), folder);
    // Not deleted here: the clipboard takes ownership in setMimeData.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(other)});
    QGuiApplication::clipboard()->setMimeData(data);
    fWnd->ItemMoves()->PasteNodeActExecute();
    ASSERT_NE(folder->FirstChild(), nullptr)
        << Log.LogStrings().join(u'\n').right(2000).toStdString();
    // The same macro a drop of such a file makes, and it came without a question.
    EXPECT_EQ(static_cast<TQozPhrase *>(folder->FirstChild())->GetPlainText(false),
              QStringLiteral("{#open ") + other + u'}');
    EXPECT_FALSE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Pasted file not imported")));
}

// A drop of a text and of another program's snippet file: the text becomes
// a phrase, the snippet file is named in one message at the end.
TEST_F(DroppedFiles, FilesOnlyTheImportTakesAreNamedInAMessage)
{
    const QString a = Write(QStringLiteral("a.xyz"), "one");
    const QString snippets = Write(QStringLiteral("s.gtx"), "snippets");
    // No choice is set because neither file should raise a question; if one did, it would be
    // cancelled and the item missing.
    DropQuestions q;
    TCustomQozFolder *folder = nullptr;
    const QList<TCustomQozData *> items = Drop({snippets, a}, folder);
    EXPECT_EQ(items.size(), 1);
    ASSERT_EQ(fShown.size(), 1) << fShown.join(u'|').toStdString();
    EXPECT_TRUE(fShown.first().contains(snippets)) << fShown.first().toStdString();
    // The message names what was left out and not the file that did become a phrase.
    EXPECT_FALSE(fShown.first().contains(a));
    EXPECT_FALSE(fShown.first().contains(QLatin1String("%s")));
}

// The content a phrase takes from one file, by the file's kind, and whether
// the phrase was stored with it.
TEST_F(DroppedFiles, APhraseTakesItsContentFromAFileByTheFilesKind)
{
    // A folder name that itself looks like a macro. The text expected for it comes from
    // GetOpenFileMacro, so the phrase must hold just what that function makes of such a name.
    const QString folder = fFiles.filePath(QStringLiteral("Odd}{#run x}"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The address contains macro syntax, which must end up as plain text in the phrase and not as
    // a macro that runs.
    const QString address = QStringLiteral("https://example.org/{#run z}?a=1|2");
    const QString url = Write(QStringLiteral("site.url"),
                              "[InternetShortcut]\r\nURL=" + address.toUtf8() + "\r\n");
    // Latin-1 bytes, FC for ü and DF for ß, which are not valid UTF-8, so reading the file as
    // UTF-8 alone would not give "Grüße". The literal is split to keep the "e" out of the \xDF
    // escape.
    const QString latin = Write(QStringLiteral("old.txt"), "Gr\xFC\xDF" "e");
    const QString page = Write(QStringLiteral("page.htm"), "<p>Hello <b>world</b></p>");
    // Begins like a zip archive, as a .docx does, but holds no document. IsWordDocumentFile must
    // refuse it, so it looks at more than the name and the first bytes.
    const QString fake = Write(QStringLiteral("fake.docx"), "PK\x03\x04 only a name");
    const QString notes = Write(QStringLiteral("notes.txt"), "Dear Sir");
    // A real document the installed office program makes.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice belongs to the packages the tests need";
    const QString source = Write(QStringLiteral("minutes.txt"), "Minutes of the meeting\n");
    QProcess make;
    make.setWorkingDirectory(fFiles.path());
    make.start(office, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(fFiles.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                        QStringLiteral("--outdir"), fFiles.path(), source});
    ASSERT_TRUE(make.waitForFinished(60000)) << "the office program took too long";
    const QString docx = fFiles.filePath(QStringLiteral("minutes.docx"));
    ASSERT_TRUE(QFileInfo(docx).isFile()) << make.readAllStandardError().toStdString();
    EXPECT_TRUE(TNewItems::IsWordDocumentFile(docx));
    EXPECT_FALSE(TNewItems::IsWordDocumentFile(fake));

    // Result is what SetPhraseDataFromFile returns, that is, whether the file gave content. The
    // empty Plain of the shortcut and of the embedded file is not compared: the first has checks
    // of its own, the second is left out below.
    const struct {
        const char *Name;
        QString File;
        bool Embed;
        bool Result;
        QString Plain;
        int ViewMode;
    } cases[] = {
        {"a folder: the macro opening it", folder, false, true, TNewItems::GetOpenFileMacro(folder), 0},
        {"a web shortcut: its bare address as text", url, false, true, QString(), 0},
        {"a text file in Latin-1", latin, false, true, QStringLiteral("Grüße"), 0},
        {"a web page keeps its markup", page, false, true, QStringLiteral("Hello world"), 3},
        {"a document by name only: no content, stored all the same", fake, false, false, QString(), 0},
        {"a real document: object data with its text", docx, false, true,
         QStringLiteral("Minutes of the meeting"), 4},
        {"embedded", notes, true, true, QString(), 6},
    };
    TCustomQozData *home = test::AddItem(fFile, dtFolder, "From files");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *phrase = static_cast<TQozPhrase *>(test::AddItem(home, dtPhrase, c.Name));
        // Old content to be replaced: if a file were not taken over, "before" would remain and the
        // check of the text would fail.
        phrase->SetData(QStringLiteral("before"), {}, false, false, {}, {}, nullptr, nullptr, {});
        // This file gives no content to replace the old one, so the phrase starts empty to match
        // the empty text expected.
        if (c.File == fake)
            phrase->SetData(QString(), {}, false, false, {}, {}, nullptr, nullptr, {});
        EXPECT_EQ(fWnd->NewItems().SetPhraseDataFromFile(c.File, phrase, c.Embed), c.Result);
        // Holds for the refused document as well: the phrase is stored even when the call returns
        // false.
        EXPECT_FALSE(phrase->IsDataModified()) << "stored";
        EXPECT_EQ(phrase->ViewMode(), c.ViewMode);
        const QString plain = phrase->GetPlainText(false);
        if (c.File == url) {
            EXPECT_FALSE(plain.startsWith(QLatin1String("{#"))) << plain.toStdString();
            EXPECT_TRUE(HasNoMacros(plain)) << plain.toStdString();
            // Escaping may alter how the address is written in the phrase, but undoing it must
            // give back the address exactly.
            EXPECT_EQ(UnescapeMacroTextAll(plain), address);
        } else if (c.ViewMode != 6) {
            // Trimmed because the text of a document may end with a line break.
            EXPECT_EQ(plain.trimmed(), c.Plain);
        }
    }
    // None of the files raised an error message, not even the one that is a document by name only.
    EXPECT_TRUE(fShown.isEmpty()) << fShown.join(u'|').toStdString();
}

// A large picture asks once for the whole operation; Cancel sets nothing.
TEST_F(DroppedFiles, ALargePictureAsksOnceAndCancelSetsNothing)
{
    QImage img(800, 400, QImage::Format_RGB32);
    quint32 seed = 5;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, seed >> 8);
        }
    const QString png = fFiles.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(img.save(png, "PNG", 100));
    ASSERT_GT(QFileInfo(png).size(), 512000);
    // PictureChoice is not set, so the picture question is cancelled.
    DropQuestions q; // Cancel
    TCustomQozData *home = test::AddItem(fFile, dtFolder, "Pictures");
    // The answer is remembered here between calls. The test calls SetPhraseDataFromFile itself,
    // without a drop around it, so it clears the answer to begin a new operation.
    fWnd->NewItems().fDropPictureAnswer = 0;
    // Two calls within one operation: the second must follow the remembered Cancel without asking
    // again.
    for (const char *name : {"first", "second"}) {
        auto *phrase = static_cast<TQozPhrase *>(test::AddItem(home, dtPhrase, name));
        EXPECT_FALSE(fWnd->NewItems().SetPhraseDataFromFile(png, phrase, false));
        // The phrase stays as it was created: plain view mode and no picture.
        EXPECT_EQ(phrase->ViewMode(), 0);
        EXPECT_TRUE(phrase->GraphicStream().isEmpty());
    }
    ASSERT_EQ(q.Pictures.size(), 1);
    EXPECT_TRUE(q.Pictures.first().contains(QStringLiteral("large.png")));
}

// Text files taken by one answer for all: a phrase each in drop order,
// asked once; with more than ten files left after the answer the status
// bar shows which file of how many is being added.
TEST_F(DroppedFiles, ManyFilesTakenForAllShowHowFarTheDropIs)
{
    // The two counts lie on either side of the limit. The first file is used up by the question,
    // so 12 files leave 11, more than ten, and progress is shown; 11 files leave exactly ten and
    // nothing is shown.
    for (const int count : {12, 11}) {
        SCOPED_TRACE(count);
        QStringList files, texts;
        for (int i = 1; i <= count; ++i) {
            const QString text = QStringLiteral("Text %1").arg(i);
            // The number is padded to two digits, as in t12-01.txt, and the count in the name
            // keeps the files of the two rounds apart.
            files << Write(QStringLiteral("t%1-%2.txt").arg(count).arg(i, 2, 10, QChar(u'0')),
                           text.toUtf8());
            texts << text;
        }
        ClearExtActions();
        DropQuestions q;
        q.Choice = [](TDDActDlg &a) { return a.ContentBtn; };
        q.Same = [](TDDActDlg &a) { return a.SameActCheck; };
        QStringList progress;
        QTimer watch;
        // With an interval of 0 the timer fires whenever events are processed, so it sees the
        // status bar during the drop only because the drop lets events run. Each text is noted
        // once, in the order of appearance.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString t = fWnd->StatusBar().StatusBarText();
            if (t.contains(QLatin1String(" of ")) && !progress.contains(t)) {
                // The picture is taken at the first progress text, before that text is added to
                // the list.
                if (progress.isEmpty())
                    fWnd->grab().save(QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                                          .filePath(QStringLiteral("drop_progress.png")));
                progress << t;
            }
        });
        watch.start(0);
        TCustomQozFolder *folder = nullptr;
        const QList<TCustomQozData *> placed = Drop(files, folder);
        // Stopped before the checks, so the list no longer changes while it is read.
        watch.stop();
        EXPECT_EQ(Texts(placed), texts);
        EXPECT_EQ(q.Files.size(), 1);
        if (count == 12) {
            ASSERT_FALSE(progress.isEmpty());
            // The file that was asked about counts too: the display begins at 1 and names all 12
            // files, not the 11 left after the answer.
            EXPECT_TRUE(progress.first().contains(QStringLiteral("t12-01.txt (1 of 12)")))
                << progress.first().toStdString();
            EXPECT_TRUE(progress.last().contains(QStringLiteral("t12-12.txt (12 of 12)")))
                << progress.last().toStdString();
            EXPECT_FALSE(fWnd->StatusBar().WaitWindowStarted) << "the progress ends with the drop";
        } else {
            EXPECT_TRUE(progress.isEmpty()) << progress.join(u'|').toStdString();
        }
    }
}
