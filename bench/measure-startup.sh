#!/usr/bin/env bash
# Measures the program's start-up and memory under Xvfb with kvx_map_watcher, on
# an ordinary start (not the first start): the English language is stored in a
# fresh home folder first. On the same X server, the minimal Qt 6 window
# (kvx_minimal_window), the yardstick, is measured the same way just before the
# program, in each of several rounds, so that both see the same load. The last
# lines give each round's ratio of the medians and the median ratio of all
# rounds. Extra arguments go to the watcher (--runs, --warmup, --settle,
# --frame-pixel).
#
#   KVX_ROUNDS=3 bench/measure-startup.sh [build folder] [watcher options...]
set -euo pipefail
build="${1:-build}"
[ $# -gt 0 ] && shift
build="$(cd "$build" && pwd)"
rounds="${KVX_ROUNDS:-3}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
watcher="$build/bench/kvx_map_watcher"
args=("$@")
inner="for round in \$(seq $rounds); do \
echo \"== round \$round: minimal Qt 6 window\"; \"$watcher\" ${args[*]:-} -- \"$build/bench/kvx_minimal_window\" && \
echo \"== round \$round: KVX Divaderar\"; \"$watcher\" --language english.so ${args[*]:-} -- \"$build/program/KVX Divaderar\"; \
done"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$inner" | tee "$home/log" || status=$?
# "median of N runs: mapped after A ms, first frame after F ms, VmRSS R MiB ..."
awk '
/^== round/ { program = ($NF == "window") ? "window" : "kvx" }
/^median of/ {
    map[program] = $7; frame[program] = $12; rss[program] = $15
    if (program == "kvx") {
        n++; mapRatio[n] = map["kvx"] / map["window"]; frameRatio[n] = frame["kvx"] / frame["window"]
        kvxRss[n] = rss["kvx"]; windowRss[n] = rss["window"]
        printf "round %d: KVX / minimal window: mapped %.2f x, first frame %.2f x; VmRSS %.1f MiB against %.1f MiB\n",
            n, mapRatio[n], frameRatio[n], rss["kvx"], rss["window"]
    }
}
function median(a, k,   i, j, t, b) {
    for (i = 1; i <= k; i++) b[i] = a[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return (k % 2) ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2
}
END {
    if (n) printf "median of %d rounds: mapped %.2f x the minimal window, first frame %.2f x; VmRSS %.1f MiB (minimal window %.1f MiB)\n",
        n, median(mapRatio, n), median(frameRatio, n), median(kvxRss, n), median(windowRss, n)
}' "$home/log"
exit "${status:-0}"
