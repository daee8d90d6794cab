// Every text the main window, its menus and the windows reachable from it
// look up in the shipped language data exists: a missing number shows as an
// empty caption, or as "#<number>" in the macro menus.
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_menu.h"
#include "macros/macro_table.h"
#include "mainwindow/detail/comments_list.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/language.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// "&Save" and "Sa&ve" as the user reads them.
QString Plain(QString S)
{
    return S.remove(u'&');
}

// The ribbon's macro group tags its entries with macro rows, not text numbers.
bool InMacroGroup(const QObject *O)
{
    for (; O; O = O->parent())
        if (O->objectName().startsWith(QLatin1String("dxMacro")) || O->objectName() == QLatin1String("MacrosBar"))
            return true;
    return false;
}

// A caption a missing text leaves: empty, or the number in place of the words.
bool LooksMissing(const QString &Caption)
{
    const QString s = Plain(Caption).trimmed();
    return s.isEmpty() || (s.startsWith(u'#') && s.size() > 1 && s[1].isDigit());
}

class ProgramTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHomeDir.Prepare());
        // The data the build puts beside the program.
        const QString target = fHomeDir.Home.path() + QStringLiteral("/program/qozlang.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"), target));
        fWnd = fHomeDir.StartWindow();
        ASSERT_GT(AppLanguage().LanguageCount(), 0);
        ASSERT_EQ(AppLanguage().CurLanguageName(), QStringLiteral("English"));
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }

    // The number Id must name a text of the current language.
    void ExpectText(int Id, const QString &Where)
    {
        const QString t = AppLanguage().TranslateStr(Id);
        if (LooksMissing(t))
            fFaults << QStringLiteral("%1: text %2 missing").arg(Where).arg(Id);
    }
    // A caption the user sees.
    void ExpectCaption(const QString &Caption, const QString &Where)
    {
        if (LooksMissing(Caption))
            fFaults << QStringLiteral("%1: caption \"%2\"").arg(Where, Caption);
    }
    static QString NameOf(const QObject *O)
    {
        return QLatin1String(O->metaObject()->className()) + u' ' + O->objectName();
    }

    // The texts Translate reads for each part of Root by its tag: the part's
    // own number and, for lists, the numbers of their entries.
    void ExpectTaggedTexts(QObject *Root, const QString &Where)
    {
        QList<QObject *> parts = Root->findChildren<QObject *>();
        parts.prepend(Root);
        const int noTrans = AppLanguage().NoTransTag();
        for (QObject *o : parts) {
            const int tag = ObjectTag(o);
            if (tag <= 0 || tag == noTrans || InMacroGroup(o))
                continue;
            const QString where = Where + QStringLiteral(" / ") + NameOf(o);
            if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
                for (int i = 0; i < tabs->count(); ++i)
                    ExpectText(tag + i, where);
            } else if (auto *combo = qobject_cast<QComboBox *>(o)) {
                for (int i = 0; i < combo->count(); ++i)
                    ExpectText(tag + i, where);
            } else if (auto *radios = qobject_cast<TRadioGroup *>(o)) {
                ExpectText(tag, where);
                for (int i = 0; i < radios->Items().size(); ++i)
                    ExpectText(tag + 1 + i, where);
            } else {
                ExpectText(tag, where);
            }
        }
    }

    // What a user reads in Menu and its sub-menus.
    void ExpectMenuCaptions(QMenu *Menu, const QString &Where)
    {
        const QList<QAction *> actions = Menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction *a = actions[i];
            // What the menu does not show yet gets its caption when it does.
            if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction *>(a))
                continue;
            const QString where = Where + QStringLiteral(" > ") +
                                  (a->text().isEmpty() ? QStringLiteral("[%1 %2]").arg(i).arg(a->objectName())
                                                       : Plain(a->text()));
            // A colour entry of the palette is named by its colour code.
            const bool colourCode =
                a->data().typeId() == QMetaType::Int &&
                a->text() == u'#' + QStringLiteral("%1").arg(a->data().toInt(), 6, 16, QLatin1Char('0')).toUpper();
            if (!colourCode)
                ExpectCaption(a->text(), where);
            if (QMenu *sub = a->menu())
                ExpectMenuCaptions(sub, where);
        }
    }
    // The captions of Root's buttons, labels with a text, group boxes and tabs.
    void ExpectWidgetCaptions(QWidget *Root, const QString &Where)
    {
        for (auto *b : Root->findChildren<QAbstractButton *>())
            if (b->icon().isNull() && ObjectTag(b) > 0)
                ExpectCaption(b->text(), Where + QStringLiteral(" / ") + NameOf(b));
        for (auto *g : Root->findChildren<QGroupBox *>())
            if (ObjectTag(g) > 0)
                ExpectCaption(g->title(), Where + QStringLiteral(" / ") + NameOf(g));
        for (auto *t : Root->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count(); ++i)
                ExpectCaption(t->tabText(i), Where + QStringLiteral(" / ") + NameOf(t));
    }

    // A window or frame as it is shown: translated, then read.
    void ExpectWindowTexts(QWidget *W, const QString &Where)
    {
        AppLanguage().Translate(W);
        ExpectTaggedTexts(W, Where);
        ExpectWidgetCaptions(W, Where);
    }

    void Report() const
    {
        EXPECT_TRUE(fFaults.isEmpty()) << fFaults.size() << " missing:\n" << fFaults.join(u'\n').toStdString();
    }

    test::TWindowHome fHomeDir;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fFaults;
};

} // namespace

TEST_F(ProgramTexts, TheWindowsActionsRibbonMenusAndColumnsHaveTheirTexts)
{
    TqozMWnd4 &w = *fWnd;
    // The window's actions, caught by the number they are translated by.
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->isSeparator())
            continue;
        if (const int tag = ObjectTag(a); tag > 0 && !InMacroGroup(a))
            ExpectText(tag, QStringLiteral("action ") + a->objectName());
    }
    for (const TActionEntry &e : ActionCatalogue())
        ExpectCaption(w.findChild<QAction *>(QLatin1String(e.Name))
                          ? w.findChild<QAction *>(QLatin1String(e.Name))->text()
                          : QString(),
                      QStringLiteral("action ") + QLatin1String(e.Name));

    // The ribbon: its tabs, its groups' captions and the buttons' texts.
    TRibbon *ribbon = w.Ribbon();
    ASSERT_NE(ribbon, nullptr);
    for (int i = 0; i < ribbon->count(); ++i) {
        ExpectCaption(ribbon->tabText(i), QStringLiteral("ribbon tab ") + QString::number(i));
        if (const int tag = ObjectTag(ribbon->widget(i)); tag > 0)
            ExpectText(tag, QStringLiteral("ribbon tab ") + ribbon->widget(i)->objectName());
    }
    for (auto *g : ribbon->findChildren<TRibbonGroup *>()) {
        if (const int tag = ObjectTag(g); tag > 0)
            ExpectText(tag, QStringLiteral("ribbon group ") + g->objectName());
        for (QLabel *l : g->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            ExpectCaption(l->text(), QStringLiteral("ribbon group ") + g->objectName());
        for (QAction *a : g->Bar()->actions())
            if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a))
                ExpectCaption(a->text(), QStringLiteral("ribbon ") + g->objectName() + u' ' + a->objectName());
        // Buttons that open a menu (the macro groups, "More").
        for (QToolButton *b : g->findChildren<QToolButton *>())
            if (QMenu *m = b->menu(); m && !b->objectName().startsWith(QLatin1String("qt_"))) {
                ExpectCaption(b->text(), QStringLiteral("ribbon ") + g->objectName() + u' ' + b->objectName());
                ExpectMenuCaptions(m, QStringLiteral("ribbon ") + g->objectName() + u' ' + Plain(b->text()));
            }
    }

    // Every menu the window owns (tree menus, tray menu, ribbon menus).
    for (QMenu *m : w.findChildren<QMenu *>())
        ExpectMenuCaptions(m, QStringLiteral("menu ") + m->objectName() + u' ' + Plain(m->title()));
    ASSERT_NE(w.Tray().TrayRightPopup(), nullptr);
    w.Tray().UpdateTrayMenu();
    ExpectMenuCaptions(w.Tray().TrayRightPopup(), QStringLiteral("tray menu"));
    // The tray entries that show only for a program in front or a waiting update.
    for (int id : {679, 685, 687, 3512, 4477})
        ExpectText(id, QStringLiteral("tray menu"));

    // The column captions of the trees and lists.
    for (auto *v : w.findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = v->model();
        auto *header = v->findChild<QHeaderView *>();
        if (!model || !header || header->isHidden())
            continue;
        for (int c = 0; c < model->columnCount(); ++c)
            ExpectCaption(model->headerData(c, Qt::Horizontal).toString(),
                          QStringLiteral("columns of ") + NameOf(v) + u' ' + QString::number(c));
    }
    // The phrase list's columns are captioned by their texts in order.
    ASSERT_NE(w.PhraseViews(), nullptr);
    for (int c = 0; c < w.PhraseViews()->ListModel().columnCount(); ++c)
        ExpectText(3530 + c, QStringLiteral("phrase list column %1").arg(c));
    ExpectTaggedTexts(&w, QStringLiteral("window"));
    Report();
}

TEST_F(ProgramTexts, TheEditorsInsertMacroMenuShowsWordsInEveryLayout)
{
    TqozMWnd4 &w = *fWnd;
    TPhraseFrame *frame = w.EditorFrames() ? w.EditorFrames()->PhraseFrame() : nullptr;
    ASSERT_NE(frame, nullptr);
    TQozFile *file = fHomeDir.AddFile(w, QStringLiteral("Texts"), QStringLiteral("texts.qzp"));
    ASSERT_NE(file, nullptr);
    auto *phrase = static_cast<TQozPhrase *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Greeting"), QString(), false));
    ASSERT_NE(phrase, nullptr);
    w.EditorFrames()->EditItem(phrase);

    // The editor's own context menu, as a right click opens it.
    std::unique_ptr<QMenu> popup(frame->PhrasePopupPopup(QPoint(4, 4)));
    ASSERT_TRUE(popup);
    QMenu *macros = nullptr;
    for (QAction *a : popup->actions())
        if (a->objectName() == QLatin1String("MacroItem"))
            macros = a->menu();
    ASSERT_NE(macros, nullptr);
    ASSERT_FALSE(macros->isEmpty());
    ExpectMenuCaptions(popup.get(), QStringLiteral("editor menu"));

    // Each layout with every kind of row and the hidden rows offered, so
    // that every group and row caption is looked up.
    TMacroMenuEnvironment &env = MacroMenuEnvironment();
    const TMacroMenuEnvironment saved = env;
    env.ShowHiddenMacros = true;
    env.MailAddInPresent = true;
    env.AIReady = [](int) { return true; };
    env.GlobalVariableNames = [] { return QStringList{QStringLiteral("City")}; };
    for (TMacroMenuLayout layout : {mmlFull, mmlRibbon, mmlParams, mmlEmbed, mmlEmbedOutput}) {
        for (bool needParams : {false, true}) {
            QMenu menu;
            BuildMacroMenuItems(&menu, TQozMacroTypes(0xFFFF), needParams, MacroMenuLayout(layout), {});
            ExpectMenuCaptions(&menu, QStringLiteral("layout %1%2").arg(int(layout)).arg(needParams ? " params" : ""));
        }
    }
    env.DirectorySignedIn = true;
    {
        QMenu menu;
        BuildMacroMenuItems(&menu, TQozMacroTypes(0xFFFF), false, MacroMenuLayout(mmlFull), {});
        ExpectMenuCaptions(&menu, QStringLiteral("signed-in layout"));
    }
    env = saved;

    // Every row's caption and its display text.
    for (int row = 0; row < kMacroCount; ++row) {
        ExpectText(MacroCaptionIdOf(row), QStringLiteral("macro row %1").arg(row));
        ExpectCaption(GetMacroDisplayText(row, QString()), QStringLiteral("macro row %1").arg(row));
    }
    Report();
}

TEST_F(ProgramTexts, TheMacroFramesAndSharedDialogsHaveTheirTexts)
{
    // The parameter frame of every macro row that has one, as its dialog shows it.
    for (int row = 0; row < kMacroCount; ++row) {
        std::unique_ptr<QWidget> frame(CreateMacroFrame(row));
        if (!frame)
            continue;
        ExpectWindowTexts(frame.get(), QStringLiteral("frame of row %1 (%2)").arg(row).arg(MacroFrameClassOf(row)));
    }
    // The shared windows of the window factory.
    const auto check = [this](std::unique_ptr<QWidget> Dlg, const char *Name) {
        ASSERT_TRUE(Dlg) << Name;
        ExpectWindowTexts(Dlg.get(), QLatin1String(Name));
    };
    check(WindowFactory().Create<TCheckBoxDlg>(), "TCheckBoxDlg");
    check(WindowFactory().Create<TExMsgForm>(), "TExMsgForm");
    check(WindowFactory().Create<TInputForm>(), "TInputForm");
    check(WindowFactory().Create<TInputExDlg>(), "TInputExDlg");
    check(WindowFactory().Create<TCharsSelectDlg>(), "TCharsSelectDlg");
    check(WindowFactory().Create<TMultAppsEditDlg>(), "TMultAppsEditDlg");
    check(WindowFactory().Create<TFailedSaveDlg>(), "TFailedSaveDlg");
    check(WindowFactory().Create<TCalendarDialog>(), "TCalendarDialog");
    check(WindowFactory().Create<TWaitForm>(), "TWaitForm");
    check(WindowFactory().Create<TDDActDlg>(), "TDDActDlg");
    check(WindowFactory().Create<TServerSelectDlg>(), "TServerSelectDlg");
    check(WindowFactory().Create<TOpenDialogEx>(), "TOpenDialogEx");
    Report();
}

TEST_F(ProgramTexts, TheCaptionLineOfACommentOrVersionNamesItsDateAndItsAuthor)
{
    ComListData d;
    d.Timestamp = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    d.User = QStringLiteral("ann.writer");
    for (const bool comment : {true, false}) {
        d.IsComment = comment;
        d.HID = comment ? 0 : 3;
        const QString line = TCommentsModel::GetExtraText(d);
        EXPECT_TRUE(line.contains(QStringLiteral("ann.writer"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLocale().toString(d.Timestamp, QLocale::ShortFormat)))
            << line.toStdString();
        EXPECT_FALSE(line.contains(u'%')) << line.toStdString();
    }
}

TEST_F(ProgramTexts, TheHiddenClickAtTheStatusBarsRightEndSwitchesBetweenTheFirstTwoLanguages)
{
    fWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fWnd.get()));
    QStatusBar *bar = fWnd->statusBar();
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const QPoint end(bar->width() - 4, bar->height() / 2);
    ASSERT_EQ(AppLanguage().CurrentLanguage(), 0);
    // Further left, or without both keys: nothing.
    QTest::mouseClick(bar, Qt::LeftButton, ctrlAlt, QPoint(bar->width() / 2, bar->height() / 2));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, end);
    EXPECT_EQ(AppLanguage().CurrentLanguage(), 0);
    // At the right end: the second language, at once and kept.
    QTest::mouseClick(bar, Qt::LeftButton, ctrlAlt, end);
    EXPECT_EQ(AppLanguage().CurLanguageName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(AppLanguage().TranslateStr(291), QStringLiteral("Suchen"));
    EXPECT_EQ(fWnd->Settings().Int("Dialogs", "Language"), 2);
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Language: Deutsch")));
    // Again: back to the first.
    QTest::mouseClick(bar, Qt::LeftButton, ctrlAlt, end);
    EXPECT_EQ(AppLanguage().CurrentLanguage(), 0);
    EXPECT_EQ(fWnd->Settings().Int("Dialogs", "Language"), 1);
}
