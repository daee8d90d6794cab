// Simple and expert mode: in the simple mode the detail frames and the
// new-phrase window leave their details out, and "Expert Mode" is unchecked.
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

bool TqozMWnd4::SimpleMode() const
{
    return fSettings.Bool(QStringLiteral("General"), QStringLiteral("SimpleMode"));
}

void TqozMWnd4::SetSimpleMode(bool Value)
{
    fSettings.SetValue(QStringLiteral("General"), QStringLiteral("SimpleMode"), Value);
}

void TqozMWnd4::SimpleModeChanged()
{
    if (QAction *expert = NamedAction(QStringLiteral("ExpertAct")))
        expert->setChecked(!SimpleMode());
    UpdateDetailsVisibility();
    if (fEditorFrames)
        fEditorFrames->ResetFrameMultipleEdit();
    if (fPhraseViews)
        TreeCommands().UpdateSelectionCounts(int(fPhraseViews->ActiveTree()));
}

void TqozMWnd4::UpdateDetailsVisibility()
{
    if (fClosing)
        return;
    const bool details = !SimpleMode();
    if (fEditorFrames && fEditorFrames->PhraseFrame())
        fEditorFrames->PhraseFrame()->SetDetailsVisible(details);
    if (TNewPhraseDesc *desc = NewItems().MadeNewPhraseDescDialog())
        desc->SetDetailsVisible(details);
}

void TqozMWnd4::CreateModeCommands()
{
    QAction *expert = NamedAction(QStringLiteral("ExpertAct"));
    expert->setCheckable(true);
    expert->setChecked(!SimpleMode());
    // A switch the user turned down leaves the check mark as it was.
    connect(expert, &QAction::triggered, this, [this] {
        if (!SwitchSimpleMode())
            NamedAction(QStringLiteral("ExpertAct"))->setChecked(!SimpleMode());
    });
    UpdateDetailsVisibility();
}

} // namespace bvx
