// The frames of the fill-in form macros: each parameter text into controls
// and back, the input requirement list, the visibility-group row of the
// label, OK only with a label text, and the drop-down's split list panel.
#include "dialogs/data_select.h"
#include "foundation/text_numbers.h"
#include "macrodialogs/check_frames.h"
#include "macrodialogs/form_field_frames.h"
#include "macrodialogs/input_key_frames.h"
#include "macrodialogs/mouse_wait_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/search_edit.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bvx;

namespace
{
QString U(const char *S)
{
    return QString::fromUtf8(S);
}

// A list editor's text with its lines ending in line feeds.
QString JoinLines(QString Text)
{
    return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
} // namespace

TEST(FormFieldFrames, FormWindowOptionsIntoControlsAndBack)
{
    struct TCase {
        const char *Text;
        const char *Title;
        int Width, Height, FontSize;
        int Preview;      // 0 pane, 1 icon, 2 none
        const char *Back; // null: the text itself
    };
    const TCase cases[] = {
        {"", "", 0, 0, 0, 1, nullptr},
        {"-text Order -width 640 -height 480 -fontsize 12", "Order", 640, 480, 12, 1, nullptr},
        // The spin control's maximum holds.
        {"-width 9999", "", 4800, 0, 0, 1, "-width 4800"},
        {"-width 800 -preview hide", "", 800, 0, 0, 2, nullptr},
        {"-preview", "", 0, 0, 0, 0, nullptr},
        {"-preview HIDE", "", 0, 0, 0, 2, "-preview hide"},
        // Trimmed values; no number reads 0 and is left out.
        {"-text  Title  -width abc", "Title", 0, 0, 0, 1, "-text Title"},
        // Text in front of the options is kept.
        {"keep -text T", "T", 0, 0, 0, 1, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgForm f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TextEdit->text(), U(c.Title));
        EXPECT_EQ(f.WidthEdit->Position(), c.Width);
        EXPECT_EQ(f.HeightEdit->Position(), c.Height);
        EXPECT_EQ(f.FSEdit->Position(), c.FontSize);
        EXPECT_EQ(f.ShowPreviewRadio->isChecked(), c.Preview == 0);
        EXPECT_EQ(f.EnablePreviewRadio->isChecked(), c.Preview == 1);
        EXPECT_EQ(f.DisablePreviewRadio->isChecked(), c.Preview == 2);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // A frame used a second time starts from the defaults again.
    TMacroDlgForm f;
    f.SetParameters(QStringLiteral("-text A -width 900 -preview"));
    f.SetParameters(QString());
    EXPECT_EQ(f.GetParameters(), QString());
    // Titles are written with their first 256 characters.
    f.TextEdit->setText(QString(300, u'x'));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text ") + QString(256, u'x'));
}

TEST(FormFieldFrames, EditFieldOptionsAndTheRequirementList)
{
    struct TCase {
        const char *Text;
        const char *Label, *Hint, *Def;
        bool Single;
        int Required;
        const char *Back;
    };
    const TCase cases[] = {
        {"", "", "", "", false, 0, nullptr},
        {"-text Name -hint Your name -def {#clipboard} -single -required email", "Name",
         "Your name", "{#clipboard}", true, 2, nullptr},
        {"-text Age -required", "Age", "", "", false, 1, nullptr},
        {"-text Age -required nonsense", "Age", "", "", false, 1, "-text Age -required"},
        {"-required EMAIL", "", "", "", false, 2, "-required email"},
        {"-required  folderpath ", "", "", "", false, 5, "-required folderpath"},
        {"-required text", "", "", "", false, 8, nullptr},
        // The names are bare: a hint holding "-def" at top level is split there,
        // one inside a nested macro is not.
        {"-hint see -def x", "", "see", "x", false, 0, nullptr},
        {"-hint {#upper -def} -text T", "T", "{#upper -def}", "", false, 0,
         "-text T -hint {#upper -def}"},
        // Options the frame does not know stay in the value before them.
        {"-text A -color red", "A -color red", "", "", false, 0, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgEdit f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TextEdit->text(), U(c.Label));
        EXPECT_EQ(f.HintEdit->text(), U(c.Hint));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Def));
        EXPECT_EQ(f.SingleCheck->isChecked(), c.Single);
        EXPECT_EQ(f.ReqCombo->currentIndex(), c.Required);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    TMacroDlgEdit f;
    f.SetParameters(QString());
    ASSERT_EQ(f.ReqCombo->count(), 9);
    EXPECT_EQ(f.ReqCombo->itemText(0), QStringLiteral("No"));
    // Choosing a type up to "Folder" makes the field single-line; the last
    // three leave the choice alone.
    f.ReqCombo->setCurrentIndex(7);
    EXPECT_FALSE(f.SingleCheck->isChecked());
    f.ReqCombo->setCurrentIndex(3);
    EXPECT_TRUE(f.SingleCheck->isChecked());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-single -required url"));
    f.SingleCheck->setChecked(false);
    f.ReqCombo->setCurrentIndex(8);
    EXPECT_FALSE(f.SingleCheck->isChecked());
    f.TextEdit->setText(QString(300, u'y'));
    EXPECT_EQ(f.GetParameters(),
              QStringLiteral("-text ") + QString(256, u'y') + QStringLiteral(" -required text"));
}

TEST(FormFieldFrames, DropDownListsAreLinesAndBack)
{
    struct TCase {
        const char *Text;
        const char *Items, *Values, *Def;
        bool Custom;
        int Required;
        const char *Back;
    };
    const TCase cases[] = {
        // A fresh drop-down writes nothing: custom values allowed is the default.
        {"", "", "", "", true, 0, nullptr},
        {"-text Size -items a|b||c", "a\nb\nc", "", "", true, 0, "-text Size -items a|b|c"},
        {"-text Size -items S|M|L -vals 1|2|3 -def M -required -readonly", "S\nM\nL", "1\n2\n3",
         "M", false, 1, nullptr},
        // Read in any order, written in the frame's.
        {"-readonly -vals x -items y -text T", "y", "x", "", false, 0,
         "-text T -items y -vals x -readonly"},
        {"-hint pick -items {#datetime -f yyyy}|other", "{#datetime -f yyyy}\nother", "", "", true,
         0, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgCombo f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(JoinLines(f.MacroEditorItems->Text()), U(c.Items));
        EXPECT_EQ(JoinLines(f.MacroEditorValues->Text()), U(c.Values));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Def));
        EXPECT_EQ(f.EditCheck->isChecked(), c.Custom);
        EXPECT_EQ(f.ReqCombo->currentIndex(), c.Required);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    TMacroDlgCombo f;
    f.SetParameters(QStringLiteral("-readonly"));
    f.EditCheck->setChecked(true);
    EXPECT_EQ(f.GetParameters(), QString());
    // Lines end at CR, LF or both; empty lines are dropped from both lists.
    f.MacroEditorValues->SetText(QStringLiteral("1\r\n\r\n2\r3\n"));
    QString vals;
    f.GetValues(vals);
    EXPECT_EQ(vals, QStringLiteral("1|2|3"));
    f.MacroEditorValues->SetText(QString());
    f.GetValues(vals);
    EXPECT_EQ(vals, QString());
}

TEST(FormFieldFrames, DropDownSplitterKeepsItsShareAndBothMinimums)
{
    TMacroDlgCombo f;
    f.SetParameters(QString());
    f.resize(600, 420);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Half and half after the parameters are set.
    EXPECT_NEAR(f.ItemsPanel->width(), f.Panel1->width() / 2, 6);
    // The user drags the splitter far left: the items part keeps 100 pixels.
    f.Splitter->setSizes({10, 1000});
    EXPECT_GE(f.ItemsPanel->width(), 100);
    // A share set by the user is applied again when the frame is resized.
    f.SplX = 30;
    f.resize(800, 420);
    QApplication::processEvents();
    EXPECT_NEAR(f.ItemsPanel->width(), f.Panel1->width() * 0.3, 6);
    f.resize(260, 420);
    QApplication::processEvents();
    EXPECT_GE(f.ItemsPanel->width(), 100);
    EXPECT_GE(f.ValPanel->width(), 100);
}

TEST(FormFieldFrames, LabelTextLinkHintAndVisibilityGroup)
{
    struct TCase {
        const char *Text;
        const char *Label, *Link, *Hint, *Group;
        const char *Back;
    };
    const TCase cases[] = {
        {"-text Hello -visgroup G", "Hello", "", "", "G", nullptr},
        {"-text See -link https://example.org -hint more", "See", "https://example.org", "more", "",
         nullptr},
        {"-hint h -text t", "t", "", "h", "", "-text t -hint h"},
        {"-text {#upper -hint x} end", "{#upper -hint x} end", "", "", "", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        MacroState().LastVisGroup.clear();
        MacroState().FormFieldNames.clear();
        TMacroDlgLabel f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TextEdit->text(), U(c.Label));
        EXPECT_EQ(f.LinkEdit->text(), U(c.Link));
        EXPECT_EQ(f.HintEdit->text(), U(c.Hint));
        EXPECT_EQ(f.VisGroupEdit->currentText(), U(c.Group));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // The group last written comes up for the next label: shown, unticked,
    // its field disabled; only a ticked check writes it.
    MacroState().LastVisGroup = QStringLiteral("Extras");
    MacroState().FormFieldNames.clear();
    TMacroDlgLabel f;
    f.SetParameters(QStringLiteral("-text Note"));
    EXPECT_TRUE(f.VisPanel->isVisibleTo(&f));
    EXPECT_FALSE(f.VisGroupCheck->isChecked());
    EXPECT_FALSE(f.VisGroupEdit->isEnabled());
    EXPECT_EQ(f.VisGroupEdit->currentText(), QStringLiteral("Extras"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text Note"));
    f.show();
    QTest::mouseClick(f.VisGroupCheck, Qt::LeftButton, {},
                      QPoint(8, f.VisGroupCheck->height() / 2));
    EXPECT_TRUE(f.VisGroupEdit->isEnabled());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text Note -visgroup Extras"));
    // Writing a group makes it the one offered next.
    f.VisGroupEdit->setEditText(QStringLiteral("Other"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text Note -visgroup Other"));
    EXPECT_EQ(MacroState().LastVisGroup, QStringLiteral("Other"));
    // No groups and none remembered: no group row.
    MacroState().LastVisGroup.clear();
    TMacroDlgLabel bare;
    bare.SetParameters(QStringLiteral("-text Solo"));
    EXPECT_FALSE(bare.VisPanel->isVisibleTo(&bare));
    // The phrase's groups are offered, without the label's own name.
    MacroState().FormFieldNames = {QStringLiteral("Solo"), QStringLiteral("Business")};
    TMacroDlgLabel listed;
    listed.SetParameters(QStringLiteral("-text Solo"));
    EXPECT_TRUE(listed.VisPanel->isVisibleTo(&listed));
    ASSERT_EQ(listed.VisGroupEdit->count(), 1);
    EXPECT_EQ(listed.VisGroupEdit->itemText(0), QStringLiteral("Business"));
    MacroState().FormFieldNames.clear();
}

TEST(FormFieldFrames, LabelOkNeedsItsText)
{
    MacroState().LastVisGroup.clear();
    TMacroDlgLabel f;
    bool ok = true;
    f.ButtonCallback = [&](TMacroButton B, bool Enabled) {
        if (B == TMacroButton::mcbOK)
            ok = Enabled;
    };
    f.SetParameters(QString());
    EXPECT_FALSE(ok);
    f.show();
    f.TextEdit->setFocus();
    QTest::keyClicks(f.TextEdit, QStringLiteral("Hi"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text Hi"));
    QTest::keyClick(f.TextEdit, Qt::Key_Backspace);
    QTest::keyClick(f.TextEdit, Qt::Key_Backspace);
    EXPECT_FALSE(ok);
}

TEST(FormFieldFrames, NumberFieldAlwaysWritesItsThreeNumbers)
{
    TNumberFormatSaver keep;
    SetProgramNumberFormat({u'.', u','});
    struct TCase {
        const char *Text;
        double Def, Min, Max;
        const char *Back;
    };
    const TCase cases[] = {
        {"", 0, 0, 0, "-def 0 -min 0 -max 0"},
        {"-def 2.5 -min 0 -max 10", 2.5, 0, 10, "-def 2.50 -min 0 -max 10"},
        // A comma as decimal separator is read on a point system.
        {"-def 2,5", 2.5, 0, 0, "-def 2.50 -min 0 -max 0"},
        {"-text Count -hint How many -def 3 -min 1 -max 9", 3, 1, 9, nullptr},
        // Not checked against each other; unreadable numbers are 0.
        {"-def 20 -min 5 -max x", 20, 5, 0, "-def 20 -min 5 -max 0"},
        {"-max 4 -min -2 -def -1.25", -1.25, -2, 4, "-def -1.25 -min -2 -max 4"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        MacroState().LastVisGroup.clear();
        TMacroDlgNum f;
        f.SetParameters(U(c.Text));
        EXPECT_DOUBLE_EQ(f.DefEdit->value(), c.Def);
        EXPECT_DOUBLE_EQ(f.MinEdit->value(), c.Min);
        EXPECT_DOUBLE_EQ(f.MaxEdit->value(), c.Max);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // The proposed variable name follows the caption.
    TMacroDlgNum f;
    int changes = 0;
    f.OnParamsChange = [&] { ++changes; };
    f.SetParameters(QString());
    f.show();
    f.TextEdit->setFocus();
    QTest::keyClicks(f.TextEdit, QStringLiteral("  Number of guests at the table tonight"));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(f.GetAutoVarName(), QStringLiteral("Number of guests at the table"));
    // A group read from the text comes back.
    f.SetParameters(QStringLiteral("-text N -visgroup Extra"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text N -def 0 -min 0 -max 0 -visgroup Extra"));
}

TEST(FormFieldFrames, RadioGroupItemsValuesAndFlags)
{
    struct TCase {
        const char *Text;
        const char *Items, *Values, *Def;
        bool Required, Horizontal;
        const char *Back;
    };
    const TCase cases[] = {
        {"", "", "", "", false, false, nullptr},
        {"-items a|b||c -vals 1|2|3", "a\nb\nc", "1\n2\n3", "", false, false,
         "-items a|b|c -vals 1|2|3"},
        {"-text Size -hint h -items S|M -vals s|m -def M -required -horizontal", "S\nM", "s\nm",
         "M", true, true, nullptr},
        {"-horizontal -def x -items y", "y", "", "x", false, true, "-items y -def x -horizontal"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgRadio f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(JoinLines(f.MacroEditor->Text()), U(c.Items));
        EXPECT_EQ(JoinLines(f.MacroEditorVal->Text()), U(c.Values));
        EXPECT_EQ(f.MacroEditorDef->Text(), U(c.Def));
        EXPECT_EQ(f.ReqCheck->isChecked(), c.Required);
        EXPECT_EQ(f.HorCheck->isChecked(), c.Horizontal);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    TMacroDlgRadio f;
    f.SetParameters(QString());
    f.resize(700, 430);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_NEAR(f.ItemsPanel->width(), f.Panel1->width() / 2, 6);
    f.Splitter->setSizes({1000, 1});
    EXPECT_GE(f.ValPanel->width(), 100);
}

TEST(FormFieldFrames, GroupListDelimitersKeepTheirBlanks)
{
    struct TCase {
        const char *Text;
        const char *Label, *Items, *Delim, *LastDelim;
        const char *Back;
    };
    const TCase cases[] = {
        {"", "", "", ", ", " and ", "-enum ,  -lastenum  and "},
        // The hint is read and dropped: the frame has no field for it.
        {"-hint x -text T", "T", "", ", ", " and ", "-text T -enum ,  -lastenum  and "},
        {"-text T -enum ; -lastenum  or  -items a|b", "T", "a|b", ";", " or ", nullptr},
        {"-items a|b -lastenum & -enum  / ", "", "a|b", " / ", "&",
         "-enum  /  -lastenum & -items a|b"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        MacroState().LastVisGroup.clear();
        TMacroDlgGroup f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TextEdit->text(), U(c.Label));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Items));
        EXPECT_EQ(f.DelimEdit->text(), U(c.Delim));
        EXPECT_EQ(f.LastDelimEdit->text(), U(c.LastDelim));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
}

// The last delimiter proposed for a new enumeration follows the interface's
// language, in the group list and in the check list alike.
TEST(FormFieldFrames, NewEnumerationsProposeTheLastDelimiterOfTheInterface)
{
    struct TCase {
        int Language;
        const char *LastDelim;
    };
    const TCase cases[] = {{0, " and "}, {1, " und "}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Language);
        AppLanguage().SetCurrentLanguage(c.Language);
        MacroState().LastVisGroup.clear();
        TMacroDlgGroup group;
        group.SetParameters(QString());
        EXPECT_EQ(group.LastDelimEdit->text(), U(c.LastDelim));
        EXPECT_EQ(group.GetParameters(), QStringLiteral("-enum ,  -lastenum ") + U(c.LastDelim));
        TMacroDlgCheckCombo list;
        list.SetParameters(QString());
        EXPECT_EQ(list.LastDelimEdit->text(), U(c.LastDelim));
        // A delimiter written in the text wins over the proposal.
        group.SetParameters(QStringLiteral("-lastenum  or "));
        EXPECT_EQ(group.LastDelimEdit->text(), QStringLiteral(" or "));
    }
    AppLanguage().SetCurrentLanguage(0);
}

// The phrase selection names its folder by autotext or by the folder's
// path; a new one asks for the folder at once, and OK waits for one.
TEST(FormFieldFrames, PhraseSelectionFolderByAutotextOrByPath)
{
    bvx::test::TreeFixture t;
    TQozFolder *folder = t.Folder(t.file, QStringLiteral("Colours"));
    t.Phrase(folder, QStringLiteral("Red"), QStringLiteral("red"));
    folder->AddDefaultAutotextTriggerWithText(QStringLiteral("fld"));
    folder->ID();
    const QString path = folder->GetUniqueDataPath();
    DataAutotextHook() = [&](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text.isEmpty())
            List.push_back(t.main.get());
        else if (Text == u"fld")
            List.push_back(folder);
    };
    DataPathHook() = [&](const QString &Path, bool) -> TCustomQozData * {
        return Path == path ? folder : nullptr;
    };
    // The picker: counts its openings and chooses Choice (none: Cancel).
    int pickerRuns = 0;
    TCustomQozData *choice = nullptr;
    SetModalRunner([&](QDialog &) {
        ++pickerRuns;
        return int(mrCancel);
    });
    struct TCase {
        QString Text;
        bool ByAutotext;
        QString Autotext;
        TCustomQozData *Folder;
        QString Back;
    };
    const TCase cases[] = {
        {QStringLiteral("-text P -source fld"), true, QStringLiteral("fld"), folder, QString()},
        {QStringLiteral("-text P -hint h -sourceid ") + path + QStringLiteral(" -lastdef"), false,
         QString(), folder, QString()},
        // An autotext that names no folder is kept as it stands.
        {QStringLiteral("-source nofolder -text Q"), true, QStringLiteral("nofolder"), nullptr,
         QStringLiteral("-text Q -source nofolder")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        MacroState().LastVisGroup.clear();
        TMacroDlgPhraseCombo f;
        bool ok = false;
        f.ButtonCallback = [&](TMacroButton B, bool On) {
            if (B == TMacroButton::mcbOK)
                ok = On;
        };
        pickerRuns = 0;
        f.SetParameters(c.Text);
        QApplication::processEvents();
        EXPECT_EQ(pickerRuns, 0);
        EXPECT_EQ(f.atextRadio->isChecked(), c.ByAutotext);
        EXPECT_EQ(f.idRadio->isChecked(), !c.ByAutotext);
        EXPECT_EQ(f.ParentEdit->text(), c.Autotext);
        EXPECT_EQ(f.CurParentData(), c.Folder);
        EXPECT_TRUE(ok);
        EXPECT_EQ(f.GetParameters(), c.Back.isEmpty() ? c.Text : c.Back);
    }
    {
        // A new phrase selection: the picker opens as soon as the events run;
        // after Cancel there is no folder and OK stays off.
        MacroState().LastVisGroup.clear();
        TMacroDlgPhraseCombo f;
        bool ok = true;
        f.ButtonCallback = [&](TMacroButton B, bool On) {
            if (B == TMacroButton::mcbOK)
                ok = On;
        };
        pickerRuns = 0;
        f.SetParameters(QString());
        QApplication::processEvents();
        EXPECT_EQ(pickerRuns, 1);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(f.idRadio->isChecked());
        EXPECT_EQ(f.CurParentData(), nullptr);
        // The folder chosen by a click on the label: by its path.
        SetModalRunner([&](QDialog &D) {
            auto &p = dynamic_cast<TDataSelectDlg &>(D);
            p.EnsureTree();
            p.FindEdit->SetText(QStringLiteral("Colours"));
            p.DelayTimerTimer();
            QTest::keyClick(p.FindEdit->Edit, Qt::Key_Down);
            choice = p.SelectedData();
            return int(choice ? mrOk : mrCancel);
        });
        f.idLblClick();
        EXPECT_EQ(choice, folder);
        EXPECT_EQ(f.CurParentData(), folder);
        EXPECT_EQ(f.idLbl->text(), QStringLiteral("Colours"));
        EXPECT_TRUE(ok);
        EXPECT_EQ(f.GetParameters(), QStringLiteral("-sourceid ") + path);
        // Typing an autotext switches to it.
        f.ParentEdit->setText(QStringLiteral("fld"));
        EXPECT_TRUE(f.atextRadio->isChecked());
        EXPECT_EQ(f.GetParameters(), QStringLiteral("-source fld"));
    }
    SetModalRunner({});
    DataAutotextHook() = nullptr;
    DataPathHook() = nullptr;
}

// An option starts after a blank: words of a caption or a title that hold
// an option's name ("Non-required", "Self-titled") stay the user's text.
TEST(FormFieldFrames, OptionNamesInsideWordsAreText)
{
    struct TCase {
        std::function<TMacroBaseFrame *()> Make;
        const char *Text;
    };
    const TCase cases[] = {
        {[] { return new TMacroDlgEdit; }, "-text Non-required field"},
        {[] { return new TMacroDlgLabel; }, "-text Well-defined terms"},
        {[] { return new TMacroDlgNum; }, "-text Pre-defined amount -def 2.50 -min 0 -max 0"},
        {[] { return new TMacroDlgBubble; }, " -title Self-titled -text Re-text"},
        {[] { return new TInputMForm; }, "-head Non-required note"},
        {[] { return new TMacroDlgWaitFor; }, "-window *my-timeout log* -timeout 100"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        MacroState().LastVisGroup.clear();
        std::unique_ptr<TMacroBaseFrame> f(c.Make());
        f->SetParameters(U(c.Text));
        EXPECT_EQ(f->GetParameters(), U(c.Text));
    }
}

TEST(FormFieldFrames, CalendarControlFormatAndDefaultDate)
{
    const QDate day(2026, 3, 14);
    const QString shortDay =
        QLocale::system().toString(day, QLocale::system().dateFormat(QLocale::ShortFormat));
    TMacroDlgRichCalendar f;
    f.SetParameters(QStringLiteral("-format 1 -def ") + shortDay);
    EXPECT_EQ(f.FormatCombo->currentIndex(), 1);
    EXPECT_TRUE(f.DefCheck->isChecked());
    EXPECT_TRUE(f.DefEdit->isEnabled());
    EXPECT_EQ(f.DefEdit->date(), day);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-format 1 -def ") + shortDay);
    // The format is always written; no default leaves the picker disabled at today.
    f.SetParameters(QStringLiteral("-text When -format x"));
    EXPECT_EQ(f.FormatCombo->currentIndex(), 0);
    EXPECT_FALSE(f.DefEdit->isEnabled());
    EXPECT_EQ(f.DefEdit->date(), QDate::currentDate());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text When -format 0"));
    // A default that is no date is today.
    f.SetParameters(QStringLiteral("-def someday"));
    EXPECT_EQ(f.DefEdit->date(), QDate::currentDate());
}
