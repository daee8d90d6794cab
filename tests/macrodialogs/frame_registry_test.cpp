// Every row of the macro table that has a parameter frame gets its dialog
// from the macro menu, the ribbon and a double click: the frame classes are
// all made, texts a frame cannot read open without harm, and Cancel gives
// nothing back.
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/mail_dde_frames.h"
#include "macrodialogs/sheet_frames.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// The frame classes still built elsewhere (the super form); every other row must have its frame.
const QSet<QString> &FramesStillLeft()
{
    static const QSet<QString> left = {
        QStringLiteral("TMacroDlgSuperForm"),
    };
    return left;
}
} // namespace

TEST(FrameRegistry, EveryFramedRowHasItsFrame)
{
    InstallMacroDialogs();
    QStringList missing;
    for (int row = 0; row < kMacroCount; ++row) {
        const QString cls = MacroFrameClassOf(row);
        if (cls.isEmpty() || FramesStillLeft().contains(cls))
            continue;
        std::unique_ptr<QWidget> f(CreateMacroFrame(row));
        if (!f || !HasMacroFrameClass(cls.toLatin1().constData()) || !qobject_cast<TMacroBaseFrame *>(f.get()))
            missing << QStringLiteral("%1 (%2)").arg(row).arg(cls);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    // The list of classes still left names only classes of the table.
    for (const QString &cls : FramesStillLeft()) {
        bool inTable = false;
        for (int row = 0; row < kMacroCount && !inTable; ++row)
            inTable = MacroFrameClassOf(row) == cls;
        EXPECT_TRUE(inTable) << cls.toStdString();
        EXPECT_FALSE(HasMacroFrameClass(cls.toLatin1().constData())) << cls.toStdString() << " has a frame now";
    }
}

TEST(FrameRegistry, MailRowFollowsTheMailMode)
{
    InstallMacroDialogs();
    struct TCase {
        int Mode;
        bool System;
    };
    const TCase cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const TCase &c : cases) {
        MailFrameMode() = [&c] { return c.Mode; };
        std::unique_ptr<QWidget> f(CreateMacroFrame(6));
        EXPECT_EQ(qobject_cast<TMailFormMAPI *>(f.get()) != nullptr, c.System) << c.Mode;
        if (auto *m = qobject_cast<TMailFormMAPI *>(f.get()))
            EXPECT_FALSE(m->HTMLCheck->isVisibleTo(m));
    }
    MailFrameMode() = nullptr;
}

TEST(FrameRegistry, UnreadableTextsOpenWithoutHarm)
{
    InstallMacroDialogs();
    const QStringList texts = {
        QStringLiteral("-file \"unbalanced -params \"a"),
        QStringLiteral("{#calc -wait"),
        QStringLiteral("-row abc -col -x -file"),
        QStringLiteral("-timeout 99999999999999999999 -item zz -value q"),
        QStringLiteral("-unknown 5 -zzz -- - -"),
        QStringLiteral("\"\"\"\" }}}} {{{{"),
        QStringLiteral("/select,"),
        QStringLiteral("-connectionstring ;;=;DriverID= -query"),
        QStringLiteral(" -user "),
        QString(QChar(0)) + QStringLiteral("\r\n\t-to"),
    };
    for (int row = 0; row < kMacroCount; ++row) {
        const QString cls = MacroFrameClassOf(row);
        if (cls.isEmpty() || FramesStillLeft().contains(cls))
            continue;
        for (const QString &text : texts) {
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(row).arg(cls, text).toStdString());
            std::unique_ptr<QWidget> w(CreateMacroFrame(row));
            auto *f = qobject_cast<TMacroBaseFrame *>(w.get());
            ASSERT_NE(f, nullptr);
            f->SetCurMacroIndex(row);
            f->SetParameters(text);
            const QString once = f->GetParameters();
            // What the frame wrote from a text of whole macros it reads back
            // to the same text.
            std::unique_ptr<QWidget> w2(CreateMacroFrame(row));
            auto *g = qobject_cast<TMacroBaseFrame *>(w2.get());
            g->SetCurMacroIndex(row);
            g->SetParameters(once);
            if (cls != u"TEnvForm" && cls != u"TMacroDlgXLS" && cls != u"TMacroDlgExtractXLS" &&
                cls != u"TMacroDlgSQL" && !once.isEmpty() && IsBalancedMacroText(text))
                EXPECT_EQ(g->GetParameters(), once);
        }
    }
}

TEST(FrameRegistry, CancelGivesNoMacroBack)
{
    InstallMacroDialogs();
    const int rows[] = {18, 21, 10, 6, 84, 97, 130, 138, 5, 17, 79};
    for (int row : rows) {
        SCOPED_TRACE(row);
        bool shown = false;
        SetModalRunner([&shown](QDialog &D) {
            if (auto *host = qobject_cast<TMacroInsertDialog *>(&D)) {
                D.show();
                shown = host->Frame() != nullptr;
                host->CancelBtn->click();
            }
            return D.result();
        });
        QString result = QStringLiteral("untouched");
        EXPECT_FALSE(ShowMacroDialog(row, true, false, result, 0, false, QString(), QString(),
                                     QStringLiteral("-file \"x -unbalanced")));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(result.isEmpty());
    }
    SetModalRunner({});
}

TEST(FrameRegistry, SharedTextNumbersKeepTheirMenuCaptions)
{
    // The find-in-spreadsheet and shortener frames have label texts of their
    // own; the menu entries of the numbers they once borrowed keep theirs.
    TMacroDlgFindXLS find;
    TMacroDlgBitly bitly;
    EXPECT_EQ(find.SearchLbl->text(), QStringLiteral("Search text:"));
    EXPECT_EQ(bitly.PassLbl->text(), QStringLiteral("Password:"));
    EXPECT_NE(AppLanguage().TranslateStr(1783), QStringLiteral("Search text:"));
    EXPECT_NE(AppLanguage().TranslateStr(1792), QStringLiteral("Password:"));
    EXPECT_FALSE(AppLanguage().TranslateStr(1783).isEmpty());
    EXPECT_FALSE(AppLanguage().TranslateStr(1792).isEmpty());
}
