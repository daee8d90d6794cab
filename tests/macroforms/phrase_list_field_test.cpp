// A phrase list field over a real folder of phrases: its value inserts the
// chosen phrase, its hint shows the chosen phrase, and a phrase that goes
// away leaves the open form.
#include "macroforms/form_field_builder.h"
#include "macroforms/form_pass.h"
#include "macros/form_field_names.h"
#include "ui/dialog_windows.h"
#include "macroforms/form_window.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/menu_hints.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/global_variables.h"
#include "test_doubles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

// The combo's two entries come from the folder that the hook returns for the -items text. The test
// then announces that the chosen phrase is going and checks the three places that could still hold
// it: the combo list, the repeat values in the macro state, and the form's own lookup by position.
TEST(PhraseListField, ChosenPhraseBecomesAnInsertMacroAndFreedNodesLeave)
{
    TreeFixture t;
    TQozFolder *letters = t.Folder(t.file, QStringLiteral("Letters"));
    TQozPhrase *dear = t.Phrase(letters, QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir,"));
    t.Phrase(letters, QStringLiteral("Regards"), QStringLiteral("Kind regards"));
    // The hook is shared state and keeps a raw pointer to this fixture's folder, so it is cleared
    // again at the end. Text other than "letters" adds nothing to the list.
    DataAutotextHook() = [letters](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text == u"letters")
            List.push_back(letters);
    };
    {
        // The inner block destroys the form while the fixture and its phrases still exist, because
        // the form refers to them by pointer.
        TFormular form;
        form.Clear(false);
        form.AddControl(9, QStringLiteral("-text Letter -items letters"), QString());
        auto *combo = qobject_cast<QComboBox *>(form.RootControl()->FieldAt(0));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "Dear Sir");
        // The field's value is a macro and not the phrase's text: it names the phrase by its
        // unique data path, and the variable name is derived from the description "Dear Sir".
        EXPECT_EQ(form.GetValueByPos(0), QStringLiteral("{#insert -id %1 -variablename %2}")
                                             .arg(dear->GetUniqueDataPath(), TGlobalVariable::PrepareVariableName(dear->Description())));
        EXPECT_EQ(form.GetPhraseForPos(0), dear);
        // The phrase goes while the form is open.
        MacroState().RepeatFormPhrases.insert(QStringLiteral("k"), dear);
        // The form is not passed in, so the notice has to find the open form by itself. It must
        // also search the repeat values by phrase, since the key "k" is unknown to it.
        FormNodeFreed(dear);
        EXPECT_EQ(combo->count(), 1);
        EXPECT_FALSE(MacroState().RepeatFormPhrases.contains(QStringLiteral("k")));
        // Position 0 may now give the other phrase or none; what matters is that the old pointer
        // is no longer handed out.
        EXPECT_NE(form.GetPhraseForPos(0), dear);
    }
    DataAutotextHook() = nullptr;
}

// A variable whose value is a form macro opens the dialog, and the typed answer replaces the
// variable. With "Ann" typed, "Dear {{who}}, {{other}}" becomes "Dear Ann, {{other}}".
TEST(PhraseListField, AVariableHoldingOneFormMacroIsAskedFor)
{
    TreeFixture t;
    TQozPhrase *context = t.Phrase(t.file, QStringLiteral("Letter"), QStringLiteral("x"));
    // The outer context lives in the shared macro state, so the old value is kept and put back at
    // the end.
    TCustomQozData *saved = MacroState().OuterContext;
    MacroState().OuterContext = context;
    // Returning false means the name is not answered here, which is why {{other}} stays in the
    // text as written.
    SingleMacroVariableHook = [](const QString &Name, QString &Plain) {
        if (Name != u"who")
            return false;
        Plain = QStringLiteral("{#formeditbox -text Who -single}");
        return true;
    };
    QStringList labels;
    // The runner takes the place of a user at the dialog: it collects the labels, types the answer
    // and returns 1 as the dialog's result.
    SetModalRunner([&](QDialog &d) {
        for (QLabel *l : d.findChildren<QLabel *>(QStringLiteral("FieldLabel")))
            labels << l->text();
        QTest::keyClicks(d.findChild<QLineEdit *>(), "Ann");
        return 1;
    });
    QString text = QStringLiteral("Dear {{who}}, {{other}}");
    EXPECT_EQ(FormPass(text), 2);
    EXPECT_EQ(text, "Dear Ann, {{other}}");
    EXPECT_EQ(labels, QStringList{"Who"});
    SetModalRunner({});
    SingleMacroVariableHook = nullptr;
    MacroState().OuterContext = saved;
}

TEST(PhraseListField, TheChosenPhrasesHintShowsUntilTheNextInput)
{
    TreeFixture t;
    TQozFolder *letters = t.Folder(t.file, QStringLiteral("Letters"));
    TQozPhrase *dear = t.Phrase(letters, QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir, thank you"));
    dear->SetHint(QStringLiteral("Opens a formal letter"));
    t.main->MenuEvents.OnPopupItemHint = [](TCustomQozData *, QString &) {};
    DataAutotextHook() = [letters](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text == u"letters")
            List.push_back(letters);
    };
    {
        TFormular form;
        form.Clear(false);
        form.AddControl(9, QStringLiteral("-text Letter -items letters -hint Pick one"), QString());
        form.show();
        QApplication::processEvents();
        auto *combo = qobject_cast<QComboBox *>(form.RootControl()->FieldAt(0));
        ASSERT_NE(combo, nullptr);
        // Sends the tooltip event straight to the combo, so no real mouse rest is needed. The
        // result is true when the event was consumed, which keeps Qt from going on to its ordinary
        // tooltip handling.
        const auto hover = [&](const QPoint &At) {
            QHelpEvent e(QEvent::ToolTip, At, combo->mapToGlobal(At));
            return QApplication::sendEvent(combo, &e);
        };
        // The phrase's hint stands in for the field's own hint.
        EXPECT_TRUE(hover(QPoint(5, 5))) << "the ordinary hint is held back";
        ASSERT_TRUE(form.HintWndRich);
        EXPECT_EQ(form.LastHintData, dear);
        const auto *label = qobject_cast<QLabel *>(form.HintWndRich.data());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Opens a formal letter"));
        EXPECT_TRUE(form.HintTimer.isActive());
        // The same phrase keeps its hint; a key or click anywhere closes it.
        QPointer<QWidget> shown = form.HintWndRich;
        // The guarded pointer turns null if its window is destroyed, so the comparison below would
        // fail if this second hover closed the hint and opened a new one.
        hover(QPoint(6, 6));
        EXPECT_EQ(form.HintWndRich, shown);
        FormsUserInput();
        EXPECT_FALSE(form.HintWndRich);
        EXPECT_FALSE(form.HintTimer.isActive());
        // A phrase that goes away takes its hint along.
        hover(QPoint(7, 7));
        ASSERT_TRUE(form.HintWndRich);
        // The hint is reopened first because the user input above has closed it; otherwise the
        // check after this call would prove nothing.
        FormNodeFreed(dear);
        EXPECT_FALSE(form.HintWndRich);
    }
    DataAutotextHook() = nullptr;
}
