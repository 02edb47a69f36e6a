#!/usr/bin/env bash
# The program's start links the C library alone (and the sanitizers'
# runtimes in such a build), so that --help and --version load no C++
# runtime. The program's library loads without the libraries of PDF drawing
# and printing (cairo, Pango, libpaper, libcups, and theirs: glib,
# fontconfig, X11, gnutls, Kerberos), which its print module brings when a
# run needs them, without ICU, which its GEDCOM module brings when a GEDCOM
# file is converted, and without ncurses, which its terminal module brings
# when the menus start.
#
#   linked_libraries_check.sh PROGRAM PROGRAM-MODULE PRINT-MODULE GEDCOM-MODULE TERMINAL-MODULE
#
# Exits 77 (skipped) when ldd or readelf is missing.
set -uo pipefail

program=$1
program_module=$2
module=$3
gedcom_module=$4
terminal_module=$5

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

program_libraries=$(libraries "$program_module") || fail "ldd cannot read $program_module"
module_libraries=$(libraries "$module") || fail "ldd cannot read $module"
gedcom_module_libraries=$(libraries "$gedcom_module") || fail "ldd cannot read $gedcom_module"
terminal_module_libraries=$(libraries "$terminal_module") || fail "ldd cannot read $terminal_module"
for library in libcairo libpangocairo-1.0 libpango-1.0 libpaper libcups; do
    grep -qxF "$library" <<<"$module_libraries" || fail "the print module does not link $library"
done
for library in libicuuc libicui18n; do
    grep -qxF "$library" <<<"$gedcom_module_libraries" || fail "the GEDCOM module does not link $library"
done
grep -qxF libncursesw <<<"$terminal_module_libraries" || fail "the terminal module does not link libncursesw"
for library in libcairo libpangocairo-1.0 libpango-1.0 libpaper libcups libglib-2.0 libfontconfig libX11 \
               libgnutls libkrb5 libicuuc libicui18n libicudata libncursesw libtinfo; do
    grep -qxF "$library" <<<"$program_libraries" && fail "$(basename "$program_module") links $library"
done
# What the start itself names, not what those name in turn; a sanitizer
# build links the sanitizers' runtimes and what they need.
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\.so.*\]/\1/p')
allowed='libc'
grep -qE '^lib(a|ub)san$' <<<"$needed" && allowed='libc|lib(a|ub)san|libstdc\+\+|libm|libgcc_s'
needed=$(grep -vxE "$allowed" <<<"$needed") || true
[[ -z $needed ]] || fail "$(basename "$program") links $(echo $needed)"
[[ $status -eq 0 ]] &&
    echo "PASS: $(basename "$program") links the C library alone; $(basename "$program_module") links" \
         "$(wc -l <<<"$program_libraries") libraries, none of printing, ICU or ncurses"
exit $status
