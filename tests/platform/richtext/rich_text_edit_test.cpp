// The view shows labels as boxes with their caption and hidden comments in
// green, and is read-only when switched so.

#include "platform/richtext/rich_text_edit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(RichTextEditView, DrawsLabelsAndKeepsReadOnly)
{
    RichDocument doc;
    doc.InsertText(QStringLiteral("Dear "));
    doc.InsertLabel(-220, QStringLiteral("Customer"), QStringLiteral("{{Customer}}"), QColor(0xA6, 0xCA, 0xF0));
    doc.InsertText(QStringLiteral(", today "));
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
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, QStringLiteral("xyz"));
    EXPECT_TRUE(doc.Document()->toPlainText().endsWith(QLatin1String("xyz")));
}
