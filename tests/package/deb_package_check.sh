#!/usr/bin/env bash
# Builds the Debian package from a build tree into a scratch folder, checks
# what it holds and what it declares, unpacks it into a scratch root and
# runs the unpacked programs there.
#
#   deb_package_check.sh CPACK BUILD-DIR SCRATCH-DIR VERSION
#
# Exits 77 (skipped) when dpkg-deb or dpkg-shlibdeps (dpkg-dev) is missing.
set -uo pipefail

cpack=$1
build=$2
scratch=$3
version=$4

for tool in dpkg dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/debian-packages lists its package)"
        exit 77
    fi
done

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

rm -rf "$scratch"
mkdir -p "$scratch"
# With the Makefile generator CPack first builds the whole tree (its
# preinstall target). The test packages what has been built and builds
# nothing, so it names a generator without that step; the installation
# itself does not depend on the generator.
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" -D CPACK_CMAKE_GENERATOR=Ninja \
        >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi

deb="$scratch/out/talverine_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f $deb ]]; then
    ls -l "$scratch/out"
    echo "FAIL: cpack made no $(basename "$deb")"
    exit 1
fi

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}') || fail "dpkg-deb cannot list the package"
for path in usr/bin/talverine usr/bin/talverine-gedcom usr/bin/talverine-synth \
            usr/share/man/man1/talverine.1.gz usr/share/man/man1/talverine-gedcom.1.gz \
            usr/share/man/man1/talverine-synth.1.gz \
            usr/share/talverine/sample/INDIV2.DAT usr/share/talverine/sample/MARR2.DAT \
            usr/share/talverine/sample/NAME2.DAT usr/share/talverine/sample.ged \
            usr/share/doc/talverine/README.md usr/share/doc/talverine/copyright \
            usr/share/doc/talverine/changelog.gz; do
    grep -qxF "./$path" <<<"$listing" || fail "the package lacks /$path"
done
# The print module, the one library of the package, in a folder of the
# program's own.
libraries=$(grep -E '\.so(\.|$)' <<<"$listing")
grep -qxE '\./usr/lib/([^/]+/)?talverine/talverine-print\.so' <<<"$libraries" ||
    fail "the package lacks the print module"
[[ $(wc -l <<<"$libraries") == 1 ]] || fail "the package holds other libraries: $(echo $libraries)"
# A run leaves work files beside a database; none belongs in the package.
if grep -iE '/(TEMP\.FIL|TEMP\.DAT|TV\.IDX)$' <<<"$listing"; then
    fail "the package holds work files"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == talverine ]] || fail "Package is '$(field Package)', not talverine"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Section) ]] || fail "no Section"
# dpkg-shlibdeps puts the C library, the terminal library and those of
# GEDCOM conversion (the program's), printing and PDF pages (the print
# module's) in; the fonts of the pages are named.
depends=$(field Depends)
for library in libc6 libncursesw6 libcups2 libcairo2 libpango-1.0-0 libpaper1 'libicu[0-9]+' fonts-dejavu-core; do
    grep -qE "(^|, )$library( |,|\$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x cannot unpack the package"
bin="$root/usr/bin"
share="$root/usr/share/talverine"

out=$("$bin/talverine" --version) || fail "the unpacked talverine --version failed"
[[ $out == "talverine $version" ]] || fail "talverine --version said '$out'"
"$bin/talverine-gedcom" --help >/dev/null || fail "the unpacked talverine-gedcom --help failed"
out=$("$bin/talverine-synth" --version) || fail "the unpacked talverine-synth --version failed"
[[ $out == "talverine-synth $version" ]] || fail "talverine-synth --version said '$out'"

# The unpacked program loads the unpacked print module for a wall calendar.
if "$bin/talverine" --format pdf --year 2027 --output "$scratch/calendar.pdf" "$share/sample" \
        >"$scratch/calendar.log" 2>&1; then
    [[ $(head -c 5 "$scratch/calendar.pdf") == "%PDF-" ]] || fail "the unpacked talverine drew no PDF calendar"
else
    cat "$scratch/calendar.log"
    fail "the unpacked talverine cannot draw a wall calendar"
fi

# The unpacked program converts a GEDCOM file: the packaged source gives
# the packaged sample's report.
if XDG_CACHE_HOME="$scratch/cache" "$bin/talverine" --output "$scratch/from-gedcom.txt" "$share/sample.ged" \
        >"$scratch/gedcom-run.log" 2>&1 &&
        "$bin/talverine" --output "$scratch/from-paf.txt" "$share/sample" >>"$scratch/gedcom-run.log" 2>&1; then
    cmp -s "$scratch/from-gedcom.txt" "$scratch/from-paf.txt" ||
        fail "the unpacked talverine's report of sample.ged is not that of the packaged sample"
else
    cat "$scratch/gedcom-run.log"
    fail "the unpacked talverine cannot open the packaged sample.ged"
fi

# The packaged converter turns the packaged source into the packaged sample.
if "$bin/talverine-gedcom" "$share/sample.ged" "$scratch/converted" >"$scratch/convert.log" 2>&1; then
    for file in INDIV2.DAT MARR2.DAT NAME2.DAT; do
        cmp -s "$share/sample/$file" "$scratch/converted/$file" ||
            fail "the packaged $file is not the conversion of the packaged sample.ged"
    done
else
    cat "$scratch/convert.log"
    fail "the unpacked talverine-gedcom cannot convert the packaged sample.ged"
fi

for page in "$root"/usr/share/man/man1/*.1.gz; do
    gzip -t "$page" || fail "$(basename "$page") is not a whole gzip file"
done

# The licence, machine-readable, and a changelog of this version.
doc="$root/usr/share/doc/talverine"
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
for wanted in 'Copyright: 2026 the talverine authors' 'License: MIT' 'License: X11' 'License: ICU' \
              'License: LGPL-2.1 or MPL-2.0'; do
    grep -qxF "$wanted" "$doc/copyright" || fail "the copyright file lacks '$wanted'"
done
zcat "$doc/changelog.gz" | head -1 | grep -q "^talverine ($version) " ||
    fail "the changelog does not begin with version $version"

# The installed sample stays as installed, even after a run by root with an
# index in the menus, whose work files would otherwise go beside it.
if command -v tmux >/dev/null 2>&1; then
    socket="talverine-package-$$"
    tmx() { tmux -L "$socket" -f /dev/null "$@"; }
    screen_shows() {
        local deadline=$((SECONDS + 10))
        while ((SECONDS < deadline)); do
            tmx capture-pane -p -t tty | grep -qF -- "$1" && return 0
            sleep 0.1
        done
        fail "the screen never showed: $1"
        return 1
    }
    before=$(ls -A "$share/sample")
    printf '%s\n' "cd '$scratch'" "'$bin/talverine' '$share/sample'" "echo \$? >'$scratch/exit.txt'" \
        'exec sleep 60' >"$scratch/run.sh"
    tmx -u new-session -d -s tty -x 80 -y 25 "bash --norc --noprofile $scratch/run.sh"
    screen_shows "Main Menu" && tmx send-keys -t tty D E 0 E &&
        screen_shows "Date" && tmx send-keys -t tty Escape &&
        screen_shows "Index (LAST NAME, Given names)" && tmx send-keys -t tty Escape &&
        screen_shows "Run Again Options" && tmx send-keys -t tty 0
    for _ in $(seq 1 100); do
        [[ -s $scratch/exit.txt ]] && break
        sleep 0.1
    done
    tmx kill-server >/dev/null 2>&1
    [[ $(cat "$scratch/exit.txt" 2>/dev/null) == 0 ]] || fail "the run on the installed sample did not end well"
    [[ $(ls -A "$share/sample") == "$before" ]] || fail "a run left $(ls -A "$share/sample") in the installed sample"
fi

[[ $status -eq 0 ]] && echo "PASS: $(basename "$deb")"
exit $status
