// The per-application output methods as the user edits them: rows read from
// and written to the stored list, typed program names, adding and removing
// rows, and the application list read again when it drops down.
#include "dialogs/paste_methods_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The running programs the rows offer.
QStringList gWindows = {QStringLiteral("/usr/lib/firefox-esr/firefox-esr=Mozilla Firefox"),
                        QStringLiteral("/usr/bin/gedit=notes.txt - gedit"),
                        QStringLiteral("/usr/bin/xterm=xterm")};

void ListWindows(QStringList &List)
{
    List = gWindows;
}

class PasteMethods : public ::testing::Test
{
protected:
    void TearDown() override
    {
        fDlg.reset();
        gWindows = {QStringLiteral("/usr/lib/firefox-esr/firefox-esr=Mozilla Firefox"),
                    QStringLiteral("/usr/bin/gedit=notes.txt - gedit"),
                    QStringLiteral("/usr/bin/xterm=xterm")};
    }
    // Opens a new dialog on a stored list, as the settings window does.
    void Open(const QString &Stored)
    {
        fDlg = std::make_unique<TPasteGridDlg>(nullptr, &ListWindows);
        fDlg->Clear();
        fDlg->SetAppMethods(Stored);
        fDlg->show();
        QApplication::processEvents();
    }
    TAppSection *Row(size_t I) const { return fDlg->Sections().at(I); }
    // Picks an entry of a row's application field by its caption.
    static void PickApp(TAppSection *R, const QString &Caption)
    {
        const int i = R->AppCombo->findText(Caption);
        ASSERT_GE(i, 0) << Caption.toStdString();
        R->AppCombo->setCurrentIndex(i);
    }
    static void PickMethod(TAppSection *R, int Method)
    {
        R->MethodCombo->setCurrentIndex(R->MethodCombo->findData(Method));
    }
    static bool Shown(const QWidget *W) { return W->isVisibleTo(W->parentWidget()); }

    std::unique_ptr<TPasteGridDlg> fDlg;
};

} // namespace

TEST_F(PasteMethods, AStoredEntryShowsAsItsRowAndIsWrittenBackAsItWasRead)
{
    struct Case {
        const char *what;
        const char *stored;
        const char *shownApp; // the field's text; empty: nothing chosen
        bool editable;
        int method;
        const char *readBack;
    };
    const Case cases[] = {
        {"a running program, by part of its path", "gedit|1", "Gedit", false, 1, "gedit|1"},
        {"the whole file name, any case", "Firefox-ESR|3", "Firefox-esr", false, 3,
         "firefox-esr|3"},
        {"a name no running program has stays typed", "pidgin.exe|3", "pidgin.exe", true, 3,
         "pidgin.exe|3"},
        {"a name part under four characters selects nothing", "vim|2", "Program", false, 0, ""},
        {"a blank name part chooses the prompt", "     |2", "Program", false, 2, ""},
        {"no bar at all", "geditor", "Program", false, 0, ""},
        {"method 0 with a program gives no entry", "gedit|0", "Gedit", false, 0, ""},
        {"an unreadable method counts as 0", "gedit|x", "Gedit", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(QString::fromUtf8(c.stored));
        ASSERT_EQ(fDlg->Sections().size(), 1u);
        TAppSection *r = Row(0);
        EXPECT_EQ(r->AppCombo->currentText(), QString::fromUtf8(c.shownApp));
        EXPECT_EQ(r->AppCombo->isEditable(), c.editable);
        EXPECT_EQ(r->MethodCombo->currentData().toInt(), c.method);
        EXPECT_EQ(fDlg->AppMethods(), QString::fromUtf8(c.readBack));
        EXPECT_EQ(r->HasValidRestriction(), *c.readBack != 0);
        // A complete single row offers "+" and a "-" that clears it.
        EXPECT_EQ(Shown(r->AddBtn), *c.readBack != 0);
        EXPECT_EQ(Shown(r->DelBtn), *c.readBack != 0);
    }
}

TEST_F(PasteMethods, SeveralEntriesGiveRowsInOrderWithTheirButtons)
{
    Open(QStringLiteral("gedit|1:pidgin.exe|3:xterm|2"));
    ASSERT_EQ(fDlg->Sections().size(), 3u);
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("gedit|1:pidgin.exe|3:xterm|2"));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(Row(i)->AddBtn), i == 2) << "only the last row adds";
        EXPECT_TRUE(Shown(Row(i)->DelBtn));
    }
    // The middle row goes; the others close up and keep their entries.
    QTest::mouseClick(Row(1)->DelBtn, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(fDlg->Sections().size(), 2u);
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("gedit|1:xterm|2"));
    // The last row goes: the first becomes last and only, and shows "+".
    QTest::mouseClick(Row(1)->DelBtn, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(fDlg->Sections().size(), 1u);
    EXPECT_TRUE(Row(0)->IsLast());
    EXPECT_TRUE(Row(0)->OneAndOnly());
    EXPECT_TRUE(Shown(Row(0)->AddBtn));
    EXPECT_TRUE(Shown(Row(0)->DelBtn)) << "a complete single row can be cleared";
    // Removing the only row clears it instead.
    QTest::mouseClick(Row(0)->DelBtn, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(fDlg->Sections().size(), 1u);
    EXPECT_EQ(Row(0)->AppCombo->currentIndex(), 0);
    EXPECT_EQ(Row(0)->MethodCombo->currentIndex(), 0);
    EXPECT_FALSE(Shown(Row(0)->DelBtn));
    EXPECT_TRUE(fDlg->AppMethods().isEmpty());
}

TEST_F(PasteMethods, OneEmptyRowGivesAnEmptyList)
{
    // An empty list still shows one row to fill.
    Open(QString());
    ASSERT_EQ(fDlg->Sections().size(), 1u);
    EXPECT_FALSE(Shown(Row(0)->DelBtn));
    EXPECT_FALSE(Shown(Row(0)->AddBtn));
    QTest::mouseClick(fDlg->OkBtn, Qt::LeftButton);
    EXPECT_EQ(fDlg->result(), QDialog::Accepted);
    EXPECT_EQ(fDlg->AppMethods(), QString());
}

TEST_F(PasteMethods, ATypedNameIsCompleteWhenAFileNameIsLeft)
{
    struct Case {
        const char *what;
        const char *typed;
        const char *entry; // empty: the row is incomplete
    };
    const Case cases[] = {
        {"a program name without extension", "kate", "kate|2"},
        {"characters a file name cannot hold are dropped", "my/app:*", "myapp|2"},
        {"a name of such characters only", "\\/?*", ""},
        {"blanks only", "   ", ""},
        {"a name with an extension", "notepad++.exe", "notepad++.exe|2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(QString());
        TAppSection *r = Row(0);
        PickApp(r, QStringLiteral("Other application…"));
        ASSERT_TRUE(r->AppCombo->isEditable());
        EXPECT_TRUE(r->AppCombo->currentText().isEmpty()) << "the entry's caption is no name";
        PickMethod(r, 2);
        QTest::keyClicks(r->AppCombo->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(fDlg->AppMethods(), QString::fromUtf8(c.entry));
        EXPECT_EQ(Shown(r->AddBtn), *c.entry != 0);
    }
}

TEST_F(PasteMethods, PlusAddsAnEmptyRowAndAListedProgramGivesItsFileName)
{
    Open(QString());
    TAppSection *first = Row(0);
    PickApp(first, QStringLiteral("Firefox-esr"));
    EXPECT_FALSE(first->AppCombo->isEditable());
    EXPECT_FALSE(Shown(first->AddBtn)) << "no method chosen yet";
    PickMethod(first, 1);
    ASSERT_TRUE(Shown(first->AddBtn));
    QTest::mouseClick(first->AddBtn, Qt::LeftButton);
    ASSERT_EQ(fDlg->Sections().size(), 2u);
    EXPECT_FALSE(Shown(first->AddBtn)) << "the first row is not the last any more";
    TAppSection *second = Row(1);
    EXPECT_EQ(second->AppCombo->currentIndex(), 0);
    // An empty row after a filled one leaves a trailing separator.
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("firefox-esr|1:"));
    PickApp(second, QStringLiteral("Xterm"));
    PickMethod(second, 3);
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("firefox-esr|1:xterm|3"));
}

TEST_F(PasteMethods, TheApplicationListIsReadAgainWhenItDropsDown)
{
    Open(QStringLiteral("gedit|1"));
    TAppSection *r = Row(0);
    const int chosen = r->AppCombo->currentIndex();
    // A program started since: the list shows it, the same index stays chosen.
    gWindows << QStringLiteral("/opt/tool/bin/kwrite=draft");
    r->AppCombo->showPopup();
    QApplication::processEvents();
    EXPECT_GE(r->AppCombo->findText(QStringLiteral("Kwrite")), 0);
    EXPECT_EQ(r->AppCombo->currentIndex(), chosen);
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("gedit|1"));
    r->AppCombo->hidePopup();
    // A typed name survives the list being read again.
    Open(QStringLiteral("pidgin.exe|2"));
    r = Row(0);
    r->AppCombo->showPopup();
    QApplication::processEvents();
    r->AppCombo->hidePopup();
    EXPECT_EQ(fDlg->AppMethods(), QStringLiteral("pidgin.exe|2"));
}
