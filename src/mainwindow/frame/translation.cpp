// The window in the current language: its parts by their tags, every action
// of the catalogue, the ribbon's tabs, groups and macro entries, the phrase
// list's columns and the word that joins the last two items of a listing.
// Running it again gives the same captions.
#include "editors/phrase_frame.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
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

void TqozMWnd4::TranslateUI(bool IsDefLang)
{
    fDefLang = IsDefLang;
    TFTLanguage &lang = AppLanguage();
    lang.Translate(this);
    for (const TActionEntry &e : ActionCatalogue()) {
        QAction *a = NamedAction(QLatin1String(e.Name));
        const QString before = a->text();
        if (ObjectTag(a) > 0)
            lang.TranslateAction(a);
        // A text the language data lacks keeps the caption the action had.
        if (a->text().isEmpty())
            a->setText(before.isEmpty() ? QString::fromUtf8(e.Caption) : before);
    }
    if (fRibbon) {
        fRibbon->Translate();
        // The macro group's entries are tagged with macro rows, not text
        // numbers: they are built anew with the captions of this language.
        if (TRibbonGroup *macros = fRibbon->Group(QStringLiteral("MacrosBar")); macros && fEditorFrames)
            fEditorFrames->InstallRibbonMacros(macros->Bar());
    }
    // The phrase editor and the trigger list under it, made before the
    // language was chosen.
    if (fEditorFrames && fEditorFrames->PhraseFrame())
        fEditorFrames->PhraseFrame()->Translate();
    if (fEditorFrames && fEditorFrames->TriggersFrame())
        fEditorFrames->TriggersFrame()->TranslateUI();
    if (fPhraseViews) {
        TFolderContentsModel &m = fPhraseViews->ListModel();
        for (int i = 0; i < m.columnCount(); ++i)
            m.SetColumnCaption(i, lang.TranslateStr(3530 + i));
        // The captions over the trees carry more than their tag's text.
        TreeCommands().UpdateTreeViewMode();
        TreeCommands().UpdateLevelsMenu();
        TreeCommands().UpdateHistoryMenu();
    }
    // The settings window, once made, follows the language (also while it is open).
    if (Dialogs().SettingsForm()) {
        Dialogs().SettingsForm()->Translate();
        TranslateHotkeyEdits(Dialogs().SettingsForm());
    }
    // The listing word is rebuilt from its text each time, never appended to.
    const QString word = lang.TranslateStr(82);
    LastItemSeparator = word.isEmpty() ? QStringLiteral(" and ") : u' ' + word + u' ';
    ActionStates().UpdateMenuStatesFocused();
}

} // namespace bvx
