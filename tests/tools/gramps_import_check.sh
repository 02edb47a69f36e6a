#!/usr/bin/env bash
# Gramps imports the GEDCOM 5.5.1 that talverine-gedcom --from-paf writes, of
# the sample and of a synthetic database, without a warning, holding the
# same people, families, events and dates (gramps_tree_check.py). Gramps is
# a peer checked against by hand: CI does not install it, and this skips
# itself (77) without it.
#
#   gramps_import_check.sh TALVERINE-GEDCOM TALVERINE-SYNTH SAMPLE-DATABASE
set -u

gedcom=$1
synth=$2
sample=$3
here=$(cd "$(dirname "$0")" && pwd)

gramps=$(command -v gramps) || { echo "SKIP: Gramps is not installed"; exit 77; }
# The Python that Gramps runs on has its modules.
python=$(head -1 "$gramps" | sed -e 's/^#! *//' -e 's/ .*//')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch
failures=0

"$synth" --count 2000 --seed 5 --year 2026 "$scratch/synthetic" >/dev/null || exit 1
for database in "$sample" "$scratch/synthetic"; do
    name=$(basename "$database")
    "$gedcom" --from-paf "$database" "$scratch/$name.ged" >/dev/null || exit 1
    "$gramps" -y -C "$name" -i "$scratch/$name.ged" >"$scratch/import.log" 2>&1
    report=$(tr '\r' '\n' <"$scratch/import.log" | grep -o "GEDCOM import report:.*")
    if [[ $report != "GEDCOM import report: No errors detected"* ]]; then
        echo "FAIL: Gramps imports $name with: ${report:-no report}"
        failures=$((failures + 1))
    fi
    "$python" "$here/gramps_tree_check.py" "$name" "$scratch/$name.ged" 2>/dev/null || {
        echo "FAIL: the Gramps tree of $name differs from its GEDCOM"
        failures=$((failures + 1))
    }
done
[ "$failures" -eq 0 ]
