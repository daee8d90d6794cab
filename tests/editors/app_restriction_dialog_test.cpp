// The application restriction window offscreen: lists written into it come
// back as rows and the rows as lists; rows edited by keys and clicks.
#include "editors/app_restriction_dialog.h"
#include "phrasedata/services.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Has no translation for any number. The window then shows its built-in English texts, such as
// "Any application", which the tests compare with.
class EnglishTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

// Gives each test a fresh dialog whose surroundings are replaced: a fixed list of running windows,
// messages collected in a list, and no translations. The language pointer is shared by the whole
// process, so it is put back after each test.
class AppRestriction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSaved = Services().language;
        // Set before the dialog is built, so that texts it fetches while being constructed come
        // from here too.
        Services().language = &fTexts;
        fDlg = std::make_unique<TAppGridDlg>();
        // Two windows of one program with different titles, and one of another. This lets the
        // tests check that a program is offered with its own titles only.
        fDlg->ListWindows = [] {
            return std::vector<TAppWindow>{{QStringLiteral("/usr/bin/gedit"), QStringLiteral("Untitled Document 1")},
                                           {QStringLiteral("/usr/bin/gedit"), QStringLiteral("notes.txt")},
                                           {QStringLiteral("/usr/bin/xterm"), QStringLiteral("shell")}};
        };
        // The text is kept for the test to read, and no message box opens that somebody would have
        // to close.
        fDlg->ShowMessage = [this](const QString &, const QString &Text) { fMessages << Text; };
    }
    // fTexts dies with the fixture, so the shared pointer must not go on pointing to it.
    void TearDown() override { Services().language = fSaved; }
    // The allowed list goes in first, which puts its rows above the declined ones. Showing the
    // window and handling its events matters for tests that ask isVisible, which is false for the
    // children of a window that is not shown.
    void Open(const QString &Allowed, const QString &Declined)
    {
        fDlg->Clear();
        fDlg->SetAllowedApps(Allowed);
        fDlg->SetDeclinedApps(Declined);
        fDlg->show();
        QApplication::processEvents();
    }
    // What a user sees of one row, in a form that can be compared. Title is the index in
    // TitleCombo and matches the tk values of TAppGridSection.
    struct Row {
        bool Decline;
        QString App;
        int Title;
        QString Text;
    };
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        // The title's text is taken only when a kind of title match is chosen. With index 0 it is
        // reported as empty, whatever the edit may still hold.
        for (TAppGridSection *s : fDlg->Sections())
            rows.push_back({s->IsDecline(), s->AppCombo->currentText(), s->TitleCombo->currentIndex(),
                            s->TitleCombo->currentIndex() ? s->TitleEdit->currentText() : QString()});
        return rows;
    }

    EnglishTexts fTexts;
    LanguageTexts *fSaved = nullptr;
    std::unique_ptr<TAppGridDlg> fDlg;
    QStringList fMessages;
};

} // namespace

TEST_F(AppRestriction, ListsBecomeRowsAndComeBackUnchanged)
{
    using A = TAppGridSection;
    // In a list, "|" separates programs and quoted title patterns follow the program's name. The
    // stars decide the kind of row: "*x*" is contains, "Untitled*" starts with, "*Mail" ends with,
    // and no star means equals. A quote inside a title is doubled, and an entry for any program
    // has an empty name, so it begins with a blank.
    const struct Case {
        const char *Name;
        QString Allowed, Declined;
        std::vector<Row> Rows;
        QString AllowedOut, DeclinedOut;
    } cases[] = {
        {"allowed program, declined by title",
         QStringLiteral("gedit"),
         QStringLiteral("xterm \"*x*\""),
         {{false, QStringLiteral("Gedit"), A::tkNone, {}}, {true, QStringLiteral("Xterm"), A::tkContains, QStringLiteral("x")}},
         QStringLiteral("gedit"),
         QStringLiteral("xterm \"*x*\"")},
        {"two patterns, two rows, one entry",
         QStringLiteral("gedit \"notes.txt\" \"Untitled*\""),
         QString(),
         {{false, QStringLiteral("Gedit"), A::tkEquals, QStringLiteral("notes.txt")},
          {false, QStringLiteral("Gedit"), A::tkStartsWith, QStringLiteral("Untitled")}},
         QStringLiteral("gedit \"notes.txt\" \"Untitled*\""),
         QString()},
        {"a title with a double quote",
         QStringLiteral("gedit \"say \"\"hi\"\"\""),
         QString(),
         {{false, QStringLiteral("Gedit"), A::tkEquals, QStringLiteral("say \"hi\"")}},
         QStringLiteral("gedit \"say \"\"hi\"\"\""),
         QString()},
        {"any program by the end of its title",
         QString(),
         QStringLiteral(" \"*Mail\""),
         {{true, QStringLiteral("Any application"), A::tkEndsWith, QStringLiteral("Mail")}},
         QString(),
         QStringLiteral(" \"*Mail\"")},
        {"a program without a window now",
         QString(),
         QStringLiteral("thunderbird|xterm"),
         {{true, QStringLiteral("Thunderbird"), A::tkNone, {}}, {true, QStringLiteral("Xterm"), A::tkNone, {}}},
         QString(),
         QStringLiteral("thunderbird|xterm")},
        {"a title that looks like a macro stays text",
         QStringLiteral("gedit \"{#date}\""),
         QString(),
         {{false, QStringLiteral("Gedit"), A::tkEquals, QStringLiteral("{#date}")}},
         QStringLiteral("gedit \"{#date}\""),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Allowed, c.Declined);
        const std::vector<Row> rows = Rows();
        // Fatal on purpose: the loop below uses the same index in both lists.
        ASSERT_EQ(rows.size(), c.Rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].Decline, c.Rows[i].Decline);
            EXPECT_EQ(rows[i].App, c.Rows[i].App);
            EXPECT_EQ(rows[i].Title, c.Rows[i].Title);
            EXPECT_EQ(rows[i].Text, c.Rows[i].Text);
        }
        // Nothing was edited, so reading the rows must give the lists back, with the two gedit
        // rows joined into one entry again.
        EXPECT_EQ(fDlg->AllowedApps(), c.AllowedOut);
        EXPECT_EQ(fDlg->DeclinedApps(), c.DeclinedOut);
    }
}

// The dialog keeps one row even when there is nothing to show. That row stands for no restriction,
// so it must add nothing to either list, and it offers neither adding nor deleting.
TEST_F(AppRestriction, AnEmptyListShowsOneEmptyRowThatRestrictsNothing)
{
    Open(QString(), QString());
    ASSERT_EQ(fDlg->Sections().size(), 1u);
    TAppGridSection *row = fDlg->Sections()[0];
    EXPECT_EQ(row->AppCombo->currentIndex(), 0);
    EXPECT_FALSE(row->HasValidRestriction());
    EXPECT_FALSE(row->AddBtn->isVisible());
    EXPECT_FALSE(row->DelBtn->isVisible());
    EXPECT_EQ(fDlg->AllowedApps(), QString());
    EXPECT_EQ(fDlg->DeclinedApps(), QString());
}

TEST_F(AppRestriction, RowsEditedByTheUserWriteTheirEntries)
{
    Open(QString(), QString());
    TAppGridSection *row = fDlg->Sections()[0];
    // The row shows the name with a capital letter, while the list below is written with the plain
    // "gedit".
    row->AppCombo->setCurrentIndex(row->AppCombo->findText(QStringLiteral("Gedit")));
    // Picked from the running windows: the program's titles are offered.
    EXPECT_GE(row->TitleEdit->findText(QStringLiteral("notes.txt")), 0);
    // "shell" is the title of the xterm window, so it must not be offered for gedit.
    EXPECT_LT(row->TitleEdit->findText(QStringLiteral("shell")), 0);
    EXPECT_TRUE(row->AddBtn->isVisible());
    EXPECT_EQ(fDlg->AllowedApps(), QStringLiteral("gedit"));
    row->TitleCombo->setCurrentIndex(TAppGridSection::tkStartsWith);
    // The placeholder is no title: the row restricts nothing until one is typed.
    EXPECT_FALSE(row->HasValidRestriction());
    // The program is still chosen, yet the entry disappears altogether. It must not fall back to
    // plain "gedit", which would cover every title of the program.
    EXPECT_EQ(fDlg->AllowedApps(), QString());
    // Selecting everything makes the first key replace the placeholder; otherwise the typed title
    // would be mixed with it.
    row->TitleEdit->lineEdit()->selectAll();
    QTest::keyClicks(row->TitleEdit->lineEdit(), QStringLiteral("Untitled"));
    EXPECT_EQ(fDlg->AllowedApps(), QStringLiteral("gedit \"Untitled*\""));

    // A second row by the add button, declining a typed program.
    QTest::mouseClick(row->AddBtn, Qt::LeftButton);
    ASSERT_EQ(fDlg->Sections().size(), 2u);
    TAppGridSection *second = fDlg->Sections()[1];
    // With two rows there is something to delete, and the add button is no longer shown on the
    // first row.
    EXPECT_TRUE(row->DelBtn->isVisible());
    EXPECT_FALSE(row->AddBtn->isVisible());
    // Index 1 of the condition is declined, so the name typed below goes into the declined list
    // and leaves the allowed one as it was.
    second->CondCombo->setCurrentIndex(1);
    // The entry for a typed name is looked up by its data, because its place depends on how many
    // programs are listed. Choosing it brings up NameEdit.
    second->AppCombo->setCurrentIndex(second->AppCombo->findData(int(TAppGridSection::avTyped)));
    ASSERT_TRUE(second->NameEdit->isVisible());
    QTest::keyClicks(second->NameEdit, QStringLiteral("kate"));
    EXPECT_EQ(fDlg->DeclinedApps(), QStringLiteral("kate"));
    EXPECT_EQ(fDlg->AllowedApps(), QStringLiteral("gedit \"Untitled*\""));
}

// A row without a title already covers every title of its program, so patterns for the same
// program add nothing and must not appear in the entry.
TEST_F(AppRestriction, AWholeProgramRowCoversItsPatternedRowsInEitherOrder)
{
    const struct {
        const char *Name;
        bool WholeFirst;
    } cases[] = {{"whole first", true}, {"whole last", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(QStringLiteral("gedit \"notes.txt\""), QString());
        TAppGridSection *patterned = fDlg->Sections()[0];
        TAppGridSection *whole = fDlg->AddSection();
        whole->SetAllowedApp(QStringLiteral("gedit"), QString());
        // Without this branch the rows are pattern, then whole program. With it the first row is
        // replaced by a new pattern at the end, which turns the order round.
        if (c.WholeFirst) {
            // The patterned row again after the whole one.
            TAppGridSection *again = fDlg->AddSection();
            again->SetAllowedApp(QStringLiteral("gedit"), QStringLiteral("*x*"));
            fDlg->DeleteSection(patterned);
        }
        EXPECT_EQ(fDlg->AllowedApps(), QStringLiteral("gedit"));
    }
}

TEST_F(AppRestriction, ARefusedProgramNameIsToldAndTheListStays)
{
    Open(QString(), QStringLiteral("xterm"));
    TAppGridSection *row = fDlg->AddSection();
    row->CondCombo->setCurrentIndex(1);
    row->AppCombo->setCurrentIndex(row->AppCombo->findData(int(TAppGridSection::avTyped)));
    // The colon is not allowed in a program's name, so the row does not count as a restriction.
    QTest::keyClicks(row->NameEdit, QStringLiteral("bad:name"));
    EXPECT_FALSE(row->HasValidRestriction());
    QTest::mouseClick(fDlg->OkBtn, Qt::LeftButton);
    // OK is refused with one message that names the offending character. The window stays open and
    // its result stays 0, so a caller cannot take it for accepted.
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].contains(u':'));
    EXPECT_TRUE(fDlg->isVisible());
    EXPECT_EQ(fDlg->result(), 0);
    // The refused row is left out of the list but kept in the window, so the user can correct the
    // name instead of typing the row again.
    EXPECT_EQ(fDlg->DeclinedApps(), QStringLiteral("xterm"));
    EXPECT_EQ(fDlg->Sections().size(), 2u);
    // Corrected, it is taken.
    row->NameEdit->selectAll();
    QTest::keyClicks(row->NameEdit, QStringLiteral("badname"));
    QTest::mouseClick(fDlg->OkBtn, Qt::LeftButton);
    EXPECT_EQ(fDlg->result(), int(QDialog::Accepted));
    // The corrected name follows xterm because entries keep the order of their rows.
    EXPECT_EQ(fDlg->DeclinedApps(), QStringLiteral("xterm|badname"));
}

// A name needs at least two characters, as "a" fails and "ab" passes, and it may not consist of
// blanks alone, though a blank inside it is fine. Path separators, wildcards, quotes, angle
// brackets, the bar and the colon are refused; the bar and the quote also have a meaning in the
// lists themselves.
TEST_F(AppRestriction, TypedNamesFollowTheFileNameRules)
{
    const struct {
        const char *Name;
        bool Valid;
    } cases[] = {{"kate", true},      {"ab", true},     {"a", false},       {"NOTEPAD.EXE", true},
                 {"my app", true},    {"a/b", false},   {"a\\b", false},    {"x*", false},
                 {"what?", false},    {"q\"t", false},  {"<in", false},     {"out>", false},
                 {"pi|pe", false},    {"c:prog", false}, {"  ", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TAppGridSection::ValidTypedName(QString::fromUtf8(c.Name)), c.Valid) << c.Name;
}

TEST_F(AppRestriction, TheHighlightFrameLiesAroundTheRowOfTheTargetProgram)
{
    fDlg->Clear();
    // The target program and title are set before the lists go in, so they are already known when
    // the rows are filled. The second half below keeps the same order.
    fDlg->HighlightAllowed = true;
    fDlg->HighlightApp = QStringLiteral("gedit");
    fDlg->HighlightTitle = QStringLiteral("notes.txt");
    fDlg->SetAllowedApps(QStringLiteral("xterm|gedit \"Untitled*\" \"notes*\""));
    fDlg->SetDeclinedApps(QStringLiteral("kate"));
    fDlg->show();
    QApplication::processEvents();
    // One row for xterm, two for the patterns of gedit and one for kate. For the title "notes.txt"
    // the row "Untitled*" does not fit and "notes*" does, which is index 2.
    ASSERT_EQ(fDlg->Sections().size(), 4u);
    // The first row of gedit whose pattern matches the title.
    EXPECT_EQ(fDlg->HighlightedRow(), fDlg->Sections()[2]);
    TAppGridSection *row = fDlg->HighlightedRow();
    ASSERT_TRUE(row && fDlg->Highlight()->isVisible());
    const QRect r = row->geometry();
    // The frame is two pixels wider than the row on each side and exactly as high: a row from x 10
    // to 109 gets a frame from 8 to 111.
    EXPECT_EQ(fDlg->Highlight()->geometry(), r.adjusted(-2, 0, 2, 0));
    QWidget *panel = row->parentWidget();
    const QImage shot = panel->grab().toImage();
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/app_grid_highlight.png"));
    const double ratio = panel->devicePixelRatioF();
    // The grabbed picture is measured in device pixels, the geometry in logical ones. At a ratio
    // of 2 the point (10, 5) is read at (20, 10).
    const auto pixel = [&](int X, int Y) { return shot.pixelColor(int(X * ratio), int(Y * ratio)); };
    const QColor green(0, 128, 0);
    const int midY = r.center().y();
    // Left and right: the two pixels outside the row; top and bottom: its own first and last two lines.
    for (const QPoint p : {QPoint(r.left() - 2, midY), QPoint(r.left() - 1, midY), QPoint(r.right() + 1, midY),
                           QPoint(r.right() + 2, midY), QPoint(r.center().x(), r.top()),
                           QPoint(r.center().x(), r.top() + 1), QPoint(r.center().x(), r.bottom())})
        EXPECT_EQ(pixel(p.x(), p.y()), green) << p.x() << "," << p.y();
    // One pixel further out there must be no green, which proves that the frame's sides are two
    // pixels wide and that it does not reach above the row.
    for (const QPoint p : {QPoint(r.left() - 3, midY), QPoint(r.right() + 3, midY),
                           QPoint(r.center().x(), r.top() - 1)})
        EXPECT_NE(pixel(p.x(), p.y()), green) << p.x() << "," << p.y();

    // Without the title matching, no frame.
    fDlg->Clear();
    // "other" does not begin with "Untitled", so the right program alone is not enough for the
    // frame.
    fDlg->HighlightTitle = QStringLiteral("other");
    fDlg->SetAllowedApps(QStringLiteral("gedit \"Untitled*\""));
    EXPECT_EQ(fDlg->HighlightedRow(), nullptr);
    EXPECT_FALSE(fDlg->Highlight()->isVisible());
}

TEST_F(AppRestriction, DeletingTheOnlyRowEmptiesIt)
{
    Open(QStringLiteral("gedit"), QString());
    TAppGridSection *row = fDlg->Sections()[0];
    fDlg->DeleteSection(row);
    ASSERT_EQ(fDlg->Sections().size(), 1u);
    // The same object is emptied and kept, not replaced by a new one, so a pointer to the only row
    // stays valid.
    EXPECT_EQ(fDlg->Sections()[0], row);
    EXPECT_EQ(row->AppCombo->currentIndex(), 0);
    EXPECT_EQ(fDlg->AllowedApps(), QString());
}

// Checks the joining of entries without a window: rows are added one by one and Text gives the
// finished list.
TEST(AppListMerge, RowsMergeIntoOneEntryPerProgram)
{
    // An empty Name stands for any program. Whole marks a row without a title, whose Pattern is
    // empty here.
    struct Row {
        const char *Name, *Pattern;
        bool Whole;
    };
    const struct Case {
        const char *What;
        std::vector<Row> Rows;
        const char *List;
    } cases[] = {
        {"two titles of one program", {{"gedit", "a", false}, {"gedit", "b*", false}}, "gedit \"a\" \"b*\""},
        {"the same title in another case once", {{"gedit", "Notes", false}, {"GEDIT", "notes", false}},
         "gedit \"Notes\""},
        {"whole program after a title", {{"gedit", "a", false}, {"gedit", "", true}}, "gedit"},
        {"whole program before a title", {{"gedit", "", true}, {"gedit", "a", false}}, "gedit"},
        {"programs keep their order", {{"xterm", "", true}, {"gedit", "x", false}, {"kate", "", true}},
         "xterm|gedit \"x\"|kate"},
        {"titles of any program", {{"", "*Mail*", false}, {"", "Inbox", false}}, " \"*Mail*\" \"Inbox\""},
        {"a quote in a title is doubled", {{"gedit", "say \"hi\"", false}}, "gedit \"say \"\"hi\"\"\""},
        {"nothing", {}, ""},
    };
    // Each case gets a new merge, as entries add up in it. Names and titles are compared without
    // regard to case and the first spelling is kept: "gedit" with "Notes", then "GEDIT" with
    // "notes", leaves just gedit "Notes".
    for (const Case &c : cases) {
        TAppListMerge merge;
        for (const Row &r : c.Rows)
            merge.Add(QString::fromUtf8(r.Name), QString::fromUtf8(r.Pattern), r.Whole);
        EXPECT_EQ(merge.Text(), QString::fromUtf8(c.List)) << c.What;
    }
}
