#pragma once
// The real program with what an update needs around it: a tray, the
// desktop's notices on a private bus, a setup signed by the test maker on a
// local update server. Include it before the X11 headers.
#include "update_server.h"

#include "support/config_edit.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/test_signers.h"
#include "support/tray_host.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bvx::test
{

class TUpdatingProgram
{
public:
    TUpdatingProgram() : Notices(fBus.Address())
    {
        if (Signers.ok && Signers.Sign(Signers.deb, Signers.own, SignedSetup()))
            Server = std::make_unique<TUpdateServer>(TestSigners::ReadAll(SignedSetup()).toStdString());
        Run.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), fBus.Address());
    }

    // Which part of the set-up is missing, if any.
    ::testing::AssertionResult Ready() const
    {
        if (!fTray.Valid())
            return ::testing::AssertionFailure() << "no tray";
        if (fBus.Address().isEmpty() || !Notices.Valid())
            return ::testing::AssertionFailure() << "no notification service";
        if (!Server)
            return ::testing::AssertionFailure() << "no signed setup";
        if (!Run.Valid())
            return ::testing::AssertionFailure() << "no private folders";
        return ::testing::AssertionSuccess();
    }

    // The notification area the program's icon docks in.
    TTrayHost &Tray() { return fTray; }

    QString SignedSetup() const { return Signers.Path(QStringLiteral("setup.deb.p7m")); }

    // Cond once it holds, false when the program ended or a minute passed.
    bool Wait(const std::function<bool()> &Cond, int Ms = 60000)
    {
        return WaitFor([&] {
            QCoreApplication::processEvents();
            return !Run.Running() || Cond();
        }, Ms) && Cond();
    }
    bool WaitLog(const QString &Text)
    {
        const bool seen = Wait([&] { return Run.LogText().contains(Text); });
        if (!seen)
            ADD_FAILURE() << "not logged: " << Text.toStdString() << "\n" << Run.LogText().toStdString();
        return seen;
    }
    // The id of the last notice whose text holds Text; 0 none.
    quint32 NoticeWith(const QString &Text) const
    {
        quint32 id = 0;
        for (const auto &n : Notices.Notices())
            if (n.Body.contains(Text))
                id = n.Id;
        return id;
    }

    // A new user's first start and end; then the user's update settings,
    // with the test maker as the signer, go into the settings it wrote.
    ::testing::AssertionResult FirstStartThenSet(std::vector<std::pair<QString, QString>> General)
    {
        if (!Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
            !WaitLog(QStringLiteral("First ready")))
            return ::testing::AssertionFailure() << "the first start did not get ready";
        if (Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}) != 0 ||
            !Run.Process().waitForFinished(30000))
            return ::testing::AssertionFailure() << "the first start did not end";
        General.insert(General.end(), {{QStringLiteral("UpdateRoot"), Server->Base() + QStringLiteral("/updates.xml")},
                                       {QStringLiteral("SetupCAFile"), Signers.rootCert},
                                       {QStringLiteral("SetupCRLFile"), Signers.crl}});
        if (!SetGeneral(Run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")), General))
            return ::testing::AssertionFailure() << "the settings were not written";
        return ::testing::AssertionSuccess();
    }

private:
    TTrayHost fTray;
    TPrivateSessionBus fBus;

public:
    TFakeNotifications Notices;
    TestSigners Signers;
    std::unique_ptr<TUpdateServer> Server;
    TProgramRun Run;
};

} // namespace bvx::test
