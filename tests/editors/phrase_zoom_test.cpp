// The editor's zoom on the real editor offscreen: steps inside the range,
// keys, and a display scale that leaves the document as it is.
#include "editors/phrase_frame.h"
#include "macroforms/richtext/phrase_text_insert.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace bvx;

TEST(PhraseEditorZoom, StepsStayInsideTheRangeAndScaleTheDisplayOnly)
{
    TPhraseFrame f;
    int stored = 0;
    f.OnZoomChanged = [&stored](int Z) { stored = Z; };
    struct Case {
        int from;
        void (TPhraseFrame::*step)();
        int to;
    } cases[] = {
        {180, &TPhraseFrame::ZoomBigger, 192}, {192, &TPhraseFrame::ZoomBigger, 192},
        {-60, &TPhraseFrame::ZoomSmaller, -60}, {-50, &TPhraseFrame::ZoomSmaller, -60},
        {40, &TPhraseFrame::ZoomDefault, 0},   {0, &TPhraseFrame::ZoomBigger, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        f.SetZoom(c.from);
        (f.*c.step)();
        EXPECT_EQ(f.Zoom(), c.to);
        EXPECT_EQ(stored, c.to);
    }
    f.SetZoom(500);
    EXPECT_EQ(f.Zoom(), 192);
    // The document is laid out at the zoomed resolution; its formats stay.
    f.resize(400, 300);
    f.show();
    InsertPhraseText(f.Doc(), QStringLiteral("Zoomed text"), 0, false);
    f.RichMemo->document()->setModified(false);
    f.SetZoom(0);
    const qreal plain = f.RichMemo->document()->documentLayout()->blockBoundingRect(f.RichMemo->document()->begin()).height();
    const QString before = f.RichMemo->document()->toHtml();
    f.SetZoom(96);
    EXPECT_EQ(f.GetDocumentPPI(), f.logicalDpiY() + 96);
    const qreal zoomed = f.RichMemo->document()->documentLayout()->blockBoundingRect(f.RichMemo->document()->begin()).height();
    EXPECT_GT(zoomed, plain * 1.5);
    EXPECT_EQ(f.RichMemo->document()->toHtml(), before);
    EXPECT_FALSE(f.RichMemo->document()->isModified());
    f.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/phrase_frame_zoom.png"));
    // Ctrl+minus on the editor: one step smaller.
    f.RichMemo->setFocus();
    QTest::keyClick(f.RichMemo, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(f.Zoom(), 76);
    QTest::keyClick(f.RichMemo, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(f.Zoom(), 0);
    EXPECT_EQ(f.RichMemo->toPlainText(), QStringLiteral("Zoomed text"));
}
