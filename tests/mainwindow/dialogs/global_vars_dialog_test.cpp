// "Global variables..." of the tree menu in a new user's window (offscreen):
// the window lists the variables of the phrase database, a variable typed
// into in its panel is stored, and a restart of the program finds it so.
#include "mainwindow/dialogs/global_vars_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "editors/gvar_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

// The window is driven from inside the modal call: open->trigger() runs the callback set with
// SetModalRunner, which types, reads the labels into locals and closes the dialog, and the checks
// follow once trigger() is back. The inner scope destroys the first main window before the second
// one starts on the same files, so the last part sees what was written and not what was still in
// memory.
TEST(GlobalVariablesWindow, AVariableTypedIntoInItsPanelIsStoredAndKeptOverARestart)
{
    // Declared before both windows, so the home is destroyed after them.
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    {
        auto w = home.StartWindow(true);
        w->resize(1280, 800);
        w->show();
        TQozFile *file = w->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(file);
        // Both variables start with the same text. If the typing landed in the wrong one, Greeting
        // would no longer read "Dear {#date}" at the end.
        for (const char *name : {"Greeting", "Signature"}) {
            TGlobalVariable *v = file->GetOrAddVar(QLatin1String(name), nullptr);
            ASSERT_TRUE(v);
            v->SetData(QStringLiteral("Dear {#date}"), {}, false);
            ASSERT_TRUE(file->SaveVariable(v));
        }
        TPhraseViews *views = w->PhraseViews();
        test::SettleEvents();
        views->DirModel().Flush();
        ASSERT_GE(views->SelectDataNode(file, true, true, true), 0);
        test::SettleEvents();
        views->DirTree()->setFocus();
        // The tree used last is set by hand and the menu states are then updated by a direct call,
        // so the action's enabled state is current when it is asserted below.
        views->LastFocusTree = TPhraseViews::ttDirTree;
        w->ActionStates().UpdateMenuStatesFocused();
        QAction *open = w->NamedAction(QStringLiteral("GlobalVarsAct"));
        ASSERT_TRUE(open && open->isEnabled());

        QStringList listed;
        QString info;
        // The return value serves as the dialog's result. A dialog of another type is cancelled at
        // once; listed then stays empty and the comparison after trigger() fails.
        SetModalRunner([&](QDialog &D) {
            auto *dlg = dynamic_cast<TGlobalVarsDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            D.show();
            for (int i = 0; i < dlg->VarList->count(); ++i)
                listed << dlg->VarList->item(i)->text();
            info = dlg->InfoLbl->text();
            // The second variable: its content typed into, its comment too.
            dlg->VarList->setCurrentRow(int(listed.indexOf(QStringLiteral("Signature"))));
            // The keys go in at the start of the loaded text, so "Yours, " before "Dear {#date}"
            // gives "Yours, Dear {#date}".
            QTest::keyClicks(dlg->Frame->GlobalVarEdit->Editor(), QStringLiteral("Yours, "));
            QTest::keyClicks(dlg->Frame->CommentMemo, QStringLiteral("closing line"));
            // The picture goes to the folder named by the environment variable, or to the temp
            // folder when that is unset. The result of save() is ignored, so a failed write does
            // not fail the test.
            const QString shot = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                 QStringLiteral("/brevantix_global_variables_window.png");
            D.grab().save(shot);
            // Nothing between the typing and this click asks for a save, so closing the window has
            // to be enough for content and comment to be stored.
            dlg->CloseBtn->click();
            return D.result();
        });
        open->trigger();
        // The callback holds references to listed and info, which end with this scope, so it is
        // removed before they go.
        SetModalRunner({});
        // Sorted because the order of rows in the window is not part of what is tested.
        listed.sort();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("Greeting"), QStringLiteral("Signature")}));
        EXPECT_TRUE(info.contains(QStringLiteral(": 2"))) << info.toStdString();
        EXPECT_FALSE(info.contains(u'#')) << info.toStdString();
        TGlobalVariable *sig = file->GetVar(QStringLiteral("Signature"));
        ASSERT_TRUE(sig);
        EXPECT_EQ(sig->PlainText(), QStringLiteral("Yours, Dear {#date}"));
        EXPECT_FALSE(sig->IsRich());
        EXPECT_EQ(sig->Comment(), QStringLiteral("closing line"));
        EXPECT_EQ(file->GetVar(QStringLiteral("Greeting"))->PlainText(), QStringLiteral("Dear {#date}"));
        EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Global variable stored: Signature")));
    }
    // The program again on the same files: a database of this format hands
    // its variables over to phrases of its "Global variables" folder, which
    // hold what was typed.
    auto again = home.StartWindow(true);
    TQozFile *file = again->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file);
    QStringList held;
    // Only direct children of the file are searched for the folder, and only phrases directly
    // inside it are collected, each as "name=text".
    for (TCustomQozData *n = file->FirstChild(); n; n = n->NextData())
        if (n->AsFolder() && n->Description() == QLatin1String("Global variables"))
            for (TCustomQozData *c = n->AsFolder()->FirstChild(); c; c = c->NextData())
                if (auto *p = dynamic_cast<TQozPhrase *>(c))
                    held << p->Description() + u'=' + p->PlainTextForExecution();
    // A variable still found under its name is added in the same form, so the check below accepts
    // the text from either place. A null result adds nothing.
    if (TGlobalVariable *v = file->GetVar(QStringLiteral("Signature")))
        held << v->Name() + u'=' + v->PlainText();
    EXPECT_TRUE(held.contains(QStringLiteral("Signature=Yours, Dear {#date}"))) << held.join(u'|').toStdString();
}
