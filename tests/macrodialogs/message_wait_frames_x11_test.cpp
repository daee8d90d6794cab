// The message-box, wait and document-generator dialogs on the display, as a
// user meets them in the host dialog: a button of the box linked to a phrase
// through the item picker (clicked, searched by its name and chosen with the
// keys), the window list of the wait dialog with the window of a running
// program, and the document generator's start folder chosen in the picker.
#include "dialogs/data_select.h"
#include "macrodialogs/calendar_msgbox_frames.h"
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/mouse_wait_frames.h"
#include "macrodialogs/output_loop_frames.h"
#include "macros/macro_dialog_runner.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "tools/text_target_client.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/search_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{
// Gives the window 200 ms to paint and then writes a PNG to BVX_SCREENSHOT_DIR, or to the
// temporary folder if that is not set. The result of saving is not checked, so a picture that
// cannot be written does not fail a test.
void Save(QWidget *W, const char *Name)
{
    QTest::qWait(200);
    W->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + QLatin1String(Name) +
                   QStringLiteral(".png"));
}

// Each test calls this before it opens a dialog, since it sets up the language texts and installs
// the macro dialogs that ShowMacroDialog is then asked for.
void UseProgramTexts()
{
    AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    AppLanguage().SetCurrentLanguage(0);
    InstallMacroDialogs();
}

// Copies the entries out of the combo box, so they can still be compared once the dialog is gone.
QStringList Items(const QComboBox *C)
{
    QStringList out;
    for (int i = 0; i < C->count(); ++i)
        out << C->itemText(i);
    return out;
}
} // namespace

TEST(MessageWaitFramesOnDisplay, AYesButtonLinkedThroughThePickerWritesItsPhrase)
{
    UseProgramTexts();
    TreeFixture t;
    TQozFolder *folder = t.Folder(t.file, QStringLiteral("Answers"));
    TQozPhrase *yes = t.Phrase(folder, QStringLiteral("Gladly accepted"), QStringLiteral("Yes, gladly."));
    t.Phrase(folder, QStringLiteral("Politely declined"), QStringLiteral("No, thanks."));
    // The ID has to be set before IDStr is taken, because that text is both what the path lookup
    // answers to and what the finished macro must contain.
    yes->SetID(4711);
    const QString yesKey = yes->IDStr();
    // The program's lookups: an empty autotext is the main file.
    DataAutotextHook() = [&](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text.isEmpty())
            List.push_back(t.main.get());
    };
    // Only the key of the Yes phrase is known here; any other path finds nothing.
    DataPathHook() = [&](const QString &Path, bool) -> TCustomQozData * { return Path == yesKey ? yes : nullptr; };

    bool picked = false, hostShown = false;
    // The runner takes the place of the modal loop and plays the user for two dialogs. The host
    // comes first; the click on its label calls the runner again, nested, with the picker, which
    // is finished before that click returns. What the lambda returns is the dialog's modal result.
    SetModalRunner([&](QDialog &D) {
        if (auto *p = qobject_cast<TDataSelectDlg *>(&D)) {
            p->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
            p->EnsureTree();
            // The user types part of the name and takes the first match.
            p->FindEdit->SetFocus();
            // The small letters are meant to find "Gladly accepted", so the search has to ignore
            // case. The other phrase does not contain the word.
            QTest::keyClicks(p->FindEdit->Edit, QStringLiteral("gladly"));
            // The search needs time to follow the typing; Down pressed at once could arrive before
            // there is a match to move to.
            QTest::qWait(600);
            QTest::keyClick(p->FindEdit->Edit, Qt::Key_Down);
            Save(p, "brevantix_msgbox_picker");
            EXPECT_EQ(p->SelectedData(), yes);
            QTest::mouseClick(p->OKBtn, Qt::LeftButton);
            picked = true;
            return p->result();
        }
        auto *host = qobject_cast<TMacroInsertDialog *>(&D);
        // Any other dialog is cancelled at once, so an unexpected one cannot leave the test
        // waiting for a user.
        if (!host)
            return int(mrCancel);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host));
        auto *f = qobject_cast<TMsgBoxDlg *>(host->Frame());
        // ASSERT_NE cannot be used here, as it returns without a value and this lambda returns an
        // int. Hence the expectation followed by an early return.
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(mrCancel);
        // A box with a text only is an OK box; the user makes it Yes/No/Cancel.
        EXPECT_EQ(f->Mode(), 2);
        f->ModeCombo->setFocus();
        // Home moves to the first entry, which is Yes/No/Cancel, so the mode goes from 2 to 0.
        QTest::keyClick(f->ModeCombo, Qt::Key_Home);
        EXPECT_EQ(f->Mode(), 0);
        // Button 1 (Yes) has no phrase yet; its label opens the picker.
        EXPECT_TRUE(f->IdLbl[0]->isVisible());
        QTest::mouseClick(f->IdLbl[0], Qt::LeftButton);
        // The click has only returned after the picker closed, so the choice is already in the
        // frame. The label now shows the phrase's name, while the macro will carry its key.
        EXPECT_EQ(f->ButtonData(0), yes);
        EXPECT_EQ(f->IdLbl[0]->text(), QStringLiteral("Gladly accepted"));
        EXPECT_TRUE(f->ClearBtn[0]->isVisible());
        Save(host, "brevantix_msgbox_dialog_linked");
        hostShown = true;
        QTest::mouseClick(host->OKBtn, Qt::LeftButton);
        return host->result();
    });
    QString result;
    const bool ok =
        ShowMacroDialog(15, false, false, result, 0, false, QString(), QString(), QStringLiteral("-text Continue?"));
    // The runner and both hooks hold references to locals of this test. They are taken out before
    // ASSERT_TRUE(ok), because a failing assertion leaves the test at once and they would outlive
    // what they refer to.
    SetModalRunner({});
    DataAutotextHook() = nullptr;
    DataPathHook() = nullptr;
    // The expectations inside the runner count only if it got that far. These flags fail the test
    // when a dialog never came up or was left early.
    EXPECT_TRUE(hostShown);
    EXPECT_TRUE(picked);
    ASSERT_TRUE(ok);
    // Only the first button was linked, so -yesid carries a key while -no and -cancel stand alone.
    EXPECT_EQ(result, QStringLiteral("{#msgbox -text Continue? -yesid ") + yesKey + QStringLiteral(" -no -cancel}"));
}

TEST(MessageWaitFramesOnDisplay, TheWaitDialogListsTheTitleOfARunningProgram)
{
    UseProgramTexts();
    const QString title = QStringLiteral("Order form – text target");
    // The target must live as long as the dialog is used, since its window has to be on the
    // display when the list is filled. It ends with the test.
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, title);
    ASSERT_NE(target.Window(), 0u);
    QStringList titles;
    QString result;
    SetModalRunner([&](QDialog &D) {
        auto *host = qobject_cast<TMacroInsertDialog *>(&D);
        if (!host)
            return int(mrCancel);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host));
        auto *f = qobject_cast<TMacroDlgWaitFor *>(host->Frame());
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(mrCancel);
        EXPECT_EQ(f->Kind(), int(TMacroDlgWaitFor::wkWindow));
        // Taken before anything is chosen, and kept outside the lambda for the checks after the
        // dialog has closed.
        titles = Items(f->TitleEdit);
        // The user takes the program's title from the list, whole.
        const int at = f->TitleEdit->findText(title);
        EXPECT_GE(at, 0);
        f->TitleEdit->setFocus();
        f->TitleEdit->setCurrentIndex(at);
        // The macro came in as *Notepad*, a title with a star at both ends. Entry 0 is the exact
        // title, so the chosen text is written without stars.
        f->TitleCombo->setCurrentIndex(0);
        Save(host, "brevantix_waitfor_window_list");
        QTest::mouseClick(host->OKBtn, Qt::LeftButton);
        return host->result();
    });
    const bool ok = ShowMacroDialog(83, false, false, result, 0, false, QString(), QString(),
                                    QStringLiteral("-window *Notepad* -timeout 5000"));
    SetModalRunner({});
    EXPECT_TRUE(titles.contains(title)) << titles.join(u'|').toStdString();
    // Each title once.
    EXPECT_EQ(titles.count(title), 1);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(result.startsWith(QStringLiteral("{#waitfor -window ") + title)) << result.toStdString();
    // The time-out was not touched in the dialog and must come through next to the changed title.
    EXPECT_TRUE(result.contains(QStringLiteral("-timeout 5000"))) << result.toStdString();
}

TEST(MessageWaitFramesOnDisplay, TheDocumentGeneratorsStartFolderIsChosenInThePicker)
{
    UseProgramTexts();
    TreeFixture t;
    TQozFolder *letters = t.Folder(t.file, QStringLiteral("Letters"));
    t.Phrase(letters, QStringLiteral("Reminder"), QStringLiteral("Please pay."));
    DataAutotextHook() = [&](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text.isEmpty())
            List.push_back(t.main.get());
    };
    QString caption;
    // As with the message box, the runner is entered twice: for the host, and nested inside the
    // label's click for the picker.
    SetModalRunner([&](QDialog &D) {
        if (auto *p = qobject_cast<TDataSelectDlg *>(&D)) {
            p->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
            p->EnsureTree();
            caption = p->windowTitle();
            p->FindEdit->SetFocus();
            QTest::keyClicks(p->FindEdit->Edit, QStringLiteral("letters"));
            QTest::qWait(600);
            QTest::keyClick(p->FindEdit->Edit, Qt::Key_Down);
            // Here the folder itself is a valid choice, not just a phrase within it.
            EXPECT_EQ(p->SelectedData(), letters);
            QTest::mouseClick(p->OKBtn, Qt::LeftButton);
            return p->result();
        }
        auto *host = qobject_cast<TMacroInsertDialog *>(&D);
        if (!host)
            return int(mrCancel);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host));
        auto *f = qobject_cast<TMacroDlgDocgen *>(host->Frame());
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(mrCancel);
        // The header came in by its option; the start folder has none yet.
        EXPECT_EQ(f->DescEdit->text(), QStringLiteral("Invoice"));
        EXPECT_TRUE(f->StartFldrIdLbl->isVisible());
        // The clear button is hidden as long as no folder is linked and appears with the choice
        // below.
        EXPECT_FALSE(f->ClearStartFldrBtn->isVisible());
        QTest::mouseClick(f->StartFldrIdLbl, Qt::LeftButton);
        EXPECT_EQ(f->StartFldrIdLbl->text(), QStringLiteral("Letters"));
        EXPECT_TRUE(f->ClearStartFldrBtn->isVisible());
        // The output file: ticked, then named.
        QTest::mouseClick(f->FileCheck, Qt::LeftButton, {}, QPoint(6, f->FileCheck->height() / 2));
        // The name field becomes usable with the tick. Nothing is typed into it, so the macro ends
        // in a bare -file.
        EXPECT_TRUE(f->FileEdit->isEnabled());
        Save(host, "brevantix_docgen_dialog");
        QTest::mouseClick(host->OKBtn, Qt::LeftButton);
        return host->result();
    });
    QString result;
    const bool ok =
        ShowMacroDialog(93, false, false, result, 0, false, QString(), QString(), QStringLiteral("-head Invoice"));
    SetModalRunner({});
    DataAutotextHook() = nullptr;
    // The caption was copied while the picker was open; it shows that the picker was asked for a
    // folder. It would be empty if the picker had never appeared.
    EXPECT_EQ(caption, QStringLiteral("Select the parent folder"));
    ASSERT_TRUE(ok);
    // The options are written in the frame's own order: the folder comes before -head, although
    // -head was there first. The folder is given by its unique path, not by the name on the label.
    EXPECT_EQ(result, QStringLiteral("{#docgen -phrasesfolderid ") + letters->GetUniqueDataPath() +
                          QStringLiteral(" -head Invoice -file}"));
}
