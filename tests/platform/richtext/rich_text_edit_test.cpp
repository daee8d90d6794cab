// The view shows labels as boxes with their caption and hidden comments in
// green, and is read-only when switched so.

#include "platform/richtext/rich_text_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(RichTextEditView, DrawsLabelsAndKeepsReadOnly)
{
    // Declared before the view, which is given its address, so the document outlives the view.
    RichDocument doc;
    doc.InsertText(QStringLiteral("Dear "));
    doc.InsertLabel(-220, QStringLiteral("Customer"), QStringLiteral("{{Customer}}"), QColor(0xA6, 0xCA, 0xF0));
    doc.InsertText(QStringLiteral(", today "));
    // Starts from style 0 and changes only the colour and the hidden mark. The text inserted after
    // the style is made current takes both.
    QTextCharFormat green = doc.TextStyle(0);
    green.setForeground(QColor(0, 0x80, 0));
    green.setProperty(richprop::Hidden, true);
    doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(green));
    doc.InsertText(QStringLiteral("(* note *)"));
    RichTextEdit view;
    view.SetRichDocument(&doc);
    view.resize(420, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.grab().toImage();
    const QString out = QStringLiteral(BVX_SHOT_DIR) + QStringLiteral("/rich_text_edit.png");
    shot.save(out);
    // The label's fill colour and the comment's green are on screen.
    bool fill = false, greenSeen = false;
    // The fill must match exactly somewhere, but the green gets a range, because smoothed glyph
    // edges blend with the background and thin strokes may hold no pixel of pure 0, 128, 0.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            fill = fill || c == QColor(0xA6, 0xCA, 0xF0);
            greenSeen = greenSeen || (c.green() > 90 && c.red() < 60 && c.blue() < 60);
        }
    EXPECT_TRUE(fill) << out.toStdString();
    EXPECT_TRUE(greenSeen) << out.toStdString();

    view.SetReadOnlyView(true);
    view.setFocus();
    const QString before = doc.Document()->toPlainText();
    QTest::keyClicks(view.viewport(), QStringLiteral("xyz"));
    EXPECT_EQ(doc.Document()->toPlainText(), before);
    view.SetReadOnlyView(false);
    // The cursor goes to the end first, since the check looks for the typed letters as the last
    // ones of the document.
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, QStringLiteral("xyz"));
    EXPECT_TRUE(doc.Document()->toPlainText().endsWith(QLatin1String("xyz")));
}

namespace
{

// A document "Name: [control] end" whose control item is of class Class.
void FillWithControl(RichDocument &Doc, const QString &Class, const QString &Props)
{
    // These six characters put the control at position 6 in an empty document, which the position
    // checks build on.
    Doc.InsertText(QStringLiteral("Name: "));
    QTextCharFormat f = Doc.ItemFormat(0, QStringLiteral("tag of the field"));
    f.setObjectType(kRichControlObject);
    f.setProperty(richprop::ControlClass, Class);
    f.setProperty(richprop::ControlProps, Props);
    // The control takes up a single placeholder character. Its format carries the class and the
    // properties, so deleting that one character deletes the whole item.
    Doc.Caret().insertText(QString(QChar::ObjectReplacementCharacter), f);
    Doc.InsertText(QStringLiteral(" end"));
}

// Gives -1 when there is no control, and the last one's position when there are several.
int ControlItemPosition(const QTextDocument *Doc)
{
    int pos = -1;
    ForEachRichItem(Doc, [&](const TRichItem &i) {
        if (i.Kind == TRichItemKind::Control)
            pos = i.Position;
    });
    return pos;
}

} // namespace

TEST(RichTextEditView, PropsOfEmbeddedControlsReadBackAsWritten)
{
    // The values hold what the text form uses itself: a line break, a backslash and an equals
    // sign, besides an empty value that must not be lost.
    const TRichControlProps props{{QStringLiteral("Items"), QStringLiteral("one\ntwo\\three")},
                                  {QStringLiteral("Text"), QStringLiteral("a=b")},
                                  {QStringLiteral("Hint"), QString()}};
    const QString text = RichControlPropsText(props);
    EXPECT_FALSE(text.contains(QLatin1String("one\ntwo"))) << "a value's line break is escaped";
    EXPECT_EQ(ParseRichControlProps(text), props);
    // Lines without a name are passed over; a value keeps its own "=".
    EXPECT_EQ(ParseRichControlProps(QStringLiteral("=x\r\nWidth=80\r\nnothing")),
              (TRichControlProps{{QStringLiteral("Width"), QStringLiteral("80")}}));
}

// Embedded controls stand as live widgets where their items are, follow the
// text around them, and go with their item.
TEST(RichTextEditView, EmbeddedControlsStandLiveWhereTheirItemsAre)
{
    // The registration is global to the process, so it is taken back with a null factory at the
    // end and does not reach other tests.
    RegisterRichControlClass(QStringLiteral("TestEdit"),
                             [](const TRichControlProps &P, QWidget *Parent) {
                                 auto *e = new QLineEdit(P.value(QStringLiteral("Text")), Parent);
                                 return static_cast<QWidget *>(e);
                             });
    RichDocument doc;
    FillWithControl(doc, QStringLiteral("TestEdit"),
                    QStringLiteral("Text=Smith\nWidth=90\nHeight=24"));
    RichTextEdit view;
    view.SetRichDocument(&doc);
    view.resize(420, 160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Gives the event loop time to create and place the widget before it is looked up.
    QTest::qWait(50);
    ASSERT_EQ(view.Controls().size(), 1);
    auto *edit = qobject_cast<QLineEdit *>(view.Controls().front());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Smith"));
    EXPECT_EQ(edit->parentWidget(), view.viewport());
    EXPECT_EQ(edit->size(), QSize(90, 24)) << "the stored size";
    EXPECT_TRUE(edit->isVisible());
    const int pos = ControlItemPosition(doc.Document());
    EXPECT_EQ(view.ControlPosition(edit), pos);
    EXPECT_EQ(view.ControlAt(pos), edit);
    // It stands right after "Name: " and before " end".
    QTextCursor before(doc.Document());
    before.setPosition(pos);
    QTextCursor after(doc.Document());
    after.setPosition(pos + 1);
    EXPECT_EQ(edit->x(), view.cursorRect(before).left());
    // QRect::right() is the last column inside, so the text goes on one further: a box at x 40
    // that is 90 wide has right 129, and " end" starts near 130.
    EXPECT_NEAR(view.cursorRect(after).left(), edit->geometry().right() + 1, 1);
    const QString out =
        QStringLiteral(BVX_SHOT_DIR) + QStringLiteral("/rich_text_edit_control.png");
    view.grab().save(out);

    // Typed into, it keeps the keys.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("-Jones"));
    EXPECT_EQ(edit->text(), QStringLiteral("Smith-Jones"));
    // The placeholder is still there once, so the keys typed into the widget did not replace the
    // item.
    EXPECT_EQ(doc.Document()->toPlainText().count(QChar::ObjectReplacementCharacter), 1);

    // Text typed before the item moves the same widget along.
    const int x0 = edit->x();
    // The edit goes through a cursor on the document and not through the view, so the view has to
    // follow changes it did not make.
    QTextCursor c(doc.Document());
    c.setPosition(0);
    c.insertText(QStringLiteral("Full "));
    QTest::qWait(50);
    ASSERT_EQ(view.Controls().size(), 1);
    // The widget must be the same one and not a new one, or what the user typed into it would be
    // lost.
    EXPECT_EQ(view.Controls().front(), edit);
    // "Full " has five characters, so the item moves from 6 to 11.
    EXPECT_EQ(view.ControlPosition(edit), pos + 5);
    EXPECT_GT(edit->x(), x0);

    // Deleting the item removes its widget.
    QPointer<QWidget> gone = edit;
    c.setPosition(pos + 5);
    c.setPosition(pos + 6, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTest::qWait(50);
    EXPECT_TRUE(view.Controls().isEmpty());
    EXPECT_TRUE(gone.isNull());
    RegisterRichControlClass(QStringLiteral("TestEdit"), nullptr);
}

TEST(RichTextEditView, AControlOfAnUnknownClassTakesItsPlaceAsAFrame)
{
    RichDocument doc;
    FillWithControl(doc, QStringLiteral("TNobodysControl"), QStringLiteral("Width=70\nHeight=20"));
    RichTextEdit view;
    view.SetRichDocument(&doc);
    view.resize(420, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // No factory is registered for the class, so there is no widget, yet the item still takes up
    // its place in the line.
    EXPECT_TRUE(view.Controls().isEmpty());
    const int pos = ControlItemPosition(doc.Document());
    QTextCursor before(doc.Document()), after(doc.Document());
    before.setPosition(pos);
    after.setPosition(pos + 1);
    EXPECT_NEAR(view.cursorRect(after).left() - view.cursorRect(before).left(), 70, 1)
        << "its stored width is kept free in the line";
}
