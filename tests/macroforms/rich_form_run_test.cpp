// Formatted phrases run through their formatted document: value macros are
// replaced in place, key and action macros send out the text before them
// first, form macros become a real fill-in form, and the outputs come back
// as plain text, RTF and HTML.
#include "macroforms/rich_form_run.h"

#include "macroforms/form_window.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_controls.h"
#include "macroforms/richtext/rich_form.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_state.h"
#include "platform/richtext/rich_document.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// A formatted document: Bold in bold, then Rest as phrase text (its macro
// code as macro items).
QByteArray BoldThen(const QString &Bold, const QString &Rest)
{
    // Rest goes in first in style 0, and Bold is then put in front of it, so the two parts get
    // separate formatting: "Dear" and " Ann" give "Dear Ann" with just the first word bold. An
    // empty Bold leaves Rest alone.
    RichDocument doc;
    InsertPhraseText(doc, Rest, 0, true);
    if (!Bold.isEmpty()) {
        // The bold style is a copy of style 0 with a changed weight, so the two parts differ in
        // nothing else.
        QTextCharFormat bold = doc.TextStyle(0);
        bold.setFontWeight(QFont::Bold);
        // Without this move the bold text would land after Rest, where the caret stood once the
        // phrase text was in.
        doc.Caret().setPosition(0);
        doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
        doc.InsertText(Bold);
    }
    return GetRichViewRVF(doc);
}

// Parses the HTML and looks at the resulting fragments, so it does not matter which markup makes
// the text bold. Word has to lie within one fragment: a word split by a format change in its
// middle is not found.
bool BoldWordIn(const QString &Html, const QString &Word)
{
    QTextDocument d;
    d.setHtml(Html);
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(Word) && it.fragment().charFormat().fontWeight() >= QFont::Bold)
                return true;
    return false;
}

// What a run sent where, and the evaluator's answers.
struct TRecorder {
    struct TPiece {
        QString Plain, HTML;
        QByteArray RTF;
        bool Formatted;
    };
    // Kept in the order of sending, so a test can compare the sequence of pieces directly.
    std::vector<TPiece> Pieces;
    // Evaluated holds what went to Parse, Keys what went to ParseSim, and Actions what went to
    // ExecuteAction, so a test can tell which way a macro took.
    QStringList Evaluated, Keys, Actions;
    // The Stop callback sets this flag and the Stopped callback reads it, so a stop requested
    // during a run is seen by that same run.
    bool Stop = false;
    QHash<QString, QString> Answers; // macro text -> result; unknown: "<text>"

    // The callbacks capture this recorder by pointer, so it must outlive the run that uses them.
    TRichRunCallbacks Callbacks()
    {
        TRichRunCallbacks c;
        c.Parse = [this](TCustomQozData *, const QString &Str, bool, bool, bool, bool, bool) {
            Evaluated << Str;
            // An unknown macro loses its opening "{#" but keeps its closing brace: "{#date}" gives
            // "<date}>". The odd result shows in the expected texts that the macro really went
            // through Parse.
            return Answers.value(Str, u'<' + QString(Str).remove(QStringLiteral("{#")) + u'>');
        };
        c.ParseSim = [this](TCustomQozData *, const QString &Str, bool, bool, bool, bool, bool) {
            Keys << Str;
            // An empty result means that a key macro leaves no text of its own in the document.
            return QString();
        };
        c.Paste = [this](const QString &Plain, const QByteArray &RTF, const QString &HTML,
                         bool Formatted, quintptr) { Pieces.push_back({Plain, HTML, RTF, Formatted}); };
        c.ExecuteAction = [this](const QString &Command) {
            Actions << Command;
            // An action whose command contains "fails" reports failure, which lets a test choose
            // the outcome through the macro text alone.
            return !Command.contains(u"fails");
        };
        c.Stopped = [this] { return Stop; };
        c.Stop = [this] { Stop = true; };
        return c;
    }
};

} // namespace

// Each case runs one document and compares the pieces sent on the way with what is left at the
// end. For "word {#ENTER} word2" the piece "word " goes out, then the key "enter", and " word2"
// remains as the result.
TEST(RichFormRun, KeyAndActionMacrosSendTheTextBeforeThemInPieces)
{
    struct Case {
        const char *name;
        QString bold, rest;
        bool firstUpper, allUpper;
        QStringList pieces; // plain text of each piece sent before an action
        QStringList keys, actions;
        QString plain; // the final result
    };
    // In the action case the arguments go through Parse before the action runs, so "-path x"
    // arrives as "<-path x>" behind the name "run". In the upper case example the evaluated date
    // is changed too: "cd {#date} ef" ends as "CD <D> EF". A removed comment leaves the space
    // after it, hence "x " and not "x".
    const Case cases[] = {
        {"a key macro between words", {}, QStringLiteral("word {#ENTER} word2"), false, false,
         {QStringLiteral("word ")}, {QStringLiteral("enter")}, {}, QStringLiteral(" word2")},
        {"an action macro at the start sends nothing before it", {},
         QStringLiteral("{#run -path x}rest"), false, false, {}, {}, {QStringLiteral("run <-path x>")},
         QStringLiteral("rest")},
        {"only the first piece gets its first letter upper-cased", {},
         QStringLiteral("word {#TAB}next {#TAB}last"), true, false,
         {QStringLiteral("Word "), QStringLiteral("next ")},
         {QStringLiteral("tab"), QStringLiteral("tab")}, {}, QStringLiteral("last")},
        {"all upper case wins over the first letter", {}, QStringLiteral("ab {#TAB}cd {#date} ef"),
         true, true, {QStringLiteral("AB ")}, {QStringLiteral("tab")}, {},
         QStringLiteral("CD <D> EF")},
        {"the author's comments never go out", {}, QStringLiteral("x(* note *) {#TAB}y(* more *)"),
         false, false, {QStringLiteral("x ")}, {QStringLiteral("tab")}, {}, QStringLiteral("y")},
        {"formatting survives a key macro", QStringLiteral("Dear"), QStringLiteral(" Ann{#ENTER}Regards"),
         false, false, {QStringLiteral("Dear Ann")}, {QStringLiteral("enter")}, {},
         QStringLiteral("Regards")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecorder rec;
        // A fixed answer with a lower case letter in it, so that the upper case example can show
        // that macro results are converted as well.
        rec.Answers[QStringLiteral("{#date}")] = QStringLiteral("<d>");
        TRichFormRun run;
        run.RichData = BoldThen(c.bold, c.rest);
        run.Callbacks = rec.Callbacks();
        run.FirstUpper = c.firstUpper;
        run.AllUpper = c.allUpper;
        // The result is 1 for a run that reaches its end; the stopped and cancelled runs in the
        // tests below give 2.
        EXPECT_EQ(ExecuteRichForm(run), 1);
        QStringList pieces;
        for (const auto &p : rec.Pieces) {
            pieces << p.Plain;
            // Each piece goes out in all three forms.
            EXPECT_FALSE(p.RTF.isEmpty());
            EXPECT_FALSE(p.HTML.isEmpty());
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(rec.Keys, c.keys);
        EXPECT_EQ(rec.Actions, c.actions);
        // Text already sent before a key or action is not repeated here: the final result starts
        // after the last such macro.
        EXPECT_EQ(run.PlainText, c.plain);
        if (!c.bold.isEmpty()) {
            ASSERT_FALSE(rec.Pieces.empty());
            EXPECT_TRUE(rec.Pieces[0].Formatted);
            EXPECT_TRUE(BoldWordIn(rec.Pieces[0].HTML, c.bold)) << rec.Pieces[0].HTML.toStdString();
            // The bold must end with its own word. If a piece were exported in a single format,
            // "Ann" would be bold as well and this check would catch it.
            EXPECT_FALSE(BoldWordIn(rec.Pieces[0].HTML, QStringLiteral("Ann")))
                << rec.Pieces[0].HTML.toStdString();
        }
        // The case of one run is not left over for the next.
        EXPECT_EQ(RichMacroSettings().CaseMode, 0);
    }
}

// The text before the action has already gone out when the action fails, so one piece is recorded.
// After that the run ends with 2, shows one error and does not touch the rest.
TEST(RichFormRun, AFailedActionStopsTheRunAndShowsItsError)
{
    TRecorder rec;
    QStringList errors;
    TRichFormRun run;
    // The command reaches the recorder as "run <-path fails>", which still contains the word that
    // makes it report failure.
    run.RichData = BoldThen(QStringLiteral("Head"), QStringLiteral(" one{#run -path fails} two"));
    run.Callbacks = rec.Callbacks();
    run.Callbacks.ShowError = [&](const QString &Text) { errors << Text; };
    EXPECT_EQ(ExecuteRichForm(run), 2);
    ASSERT_EQ(rec.Pieces.size(), 1u);
    EXPECT_EQ(rec.Pieces[0].Plain, QStringLiteral("Head one"));
    EXPECT_EQ(errors.size(), 1);
    // Nothing of what followed the failed macro was evaluated.
    EXPECT_TRUE(rec.Evaluated.filter(QStringLiteral("two")).isEmpty());
}

// Covers the outputs at their limits: escaped macro code, a run without any data, and data that
// cannot be loaded. All three still count as finished runs with the result 1.
TEST(RichFormRun, OutputsEscapesEmptyDocumentsAndUnreadableData)
{
    // Escaped macro code is the text it stands for in the formatted outputs;
    // KeepTextEscapes keeps it in the plain output.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "escapes kept in the plain text" : "escapes cleaned");
        TRecorder rec;
        TRichFormRun run;
        // In the document this is three backslashes before "{#date}". They mark the macro as plain
        // text, so it must not be evaluated, and the formatted outputs show it without any
        // backslash.
        run.RichData = BoldThen(QStringLiteral("Code"), QStringLiteral(" \\\\\\{#date}"));
        run.Callbacks = rec.Callbacks();
        run.KeepTextEscapes = keep;
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_TRUE(rec.Evaluated.isEmpty()) << rec.Evaluated.join(u',').toStdString();
        ASSERT_TRUE(run.IsFormatted);
        QString rtfText;
        // Unless AsRVF is set, RichData comes back as RTF, although it went in as the document's
        // own format. Reading it back as text avoids depending on the RTF codes.
        ASSERT_TRUE(RTFToText(run.RichData, rtfText));
        EXPECT_TRUE(rtfText.contains(QLatin1String("Code {#date}"))) << rtfText.toStdString();
        EXPECT_FALSE(rtfText.contains(u'\\')) << rtfText.toStdString();
        QTextDocument html;
        html.setHtml(run.HTMLText);
        EXPECT_TRUE(html.toPlainText().contains(QLatin1String("Code {#date}")));
        // The same check serves both rounds: the three backslashes must be in the plain text when
        // escapes are kept, and must be gone when they are not.
        EXPECT_EQ(run.PlainText.contains(QLatin1String("\\\\\\{#date}")), keep)
            << run.PlainText.toStdString();
    }
    {
        SCOPED_TRACE("empty document");
        TRecorder rec;
        TRichFormRun run;
        // RichData and PlainText keep their defaults here; the run must not make up an empty
        // paragraph or an HTML frame for them.
        run.Callbacks = rec.Callbacks();
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_TRUE(run.PlainText.isEmpty());
        EXPECT_TRUE(run.RichData.isEmpty());
        EXPECT_TRUE(run.HTMLText.isEmpty());
    }
    {
        SCOPED_TRACE("unreadable formatting: the plain text runs");
        TRecorder rec;
        TRichFormRun run;
        // When these bytes cannot be loaded, the run falls back to PlainText as its input and
        // records this in LoadFailed, so the caller still gets an evaluated text: "plain {#date}"
        // becomes "plain <date}>".
        run.RichData = QByteArrayLiteral("\x01\x02 not a document");
        run.PlainText = QStringLiteral("plain {#date}");
        run.Callbacks = rec.Callbacks();
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_TRUE(run.LoadFailed);
        EXPECT_EQ(run.PlainText, QStringLiteral("plain <date}>"));
    }
}

// Three checks of how the walk treats a document's structure: a list at the very end, macros
// inside table cells, and a pass that evaluates just the macros without side effects.
TEST(RichFormRun, DocumentEdgesAndTheStaticPass)
{
    {
        SCOPED_TRACE("a document ending in a bulleted list gets a last unlisted paragraph");
        RichDocument doc;
        doc.InsertText(QStringLiteral("intro"));
        // The list starts in a new paragraph so that "intro" stays outside it, and the phrase text
        // then becomes the list item that ends the document.
        doc.Caret().insertBlock();
        doc.Caret().createList(QTextListFormat::ListDisc);
        InsertPhraseText(doc, QStringLiteral("item {#date}"), 0, true);
        TRecorder rec;
        TRichFormRun run;
        run.RichData = GetRichViewRVF(doc);
        // The result is needed in the document's own format here, because it is loaded again below
        // to inspect its paragraphs and lists.
        run.AsRVF = true;
        run.Callbacks = rec.Callbacks();
        EXPECT_EQ(ExecuteRichForm(run), 1);
        RichDocument out;
        ASSERT_TRUE(LoadRichText(out, run.RichData, true));
        // The added paragraph holds a single space and belongs to no list, while the one before it
        // must still be a list item, so the list itself was not taken apart.
        const QTextBlock last = out.Document()->lastBlock();
        EXPECT_EQ(last.text(), QStringLiteral(" "));
        EXPECT_EQ(last.textList(), nullptr);
        EXPECT_NE(last.previous().textList(), nullptr);
    }
    {
        SCOPED_TRACE("a cell macro giving back its own text is removed");
        RichDocument doc;
        QTextTable *table = doc.Caret().insertTable(1, 2);
        // Assigning to the caret moves the document's insertion point into the cell, so the next
        // phrase text lands there and not after the table.
        doc.Caret() = table->cellAt(0, 0).firstCursorPosition();
        InsertPhraseText(doc, QStringLiteral("A{#time}"), 0);
        doc.Caret() = table->cellAt(0, 1).firstCursorPosition();
        InsertPhraseText(doc, QStringLiteral("B{#date}"), 0);
        TRecorder rec;
        // The answer is the macro's own text. Left in place, it would be found as a macro again,
        // so it has to be removed after one evaluation. The second cell shows that the walk then
        // goes on to the next macro.
        rec.Answers[QStringLiteral("{#time}")] = QStringLiteral("{#time}");
        TRichFormRun run;
        run.RichData = GetRichViewRVF(doc);
        run.Callbacks = rec.Callbacks();
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_FALSE(run.PlainText.contains(QLatin1String("time"))) << run.PlainText.toStdString();
        EXPECT_TRUE(run.PlainText.contains(QLatin1String("B<date}>"))) << run.PlainText.toStdString();
        EXPECT_EQ(rec.Evaluated.count(QStringLiteral("{#time}")), 1);
    }
    {
        SCOPED_TRACE("the static pass leaves actions and condition macros in place");
        RichDocument doc;
        InsertPhraseText(doc, QStringLiteral("a{#ENTER}b{#cond -if 1=1 -then x}{#date}"), 0);
        TRecorder rec;
        TRichRunCallbacks cb = rec.Callbacks();
        // Walks the document directly, without ExecuteRichForm around it, so the macros that
        // remain can be read from the same document afterwards.
        TRichMacroRun walk(doc, cb, nullptr, 0);
        EXPECT_TRUE(walk.ParseMacros(true, true));
        // Collects the macros still present in document order. {#date} is missing from the
        // expected list because this pass has replaced it, while the key and the condition stay
        // for a later run.
        QStringList left;
        for (const TMacroSpan &m : MacroSpans(doc))
            left << m.Text;
        EXPECT_EQ(left, (QStringList{QStringLiteral("{#ENTER}"),
                                     QStringLiteral("{#cond -if 1=1 -then x}")}));
        EXPECT_TRUE(rec.Pieces.empty());
        EXPECT_TRUE(rec.Keys.isEmpty());
    }
}

// Hints are rendered inside hints to reach the depth limit. Every level holds one macro that gets
// evaluated, so the calls form a single chain without branches, and exactly one call is refused at
// its end.
TEST(RichFormRun, AHintRendersOnlyStaticMacrosAndStopsNestingTooDeep)
{
    TRecorder rec;
    TRichRunCallbacks cb = rec.Callbacks();
    int deepest = 0, refused = 0;
    // Each evaluation renders another hint inside the one being rendered.
    cb.Parse = [&](TCustomQozData *, const QString &Str, bool, bool, bool, bool, bool) {
        rec.Evaluated << Str;
        // The depth is noted before the nested call. At depth 32 the next RenderRichHint returns 2
        // without evaluating anything, so 32 stays the highest value; the levels above then finish
        // normally with "d".
        deepest = std::max(deepest, RichRunDepth());
        // Each level has its own text and data, so an inner hint cannot overwrite the one still
        // being rendered around it.
        QString plain = QStringLiteral("{#date}");
        QByteArray rvf;
        if (RenderRichHint(plain, rvf, cb) == 2)
            ++refused;
        return QStringLiteral("d");
    };
    QString plain = QStringLiteral("x {#date} {#ENTER} {#input -text Who}");
    QByteArray rvf;
    EXPECT_EQ(RenderRichHint(plain, rvf, cb), 1);
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(refused, 1);
    // Preview mode and the running state must be off again once the whole chain has returned,
    // including the level that was refused; otherwise later runs would behave like hints.
    EXPECT_FALSE(IsMacroPreviewMode());
    EXPECT_FALSE(RichRunActive());
    // The key and dialog macros are never evaluated for a hint.
    EXPECT_TRUE(plain.startsWith(QLatin1String("x d {#ENTER} {#input"))) << plain.toStdString();
}

namespace
{

// Fills the fill-in form the way a user does once it is up: Text typed
// into its first field and Ctrl+Enter, or Escape.
TRichRunCallbacks WithFormAnswer(TRichRunCallbacks Callbacks, const QString &Text,
                                 QStringList *Labels = nullptr)
{
    // Works on its own copy of the callbacks and replaces just ShowForm. A null Text stands for
    // Escape, so QString() is the way to ask for a cancelled form. Labels is kept as a pointer and
    // must stay valid until the form has closed.
    Callbacks.ShowForm = [Text, Labels](TFormular &Form) {
        // The timer is set before the form is shown, because ProcShowForm does not return until
        // the form closes. The form is also the timer's context, so the call is dropped if the
        // form is destroyed first.
        QTimer::singleShot(50, &Form, [&Form, Text, Labels] {
            QWidget *field = nullptr;
            for (QWidget *w : Form.findChildren<QWidget *>())
                if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && !field)
                    field = w;
            if (Labels)
                for (QLabel *l : Form.findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        *Labels << l->text();
            // Escape is pressed as well when no input field was found, so the form closes and the
            // test fails on its result instead of waiting forever.
            if (!field || Text.isNull()) {
                QTest::keyClick(&Form, Qt::Key_Escape);
                return;
            }
            field->setFocus();
            QTest::keyClicks(field, Text);
            // The field may be a multi-line edit, where a plain Return would add a line, so the
            // form is confirmed with Ctrl held down.
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        });
        return Form.ProcShowForm();
    };
    return Callbacks;
}

} // namespace

// The form is filled in before anything is sent, and the answers then take the place of the fields
// in the document. The blocks below cover where fields are found, what is no field, where the form
// appears, and what a cancel does.
TEST(RichFormRun, FormMacrosBecomeAFillInFormWhoseValuesKeepTheFormatting)
{
    {
        SCOPED_TRACE("the answer goes in between the bold word and the key macro");
        TRecorder rec;
        QStringList labels;
        TRichFormRun run;
        // The run asks for the name first, then sends "Dear Ann" up to the key macro, sends the
        // key, and leaves "Regards" as the result.
        run.RichData = BoldThen(QStringLiteral("Dear"),
                                QStringLiteral(" {#formeditbox -text Name}{#ENTER}Regards"));
        run.Callbacks = WithFormAnswer(rec.Callbacks(), QStringLiteral("Ann"), &labels);
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_TRUE(labels.join(u' ').contains(QLatin1String("Name"))) << labels.join(u'|').toStdString();
        ASSERT_EQ(rec.Pieces.size(), 1u);
        EXPECT_EQ(rec.Pieces[0].Plain, QStringLiteral("Dear Ann"));
        EXPECT_TRUE(BoldWordIn(rec.Pieces[0].HTML, QStringLiteral("Dear")));
        EXPECT_EQ(rec.Keys, QStringList{QStringLiteral("enter")});
        EXPECT_EQ(run.PlainText, QStringLiteral("Regards"));
    }
    {
        SCOPED_TRACE("fields in a table cell and in the body are one form");
        // The caret starts in the body and is moved into the table cell later, so the two fields
        // lie in different parts of the document's structure and must still be gathered for one
        // form.
        RichDocument doc;
        InsertPhraseText(doc, QStringLiteral("To {#formeditbox -text Who}"), 0);
        doc.Caret().insertBlock();
        QTextTable *table = doc.Caret().insertTable(1, 1);
        doc.Caret() = table->cellAt(0, 0).firstCursorPosition();
        InsertPhraseText(doc, QStringLiteral("Cell {#formtext -text Where}"), 0);
        TRecorder rec;
        QStringList labels;
        TRichFormRun run;
        run.RichData = GetRichViewRVF(doc);
        // The answer is typed into the first input field, which is the one in the body, so it has
        // to appear behind "To ".
        run.Callbacks = WithFormAnswer(rec.Callbacks(), QStringLiteral("Bo"), &labels);
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_TRUE(run.PlainText.contains(QLatin1String("To Bo"))) << run.PlainText.toStdString();
        // The text field shows its words and gives nothing.
        EXPECT_FALSE(run.PlainText.contains(QLatin1String("formtext"))) << run.PlainText.toStdString();
        const QString all = labels.join(u'|');
        // The labels must follow the order of the document, with the field in the body before the
        // text in the cell.
        EXPECT_LT(all.indexOf(QLatin1String("Who")), all.indexOf(QLatin1String("Where"))) << all.toStdString();
    }
    {
        SCOPED_TRACE("a form macro inside a condition's branch is no field of the form");
        TRecorder rec;
        int shown = 0;
        TRichFormRun run;
        run.RichData = BoldThen(QStringLiteral("If"),
                                QStringLiteral(" {#cond -if 1=2 -then {#formeditbox -text X}}."));
        run.Callbacks = rec.Callbacks();
        // If the form were shown after all, it would be counted and accepted at once, so the test
        // would fail on the count and not hang.
        run.Callbacks.ShowForm = [&](TFormular &) { return ++shown, 1; };
        EXPECT_EQ(ExecuteRichForm(run), 1);
        EXPECT_EQ(shown, 0);
        // The condition goes to the evaluator once and in one piece, with the inner form macro
        // untouched. It is for the evaluator to decide whether that branch is used at all.
        EXPECT_EQ(rec.Evaluated,
                  QStringList{QStringLiteral("{#cond -if 1=2 -then {#formeditbox -text X}}")});
    }
    {
        SCOPED_TRACE("a form moved by the user comes up where it was left");
        QPoint seen;
        // Each round has its own recorder and run, so the position must be remembered outside of
        // them. The first round moves the form and the second reads where it came up.
        for (int round = 0; round < 2; ++round) {
            TRecorder rec;
            TRichFormRun run;
            run.RichData = BoldThen(QStringLiteral("At"), QStringLiteral(" {#formeditbox -text Where}"));
            run.Callbacks = rec.Callbacks();
            run.Callbacks.ShowForm = [&, round](TFormular &Form) {
                QTimer::singleShot(50, &Form, [&Form, &seen, round] {
                    if (round == 0)
                        Form.move(123, 77);
                    else
                        seen = Form.pos();
                    QTest::keyClick(&Form, Qt::Key_Return, Qt::ControlModifier);
                });
                return Form.ProcShowForm();
            };
            EXPECT_EQ(ExecuteRichForm(run), 1);
        }
        EXPECT_EQ(seen, QPoint(123, 77));
    }
    {
        SCOPED_TRACE("a cancelled form stops the run and sends nothing");
        TRecorder rec;
        TRichFormRun run;
        run.RichData = BoldThen(QStringLiteral("Dear"),
                                QStringLiteral(" {#formeditbox -text Name}{#ENTER}Regards"));
        // "Dear " stands before the field, yet nothing goes out: the form is asked before the
        // first piece is sent, so a cancel leaves no half-sent text behind.
        run.Callbacks = WithFormAnswer(rec.Callbacks(), QString());
        EXPECT_EQ(ExecuteRichForm(run), 2);
        EXPECT_TRUE(rec.Pieces.empty());
        EXPECT_TRUE(rec.Keys.isEmpty());
    }
}

namespace
{

// A control item of Class with Props and Tag at the caret.
void InsertControl(RichDocument &Doc, const char *Class, const TRichControlProps &Props,
                   const QString &Tag)
{
    // A control is one object replacement character in the text. Its class, its properties and the
    // tag travel in the character format, so the control keeps its place between the words around
    // it.
    QTextCharFormat f = Doc.ItemFormat(0, Tag);
    f.setObjectType(kRichControlObject);
    f.setProperty(richprop::ControlClass, QString::fromLatin1(Class));
    f.setProperty(richprop::ControlProps, RichControlPropsText(Props));
    Doc.Caret().insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// Once the on-screen form is up, Act gets it.
void WhenFormShows(const std::function<void(TRichForm &)> &Act)
{
    // Must be called before the run, which blocks while its modal form is open; the timer then
    // fires inside the form's event loop. Act is copied because the caller's function object may
    // be gone by then, but whatever Act refers to must still exist.
    QTimer::singleShot(100, [Act] {
        auto *form = dynamic_cast<TRichForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        Act(*form);
    });
}

// Gives the first control that is a T or derived from it, so an embedded class can be found
// through its Qt base class. The result is null if there is none.
template <class T> T *ControlOf(TRichForm &Form)
{
    for (QWidget *w : Form.RichMemo->Controls())
        if (auto *c = dynamic_cast<T *>(w))
            return c;
    return nullptr;
}

} // namespace

// The controls' tags hold the values their choices give, and those values are macro code that
// runs, while text typed by the user stays as it is. The same document is run three times with
// different input.
TEST(RichFormRun, EmbeddedControlsMakeAnOnScreenFormWhoseValuesKeepTheFormatting)
{
    RegisterRichTextClasses();
    RichDocument doc;
    doc.InsertText(QStringLiteral("Pick "));
    // The tag lists one value for each item, in the same order and separated by bars. The first
    // item is chosen at the start, so one press of Down gives "2", and two presses give "{#date}",
    // which is then evaluated to "<date}>".
    InsertControl(doc, "TComboBoxEx",
                  {{QStringLiteral("Items"), QStringLiteral("A\nB\nC")},
                   {QStringLiteral("ItemIndex"), QStringLiteral("0")}},
                  QStringLiteral("1|2|{#date}"));
    doc.InsertText(QStringLiteral(" ok "));
    // The first part is the value when ticked and the second when not. The bar inside the
    // condition macro does not separate values: the ticked value is "yes" with the whole macro
    // behind it, which the answer below turns into "yes[c]".
    InsertControl(doc, "TCheckBox", {{QStringLiteral("Caption"), QStringLiteral("Agree")}},
                  QStringLiteral("yes{#cond -if 1=1 -then |x}|no"));
    doc.InsertText(QStringLiteral(" note "));
    // Without a tag the field gives just what was typed into it.
    InsertControl(doc, "TEditEx", {}, QString());
    InsertPhraseText(doc, QStringLiteral(" {#TAB}end"), 0, true);
    // Saved once and handed to each run as data, so what one case does to its controls cannot
    // carry over into the next.
    const QByteArray rich = GetRichViewRVF(doc);

    struct Case {
        const char *name;
        int downs;        // presses of Down in the drop-down
        bool tick;        // a click on the check box
        QString typed;    // typed into the input field
        bool cancel;
        int result;
        QString pieceStart; // the first piece sent, before the key macro
    };
    // The order matters: the first case sets the form's size and the last one checks that it was
    // kept. In the first case "{#date}" is typed and must come out unchanged; in the second the
    // same code comes from the tag and must run.
    const Case cases[] = {
        {"B chosen, box ticked, macro code typed", 1, true, QStringLiteral("{#date}"), false, 1,
         QStringLiteral("Pick 2 ok yes[c] note {#date} ")},
        {"an author value is macro code and runs", 2, false, QStringLiteral("x"), false, 1,
         QStringLiteral("Pick <date}> ok no note x ")},
        {"Escape gives nothing", 1, false, QString(), true, 2, QString()},
    };
    // Declared outside the loop because it carries the size from the first form to a later one;
    // being empty also marks that no form has been resized yet.
    QSize firstSize;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecorder rec;
        rec.Answers[QStringLiteral("{#cond -if 1=1 -then |x}")] = QStringLiteral("[c]");
        TRichFormRun run;
        run.RichData = rich;
        run.Callbacks = rec.Callbacks();
        QSize shownSize;
        // Set up before ExecuteRichForm, which does not return until the form is closed. The
        // references captured here belong to this loop round and stay valid for that long.
        WhenFormShows([&](TRichForm &form) {
            // Noted before any resizing, so in later cases it is the size with which the form came
            // up.
            shownSize = form.size();
            if (firstSize.isEmpty()) {
                form.resize(620, 380);
                // The size is read back and not assumed to be the requested one, since the form
                // may limit what it accepts.
                firstSize = form.size();
            }
            auto *combo = ControlOf<QComboBox>(form);
            auto *box = ControlOf<QCheckBox>(form);
            auto *edit = ControlOf<QLineEdit>(form);
            ASSERT_TRUE(combo && box && edit);
            for (int i = 0; i < c.downs; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            // Clicks near the left edge at half height, where the box itself is drawn, since a
            // point further right could lie outside the area that reacts.
            if (c.tick)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            QTest::keyClicks(edit, c.typed);
            if (c.cancel)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(ExecuteRichForm(run), c.result);
        if (c.cancel) {
            EXPECT_TRUE(run.RichData.isEmpty());
            EXPECT_TRUE(rec.Pieces.empty());
            // The size the user gave the form the first time is kept.
            EXPECT_EQ(shownSize, firstSize);
            // A cancelled run has sent no piece and no key, so the checks below do not apply to
            // it.
            continue;
        }
        ASSERT_EQ(rec.Pieces.size(), 1u) << run.PlainText.toStdString();
        EXPECT_EQ(rec.Pieces[0].Plain, c.pieceStart);
        EXPECT_EQ(rec.Keys, QStringList{QStringLiteral("tab")});
        EXPECT_EQ(run.PlainText, QStringLiteral("end"));
        // What the user typed is text: its macro code never ran.
        EXPECT_FALSE(rec.Evaluated.contains(QStringLiteral("{#date}")) && c.downs == 1)
            << rec.Evaluated.join(u',').toStdString();
    }
}
