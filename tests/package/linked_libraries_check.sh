#!/usr/bin/env bash
# The program links everything but the libraries of PDF drawing and
# printing (cairo, Pango, libpaper, libcups, and theirs: glib, fontconfig,
# X11, gnutls, Kerberos), which its print module brings when a run prints
# or draws; a batch run that does neither loads none of them, nor the
# module.
#
#   linked_libraries_check.sh PROGRAM PRINT-MODULE SAMPLE-DATABASE
#
# Exits 77 (skipped) when ldd or readelf is missing.
set -uo pipefail

program=$1
module=$2
sample=$3

if ! command -v ldd >/dev/null 2>&1 || ! command -v readelf >/dev/null 2>&1; then
    echo "SKIP: ldd or readelf is not installed"
    exit 77
fi

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

libraries() { ldd "$1" | awk '{print $1}' | sed 's/\.so.*//'; }
printing='libcairo libpangocairo-1.0 libpango-1.0 libpaper libcups libglib-2.0 libfontconfig libX11 libgnutls libkrb5'

program_libraries=$(libraries "$program") || fail "ldd cannot read $program"
module_libraries=$(libraries "$module") || fail "ldd cannot read $module"
for library in libcairo libpangocairo-1.0 libpango-1.0 libpaper libcups; do
    grep -qxF "$library" <<<"$module_libraries" || fail "the print module does not link $library"
done
for library in libncursesw libicuuc libicui18n; do
    grep -qxF "$library" <<<"$program_libraries" || fail "$(basename "$program") does not link $library"
done
for library in $printing; do
    grep -qxF "$library" <<<"$program_libraries" && fail "$(basename "$program") links $library"
done
# The module names its identity and its entry alone (and, in a sanitizer
# build, AddressSanitizer's marks of them).
exported=$(readelf --dyn-syms -W "$module" | awk '$5 == "GLOBAL" && $7 != "UND" {print $8}' | grep -v '^__' | sort)
[[ $exported == $'talverine_print_module\ntalverine_print_module_identity' ]] ||
    fail "the print module exports $(echo $exported)"

# What a batch run that neither prints nor draws loads, as the dynamic
# linker tells it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loaded" "$program" --index --output "$scratch/report.txt" "$sample" \
        2>"$scratch/err"; then
    loaded=$(cat "$scratch"/loaded.* | sed -n 's/.*file=\([^ ]*\).*/\1/p' | sort -u)
    [[ -n $loaded ]] || fail "the dynamic linker told nothing of a batch run"
    # The module is loaded through its open descriptor, /proc/self/fd/N.
    for library in /proc/self/fd/ $printing; do
        grep -qF "$library" <<<"$loaded" && fail "a batch run that does not print loaded $library"
    done
    LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/drawing" "$program" --format pdf --output "$scratch/calendar.pdf" \
        "$sample" 2>"$scratch/err" || fail "a wall calendar failed: $(cat "$scratch/err")"
    grep -qF 'file=/proc/self/fd/' "$scratch"/drawing.* || fail "a wall calendar did not load the print module"
    grep -qF 'file=libcairo' "$scratch"/drawing.* || fail "a wall calendar did not load cairo"
else
    fail "a batch run failed: $(cat "$scratch/err")"
fi
[[ $status -eq 0 ]] &&
    echo "PASS: $(basename "$program") links $(wc -l <<<"$program_libraries") libraries, none of printing;" \
         "a batch run loads none of them"
exit $status
