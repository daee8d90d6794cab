// The phrase panel offscreen, as a user meets it: real phrases of a phrase
// file, the real editor driven by keys, checked by what the phrase stores.
#include "ai/ai_mock_server.h"
#include "ai/ai_presets.h"
#include "ai/deepl_engine.h"
#include "ai/openai_engine.h"
#include "editors/gen_ai_dialog.h"
#include "editors/item_dialogs.h"
#include "integrations/office_convert.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "editors/reduced_picture.h"
#include "editors/spell_checker.h"
#include "file_fixture.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_menu.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "phrasedata/data_utils.h"
#include "platform/richtext/rtf_io.h"
#include "ui/balloons.h"
#include "ui/button_edit.h"
#include "ui/optional_messages.h"
#include "ui/tag_view.h"
#include "ui_test_support.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QTextList>
#include <QTimer>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The texts a new installation shows: only the new phrase's description is
// set, every other text is the panel's own English one.
class EnglishTexts : public LanguageTexts
{
public:
    // Text 1001 must not be empty because the tests for new phrases create items with exactly this
    // description and expect the panel to recognise them as new.
    QString TranslateStr(int id) const override { return id == 1001 ? QStringLiteral("New phrase") : QString(); }
};

// Gives each test a shown panel, an empty phrase file and working text services. The tests act
// through keys, clicks and menu entries, then call SaveData() and read the phrase, so what counts
// is what was stored and not what the widgets display.
class PhraseFrameTest : public ::testing::Test
{
protected:
    // The panel is a member and was built before this runs, so its captions are set by Translate()
    // only after the language service is in place. Messages are collected as "Caption | Text"; a
    // real box would wait for a click that never comes.
    void SetUp() override
    {
        Services().language = &fTexts;
        Services().richText = &fRich;
        fFile = fx.NewFile();
        fFrame.Translate();
        fFrame.resize(480, 360);
        fFrame.ShowMessage = [this](const QString &Caption, const QString &Text) {
            fMessages << Caption + QStringLiteral(" | ") + Text;
        };
        fFrame.show();
        // The editor's shortcuts act in the focused editor of the active window.
        QApplication::setActiveWindow(&fFrame);
    }
    // ContentModified is cleared after the data is set, so a test that finds it true later knows
    // the panel wrote something. Passing Rich makes the phrase a formatted one; without it the
    // phrase is plain.
    TQozPhrase *Add(const QString &Desc, const QString &Plain, const QByteArray &Rich = {})
    {
        TQozPhrase *p = FileFixture::AddPhrase(fFile, Desc, QString());
        p->SetData(Plain, Rich, !Rich.isEmpty(), false, {}, {}, nullptr, nullptr, {});
        p->ContentModified = false;
        return p;
    }
    // Type 0 loads the whole phrase. Focus goes to the editor because shortcuts and live spelling
    // need it. Tests about an unfocused editor, such as the search marks, call LoadData() directly
    // instead.
    void Load(TCustomQozData *Node, TQozUpdateType Type = 0)
    {
        fFrame.LoadData(Node, Type, true, false, false);
        fFrame.RichMemo->setFocus();
    }
    void Keys(const QString &Text) { QTest::keyClicks(fFrame.RichMemo, Text); }
    void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(fFrame.RichMemo, K, M); }
    // Which characters of the stored document are bold.
    static void SplitBold(const QByteArray &Rich, QString &Bold, QString &Normal)
    {
        RichDocument doc;
        ASSERT_TRUE(LoadRichText(doc, Rich, true));
        ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
            (it.Format.fontWeight() >= QFont::Bold ? Bold : Normal) += it.Text;
        });
    }
    // Writes a picture for a person to look at. No test depends on it, and a failed save goes
    // unnoticed.
    void Shot(const char *Name)
    {
        const QString path = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                             QLatin1String(Name) + QStringLiteral(".png");
        fFrame.grab().save(path);
    }

    // The order of the members matters: fFrame is declared after the file and the services, so it
    // is destroyed first, while the phrase it shows and the services it uses still exist.
    FileFixture fx;
    EnglishTexts fTexts;
    TRichTextServices fRich;
    TQozFile *fFile = nullptr;
    TPhraseFrame fFrame;
    QStringList fMessages;
};

} // namespace

TEST_F(PhraseFrameTest, TypedTextAndABoldWordAreStoredAndShownAgain)
{
    TQozPhrase *p = Add(QStringLiteral("Greeting"), QStringLiteral("Hello"));
    Load(p);
    EXPECT_EQ(fFrame.DescEdit->text(), QStringLiteral("Greeting"));
    EXPECT_EQ(fFrame.ContentLbl->text(), QStringLiteral("Phrase text:"));
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("Hello"));
    // After a load the caret is at the start, so the tests that append text send Ctrl+End first.
    Key(Qt::Key_End, Qt::ControlModifier);
    Keys(QStringLiteral(" world "));
    EXPECT_EQ(fFrame.ViewMode(), 0);
    // With nothing selected Ctrl+B changes the style of what is typed next. The second press
    // switches it off again, which leaves "!" outside the bold word.
    Key(Qt::Key_B, Qt::ControlModifier);
    Keys(QStringLiteral("bold"));
    Key(Qt::Key_B, Qt::ControlModifier);
    Keys(QStringLiteral("!"));
    // The bold word makes the phrase formatted as soon as it is typed.
    EXPECT_EQ(fFrame.ViewMode(), 1);
    EXPECT_EQ(fFrame.ContentLbl->text(), QStringLiteral("Formatted phrase text:"));
    Shot("phrase_frame_bold");
    EXPECT_FALSE(fFrame.SaveData());
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello world bold!"));
    EXPECT_EQ(p->ViewMode(), 1);
    EXPECT_TRUE(p->NewRichFormat());
    QString bold, normal;
    SplitBold(p->StoredRichText(), bold, normal);
    EXPECT_EQ(bold, QStringLiteral("bold"));
    // The normal runs are joined without the bold one between them: "Hello world " and "!" give
    // "Hello world !".
    EXPECT_EQ(normal, QStringLiteral("Hello world !"));
    // Another panel shows the stored document with the same bold word.
    TPhraseFrame other;
    other.LoadData(p, 0, true, false, false);
    EXPECT_EQ(other.ViewMode(), 1);
    QTextCursor c(other.RichMemo->document());
    // A cursor's charFormat() describes the character before it. "Hello world " has 12 characters,
    // so position 13 reports the "b" of "bold", and position 3 an "l" of "Hello".
    c.setPosition(13); // inside "bold"
    EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(3);
    EXPECT_LT(c.charFormat().fontWeight(), QFont::Bold);
    // Taking the bold away again makes it plain text once more.
    other.RichMemo->selectAll();
    other.ToggleBold(); // partly bold: all of it becomes bold
    other.ToggleBold();
    EXPECT_EQ(other.ViewMode(), 0);
    other.SaveData();
    EXPECT_EQ(p->ViewMode(), 0);
    // Plain text is stored without a formatted part, so removing the last formatting must also
    // empty the stored bytes and not only switch the view mode.
    EXPECT_TRUE(p->StoredRichText().isEmpty());
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello world bold!"));
}

TEST_F(PhraseFrameTest, MacrosStayMacroTextAndABrowsedPhraseIsNotChanged)
{
    TQozPhrase *p = Add(QStringLiteral("Dated"), QStringLiteral("Today {#date -f yyyy} ok"));
    Load(p);
    // Saves before anything is typed: an unchanged panel must leave ContentModified false, or
    // merely looking through phrases would mark them as changed.
    fFrame.SaveData();
    // Loading and leaving is no edit.
    EXPECT_FALSE(p->ContentModified);
    Key(Qt::Key_End, Qt::ControlModifier);
    Keys(QStringLiteral("!"));
    fFrame.SaveData();
    EXPECT_TRUE(p->ContentModified);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Today {#date -f yyyy} ok!"));
    EXPECT_EQ(p->ViewMode(), 0);
}

TEST_F(PhraseFrameTest, LoadTypesReloadOnlyTheirPart)
{
    TQozPhrase *p = Add(QStringLiteral("First"), QStringLiteral("Body"));
    Load(p);
    // Changed elsewhere while the panel shows it.
    p->SetData(QStringLiteral("New body"), {}, false, false, {}, {}, nullptr, nullptr, {});
    for (TQozUpdateType type : {1, 2}) {
        SCOPED_TRACE(type);
        const QString name = QStringLiteral("Renamed %1").arg(type);
        p->SetDescription(name);
        Load(p, type);
        EXPECT_EQ(fFrame.DescEdit->text(), name);
        EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("Body"));
    }
    Load(p, 0);
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("New body"));
    // A node that is no phrase hides the content.
    Load(fFile);
    EXPECT_EQ(fFrame.curData, nullptr);
    EXPECT_FALSE(fFrame.ClientPanel->isVisible());
}

TEST_F(PhraseFrameTest, ANewPhrasesContentFollowsItsDescriptionUntilEdited)
{
    // What counts as new is the standard description together with empty content. The last lines
    // of the test use the same description with a text of its own, and that phrase is not new.
    TQozPhrase *p = Add(QStringLiteral("New phrase"), QString());
    Load(p);
    EXPECT_TRUE(fFrame.WasNew());
    fFrame.DescEdit->selectAll();
    // Each key in the description field is stored at once and copied into the text. Typing in the
    // text itself ends this coupling, so the "s" added later reaches only the description.
    QTest::keyClicks(fFrame.DescEdit, QStringLiteral("Signature"));
    EXPECT_EQ(p->Description(), QStringLiteral("Signature"));
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("Signature"));
    Key(Qt::Key_End, Qt::ControlModifier);
    Keys(QStringLiteral(" text"));
    EXPECT_FALSE(fFrame.WasNew());
    QTest::keyClicks(fFrame.DescEdit, QStringLiteral("s"));
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("Signature text"));
    fFrame.SaveData();
    EXPECT_EQ(p->Description(), QStringLiteral("Signatures"));
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Signature text"));
    // A phrase with its own content is not new.
    Load(Add(QStringLiteral("New phrase"), QStringLiteral("Own text")));
    EXPECT_FALSE(fFrame.WasNew());
}

// The wizard's balloons point at the description, the text, the trigger
// list and the output target in turn; a control not shown is passed over
// both ways, and past the last one the balloon goes.
TEST_F(PhraseFrameTest, TheNewPhraseWizardWalksItsStepsAndPassesOverHiddenControls)
{
    // One row per combination of the two controls that may be hidden. Steps 0 and 1 are in each
    // row; step 2 needs the trigger list and step 3 the output target. With both hidden, Back from
    // step 1 leads to 0.
    struct Case {
        bool Triggers, Target;
        QList<int> Forward; // the steps Next shows, from the first
        int AfterBack;      // the step Back shows from the last one
    };
    const Case cases[] = {
        {true, true, {0, 1, 2, 3}, 2},
        {false, true, {0, 1, 3}, 1},
        {true, false, {0, 1, 2}, 1},
        {false, false, {0, 1}, 0},
    };
    DlgFlags[43] = true;
    // The trigger list belongs to the surrounding window, so a plain widget takes its part. It is
    // a child of the panel with a real position, since a balloon needs a place to point at.
    QWidget triggers(&fFrame);
    triggers.setObjectName(QStringLiteral("TriggersFrame"));
    triggers.setGeometry(0, 300, 200, 40);
    fFrame.TriggersControl = [&]() -> QWidget * { return &triggers; };
    // Looks the balloon up again at each use, because a click may replace or close it. The result
    // is null once no wizard balloon is left.
    const auto wizard = [] { return qobject_cast<TBubbleWizForm *>(CurrentBubble.data()); };
    for (const Case &c : cases) {
        Load(Add(QStringLiteral("New phrase"), QString()));
        triggers.setVisible(c.Triggers);
        fFrame.TargetEdit->setVisible(c.Target);
        fFrame.ShowNewPhraseWizard();
        QCoreApplication::processEvents();
        QList<int> shown;
        // A step is noted only when it differs from the last one noted. The loop leaves before
        // clicking Next on the last expected step, so that balloon is still open for the Back
        // click below. Six rounds are the upper limit, which keeps a wizard that never advances
        // from looping forever.
        for (int i = 0; i < 6 && wizard(); ++i) {
            if (shown.isEmpty() || shown.last() != fFrame.WizardStep())
                shown << fFrame.WizardStep();
            if (shown.size() == c.Forward.size())
                break;
            wizard()->NextBtn->click();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(shown, c.Forward) << c.Triggers << c.Target;
        ASSERT_NE(wizard(), nullptr);
        EXPECT_EQ(wizard()->MsgLbl->text().isEmpty(), false);
        wizard()->BackBtn->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(fFrame.WizardStep(), c.AfterBack) << c.Triggers << c.Target;
        ASSERT_NE(wizard(), nullptr);
        // Next from the last step shown: nothing is left to point at.
        while (wizard() && fFrame.WizardStep() != c.Forward.last()) {
            wizard()->NextBtn->click();
            QCoreApplication::processEvents();
        }
        ASSERT_NE(wizard(), nullptr);
        wizard()->NextBtn->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard(), nullptr) << c.Triggers << c.Target;
    }
    CloseBubble();
}

TEST_F(PhraseFrameTest, FormattedContentThatFailsToLoadIsNeverOverwritten)
{
    // The length is given explicitly: 33 bytes is the whole literal without its closing zero, and
    // the comparison after saving is byte for byte.
    const QByteArray broken("\x01\x02 stored bytes of another editor", 33);
    TQozPhrase *p = Add(QStringLiteral("Broken"), QStringLiteral("Plain beside"), broken);
    Load(p);
    EXPECT_TRUE(fFrame.RichErrorOccured());
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("unsupported binary format"))) << fMessages[0].toStdString();
    EXPECT_FALSE(fFrame.DoEnabled());
    EXPECT_FALSE(fFrame.ViewControl->isEnabled());
    // Two ways for text to change: keys, which the locked editor should refuse, and a direct
    // setPlainText(), which bypasses that lock. Saving after both must still leave the stored
    // bytes and the plain text as they were.
    Keys(QStringLiteral("typed"));
    fFrame.RichMemo->setPlainText(QStringLiteral("replaced"));
    fFrame.SaveData();
    EXPECT_EQ(p->StoredRichText(), broken);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Plain beside"));
    // The next phrase loads as usual.
    Load(Add(QStringLiteral("Fine"), QStringLiteral("ok")));
    EXPECT_FALSE(fFrame.RichErrorOccured());
    EXPECT_TRUE(fFrame.ViewControl->isEnabled());
}

TEST_F(PhraseFrameTest, CtrlSpaceInsertsOnlyANonBreakingSpace)
{
    TQozPhrase *p = Add(QStringLiteral("Units"), QStringLiteral("10km"));
    Load(p);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Space, Qt::ControlModifier);
    // toRawText() is needed here, because toPlainText() turns a non-breaking space into an
    // ordinary one and would hide the difference being tested.
    EXPECT_EQ(fFrame.RichMemo->document()->toRawText(), QStringLiteral("10\u00A0km"));
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("10\u00A0km"));
}

namespace
{
// Answers the next modal dialog the command opens, as a user would.
template <class Dialog> void AnswerNextDialog(std::function<void(Dialog *)> Answer)
{
    QTimer::singleShot(0, [Answer] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        Answer(d);
        d->accept();
    });
}

// The characters of the stored document whose format Has, and the others.
void SplitStored(const QByteArray &Rich, const std::function<bool(const QTextCharFormat &)> &Has, QString &With,
                 QString &Without)
{
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, Rich, true));
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) { (Has(it.Format) ? With : Without) += it.Text; });
}
} // namespace

TEST_F(PhraseFrameTest, CharacterCommandsChangeTheSelectedWordAndAreStored)
{
    // A row with a name triggers that action, and its run, if given, first arranges the answer to
    // the dialog. A row without a name calls a setter in run directly. has recognises the
    // resulting format in the stored document.
    struct Case {
        const char *name;
        std::function<void(TPhraseFrame &)> run;
        std::function<bool(const QTextCharFormat &)> has;
    } cases[] = {
        {"rvActionFontStrikeout1", nullptr, [](const QTextCharFormat &F) { return F.fontStrikeOut(); }},
        {"RVETextrvActionSubscript1", nullptr,
         [](const QTextCharFormat &F) { return F.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        {"RVETextrvActionSuperscript1", nullptr,
         [](const QTextCharFormat &F) { return F.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"RVETextrvActionFontColor1",
         [](TPhraseFrame &) {
             AnswerNextDialog<QColorDialog>([](QColorDialog *D) { D->setCurrentColor(QColor(0xc0, 0, 0)); });
         },
         [](const QTextCharFormat &F) {
             // The property is checked first because foreground() returns a brush even for a
             // format that sets none; the colour alone would not show that it was stored.
             return F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().color() == QColor(0xc0, 0, 0);
         }},
        {"RVETextrvActionFontBackColor",
         [](TPhraseFrame &) {
             AnswerNextDialog<QColorDialog>([](QColorDialog *D) { D->setCurrentColor(QColor(0xff, 0xff, 0)); });
         },
         [](const QTextCharFormat &F) {
             return F.hasProperty(QTextFormat::BackgroundBrush) && F.background().color() == QColor(0xff, 0xff, 0);
         }},
        {"rvActionFonts1",
         [](TPhraseFrame &) {
             AnswerNextDialog<QFontDialog>([](QFontDialog *D) {
                 QFont f(QStringLiteral("DejaVu Serif"), 16);
                 f.setItalic(true);
                 D->setCurrentFont(f);
             });
         },
         [](const QTextCharFormat &F) {
             // fontFamilies() holds a list in a variant. value(0) gives an empty string for an
             // empty list, so a run without a family simply does not match.
             return F.fontFamilies().toStringList().value(0) == QStringLiteral("DejaVu Serif") &&
                    F.fontPointSize() == 16 && F.fontItalic();
         }},
        // The font bar's setters.
        {"", [](TPhraseFrame &F) { F.SetSelectedFontFace(QStringLiteral("DejaVu Sans Mono")); },
         [](const QTextCharFormat &F) {
             return F.fontFamilies().toStringList().value(0) == QStringLiteral("DejaVu Sans Mono");
         }},
        {"", [](TPhraseFrame &F) { F.SetSelectedFontSize(18); },
         [](const QTextCharFormat &F) { return F.fontPointSize() == 18; }},
        {"", [](TPhraseFrame &F) { F.SetSelectedFontColor(QColor(0, 0x80, 0)); },
         [](const QTextCharFormat &F) {
             return F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().color() == QColor(0, 0x80, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQozPhrase *p = Add(QStringLiteral("Word"), QStringLiteral("Hello world"));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        // Five steps to the left from the end select exactly "world". The caret ends up at the
        // front of the selection, which the commands must cope with.
        for (int i = 0; i < 5; ++i)
            Key(Qt::Key_Left, Qt::ShiftModifier);
        if (*c.name) {
            QAction *a = fFrame.RTFAction(QLatin1String(c.name));
            ASSERT_NE(a, nullptr);
            // run has to come before trigger(): it queues the answer, and trigger() does not
            // return until the dialog is closed.
            if (c.run)
                c.run(fFrame);
            a->trigger();
        } else {
            c.run(fFrame);
        }
        EXPECT_EQ(fFrame.ViewMode(), 1);
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello world"));
        EXPECT_EQ(p->ViewMode(), 1);
        QString with, without;
        SplitStored(p->StoredRichText(), c.has, with, without);
        // Both halves are compared, so a command that missed a letter fails as well as one that
        // also formatted the blank before the word.
        EXPECT_EQ(with, QStringLiteral("world"));
        EXPECT_EQ(without, QStringLiteral("Hello "));
    }
}

TEST_F(PhraseFrameTest, ParagraphCommandsChangeTheSelectedParagraphsAndTheirActionsFollowTheCaret)
{
    TQozPhrase *p = Add(QStringLiteral("Paras"), QStringLiteral("one\r\ntwo\r\nthree"));
    Load(p);
    ASSERT_EQ(fFrame.RichMemo->document()->blockCount(), 3);
    const auto act = [this](const char *Name) { return fFrame.RTFAction(QLatin1String(Name)); };
    // The caret in "two", the selection into "three".
    Key(Qt::Key_Down);
    // Neither paragraph is selected completely: the selection starts in "two" and ends in "three".
    // Paragraph commands have to take in each paragraph it touches.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    act("rvActionAlignCenter1")->trigger();
    // The indent must stop at kIndentMax however often it is raised. One step back then gives
    // kIndentMax - kIndentStep, the margin expected in the table below; without the limit the
    // value would be larger.
    for (int i = 0; i < 12; ++i) // more steps than the largest indent allows
        act("RVEParagraphrvActionIndentInc1")->trigger();
    act("RVEParagraphrvActionIndentDec1")->trigger();
    act("rvActionParaNumbering1")->trigger();
    // The three checks read the actions after the commands, which shows that their state follows
    // the paragraph at the caret and not the last click.
    EXPECT_TRUE(act("rvActionParaNumbering1")->isChecked());
    EXPECT_FALSE(act("rvActionParaBullets1")->isChecked());
    EXPECT_TRUE(act("rvActionAlignCenter1")->isChecked());
    // Bullets replace the numbering; bullets again end the list.
    act("rvActionParaBullets1")->trigger();
    act("rvActionParaBullets1")->trigger();
    EXPECT_EQ(fFrame.RichMemo->textCursor().block().textList(), nullptr);
    act("rvActionParaBullets1")->trigger();
    EXPECT_TRUE(act("rvActionParaBullets1")->isChecked());
    // "one" was never touched, so moving the caret there has to turn the actions back to left
    // aligned and no bullets.
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(act("rvActionAlignLeft1")->isChecked());
    EXPECT_FALSE(act("rvActionParaBullets1")->isChecked());
    EXPECT_EQ(fFrame.ViewMode(), 1);
    Shot("phrase_frame_paragraphs");
    fFrame.SaveData();
    EXPECT_EQ(p->ViewMode(), 1);
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, p->StoredRichText(), true));
    // Read back from the stored bytes. Only the second and third paragraphs carry the centring,
    // the margin and the bullet.
    const struct {
        QString text;
        Qt::Alignment align;
        double margin;
        bool bullet;
    } expected[] = {
        {QStringLiteral("one"), Qt::AlignLeft, 0, false},
        {QStringLiteral("two"), Qt::AlignHCenter, TPhraseFrame::kIndentMax - TPhraseFrame::kIndentStep, true},
        {QStringLiteral("three"), Qt::AlignHCenter, TPhraseFrame::kIndentMax - TPhraseFrame::kIndentStep, true},
    };
    QTextBlock b = doc.Document()->begin();
    for (const auto &e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(b.text(), e.text);
        // Qt uses the same bit for AlignLeading and AlignLeft. Removing it from both sides makes a
        // paragraph with no alignment stored equal to one stored as left; centred stays distinct.
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignLeading,
                  e.align & ~Qt::AlignLeading);
        EXPECT_NEAR(b.blockFormat().leftMargin(), e.margin, 1);
        EXPECT_EQ(b.textList() != nullptr, e.bullet);
        if (b.textList())
            EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
        b = b.next();
    }
}

TEST_F(PhraseFrameTest, BreakKeysAndTheStyleReportAtTheCaret)
{
    TQozPhrase *p = Add(QStringLiteral("Keys"), QStringLiteral("ab"));
    QList<QFont> reported;
    // Set before the load so that the first report, the style of the loaded content, is counted
    // too.
    fFrame.OnCurrentStyleChanged = [&](const QFont &F, const QColor &, const QColor &, int) { reported << F; };
    Load(p);
    // The loaded content's style, once.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported.last().bold());
    Key(Qt::Key_Right);
    // Shift+Return puts in a line separator, U+2028, while Ctrl+Tab and Shift+Tab put in nothing.
    // The raw text "a", U+2028, "b" confirms both.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    // A line break stays inside the paragraph, and the phrase stays plain.
    EXPECT_EQ(fFrame.RichMemo->document()->toRawText(), QStringLiteral("a\u2028b"));
    EXPECT_EQ(fFrame.ViewMode(), 0);
    EXPECT_EQ(reported.size(), 1); // the caret moved within one style
    // No text is selected, so only the style at the caret changes. That alone must be reported, or
    // a font bar would show the old state until the next letter.
    Key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported.last().bold());
    EXPECT_TRUE(fFrame.BoldAct->isChecked());
    // Makes a new paragraph whose format asks for a page break before it. The earlier line break
    // made no second block, so the block count rises to 2 only now.
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fFrame.RichMemo->document()->blockCount(), 2);
    EXPECT_EQ(fFrame.ViewMode(), 1); // a page break is formatting
    fFrame.SaveData();
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, p->StoredRichText(), true));
    EXPECT_TRUE(doc.Document()->lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // In the stored plain text the line break after "a" is written as CR LF, whatever character
    // the editor holds for it.
    EXPECT_EQ(p->GetPlainText(false).left(3), QStringLiteral("a\r\n"));
}

namespace
{
// Runs what clicks and loads have queued, so that the checks afterwards see the finished state.
void Settle() { QApplication::processEvents(); }

// Puts caption and lock into one string per tab, so one comparison covers the number of tabs,
// their order, their texts and which of them are locked.
QStringList TabTexts(TPhraseFrame &F)
{
    QStringList out;
    for (int i = 0; i < F.TabsCount(); ++i)
        out << F.PhraseTabs->tabText(i) + (F.TabLocked(i) ? QStringLiteral(" [locked]") : QString());
    return out;
}

void ClickTab(TPhraseFrame &F, int Index)
{
    QTest::mouseClick(F.PhraseTabs, Qt::LeftButton, {}, F.PhraseTabs->tabRect(Index).center());
    Settle();
}

// The close button sits on the right side of the tab. The assertion stops the helper before it
// would click on a null widget.
void ClickClose(TPhraseFrame &F, int Index)
{
    QWidget *b = F.PhraseTabs->tabButton(Index, QTabBar::RightSide);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    Settle();
}
} // namespace

TEST_F(PhraseFrameTest, TabsAreReusedUnlessLockedAndClosingKeepsEachTabsLock)
{
    TQozPhrase *a = Add(QStringLiteral("Alpha"), QStringLiteral("a"));
    TQozPhrase *b = Add(QStringLiteral("Beta"), QStringLiteral("b"));
    TQozPhrase *c = Add(QStringLiteral("Gamma"), QStringLiteral("c"));
    TQozPhrase *d = Add(QStringLiteral("Delta"), QStringLiteral("d"));
    Load(a);
    EXPECT_TRUE(fFrame.TabPanel->isHidden());
    // The first tab opened shows the current phrase and the new one.
    fFrame.AddTabData(b, true, true);
    EXPECT_FALSE(fFrame.TabPanel->isHidden());
    EXPECT_EQ(TabTexts(fFrame), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta [locked]")}));
    EXPECT_EQ(fFrame.curData, b);
    // The tree selects another phrase: the locked tab keeps Beta.
    Load(c);
    EXPECT_EQ(TabTexts(fFrame),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta [locked]"), QStringLiteral("Gamma")}));
    EXPECT_EQ(fFrame.PhraseTabs->currentIndex(), 2);
    // The unlocked active tab shows the next phrase.
    Load(d);
    EXPECT_EQ(TabTexts(fFrame),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta [locked]"), QStringLiteral("Delta")}));
    // A click on a tab brings its phrase back into the editor.
    ClickTab(fFrame, 0);
    EXPECT_EQ(fFrame.curData, a);
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("a"));
    // The lock button locks the active tab; the phrase shown again only locks.
    QTest::mouseClick(fFrame.LockTabBtn, Qt::LeftButton);
    EXPECT_TRUE(fFrame.TabLocked(0));
    // The button unlocks Alpha again. Adding the phrase already shown with the lock argument false
    // then leaves it unlocked, and with true locks it, in both cases without a second tab.
    QTest::mouseClick(fFrame.LockTabBtn, Qt::LeftButton);
    fFrame.AddTabData(a, true, false);
    EXPECT_FALSE(fFrame.TabLocked(0));
    fFrame.AddTabData(a, true, true);
    EXPECT_EQ(TabTexts(fFrame),
              (QStringList{QStringLiteral("Alpha [locked]"), QStringLiteral("Beta [locked]"), QStringLiteral("Delta")}));
    QTest::mouseClick(fFrame.LockTabBtn, Qt::LeftButton);
    // Unlock Beta, lock Delta: closing the middle tab leaves Delta locked.
    ClickTab(fFrame, 1);
    QTest::mouseClick(fFrame.LockTabBtn, Qt::LeftButton);
    ClickTab(fFrame, 2);
    QTest::mouseClick(fFrame.LockTabBtn, Qt::LeftButton);
    EXPECT_EQ(TabTexts(fFrame),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Delta [locked]")}));
    Shot("phrase_frame_tabs");
    // Closing tab 1 moves Delta from index 2 to index 1. The locks are kept in a list beside the
    // tabs, so the list has to lose the same entry, or Delta would inherit Beta's open lock.
    ClickClose(fFrame, 1);
    EXPECT_EQ(TabTexts(fFrame), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Delta [locked]")}));
    EXPECT_EQ(fFrame.curData, d); // the tab active before the close stays active
    // Ctrl+W in the editor closes the current tab; the last one hides the bar.
    fFrame.RichMemo->setFocus();
    // The shortcut closes a locked tab as well: Delta is locked here. A lock protects a tab from
    // being reused, not from being closed.
    Key(Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(TabTexts(fFrame), (QStringList{QStringLiteral("Alpha")}));
    EXPECT_EQ(fFrame.curData, a);
    fFrame.CloseCurrentTab();
    EXPECT_TRUE(fFrame.TabPanel->isHidden());
    EXPECT_EQ(fFrame.TabsCount(), 0);
    // The lock list must be empty along with the tabs; a leftover entry would be taken for the
    // lock of the next tab opened.
    EXPECT_TRUE(fFrame.TabLocks.isEmpty());
}

TEST_F(PhraseFrameTest, CloseAllOtherTabsRemovesEveryTabAndSelectsThatPhrase)
{
    TQozPhrase *a = Add(QStringLiteral("Alpha"), QStringLiteral("a"));
    TQozPhrase *b = Add(QStringLiteral("Beta"), QStringLiteral("b"));
    TQozPhrase *c = Add(QStringLiteral("Gamma"), QStringLiteral("c"));
    QList<TCustomQozData *> selected;
    // Records what the panel asks the tree to select. Answering false makes the panel load the
    // phrase by itself, which the check of curData at the end relies on.
    fFrame.SelectItemInTree = [&](TCustomQozData *Node, bool) {
        selected << Node;
        return false; // not in the tree: the frame loads it itself
    };
    Load(a);
    // The second argument is false, so both tabs open in the background and Alpha stays in the
    // editor.
    fFrame.AddTabData(b, false, true);
    fFrame.AddTabData(c, false, true);
    ASSERT_EQ(fFrame.TabsCount(), 3);
    EXPECT_EQ(fFrame.curData, a);
    // The tab menu over "Beta".
    QTimer::singleShot(0, [this] {
        auto *menu = fFrame.findChild<QMenu *>(QStringLiteral("TabPopup"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        menu->hide();
        fFrame.CloseOtherTabsAct->trigger();
    });
    // The position lies on tab 1. Beta is neither the current phrase nor the last tab, so the
    // result shows that the command works on the tab clicked.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, fFrame.PhraseTabs->tabRect(1).center());
    QApplication::sendEvent(fFrame.PhraseTabs, &ev);
    QTest::qWait(50);
    EXPECT_TRUE(fFrame.TabPanel->isHidden());
    EXPECT_EQ(fFrame.TabsCount(), 0);
    // value() gives null instead of failing when nothing was selected at all.
    EXPECT_EQ(selected.value(selected.size() - 1), b);
    EXPECT_EQ(fFrame.curData, b);
}

TEST_F(PhraseFrameTest, TabCaptionsShortenLongDescriptionsAndGoneNodesLeaveTheirTabs)
{
    TQozPhrase *a = Add(QStringLiteral("Short"), QStringLiteral("a"));
    // The description has 53 characters. That is more than the tab shows even in the wide panel,
    // where 48 remain; in the narrow panel it is cut to 18.
    const QString longDesc = QStringLiteral("Reminder about the open invoice of March and of April");
    TQozPhrase *b = Add(longDesc, QStringLiteral("b"));
    Load(a);
    // A double click on the description label opens the phrase's tab.
    QTest::mouseDClick(fFrame.DescLbl, Qt::LeftButton);
    EXPECT_EQ(fFrame.TabsCount(), 1);
    EXPECT_TRUE(fFrame.TabLocked(0));
    fFrame.AddTabData(b, true, true);
    fFrame.resize(240, 360);
    Settle();
    fFrame.UpdateTabWidths();
    const QString narrow = fFrame.PhraseTabs->tabText(1);
    EXPECT_EQ(narrow.size(), 18) << narrow.toStdString();
    // The tooltip gives the full description, but only for a shortened tab. The tab "Short" fits
    // and has none.
    EXPECT_EQ(fFrame.PhraseTabs->tabToolTip(1), longDesc);
    fFrame.resize(1200, 360);
    Settle();
    fFrame.UpdateTabWidths();
    const QString wide = fFrame.PhraseTabs->tabText(1);
    EXPECT_EQ(wide.size(), 48) << wide.toStdString();
    EXPECT_EQ(fFrame.PhraseTabs->tabToolTip(0), QString());
    // The double click again closes the shown phrase's tab.
    QTest::mouseDClick(fFrame.DescLbl, Qt::LeftButton);
    EXPECT_EQ(fFrame.TabsCount(), 1);
    EXPECT_EQ(fFrame.TabData(0), a);
    // A node that goes leaves its tab; the last tab gone hides the bar.
    fFrame.ForgetTabData(a);
    EXPECT_EQ(fFrame.TabsCount(), 0);
    EXPECT_TRUE(fFrame.TabPanel->isHidden());
}

namespace
{
// The words the live marks underline, in document order.
QStringList MarkedWords(QTextDocument *Doc)
{
    QStringList out;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                out << b.text().mid(r.start, r.length);
    return out;
}
} // namespace

class PhraseSpellingTest : public PhraseFrameTest
{
protected:
    void SetUp() override
    {
        PhraseFrameTest::SetUp();
        // These tests need the installed en_US dictionary and fail, rather than skip, without it.
        // The word list goes to a temporary folder, so words added by a test do not end up among
        // the user's own.
        const QString dic = TSpellChecker::FindDictionary(QStringLiteral("en_US"), TSpellChecker::DictionaryFolders());
        ASSERT_FALSE(dic.isEmpty()) << "the en_US dictionary of hunspell-en-us";
        ASSERT_TRUE(fFrame.Spelling().Load(dic));
        fFrame.Spelling().SetCustomWordList(fWords.filePath(QStringLiteral("customdic_en_US.txt")));
    }
    QTemporaryDir fWords;
};

TEST_F(PhraseSpellingTest, LiveMarksSkipMacrosCommentsAndNumbersAndNeverMakeThePhraseEdited)
{
    // Two misspelt words, a macro whose option would not pass a spelling check, and "3rdx", which
    // begins with a digit. Only the first two may be marked.
    TQozPhrase *p = Add(QStringLiteral("Note"), QStringLiteral("Helo wrld {#date -f ddmmyy} 3rdx fine"));
    const QByteArray storedBefore = p->StoredRichText();
    Load(p);
    fFrame.RichMemo->setFocus();
    Settle();
    EXPECT_TRUE(fFrame.IsLiveSpelling());
    EXPECT_EQ(MarkedWords(fFrame.RichMemo->document()), (QStringList{QStringLiteral("Helo"), QStringLiteral("wrld")}));
    Shot("phrase_frame_spelling");
    // The caret on a marked word names it.
    Key(Qt::Key_Home, Qt::ControlModifier);
    // One step to the right puts the caret between "H" and "e", inside the marked word.
    Key(Qt::Key_Right);
    EXPECT_EQ(fFrame.CurrentMisspelling(), QStringLiteral("Helo"));
    // A selection hides the marks; without it they come back.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(MarkedWords(fFrame.RichMemo->document()).isEmpty());
    Key(Qt::Key_Right);
    EXPECT_EQ(MarkedWords(fFrame.RichMemo->document()).size(), 2);
    // Checking spelling is no edit: nothing is stored back.
    EXPECT_FALSE(fFrame.RichMemo->document()->isModified());
    EXPECT_EQ(fFrame.ViewMode(), 0);
    fFrame.SaveData();
    EXPECT_FALSE(p->ContentModified);
    EXPECT_EQ(p->StoredRichText(), storedBefore);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Helo wrld {#date -f ddmmyy} 3rdx fine"));
    // Leaving the editor ends the marks.
    fFrame.DescEdit->setFocus();
    Settle();
    EXPECT_FALSE(fFrame.IsLiveSpelling());
    EXPECT_TRUE(MarkedWords(fFrame.RichMemo->document()).isEmpty());
}

TEST_F(PhraseSpellingTest, AddedWordsAreKeptAndTheDialogChangesIgnoresAndAdds)
{
    TQozPhrase *p = Add(QStringLiteral("Note"), QStringLiteral("Brevantixx helo wrld zzqx"));
    Load(p);
    fFrame.RichMemo->setFocus();
    Settle();
    // The word is accepted from now on and its mark goes at once, without further typing; the
    // other three stay.
    fFrame.AddToDictionary(QStringLiteral("Brevantixx"));
    EXPECT_EQ(MarkedWords(fFrame.RichMemo->document()),
              (QStringList{QStringLiteral("helo"), QStringLiteral("wrld"), QStringLiteral("zzqx")}));
    QFile list(fWords.filePath(QStringLiteral("customdic_en_US.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list is written as soon as the word is added, in UTF-8 with one word to a line.
    EXPECT_EQ(QString::fromUtf8(list.readAll()), QStringLiteral("Brevantixx\n"));
    // Another checker with the same list knows the word.
    TSpellChecker other;
    // A second checker shares no memory with the first. It knows the word only because it reads
    // the same list, just as the program would after a restart.
    ASSERT_TRUE(other.Load(TSpellChecker::FindDictionary(QStringLiteral("en_US"), TSpellChecker::DictionaryFolders())));
    other.SetCustomWordList(list.fileName());
    EXPECT_TRUE(other.IsCorrect(QStringLiteral("Brevantixx")));
    EXPECT_FALSE(other.IsCorrect(QStringLiteral("wrld")));
    EXPECT_TRUE(other.Suggest(QStringLiteral("helo")).contains(QStringLiteral("hello")));
    // F7: "helo" changed to "hello", "wrld" ignored everywhere, "zzqx" added.
    QStringList seen;
    // Answers one word per call and queues itself again while the dialog is still open. The dialog
    // closes after its last word, which ends the chain. It is captured by reference inside itself,
    // so it has to outlive the dialog's event loop, and does, because the F7 key press returns
    // only after that.
    const std::function<void()> answer = [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        auto *word = d->findChild<QLabel *>(QStringLiteral("WordLbl"));
        seen << word->text();
        if (word->text() == QStringLiteral("helo")) {
            // The replacement is typed over the dialog's suggestion, so the outcome does not
            // depend on the order in which the dictionary lists its suggestions.
            d->findChild<QLineEdit *>(QStringLiteral("ChangeEdit"))->setText(QStringLiteral("hello"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ChangeBtn")), Qt::LeftButton);
        } else if (word->text() == QStringLiteral("wrld")) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("IgnoreAllBtn")), Qt::LeftButton);
        } else {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("AddBtn")), Qt::LeftButton);
        }
        if (d->isVisible())
            QTimer::singleShot(0, answer);
    };
    QTimer::singleShot(0, answer);
    QTest::keyClick(fFrame.RichMemo, Qt::Key_F7);
    // "Brevantixx" does not come up, since it was added before. Each remaining word is asked about
    // once, in text order.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("helo"), QStringLiteral("wrld"), QStringLiteral("zzqx")}));
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("Brevantixx hello wrld zzqx"));
    fFrame.RichMemo->setFocus();
    // Moves the caret away from the last word and runs the queued check. No marks may be left: one
    // word was corrected, one ignored and one added.
    Key(Qt::Key_End, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(MarkedWords(fFrame.RichMemo->document()).isEmpty());
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Brevantixx hello wrld zzqx"));
}

TEST_F(PhraseSpellingTest, ContextMenuOffersSuggestionsOfTheWordUnderTheMouseAndTheEditCommands)
{
    TQozPhrase *p = Add(QStringLiteral("Memo"), QStringLiteral("See you tomorow"));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    Load(p);
    Settle();
    // Takes the place of position 10. "See you " has eight characters, so this lies inside
    // "tomorow". The rectangle stands in for the mouse position from which the menu finds its
    // word.
    const QRect word = fFrame.RichMemo->cursorRect([this] {
        QTextCursor c(fFrame.RichMemo->document());
        c.setPosition(10);
        return c;
    }());
    // Returns the menu built for this place without opening it, so its entries can be read and
    // triggered directly.
    QMenu *menu = fFrame.PhrasePopupPopup(word.center());
    ASSERT_NE(menu, nullptr);
    QStringList suggestions, entries;
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QStringLiteral("SuggestionItem"))
            suggestions << a->text();
        else if (!a->isSeparator())
            entries << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_EQ(suggestions.first(), QStringLiteral("tomorrow"));
    // Nothing selected: macros and generation are offered, both off without
    // a macro menu and an engine; nothing to cut or copy.
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("AddToDictionaryItem"), QStringLiteral("MacroItem (off)"),
                           QStringLiteral("InsertOpenAIGenItem (off)"), QStringLiteral("Preview1"),
                           QStringLiteral("Undo1 (off)"), QStringLiteral("Cut1 (off)"),
                           QStringLiteral("Copy1 (off)"), QStringLiteral("Paste1"),
                           QStringLiteral("SelectAll1")}));
    // The suggestions come before the other entries, so the first action is "tomorrow". Triggering
    // it replaces the whole word under the mouse, though nothing is selected.
    menu->actions().first()->trigger();
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), QStringLiteral("See you tomorrow"));
    // "Preview" hands the main window the phrase with the edit in it.
    QString previewed;
    fFrame.ShowPhrasePreview = [&](TCustomQozData *D) {
        // Reads the phrase at the moment of the call. The corrected word is already there although
        // the test has not saved, so the panel must save before it hands the phrase over.
        previewed = D == p ? p->GetPlainText(false) : QStringLiteral("another item");
    };
    // The menu is asked for anew because a menu belongs to one opening; its entries were chosen
    // for the text as it was then.
    menu = fFrame.PhrasePopupPopup(word.center());
    ASSERT_NE(menu, nullptr);
    QAction *preview = menu->findChild<QAction *>(QStringLiteral("Preview1"));
    ASSERT_NE(preview, nullptr);
    preview->trigger();
    EXPECT_EQ(previewed, QStringLiteral("See you tomorrow"));
    // A selection: neither macros nor generation, and no spelling entries.
    fFrame.RichMemo->selectAll();
    menu = fFrame.PhrasePopupPopup(word.center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("MacroItem")), nullptr);
    for (QAction *a : menu->actions())
        EXPECT_NE(a->objectName(), QStringLiteral("InsertOpenAIGenItem"));
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("See you tomorrow"));
    // Compare mode has no context menu.
    fFrame.LoadData(p, 0, true, true, false);
    EXPECT_EQ(fFrame.PhrasePopupPopup(word.center()), nullptr);
}

// A command of the context menu that lets the events go on while it runs (the
// preview waits for its window, a dialog runs its own loop) finds the menu
// still there, chosen by key as a user chooses it; the next menu replaces it.
TEST_F(PhraseFrameTest, TheContextMenuOutlivesTheCommandItRuns)
{
    TQozPhrase *p = Add(QStringLiteral("Memo"), QStringLiteral("Hello"));
    Load(p);
    Settle();
    const QPoint at = fFrame.RichMemo->cursorRect().center();
    // A QPointer turns null when its object is deleted, which lets the test see whether the menu
    // is still alive during and after the command.
    QPointer<QMenu> menu = fFrame.PhrasePopupPopup(at);
    ASSERT_FALSE(menu.isNull());
    bool ran = false, menuThere = false;
    // Runs events in the middle of the command, as a preview with a window of its own would. A
    // menu that deleted itself on closing could be gone by the time the command returns to it.
    fFrame.ShowPhrasePreview = [&](TCustomQozData *) {
        ran = true;
        QCoreApplication::processEvents();
        menuThere = !menu.isNull();
    };
    menu->popup(fFrame.RichMemo->viewport()->mapToGlobal(at));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    QAction *preview = menu->findChild<QAction *>(QStringLiteral("Preview1"));
    ASSERT_NE(preview, nullptr);
    // The entry is made active and chosen with Return, so the menu goes through its own closing.
    // Calling trigger() would leave that part out.
    menu->setActiveAction(preview);
    QTest::keyClick(menu.data(), Qt::Key_Return);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(menuThere);
    EXPECT_FALSE(menu.isNull());
    EXPECT_FALSE(menu->isVisible());
    QPointer<QMenu> next = fFrame.PhrasePopupPopup(at);
    ASSERT_FALSE(next.isNull());
    // deleteLater() only posts an event, and this sends it without returning to the main event
    // loop. The first menu must be gone now, the second one must not be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_FALSE(next.isNull());
}

TEST(PhraseSpellingStatic, ExemptWordsByTheirStyleAndFirstCharacter)
{
    QTextCharFormat plain, coloured, hidden;
    coloured.setBackground(QColor(0xff, 0xee, 0x80));
    hidden.setProperty(richprop::Hidden, true);
    // A background colour marks a comment, and hidden text is not seen, so both are exempt
    // whatever the word. In plain text the first character decides: a digit or "_" exempts the
    // word, while "Ü" counts as a letter like any other.
    const struct {
        const char *word;
        const QTextCharFormat *format;
        bool exempt;
    } cases[] = {
        {"Helo", &plain, false}, {"Helo", &coloured, true}, {"Helo", &hidden, true},
        {"3rdx", &plain, true},  {"_x", &plain, true},     {"Über", &plain, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(TLiveSpelling::IsSpellingExempt(QString::fromUtf8(c.word), *c.format), c.exempt);
    }
}

TEST(PhraseFrameStatic, MacroOptionValueRunsToTheNextOptionOrBrace)
{
    // The offset counts from 1: in "{#date -f DD.MM" the value begins at character 11. The value
    // ends before the next " -", at "}" or at the end of the text, and comes back in lower case.
    struct Case {
        QString text;
        int offset;
        QString value;
    } cases[] = {
        {QStringLiteral("{#date -f DD.MM -x}"), 11, QStringLiteral("dd.mm")},
        {QStringLiteral("{#date -f DD.MM}"), 11, QStringLiteral("dd.mm")},
        {QStringLiteral("{#date -f A\\\\\\ -b -x}"), 11, QStringLiteral("a\\\\\\ -b")},
        {QStringLiteral("{#date -f abc"), 11, QStringLiteral("abc")},
        {QStringLiteral("{#date -f abc}"), 0, QString()},
        {QStringLiteral("{#date -f abc}"), -3, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The output starts as "old", so an offset of zero or below has to clear it actively; a
        // function that merely returned early would leave the old text there.
        QString v = QStringLiteral("old");
        TPhraseFrame::GetMacroOptionValue(c.text, c.offset, v);
        EXPECT_EQ(v, c.value);
    }
}

namespace
{
// Fills in the interface with empty methods and writes down the calls of interest in order. The
// text "load nil 2" keeps apart whether a node was given and which load type was asked for.
class TRecordingFrame : public TBaseDataFrame
{
public:
    QStringList Calls;
    void BeginUIUpdate() override {}
    void EndUIUpdate() override {}
    void UpdateModCaption() override { Calls << QStringLiteral("caption"); }
    void UpdateControls() override { Calls << QStringLiteral("controls"); }
    void ResetMultipleEdit() override {}
    void LoadData(TCustomQozData *Data, TQozUpdateType Type, bool, bool, bool) override
    {
        Calls << QStringLiteral("load %1 %2").arg(Data ? QStringLiteral("node") : QStringLiteral("nil")).arg(Type);
    }
    bool SaveData() override { return false; }
    void Translate() override {}
    void DoAccClick() override {}
    void DoAppsClick() override {}
};
} // namespace

TEST(BaseDataFrame, DetailsVisibleRefreshesCaptionsThenControlsEvenWhenUnchanged)
{
    TRecordingFrame f;
    // The same value is set twice and refreshes twice, so there is no shortcut for an unchanged
    // value. The two setters after it add no call, and RefreshUI(2) arrives as a load of type 2
    // without a node.
    f.SetDetailsVisible(true);
    f.SetDetailsVisible(true);
    f.SetDoHidden(true);
    f.SetDoRegEx(true);
    f.RefreshUI(2);
    EXPECT_EQ(f.Calls, (QStringList{QStringLiteral("caption"), QStringLiteral("controls"), QStringLiteral("caption"),
                                    QStringLiteral("controls"), QStringLiteral("load nil 2")}));
}

namespace
{
// The editor's macros through the program's macro menu and the real
// parameter-dialog runner; the host is the test's, answering as a user
// would (the answers queue: parameters, or empty for Cancel).
class PhraseMacroTest : public PhraseFrameTest
{
protected:
    void SetUp() override
    {
        PhraseFrameTest::SetUp();
        // Passes the panel's request on to the program's own menu builder, together with the
        // panel's handlers, so choosing an entry runs the same code as in the program.
        fFrame.BuildMacroMenuItems = [this](QMenu *Menu, int Kinds, bool, bool) {
            BuildMacroMenuItems(Menu, TQozMacroTypes(Kinds), false, QString(), fFrame.MacroMenuHandlers());
        };
        // The runner needs something to put into the dialog for these rows. An empty widget is
        // enough, because RunHost below never shows it.
        for (int row : {11, 40, 110})
            MacroFrameSlot(MacroFrameClassOf(row)) = [] { return new QWidget; };
        // Takes the place of the modal dialog. It notes the row and the parameters the dialog was
        // opened with, then answers from the queue: 1 with new parameters for OK, 2 for Cancel. An
        // empty queue counts as Cancel, so an unexpected dialog changes nothing but does show up
        // in fAsked.
        MacroDialogHooks().RunHost = [this](TMacroDialogRun &Run) {
            fAsked << QStringLiteral("%1: %2").arg(Run.Row).arg(Run.Params);
            const QString answer = fAnswers.isEmpty() ? QString() : fAnswers.takeFirst();
            Run.Params = answer;
            Run.ModalResult = answer.isEmpty() ? 2 : 1;
        };
    }
    // The hook captures this fixture and the slots are global, so both are cleared before the
    // fixture goes; otherwise a later test would call into a destroyed object.
    void TearDown() override
    {
        MacroDialogHooks().RunHost = nullptr;
        for (int row : {11, 40, 110})
            MacroFrameSlot(MacroFrameClassOf(row)) = nullptr;
        PhraseFrameTest::TearDown();
    }
    // The entry of the "Insert Macro" menu at Path of object tags (menus by
    // their action's tag), from the context menu opened at the caret.
    QAction *MenuEntry(const QList<int> &Path)
    {
        QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
        if (!menu)
            return nullptr;
        QAction *item = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QStringLiteral("MacroItem"))
                item = a;
        if (!item || !item->isEnabled() || !item->menu())
            return nullptr;
        QMenu *level = item->menu();
        QAction *found = nullptr;
        for (int tag : Path) {
            found = nullptr;
            if (!level)
                return nullptr;
            for (QAction *a : level->actions())
                if (!a->isSeparator() && ObjectTag(a) == tag)
                    found = a;
            if (!found)
                return nullptr;
            level = found->menu();
        }
        return found;
    }
    QStringList fAnswers, fAsked;
};
} // namespace

TEST_F(PhraseMacroTest, InsertMacroMenuEntriesInsertAtTheCaretAndTheTextIsStored)
{
    TQozPhrase *p = Add(QStringLiteral("Greeting"), QStringLiteral("Hello "));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    // Key press > ENTER: a preset, no dialog; shown as a label named after the key.
    QAction *enter = MenuEntry({-1197, 40, 0});
    ASSERT_NE(enter, nullptr);
    enter->trigger();
    EXPECT_TRUE(fAsked.isEmpty());
    // After the insertion the caret stands at the new label and still counts as inside the macro.
    // The next typed letter must nevertheless fall outside it, or it would become part of the
    // macro's code.
    EXPECT_TRUE(fFrame.IsInMacro());
    // What is typed next is ordinary text after the macro.
    Keys(QStringLiteral("x"));
    EXPECT_FALSE(fFrame.IsInMacro());
    // Date/Time opens its dialog; its answer goes in at the caret.
    fAnswers << QStringLiteral("-f yyyy");
    QAction *date = MenuEntry({-1623, 11});
    ASSERT_NE(date, nullptr);
    date->trigger();
    // Row 11 was opened with empty parameters, as a new macro has none. The ENTER preset before it
    // left no entry at all.
    EXPECT_EQ(fAsked, QStringList{QStringLiteral("11: ")});
    // A cancelled dialog inserts nothing.
    MenuEntry({-1623, 11})->trigger();
    EXPECT_EQ(fAsked.size(), 2);
    Shot("phrase_frame_macros");
    fFrame.SaveData();
    // (The fixture's language has no key names: the menu shows the text number.)
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello {#ENTER -variablename #1553}x{#datetime -f yyyy}"));
    EXPECT_EQ(p->ViewMode(), 0);
    // A selection offers no macro entry.
    fFrame.RichMemo->selectAll();
    QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
        EXPECT_NE(a->objectName(), QStringLiteral("MacroItem"));
}

TEST_F(PhraseMacroTest, PresetEntriesDialogsAndVariablesByRow)
{
    // Param picks a preset of the row, and -1 stands for the row's own entry, which opens the
    // dialog. An empty Asked column means the macro went in directly or, as for row 96, that
    // nothing happened.
    const struct {
        int Row, Param;
        const char *Answer;  // the dialog's answer, when one opens
        const char *Asked;   // what the dialog was opened with ("" none opened)
        const char *Stored;  // the phrase afterwards
    } cases[] = {
        {11, 0, "", "", "{#datetime -f ddddd}"},         // the first date preset: no dialog
        {11, -1, "-f hh:nn", "11: ", "{#datetime -f hh:nn}"},
        {40, 10, "TAB", "40: ", "{#TAB}"},               // "More…" of the keys: the dialog
        {96, 0, "", "", ""},                              // embedded controls: nothing here
        {110, -1, "", "110: ", ""},                       // a cancelled dialog: nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Row << "/" << c.Param);
        TQozPhrase *p = Add(QStringLiteral("Row %1").arg(c.Row), QString());
        Load(p);
        fAsked.clear();
        // The queue is filled anew for each row. An empty answer in it is taken as Cancel, which
        // the last row relies on.
        fAnswers = QStringList{QString::fromUtf8(c.Answer)};
        fFrame.DoInsertMacro(c.Row, c.Param);
        EXPECT_EQ(fAsked.join(u'|'), QString::fromUtf8(c.Asked));
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QString::fromUtf8(c.Stored));
    }
    // A global variable's entry gives its reference, a temporary value's
    // entry its gettemp macro.
    TQozPhrase *p = Add(QStringLiteral("Vars"), QString());
    Load(p);
    // The two kinds of variable are written differently: a global one as a reference in double
    // braces, a temporary one as a macro that fetches it and names its label.
    fFrame.GlobalVarClick(QStringLiteral("Name"));
    fFrame.VarClick(QStringLiteral("city"));
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("{{Name}}{#gettemp city -variablename city}"));
}

TEST_F(PhraseMacroTest, MacroKeysAndDoubleClickOpenTheDialogAndReplaceTheMacro)
{
    TQozPhrase *p = Add(QStringLiteral("Dated"), QStringLiteral("On {#datetime -f yyyy} ok"));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+D opens the date dialog; its macro goes in at the caret.
    fAnswers << QStringLiteral("-f mm");
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fAsked, QStringList{QStringLiteral("11: ")});
    // A double click inside the first macro opens its dialog with its options
    // and the answer replaces it; Cancel leaves it.
    QTextCursor inside(fFrame.RichMemo->document());
    // "On " has three characters, so position 8 lies within "{#datetime".
    inside.setPosition(8);
    const QPoint at = fFrame.RichMemo->cursorRect(inside).center();
    // One answer for each double click. The third entry in fAsked shows "-f dd": the second double
    // click already found the replaced macro, and cancelling it left that macro in place.
    fAnswers << QStringLiteral("-f dd") << QString();
    QTest::mouseDClick(fFrame.RichMemo->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(fFrame.RichMemo->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(fAsked, (QStringList{QStringLiteral("11: "), QStringLiteral("11: -f yyyy"),
                                   QStringLiteral("11: -f dd")}));
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("On {#datetime -f dd} ok{#datetime -f mm}"));
    // A double click on ordinary text selects its word as always.
    QTextCursor word(fFrame.RichMemo->document());
    word.setPosition(1);
    QTest::mouseDClick(fFrame.RichMemo->viewport(), Qt::LeftButton, Qt::NoModifier,
                       fFrame.RichMemo->cursorRect(word).center());
    EXPECT_EQ(fFrame.RichMemo->textCursor().selectedText(), QStringLiteral("On"));
    EXPECT_EQ(fAsked.size(), 3);
    // A shown earlier version takes no macro key: nothing typed, nothing asked.
    fFrame.LoadData(p, 0, true, false, true);
    fFrame.RichMemo->setFocus();
    const QString shown = fFrame.RichMemo->toPlainText();
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fAsked.size(), 3);
    EXPECT_EQ(fFrame.RichMemo->toPlainText(), shown);
}

namespace
{
// Clipboard data as another program puts it there: text, and RTF of the
// same text with its last word bold.
QMimeData *FormattedData(const QString &Before, const QString &BoldWord)
{
    RichDocument doc;
    QTextCursor c(doc.Document());
    c.insertText(Before);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(BoldWord, bold);
    auto *data = new QMimeData;
    data->setText(Before + BoldWord);
    data->setData(QStringLiteral("text/rtf"), WriteRTF(doc, {}, false, false));
    return data;
}
} // namespace

TEST_F(PhraseFrameTest, PastingFormattedTextIntoAPlainPhraseAsksOnceAndKeepsTheAnswer)
{
    // DlgFlags[47] decides whether the question may appear. Yes with the box ticked makes
    // formatted pasting the default and clears the flag; Yes alone formats this one paste; No
    // pastes the characters. With the flag already off nothing is asked and the text goes in
    // plain.
    const struct {
        bool flag;        // the question is switched on
        int answer;       // the user's button
        bool tick;        // and the box
        int asked;        // questions shown
        int viewMode;     // the phrase afterwards
        bool fromNowOn;   // formatted pasting becomes the default
        bool flagAfter;
    } cases[] = {
        {true, mrYes, true, 1, 1, true, false},
        {true, mrYes, false, 1, 1, false, true},
        {true, mrNo, false, 1, 0, false, true},
        {false, mrYes, false, 0, 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << c.answer << c.tick);
        DlgFlags[47] = c.flag;
        TQozPhrase *p = Add(QStringLiteral("Pasted"), QStringLiteral("Hi "));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        bool fromNowOn = false;
        // Set again in each round, because it refers to a variable of that round.
        fFrame.PasteFormattedFromNowOn = [&] { fromNowOn = true; };
        // The cast to a reference throws if another dialog turns up, so only the question with the
        // check box can be answered here.
        ScriptedModal modal([&](QDialog &D) {
            auto &dlg = dynamic_cast<TCheckBoxDlg &>(D);
            dlg.CheckBox->setChecked(c.tick);
            return c.answer;
        });
        QApplication::clipboard()->setMimeData(FormattedData(QStringLiteral("a "), QStringLiteral("Big")));
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(modal.Titles.size(), c.asked);
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hi a Big"));
        EXPECT_EQ(p->ViewMode(), c.viewMode);
        EXPECT_EQ(fromNowOn, c.fromNowOn);
        EXPECT_EQ(DlgFlags[47], c.flagAfter);
        if (c.viewMode == 1) {
            QString bold, normal;
            SplitBold(p->StoredRichText(), bold, normal);
            EXPECT_EQ(bold, QStringLiteral("Big"));
        }
    }
    // Once formatted pasting is the default, nothing is asked.
    DlgFlags[47] = true;
    // The flag is on again, but the default is now formatted pasting. The scripted answer would be
    // No, so a formatted result also proves that the question was not asked.
    fFrame.DefaultPastePlain = [] { return false; };
    TQozPhrase *p = Add(QStringLiteral("Default"), QStringLiteral("Hi "));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    ScriptedModal modal([](QDialog &) { return int(mrNo); });
    QApplication::clipboard()->setMimeData(FormattedData(QStringLiteral("a "), QStringLiteral("Big")));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(modal.Titles.isEmpty());
    fFrame.SaveData();
    EXPECT_EQ(p->ViewMode(), 1);
}

TEST_F(PhraseFrameTest, PastedMacroCodeBecomesAMacroAndRtfInsideAMacroOnlyItsCharacters)
{
    // Macro code as text becomes a macro run in the plain and the formatted mode.
    for (bool rich : {false, true}) {
        SCOPED_TRACE(rich);
        TQozPhrase *p = Add(QStringLiteral("Code"), QStringLiteral("Today "));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        auto *data = new QMimeData;
        data->setText(QStringLiteral("{#date} ok"));
        QApplication::clipboard()->setMimeData(data);
        if (rich)
            fFrame.DoRichPaste();
        else
            fFrame.DoPlainPaste();
        QTextCursor inside(fFrame.RichMemo->document());
        // "Today " has six characters, so position 9 lies in "{#date}". IsInMacro() being true
        // there shows that the pasted code was recognised as a macro and not kept as loose
        // characters.
        inside.setPosition(9);
        fFrame.RichMemo->setTextCursor(inside);
        EXPECT_TRUE(fFrame.IsInMacro());
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Today {#date} ok"));
        EXPECT_EQ(p->ViewMode(), 0);
    }
    // Formatted text pasted inside a macro: its characters join the macro.
    TQozPhrase *p = Add(QStringLiteral("Inside"), QStringLiteral("A {#date -f yyyy} B"));
    Load(p);
    QTextCursor c(fFrame.RichMemo->document());
    // Position 5 is after "A {#d", so the pasted "xy" gives "{#dxyate". The bold is dropped, since
    // macro code holds no formatting of its own, and the phrase stays plain.
    c.setPosition(5);
    fFrame.RichMemo->setTextCursor(c);
    QApplication::clipboard()->setMimeData(FormattedData(QString(), QStringLiteral("xy")));
    fFrame.DoRichPaste();
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("A {#dxyate -f yyyy} B"));
    EXPECT_EQ(p->ViewMode(), 0);
}

TEST_F(PhraseFrameTest, PastedHtmlKeepsItsFormattingOutsideMacrosOnly)
{
    // "A {#date} B" is 11 characters long, so caret 11 is the end and caret 5 lies in the macro's
    // name. The same HTML keeps its bold word in the first place and loses it in the second.
    const struct {
        const char *Name;
        int Caret;         // where the paste goes in "A {#date} B"
        const char *Bold;  // bold characters stored afterwards
        const char *Plain; // the stored plain text
    } cases[] = {
        {"after the macro", 11, "Big", "A {#date} B, Big"},
        {"inside the macro", 5, "", "A {#d, Bigate} B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TQozPhrase *p = Add(QStringLiteral("Html"), QStringLiteral("A {#date} B"));
        Load(p);
        QTextCursor at(fFrame.RichMemo->document());
        at.setPosition(c.Caret);
        fFrame.RichMemo->setTextCursor(at);
        auto *data = new QMimeData;
        data->setHtml(QStringLiteral("<html><body>, <b>Big</b></body></html>"));
        data->setText(QStringLiteral(", Big"));
        QApplication::clipboard()->setMimeData(data);
        fFrame.DoRichPaste();
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QLatin1String(c.Plain));
        QString bold, normal;
        // A plain phrase has no stored bytes to read. Then bold stays empty, which is what the
        // second row expects.
        if (!p->StoredRichText().isEmpty())
            SplitBold(p->StoredRichText(), bold, normal);
        EXPECT_EQ(bold, QLatin1String(c.Bold));
    }
}

TEST_F(PhraseFrameTest, SearchMatchesAreMarkedWithoutChangingThePhraseUntilTheEditorHasTheFocus)
{
    TQozPhrase *p = Add(QStringLiteral("Greek"), QStringLiteral("Alpha beta alpha {#date} alphabet"));
    TQozPhrase *q = Add(QStringLiteral("Other"), QStringLiteral("no match here"));
    // Loaded without Load(), which would give the editor the focus. The marks are there only while
    // the focus is elsewhere.
    fFrame.LoadData(p, 0, true, false, false);
    fFrame.DescEdit->setFocus();
    fFrame.SetSearchHighlightText(QStringLiteral("alpha"));
    // "Alpha", "alpha" and the start of "alphabet": the search ignores case and finds parts of
    // words.
    EXPECT_EQ(fFrame.SearchHighlightCount(), 3);
    // Marking the same search again marks nothing more.
    fFrame.UpdateHighligting();
    EXPECT_EQ(fFrame.SearchHighlightCount(), 3);
    Shot("phrase_frame_search_marks");
    // Another phrase is marked once it is shown.
    fFrame.LoadData(q, 0, true, false, false);
    EXPECT_EQ(fFrame.SearchHighlightCount(), 0);
    fFrame.LoadData(p, 0, true, false, false);
    // The marks for a newly shown phrase come a moment after the load, so the test gives them 200
    // ms before counting.
    QTest::qWait(200);
    EXPECT_EQ(fFrame.SearchHighlightCount(), 3);
    // The editor taking the focus takes the marks away; nothing was edited.
    fFrame.RichMemo->setFocus();
    Settle();
    EXPECT_EQ(fFrame.SearchHighlightCount(), 0);
    // The marks change the look of the text in the editor. Saving afterwards must not see them as
    // an edit.
    fFrame.SaveData();
    EXPECT_FALSE(p->ContentModified);
    // An ended search marks nothing.
    fFrame.DescEdit->setFocus();
    fFrame.SetSearchHighlightText(QString());
    fFrame.UpdateHighligting();
    EXPECT_EQ(fFrame.SearchHighlightCount(), 0);
}

TEST(PhrasePictureSizes, OversizedPicturesShrinkByTheSizeLimitAndWidePicturesFitTheEditor)
{
    // The factor is 512000 divided by the file size, but never below 0.25. It is applied to the
    // longer side, and the other side follows from the original proportions. Halves are rounded to
    // the even number: 2.5 becomes 2 and 1.5 becomes 2.
    const struct {
        QSize size;
        qint64 bytes;
        QSize reduced;
    } reductions[] = {
        {{1000, 500}, 512000, {1000, 500}},   // at the limit: unchanged
        {{1000, 500}, 1024000, {500, 250}},   // factor 0.5
        {{1000, 500}, 4096000, {250, 125}},   // 0.125 is raised to 0.25
        {{1000, 1000}, 600000, {853, 853}},   // factor 0.853…
        {{300, 900}, 2048000, {75, 225}},     // taller than wide: by the height
        {{1000, 500}, 512001, {1000, 500}},   // 999.998 rounds back to the width
        {{640, 480}, 1280000, {256, 192}},    // factor 0.4
        {{5, 3}, 1024000, {2, 1}},            // 2.5 rounds to 2, then 1.2 to 1
        {{6, 3}, 1024000, {3, 2}},            // 3 / 2 = 1.5 rounds to 2
        {{400, 400}, 1024000, {200, 200}},    // square: by the height
    };
    for (const auto &r : reductions) {
        // The free function and the panel's static one are both called, so the two cannot drift
        // apart.
        EXPECT_EQ(ReducedPictureSize(r.size, r.bytes), r.reduced) << r.bytes;
        EXPECT_EQ(TPhraseFrame::ReducedPictureSize(r.size, r.bytes), r.reduced) << r.bytes;
    }
    // A picture wider than the editor becomes 10 pixels narrower than it, 590 of 600, and its
    // height follows: 500 gives 295, while 3 * 590 / 601 = 2.9 is rounded to 3. A picture that
    // fits is left alone.
    EXPECT_EQ(TPhraseFrame::FittedPictureSize({1000, 500}, 600), QSize(590, 295));
    EXPECT_EQ(TPhraseFrame::FittedPictureSize({601, 3}, 600), QSize(590, 3));
    EXPECT_EQ(TPhraseFrame::FittedPictureSize({400, 300}, 600), QSize(400, 300));
}

namespace
{
// A photo-like PNG file (noise does not compress) of about Side² × 3 bytes.
QString WritePhoto(const QTemporaryDir &Dir, const QString &Name, int Side)
{
    QImage img(Side, Side, QImage::Format_RGB32);
    QRandomGenerator rnd{quint32(qHash(Name))};
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            img.setPixel(x, y, rnd.generate());
    const QString path = Dir.filePath(Name);
    img.save(path, "PNG");
    return path;
}

// What a file manager puts on the clipboard or into a drag: a list of file addresses and no
// picture data.
std::unique_ptr<QMimeData> FileList(const QStringList &Files)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &f : Files)
        urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    return data;
}

// Returns -1 when the stored bytes cannot be read, so a broken document is not mistaken for one
// without pictures. Sizes receives the size of the picture data itself, which is what shows
// whether it was reduced before being stored.
int PictureCount(const QByteArray &Rich, QList<QSize> *Sizes = nullptr)
{
    RichDocument doc;
    if (!LoadRichText(doc, Rich, true))
        return -1;
    int n = 0;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (it.Kind == TRichItemKind::Picture) {
            ++n;
            if (Sizes)
                *Sizes << QImage::fromData(it.Format.property(richprop::PictureData).toByteArray()).size();
        }
    });
    return n;
}
} // namespace

TEST(PhrasePictureSizes, LoadReducedPictureKeepsPngAsPngAndMakesOthersJpeg)
{
    QTemporaryDir dir;
    // Noise with an alpha channel in the PNG: nothing packs it small.
    auto noise = [&](const QString &Name, const char *Format, QImage::Format Pixels, int W, int H) {
        QImage img(W, H, Pixels);
        QRandomGenerator rnd{quint32(qHash(Name))};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img.setPixel(x, y, rnd.generate() | (Pixels == QImage::Format_RGB32 ? 0xFF000000u : 0u));
        const QString path = dir.filePath(Name);
        EXPECT_TRUE(img.save(path, Format, 100));
        return path;
    };
    const QString png = noise(QStringLiteral("a.png"), "PNG", QImage::Format_ARGB32, 700, 350);
    const QString jpeg = noise(QStringLiteral("b.jpg"), "JPEG", QImage::Format_RGB32, 400, 800);
    const QString bmp = noise(QStringLiteral("c.bmp"), "BMP", QImage::Format_RGB32, 420, 420);
    const QString small = noise(QStringLiteral("d.png"), "PNG", QImage::Format_RGB32, 40, 30);
    const struct {
        QString file;
        QSize size;
        const char *format; // of the picture returned
        bool reduced;
    } cases[] = {
        {png, {700, 350}, "png", true},
        {jpeg, {400, 800}, "jpeg", true},
        {bmp, {420, 420}, "jpeg", true},
        {small, {40, 30}, "png", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const qint64 bytes = QFileInfo(c.file).size();
        // Checks the test's own files first. If the noise had packed below the limit, the
        // expectations for a reduced picture would mean nothing.
        ASSERT_EQ(bytes > 512000, c.reduced);
        const TLoadedPicture p = LoadReducedPicture(c.file, bytes);
        ASSERT_FALSE(p.IsNull());
        EXPECT_EQ(p.Format, QString::fromLatin1(c.format));
        // The expected size is worked out from the file's real size on disk, since the exact
        // number of bytes depends on the image library.
        const QSize want = c.reduced ? ReducedPictureSize(c.size, bytes) : c.size;
        EXPECT_EQ(p.Image.size(), want);
        EXPECT_EQ(QImage::fromData(p.Data).size(), want);
        QByteArray data = p.Data;
        QBuffer buf(&data);
        // The format is read from the returned bytes, not from the Format field, so data and field
        // have to agree with each other.
        EXPECT_EQ(QImageReader(&buf).format(), QByteArray(c.format));
        if (c.reduced) {
            EXPECT_LT(want.width(), c.size.width());
            EXPECT_LT(p.Data.size(), bytes);
        } else {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(p.Data, f.readAll()) << "a small file stays as it is";
        }
    }
    // The PNG keeps its transparency; a size at the limit reduces nothing.
    EXPECT_TRUE(LoadReducedPicture(png, QFileInfo(png).size()).Image.hasAlphaChannel());
    // The size handed in decides, not the size on disk: the same large file counts as being at the
    // limit and keeps its 700 by 350 pixels.
    EXPECT_EQ(LoadReducedPicture(png, 512000).Image.size(), QSize(700, 350));
    EXPECT_TRUE(LoadReducedPicture(dir.filePath(QStringLiteral("none.png")), 600000).IsNull());
}

TEST_F(PhraseFrameTest, DroppedPhotosAskOnceAndGoInReducedOrOpenedOrNotAtAll)
{
    QTemporaryDir dir;
    const QStringList photos = {WritePhoto(dir, QStringLiteral("a.png"), 600),
                                WritePhoto(dir, QStringLiteral("b.png"), 600),
                                WritePhoto(dir, QStringLiteral("c.png"), 600)};
    const QString small = WritePhoto(dir, QStringLiteral("small.png"), 100);
    for (const QString &p : photos)
        ASSERT_GT(QFileInfo(p).size(), TPhraseFrame::kPictureSizeLimit);
    // Both hooks take the place of a dialog or another program. answer and the lists are captured
    // by reference, so the second half of the test can change the reply without setting the hooks
    // again.
    QStringList asked, opened;
    int answer = isReduce;
    fFrame.AskPictureSize = [&](const QString &File, qint64) {
        asked << QFileInfo(File).fileName();
        return answer;
    };
    fFrame.OpenPath = [&](const QString &Path) {
        opened << QFileInfo(Path).fileName();
        return true;
    };
    // Three photos: one question, each reduced by its own size.
    TQozPhrase *p = Add(QStringLiteral("Photos"), QStringLiteral("Look: "));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    fFrame.DoDefPaste(FileList(photos).get());
    // The question names the first oversized photo only, and its answer holds for the whole drop.
    EXPECT_EQ(asked, QStringList{QStringLiteral("a.png")});
    fFrame.SaveData();
    EXPECT_EQ(p->ViewMode(), 1);
    QList<QSize> sizes;
    EXPECT_EQ(PictureCount(p->StoredRichText(), &sizes), 3);
    // Each stored picture is compared with the size for its own file, so a single factor used for
    // all three would be noticed once the files differ in size.
    for (int i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], TPhraseFrame::ReducedPictureSize({600, 600}, QFileInfo(photos[i]).size()));
    EXPECT_LT(sizes.value(0).width(), 600);
    // A small picture asks nothing; "open the file" opens it and inserts
    // nothing; Cancel inserts nothing either.
    for (int a : {isOpenFile, isCancel}) {
        SCOPED_TRACE(a);
        asked.clear();
        opened.clear();
        answer = a;
        TQozPhrase *q = Add(QStringLiteral("One %1").arg(a), QString());
        Load(q);
        // The small picture goes in under either answer, so the count of one below is that
        // picture; the large one is opened elsewhere or left out.
        fFrame.DoDefPaste(FileList({small, photos[0]}).get());
        EXPECT_EQ(asked, QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(opened, a == isOpenFile ? QStringList{QStringLiteral("a.png")} : QStringList());
        fFrame.SaveData();
        EXPECT_EQ(PictureCount(q->StoredRichText()), 1);
    }
}

TEST(ItemDialogs, PictureQuestionReportsKilobytesAndReturnsTheChosenAnswer)
{
    const struct {
        const char *click; // the radio clicked before OK ("" none); "Cancel"
        int result;
    } cases[] = {{"", isReduce}, {"OrigRadio", isFullSize}, {"OpenRadio", isOpenFile}, {"Cancel", isCancel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.click);
        QString tip;
        // Presses the buttons a user would press and returns the dialog's own result. The empty
        // row clicks no radio button, which shows that reducing is the preset choice.
        ScriptedModal modal([&](QDialog &D) {
            auto &dlg = dynamic_cast<TImgSizeDlg &>(D);
            tip = dlg.TipLbl->text();
            const QString click = QString::fromUtf8(c.click);
            if (click == u"Cancel") {
                dlg.CancelBtn->click();
                return dlg.result();
            }
            if (!click.isEmpty())
                dlg.findChild<QRadioButton *>(click)->click();
            dlg.OKBtn->click();
            return dlg.result();
        });
        // 2048000 bytes divided by 1024 are 2000, the number looked for in the text. The folder
        // must not appear, only the file's name.
        EXPECT_EQ(ShowImageSizeDlg(QStringLiteral("/srv/pics/a.png"), 2048000), c.result);
        EXPECT_TRUE(tip.contains(QStringLiteral("a.png")) && tip.contains(QStringLiteral("2000")) &&
                    !tip.contains(QStringLiteral("/srv")))
            << tip.toStdString();
    }
}

TEST(ItemDialogs, TagChooserFiltersByTheTypedBeginningAndGivesTheChosenOrTypedTags)
{
    // "Improve" contains "pro" but does not begin with it, and "Project" matches in spite of its
    // capital: the filter looks at the beginning and ignores case.
    EXPECT_EQ(TAddTagDlg::FilterTags({QStringLiteral("Project"), QStringLiteral("Improve"), QStringLiteral("promo")},
                                     QStringLiteral("pro")),
              (QStringList{QStringLiteral("Project"), QStringLiteral("promo")}));
    TAddTagDlg dlg;
    dlg.SetTags({QStringLiteral("Project"), QStringLiteral("Improve"), QStringLiteral("promo")});
    dlg.show();
    QTest::keyClicks(dlg.TagNameEdit, QStringLiteral("pro"));
    EXPECT_EQ(dlg.TagView->Tags(), (QStringList{QStringLiteral("Project"), QStringLiteral("promo")}));
    // Nothing chosen: the typed name is the one tag.
    EXPECT_EQ(dlg.SelectedCount(), 1);
    EXPECT_EQ(dlg.SelectedTag(0), QStringLiteral("pro"));
    dlg.TagNameEdit->clear();
    EXPECT_EQ(dlg.TagView->Tags().size(), 3);
    // With nothing chosen there is still one tag, the typed text, even when it is empty. A caller
    // therefore has to expect an empty tag.
    EXPECT_EQ(dlg.SelectedCount(), 1);
    EXPECT_EQ(dlg.SelectedTag(0), QString());
    // Clicking two chips chooses them.
    dlg.TagView->DoLayout();
    ASSERT_GE(dlg.TagView->TagRects.size(), 3u);
    QTest::mouseClick(dlg.TagView, Qt::LeftButton, Qt::NoModifier, dlg.TagView->TagRects[0].center());
    QTest::mouseClick(dlg.TagView, Qt::LeftButton, Qt::NoModifier, dlg.TagView->TagRects[2].center());
    EXPECT_EQ(dlg.SelectedCount(), 2);
    EXPECT_EQ(QStringList({dlg.SelectedTag(0), dlg.SelectedTag(1)}),
              (QStringList{QStringLiteral("Project"), QStringLiteral("promo")}));
}

TEST_F(PhraseFrameTest, TagBarAddsChosenTagsRemovesAChipAndRenamesTheTag)
{
    TQozPhrase *p = Add(QStringLiteral("Tagged"), QStringLiteral("text"));
    QString added;
    ASSERT_TRUE(p->AddTag(QStringLiteral("Work"), added));
    Load(p);
    EXPECT_EQ(fFrame.TagView->Tags(), QStringList{QStringLiteral("Work")});
    // The chooser offers the other phrases' tags; two chosen, one the phrase
    // has already, go in front of the chips once each.
    QStringList offeredFor;
    // Receives the tags the phrase already has, so that the caller can leave them out of what it
    // offers.
    fFrame.AllTags = [&](const QStringList &Own) {
        offeredFor = Own;
        return QStringList{QStringLiteral("Project"), QStringLiteral("promo"), QStringLiteral("Improve")};
    };
    ScriptedModal modal([](QDialog &D) {
        auto &dlg = dynamic_cast<TAddTagDlg &>(D);
        // The "#" in front is typed as many users would; it must not become part of the stored
        // tag.
        QTest::keyClicks(dlg.TagNameEdit, QStringLiteral("#Urgent"));
        dlg.OKBtn->click();
        return dlg.result();
    });
    fFrame.TagViewAddButtonClick();
    Settle();
    Shot("phrase_frame_tags");
    EXPECT_EQ(offeredFor, QStringList{QStringLiteral("Work")});
    EXPECT_EQ(fFrame.TagView->Tags(), (QStringList{QStringLiteral("Urgent"), QStringLiteral("Work")}));
    EXPECT_TRUE(p->Tags().contains(QStringLiteral("Urgent")));
    // A tag the phrase has adds no second chip.
    ScriptedModal again([](QDialog &D) {
        auto &dlg = dynamic_cast<TAddTagDlg &>(D);
        // Written in lower case on purpose: "work" is the same tag as "Work" and adds neither a
        // tag nor a chip.
        QTest::keyClicks(dlg.TagNameEdit, QStringLiteral("work"));
        dlg.OKBtn->click();
        return dlg.result();
    });
    fFrame.TagViewAddButtonClick();
    EXPECT_EQ(fFrame.TagView->Tags().size(), 2);
    // Renaming: "#" alone changes nothing; a new name is stored without "#".
    QString answer = QStringLiteral("#");
    fFrame.AskTagName = [&](const QString &, QString &New) {
        New = answer;
        return true;
    };
    DlgFlags[46] = false;
    fFrame.TagView->DoLayout();
    // "Urgent" was put in front, so index 1 is "Work". The rename and the deletion below both act
    // on the chip chosen here.
    QTest::mouseClick(fFrame.TagView, Qt::LeftButton, Qt::NoModifier, fFrame.TagView->TagRects[1].center());
    ASSERT_EQ(fFrame.TagView->SelectedCount(), 1);
    fFrame.RenameTagActExecute();
    EXPECT_EQ(p->Tags(), (QStringList{QStringLiteral("Urgent"), QStringLiteral("Work")}));
    answer = QStringLiteral("#Job");
    fFrame.RenameTagActExecute();
    EXPECT_TRUE(p->Tags().contains(QStringLiteral("Job")) && !p->Tags().contains(QStringLiteral("Work")));
    // Deleting the chosen chip removes the tag from the phrase.
    fFrame.DeleteTagActExecute();
    // The chip is still the chosen one after its rename, so deleting removes "Job" and leaves
    // "Urgent".
    EXPECT_EQ(p->Tags(), QStringList{QStringLiteral("Urgent")});
    EXPECT_EQ(fFrame.TagView->Tags(), QStringList{QStringLiteral("Urgent")});
    // Reloading only the description leaves the chips.
    fFrame.LoadData(p, 1, true, false, false);
    EXPECT_EQ(fFrame.TagView->Tags(), QStringList{QStringLiteral("Urgent")});
}

TEST_F(PhraseFrameTest, CtrlClickOnAnInsertMacroAsksForItsPhraseByIdElseByAutotext)
{
    // The value of -id wins as a path; without one the first option is taken as an autotext. The
    // embed macro behaves like the insert macro, and a date macro refers to no phrase, so nothing
    // is asked.
    const struct {
        const char *text;
        const char *asked; // "path:…", "autotext:…" or "" nothing
    } cases[] = {
        {"See {#insert -id Letters/Dear} now", "path:Letters/Dear"},
        {"See {#insert dear -variablename Dear} now", "autotext:dear"},
        {"See {#embed -id Forms/Order} now", "path:Forms/Order"},
        {"See {#date -f yyyy} now", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString asked;
        fFrame.SelectItemByPath = [&](const QString &P) { asked = QStringLiteral("path:") + P; };
        fFrame.SelectItemByAutotext = [&](const QString &A) { asked = QStringLiteral("autotext:") + A; };
        TQozPhrase *p = Add(QStringLiteral("Refs"), QString::fromUtf8(c.text));
        Load(p);
        QTextCursor inside(fFrame.RichMemo->document());
        // Just inside the macro (a label with a variable name is one character).
        inside.setPosition(5);
        const QPoint at = fFrame.RichMemo->cursorRect(inside).center();
        QTest::mouseClick(fFrame.RichMemo->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        EXPECT_EQ(asked, QString::fromUtf8(c.asked));
        fFrame.SaveData();
        // A Ctrl+click only navigates. It must not leave an edit behind in the phrase it started
        // from.
        EXPECT_FALSE(p->ContentModified);
    }
}

namespace
{
// A formatted phrase written with the macros uncoloured: its text with a
// nested macro, a known and a gone variable, and a table cell with a macro.
QByteArray UncolouredDocument()
{
    RichDocument doc;
    ApplyDefaultFont(doc);
    const int mode = RichMacroSettings().MacroColorMode;
    RichMacroSettings().MacroColorMode = 0;
    InsertPhraseText(doc, QStringLiteral("On {#datetime -f d {#clipboard} x} ok "), 0, false);
    InsertMacroLabel(doc, QStringLiteral("{{Known}}"));
    doc.InsertText(QStringLiteral(" "));
    InsertMacroLabel(doc, QStringLiteral("{{Gone}}"));
    doc.InsertParagraphBreak();
    QTextTable *table = doc.Caret().insertTable(1, 1);
    // Moves the writing position into the only cell, so the second clipboard macro ends up inside
    // the table.
    doc.Caret() = table->cellAt(0, 0).firstCursorPosition();
    InsertPhraseText(doc, QStringLiteral("{#clipboard}"), 0, false);
    RichMacroSettings().MacroColorMode = mode;
    return GetRichViewRVF(doc);
}
} // namespace

TEST_F(PhraseFrameTest, LoadedMacrosTakeTheirColoursAndGoneVariablesBecomeText)
{
    const int savedMode = RichMacroSettings().MacroColorMode;
    const auto savedHook = FindMacroVariableHook;
    // Only "Known" exists as a variable. "Gone" is then a label whose variable is missing, and
    // loading has to turn it back into ordinary text.
    FindMacroVariableHook = [](const QString &Name) { return Name == u"Known"; };
    RichMacroSettings().MacroColorMode = 2;
    const QByteArray stored = UncolouredDocument();
    TQozPhrase *p = Add(QStringLiteral("Coloured"), QString(), stored);
    ASSERT_EQ(p->ViewMode(), 1);
    Load(p);
    const QColor datetime = RichColor(GetMacroHighlightColor(QStringLiteral("{#datetime -f d}")));
    const QColor clipboard = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboard}")));
    // The comparisons below would prove nothing if the two macros happened to share a colour.
    ASSERT_NE(datetime, clipboard);
    // Each run by its own macro; the enclosing macro's text after the nested
    // one has the enclosing colour again; the cell's macro too.
    QStringList runs;
    // Collects each macro run with its colour. The nested macro splits the enclosing one into two
    // runs, so four entries are expected: before it, the nested one, after it and the one in the
    // table cell.
    ForEachRichItem(fFrame.Doc().Document(), [&](const TRichItem &It) {
        if (It.Kind == TRichItemKind::Text && IsMacroRunItem(It))
            runs << It.Text + u'=' + It.Format.background().color().name();
    });
    EXPECT_EQ(runs, (QStringList{QStringLiteral("{#datetime -f d =") + datetime.name(),
                                 QStringLiteral("{#clipboard}=") + clipboard.name(),
                                 QStringLiteral(" x}=") + datetime.name(),
                                 QStringLiteral("{#clipboard}=") + clipboard.name()}));
    // The known variable's label has its colour; the gone one is its text.
    QStringList labels;
    ForEachRichItem(fFrame.Doc().Document(), [&](const TRichItem &It) {
        if (It.IsLabel())
            labels << It.Tag + u'=' + It.Format.background().color().name();
    });
    EXPECT_EQ(labels,
              QStringList{QStringLiteral("{{Known}}=") + RichColor(VariableMacroColor(QStringLiteral("Known"))).name()});
    EXPECT_TRUE(fFrame.RichMemo->toPlainText().contains(QStringLiteral("{{Gone}}")));
    // The text of the gone variable must have no background at all. A leftover colour would make
    // it look like a macro that still works.
    ForEachRichItem(fFrame.Doc().Document(), [&](const TRichItem &It) {
        if (It.Text.contains(QStringLiteral("{{Gone}}")))
            EXPECT_EQ(It.Format.background().style(), Qt::NoBrush);
    });
    // What the user sees: the colour of each run and of the label's chip at
    // the place the editor reports for them.
    QApplication::processEvents();
    const QImage shot = fFrame.RichMemo->viewport()->grab().toImage();
    Shot("phrase_frame_macro_colours");
    const QString text = fFrame.RichMemo->toPlainText();
    // Reads the colour Dx pixels to the right of a text position, half way up the line. The grab
    // has device pixels while cursorRect() gives logical ones, so both coordinates are multiplied
    // by the pixel ratio.
    const auto pixelAfter = [&](int Pos, int Dx) {
        QTextCursor c(fFrame.RichMemo->document());
        c.setPosition(Pos);
        const QRect r = fFrame.RichMemo->cursorRect(c);
        const qreal dpr = shot.devicePixelRatio();
        return shot.pixelColor(int((r.left() + Dx) * dpr), int(r.center().y() * dpr));
    };
    // The blanks inside the runs show nothing but the run's background.
    const int blankInDate = int(text.indexOf(QStringLiteral("{#datetime"))) + 10;
    EXPECT_EQ(pixelAfter(blankInDate, 2), datetime);
    const int blankAfterNested = int(text.indexOf(QStringLiteral(" x}")));
    EXPECT_EQ(pixelAfter(blankAfterNested, 2), datetime);
    // In the editor's text a label is the single object replacement character, which is how its
    // place is found.
    const int label = int(text.indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GE(label, 0);
    EXPECT_EQ(pixelAfter(label, 3), RichColor(VariableMacroColor(QStringLiteral("Known"))));
    // Colours are how the phrase is shown: viewing it stores nothing.
    fFrame.SaveData();
    EXPECT_FALSE(p->ContentModified);
    EXPECT_EQ(p->StoredRichText(), stored);
    // In one-colour mode every macro has the one colour.
    RichMacroSettings().MacroColorMode = 1;
    Load(p);
    QSet<QString> colours;
    ForEachRichItem(fFrame.Doc().Document(), [&](const TRichItem &It) {
        if (It.Kind == TRichItemKind::Text && IsMacroRunItem(It))
            colours << It.Format.background().color().name();
    });
    EXPECT_EQ(colours, QSet<QString>{RichColor(kMacroLabelColor).name()});
    // The mode and the variable hook are global, so they are put back for the tests that follow.
    RichMacroSettings().MacroColorMode = savedMode;
    FindMacroVariableHook = savedHook;
}

namespace
{
// A drop on the editor at the place of Position, as a drag ends there.
void DropAt(TPhraseFrame &Frame, QMimeData &Data, int Position)
{
    QTextCursor c(Frame.RichMemo->document());
    c.setPosition(Position);
    const QPointF at = Frame.RichMemo->cursorRect(c).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame.RichMemo->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame.RichMemo->viewport(), &drop);
}
} // namespace

TEST_F(PhraseMacroTest, TreeItemsDroppedOnTheEditorBecomeInsertMacrosWhereTheyFall)
{
    // The insert macro's dialog is the test's.
    MacroFrameSlot(MacroFrameClassOf(10)) = [] { return new QWidget; };
    TQozPhrase *target = Add(QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir,"));
    TCustomQozData *folder = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false);
    QMimeData fromTree;
    fromTree.setData(QStringLiteral("application/x-test-node"), "1");
    fromTree.setText(QStringLiteral("Dear Sir"));
    TCustomQozData *dragged = target;
    // Recognises a drag from the tree by a format of its own. The same data also carries the text
    // "Dear Sir", so the insert macro expected below shows that the node goes before the text.
    // dragged is captured by reference and changed between the drops.
    fFrame.TreeDropNode = [&](const QMimeData *Data) -> TCustomQozData * {
        return Data->hasFormat(QStringLiteral("application/x-test-node")) ? dragged : nullptr;
    };
    TQozPhrase *p = Add(QStringLiteral("Reply"), QStringLiteral("Hello  end"));
    Load(p);
    // The text has two blanks after "Hello", and position 6 lies between them, so the macro ends
    // up with a blank on each side.
    DropAt(fFrame, fromTree, 6);
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hello {#insert -id ") + target->GetUniqueDataPath() +
                                          QStringLiteral(" -variablename Dear Sir} end"));
    // The edited phrase onto itself: nothing.
    dragged = p;
    const QString before = p->GetPlainText(false);
    DropAt(fFrame, fromTree, 2);
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), before);
    // A folder: the insert dialog opens on it; Cancel inserts nothing.
    dragged = folder;
    fAsked.clear();
    DropAt(fFrame, fromTree, 0);
    // A folder is no phrase that could be inserted directly. The dialog opens with the folder's
    // path and name already filled in, and the empty answer queue cancels it.
    EXPECT_EQ(fAsked, QStringList{QStringLiteral("10: -id ") + folder->GetUniqueDataPath() +
                                  QStringLiteral(" -variablename Letters")});
    fFrame.SaveData();
    EXPECT_TRUE(p->GetPlainText(false).startsWith(QStringLiteral("Hello {#insert")));
    // Another program's text is the editor's own drop: its characters.
    dragged = nullptr;
    QMimeData text;
    text.setText(QStringLiteral("plain "));
    DropAt(fFrame, text, 0);
    fFrame.SaveData();
    EXPECT_TRUE(p->GetPlainText(false).startsWith(QStringLiteral("plain Hello")));
    // Files go to the main window after the drop, with the phrase they fell on.
    QStringList handed;
    TCustomQozData *into = nullptr;
    // Also receives the phrase under the mouse, because by the time the main window acts on the
    // files another item could be shown.
    fFrame.OnFilesDropped = [&](const QStringList &Files, TCustomQozData *Item) {
        handed = Files;
        into = Item;
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))});
    // The editor takes a drag of files at all (text is not all it accepts).
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fFrame.RichMemo->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
    }
    DropAt(fFrame, files, 0);
    // Nothing has been handed over right after the drop; it happens on the next round of events. A
    // dialog opened by the main window would otherwise hold up the program the files are dragged
    // from.
    EXPECT_TRUE(handed.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(handed, (QStringList{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.png")}));
    EXPECT_EQ(into, p);
    MacroFrameSlot(MacroFrameClassOf(10)) = nullptr;
}

TEST_F(PhraseFrameTest, InsertedFilesGoInAsTextRtfOrConvertedWordDocuments)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &Name, const QByteArray &Bytes) {
        QFile f(dir.filePath(Name));
        f.open(QIODevice::WriteOnly);
        f.write(Bytes);
        return f.fileName();
    };
    // A stand-in office program: writes the RTF where it is told and notes its arguments.
    const QString office = write(QStringLiteral("soffice"),
                                 "#!/bin/sh\n"
                                 "echo \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                                 "while [ \"$1\" != \"--outdir\" ]; do shift; done\n"
                                 "out=\"$2\"; for last; do :; done\n"
                                 "base=$(basename \"$last\"); base=${base%.*}\n"
                                 "printf '{\\\\rtf1 From {\\\\b word}}' > \"$out/$base.rtf\"\n");
    // The owner's execute permission is needed, since the program is started like an installed
    // one.
    QFile::setPermissions(office, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString savedOffice = OfficeProgram();
    // The bytes decide how a text file is read: "notes.txt" is valid UTF-8, while the lone byte in
    // "latin.txt" is not and is read as a Latin-1 character. For the Word files the content does
    // not matter, because the script looks only at the file's name.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *office; // "" the stand-in, else a program that does not exist
        const char *plain;  // the phrase afterwards ("" unchanged "Start: ")
        int viewMode;
        bool message;
    } cases[] = {
        {"notes.txt", "Gr\xC3\xBC\xC3\x9F" "e {#datetime -f yyyy}", "", "Start: Grüße {#datetime -f yyyy}", 0, false},
        {"latin.txt", "caf\xE9", "", "Start: café", 0, false},
        {"styled.rtf", "{\\rtf1 Big {\\b bold} text}", "", "Start: Big bold text", 1, false},
        {"letter.docx", "PK...", "", "Start: From word", 1, false},
        {"old.doc", "\xD0\xCF", "/nonexistent/soffice", "", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An entry in the table names a program that does not exist. The insertion must then
        // report one message and leave "Start: " untouched.
        OfficeProgram() = *c.office ? QString::fromUtf8(c.office) : office;
        fMessages.clear();
        TQozPhrase *p = Add(QString::fromUtf8(c.name), QStringLiteral("Start: "));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        const bool inserted = fFrame.InsertTextFile(write(QString::fromUtf8(c.name), c.bytes));
        EXPECT_EQ(inserted, !c.message);
        EXPECT_EQ(fMessages.size(), c.message ? 1 : 0);
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), *c.plain ? QString::fromUtf8(c.plain) : QStringLiteral("Start: "));
        EXPECT_EQ(p->ViewMode(), c.viewMode);
        // Only "letter.docx" ends in "x", so the arguments are looked at once, for the one row in
        // which the script ran.
        if (QString::fromUtf8(c.name).endsWith(u'x')) {
            // The conversion had a private profile and output folder.
            QFile args(dir.filePath(QStringLiteral("args.txt")));
            ASSERT_TRUE(args.open(QIODevice::ReadOnly));
            const QString line = QString::fromUtf8(args.readAll());
            EXPECT_TRUE(line.startsWith(QStringLiteral("--headless -env:UserInstallation=file:///"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("--convert-to rtf --outdir "))) << line.toStdString();
        }
        if (c.viewMode == 1) {
            QString bold, normal;
            SplitBold(p->StoredRichText(), bold, normal);
            EXPECT_TRUE(bold == u"bold" || bold == u"word") << bold.toStdString();
        }
    }
    OfficeProgram() = savedOffice;
    // A file that cannot be read inserts nothing and says so.
    fMessages.clear();
    TQozPhrase *p = Add(QStringLiteral("Missing"), QStringLiteral("x"));
    Load(p);
    EXPECT_FALSE(fFrame.InsertTextFile(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_EQ(fMessages.size(), 1);
}

TEST_F(PhraseFrameTest, APhraseFileHasNoOutputTargetToEditOrStore)
{
    // Only phrase databases keep a target: a phrase file's phrase shows no
    // target editor, and whatever it holds is never written.
    TQozPhrase *p = Add(QStringLiteral("Plain target"), QStringLiteral("x"));
    Load(p);
    EXPECT_FALSE(fFrame.TargetEdit->isVisibleTo(&fFrame));
    // Changes the controls although they are hidden. The panel must not report a changed target,
    // and the phrase keeps its target 1.
    fFrame.TargetEdit->TrgCombo->setCurrentIndex(3);
    fFrame.TargetEdit->ParamEdit->SetValue(QStringLiteral("/tmp/out.txt"));
    EXPECT_FALSE(fFrame.PasteTargetChanged());
    EXPECT_FALSE(fFrame.SaveData());
    EXPECT_EQ(p->ExecPasteTarget(), 1);
    EXPECT_FALSE(p->ContentModified);
}

TEST_F(PhraseFrameTest, TheMenuOfAReferenceMacroSwitchesToItsPhraseOrOpensItInATab)
{
    TQozPhrase *target = Add(QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir,"));
    TQozPhrase *p = Add(QStringLiteral("Reply"),
                        QStringLiteral("See {#insert -id ") + target->GetUniqueDataPath() + QStringLiteral("} now"));
    QStringList asked;
    fFrame.SelectItemByPath = [&](const QString &Path) { asked << Path; };
    DataPathHook() = [&](const QString &Path, bool Active) { return fx.main->FindDataByPath(Path, Active); };
    Load(p);
    // Sets the caret and asks for the menu at the same spot, because the entries depend on the
    // macro found there. Position 1 is in "See", position 8 inside the insert macro.
    const auto menuAt = [&](int Position) {
        QTextCursor c(fFrame.RichMemo->document());
        c.setPosition(Position);
        fFrame.RichMemo->setTextCursor(c);
        return fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect(c).center());
    };
    const auto entry = [](QMenu *Menu, const char *Name) -> QAction * {
        for (QAction *a : Menu->actions())
            if (a->objectName() == QLatin1String(Name))
                return a;
        return nullptr;
    };
    // Outside the macro: none of its entries.
    QMenu *outside = menuAt(1);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(entry(outside, "EditMacroItem"), nullptr);
    EXPECT_EQ(entry(outside, "SwitchItem"), nullptr);
    // Inside: edit it, switch to its phrase (after the menu), or open it in a locked tab.
    QMenu *inside = menuAt(8);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(entry(inside, "EditMacroItem"), nullptr);
    EXPECT_EQ(entry(inside, "EditMacroItem")->text(), QStringLiteral("Edit macro insert"));
    ASSERT_NE(entry(inside, "SwitchItem"), nullptr);
    entry(inside, "SwitchItem")->trigger();
    // Triggering the entry has no effect yet. The switch waits for the next round of events, when
    // the menu is closed, since it replaces the very text the menu was opened over.
    EXPECT_TRUE(asked.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{target->GetUniqueDataPath()});
    // Plays a tree that finds the item: it loads the phrase itself and answers true, so the panel
    // has nothing more to load.
    fFrame.SelectItemInTree = [&](TCustomQozData *Node, bool) {
        fFrame.LoadData(Node, 0, true, false, false);
        return true;
    };
    QMenu *again = menuAt(8);
    ASSERT_NE(entry(again, "Openinanewtab1"), nullptr);
    entry(again, "Openinanewtab1")->trigger();
    // The phrase being edited and the one opened, as with any first tab.
    EXPECT_EQ(fFrame.TabsCount(), 2);
    EXPECT_EQ(fFrame.curData, target);
    EXPECT_TRUE(fFrame.TabLocked(fFrame.TabIndexOf(target)));
    DataPathHook() = nullptr;
}

TEST_F(PhraseFrameTest, ATypedMacroOpeningIsClosedAndCopiesHoldLabelsAsCode)
{
    // A "}" is added behind the caret when "{#" is typed. For "Hi " the caret stands at 3 + 2 = 5,
    // before the brace. Three backslashes in front turn "{#" into ordinary characters, so the last
    // row gets no brace, and its caret is at 5 as well.
    const struct {
        const char *before; // the content, the caret at its end …
        const char *after;  // … "{#" typed there, then "clipboard"
        int caret;          // where the caret stood right after "{#"
    } cases[] = {
        {"Hi ", "Hi {#clipboard}", 5},
        {"", "{#clipboard}", 2},
        {"\\\\\\", "\\\\\\{#clipboard", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        TQozPhrase *p = Add(QStringLiteral("Typed"), QString::fromUtf8(c.before));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        Keys(QStringLiteral("{#"));
        EXPECT_EQ(fFrame.RichMemo->textCursor().position(), c.caret);
        Keys(QStringLiteral("clipboard"));
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QString::fromUtf8(c.after));
    }
    // Before a "}" that closes it, nothing is added.
    TQozPhrase *closed = Add(QStringLiteral("Closed"), QStringLiteral("clipboard} end"));
    Load(closed);
    Keys(QStringLiteral("{#"));
    fFrame.SaveData();
    EXPECT_EQ(closed->GetPlainText(false), QStringLiteral("{#clipboard} end"));
    // A copied variable label is its reference, a local label its macro.
    TQozPhrase *labels = Add(QStringLiteral("Labels"), QStringLiteral("To "));
    Load(labels);
    Key(Qt::Key_End, Qt::ControlModifier);
    fFrame.GlobalVarClick(QStringLiteral("Name"));
    // Both labels are one character each in the editor. Copied as text they have to come out as
    // their code, or pasting them elsewhere would lose them.
    fFrame.DoInsertMacroText(QStringLiteral("{#ENTER -variablename Enter}"));
    fFrame.RichMemo->selectAll();
    fFrame.RichMemo->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("To {{Name}}{#ENTER -variablename Enter}"));
}

TEST_F(PhraseFrameTest, APhraseMadeFromATemplateLosesItsContentMacros)
{
    // Each row gives the text before and after the clean-up and whether anything was removed.
    // "{{content}}" is a variable and "{#conten}" lacks a letter, so both stay. In the third row
    // the date macro inside the option goes, while the one after the macro remains.
    const struct {
        const char *text;    // the template's text
        const char *cleaned; // the phrase's text once cleaned up
        bool removed;
    } cases[] = {
        {"Dear {#content}, yours", "Dear , yours", true},
        // Any case, and every macro whose name begins with "content".
        {"{#CONTENT}{#Contents -x 1}{#contentlist}!", "!", true},
        // Macros inside the options of a content macro go with it.
        {"A {#content -default {#date}} B {#date}", "A  B {#date}", true},
        // Other macros, variables and an escaped brace stay.
        {"{#date} {{content}} \\\\\\{#content}", "{#date} {{content}} \\\\\\{#content}", false},
        {"{#conten}", "{#conten}", false},
        {"no macro", "no macro", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TQozPhrase *p = Add(QStringLiteral("From template"), QString::fromUtf8(c.text));
        Load(p);
        EXPECT_EQ(fFrame.CleanupFromTemplate(), c.removed);
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QString::fromUtf8(c.cleaned));
    }
    // In a table's cells too.
    TQozPhrase *table = Add(QStringLiteral("Table"), QStringLiteral("x"));
    Load(table);
    QTextCursor c = fFrame.RichMemo->textCursor();
    c.movePosition(QTextCursor::End);
    QTextTable *t = c.insertTable(1, 2);
    // Inserting moves At to the end of the inserted letter, so setting it as the caret puts the
    // macro right behind that letter, within the same cell.
    const auto typeMacroAt = [&](QTextCursor At, const QString &Before, const QString &Macro) {
        At.insertText(Before);
        fFrame.RichMemo->setTextCursor(At);
        fFrame.DoInsertMacroText(Macro);
    };
    typeMacroAt(t->cellAt(0, 0).firstCursorPosition(), QStringLiteral("a"), QStringLiteral("{#content}"));
    typeMacroAt(t->cellAt(0, 1).firstCursorPosition(), QStringLiteral("b"), QStringLiteral("{#Content -x}"));
    const QString before = fFrame.RichMemo->toPlainText();
    ASSERT_TRUE(before.contains(QStringLiteral("{#content}")) && before.contains(QStringLiteral("{#Content -x}")))
        << before.toStdString();
    EXPECT_TRUE(fFrame.CleanupFromTemplate());
    const QString after = fFrame.RichMemo->toPlainText();
    // No "#" left means that both macros are gone, in the second cell too. The letters beside them
    // must survive.
    EXPECT_FALSE(after.contains(u'#')) << after.toStdString();
    EXPECT_TRUE(after.contains(u'a') && after.contains(u'b')) << after.toStdString();
    EXPECT_EQ(fFrame.RichMemo->document()->rootFrame()->childFrames().size(), 1) << "the table stays";
}

TEST_F(PhraseFrameTest, AGenderedWordJustTypedIsOfferedInANeutralForm)
{
    bool on = true;
    // Asked again whenever it matters rather than read once, so switching it off in the middle of
    // the typing takes effect for the next word.
    fFrame.DoSalutaSense = [&] { return on; };
    // The stored macro lists the female form first, then the male and the neutral one, while the
    // label shows the male form first. A capital at the start of the typed word is kept in each
    // form, as "Er" and "er" show.
    const struct {
        const char *word;
        const char *macro;
    } cases[] = {
        {"Er", "{#mtgenderswitch Sie|Er -variablename Er/Sie}"},
        {"es", "{#mtgenderswitch sie|er|es -variablename er/sie/es}"},
        // The first row that matches wins: "ihr" has no neutral form there.
        {"ihr", "{#mtgenderswitch ihr|ihn -variablename ihn/ihr}"},
        {"seines", "{#mtgenderswitch ihres|seines -variablename seines/ihres}"},
        {"dasjenige", "{#mtgenderswitch diejenige|derjenige|dasjenige -variablename derjenige/diejenige/dasjenige}"},
        {"his", "{#mtgenderswitch her|his -variablename his/her}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        TQozPhrase *p = Add(QStringLiteral("Gender"), QStringLiteral("Dann "));
        Load(p);
        Key(Qt::Key_End, Qt::ControlModifier);
        Keys(QString::fromUtf8(c.word));
        // The offer is there as soon as the last letter is typed, without a blank after it. Tab
        // then replaces the word itself, so no part of it remains before the macro.
        ASSERT_TRUE(fFrame.GenderSuggestionVisible());
        // The execute key (Tab for a new user) takes it.
        Key(Qt::Key_Tab);
        EXPECT_FALSE(fFrame.GenderSuggestionVisible());
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Dann ") + QString::fromUtf8(c.macro));
    }
    // Any other key passes it by; switched off, nothing is offered.
    TQozPhrase *p = Add(QStringLiteral("Passed"), QStringLiteral("Dann "));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    Keys(QStringLiteral("Er"));
    ASSERT_TRUE(fFrame.GenderSuggestionVisible());
    // The blank ends the offer, and the word stays as typed.
    Keys(QStringLiteral(" kam"));
    EXPECT_FALSE(fFrame.GenderSuggestionVisible());
    on = false;
    Keys(QStringLiteral(" sie"));
    EXPECT_FALSE(fFrame.GenderSuggestionVisible());
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Dann Er kam sie"));
}

TEST(PhraseFrameStatic, TheReferenceAtAnOffsetIsAnAutotextOptionOrAnIdValue)
{
    // In an insert macro the text before any option is an autotext, returned in lower case, while
    // -id gives a path with its case kept. The -no option of a message box counts as an autotext,
    // its -msg text does not. An offset on the name of a macro or of an option gives no reference.
    const struct {
        const char *text;
        const char *at; // the offset is where this text starts
        const char *reference; // "" no reference there
        bool isId;
    } cases[] = {
        {"{#insert -id Letters/Dear}", "ters", "Letters/Dear", true},
        {"{#insert -id Letters/Dear}", "-id", "", false},
        {"{#insert -id Letters/Dear}", "sert", "", false},
        {"{#insert Dear Sir}", "Sir", "dear sir", false},
        {"{#insert dear -id Letters/Dear}", "ear", "dear", false},
        {"{#embed -id Forms/Order}", "Order", "Forms/Order", true},
        {"{#msgbox -msg Go on? -yes agreed -no stop}", "stop", "stop", false},
        {"{#msgbox -msg Go on? -yes agreed -no stop}", "on?", "", false},
        {"{#datetime -f yyyy}", "yyyy", "", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString at = QString::fromUtf8(c.at);
        SCOPED_TRACE((text + QStringLiteral(" at ") + at).toStdString());
        const int offset = int(text.indexOf(at));
        QString ref;
        // Starts as the opposite of what is expected, so the check fails if the function finds a
        // reference but forgets to set the flag.
        bool isId = !c.isId;
        const bool found = TPhraseFrame::PhraseReferenceAt(text, offset, ref, isId);
        EXPECT_EQ(found, *c.reference != 0);
        if (found) {
            EXPECT_EQ(ref, QString::fromUtf8(c.reference));
            EXPECT_EQ(isId, c.isId);
        }
    }
}

TEST_F(PhraseMacroTest, ADoubleClickOnAReferenceShowsItsPhraseAndElsewhereEditsTheMacro)
{
    MacroFrameSlot(MacroFrameClassOf(10)) = [] { return new QWidget; };
    const QString text = QStringLiteral("See {#insert -id Letters/Dear} and {#insert dear} end");
    TQozPhrase *p = Add(QStringLiteral("Refs"), text);
    QStringList asked;
    fFrame.SelectItemByPath = [&](const QString &P) { asked << QStringLiteral("path:") + P; };
    fFrame.SelectItemByAutotext = [&](const QString &A) { asked << QStringLiteral("autotext:") + A; };
    Load(p);
    // The positions below are taken from text, so the editor has to show it character for
    // character. A macro shown as a label would shift them.
    ASSERT_EQ(fFrame.RichMemo->toPlainText(), text);
    const auto doubleClick = [&](const char *On) {
        QTextCursor c(fFrame.RichMemo->document());
        c.setPosition(int(text.indexOf(QLatin1String(On))) + 1);
        QTest::mouseDClick(fFrame.RichMemo->viewport(), Qt::LeftButton, Qt::NoModifier,
                           fFrame.RichMemo->cursorRect(c).center());
    };
    // On the path: that phrase, once the click is over.
    doubleClick("Letters");
    EXPECT_TRUE(asked.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("path:Letters/Dear")});
    // On an autotext: the phrase with it.
    doubleClick("dear}");
    QApplication::processEvents();
    EXPECT_EQ(asked.value(1), QStringLiteral("autotext:dear"));
    // On the macro's name: its dialog, and nothing is shown.
    doubleClick("sert -id");
    QApplication::processEvents();
    EXPECT_EQ(fAsked, QStringList{QStringLiteral("10: -id Letters/Dear")});
    EXPECT_EQ(asked.size(), 2);
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), text);
    MacroFrameSlot(MacroFrameClassOf(10)) = nullptr;
}

TEST_F(PhraseFrameTest, TheTagSplitterKeepsAChosenWidthUntilItsDoubleClick)
{
    TQozPhrase *p = Add(QStringLiteral("Tagged"), QStringLiteral("text"));
    QString added;
    for (const char *t : {"Work", "Urgent"})
        ASSERT_TRUE(p->AddTag(QString::fromUtf8(t), added));
    Load(p);
    Settle();
    QSplitter *splitter = fFrame.TagSplitter;
    const int panel = fFrame.TagPanel->width();
    const int handle = splitter->handleWidth();
    // Two tags need less than the room: the description gets the rest.
    const int own = fFrame.TagViewWidth();
    EXPECT_TRUE(fFrame.AutoTagsWidth);
    EXPECT_GT(own, fFrame.TagView->minimumWidth());
    EXPECT_GT(fFrame.DescEdit->width(), fFrame.TagSplitterMinSize);
    // Description, handle and tags fill the panel without a gap, so what one side gains the other
    // has lost.
    EXPECT_EQ(fFrame.DescEdit->width() + handle + own, panel);
    // Dragged 60 pixels to the left by hand: the tags get them and keep them
    // when another tag comes.
    QSplitterHandle *h = splitter->handle(1);
    const QPoint from = h->rect().center();
    // Points on the screen, where the handle was at the press.
    const QPoint origin = h->mapToGlobal(QPoint(0, 0));
    const auto mouse = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, h->mapFromGlobal(origin + At), origin + At, Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(h, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from - QPoint(30, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, from - QPoint(60, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from - QPoint(60, 0), Qt::NoButton);
    Settle();
    // A drag by hand switches the automatic width off. From now on another tag no longer changes
    // the width, as the reload below checks.
    EXPECT_FALSE(fFrame.AutoTagsWidth);
    EXPECT_EQ(fFrame.TagViewWidth(), own + 60);
    ASSERT_TRUE(p->AddTag(QStringLiteral("Later"), added));
    fFrame.LoadData(p, 0, true, false, false);
    Settle();
    EXPECT_EQ(fFrame.TagViewWidth(), own + 60);
    Shot("phrase_frame_tag_splitter");
    // A narrower panel leaves the description its smallest width.
    fFrame.resize(fFrame.TagSplitterMinSize + handle + own + 40, fFrame.height());
    Settle();
    EXPECT_EQ(fFrame.DescEdit->width(), fFrame.TagSplitterMinSize);
    fFrame.resize(480, 360);
    Settle();
    // The double click gives the tags their own width again, which then
    // follows the tags.
    QTest::mouseDClick(h, Qt::LeftButton, Qt::NoModifier, h->rect().center());
    Settle();
    EXPECT_TRUE(fFrame.AutoTagsWidth);
    // Three tags need more room than two but less than was dragged open, so a width between the
    // two shows that it was worked out again.
    const int three = fFrame.TagViewWidth();
    EXPECT_GT(three, own);
    EXPECT_LT(three, own + 60);
    EXPECT_EQ(fFrame.DescEdit->width() + handle + three, fFrame.TagPanel->width());
    ASSERT_TRUE(p->DeleteTag(QStringLiteral("Later")));
    fFrame.LoadData(p, 0, true, false, false);
    Settle();
    // With the third tag gone the width returns exactly to the first value, so the automatic width
    // follows a shrinking list too.
    EXPECT_EQ(fFrame.TagViewWidth(), own);
}

TEST_F(PhraseFrameTest, AMacroNameTypedOrDeletedTakesTheColourOfItsMacro)
{
    const int savedMode = RichMacroSettings().MacroColorMode;
    RichMacroSettings().MacroColorMode = 2;
    // The same name with and without its last letter. "clipboar" is no macro, so it takes the
    // colour for unknown names, which must differ for the test to mean anything.
    const QColor clipboard = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboard}")));
    const QColor unknown = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboar}")));
    ASSERT_NE(clipboard, unknown);
    TQozPhrase *p = Add(QStringLiteral("Live"), QStringLiteral("Hi {#date} end"));
    Load(p);
    // The background of the macro's characters, from its first to its "}".
    const auto backgrounds = [&](int From, int To) {
        QSet<QRgb> seen;
        for (int i = From; i < To; ++i) {
            QTextCursor c(fFrame.RichMemo->document());
            c.setPosition(i + 1);
            seen.insert(c.charFormat().background().color().rgb());
        }
        return seen;
    };
    Key(Qt::Key_End, Qt::ControlModifier);
    Keys(QStringLiteral(" {#"));
    Keys(QStringLiteral("clipboar"));
    // "Hi {#date} end " has 15 characters. "{#clipboar}" takes 11 from there, including the brace
    // the editor added, and "{#clipboard}" takes 12.
    const int start = QStringLiteral("Hi {#date} end ").size();
    EXPECT_EQ(backgrounds(start, start + 11), QSet<QRgb>{unknown.rgb()});
    Keys(QStringLiteral("d"));
    EXPECT_EQ(backgrounds(start, start + 12), QSet<QRgb>{clipboard.rgb()});
    // The macro before keeps its own colour.
    const QColor date = RichColor(GetMacroHighlightColor(QStringLiteral("{#date}")));
    // Characters 3 to 9 are "{#date}". Colouring the macro at the caret must not reach another one
    // in the same paragraph.
    EXPECT_EQ(backgrounds(3, 10), QSet<QRgb>{date.rgb()});
    Shot("phrase_frame_live_colour");
    // Removing the last letter has to take the colour back, so the colour is worked out again on
    // deletion as well as on typing.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(backgrounds(start, start + 11), QSet<QRgb>{unknown.rgb()});
    Keys(QStringLiteral("d"));
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hi {#date} end {#clipboard}"));
    RichMacroSettings().MacroColorMode = savedMode;
}

TEST_F(PhraseFrameTest, TheMouseOverAMacroShowsTheHandAndAHintNamingItsPhrase)
{
    TQozPhrase *target = Add(QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir,"));
    const QString text = QStringLiteral("Hi {#insert -id ") + target->GetUniqueDataPath() +
                         QStringLiteral("} and {#clipboard} <b>");
    TQozPhrase *p = Add(QStringLiteral("Hints"), text);
    DataPathHook() = [&](const QString &Path, bool Active) { return fx.main->FindDataByPath(Path, Active); };
    Load(p);
    QWidget *view = fFrame.RichMemo->viewport();
    const auto pointAt = [&](const QString &On) {
        QTextCursor c(fFrame.RichMemo->document());
        c.setPosition(int(text.indexOf(On)) + 1);
        return fFrame.RichMemo->cursorRect(c).center();
    };
    // The mouse move comes first, as it sets the cursor shape; the help event then asks for the
    // hint. An empty string is returned when no hint is visible, so the callers need not tell the
    // cases apart.
    const auto hintAt = [&](const QString &On) {
        const QPoint at = pointAt(On);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The reference names its phrase.
    const QString insert = hintAt(QStringLiteral("sert"));
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(insert.startsWith(QStringLiteral("<b>insert</b>"))) << insert.toStdString();
    // The hint is shown as HTML, so the quotation marks around the description arrive escaped. A
    // description with "<" in it would otherwise be read as markup.
    EXPECT_TRUE(insert.contains(QStringLiteral("Inserts the phrase &quot;Dear Sir&quot;"))) << insert.toStdString();
    // Another macro: its name and code.
    EXPECT_EQ(hintAt(QStringLiteral("clipboard")), QStringLiteral("<b>clipboard</b><br><tt>{#clipboard}</tt>"));
    // Ordinary text (also when it looks like markup): no hint, the text cursor.
    hintAt(QStringLiteral("<b>"));
    // Asks the panel for the hint directly, so the answer does not depend on a tooltip window from
    // the macro before.
    EXPECT_EQ(fFrame.ItemHint(int(text.indexOf(QStringLiteral("<b>"))) + 1), QString());
    EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
    DataPathHook() = nullptr;
}

namespace
{
// The entry named Name of Menu (its own or a submenu's action).
QAction *Entry(QMenu *Menu, const QString &Name)
{
    if (!Menu)
        return nullptr;
    for (QAction *a : Menu->actions())
        if (a->objectName() == Name)
            return a;
    return nullptr;
}

// The names of a submenu's entries, separators left out.
QStringList EntryNames(QMenu *Menu)
{
    QStringList names;
    if (Menu)
        for (QAction *a : Menu->actions())
            if (!a->isSeparator())
                names << a->objectName();
    return names;
}

// Selects the characters From..To (0-based, To excluded) of the editor.
void SelectRange(QTextEdit *Edit, int From, int To)
{
    QTextCursor c(Edit->document());
    c.setPosition(From);
    c.setPosition(To, QTextCursor::KeepAnchor);
    Edit->setTextCursor(c);
}
} // namespace

TEST(PhraseFrameStatic, TextToMacroAnalysisFindsTheSeparatorAndTheBulletLines)
{
    // For a bullet list items holds the lines without bullets, vals the lines as they are, and
    // valsCR the same with a line end macro after each; delim stays empty. For an enumeration only
    // delim is filled. Numbered lines count as a list too, but keep their numbers in items.
    const struct {
        const char *text;
        bool result;
        const char *delim, *items, *vals, *valsCR;
    } cases[] = {
        {"- one\n- two\n- three", true, "", "one|two|three", "- one|- two|- three",
         "- one{#asc 13}|- two{#asc 13}|- three{#asc 13}"},
        // Line ends of every kind end a line; "." never runs over one.
        {"* red\r\n* green\r\r* blue", true, "", "red|green|blue", "* red|* green|* blue",
         "* red{#asc 13}|* green{#asc 13}|* blue{#asc 13}"},
        {"1. first\n2. second", true, "", "1. first|2. second", "1. first|2. second",
         "1. first{#asc 13}|2. second{#asc 13}"},
        {"red, green, blue", true, ", ", "", "", ""},
        {"  either/or  ", true, "/", "", "", ""},
        // A separator at the very start or end does not count.
        {",word", true, "", "", "", ""},
        {"word", true, "", "", "", ""},
        // One bullet line is no list.
        {"- only one", true, "", "", "", ""},
        {" x ", false, "", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text), delim, valsCR, vals, items;
        EXPECT_EQ(TPhraseFrame::AnalyzeTextForMacro(text, delim, valsCR, vals, items), c.result);
        // The text is trimmed in place even when the result is false, so callers go on with the
        // trimmed text and not with the one they passed.
        EXPECT_EQ(text, QString::fromUtf8(c.text).trimmed());
        EXPECT_EQ(delim, QString::fromUtf8(c.delim));
        EXPECT_EQ(items, QString::fromUtf8(c.items));
        EXPECT_EQ(vals, QString::fromUtf8(c.vals));
        EXPECT_EQ(valsCR, QString::fromUtf8(c.valsCR));
    }
}

TEST_F(PhraseFrameTest, TextToMacroEntriesFollowTheSelectedText)
{
    const QString check = QStringLiteral("TextMacroCheckItem"),
                  rnd = QStringLiteral("TextMacroRndItem"),
                  combo = QStringLiteral("TextMacroComboItem"),
                  radio = QStringLiteral("TextMacroRadioItem"),
                  group = QStringLiteral("TextMacroCheckGroupItem"),
                  gender = QStringLiteral("TextMacroGenderItem"),
                  url = QStringLiteral("TextMacroURLItem");
    // The first two entries need no list, so a single word gets them. A separator or bullet lines
    // add the three choice fields. A pair like "sir" and "madam" adds the gender switch, a web
    // address its own entry, and one lone character gets no submenu at all.
    const struct {
        const char *text;
        QStringList entries; // none: no text-to-macro submenu
    } cases[] = {
        {"- one\n- two\n- three", {check, rnd, combo, radio, group}},
        // (A slash would count as a separator.)
        {"- one\n- two www.example.org\n- three", {check, rnd, combo, radio, group, url}},
        {"Dear sir, dear madam", {check, rnd, combo, radio, group, gender}},
        {"word", {check, rnd}},
        {"w", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TQozPhrase *p = Add(QStringLiteral("List"), QString::fromUtf8(c.text));
        Load(p);
        fFrame.RichMemo->selectAll();
        QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
        ASSERT_NE(menu, nullptr);
        QAction *item = Entry(menu, QStringLiteral("TextToMacroItem"));
        if (c.entries.isEmpty()) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(EntryNames(item->menu()), c.entries);
    }
    // Nothing selected, or the caret in a macro: no such entry.
    TQozPhrase *p = Add(QStringLiteral("Macro"), QStringLiteral("a, b {#date -f yyyy} c"));
    Load(p);
    // The caret stands before any macro here and nothing is selected, and the lack of a selection
    // alone is enough to leave the entry out.
    EXPECT_EQ(Entry(fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center()),
                    QStringLiteral("TextToMacroItem")),
              nullptr);
}

// What each text-to-macro entry makes of a selection: the analysis first,
// then the parameters of its row and field kind.
TEST(PhraseFrameStatic, TextToMacroParametersFollowTheRowTheKindAndTheFindings)
{
    // row is the macro to be made and mode the kind of form field for row 134. line tells that
    // whole lines were selected. Empty params mean that this macro cannot be made from the text,
    // as for a drop-down from a single word.
    const struct {
        const char *text;
        int row, mode;
        bool line;
        const char *params;
    } cases[] = {
        // Gender switch: the second form first; a third one after them.
        {"Er/Sie", 145, -1, false, "Sie|Er -variablename Er/Sie"},
        {"er/sie/es", 145, 2, false, "sie|er|es -variablename er/sie/es"},
        {"Herr", 145, 2, false, "|Herr -variablename Herr"},
        // Random text: the list lines, or the enumeration by bars; ", " stays.
        {"- one\n- two", 105, 2, false, "- one|- two -variablename - one\n- two"},
        {"tea;coffee", 105, 2, false, "tea|coffee -variablename tea;coffee"},
        {"tea, coffee", 105, 2, false, "tea, coffee -variablename tea, coffee"},
        // Drop-down and radio group: items without their bullets.
        {"- one\n- two", 134, 4, false,
         "-type 4 -items one|two -vals - one|- two -variablename Drop-down"},
        {"red, green", 134, 6, false,
         "-type 6 -items red|green -vals red|green -variablename Choice"},
        {"word", 134, 4, false, ""},
        // Check group: each value ends its line, the last joined by " and ".
        {"* a\n* b", 134, 7, false,
         "-type 7 -items a|b -vals * a{#asc 13}|* b{#asc 13} -enum ,  -lastenum  and  "
         "-variablename Check group"},
        {"a/b", 134, 7, false,
         "-type 7 -items a|b -vals a|b -enum ,  -lastenum  and  -variablename Check group"},
        // One check box: the text, its label and name cut after 21 characters.
        {"Send the invoice", 134, 2, false,
         "-type 2 -vals Send the invoice -text Send the invoice -variablename Option: Send the "
         "invoice"},
        {"Please send the invoice today", 134, -1, true,
         "-type 2 -vals Please send the invoice today|{#BKSP} -text Please send the invoi\u2026 "
         "-variablename Option: Please send the invoi\u2026"},
        {"word", 134, 9, false, ""},
        // Web address: the first address only.
        {"see www.example.org/a and https://b.example.com", 21, 2, false, "www.example.org/a"},
        {"nothing here", 21, 2, false, ""},
        {"word", 40, 2, false, ""},
    };
    EnglishTexts texts;
    LanguageTexts *saved = Services().language;
    Services().language = &texts;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text), delim, valsCR, vals, items;
        // The analysis has to run first: it trims text and fills the four strings which the call
        // below takes over unchanged.
        ASSERT_TRUE(TPhraseFrame::AnalyzeTextForMacro(text, delim, valsCR, vals, items));
        EXPECT_EQ(TPhraseFrame::BuildTextMacroParams(text, delim, c.line, c.mode, c.row, valsCR,
                                                     vals, items),
                  QString::fromUtf8(c.params));
    }
    Services().language = saved;
}

// A text-to-macro entry opens its macro's dialog with the parameters the
// selection gives, and the macro takes the selection's place; a form field,
// random-text or gender macro inserted over a selection does the same.
TEST_F(PhraseMacroTest, TextToMacroEntriesOpenTheirDialogWithTheSelectionsParameters)
{
    // Rows 105, 134 and 145 are opened by the cases below and need a widget in their slot, just as
    // the fixture does for its own rows. They are cleared again at the end.
    for (int row : {21, 105, 134, 145})
        MacroFrameSlot(MacroFrameClassOf(row)) = [] { return new QWidget; };
    // asked is what the dialog opens with, answer what it returns and stored the phrase
    // afterwards. The answers are shorter than the suggested parameters in some rows, so the
    // stored macro shows that the answer was used and not the suggestion.
    const struct {
        const char *text, *entry;
        int macroRow; // inserted through the macro command instead (-1: the entry)
        const char *asked, *answer, *stored;
    } cases[] = {
        {"Dear Er/Sie", "TextMacroGenderItem", -1, "145: Sie|Er -variablename Er/Sie",
         "Sie|Er -variablename Er/Sie", "Dear {#mtgenderswitch Sie|Er -variablename Er/Sie}"},
        {"Dear - tea\n- coffee", "TextMacroComboItem", -1,
         "134: -type 4 -items tea|coffee -vals - tea|- coffee -variablename Drop-down",
         "-type 4 -items tea|coffee", "Dear {#forminput -type 4 -items tea|coffee}"},
        // The check box entry over a plain word.
        {"Dear word", "TextMacroCheckItem", -1,
         "134: -type 2 -vals word -text word -variablename Option: word", "-type 2 -vals word",
         "Dear {#forminput -type 2 -vals word}"},
        // Cancelled: the text stays.
        {"Dear Er/Sie", "TextMacroGenderItem", -1, "145: Sie|Er -variablename Er/Sie", "",
         "Dear Er/Sie"},
        // The macro commands: a gender switch, and a form field over an enumeration.
        {"Dear Er/Sie", nullptr, 145, "145: Sie|Er -variablename Er/Sie", "Sie|Er",
         "Dear {#mtgenderswitch Sie|Er}"},
        {"Dear tea;coffee", nullptr, 134,
         "134: -type 4 -items tea|coffee -vals tea|coffee -variablename Drop-down",
         "-type 4 -items tea|coffee", "Dear {#forminput -type 4 -items tea|coffee}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fAsked.clear();
        fAnswers.clear();
        if (*c.answer)
            fAnswers << QString::fromUtf8(c.answer);
        TQozPhrase *p = Add(QStringLiteral("List"), QString::fromUtf8(c.text));
        Load(p);
        // "Dear " has five characters and stays outside the selection. characterCount() includes
        // the closing paragraph separator, so one less is the end of the text.
        SelectRange(fFrame.RichMemo, 5, fFrame.RichMemo->document()->characterCount() - 1);
        if (c.entry) {
            QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
            QAction *toMacro = Entry(menu, QStringLiteral("TextToMacroItem"));
            ASSERT_NE(toMacro, nullptr);
            QAction *entry = Entry(toMacro->menu(), QLatin1String(c.entry));
            ASSERT_NE(entry, nullptr);
            entry->trigger();
        } else {
            // The ordinary command for the macro is given a selection here. It has to use the text
            // in the same way as the menu entry, with a drop-down as the form field for a list.
            fFrame.MacroClick(c.macroRow);
        }
        EXPECT_EQ(fAsked, QStringList{QString::fromUtf8(c.asked)});
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QString::fromUtf8(c.stored));
    }
    Shot("phrase_frame_text_to_macro");
    for (int row : {21, 105, 134, 145})
        MacroFrameSlot(MacroFrameClassOf(row)) = nullptr;
}

// "Edit variable content" stands in the menu where a variable's label is at
// the caret; a variable that holds one macro opens that macro's dialog and
// keeps its label, one of plain text opens nothing.
TEST_F(PhraseMacroTest, EditVariableContentOpensTheMacroTheVariableHolds)
{
    const auto savedFind = FindMacroVariableHook;
    const auto savedSingle = VariableSingleMacroHook;
    TMacroDialogHooks &hooks = MacroDialogHooks();
    const auto savedPlain = hooks.VariablePlainText;
    const auto savedAdd = hooks.GetOrAddMacroVariable;
    // Two variables exist: "Greeting", which holds a single date macro, and "Plain", which holds
    // text. The four hooks play the program's store of variables, and their former values are put
    // back at the end.
    FindMacroVariableHook = [](const QString &Name) {
        return Name == u"Greeting" || Name == u"Plain";
    };
    VariableSingleMacroHook = [](const QString &Name, QString &Single) {
        Single = QStringLiteral("datetime");
        return Name == u"Greeting";
    };
    hooks.VariablePlainText = [](const QString &Name) {
        return Name == u"Greeting" ? QStringLiteral("{#datetime -f yyyy}")
                                   : QStringLiteral("just text");
    };
    QStringList stored;
    // Notes what would be written to the variable as "name=macro:text", so the test can see that
    // the new content goes there and not into the phrase.
    hooks.GetOrAddMacroVariable = [&](const QString &Name, const QString &Single,
                                      const QString &Data) {
        stored << Name + u'=' + Single + u':' + Data;
        return true;
    };
    TQozPhrase *p = Add(QStringLiteral("Vars"), QStringLiteral("Hi {{Greeting}} and {{Plain}}"));
    Load(p);
    // "Hi " and the label are four characters; " and " five more.
    const struct {
        int caret;
        const char *variable; // "" no entry
        const char *asked;
    } cases[] = {
        {4, "Greeting", "11: -f yyyy"}, // right after the label
        {3, "Greeting", "11: -f yyyy"}, // right before it
        {10, "Plain", ""},
        {1, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caret);
        fAsked.clear();
        fAnswers = QStringList{QStringLiteral("-f dd")};
        stored.clear();
        QTextCursor caret(fFrame.RichMemo->document());
        caret.setPosition(c.caret);
        fFrame.RichMemo->setTextCursor(caret);
        QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
        ASSERT_NE(menu, nullptr);
        QAction *edit = Entry(menu, QStringLiteral("EditVarItem"));
        // The label of a variable is no macro to be edited in the phrase, so the entry for editing
        // a macro must be absent in each row.
        EXPECT_EQ(Entry(menu, QStringLiteral("EditMacroItem")), nullptr);
        EXPECT_EQ(fFrame.CurrentVariable, QString::fromUtf8(c.variable));
        if (!*c.variable) {
            EXPECT_EQ(edit, nullptr);
            continue;
        }
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Edit variable content"));
        edit->trigger();
        EXPECT_EQ(fAsked.join(u'|'), QString::fromUtf8(c.asked));
        // The dialog's answer "-f dd" is put together with the macro's name and stored under the
        // variable. For "Plain" nothing opens and nothing is stored.
        EXPECT_EQ(stored, *c.asked
                              ? QStringList{QStringLiteral("Greeting=datetime:{#datetime -f dd}")}
                              : QStringList());
        fFrame.SaveData();
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Hi {{Greeting}} and {{Plain}}"));
    }
    FindMacroVariableHook = savedFind;
    VariableSingleMacroHook = savedSingle;
    hooks.VariablePlainText = savedPlain;
    hooks.GetOrAddMacroVariable = savedAdd;
}

TEST(PhraseFrameStatic, AIErrorsNameTheEngineErrorElseTheCode)
{
    // The engine's own message goes first. Without one the code decides: 429 has its own advice,
    // another code is named as a number, and 0 leaves only the general sentence.
    const struct {
        const char *error;
        int code;
        const char *shown;
    } cases[] = {
        {"", 429,
         "The AI engine could not generate a text: The AI service has had too many requests (error "
         "429). "
         "Please try again later."},
        {"", 500,
         "The AI engine could not generate a text: The AI service answered with error 500."},
        {"Invalid key", 401, "The AI engine could not generate a text: Invalid key"},
        {"", 0, "The AI engine could not generate a text."},
    };
    EnglishTexts texts;
    LanguageTexts *saved = Services().language;
    Services().language = &texts;
    for (const auto &c : cases)
        EXPECT_EQ(TPhraseFrame::AIErrorText(QString::fromUtf8(c.error), c.code),
                  QString::fromUtf8(c.shown));
    Services().language = saved;
}

namespace
{
// Connects the panel to a real engine whose requests go to a server inside the test. That server
// gives prepared answers and keeps what it received, so the tests can check both the text in the
// phrase and the request that was sent.
class PhraseAITest : public PhraseFrameTest
{
protected:
    void SetUp() override
    {
        PhraseFrameTest::SetUp();
        fEngine = std::make_shared<TOpenAIEngine>();
        fEngine->SetRoot(fServer.Root());
        fEngine->SetAPIKey(QStringLiteral("sk-test-key-0123456789"));
        // Hands out the engine by a shared pointer, so a request still running keeps it alive
        // whatever happens to the fixture's own pointer.
        fFrame.TextEngine = [this] { return std::static_pointer_cast<IAIEngineText>(fEngine); };
        fFrame.OnAIAnswer = [this](bool Ok) { fAnswers << Ok; };
    }
    // Runs the first built-in preset from the context menu and waits for its answer.
    bool RunPresetFromMenu()
    {
        QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
        QAction *ai = Entry(menu, QStringLiteral("InsertOpenAIItem"));
        if (!ai || !ai->isVisible() || !ai->menu())
            return false;
        QAction *preset = Entry(ai->menu(), QStringLiteral("BuiltInPresetItem"));
        if (!preset)
            return false;
        // The number of answers is taken before the preset starts. Taken afterwards, it could
        // already include a quick answer, and the wait would run to its end.
        const qsizetype before = fAnswers.size();
        preset->trigger();
        return WaitAnswer(before);
    }
    bool WaitAnswer(qsizetype Before)
    {
        // Up to 3000 rounds of 10 ms make 30 seconds. The event loop has to run in between, since
        // the answer reaches the panel through it.
        for (int i = 0; i < 3000 && fAnswers.size() == Before; ++i)
            QTest::qWait(10);
        return fAnswers.size() > Before;
    }
    TAIMockServer fServer;
    std::shared_ptr<TOpenAIEngine> fEngine;
    QList<bool> fAnswers;
};
} // namespace

TEST_F(PhraseAITest, APresetRewritesTheSelectionAsCharactersAndTheWholeTextWithoutOne)
{
    // The blanks around the answer are to be trimmed, and the macro code in it is there to show
    // that text from outside cannot become a working macro.
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"  Hello {#date} world  "}));
    TQozPhrase *p = Add(QStringLiteral("AI"), QStringLiteral("Say helo wrld now"));
    Load(p);
    // Characters 4 to 12 are "helo wrld". The blanks on either side stay in the phrase, so the
    // trimmed answer fits between them.
    SelectRange(fFrame.RichMemo, 4, 13);
    ASSERT_TRUE(RunPresetFromMenu());
    EXPECT_TRUE(fAnswers.last());
    // The selected words went out with the preset's instruction.
    EXPECT_NE(fServer.Last().Body.find("Correct spelling and grammar"), std::string::npos)
        << fServer.Last().Body;
    EXPECT_NE(fServer.Last().Body.find("helo wrld"), std::string::npos);
    // The words before the selection must not leave the program; the user chose only the marked
    // part.
    EXPECT_EQ(fServer.Last().Body.find("Say helo"), std::string::npos);
    fFrame.SaveData();
    // The answer's macro code stays characters, also when the phrase runs.
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Say Hello \\\\\\{#date\\\\\\} world now"));
    EXPECT_EQ(UnescapeMacroTextAll(p->GetPlainText(false)),
              QStringLiteral("Say Hello {#date} world now"));

    // Without a selection the whole text goes and is replaced.
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"All new"}));
    TQozPhrase *q = Add(QStringLiteral("Whole"), QStringLiteral("old text"));
    Load(q);
    const qsizetype before = fAnswers.size();
    // An empty text argument tells the panel to take the text itself. Nothing is selected, so the
    // whole phrase is sent and then replaced.
    ASSERT_TRUE(fFrame.ExecOpenAIPreset(QString(), BuiltInAITextPresets()[1]));
    ASSERT_TRUE(WaitAnswer(before));
    EXPECT_NE(fServer.Last().Body.find("old text"), std::string::npos);
    fFrame.SaveData();
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("All new"));
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
}

// The user's custom instructions go out with every generation from the
// editor, the context-menu presets as well as the generation dialog; a
// preset that ignores them sends none.
TEST_F(PhraseAITest, CustomInstructionsReachEveryGeneration)
{
    AITextSettings().TextInfoInstruction = QStringLiteral("I write for a bakery");
    AITextSettings().AnswerInstruction = QStringLiteral("Answer in rhymes");
    // The settings are global. Clearing them from a destructor also covers an early return by one
    // of the assertions below.
    struct Restore {
        ~Restore()
        {
            AITextSettings().TextInfoInstruction.clear();
            AITextSettings().AnswerInstruction.clear();
        }
    } restore;
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"Fresh bread"}));
    TQozPhrase *p = Add(QStringLiteral("Custom"), QStringLiteral("old text"));
    Load(p);
    SelectRange(fFrame.RichMemo, 0, 3);
    ASSERT_TRUE(RunPresetFromMenu());
    EXPECT_NE(fServer.Last().Body.find("I write for a bakery"), std::string::npos) << fServer.Last().Body;
    EXPECT_NE(fServer.Last().Body.find("Answer in rhymes"), std::string::npos);

    // A copy, so the built-in preset stays as it is for the tests that follow.
    AITextPreset ignoring = BuiltInAITextPresets()[1];
    ignoring.IgnoreCustomInstructions = true;
    qsizetype before = fAnswers.size();
    ASSERT_TRUE(fFrame.ExecOpenAIPreset(QString(), ignoring));
    ASSERT_TRUE(WaitAnswer(before));
    EXPECT_EQ(fServer.Last().Body.find("I write for a bakery"), std::string::npos) << fServer.Last().Body;
    EXPECT_EQ(fServer.Last().Body.find("Answer in rhymes"), std::string::npos);

    // The generation dialog: the instructions are taken when Generate is
    // clicked, on the window's thread.
    fFrame.RunGenAIDialog = [&](TGenOAIDlg &D) {
        D.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
        QTest::keyClicks(D.PromtMemo, QStringLiteral("a line about rye"));
        bool answered = false;
        D.OnAnswer = [&](bool) { answered = true; };
        QTest::mouseClick(D.GenBtn, Qt::LeftButton);
        for (int i = 0; i < 3000 && !answered; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(answered);
        QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
        return D.result();
    };
    QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
    QAction *gen = Entry(menu, QStringLiteral("InsertOpenAIGenItem"));
    ASSERT_NE(gen, nullptr);
    gen->trigger();
    EXPECT_NE(fServer.Last().Body.find("a line about rye"), std::string::npos) << fServer.Last().Body;
    // Both instructions must be in the request together with the prompt. A dialog that built its
    // request by a way of its own could easily miss them.
    EXPECT_NE(fServer.Last().Body.find("I write for a bakery"), std::string::npos);
    EXPECT_NE(fServer.Last().Body.find("Answer in rhymes"), std::string::npos);
}

// The generation dialog as it opens: generate mode shows the grey example
// in the prompt (Generate stays off until something real is typed), edit
// mode takes the copied text; the first answer makes the dialog taller and
// keeps it inside the work area.
TEST_F(PhraseAITest, TheGenerationDialogsPromptAndItsGrowthOnTheFirstAnswer)
{
    auto engine = [this] { return std::static_pointer_cast<IAIEngineText>(fEngine); };
    {
        TGenOAIDlg d(engine);
        d.SetIsEditMode(false);
        d.show();
        EXPECT_EQ(d.PromtMemo->toPlainText(), TGenOAIDlg::HintText());
        // The example is the actual text of the prompt box, selected, so the first key typed
        // replaces all of it. Generate must stay off meanwhile, or the example would be sent as
        // the prompt.
        EXPECT_TRUE(d.PromtMemo->textCursor().hasSelection());
        EXPECT_FALSE(d.GenBtn->isEnabled());
        const QColor grey = d.PromtMemo->palette().color(QPalette::Text);
        EXPECT_EQ(grey, d.palette().color(QPalette::Disabled, QPalette::Text));
        d.PromtMemo->setFocus();
        QTest::keyClicks(d.PromtMemo, QStringLiteral("a poem"));
        EXPECT_EQ(d.PromtMemo->toPlainText(), QStringLiteral("a poem"));
        EXPECT_TRUE(d.GenBtn->isEnabled());
        EXPECT_NE(d.PromtMemo->palette().color(QPalette::Text), grey);

        // The first answer, with the dialog at the bottom of the work area.
        fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"Roses are red"}));
        const QRect work = d.screen()->availableGeometry();
        // QRect::bottom() is the last row inside the area, hence the + 1: the dialog's lower edge
        // then lies exactly on the lower edge of the work area, where any growth downwards would
        // leave it.
        d.move(d.x(), work.bottom() + 1 - d.frameGeometry().height());
        QCoreApplication::processEvents();
        const int before = d.height();
        bool answered = false;
        d.OnAnswer = [&](bool) { answered = true; };
        QTest::mouseClick(d.GenBtn, Qt::LeftButton);
        for (int i = 0; i < 3000 && !answered; ++i)
            QTest::qWait(10);
        ASSERT_TRUE(answered);
        QCoreApplication::processEvents();
        // 205 pixels are meant for 144 dots per inch and scaled to the screen; at 96 that is 205 *
        // 96 / 144 = 136.
        const int grow = 205 * d.logicalDpiY() / 144;
        // On a small screen there may be no room for the full growth. Then only the next check
        // counts, that the dialog stays inside the work area.
        if (work.height() >= before + grow)
            EXPECT_GE(d.height(), before + grow);
        EXPECT_LE(d.frameGeometry().bottom(), work.bottom());
        EXPECT_TRUE(d.ResMemo->isVisible());
        d.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/gen_ai_dialog_grown.png"));
    }
    {
        // The clipboard is filled before the dialog is made. Edit mode starts with the copied text
        // in place of the example.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied words"));
        TGenOAIDlg d(engine);
        d.SetIsEditMode(true);
        d.show();
        EXPECT_EQ(d.PromtMemo->toPlainText(), QStringLiteral("copied words"));
    }
}

TEST_F(PhraseAITest, MacrosAreNeverSentAndFailuresLeaveTheTextAsItWas)
{
    // A selection with a macro: the message, and no request at all.
    TQozPhrase *p = Add(QStringLiteral("Macro"), QStringLiteral("On {#date -f yyyy} we"));
    Load(p);
    fFrame.RichMemo->selectAll();
    // Compared again after the refused call. The message alone would not prove that nothing was
    // sent.
    const size_t requests = fServer.Requests().size();
    EXPECT_FALSE(fFrame.ExecOpenAIPreset(QString(), BuiltInAITextPresets()[0]));
    EXPECT_EQ(fServer.Requests().size(), requests);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages[0],
              QStringLiteral("Warning | A text with macros cannot be sent to the AI engine."));

    // The service refuses: the error is shown and nothing changes.
    fMessages.clear();
    fServer.Answer("/v1/chat/completions", 429, "");
    TQozPhrase *q = Add(QStringLiteral("Busy"), QStringLiteral("keep me"));
    Load(q);
    fFrame.RichMemo->selectAll();
    ASSERT_TRUE(RunPresetFromMenu());
    EXPECT_FALSE(fAnswers.last());
    ASSERT_EQ(fMessages.size(), 1);
    // The expected text is built from the engine's own error, so the check does not depend on its
    // wording, only on the panel passing it on together with the code.
    EXPECT_EQ(fMessages[0], QStringLiteral("Error | ") +
                                TPhraseFrame::AIErrorText(fEngine->GetLastEngineError(), 429));
    EXPECT_EQ(fEngine->GetLastEngineErrorCode(), 429);
    fFrame.SaveData();
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("keep me"));
    // A failed generation must not count as an edit, so the phrase is not written again for
    // nothing.
    EXPECT_FALSE(q->ContentModified);

    // No key: the user is asked about the settings, which open on Yes.
    fEngine->SetAPIKey(QString());
    int opened = 0;
    fFrame.OpenAISettings = [&] { ++opened; };
    for (bool yes : {false, true}) {
        QStringList asked;
        fFrame.AskYesNo = [&](const QString &, const QString &Text) {
            asked << Text;
            return yes;
        };
        EXPECT_FALSE(fFrame.ExecOpenAIPreset(QStringLiteral("text"), BuiltInAITextPresets()[0]));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(opened, yes ? 1 : 0);
    }
}

// "Generate using OpenAI" with nothing selected: the dialog writes a new
// text from the prompt, which goes in at the caret as characters. "Custom
// instruction..." reworks the selection by the user's own instruction.
TEST_F(PhraseAITest, TheGenerationDialogWritesANewTextAtTheCaretAndReworksTheSelection)
{
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"  Thanks {#date} a lot  "}));
    TQozPhrase *p = Add(QStringLiteral("AI"), QStringLiteral("Dear Ann, bye"));
    Load(p);
    QTextCursor caret(fFrame.RichMemo->document());
    // "Dear Ann, " has ten characters, so the new text goes in directly before "bye".
    caret.setPosition(10);
    fFrame.RichMemo->setTextCursor(caret);
    // A user's run of the dialog: Prompt typed (and in edit mode Instruction),
    // Generate, then Insert once the answer shows.
    QString prompt, instruction;
    bool editMode = false, instructionShown = false;
    // One script for both modes. It notes which mode the dialog opened in and whether the
    // instruction box was visible, and checks that nothing can be inserted before there is an
    // answer. The variables are captured by reference and set before each run.
    fFrame.RunGenAIDialog = [&](TGenOAIDlg &D) {
        D.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
        editMode = D.IsEditMode();
        instructionShown = D.InstEdit->isVisible();
        EXPECT_FALSE(D.OKBtn->isEnabled());
        EXPECT_FALSE(D.ResMemo->isVisible());
        // In edit mode prompt is empty, because the selected text is already in the box.
        if (!prompt.isEmpty())
            QTest::keyClicks(D.PromtMemo, prompt);
        // In edit mode nothing goes without an instruction.
        EXPECT_EQ(D.GenBtn->isEnabled(), !editMode);
        if (editMode)
            QTest::keyClicks(D.InstEdit->lineEdit(), instruction);
        EXPECT_TRUE(D.GenBtn->isEnabled());
        bool answered = false;
        D.OnAnswer = [&](bool Ok) {
            answered = true;
            EXPECT_TRUE(Ok);
        };
        QTest::mouseClick(D.GenBtn, Qt::LeftButton);
        for (int i = 0; i < 3000 && !answered; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(D.ResMemo->isVisible());
        EXPECT_TRUE(D.OKBtn->isEnabled());
        D.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      (editMode ? QStringLiteral("/gen_ai_dialog_edit.png")
                                : QStringLiteral("/gen_ai_dialog.png")));
        QTest::mouseClick(D.OKBtn, Qt::LeftButton);
        return D.result();
    };
    prompt = QStringLiteral("a thank-you line");
    QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
    QAction *gen = Entry(menu, QStringLiteral("InsertOpenAIGenItem"));
    ASSERT_NE(gen, nullptr);
    ASSERT_TRUE(gen->isEnabled());
    gen->trigger();
    EXPECT_FALSE(editMode);
    EXPECT_FALSE(instructionShown);
    EXPECT_NE(fServer.Last().Body.find("a thank-you line"), std::string::npos)
        << fServer.Last().Body;
    fFrame.SaveData();
    EXPECT_EQ(UnescapeMacroTextAll(p->GetPlainText(false)),
              QStringLiteral("Dear Ann, Thanks {#date} a lotbye"));
    EXPECT_FALSE(p->GetPlainText(false).contains(QLatin1String(" {#date}"))) << "never a macro";

    // Edit mode over the selection "bye", with the user's instruction.
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"Kind regards"}));
    TQozPhrase *q = Add(QStringLiteral("Rework"), QStringLiteral("Dear Ann, bye"));
    Load(q);
    // Characters 10 to 12 are "bye". The request must hold these and the instruction, but not
    // "Dear Ann".
    SelectRange(fFrame.RichMemo, 10, 13);
    prompt.clear();
    instruction = QStringLiteral("Make it formal");
    menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
    QAction *ai = Entry(menu, QStringLiteral("InsertOpenAIItem"));
    ASSERT_NE(ai, nullptr);
    QAction *custom = Entry(ai->menu(), QStringLiteral("CustomInstructionItem"));
    ASSERT_NE(custom, nullptr);
    custom->trigger();
    EXPECT_TRUE(editMode);
    EXPECT_TRUE(instructionShown);
    const std::string body = fServer.Last().Body;
    EXPECT_NE(body.find("Make it formal"), std::string::npos) << body;
    EXPECT_NE(body.find("bye"), std::string::npos) << body;
    EXPECT_EQ(body.find("Dear Ann"), std::string::npos) << body;
    fFrame.SaveData();
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("Dear Ann, Kind regards"));
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
}

// The generation dialog never sends macros, shows the service's refusal and
// inserts nothing then; without a key it offers the AI settings.
TEST_F(PhraseAITest, TheGenerationDialogSendsNoMacrosAndFailuresInsertNothing)
{
    int dialogs = 0;
    // Counts each dialog and clicks Generate by calling its handler. After a refusal the insert
    // button must still be off, since there is no text to take over. The prompt is whatever the
    // dialog opened with.
    const auto answered = [&](TGenOAIDlg &D) {
        ++dialogs;
        D.show();
        bool answered = false;
        D.OnAnswer = [&](bool) { answered = true; };
        D.GenBtnClick();
        for (int i = 0; i < 3000 && !answered; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(D.OKBtn->isEnabled());
        return int(QDialog::Rejected);
    };
    fFrame.RunGenAIDialog = answered;
    // Edit mode over a text with a macro: the message, no dialog, no request.
    TQozPhrase *p = Add(QStringLiteral("Macro"), QStringLiteral("On {#date -f yyyy} we"));
    Load(p);
    const size_t requests = fServer.Requests().size();
    // The argument false asks for edit mode. Nothing is selected, so the whole text would be
    // taken, and its macro stops the command before the dialog is made.
    fFrame.InsertOpenAIItemClick(false);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(fServer.Requests().size(), requests);
    EXPECT_EQ(fMessages, QStringList{QStringLiteral(
                             "Warning | A text with macros cannot be sent to the AI engine.")});
    // Macro code typed into the dialog's prompt or instruction box: the same
    // message, and nothing goes out.
    struct TTyped {
        const char *Prompt, *Instruction;
        bool Generate;
    };
    TQozPhrase *plain = Add(QStringLiteral("Plain"), QStringLiteral("Remind him"));
    Load(plain);
    for (const TTyped &t :
         {TTyped{"Remind {{Customer}}", "", true}, TTyped{"Remind him", "Add {#date}", false}}) {
        SCOPED_TRACE(t.Prompt);
        fMessages.clear();
        bool sent = true;
        // The boxes are filled after the dialog has opened, which passes by the check made before
        // opening; the dialog therefore needs one of its own. Generating() is read straight after
        // the click, when a request would be under way.
        fFrame.RunGenAIDialog = [&](TGenOAIDlg &D) {
            D.PromtMemo->setPlainText(QString::fromUtf8(t.Prompt));
            D.InstEdit->setEditText(QString::fromUtf8(t.Instruction));
            D.GenBtnClick();
            sent = D.Generating();
            return int(QDialog::Rejected);
        };
        fFrame.InsertOpenAIItemClick(t.Generate);
        EXPECT_FALSE(sent);
        EXPECT_EQ(fServer.Requests().size(), requests);
        EXPECT_EQ(fMessages, QStringList{QStringLiteral(
                                 "Warning | A text with macros cannot be sent to the AI engine.")});
    }
    EXPECT_EQ(plain->GetPlainText(false), QStringLiteral("Remind him"));
    fFrame.RunGenAIDialog = answered;
    // The service refuses.
    fMessages.clear();
    fServer.Answer("/v1/chat/completions", 429, "");
    TQozPhrase *q = Add(QStringLiteral("Busy"), QStringLiteral("keep me"));
    Load(q);
    fFrame.RichMemo->selectAll();
    // Edit mode sends nothing without an instruction. The script types none, so the last one used
    // is filled in beforehand, and cleared again afterwards because it is a global setting.
    AITextSettings().LastPresetEdit.Instruction = QStringLiteral("Shorter");
    fFrame.InsertOpenAIItemClick(false);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(fMessages,
              QStringList{QStringLiteral("Error | ") +
                          TPhraseFrame::AIErrorText(fEngine->GetLastEngineError(), 429)});
    fFrame.SaveData();
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("keep me"));
    EXPECT_FALSE(q->ContentModified);
    AITextSettings().LastPresetEdit.Instruction.clear();
    // No key: the question, and the settings on Yes; no dialog.
    fEngine->SetAPIKey(QString());
    int opened = 0;
    fFrame.OpenAISettings = [&] { ++opened; };
    fFrame.AskYesNo = [](const QString &, const QString &) { return true; };
    fFrame.InsertOpenAIItemClick(true);
    EXPECT_EQ(opened, 1);
    // Still 1: without a key the command ends at the question and the dialog is not made.
    EXPECT_EQ(dialogs, 1);
}

TEST_F(PhraseFrameTest, TablesGoInAtTheCaretGrowShrinkMergeAndAreStored)
{
    TQozPhrase *p = Add(QStringLiteral("Table"), QStringLiteral("Before"));
    Load(p);
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Return);
    // Outside a table the menu has no table entry.
    EXPECT_EQ(Entry(fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center()),
                    QStringLiteral("TableItem")),
              nullptr);
    {
        // Fills in the two number fields by their object names and accepts, giving two rows and
        // three columns.
        ScriptedModal modal([](QDialog &D) {
            D.findChild<QSpinBox *>(QStringLiteral("RowsEdit"))->setValue(2);
            D.findChild<QSpinBox *>(QStringLiteral("ColumnsEdit"))->setValue(3);
            return int(mrOk);
        });
        fFrame.RTFAction(QStringLiteral("rvActionInsertTable1"))->trigger();
        EXPECT_EQ(modal.Titles, QStringList{QStringLiteral("Insert Table")});
    }
    // The caret is in the new table at once, in its first cell, so the typing that follows goes
    // there.
    QTextTable *t = fFrame.TableAtCaret();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 3);
    Keys(QStringLiteral("A1"));
    // The table's entries, and what each does to the caret's table.
    QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
    QAction *tableItem = Entry(menu, QStringLiteral("TableItem"));
    ASSERT_NE(tableItem, nullptr);
    EXPECT_EQ(EntryNames(tableItem->menu()),
              (QStringList{
                  "RVETablervActionTableInsertColLeft1", "RVETablervActionTableInsertColRight1",
                  "RVETablervActionTableInsertRowsAbove1", "RVETablervActionTableInsertRowsBelow1",
                  "RVETablervActionTableSplitCells1", "RVETablervActionTableMergeCells1",
                  "RVETablervActionTableDeleteCols1", "RVETablervActionTableDeleteRows1"}));
    // The caret is in the first row. The new row goes above it, so "A1" moves from row 0 to row 1,
    // and the caret moves along with it.
    Entry(tableItem->menu(), QStringLiteral("RVETablervActionTableInsertRowsAbove1"))->trigger();
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->cellAt(fFrame.RichMemo->textCursor()).row(), 1)
        << "the caret's cell moved down with its row";
    fFrame.TableCommand(TPhraseFrame::tcColRight);
    EXPECT_EQ(t->columns(), 4);
    fFrame.TableCommand(TPhraseFrame::tcDeleteCols);
    EXPECT_EQ(t->columns(), 3);
    // Two cells of the last row merged into one, then split again.
    QTextCursor cells(t->cellAt(2, 0).firstCursorPosition());
    // A selection that runs from one cell into another becomes a selection of whole cells, which
    // Qt calls complex. Merging works on such a selection; the assertion makes sure it really is
    // one.
    cells.setPosition(t->cellAt(2, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    fFrame.RichMemo->setTextCursor(cells);
    ASSERT_TRUE(fFrame.RichMemo->textCursor().hasComplexSelection());
    fFrame.TableCommand(TPhraseFrame::tcMerge);
    EXPECT_EQ(t->cellAt(2, 0).columnSpan(), 2);
    fFrame.RichMemo->setTextCursor(t->cellAt(2, 0).firstCursorPosition());
    fFrame.TableCommand(TPhraseFrame::tcSplit);
    EXPECT_EQ(t->cellAt(2, 0).columnSpan(), 1);
    // Row 0 is the empty row added above. Deleting it brings "A1" back to the first cell, where it
    // is looked for after the reload.
    fFrame.RichMemo->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    fFrame.TableCommand(TPhraseFrame::tcDeleteRows);
    EXPECT_EQ(t->rows(), 2);
    Shot("phrase_table");
    fFrame.SaveData();
    EXPECT_EQ(p->ViewMode(), 1);
    // Read back: the table with its cell text.
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, p->StoredRichText(), p->NewRichFormat()));
    // The root frame may hold several frames; the table is picked out by its type.
    QTextTable *stored = nullptr;
    for (QTextFrame *f : doc.Document()->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(f))
            stored = table;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->rows(), 2);
    EXPECT_EQ(stored->columns(), 3);
    QTextCursor a1 = stored->cellAt(0, 0).firstCursorPosition();
    a1.setPosition(stored->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    EXPECT_EQ(a1.selectedText(), QStringLiteral("A1"));
    // Deleting the last rows takes the table along.
    Load(p);
    QTextTable *loaded = nullptr;
    for (QTextFrame *f : fFrame.RichMemo->document()->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(f))
            loaded = table;
    ASSERT_NE(loaded, nullptr);
    QTextCursor all(loaded->cellAt(0, 0).firstCursorPosition());
    // From the first cell to the last of two rows and three columns, so both rows are in the
    // selection. A table without rows cannot exist, so it has to disappear from the document
    // altogether.
    all.setPosition(loaded->cellAt(1, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    fFrame.RichMemo->setTextCursor(all);
    fFrame.TableCommand(TPhraseFrame::tcDeleteRows);
    EXPECT_EQ(fFrame.TableAtCaret(), nullptr);
    EXPECT_TRUE(fFrame.RichMemo->document()->rootFrame()->childFrames().isEmpty());
}

TEST_F(PhraseFrameTest, ConvertingToPlainTextAsksFirstAndKeepsOnlyTheText)
{
    RichDocument doc;
    ApplyDefaultFont(doc);
    InsertPhraseText(doc, QStringLiteral("Plain "), 0, false);
    // Starts from the format the document already uses, so the bold weight is the only difference
    // between the runs. The same bytes serve both rounds.
    QTextCharFormat bold = doc.ItemFormat(0, QString());
    bold.setFontWeight(QFont::Bold);
    doc.Caret().insertText(QStringLiteral("bold"), bold);
    InsertPhraseText(doc, QStringLiteral(" {#date -f yyyy}"), 0, false);
    const QByteArray rich = GetRichViewRVF(doc);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        TQozPhrase *p =
            Add(QStringLiteral("Formatted"), QStringLiteral("Plain bold {#date -f yyyy}"), rich);
        // The view mode says which of the two forms counts, as the phrase holds a plain text
        // beside the formatted one.
        p->SetViewMode(1);
        p->ContentModified = false;
        Load(p);
        QStringList asked;
        fFrame.AskYesNo = [&](const QString &Caption, const QString &) {
            asked << Caption;
            return yes;
        };
        QAction *convert = Entry(fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center()),
                                 QStringLiteral("ConverttoPlaintext1"));
        ASSERT_NE(convert, nullptr);
        convert->trigger();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Warning")});
        // After No the saving must keep the formatted bytes; after Yes they have to be gone. The
        // plain text, macro included, is the same in both.
        fFrame.SaveData();
        EXPECT_EQ(p->ViewMode(), yes ? 0 : 1);
        EXPECT_EQ(p->StoredRichText().isEmpty(), yes);
        EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Plain bold {#date -f yyyy}"));
        EXPECT_EQ(fFrame.ContentLbl->text(),
                  yes ? QStringLiteral("Phrase text:") : QStringLiteral("Formatted phrase text:"));
        // A plain phrase offers no conversion.
        if (yes)
            EXPECT_EQ(Entry(fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center()),
                            QStringLiteral("ConverttoPlaintext1")),
                      nullptr);
    }
}

TEST_F(PhraseFrameTest, LinkedFilesImportOnlyFromACompleteLinkToAnExistingFile)
{
    QTemporaryDir dir;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString pic = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(img.save(pic));
    const QString txt =
        WriteFile(dir, QStringLiteral("notes.txt"), QByteArray("first line\r\nsecond {#date}\r\n"));
    // The link must be the whole content, apart from blanks around it, and its name may be in any
    // case. Without the closing brace, or when the file is not there, no import is offered and the
    // text stays as it is.
    const struct {
        QString text;
        const char *entry; // offered import, "" none
        int mode;          // the phrase after the import
    } cases[] = {
        {QStringLiteral(" {#imgfile %1} ").arg(pic), "ImportImgItem", 2},
        {QStringLiteral("{#IMGFILE %1}").arg(pic), "ImportImgItem", 2},
        {QStringLiteral("{#imgfile %1").arg(pic), "", 0},
        {QStringLiteral("{#imgfile %1}").arg(dir.filePath(QStringLiteral("gone.png"))), "", 0},
        {QStringLiteral("{#textfile %1}").arg(txt), "ImportTextItem", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TQozPhrase *p = Add(QStringLiteral("Link"), c.text);
        Load(p);
        QMenu *menu = fFrame.PhrasePopupPopup(fFrame.RichMemo->cursorRect().center());
        for (const char *name : {"ImportImgItem", "ImportTextItem"}) {
            QAction *a = Entry(menu, QLatin1String(name));
            // Compares presence with expectation for both entries, so a picture link that also
            // offered the text import would fail.
            EXPECT_EQ(a != nullptr, QLatin1String(name) == QLatin1String(c.entry)) << name;
            if (a)
                a->trigger();
        }
        fFrame.SaveData();
        EXPECT_EQ(p->ViewMode(), c.mode);
        if (QLatin1String(c.entry) == QLatin1String("ImportImgItem")) {
            QFile f(pic);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The picture is taken over byte for byte with its own ending. Loading and saving it
            // again would change the bytes.
            EXPECT_EQ(p->GraphicStream(), f.readAll());
            EXPECT_EQ(p->GraphicExt(), QStringLiteral(".png"));
            EXPECT_EQ(fFrame.ViewControl->currentIndex(), 2);
            ASSERT_FALSE(fFrame.Image->pixmap().isNull());
            EXPECT_EQ(fFrame.Image->pixmap().size(), QSize(40, 20));
        } else if (QLatin1String(c.entry) == QLatin1String("ImportTextItem")) {
            // The CR LF line ends of the file come back as plain line feeds, and macro code in it
            // stays in the text.
            EXPECT_EQ(p->GetPlainText(false), QStringLiteral("first line\nsecond {#date}\n"));
        } else {
            EXPECT_EQ(p->GetPlainText(false), c.text);
        }
    }
}

TEST_F(PhraseFrameTest, APictureBecomesALinkToItsFileAndAnotherPictureReplacesIt)
{
    QTemporaryDir dir;
    QImage img(30, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString pic = dir.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(img.save(pic));
    QFile f(pic);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    TQozPhrase *p = Add(QStringLiteral("Pic"), QString());
    // Gives the phrase its picture as bytes, with the name of the file it came from. That name
    // decides later whether a link can be made without asking.
    p->SetDataStream(QString(), {}, false, false, pic, QStringLiteral(".png"), nullptr, &bytes, {});
    p->SetViewMode(2);
    Load(p);
    EXPECT_EQ(fFrame.ViewControl->currentIndex(), 2);
    // A double click chooses another picture, which replaces the shown one.
    QImage other(12, 12, QImage::Format_RGB32);
    other.fill(Qt::green);
    const QString otherPath = dir.filePath(QStringLiteral("c.png"));
    ASSERT_TRUE(other.save(otherPath));
    QStringList chosen;
    // Notes whether a name for opening or for saving was asked. The name for saving has no ending,
    // and the stored link shows that ".png" was added.
    fFrame.ChooseFile = [&](const QString &, const QString &, bool Save) {
        chosen << (Save ? QStringLiteral("save") : QStringLiteral("open"));
        return Save ? dir.filePath(QStringLiteral("saved")) : otherPath;
    };
    QTest::mouseDClick(fFrame.Image, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("open")});
    EXPECT_EQ(fFrame.Image->pixmap().size(), QSize(12, 12));
    EXPECT_EQ(p->ImageFileName(), otherPath);
    // Its file exists: the bytes go there without a question and the phrase
    // becomes a link to it.
    QFile::remove(otherPath);
    const QString gone = otherPath;
    fFrame.ChangeToBitmapFileLink();
    EXPECT_EQ(chosen.size(), 2) << "the file was gone, so a name was asked for";
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("{#imgfile %1}").arg(saved));
    EXPECT_EQ(p->ViewMode(), 0);
    EXPECT_EQ(QImage(saved).size(), QSize(12, 12));
    (void)gone;
    // Back to a picture by the import, then a link without asking.
    fFrame.ImportImgItemClick();
    EXPECT_EQ(p->ViewMode(), 2);
    fFrame.ChangeToBitmapFileLink();
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("{#imgfile %1}").arg(saved));
}

TEST_F(PhraseFrameTest, AnEmbeddedFileIsChosenShownAndOpened)
{
    QTemporaryDir dir;
    QImage img(50, 25, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString pic = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(img.save(pic));
    const QString txt = WriteFile(dir, QStringLiteral("readme.txt"), QByteArray("Embedded notes"));
    const QString other = WriteFile(dir, QStringLiteral("data.bin"), QByteArray("\x01\x02", 2));
    TQozPhrase *p = Add(QStringLiteral("File"), QString());
    p->SetEmbeddedFile(pic);
    p->SetViewMode(6);
    Load(p);
    EXPECT_EQ(fFrame.ViewControl->currentIndex(), 6);
    EXPECT_TRUE(fFrame.FileNameLbl->text().contains(QStringLiteral("photo.png")));
    // Page 1 shows a picture; in the table below page 2 is the text preview and page 0 means that
    // there is none, as for data in an unknown format.
    EXPECT_EQ(fFrame.FilePreviewPages->currentIndex(), 1);
    Shot("phrase_embedded_file");
    const struct {
        QString file;
        int page;
        const char *text;
    } cases[] = {{txt, 2, "Embedded notes"}, {other, 0, ""}};
    for (const auto &c : cases) {
        fFrame.ChooseFile = [&](const QString &, const QString &, bool) { return c.file; };
        fFrame.SelFileBtn->click();
        EXPECT_TRUE(fFrame.FilesChanged);
        // Only the names are compared, as the phrase may keep its file in another folder than the
        // one it was chosen from.
        EXPECT_EQ(QFileInfo(p->EmbeddedFile()).fileName(), QFileInfo(c.file).fileName());
        EXPECT_TRUE(fFrame.FileNameLbl->text().contains(QFileInfo(c.file).fileName()));
        EXPECT_EQ(fFrame.FilePreviewPages->currentIndex(), c.page);
        if (c.page == 2)
            EXPECT_EQ(fFrame.FilePreviewText->toPlainText(), QString::fromUtf8(c.text));
    }
    QStringList opened;
    fFrame.OpenPath = [&](const QString &Path) {
        opened << Path;
        return true;
    };
    fFrame.FileNameLblClick();
    EXPECT_EQ(opened, QStringList{p->EmbeddedFile()});
    // A program is never started from the content: its folder shows it.
    const QString launcher =
        WriteFile(dir, QStringLiteral("run.desktop"),
                  QByteArray("[Desktop Entry]\nType=Application\nExec=touch ran\n"));
    QStringList shown;
    fFrame.ShowInFileManager = [&](const QString &Path, bool Select) {
        shown << Path + (Select ? QStringLiteral(" selected") : QString());
        return true;
    };
    p->SetEmbeddedFile(launcher);
    fFrame.FileNameLblClick();
    // The count of opened files stays at 1, from the text or data file before; the launcher shows
    // up only in the other list.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(shown, QStringList{p->EmbeddedFile() + QStringLiteral(" selected")});
    fFrame.SaveData();
    EXPECT_TRUE(p->ContentModified);
}

// What opening a path from the content does: documents open, web and mail
// addresses go to their programs, folders and programs are only shown,
// other addresses and paths that are not there are left alone.
TEST(PhraseFrameStatic, OpeningAPathOpensDocumentsAndOnlyShowsProgramsAndFolders)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("a b.txt"));
    const QString prog = dir.filePath(QStringLiteral("tool"));
    // Both files have the same content. What makes "tool" a program is the execute permission set
    // below, and not its first line.
    for (const QString &f : {doc, prog}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    ASSERT_TRUE(QFile::setPermissions(prog, QFile::permissions(prog) | QFile::ExeOwner));
    // Path as given, what is to be done with it, and the path after cleaning. Blanks, quotation
    // marks, a file address and the arguments of a Windows file manager call are taken off before
    // the file is looked for. A relative path is refused, since it would depend on the current
    // folder.
    const struct {
        QString path;
        TPhraseFrame::TOpenPathKind kind;
        QString clean;
    } cases[] = {
        {doc, TPhraseFrame::opDocument, doc},
        {QStringLiteral("  ") + doc + QStringLiteral("  "), TPhraseFrame::opDocument, doc},
        {QStringLiteral("explorer.exe /select,\"") + doc + QStringLiteral("\" more"),
         TPhraseFrame::opDocument, doc},
        {QStringLiteral("/select,") + doc, TPhraseFrame::opDocument, doc},
        {QUrl::fromLocalFile(doc).toString(), TPhraseFrame::opDocument, doc},
        {prog, TPhraseFrame::opShowFile, prog},
        {dir.path(), TPhraseFrame::opShowFolder, dir.path()},
        {QStringLiteral("https://example.org/a?b=1"), TPhraseFrame::opLink,
         QStringLiteral("https://example.org/a?b=1")},
        {QStringLiteral("mailto:a@example.org"), TPhraseFrame::opLink,
         QStringLiteral("mailto:a@example.org")},
        {QStringLiteral("javascript:alert(1)"), TPhraseFrame::opNothing,
         QStringLiteral("javascript:alert(1)")},
        {QStringLiteral("ftp://example.org/x"), TPhraseFrame::opNothing,
         QStringLiteral("ftp://example.org/x")},
        {dir.filePath(QStringLiteral("missing.txt")), TPhraseFrame::opNothing,
         dir.filePath(QStringLiteral("missing.txt"))},
        {QStringLiteral("a b.txt"), TPhraseFrame::opNothing, QStringLiteral("a b.txt")}, // relative
        {QStringLiteral("\"\""), TPhraseFrame::opNothing, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString clean;
        EXPECT_EQ(int(TPhraseFrame::OpenPathKind(c.path, clean)), int(c.kind));
        EXPECT_EQ(clean, c.clean);
    }
}

TEST_F(PhraseAITest, AnAIMacroWithoutItsEngineOffersTheSettingsFirst)
{
    auto deepl = std::make_shared<TDeeplAIEngine>();
    // As the main window wires it: a row is ready when its engine has a key.
    fFrame.AIEngineReady = [&](int Row) {
        return Row == 81 ? deepl->IsConfigured() : fEngine->IsConfigured();
    };
    QStringList opened;
    fFrame.OpenSettings = [&](int, int Tab) {
        opened << (Tab == 16 ? QStringLiteral("ai") : Tab == 5 ? QStringLiteral("translation")
                                                                : QString::number(Tab));
    };
    // Rows 147 and 81 need an engine each. With a key nothing is asked. Without one, answer 0 goes
    // on to the dialog all the same, and answer 1 opens the settings page for that engine instead.
    // Row 11 needs no engine, so a missing key does not matter.
    const struct {
        int row;
        bool keys;  // the engines have their keys
        int answer; // the user's answer, -1 nothing asked
        bool ready; // the dialog may open
        const char *settings;
    } cases[] = {
        {147, true, -1, true, ""}, {147, false, 0, true, ""}, {147, false, 1, false, "ai"},
        {81, true, -1, true, ""},  {81, false, 0, true, ""},  {81, false, 1, false, "translation"},
        {11, false, -1, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << c.keys << c.answer);
        fEngine->SetAPIKey(c.keys ? QStringLiteral("sk-test-key-0123456789") : QString());
        deepl->SetAPIKey(c.keys ? QStringLiteral("0123456789abcdef:fx") : QString());
        opened.clear();
        int asked = 0;
        fFrame.ConfirmWarning = [&](const QString &, const QString &) {
            ++asked;
            return c.answer == 1;
        };
        EXPECT_EQ(fFrame.CheckAIEngineReady(c.row), c.ready);
        EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
        EXPECT_EQ(opened.join(u','), QString::fromUtf8(c.settings));
    }
    // Going to the settings: no macro dialog opens and nothing is inserted.
    fEngine->SetAPIKey(QString());
    fFrame.ConfirmWarning = [](const QString &, const QString &) { return true; };
    TQozPhrase *p = Add(QStringLiteral("AI macro"), QStringLiteral("Text"));
    Load(p);
    // No dialog is expected, so the script only notes what opens. If one did appear, it would be
    // cancelled instead of blocking the test.
    ScriptedModal modal([](QDialog &) { return int(mrCancel); });
    fFrame.DoInsertMacro(147, -1);
    EXPECT_TRUE(modal.Titles.isEmpty());
    fFrame.SaveData();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Text"));
}

TEST_F(PhraseFrameTest, RulersShowTheCaretParagraphsIndentsWhichTheMouseDrags)
{
    TQozPhrase *p = Add(QStringLiteral("Ruled"),
                        QStringLiteral("First paragraph with enough words to wrap around "
                                       "the editor once or twice.\nSecond paragraph."));
    Load(p);
    EXPECT_FALSE(fFrame.HRuler->isVisible());
    fFrame.SetDoRulers(true);
    EXPECT_TRUE(fFrame.HRuler->isVisible());
    EXPECT_TRUE(fFrame.VRuler->isVisible());
    // Showing the rulers changes the layout; the short wait lets the scale take the editor's final
    // width before places on it are measured.
    QTest::qWait(20);
    TEditorRuler *r = fFrame.HRuler;
    // Each marker is dragged by Delta pixels; the paragraph's indents follow.
    const struct {
        int marker, delta;
        double first, left, right;
    } drags[] = {
        {TEditorRuler::mkLeft, 40, 0, 40, 0},   // hanging: the first line stays
        {TEditorRuler::mkFirst, 20, 20, 40, 0}, // the first line alone
        {TEditorRuler::mkRight, -30, 20, 40, 30},
        {TEditorRuler::mkBox, 10, 30, 50, 30}, // the whole paragraph
    };
    for (const auto &d : drags) {
        SCOPED_TRACE(d.marker);
        const QPoint from = r->MarkerPoint(d.marker);
        ASSERT_EQ(r->MarkerAt(from), d.marker);
        QTest::mousePress(r, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand because the move needs the left button held down, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(d.delta, 0)),
                         r->mapToGlobal(QPointF(from + QPoint(d.delta, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r, &move);
        QTest::mouseRelease(r, Qt::LeftButton, Qt::NoModifier, from + QPoint(d.delta, 0));
        const TEditorRuler::TIndents i = r->Indents();
        EXPECT_NEAR(i.First, d.first, 1.0);
        EXPECT_NEAR(i.Left, d.left, 1.0);
        EXPECT_NEAR(i.Right, d.right, 1.0);
        // The marker ends exactly under the mouse. If drawing and dragging used different scales,
        // the distance would be off.
        EXPECT_EQ(r->MarkerPoint(d.marker).x(), from.x() + d.delta);
    }
    Shot("phrase_rulers");
    // A narrower editor is a narrower page: the scale and the right indent follow.
    const int wide = r->PageWidth();
    EXPECT_NEAR(wide, r->TextWidth(), 1.0);
    const int right = r->MarkerPoint(TEditorRuler::mkRight).x();
    fFrame.resize(fFrame.width() - 100, fFrame.height());
    QTest::qWait(20);
    // The page follows the window, so 100 pixels less in the window are 100 less on the ruler, and
    // the right marker moves along because it is measured from the right edge. Two pixels are
    // allowed for rounding.
    EXPECT_NEAR(r->PageWidth(), wide - 100, 2.0);
    EXPECT_NEAR(r->MarkerPoint(TEditorRuler::mkRight).x(), right - 100, 2.0);
    Shot("phrase_rulers_narrower");
    fFrame.resize(fFrame.width() + 100, fFrame.height());
    QTest::qWait(20);
    EXPECT_EQ(r->PageWidth(), wide);
    fFrame.SaveData();
    EXPECT_EQ(p->ViewMode(), 1) << "indents make the phrase formatted";
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, p->StoredRichText(), p->NewRichFormat()));
    const QTextBlockFormat first = doc.Document()->firstBlock().blockFormat();
    EXPECT_NEAR(first.leftMargin(), 50, 1.0);
    // Qt stores the first line relative to the left margin: 30 - 50 gives -20, a hanging indent.
    EXPECT_NEAR(first.textIndent(), -20, 1.0);
    EXPECT_NEAR(first.rightMargin(), 30, 1.0);
    EXPECT_EQ(doc.Document()->lastBlock().blockFormat().leftMargin(), 0)
        << "only the caret's paragraph";
    // Other pages show no ruler; switched off, the editor has none either.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    TQozPhrase *pic = Add(QStringLiteral("Picture"), QString());
    pic->SetDataStream(QString(), {}, false, false, {}, QStringLiteral(".png"), nullptr, &png, {});
    pic->SetViewMode(2);
    // The ruler is still switched on but belongs to the text page, so a picture phrase hides it
    // and the next text phrase brings it back without a new setting.
    Load(pic);
    EXPECT_FALSE(fFrame.HRuler->isVisible());
    Load(p);
    EXPECT_TRUE(fFrame.HRuler->isVisible());
    fFrame.SetDoRulers(false);
    EXPECT_FALSE(fFrame.HRuler->isVisible());
    EXPECT_FALSE(fFrame.VRuler->isVisible());
}

TEST_F(PhraseFrameTest, TheFormatButtonBesideTheCaptionOffersTheConversion)
{
    RichDocument doc;
    ApplyDefaultFont(doc);
    QTextCharFormat bold = doc.ItemFormat(0, QString());
    bold.setFontWeight(QFont::Bold);
    doc.Caret().insertText(QStringLiteral("Bold"), bold);
    TQozPhrase *formatted =
        Add(QStringLiteral("Formatted"), QStringLiteral("Bold"), GetRichViewRVF(doc));
    formatted->SetViewMode(1);
    TQozPhrase *plain = Add(QStringLiteral("Plain"), QStringLiteral("Plain"));
    // Moves the mouse over the caption without a button pressed; this is what makes the button
    // appear.
    const auto hover = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5),
                         fFrame.ContentLbl->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(fFrame.ContentLbl, &move);
    };
    Load(plain);
    hover();
    EXPECT_FALSE(fFrame.FormatFloatBtn->isVisible()) << "a plain phrase has nothing to convert";
    Load(formatted);
    hover();
    ASSERT_TRUE(fFrame.FormatFloatBtn->isVisible());
    EXPECT_TRUE(fFrame.FloatBtnTimer.isActive());
    // Right of the caption's text, on its line.
    const int textEnd = fFrame.ContentLbl->x() + fFrame.ContentLbl->fontMetrics().horizontalAdvance(
                                                     fFrame.ContentLbl->text());
    EXPECT_GE(fFrame.FormatFloatBtn->x(), textEnd);
    EXPECT_LE(fFrame.FormatFloatBtn->x(), textEnd + 10);
    EXPECT_LE(std::abs(fFrame.FormatFloatBtn->geometry().center().y() -
                       fFrame.ContentLbl->geometry().center().y()),
              3);
    Shot("phrase_format_button");
    // The menu keeps the button while it is open; its entry converts.
    QStringList entries;
    // Called while the menu is open. The timer must stand still then, or the button would vanish
    // under its own menu. The entry is triggered from here because the click below returns only
    // when the menu is done.
    fFrame.FormatPopupShown = [&](QMenu *Menu) {
        EXPECT_FALSE(fFrame.FloatBtnTimer.isActive());
        EXPECT_TRUE(fFrame.SkipHideFloatBtn);
        for (QAction *a : Menu->actions())
            entries << a->objectName();
        fFrame.AskYesNo = [](const QString &, const QString &) { return true; };
        Menu->actions().first()->trigger();
    };
    fFrame.FormatFloatBtn->click();
    EXPECT_EQ(entries, QStringList{QStringLiteral("PlainAct")});
    // With the menu closed the timer runs again, so the button does not stay for good.
    EXPECT_TRUE(fFrame.FloatBtnTimer.isActive());
    fFrame.SaveData();
    EXPECT_EQ(formatted->ViewMode(), 0);
    EXPECT_TRUE(formatted->StoredRichText().isEmpty());
    // Its timer hides it.
    fFrame.FloatBtnTimer.stop();
    // Sends the timer's signal by hand after stopping it, so the test need not wait for the real
    // interval.
    QMetaObject::invokeMethod(&fFrame.FloatBtnTimer, "timeout");
    EXPECT_FALSE(fFrame.FormatFloatBtn->isVisible());
}
