// The input controls of formatted phrases: made from their stored
// properties, shown live in the view, reporting presses on their frame, and
// found again by the routines that look for controls in a document.

#include "macroforms/richtext/rich_controls.h"

#include <QApplication>
#include <QTest>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

void InsertControl(RichDocument &Doc, QTextCursor &At, const QString &Class,
                   const TRichControlProps &Props, const QString &Tag)
{
    QTextCharFormat f = Doc.ItemFormat(0, Tag);
    f.setObjectType(kRichControlObject);
    f.setProperty(richprop::ControlClass, Class);
    f.setProperty(richprop::ControlProps, RichControlPropsText(Props));
    At.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

class RichControls : public ::testing::Test
{
protected:
    void SetUp() override { RegisterRichTextClasses(); }
    // The view over fDoc, shown and settled.
    void Show()
    {
        fView.SetRichDocument(&fDoc);
        fView.resize(560, 300);
        fView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fView));
        QTest::qWait(30);
    }
    RichDocument fDoc;
    RichTextEdit fView;
};

TEST_F(RichControls, EachClassShowsItsStoredDefinition)
{
    const QString days = QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 14)));
    struct Case {
        const char *cls;
        TRichControlProps props;
        std::function<void(QWidget *)> check;
    };
    const Case cases[] = {
        {"TEditEx",
         {{QStringLiteral("Text"), QStringLiteral("Smith")},
          {QStringLiteral("Hint"), QStringLiteral("Last name")}},
         [](QWidget *w) {
             auto *e = dynamic_cast<TEditEx *>(w);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->text(), QStringLiteral("Smith"));
             EXPECT_EQ(e->toolTip(), QStringLiteral("Last name"));
         }},
        {"TMemoEx",
         {{QStringLiteral("Text"), QStringLiteral("line 1\nline 2")}},
         [](QWidget *w) {
             auto *m = dynamic_cast<TMemoEx *>(w);
             ASSERT_TRUE(m);
             EXPECT_EQ(m->toPlainText(), QStringLiteral("line 1\nline 2"));
         }},
        {"TComboBoxEx",
         {{QStringLiteral("Items"), QStringLiteral("red\ngreen\nblue")},
          {QStringLiteral("Text"), QStringLiteral("green")},
          {QStringLiteral("Style"), QStringLiteral("csDropDownList")}},
         [](QWidget *w) {
             auto *c = dynamic_cast<TComboBoxEx *>(w);
             ASSERT_TRUE(c);
             EXPECT_EQ(c->count(), 3);
             EXPECT_EQ(c->currentText(), QStringLiteral("green"))
                 << "the default found by its text";
             EXPECT_FALSE(c->isEditable());
         }},
        {"TComboBoxEx",
         {{QStringLiteral("Items"), QStringLiteral("red\ngreen")},
          {QStringLiteral("Text"), QStringLiteral("violet")},
          {QStringLiteral("ItemIndex"), QStringLiteral("-1")},
          {QStringLiteral("Style"), QStringLiteral("csDropDown")}},
         [](QWidget *w) {
             auto *c = dynamic_cast<TComboBoxEx *>(w);
             ASSERT_TRUE(c);
             EXPECT_TRUE(c->isEditable()) << "custom values allowed";
             EXPECT_EQ(c->currentIndex(), -1);
             EXPECT_EQ(c->currentText(), QStringLiteral("violet"));
         }},
        {"TDateTimePickerEx",
         {{QStringLiteral("Date"), days}},
         [](QWidget *w) {
             auto *d = dynamic_cast<TDateTimePickerEx *>(w);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->date(), QDate(2026, 3, 14));
             EXPECT_TRUE(d->calendarPopup());
         }},
        {"TCheckBox",
         {{QStringLiteral("Caption"), QStringLiteral("Send a copy")},
          {QStringLiteral("Checked"), QStringLiteral("True")}},
         [](QWidget *w) {
             auto *c = qobject_cast<QCheckBox *>(w);
             ASSERT_TRUE(c);
             EXPECT_EQ(c->text(), QStringLiteral("Send a copy"));
             EXPECT_TRUE(c->isChecked());
         }},
        {"TCheckBox",
         {{QStringLiteral("AllowGrayed"), QStringLiteral("True")},
          {QStringLiteral("State"), QStringLiteral("cbGrayed")}},
         [](QWidget *w) {
             auto *c = qobject_cast<QCheckBox *>(w);
             ASSERT_TRUE(c);
             EXPECT_EQ(c->checkState(), Qt::PartiallyChecked) << "a required check box";
         }},
    };
    QTextCursor &at = fDoc.Caret();
    for (const Case &c : cases) {
        at.insertText(QStringLiteral("x "));
        InsertControl(fDoc, at, QLatin1String(c.cls), c.props, QString());
    }
    Show();
    const QList<QWidget *> controls = fView.Controls();
    ASSERT_EQ(controls.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].cls);
        EXPECT_TRUE(controls[qsizetype(i)]->isVisible());
        cases[i].check(controls[qsizetype(i)]);
    }
    fView.grab().save(QStringLiteral(BVX_SHOT_DIR "/rich_controls.png"));
}

// A press on a control's frame is reported and goes no further; one on its
// text area is the control's own.
TEST_F(RichControls, APressOnTheFrameIsReportedAndOnlyThere)
{
    QTextCursor &at = fDoc.Caret();
    for (const char *cls : {"TEditEx", "TMemoEx", "TComboBoxEx", "TDateTimePickerEx"}) {
        InsertControl(
            fDoc, at, QLatin1String(cls),
            {{QStringLiteral("Width"), QStringLiteral("120")},
             {QStringLiteral("Height"), QLatin1String(std::string(cls) == "TMemoEx" ? "60" : "26")},
             {QStringLiteral("Items"), QStringLiteral("a\nb")}},
            QString());
        at.insertText(QStringLiteral(" "));
    }
    Show();
    const QList<QWidget *> controls = fView.Controls();
    ASSERT_EQ(controls.size(), 4);
    QList<QWidget *> reported;
    const TNCClickEvent report = [&](QWidget *Sender) { reported << Sender; };
    static_cast<TEditEx *>(controls[0])->OnNCClick = report;
    static_cast<TMemoEx *>(controls[1])->OnNCClick = report;
    static_cast<TComboBoxEx *>(controls[2])->OnNCClick = report;
    static_cast<TDateTimePickerEx *>(controls[3])->OnNCClick = report;
    for (QWidget *w : controls) {
        SCOPED_TRACE(w->metaObject()->className());
        reported.clear();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(0, w->height() / 2));
        EXPECT_EQ(reported, QList<QWidget *>{w}) << "its frame";
        reported.clear();
        // The text area: for the memo its viewport, for the picker its field.
        QWidget *inner = w;
        if (auto *m = dynamic_cast<TMemoEx *>(w))
            inner = m->viewport();
        else if (auto *d = dynamic_cast<TDateTimePickerEx *>(w))
            inner = d->findChild<QLineEdit *>();
        ASSERT_TRUE(inner);
        QTest::mouseClick(inner, Qt::LeftButton, {},
                          QPoint(inner->width() / 3, inner->height() / 2));
        EXPECT_TRUE(reported.isEmpty()) << "its text area";
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(0, w->height() / 2));
        EXPECT_TRUE(reported.isEmpty()) << "another button";
    }
}

TEST_F(RichControls, ControlsAreFoundByTheirItemsTablesIncluded)
{
    EXPECT_FALSE(HasControlItems(fDoc.Document()));
    QTextCursor &at = fDoc.Caret();
    at.insertText(QStringLiteral("Colour: "));
    InsertControl(fDoc, at, QStringLiteral("TComboBoxEx"),
                  {{QStringLiteral("Items"), QStringLiteral("red\nblue")}}, QStringLiteral("r|b"));
    at.insertText(QStringLiteral(" done"));
    at.insertBlock();
    QTextTable *t = at.insertTable(1, 2);
    QTextCursor cell = t->cellAt(0, 1).firstCursorPosition();
    InsertControl(fDoc, cell, QStringLiteral("TEditEx"), {}, QStringLiteral("8<-|required|->"));
    Show();
    EXPECT_TRUE(HasControlItems(fDoc.Document()));
    const QList<QWidget *> controls = fView.Controls();
    ASSERT_EQ(controls.size(), 2);
    QString tag;
    GetControlTag(&fView, controls[1], tag);
    EXPECT_EQ(tag, QStringLiteral("8<-|required|->")) << "the one in the table cell";
    ASSERT_TRUE(SetControlTag(&fView, controls[0], QStringLiteral("red|blue")));
    GetControlTag(&fView, controls[0], tag);
    EXPECT_EQ(tag, QStringLiteral("red|blue"));
    EXPECT_EQ(fView.Controls(), controls) << "a new tag keeps the live control";
    QLineEdit stranger;
    GetControlTag(&fView, &stranger, tag);
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_FALSE(SetControlTag(&fView, &stranger, QStringLiteral("x")));

    // The walk passes every item but the table, cells included, and stops when told.
    QStringList seen;
    bool go = false;
    ForEachItem(fDoc.Document(), go, [&](const TRichItem &i, int, bool &) {
        seen << (i.Kind == TRichItemKind::Control ? QStringLiteral("[%1]").arg(i.Tag) : i.Text);
    });
    EXPECT_TRUE(go);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Colour: "), QStringLiteral("[red|blue]"),
                                 QStringLiteral(" done"), QString(), QString(),
                                 QStringLiteral("[8<-|required|->]"), QString()}))
        << seen.join(u',').toStdString();
    seen.clear();
    ForEachItem(fDoc.Document(), go, [&](const TRichItem &i, int, bool &Continue) {
        seen << i.Text;
        Continue = i.Kind != TRichItemKind::Control;
    });
    EXPECT_FALSE(go);
    EXPECT_EQ(seen.size(), 2);

    // The first control of the top level gets the focus.
    fView.activateWindow();
    FocusFirstControl(&fView);
    QTest::qWait(20);
    EXPECT_TRUE(controls[0]->hasFocus() || QApplication::focusWidget() == controls[0] ||
                controls[0]->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
