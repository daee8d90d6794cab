#include "platform/ipc/named_objects.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

using namespace bvx;

namespace {

class NamedObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSaved = qgetenv("XDG_RUNTIME_DIR");
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()).constData(), 1);
    }
    void TearDown() override
    {
        if (fSaved.isNull())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", fSaved.constData(), 1);
    }
    QTemporaryDir fRuntime;
    QByteArray fSaved;
};

} // namespace

TEST_F(NamedObjects, PrivateFolderAndNames)
{
    const QString folder = NamedObjectFolder();
    EXPECT_EQ(folder, fRuntime.path() + "/brevantix");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Names cannot leave the folder.
    auto e = CreateGlobalEvent("../../escape/x", true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(QDir(fRuntime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"brevantix"}));
    EXPECT_FALSE(QFileInfo::exists(fRuntime.path() + "/escape"));
}

TEST_F(NamedObjects, MutexExcludesOtherHolders)
{
    auto first = CreateGlobalMutex("Global\\BvxTestMutex", true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Owned());
    // The same object without the namespace prefix, from another process.
    const pid_t child = fork();
    if (child == 0) {
        TNamedMutex other("BvxTestMutex");
        _exit(other.Acquire(0) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    TNamedMutex second("BvxTestMutex");
    EXPECT_FALSE(second.Acquire(0));
    first->Release();
    EXPECT_TRUE(second.Acquire(0));
    auto third = CreateGlobalMutex("BvxTestMutex", true);
    EXPECT_FALSE(third->Owned());
}

TEST_F(NamedObjects, ManualAndAutoResetEvents)
{
    auto manual = CreateGlobalEvent("BvxManual", true, true);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->Created());
    EXPECT_TRUE(manual->WaitFor(0));
    EXPECT_TRUE(manual->WaitFor(0));
    manual->ResetEvent();
    EXPECT_FALSE(manual->WaitFor(0));
    // Opening an existing event keeps its state.
    manual->SetEvent();
    auto again = CreateGlobalEvent("BvxManual", true, false);
    EXPECT_FALSE(again->Created());
    EXPECT_TRUE(again->WaitFor(0));

    auto autoReset = CreateGlobalEvent("BvxAuto", false, false);
    EXPECT_FALSE(autoReset->WaitFor(0));
    TNamedEvent peer("BvxAuto", false);
    peer.SetEvent();
    EXPECT_TRUE(autoReset->WaitFor(0));
    EXPECT_FALSE(autoReset->WaitFor(0));
    EXPECT_FALSE(peer.WaitFor(0));
}

TEST_F(NamedObjects, WaiterWakesOnSignal)
{
    auto waiter = CreateGlobalEvent("BvxWake", false, false);
    bool woke = false;
    std::thread t([&] { woke = waiter->WaitFor(-1); });
    TNamedEvent signaller("BvxWake", false);
    signaller.SetEvent();
    t.join();
    EXPECT_TRUE(woke);
}

// Without a runtime folder the objects go to the temporary folder. A name
// there taken by someone else (a link, or another user's folder) must not
// make every start look like a second instance: a private folder of the
// user's own is used instead, the same one for each of the user's processes.
TEST_F(NamedObjects, AForeignFolderInTheTemporaryFolderIsNotUsed)
{
    QTemporaryDir tmp, cache, elsewhere;
    const QByteArray savedTmp = qgetenv("TMPDIR"), savedCache = qgetenv("XDG_CACHE_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", QFile::encodeName(tmp.path()).constData(), 1);
    setenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()).constData(), 1);
    struct TRestore {
        QByteArray Tmp, Cache;
        ~TRestore()
        {
            for (const auto &[name, value] : {std::pair{"TMPDIR", &Tmp}, std::pair{"XDG_CACHE_HOME", &Cache}})
                if (value->isNull())
                    unsetenv(name);
                else
                    setenv(name, value->constData(), 1);
        }
    } restore{savedTmp, savedCache};
    const QString usual = tmp.path() + QStringLiteral("/brevantix-%1").arg(getuid());

    // Free: the usual name, made private; nothing to tell.
    EXPECT_EQ(NamedObjectFolder(), usual);
    EXPECT_TRUE(NamedObjectFolderSwitch().Used.isEmpty());
    ASSERT_TRUE(QDir(usual).removeRecursively());

    const struct {
        const char *Name;
        std::function<bool()> Take;
    } cases[] = {
        {"a link to another folder",
         [&] { return QFile::link(elsewhere.path(), usual); }},
        {"another user's folder",
         [&] {
             // Only root can give a folder away.
             return geteuid() == 0 && QDir().mkdir(usual) &&
                    chown(QFile::encodeName(usual).constData(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(usual);
        QDir(usual).removeRecursively();
        QFile::remove(cache.filePath(QStringLiteral("brevantix/runtime-folder")));
        if (!c.Take())
            continue;
        const QString folder = NamedObjectFolder();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_NE(folder, usual);
        EXPECT_TRUE(folder.startsWith(usual + u'-')) << folder.toStdString();
        // What the window tells the user names both folders.
        EXPECT_EQ(NamedObjectFolderSwitch().Usual, usual);
        EXPECT_EQ(NamedObjectFolderSwitch().Used, folder);
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Every process of the user finds the same folder.
        EXPECT_EQ(NamedObjectFolder(), folder);
        // And the single-instance lock works in it.
        TNamedMutex first(QStringLiteral("instance"));
        ASSERT_TRUE(first.Acquire(0));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).contains(QStringLiteral("instance.mutex")));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}
