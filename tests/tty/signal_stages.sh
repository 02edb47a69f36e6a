#!/usr/bin/env bash
# Ends the built program by a signal in each stage of a run over a large
# synthetic database, in a real terminal (a detached tmux session), and
# checks what it leaves: the exit status, the terminal, the work files, the
# report file and the database.
#
#   signal_stages.sh PROGRAM SYNTH SIGNAL [STAGE...]
#
# SIGNAL is TERM, HUP or INT; the stages are viewer, gather, sort, compose,
# file and print (all of them when none is named). A whole run takes well
# under a second, so a stage that passes by itself is caught by watching
# which files the program holds open and stopping it (SIGSTOP) as soon as
# they show the stage; the signal is sent while it stands still, then
# SIGCONT. The print stage holds by itself: the print command never reads,
# so the program waits for it. The viewer waits for keys. Every
# attempt is checked in full, whatever stage it caught; a stage not caught
# within a few attempts fails the test. Exits 77 (skipped) when tmux is not
# installed.
set -u

program=$1
synth=$2
signal=$3
shift 3
stages=("$@")
((${#stages[@]})) || stages=(viewer gather sort compose file print)

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

case $signal in
TERM) expected_status=143 ;;
HUP) expected_status=129 ;;
INT) expected_status=130 ;;
*)
    echo "unknown signal $signal"
    exit 2
    ;;
esac

# Attempts at a stage that passes by itself before it counts as never met.
readonly max_attempts=8

work=$(mktemp -d)
db=$work/db
out=$work/out
socket="talverine-signals-$$-$RANDOM"
pid=
child=
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    # Nothing of an attempt that failed half-way is left behind, stopped or
    # asleep.
    [[ -n $child ]] && kill -KILL "$child" 2>/dev/null
    [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
    tmx kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

screen_text() { tmx capture-pane -p -t tty; }

fail() {
    echo "FAIL: SIG$signal ${stage:-}: $*"
    echo "--- screen ---"
    screen_text 2>/dev/null
    exit 1
}

now_us() { echo "${EPOCHREALTIME/./}"; }

wait_for_text() {  # text [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        screen_text | grep -qF -- "$1" && return 0
        sleep 0.02
    done
    fail "the screen never showed: $1"
}

"$synth" --count 32767 --seed 7 --year 2026 "$db" >/dev/null || fail "the synthetic database could not be made"
database_sums=$(cd "$db" && sha256sum INDIV2.DAT MARR2.DAT NAME2.DAT)

# The pane runs the program from a shell that records the terminal's modes
# before and after it, says how it ended, then keeps the pane open.
cat >"$work/run.sh" <<SCRIPT
export TERM=xterm-256color LANG=C.UTF-8 TALVERINE_PRINTER='|exec sleep 30'
unset TALVERINE_DRIVES
cd "$out"
trap true INT
echo \$\$ >"$work/shell.pid"
stty -a >"$work/before.txt"
echo "wrapper \$1: starting the program"
"$program" "$db"
status=\$?
stty -a >"$work/after.txt"
echo "wrapper \$1: the program ended with status \$status"
echo \$status >"$work/exit.new" && mv "$work/exit.new" "$work/exit.txt"
exec sleep 600
SCRIPT

# The processes whose parent is `pid`, read from /proc.
children_of() {  # pid
    local stat line parent
    for stat in /proc/[0-9]*/stat; do
        read -r line <"$stat" 2>/dev/null || continue
        # The name in parentheses may hold blanks; the fields follow it.
        read -r _ parent _ <<<"${line##*) }"
        [[ $parent == "$1" ]] && echo "${stat//[^0-9]/}"
    done
}

attempt=0
start_program() {
    attempt=$((attempt + 1))
    rm -f "$work/exit.txt" "$work/before.txt" "$work/after.txt" "$work/shell.pid" "$db/TV.IDX"
    rm -rf "$out"
    mkdir "$out"
    pid=
    child=
    local command="bash --norc --noprofile $work/run.sh $attempt"
    if ((attempt == 1)); then
        tmx -u new-session -d -s tty -x 80 -y 25 "$command" || fail "tmux could not start a session"
    else
        tmx respawn-pane -k -t tty "$command" || fail "tmux could not restart the pane"
    fi
    wait_for_text "E. Execution"
    pid=$(children_of "$(cat "$work/shell.pid")")
    [[ $pid =~ ^[0-9]+$ ]] || fail "the program's process was not found"
}

keys() { tmx send-keys -t tty "$@"; }

# Every run makes the name index: TV.IDX is composed after the sort and
# stays once complete, so a signal met in an earlier stage must leave none.
choose_index() {
    keys D
    wait_for_text "Modifiers Menu"
    keys E
    wait_for_text "Create index: Yes"
    keys 0
    wait_for_text "E. Execution"
}

# The plain file REPORT.TXT, whose index makes the output stage last.
choose_file() {
    keys C
    wait_for_text "D. to Plain ASCII file"
    keys D
    wait_for_text "Location and name of file:"
    keys -l REPORT.TXT
    keys Enter
    wait_for_text "to File"
}

choose_printer() {
    keys C
    wait_for_text "B. to Printer (Normal print)"
    keys B
    wait_for_text "E. Execution"
}

# True when the program holds `file` open; with "write", open for writing.
holds() {  # file [write]
    local fd key value flags
    for fd in /proc/"$pid"/fd/*; do
        [[ $fd -ef $1 ]] || continue
        [[ ${2:-} == write ]] || return 0
        flags=0
        # The file may close while it is looked at.
        { while read -r key value; do
            [[ $key == flags: ]] && flags=$value
        done <"/proc/$pid/fdinfo/${fd##*/}"; } 2>/dev/null
        ((8#$flags & 3)) && return 0
    done
    return 1
}

# The temporary name under which the report is being written, if any.
report_temporary() {
    local file
    for file in "$out"/TVW*.TMP; do
        [[ -e $file ]] && echo "$file" && return 0
    done
    return 1
}

size_of() { stat -c %s "$1" 2>/dev/null || echo -1; }

# Events gathered, in bytes of TEMP.FIL: TEMP.DAT's size at the viewer.
events_size=

stopped() {
    local state
    read -r _ _ state _ <"/proc/$pid/stat" 2>/dev/null
    [[ $state == T ]]
}

stop_program() {
    kill -STOP "$pid"
    local deadline=$((SECONDS + 5))
    until stopped; do
        ((SECONDS < deadline)) || fail "the program did not stop"
    done
}

# What the program was doing when it stopped, from the files it holds and
# the system call it waits in.
stage_now() {
    local temporary
    if temporary=$(report_temporary) && holds "$temporary" write; then
        echo file
    elif holds "$db/TV.IDX" write; then
        echo compose
    elif holds "$db/TEMP.FIL"; then
        if [[ -e $db/TEMP.DAT ]] || { [[ -n $events_size ]] && (($(size_of "$db/TEMP.FIL") == events_size)); }; then
            echo sort
        else
            echo gather
        fi
    elif waits_on_printer; then
        echo print
    elif screen_text | grep -qF "Select:  <Home>"; then
        echo viewer
    else
        echo other
    fi
}

# Spins until `condition` holds, then stops the program at once.
stop_when() {  # condition...
    local deadline=$(($(now_us) + 10000000))
    until "$@"; do
        (($(now_us) < deadline)) || fail "the program never reached the wanted stage"
    done
    stop_program
}

in_gathering() { holds "$db/TEMP.FIL"; }
in_sort() {
    holds "$db/TEMP.FIL" && { [[ -e $db/TEMP.DAT ]] || (($(size_of "$db/TEMP.FIL") == events_size)); }
}
in_compose() { holds "$db/TV.IDX" write; }
in_file_output() {
    local temporary
    temporary=$(report_temporary) && holds "$temporary"
}

# The program waits on its print command: the command runs, and the screen
# says that the program is printing.
waits_on_printer() {
    [[ -n $child ]] && screen_text | grep -qF "Printing"
}

# Waits until the print command has started and the program waits for it
# to take the output (it never does).
blocked_in_print() {
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        child=$(children_of "$pid")
        waits_on_printer && return 0
        sleep 0.02
    done
    fail "the program never waited on the print command"
}

# One attempt at a stage; sets `caught` to the stage the signal met.
caught=
try_stage() {
    start_program
    choose_index
    case $stage in
    compose | file) choose_file ;;
    print) choose_printer ;;
    esac
    keys E
    case $stage in
    viewer) wait_for_text "Select:  <Home>" 20 ;;
    gather) stop_when in_gathering ;;
    sort) stop_when in_sort ;;
    compose) stop_when in_compose ;;
    file) stop_when in_file_output ;;
    print) blocked_in_print ;;
    esac
    stopped || stop_program
    caught=$(stage_now)
    if [[ $stage == viewer ]]; then
        events_size=$(size_of "$db/TEMP.DAT")
        ((events_size > 0)) || fail "the viewer is shown without TEMP.DAT"
    fi
    kill -"$signal" "$pid"
    kill -CONT "$pid"
    check_end
}

check_end() {
    local deadline=$((SECONDS + 10))
    until [[ -s $work/exit.txt ]]; do
        ((SECONDS < deadline)) || fail "the program did not end (it met the signal in: $caught)"
        sleep 0.02
    done
    local status
    status=$(cat "$work/exit.txt")
    [[ $status == "$expected_status" ]] || fail "the program ended with status $status, not $expected_status"
    pid=
    [[ $(tmx display-message -p -t tty '#{alternate_on}') == 0 ]] || fail "the alternate screen was not left"
    diff <(sed 1d "$work/before.txt") <(sed 1d "$work/after.txt") >/dev/null ||
        fail "the terminal modes changed: $(diff "$work/before.txt" "$work/after.txt")"
    local shown
    shown=$(screen_text)
    grep -qF "wrapper $attempt: the program ended with status $status" <<<"$shown" ||
        fail "the shell's own screen is not back"
    ! grep -qF "TALVERINE" <<<"$shown" || fail "the program's screen is still shown"
    local left
    for left in "$db/TEMP.FIL" "$db/TEMP.DAT" "$out/REPORT.TXT" "$out"/TVW*.TMP; do
        [[ -e $left ]] && fail "$(basename "$left") was left behind"
    done
    case $caught in
    gather | sort | compose)
        [[ -e $db/TV.IDX ]] && fail "the run went on past the $caught stage: TV.IDX was made"
        ;;
    esac
    [[ $(cd "$db" && sha256sum INDIV2.DAT MARR2.DAT NAME2.DAT) == "$database_sums" ]] || fail "the database changed"
    if [[ -n $child ]]; then
        local gone=$((SECONDS + 3))
        while [[ -e /proc/$child ]]; do
            ((SECONDS < gone)) || fail "the print command is still running"
            sleep 0.02
        done
        child=
    fi
}

run_stage() {
    stage=$1
    local tries=0 note
    caught=
    while [[ $caught != "$stage" ]]; do
        ((tries < max_attempts)) || fail "never caught in $max_attempts attempts"
        tries=$((tries + 1))
        try_stage
        note=
        [[ $caught != "$stage" ]] && note=" (the signal met the $caught stage instead)"
        echo "SIG$signal in $stage, attempt $tries$note: status $expected_status, terminal restored," \
            "no work file, temporary or report file left, database unchanged, ended in that stage"
    done
}

for wanted in "${stages[@]}"; do
    case $wanted in
    viewer | gather | sort | compose | file | print) ;;
    *)
        echo "unknown stage $wanted"
        exit 2
        ;;
    esac
    # Gathering and sorting are told apart by the size that TEMP.FIL has
    # once every event is in it, which the viewer stage finds.
    [[ ($wanted == gather || $wanted == sort) && -z $events_size ]] && run_stage viewer
    run_stage "$wanted"
done
echo "PASS: SIG$signal in ${stages[*]}"
