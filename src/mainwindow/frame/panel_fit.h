#pragma once
// Widths of the tree panels when the user asks them to fit their content:
// the detail area keeps its room first, then the phrase list its minimum.

namespace bvx
{

struct TPanelFitInput {
    int ClientWidth = 0;   // the main panel's client width
    int Splitter1 = 5;     // between the trees and the detail area
    int Splitter2 = 5;     // between the two trees
    int FolderNeed = 0;    // widest folder-tree node + indent + 27
    int PhraseNeed = 0;    // the phrase list's fitted columns + 27
    bool TwoTrees = true;  // both trees side by side; else only the one shown
    double Scale = 1.0;    // dots per inch over 96
};

struct TPanelFit {
    int Folder = 0; // folder tree (or the one tree shown)
    int Phrase = 0; // phrase list; 0 with one tree
};

// Limits at 96 dots per inch.
constexpr int kMinDetailWidth = 316, kMinPhraseWidth = 260, kMaxFolderWidth = 800,
              kMaxPhraseWidth = 1600;

TPanelFit FitPanels(const TPanelFitInput &In);

} // namespace bvx
