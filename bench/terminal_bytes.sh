#!/usr/bin/env bash
# Bytes the real terminal receives while a whole run works through its long
# stages (gathering, sorting, saving, composing), for databases of several
# sizes. The screen is shown at most every 40 ms, so the count should stay
# about the same whatever the number of records.
#
#   bench/terminal_bytes.sh [BUILD-DIR]     (default build/release)
#
# Needs tmux. Prints one line per database size.
set -eu

build=${1:-build/release}
program=$build/src/talverine
synth=$build/tools/talverine-synth
[[ -x $program && -x $synth ]] || { echo "build the release first: make release" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }

work=$(mktemp -d)
socket="talverine-bytes-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

wait_for() {  # text
    local deadline=$((SECONDS + 120))
    until tmx capture-pane -p -t bytes | grep -qF -- "$1"; do
        ((SECONDS < deadline)) || { echo "the screen never showed: $1" >&2; exit 1; }
        sleep 0.05
    done
}

for count in 1000 8000 32767; do
    "$synth" --count "$count" --seed 1 "$work/db$count" >/dev/null
    tmx -u new-session -d -s bytes -x 80 -y 25 \
        "env TERM=xterm-256color LANG=C.UTF-8 $program $work/db$count"
    wait_for "Main Menu"
    : >"$work/out"
    tmx pipe-pane -o -t bytes "cat >>$work/out"
    start=$(date +%s%N)
    tmx send-keys -t bytes E
    wait_for "<Esc> to exit"
    end=$(date +%s%N)
    sleep 0.2
    tmx pipe-pane -t bytes
    printf '%6d individuals: %8d bytes to the terminal from Execution to the report, %5d ms\n' \
        "$count" "$(stat -c %s "$work/out")" $(((end - start) / 1000000))
    tmx kill-session -t bytes
done
