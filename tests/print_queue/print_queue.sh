#!/usr/bin/env bash
# Prints a report through a real CUPS print queue: a private cupsd on a port
# of its own, a queue that writes what it is given to a file, and the built
# program with TALVERINE_PRINTER unset, so that it hands its output to lp.
# What arrives must be byte for byte what a file printer gets.
#
#   print_queue.sh PROGRAM SAMPLE-DATABASE
#
# Exits 77 (skipped) when cupsd, lpadmin, lpstat or lp is not installed.
# Nothing outside its scratch folder is touched: the daemon has its own
# configuration, spool, cache, state and logs there, and it and the folder
# go on every way out.
set -u

program=$(realpath -- "$1") || exit 1
sample=$(realpath -- "$2") || exit 1
queue=talverine-test

find_tool() { PATH="$PATH:/usr/sbin:/sbin" command -v "$1"; }
for tool in cupsd lpadmin lpstat lp; do
    find_tool "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
cupsd=$(find_tool cupsd)
lpadmin=$(find_tool lpadmin)
lpstat=$(find_tool lpstat)
lp=$(find_tool lp)

work=$(mktemp -d "${TMPDIR:-/tmp}/talverine-cups.XXXXXX") || exit 1
# The scheduler runs the queue's filter as its own user, who must reach it.
chmod 755 "$work"
cupsd_pid=
server=
log=$work/log/error_log

stop_cupsd() {
    [[ -n $cupsd_pid ]] || return 0
    kill "$cupsd_pid" 2>/dev/null
    local i
    for ((i = 0; i < 50; ++i)); do
        kill -0 "$cupsd_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=
}
cleanup() {
    trap '' INT TERM
    stop_cupsd
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*"
    if [[ -f $log ]]; then
        echo "--- cupsd log (last lines) ---"
        grep -v '^D ' "$log" | tail -n 20
    fi
    exit 1
}

# --- the private scheduler -------------------------------------------------

mkdir -p "$work"/{conf,spool/tmp,cache,state,log,ssl,filter,home}
cat >"$work/conf/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ServerKeychain $work/ssl
Printcap $work/state/printcap
ErrorLog $log
AccessLog $work/log/access_log
PageLog $work/log/page_log
EOF

write_cupsd_conf() {  # port
    cat >"$work/conf/cupsd.conf" <<EOF
Listen 127.0.0.1:$1
LogLevel debug
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port nobody uses, and a scheduler that has bound it; another test
# that takes the port in between only costs another try.
start_cupsd() {
    local attempt port deadline
    for ((attempt = 0; attempt < 10; ++attempt)); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        port_taken "$port" && continue
        write_cupsd_conf "$port"
        : >"$log"
        "$cupsd" -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >>"$work/log/cupsd.out" 2>&1 &
        cupsd_pid=$!
        deadline=$((SECONDS + 20))
        while ((SECONDS < deadline)); do
            if grep -qF "Listening to 127.0.0.1:$port " "$log"; then
                server=127.0.0.1:$port
                return 0
            fi
            grep -qF "Unable to open listen socket for address 127.0.0.1:$port" "$log" && break
            kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd ended at once: $(cat "$work/log/cupsd.out")"
            sleep 0.1
        done
        ((SECONDS < deadline)) || fail "cupsd did not start listening"
        stop_cupsd
    done
    fail "no free port for cupsd"
}

start_cupsd
deadline=$((SECONDS + 20))
until [[ $("$lpstat" -h "$server" -r 2>/dev/null) == "scheduler is running" ]]; do
    ((SECONDS < deadline)) || fail "cupsd on $server does not answer"
    sleep 0.1
done

# A raw queue sends its jobs to the backend unfiltered, but a file: device
# is written only by the last filter of a job, and a raw queue has none: its
# output file is never written. So the queue has a driver whose one filter
# passes every byte through, which is what a raw queue gives a real printer.
cat >"$work/filter/passthrough" <<'EOF'
#!/bin/sh
exec cat -- "${6:--}"
EOF
chmod 755 "$work/filter" "$work/filter/passthrough"
cat >"$work/passthrough.ppd" <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASSTHRU.PPD"
*Manufacturer: "talverine"
*Product: "(Pass-through)"
*ModelName: "Pass-through"
*ShortNickName: "Pass-through"
*NickName: "Pass-through"
*PSVersion: "(3010.000) 0"
*cupsVersion: 2.4
*cupsFilter2: "*/* application/vnd.cups-raw 0 $work/filter/passthrough"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF
out=$work/out.prn
"$lpadmin" -h "$server" -p "$queue" -E -v "file://$out" -P "$work/passthrough.ppd" 2>"$work/lpadmin.err" ||
    fail "lpadmin could not add the queue: $(cat "$work/lpadmin.err")"

wait_for_job() {  # job number
    local deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        grep -qF "[Job $1] Job completed." "$log" && return 0
        grep -qE "\[Job $1\] (Job stopped|Job aborted|Job canceled)" "$log" && fail "job $1 did not print"
        sleep 0.1
    done
    fail "job $1 did not complete"
}

# The queue itself passes every byte value untouched.
printf '%b' "$(printf '\\0%03o' {0..255})" >"$work/bytes.bin"
[[ $(wc -c <"$work/bytes.bin") == 256 ]] || fail "the byte values were not written"
CUPS_SERVER=$server HOME=$work/home "$lp" -d "$queue" <"$work/bytes.bin" >/dev/null || fail "lp refused a job"
wait_for_job 1
cmp -s "$work/bytes.bin" "$out" || fail "the queue changed the bytes it was given"

# --- the program -----------------------------------------------------------

cp -R "$sample" "$work/data"
chmod -R u+w "$work/data"
mkdir -p "$work/tmp"
program_env=(HOME="$work/home" TMPDIR="$work/tmp" LANG=C.UTF-8 PATH="$(dirname "$lp"):/usr/bin:/bin"
    CUPS_SERVER="$server")
for name in TZ ASAN_OPTIONS UBSAN_OPTIONS; do
    [[ -n ${!name-} ]] && program_env+=("$name=${!name}")
done

# One report in compressed print to the printer, with only the environment
# given (NAME=VALUE words); keeps its status and what it said.
print_report() {
    env -i "${program_env[@]}" "$@" "$program" --events all-birthdays --format printer-compressed "$work/data" \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ ! -s $work/stdout ]] || fail "the report went to standard output"
    [[ -z $(ls -A "$work/tmp") ]] || fail "the run left $(ls -A "$work/tmp") behind"
}

# The same report to a file printer, then through lp to the queue. The
# report carries the date, so runs on both sides of midnight are made again.
job=1
for attempt in 1 2; do
    day=$(date +%F)
    print_report TALVERINE_PRINTER="$work/file.prn"
    ((status == 0)) || fail "printing to a file gave status $status: $(cat "$work/stderr")"
    [[ -s $work/file.prn ]] || fail "the file printer got nothing"

    rm -f "$out"
    print_report LPDEST="$queue" PRINTER="$queue"
    ((status == 0)) || fail "printing through lp gave status $status: $(cat "$work/stderr")"
    [[ ! -s $work/stderr ]] || fail "printing through lp said: $(cat "$work/stderr")"
    wait_for_job $((++job))
    [[ $(date +%F) == "$day" ]] && break
    rm -f "$work/file.prn"
done
[[ -f $out ]] || fail "the queue wrote nothing"
cmp -s "$work/file.prn" "$out" ||
    fail "the queue got other bytes than the file printer: $(cmp "$work/file.prn" "$out" 2>&1)"

# What was printed: the report in compressed print, CR LF line ends, a form
# feed after each page, and compressed print off at the very end.
bytes() { od -An -v -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
count_byte() { tr -dc "$1" <"$out" | wc -c; }
[[ $(head -c 5 "$out" | bytes) == "0d 0a 0d 0a 0f" ]] || fail "the report does not begin with compressed print on"
[[ $(tail -c 2 "$out" | bytes) == "0c 12" ]] || fail "the report does not end with a form feed and compressed print off"
(($(count_byte '\017') == 1 && $(count_byte '\022') == 1)) || fail "compressed print is not switched on once and off once"
(($(count_byte '\014') >= 2)) || fail "the report has no page breaks"
(($(count_byte '\n') == $(LC_ALL=C grep -c $'\r$' "$out"))) || fail "a line does not end with CR LF"
(($(tr -d '\r\n\f\017\022' <"$out" | tr -dc '\000-\037' | wc -c) == 0)) || fail "the report holds other control bytes"
LC_ALL=C awk '{ sub(/\r$/, "") } length($0) > 137 { bad = 1 } END { exit bad }' "$out" ||
    fail "a line is wider than compressed print"
LC_ALL=C grep -qF "$(printf '\017%59sAll birthdays\r' '')" "$out" || fail "the title is not centred on the first page"
# A page heading follows each form feed but the last.
(($(LC_ALL=C grep -c "$(printf '^\f\r$')" "$out") == $(count_byte '\014') - 1)) ||
    fail "a form feed is not followed by a new page"
# A name in the PC character set reaches the printer in it (e grave 0x8A).
LC_ALL=C grep -qF "$(printf '%10s 2 Jan 1855    90 Marcel LEF\212VRE\r' '')" "$out" ||
    fail "the report lacks the birthday of Marcel LEFEVRE"

# A destination lp does not know: the run fails and says why.
print_report LPDEST=no-such-queue PRINTER=no-such-queue
((status == 1)) || fail "printing to an unknown queue gave status $status"
grep -qF "talverine: Printing failed: lp ended with status 1 (lp: Error - " "$work/stderr" ||
    fail "printing to an unknown queue said: $(cat "$work/stderr")"

echo "PASS: print_queue"
