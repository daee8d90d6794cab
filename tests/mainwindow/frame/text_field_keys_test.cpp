// The main window's command keys and its text fields: while the find box or
// the phrase's description field has the focus, the keys reach the field
// (Delete, the clipboard keys, select all) and no command runs, neither a
// window command nor one of the ribbon's macro buttons, whose keys insert
// into the phrase editor only; back in a tree the commands have their keys
// again.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "ui/dialog_windows.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class TextFieldKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(false);
        fWnd->show();
        fWnd->activateWindow();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        fPhrase = test::AddItem(fFile, dtPhrase, "Greeting");
        fPhrase->SaveAllSQL(true);
        Settle();
        // Every command the window holds reports when it runs: its own, the
        // ribbon's (the macro buttons and their menus) and the editor's.
        const QList<QAction *> own = fWnd->ActionList();
        QSet<QAction *> all(own.begin(), own.end());
        for (QAction *a : fWnd->findChildren<QAction *>())
            all.insert(a);
        for (QAction *a : std::as_const(all))
            QObject::connect(a, &QAction::triggered, fWnd.get(),
                             [this, a] { fRan << a->objectName(); });
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fRan << QStringLiteral("question: ") + Text;
            return IDNO;
        });
        // A dialog a command opens is noted and closed.
        SetModalRunner([this](QDialog &D) {
            fRan << QStringLiteral("dialog: ") + D.windowTitle();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        SetMessageSink({});
        SetModalRunner({});
        fWnd.reset();
        Log.SetActive(false);
    }
    static void Settle() { test::SettleEvents(); }
    // The phrase selected in the list, its editor shown.
    void SelectPhrase()
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(fPhrase, true, true, false), 0);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        Settle();
    }
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fPhrase = nullptr;
    QStringList fRan;
};

} // namespace

TEST_F(TextFieldKeys, TheFocusedFieldGetsTheKeysOfWindowCommands)
{
    ASSERT_NO_FATAL_FAILURE(SelectPhrase());
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_TRUE(frame && frame->DescEdit);
    ASSERT_TRUE(fWnd->MainPopups() && fWnd->MainPopups()->FindEdit);
    QLineEdit *find = fWnd->MainPopups()->FindEdit->Edit;
    ASSERT_TRUE(find);

    struct Field {
        const char *name;
        QLineEdit *edit;
    };
    const Field fields[] = {{"find box", find}, {"description", frame->DescEdit}};
    // The ribbon shows the editor's tab with its macro buttons, as after
    // work in the editor.
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_TRUE(ribbon);
    const int edit = ribbon->TabIndex(QStringLiteral("RibbonTabEdit"));
    ASSERT_GE(edit, 0);
    ribbon->setCurrentIndex(edit);
    Settle();
    struct Case {
        const char *name;
        // What the field holds and where its caret is before the keys.
        QString before;
        int caret;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        QString after;
    };
    const std::vector<Case> cases = {
        {"Delete takes the letter after the caret",
         QStringLiteral("abc"),
         0,
         {{Qt::Key_Delete, Qt::NoModifier}},
         QStringLiteral("bc")},
        {"Shift+Delete cuts the selection",
         QStringLiteral("abc"),
         0,
         {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Delete, Qt::ShiftModifier}},
         QStringLiteral("bc")},
        {"Ctrl+A selects the text, a letter replaces it",
         QStringLiteral("abc"),
         1,
         {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Z, Qt::NoModifier}},
         QStringLiteral("z")},
        {"Ctrl+X and Ctrl+V move the text",
         QStringLiteral("abc"),
         0,
         {{Qt::Key_Right, Qt::ShiftModifier},
          {Qt::Key_X, Qt::ControlModifier},
          {Qt::Key_End, Qt::NoModifier},
          {Qt::Key_V, Qt::ControlModifier}},
         QStringLiteral("bca")},
        {"Ctrl+C copies, Ctrl+V pastes",
         QStringLiteral("ab"),
         0,
         {{Qt::Key_Right, Qt::ShiftModifier},
          {Qt::Key_C, Qt::ControlModifier},
          {Qt::Key_End, Qt::NoModifier},
          {Qt::Key_V, Qt::ControlModifier}},
         QStringLiteral("aba")},
        {"keys the field does not use do nothing",
         QStringLiteral("ab"),
         1,
         {{Qt::Key_Left, Qt::AltModifier},
          {Qt::Key_Right, Qt::AltModifier},
          {Qt::Key_F5, Qt::NoModifier},
          {Qt::Key_F5, Qt::ShiftModifier},
          {Qt::Key_F1, Qt::NoModifier},
          {Qt::Key_N, Qt::ControlModifier},
          {Qt::Key_O, Qt::ControlModifier},
          {Qt::Key_Return, Qt::AltModifier}},
         QStringLiteral("ab")},
        // The keys of the macro buttons insert into the phrase editor only.
        {"the macro keys do nothing in the field",
         QStringLiteral("ab"),
         1,
         {{Qt::Key_R, Qt::ControlModifier},
          {Qt::Key_G, Qt::ControlModifier},
          {Qt::Key_O, Qt::ControlModifier},
          {Qt::Key_M, Qt::ControlModifier},
          {Qt::Key_L, Qt::ControlModifier},
          {Qt::Key_I, Qt::ControlModifier}},
         QStringLiteral("ab")},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            f.edit->setFocus(Qt::MouseFocusReason);
            Settle();
            ASSERT_EQ(QApplication::focusWidget(), f.edit);
            f.edit->setText(c.before);
            f.edit->setCursorPosition(c.caret);
            fRan.clear();
            for (const auto &[key, modifiers] : c.keys)
                QTest::keyClick(f.edit, Qt::Key(key), modifiers);
            Settle();
            if (f.edit == find)
                EXPECT_EQ(fWnd->MainPopups()->FindEdit->Text(), c.after);
            else
                EXPECT_EQ(f.edit->text(), c.after);
            EXPECT_TRUE(fRan.isEmpty()) << fRan.join(u", ").toStdString();
        }
        // The text it held goes, so the next field starts from the list.
        f.edit->clear();
        Settle();
    }
    // The phrase is where it was.
    EXPECT_EQ(fPhrase->ParentData(), static_cast<TCustomQozFolder *>(fFile));
    EXPECT_FALSE(fPhrase->IsInTrash());

    // In the phrase editor the macro keys are the editor's: Ctrl+D asks for
    // the date macro to put in.
    ASSERT_NO_FATAL_FAILURE(SelectPhrase());
    ASSERT_TRUE(frame->RichMemo);
    frame->RichMemo->setFocus(Qt::MouseFocusReason);
    Settle();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == frame->RichMemo || frame->RichMemo->isAncestorOf(focus)))
        << (focus ? focus->metaObject()->className() : "no focus");
    fRan.clear();
    QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(fRan, QStringList{QStringLiteral("dialog: Datetime")});

    // Back in the list, Delete is the window's command again.
    ASSERT_NO_FATAL_FAILURE(SelectPhrase());
    fRan.clear();
    QTest::keyClick(fWnd->PhraseViews()->PhrasesTree(), Qt::Key_Delete);
    Settle();
    EXPECT_TRUE(fRan.contains(QStringLiteral("DelAct"))) << fRan.join(u", ").toStdString();
}
