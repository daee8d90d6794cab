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

# bvx_build <dir> <cmake args...>
bvx_build() {
    local dir=$1; shift
    cmake -S "$BVX_ROOT" -B "$BVX_ROOT/$dir" -G Ninja "$@"
    cmake --build "$BVX_ROOT/$dir" -j"$(nproc)"
}
