// The window of a formatted phrase's run as the phrase preview: it takes
// typed and pasted text, keeps its OK and closing while output runs, and
// writes what it holds as plain text or RTF.

#include "macroforms/richtext/rich_form.h"

#include "macroforms/richtext/rich_conversions.h"
#include "platform/richtext/rich_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(RichFormPreview, TheOutputGoesInAndOKAndClosingWaitForItsEnd)
{
    TRichForm form;
    int oks = 0, closes = 0;
    form.OnOK = [&] {
        ++oks;
        form.close();
    };
    form.OnClose = [&] { ++closes; };
    form.PrepareForExec();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.ExecMode());
    EXPECT_FALSE(form.EditBtn->isVisible());
    EXPECT_FALSE(form.CancelBtn->isVisible());
    EXPECT_TRUE(form.OKBtn->isVisible());
    // Output of a run: formatted text pasted, then typed keys.
    form.SetWaitForExecEnd(true);
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>Bold</b> and"));
    mime->setText(QStringLiteral("Bold and"));
    QApplication::clipboard()->setMimeData(mime);
    form.RichMemo->setFocus();
    QTest::keyClick(form.RichMemo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(form.RichMemo, QStringLiteral(" typed"));
    EXPECT_EQ(form.PlainText(), QStringLiteral("Bold and typed"));
    EXPECT_EQ(form.Doc.Document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold)
        << form.Doc.Document()->toHtml().toStdString();
    EXPECT_FALSE(form.OKBtn->isEnabled());
    // While it runs the window stays.
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(closes, 0);
    form.SetWaitForExecEnd(false);
    EXPECT_TRUE(form.OKBtn->isEnabled());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.isVisible());

    // Saved: plain text for ".txt", RTF keeping the bold word otherwise.
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("out.txt")),
                  rtf = dir.filePath(QStringLiteral("out.RTF"));
    ASSERT_TRUE(form.SaveToFile(txt));
    ASSERT_TRUE(form.SaveToFile(rtf));
    QFile t(txt), r(rtf);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(t.readAll()), QStringLiteral("Bold and typed"));
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    RichDocument back;
    ASSERT_TRUE(LoadRichText(back, r.readAll(), false));
    EXPECT_EQ(back.Document()->toPlainText(), QStringLiteral("Bold and typed"));
    EXPECT_EQ(back.Document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(form.SaveToFile(dir.filePath(QStringLiteral("missing/out.txt"))));
    // A file saved again is replaced whole: no tail of the longer old text,
    // no temporary file beside it; a name that is a folder fails and leaves
    // the folder as it was.
    ASSERT_TRUE(t.isOpen());
    t.close();
    {
        QFile longer(txt);
        ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
        longer.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(form.SaveToFile(txt));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(t.readAll()), QStringLiteral("Bold and typed"));
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(form.SaveToFile(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{QStringLiteral("folder.txt"), QStringLiteral("out.RTF"),
                           QStringLiteral("out.txt")}));
}
