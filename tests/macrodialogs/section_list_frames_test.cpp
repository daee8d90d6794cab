// The section-list frames: check text (cases into rows and back, rows added
// and removed by their buttons) and random text (alternatives into rows and
// back, and variations asked of a scripted AI text engine registered as the
// real ones are).
#include "macrodialogs/section_list_frames.h"

#include "ai/ai_presets.h"
#include "ai/recording_engine.h"
#include "macrodialogs/macro_edit_frame.h"
#include "ui/dialog_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bvx;

TEST(CheckTextFrame, CasesIntoRowsAndBack)
{
    struct Case {
        const char *Text;
        int Rows;
        const char *Back; // nullptr: the text itself
    };
    const Case cases[] = {
        {"-text {{name}} -case == Anna -output Hello Anna|=.= Ann -output Hello|regex ^B -output B", 3, nullptr},
        // The empty first case is a row but is not written.
        {"-text t -case |== a -output b", 2, "-text t -case == a -output b"},
        {"-text t -case == a -output b -else nobody", 1, nullptr},
        // A "|" inside a nested macro does not split.
        {"-text t -case == {#calc 1|2} -output x|!= y -output z", 2, nullptr},
        // An unknown operator keeps the first; a case without output stays empty.
        {"-text t -case ?? a -output b|== nothing", 2, "-text t -case == a -output b"},
        {"", 1, "-text  -case "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgCheckText f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(int(f.Sections().size()), c.Rows);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    TMacroDlgCheckText f;
    f.SetParameters(QStringLiteral("-text x -case =.= Ann -output Hello|regex ^B -output B"));
    EXPECT_EQ(f.Sections()[0]->CondCombo->currentIndex(), 3);
    EXPECT_EQ(f.Sections()[0]->SubEdit->Text(), QStringLiteral("Ann"));
    EXPECT_EQ(f.Sections()[0]->ResEdit->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(f.Sections()[1]->CondCombo->currentIndex(), 14);
    // In outer embed mode the analysed text is the embed placeholder.
    f.SetOuterEmbedMode(true);
    EXPECT_TRUE(f.TopPanel->isHidden());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text %[%value%]% -case =.= Ann -output Hello|regex ^B -output B"));
}

TEST(CheckTextFrame, RowsFollowTheirButtons)
{
    TMacroDlgCheckText f;
    f.SetParameters(QString());
    f.show();
    ASSERT_EQ(f.Sections().size(), 1u);
    TCheckTextSection *first = f.Sections()[0];
    // A single empty row offers neither adding nor deleting.
    EXPECT_TRUE(first->AddBtn->isHidden());
    EXPECT_TRUE(first->DelBtn->isHidden());
    first->SetSectionData(QStringLiteral("== a -output b"));
    EXPECT_FALSE(first->AddBtn->isHidden());
    EXPECT_FALSE(first->DelBtn->isHidden());
    QTest::mouseClick(first->AddBtn, Qt::LeftButton);
    ASSERT_EQ(f.Sections().size(), 2u);
    EXPECT_TRUE(first->AddBtn->isHidden());
    f.Sections()[1]->SetSectionData(QStringLiteral("!= c -output d"));
    QCoreApplication::processEvents();
    f.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/checktext_frame.png"));
    // The row goes after the click.
    QTest::mouseClick(first->DelBtn, Qt::LeftButton);
    EXPECT_EQ(f.Sections().size(), 2u);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text  -case != c -output d"));
    // The last row is emptied instead of removed.
    QTest::mouseClick(f.Sections()[0]->DelBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_TRUE(f.Sections()[0]->Empty());
}

namespace
{

// A text engine that answers after a set delay.
class TVariationEngine : public test::TRecordingEngine
{
public:
    int DelayMs = 0;
    bool IsConfigured() override { return Configured; }
    bool Configured = true;
    bool GenerateText(const QString &S, const QString &Params, QString &OutStr) override
    {
        if (DelayMs)
            QThread::msleep(DelayMs);
        return TRecordingEngine::GenerateText(S, Params, OutStr);
    }
};

struct RndSetUp {
    std::vector<std::shared_ptr<TAIEngine>> Saved = RegisteredAIEngines();
    std::shared_ptr<TVariationEngine> Engine = std::make_shared<TVariationEngine>();
    QStringList Messages;
    int Answer = IDYES;
    RndSetUp()
    {
        RegisteredAIEngines() = {Engine};
        AITextSettings() = {};
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            Messages << Text;
            return Answer;
        });
    }
    ~RndSetUp()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        SetMessageSink({});
        RegisteredAIEngines() = Saved;
    }
    static bool Wait(TMacroDlgRndText &F)
    {
        bool done = false;
        F.OnAIAnswer = [&](bool) { done = true; };
        for (int i = 0; i < 500 && !done; ++i)
            QTest::qWait(10);
        return done;
    }
};

} // namespace

TEST(RndTextFrame, AlternativesIntoRowsAndBack)
{
    RndSetUp s;
    struct Case {
        const char *Text;
        int Rows;
        const char *Back;
    };
    const Case cases[] = {
        {"a|b|{#calc 1|2}", 3, nullptr},
        {"|x", 1, "x"},
        {"", 1, ""},
        {"one", 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgRndText f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(int(f.Sections().size()), c.Rows);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    // A second load replaces the rows.
    TMacroDlgRndText f;
    f.SetParameters(QStringLiteral("a|b|c"));
    f.SetParameters(QStringLiteral("x|y"));
    EXPECT_EQ(f.Sections().size(), 2u);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("x|y"));
}

// Variations: the answer is split at "|" and at most the number asked for
// is used; one variation rewrites the row it was asked for.
TEST(RndTextFrame, VariationsFromTheTextEngine)
{
    struct Case {
        int N;
        const char *Answer;
        const char *Back;
    };
    const Case cases[] = {
        {4, "one | two|three", "Hello|one|two|three"},
        {4, "v1|v2|v3|v4|v5", "Hello|v1|v2|v3|v4"},
        {2, " only ", "Hello|only"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer);
        RndSetUp s;
        s.Engine->Answer = QString::fromUtf8(c.Answer);
        TMacroDlgRndText f;
        f.SetParameters(QStringLiteral("Hello"));
        ASSERT_TRUE(f.AIAvailable());
        EXPECT_FALSE(f.Sections()[0]->AiBtn->isHidden());
        f.SelectedSectionIndex = 0;
        f.PopupSection = f.Sections()[0];
        f.RequestVariations(c.N);
        ASSERT_TRUE(RndSetUp::Wait(f));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back));
        ASSERT_EQ(s.Engine->Calls.size(), 1);
        EXPECT_TRUE(s.Engine->Calls[0].startsWith(QStringLiteral("GenerateText(Hello|")));
        EXPECT_TRUE(s.Engine->Calls[0].contains(QStringLiteral("Produce %1 variations").arg(c.N)));
    }
    // The AI button of a row rewrites that row.
    RndSetUp s;
    s.Engine->Answer = QStringLiteral("Good day");
    TMacroDlgRndText f;
    f.SetParameters(QStringLiteral("Hello|Bye"));
    f.show();
    QTest::mouseClick(f.Sections()[1]->AiBtn, Qt::LeftButton);
    EXPECT_NE(f.WaitPanel, nullptr);
    ASSERT_TRUE(RndSetUp::Wait(f));
    EXPECT_EQ(f.WaitPanel, nullptr);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("Hello|Good day"));
    f.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/randomtext_frame.png"));
}

// Without a configured engine the user is asked to set one up; Yes closes
// the host with Ignore. A failure is shown and leaves the rows; an answer
// after the frame went is dropped.
TEST(RndTextFrame, NoEngineFailuresAndLateAnswers)
{
    {
        RndSetUp s;
        s.Engine->Configured = false;
        QDialog host;
        auto *lay = new QVBoxLayout(&host);
        auto *f = new TMacroDlgRndText(&host);
        lay->addWidget(f);
        f->SetParameters(QStringLiteral("Hello"));
        EXPECT_FALSE(f->AIAvailable());
        EXPECT_TRUE(f->Sections()[0]->AiBtn->isHidden());
        host.show();
        f->SelectedSectionIndex = 0;
        f->RequestVariations(3);
        ASSERT_EQ(s.Messages.size(), 1);
        EXPECT_EQ(s.Messages[0], QStringLiteral("No AI engine is set up for text yet. Open the AI settings now?"));
        EXPECT_EQ(host.result(), mrIgnore);
        EXPECT_TRUE(s.Engine->Calls.isEmpty());
    }
    {
        RndSetUp s;
        s.Engine->Ok = false;
        TMacroDlgRndText f;
        f.SetParameters(QStringLiteral("Hello"));
        f.SelectedSectionIndex = 0;
        f.RequestVariations(2);
        ASSERT_TRUE(RndSetUp::Wait(f));
        ASSERT_EQ(s.Messages.size(), 1);
        EXPECT_TRUE(s.Messages[0].contains(QStringLiteral("scripted failure")));
        EXPECT_EQ(f.GetParameters(), QStringLiteral("Hello"));
    }
    {
        RndSetUp s;
        s.Engine->DelayMs = 200;
        auto f = std::make_unique<TMacroDlgRndText>();
        f->SetParameters(QStringLiteral("Hello"));
        f->SelectedSectionIndex = 0;
        f->RequestVariations(2);
        EXPECT_TRUE(f->RequestRunning());
        // A second request while one runs is dropped.
        f->RequestVariations(3);
        f.reset();
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        EXPECT_EQ(s.Engine->Calls.size(), 1);
        EXPECT_TRUE(s.Messages.isEmpty());
    }
}

TEST(RndTextFrame, MenuOffersAddingAndVariations)
{
    RndSetUp s;
    TMacroDlgRndText f;
    f.SetParameters(QStringLiteral("Hello"));
    const QList<QAction *> items = f.AiPopup->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[5]->text().contains(u'5'));
    items[0]->trigger();
    EXPECT_EQ(f.Sections().size(), 2u);
    // Adding from the keyboard needs text in the last row.
    f.AddActExecute();
    EXPECT_EQ(f.Sections().size(), 2u);
    f.Sections()[1]->SetSectionData(QStringLiteral("World"));
    f.AddActExecute();
    EXPECT_EQ(f.Sections().size(), 3u);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("Hello|World"));
}
