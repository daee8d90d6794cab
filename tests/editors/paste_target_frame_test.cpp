// The output-target editor and the attachment dialog offscreen: stored
// values shown in the controls and read back, as the phrase editor uses them.
#include "editors/item_dialogs.h"
#include "editors/paste_target_frame.h"
#include "file_fixture.h"
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_edit_frame.h"
#include "phrasedata/data_utils.h"
#include "ui/button_edit.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{
// A target editor over a fixed window list, as a user's desktop shows it.
struct TargetEditor {
    TPasteTargetFrame Frame;
    int Mail = 1;
    int ListCount = 0;
    // The hooks are set before the frame is shown and capture this, so a TargetEditor must stay
    // where it was built and not be copied or moved. MailMode reads Mail at each call, and
    // ListCount tells how often the frame asked for the windows.
    explicit TargetEditor(int MailMode = 1) : Mail(MailMode)
    {
        Frame.MailMode = [this] { return Mail; };
        Frame.ListWindows = [this](QStringList &List) {
            ++ListCount;
            List = {QStringLiteral("/usr/bin/gedit=Untitled Document 1"),
                    QStringLiteral("/usr/lib/firefox/firefox=Mail - Inbox")};
        };
        // Only gedit has titles: an empty filter or a part of "/usr/bin/gedit" gives two of them,
        // any other program gets an empty list.
        Frame.ListTitles = [](QStringList &List, const QString &Filter) {
            List.clear();
            if (Filter.isEmpty() || QStringLiteral("/usr/bin/gedit").contains(Filter))
                List << QStringLiteral("Untitled Document 1") << QStringLiteral("notes.txt");
        };
        Frame.resize(700, 30);
        Frame.show();
    }
    // The target goes in before its parameters because the same text means different things per
    // target: "x|y" is a program and a title for target 2, but a recipient and a flag for target
    // 5.
    void Load(int Target, const QString &Params)
    {
        Frame.SetExecTarget(Target);
        Frame.SetExecTargetParams(Params);
    }
};
} // namespace

TEST(PasteTargetFrame, StoredTargetsAreShownAndReadBack)
{
    // Target 2 stores "program|title" with "*" for any title, and the program comes back in lower
    // case. Target 5 stores "recipient|flag|file|file…", where -1 means send at once and "||" is a
    // bar inside the recipient. With mail mode 2 the flag is written as 0 although AutoSend()
    // still reports true, and target 0 reads back as 1.
    const struct {
        int target;
        const char *params;
        int mail;
        int readTarget;
        const char *read;
        bool empty, autoSend;
        const char *attach;
    } cases[] = {
        {2, "|*", 1, 2, "|*", true, false, ""},
        {2, "", 1, 2, "|*", true, false, ""},
        {2, "GEdit|Notes", 1, 2, "gedit|Notes", false, false, ""},
        {2, "firefox|*", 1, 2, "firefox|*", false, false, ""},
        {5, "R", 1, 5, "R|0", false, false, ""},
        {5, "R|-1|A|B", 1, 5, "R|-1|A|B", false, true, "A|B"},
        {5, "R|-1|A|B", 2, 5, "R|0|A|B", false, true, "A|B"},
        {5, "a||b|0", 1, 5, "a||b|0", false, false, ""},
        {4, "", 1, 4, "", false, false, ""},
        {4, "/tmp/{#datetime -f yyyy}.txt", 1, 4, "/tmp/{#datetime -f yyyy}.txt", false, false, ""},
        {0, "", 1, 1, "", false, false, ""},
        {3, "", 1, 3, "", false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.params << " mail " << c.mail);
        TargetEditor e(c.mail);
        e.Load(c.target, QString::fromUtf8(c.params));
        EXPECT_EQ(e.Frame.ExecTarget(), c.readTarget);
        EXPECT_EQ(e.Frame.ExecTargetParams(), QString::fromUtf8(c.read));
        EXPECT_EQ(e.Frame.IsEmpty(), c.empty);
        EXPECT_EQ(e.Frame.AutoSend(), c.autoSend);
        EXPECT_EQ(e.Frame.Attachments(), QString::fromUtf8(c.attach));
        EXPECT_EQ(e.Frame.AutoSendBtn->isVisibleTo(&e.Frame), c.readTarget == 5 && c.mail == 1);
        EXPECT_EQ(e.Frame.ParamEdit->isVisibleTo(&e.Frame), c.readTarget == 4 || c.readTarget == 5);
        EXPECT_EQ(e.Frame.AppCombo->isVisibleTo(&e.Frame), c.readTarget == 2);
    }
}

TEST(PasteTargetFrame, AnEmptyFileOrMailFieldShowsItsGreyHintInTheMacroField)
{
    // The field the program installs: the macro editor of the macro dialogs.
    InstallMacroDialogs();
    // A local object puts the factory back, so it happens even when an ASSERT leaves the test
    // early. InstallMacroDialogs() has to come before the first TargetEditor, whose parameter
    // field takes its macro editor while it is built.
    struct Restore {
        ~Restore() { MacroEditorFactory() = {}; }
    } restore;
    const struct {
        int target;
        const char *params;
        const char *shown; // the field's text as the user sees it
        bool hint;
        const char *read;
    } cases[] = {
        {4, "", "File name (may contain macros)", true, ""},
        {5, "", "Mail recipient", true, "|0"},
        {4, "/tmp/a.txt", "/tmp/a.txt", false, "/tmp/a.txt"},
        {5, "ann@example.org|0", "ann@example.org", false, "ann@example.org|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.params);
        TargetEditor e;
        auto *field = qobject_cast<TMacroEditFrame *>(e.Frame.ParamEdit->MacroEditor());
        ASSERT_TRUE(field);
        e.Load(c.target, QString::fromUtf8(c.params));
        ASSERT_TRUE(field->isVisibleTo(&e.Frame));
        EXPECT_EQ(field->HintMode(), c.hint);
        EXPECT_EQ(field->Editor()->toPlainText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(e.Frame.ExecTargetParams(), QString::fromUtf8(c.read));
        // The hint is really the text of the editor, so the value must be checked separately: it
        // has to be empty whenever the hint shows, or "Mail recipient" would be stored as an
        // address.
        EXPECT_EQ(e.Frame.ParamEdit->Value().isEmpty(), c.hint);
        if (c.hint) {
            // Grey: the disabled text colour.
            EXPECT_EQ(field->Editor()->palette().color(QPalette::Text),
                      field->Editor()->palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
    // Typing into the field ends the hint; the typed text is the value.
    TargetEditor e;
    auto *field = qobject_cast<TMacroEditFrame *>(e.Frame.ParamEdit->MacroEditor());
    e.Load(4, QString());
    e.Frame.activateWindow();
    // Activation and focus arrive through the event loop, so each is waited for before the keys
    // are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.Frame));
    field->Editor()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->Editor()->hasFocus(); }));
    QTest::keyClicks(field->Editor(), QStringLiteral("out.txt"));
    EXPECT_FALSE(field->HintMode());
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("out.txt"));
}

TEST(PasteTargetFrame, ApplicationsAreMatchedAddedOnceOrTyped)
{
    TargetEditor e;
    e.Load(2, QStringLiteral("|*"));
    // Any application, two windows' programs, and other application.
    EXPECT_EQ(e.Frame.AppCombo->currentIndex(), 0);
    EXPECT_EQ(e.Frame.TitleEdit->currentIndex(), 0);
    EXPECT_EQ(e.Frame.Apps.size(), 2);
    const int entries = e.Frame.AppCombo->count();
    // A program without a window: one entry, before the last two, for both loads.
    e.Load(2, QStringLiteral("Writer|Report"));
    EXPECT_EQ(e.Frame.AppCombo->count(), entries + 1);
    // With N entries before, the count becomes N + 1, the last two entries move to N - 1 and N,
    // and the added program takes N - 2.
    EXPECT_EQ(e.Frame.AppCombo->currentIndex(), entries - 2);
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("writer|Report"));
    // "writer" finds the entry made for "Writer", so a second load in another case adds no
    // duplicate.
    e.Load(2, QStringLiteral("writer|Other"));
    EXPECT_EQ(e.Frame.AppCombo->count(), entries + 1);
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("writer|Other"));
    // The window list was fetched once for all the loads above; a fetch per load would raise this
    // count.
    EXPECT_EQ(e.ListCount, 1);
    // A typed program name loses the characters no file name has.
    e.Frame.AppCombo->setCurrentIndex(e.Frame.AppCombo->count() - 1);
    ASSERT_TRUE(e.Frame.AppCombo->isEditable());
    e.Frame.AppCombo->setEditText(QStringLiteral("my:app?"));
    e.Frame.TitleEdit->setCurrentIndex(0);
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("myapp|*"));
    // A chosen window title is kept as typed.
    e.Frame.AppCombo->setCurrentIndex(2);
    EXPECT_EQ(e.Frame.TitleEdit->itemText(1), QStringLiteral("Untitled Document 1"));
    e.Frame.TitleEdit->setCurrentIndex(2);
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("gedit|notes.txt"));
}

TEST(PasteTargetFrame, FilesAndAttachmentsByDropAndBrowse)
{
    const auto files = [](const QStringList &Paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &p : Paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    };
    // Target 4 takes files, target 5 takes them only in mail modes 1 and 2, and the other targets
    // refuse the drag already on entering.
    const struct {
        int target, mail;
        bool accepted;
    } drops[] = {{1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 1, true}, {5, 1, true}, {5, 0, false},
                 {5, 3, false}, {5, 2, true}};
    for (const auto &d : drops) {
        SCOPED_TRACE(testing::Message() << d.target << " mail " << d.mail);
        TargetEditor e(d.mail);
        // "/old" is there so that a drop which appended instead of replacing would be noticed.
        e.Load(d.target, d.target == 5 ? QStringLiteral("to@example.org|0|/old") : QString());
        auto data = files({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&e.Frame, &enter);
        EXPECT_EQ(enter.isAccepted(), d.accepted);
        if (!d.accepted)
            continue;
        // Both copy and link are offered; the frame has to pick link, so that the source program
        // never takes the drop for a move or copy of the file.
        EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&e.Frame, &drop);
        // Mail: exactly the dropped files; file: the first one.
        EXPECT_EQ(e.Frame.ExecTargetParams(), d.target == 5 ? QStringLiteral("to@example.org|0|/tmp/a.pdf|/tmp/b.pdf")
                                                            : QStringLiteral("/tmp/a.pdf"));
    }
    // Browsing: the chosen file; the attachment dialog's answer, or the old
    // list when it is cancelled.
    TargetEditor e;
    e.Load(4, QString());
    e.Frame.ChooseFile = [] { return QStringLiteral("/tmp/chosen.txt"); };
    e.Frame.BrowseBtn->click();
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("/tmp/chosen.txt"));
    e.Load(5, QStringLiteral("me|0|/tmp/one"));
    bool ok = false;
    // Changes Value even when it answers false. The first click then proves that a cancelled
    // dialog's text is thrown away, the second that the same text is taken once ok is true.
    e.Frame.ChooseAttachments = [&](QString &Value) {
        EXPECT_EQ(Value, QStringLiteral("/tmp/one"));
        Value = QStringLiteral("/tmp/two");
        return ok;
    };
    e.Frame.BrowseBtn->click();
    EXPECT_EQ(e.Frame.Attachments(), QStringLiteral("/tmp/one"));
    ok = true;
    e.Frame.BrowseBtn->click();
    EXPECT_EQ(e.Frame.Attachments(), QStringLiteral("/tmp/two"));
    // A missing attachment file is pointed out on the button.
    EXPECT_TRUE(e.Frame.BrowseBtn->property("attachmentsMissing").toBool());
    // The auto-send toggle is written as -1.
    e.Frame.AutoSendBtn->click();
    EXPECT_EQ(e.Frame.ExecTargetParams(), QStringLiteral("me|-1|/tmp/two"));
    // A "|" typed into the mail parameters keeps the flag and attachments in place.
    e.Frame.ParamEdit->SetValue(QStringLiteral("a|b"));
    const QString written = e.Frame.ExecTargetParams();
    EXPECT_EQ(written, QStringLiteral("a||b|-1|/tmp/two"));
    TargetEditor again;
    again.Load(5, written);
    EXPECT_EQ(again.Frame.ParamEdit->Value(), QStringLiteral("a|b"));
    EXPECT_TRUE(again.Frame.AutoSend());
    EXPECT_EQ(again.Frame.Attachments(), QStringLiteral("/tmp/two"));
}

TEST(SelAttachDlg, FilesOrAttachmentPhrasesAsOneValue)
{
    FileFixture fx;
    TQozFile *file = fx.NewFile();
    TQozPhrase *attachment = FileFixture::AddPhrase(file, QStringLiteral("Terms"), QStringLiteral("x"));
    // The icon is the only thing that marks a phrase as an attachment here; the second phrase
    // keeps its default icon and must not count as one.
    attachment->SetIconIndex(TSelAttachDlg::kAttachmentIcon);
    TQozPhrase *ordinary = FileFixture::AddPhrase(file, QStringLiteral("Other"), QStringLiteral("y"));
    // Lets a path inside a macro be resolved to its phrase. SetValue() needs this to tell an
    // attachment phrase from an ordinary one, and the hook is global, so it is cleared at the end.
    DataPathHook() = [&](const QString &Path, bool Active) { return fx.main->FindDataByPath(Path, Active); };
    // Empty: file mode, both fields empty, OK gives the empty text.
    {
        TSelAttachDlg dlg;
        dlg.SetValue(QString());
        EXPECT_TRUE(dlg.FileRadio->isChecked());
        EXPECT_EQ(dlg.Value(), QString());
    }
    // Two files, then two more: four paths.
    {
        QList<QStringList> picks = {{QStringLiteral("/a"), QStringLiteral("/b")},
                                    {QStringLiteral("/c"), QStringLiteral("/d")}};
        // Each click takes the next pair from the list, so four paths in the value show that a
        // second choice is added to the first.
        AttachmentFileChooser() = [&](QWidget *) { return picks.takeFirst(); };
        TSelAttachDlg dlg;
        dlg.BrowseBtn->click();
        dlg.BrowseBtn->click();
        EXPECT_EQ(dlg.Value(), QStringLiteral("/a|/b|/c|/d"));
        AttachmentFileChooser() = nullptr;
    }
    // Phrases: their insert macros; a stored macro of an attachment phrase
    // opens in phrase mode, one of another phrase in file mode.
    {
        AttachmentPhraseChooser() = [&](QWidget *) { return QList<TCustomQozData *>{attachment}; };
        TSelAttachDlg dlg;
        EXPECT_TRUE(dlg.SelPhraseBtn->isEnabled());
        dlg.SelPhraseBtn->click();
        const QString macro = QStringLiteral("{#insert -id ") + attachment->GetUniqueDataPath() +
                              QStringLiteral(" -variablename Terms}");
        EXPECT_TRUE(dlg.PhraseRadio->isChecked());
        EXPECT_EQ(dlg.Value(), macro);
        TSelAttachDlg reopened;
        reopened.SetValue(macro);
        EXPECT_TRUE(reopened.PhraseRadio->isChecked());
        // Phrase mode with an empty phrase field drops the attachments.
        reopened.PhraseEdit->SetValue(QString());
        EXPECT_EQ(reopened.Value(), QString());
        TSelAttachDlg other;
        // A well-formed insert macro, but of a phrase without the attachment icon, has to open in
        // file mode.
        other.SetValue(TSelAttachDlg::AttachmentMacro(ordinary));
        EXPECT_TRUE(other.FileRadio->isChecked());
        AttachmentPhraseChooser() = nullptr;
    }
    // Cancelled: the value given; OK: the dialog's value.
    {
        // Each scripted answer lives in its own block, so it is gone before the next dialog is
        // answered.
        ScriptedModal cancel([](QDialog &) { return int(QDialog::Rejected); });
        EXPECT_EQ(SelectAttachments(QStringLiteral("/kept")), QStringLiteral("/kept"));
    }
    {
        ScriptedModal ok([](QDialog &D) {
            static_cast<TSelAttachDlg &>(D).FileEdit->SetValue(QStringLiteral("/new"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(SelectAttachments(QStringLiteral("/kept")), QStringLiteral("/new"));
    }
    DataPathHook() = nullptr;
}
