// "Resize to fit": the panel widths for the content and the room left.
#include "mainwindow/frame/panel_fit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bvx;

TEST(PanelFit, TheDetailAreaAndThePhraseListKeepTheirRoom)
{
    struct TCase {
        const char *Name;
        TPanelFitInput In;
        TPanelFit Want;
    };
    const std::vector<TCase> cases = {
        {"room for both", {1400, 5, 5, 200, 400, true, 1.0}, {200, 400}},
        {"folder tree and list at their maximum", {4000, 5, 5, 900, 2000, true, 1.0}, {800, 1600}},
        // 700 - 5 - 316 = 379 for both trees and their splitter: the list keeps 260.
        {"narrow window", {700, 5, 5, 300, 500, true, 1.0}, {114, 260}},
        {"narrower than the minimums", {500, 5, 5, 300, 500, true, 1.0}, {0, 174}},
        {"scaled screen", {1400, 5, 5, 300, 800, true, 1.5}, {300, 616}},
        {"one tree, no maximum", {3000, 5, 5, 2000, 0, false, 1.0}, {2000, 0}},
        {"one tree, detail area first", {1000, 5, 5, 2000, 0, false, 1.0}, {679, 0}},
    };
    for (const TCase &c : cases) {
        const TPanelFit fit = FitPanels(c.In);
        EXPECT_EQ(fit.Folder, c.Want.Folder) << c.Name;
        EXPECT_EQ(fit.Phrase, c.Want.Phrase) << c.Name;
        if (c.In.TwoTrees && c.In.ClientWidth >= 5 + 316 + 5 + 260)
            EXPECT_GE(c.In.ClientWidth - c.In.Splitter1 - c.In.Splitter2 - fit.Folder - fit.Phrase,
                      std::lround(316 * c.In.Scale))
                << c.Name;
    }
}
