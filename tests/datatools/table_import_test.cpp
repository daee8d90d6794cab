// Table rows as phrases: the fields the preview proposes for a table's
// columns, and the walk that puts each row into the folder its folder cell
// names, with its hotkey and autotext.
#include "datatools/main_data_tools.h"

#include "foundation/hotkey_codes.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

// GuessTableFieldMap answers with a column index for each field, and tells through byName whether
// header names decided. In the length case no header is recognised, so the sample values decide: 2
// characters make column 0 the autotext, 5 make column 1 the description and 40 make column 2 the
// text. With "Text" and "Text2" the second column cannot be the text again and becomes the
// description.
TEST(TableImport, TheProposedFieldsComeFromHeaderNamesElseFromLengths)
{
    struct TCase {
        const char *Name;
        QStringList Header, Values;
        // Expected column indexes counted from 0; -1 means no column fills the field.
        int Description, Text, Autotext, Hotkey;
        bool ByName;
    };
    const std::vector<TCase> cases = {
        {"one column is the text", {"Anything"}, {"x"}, -1, 0, -1, -1, false},
        {"German header names", {"Beschreibung", "Inhalt"}, {"a", "b"}, 0, 1, -1, -1, true},
        {"all four by name", {"Hotkey", "Text", "Autotext", "Description"}, {"", "", "", ""}, 3, 1, 2, 0, true},
        {"a second text column takes the next free field", {"Text", "Text2"}, {"long", "x"}, 1, 0, -1, -1, true},
        {"guessed by lengths", {"abc", "Title", "Body"}, {"ab", "short", QString(40, u'x')}, 1, 2, 0, -1, false},
        {"column without header is text", {"Description", ""}, {"a", "b"}, 0, 1, -1, -1, true},
    };
    for (const TCase &c : cases) {
        bool byName = false;
        const TTableFieldMap m = GuessTableFieldMap(c.Header, c.Values, int(c.Header.size()), byName);
        EXPECT_EQ(m.Description, c.Description) << c.Name;
        EXPECT_EQ(m.Text, c.Text) << c.Name;
        EXPECT_EQ(m.Autotext, c.Autotext) << c.Name;
        EXPECT_EQ(m.Hotkey, c.Hotkey) << c.Name;
        // No case expects a proposed folder column, so Folder must come back as -1 throughout.
        EXPECT_EQ(m.Folder, -1) << c.Name;
        EXPECT_EQ(byName, c.ByName) << c.Name;
    }
}

namespace
{

// Children of Folder as "name" for phrases and "name[...]" for folders.
std::string Tree(TCustomQozFolder *Folder)
{
    // Recurses into folders, so a whole subtree becomes one string to compare: a folder A holding
    // "one" and a folder B with "two" gives "A[one B[two]]". An empty folder would show as
    // "name[]", so a folder left over by the import cannot go unnoticed.
    std::string s;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        if (!s.empty())
            s += ' ';
        s += c->Description().toStdString();
        if (TCustomQozFolder *f = c->AsFolder())
            s += '[' + Tree(f) + ']';
    }
    return s;
}

} // namespace

TEST(TableImport, RowsGoIntoTheFoldersTheirFolderCellsNameWithHotkeysAndAutotexts)
{
    using TRows = std::vector<QStringList>; // description, text, autotext, hotkey, folder
    struct TCase {
        const char *Name;
        TRows Rows;
        const char *Want;
    };
    // The walk goes back up to a folder it is still inside: after A\B the row for A lands in the
    // same A. Once B has replaced A at the top level, the path "a" opens a new folder instead of
    // looking up the earlier one, which keeps the rows in table order.
    const std::vector<TCase> cases = {
        {"nested path and back", {{"one", "", "", "", "A"}, {"two", "", "", "", "A\\B"}, {"three", "", "", "", "A"}},
         "A[one B[two] three]"},
        {"a path met again makes a new folder", {{"one", "", "", "", "A"}, {"two", "", "", "", "B"},
                                                  {"three", "", "", "", "a"}},
         "A[one] B[two] a[three]"},
        {"empty folder cells stay in the target", {{"one", "", "", "", ""}, {"two", "", "", "", "A"},
                                                    {"three", "", "", "", ""}},
         "one A[two] three"},
        {"empty rows are skipped, a missing description is the text", {{"", "", "", "", ""}, {"", "only text", "", "", ""}},
         "only text"},
        {"doubled and forward separators", {{"one", "", "", "", "A\\\\B/C"}}, "A[B[C[one]]]"},
    };
    for (const TCase &c : cases) {
        // A new tree for each case, so folders made by one case cannot show up in the next.
        TreeFixture t;
        TMainDataTools tools;
        TQozFolder *target = t.Folder(t.file, QStringLiteral("target"));
        const TTableFieldMap map{0, 1, 2, 3, 4};
        // The callback is asked for cells by row and column. A column past the end of a row reads
        // as an empty string through value(), while a row past the end throws through at().
        const int made = tools.ImportRows(
            target, map, true, [&](int Row, int Col) { return c.Rows.at(size_t(Row)).value(Col); }, int(c.Rows.size()), 0);
        EXPECT_EQ(Tree(target), c.Want) << c.Name;
        EXPECT_GT(made, 0) << c.Name;
    }
    TreeFixture t;
    TMainDataTools tools;
    TQozFolder *target = t.Folder(t.file, QStringLiteral("target"));
    const TRows rows = {{"Header", "row", "", "", ""},
                        {"Greeting", "Hello", "gr", "70000", ""},
                        {"Keyed", "", "", "Ctrl+K", ""},
                        {"Coded", "x", "", QString::number(KeyStateToHotkeyCode(70, 0x08)), ""}};
    // Folder is -1 here, so the rows stay directly in the target. The last argument below is the
    // first row to import: with 4 rows and a start of 1 the header row is left out and 3 phrases
    // are made.
    const TTableFieldMap map{0, 1, 2, 3, -1};
    EXPECT_EQ(tools.ImportRows(target, map, true, [&](int R, int C) { return rows.at(size_t(R)).value(C); },
                               int(rows.size()), 1),
              3);
    EXPECT_EQ(Tree(target), "Greeting Keyed Coded");
    auto *greeting = static_cast<TQozPhrase *>(target->FirstChild());
    // Cutting 70000 down to 16 bits would leave 4464, a hotkey nobody asked for; the import has to
    // drop the value instead. The autotext of the same row is still taken over.
    EXPECT_EQ(greeting->Hotkey(), 0) << "a code above 65535 is no hotkey";
    EXPECT_EQ(greeting->FirstAutotext(), QStringLiteral("gr"));
    auto *keyed = static_cast<TQozPhrase *>(greeting->NextData());
    EXPECT_EQ(keyed->Hotkey(), TextToHotkeyCode(QStringLiteral("Ctrl+K")));
    // Without this check the comparison above would also pass if the text were not understood and
    // both sides were 0.
    EXPECT_NE(keyed->Hotkey(), 0);
    EXPECT_EQ(keyed->GetPlainText(true), QStringLiteral("Keyed")) << "an empty text is the description";
    // A hotkey cell may hold the code itself as a decimal number, as well as a key text such as
    // Ctrl+K.
    EXPECT_EQ(static_cast<TQozPhrase *>(keyed->NextData())->Hotkey(), KeyStateToHotkeyCode(70, 0x08));
}
