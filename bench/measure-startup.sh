#!/usr/bin/env bash
# Measures the program's start-up and memory under Xvfb with kvx_map_watcher, on
# an ordinary start (not the first start): the English language is stored in a
# fresh home folder first. In the same run, on the same X server, the minimal Qt 6
# window (kvx_minimal_window) is measured the same way as the yardstick. Extra
# arguments go to the watcher (--runs, --warmup, --settle, --frame-pixel).
#
#   bench/measure-startup.sh [build folder] [watcher options...]
set -euo pipefail
build="${1:-build}"
[ $# -gt 0 ] && shift
build="$(cd "$build" && pwd)"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
watcher="$build/bench/kvx_map_watcher"
args=("$@")
inner="echo '== minimal Qt 6 window'; \"$watcher\" ${args[*]:-} -- \"$build/bench/kvx_minimal_window\" && \
echo '== KVX Divaderar'; \"$watcher\" --language english.so ${args[*]:-} -- \"$build/program/KVX Divaderar\""
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$inner"
