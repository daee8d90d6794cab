// The network computer search over a neighbourhood tree of test entries,
// and over the local network's announcements (none without a daemon).
#include "dialogs/network_search.h"

#include "support/wait_events.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Containers by name ("" the top level) and their entries.
class TFixtureTree : public INetworkNeighbourhood
{
public:
    // The key is the container's RemoteName exactly as written. A container without a key gives an
    // empty vector, which ends the descent there.
    QMap<QString, std::vector<TNetworkResource>> Tree;
    std::vector<TNetworkResource> Enumerate(const TNetworkResource *Container, const std::function<bool()> &) override
    {
        return Tree.value(Container ? Container->RemoteName : QString());
    }
};

TNetworkResource Server(const char *Name)
{
    // The two flags tell a computer from a container; an entry with neither, like the share in the
    // first test, is not listed and not entered.
    return {QString::fromLatin1(Name), true, false};
}

TNetworkResource Container(const char *Name)
{
    return {QString::fromLatin1(Name), false, true};
}

// RunSearch() stores references to this object in the thread's callbacks, so it has to live until
// Done is set.
struct TRun {
    QStringList Names, IPs;
    bool Done = false;
};

void RunSearch(TNetworkSearchThread &Thread, TRun &Run)
{
    Thread.OnComputerFound = [&Run](int Index, const QString &Name, const QString &IP) {
        // The index is compared before the name is appended: the first computer must come as 0,
        // the next as 1, without gaps.
        EXPECT_EQ(Index, Run.Names.size());
        Run.Names << Name;
        Run.IPs << IP;
    };
    Thread.OnTerminate = [&Run] { Run.Done = true; };
    // The qualified name picks the Start() of the base without arguments, not the one with two
    // callbacks used in the last test. Both handlers are set before it, so no result is missed.
    Thread.TThreadEx::Start();
    ASSERT_TRUE(test::WaitWithEvents([&Run] { return Run.Done; }));
}

} // namespace

TEST(NetworkSearch, ListsEachComputerOnceDepthFirstWithItsAddress)
{
    auto tree = std::make_unique<TFixtureTree>();
    // The walk enters workgroup first and lists alpha, then beta from inner, before it returns to
    // localhost at the top level. In office, ALPHA is already known, so only gamma is added.
    tree->Tree[QString()] = {Container("workgroup"), Server("\\\\localhost"), Container("office")};
    tree->Tree[QStringLiteral("workgroup")] = {Server("\\\\alpha"), {QStringLiteral("\\\\alpha\\share"), false, false},
                                               Container("inner")};
    tree->Tree[QStringLiteral("inner")] = {Server("\\\\beta")};
    // Found in two containers, listed once; the name's case does not count.
    tree->Tree[QStringLiteral("office")] = {Server("\\\\ALPHA"), Server("\\\\gamma")};
    TNetworkSearchThread search(false, std::move(tree));
    // The system resolves localhost; beta cannot be resolved and is listed
    // with an empty address.
    search.Resolve = [](const QString &Host) {
        if (Host == QLatin1String("localhost"))
            return ResolveIPv4(Host);
        // The keys have no leading backslashes: the resolver gets the bare host, while the list
        // keeps the full name. For beta the map's value() gives an empty string.
        return QMap<QString, QString>{{QStringLiteral("alpha"), QStringLiteral("10.0.0.1")},
                                      {QStringLiteral("gamma"), QStringLiteral("10.0.0.3")}}
            .value(Host);
    };
    TRun run;
    RunSearch(search, run);
    EXPECT_EQ(run.Names, (QStringList{QStringLiteral("\\\\alpha"), QStringLiteral("\\\\beta"),
                                       QStringLiteral("\\\\localhost"), QStringLiteral("\\\\gamma")}));
    EXPECT_EQ(run.IPs, (QStringList{QStringLiteral("10.0.0.1"), QString(), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("10.0.0.3")}));
    EXPECT_EQ(search.FoundComputersCount(), 4);
    EXPECT_EQ(search.GetComputerName(1), QStringLiteral("\\\\beta"));
    EXPECT_EQ(search.GetComputerIP(2), QStringLiteral("127.0.0.1"));
    // Valid indexes run from 0 to 3; one past the end and a negative one both give an empty
    // string.
    EXPECT_EQ(search.GetComputerName(4), QString());
    EXPECT_EQ(search.GetComputerIP(-1), QString());
}

TEST(NetworkSearch, FindFirstEndsOnceTwoAreListed)
{
    auto tree = std::make_unique<TFixtureTree>();
    tree->Tree[QString()] = {Server("\\\\a"), Server("\\\\b"), Server("\\\\c")};
    TNetworkSearchThread search(true, std::move(tree));
    // No address is found for any host, yet the computers still count towards the two that end the
    // search.
    search.Resolve = [](const QString &) { return QString(); };
    TRun run;
    RunSearch(search, run);
    EXPECT_EQ(run.Names, (QStringList{QStringLiteral("\\\\a"), QStringLiteral("\\\\b")}));
}

TEST(NetworkSearch, ResolverAndTheLocalNetwork)
{
    EXPECT_EQ(ResolveIPv4(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveIPv4(QStringLiteral("10.1.2.3")), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ResolveIPv4(QString()), QString());
    // The search the program installs ends, with or without a daemon.
    TNetworkSearchThread search(false);
    QStringList found;
    bool done = false;
    search.Start([&found](const QString &Name) { found << Name; }, [&done] { done = true; });
    // The number of computers depends on the network and may be zero, so what is checked is that
    // the search ends within the limit and that found names start with two backslashes.
    ASSERT_TRUE(test::WaitWithEvents([&done] { return done; }, 30000));
    for (const QString &n : found)
        EXPECT_TRUE(n.startsWith(QLatin1String("\\\\"))) << n.toStdString();
}
