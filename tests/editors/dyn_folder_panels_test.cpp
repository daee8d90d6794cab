// The data-fed folder's panel and its source dialog offscreen: real folders
// of a phrase file over real CSV files, the widgets driven by clicks and
// keys, checked by the texts they produce and what the folders hold.
#include "editors/dyn_folder_frame.h"
#include "editors/dyn_source_dialog.h"
#include "editors/paste_target_frame.h"
#include "file_fixture.h"
#include "phrasefiles/dynamic_folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class EnglishTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

class DynPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Services().language = &fTexts;
        RegisterDynamicFolderKind();
        fFile = fx.NewFile();
    }
    static void Shot(QWidget &W, const char *Name)
    {
        const QString path = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                             QLatin1String(Name) + QStringLiteral(".png");
        W.grab().save(path);
    }
    TQozDynamicFolder *NewFolder()
    {
        return dynamic_cast<TQozDynamicFolder *>(
            fFile->InsertNew(fFile->LastChild(), dtDynamicFolder, QStringLiteral("Dyn"), QString(), false));
    }
    QString Csv(const QString &Name, const QByteArray &Bytes)
    {
        const QString p = fx.Path(Name);
        FileFixture::WriteAll(p, Bytes);
        return p;
    }
    static TDynFileSettingsFrame *FileFrame(TDynConnectionDlg &D)
    {
        return dynamic_cast<TDynFileSettingsFrame *>(D.Frame());
    }
    static TDynSQLAdvSettingsFrame *ServerFrame(TDynConnectionDlg &D)
    {
        return dynamic_cast<TDynSQLAdvSettingsFrame *>(D.Frame());
    }

    FileFixture fx;
    EnglishTexts fTexts;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(DynPanels, SourceDialogWritesAndReadsTheThreeTexts)
{
    struct Case {
        const char *name;
        std::function<void(TDynConnectionDlg &)> act;
        QString connection;
    };
    const std::vector<Case> cases = {
        {"driver read ignoring case", [](TDynConnectionDlg &d) { d.SetConnectionString(QStringLiteral("DriverID=mysql;")); },
         QStringLiteral("DriverID=MySQL;")},
        {"MS SQL chosen on an empty frame",
         [](TDynConnectionDlg &d) {
             d.SetConnectionString(QStringLiteral("DriverID=CSV;"));
             d.ChooseSource(dskMSSQL);
         },
         QStringLiteral("DriverID=MSSQL;Port=1433;OSAuthent=YES")},
        {"spreadsheet without sheet",
         [](TDynConnectionDlg &d) { d.SetConnectionString(QStringLiteral("DriverID=MSExcel;FileName=/data/a.xlsx;")); },
         QStringLiteral("DriverID=MSExcel;FileName=/data/a.xlsx;Sheet=1;")},
        {"delimiter ;",
         [](TDynConnectionDlg &d) {
             d.SetConnectionString(QStringLiteral("DriverID=CSV;FileName=/data/a.csv"));
             dynamic_cast<TDynFileSettingsFrame *>(d.Frame())->Delim = QStringLiteral(";");
         },
         QStringLiteral("DriverID=CSV;FileName=/data/a.csv;Delim=§§")},
        {"delimiter read back",
         [](TDynConnectionDlg &d) {
             d.SetConnectionString(QStringLiteral("DriverID=CSV;FileName=/a.csv;HasHeader=yes;Delim=§§;Extra=1"));
         },
         QStringLiteral("DriverID=CSV;FileName=/a.csv;HasHeader=YES;Delim=§§")},
        {"database file", [](TDynConnectionDlg &d) { d.SetConnectionString(QStringLiteral("DriverID=SQLite;Database=/a.db")); },
         QStringLiteral("DriverID=SQLite;Database=/a.db;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDynConnectionDlg dlg;
        c.act(dlg);
        EXPECT_EQ(dlg.ConnectionString(), c.connection);
    }

    TDynConnectionDlg dlg;
    dlg.SetConnectionString(QStringLiteral("DriverID=mysql;"));
    EXPECT_EQ(dlg.SourceIndex(), dskMySQL);
    dlg.ChooseSource(dskMySQL);
    ASSERT_TRUE(ServerFrame(dlg));
    EXPECT_EQ(ServerFrame(dlg)->ServerEdit->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ServerFrame(dlg)->PortEdit->text(), QStringLiteral("3306"));
    EXPECT_FALSE(ServerFrame(dlg)->OSAuthCheck->isEnabled());

    dlg.SetFieldMap(QStringLiteral("Description=A|x=y||=z|Text=a=b"));
    EXPECT_EQ(dlg.FieldMap(), QStringLiteral("Description=A|Text=a=b"));
    EXPECT_EQ(dlg.DescFieldCombo->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dlg.TextFieldCombo->currentText(), QStringLiteral("a=b"));

    // The query moves with a change between database sources.
    ServerFrame(dlg)->DBEdit->setText(QStringLiteral("shop"));
    dlg.SetQueryString(QStringLiteral("SELECT 1"));
    dlg.ChooseSource(dskFirebird);
    EXPECT_EQ(dlg.QueryString(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(dlg.ConnectionString().startsWith(QStringLiteral("DriverID=FB;Database=shop;")));
}

TEST_F(DynPanels, SourceDialogDropsPreviewAndRefusals)
{
    TDynConnectionDlg dlg;
    dlg.SetConnectionString(QStringLiteral("DriverID=MSExcel;"));
    dlg.DropFile(QStringLiteral("/data/list.TXT"));
    EXPECT_EQ(dlg.SourceIndex(), dskCSV);
    EXPECT_EQ(FileFrame(dlg)->FileEdit->text(), QStringLiteral("/data/list.TXT"));
    dlg.DropFile(QStringLiteral("/data/picture.png"));
    EXPECT_EQ(dlg.SourceIndex(), dskCSV) << "other files are ignored";

    // OK waits for a file and a column.
    const QString csv = Csv(QStringLiteral("p.csv"), "One,first\r\nTwo,second\r\n");
    dlg.show();
    QTest::mouseClick(FileFrame(dlg)->FileEdit, Qt::LeftButton);
    FileFrame(dlg)->FileEdit->selectAll();
    QTest::keyClicks(FileFrame(dlg)->FileEdit, csv);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    EXPECT_TRUE(dlg.PreviewBtn->isEnabled());
    QTest::keyClicks(dlg.DescFieldCombo, QStringLiteral("1"));
    EXPECT_TRUE(dlg.OKBtn->isEnabled());

    int previews = 0;
    QStringList seen;
    dlg.RunPreview = [&](QDialog *P) {
        ++previews;
        if (auto *grid = P->findChild<QWidget *>(QStringLiteral("PreviewGrid")))
            seen << grid->property("rowCount").toString();
        // The subfolder column is chosen in the preview only: the second
        // column, picked with the keys.
        auto *folder = P->findChild<QComboBox *>(QStringLiteral("PreviewField4"));
        EXPECT_TRUE(folder);
        if (folder && previews == 2) {
            P->show();
            folder->setFocus();
            QTest::keyClick(folder, Qt::Key_Down);
            QTest::keyClick(folder, Qt::Key_Down);
        }
        Shot(*P, "dyn_preview");
        return previews == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    EXPECT_FALSE(dlg.DoPreview(false, false, true)) << "cancelled";
    EXPECT_TRUE(dlg.FolderFieldCombo->currentText().isEmpty()) << "a cancelled preview sets nothing";
    EXPECT_TRUE(dlg.DoPreview(false, false, true));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(dlg.TextFieldCombo->count(), 2) << "the preview's column ids are offered";
    EXPECT_FALSE(dlg.FolderFieldCombo->isVisible());
    EXPECT_EQ(dlg.FieldMap(), QStringLiteral("Description=1|Folder=2"));

    // A value with ";" is refused before it is written.
    QString refused;
    dlg.ShowRefusal = [&](const QString &T) { refused = T; };
    FileFrame(dlg)->FileEdit->setText(csv + QStringLiteral(";Password=x"));
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(refused.contains(QStringLiteral("File:"))) << refused.toStdString();
    FileFrame(dlg)->FileEdit->setText(csv);
    EXPECT_GT(dlg.ParamsPanel->height(), 0);
    Shot(dlg, "dyn_source_dialog");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(DynPanels, ConnectionTestResultIsDroppedAfterAnEdit)
{
    // A port that accepts and never answers: the test waits while the
    // dialog keeps running.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TDynConnectionDlg dlg;
    dlg.SetConnectionString(QStringLiteral("DriverID=MySQL;Database=d;Server=127.0.0.1;Port=1;User_Name=u;Password=p;"));
    TDynSQLAdvSettingsFrame *f = ServerFrame(dlg);
    ASSERT_TRUE(f);
    int errors = 0;
    f->ShowTestError = [&](const QString &, const QString &) { ++errors; };
    f->TestConnection();
    EXPECT_TRUE(f->TestRunning());
    EXPECT_FALSE(f->TestConBtn->isEnabled());
    QTest::keyClicks(f->ServerEdit, QStringLiteral("x"));
    EXPECT_FALSE(f->TestRunning());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QTest::qWait(50);
    EXPECT_TRUE(f->TestStateIcon().isEmpty()) << "the detached test shows nothing";
    EXPECT_FALSE(f->ConStateImg->isVisible());
    EXPECT_EQ(errors, 0);

    // A finished test of the refused connection shows its icon and error,
    // without the password.
    f->ServerEdit->setText(QStringLiteral("127.0.0.1"));
    QString shown;
    f->ShowTestError = [&](const QString &Caption, const QString &Text) {
        ++errors;
        shown = Caption + u'|' + Text;
    };
    f->TestConnection();
    for (t.restart(); f->TestRunning() && t.elapsed() < 20000;)
        QTest::qWait(50);
    EXPECT_EQ(f->TestStateIcon(), QStringLiteral("MISC_ICON_%s1"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error|")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Password=p")));
}

TEST_F(DynPanels, PanelShowsSourceDateAndSavesOnlyWhatChanged)
{
    EXPECT_EQ(TDynFolderFrame::ShortSource(QStringLiteral("/home/anna/lists/phrases.csv"), 10),
              QStringLiteral("…") + QStringLiteral("/home/anna/lists/phrases.csv").right(9));
    EXPECT_EQ(TDynFolderFrame::ShortSource(QStringLiteral("short"), 10), QStringLiteral("short"));
    EXPECT_EQ(TDynFolderFrame::ShortSource(QStringLiteral("abc"), 1), QStringLiteral("…"));

    TQozDynamicFolder *d = NewFolder();
    TDynFolderFrame frame;
    frame.resize(420, 360);
    frame.show();
    frame.LoadData(d, 0, true, false, false);
    auto row = [&] { return frame.DynGroup->layout()->itemAt(0)->layout(); };
    EXPECT_EQ(row()->indexOf(frame.SetupSourceBtn), 0) << "no source: the button at the left";
    EXPECT_FALSE(frame.CacheDateLbl1->isVisible()) << "no date yet";
    EXPECT_LE(frame.TriggerMaxHeight(), 116);

    const QString csv = Csv(QStringLiteral("panel.csv"), "One,1\r\nTwo,2\r\n");
    // "Setup source" cancelled: nothing changes, nothing is read.
    frame.RunSourceDialog = [](TDynConnectionDlg *) { return int(QDialog::Rejected); };
    QTest::mouseClick(frame.SetupSourceBtn, Qt::LeftButton);
    EXPECT_TRUE(d->IsUndefined());
    EXPECT_EQ(d->LastLoadResult(), dfNothing);

    frame.RunSourceDialog = [&](TDynConnectionDlg *D) {
        D->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1").arg(csv));
        D->SetFieldMap(QStringLiteral("Description=1|Text=2"));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(frame.SetupSourceBtn, Qt::LeftButton);
    EXPECT_EQ(d->Count(), 2);
    EXPECT_EQ(row()->indexOf(frame.SetupSourceBtn), 1) << "a source: the button moves right";
    EXPECT_EQ(frame.SourceLbl->toolTip(), csv);
    EXPECT_TRUE(frame.SourceLbl->text() == csv || frame.SourceLbl->text().startsWith(u'…'));

    // With caching the date of the read shows.
    QTest::mouseClick(frame.CacheCheck, Qt::LeftButton, {}, QPoint(8, frame.CacheCheck->height() / 2));
    EXPECT_FALSE(frame.SaveData()) << "a cache switch is no target change";
    EXPECT_TRUE(d->CacheDynData());
    EXPECT_TRUE(frame.CacheDateLbl1->isVisible());
    d->SetCacheDate(QDateTime());
    frame.UpdateSourceInfo();
    EXPECT_FALSE(frame.CacheDateLbl1->isVisible()) << "a zero date hides the line";

    QTest::keyClicks(frame.DescEdit, QStringLiteral(" list"));
    EXPECT_FALSE(frame.SaveData()) << "a description is no target change";
    EXPECT_EQ(d->Description(), QStringLiteral("Dyn list"));
    frame.TargetEdit->SetExecTarget(3);
    EXPECT_TRUE(frame.PasteTargetChanged());
    EXPECT_TRUE(frame.SaveData());
    EXPECT_EQ(d->ExecPasteTarget(), 3);

    // The refresh button reads a rewritten file.
    int refreshes = 0;
    frame.OnRefresh = [&](TCustomQozData *F) {
        ++refreshes;
        static_cast<TQozDynamicFolder *>(F)->Refresh(false, true, false, nullptr);
    };
    FileFixture::WriteAll(csv, "Three,3\r\nFour,4\r\n");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(3), QFileDevice::FileModificationTime);
    }
    QTest::mouseClick(frame.DynRefreshBtn, Qt::LeftButton);
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(d->Count(), 2);
    EXPECT_EQ(d->FirstChild()->Description(), QStringLiteral("Three"));
    Shot(frame, "dyn_folder_panel");
}
