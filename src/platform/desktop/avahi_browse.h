#pragma once
// Services announced on the local network (DNS-SD over multicast DNS), as
// the Avahi daemon lists them. Without a running daemon nothing is found.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bvx
{

// The instance names of the services of Type (such as "_smb._tcp"), each
// once, in the order found: browsing ends when the daemon has listed all it
// knows, after TimeoutMs, once MaxNames are found, or when Stop answers true.
std::vector<std::string> BrowseServiceNames(const char *Type, int TimeoutMs, std::size_t MaxNames,
                                            const std::function<bool()> &Stop);

} // namespace bvx
