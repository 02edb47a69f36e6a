#!/usr/bin/env bash
# Checks one manual page: groff formats it without a single warning, the
# NAME line is one whatis and apropos can read, it has the sections a reader
# looks for, and every option that PROGRAM --help names has its own entry
# under OPTIONS.
#
#   man_page_check.sh PAGE PROGRAM
#
# Exits 77 (skipped) when groff is not installed.
set -uo pipefail

page=$1
program=$2

if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed"
    exit 77
fi

status=0
fail() {
    echo "FAIL: $page: $*"
    status=1
}

warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff could not format it"
[[ -z $warnings ]] || fail "groff warns:"$'\n'"$warnings"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -qxE "\.SH \"?$section\"?" "$page" || fail "no $section section"
done

# "talverine\-gedcom \- summary" on the line after .SH NAME; .TH names the
# page in capitals, section 1.
name=$(basename "$page" .1)
name_line=$(sed -n '/^\.SH NAME$/{n;p;q}' "$page")
[[ $name_line == "${name//-/\\-} \\- "?* ]] || fail "the NAME line is not \"$name \\- summary\": $name_line"
read -r _ title section _ < "$page"
[[ $title == "${name^^}" && $section == 1 ]] || fail "the .TH line does not name ${name^^} 1"

# The tags of the OPTIONS entries (the line after each .TP), with \- as -.
tags=$(awk '/^\.SH /{inside = ($0 ~ /^\.SH "?OPTIONS"?$/)} inside && tagged {print} {tagged = inside && /^\.TP/}' \
           "$page" | sed 's/\\-/-/g')
if ! help=$("$program" --help); then
    fail "$program --help failed"
fi
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[[ -n $options ]] || fail "$program --help names no option"
for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$tags" || fail "$option ($program --help) has no entry under OPTIONS"
done

[[ $status -eq 0 ]] && echo "PASS: $page"
exit $status
