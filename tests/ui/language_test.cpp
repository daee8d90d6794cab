#include "ui/language.h"

#include "foundation/errors.h"
#include "support/test_paths.h"
#include "ui/optional_messages.h"
#include "ui/text_format.h"
#include "ui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;
using bvx::test::CapturedMessages;
using bvx::test::EnglishBlock;
using bvx::test::WriteFile;

namespace
{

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
        const char *idStr;
        QStringList messages;
    };
    const Case cases[] = {
        {"English|10000:9;Deutsch|20000:7;", 2, 9, "09", {}},
        {"English|10000:9;Deutsch|20000:7", 1, 9, "09", {}},
        {"Francais|10000:12;", 1, 12, "0C", {}},
        {"English|10000:zz;", 1, 9, "09", {}},
        {"English|ten:9;", 1, 9, "09", {QStringLiteral("Error reading languages.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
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
    LoadedLanguage l("0\tEnglish|10000:9;Deutsch|20000:7;\n20005\tHallo\n10005\tHello\n");
    EXPECT_EQ(l.lang.IndexOfLangID(7), 1);
    EXPECT_EQ(l.lang.IndexOfLangID(3), -1);
    EXPECT_EQ(l.lang.LanguageById(1), QStringLiteral("Deutsch"));
    EXPECT_EQ(l.lang.LanguageById(2), QString());
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("Hello"));
    l.lang.SetCurrentLanguage(l.lang.LanguageCount());
    EXPECT_EQ(l.lang.CurrentLanguage(), 0);
    l.lang.SetCurrentLanguage(1);
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("Hallo"));
    EXPECT_EQ(l.lang.CurLanguageName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(l.lang.LangBase(1), 20000);
}

TEST(LanguageList, BadBaseGivesBaseZero)
{
    LoadedLanguage l("0\tEnglish|x:9;\n5\tfive\n");
    EXPECT_EQ(l.lang.LangBase(0), 0);
    EXPECT_EQ(l.lang.TranslateStr(5), QStringLiteral("five"));
}

TEST(LanguageSource, MissingFileAndOwnStrings)
{
    CapturedMessages messages;
    TFTLanguage lang(QStringLiteral("/nonexistent/qozlang.dat"));
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Source Dll not Found!")});
    EXPECT_EQ(lang.GetInstance(), nullptr);
    EXPECT_EQ(lang.TranslateStr(0), QString());
    EXPECT_EQ(lang.TranslateStr(5), QString());
    EXPECT_EQ(lang.CurLanguageID(), 9);
    EXPECT_EQ(lang.CurLanguageIDStr(), QStringLiteral("09"));

    TFTLanguage own;
    ASSERT_NE(own.GetInstance(), nullptr);
    EXPECT_EQ(own.LanguageCount(), 0);
    EXPECT_EQ(own.CurrentLanguage(), -1);
    EXPECT_EQ(own.TranslateStr(1), QString());
    EXPECT_EQ(messages.Texts.size(), 1);
}

TEST(LanguageSource, KeepsGoodLinesAndReportsBadOnesOnce)
{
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
    data += QByteArray(1500, 'x');
    LoadedLanguage l(data);
    EXPECT_EQ(l.messages.Texts, QStringList{QStringLiteral("Error reading from language DLL.")});
    EXPECT_EQ(l.lang.LanguageCount(), 1);
    EXPECT_EQ(l.lang.TranslateStr(1), QStringLiteral("one"));
    EXPECT_EQ(l.lang.TranslateStr(2), QStringLiteral("bad \uFFFD byte"));
    EXPECT_EQ(l.lang.TranslateStr(3).size(), TLanguageData::MaxTextLength);
}

TEST(LanguageText, ConversionAndHints)
{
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
    EXPECT_EQ(lang.TranslateStr(1), QStringLiteral("a\rb"));
    EXPECT_EQ(lang.TranslateStr(2), QStringLiteral("a#13b"));
    EXPECT_EQ(lang.TranslateStr(3), QStringLiteral("Brevantix v18.0.1 Brevantix"));
    EXPECT_EQ(lang.TranslateStr(4), QStringLiteral("Cap{HINT}12"));
    EXPECT_EQ(lang.TranslateStr(-1), QString());
    EXPECT_EQ(lang.TranslateStr(77), QString());
    EXPECT_EQ(lang.GetCaption(4, QStringLiteral("old")), QStringLiteral("Cap"));
    EXPECT_EQ(lang.GetHint(4), QStringLiteral("The hint\rline"));
    EXPECT_EQ(lang.GetHint(8), QString());
    EXPECT_EQ(lang.GetHint(7), QString()); // hint number 0 is the language list's own string
    EXPECT_EQ(lang.CleanText(5), QStringLiteral("File &Co"));
    EXPECT_EQ(lang.GetCaption(6, QStringLiteral("design")), QStringLiteral("design"));
    EXPECT_EQ(lang.GetCaption(-3, QStringLiteral("design")), QString());
    EXPECT_TRUE(l.messages.Texts.isEmpty());
    AppTitle.clear();
    AppVersionText.clear();
}

TEST(LanguageText, NumbersOutOfRange)
{
    LoadedLanguage l(EnglishBlock({}, "Big|2147480000:9;"));
    EXPECT_THROW(l.lang.GetCaption(10000, QString()), ERangeError);
    EXPECT_THROW(l.lang.GetHint(10000), ERangeError);
    EXPECT_THROW(l.lang.CleanText(10000), ERangeError);
    EXPECT_EQ(l.lang.TranslateStr(10000), QString());
    EXPECT_EQ(l.messages.Texts, QStringList{QStringLiteral("Error reading from language DLL.")});
}

namespace
{

class FakeHotkeyEdit : public QWidget, public IHotkeyEditTranslation
{
public:
    using QWidget::QWidget;
    int HotkeyTag() const override { return 30; }
    void SetHotkeyHint(const QString &h) override { hint = h; }
    void Translate() override { ++translated; }
    QString hint;
    int translated = 0;
};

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
    SetObjectTag(list, 25);
    list->addItems({QStringLiteral("l1"), QStringLiteral("l2")});
    auto *hotkey = new FakeHotkeyEdit(&form);
    auto *tree = new QTreeWidget(&form);
    SetObjectTag(tree, 40);
    tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("n0")});
    new QTreeWidgetItem(root, {QStringLiteral("n1")});
    new QTreeWidgetItem(tree, {QStringLiteral("n2")});
    auto *columns = new QTreeWidget(&form);
    SetObjectTag(columns, 50);
    columns->setHeaderLabels({QStringLiteral("h1"), QStringLiteral("h2")});
    auto *slider = new QSlider(&form);
    SetObjectTag(slider, 60);
    auto *image = Tagged<QLabel>(&form, 61);
    QPixmap pix(4, 4);
    pix.fill(Qt::red);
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
    sub->addAction(action);
    auto *plain = new QAction(QStringLiteral("p"), &form);
    SetObjectTag(plain, 2);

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
    const_cast<TLanguageData *>(l.lang.GetInstance())->Insert(2147480002, QStringLiteral("Two"));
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
    const Case cases[] = {
        {1, "&Open", "Opens a file"}, {3, "", "tip"},        {4, "Save", "tip"},
        {0, "design", "tip"},         {-2, "design", "tip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        QAction a(QStringLiteral("design"));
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
    lang.Translate(&form);
    EXPECT_EQ(label->text(), QStringLiteral("keep"));
}

TEST(LanguageShortcuts, MenuShortcutTexts)
{
    EXPECT_EQ(ShortCutToTextEx(0), QString());
    EXPECT_EQ(ShortCutToTextEx(0x4000 | 'S'), QStringLiteral("Ctrl-S"));
    EXPECT_EQ(ShortCutToTextEx(0x2000 | 0x8000 | 0x70), QStringLiteral("Shift-Alt-F1"));
    EXPECT_EQ(ShortCutToTextEx(0x2E), QStringLiteral("Del"));
}

TEST(ShippedLanguageData, HoldsEveryTextTheProgramUses)
{
    TLanguageData data;
    const QString path = QStringLiteral(BVX_DATA_DIR "/qozlang.dat");
    int bad = -1;
    ASSERT_TRUE(data.LoadFromFile(path, &bad)) << path.toStdString();
    EXPECT_EQ(bad, 0);
    CapturedMessages messages;
    TFTLanguage lang(path);
    // English and German, the German one found by its primary language id.
    ASSERT_EQ(lang.LanguageCount(), 2);
    EXPECT_EQ(lang.IndexOfLangID(9), 0);
    EXPECT_EQ(lang.IndexOfLangID(7), 1);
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
