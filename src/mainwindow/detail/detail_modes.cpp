// Simple and expert mode: in the simple mode the detail frames and the
// new-phrase window leave their details out, and "Expert Mode" is unchecked.
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/trees/tree_commands.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/new_phrase_dialog.h"
#include "mainwindow/trees/phrase_views.h"

#include <QAction>

namespace bvx
{

bool TDetailCommands::SimpleMode() const
{
    return W.Settings().Bool(QStringLiteral("General"), QStringLiteral("SimpleMode"));
}

void TDetailCommands::SetSimpleMode(bool Value)
{
    W.Settings().SetValue(QStringLiteral("General"), QStringLiteral("SimpleMode"), Value);
}

void TDetailCommands::SimpleModeChanged()
{
    if (QAction *expert = W.NamedAction(QStringLiteral("ExpertAct")))
        expert->setChecked(!SimpleMode());
    UpdateDetailsVisibility();
    if (W.EditorFrames())
        W.EditorFrames()->ResetFrameMultipleEdit();
    if (W.PhraseViews())
        W.TreeCommands().UpdateSelectionCounts(int(W.PhraseViews()->ActiveTree()));
}

void TDetailCommands::UpdateDetailsVisibility()
{
    if (W.Closing())
        return;
    const bool details = !SimpleMode();
    if (W.EditorFrames() && W.EditorFrames()->PhraseFrame())
        W.EditorFrames()->PhraseFrame()->SetDetailsVisible(details);
    if (TNewPhraseDesc *desc = W.NewItems().MadeNewPhraseDescDialog())
        desc->SetDetailsVisible(details);
}

void TDetailCommands::CreateModeCommands()
{
    QAction *expert = W.NamedAction(QStringLiteral("ExpertAct"));
    expert->setCheckable(true);
    expert->setChecked(!SimpleMode());
    // A switch the user turned down leaves the check mark as it was.
    connect(expert, &QAction::triggered, this, [this] {
        if (!W.SwitchSimpleMode())
            W.NamedAction(QStringLiteral("ExpertAct"))->setChecked(!SimpleMode());
    });
    UpdateDetailsVisibility();
}

} // namespace bvx
