#include "dialogs/small_dialogs.h"

#include "ui/dialog_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(SmallDialogs, FontReplacementNeedsAChange)
{
    const QStringList fonts = QFontDatabase::families();
    ASSERT_FALSE(fonts.isEmpty());
    const QString font = fonts.first();
    struct Case {
        const char *name;
        QString origFont, newFont, origSize, newSize;
        bool enabled;
    };
    const QString other = fonts.size() > 1 ? fonts.at(1) : QString();
    const Case cases[] = {
        {"same font, no size", font, font, QString(), QString(), false},
        {"new size", font, font, QString(), QStringLiteral("12"), true},
        {"size to replace 4", font, font, QStringLiteral("4"), QStringLiteral("12"), false},
        {"size to replace 8", font, font, QStringLiteral("8"), QStringLiteral("12"), true},
        {"same size", font, font, QStringLiteral("12"), QStringLiteral("12"), false},
        {"unknown font", QStringLiteral("No Such Font 123"), font, QString(), QStringLiteral("9"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TChangeFontDlg d;
        d.show();
        d.OrigFontCombo->setEditText(c.origFont);
        d.NewFontCombo->setEditText(c.newFont);
        if (!c.origSize.isEmpty())
            d.OrigSizeCombo->setEditText(c.origSize);
        d.NewSizeEdit->clear();
        QTest::keyClicks(d.NewSizeEdit, c.newSize);
        EXPECT_EQ(d.ReplaceBtn->isEnabled(), c.enabled);
    }
    if (!other.isEmpty()) {
        TChangeFontDlg d;
        d.NewFontCombo->setCurrentText(other);
        EXPECT_TRUE(d.ReplaceBtn->isEnabled());
        QString of, nf;
        int ns = -1, os = -1;
        d.GetReplaceFontData(of, nf, ns, os);
        EXPECT_TRUE(of.isEmpty());
        EXPECT_EQ(nf, other);
        EXPECT_EQ(ns, 0);
        EXPECT_EQ(os, 0);
    }
    // Letters do not enter the size, and at most three digits do.
    TChangeFontDlg d;
    QTest::keyClicks(d.NewSizeEdit, QStringLiteral("1a2345"));
    EXPECT_EQ(d.NewSizeEdit->text(), QStringLiteral("123"));
}

TEST(SmallDialogs, SearchPanelHotkeyOption)
{
    TSearchDropDownWnd w;
    w.show();
    for (QCheckBox *c : {w.DescCheck, w.TextCheck, w.AtextCheck, w.TagsCheck, w.CommentsCheck})
        c->setChecked(true);
    QTest::mouseClick(w.HkCheck, Qt::LeftButton, {}, QPoint(6, w.HkCheck->height() / 2));
    EXPECT_TRUE(w.HkCheck->isChecked());
    for (QCheckBox *c : {w.DescCheck, w.TextCheck, w.AtextCheck, w.TagsCheck})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_TRUE(w.CommentsCheck->isChecked());
    QTest::mouseClick(w.TextCheck, Qt::LeftButton, {}, QPoint(6, w.TextCheck->height() / 2));
    EXPECT_FALSE(w.HkCheck->isChecked());
}

TEST(SmallDialogs, AboutUpdateLine)
{
    struct Case {
        bool enabled;
        int state;
        bool line, icon;
    };
    for (const Case c : {Case{false, 1, false, false}, Case{true, 0, true, false},
                         Case{true, 1, true, true}, Case{true, 2, true, true}}) {
        SCOPED_TRACE(c.state + 10 * c.enabled);
        TAbout a;
        a.GetUpdatesEnabled = [&] { return c.enabled; };
        a.GetUpdateState = [&] { return c.state; };
        a.show();
        EXPECT_EQ(a.UpdateStateLbl->isVisible(), c.line);
        EXPECT_EQ(a.UpdateStateImg->isVisible(), c.icon);
        if (c.enabled && c.state == 1)
            EXPECT_EQ(a.UpdateStateLbl->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        if (c.enabled && c.state == 0)
            EXPECT_TRUE(a.UpdateStateLbl->text().startsWith(QLatin1Char('(')));
    }
    // Only web addresses are opened.
    QStringList opened;
    auto saved = TAbout::OpenLink();
    TAbout::OpenLink() = [&](const QString &u) { opened << u; };
    for (const char *url : {"https://example.org/", "file:///etc/passwd", "javascript:x"}) {
        TAbout a;
        a.SetWebAddress(QString::fromLatin1(url));
        a.show();
        QTest::mouseClick(a.HyperLabel, Qt::LeftButton);
    }
    TAbout::OpenLink() = saved;
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/")});
}

TEST(SmallDialogs, StoresFolderDefaultsAndDebugQuestion)
{
    TOLStoreSelectDlg s;
    s.AddStore(QStringLiteral("Personal"), 4);
    s.AddStore(QStringLiteral("Archive"), 9);
    EXPECT_EQ(s.SelectedStore(), 4);
    s.List->setCurrentRow(1);
    EXPECT_EQ(s.SelectedStore(), 9);

    TSetDefsDlg d;
    d.show();
    EXPECT_FALSE(d.RecurseCheck->isEnabled());
    QTest::mouseClick(d.MultiCheck, Qt::LeftButton, {}, QPoint(6, d.MultiCheck->height() / 2));
    EXPECT_TRUE(d.RecurseCheck->isEnabled());
    EXPECT_EQ(d.MultiCheck->y(), d.MsgLbl->geometry().bottom() + 1 + ScaleFor96(18, &d));

    TDebugMsgDlg q(QStringLiteral("Brevantix"));
    q.show();
    EXPECT_TRUE(q.MsgLbl->text().startsWith(QStringLiteral("Brevantix detected a pressed SHIFT-key")));
    EXPECT_FALSE(q.MsgLbl->text().contains(QStringLiteral("%s")));
    EXPECT_EQ(q.ScanLinksCheck->y(), q.ScanFmtCheck->geometry().bottom() + 1 + ScaleFor96(6, &q));
    QTest::keyClick(&q, Qt::Key_Return);
    EXPECT_EQ(q.result(), mrYes);
}
