// An embedded word-processor document edited in the word processor from the
// phrase editor: the editor's button opens the document through the
// desktop's program for it (here a stand-in that saves the file as the user
// would), and the window beside it stores it back on Done or leaves the
// phrase as it was on Cancel. The documents are made by the office program.
#include "editors/phrase_frame.h"
#include "file_fixture.h"
#include "foundation/logger.h"
#include "foundation/system_shell.h"
#include "integrations/document_builder.h"
#include "integrations/word_helper.h"
#include "macroforms/richtext/rich_text_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class WordEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OfficeProgramFound())
            GTEST_SKIP() << "LibreOffice is not installed";
        Services().richText = &fRich;
        LoggerMemoryMode = true;
        Log.SetActive(true);
        fFile = fx.NewFile();
        fFrame.Translate();
        fFrame.resize(480, 360);
        fFrame.ShowMessage = [this](const QString &Caption, const QString &Text) {
            fMessages << Caption + QStringLiteral(" | ") + Text;
        };
        fFrame.show();
        fSavedOpener = TWordHelper::Opener();
    }
    void TearDown() override
    {
        if (fSavedOpener)
            TWordHelper::Opener() = fSavedOpener;
        Log.SetActive(false);
    }
    // A phrase holding Text as an embedded word-processor document.
    TQozPhrase *DocumentPhrase(const QString &Desc, const QString &Text)
    {
        TQozPhrase *p = FileFixture::AddPhrase(fFile, Desc, QString());
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        QString error;
        EXPECT_TRUE(ConvertPhraseToWordDoc(p, error)) << error.toStdString();
        p->ContentModified = false;
        return p;
    }
    // Clicks the editor's button; while the edit window waits, Saved (if not
    // empty) is what the word processor saved, then Button of the window is
    // clicked.
    void EditAndClick(const QByteArray &Saved, const char *Button)
    {
        QString opened;
        TWordHelper::Opener() = [&](const QString &FileName) {
            opened = FileName;
            EXPECT_EQ(QFile::permissions(FileName) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{})
                << "the document file is the user's own";
            if (!Saved.isEmpty()) {
                QFile f(FileName);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(Saved);
            }
            return true;
        };
        bool clicked = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *w = TWordHelper::ActiveWindow();
            if (!w || !w->isVisible() || clicked)
                return;
            auto *b = w->findChild<QPushButton *>(QLatin1String(Button));
            ASSERT_TRUE(b) << Button;
            clicked = true;
            fShot = w->grab();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        watch.start();
        auto *edit = fFrame.findChild<QPushButton *>(QStringLiteral("EditOleBtn"));
        ASSERT_TRUE(edit);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        watch.stop();
        EXPECT_TRUE(clicked) << "no edit window";
        EXPECT_FALSE(opened.isEmpty());
        EXPECT_FALSE(QFile::exists(opened)) << "the private copy goes after the edit";
    }

    FileFixture fx;
    TRichTextServices fRich;
    TQozFile *fFile = nullptr;
    TPhraseFrame fFrame;
    QStringList fMessages;
    QPixmap fShot;
    std::function<bool(const QString &)> fSavedOpener;
};

TEST_F(WordEdit, DoneStoresWhatWasSavedAndCancelOrNoSaveLeavesThePhrase)
{
    TQozPhrase *p = DocumentPhrase(QStringLiteral("Minutes"), QStringLiteral("First version"));
    const QByteArray first = p->OLEStream();
    ASSERT_TRUE(first.startsWith("PK"));
    // What the user saves in the word processor: another document.
    TQozPhrase *other = DocumentPhrase(QStringLiteral("other"), QStringLiteral("Second version of the minutes"));
    const QByteArray second = other->OLEStream();
    fFrame.LoadData(p, 0, true, false, false);
    ASSERT_EQ(p->ViewMode(), 4);

    struct TCase {
        const char *Name;
        QByteArray Saved;
        const char *Button;
        QByteArray Stream;
        const char *Text;
    } cases[] = {
        {"Cancel after a save", second, "CancelBtn", first, "First version"},
        {"Done without a save", {}, "DoneBtn", first, "First version"},
        {"Done after a save", second, "DoneBtn", second, "Second version of the minutes"},
    };
    for (const TCase &c : cases) {
        EditAndClick(c.Saved, c.Button);
        EXPECT_EQ(p->OLEStream(), c.Stream) << c.Name;
        EXPECT_EQ(p->ViewMode(), 4) << c.Name;
        EXPECT_TRUE(p->GetPlainText(false).contains(QLatin1String(c.Text))) << c.Name << ": "
                                                                          << p->GetPlainText(false).toStdString();
        EXPECT_TRUE(WordEditStep().isEmpty()) << c.Name;
    }
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Embedded document stored back: Minutes")));
    if (!fShot.isNull())
        fShot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/word-edit.png"));
}

TEST_F(WordEdit, ADocumentTheDesktopCannotOpenOrADamagedSaveIsToldAndLeavesThePhrase)
{
    TQozPhrase *p = DocumentPhrase(QStringLiteral("Memo"), QStringLiteral("Kept as it was"));
    const QByteArray before = p->OLEStream();
    fFrame.LoadData(p, 0, true, false, false);
    // No program opens it: the message names why, the step goes to the log.
    TWordHelper::Opener() = [](const QString &) { return false; };
    auto *edit = fFrame.findChild<QPushButton *>(QStringLiteral("EditOleBtn"));
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().endsWith(TranslateStrOr(6405, "No program of this desktop opens")))
        << fMessages.first().toStdString();
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Failed word editing at \"activate\"")));
    EXPECT_EQ(p->OLEStream(), before);
    // The word processor saved something that is no document.
    fMessages.clear();
    EditAndClick("not a document", "DoneBtn");
    EXPECT_EQ(fMessages.size(), 1);
    EXPECT_EQ(p->OLEStream(), before);
    EXPECT_TRUE(p->GetPlainText(false).contains(QLatin1String("Kept as it was")));
}

} // namespace
