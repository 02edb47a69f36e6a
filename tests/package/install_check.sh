#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `make install PREFIX=...`
# does, and runs the installed program there: it finds its print module
# relative to itself and draws a wall calendar; a copy of the program alone
# makes its reports and says in one line that drawing PDF is not available.
#
#   install_check.sh CMAKE BUILD-DIR SCRATCH-DIR
set -uo pipefail

cmake=$1
build=$2
scratch=$3

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    echo "FAIL: the build cannot be installed into $prefix"
    exit 1
fi
program=$prefix/bin/talverine
sample=$prefix/share/talverine/sample
export XDG_CACHE_HOME=$scratch/cache

[[ $("$program" --version) == "talverine "* ]] || fail "the installed talverine --version failed"
if "$program" --format pdf --year 2027 --output "$scratch/calendar.pdf" "$sample" 2>"$scratch/err"; then
    [[ $(head -c 5 "$scratch/calendar.pdf") == "%PDF-" ]] || fail "the installed talverine drew no PDF calendar"
else
    fail "the installed talverine cannot draw a wall calendar: $(cat "$scratch/err")"
fi
"$program" --output "$scratch/installed.txt" "$sample" || fail "the installed talverine made no report"

mkdir -p "$scratch/copy"
cp "$program" "$scratch/copy/talverine"
"$scratch/copy/talverine" --output "$scratch/copied.txt" "$sample" 2>"$scratch/err" ||
    fail "a copy of the program alone made no report: $(cat "$scratch/err")"
cmp -s "$scratch/installed.txt" "$scratch/copied.txt" || fail "a copy of the program alone made another report"
if "$scratch/copy/talverine" --format pdf --output "$scratch/copy.pdf" "$sample" 2>"$scratch/err"; then
    fail "a copy of the program alone drew a wall calendar without its module"
fi
[[ $(wc -l <"$scratch/err") == 1 ]] && grep -q '^talverine: drawing PDF is not available: ' "$scratch/err" ||
    fail "a copy of the program alone said: $(cat "$scratch/err")"

[[ $status -eq 0 ]] && echo "PASS: installed into a prefix of its own, and copied alone"
exit $status
