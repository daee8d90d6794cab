// The fill-in form as the user meets it: fields built from form macro
// options, filled by clicks and keys, and the text each position gives back.
#include "macroforms/check_combo_box.h"
#include "macroforms/form_field_builder.h"
#include "macroforms/form_field_controls.h"
#include "macroforms/form_pass.h"
#include "macroforms/form_window.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTextDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace bvx;

namespace
{

// Type and Params go straight to AddControl. Type is not the number ControlTypeAtPos reports: for
// 254 the control follows from -type in the options.
struct Field {
    int Type;
    QString Params;
};

// A form with the fields, laid out and shown offscreen.
struct TestForm {
    TFormular Form;
    // The fields are added in list order, so the index in the list is the position that At, Shown
    // and GetValueByPos take. The events run after show() let the layout settle before a test
    // clicks or measures.
    explicit TestForm(const QList<Field> &Fields)
    {
        Form.Clear(false);
        for (const Field &f : Fields)
            Form.AddControl(f.Type, f.Params, QString());
        Form.show();
        QApplication::processEvents();
    }
    QWidget *At(int Pos) { return Form.RootControl()->FieldAt(Pos); }
    template <class T>
    T *As(int Pos)
    {
        return qobject_cast<T *>(At(Pos));
    }
    // Showing or hiding a field can change the layout and then the window's height through posted
    // events, and one round can post the next, so three are run.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Asks the outer control, not the field inside it, and reads its own hidden flag, so a field
    // that is merely scrolled out of view still counts as shown.
    bool Shown(int Pos) { return !Form.RootControl()->GetOuterControl(Pos)->isHidden(); }
};

// Clicks near the left edge, on the button's circle, because the centre of a wide button can lie
// outside the part that reacts. A text that matches no button clicks nothing.
void ClickRadio(QWidget *Group, const QString &Text)
{
    for (QRadioButton *b : Group->findChildren<QRadioButton *>())
        if (b->text() == Text)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

QString FieldLabel(QWidget *Field)
{
    const QLabel *l = Field->parentWidget()->findChild<QLabel *>(QStringLiteral("FieldLabel"));
    return l ? l->text() : QString();
}

} // namespace

TEST(FormFields, OptionTextGivesFieldsAndValues)
{
    // Number fields write the locale's decimal point, so the expected 2.50 is put together with it
    // and holds under other locales too.
    const QString dec = QLocale().decimalPoint();
    // An empty act reads the field as it was built. Typed text goes in front of a memo's default,
    // hence "ba", and a typed macro comes back with its braces escaped.
    struct Case {
        const char *name;
        Field field;
        std::function<void(TestForm &)> act;
        QString value;
    };
    // Radio values are matched from the last item: with A|B|C and 1|2, C gives 2, B gives 1 and A,
    // left without one, gives its own text. In the sorted check lists only B is ticked, so the
    // parts are 2 from B and x and z from the others. -sortoutput x puts the ticked part first, az
    // the unticked ones, and -lastenum joins the last two: "2, x and z" against "x, z and 2".
    const std::vector<Case> cases = {
        {"edit cut to maxchars", {3, "-text Name -single -maxchars 3 -def Peter"}, {}, "Pet"},
        {"typed text", {3, "-text Name -single"}, [](TestForm &f) { QTest::keyClicks(f.At(0), "Ann"); }, "Ann"},
        {"typed macro stays text", {3, "-text Name -single"},
         [](TestForm &f) { QTest::keyClicks(f.At(0), "{#date}"); }, "\\\\\\{#date\\\\\\}"},
        {"memo", {3, "-text Notes -def a"}, [](TestForm &f) { QTest::keyClicks(f.At(0), "b"); }, "ba"},
        {"radio first item without value", {5, "-items A|B|C -vals 1|2"}, [](TestForm &f) { ClickRadio(f.At(0), "A"); }, "A"},
        {"radio second item", {5, "-items A|B|C -vals 1|2"}, [](TestForm &f) { ClickRadio(f.At(0), "B"); }, "1"},
        {"radio last item", {5, "-items A|B|C -vals 1|2"}, [](TestForm &f) { ClickRadio(f.At(0), "C"); }, "2"},
        {"radio without values", {5, "-items A|B"}, [](TestForm &f) { ClickRadio(f.At(0), "B"); }, ""},
        {"check box checked", {4, "-vals Yes|No"},
         [](TestForm &f) { QTest::mouseClick(f.At(0), Qt::LeftButton, {}, QPoint(5, 5)); }, "Yes"},
        {"check box unchecked", {4, "-vals Yes|No"}, {}, "No"},
        {"check box one value unchecked", {4, "-vals Yes"}, {}, ""},
        {"combo typed text", {6, "-items Red|Green"},
         [](TestForm &f) { QTest::keyClicks(f.As<QComboBox>(0)->lineEdit(), "Blue"); }, "Blue"},
        {"combo item default", {6, "-items Red|Green -vals r|g -def green"}, {}, "g"},
        {"number with fraction", {10, "-def 2.5"}, {}, "2" + dec + "50"},
        {"whole number", {10, "-def 3"}, {}, "3"},
        {"check list sorted checked first",
         {13, "-items A|B|C -vals 1|2|3 -uncheckedvals x|y|z -enum ,  -lastenum  and  -sortoutput x -def B"}, {},
         "2, x and z"},
        {"check list sorted unchecked first",
         {13, "-items A|B|C -vals 1|2|3 -uncheckedvals x|y|z -enum ,  -lastenum  and  -sortoutput az -def B"}, {},
         "x, z and 2"},
        {"check list empty value gives the item", {13, "-items A|B -enum , -def A, B"}, {}, "A,B"},
        {"grid of check boxes",
         {254, "-type 2 -items C1|C2 -rowlabels R1|R2 -vals a|b -rowvals R1: |R2:  -rowemptyvals none1|none2 -rowenum ; "},
         [](TestForm &f) {
             // Row 0 and column 1 are R1 and C2, so R1 gives its -rowvals text and the value b. R2
             // has nothing ticked and gives none2 from -rowemptyvals; -rowenum joins the two.
             auto *g = qobject_cast<TFormGrid *>(f.At(0));
             QTest::mouseClick(g->Cell(0, 1), Qt::LeftButton, {}, QPoint(4, 4));
         },
         "R1: b; none2"},
        {"check group", {254, "-type 7 -items A|B|C -enum , "},
         [](TestForm &f) {
             // Without -vals a ticked item gives its own text. B is not ticked and leaves no empty
             // place between the delimiters.
             auto *g = qobject_cast<TCheckGroup *>(f.At(0));
             g->Items(0)->click();
             g->Items(2)->click();
         },
         "A, C"},
        {"slider", {11, "-min 0 -max 10 -def 4"}, {}, "4"},
        {"label gives nothing", {0, "-text Just a label"}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestForm f({c.field});
        ASSERT_NE(f.At(0), nullptr);
        if (c.act)
            c.act(f);
        f.Settle();
        EXPECT_EQ(f.Form.GetValueByPos(0), c.value);
    }
}

TEST(FormFields, LabelsAndKinds)
{
    TestForm f({{3, "-text Name -single -maxchars 3 -def Peter"},
                {3, "-text First -text Second -single"},
                {3, "-text A&B -single"},
                {254, "-type 3 -text Pick"},
                {254, "-type 8 -text Box"},
                {254, ""}});
    auto *edit = f.As<QLineEdit>(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Pet");
    EXPECT_EQ(edit->maxLength(), 3);
    EXPECT_EQ(FieldLabel(edit), "Name");
    EXPECT_EQ(FieldLabel(f.At(1)), "First");
    EXPECT_EQ(FieldLabel(f.At(2)), "A&B");
    // Kind 254 takes its control from -type: 3 gives control type 14, 8 gives 12, and without
    // options it is 7.
    EXPECT_EQ(f.Form.ControlTypeAtPos(3), 14);
    EXPECT_NE(f.As<QRadioButton>(3), nullptr);
    EXPECT_EQ(f.Form.ControlTypeAtPos(4), 12);
    EXPECT_EQ(f.Form.ControlTypeAtPos(5), 7);
    EXPECT_EQ(f.Form.FormControls(), 6);
}

TEST(FormFields, IdenticalFieldsShareOneControl)
{
    TestForm f({{3, "-text Name -single"}, {3, "-text name -single"}, {3, "-text Name -single -visgroup X"}});
    // The labels Name and name differ only in case, which does not keep the fields apart. Both
    // positions read the one control, so an answer typed once counts for each.
    EXPECT_EQ(f.At(0), f.At(1));
    QTest::keyClicks(f.At(0), "Ann");
    EXPECT_EQ(f.Form.GetValueByPos(0), "Ann");
    EXPECT_EQ(f.Form.GetValueByPos(1), "Ann");
    // A field with groups of its own is a new one when the first has none: it shares too.
    EXPECT_EQ(f.At(2), f.At(0));
}

TEST(FormFields, VisibilityGroupsShowAndHideFields)
{
    // A check box opens the group named like its label, here Details, and a radio item the group
    // named like the item. The box starts unticked, so the second field starts hidden.
    TestForm f({{4, "-text Details"}, {3, "-text More -single -visgroup Details"}});
    EXPECT_FALSE(f.Shown(1));
    const int small = f.Form.height();
    QTest::mouseClick(f.At(0), Qt::LeftButton, {}, QPoint(5, 5));
    f.Settle();
    EXPECT_TRUE(f.Shown(1));
    const int grown = f.Form.height();
    EXPECT_GT(grown, small);
    // Text is typed while the field is shown, so the empty value read at the end comes from hiding
    // it and not from an empty field.
    QTest::keyClicks(f.At(1), "x");
    EXPECT_EQ(f.Form.GetValueByPos(1), "x");
    QTest::mouseClick(f.At(0), Qt::LeftButton, {}, QPoint(5, 5));
    f.Settle();
    EXPECT_FALSE(f.Shown(1));
    EXPECT_LT(f.Form.height(), grown);
    // A hidden position reads empty.
    EXPECT_EQ(f.Form.GetValueByPos(1), "");

    // The default Mr shows its group without a click; choosing Mrs has to swap the two fields.
    TestForm r({{5, "-items Mr|Mrs -def Mr"}, {3, "-text Sir -single -visgroup Mr"}, {3, "-text Madam -single -visgroup Mrs"}});
    EXPECT_TRUE(r.Shown(1));
    EXPECT_FALSE(r.Shown(2));
    ClickRadio(r.At(0), "Mrs");
    r.Settle();
    EXPECT_FALSE(r.Shown(1));
    EXPECT_TRUE(r.Shown(2));
}

TEST(FormFields, RequiredFieldsHoldBackOk)
{
    {
        TestForm f({{4, "-text Agree -required"}});
        auto *box = f.As<QCheckBox>(0);
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        // The result has to start from a known value: a refused OK leaves the 0, an accepted one
        // makes it 1.
        f.Form.setResult(0);
        f.Form.OkBtn->click();
        EXPECT_EQ(f.Form.result(), 0) << "a grey required box refuses OK";
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        f.Form.OkBtn->click();
        EXPECT_EQ(f.Form.result(), 1);
    }
    {
        // In a hidden group the required field is not checked.
        TestForm f({{4, "-text Mail"}, {3, "-text Address -single -required email -visgroup Mail"}});
        f.Form.setResult(0);
        f.Form.OkBtn->click();
        EXPECT_EQ(f.Form.result(), 1);
    }
    {
        TestForm f({{3, "-text Address -single -required email"}});
        auto *e = f.As<QLineEdit>(0);
        // Typed key by key: not filtered; pasted at once: reduced to the address.
        QTest::keyClicks(e, "a@b.de x");
        // keyClicks sends one character at a time, while insert() puts in the whole text in one
        // step, as pasting does. Only the second is cut to the address, so the field is emptied in
        // between.
        EXPECT_EQ(e->text(), "a@b.de x");
        e->clear();
        e->insert("a@b.de and more");
        EXPECT_EQ(e->text(), "a@b.de");
    }
}

TEST(FormFields, RepeatedOutputAnswersFromTheStore)
{
    // The macro state is shared, so the mode and the stored answers are cleared here and again
    // further down; otherwise this test could start with old answers or leave its own to another.
    TMacroState &s = MacroState();
    s.RepeatOutputMode = false;
    s.RepeatFormValues.clear();
    QString first = "Hi {#formeditbox -text Name -single}";
    // The first round stores its answers.
    {
        // The runner stands in for running the dialog: it gets the form, types the answer and
        // returns 1, the result OK gives.
        SetModalRunner([](QDialog &d) {
            auto *e = d.findChild<QLineEdit *>();
            QTest::keyClicks(e, "Ann");
            return 1;
        });
        ResetMacroCacheCounter();
        EXPECT_EQ(FormPass(first), 2);
        EXPECT_EQ(first, "Hi Ann");
    }
    s.RepeatOutputMode = true;
    bool shown = false;
    // This runner only notes that a dialog came up. It holds a reference to a local variable, so
    // it has to be taken out before the test returns, which the last statement does.
    SetModalRunner([&](QDialog &) {
        shown = true;
        return 2;
    });
    ResetMacroCacheCounter();
    QString again = "Hi {#formeditbox -text Name -single}";
    EXPECT_EQ(FormPass(again), 2);
    EXPECT_FALSE(shown);
    EXPECT_EQ(again, "Hi Ann");
    s.RepeatOutputMode = false;
    s.RepeatFormValues.clear();

    QString onlyForm = "Text {#form -text Title}";
    // A form macro with a title but no field asks nothing, so no dialog appears and the pass
    // returns 1 instead of 2.
    EXPECT_EQ(FormPass(onlyForm), 1);
    EXPECT_FALSE(shown);
    SetModalRunner({});
}

TEST(FormWindow, FormattedPreviewPanelAndItsButton)
{
    // Both variables outlive a form and carry the preview's width and state to the next one, so
    // the preview tests set them first and put them back at the end. With -1 the panel opens at
    // 400 scaled pixels.
    FormPreviewWidth = -1;
    FormShowPreview = false;
    int renders = 0;
    {
        TFormular form;
        form.Clear(false);
        form.ParseFormsProc = [&](int) {
            ++renders;
            return QStringLiteral("<b>preview</b>");
        };
        form.AddControl(3, "-text Name -single", QString());
        form.show();
        QApplication::processEvents();
        ASSERT_TRUE(form.PreviewBtn->isVisible());
        const int narrow = form.width();
        form.PreviewBtn->click();
        QApplication::processEvents();
        EXPECT_TRUE(form.ShowExtendedPreview());
        EXPECT_EQ(form.PreviewPanel->width(), ScaleFor96(400, &form));
        // The window grows by the panel's 400 pixels plus 12 for the splitter handle, which leaves
        // the fields their width.
        EXPECT_EQ(form.width(), narrow + ScaleFor96(412, &form));
        // Quick typing renders once, after the pause.
        renders = 0;
        QTest::keyClicks(form.RootControl()->FieldAt(0), "abcdefghij");
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // Ten keys and three rounds of events have passed without a render; so far the keys have
        // only set the timer running.
        EXPECT_EQ(renders, 0);
        EXPECT_TRUE(form.PreviewTimer.isActive());
        // Waits in steps of at most 50 milliseconds until the timer has fired, so the test does
        // not depend on how long the pause is.
        while (form.PreviewTimer.isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(renders, 1);
        form.hide();
        EXPECT_TRUE(FormShowPreview) << "the shown preview is remembered";
    }
    {
        // "-preview hide": no button, and the remembered state stays as it was.
        TFormular form;
        form.Clear(false);
        form.ParseFormsProc = [](int) { return QString(); };
        form.AddControl(-1, "-preview hide", QString());
        form.AddControl(3, "-text Name -single", QString());
        EXPECT_EQ(form.FormControls(), 1);
        form.show();
        QApplication::processEvents();
        EXPECT_FALSE(form.PreviewBtn->isVisible());
        EXPECT_FALSE(form.ShowExtendedPreview());
        form.hide();
        // Still true from the form above, although this form had no preview when it was hidden.
        EXPECT_TRUE(FormShowPreview);
    }
    FormShowPreview = false;
    FormPreviewWidth = -1;
}

TEST(FormWindow, TheSplitterSizesThePreviewAndKeepsTheFields)
{
    FormPreviewWidth = -1;
    FormShowPreview = false;
    {
        TFormular form;
        form.Clear(false);
        form.ParseFormsProc = [](int) { return QString(); };
        form.AddControl(3, "-text Name -single", QString());
        form.show();
        QApplication::processEvents();
        form.PreviewBtn->click();
        QApplication::processEvents();
        // Handle 1 lies between the fields and the preview; a splitter's handle 0 stays hidden.
        QSplitterHandle *handle = form.Splitter->handle(1);
        ASSERT_TRUE(handle->isVisible());
        EXPECT_EQ(handle->width(), ScaleFor96(12, &form));
        // Dragging the handle by the given pixels, as the mouse does.
        const auto drag = [&](int Dx) {
            const QPoint from(handle->width() / 2, 10);
            const auto send = [&](QEvent::Type Type, const QPoint &At, Qt::MouseButtons Buttons) {
                QMouseEvent e(Type, At, handle->mapToGlobal(At), Qt::LeftButton, Buttons, Qt::NoModifier);
                QApplication::sendEvent(handle, &e);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(QEvent::MouseMove, from + QPoint(Dx, 0), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPoint(Dx, 0), Qt::NoButton);
            QApplication::processEvents();
        };
        const int before = form.PreviewPanel->width();
        // The preview is on the right, so moving the handle 50 pixels to the left makes it 50
        // wider.
        drag(-50);
        EXPECT_EQ(form.PreviewPanel->width(), before + 50);
        EXPECT_EQ(FormPreviewWidth, before + 50) << "the width the user chose is kept";
        drag(-5000);
        EXPECT_GE(form.RootControl()->width(), ScaleFor96(200, &form)) << "the fields keep 200 pixels";
        // The width after the drag was stopped, not the 5000 pixels asked for, is what has to come
        // back when the preview is shown again.
        const int chosen = FormPreviewWidth;
        // Without the preview there is nothing to drag and the width stays.
        form.PreviewBtn->click();
        QApplication::processEvents();
        EXPECT_FALSE(handle->isVisible());
        EXPECT_EQ(FormPreviewWidth, chosen);
        form.PreviewBtn->click();
        QApplication::processEvents();
        EXPECT_EQ(form.PreviewPanel->width(), chosen) << "shown again at the chosen width";
    }
    FormShowPreview = false;
    FormPreviewWidth = -1;
}

TEST(FormWindow, TallFormsStayOnTheMonitor)
{
    QList<Field> fields;
    for (int i = 0; i < 30; ++i)
        fields << Field{3, QStringLiteral("-text Notes%1").arg(i)};
    TestForm f(fields);
    const int monitor = f.Form.screen()->geometry().height();
    // The height leaves room for the bottom panel and 60 scaled pixels. On a monitor of 1080
    // pixels, with a panel of 40 and no scaling, the limit is 1080 - 60 - 40 = 980.
    EXPECT_LE(f.Form.height(), monitor - ScaleFor96(60, &f.Form) - f.Form.BottomPanel->height());
    EXPECT_GT(f.Form.RootControl()->widget()->height(), f.Form.RootControl()->viewport()->height())
        << "the fields scroll";
    // The wheel over a field scrolls the whole form, not the field.
    QScrollBar *bar = f.Form.RootControl()->verticalScrollBar();
    auto *memo = f.As<QPlainTextEdit>(1);
    const QPoint at(10, 10);
    // A turn of -120 is one notch downwards. It is sent to the memo's viewport, the widget under
    // the mouse, and has to reach the form's scroll bar from there.
    QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

TEST(FormWindow, EveryKindOfFieldInOneForm)
{
    TestForm f({{0, "-text Please fill in the order"},
                {3, "-text Name -single -def Ann"},
                {1, ""},
                {6, "-text Colour -items Red|Green -def Red"},
                {4, "-text Gift wrap"},
                {4, "-text Express"},
                {5, "-text Size -items S|M|L -horizontal -def M"},
                {8, "-text Delivery"},
                {10, "-text Count -def 2"},
                {11, "-text Priority -min 1 -max 5 -def 3"},
                {13, "-text Extras -items Card|Ribbon -def Card"},
                {254, "-type 2 -text Options -items Small|Large -rowlabels Box|Bag"},
                {254, "-type 7 -text Services -items Phone|Mail -horizontal"},
                {12, "-text Address {#formeditbox -text Street -single}"}});
    f.Form.resize(540, 960);
    f.Settle();
    EXPECT_EQ(f.Form.FormControls(), 14);
    // Position 11 is the table of check boxes; with nothing ticked and no -rowemptyvals it reads
    // empty.
    EXPECT_EQ(f.Form.GetValueByPos(11), "");
    // Consecutive check boxes stand closer than other fields.
    QWidget *wrap = f.At(4), *express = f.At(5), *size = f.At(6);
    // Gaps are measured from the lower edge of one field to the top of the next. With a FormMargin
    // of 16 the two check boxes stand 4 pixels apart and the radio group 8 below them.
    EXPECT_EQ(express->y() - (wrap->y() + wrap->height()), FormMetrics().FormMargin / 4);
    EXPECT_EQ(size->y() - (express->y() + express->height()), FormMetrics().FormMargin / 2);
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_form_fields.png"));
    f.Form.grab().save(picture);
    // And the end of the list, scrolled there.
    QScrollBar *bar = f.Form.RootControl()->verticalScrollBar();
    bar->setValue(bar->maximum());
    f.Settle();
    f.Form.grab().save(QDir::temp().filePath(QStringLiteral("bvx_form_fields_end.png")));
    std::printf("form fields: %s\n", qPrintable(picture));
}

TEST(FormWindow, WordWrapSwitchesEveryMemo)
{
    FormWordWrap = true;
    TestForm f({{3, "-text A"}, {3, "-text B"}});
    EXPECT_EQ(f.As<QPlainTextEdit>(0)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // One call reaches the memos that already exist and also changes the global FormWordWrap,
    // which is why that is set back to true at the end.
    f.Form.RootControl()->SetFormWordWrap(false);
    EXPECT_EQ(f.As<QPlainTextEdit>(0)->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(f.As<QPlainTextEdit>(1)->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(FormWordWrap);
    FormWordWrap = true;
}

TEST(FormWindow, LinksOpenOnlyKnownSchemes)
{
    // Other schemes are refused before anything is started.
    for (const char *link : {"javascript:alert(1)", "ftp://example.org/x", "smb://host/share"})
        EXPECT_FALSE(OpenFormLink(QString::fromLatin1(link))) << link;
}

// The hint over a field is formatted text: macros the engine may evaluate
// without effects give their value, others stay as written, and text that
// reads like markup stays text.
TEST(FormFields, HintsOverFieldsAreFormattedWithTheirStaticMacrosEvaluated)
{
    TestForm f({{3, "-text Due -single -hint Year {#date -f yyyy} <b>not bold</b> {#ENTER}"},
                {2, "-text Agree -hint Tick {#date -f yyyy}"}});
    const QString year = QString::number(QDate::currentDate().year());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QWidget *field = f.At(i);
        ASSERT_NE(field, nullptr);
        const QString tip = field->toolTip();
        ASSERT_TRUE(Qt::mightBeRichText(tip)) << tip.toStdString();
        // The tip is read back through a document to get what the user sees: an escaped tag shows
        // as text, while a real one would vanish into formatting and fail the check for the b
        // tags.
        QTextDocument shown;
        shown.setHtml(tip);
        const QString text = shown.toPlainText();
        EXPECT_TRUE(text.contains(year)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("{#date"))) << text.toStdString();
    }
    QTextDocument first;
    first.setHtml(f.At(0)->toolTip());
    EXPECT_TRUE(first.toPlainText().contains(QLatin1String("<b>not bold</b>")))
        << first.toPlainText().toStdString();
    EXPECT_TRUE(first.toPlainText().contains(QLatin1String("{#ENTER}")));
}
