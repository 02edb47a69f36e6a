#!/usr/bin/env bash
# Calendar programs show the iCalendar form as it is meant: on each day of
# this year and the next two, each person's or couple's entry once, with
# the title of that year's number; in the year after, the plain title of
# the series on the same day; and every entry with its alarm. The clients are
# libical (through ics_expand), python's recurring-ical-events, khal and
# calcurse; each one that is not installed is skipped.
#
# First a calendar written here by hand in that form, then the program's
# own calendars of a small GEDCOM tree.
#
#   ics_clients_test.sh PROGRAM ICS_EXPAND
set -u

program=$1
ics_expand=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export TMPDIR=$scratch TZ=UTC LC_ALL=C.UTF-8
# Debian's modules are for its own Python, which need not be the first python3.
python=/usr/bin/python3

first=$(date +%Y)
last=$((first + 2))
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

clients=(libical)
outside=0
if [ -x "$python" ] && "$python" -c 'import icalendar, recurring_ical_events' 2>/dev/null; then
    clients+=(python)
    outside=$((outside + 1))
else
    echo "SKIP: python3-recurring-ical-events is not installed"
fi
for client in khal calcurse; do
    if command -v "$client" >/dev/null; then
        clients+=("$client")
        outside=$((outside + 1))
    else
        echo "SKIP: $client is not installed"
    fi
done

# --- What each day shows: "YYYY-MM-DD<TAB>title" -------------------------

# The titles with the year's number, in the window, after SIGN (a
# wedding's or a death's among other kinds, or nothing).
# 29 February is kept on the last day of February.
entries() {
    local y sign=${2:-}
    for y in $(seq "$first" "$last"); do
        case $1 in
        anna) printf '%s-03-10\tAnna SMITH turns %d\n' "$y" $((y - 1946)) ;;
        leo) printf '%s\tLeo SMITH turns %d\n' "$(date -d "$y-03-01 -1 day" +%F)" $((y - 1948)) ;;
        carl) printf '%s-08-03\tCarl BERG would have been %d\n' "$y" $((y - 1920)) ;;
        couple) printf '%s-06-12\t%sLeo and Anna SMITH, %d years\n' "$y" "$sign" $((y - 1976)) ;;
        carl-death)
            local n=$((y - 1999)) years=years
            [ "$n" -eq 1 ] && years=year
            printf '%s-05-05\t%sCarl BERG died %d %s ago\n' "$y" "$sign" "$n" "$years"
            ;;
        esac
    done
}

# The plain titles of the series, in the year after the window.
after=$((last + 1))
after_window() {
    local sign=${2:-}
    case $1 in
    anna) printf '%s-03-10\tAnna SMITH, born 1946\n' "$after" ;;
    leo) printf '%s\tLeo SMITH, born 1948\n' "$(date -d "$after-03-01 -1 day" +%F)" ;;
    carl) printf '%s-08-03\tCarl BERG, born 1920\n' "$after" ;;
    couple) printf '%s-06-12\t%sLeo and Anna SMITH, married 1976\n' "$after" "$sign" ;;
    carl-death) printf '%s-05-05\t%sCarl BERG, died 1999\n' "$after" "$sign" ;;
    esac
}

# shown SIGN NAME...
shown() {
    local sign=$1 name
    shift
    for name; do
        entries "$name" "$sign"
        after_window "$name" "$sign"
    done
}

# entries_of_kind KINDS [signs]: what the calendar of KINDS shows, with the
# signs of weddings and deaths when asked.
entries_of_kind() {
    local kind wedding= death=
    if [ "${2:-}" = signs ]; then
        wedding=$'\u26AD '
        death=$'\u271D '
    fi
    for kind in ${1//,/ }; do
        case $kind in
        all-birthdays) shown "" anna leo carl ;;
        living-birthdays) shown "" anna leo ;;
        all-marriages | living-marriages) shown "$wedding" couple ;;
        deaths) shown "$death" carl-death ;;
        esac
    done | sort
}

# --- The hand-written calendar -----------------------------------------

ics_text() { sed -e 's/\\/\\\\/g' -e 's/[,;]/\\&/g'; }

alarm() {
    printf 'BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-P7D\nDESCRIPTION:%s\nEND:VALARM\n' "$1"
}

# series UID START RULE SUMMARY < ENTRIES: a master from START, its
# instances in ENTRIES excepted, and an override for each.
series() {
    local uid=$1 start=$2 rule=$3 summary day title
    summary=$(ics_text <<<"$4")
    local days=() titles=()
    while IFS=$'\t' read -r day title; do
        days+=("${day//-/}")
        titles+=("$(ics_text <<<"$title")")
    done
    printf 'BEGIN:VEVENT\nUID:%s\nDTSTAMP:20270104T120000Z\nDTSTART;VALUE=DATE:%s\nDTEND;VALUE=DATE:%s\n' \
        "$uid" "$start" "$(date -d "$start +1 day" +%Y%m%d)"
    printf 'RRULE:%s\nEXDATE;VALUE=DATE:%s\nSUMMARY:%s\n' "$rule" "$(IFS=,; echo "${days[*]}")" "$summary"
    alarm "$summary"
    printf 'END:VEVENT\n'
    local i
    for i in "${!days[@]}"; do
        day=${days[$i]}
        printf 'BEGIN:VEVENT\nUID:%s\nDTSTAMP:20270104T120000Z\nRECURRENCE-ID;VALUE=DATE:%s\n' "$uid" "$day"
        printf 'DTSTART;VALUE=DATE:%s\nDTEND;VALUE=DATE:%s\nSUMMARY:%s\n' \
            "$day" "$(date -d "$day +1 day" +%Y%m%d)" "${titles[$i]}"
        alarm "${titles[$i]}"
        printf 'END:VEVENT\n'
    done
}

hand_written() {
    printf 'BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//talverine//client check//EN\nCALSCALE:GREGORIAN\n'
    entries anna | series birth-1@client-check 19460310 FREQ=YEARLY "Anna SMITH, born 1946"
    entries leo | series birth-2@client-check 19480229 "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" "Leo SMITH, born 1948"
    entries carl | series birth-3@client-check 19200803 FREQ=YEARLY "Carl BERG, born 1920"
    entries couple | series marriage-1@client-check 19760612 FREQ=YEARLY "Leo and Anna SMITH, married 1976"
    entries carl-death | series death-3@client-check 19990505 FREQ=YEARLY "Carl BERG, died 1999"
    printf 'END:VCALENDAR\n'
}

# --- Each client's reading: "YYYY-MM-DD<TAB>title<TAB>alarms", sorted ---

in_window() { awk -F'\t' -v from="$first-01-01" -v to="$after-12-31" '$1 >= from && $1 <= to' | sort; }

read_libical() { "$ics_expand" "$1" "$first" "$after" | awk -F'\t' -v OFS='\t' '{ print $1, $2, $3 }'; }

read_python() {
    "$python" - "$1" "$first" "$after" <<'EOF'
import datetime, sys
import icalendar, recurring_ical_events
path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, 'rb') as f:
    calendar = icalendar.Calendar.from_ical(f.read())
for event in recurring_ical_events.of(calendar).between(datetime.date(first, 1, 1), datetime.date(last + 1, 1, 1)):
    # An alarm tells what it is for in the event's own words.
    summary = event.get('SUMMARY', '')
    triggers = ','.join(a['TRIGGER'].to_ical().decode() + ('' if a.get('DESCRIPTION') == summary else
                        ' for ' + str(a.get('DESCRIPTION'))) for a in event.walk('VALARM'))
    print('%s\t%s\t%s' % (event['DTSTART'].dt.strftime('%Y-%m-%d'), summary, triggers))
EOF
}

khal_list() {
    khal -c "$1/config" list --format "{start-date}	{title}	{alarm-symbol}" --day-format "" \
        "$first-01-01" "$after-12-31" 2>"$1/list.err"
}

# khal imports into a calendar of its own; a second import of the same
# file must leave it as it was, since each series keeps its UID.
read_khal() {
    local file=$1 dir
    dir=$(mktemp -d "$scratch/khal.XXXXXX")
    mkdir -p "$dir/calendar"
    cat >"$dir/config" <<EOF
[calendars]
[[talverine]]
path = $dir/calendar
type = calendar
[sqlite]
path = $dir/khal.db
[locale]
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
timeformat = %H:%M
default_timezone = UTC
local_timezone = UTC
[default]
default_calendar = talverine
EOF
    khal -c "$dir/config" import --batch -a talverine "$file" >"$dir/import.log" 2>&1 ||
        fail "khal does not import $file: $(cat "$dir/import.log")"
    local once again
    once=$(khal_list "$dir" | sort)
    khal -c "$dir/config" import --batch -a talverine "$file" >>"$dir/import.log" 2>&1
    again=$(khal_list "$dir" | sort)
    [ "$once" = "$again" ] || fail "khal shows $file otherwise after a second import:"$'\n'"$again"
    # The alarm symbol stands for "has an alarm": khal tells no trigger.
    awk -F'\t' -v OFS='\t' '{ print $1, $2, ($3 ~ /[^ ]/ ? "alarm" : "") }' <<<"$once"
}

# calcurse keeps neither UIDs nor alarms of events of a whole day: it is
# read once, into a folder of its own.
read_calcurse() {
    local file=$1 dir report days
    dir=$(mktemp -d "$scratch/calcurse.XXXXXX")
    report=$(calcurse -D "$dir" -i "$file" 2>&1) || fail "calcurse does not import $file: $report"
    [[ $report == *" 0 skipped"* ]] || fail "calcurse skips part of $file: $report"
    days=$((($(date -d "$((after + 1))-01-01" +%s) - $(date -d "$first-01-01" +%s)) / 86400))
    calcurse -D "$dir" --input-datefmt 4 --output-datefmt '%Y-%m-%d' -Q --from "$first-01-01" --days "$days" \
        --format-event '%m\n' --format-recur-event '%m\n' --format-apt '%m\n' --format-recur-apt '%m\n' |
        awk -v OFS='\t' '/^[0-9]+-[0-9]+-[0-9]+:$/ { day = substr($0, 1, 10); next } NF { print day, $0, "" }'
}

# What a client shows of an alarm given as TRIGGER (as the program writes it).
alarm_shown() {
    local client=$1 trigger=$2
    [ -z "$trigger" ] && return
    case $client in
    libical) echo "$trigger" ;;
    python) [ "$trigger" = PT0S ] && echo P0D || echo "$trigger" ;;
    khal) echo alarm ;;
    esac
}

# check WHAT FILE EXPECTED [TRIGGER]: in every client, the days and titles
# of FILE are EXPECTED, every one with the alarm TRIGGER when given.
check() {
    local what=$1 file=$2 expected=$3 trigger=${4:-} client shown want
    for client in "${clients[@]}"; do
        shown=$("read_$client" "$file" | in_window)
        if [ "$(cut -f1,2 <<<"$shown" | sort)" != "$expected" ]; then
            fail "$client shows $what otherwise:"$'\n'"$(diff <(echo "$expected") <(cut -f1,2 <<<"$shown" | sort))"
            continue
        fi
        want=$(alarm_shown "$client" "$trigger")
        if [ -n "$want" ] && cut -f3 <<<"$shown" | grep -qvxF -- "$want"; then
            fail "$client shows the alarms of $what as:"$'\n'"$(cut -f3 <<<"$shown" | sort | uniq -c)"
        fi
    done
}

hand_written | sed 's/$/\r/' >"$scratch/hand-written.ics"
check "the hand-written calendar" "$scratch/hand-written.ics" "$(entries_of_kind all-birthdays,all-marriages,deaths)" -P7D

# --- The program's calendars ------------------------------------------

cat >"$scratch/tree.ged" <<'EOF'
0 HEAD
1 SOUR TEST
1 GEDC
2 VERS 5.5.1
1 CHAR UTF-8
0 @I1@ INDI
1 NAME Anna /Smith/
1 SEX F
1 BIRT
2 DATE 10 MAR 1946
1 FAMS @F1@
0 @I2@ INDI
1 NAME Leo /Smith/
1 SEX M
1 BIRT
2 DATE 29 FEB 1948
1 FAMS @F1@
0 @I3@ INDI
1 NAME Carl /Berg/
1 SEX M
1 BIRT
2 DATE 3 AUG 1920
1 DEAT
2 DATE 5 MAY 1999
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 MARR
2 DATE 12 JUN 1976
0 TRLR
EOF

# calendar NAME OPTION...: the program's calendar of the tree, in
# $scratch/NAME.ics; its exit status.
calendar() {
    local name=$1
    shift
    "$program" --format ics --years 3 "$@" --output "$scratch/$name.ics" "$scratch/tree.ged" >"$scratch/$name.log" 2>&1
}

for kind in all-birthdays living-birthdays all-marriages living-marriages deaths; do
    if calendar "$kind" --events "$kind" --alarm 7; then
        check "--events $kind" "$scratch/$kind.ics" "$(entries_of_kind "$kind")" -P7D
    else
        fail "$program --events $kind fails: $(cat "$scratch/$kind.log")"
    fi
done

# Several kinds in one calendar, a wedding and a death by their signs.
several=all-birthdays,all-marriages,deaths
if calendar several --events "$several" --alarm 7; then
    check "--events $several" "$scratch/several.ics" "$(entries_of_kind "$several" signs)" -P7D
else
    fail "$program --events $several fails: $(cat "$scratch/several.log")"
fi

# An alarm on the day itself.
if calendar same-day --events living-birthdays --alarm 0; then
    check "--alarm 0" "$scratch/same-day.ics" "$(entries_of_kind living-birthdays)" PT0S
else
    fail "$program --alarm 0 fails: $(cat "$scratch/same-day.log")"
fi

# Round numbers alone, each its own event: what shows is part of what the
# full calendar shows in the window, once each, nothing after it, and
# holds every age and anniversary that is a multiple of ten.
for kind in all-birthdays all-marriages; do
    if ! calendar "round-$kind" --events "$kind" --milestones; then
        fail "$program --events $kind --milestones fails: $(cat "$scratch/round-$kind.log")"
        continue
    fi
    ! grep -q '^RRULE' "$scratch/round-$kind.ics" || fail "--events $kind --milestones gives a series (RRULE)"
    full=$(entries_of_kind "$kind" | awk -F'\t' -v after="$after" '$1 < after')
    round=$(awk -F'\t' '{ n = $2; sub(/^[^0-9]*/, "", n); if (n + 0 > 0 && (n + 0) % 10 == 0) print }' <<<"$full")
    for client in "${clients[@]}"; do
        shown=$("read_$client" "$scratch/round-$kind.ics" | in_window | cut -f1,2 | sort)
        [ -z "$(comm -13 <(echo "$full") <(echo "$shown"))" ] && [ -z "$(uniq -d <<<"$shown")" ] &&
            [ -z "$(comm -23 <(echo "$round" | sed '/^$/d') <(echo "$shown"))" ] ||
            fail "$client shows --events $kind --milestones as:"$'\n'"$shown"
    done
done

[ "$failures" -eq 0 ] || exit 1
[ "$outside" -gt 0 ] || { echo "SKIP: no calendar program besides libical is installed"; exit 77; }
exit 0
