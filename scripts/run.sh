#!/usr/bin/env bash
# Builds the program, installs it for the current user (into ~/.local, or the
# prefix KVX_PREFIX names) when it isn't installed there yet or the build has
# changed since (or KVX_REINSTALL=1 asks for it), and starts the installed
# program. The first start after an installation lets the user pick a language
# and removes the others.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

prefix="${KVX_PREFIX:-$HOME/.local}"
folder_below_prefix="$(sed -n 's/^KVX_INSTALL_FOLDER:[A-Z]*=//p' build/CMakeCache.txt)"
program="$prefix/${folder_below_prefix:-lib/kvx-divaderar}/KVX Divaderar"
# One stamp per prefix: the time of the last installation from this build.
stamp="build/install-stamps/$(printf '%s' "$prefix" | md5sum | cut -c1-16)"
if [ "${KVX_REINSTALL:-0}" = 1 ] || [ ! -x "$program" ] || [ ! -e "$stamp" ] ||
    [ -n "$(find build/program -newer "$stamp" -print -quit)" ]; then
    cmake --install build --prefix "$prefix"
    mkdir -p build/install-stamps
    touch "$stamp"
fi
exec "$program" "$@"
