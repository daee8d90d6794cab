// The clipboard button of a form's edit fields over a real folder of copied
// texts: which entries it offers for a field's required type, what a chosen
// text does to the field, and the clipboard's own text without a history.
#include "macroforms/form_field_builder.h"
#include "macroforms/form_window.h"
#include "phrasedata/menu_items_toolbars.h"
#include "test_doubles.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QStringList Captions(TExMenuItem &Level)
{
    QStringList out;
    for (int i = 0; i < Level.AllCount(); ++i) {
        TExCustomMenuItem *e = Level.AllItem(i);
        if (e->IsSplitter())
            out << QStringLiteral("-");
        else if (auto *m = dynamic_cast<TExMenuItem *>(e)) {
            out << m->MenuText();
            const QStringList below = Captions(*m);
            for (const QString &b : below)
                out << QStringLiteral("  ") + b;
        }
    }
    return out;
}

// The history hook answers the given folder while the test runs.
struct THistory {
    explicit THistory(TCustomQozFolder *Folder) { ClipboardHistoryHook = [Folder] { return Folder; }; }
    ~THistory() { ClipboardHistoryHook = nullptr; }
};

} // namespace

TEST(ClipboardHistoryButton, EntriesFollowTheRequiredType)
{
    TreeFixture t;
    TQozFolder *history = t.Folder(t.file, QStringLiteral("History"));
    t.Phrase(history, QStringLiteral("Call me"), QStringLiteral("42"));
    t.Phrase(history, QStringLiteral("Words"), QStringLiteral("no digits here"));
    t.Phrase(history, QStringLiteral("Again"), QStringLiteral(" 42 "));
    t.Phrase(history, QStringLiteral("R&D"), QStringLiteral("7"));
    TQozFolder *hidden = t.Folder(history, QStringLiteral("Hidden"));
    hidden->SetShowInPopup(false);
    t.Phrase(hidden, QStringLiteral("Secret"), QStringLiteral("99"));
    TQozFolder *shown = t.Folder(history, QStringLiteral("Older"));
    t.Phrase(shown, QStringLiteral("Old"), QStringLiteral("8"));

    struct TCase {
        const char *ReqType;
        QStringList Expected;
    };
    const TCase cases[] = {
        // Each number once, captioned by it; hidden folders stay out.
        {"numbers", {"42", "7", "Older", "  8"}},
        // Without a type every entry by its description, "&" shown as such.
        {"utNone", {"Call me", "Words", "Again", "R&&D", "Older", "  Old"}},
    };
    for (const TCase &c : cases) {
        TExPopupMenu menu;
        QStringList offered;
        AddClipboardHistoryEntries(menu.Items(), history, QLatin1String(c.ReqType), true, offered);
        EXPECT_EQ(Captions(menu.Items()), c.Expected) << c.ReqType;
    }
    TExPopupMenu menu;
    QStringList offered;
    AddClipboardHistoryEntries(menu.Items(), history, QStringLiteral("utNone"), true, offered);
    EXPECT_EQ(ClipboardEntryText(menu.Items().AllItem(2)->Data), QStringLiteral(" 42 "));
    EXPECT_EQ(ClipboardEntryText(shown), QString()) << "a folder gives no text";
}

TEST(ClipboardHistoryButton, OnlyAHistoryWithEntriesGivesEditFieldsTheButton)
{
    TreeFixture t;
    TQozFolder *history = t.Folder(t.file, QStringLiteral("History"));
    const auto buttons = [](const QString &Params) {
        TFormular form;
        form.Clear(false);
        form.AddControl(3, Params, QString());
        form.AddControl(3, QStringLiteral("-text Notes"), QString());
        return form.RootControl()->findChildren<QToolButton *>(QStringLiteral("ClipButton")).size();
    };
    {
        THistory h(history);
        EXPECT_EQ(buttons(QStringLiteral("-text Name -single")), 0) << "an empty history";
    }
    t.Phrase(history, QStringLiteral("Copied"), QStringLiteral("copied text"));
    EXPECT_EQ(buttons(QStringLiteral("-text Name -single")), 0) << "no history at all";
    THistory h(history);
    EXPECT_EQ(buttons(QStringLiteral("-text Name -single")), 2);

    // The field makes room for the button, which stands at its right.
    TFormular form;
    form.Clear(false);
    form.AddControl(3, QStringLiteral("-text Name -single"), QString());
    form.resize(400, form.height());
    form.show();
    QApplication::processEvents();
    auto *edit = qobject_cast<QLineEdit *>(form.RootControl()->FieldAt(0));
    auto *button = form.RootControl()->findChild<QToolButton *>(QStringLiteral("ClipButton"));
    ASSERT_TRUE(edit && button);
    EXPECT_GT(button->x(), edit->geometry().right());
    EXPECT_LE(button->geometry().right(), button->parentWidget()->width());
}

TEST(ClipboardHistoryButton, ChosenTextGoesIntoTheField)
{
    struct TCase {
        const char *Params;
        const char *Before;
        const char *Text;
        const char *After;
    };
    const TCase cases[] = {
        // An address replaces the whole field with the part that matches.
        {"-text Mail -single -required email", "old@x.de", "a@b.de and more", "a@b.de"},
        // Other text goes in at the caret; a single line gets blanks for breaks.
        {"-text Name -single", "Dear ", "Ann\r\nMiller", "Dear Ann Miller"},
        // A number goes in at the caret; text that is none leaves the field alone.
        {"-text Count -single -required numbers", "n=", " 12 ", "n=12"},
        {"-text Count -single -required numbers", "n=", "about 12 pieces", "n="},
    };
    for (const TCase &c : cases) {
        TFormular form;
        form.Clear(false);
        form.AddControl(3, QLatin1String(c.Params), QString());
        auto *edit = qobject_cast<QLineEdit *>(form.RootControl()->FieldAt(0));
        ASSERT_NE(edit, nullptr);
        edit->setText(QLatin1String(c.Before));
        form.RootControl()->InsertClipboardText(0, QLatin1String(c.Text));
        EXPECT_EQ(edit->text(), QLatin1String(c.After)) << c.Params;
    }
    // A multi-line field keeps the line breaks.
    TFormular form;
    form.Clear(false);
    form.AddControl(3, QStringLiteral("-text Notes"), QString());
    auto *memo = qobject_cast<QPlainTextEdit *>(form.RootControl()->FieldAt(0));
    ASSERT_NE(memo, nullptr);
    form.RootControl()->InsertClipboardText(0, QStringLiteral("one\ntwo"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
}

TEST(ClipboardHistoryButton, WithoutEntriesTheButtonTakesTheClipboard)
{
    TreeFixture t;
    TQozFolder *history = t.Folder(t.file, QStringLiteral("History"));
    t.Phrase(history, QStringLiteral("Copied"), QStringLiteral("copied text"));
    TQozFolder *empty = t.Folder(t.file, QStringLiteral("Emptied"));
    THistory h(history);
    TFormular form;
    form.Clear(false);
    form.AddControl(3, QStringLiteral("-text Name -single"), QString());
    form.show();
    QApplication::processEvents();
    auto *button = form.RootControl()->findChild<QToolButton *>(QStringLiteral("ClipButton"));
    ASSERT_NE(button, nullptr);
    // The history has no entries any more when the button is clicked.
    ClipboardHistoryHook = [empty] { return empty; };
    QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    button->click();
    EXPECT_EQ(qobject_cast<QLineEdit *>(form.RootControl()->FieldAt(0))->text(), QStringLiteral("from the clipboard"));
}
