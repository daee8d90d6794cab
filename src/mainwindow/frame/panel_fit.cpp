/*
 * Shares the width that the detail area leaves between one or two tree panels, giving way in the
 * phrase list before the folder tree.
 */
#include "mainwindow/frame/panel_fit.h"

#include <algorithm>
#include <cmath>

namespace bvx
{

TPanelFit FitPanels(const TPanelFitInput &In)
{
    const auto px = [&In](int V) { return int(std::lround(V * In.Scale)); };
    const int room = In.ClientWidth - In.Splitter1 - px(kMinDetailWidth);
    TPanelFit fit;
    if (!In.TwoTrees) {
        fit.Folder = std::max(0, std::min(In.FolderNeed, room));
        return fit;
    }
    fit.Folder = std::min(In.FolderNeed, px(kMaxFolderWidth));
    fit.Phrase = std::min(In.PhraseNeed, px(kMaxPhraseWidth));
    if (fit.Folder + fit.Phrase + In.Splitter2 > room) {
        const int both = std::max(0, room - In.Splitter2);
        fit.Phrase = both - fit.Folder;
        // At scale 1 and client width 1000, room is 679; FolderNeed 500 and PhraseNeed 900 would
        // leave 174, so the phrase list takes 260 and the folder tree 414.
        if (fit.Phrase < px(kMinPhraseWidth)) {
            fit.Phrase = std::min(px(kMinPhraseWidth), both);
            fit.Folder = both - fit.Phrase;
        }
    }
    fit.Folder = std::max(0, fit.Folder);
    fit.Phrase = std::max(0, fit.Phrase);
    return fit;
}

} // namespace bvx
