#!/usr/bin/env bash
# The processor time of a start under Xvfb, which the load of a shared machine
# disturbs far less than its wall time. The programs are started in turn, round
# after round; once a program's main thread has waited in poll() for events
# through four looks 50 ms apart (its first screen is drawn), the on-CPU time of
# all its threads (/proc/PID/task/*/schedstat) is read and the program ended.
# The English language is stored in a fresh home folder first, so that each start
# is an ordinary one. Prints each program's median and its ratio to the first,
# the minimal Qt 6 window.
#
#   bench/measure-start-cpu.sh [build folder] [rounds] [other program...]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
rounds="${2:-15}"
shift $(($# > 2 ? 2 : $#))
programs=("$build/bench/kvx_minimal_window" "$build/program/KVX Divaderar" "$@")
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cat > "$home/start.sh" << 'ONE_START'
#!/usr/bin/env bash
# The on-CPU microseconds of one start of "$1" until it waits for events.
"$1" > /dev/null 2>&1 &
pid=$!
idle=0
for _ in $(seq 400); do
    sleep 0.05
    call=$(cut -d' ' -f1 "/proc/$pid/syscall" 2> /dev/null || echo gone)
    [ "$call" = gone ] && break
    if [ "$call" = 7 ] || [ "$call" = 271 ]; then idle=$((idle + 1)); else idle=0; fi
    [ "$idle" -ge 4 ] && break
done
total=0
for stat in /proc/"$pid"/task/*/schedstat; do
    total=$((total + $(cut -d' ' -f1 "$stat" 2> /dev/null || echo 0)))
done
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
if [ "$idle" -ge 4 ]; then echo $((total / 1000)); else echo failed; fi
ONE_START
chmod +x "$home/start.sh"

printf '%s\n' "${programs[@]}" > "$home/programs"
cat > "$home/rounds.sh" << ROUNDS
#!/usr/bin/env bash
"$build/bench/kvx_map_watcher" --language english.so --runs 1 --warmup 0 -- \
    "$build/bench/kvx_minimal_window" > /dev/null
mapfile -t programs < "$home/programs"
for _ in \$(seq $rounds); do
    line=""
    for program in "\${programs[@]}"; do line="\$line \$("$home/start.sh" "\$program")"; done
    echo "\$line"
done
ROUNDS
chmod +x "$home/rounds.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$home/rounds.sh" > "$home/times"

awk -v names="$home/programs" '
BEGIN { while ((getline name < names) > 0) label[++n] = name }
{ for (k = 1; k <= n; k++) if ($k != "failed") t[k, ++c[k]] = $k }
function median(k,   i, j, x, a) {
    for (i = 1; i <= c[k]; i++) a[i] = t[k, i]
    for (i = 1; i <= c[k]; i++) for (j = i + 1; j <= c[k]; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
    return a[int((c[k] + 1) / 2)]
}
END {
    for (k = 1; k <= n; k++) m[k] = median(k)
    for (k = 1; k <= n; k++)
        printf "%7.1f ms on the processor (%.2f x the first, median of %d starts)  %s\n", m[k] / 1000, m[k] / m[1], c[k], label[k]
}' "$home/times"
