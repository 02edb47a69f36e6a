#!/usr/bin/env bash
# One convention across the three programs: 0 done, 1 the data or the
# output failed, 2 bad usage told in one line and a "Try ... --help" line;
# --help and --version answered wherever they stand.
#
#   exit_statuses.sh TALVERINE TALVERINE-GEDCOM TALVERINE-SYNTH SAMPLE-DATABASE
set -u

talverine=$1
gedcom=$2
synth=$3
sample=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir "$scratch/locked"
printf '0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 TRLR\n' >"$scratch/one.ged"
printf 'not a GEDCOM file\n' >"$scratch/junk.ged"

# program | status | lines on standard error (- any) | arguments, split at blanks
cases=$(cat <<TABLE
talverine|0|0|--help
talverine|0|0|--index $sample --version
talverine|2|2|--bogus $sample
talverine|2|2|--events
talverine|2|2|--before 1900 --after 1950 $sample
talverine|2|2|--format printer --encoding utf-8 $sample
talverine|2|2|--format ics --encoding pc $sample
talverine|2|2|$sample
talverine|1|1|--index $scratch/nowhere
talverine|1|1|--output $scratch/no/such/file $sample
talverine|1|1|--within 1 --after 2100 --before 2200 --output $scratch/no/such/file $sample
talverine|0|0|--after 2100 --before 2200 $sample
talverine-gedcom|0|0|--day-first --help
talverine-gedcom|0|0|x y --version
talverine-gedcom|2|2|--bogus $scratch/one.ged $scratch/out
talverine-gedcom|2|2|$scratch/one.ged
talverine-gedcom|1|-|$scratch/missing.ged $scratch/out
talverine-gedcom|1|-|$scratch/junk.ged $scratch/out
talverine-gedcom|0|-|$scratch/one.ged $scratch/out
talverine-gedcom|0|0|--from-paf $sample $scratch/sample.ged
talverine-gedcom|0|4|--from-paf --gedcom-version 7 $sample -
talverine-gedcom|0|0|--gedcom-version=7.0 --from-paf $sample $scratch/sample7.ged
talverine-gedcom|2|2|--from-paf --gedcom-version 6 $sample $scratch/x.ged
talverine-gedcom|2|2|--from-paf --gedcom-version
talverine-gedcom|2|2|--gedcom-version 7 $scratch/one.ged $scratch/out
talverine-gedcom|2|2|--from-paf --day-first $sample $scratch/x.ged
talverine-gedcom|2|2|--from-paf $sample
talverine-gedcom|1|1|--from-paf $scratch/nowhere $scratch/x.ged
talverine-gedcom|1|1|--from-paf $sample $scratch/no/such/x.ged
talverine-gedcom|1|1|--from-paf $sample $sample/INDIV2.DAT
talverine-synth|0|0|--count x --help
talverine-synth|0|0|out --version
talverine-synth|2|2|--count x $scratch/s
talverine-synth|2|2|--colour $scratch/s
talverine-synth|1|-|--count 5 --gedcom $scratch/no/such/s.ged
talverine-synth|0|0|--count 5 $scratch/s
TABLE
)

while IFS='|' read -r name status lines arguments; do
    case $name in
        talverine) program=$talverine ;;
        talverine-gedcom) program=$gedcom ;;
        talverine-synth) program=$synth ;;
    esac
    # The interactive program is asked with its output on a pipe.
    # shellcheck disable=SC2086
    "$program" $arguments </dev/null >"$scratch/out.txt" 2>"$scratch/err.txt"
    got=$?
    [ "$got" -eq "$status" ] || fail "$name $arguments gave status $got, not $status: $(cat "$scratch/err.txt")"
    if [ "$lines" != "-" ]; then
        count=$(wc -l <"$scratch/err.txt")
        [ "$count" -eq "$lines" ] || fail "$name $arguments wrote $count lines to standard error, not $lines"
    fi
    if [ "$status" -eq 2 ]; then
        head -1 "$scratch/err.txt" | grep -q "^$name: " || fail "$name $arguments: the problem is not told first"
        tail -1 "$scratch/err.txt" | grep -qx "Try $name --help." || fail "$name $arguments: no Try line"
    fi
    if [ "$status" -eq 0 ] && [ "$lines" = "0" ] && [[ $arguments == *--help* ]]; then
        grep -q "^Exit status: 0 done" "$scratch/out.txt" || fail "$name --help does not give the exit statuses"
    fi
done <<<"$cases"

# The GEDCOM of --from-paf - goes to standard output whole, its report to
# standard error.
"$gedcom" --from-paf "$sample" - 2>/dev/null >"$scratch/out.ged"
[ "$(head -1 "$scratch/out.ged")" = "0 HEAD" ] && [ "$(tail -1 "$scratch/out.ged")" = "0 TRLR" ] ||
    fail "talverine-gedcom --from-paf $sample - does not write the GEDCOM to standard output"

[ "$failures" -eq 0 ] && echo "all exit statuses as agreed"
exit $((failures > 0))
