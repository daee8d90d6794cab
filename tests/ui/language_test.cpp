/*
 * Checks how numbered texts get from a tab-separated data file to the program's controls, and that
 * the shipped data file holds the texts the program asks for. Many tests write a small file, load
 * it into a TFTLanguage and compare both the texts and the captured messages. A text is found by
 * adding its number to the base of the current language, so 5 at base 20000 is entry 20005.
 * Widgets and actions carry that number as their tag, which Translate turns into captions and
 * hints. The last part scans the program's sources for text numbers and looks them up in the
 * shipped file.
 */
#include "ui/language.h"

#include "foundation/errors.h"
#include "support/test_paths.h"
#include "ui/optional_messages.h"
#include "ui/text_format.h"
#include "ui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace bvx;
using bvx::test::CapturedMessages;
using bvx::test::EnglishBlock;
using bvx::test::WriteFile;

namespace
{

// The member order matters. The message capture exists before the constructor body loads the file,
// so messages raised while loading are recorded too. The temporary directory is declared first and
// therefore destroyed last, after the language that reads from it.
struct LoadedLanguage {
    QTemporaryDir dir;
    CapturedMessages messages;
    TFTLanguage lang;
    explicit LoadedLanguage(const QByteArray &data)
    {
        lang.SetSource(WriteFile(dir, QStringLiteral("qozlang.dat"), data));
    }
};

} // namespace

TEST(LanguageList, ParsesEntriesAndRejectsBadParts)
{
    struct Case {
        const char *list;
        int count;
        int curId;
        // The language id as two upper-case hex digits, so 12 becomes "0C".
        const char *idStr;
        QStringList messages;
    };
    // An entry counts once its semicolon closes it, so the second row loses Deutsch. An id that is
    // no number falls back to 9 silently, while a base that is no number is reported; in both
    // cases the entry itself stays in the list.
    const Case cases[] = {
        {"English|10000:9;Deutsch|20000:7;", 2, 9, "09", {}},
        {"English|10000:9;Deutsch|20000:7", 1, 9, "09", {}},
        {"Francais|10000:12;", 1, 12, "0C", {}},
        {"English|10000:zz;", 1, 9, "09", {}},
        {"English|ten:9;", 1, 9, "09", {QStringLiteral("Error reading languages.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // Entry 0 of the file holds the language list, in the form name|base:id; for each
        // language.
        LoadedLanguage l("0\t" + QByteArray(c.list) + "\n");
        EXPECT_EQ(l.lang.LanguageCount(), c.count);
        EXPECT_EQ(l.lang.CurrentLanguage(), 0);
        EXPECT_EQ(l.lang.CurLanguageID(), c.curId);
        EXPECT_EQ(l.lang.CurLanguageIDStr(), QString::fromLatin1(c.idStr));
        EXPECT_EQ(l.messages.Texts, c.messages);
    }
}

TEST(LanguageList, LookupByNumberAndIndex)
{
    LoadedLanguage l("0\tEnglish|10000:9;Deutsch|20000:7;\n20005\tHallo\n10005\tHello\n10006\tOnly English\n");
    // Positions and language ids are different things: id 7 belongs to the language at position 1,
    // and an id nobody has gives -1.
    EXPECT_EQ(l.lang.IndexOfLangID(7), 1);
    EXPECT_EQ(l.lang.IndexOfLangID(3), -1);
    // Despite its name this lookup takes the position in the list, so 1 gives Deutsch and 2, one
    // past the end, gives an empty string.
    EXPECT_EQ(l.lang.LanguageById(1), QStringLiteral("Deutsch"));
    EXPECT_EQ(l.lang.LanguageById(2), QString());
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("Hello"));
    // The count is one past the last valid position; such a value leaves the current language as
    // it was.
    l.lang.SetCurrentLanguage(l.lang.LanguageCount());
    EXPECT_EQ(l.lang.CurrentLanguage(), 0);
    l.lang.SetCurrentLanguage(1);
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("Hallo"));
    // A text German lacks comes in English; one that neither has stays empty.
    EXPECT_EQ(l.lang.TranslateStr(6), QStringLiteral("Only English"));
    // The fallback text comes last, after the current language and English: text 6 exists as
    // 10006, so "old" is ignored, while text 7 is in neither block.
    EXPECT_EQ(l.lang.GetCaption(6, QStringLiteral("old")), QStringLiteral("Only English"));
    EXPECT_EQ(l.lang.TranslateStr(7), QString());
    EXPECT_EQ(l.lang.GetCaption(7, QStringLiteral("old")), QStringLiteral("old"));
    EXPECT_EQ(l.lang.CurLanguageName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(l.lang.LangBase(1), 20000);
}

TEST(LanguageList, BadBaseGivesBaseZero)
{
    // With base 0 the text number is used unchanged, so text 5 is read straight from entry 5.
    LoadedLanguage l("0\tEnglish|x:9;\n5\tfive\n");
    EXPECT_EQ(l.lang.LangBase(0), 0);
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("five"));
}

TEST(LanguageSource, MissingFileAndOwnStrings)
{
    CapturedMessages messages;
    // The constructor that takes a path loads at once, so the message is already there on the next
    // line. Lookups afterwards give empty strings without a further message, and the language id
    // falls back to 9.
    TFTLanguage lang(QStringLiteral("/nonexistent/qozlang.dat"));
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Source Dll not Found!")});
    EXPECT_EQ(lang.GetInstance(), nullptr);
    EXPECT_EQ(lang.TranslateStr(0), QString());
    EXPECT_EQ(lang.TranslateStr(5), QString());
    EXPECT_EQ(lang.CurLanguageID(), 9);
    EXPECT_EQ(lang.CurLanguageIDStr(), QStringLiteral("09"));

    // A default-constructed translator has a data object but no language in it, hence the position
    // -1. The message count at the end stays at 1, which shows that this state is not reported as
    // an error.
    TFTLanguage own;
    ASSERT_NE(own.GetInstance(), nullptr);
    EXPECT_EQ(own.LanguageCount(), 0);
    EXPECT_EQ(own.CurrentLanguage(), -1);
    EXPECT_EQ(own.TranslateStr(1), QString());
    EXPECT_EQ(messages.Texts.size(), 1);
}

TEST(LanguageSource, KeepsGoodLinesAndReportsBadOnesOnce)
{
    // The good entries are mixed with a byte order mark, both kinds of line end, a comment, an
    // empty line, a line without a tab, a number too big for an int and a negative number. Several
    // of these cannot become texts, yet one message covers the whole load.
    QByteArray data = "\xEF\xBB\xBF"
                      "// comment\r\n"
                      "0\tEnglish|10000:9;\r\n"
                      "\n"
                      "10001\tone\r\n"
                      "not a line\n"
                      "99999999999\ttoo big\n"
                      "10002\tbad \xFF byte\n"
                      "-5\tnegative\n"
                      "10003\t";
    // The last line has no line end and a text of 1500 characters; it is still loaded, with a
    // length of exactly MaxTextLength.
    data += QByteArray(1500, 'x');
    LoadedLanguage l(data);
    EXPECT_EQ(l.messages.Texts, QStringList{QStringLiteral("Error reading from language DLL.")});
    EXPECT_EQ(l.lang.LanguageCount(), 1);
    EXPECT_EQ(l.lang.TranslateStr(1), QStringLiteral("one"));
    // A byte that is not valid UTF-8 costs just that character, which becomes U+FFFD; the rest of
    // the text is kept.
    EXPECT_EQ(l.lang.TranslateStr(2), QStringLiteral("bad \uFFFD byte"));
    EXPECT_EQ(l.lang.TranslateStr(3).size(), TLanguageData::MaxTextLength);
}

TEST(LanguageText, ConversionAndHints)
{
    // These two are globals that fill %appname% and %appver%. They are cleared at the end so that
    // later tests don't see them.
    AppTitle = QStringLiteral("Brevantix");
    AppVersionText = QStringLiteral("v18.0.1");
    LoadedLanguage l(EnglishBlock({{1, "a#13b"},
                                   {2, "a##13b"},
                                   {3, "%appname% %appver% %appname%"},
                                   {4, "Cap{HINT}12"},
                                   {12, "The hint#13line"},
                                   {5, "&File &&Co"},
                                   {6, ""},
                                   {7, "Cap{HINT}x"},
                                   {8, "Plain"}}));
    const TFTLanguage &lang = l.lang;
    // #13 stands for a carriage return, and a doubled # escapes it: "a##13b" comes out as the
    // plain characters a#13b.
    EXPECT_EQ(lang.TranslateStr(1), QStringLiteral("a\rb"));
    EXPECT_EQ(lang.TranslateStr(2), QStringLiteral("a#13b"));
    EXPECT_EQ(lang.TranslateStr(3), QStringLiteral("Brevantix v18.0.1 Brevantix"));
    // TranslateStr leaves the {HINT} marker in place. GetCaption cuts the text there, and GetHint
    // reads the number behind it, so text 4 leads to text 12 for its hint.
    EXPECT_EQ(lang.TranslateStr(4), QStringLiteral("Cap{HINT}12"));
    EXPECT_EQ(lang.TranslateStr(-1), QString());
    EXPECT_EQ(lang.TranslateStr(77), QString());
    EXPECT_EQ(lang.GetCaption(4, QStringLiteral("old")), QStringLiteral("Cap"));
    EXPECT_EQ(lang.GetHint(4), QStringLiteral("The hint\rline"));
    EXPECT_EQ(lang.GetHint(8), QString());
    EXPECT_EQ(lang.GetHint(7), QString()); // hint number 0 is the language list's own string
    // CleanText drops the single & that marks a shortcut letter and turns && into one visible &.
    EXPECT_EQ(lang.CleanText(5), QStringLiteral("File &Co"));
    // An empty text gives way to the caller's text, but a negative number gives an empty string
    // even though a fallback was passed.
    EXPECT_EQ(lang.GetCaption(6, QStringLiteral("design")), QStringLiteral("design"));
    EXPECT_EQ(lang.GetCaption(-3, QStringLiteral("design")), QString());
    EXPECT_TRUE(l.messages.Texts.isEmpty());
    AppTitle.clear();
    AppVersionText.clear();
}

TEST(LanguageText, NumbersOutOfRange)
{
    // The base lies close to the largest int: 2147480000 + 10000 = 2147490000, which is above
    // 2147483647. The sum must be caught before it wraps round to a negative number.
    LoadedLanguage l(EnglishBlock({}, "Big|2147480000:9;"));
    EXPECT_THROW(l.lang.GetCaption(10000, QString()), ERangeError);
    EXPECT_THROW(l.lang.GetHint(10000), ERangeError);
    EXPECT_THROW(l.lang.CleanText(10000), ERangeError);
    // TranslateStr turns the same range error into an empty string and a message. The single
    // message below comes from this call, since the three that throw report nothing themselves.
    EXPECT_EQ(l.lang.TranslateStr(10000), QString());
    EXPECT_EQ(l.messages.Texts, QStringList{QStringLiteral("Error reading from language DLL.")});
}

namespace
{

// Records what the translator does to a hotkey control. Such a control gives its number through
// the interface instead of an object tag, so the tests don't call SetObjectTag on it.
class FakeHotkeyEdit : public QWidget, public IHotkeyEditTranslation
{
public:
    using QWidget::QWidget;
    // In ControlsByTag text 30 is "x{HINT}31", so the hint that arrives is text 31.
    int HotkeyTag() const override { return 30; }
    void SetHotkeyHint(const QString &h) override { hint = h; }
    void Translate() override { ++translated; }
    QString hint;
    int translated = 0;
};

// Creates a child widget, owned by its parent, with a tag. The text is applied to buttons and
// labels and ignored for other types; if constexpr drops the setText call for those, so the
// template also compiles for widgets that have no such method.
template <class T> T *Tagged(QWidget *parent, int tag, const QString &text = {})
{
    auto *w = new T(parent);
    SetObjectTag(w, tag);
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
        w->setText(text);
    return w;
}

} // namespace

TEST(LanguageTranslate, ControlsByTag)
{
    // A control with several texts uses consecutive numbers from its tag on. The radio group with
    // tag 10 takes 10 as its title and 11 and 12 for its buttons, while the tab widget with tag 20
    // has no title and starts with its first page at 20.
    LoadedLanguage l(EnglishBlock({{1, "Form title"},
                                   {2, "Button{HINT}3"},
                                   {3, "Button hint"},
                                   {4, "Label"},
                                   {6, ""},
                                   {10, "Group"},
                                   {11, "First"},
                                   {12, "Second"},
                                   {20, "Page A"},
                                   {21, "Page B"},
                                   {25, "Item A"},
                                   {26, "Item B"},
                                   {31, "Hotkey hint"},
                                   {30, "x{HINT}31"},
                                   {40, "Root"},
                                   {41, "Child"},
                                   {42, "Second root"},
                                   {50, "Column A"},
                                   {51, "Column B"},
                                   {60, "Slider tip"},
                                   {61, "Image tip"}}));
    QWidget form;
    SetObjectTag(&form, 1);
    form.setWindowTitle(QStringLiteral("design"));
    auto *button = Tagged<QPushButton>(&form, 2, QStringLiteral("b"));
    auto *label = Tagged<QLabel>(&form, 4, QStringLiteral("l"));
    // Three ways to keep the design text: tag 0, a negative tag, and a tag whose text exists but
    // is empty.
    auto *untagged = Tagged<QLabel>(&form, 0, QStringLiteral("zero"));
    auto *negative = Tagged<QLabel>(&form, -4, QStringLiteral("minus"));
    auto *emptyText = Tagged<QLabel>(&form, 6, QStringLiteral("keep"));
    auto *radios = new TRadioGroup(&form);
    SetObjectTag(radios, 10);
    radios->SetItems({QStringLiteral("r1"), QStringLiteral("r2")});
    auto *tabs = new QTabWidget(&form);
    SetObjectTag(tabs, 20);
    tabs->addTab(new QWidget, QStringLiteral("t1"));
    tabs->addTab(new QWidget, QStringLiteral("t2"));
    auto *combo = new QComboBox(&form);
    SetObjectTag(combo, 25);
    combo->addItems({QStringLiteral("c1"), QStringLiteral("c2")});
    auto *list = new QListWidget(&form);
    // The list has the same tag as the combo box, so both show texts 25 and 26; a number may be
    // shared between controls.
    SetObjectTag(list, 25);
    list->addItems({QStringLiteral("l1"), QStringLiteral("l2")});
    auto *hotkey = new FakeHotkeyEdit(&form);
    auto *tree = new QTreeWidget(&form);
    SetObjectTag(tree, 40);
    // Tree items are numbered depth first: Root is 40, its child 41, and the second root 42.
    // Adding a child would therefore shift the numbers of the roots after it. The other tree has
    // no items, and its tag numbers the column headers.
    tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("n0")});
    new QTreeWidgetItem(root, {QStringLiteral("n1")});
    new QTreeWidgetItem(tree, {QStringLiteral("n2")});
    auto *columns = new QTreeWidget(&form);
    SetObjectTag(columns, 50);
    columns->setHeaderLabels({QStringLiteral("h1"), QStringLiteral("h2")});
    // A slider has no caption, so its text becomes the tooltip.
    auto *slider = new QSlider(&form);
    SetObjectTag(slider, 60);
    auto *image = Tagged<QLabel>(&form, 61);
    QPixmap pix(4, 4);
    pix.fill(Qt::red);
    // A label that shows a picture gets its text as a tooltip as well. Setting it as label text
    // would replace the pixmap, which is why the text is checked to be empty afterwards.
    image->setPixmap(pix);

    l.lang.Translate(&form);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form title"));
    EXPECT_EQ(button->text(), QStringLiteral("Button"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Button hint"));
    EXPECT_EQ(label->text(), QStringLiteral("Label"));
    EXPECT_EQ(untagged->text(), QStringLiteral("zero"));
    EXPECT_EQ(negative->text(), QStringLiteral("minus"));
    EXPECT_EQ(emptyText->text(), QStringLiteral("keep"));
    EXPECT_EQ(radios->title(), QStringLiteral("Group"));
    EXPECT_EQ(radios->Items(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Page A"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Page B"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Item B"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Item A"));
    EXPECT_EQ(hotkey->hint, QStringLiteral("Hotkey hint"));
    EXPECT_EQ(hotkey->translated, 1);
    EXPECT_EQ(root->text(0), QStringLiteral("Root"));
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Child"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Second root"));
    EXPECT_EQ(columns->headerItem()->text(1), QStringLiteral("Column B"));
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Slider tip"));
    EXPECT_EQ(image->toolTip(), QStringLiteral("Image tip"));
    EXPECT_TRUE(image->text().isEmpty());
    EXPECT_TRUE(l.messages.Texts.isEmpty());
}

TEST(LanguageTranslate, FramesExclusionsAndMenus)
{
    LoadedLanguage l(EnglishBlock({{1, "Inner"}, {2, "Menu entry"}, {3, "Outer"}}));
    QWidget form;
    auto *frame = new TFrame(&form);
    auto *inner = Tagged<QLabel>(frame, 1, QStringLiteral("i"));
    auto *excluded = Tagged<QLabel>(&form, 3, QStringLiteral("x"));
    auto *menu = new QMenu(&form);
    auto *sub = menu->addMenu(QStringLiteral("sub"));
    auto *action = new QAction(QStringLiteral("a"), &form);
    SetObjectTag(action, 2);
    // Both actions have the form as parent and the same tag 2. They differ in that this one sits
    // in a submenu of the excluded menu, so the exclusion has to follow the menu's actions and
    // submenus, not just object ownership.
    sub->addAction(action);
    auto *plain = new QAction(QStringLiteral("p"), &form);
    SetObjectTag(plain, 2);

    // Exclusions must be in place before Translate runs, since it sets the texts straight away.
    l.lang.AddExclusion(excluded);
    l.lang.AddExclusion(menu);
    l.lang.Translate(&form);

    EXPECT_EQ(inner->text(), QStringLiteral("Inner"));
    EXPECT_EQ(excluded->text(), QStringLiteral("x"));
    EXPECT_EQ(action->text(), QStringLiteral("a"));
    EXPECT_EQ(plain->text(), QStringLiteral("Menu entry"));
}

TEST(LanguageTranslate, ErrorStopsAndKeepsWhatWasSet)
{
    LoadedLanguage l(EnglishBlock({}, "Big|2147480000:9;"));
    l.lang.GetInstance();
    QWidget form;
    auto *first = Tagged<QLabel>(&form, 1, QStringLiteral("first"));
    auto *bad = Tagged<QPushButton>(&form, 10000, QStringLiteral("bad"));
    auto *after = Tagged<QLabel>(&form, 2, QStringLiteral("after"));
    // Texts 1 and 2 exist at the huge base; 10000 is past the last number.
    const_cast<TLanguageData *>(l.lang.GetInstance())->Insert(2147480001, QStringLiteral("One"));
    // GetInstance gives a const pointer, so the cast is needed to add entries. Insert takes the
    // full number, base included: 2147480000 + 2.
    const_cast<TLanguageData *>(l.lang.GetInstance())->Insert(2147480002, QStringLiteral("Two"));
    // The children are handled in the order they were created. The first label is done, the
    // button's number overflows, and the walk ends there, so the second label keeps its text
    // although text 2 exists. Translate reports the error itself and lets no exception out.
    l.lang.Translate(&form);
    EXPECT_EQ(first->text(), QStringLiteral("One"));
    EXPECT_EQ(bad->text(), QStringLiteral("bad"));
    EXPECT_EQ(after->text(), QStringLiteral("after"));
    EXPECT_EQ(l.messages.Texts, QStringList{QStringLiteral("Error reading from language DLL.")});
}

TEST(LanguageTranslate, Actions)
{
    LoadedLanguage l(
        EnglishBlock({{1, "&Open{HINT}2"}, {2, "Opens a file"}, {3, ""}, {4, "Save"}}));
    struct Case {
        int tag;
        const char *text;
        const char *tip;
    };
    // Unlike a label in Translate, an action takes over an empty text, so tag 3 clears "design".
    // The shortcut mark & is kept. The tooltip changes just for a text with a hint, and tags of 0
    // or below leave the action alone.
    const Case cases[] = {
        {1, "&Open", "Opens a file"}, {3, "", "tip"},        {4, "Save", "tip"},
        {0, "design", "tip"},         {-2, "design", "tip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        QAction a(QStringLiteral("design"));
        // A QAction without its own tooltip derives one from its text. Setting it explicitly makes
        // an unwanted change visible.
        a.setToolTip(QStringLiteral("tip"));
        SetObjectTag(&a, c.tag);
        l.lang.TranslateAction(&a);
        EXPECT_EQ(a.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(a.toolTip(), QString::fromUtf8(c.tip));
    }
}

TEST(LanguageTranslate, NothingWithoutLanguage)
{
    CapturedMessages messages;
    TFTLanguage lang(QStringLiteral("/nonexistent/qozlang.dat"));
    QWidget form;
    auto *label = Tagged<QLabel>(&form, 1, QStringLiteral("keep"));
    // Without a loaded language the tag is of no use, and the design text must survive instead of
    // being blanked.
    lang.Translate(&form);
    EXPECT_EQ(label->text(), QStringLiteral("keep"));
}

TEST(LanguageShortcuts, MenuShortcutTexts)
{
    EXPECT_EQ(ShortCutToTextEx(0), QString());
    // The low byte is the virtual key and the high bits are modifiers: 0x4000 is Ctrl, 0x2000
    // Shift and 0x8000 Alt. Hence 0x2000 | 0x8000 | 0x70 reads Shift-Alt-F1.
    EXPECT_EQ(ShortCutToTextEx(0x4000 | 'S'), QStringLiteral("Ctrl-S"));
    EXPECT_EQ(ShortCutToTextEx(0x2000 | 0x8000 | 0x70), QStringLiteral("Shift-Alt-F1"));
    EXPECT_EQ(ShortCutToTextEx(0x2E), QStringLiteral("Del"));
}

TEST(ShippedLanguageData, HoldsEveryTextTheProgramUses)
{
    // The raw data is loaded beside the translator because TranslateStr falls back to English and
    // would hide a gap in the German block.
    TLanguageData data;
    const QString path = QStringLiteral(BVX_DATA_DIR "/qozlang.dat");
    // Starts at -1 so that the 0 expected below can come only from LoadFromFile.
    int bad = -1;
    ASSERT_TRUE(data.LoadFromFile(path, &bad)) << path.toStdString();
    EXPECT_EQ(bad, 0);
    CapturedMessages messages;
    TFTLanguage lang(path);
    // English and German, the German one found by its primary language id.
    ASSERT_EQ(lang.LanguageCount(), 2);
    EXPECT_EQ(lang.IndexOfLangID(9), 0);
    EXPECT_EQ(lang.IndexOfLangID(7), 1);
    // These numbers are relative; the loop at the end adds the base of each language, so both
    // languages must have their own copy.
    QList<int> ids = {1000, 3430, 830, 2049, 2065, 2847, 2428, 2443, 2444, 2455, 2456,
                      4113, 829,  837, 1569, 1853, 2620, 2621, 2622, 823,  2998};
    for (int i = 811; i <= 816; ++i)
        ids << i;
    for (int i = 1550; i <= 1568; ++i)
        ids << i;
    // The messages of macros that fail during an expansion.
    for (int i = 1150; i <= 1159; ++i)
        ids << i;
    ids << 1161 << 1163 << 1164 << 1165 << 1873;
    // A preset with TextId 0 has no message text, so none of its three numbers is checked.
    for (const TMsgPreset &p : MsgPresets)
        if (p.TextId != 0)
            ids << p.CaptionId << p.TextId << p.CheckId;
    for (int language = 0; language < lang.LanguageCount(); ++language) {
        const int base = lang.LangBase(language);
        for (int id : ids)
            EXPECT_TRUE(data.Contains(base + id)) << "language " << language << ", text " << id;
        EXPECT_TRUE(data.Contains(base + 810));
    }
    EXPECT_TRUE(messages.Texts.isEmpty());
}

TEST(LanguageText, PlaceholdersFilledInOrder)
{
    struct Case {
        const char *Text;
        QStringList Args;
        const char *Filled;
    };
    // %s and %d are treated alike, since the arguments are already strings. Filling goes on behind
    // an inserted argument, and arguments left over are dropped.
    const Case cases[] = {
        {"Deleted on %s by %s from %s", {"1 May", "ann", "Phrases"}, "Deleted on 1 May by ann from Phrases"},
        {"%d items found in %s", {"3", "Description"}, "3 items found in Description"},
        // A percent sign that is no placeholder stays; so does one inside an argument.
        {"100% sure: %s", {"yes"}, "100% sure: yes"},
        {"Only in: %s and %s", {"50%s", "edit"}, "Only in: 50%s and edit"},
        // Fewer arguments than placeholders, and none at all.
        {"From %s to %s", {"here"}, "From here to %s"},
        {"No placeholder", {"unused"}, "No placeholder"},
        {"Ends with %", {"x"}, "Ends with %"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillText(QString::fromUtf8(c.Text), c.Args), QString::fromUtf8(c.Filled)) << c.Text;
}

namespace
{

// A text number that a source file asks for, and where.
struct TSourceTextNumber {
    // Relative to a language's base, as the sources write it.
    int Id;
    // Path below the source root, a colon and the line counted from 1.
    QString Where;
};

// The text numbers the program's sources pass as literals to the text
// lookups, read from the sources themselves so that a new lookup is checked
// without anyone listing it. The lookups are the translator's own routines
// and every "QString Name(int Id, ...)" routine whose body hands its first
// argument on to a lookup; a wrapper defined in a .cpp file counts only in
// that file unless a header declares it.
std::vector<TSourceTextNumber> TextNumbersOfSources(const QString &Root)
{
    struct TFile {
        QString Path;
        QString Text;
    };
    std::vector<TFile> files;
    QDirIterator it(Root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files.push_back({f.fileName(), QString::fromUtf8(f.readAll())});
    }
    // The order in which a directory is walked is not fixed; sorting keeps the results, and so the
    // failure texts, in a stable order.
    std::sort(files.begin(), files.end(), [](const TFile &a, const TFile &b) { return a.Path < b.Path; });

    const QStringList seeds = {QStringLiteral("TranslateStr"), QStringLiteral("TranslateStrOr"),
                               QStringLiteral("AppTextOr"),    QStringLiteral("GetCaption"),
                               QStringLiteral("GetHint"),      QStringLiteral("CleanText")};
    QSet<QString> global(seeds.begin(), seeds.end());
    QHash<QString, QSet<QString>> local; // file -> its own wrappers
    // Group 1 is the routine's name and group 2 its first parameter. The match ends just behind
    // the opening brace, so capturedEnd is where the body begins.
    static const QRegularExpression definition(
        QStringLiteral(R"((?:^|\n)[ \t]*(?:static\s+|inline\s+)*QString\s+(\w+)\s*\(\s*(?:int|qint64)\s+(\w+)[^)]*\)\s*(?:const\s*)?\{)"));
    // Looks for a known name called with exactly the parameter as first argument: GetHint(Id) and
    // GetCaption(Id, x) count, GetHint(Id + 1) does not.
    auto callsLookup = [](const QString &Body, const QSet<QString> &Names, const QString &Param) {
        for (const QString &n : Names)
            if (Body.contains(QRegularExpression(QStringLiteral(R"(\b%1\s*\(\s*%2\s*[,)])")
                                                     .arg(QRegularExpression::escape(n), Param))))
                return true;
        return false;
    };
    // A wrapper may call another wrapper that is found later, so the passes repeat until one adds
    // nothing. If A calls B and B calls TranslateStr, A can be turned down in the first pass and
    // accepted in the second, once B is known.
    for (bool grew = true; grew;) {
        grew = false;
        for (const TFile &f : files) {
            QSet<QString> &mine = local[f.Path];
            for (auto m = definition.globalMatch(f.Text); m.hasNext();) {
                const auto d = m.next();
                const QString name = d.captured(1);
                // Skipping known names is also what ends the loop; otherwise they would set grew
                // in each pass.
                if (global.contains(name) || mine.contains(name))
                    continue;
                // The closing brace is not searched for: a lookup counts when it starts within the
                // 600 characters after the opening one.
                const QString body = f.Text.mid(d.capturedEnd(), 600);
                if (!callsLookup(body, global + mine, d.captured(2)))
                    continue;
                // Needs no body, so a plain declaration in a header matches and makes the wrapper
                // known to every file.
                const QRegularExpression declared(QStringLiteral(R"(QString\s+%1\s*\(\s*(?:int|qint64)\b)").arg(name));
                bool inHeader = f.Path.endsWith(QLatin1String(".h"));
                for (const TFile &h : files)
                    inHeader = inHeader || (h.Path.endsWith(QLatin1String(".h")) && h.Text.contains(declared));
                (inHeader ? global : mine).insert(name);
                grew = true;
            }
        }
    }

    std::vector<TSourceTextNumber> out;
    for (const TFile &f : files) {
        QStringList names(global.begin(), global.end());
        // Wrappers private to this file are added for this file alone, so a routine of the same
        // name elsewhere is not taken for a lookup.
        names += QStringList(local[f.Path].begin(), local[f.Path].end());
        // The find box's texts come through its ports' Text.
        names << QStringLiteral("fPorts\\.Text");
        QStringList escaped;
        // The fPorts entry is already a pattern and must not be escaped again. The backslash tells
        // it apart, as a C++ name cannot contain one.
        for (const QString &n : names)
            escaped << (n.contains(QLatin1Char('\\')) ? n : QRegularExpression::escape(n));
        // The lookbehind keeps a longer name such as MyGetHint from matching as GetHint, and skips
        // names written behind :: too. The first argument must be a plain decimal literal, so a
        // number that is computed or held in a constant is not collected. \s also matches line
        // breaks, which finds calls split over lines.
        const QRegularExpression call(
            QStringLiteral(R"((?<![\w:~])(?:%1)\s*\(\s*(\d+)\s*[,)])").arg(escaped.join(QLatin1Char('|'))));
        for (auto m = call.globalMatch(f.Text); m.hasNext();) {
            const auto c = m.next();
            // Text 0 is no text: the caller's English stands.
            if (c.captured(1).toInt() == 0)
                continue;
            const int line = int(f.Text.left(c.capturedStart()).count(QLatin1Char('\n'))) + 1;
            out.push_back({c.captured(1).toInt(),
                           QDir(Root).relativeFilePath(f.Path) + QLatin1Char(':') + QString::number(line)});
        }
    }
    // Routines that map a value to its text number ("int FieldTextId(int)"):
    // every number they return.
    static const QRegularExpression idRoutine(
        QStringLiteral(R"((?:^|\n)[ \t]*(?:static\s+|inline\s+)*int\s+(\w*TextId\w*)\s*\([^)]*\)\s*(?:const\s*)?\{)"));
    static const QRegularExpression literalReturn(QStringLiteral(R"(return\s+(\d+)\s*;)"));
    for (const TFile &f : files)
        for (auto m = idRoutine.globalMatch(f.Text); m.hasNext();) {
            const auto d = m.next();
            // The body ends at the first closing brace at the very start of a line; indented
            // braces of inner blocks don't match. Without such a brace 600 characters are read.
            const qsizetype end = f.Text.indexOf(QLatin1String("\n}"), d.capturedEnd());
            const QString body = f.Text.mid(d.capturedEnd(), end < 0 ? 600 : end - d.capturedEnd());
            for (auto r = literalReturn.globalMatch(body); r.hasNext();) {
                const auto n = r.next();
                if (n.captured(1).toInt() == 0)
                    continue;
                // The position of the return is relative to the body, so the end of the
                // definition's match is added to get its place in the file.
                const int line =
                    int(f.Text.left(d.capturedEnd() + n.capturedStart()).count(QLatin1Char('\n'))) + 1;
                out.push_back({n.captured(1).toInt(),
                               QDir(Root).relativeFilePath(f.Path) + QLatin1Char(':') + QString::number(line)});
            }
        }
    // A number used in several places appears once for each, so a failure can name them all.
    return out;
}

} // namespace

TEST(ShippedLanguageData, EnglishHoldsEveryTextNumberTheSourcesAskFor)
{
    const std::vector<TSourceTextNumber> used = TextNumbersOfSources(QStringLiteral(BVX_SOURCE_DIR));
    // The walk finds the lookups it is meant to find (a pattern that broke
    // would otherwise pass with nothing to check).
    auto has = [&](int Id, const char *File) {
        return std::any_of(used.begin(), used.end(), [&](const TSourceTextNumber &u) {
            return u.Id == Id && u.Where.startsWith(QLatin1String(File));
        });
    };
    EXPECT_TRUE(has(843, "mainwindow/items/bulk_autotext.cpp"));  // TranslateStrOr over two lines
    EXPECT_TRUE(has(4280, "editors/paste_target_frame.cpp"));     // a file's own wrapper
    EXPECT_TRUE(has(4486, "mainwindow/services/update_wiring.cpp")); // AppTextOr
    EXPECT_TRUE(has(2950, "popupmenu/find_box.cpp"));              // the find box's ports
    EXPECT_TRUE(has(7, "popupmenu/find_box.cpp"));                 // a field's text number

    TLanguageData data;
    ASSERT_TRUE(data.LoadFromFile(QStringLiteral(BVX_DATA_DIR "/qozlang.dat")));
    CapturedMessages messages;
    TFTLanguage lang(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    const int english = lang.IndexOfLangID(9);
    ASSERT_GE(english, 0);
    const int base = lang.LangBase(english);
    QStringList missing;
    // Gathers the gaps first, so one failure lists them together with the places that ask for
    // them.
    for (const TSourceTextNumber &u : used)
        if (!data.Contains(base + u.Id))
            missing << QStringLiteral("%1 (%2)").arg(u.Id).arg(u.Where);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts missing in English:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();

    // German shows the English text of every number it has no text of.
    const int german = lang.IndexOfLangID(7);
    ASSERT_GE(german, 0);
    int lacking = 0;
    for (const TSourceTextNumber &u : used) {
        // TranslateStr works on the current language, so the English text is read first and German
        // is then set for the comparison.
        lang.SetCurrentLanguage(english);
        const QString inEnglish = lang.TranslateStr(u.Id);
        lang.SetCurrentLanguage(german);
        if (data.Contains(lang.LangBase(german) + u.Id))
            continue;
        ++lacking;
        EXPECT_EQ(lang.TranslateStr(u.Id), inEnglish) << u.Id << " (" << u.Where.toStdString() << ")";
    }
    // Shows that the fallback was really exercised: with a complete German block the comparison
    // above would not run even once.
    EXPECT_GT(lacking, 0);
    EXPECT_TRUE(messages.Texts.isEmpty());
}
