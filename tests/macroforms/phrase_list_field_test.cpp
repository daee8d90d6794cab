// A phrase list field over a real folder of phrases: its value inserts the
// chosen phrase, and a phrase that goes away leaves the open form.
#include "macroforms/form_field_builder.h"
#include "macroforms/form_pass.h"
#include "macros/form_field_names.h"
#include "ui/dialog_windows.h"
#include "macroforms/form_window.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/global_variables.h"
#include "test_doubles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(PhraseListField, ChosenPhraseBecomesAnInsertMacroAndFreedNodesLeave)
{
    TreeFixture t;
    TQozFolder *letters = t.Folder(t.file, QStringLiteral("Letters"));
    TQozPhrase *dear = t.Phrase(letters, QStringLiteral("Dear Sir"), QStringLiteral("Dear Sir,"));
    t.Phrase(letters, QStringLiteral("Regards"), QStringLiteral("Kind regards"));
    DataAutotextHook() = [letters](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text == u"letters")
            List.push_back(letters);
    };
    {
        TFormular form;
        form.Clear(false);
        form.AddControl(9, QStringLiteral("-text Letter -items letters"), QString());
        auto *combo = qobject_cast<QComboBox *>(form.RootControl()->FieldAt(0));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "Dear Sir");
        EXPECT_EQ(form.GetValueByPos(0), QStringLiteral("{#insert -id %1 -variablename %2}")
                                             .arg(dear->GetUniqueDataPath(), TGlobalVariable::PrepareVariableName(dear->Description())));
        EXPECT_EQ(form.GetPhraseForPos(0), dear);
        // The phrase goes while the form is open.
        MacroState().RepeatFormPhrases.insert(QStringLiteral("k"), dear);
        FormNodeFreed(dear);
        EXPECT_EQ(combo->count(), 1);
        EXPECT_FALSE(MacroState().RepeatFormPhrases.contains(QStringLiteral("k")));
        EXPECT_NE(form.GetPhraseForPos(0), dear);
    }
    DataAutotextHook() = nullptr;
}

TEST(PhraseListField, AVariableHoldingOneFormMacroIsAskedFor)
{
    TreeFixture t;
    TQozPhrase *context = t.Phrase(t.file, QStringLiteral("Letter"), QStringLiteral("x"));
    TCustomQozData *saved = MacroState().OuterContext;
    MacroState().OuterContext = context;
    SingleMacroVariableHook = [](const QString &Name, QString &Plain) {
        if (Name != u"who")
            return false;
        Plain = QStringLiteral("{#formeditbox -text Who -single}");
        return true;
    };
    QStringList labels;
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
