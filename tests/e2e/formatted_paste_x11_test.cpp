// A formatted phrase expanded into a formatted field of another application:
// the real program evaluates its macros in place and pastes formatted text,
// so the bold word arrives bold and no macro code arrives at all.
#include "e2e_keyboard.h"
#include "e2e_rich.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "phrasefiles/global_variables.h"
#include "e2e_xdotool.h"
#include "support/screen_grab.h"
#include "platform/richtext/rich_text_edit.h"
#include "tools/text_target_client.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <QDir>
#include <QSet>
#include <QThread>

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Focuses the target's formatted field and types Trigger into it key by key,
// each key seen there before the next, then the blank that expands it.
void TypeTriggerIntoRichField(const TProgramRun &Program, TTextTarget &Target, TKeyboard &Keys,
                              const QString &Trigger)
{
    // Made before the focus moves, so that an activation the program notices at once is not missed
    // by the wait further down.
    const TActivationSeen seen(Program, Target.Window());
    ASSERT_TRUE(Keys.Open());
    ASSERT_TRUE(Target.FocusRich());
    Keys.SetActiveWindow(Target.Window());
    ASSERT_TRUE(seen.Wait());
    QString shown;
    // The field must hold exactly what has been typed so far: "f", then "fr", then "frb". Text
    // left over from before would make the first comparison fail, so the field has to be empty
    // when this starts.
    for (const QChar c : Trigger) {
        Keys.Type(c.toLatin1());
        shown += c;
        ASSERT_TRUE(Target.Wait([&] { return PlainOf(Target.RichHtml()) == shown; }))
            << PlainOf(Target.RichHtml()).toStdString();
    }
    // The blank is not waited for, because the program may take it back together with the
    // abbreviation as soon as it arrives. The caller waits for the result instead.
    Keys.Type(' ');
}

} // namespace

TEST(FormattedPasteOnDisplay, BoldWordAndEvaluatedMacroArriveAsFormattedText)
{
    // Declared before the session, so it is destroyed after it and the phrase file stays on disk
    // for as long as the program runs.
    QTemporaryDir data;
    // The file also keeps a global variable of an older file: the program
    // turns it into a phrase as the file loads.
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(
                file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("frb"), QString(), false));
            // The plain text stays empty and the formatted bytes carry the whole phrase.
            p->SetData(QString(), BoldPhraseWithMacro(), false, false, {}, {}, nullptr, nullptr, {});
            p->AddDefaultAutotextTriggerWithText(QStringLiteral("frb"));
            auto *user = static_cast<TQozPhrase *>(
                file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("cst"), QString(), false));
            // This phrase has no trigger and is never typed. It uses the variable stored below,
            // which gives the conversion one variable to turn into a phrase and one phrase to
            // change, the two counts looked for in the log.
            user->SetData(QStringLiteral("Dear {{Customer}}"), {}, false, false, {}, {}, nullptr, nullptr, {});
            file->NewVar(QStringLiteral("Customer"))->SetData(QStringLiteral("ACME"), {}, false);
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
    // The log is read once here, without waiting, so the conversion has to be logged before the
    // main window reports itself ready.
    EXPECT_TRUE(session.LogText().contains(
        QLatin1String("Global variables converted into phrases: 1, phrases changed: 1")))
        << session.LogText().right(3000).toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    // A failed ASSERT inside the helper returns from the helper alone. This wrapper is what ends
    // the test as well, instead of letting it wait for a phrase that was never triggered.
    ASSERT_NO_FATAL_FAILURE(TypeTriggerIntoRichField(session, target, keys, QStringLiteral("frb")));
    const QString year = QString::number(QDate::currentDate().year());
    const QString expected = QStringLiteral("Bold year %1 end").arg(year);
    // Looks for the expected text inside the field and not for an exact match, since the HTML a
    // rich field gives back may carry extra line ends.
    EXPECT_TRUE(target.Wait([&] { return PlainOf(target.RichHtml()).contains(expected); }, 30000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    // The right words could also have arrived by typing. The log line shows that the formatted
    // paste was the way taken.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Formatted phrase pasted as formatted text")));
    const QString html = target.RichHtml();
    // Two checks belong together: the word is bold, and the text right after it is not, so a paste
    // that turned everything bold would fail.
    EXPECT_TRUE(StartsBold(html, QStringLiteral("Bold"))) << html.toStdString();
    EXPECT_FALSE(StartsBold(html, QStringLiteral(" year")));
    const QString plain = PlainOf(html);
    EXPECT_FALSE(plain.contains(u"{#")) << plain.toStdString();
    EXPECT_FALSE(plain.contains(u"not for the reader")) << plain.toStdString();
    // The abbreviation really was typed into this field, so its absence shows that the program
    // took it back before pasting.
    EXPECT_FALSE(plain.contains(u"frb")) << plain.toStdString();
}

// A formatted phrase inserting another formatted phrase by its id: both
// arrive formatted, the inner one's macro evaluated in its place.
TEST(FormattedPasteOnDisplay, AFormattedPhraseInsertedByIdArrivesWithItsFormatting)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            // The inner phrase has to exist first, because the outer phrase's macro is built from
            // its id.
            auto *inner = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Inner"), QString(), false));
            RichDocument doc;
            QTextCharFormat italic = doc.TextStyle(0);
            italic.setFontItalic(true);
            // Inserted text takes the document's current style, so the italic style is made
            // current just for this word and style 0 is put back before the rest is added.
            doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(italic));
            doc.InsertText(QStringLiteral("Slanted"));
            doc.SetCurTextStyleNo(0);
            InsertPhraseText(doc, QStringLiteral(" in {#date -f yyyy}"), -1, true);
            inner->SetData(QString(), GetRichViewRVF(doc), false, false, {}, {}, nullptr, nullptr,
                           {});
            auto *outer = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("fri"), QString(), false));
            outer->SetData(
                QString(),
                BoldWordThen(QStringLiteral(" and {#insert -id %1} end").arg(inner->GetUUID())),
                false, false, {}, {}, nullptr, nullptr, {});
            // The outer phrase alone gets an abbreviation, so the inner one can reach the target
            // only through the insert macro.
            outer->AddDefaultAutotextTriggerWithText(QStringLiteral("fri"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    ASSERT_NO_FATAL_FAILURE(TypeTriggerIntoRichField(session, target, keys, QStringLiteral("fri")));
    // The pieces join up as "Bold", " and ", the inner "Slanted in" with the year, and " end". A
    // lost or doubled blank at either edge of the insertion would break the match.
    const QString expected = QStringLiteral("Bold and Slanted in %1 end")
                                 .arg(QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(target.Wait([&] { return PlainOf(target.RichHtml()).contains(expected); }, 30000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Formatted phrase pasted as formatted text")));
    const QString html = target.RichHtml();
    EXPECT_TRUE(StartsBold(html, QStringLiteral("Bold"))) << html.toStdString();
    // The inner phrase's word keeps its own look.
    QTextDocument shown;
    // The HTML is loaded into a document of the test's own, because character formats can then be
    // read fragment by fragment, a fragment being a run of text with one format.
    shown.setHtml(html);
    // The first flag needs an italic fragment beginning with the inner word. The second needs "
    // end" in a fragment that is not italic, which fails if the inner phrase's slant runs on into
    // the outer text.
    bool slanted = false, plainAround = false;
    for (QTextBlock b = shown.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            slanted = slanted || (f.text().startsWith(u"Slanted") && f.charFormat().fontItalic());
            plainAround =
                plainAround || (f.text().contains(u" end") && !f.charFormat().fontItalic());
        }
    EXPECT_TRUE(slanted) << html.toStdString();
    EXPECT_TRUE(plainAround) << html.toStdString();
    EXPECT_FALSE(PlainOf(html).contains(u"{#")) << PlainOf(html).toStdString();
}

// A pasteoptions macro among a formatted phrase's macros asks for typing:
// the evaluated text is typed key by key, not pasted as formatted text.
TEST(FormattedPasteOnDisplay, APasteOptionsMacroAskingForKeysTypesTheEvaluatedText)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("frk"), QString(), false));
            // The pasteoptions macro stands in the middle of the text and must leave nothing
            // behind: "typed", the macro, a blank and the year have to arrive as "typed" and the
            // year with a single blank between them.
            p->SetData(QString(),
                       BoldWordThen(
                           QStringLiteral(" typed{#pasteoptions -method kbk} {#date -f yyyy} end")),
                       false, false, {}, {}, nullptr, nullptr, {});
            p->AddDefaultAutotextTriggerWithText(QStringLiteral("frk"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    ASSERT_NO_FATAL_FAILURE(TypeTriggerIntoRichField(session, target, keys, QStringLiteral("frk")));
    const QString expected =
        QStringLiteral("Bold typed %1 end").arg(QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(target.Wait([&] { return PlainOf(target.RichHtml()).contains(expected); }, 30000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    // The opposite of the check in the tests above: the words arrive, but this line must be
    // missing. It is read after the wait for the text, when a formatted paste would already have
    // been logged.
    EXPECT_FALSE(
        session.LogText().contains(QLatin1String("Formatted phrase pasted as formatted text")));
    EXPECT_FALSE(PlainOf(target.RichHtml()).contains(u"frk"));
    // Typed keys carry no formatting of their own.
    EXPECT_FALSE(StartsBold(target.RichHtml(), QStringLiteral("Bold")));
}

// A formatted phrase with a form field and a key macro: the fill-in form
// asks, the answer goes in after the bold word, the Enter macro breaks the
// line and the last word follows it, each piece with its own look.
TEST(FormattedPasteOnDisplay, AFormFieldAndAKeyMacroKeepTheBoldWordAndTheAnswer)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("frf"), QString(), false));
            // The document is built back to front: first everything after the greeting, with its
            // macros, then the bold word at the very start.
            RichDocument doc;
            InsertPhraseText(doc, QStringLiteral(" {#formeditbox -text Name}{#ENTER}Regards"), 0,
                             true);
            QTextCharFormat bold = doc.TextStyle(0);
            bold.setFontWeight(QFont::Bold);
            // The caret goes to the start before the bold style is chosen, because moving a Qt
            // text cursor drops the character format set on it. "Dear" then lands in front of the
            // leading blank of the text already there.
            doc.Caret().setPosition(0);
            doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
            doc.InsertText(QStringLiteral("Dear"));
            p->SetData(QString(), GetRichViewRVF(doc), false, false, {}, {}, nullptr, nullptr, {});
            p->AddDefaultAutotextTriggerWithText(QStringLiteral("frf"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    const QString pid = QString::number(session.Process().processId());
    // Asks for the visible windows of this one process, as a set, so a window that appears later
    // is found by comparing with an earlier answer.
    const auto shown = [&] {
        const QStringList ids =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                .split(u'\n', Qt::SkipEmptyParts);
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    // Both the windows and the log count are taken before the abbreviation is typed. The log keeps
    // growing and may already hold such a line, so only a higher count tells that the keyboard was
    // given back for this form.
    const QSet<QString> before = shown();
    const qsizetype lifted = session.LogText().count(QLatin1String("UnBlocking keyboard: 1"));
    ASSERT_NO_FATAL_FAILURE(TypeTriggerIntoRichField(session, target, keys, QStringLiteral("frf")));
    QString form;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString &w : shown())
                if (!before.contains(w))
                    form = w;
            return !form.isEmpty();
        },
        15000))
        << session.LogText().right(3000).toStdString();
    // The keys sent below go to whichever window has the focus, so the form is given it
    // explicitly, and typing waits until the keyboard block is lifted.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), form});
    ASSERT_TRUE(WaitFor(
        [&] { return session.LogText().count(QLatin1String("UnBlocking keyboard: 1")) > lifted; }));
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Ann")});
    QThread::msleep(300);
    // This connection is opened just for the two screen pictures. They are saved for a person to
    // look at and no check depends on them.
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const QString formPicture = QDir::temp().filePath(QStringLiteral("bvx_formatted_form.png"));
    GrabRootWindow(display).save(formPicture);
    std::printf("fill-in form of a formatted phrase: %s\n", qPrintable(formPicture));
    // The field takes several lines: Ctrl+Enter confirms.
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    // Without a window manager nobody gives the focus back to the target.
    keys.FocusWindow(target.Window());
    keys.SetActiveWindow(target.Window());
    // The two parts are looked for separately, because how the line break between them shows in
    // the plain text is checked on its own further down.
    const auto arrived = [&] {
        const QString plain = PlainOf(target.RichHtml());
        return plain.contains(QLatin1String("Dear Ann")) && plain.contains(QLatin1String("Regards"));
    };
    EXPECT_TRUE(target.Wait(arrived, 30000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    const QString resultPicture = QDir::temp().filePath(QStringLiteral("bvx_formatted_form_result.png"));
    GrabRootWindow(display).save(resultPicture);
    std::printf("formatted field afterwards: %s\n", qPrintable(resultPicture));
    XCloseDisplay(display);
    const QString html = target.RichHtml();
    const QString plain = PlainOf(html);
    // The answer comes after a bold word but must not take over its weight.
    EXPECT_TRUE(StartsBold(html, QStringLiteral("Dear"))) << html.toStdString();
    EXPECT_FALSE(StartsBold(html, QStringLiteral(" Ann"))) << html.toStdString();
    // The key macro broke the line between the answer and the last word.
    const qsizetype ann = plain.indexOf(QLatin1String("Dear Ann"));
    const qsizetype regards = plain.indexOf(QLatin1String("Regards"));
    // The wait above is an EXPECT and lets the test go on after a failure, so the position is
    // checked before it is used to cut the text.
    ASSERT_GE(ann, 0);
    EXPECT_GT(regards, ann);
    // "Dear Ann" has 8 characters, so the cut starts right behind it. In "Dear Ann\nRegards" the
    // words start at 0 and 9, and the piece is one character from position 8, the line break.
    EXPECT_TRUE(plain.mid(ann + 8, regards - ann - 8).contains(u'\n')) << plain.toStdString();
    EXPECT_FALSE(plain.contains(u"{#")) << plain.toStdString();
    EXPECT_FALSE(plain.contains(u"frf")) << plain.toStdString();
}

// A formatted phrase holding a drop-down: the phrase shows as a form on the
// screen, the user picks the second entry and confirms, and its value goes
// into the target between the bold word and the rest; Escape gives nothing.
TEST(FormattedPasteOnDisplay, AnEmbeddedDropDownIsFilledOnScreenAndGivesItsValue)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("frc"), QString(), false));
            RichDocument doc;
            QTextCharFormat bold = doc.TextStyle(0);
            bold.setFontWeight(QFont::Bold);
            doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
            doc.InsertText(QStringLiteral("Choice"));
            // Both the document's style and the caret's own format go back to style 0, so the
            // blank after "Choice" is not bold.
            doc.SetCurTextStyleNo(0);
            doc.Caret().setCharFormat(doc.TextStyle(0));
            doc.InsertText(QStringLiteral(" "));
            // The tag holds the values handed over, in the order of the entries: entry A gives 1
            // and entry B gives 2. What arrives is therefore the value and not the label shown in
            // the list.
            QTextCharFormat f = doc.ItemFormat(0, QStringLiteral("1|2"));
            f.setObjectType(kRichControlObject);
            f.setProperty(richprop::ControlClass, QStringLiteral("TComboBoxEx"));
            // Entries are separated by line ends. Index 0 selects A at the start, so a single Down
            // key reaches B.
            f.setProperty(richprop::ControlProps,
                          RichControlPropsText({{QStringLiteral("Items"), QStringLiteral("A\nB")},
                                                {QStringLiteral("ItemIndex"), QStringLiteral("0")}}));
            // The control takes up one character of the text, the object replacement character,
            // and everything about it sits in that character's format.
            doc.Caret().insertText(QString(QChar::ObjectReplacementCharacter), f);
            // Without this reset the text that follows would be inserted with the control's
            // format.
            doc.Caret().setCharFormat(doc.TextStyle(0));
            doc.InsertText(QStringLiteral(" done"));
            p->SetData(QString(), GetRichViewRVF(doc), false, false, {}, {}, nullptr, nullptr, {});
            p->AddDefaultAutotextTriggerWithText(QStringLiteral("frc"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    const QString pid = QString::number(session.Process().processId());
    const auto shown = [&] {
        const QStringList ids =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                .split(u'\n', Qt::SkipEmptyParts);
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    // Types the abbreviation and returns the form window that comes up.
    const auto typeAndWaitForForm = [&] {
        // Taken anew on each call, so the second form is compared with the windows that are on the
        // screen at that moment and not with those before the first.
        const QSet<QString> before = shown();
        TypeTriggerIntoRichField(session, target, keys, QStringLiteral("frc"));
        QString form;
        WaitFor(
            [&] {
                for (const QString &w : shown())
                    if (!before.contains(w))
                        form = w;
                return !form.isEmpty();
            },
            15000);
        // If no window comes up in time the name stays empty and is returned like that; the
        // callers check for it.
        if (!form.isEmpty()) {
            Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), form});
            // Gives the form time to become active before the caller sends its first key.
            QThread::msleep(500);
        }
        return form;
    };
    const QString form = typeAndWaitForForm();
    ASSERT_FALSE(form.isEmpty()) << session.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QThread::msleep(300);
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const QString formPicture = QDir::temp().filePath(QStringLiteral("bvx_formatted_controls.png"));
    GrabRootWindow(display).save(formPicture);
    std::printf("on-screen form of a formatted phrase: %s\n", qPrintable(formPicture));
    XCloseDisplay(display);
    // A plain Enter confirms here, unlike in the form with a field of several lines, where it
    // takes Ctrl+Enter.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    keys.FocusWindow(target.Window());
    keys.SetActiveWindow(target.Window());
    // "2" is the value of the picked entry B, standing between the bold word and the rest. A Down
    // key that got lost would give "Choice 1 done" and fail.
    EXPECT_TRUE(target.Wait(
        [&] { return PlainOf(target.RichHtml()).contains(QLatin1String("Choice 2 done")); }, 30000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(StartsBold(target.RichHtml(), QStringLiteral("Choice"))) << target.RichHtml().toStdString();
    EXPECT_FALSE(StartsBold(target.RichHtml(), QStringLiteral(" 2")));

    // Again, and Escape: nothing more arrives. The first output has settled
    // (the keyboard given back) before the field is emptied.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("UnBlocking keyboard")));
    QThread::msleep(1000);
    ASSERT_TRUE(target.Clear());
    // The emptied field is waited for, because the typing helper compares the whole field with
    // what it has typed, and because an old "Choice" would spoil the last check.
    ASSERT_TRUE(target.Wait([&] { return PlainOf(target.RichHtml()).trimmed().isEmpty(); }));
    const QString again = typeAndWaitForForm();
    ASSERT_FALSE(again.isEmpty()) << session.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    keys.FocusWindow(target.Window());
    keys.SetActiveWindow(target.Window());
    // Waiting for this line makes sure the program has dealt with the Escape. An empty field alone
    // could also mean that the output is still on its way.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Formatted phrase stopped")))
        << session.LogText().right(3000).toStdString();
    // Leaves time for text that should not come to show up before the field is read.
    QThread::msleep(500);
    EXPECT_FALSE(PlainOf(target.RichHtml()).contains(QLatin1String("Choice")))
        << PlainOf(target.RichHtml()).toStdString();
}
