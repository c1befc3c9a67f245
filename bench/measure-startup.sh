#!/usr/bin/env bash
# Measures the program's start-up and memory under Xvfb with kvx_map_watcher, on
# an ordinary start (not the first start): the English language is stored in a
# fresh home folder first. Extra arguments go to the watcher (--runs, --warmup,
# --settle, --frame-pixel).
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
exec xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/bench/kvx_map_watcher" --language english.so "$@" -- "$build/program/KVX Divaderar"
