// The small buttons of the frames show the pictures of what they do, drawn
// from the icon theme where the program carries no icon files.
#include "macrodialogs/cond_frame.h"
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/embed_sections.h"
#include "macrodialogs/text_frames.h"

#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Some pixel of the button's icon is drawn.
bool ShowsPicture(const QToolButton *B)
{
    if (!B || B->icon().isNull())
        return false;
    const QImage img = B->icon().pixmap(16, 16).toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}
} // namespace

TEST(FrameGlyphs, AddRemoveEditAndBrowseButtonsShowTheirPictures)
{
    TCondDlg cond;
    cond.SetParameters(QStringLiteral("-if a == 1 -then t -else e"));
    ASSERT_FALSE(cond.Sections().empty());
    TEmbedFrame embed;
    embed.SetParameters(QString());
    ASSERT_FALSE(embed.Sections().empty());
    TExplodeForm explode;
    struct Case {
        const char *Name;
        const QToolButton *Button;
    } cases[] = {
        {"condition add", cond.Sections()[0]->AddBtn},
        {"condition delete", cond.Sections()[0]->DelBtn},
        {"condition value default", cond.Sections()[0]->TextEdit->EditDefBtn()},
        {"adjustment edit", embed.Sections()[0]->EditBtn},
        {"adjustment add", embed.Sections()[0]->AddBtn},
        {"adjustment delete", embed.Sections()[0]->DelBtn},
        {"explode folder", explode.BrowseParentBtn},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(ShowsPicture(c.Button)) << c.Name;
    // Adding and deleting have different pictures.
    EXPECT_NE(cond.Sections()[0]->AddBtn->icon().pixmap(16, 16).toImage(),
              cond.Sections()[0]->DelBtn->icon().pixmap(16, 16).toImage());
}
