/*
 * Collects service names by running an Avahi poll loop on the calling thread until a shared record
 * says the browsing is done or the time is up. BrowseServiceNames keeps that record on its stack
 * and passes its address to both callbacks, which Avahi runs on this same thread, so the record
 * needs no lock. The callbacks add names and set Done; the loop looks at Done between steps. The
 * browser is freed before its client and the client before the poll, as each depends on the next.
 */
#include "platform/desktop/avahi_browse.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <algorithm>
#include <chrono>

namespace bvx
{

namespace
{

struct TBrowse {
    AvahiSimplePoll *Poll = nullptr;
    std::vector<std::string> Names;
    std::size_t MaxNames = 0;
    bool Done = false;
};

void OnBrowse(AvahiServiceBrowser *, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent Event, const char *Name,
              const char *, const char *, AvahiLookupResultFlags, void *Data)
{
    auto *b = static_cast<TBrowse *>(Data);
    switch (Event) {
    case AVAHI_BROWSER_NEW:
        // One computer shows up once per interface and protocol.
        if (Name && std::find(b->Names.begin(), b->Names.end(), Name) == b->Names.end()) {
            b->Names.emplace_back(Name);
            if (b->Names.size() >= b->MaxNames)
                b->Done = true;
        }
        break;
    // A failure ends the browsing like a complete list does; names found before it are still
    // returned.
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_FAILURE:
        b->Done = true;
        break;
    default:
        break;
    }
}

// Avahi can call this before avahi_client_new has returned, so it works through Data alone.
void OnClient(AvahiClient *, AvahiClientState State, void *Data)
{
    auto *b = static_cast<TBrowse *>(Data);
    if (State == AVAHI_CLIENT_FAILURE)
        b->Done = true;
}

} // namespace

std::vector<std::string> BrowseServiceNames(const char *Type, int TimeoutMs, std::size_t MaxNames,
                                            const std::function<bool()> &Stop)
{
    TBrowse b;
    b.MaxNames = MaxNames;
    // Answered here because OnBrowse tests the limit only after adding a name, so a limit of 0
    // would still yield one.
    if (MaxNames == 0)
        return {};
    b.Poll = avahi_simple_poll_new();
    if (!b.Poll)
        return {};
    int error = 0;
    // Without a daemon the client fails at once: no waiting for one to start.
    AvahiClient *client = avahi_client_new(avahi_simple_poll_get(b.Poll), AvahiClientFlags(0), OnClient, &b, &error);
    AvahiServiceBrowser *browser = nullptr;
    if (client)
        browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, Type, nullptr,
                                            AvahiLookupFlags(0), OnBrowse, &b);
    if (browser) {
        using TClock = std::chrono::steady_clock;
        const TClock::time_point end = TClock::now() + std::chrono::milliseconds(TimeoutMs);
        while (!b.Done && !(Stop && Stop())) {
            // With TimeoutMs 250 and no events the waits are about 100, 100 and 50 ms. Less than a
            // millisecond rounds down to 0 and ends the loop.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now()).count();
            if (left <= 0)
                break;
            // Short steps, so that Stop is looked at often.
            if (avahi_simple_poll_iterate(b.Poll, int(std::min<long long>(left, 100))) != 0)
                break;
        }
        avahi_service_browser_free(browser);
    }
    if (client)
        avahi_client_free(client);
    avahi_simple_poll_free(b.Poll);
    return b.Names;
}

} // namespace bvx
