// The window in the current language: its parts by their tags, every action
// of the catalogue, the ribbon's tabs, groups and macro entries, the phrase
// list's columns and the word that joins the last two items of a listing.
// Running it again gives the same captions.
#include "editors/phrase_frame.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "dialogs/settings_window.h"
#include "ui/hotkey_edits.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"

#include <QAction>

namespace bvx
{

void TWindowLanguage::TranslateUI(bool IsDefLang)
{
    fDefLang = IsDefLang;
    TFTLanguage &lang = AppLanguage();
    lang.Translate(&W);
    for (const TActionEntry &e : ActionCatalogue()) {
        QAction *a = W.NamedAction(QLatin1String(e.Name));
        const QString before = a->text();
        if (ObjectTag(a) > 0)
            lang.TranslateAction(a);
        // A text the language data lacks keeps the caption the action had.
        if (a->text().isEmpty())
            a->setText(before.isEmpty() ? QString::fromUtf8(e.Caption) : before);
    }
    if (W.Ribbon()) {
        W.Ribbon()->Translate();
        // The macro group's entries are tagged with macro rows, not text
        // numbers: they are built anew with the captions of this language.
        if (TRibbonGroup *macros = W.Ribbon()->Group(QStringLiteral("MacrosBar")); macros && W.EditorFrames())
            W.EditorFrames()->InstallRibbonMacros(macros->Bar());
    }
    // The phrase editor and the trigger list under it, made before the
    // language was chosen.
    if (W.EditorFrames() && W.EditorFrames()->PhraseFrame())
        W.EditorFrames()->PhraseFrame()->Translate();
    if (W.EditorFrames() && W.EditorFrames()->TriggersFrame())
        W.EditorFrames()->TriggersFrame()->TranslateUI();
    if (W.PhraseViews()) {
        TFolderContentsModel &m = W.PhraseViews()->ListModel();
        for (int i = 0; i < m.columnCount(); ++i)
            m.SetColumnCaption(i, lang.TranslateStr(3530 + i));
        // The captions over the trees carry more than their tag's text.
        W.TreeCommands().UpdateTreeViewMode();
        W.TreeCommands().UpdateLevelsMenu();
        W.TreeCommands().UpdateHistoryMenu();
    }
    // The settings window, once made, follows the language (also while it is open).
    if (W.Dialogs().SettingsForm()) {
        W.Dialogs().SettingsForm()->Translate();
        TranslateHotkeyEdits(W.Dialogs().SettingsForm());
    }
    // The listing word is rebuilt from its text each time, never appended to.
    const QString word = lang.TranslateStr(82);
    LastItemSeparator = word.isEmpty() ? QStringLiteral(" and ") : u' ' + word + u' ';
    W.ActionStates().UpdateMenuStatesFocused();
}

} // namespace bvx
