// Every text a new user meets is a sentence of the program: the main
// window's captions, its trees' rows, the ribbon's tool tips, the tray menu
// and the dialogs its commands open carry no text number ("#13", "2200
// Signature"), no raw file name or placeholder and no "(s)" or "1 items"
// plural; a message box is as wide as its title.
#include "expansion/trigger_rows_text.h"
#include "macroforms/form_window.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/window_looks_fixture.h"
#include "ui/dialog_windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

// What is wrong with a text the user reads; empty when nothing is.
QString Fault(const QString &Text)
{
    static const struct {
        const char *Pattern, *What;
    } rules[] = {
        {"#[0-9]+", "a text number"},
        {"^[0-9]{3,} (?!(B|KB|MB|GB)\\b)\\p{L}", "a text number before a name"},
        {"\\w\\((s|es|e)\\)", "a (s) plural"},
        {"(^|\\D)1 (items|phrases|folders|entries|files|words|characters)\\b", "a plural after 1"},
        {"%[sd0-9]", "a placeholder"},
        {"(^|[^/\\w])(lastused|lastsentence|ZovizErivivaz|Formular)\\b(?!\\.)", "a raw name"},
    };
    for (const auto &r : rules)
        if (QRegularExpression(QLatin1String(r.Pattern)).match(Text).hasMatch())
            return QLatin1String(r.What);
    return {};
}

// The texts of a window and everything in it: captions, titles, tool tips,
// menu entries and the rows of its lists and trees.
QStringList TextsOf(QWidget *Top)
{
    QStringList texts{Top->windowTitle()};
    const auto actions = [&](const QList<QAction *> &List) {
        for (QAction *a : List)
            if (a->isVisible())
                texts << a->text() << a->toolTip() << a->statusTip();
    };
    QList<QWidget *> all = Top->findChildren<QWidget *>();
    all.prepend(Top);
    for (QWidget *w : all) {
        if (!w->isVisibleTo(Top) && w != Top)
            continue;
        texts << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i) << t->tabToolTip(i);
        if (auto *b = qobject_cast<QToolButton *>(w); b && b->menu())
            actions(b->menu()->actions());
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            QList<QModelIndex> rows{QModelIndex()};
            while (!rows.isEmpty()) {
                const QModelIndex parent = rows.takeFirst();
                for (int r = 0; r < v->model()->rowCount(parent); ++r)
                    for (int c = 0; c < v->model()->columnCount(parent); ++c) {
                        const QModelIndex i = v->model()->index(r, c, parent);
                        texts << i.data(Qt::DisplayRole).toString()
                              << i.data(Qt::ToolTipRole).toString();
                        if (c == 0 && v->model()->hasChildren(i))
                            rows << i;
                    }
            }
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
        }
        actions(w->actions());
    }
    texts.removeAll(QString());
    return texts;
}

void ExpectSentences(const QStringList &Texts, const char *Where)
{
    for (const QString &t : Texts) {
        const QString fault = Fault(t);
        EXPECT_TRUE(fault.isEmpty())
            << Where << ": \"" << t.toStdString() << "\" holds " << fault.toStdString();
    }
}

} // namespace

TEST(WindowTexts, TheRulesCatchTheFaultsSeen)
{
    // Each rule finds the fault it is for, and passes the texts the window means.
    for (const char *bad : {"2200 Signature", "Characters: #13", "1 items", "3 item(s)",
                            "ZovizErivivaz", "lastused", "Copy %s", "Formular"})
        EXPECT_FALSE(Fault(QLatin1String(bad)).isEmpty()) << bad;
    for (const char *good : {"1 Tree", "2 Trees", "1 item", "12 items", "Last used items", "100 %",
                             "Characters: 40   Words: 5", "Properties of Signature"})
        EXPECT_TRUE(Fault(QLatin1String(good)).isEmpty()) << good;
}

TEST(WindowTexts, CountsTriggerKindsAndSumsReadAsSentences)
{
    EXPECT_EQ(ItemCountText(1), QStringLiteral("1 item"));
    EXPECT_EQ(ItemCountText(3), QStringLiteral("3 items"));
    EXPECT_EQ(TextCountsText(40, 5), QStringLiteral("Characters: 40   Words: 5"));
    EXPECT_EQ(TextCountsText(40, 5, 3, 1), QStringLiteral("Characters: 3/40   Words: 1/5"));
    for (int i = 0; i < TriggerKindCount; ++i)
        for (bool combo : {false, true})
            EXPECT_TRUE(Fault(TriggerKindCaption(i, combo)).isEmpty())
                << TriggerKindCaption(i, combo).toStdString();
    // A sum of money has its currency, or is not shown at all.
    EXPECT_TRUE(
        MoneySavedText(25, QLocale(QLocale::English, QLocale::UnitedStates)).contains(u'$'));
    EXPECT_TRUE(
        MoneySavedText(25, QLocale(QLocale::German, QLocale::Germany)).contains(QChar(0x20AC)));
    TStatusTextInput stats;
    stats.HasItem = stats.ItemIsFile = true;
    stats.TotalPhrases = 65;
    stats.TotalTimeSaved = 330;
    stats.TotalMoneySaved = 1;
    EXPECT_EQ(StatusText(stats).Text, QStringLiteral("65 phrases saved you 5 min"));
    stats.MoneyText = MoneySavedText(1, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StatusText(stats).Text, QStringLiteral("65 phrases saved you 5 min and $1"));
}

TEST(WindowTexts, AMessageBoxIsAsWideAsItsTitle)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Please confirm"));
    box.setText(QStringLiteral("Delete?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    KeepTitleWhole(box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), TitleRoom(box));
}

TEST_F(WindowLooksOnScreen, TheWindowTheTrayMenuAndTheDialogsSpeakInSentences)
{
    // The window with a phrase shown, then with a folder's rows listed.
    Select(fPhrases.first());
    ExpectSentences(TextsOf(fWnd.get()), "main window with a phrase");
    Select(fFolder);
    ExpectSentences(TextsOf(fWnd.get()), "main window with a folder");
    // Every tab of the ribbon, its buttons' tool tips among them.
    TRibbon *ribbon = fWnd->Ribbon();
    for (int i = 0; i < ribbon->count(); ++i) {
        ribbon->setCurrentIndex(i);
        test::SettleEvents();
        ExpectSentences(TextsOf(ribbon), qPrintable(ribbon->widget(i)->objectName()));
    }
    // The tray icon's menu as it opens.
    fWnd->Tray().UpdateTrayMenu();
    QMenu *tray = fWnd->Tray().TrayRightPopup();
    ASSERT_NE(tray, nullptr);
    emit tray->aboutToShow();
    QStringList trayTexts;
    for (QAction *a : tray->actions())
        if (a->isVisible())
            trayTexts << a->text() << a->toolTip();
    trayTexts.removeAll(QString());
    EXPECT_FALSE(trayTexts.isEmpty());
    ExpectSentences(trayTexts, "tray menu");

    // The dialogs the commands open: their texts as they show.
    QStringList dialogs;
    SetModalRunner([&](QDialog &D) {
        D.show();
        test::SettleEvents();
        dialogs << D.objectName();
        ExpectSentences(TextsOf(&D), qPrintable(D.windowTitle()));
        return int(QDialog::Rejected);
    });
    Select(fPhrases.first());
    Act("FolderPropsAct")->trigger();
    test::SettleEvents();
    SetModalRunner({});
    EXPECT_FALSE(dialogs.isEmpty());
    // The form window of a form macro.
    TFormular form;
    ExpectSentences({form.windowTitle()}, "form window");
    EXPECT_FALSE(form.windowTitle().isEmpty());
}
