#!/bin/sh
# on_private_display.sh PROGRAM [ARGS...]
# Runs a display test on an X server of its own: a private Xvfb on the first
# free display number (-displayfd), reached only through a fresh cookie, so
# display tests run side by side without sharing focus, grabs, the clipboard
# or the keyboard's state. The server ends with the test; the test's exit
# status is the launcher's. The test gets a runtime folder of its own as well,
# so the programs of two tests never find each other's instance lock, socket
# or named events (a -shutdown sent by one test would end the other's program).
set -u

dir=$(mktemp -d "${TMPDIR:-/tmp}/bvx-display.XXXXXX") || exit 1
auth="$dir/Xauthority"
xvfb_pid=

cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The server reads every cookie of its file whatever display it names; the
# clients look theirs up by number, added once the server has told it.
: >"$auth" && chmod 600 "$auth" || exit 1
cookie=$(mcookie) || exit 1
xauth -q -f "$auth" add :0 . "$cookie" || exit 1

# The server gets SIGTERM should the launcher be killed outright.
pdeath=
if command -v setpriv >/dev/null 2>&1; then
    pdeath="setpriv --pdeathsig TERM"
fi
$pdeath Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" \
    3>"$dir/display" 2>"$dir/server.log" &
xvfb_pid=$!

# Up to 30 s for the display number (a loaded machine starts servers slowly).
tries=0
while :; do
    number=$(sed -n 1p "$dir/display" 2>/dev/null)
    if [ -n "$number" ] && [ "$(wc -l <"$dir/display")" -ge 1 ]; then
        break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "on_private_display: Xvfb ended before it took a display:" >&2
        cat "$dir/server.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 600 ]; then
        echo "on_private_display: Xvfb took no display within 30 s" >&2
        exit 1
    fi
    sleep 0.05
done

xauth -q -f "$auth" add ":$number" . "$cookie" || exit 1
mkdir -m 700 "$dir/runtime" || exit 1
DISPLAY=":$number"
XAUTHORITY="$auth"
XDG_RUNTIME_DIR="$dir/runtime"
export DISPLAY XAUTHORITY XDG_RUNTIME_DIR

"$@"
status=$?
exit $status
