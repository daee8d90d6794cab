/*
 * Checks the rules for a file's global variables and what becomes of them when a document is
 * written and read again. GenerateDocument gives UTF-16 text behind a two-byte mark; tests read it
 * back directly with ReadDocument or pack it into an archive for LoadFile. Some build or alter the
 * text themselves to get elements the program would not write. Flags().DataImporting is shared by
 * the whole process and switches reading to import rules, so it is set just around the call that
 * needs it and cleared right after.
 */
#include "file_fixture.h"
#include "foundation/value_codec.h"
#include "phrasedata/node_xml.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Skips the two mark bytes and counts the rest in 16-bit units: 10 bytes give (10 - 2) / 2 = 4
// characters. The input must hold at least the mark.
QString DocText(const QByteArray &doc)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(doc.constData() + 2),
                              (doc.size() - 2) / 2);
}

} // namespace

TEST(GlobalVariables, NameRules)
{
    struct Case {
        QString name;
        bool created;
    };
    // The order counts, as all names go into one file: "customer" is refused only because
    // "Customer" was made by the first case. A length of 32 is still allowed, 33 is not.
    const std::vector<Case> cases = {
        {QStringLiteral("Customer"), true},
        {QString(32, u'a'), true},
        {QString(33, u'a'), false},
        {QString(), false},
        {QStringLiteral("a{b"), false},
        {QStringLiteral("a}b"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("customer"), false}, // names compare ignoring case
    };
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // NewVar returns null for a refused name and does not shorten or repair it.
        EXPECT_EQ(f->NewVar(c.name) != nullptr, c.created);
    }
    // Just "Customer" and the name of 32 letters got in.
    EXPECT_EQ(f->VariableCount(), 2);
    // The lookup ignores case, yet the variable keeps the spelling it was made with.
    EXPECT_EQ(f->GetVar(QStringLiteral("CUSTOMER"))->Name(), QStringLiteral("Customer"));
    EXPECT_TRUE(f->HasVariable(QStringLiteral("customer")));

    const QString twoLines = QString(20, u'x') + QStringLiteral("\r\n") + QString(20, u'y');
    // The line break goes before the cut to 32 characters, so 20 x and 12 y remain. Cutting first
    // would leave only 10 y.
    EXPECT_EQ(TGlobalVariable::PrepareVariableName(twoLines), (QString(20, u'x') + QString(20, u'y')).left(32));
    // Blanks and line ends at both sides are trimmed, and the hyphen after a blank becomes a long
    // dash.
    EXPECT_EQ(TGlobalVariable::PrepareVariableName(QStringLiteral("  a -b \n")), QStringLiteral("a \u2014b"));
}

TEST(GlobalVariables, UsageListsAndIds)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto *p5 = FileFixture::AddPhrase(f, QStringLiteral("five"), QString());
    TGlobalVariable *v = f->NewVar(QStringLiteral("V"));
    ASSERT_TRUE(v);
    const int id5 = p5->ID();
    // Of the three entries only the id of the phrase added above stays: "abc" is no number and no
    // phrase was added for 7.
    v->SetPhraseList(QString::number(id5) + QStringLiteral(";abc;7"));
    EXPECT_EQ(v->PhraseList(), QString::number(id5) + u';');
    EXPECT_EQ(v->UsePhraseCount(), 1);

    const int vid = v->ID();
    // Ids below 2 are not given to variables; the next variable takes the next number.
    EXPECT_GE(vid, 2);
    EXPECT_EQ(f->GetVariableByID(vid), v);
    TGlobalVariable *w = f->NewVar(QStringLiteral("W"));
    EXPECT_EQ(w->ID(), vid + 1);
    EXPECT_TRUE(v->SetUsedInVar(w));
    EXPECT_EQ(v->VariableList(), QString::number(vid + 1) + u';');
    // Deleting "w" also takes its id out of the list of V, so no list keeps an id that leads
    // nowhere.
    EXPECT_EQ(f->DeleteVar(QStringLiteral("w")), 0);
    EXPECT_EQ(f->GetVariableByID(vid + 1), nullptr);
    EXPECT_EQ(v->VariableList(), QString());
    // 3 is the answer for a name the file does not have.
    EXPECT_EQ(f->DeleteVar(QStringLiteral("nope")), 3);

    v->SetSingleMacroName(QStringLiteral("date"));
    // Naming the macro also sets the plain value, as a bare call without options.
    EXPECT_EQ(v->PlainText(), QStringLiteral("{#date}"));
}

TEST(GlobalVariables, TheSingleMacroAndItsEmbeddedParameters)
{
    // Everything from this marker on is the parameter part, and the marker itself belongs to that
    // part.
    const QString marker = QStringLiteral("%[%QOZ_EMBED_PARAMS%]%");
    const QString embed = marker + QStringLiteral("Grüße %[%value%]%");
    // The encoding works on the UTF-8 bytes, so the two non-ASCII letters of the sample count as
    // two bytes each.
    const QString base64 = QString::fromLatin1(embed.toUtf8().toBase64());
    const struct {
        const char *macro; // the single macro's name ("" an ordinary variable)
        QString plain;     // the stored plain value
        // The expected results: the macro's text without its parameters, the parameters alone, and
        // the text with them put in as an option.
        QString text, params, withEmbed;
    } cases[] = {
        {"input", QStringLiteral("{#input -default x}"), QStringLiteral("{#input -default x}"), QString(),
         QStringLiteral("{#input -default x}")},
        {"input", QStringLiteral("{#input}") + embed, QStringLiteral("{#input}"), embed,
         QStringLiteral("{#input -embeddata ") + base64 + u'}'},
        // Only the first marker splits.
        {"input", QStringLiteral("{#input}") + embed + marker, QStringLiteral("{#input}"), embed + marker,
         QStringLiteral("{#input -embeddata ") + QString::fromLatin1((embed + marker).toUtf8().toBase64()) + u'}'},
        // A text of one character takes no parameter.
        {"input", QStringLiteral("x") + embed, QStringLiteral("x"), embed, QStringLiteral("x")},
        // An ordinary variable's text is its whole plain value.
        {"", QStringLiteral("Hello") + embed, QStringLiteral("Hello") + embed, embed,
         (QStringLiteral("Hello") + embed).chopped(1) + QStringLiteral(" -embeddata ") + base64 + u'%'},
        {"", QStringLiteral("Hello"), QStringLiteral("Hello"), QString(), QStringLiteral("Hello")},
    };
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    TGlobalVariable *v = f->NewVar(QStringLiteral("V"));
    ASSERT_TRUE(v);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        // The name must be set before the value, since SetSingleMacroName writes a plain value of
        // its own and would replace the one of the case.
        v->SetSingleMacroName(QString::fromUtf8(c.macro));
        v->SetData(c.plain, {}, false);
        EXPECT_EQ(v->SingleMacroText(), c.text);
        EXPECT_EQ(v->SingleMacroEmbedParams(), c.params);
        // The option goes in front of the last character, whatever that is: "{#input}" becomes
        // "{#input", the option, then "}". For the ordinary variable the last character is the "%"
        // of its parameters.
        EXPECT_EQ(v->SingleMacroTextWithEmbedAsParam(), c.withEmbed);
    }
}

TEST(GlobalVariables, RenamingReferences)
{
    struct Case {
        QString text;
        QString renamed;
    };
    // Empty stands for "unchanged" and also means that the call must return false.
    const QString same;
    // A reference is the exact name directly between double braces. Blanks inside make it another
    // text, and in "{{a{{name}}" the inner pair is the one that counts.
    const std::vector<Case> cases = {
        {QStringLiteral("Dear {{name}}."), QStringLiteral("Dear {{client}}.")},
        // Names compare ignoring case, as variable names do.
        {QStringLiteral("{{NAME}}/{{Name}}"), QStringLiteral("{{client}}/{{client}}")},
        // Other names, even when they start or end alike.
        {QStringLiteral("{{names}} {{name2}} {{xname}} {{ name }}"), same},
        // Inside macros as well.
        {QStringLiteral("{#uppercase {{name}}}"), QStringLiteral("{#uppercase {{client}}}")},
        {QStringLiteral("{{a{{name}}"), QStringLiteral("{{a{{client}}")},
        // Escaped, unterminated and macro options are no references.
        {QStringLiteral("\\{{name\\}}"), same},
        {QStringLiteral("{{name"), same},
        {QStringLiteral("{#set -name name -content x}"), same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A copy, because the call changes its argument in place.
        QString t = c.text;
        EXPECT_EQ(RenameVariableRefsInText(t, QStringLiteral("Name"), QStringLiteral("client")),
                  !c.renamed.isEmpty());
        EXPECT_EQ(t, c.renamed.isEmpty() ? c.text : c.renamed);
    }
    // Several renames at once: a new name that is another old name stays.
    QString t = QStringLiteral("{{A}} {{A2}} {{B}}");
    // Both renames apply to the text as it was. One after the other, {{A}} would become {{A2}} and
    // then {{A22}}, and two different variables would end up as one.
    EXPECT_TRUE(RenameVariableRefsIn(t, {{QStringLiteral("A"), QStringLiteral("A2")},
                                         {QStringLiteral("A2"), QStringLiteral("A22")}}));
    EXPECT_EQ(t, QStringLiteral("{{A2}} {{A22}} {{B}}"));
}

TEST(GlobalVariables, RenamingInPhrasesAndVariables)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    TQozPhrase *p = FileFixture::AddPhrase(f, QStringLiteral("Letter"), QStringLiteral("Hi {{name}}"));
    // Adding the phrase may have marked the file as changed, so the mark is cleared to show that
    // the rename sets it.
    f->SetModified(false);
    EXPECT_TRUE(RenameVariableRefs(QStringLiteral("name"), QStringLiteral("client"), p));
    EXPECT_EQ(p->AsText(), QStringLiteral("Hi {{client}}"));
    EXPECT_TRUE(f->Modified());
    // No old name is left, so the second run reports no change.
    EXPECT_FALSE(RenameVariableRefs(QStringLiteral("name"), QStringLiteral("client"), p));

    TGlobalVariable *v = f->NewVar(QStringLiteral("Greeting"));
    v->SetData(QStringLiteral("Hello {{name}}"), {}, false);
    EXPECT_TRUE(RenameVariableRefs(QStringLiteral("name"), QStringLiteral("client"), v));
    EXPECT_EQ(v->PlainText(), QStringLiteral("Hello {{client}}"));
    // A single-macro variable keeps its macro and its value in step.
    TGlobalVariable *m = f->NewVar(QStringLiteral("Upper"));
    // The macro name may carry an argument with a reference in it. Renaming has to reach both the
    // name and the plain value built from it.
    m->SetSingleMacroName(QStringLiteral("uppercase {{name}}"));
    EXPECT_TRUE(RenameVariableRefs(QStringLiteral("name"), QStringLiteral("client"), m));
    EXPECT_EQ(m->SingleMacroName(), QStringLiteral("uppercase {{client}}"));
    EXPECT_EQ(m->PlainText(), QStringLiteral("{#uppercase {{client}}}"));
}

TEST(Document, ImportRenamesClashingVariablesAndTheirReferences)
{
    FileFixture fx;
    TQozFile *source = fx.NewFile(QStringLiteral("Source"));
    // The result of NewVar is used without a check, so each name must be new to its file.
    auto set = [](TQozFile *f, const char *name, const char *value) {
        f->NewVar(QString::fromUtf8(name))->SetData(QString::fromUtf8(value), {}, false);
    };
    set(source, "A", "source a");
    set(source, "A2", "source a2");
    set(source, "Same", "equal");
    set(source, "Uses", "{{a}}/{{A2}}/{{same}}");
    TQozFile *target = fx.NewFile(QStringLiteral("Target"));
    set(target, "a", "target a");
    set(target, "Same", "equal");
    set(target, "Mine", "{{a}}");

    // Left on, the flag would make later reads in the process behave as imports.
    Flags().DataImporting = true;
    // Source "A" meets "a" with another value and becomes "A2". That takes the name of source
    // "A2", which moves on to "A22". "Same" has an equal value and is not doubled.
    target->ReadDocument(source->GenerateDocument());
    Flags().DataImporting = false;

    struct Case {
        const char *name;
        const char *value;
    } cases[] = {
        {"a", "target a"},
        {"A2", "source a"},
        {"A22", "source a2"},
        {"Same", "equal"},
        {"Uses", "{{A2}}/{{A22}}/{{same}}"},
        {"Mine", "{{a}}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGlobalVariable *v = target->GetVar(QString::fromUtf8(c.name));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->PlainText(), QString::fromUtf8(c.value));
    }
    // The three of the target plus A2, A22 and Uses.
    EXPECT_EQ(target->VariableCount(), 6);
    EXPECT_TRUE(target->VarNamesChanged());
    EXPECT_TRUE(target->VarNamesDuplicate());
}

TEST(Document, RoundTripKeepsContentVariablesAndUnknownVersionElements)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("Round"));
    auto *folder = static_cast<TCustomQozFolder *>(
        f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false));
    FileFixture::AddPhrase(folder, QStringLiteral("Hello"), QStringLiteral("Hello, wörld ✓ <&>"));
    TGlobalVariable *v = f->NewVar(QStringLiteral("Signature"));
    v->SetData(QStringLiteral("Kind regards\r\nAnna"), QByteArray("{\\rtf1 Anna}"), false);
    v->SetComment(QStringLiteral("used in mails"));
    // Both switches are set to off, the state that gets written; the end of the test shows that on
    // is expressed by leaving the element out.
    f->SetCanCache(false);
    f->SetDoUDP(false);
    f->SetModified(true);
    // A document of a newer writer with its own version elements.
    TQozFile *reader = fx.NewFile(QStringLiteral("Reader"));
    QString doc = DocText(f->GenerateDocument());
    // Puts an element the program does not know at the end of the version block, where the text is
    // matched by its closing tag.
    doc.replace(QStringLiteral("</qoz_ver>"), QStringLiteral("<mac>17000001</mac>\r\n</qoz_ver>"));
    // Builds the file form again: the two mark bytes, then two bytes for each 16-bit unit, which
    // is the layout DocText takes apart.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(doc.utf16()), doc.size() * 2);
    const QString path = fx.Path(QStringLiteral("round.qzp"));
    FileFixture::WriteAll(path, WriteQzpArchive(bytes, f->ArchiveComment(), QzpArchivePassword()));

    reader->SetLocationPath(path);
    reader->LoadFile(false);
    ASSERT_EQ(reader->BlockReason(), brNone);
    EXPECT_FALSE(reader->CanCache());
    EXPECT_FALSE(reader->DoUDP());
    EXPECT_EQ(reader->GetFileGUID(), f->GetFileGUID());
    // The unknown element is kept word for word with its line end; "win" is not part of it.
    EXPECT_EQ(reader->ExtraVersionXML(), QStringLiteral("<mac>17000001</mac>\r\n"));
    ASSERT_TRUE(reader->FirstChild());
    auto *rf = reader->FirstChild()->AsFolder();
    ASSERT_TRUE(rf);
    auto *rp = dynamic_cast<TQozPhrase *>(rf->FirstChild());
    ASSERT_TRUE(rp);
    EXPECT_EQ(rp->AsText(), QStringLiteral("Hello, wörld ✓ <&>"));
    // The variable came in and, at the end of the load, became a phrase of
    // its name with its content (global variables are a stored form only).
    EXPECT_EQ(reader->GetVar(QStringLiteral("signature")), nullptr);
    TQozPhrase *rv = nullptr;
    // The search goes through the top-level folders and stops at the first whose first child is
    // called "Signature". The folder's own name is not looked at.
    for (TCustomQozData *n = reader->FirstChild(); n && !rv; n = n->NextData())
        if (TCustomQozFolder *vf = n->AsFolder())
            if (vf->FirstChild() && vf->FirstChild()->Description() == u"Signature")
                rv = dynamic_cast<TQozPhrase *>(vf->FirstChild());
    ASSERT_TRUE(rv);
    EXPECT_EQ(rv->GetPlainText(false), QStringLiteral("Kind regards\r\nAnna"));
    EXPECT_EQ(rv->StoredRichText(), QByteArray("{\\rtf1 Anna}"));

    // Written again: the unknown element survives and "win" is the program's own.
    const QString again = DocText(reader->GenerateDocument());
    // The program's element comes first and the kept one follows, just before the closing tag.
    EXPECT_TRUE(again.contains(QStringLiteral("<win>18000000</win>\r\n<mac>17000001</mac>\r\n</qoz_ver>")));
    EXPECT_TRUE(again.contains(QStringLiteral("<docache>False</docache>")));
    EXPECT_TRUE(again.contains(QStringLiteral("<autofind>False</autofind>")));

    // Without the two switches they are not written and read back as on.
    TQozFile *plain = fx.NewFile(QStringLiteral("Plain"));
    const QString plainDoc = DocText(plain->GenerateDocument());
    EXPECT_FALSE(plainDoc.contains(QStringLiteral("docache")));
    EXPECT_FALSE(plainDoc.contains(QStringLiteral("autofind")));
}

TEST(Document, IdentityFromTheGuidElement)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    // Sixteen characters, so that the short identity and the full text can be told apart.
    const QString guid = QStringLiteral("0123456789ABCDEF");
    const QByteArray b64 = guid.toUtf8().toBase64();
    const QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n"
                                       "<min_ver>16.0.103</min_ver>\r\n<guid>") +
                        QString::fromLatin1(b64) + QStringLiteral("</guid>\r\n</phrases>\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(doc.utf16()), doc.size() * 2);
    f->SetFileVersion(CurrentFormatVersion);
    f->ReadDocument(bytes);
    // An ordinary read takes the first eight characters as the file's identity.
    EXPECT_EQ(f->GetFileGUID(), QStringLiteral("01234567"));

    TQozFile *g = fx.NewFile();
    const QString before = g->GetFileGUID();
    Flags().DataImporting = true;
    g->ReadDocument(bytes);
    Flags().DataImporting = false;
    // An import leaves the identity of the receiving file alone and keeps the full text apart in
    // ImportGUID.
    EXPECT_EQ(g->ImportGUID(), guid);
    EXPECT_EQ(g->GetFileGUID(), before);
}

TEST(Document, NewerDocumentStopsReading)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    const QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n"
                                       "<min_ver>99.0.0</min_ver>\r\n<phrase>\r\n<description>x"
                                       "</description>\r\n</phrase>\r\n</phrases>\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(doc.utf16()), doc.size() * 2);
    f->ReadDocument(bytes);
    EXPECT_EQ(f->BlockReason(), brNewerVersion);
    // The three-part number 99.0.0 is held as the single number 99000000.
    EXPECT_EQ(f->FileVersion(), 99000000);
    // The phrase stands after min_ver in the document, so none of it may be read once the version
    // is found too new.
    EXPECT_EQ(f->Count(), 0);
}

TEST(GlobalVariables, DeletingAsksItsPhrasesAndTellsWhoListens)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto *user = FileFixture::AddPhrase(f, QStringLiteral("user"), QString());
    // Passing the phrase links it to the new variable at once, and through that link the phrase
    // has a say in the deletion.
    TGlobalVariable *v = f->GetOrAddVar(QStringLiteral("used"), user);
    ASSERT_TRUE(v);
    std::vector<QString> freed;
    // The listener reads the name, so it has to be called while the variable still exists.
    f->OnFreeVariable = [&](TGlobalVariable *gone) { freed.push_back(gone->Name()); };
    // A phrase that may not change keeps its variable.
    f->SetReadOnly(true);
    // The refusal gives the same 3 as a variable that is not found, both by pointer and by name,
    // and the listener is not called.
    EXPECT_EQ(f->DeleteVar(v), 3);
    EXPECT_EQ(f->DeleteVar(QStringLiteral("used")), 3);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(f->GetVar(QStringLiteral("used")), v);
    f->SetReadOnly(false);
    EXPECT_EQ(f->DeleteVar(v), 0);
    EXPECT_EQ(freed, std::vector<QString>{QStringLiteral("used")});
    EXPECT_EQ(f->GetVar(QStringLiteral("used")), nullptr);
    // After the deletion v is no more than an address to look for in the list.
    EXPECT_EQ(f->DeleteVar(v), 3) << "no longer there";
}

TEST(GlobalVariables, TheVariablesOfSomeNodesEachOnceDepthFirst)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto *a = static_cast<TCustomQozFolder *>(f->Add(dtFolder, QStringLiteral("A"), QString(), false));
    auto *b = static_cast<TCustomQozFolder *>(f->Add(dtFolder, QStringLiteral("B"), QString(), false));
    auto *inA = FileFixture::AddPhrase(a, QStringLiteral("in A"), QString());
    auto *alsoInA = FileFixture::AddPhrase(a, QStringLiteral("also in A"), QString());
    auto *inB = FileFixture::AddPhrase(b, QStringLiteral("in B"), QString());
    TGlobalVariable *first = f->GetOrAddVar(QStringLiteral("first"), inA);
    // The second call finds the existing variable and only adds a link, so two phrases of folder A
    // use "first".
    f->GetOrAddVar(QStringLiteral("first"), alsoInA);
    TGlobalVariable *nested = f->NewVar(QStringLiteral("nested"));
    TGlobalVariable *deeper = f->NewVar(QStringLiteral("deeper"));
    f->GetOrAddVar(QStringLiteral("other"), inB);
    first->SetUsedInVar(nested);
    nested->SetUsedInVar(deeper);
    deeper->SetUsedInVar(first); // a cycle ends at the variable written already
    f->NewVar(QStringLiteral("unused"));

    // Only folder A is asked for, so "other", used in B, must stay out. "nested" and "deeper" are
    // used by no phrase and come in through "first".
    const QString xml = f->SaveGlobalVarsForData({a});
    // Looks for the complete name element and gives its position, or -1 when the variable was not
    // written. Comparing positions shows the order.
    auto at = [&](const char *name) {
        return xml.indexOf(WriteXMLElement(QStringLiteral("name"), QLatin1String(name), true, true, true));
    };
    ASSERT_GE(at("first"), 0) << xml.toStdString();
    EXPECT_LT(at("first"), at("nested"));
    EXPECT_LT(at("nested"), at("deeper"));
    EXPECT_EQ(at("other"), -1);
    EXPECT_EQ(at("unused"), -1);
    EXPECT_EQ(xml.count(QStringLiteral("<var>")), 3) << "each once";
    // Read back into another file, the three arrive.
    TQozFile *g = fx.NewFile(QStringLiteral("Copy"));
    // The written text can be read alone, without a document around it.
    ParseFolderXML(xml, g);
    EXPECT_EQ(g->VariableCount(), 3);
    EXPECT_TRUE(f->SaveGlobalVarsForData({}).isEmpty());
}
