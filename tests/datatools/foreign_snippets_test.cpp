// Other programs' snippet files: their placeholders and keys as macros, and
// files written here in each program's layout imported into a folder by the
// import of one file, damaged ones included.
#include "datatools/foreign_snippets.h"
#include "datatools/main_data_tools.h"

#include "foundation/hotkey_codes.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/test_doubles.h"

#include "zip_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The five converters share one signature, so a plain function pointer lets a single table and a
// single loop cover them all. Name is printed with a mismatch, because the input alone doesn't
// tell which converter ran.
struct TConversion {
    const char *Name;
    QString (*Convert)(const QString &);
    const char *In;
    const char *Want;
};

} // namespace

// Each row is converted on its own, with no folder or import involved. Besides the plain
// replacements, the rows hold two rules: an unknown key or command loses its markup without
// stopping the conversion, and an unclosed placeholder is copied as it stands, so that no text of
// the user is lost.
TEST(SnippetMacros, PlaceholdersAndKeysOfEachProgramBecomeMacros)
{
    const auto bvy = &ConvertBreevyMacros;
    const auto spf = &ConvertSpfMacros;
    const auto sk = &ConvertShortKeysMacros;
    const auto tx = &ConvertTexterScript;
    const auto fi = &ConvertFillInSnippet;
    // Some rows depend on state kept between placeholders. A year shift waits for the year that
    // follows: AddYears 2 with YearShort gives one macro with -s 2Y, and without a year it stands
    // alone with the long format. A held key stays open until it is let go, and at the latest
    // after the next key: KeyDown Alt, Key x and then " after" give {#alt -chars x} after.
    // Backslashes are doubled for C++, so a\\\\\\) is three backslashes and a parenthesis.
    const std::vector<TConversion> cases = {
        {"year shift with short year", bvy, "%(AddYears 2)%(YearShort)", "{#datetime -f yy -s 2Y}"},
        {"year shift with long year", bvy, "%(AddYears -1)%(Year)!", "{#datetime -f yyyy -s -1Y}!"},
        {"year shift alone", bvy, "%(AddYears 3) x", "{#datetime -f yyyy -s 3Y} x"},
        {"held key with a character", bvy, "%(KeyDown Ctrl)%(Key c)%(KeyUp Ctrl)", "{#ctrl -chars c}"},
        {"held keys nested", bvy, "%(KeyDown Ctrl)%(KeyDown Shift)%(Key Tab)%(KeyUp Shift)%(KeyUp Ctrl)",
         "{#ctrl {#shift {#tab}}}"},
        {"held key never let go is closed", bvy, "%(KeyDown Alt)%(Key x) after", "{#alt -chars x} after"},
        {"held character is the character", bvy, "%(KeyDown A)b", "ab"},
        {"key name from the list", bvy, "%(Key Tab)", "{#tab}"},
        {"key alias", bvy, "%(Key LCTRL)", "{#CTRL}"},
        {"shifted key", bvy, "%(Key Shift+1)%(Key Shift+')", "!\""},
        {"unknown key keeps its name", bvy, "%(Key Hyper)", "Hyper"},
        {"key let go alone is dropped", bvy, "a%(KeyUp Ctrl)b", "ab"},
        {"delay", bvy, "%(Delay 1s500ms)", "{#sleep 1500}"},
        {"delay without units", bvy, "%(Delay 250)", "{#sleep 0}"},
        {"simple placeholders ignore case", bvy, "%(CURSOR)%(clipboard)%(Fill)%(#Hour24):%(Minute)",
         "{#cursor}{#insertclipboard}{#input}{#datetime -f h}:{#datetime -f nn}"},
        {"longer names are not cut short", bvy, "%(WeekdayNameShort) %(MonthName)",
         "{#datetime -f ddd} {#datetime -f mmmm}"},
        {"launch", bvy, "%(Launch calc -parameters /x -run-in /tmp)",
         "{#run -file calc -params /x -workdir /tmp}"},
        {"abbreviation", bvy, "%(Abbreviation sig)", "{#insert sig}"},
        {"escaped closing parenthesis", bvy, "%(Abbreviation a\\\\\\)b)", "{#insert a\\\\\\)b}"},
        {"unclosed argument is copied", bvy, "%(Delay 5s", "%(Delay 5s"},
        {"plain percent", bvy, "100% (sure)", "100% (sure)"},

        {"shortcut with a letter", spf, "{@KEY Ctrl+A}", "{#CTRL -chars a}"},
        {"function key", spf, "{@KEY F5}", "{#f5}"},
        {"modifiers in order", spf, "{@KEY Shift+Ctrl+Alt+Home}", "{#CTRL {#SHIFT {#ALT {#home}}}}"},
        {"letter without modifiers", spf, "{@KEY Q}", "{#NONE -chars q}"},
        {"input of two lines", spf, "{@INPUT Name?@SINGLE@SEP=;\rMax}", "{#input -head Name? -def Max -single}"},
        {"input of three lines", spf, "{@INPUT Pick\ra\rb}", "{#formcombobox -text Pick -items a|b}"},
        {"input of one line", spf, "x{@INPUT only}y", "xy"},
        {"dates and pause", spf, "{@SHORTDATE}{@longtime}{@PAUSE 2 }",
         "{#datetime -f ddddd}{#datetime -f tt}{#sleep 2000}"},
        {"calendar", spf, "{@INPUTDATE When @LONG}", "{#calendar -head When -f dddddd}"},
        {"name with parentheses", spf, "{@INPUTMSG(1) Hello}", "{#msgbox -text Hello}"},
        {"unknown command", spf, "a{@BEEP}b", "ab"},
        {"nested commands balance", spf, "{@INPUTMSG {@SHORTDATE}}", "{#msgbox -text {@SHORTDATE}}"},
        {"unbalanced command stays", spf, "a{@KEY Ctrl+A", "a{@KEY Ctrl+A"},
        {"unbalanced after a command", spf, "{@SHORTDATE} {@x", "{#datetime -f ddddd} {@x"},

        {"tab with count", sk, "<TAB:3>", "{#TAB -count 3}"},
        {"pause", sk, "<IMSD:500>", "{#sleep 500}"},
        {"keys by their start", sk, "a<ARROW LEFT><control>b", "a{#LEFT}{#CTRL}b"},
        {"unclosed bracket ends the conversion", sk, "<TAB> x < y", "{#TAB} x < y"},
        {"date format", sk, "<dd.mm.yyyy>", "{#datetime -f dd.mm.yyyy}"},
        {"short date with a forward shift", sk, "<dd.mm.yy{NF002}>", "{#datetime -f d.m.y -s 2D}"},
        {"backward shift", sk, "<dd.mm{xB010}>", "{#datetime -f dd.mm -s -10D}"},

        {"held control", tx, "^v", "{#CTRL -chars v}"},
        {"nested modifiers", tx, "^+a", "{#CTRL {#SHIFT -chars a}}"},
        {"modifier with a key", tx, "!{Tab}", "{#ALT {#TAB}}"},
        {"modifier at the end", tx, "x#", "x{#LWIN}"},
        {"key alone", tx, "a{bs}b", "a{#BKSP}b"},
        {"placeholders keep their macros", tx, "%c %| %ds %dl %t", "{#insertclipboard} {#cursor} {#date} "
                                                                     "{#datetime -f dddddd} {#time}"},

        {"known and unknown keys", fi, "a%key:tab%b%KEY:Return%c%key:F9%", "a{#TAB}b{#ENTER}cF9"},
        {"another snippet", fi, "%snippet:sig%", "{#insert sig}"},
        {"fill field loses its options", fi, "Dear %fill:name:width=20%,", "Dear {#input -def name},"},
        {"text field with a name", fi, "%filltext:name=City:default=x%", "{#formeditbox -text City -def City -single}"},
        {"text field without a name", fi, "%filltext:width=4%", "{#formeditbox -single}"},
        {"pop-up with a name and a default", fi, "%fillpopup:name=Size:S:default=M:L%",
         "{#formcombobox -text Size -items S|M|L -def M}"},
        {"pop-up without a name", fi, "%fillpopup:a:b%", "{#formcombobox -items a|b -def a}"},
        {"pop-up without items", fi, "%fillpopup:name=Empty%", "{#formcombobox }"},
        {"optional part and its end", fi, "%fillpart:name=PS:default=yes%%fillpartend%P.S.",
         "{#formcheckbox -text PS -vals PS| -def True}P.S."},
        {"optional part without a yes", fi, "%fillpart:name=PS%", "{#formcheckbox -text PS -vals PS| -def False}"},
        {"date shift", fi, "%@+1d2m %Y", "{#datetime -f c -s +1d2n} {#datetime -f yyyy}"},
        {"date shift at the end stays", fi, "x %@+1d", "x %@+1d"},
        {"area stays", fi, "%fillarea:name=Notes%", "%fillarea:name=Notes%"},
        {"escaped percent inside", fi, "%snippet:a\\\\\\%x%", "{#insert a\\\\\\%x}"},
        {"unclosed placeholder stays", fi, "%fill:name", "%fill:name"},
        {"whole-text pairs", fi, "%|%clipboard %H:%M %m/%d/%Y", "{#cursor}{#insertclipboard} {#time} {#date}"},
        {"date codes", fi, "%A %d %B %y %1H:%M %p", "{#datetime -f dddd} {#datetime -f dd} {#datetime -f mmmm} "
                                                     "{#datetime -f yy} {#datetime -f h}:{#datetime -f nn} "
                                                     "{#datetime -f am/pm}"},
        {"line feeds become CR LF", fi, "a\nb\r\nc", "a\r\nb\r\nc"},
        {"plain percent", fi, "100% sure", "100% sure"},
    };
    // EXPECT keeps the loop going after a mismatch, so one run lists all the failing rows. Both
    // sides are compared as std::string, which gtest prints as readable text.
    for (const TConversion &c : cases)
        EXPECT_EQ(c.Convert(QString::fromUtf8(c.In)).toStdString(), std::string(c.Want)) << c.Name;
}

// The small parsers below the importers are called directly here, since a wrong hotkey, pause or
// glossary split is hard to trace back from a finished phrase.
TEST(SnippetMacros, KeyCodesDurationsAndGlossaryLines)
{
    // The codes are decimal numbers separated by blanks. 17 and 16 together become the modifier
    // bits 0x08 | 0x02, and 65 remains as the key.
    EXPECT_EQ(KeyCodesToHotkey(QStringLiteral("17 16 65")), KeyStateToHotkeyCode(65, 0x08 | 0x02));
    // The word x and the code 0 are passed over. Of the two ordinary keys 66 and 67 the last one
    // wins.
    EXPECT_EQ(KeyCodesToHotkey(QStringLiteral("162 x 0 66 67")), KeyStateToHotkeyCode(67, 0x08));
    EXPECT_EQ(KeyCodesToHotkey(QStringLiteral("91 112")), KeyStateToHotkeyCode(112, 0x10));
    // A modifier without a key is no hotkey, so the result is 0, the same as for an empty text.
    EXPECT_EQ(KeyCodesToHotkey(QStringLiteral("17")), 0);
    EXPECT_EQ(KeyCodesToHotkey(QString()), 0);
    // 2s gives 2000 and 30ms gives 30, together 2030. The 7 has no unit and adds nothing, just as
    // a plain 250 becomes a pause of 0 in the table above.
    EXPECT_EQ(DurationToMilliseconds(u"2s 30ms 7"), QStringLiteral("2030"));

    // An entry starts with a number in braces and one more character, both of which are dropped:
    // {1}xa leaves the abbreviation a. The header and the line without a brace give no entry, so
    // five numbered or plain lines and a header shrink to four entries.
    const std::vector<TGlossaryEntry> got = ParseGlossaryText(QStringLiteral(
        "[Header]\r\n{1}xa\tApple pie with cream\r\n{2}xlong name\tsecond\r\n{3}xsig\tRegards\r\n"
        "{4}xno tab at all\r\nno brace here\r\n"));
    // The checks below index up to got[3], so a shorter list has to end the test here.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Abbreviation, QStringLiteral("a"));
    // The first six characters of the text serve as an autotext too: "Apple " with its blank, and
    // "Regard" from Regards. The one-letter abbreviation a is left out, while sig is kept and
    // comes first.
    EXPECT_EQ(GlossaryAutotexts(got[0]), QStringList{QStringLiteral("Apple ")});
    // A blank before the tab separates.
    EXPECT_EQ(got[1].Abbreviation, QStringLiteral("long"));
    // The split happens at the first blank, so the later tab is ordinary text and has to survive.
    EXPECT_EQ(got[1].Text, QStringLiteral("name\tsecond"));
    EXPECT_EQ(GlossaryAutotexts(got[2]), (QStringList{QStringLiteral("sig"), QStringLiteral("Regard")}));
    // With neither a tab to split at nor a usable abbreviation, the whole rest of the line is the
    // text. A blank alone does not split such a line.
    EXPECT_TRUE(got[3].Abbreviation.isEmpty());
    EXPECT_EQ(got[3].Text, QStringLiteral("no tab at all"));
}

namespace
{

// Writes the lowest byte first whatever the byte order of the machine: 0x4041 becomes 41 40 00 00.
// The binary fixtures use it for the shortcut and for the text length.
QByteArray Le32(quint32 V)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((V >> (8 * i)) & 0xFF);
    return b;
}

// A record of a binary phrase file.
QByteArray SpfRecord(quint32 Shortcut, const QByteArray &Abbreviation, const QByteArray &Description,
                     const QByteArray &Content)
{
    // The order is shortcut, abbreviation, description, text. The first two texts carry a one-byte
    // length, so a fixture must keep each of them below 256 bytes, or the length wraps and the
    // record no longer matches its bytes.
    QByteArray r = Le32(Shortcut);
    r += char(Abbreviation.size());
    r += Abbreviation;
    r += char(Description.size());
    r += Description;
    // The length counts the closing zero byte as well: "text" is stored as 5, and an empty text as
    // 1 followed by the lone zero.
    r += Le32(quint32(Content.size() + 1));
    r += Content;
    r += '\0';
    return r;
}

// Puts 212 filler bytes before the records. The import accepts them, so its result must not depend
// on what the header says.
QByteArray SpfFile(const QByteArray &Records)
{
    return QByteArray(212, 'H') + Records;
}

// One import environment: a phrase tree, the tools under test, a list of the reported errors and a
// temporary folder that is deleted with the object. Tests write a file with Write, pass its path
// to Import and then look at the returned folder, at place and at errors.
struct TImport {
    TreeFixture t;
    TMainDataTools tools;
    QStringList errors;
    QTemporaryDir dir;
    TQozFolder *place = nullptr;
    TImport()
    {
        // The hook keeps the address of this object, so a TImport must not be copied or moved
        // after it is built. Messages land in the list instead of opening a window.
        tools.Hooks().ShowError = [this](const QString &T) { errors << T; };
        place = t.Folder(t.file, QStringLiteral("place"));
        // This phrase makes place non-empty, so a count of 1 after an import proves both that
        // nothing was added and that nothing already there was removed.
        t.Phrase(place, QStringLiteral("before"), QStringLiteral("kept"));
    }
    // The bytes go to disk unchanged, CR LF included. The local QFile closes when the function
    // returns, so the content is complete before an import opens the path.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString file = dir.filePath(Name);
        QFile f(file);
        // ASSERT can't be used here, as it returns without a value and this function has to return
        // the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return file;
    }
    // The new folder the import of FileName made in place.
    TCustomQozFolder *Import(const QString &FileName, const TMainDataTools::TImportProc &Proc = {})
    {
        bool alreadyOpen = false;
        // The new node is placed relative to the last child of place. Without a Proc the import
        // has to find the reader itself, from the file it is given.
        TCustomQozData *made =
            tools.DoImport(FileName, place, place->LastChild(), alreadyOpen, true, false, false, false, Proc);
        // Null means that no folder was made, which happens after a failure but also when an
        // archive is declined. Tests that need to tell these apart look at the outcome or at the
        // errors.
        return made ? made->AsFolder() : nullptr;
    }
};

// Expected values are UTF-8 literals. An empty Autotexts list is a check too: the phrase must have
// none.
struct TWantPhrase {
    const char *Description;
    const char *Text;
    QStringList Autotexts;
};

// Collects the values of the triggers of type 7 in their stored order and leaves out the other
// types. The cast is unchecked, so Node must really be a TQozData, which the callers ensure by
// testing for a phrase or folder first.
QStringList Autotexts(TCustomQozData *Node)
{
    QStringList a;
    for (const TriggerEntry &e : static_cast<TQozData *>(Node)->GetTriggersForSearch())
        if (e.settings.AType == 7)
            a << e.settings.AValue;
    return a;
}

// Compares the children of Folder with Want, pairwise and in order. A failed ASSERT leaves just
// this function and not the calling test, so a caller that goes on to use Folder has to check it
// again.
void ExpectPhrases(TCustomQozFolder *Folder, const std::vector<TWantPhrase> &Want, const char *Name)
{
    ASSERT_NE(Folder, nullptr) << Name;
    // The equal count is what keeps the walk below within the folder's children.
    ASSERT_EQ(Folder->Count(), int(Want.size())) << Name;
    TCustomQozData *c = Folder->FirstChild();
    for (const TWantPhrase &w : Want) {
        // A subfolder in place of a phrase gives null here and fails by name, instead of being
        // read as the wrong type.
        auto *p = dynamic_cast<TQozPhrase *>(c);
        ASSERT_NE(p, nullptr) << Name;
        EXPECT_EQ(p->Description(), QString::fromUtf8(w.Description)) << Name;
        EXPECT_EQ(p->GetPlainText(true), QString::fromUtf8(w.Text)) << Name;
        // The lists are compared with their order, so "sig" before "Regard" is part of the
        // expectation.
        EXPECT_EQ(Autotexts(p), w.Autotexts) << Name << " " << w.Description;
        c = c->NextData();
    }
}

} // namespace

// Three text layouts go through the same import and are compared as finished phrases. This covers
// what the converter table can't: splitting into records, matching abbreviations to texts, and
// deriving a description, where a line break turns into two blanks.
TEST(SnippetFiles, EachProgramsFileBecomesAFolderOfPhrasesWithTheirAutotexts)
{
    TImport x;
    struct TCase {
        const char *Name;
        const char *File;
        QByteArray Bytes;
        bool ShortKeys;
        std::vector<TWantPhrase> Want;
    };
    // In the line file the first line is a phrase without an autotext; after it an abbreviation
    // precedes each text, so kr belongs to the ::scr:: line, whose ^v is converted as a key.
    // Nothing after the Triggers line is taken. In the item export # is the replaced character:
    // s:sir turns "Dear #" into "Dear sir" with the autotext dear + s, while the base phrase keeps
    // its #. A suffix without a colon and an item without text give nothing.
    const std::vector<TCase> cases = {
        {"line file",
         "mine.texter",
         "Kind regards%bundlebreakMax\nkr\n::scr::^v done\npaste\nignored\n\xa2Triggers\xa2\nlost\nx\n",
         false,
         {{"Kind regards  Max", "Kind regards\r\nMax", {}}, {"{#CTRL -chars v} done", "{#CTRL -chars v} done", {"kr"}},
          {"ignored", "ignored", {"paste"}}}},
        {"item export with variants",
         "items.txt",
         "<ITEM NAME>dear\r\n<REPLACE>#\r\n<SUFFIX>s:sir\r\n<SUFFIX>m:madam\r\n<SUFFIX>broken\r\nDear #,<TAB:3>\r\n"
         "<ITEM NAME>empty\r\n<ITEM NAME>sig\r\nRegards\r\nMax",
         true,
         {{"Dear #,{#TAB -count 3}", "Dear #,{#TAB -count 3}", {"dear"}},
          {"Dear sir,{#TAB -count 3}", "Dear sir,{#TAB -count 3}", {"dears"}},
          {"Dear madam,{#TAB -count 3}", "Dear madam,{#TAB -count 3}", {"dearm"}},
          {"Regards  Max", "Regards\r\nMax", {"sig"}}}},
        {"glossary",
         "words.glo",
         "[Glossary]\r\n{1}xa\tApple pie\r\n{2}xsig\tRegards\r\n",
         false,
         {{"Apple pie", "Apple pie", {"Apple "}}, {"Regards", "Regards", {"sig", "Regard"}}}},
    };
    // All cases import into the same place, which therefore grows by a folder each time. The
    // checks use the returned folder and not a position in place.
    for (const TCase &c : cases) {
        const QString file = x.Write(QString::fromLatin1(c.File), c.Bytes);
        // A .txt name doesn't tell the layout, so this case hands over the reader itself. The
        // other two rely on their extensions.
        TCustomQozFolder *made =
            x.Import(file, c.ShortKeys ? TMainDataTools::TImportProc([&x](const QString &F, TCustomQozFolder *T) {
                x.tools.ImportShortKeysFile(F, T);
            })
                                       : TMainDataTools::TImportProc());
        ExpectPhrases(made, c.Want, c.Name);
    }
    // The list is shared by all the cases, so one check at the end covers every import.
    EXPECT_TRUE(x.errors.isEmpty()) << x.errors.join(u'\n').toStdString();
}

// Attributes are followed from the XML to the finished nodes: h to the hotkey, t to the modes
// before and after an autotext, and c to the case rule. Nesting has to survive as well.
TEST(SnippetFiles, XmlSnippetsKeepTheirFoldersModesHotkeysAndCase)
{
    TImport x;
    // The delimiter X is needed because the text contains a parenthesis followed by a quote, after
    // 500ms, which would end a plain raw string. The XML declaration follows the opening directly,
    // since XML allows nothing before it.
    const QString file = x.Write(QStringLiteral("mine.bvy"), R"X(<?xml version="1.0" encoding="UTF-8"?>
<snippets>
  <f n="Mail" h="17 16 77" t="5">
    <a d="Greeting" a="hi" t="4" c="0" e="Hello %(cursor)!"/>
    <note>skipped</note>
    <f n="Inner"><a d="Only a description" a="od" e=""/></f>
  </f>
  <a d="Top" a="tp" t="x" e="%(Delay 1s500ms)"/>
</snippets>)X");
    TCustomQozFolder *made = x.Import(file);
    ASSERT_NE(made, nullptr);
    // Two nodes at the top: the folder Mail and, after it, the phrase Top.
    ASSERT_EQ(made->Count(), 2);
    TCustomQozFolder *mail = made->FirstChild()->AsFolder();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Description(), QStringLiteral("Mail"));
    EXPECT_EQ(mail->Hotkey(), KeyStateToHotkeyCode(77, 0x08 | 0x02));
    // t="5" gives 2 on both sides, while t="4" on the phrase below gives 1 on the left, 0 on the
    // right and no auto paste.
    EXPECT_EQ(mail->LeftAutoCharsMode(), 2);
    EXPECT_EQ(mail->RightAutoCharsMode(), 2);
    // The note element is not a snippet and must leave no node behind, so just the greeting and
    // the inner folder count.
    ASSERT_EQ(mail->Count(), 2);
    auto *greeting = dynamic_cast<TQozPhrase *>(mail->FirstChild());
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->GetPlainText(true), QStringLiteral("Hello {#cursor}!"));
    EXPECT_EQ(Autotexts(greeting), QStringList{QStringLiteral("hi")});
    // c="0" means that case matters. Top has no c at all and comes out insensitive, so a lacking
    // attribute is not read as 0.
    EXPECT_TRUE(greeting->CaseSensitive());
    EXPECT_FALSE(greeting->StoredAutoPaste());
    EXPECT_EQ(greeting->LeftAutoCharsMode(), 1);
    EXPECT_EQ(greeting->RightAutoCharsMode(), 0);
    // With an empty expansion the description doubles as the text, so the phrase still has
    // something to insert.
    ExpectPhrases(mail->FirstChild()->NextData()->AsFolder(), {{"Only a description", "Only a description", {"od"}}},
                  "empty expansion");
    // The sibling after Mail, not one of its children.
    auto *top = dynamic_cast<TQozPhrase *>(mail->NextData());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetPlainText(true), QStringLiteral("{#sleep 1500}"));
    EXPECT_FALSE(top->CaseSensitive());
    // An unreadable mode counts as 3: auto paste on.
    EXPECT_TRUE(top->StoredAutoPaste());
}

// Four records cover the variants of the binary layout: a shortcut with a modifier, one without, a
// single-byte accented letter, and a record with neither abbreviation nor text.
TEST(SnippetFiles, BinaryPhraseFilesGiveHotkeysAutotextsAndConvertedCommands)
{
    TImport x;
    // In the shortcut the low byte is the key and 0x4000 stands for Ctrl. The second record has no
    // description, so its abbreviation f5 takes that place. The byte 0xE9 must arrive as an
    // accented e, and the unbalanced command as plain text.
    const QString file = x.Write(
        QStringLiteral("mine.spf"),
        SpfFile(SpfRecord(0x4000 | 'A', "sel", "Select all", "{@KEY Ctrl+A} done") +
                SpfRecord(0x74, "f5", "", "{@KEY F5}") + SpfRecord(0, "caf", "Caf\xe9", "{@ unbalanced") +
                SpfRecord(0, "", "No text", "")));
    TCustomQozFolder *made = x.Import(file);
    ExpectPhrases(made,
                  {{"Select all", "{#CTRL -chars a} done", {"sel"}},
                   {"f5", "{#f5}", {"f5"}},
                   {"Caf\u00e9", "{@ unbalanced", {"caf"}},
                   {"No text", "", {}}},
                  "binary");
    // The ASSERT inside ExpectPhrases doesn't end this test, so null has to be ruled out again
    // before the folder is used.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->RightAutoCharsMode(), 0);
    EXPECT_EQ(static_cast<TQozData *>(made->FirstChild())->Hotkey(), MakeHotkeyCode('A', ssCtrl, false));
    EXPECT_EQ(static_cast<TQozData *>(made->FirstChild()->NextData())->Hotkey(), MakeHotkeyCode(0x74, 0, false));
    // A stored shortcut of 0 means no hotkey.
    EXPECT_EQ(static_cast<TQozData *>(made->LastChild())->Hotkey(), 0);
}

// Each file breaks at a different point, and the result must be the same: no folder, outcome
// ioFailed, one message with the file name, and place as before.
TEST(SnippetFiles, DamagedFilesAreNamedAndLeaveTheTargetAsItWas)
{
    struct TCase {
        const char *Name;
        const char *File;
        QByteArray Bytes;
    };
    // This intact record comes before the damage. An importer that added phrases while still
    // reading would leave "ok" in the tree, so these cases hold it to all or nothing.
    const QByteArray good = SpfRecord(0, "ok", "fine", "text");
    // In cut.spf the length says 10 while chopping 4 bytes leaves 6. In abbr.spf 127 bytes are
    // announced and 2 follow; the literal is split after \x7f because a and b would otherwise be
    // read as hex digits. In huge.spf the length 0x7fffffff must be compared with the rest of the
    // file without overflowing. dtd.bvy is refused although its entity is declared.
    const std::vector<TCase> cases = {
        {"binary file shorter than its header", "short.spf", QByteArray(100, 'H')},
        {"text length past the end", "cut.spf", SpfFile(good + SpfRecord(0, "b", "d", "long text").chopped(4))},
        {"abbreviation length past the end", "abbr.spf", SpfFile(good + QByteArray("\0\0\0\0\x7f" "ab", 7))},
        {"huge text length", "huge.spf", SpfFile(good + QByteArray("\0\0\0\0\0\0", 6) + Le32(0x7fffffff))},
        {"document type with an entity", "dtd.bvy",
         "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY x \"xxxx\">]><b><a d=\"&x;\" e=\"t\"/></b>"},
        {"undeclared entity", "entity.bvy", "<b><a d=\"&x;\" e=\"t\"/></b>"},
        {"broken XML", "broken.bvy", "<b><a d=\"one\" e=\"t\"/><f n=\"x\">"},
        {"folders nested too deep", "deep.bvy", "<b>" + QByteArray("<f n=\"x\">").repeated(100) + "</b>"},
    };
    for (const TCase &c : cases) {
        // A fresh environment for each case, so that the counts of 1 below refer to this file
        // alone.
        TImport x;
        const QString file = x.Write(QString::fromLatin1(c.File), c.Bytes);
        EXPECT_EQ(x.Import(file), nullptr) << c.Name;
        // The null above isn't enough, as a declined archive returns null too.
        EXPECT_EQ(x.tools.LastImportOutcome(), TMainDataTools::ioFailed) << c.Name;
        EXPECT_EQ(x.place->Count(), 1) << c.Name;
        // Has to be an ASSERT, because the next line reads the first message.
        ASSERT_EQ(x.errors.size(), 1) << c.Name;
        EXPECT_TRUE(x.errors[0].contains(QString::fromLatin1(c.File))) << c.Name << ": " << x.errors[0].toStdString();
        // Into an existing folder nothing is added either.
        bool alreadyOpen = false;
        // The same damaged file once more, now aimed at place itself. The message count staying at
        // 1 shows that this call reports nothing of its own.
        x.tools.DoImport(file, x.place, nullptr, alreadyOpen, false, true, false, false);
        EXPECT_EQ(x.place->Count(), 1) << c.Name;
        EXPECT_EQ(x.errors.size(), 1) << c.Name << ": silent";
        // A failed import has to leave the importing state as well, or the tools would go on
        // acting as if one were running.
        EXPECT_FALSE(x.tools.Importing()) << c.Name;
    }
}

// The kind is recognised by the extension, in upper or lower case: every file holds just the
// letter x, which is valid content for none of the layouts.
TEST(SnippetFiles, TheImportKnowsTheSnippetKinds)
{
    TMainDataTools tools;
    QTemporaryDir dir;
    for (const char *name : {"a.bvy", "b.SPF", "c.texter", "d.glo"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        EXPECT_TRUE(tools.CanImport(f.fileName())) << name;
    }
}

// The version stands in the archive's comment, so the decision falls before any entry is read. The
// cases tell apart three steps: asking, opening the download page and calling the reader.
TEST(ArchiveImport, AnArchiveOfANewerVersionAsksForTheDownloadAndImportsNothing)
{
    struct TCase {
        const char *Name;
        QByteArray Comment;
        bool Answer;
        bool Asked, Opened, ReaderCalled;
    };
    // The question has to name 99.1.2, the second line of the comment. The last two rows would
    // answer Yes if asked, so Asked being false shows that no question came up at all.
    const std::vector<TCase> cases = {
        {"newer, No", "99.0.0\r\n99.1.2\r\n0\r\n0\r\n0\r\n0", false, true, false, false},
        {"newer, Yes opens the download page", "99.0.0\r\n99.1.2", true, true, true, false},
        {"older is read", "1.0.0\r\n1.0.0", true, false, false, true},
        {"no comment is read", "", true, false, false, true},
    };
    for (const TCase &c : cases) {
        TImport x;
        QStringList questions, opened;
        bool readerCalled = false;
        // These hooks refer to variables of this loop pass, which is why x is created anew for
        // each case and not shared.
        x.tools.Hooks().AskYesNo = [&](const QString &, const QString &Text) {
            questions << Text;
            return c.Answer;
        };
        x.tools.Hooks().OpenWebPage = [&](const QString &Url) { opened << Url; };
        x.tools.Hooks().ImportArchive = [&](const QString &, TCustomQozFolder *, TCustomQozData *, bool) {
            readerCalled = true;
            return true;
        };
        const QString file = x.dir.filePath(QStringLiteral("new.qzp"));
        ASSERT_TRUE(WriteZip(file, {{"phrases.qzp", "<phrases/>"}}, c.Comment)) << c.Name;
        EXPECT_EQ(x.Import(file), nullptr) << c.Name;
        EXPECT_EQ(!questions.isEmpty(), c.Asked) << c.Name;
        // first() needs a non-empty list, so the text is looked at just where a question is
        // expected.
        if (c.Asked)
            EXPECT_TRUE(questions.first().contains(QStringLiteral("99.1.2"))) << c.Name;
        EXPECT_EQ(!opened.isEmpty(), c.Opened) << c.Name;
        EXPECT_EQ(readerCalled, c.ReaderCalled) << c.Name;
        // Nothing read: no new folder, no failure message.
        EXPECT_EQ(x.place->Count(), 1) << c.Name;
        EXPECT_TRUE(x.errors.isEmpty()) << c.Name << ": " << x.errors.join(u'|').toStdString();
    }
}
