# Shared by scripts/run, scripts/test and scripts/bench: package install and build.
# shellcheck shell=bash

BVX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bvx_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of scripts/packages.txt that are missing; runs
# apt-get update only when something has to be installed.
bvx_install_packages() {
    local wanted missing=() pkg status
    # One name a line; "#" starts a comment, blanks and CRs are ignored.
    wanted=$(sed -e 's/#.*//' -e 's/\r//g' "$BVX_ROOT/scripts/packages.txt")
    for pkg in $wanted; do
        # Captured rather than piped: with pipefail a reader that stops early
        # could make an installed package look missing.
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        if [[ $status != *"install ok installed"* ]]; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        bvx_sudo apt-get update -qq
        bvx_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# bvx_build <dir> <cmake args...>; BVX_JOBS caps the parallel compiles (all
# cores by default), for machines that build several trees at once.
bvx_build() {
    local dir=$1; shift
    cmake -S "$BVX_ROOT" -B "$BVX_ROOT/$dir" -G Ninja "$@"
    cmake --build "$BVX_ROOT/$dir" -j"${BVX_JOBS:-$(nproc)}"
}

# bvx_install_desktop_entry <program>: the program's icon (every size and the
# drawing) and its menu entry for the current user, under the XDG data folder.
bvx_install_desktop_entry() {
    local program=$1 data=${XDG_DATA_HOME:-$HOME/.local/share} png size
    for png in "$BVX_ROOT"/data/icons/hicolor/*/apps/brevantix.png; do
        size=$(basename "$(dirname "$(dirname "$png")")")
        install -D -m 0644 "$png" "$data/icons/hicolor/$size/apps/brevantix.png"
    done
    install -D -m 0644 "$BVX_ROOT/data/icons/brevantix.svg" "$data/icons/hicolor/scalable/apps/brevantix.svg"
    mkdir -p "$data/applications"
    # The program's path as one quoted Exec argument: \, ", ` and $ escaped
    # for the argument, then every backslash once more for the file's strings.
    local exec=$program line
    exec=${exec//\\/\\\\}
    exec=${exec//\"/\\\"}
    exec=${exec//\`/\\\`}
    exec=${exec//\$/\\\$}
    exec=${exec//\\/\\\\}
    while IFS= read -r line; do
        if [ "$line" = "Exec=@BVX_PROGRAM@" ]; then
            printf 'Exec="%s"\n' "$exec"
        else
            printf '%s\n' "$line"
        fi
    done <"$BVX_ROOT/data/brevantix.desktop.in" >"$data/applications/brevantix.desktop.new"
    mv -f "$data/applications/brevantix.desktop.new" "$data/applications/brevantix.desktop"
}
