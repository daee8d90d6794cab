// Global variables and the macro rows the interpreter evaluates itself,
// on a real phrase file and its variables.
#include "road_fixture.h"

#include "integrations/document_builder.h"
#include "integrations/docx_text.h"
#include "integrations/office_convert.h"
#include "macros/data/data_macros.h"
#include "macros/macro_state.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bvx::test
{
namespace
{

class Rows : public RoadFixture
{
protected:
    Rows()
    {
        RegisterPhraseFileKind();
        file = dynamic_cast<TQozFile *>(tree.main->Add(dtFile, QStringLiteral("Vars"), QString(), false));
        SetMacroDataContext(file, false);
    }
    ~Rows() override { SetMacroDataContext(nullptr, false); }

    void SetVar(const QString &Name, const QString &Value)
    {
        file->GetOrAddVar(Name, nullptr)->SetData(Value, {}, false);
    }
    QString Collect(const QString &Text)
    {
        QString r;
        exp.InsertPhrase(file, 1, Text, -1, nullptr, {}, false, false, {}, {}, false, true, r);
        return r;
    }

    TQozFile *file = nullptr;
};

TEST_F(Rows, VariableReferences)
{
    ASSERT_NE(file, nullptr);
    SetVar(QStringLiteral("name"), QStringLiteral("Anna"));
    SetVar(QStringLiteral("greet"), QStringLiteral("Hi {{name}}{#trim  !  }"));
    file->GetOrAddVar(QStringLiteral("empty"), nullptr);
    TGlobalVariable *single = file->GetOrAddVar(QStringLiteral("one"), nullptr);
    single->SetSingleMacroName(QStringLiteral("trim  x  "));
    // 21 variables, each holding the next one.
    for (int i = 0; i < 21; ++i)
        SetVar(QStringLiteral("n%1").arg(i), i == 20 ? QStringLiteral("end") : QStringLiteral("{{n%1}}").arg(i + 1));

    struct Case {
        QString text;
        bool allowEmpty;
        QString result;
    } cases[] = {
        {QStringLiteral("Dear {{name}}."), false, QStringLiteral("Dear Anna.")},
        {QStringLiteral("{{NAME}}"), false, QStringLiteral("Anna")},
        // Its text is evaluated in turn.
        {QStringLiteral("{{greet}}"), false, QStringLiteral("Hi Anna!")},
        {QStringLiteral("a{{empty}}b"), false, QStringLiteral("a{{empty}}b")},
        {QStringLiteral("a{{empty}}b"), true, QStringLiteral("ab")},
        {QStringLiteral("a{{unknown}}b"), false, QStringLiteral("a{{unknown}}b")},
        {QStringLiteral("<{{one}}>"), false, QStringLiteral("<x>")},
        // Depth 20 ends the chain: the innermost yields nothing.
        {QStringLiteral("[{{n0}}]"), false, QStringLiteral("[]")},
        {QStringLiteral("[{{n5}}]"), false, QStringLiteral("[end]")},
    };
    for (const Case &c : cases) {
        exp.RoadSettings.AllowEmptyVars = c.allowEmpty;
        EXPECT_EQ(Collect(c.text), c.result) << c.text.toStdString();
    }
    // Without a phrase file nothing is resolved.
    SetMacroDataContext(nullptr, false);
    QString r;
    exp.InsertPhrase(nullptr, 1, QStringLiteral("{{name}}"), -1, nullptr, {}, false, false, {}, {},
                     false, true, r);
    EXPECT_EQ(r, QStringLiteral("{{name}}"));
}

TEST_F(Rows, SetMacroWritesTheFilesVariable)
{
    struct Case {
        QString text;
        QString result;
        QString value;
    } cases[] = {
        {QStringLiteral("a{#set -name city -content Rome}b"), QStringLiteral("ab"), QStringLiteral("Rome")},
        {QStringLiteral("{#set -name city -content Oslo -output}"), QStringLiteral("Oslo"), QStringLiteral("Oslo")},
        // The value's macros run before it is stored.
        {QStringLiteral("{#set -name city -content {#trim  Bern  } -output}!"), QStringLiteral("Bern!"),
         QStringLiteral("Bern")},
        // The stored value is read back in the same text.
        {QStringLiteral("{#set -name city -content Lima}in {{city}}"), QStringLiteral("in Lima"),
         QStringLiteral("Lima")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Collect(c.text), c.result) << c.text.toStdString();
        TGlobalVariable *v = file->GetVar(QStringLiteral("city"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->PlainText(), c.value) << c.text.toStdString();
    }
    // A name that is not a valid variable name creates nothing.
    EXPECT_EQ(Collect(QStringLiteral("{#set -name  -content x -output}")), QString());
}

TEST_F(Rows, RowsWithTheirOwnRoutines)
{
    auto *counter = static_cast<TQozVariable *>(
        file->InsertNew(file->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), true));
    ASSERT_NE(counter, nullptr);
    counter->SetAutotext(QStringLiteral("cnt"));
    views.SearchText = QStringLiteral("found");
    exp.Road().TriggerValue = QStringLiteral("abbr");

    struct Case {
        QString text;
        QString result;
        QString call; // what the views saw, if anything
    } cases[] = {
        {QStringLiteral("{#textempty {#trim   } -output none}"), QStringLiteral("none"), {}},
        {QStringLiteral("{#textempty abc -output none}"), QStringLiteral("abc"), {}},
        {QStringLiteral("[{#qstext}]"), QStringLiteral("[found]"), {}},
        {QStringLiteral("[{#autotext}]"), QStringLiteral("[abbr]"), {}},
        {QStringLiteral("a{#balloon -text Saved}b"), QStringLiteral("ab"), QStringLiteral("balloon:-text Saved")},
        {QStringLiteral("{#dictionary Medical -readonly}"), QString(), QStringLiteral("dictionary:Medical ro")},
        {QStringLiteral("{#dictionary  Legal }"), QString(), QStringLiteral("dictionary:Legal")},
        {QStringLiteral("{#setqstext -autotext tb -text abc}"), QString(), QStringLiteral("search:tb=abc")},
        {QStringLiteral("{#setvar -var cnt -value 5 -inc 2}x"), QStringLiteral("x"), {}},
        // Kind-6 rows without a routine here are dropped.
        {QStringLiteral("a{#content}b"), QStringLiteral("ab"), {}},
    };
    for (const Case &c : cases) {
        views.Calls.clear();
        EXPECT_EQ(Collect(c.text), c.result) << c.text.toStdString();
        EXPECT_EQ(views.Calls.join(u';'), c.call) << c.text.toStdString();
    }
    EXPECT_EQ(counter->Value(), 5);
    EXPECT_EQ(counter->Increment(), 2);
    Collect(QStringLiteral("{#setvar -var cnt -inc many}"));
    EXPECT_EQ(counter->Value(), 5);
    EXPECT_EQ(counter->Increment(), 1);

    Collect(QStringLiteral("{#flushclipboardcache}"));
    EXPECT_EQ(sink.ClipboardFlushes, 1);
}

TEST_F(Rows, LoopEvaluatesItsCountOnceAndItsBodyPerRepetition)
{
    auto *counter = static_cast<TQozVariable *>(
        file->InsertNew(file->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), true));
    ASSERT_NE(counter, nullptr);
    counter->SetAutotext(QStringLiteral("cnt"));
    SetVar(QStringLiteral("name"), QStringLiteral("Anna"));

    struct Case {
        QString text;
        int counterBefore;
        QString result;
        int counterAfter;
    } cases[] = {
        {QStringLiteral("{#loop x -count 3}"), 1, QStringLiteral("xxx"), 1},
        {QStringLiteral("a{#loop x -count many}b"), 1, QStringLiteral("ab"), 1},
        {QStringLiteral("a{#loop x}b"), 1, QStringLiteral("ab"), 1},
        // The count comes from another macro, evaluated once.
        {QStringLiteral("{#loop ab -count {#insert cnt}}"), 3, QStringLiteral("ababab"), 4},
        {QStringLiteral("{#loop x -count {#lastchars 12 -count 1}}"), 1, QStringLiteral("xx"), 1},
        // The body's macros run once per repetition.
        {QStringLiteral("{#loop [{#insert cnt}] -count 3}"), 1, QStringLiteral("[1][2][3]"), 4},
        {QStringLiteral("{#loop {#loop ab -count 2}- -count 2}"), 1, QStringLiteral("abab-abab-"), 1},
        {QStringLiteral("{#loop {{name}}, -count 2}"), 1, QStringLiteral("Anna,Anna,"), 1},
        {QStringLiteral("{#loop {{name}}~pipe~ -count 2}"), 1, QStringLiteral("Anna|Anna|"), 1},
        // Escaped macros stay text in every repetition.
        {QStringLiteral("{#loop \\\\\\{#trim x\\\\\\} -count 2}"), 1,
         QStringLiteral("\\\\\\{#trim x\\\\\\}\\\\\\{#trim x\\\\\\}"), 1},
    };
    for (const Case &c : cases) {
        counter->SetValue(c.counterBefore);
        EXPECT_EQ(Collect(c.text), c.result) << c.text.toStdString();
        EXPECT_EQ(counter->Value(), c.counterAfter) << c.text.toStdString();
    }
}

TEST_F(Rows, ParseExpandsAutotextsBeforeSentenceEnds)
{
    CharsAfter = QStringLiteral(" .,!?");
    TQozPhrase *btw = AddPhrase(QStringLiteral("btw"), QStringLiteral("by the way"), 2);
    btw->SetAutotext(QStringLiteral("btw"));
    struct Case {
        QString text;
        QString result;
    } cases[] = {
        {QStringLiteral("{#parse ok btw. fine}"), QStringLiteral("ok by the way. fine")},
        {QStringLiteral("{#parse Btw! btw?}"), QStringLiteral("By the way! by the way?")},
        // Only candidates that end at a delimiter are looked at.
        {QStringLiteral("{#parse ok btw}"), QStringLiteral("ok btw")},
        {QStringLiteral("{#parse nothing here.}"), QStringLiteral("nothing here.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Collect(c.text), c.result) << c.text.toStdString();
}

TEST_F(Rows, ExplodeAndSetPhraseMakeNodes)
{
    Collect(QStringLiteral("{#explode apple,pear -delim , -folder Fruits}"));
    const auto folders = FindNodes([](TQozData *n) { return n->IsFolder() && n->Autotext() == u"Fruits"; });
    ASSERT_EQ(folders.size(), 1);
    auto *fruits = static_cast<TCustomQozFolder *>(folders.first());
    QStringList items;
    for (TCustomQozData *c = fruits->FirstChild(); c; c = c->NextData())
        items << static_cast<TQozPhrase *>(c)->PlainTextForExecution().trimmed();
    EXPECT_EQ(items, (QStringList{QStringLiteral("apple"), QStringLiteral("pear")}));
    // A second explode adds to the same folder.
    Collect(QStringLiteral("{#explode plum -delim , -folder Fruits}"));
    EXPECT_EQ(fruits->Count(), 3);

    Collect(QStringLiteral("{#setphrase -description Note -content Hello -autotext nt}"));
    auto notes = FindNodes([](TQozData *n) { return n->Description() == u"Note"; });
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first()->Autotext(), QStringLiteral("nt"));
    // The same description again changes that phrase.
    Collect(QStringLiteral("{#setphrase -description Note -content Bye}"));
    notes = FindNodes([](TQozData *n) { return n->Description() == u"Note"; });
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(static_cast<TQozPhrase *>(notes.first())->PlainTextForExecution(), QStringLiteral("Bye"));
}

TEST_F(Rows, FileTargetWritesThroughTheOutputMacro)
{
    const QString dir = tree.temp.path() + QStringLiteral("/out/sub");
    struct Case {
        QString params;   // the target's path
        QString written;  // the file expected, empty for none
        bool html;
    } cases[] = {
        {dir + QStringLiteral("/letter"), dir + QStringLiteral("/letter.txt"), false},
        {dir + QStringLiteral("/page.htm"), dir + QStringLiteral("/page.htm"), true},
        {dir + QStringLiteral("/letter.rtf"), dir + QStringLiteral("/letter.rtf"), false},
        {dir + QStringLiteral("/form.pdf"), QString(), false},
    };
    for (const Case &c : cases) {
        TQozPhrase *p = AddPhrase(QStringLiteral("ft"), QStringLiteral("Dear {#trim  Sir  } & co"), 0,
                                  nullptr, file);
        p->SetExecPasteTarget(4);
        p->SetExecPasteParams(c.params);
        sink.Logs.clear();
        keys.Events.clear();
        exp.OutputPhrase(p, false, true, {}, {}, false);
        EXPECT_TRUE(keys.Events.isEmpty()) << c.params.toStdString();
        if (c.written.isEmpty()) {
            EXPECT_TRUE(sink.HasLog(QStringLiteral("Word output failed: "))) << c.params.toStdString();
            continue;
        }
        QFile f(c.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
        const QString content = QString::fromUtf8(f.readAll());
        if (c.html)
            EXPECT_TRUE(content.contains(QStringLiteral("Dear Sir &amp; co"))) << content.toStdString();
        else if (c.written.endsWith(QLatin1String(".rtf")))
            EXPECT_TRUE(content.startsWith(QLatin1String("{\\rtf1")) && content.contains(QStringLiteral("Dear Sir & co")))
                << content.toStdString();
        else
            EXPECT_EQ(content, QStringLiteral("Dear Sir & co"));
    }
    // A target without a folder asks where to save; cancelled writes nothing.
    sink.Logs.clear();
    views.SavePath.clear();
    QString r;
    exp.InsertPhrase(file, 1, QStringLiteral("{#output -content abc -target name.txt}"), 1, nullptr,
                     {}, false, false, {}, {}, false, true, r);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("name.txt"))));
    views.SavePath = tree.temp.path() + QStringLiteral("/asked.txt");
    exp.InsertPhrase(file, 1, QStringLiteral("{#output -content abc -target name.txt}"), 1, nullptr,
                     {}, false, false, {}, {}, false, true, r);
    EXPECT_TRUE(QFile::exists(views.SavePath));
}

TEST_F(Rows, WordProcessorTargetsWriteOneDocumentWithEveryExpansion)
{
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    exp.WriteWordDocument = WriteOutputDocument;
    TQozPhrase *inner = AddPhrase(QStringLiteral("in"), QStringLiteral("Kind {#trim  regards  }"), 0, nullptr, file);
    const QString dir = tree.temp.path() + QStringLiteral("/docs");
    struct Case {
        const char *name;
        QByteArray start;
    } cases[] = {{"letter.docx", "PK\x03\x04"}, {"letter.pdf", "%PDF"}};
    for (const Case &c : cases) {
        const QString target = dir + u'/' + QString::fromLatin1(c.name);
        TQozPhrase *p = AddPhrase(QStringLiteral("wd"),
                                  QStringLiteral("Dear Sir\r{#insert -id %1}").arg(inner->GetUUID()), 0, nullptr, file);
        p->SetExecPasteTarget(4);
        p->SetExecPasteParams(target);
        sink.Logs.clear();
        keys.Events.clear();
        exp.OutputPhrase(p, false, true, {}, {}, false);
        EXPECT_TRUE(keys.Events.isEmpty()) << c.name;
        EXPECT_FALSE(sink.HasLog(QStringLiteral("Word output failed: "))) << c.name;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(f.readAll().startsWith(c.start)) << c.name;
        if (c.start.startsWith("PK")) {
            QString text, error;
            ASSERT_TRUE(GetWordDocText(target, text, error)) << error.toStdString();
            EXPECT_EQ(text, QStringLiteral("Dear Sir\rKind regards\r"));
        }
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2) << "each file saved once, nothing left beside";
    exp.WriteWordDocument = nullptr;
}

TEST_F(Rows, MailTargetReadsTheFieldsTheTargetEditorWrites)
{
    TQozPhrase *p = AddPhrase(QStringLiteral("mt"), QStringLiteral("Hello"), 0, nullptr, file);
    const QString body = QStringLiteral("-body {#insert -id %1}").arg(p->GetUUID());
    struct Case {
        QString params; // as stored: recipients ("|" doubled), send flag, attachments
        QString options;
    } cases[] = {
        {QStringLiteral("ann@example.org|0"), QStringLiteral("-to ann@example.org -subject Mail %1").arg(body)},
        {QStringLiteral("ann@example.org|-1"), QStringLiteral("-to ann@example.org -subject Mail %1 -send").arg(body)},
        // A doubled bar is one bar of the recipients (a literal bar of the
        // macro); the flag keeps its place.
        {QStringLiteral("a||b@example.org|-1"),
         QStringLiteral("-to a~pipe~b@example.org -subject Mail %1 -send").arg(body)},
        // Every attachment after the flag, kept together as one literal value.
        {QStringLiteral("ann@example.org|0|/tmp/a.pdf|/tmp/b.pdf"),
         QStringLiteral("-to ann@example.org -subject Mail %1 -attach /tmp/a.pdf~pipe~/tmp/b.pdf").arg(body)},
    };
    p->SetDescription(QStringLiteral("Mail"));
    p->SetExecPasteTarget(5);
    for (const Case &c : cases) {
        p->SetExecPasteParams(c.params);
        QString text;
        bool handled = true;
        EXPECT_TRUE(exp.ApplyPasteTarget(p, text, handled)) << c.params.toStdString();
        EXPECT_FALSE(handled);
        EXPECT_EQ(text, QStringLiteral("{#mail %1}").arg(c.options)) << c.params.toStdString();
    }
}

TEST_F(Rows, HtmlPhraseMacros)
{
    struct Case {
        QString html;
        QString result;
    } cases[] = {
        // Line-break tags reach a text macro as CR LF, blanks as blanks.
        {QStringLiteral("<p>{#trim  a<br>b&nbsp;}</p>"), QStringLiteral("<p>a\r\nb</p>")},
        {QStringLiteral("<b>{#trim {#trim  x }}</b>"), QStringLiteral("<b>x</b>")},
        // Only text macros run; the others are removed, variables stay.
        {QStringLiteral("a{#enter}b{{v}}"), QStringLiteral("ab{{v}}")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("linebreak")},
        // A form that is not filled in gives nothing.
        {QStringLiteral("x{#formtext -name f}"), QString()},
    };
    for (const Case &c : cases) {
        QString r;
        exp.EvaluateHTMLMacros(c.html, r);
        EXPECT_EQ(r, c.result) << c.html.toStdString();
    }

    // An HTML phrase goes out through the clipboard with both forms.
    TQozPhrase *p = tree.Phrase(file, QStringLiteral("html"));
    p->SetDataStream(QStringLiteral("plain"), {}, false, false, {}, {}, nullptr, nullptr,
                     QStringLiteral("<p>Hi {#trim  you }</p>"));
    ASSERT_EQ(p->ViewMode(), 3);
    exp.OutputPhrase(p, false, false, {}, {}, false);
    EXPECT_TRUE(clipboard.HTML.contains(QStringLiteral("Hi you"))) << clipboard.HTML.toStdString();
    EXPECT_EQ(clipboard.Text.trimmed(), QStringLiteral("Hi you"));
}

TEST_F(Rows, InsertFilePastesByKind)
{
    InstallDataMacros();
    auto write = [&](const QString &Name, const QByteArray &Data) {
        QFile f(tree.temp.path() + u'/' + Name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
        return f.fileName();
    };
    qputenv("BVX_INSERT_DIR", tree.temp.path().toUtf8());
    struct Case {
        QString path;
        QString text, rich, html; // what the clipboard got; all empty: nothing pasted
    } cases[] = {
        {write(QStringLiteral("a.txt"), "Grüße"), QStringLiteral("Grüße"), {}, {}},
        {QStringLiteral("$BVX_INSERT_DIR/a.txt"), QStringLiteral("Grüße"), {}, {}},
        // RTF goes with its plain text and HTML beside it.
        {write(QStringLiteral("b.rtf"), "{\\rtf1 x}"), QStringLiteral("x"), QStringLiteral("{\\rtf1 x}"),
         QStringLiteral("x")},
        {write(QStringLiteral("c.html"), "<b>bold</b>"), QStringLiteral("bold"), {}, QStringLiteral("<b>bold</b>")},
        // A file without an extension is pasted as text.
        {write(QStringLiteral("noext"), "x"), QStringLiteral("x"), {}, {}},
        {write(QStringLiteral("d.png"), "x"), {}, {}, {}},
        {tree.temp.path() + QStringLiteral("/missing.txt"), {}, {}, {}},
    };
    for (const Case &c : cases) {
        clipboard = TFakeClipboard();
        QString r;
        exp.InsertPhrase(file, 1, QStringLiteral("{#insertfile %1}").arg(c.path), 1, nullptr, {},
                         false, false, {}, {}, false, true, r);
        EXPECT_EQ(clipboard.Text, c.text) << c.path.toStdString();
        EXPECT_EQ(clipboard.Rich, c.rich) << c.path.toStdString();
        EXPECT_EQ(clipboard.HTML.contains(c.html), true) << c.path.toStdString();
        EXPECT_EQ(clipboard.Fills, c.text.isEmpty() && c.rich.isEmpty() ? 0 : 1) << c.path.toStdString();
    }
    qunsetenv("BVX_INSERT_DIR");
}

} // namespace
} // namespace bvx::test
