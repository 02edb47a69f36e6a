#!/usr/bin/env bash
# The batch command line of the built program: exit statuses, messages on
# standard error, nothing on standard output after a failure, no work files
# left anywhere, and a signal that ends a run.
#
#   cli_test.sh PROGRAM SAMPLE-DATABASE PRINT-MODULE
set -u

program=$1
sample=$2
module=$3

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
export TMPDIR=$scratch/tmp
export XDG_CACHE_HOME=$scratch/cache
mkdir -p "$TMPDIR"
cp -r "$sample" "$scratch/db"
cp "$sample.ged" "$scratch/sample.ged"
db=$scratch/db
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run EXPECTED-STATUS ARGS...: runs the program, keeping its outputs.
run() {
    local expected=$1
    shift
    "$program" "$@" >"$scratch/out" 2>"$scratch/err"
    local status=$?
    [ "$status" -eq "$expected" ] || fail "$* gave status $status, not $expected: $(cat "$scratch/err")"
    if ls "$TMPDIR" | grep -q .; then fail "$* left $(ls "$TMPDIR") in the temporary folder"; fi
    if ls "$db" | grep -qi -e '^temp\.' -e '^tv\.idx$'; then fail "$* left work files in the database"; fi
}

one_error_line() {
    [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q '^talverine: ' "$scratch/err" ||
        fail "$*: standard error is not one talverine line: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$*: something was written to standard output"
}

# Bad usage: the problem in one line, then where help is.
usage_lines() {
    [ "$(wc -l <"$scratch/err")" -eq 2 ] && head -1 "$scratch/err" | grep -q '^talverine: ' &&
        tail -1 "$scratch/err" | grep -qx 'Try talverine --help.' ||
        fail "$*: standard error is not a problem and a Try line: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$*: something was written to standard output"
}

checksum() { cat "$db"/*.DAT "$db"/*.dat 2>/dev/null | md5sum; }
before=$(checksum)

run 0 --help
grep -q -- '--within DAYS' "$scratch/out" || fail "--help does not list the batch options"
if [ -w /dev/full ]; then
    for option in --help --version; do
        "$program" "$option" >/dev/full 2>"$scratch/err"
        status=$?
        [ "$status" -eq 1 ] || fail "$option to a full disk gave status $status, not 1"
        grep -qx 'talverine: cannot write to the standard output: No space left on device' "$scratch/err" ||
            fail "$option to a full disk said: $(cat "$scratch/err")"
    done
fi
run 0 --events all-marriages --help "$db"
grep -q -- '--within DAYS' "$scratch/out" || fail "--help among other options gives no help"
run 0 "$db" --version
grep -q '^talverine [0-9]' "$scratch/out" || fail "--version after the data directory gives no version"

run 2 --bogus "$db"; usage_lines "an unknown option"
run 2 --events "$db"; usage_lines "a missing value"
run 1 --index "$scratch/nowhere"; one_error_line "a missing folder"
run 1 --descendants-of 30000 "$db"; one_error_line "an unknown RIN"
ln -s "$db/INDIV2.DAT" "$scratch/printer-link"
TALVERINE_PRINTER=$scratch/printer-link run 1 --format printer "$db"; one_error_line "a printer file of the database"
rm "$scratch/printer-link"

run 0 --index "$db"
grep -q 'All birthdays' "$scratch/out" || fail "the report is not on standard output"
[ ! -s "$scratch/err" ] || fail "a run on a pipe showed progress: $(cat "$scratch/err")"

run 0 --events all-marriages --format ics --output "$scratch/wed.ics" "$db"
head -1 "$scratch/wed.ics" | grep -q '^BEGIN:VCALENDAR' || fail "--output did not get the calendar"

# The calendar's UIDs come from the events: the same for every spelling of
# the database's path and for a moved copy of it.
uids() { grep '^UID:' "$1" | sort; }
run 0 --format ics --output "$scratch/a.ics" "$db"
run 0 --format ics --output "$scratch/b.ics" "$db/"
(cd "$scratch" && "$program" --format ics --output "$scratch/c.ics" ./db/../db) || fail "a relative path gave no calendar"
cp -r "$db" "$scratch/moved"
run 0 --format ics --output "$scratch/d.ics" "$scratch/moved"
[ "$(uids "$scratch/a.ics" | wc -l)" -gt 100 ] || fail "the calendar of the sample has too few events"
for other in b c d; do
    [ "$(uids "$scratch/a.ics")" = "$(uids "$scratch/$other.ics")" ] || fail "$other.ics has other UIDs"
done
grep -q '^X-WR-CALNAME:Birthdays - db' "$scratch/a.ics" || fail "the calendar is not named after the database"
grep -q '^X-WR-CALNAME:Birthdays - moved' "$scratch/d.ics" || fail "the moved calendar is not named after its folder"
rm -rf "$scratch/moved"

# Files and pipes get the PC bytes, lines ended by CR LF, whatever the locale.
LC_ALL=C.UTF-8 "$program" --format plain "$db" >"$scratch/pc.txt" 2>/dev/null
grep -q $'\r$' "$scratch/pc.txt" || fail "a report on a pipe does not end its lines in CR LF"
if iconv -f UTF-8 -t UTF-8 "$scratch/pc.txt" >/dev/null 2>&1; then fail "a report on a pipe came in UTF-8"; fi

# Work files on another file system than the output: the report is copied
# there under a temporary name, then renamed.
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$scratch")" ]; then
    other=$(mktemp -d /dev/shm/talverine-cli-XXXXXX)
    TMPDIR=$other "$program" --output "$scratch/copied.txt" "$db" 2>"$scratch/err" ||
        fail "a report across file systems failed: $(cat "$scratch/err")"
    cmp -s "$scratch/copied.txt" <("$program" --format plain "$db") || fail "the copied report differs"
    if ls "$other" | grep -q .; then fail "a run across file systems left $(ls "$other")"; fi
    if ls -a "$scratch" | grep -q '^\.talverine-'; then fail "the copy's temporary file was left beside the report"; fi
    rm -rf "$other"
fi

# A TMPDIR that names no folder, or one that cannot take a folder, leaves
# the work files to /tmp.
touch "$scratch/not-a-folder"
mkdir -p "$scratch/read-only" && chmod a-w "$scratch/read-only"
for unusable in "$scratch/missing" "$scratch/not-a-folder" "$scratch/read-only"; do
    TMPDIR=$unusable "$program" --output "$scratch/elsewhere.txt" "$db" 2>"$scratch/err" ||
        fail "TMPDIR=$unusable stopped the run: $(cat "$scratch/err")"
    cmp -s "$scratch/elsewhere.txt" <("$program" --format plain "$db") || fail "TMPDIR=$unusable gave another report"
done
[ "$(ls -A "$scratch/read-only")" = "" ] || fail "a read-only TMPDIR got $(ls -A "$scratch/read-only")"

# A file that is already there is replaced only by a whole report.
echo "earlier" >"$scratch/kept.txt"
run 2 --format nonsense --output "$scratch/kept.txt" "$db"
[ "$(cat "$scratch/kept.txt")" = "earlier" ] || fail "a failed run touched the output file"

# A read-only database is read all the same: the work files go elsewhere.
chmod -R a-w "$db"
run 0 --format plain "$db"
grep -q 'All birthdays' "$scratch/out" || fail "a read-only database gave no report"
chmod -R u+w "$db"

# The wall calendar and printing through CUPS come from the print module,
# which the program finds relative to itself. A copy of the program alone,
# or beside a module that is no library, or one in a folder others may
# write to, draws no calendar (one line, no file) and prints to LPT1.PRN
# (no lp on PATH), saying so; everything else works as before.
run 0 --format pdf --year 2027 --output "$scratch/calendar.pdf" "$db"
[ "$(head -c 5 "$scratch/calendar.pdf")" = "%PDF-" ] || fail "the wall calendar is not a PDF"
run 0 --format printer --output - "$db"
cp "$scratch/out" "$scratch/printed"
run 0 --output "$scratch/from-paf.txt" "$db"
run 0 --output "$scratch/from-gedcom.txt" "$scratch/sample.ged"
cmp -s "$scratch/from-paf.txt" "$scratch/from-gedcom.txt" ||
    fail "the sample's GEDCOM file did not give the sample database's report"
rm -rf "$XDG_CACHE_HOME"
built=$program
program=$scratch/alone/bin/talverine
mkdir -p "$scratch/alone/bin" "$scratch/work"
cp "$built" "$program"
copied_module=$(realpath -m "$scratch/alone/bin/$(realpath --relative-to="$(dirname "$built")" "$module")")
module_folder=$(dirname "$copied_module")
for case in missing "no library" "a folder others may write to"; do
    rm -rf "$module_folder"
    case $case in
    "no library")
        mkdir -p "$module_folder"
        echo "not a library" >"$copied_module"
        ;;
    "a folder others may write to")
        mkdir -p "$module_folder"
        cp "$module" "$copied_module"
        chmod o+w "$module_folder"
        ;;
    esac
    run 0 --version
    [ "$(cat "$scratch/out")" = "$("$built" --version)" ] || fail "--version without the module ($case)"
    run 0 --output "$scratch/work/from-gedcom.txt" "$scratch/sample.ged"
    cmp -s "$scratch/from-paf.txt" "$scratch/work/from-gedcom.txt" ||
        fail "a GEDCOM file without the module ($case) did not give the sample database's report"
    run 1 --format pdf --output "$scratch/work/calendar.pdf" "$db"
    one_error_line "a wall calendar without the module ($case)"
    grep -q "^talverine: drawing PDF is not available: .*${module_folder//./\\.}" "$scratch/err" ||
        fail "a wall calendar without the module ($case) said: $(cat "$scratch/err")"
    [ ! -e "$scratch/work/calendar.pdf" ] || fail "a wall calendar without the module ($case) left a file"
    (cd "$scratch/work" && TALVERINE_PRINTER='' PATH=/nonexistent "$program" --format printer "$db") \
        >"$scratch/out" 2>"$scratch/err" || fail "printing without the module ($case) failed: $(cat "$scratch/err")"
    cmp -s "$scratch/work/LPT1.PRN" "$scratch/printed" ||
        fail "printing without the module ($case) did not append the report to LPT1.PRN"
    grep -qx "talverine: printing through CUPS is not available (.*); printed output went to $scratch/work/LPT1.PRN" \
        "$scratch/err" || fail "printing without the module ($case) said: $(cat "$scratch/err")"
    rm -f "$scratch/work/LPT1.PRN"
done
grep -qx "talverine: printing through CUPS is not available (refused the folder $module_folder: others than its owner may write to it); printed output went to $scratch/work/LPT1.PRN" \
    "$scratch/err" || fail "a module folder others may write to was not named as refused: $(cat "$scratch/err")"
program=$built

# A signal while the finished report waits for its reader: the run ends by
# that signal and takes its private folder with it.
mkfifo "$scratch/fifo"
"$program" --output "$scratch/fifo" "$db" 2>"$scratch/err" &
pid=$!
for _ in $(seq 1 100); do
    ls "$TMPDIR" | grep -q . && break
    sleep 0.05
done
sleep 0.2
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 143 ] || fail "SIGTERM ended the run with status $status, not 143"
if ls "$TMPDIR" | grep -q .; then fail "SIGTERM left $(ls "$TMPDIR") behind"; fi

[ "$before" = "$(checksum)" ] || fail "the database files changed"
[ "$failures" -eq 0 ] && echo "all batch command-line checks passed"
exit $((failures > 0))
