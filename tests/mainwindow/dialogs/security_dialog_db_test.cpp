// "Users and groups..." on a folder of a phrase database on the MariaDB and
// Firebird servers of the test run: the rights set in the permissions window
// are written to the server's rights rows; rights that would lock the user
// out are refused with a message and nothing reaches the server.
#include "mainwindow/dialogs/security_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class PermissionsOnServers : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        auto s = ServerFor(GetParam(), fHome.Home.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        fServer = *s;
        ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        Open();
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return IDYES;
        });
    }
    void TearDown() override
    {
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
    }
    // A window with the server's database added as a phrase file.
    void Open()
    {
        fWnd.reset();
        fWnd = fHome.StartWindow();
        fWnd->resize(1280, 800);
        fWnd->show();
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        // The program opens it again on its own once its list holds it.
        fFile = nullptr;
        for (TCustomQozData *n = main.FirstChild(); n && !fFile; n = n->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(n); f && f->Description() == QLatin1String("Team phrases"))
                fFile = f;
        if (!fFile)
            fFile = static_cast<TQozFile *>(
                main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        if (!fFile->SQLConnected())
            fFile->SetLocation(QStringLiteral("0%1|").arg(GetParam()) + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
        fUser = main.GetUserName();
    }
    TCustomQozFolder *FolderNamed(const QString &Name) const
    {
        for (TCustomQozData *n = fFile->FirstChild(); n; n = n->NextData())
            if (n->AsFolder() && n->Description() == Name)
                return n->AsFolder();
        return nullptr;
    }
    void Select(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        SettleEvents();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, true), 0);
        SettleEvents();
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }
    // The user rows of Folder's rights as the server holds them: "name=rights".
    QStringList ServerUserRights(TCustomQozData *Folder) const
    {
        QStringList out;
        TDBQuery &q = *fFile->Query();
        q.ClearParams();
        q.SetParam(QStringLiteral("id"), Folder->GetIDStrNoReg());
        // The name column is "value", quoted where Firebird made it so.
        const QString name = GetParam() == dtFirebird ? QStringLiteral("u.\"value\"") : QStringLiteral("u.value");
        q.Open(QStringLiteral("SELECT %1, d.rights FROM datausers d JOIN users u ON u.uid = d.uid WHERE d.id = :id")
                   .arg(name));
        for (; !q.Eof(); q.Next())
            out << q.Field(0).toString().trimmed().toLower() + u'=' + q.Field(1).toString().trimmed();
        q.Close();
        out.sort();
        return out;
    }
    // "Users and groups..." with the dialog's rows set by Rows.
    void SetRights(const std::function<void(TSecurityDialog &)> &Rows)
    {
        QAction *more = fWnd->NamedAction(QStringLiteral("PrivateMoreAct"));
        ASSERT_TRUE(more && more->isEnabled());
        SetModalRunner([&](QDialog &D) {
            auto *dlg = qobject_cast<TSecurityDialog *>(&D);
            if (!dlg)
                return int(mrCancel);
            Rows(*dlg);
            return int(mrOk);
        });
        more->trigger();
        SetModalRunner({});
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError, fUser;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fMessages;
};

} // namespace

TEST_P(PermissionsOnServers, RightsSetInTheWindowReachTheServerAndALockOutReachesNothing)
{
    TCustomQozFolder *folder =
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Shared"), QString(), false)->AsFolder();
    folder->SaveAllSQL(true);
    ASSERT_TRUE(fFile->AcceptChanges(false, false));
    Select(folder);
    // Read by everyone, written by the user and bob.
    SetRights([](TSecurityDialog &D) {
        D.Sections()[0]->SetSectionData(TPermSection::pkEveryone, 0, QString());
        D.AddSection()->SetSectionData(TPermSection::pkCurrentUser, 1, QString());
        D.AddSection()->SetSectionData(TPermSection::pkUser, 1, QStringLiteral("bob"));
    });
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();

    // The server holds a row for each writer.
    const QStringList stored = ServerUserRights(folder);
    QStringList names;
    for (const QString &row : stored)
        names << row.section(u'=', 0, 0);
    EXPECT_TRUE(names.contains(QStringLiteral("bob"))) << stored.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(fUser.toLower())) << stored.join(u'|').toStdString();
    EXPECT_EQ(folder->Permissions()->ReadUsers(), QStringLiteral("*"));

    // Only bob may write: the user would lose the folder, so nothing changes.
    folder->Permissions()->SetOwner(QStringLiteral("somebody-else"));
    Select(folder);
    fMessages.clear();
    SetRights([](TSecurityDialog &D) {
        for (int i = int(D.Sections().size()) - 1; i > 0; --i)
            D.DeleteSection(D.Sections()[i]);
        D.Sections()[0]->SetSectionData(TPermSection::pkUser, 1, QStringLiteral("bob"));
    });
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'|').toStdString();
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("could no longer change"))) << fMessages[0].toStdString();
    EXPECT_EQ(ServerUserRights(folder), stored) << "the refused rights never reached the server";
}

INSTANTIATE_TEST_SUITE_P(Servers, PermissionsOnServers, ::testing::Values(dtMySQL, dtFirebird), DriverName);
