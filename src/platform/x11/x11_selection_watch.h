#pragma once
// Sees, through a native event filter on the program's X connection, when
// another client fetches the data of the CLIPBOARD selection the program owns.
// A paste has taken the data once such a request came in.

#include <cstdint>

namespace bvx::x11 {

// Requests for clipboard data that the program's content holds (not its list
// of targets, nor a format it refuses) seen so far; installs the filter on
// first use. 0 without an X connection.
uint64_t ClipboardFetchCount();
// Processes events until a request beyond Since comes in and its answer has
// reached the display server; false when TimeoutMs passes first or there is
// no X connection.
bool WaitForClipboardFetch(uint64_t Since, int TimeoutMs);
// Processes events until the server names a window of the program's own
// connection as the owner of CLIPBOARD, so that a paste now gets the data just
// placed; false when TimeoutMs passes first or there is no X connection.
bool WaitForClipboardOwned(int TimeoutMs);
// Processes the events pending now (requests for the clipboard's data among
// them); the answers have reached the display server when it returns.
void ServeClipboardRequests();

} // namespace bvx::x11
