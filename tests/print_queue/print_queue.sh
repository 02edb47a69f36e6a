#!/usr/bin/env bash
# Prints reports through real CUPS print queues: a private cupsd on a port
# of its own, and the built program with TALVERINE_PRINTER unset, so that it
# prints through CUPS. Both queues send their jobs to a printer of the
# test's own on a loopback socket (SOCKET-CAPTURE), which keeps each job:
# - a raw queue, which must pass on byte for byte what a file printer gets;
# - a queue with the Generic PDF driver of cups-filters, whose jobs are read
#   back with poppler: the letters of the names, compressed print narrower
#   than normal, one sheet for each printed page, the queue's paper.
#
#   print_queue.sh PROGRAM SAMPLE-DATABASE SOCKET-CAPTURE
#
# Exits 77 (skipped) when cupsd, lpadmin, lpstat, lp, cupsdisable or CUPS's
# socket backend is not installed, and after the raw queue's checks when the
# Generic PDF driver or poppler's pdfinfo and pdftotext are not.
# Nothing outside its scratch folder is touched: the daemon has its own
# configuration, spool, cache, state and logs there, and it and the folder
# go on every way out.
set -u

program=$(realpath -- "$1") || exit 1
sample=$(realpath -- "$2") || exit 1
capture=$(realpath -- "$3") || exit 1
raw_queue=talverine-raw
pdf_queue=talverine-pdf
pdf_driver=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

find_tool() { PATH="$PATH:/usr/sbin:/sbin" command -v "$1"; }
for tool in cupsd lpadmin lpstat lp cupsdisable; do
    find_tool "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
[[ -x /usr/lib/cups/backend/socket ]] || { echo "CUPS's socket backend (package cups) is not installed"; exit 77; }
cupsd=$(find_tool cupsd)
lpadmin=$(find_tool lpadmin)
lpstat=$(find_tool lpstat)
lp=$(find_tool lp)
cupsdisable=$(find_tool cupsdisable)

work=$(mktemp -d "${TMPDIR:-/tmp}/talverine-cups.XXXXXX") || exit 1
# The scheduler runs the queue's filter as its own user, who must reach it.
chmod 755 "$work"
cupsd_pid=
capture_pid=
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
    if [[ -n $capture_pid ]]; then
        kill "$capture_pid" 2>/dev/null
        wait "$capture_pid" 2>/dev/null
    fi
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

mkdir -p "$work"/{conf,spool/tmp,cache,state,log,ssl,home,jobs}
cat >"$work/conf/cups-files.conf" <<EOF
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


# --- the printer on the loopback socket and the queues ---------------------

"$capture" "$work/port" "$work/jobs" 2>"$work/capture.err" &
capture_pid=$!
deadline=$((SECONDS + 20))
until [[ -s $work/port ]]; do
    ((SECONDS < deadline)) && kill -0 "$capture_pid" 2>/dev/null || fail "the socket printer did not start: $(cat "$work/capture.err")"
    sleep 0.05
done
device=socket://127.0.0.1:$(cat "$work/port")

add_queue() {  # name, then lpadmin's driver options
    local name=$1
    shift
    "$lpadmin" -h "$server" -p "$name" -E -v "$device" "$@" 2>"$work/lpadmin.err" ||
        fail "lpadmin could not add the queue $name: $(cat "$work/lpadmin.err")"
}
add_queue "$raw_queue" -m raw

jobs_seen=0
# Waits for the next job to reach the socket printer; names its file.
next_job() {
    local file=$work/jobs/job-$((jobs_seen + 1)).bin deadline=$((SECONDS + 60))
    until [[ -f $file ]]; do
        ((SECONDS < deadline)) || fail "job $((jobs_seen + 1)) never reached the printer"
        sleep 0.05
    done
    jobs_seen=$((jobs_seen + 1))
    job=$file
}

# The raw queue passes every byte value untouched.
printf '%b' "$(printf '\\0%03o' {0..255})" >"$work/bytes.bin"
[[ $(wc -c <"$work/bytes.bin") == 256 ]] || fail "the byte values were not written"
CUPS_SERVER=$server HOME=$work/home "$lp" -d "$raw_queue" -o raw <"$work/bytes.bin" >/dev/null || fail "lp refused a job"
next_job
cmp -s "$work/bytes.bin" "$job" || fail "the raw queue changed the bytes it was given"

# --- the program -----------------------------------------------------------

cp -R "$sample" "$work/data"
chmod -R u+w "$work/data"
mkdir -p "$work/tmp"
program_env=(HOME="$work/home" TMPDIR="$work/tmp" LANG=C.UTF-8 PATH="$(dirname "$lp"):/usr/bin:/bin"
    CUPS_SERVER="$server")
for name in TZ ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n ${!name-} ]] && program_env+=("$name=${!name}")
done

# One report to the printer in FORM, with only the environment given
# (NAME=VALUE words); keeps its status and what it said.
print_report() {  # form, NAME=VALUE...
    local form=$1
    shift
    env -i "${program_env[@]}" "$@" "$program" --events all-birthdays --format "$form" "$work/data" \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ ! -s $work/stdout ]] || fail "the report went to standard output"
    [[ -z $(ls -A "$work/tmp") ]] || fail "the run left $(ls -A "$work/tmp") behind"
}
printed() {  # form, queue: prints through CUPS, which must say nothing
    print_report "$1" LPDEST="$2" PRINTER=elsewhere
    ((status == 0)) || fail "printing $1 to $2 gave status $status: $(cat "$work/stderr")"
    [[ ! -s $work/stderr ]] || fail "printing $1 to $2 said: $(cat "$work/stderr")"
    next_job
}

# The same report to a file printer, then to the raw queue. The report
# carries the date, so runs on both sides of midnight are made again.
for attempt in 1 2; do
    day=$(date +%F)
    rm -f "$work/file.prn"
    print_report printer-compressed TALVERINE_PRINTER="$work/file.prn"
    ((status == 0)) || fail "printing to a file gave status $status: $(cat "$work/stderr")"
    [[ -s $work/file.prn ]] || fail "the file printer got nothing"
    printed printer-compressed "$raw_queue"
    [[ $(date +%F) == "$day" ]] && break
done
cmp -s "$work/file.prn" "$job" ||
    fail "the raw queue got other bytes than the file printer: $(cmp "$work/file.prn" "$job" 2>&1)"
raw_job=$job

# What was printed: the report in compressed print, CR LF line ends, a form
# feed after each page, and compressed print off at the very end.
bytes() { od -An -v -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
count_byte() { tr -dc "$1" <"$raw_job" | wc -c; }
[[ $(head -c 5 "$raw_job" | bytes) == "0d 0a 0d 0a 0f" ]] || fail "the report does not begin with compressed print on"
[[ $(tail -c 2 "$raw_job" | bytes) == "0c 12" ]] || fail "the report does not end with a form feed and compressed print off"
(($(count_byte '\017') == 1 && $(count_byte '\022') == 1)) || fail "compressed print is not switched on once and off once"
pages=$(count_byte '\014')
((pages >= 2)) || fail "the report has no page breaks"
(($(count_byte '\n') == $(LC_ALL=C grep -c $'\r$' "$raw_job"))) || fail "a line does not end with CR LF"
(($(tr -d '\r\n\f\017\022' <"$raw_job" | tr -dc '\000-\037' | wc -c) == 0)) || fail "the report holds other control bytes"
LC_ALL=C awk '{ sub(/\r$/, "") } length($0) > 137 { bad = 1 } END { exit bad }' "$raw_job" ||
    fail "a line is wider than compressed print"
LC_ALL=C grep -qF "$(printf '\017%59sAll birthdays\r' '')" "$raw_job" || fail "the title is not centred on the first page"
# A page heading follows each form feed but the last.
(($(LC_ALL=C grep -c "$(printf '^\f\r$')" "$raw_job") == pages - 1)) || fail "a form feed is not followed by a new page"
# A name in the PC character set reaches the printer in it (e grave 0x8A).
LC_ALL=C grep -qF "$(printf '%10s 2 Jan 1855    90 Marcel LEF\212VRE\r' '')" "$raw_job" ||
    fail "the report lacks the birthday of Marcel LEFEVRE"

# Where no scheduler answers, the system printer takes the output: with
# no lp on the path, LPT1.PRN in the working folder.
mkdir -p "$work/cwd"
(cd "$work/cwd" && env -i "${program_env[@]}" CUPS_SERVER=127.0.0.1:1 PATH=/nonexistent \
    "$program" --format printer-compressed "$work/data" >"$work/stdout" 2>"$work/stderr") ||
    fail "printing without a scheduler failed: $(cat "$work/stderr")"
[[ $(head -c 5 "$work/cwd/LPT1.PRN" 2>/dev/null | bytes) == "0d 0a 0d 0a 0f" ]] ||
    fail "without a scheduler the report did not go to LPT1.PRN"

# Queues that print nothing: the run fails and says why.
print_report printer LPDEST=no-such-queue
((status == 1)) || fail "printing to an unknown queue gave status $status"
grep -qxF "talverine: The printer could not be reached: CUPS has no printer no-such-queue." "$work/stderr" ||
    fail "printing to an unknown queue said: $(cat "$work/stderr")"
"$cupsdisable" -h "$server" "$raw_queue" || fail "cupsdisable failed"
print_report printer LPDEST="$raw_queue"
((status == 1)) || fail "printing to a stopped queue gave status $status"
grep -qF "talverine: Printing failed: the printer $raw_queue is stopped" "$work/stderr" ||
    fail "printing to a stopped queue said: $(cat "$work/stderr")"

# --- the queue with a driver -----------------------------------------------

if [[ ! -f $pdf_driver ]] || ! command -v pdfinfo >/dev/null || ! command -v pdftotext >/dev/null; then
    echo "the Generic PDF driver (cups-filters) or poppler-utils is not installed: the driver queue is not tried"
    exit 77
fi
add_queue "$pdf_queue" -P "$pdf_driver" -o PageSize=A4

printed printer "$pdf_queue"
normal=$job
printed printer-compressed "$pdf_queue"
compressed=$job
for pdf in "$normal" "$compressed"; do
    pdfinfo "$pdf" >"$work/info" 2>&1 || fail "the driver queue did not print a PDF: $(head -c 200 "$pdf")"
    grep -qE "^Pages: +$pages\$" "$work/info" || fail "$pages pages were printed on $(grep Pages "$work/info")"
    grep -qE '^Page size: .*\(A4\)$' "$work/info" || fail "the pages are not A4: $(grep 'Page size' "$work/info")"
    pdftotext -f 1 -l 1 "$pdf" - | grep -qF "Marcel LEFèVRE" || fail "the first page lacks Marcel LEFèVRE"
    pdftotext "$pdf" - | grep -qF "Sebastián MUÑOZ" || fail "the pages lack Sebastián MUÑOZ"
done
# How far apart two words of one line stand in normal and in compressed
# print: 10 and 17 characters to the inch.
name_width() {
    pdftotext -f 1 -l 1 -bbox "$1" - |
        awk -F'"' '/>Marcel</ && !start { start = $2 } />LEFèVRE</ { print $2 - start; exit }'
}
awk -v n="$(name_width "$normal")" -v c="$(name_width "$compressed")" \
    'BEGIN { r = c / n; exit !(r > 0.55 && r < 0.62) }' ||
    fail "compressed print is not 10/17 of normal print: $(name_width "$compressed") against $(name_width "$normal")"

echo "PASS: print_queue"
