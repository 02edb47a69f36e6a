#!/usr/bin/env bash
# Drives the built program in a real terminal: a detached tmux session whose
# screen is read back with capture-pane.
#
#   tmux_session.sh PROGRAM CASE SAMPLE-DATABASE
#
# CASE is main_menu, small_window, terminate, interrupt, print_cancel (which
# runs over the sample database), gedcom or no_module (a copy of the program
# alone, without its print module). Exits 77 (skipped) when tmux is not
# installed.
set -u

program=$1
case_name=$2
sample=$3

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket="talverine-tty-$$-$RANDOM"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- screen ---"
    tmx capture-pane -p -t tty 2>/dev/null
    exit 1
}

# Drive C: is a folder holding an empty database name file in C:\PAF\DATA,
# or the sample database.
mkdir -p "$work/drive_c/paf/data"
: >"$work/drive_c/paf/data/NAME2.DAT"
[[ $case_name == print_cancel ]] && cp "$sample"/*.DAT "$work/drive_c/paf/data/"

if [[ $case_name == no_module ]]; then
    mkdir -p "$work/alone/bin"
    cp "$program" "$work/alone/bin/"
    program=$work/alone/bin/$(basename "$program")
fi

# The program runs from a shell, which records the terminal's modes before
# and after it and then keeps the pane open for inspection.
cat >"$work/run.sh" <<SCRIPT
export TERM=xterm-256color LANG=C.UTF-8 TALVERINE_DRIVES='C=$work/drive_c'
# A print command that never reads what it is given.
export TALVERINE_PRINTER='|echo \$\$ >"$work/printer.pid"; exec sleep 600'
export XDG_CACHE_HOME='$work/drive_c/cache'
cd "$work"
# Ctrl+C reaches the whole foreground group; the shell only notes it.
trap true INT
echo \$\$ >"$work/shell.pid"
stty -a >"$work/before.txt"
"$program" \$(cat "$work/args" 2>/dev/null)
echo \$? >"$work/exit.txt"
stty -a >"$work/after.txt"
exec sleep 600
SCRIPT

start_session() {  # columns rows
    tmx -u new-session -d -s tty -x "$1" -y "$2" "bash --norc --noprofile $work/run.sh" ||
        fail "tmux could not start a session"
}

screen_text() { tmx capture-pane -p -t tty; }

wait_for_text() {  # text [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        screen_text | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}

wait_for_file() {  # path [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        [[ -s $1 ]] && return 0
        sleep 0.1
    done
    fail "the program did not end"
}

expect_screen_line() {  # line-number text: the text at the start of that row
    local line
    line=$(screen_text | sed -n "${1}p")
    [[ $line == "$2"* ]] || fail "row $1 is '$line', expected it to begin with '$2'"
}

program_pid() { pgrep -P "$(cat "$work/shell.pid")" -x "$(basename "$program")"; }

expect_terminal_restored() {
    wait_for_file "$work/after.txt"
    local flag
    for flag in icanon echo ixon isig icrnl opost; do
        grep -qE "(^| )$flag( |$)" "$work/after.txt" || fail "'$flag' was not restored: $(cat "$work/after.txt")"
    done
    diff <(sed 1d "$work/before.txt") <(sed 1d "$work/after.txt") >/dev/null ||
        fail "the terminal modes changed: $(diff "$work/before.txt" "$work/after.txt")"
    [[ $(tmx display-message -p -t tty '#{alternate_on}') == 0 ]] || fail "the alternate screen was not left"
}

case $case_name in
main_menu)
    start_session 80 25
    wait_for_text "Data Directory Selection"
    [[ $(tmx display-message -p -t tty '#{alternate_on}') == 1 ]] || fail "the program does not use the alternate screen"
    tmx send-keys -t tty C
    wait_for_text "Main Menu"
    for text in "A. Data directory" "B. Events" "C. Print options" "D. Modifiers" "E. Execution" \
        "0. Return to System" ">>>>>>>>>>  TALVERINE  <<<<<<<<<<<<<<<<<<"; do
        screen_text | grep -qF -- "$text" || fail "the main menu lacks: $text"
    done
    expect_screen_line 25 'C:\PAF\DATA\ '
    tmx send-keys -t tty 0
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 0 ]] || fail "the program ended with status $(cat "$work/exit.txt")"
    expect_terminal_restored
    ;;
small_window)
    start_session 60 20
    wait_for_text "Please make this window larger"
    screen_text | tr -s ' \n' '  ' | grep -qF "60 columns and 20 rows" || fail "the message does not give the window's size"
    tmx resize-window -t tty -x 80 -y 25
    wait_for_text "Data Directory Selection"
    tmx send-keys -t tty C
    wait_for_text "Main Menu"
    tmx resize-window -t tty -x 100 -y 30
    sleep 0.3
    wait_for_text "Main Menu"
    expect_screen_line 1 "$(date +%d)"
    tmx send-keys -t tty 0
    wait_for_file "$work/exit.txt"
    expect_terminal_restored
    ;;
terminate)
    start_session 80 25
    wait_for_text "Data Directory Selection"
    pid=$(program_pid) || fail "the program's process was not found"
    kill -TERM "$pid"
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 143 ]] || fail "SIGTERM gave status $(cat "$work/exit.txt"), not 143"
    expect_terminal_restored
    ;;
interrupt)
    start_session 80 25
    wait_for_text "Data Directory Selection"
    tmx send-keys -t tty C-q C-y C-c
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 130 ]] || fail "Ctrl+C gave status $(cat "$work/exit.txt"), not 130"
    expect_terminal_restored
    ;;
print_cancel)
    start_session 80 25
    wait_for_text "Data Directory Selection"
    tmx send-keys -t tty C
    wait_for_text "Main Menu"
    tmx send-keys -t tty C B E
    wait_for_text "Printing"
    wait_for_file "$work/printer.pid"
    printer=$(cat "$work/printer.pid")
    kill -0 "$printer" 2>/dev/null || fail "the print command is not running"
    tmx send-keys -t tty Escape
    wait_for_text "Printing was cancelled."
    ! kill -0 "$printer" 2>/dev/null || fail "the print command still runs"
    tmx send-keys -t tty Space
    wait_for_text "Run Again Options"
    # The sorted events are still there for the screen.
    tmx send-keys -t tty A A C
    wait_for_text "Select:  <Home>"
    tmx send-keys -t tty Escape
    wait_for_text "Run Again Options"
    tmx send-keys -t tty D 0
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 0 ]] || fail "the program ended with status $(cat "$work/exit.txt")"
    expect_terminal_restored
    ls "$work/drive_c/paf/data" | grep -qi '^temp\.' && fail "work files were left behind"
    ;;
gedcom)
    # A tree whose dates are counted from today: Arthur turns 80 today.
    mkdir -p "$work/family"
    year=$(date +%Y)
    cat >"$work/family/tree.ged" <<GEDCOM
0 HEAD
1 CHAR UTF-8
0 @I1@ INDI
1 NAME Arthur /Baker/
1 BIRT
2 DATE $(date +'%-d %^b') $((year - 80))
1 FAMS @F1@
0 @I2@ INDI
1 NAME Betty /Cole/
1 BIRT
2 DATE $(date -d tomorrow +'%-d %^b') $((year - 78))
1 FAMS @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
0 TRLR
GEDCOM
    echo family/tree.ged >"$work/args"
    start_session 80 25
    wait_for_text "Main Menu"
    expect_screen_line 25 'FAMILY/TREE.GED '
    tmx send-keys -t tty E
    wait_for_text "Arthur BAKER"
    screen_text | grep -qF "Betty COLE" || fail "the run does not list the whole tree"
    tmx send-keys -t tty Escape
    wait_for_text "Run Again"
    tmx send-keys -t tty 0
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 0 ]] || fail "the program ended with status $(cat "$work/exit.txt")"
    [[ $(ls -A "$work/family") == tree.ged ]] || fail "files appeared beside the tree: $(ls -A "$work/family")"
    ls "$work/drive_c/cache/talverine/"*/NAME2.DAT >/dev/null 2>&1 || fail "the tree was not kept in the cache"
    expect_terminal_restored
    ;;
no_module)
    # Without its print module the menus work all the same.
    start_session 80 25
    wait_for_text "Data Directory Selection"
    tmx send-keys -t tty C
    wait_for_text "Main Menu"
    tmx send-keys -t tty 0
    wait_for_file "$work/exit.txt"
    [[ $(cat "$work/exit.txt") == 0 ]] || fail "the program ended with status $(cat "$work/exit.txt")"
    expect_terminal_restored
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
