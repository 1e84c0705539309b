#!/bin/sh
# The Windows command under Wine, started from a POSIX shell: what the case
# table cannot make from inside Wine. POSIX links planted in the folder (Wine
# shows a link to a file as that file), standard streams closed by the shell
# (Wine then hands the program the working folder and its own connections in
# their place) and Ctrl-C (Wine turns SIGINT into the console's Ctrl-C event).
#
#   sh wine_shell.sh VELDRAN_EXE SCRATCH WINE...
#
# Prints one line a check and ends with status 1 when any failed.
set -u
exe=$1 scratch=$2
shift 2
failed=0
nul=/dev/null
drawing='hq\n 0 0 200 0\n 200 0 200 175\n'

# Reports a check: ok NAME, or the NAME and what was wrong.
check() {
  if [ "$2" = "$3" ]; then echo "ok   $1"; else echo "FAIL $1: got [$2], want [$3]"; failed=1; fi
}

# Makes the fresh working folder $dir, with $outside beside it holding o.txt
# and the folder sub, and enters it.
fresh() {
  dir=$scratch/$1 outside=$scratch/$1.outside
  rm -rf "$dir" "$outside"
  mkdir -p "$dir" "$outside/sub"
  printf "$drawing" >"$outside/o.txt"
  cd "$dir" || exit 1
}

# Runs the command under Wine in the current folder with the arguments given,
# the command's own from $options; its status goes into $status, its standard
# error into $err (as od shows it).
options=
run() {
  # shellcheck disable=SC2086 # the options are words
  "$@" "$exe" $options <"$nul" >../out.txt 2>../err.txt
  status=$?
  err=$(od -An -c ../err.txt | tr -s ' \n' ' ')
}

# Returns the text od gives for one message line as the command writes it.
line() {
  printf '%s \r\n' "$1" | od -An -c | tr -s ' \n' ' '
}

# Returns what the outside folder holds: its names and o.txt's line count.
outsideText() {
  echo "$(ls "$outside" | tr '\n' ' ')$(cat "$outside/o.txt" 2>/dev/null | wc -l)"
}

# Returns the entries of the current folder: name, kind, link target, size.
listing() {
  find . -mindepth 1 -maxdepth 1 -printf '%f %y %l %s\n' | sort
}

# ---------------------------------------------------------------- links

# Each row: name, what is planted (links, and names that Wine alone could not
# make side by side; $outside is the folder beside), the status, the message,
# and the command's options, if any.
links() {
  while IFS='|' read -r name plant want message options; do
    fresh "link_$name"
    eval "$plant"
    before=$(listing)
    run "$@"
    check "$name: status" "$status" "$want"
    check "$name: message" "$err" "$(line "$message")"
    check "$name: outside untouched" "$(outsideText)" "o.txt sub 3"
    check "$name: folder untouched" "$(listing)" "$before"
  done <<'ROWS'
work_file_to_outside|printf "$drawing" >JWC_TEMP.TXT; ln -s "$outside"/o.txt 'JWC_TEMP.$$$'|255|Cannot open file: JWC_TEMP.$$$
lock_to_outside|printf "$drawing" >jwc_temp.txt; ln -s "$outside"/o.txt 'JWC_LOCK.$$$'|1|Cannot lock the folder: JWC_LOCK.$$$ cannot be opened
lock_to_drawing|printf "$drawing" >JWC_TEMP.TXT; ln -s JWC_TEMP.TXT 'JWC_LOCK.$$$'|1|Cannot lock the folder: JWC_LOCK.$$$ cannot be opened
host_to_outside|ln -s "$outside"/o.txt jwc_temp.txt|1|Not a plain file: jwc_temp.txt
host_to_outside_folder|ln -s "$outside"/sub jwc_temp.txt|1|Not a plain file: jwc_temp.txt
exchange_to_outside|ln -s "$outside"/o.txt JWC_TEMP.TXT|1|Not a plain file: JWC_TEMP.TXT
host_folder_beside_drawing|printf "$drawing" >JWC_TEMP.TXT; mkdir jwc_temp.txt|1|Not a plain file: jwc_temp.txt
host_folder_link_beside_drawing|printf "$drawing" >JWC_TEMP.TXT; ln -s "$outside"/sub jwc_temp.txt|1|Not a plain file: jwc_temp.txt
intermediate_to_outside|printf "$drawing" >jwc_temp.txt; ln -s "$outside"/o.txt 'JWC_x2x2.$$'|1|Cannot rename file: jwc_temp.txt
host_to_exchange_beside_its_table|printf "$drawing" >JWC_TEMP.TXT; printf 'table' >veldran_stations.csv; ln -s JWC_TEMP.TXT jwc_temp.txt|1|Not a plain file: jwc_temp.txt
station_table_to_outside|printf "$drawing" >JWC_TEMP.TXT; ln -s "$outside"/o.txt veldran_stations.csv|1|Cannot write file: veldran_stations.csv|-r1 -f1
ROWS
  options=
}

# ---------------------------------------------------------------- closed streams

# Each row: name, the arguments, the streams the shell closes. The result in
# JWC_TEMP.$$$ must be the one a run with all three streams open makes.
closedStreams() {
  while IFS='|' read -r name args closed; do
    fresh "open_$name"
    printf "$drawing" >jwc_temp.txt
    eval "\"\$@\" \"\$exe\" $args <\"\$nul\" >../out.txt 2>../err.txt"
    fresh "closed_$name"
    printf "$drawing" >jwc_temp.txt
    eval "\"\$@\" \"\$exe\" $args $closed"
    check "$name: status" "$?" 0
    check "$name: result" "$(cmp "JWC_TEMP.\$\$\$" "../open_$name/JWC_TEMP.\$\$\$" 2>&1)" ""
  done <<'ROWS'
all_t3|-t3|<&- >&- 2>&-
all_t4|-t4|<&- >&- 2>&-
all_t5|-t5|<&- >&- 2>&-
all_t6|-t6|<&- >&- 2>&-
stdout_t2|-t2|>&- 2>"$nul"
stdout_t5|-t5|>&- 2>"$nul"
stdin_stderr_t5|-t5|<&- 2>&- >../out.txt
ROWS
}

# ---------------------------------------------------------------- Ctrl-C

# Sends SIGINT, which Wine makes the console's Ctrl-C, to a run on a long
# drawing as soon as its work file is there, some rounds a little later. The
# run ends with 130 and JWC_TEMP.TXT holds the host's records, or, where the
# run was through first, it ends with 0 and the whole result.
interrupts() {
  fresh interrupt_whole
  long=$scratch/long.txt
  { printf "$drawing"; yes '# comment kept through both passes' | head -n 40000; } >"$long"
  cp "$long" jwc_temp.txt
  "$@" "$exe" <"$nul" >../out.txt 2>&1
  whole=$scratch/interrupt_whole/JWC_TEMP.TXT
  stopped=0
  for delay in 0 0 0 0.005 0.01; do
    fresh interrupt
    cp "$long" jwc_temp.txt
    "$@" "$exe" <"$nul" >../out.txt 2>&1 &
    pid=$!
    while [ ! -e 'JWC_TEMP.$$$' ] && kill -0 $pid 2>/dev/null; do :; done
    sleep $delay
    kill -INT $pid 2>/dev/null
    wait $pid
    status=$?
    if cmp -s JWC_TEMP.TXT "$long"; then kept=drawing; elif cmp -s JWC_TEMP.TXT "$whole"; then
      kept=result; else kept=other; fi
    [ "$status $kept" = "130 drawing" ] && stopped=$((stopped + 1))
    case "$status $kept" in
      "130 drawing" | "0 result") echo "ok   interrupt after $delay s: $status, $kept" ;;
      *) check "interrupt after $delay s" "$status $kept" "130 drawing or 0 result" ;;
    esac
    check "interrupt after $delay s: no lock left" "$(ls 'JWC_LOCK.$$$' 2>/dev/null)" ""
  done
  [ $stopped -gt 0 ] || check "interrupt: some run stopped" "none" "one or more"
}

# Ctrl-C in the first milliseconds, while Windows is still starting the
# program, before its own code runs: the run ends with 130 or, as a bare
# program does under Wine, with 0 and nothing done; or it was through with
# 0 and the whole result. Whichever, the next start leaves the whole result.
earlyInterrupts() {
  for delay in 0 0.002 0.005 0.01 0.02 0.03 0.05; do
    fresh early_interrupt
    cp "$long" jwc_temp.txt
    "$@" "$exe" <"$nul" >../out.txt 2>&1 &
    pid=$!
    sleep $delay
    kill -INT $pid 2>/dev/null
    wait $pid
    status=$?
    if [ "$(ls)" = jwc_temp.txt ] && cmp -s jwc_temp.txt "$long"; then kept=untouched
    elif [ "$(ls)" = JWC_TEMP.TXT ] && cmp -s JWC_TEMP.TXT "$whole"; then kept=result
    else kept=stopped; fi
    case "$status $kept" in
      "0 untouched" | "0 result" | "130 "*) echo "ok   early interrupt after $delay s: $status, $kept" ;;
      *) check "early interrupt after $delay s" "$status $kept" "0 untouched, 0 result or 130" ;;
    esac
    "$@" "$exe" <"$nul" >../out.txt 2>&1
    check "early interrupt after $delay s: next start" "$? $(cmp JWC_TEMP.TXT "$whole" 2>&1)" "0 "
  done
}

# ---------------------------------------------------------------- many at once

# Runs started in one folder as others end: a lock file that a run letting
# go leaves deleted but listed, or gone between two looks, is looked at
# again, never refused with the removal advice. Each run marks, finds the
# result already there, or says Busy.
manyAtOnce() {
  fresh many_at_once
  printf "$drawing" >jwc_temp.txt
  seq 400 | xargs -P 8 -I{} "$@" "$exe" >../many.out 2>../many.err
  check "many at once: no lock refused" "$(grep -c 'Cannot lock' ../many.err)" 0
  check "many at once: the result" "$(head -c 4 JWC_TEMP.TXT)" "cn1 "
}

# ---------------------------------------------------------------- durable

# A stations run under Wine's call trace: every renaming asks to be written
# through (MOVEFILE_WRITE_THROUGH), the work file and the table are flushed
# (FlushFileBuffers) before they are renamed, and the folder after the result
# and after the table. Wine may drop the renamings' effect, but that the calls
# are made shows here.
durable() {
  fresh durable
  printf "$drawing" >jwc_temp.txt
  for wine; do :; done  # the last word of the emulator: Wine itself
  env -u DISPLAY WINEDEBUG=+relay "$wine" "$exe" -r1 -f1 <"$nul" >../out.txt 2>../relay.txt
  check "durable: status" "$?" 0
  calls=$(awk '
    /Call KERNEL32\.CreateFileA\(/ { split($0, q, "\""); name = q[2] }
    /Call KERNEL32\.CreateFileW\(/ { split($0, q, "\""); name = q[2] }
    /Ret  KERNEL32\.CreateFile[AW]\(\)/ { sub(/.*retval=/, ""); open[$1] = name }
    /Call KERNEL32\.FlushFileBuffers\(/ {
      h = $0; sub(/.*FlushFileBuffers\(/, "", h); sub(/\).*/, "", h); flushed[open[h]] = 1
      if (open[h] == ".") printf "folder flushed; " }
    /Call KERNEL32\.MoveFileExA\(/ {
      split($0, q, "\""); flags = $0; sub(/\) ret=.*/, "", flags)
      how = index("89abcdef", substr(flags, length(flags))) ? "through" : "not through"
      if (q[2] ~ /\$\$\$$/ && q[2] !~ /^JWC_x2x2/) how = how (flushed[q[2]] ? ", flushed" : ", not flushed")
      printf "%s>%s %s; ", q[2], q[4], how }' ../relay.txt)
  check "durable: renames" "$calls" "jwc_temp.txt>JWC_x2x2.\$\$ through; JWC_x2x2.\$\$>JWC_x2x2.\$\$\$ through; JWC_x2x2.\$\$\$>JWC_TEMP.TXT through; JWC_TEMP.\$\$\$>JWC_TEMP.TXT through, flushed; folder flushed; veldran_stations.\$\$\$>veldran_stations.csv through, flushed; folder flushed; "
}

# ---------------------------------------------------------------- read-only lock

# A read-only JWC_LOCK.$$$ left in the folder is refused, never taken for no
# lock. Root's Wine opens a read-only file for writing all the same: as root
# the run is the user nobody's, in a Wine prefix of its own.
readonlyLock() {
  fresh readonly_lock
  printf "$drawing" >jwc_temp.txt
  : >'JWC_LOCK.$$$'
  chmod 444 'JWC_LOCK.$$$'
  as=""
  if [ "$(id -u)" = 0 ]; then
    home=$scratch/nobody
    mkdir -p "$home"
    cp "$exe" "$home/veldran.exe"
    chown -R 65534:65534 "$home" "$dir"
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    if ! command -v setpriv >/dev/null || ! $as test -x "$home/veldran.exe"; then
      echo "skip read-only lock: the user nobody cannot run the command here"
      return
    fi
  fi
  for wine; do :; done  # the last word of the emulator: Wine itself
  set -- $as env -u DISPLAY HOME="${home:-$HOME}" WINEPREFIX="${home:-$scratch}/prefix" \
    WINEDEBUG=-all "$wine"
  "$@" wineboot --init >/dev/null 2>&1  # a new prefix says so on standard error
  "$@" "${home:-$(dirname "$exe")}/veldran.exe" <"$nul" >../out.txt 2>../err.txt
  check "read-only lock: status" "$?" 1
  check "read-only lock: message" "$(od -An -c ../err.txt | tr -s ' \n' ' ')" \
    "$(line 'Cannot lock the folder: JWC_LOCK.$$$ cannot be opened')"
  check "read-only lock: the drawing stays" "$(ls)" "$(printf 'JWC_LOCK.$$$\njwc_temp.txt')"
  # A folder the run may not write in: no lock file can be made there, so no other run can lock
  # it either; the run goes on unlocked, saying so, and then cannot rename the drawing.
  fresh unwritable_folder
  printf "$drawing" >jwc_temp.txt
  chmod 555 .
  "$@" "${home:-$(dirname "$exe")}/veldran.exe" <"$nul" >../out.txt 2>../err.txt
  check "unwritable folder: status" "$?" 1
  check "unwritable folder: messages" "$(od -An -c ../err.txt | tr -s ' \n' ' ')" \
    "$(printf '%s \r\n%s \r\n' \
      'Not locked: no run can lock this folder, so runs here at once are not kept apart' \
      'Cannot rename file: jwc_temp.txt' | od -An -c | tr -s ' \n' ' ')"
  check "unwritable folder: the drawing stays" "$(ls)" "jwc_temp.txt"
  chmod 755 .
}

links "$@"
closedStreams "$@"
interrupts "$@"
earlyInterrupts "$@"
manyAtOnce "$@"
durable "$@"
readonlyLock "$@"
exit $failed
