#pragma once
// Help bubbles the main window shows beside a tree node or at the trigger
// list of the shown item, only while the window is in front, and what the
// clicks on the program's balloons open (help_bubbles.cpp). The window owns
// it; the window's sink (window_sink.h) hands the same names over to it.

#include <QString>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;

class THelpBubbles
{
public:
    explicit THelpBubbles(TqozMWnd4 &Window);

    // Help bubbles beside a node or a detail frame, while this window is in front.
    void ShowDataHint(TCustomQozData *AData, const QString &Text);
    void ShowNodeHint(TCustomQozData *Item, int Kind);
    void ShowTriggersHint();
    // What balloon clicks open.
    TCustomQozData *LastSelectedItem() const;
    bool SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile);
    TCustomQozData *LastSentencesFile() const;
    void OpenWebPage(const QString &Url);

private:
    TqozMWnd4 &W;
};

} // namespace bvx
