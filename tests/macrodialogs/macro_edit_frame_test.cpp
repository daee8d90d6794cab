// The macro editor field as a user meets it: typed keys, pastes and drops,
// checked by its Text and its macro runs; and the value field.
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "platform/richtext/rich_document.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// The texts of the macro runs of the field, in order.
QStringList MacroRuns(TMacroEditFrame &F)
{
    QStringList runs;
    for (const TRichItem &it : RichItems(F.Document().Document()))
        if (it.Tag.startsWith(QLatin1String("[MACRO]")))
            runs << it.Text;
    return runs;
}

struct TShownField {
    TMacroEditFrame Field;
    TShownField()
    {
        Field.resize(300, 120);
        Field.show();
        Field.Editor()->setFocus();
        QApplication::processEvents();
    }
    void Type(const QString &Keys) { QTest::keyClicks(Field.Editor(), Keys); }
};
} // namespace

TEST(MacroEditField, TypedMacroOpeningIsClosedOnce)
{
    TShownField f;
    f.Type(QStringLiteral("{#"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#}")});
    EXPECT_EQ(f.Field.Editor()->textCursor().position(), 2);
    // Typing inside extends the macro; its closing brace is not doubled.
    f.Type(QStringLiteral("date"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#date}"));
    f.Type(QStringLiteral(" {#"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#date {#}"));
    // Typed behind the end of a macro run, text is plain.
    TShownField g;
    g.Field.SetText(QStringLiteral("{#clipboard}"));
    g.Field.Editor()->moveCursor(QTextCursor::End);
    g.Type(QStringLiteral("ab"));
    EXPECT_EQ(g.Field.Text(), QStringLiteral("{#clipboard}ab"));
    EXPECT_EQ(MacroRuns(g.Field), QStringList{QStringLiteral("{#clipboard}")});
}

TEST(MacroEditField, TextHintAndChangeEvents)
{
    TMacroEditFrame f;
    int changes = 0;
    f.OnChange = [&](TMacroEditFrame *) { ++changes; };
    f.SetText(QStringLiteral("a {#clipboard} b"));
    EXPECT_EQ(f.Text(), QStringLiteral("a {#clipboard} b"));
    EXPECT_EQ(MacroRuns(f), QStringList{QStringLiteral("{#clipboard}")});
    EXPECT_EQ(changes, 0);
    // An unfocused empty field with a hint shows it, and its Text stays empty.
    f.SetHintText(QStringLiteral("Type here"));
    f.SetText(QString());
    EXPECT_TRUE(f.HintMode());
    EXPECT_EQ(f.Text(), QString());
    EXPECT_EQ(f.Editor()->toPlainText(), QStringLiteral("Type here"));
    f.SetText(QStringLiteral("x"));
    EXPECT_FALSE(f.HintMode());
    EXPECT_EQ(f.Text(), QStringLiteral("x"));
    EXPECT_EQ(changes, 0);
}

TEST(MacroEditField, PastesAndDrops)
{
    TShownField f;
    f.Field.SetSingleLineMode(true);
    QMimeData two;
    two.setText(QStringLiteral("one\r\ntwo {#clipboard}"));
    f.Field.DoPastePlain(&two);
    EXPECT_EQ(f.Field.Text(), QStringLiteral("onetwo {#clipboard}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#clipboard}")});
    // A phrase dragged from the tree becomes an insert macro named after it.
    MacroEditEnvironment().TreeDropNode = [](const QMimeData *D, QString &Id, QString &Desc) {
        if (!D->hasFormat(QStringLiteral("application/x-test-node")))
            return false;
        Id = QStringLiteral("0d1c");
        Desc = QStringLiteral("My -phrase");
        return true;
    };
    TShownField g;
    QMimeData node;
    node.setData(QStringLiteral("application/x-test-node"), "1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &node, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Field.Editor()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &node, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Field.Editor()->viewport(), &drop);
    MacroEditEnvironment().TreeDropNode = nullptr;
    EXPECT_EQ(g.Field.Text(), QStringLiteral("{#insert -id 0d1c -variablename My —phrase}"));
}

TEST(MacroEditField, HintsShowTheMacroWithItsSecretsMasked)
{
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#mail -to a -pass s3cret x -subject b}")),
              QStringLiteral("{#mail -to a -pass ***** -subject b}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#ai -apikey k1}")), QStringLiteral("{#ai -apikey *****}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#sql -connectionstring Server=h;Password=pw;User=u}")),
              QStringLiteral("{#sql -connectionstring Server=h;Password=*****;User=u}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("Password=x")), QStringLiteral("Password=x"));
    TMacroEditFrame f;
    f.SetText(QStringLiteral("{#clipboard}"));
    EXPECT_TRUE(f.ItemHintAt(1).contains(QStringLiteral("{#clipboard}")));
    EXPECT_EQ(f.ItemHintAt(-5), QString());
}

TEST(MacroEditField, ValueFieldKeepsOneLine)
{
    TEditValueFrame v;
    int changes = 0;
    v.OnChange = [&] { ++changes; };
    v.SetValue(QStringLiteral("a {#clipboard}"));
    EXPECT_EQ(v.Value(), QStringLiteral("a {#clipboard}"));
    EXPECT_TRUE(v.MacroEditor()->SingleLineMode());
    v.SetValue(QString());
    EXPECT_EQ(v.Value(), QString());
    EXPECT_EQ(changes, 0);
}
