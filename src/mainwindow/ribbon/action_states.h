#pragma once
// The window's actions follow the focused item: the catalogue of actions and
// the ribbon over them, the states, captions and tags of the actions for the
// focused item, the clipboard actions, the trash captions of the phrase list
// and the ribbon groups (action_states.cpp). The window owns it.

#include <QObject>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;

class TWindowActionStates : public QObject
{
    Q_OBJECT
public:
    explicit TWindowActionStates(TqozMWnd4 &Window);
    ~TWindowActionStates() override;

    // The actions of the catalogue and the ribbon over them.
    void CreateActionCatalogue();
    // Action states for the focused item: every state, caption and tag of
    // the window's actions for the item of Node in Tree (0 folder tree, 1
    // phrase list, 2 result list; Node null: nothing focused).
    void UpdateMenuStates(int Tree, TCustomQozData *Node);
    void UpdateMenuStatesFocused();
    void UpdateClipboardActions();
    void UpdateTrashColumns();
    // The ribbon groups for the focused item (Mode: the editor's view mode, 255 none).
    void UpdateRibbonBars(int Mode);
    void UpdateRibbonBarsNoEditor() { UpdateRibbonBars(255); }
    // The flat list (search results) is shown in place of the trees.
    bool ListViewMode() const;

private:
    TqozMWnd4 &W;
};

} // namespace bvx
