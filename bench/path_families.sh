#!/bin/sh
# Path mode's time against the default mode's on drawings of about 49000
# pieces that a joining by pairs of nearby ends, a search for repeats one
# piece against all, or a grid sized by the drawing's box would take
# quadratic time on: circles in a column, concentric circles, short spokes
# from one point (beside a long line that sets the joining distance), one
# short line recorded 49000 times, arcs between the same two points; and
# drawings with one record far from the rest: rows of unit lines, the kerbs
# of path_mode.sh, a zigzag of unit segments, a fan of short lines beside a
# long one, two rows of long lines whose ends all touch (also going straight
# through junctions, -r2), the short spokes beside a short line elsewhere;
# and 10000 lines from one point in two opposite bundles, each spread over 5
# degrees, with -r2. Each file runs RUNS times (5 unless set) in
# each mode, in turn; the default mode takes the same words without -r and
# -j. The script prints the medians and their ratio and fails if path
# mode's median takes more than RATIO times the default mode's (10 unless
# set), or more than LIMIT_MS milliseconds (1000 unless set).
#
# Usage: [RUNS=N] [RATIO=N] [LIMIT_MS=N] bench/path_families.sh [COMMAND]   (default build/veldran)
set -eu
command=$(realpath "${1:-build/veldran}")
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
n=49000

awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) printf "ci 0 %d 3\n", 10 * i }' >"$dir/column.txt"
awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) printf "ci 0 0 %.2f\n", 1 + 0.01 * i }' >"$dir/concentric.txt"
spokes() {
  awk -v n=$n 'BEGIN { pi = atan2(0, -1); print "hq"; print " 0 0 1000000 1000000"
    for (i = 1; i < n; i++) printf " 0 0 %.9f %.9f\n", 2 * cos(2 * pi * i / n), 2 * sin(2 * pi * i / n) }'
}
spokes >"$dir/spokes.txt"
awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) print " 0 0 1 0" }' >"$dir/repeated.txt"
awk -v n=$n 'BEGIN { pi = atan2(0, -1); print "hq"
  for (i = 0; i < n; i++) { c = 0.001 * (i + 1); r = sqrt(1 + c * c)
    printf "ci 0 %.6f %.12f %.12f %.12f 1 0\n", c, r, atan2(-c, 1) * 180 / pi, atan2(-c, -1) * 180 / pi } }' >"$dir/arcs.txt"
awk 'BEGIN { print "hq"; for (i = 0; i < 49997; i++) printf " %d %d %d %d\n", i % 100, int(i / 100), i % 100 + 1, int(i / 100)
  print " 3e9 3e9 3000000100 3e9" }' >"$dir/rows_far.txt"
{ sh "$here/kerbs.sh"; echo " 1e300 1e300 1e300 0"; } >"$dir/kerbs_far.txt"
awk 'BEGIN { print "hq"; x = 0; y = 0; dir = 1
  for (i = 0; i < 49998; i++) {
    if ((dir > 0 && x == 19) || (dir < 0 && x == 0)) { printf " %d %d %d %d\n", x, y, x, y + 1; y++; dir = -dir }
    else { printf " %d %d %d %d\n", x, y, x + dir, y; x += dir }
  }
  print " 3e9 3e9 3000000001 3e9" }' >"$dir/zigzag_far.txt"
awk 'BEGIN { pi = atan2(0, -1); print "hq"; print " 0 0 1000000 1000000"
  for (i = 0; i < 49998; i++) printf " 0 0 %.9f %.9f\n", 0.5 * cos(2 * pi * i / 49998), 0.5 * sin(2 * pi * i / 49998) }' >"$dir/fan.txt"
awk 'BEGIN { pi = atan2(0, -1); print "hq"
  for (i = 0; i < 10000; i++) { a = (i % 2 ? 180 : 0) + 5 * (int(i / 2) + 0.5 * (i % 2)) / 5000 - 2.5
    printf " 0 0 %.9f %.9f\n", 10 * cos(a * pi / 180), 10 * sin(a * pi / 180) } }' >"$dir/bundles.txt"
awk 'BEGIN { pi = atan2(0, -1); print "hq"; m = 24999
  for (i = 0; i < m; i++) { a = (-90 + 10 * (i % 7 - 3)) * pi / 180; printf " %.1f 0 %.9f %.9f\n", 0.5 * i, 0.5 * i + 100 * cos(a), 100 * sin(a) }
  for (i = 0; i < m; i++) { a = (90 + 10 * (i % 7 - 3)) * pi / 180; printf " %.1f 0.6 %.9f %.9f\n", 0.5 * i, 0.5 * i + 100 * cos(a), 0.6 + 100 * sin(a) }
  a = (90 + 10 * ((m - 1) % 7 - 3)) * pi / 180
  printf " 0 0 %.9f %.9f\n", 0.5 * (m - 1) + 100 * cos(a), 0.6 + 100 * sin(a) }' >"$dir/two_rows.txt"
{ spokes; echo " 2000000 0 2000000.1 0"; } >"$dir/spokes_far.txt"

# Prints the wall time in microseconds of one run on the file with the
# options given.
once() {
  file=$1
  shift
  cp "$file" "$dir/work/jwc_temp.txt"
  start=$(date +%s%N)
  (cd "$dir/work" && "$command" "$@" >/dev/null 2>&1) || :
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

runs=${RUNS:-5}
limit=${LIMIT_MS:-1000}
most=${RATIO:-10}
mkdir "$dir/work"
failed=0
# Each family with the words path mode takes beyond -r1, commas between them.
for family in column: concentric: spokes: repeated: arcs: rows_far:-j0.001 kerbs_far:-j0.001 \
    zigzag_far: fan: two_rows:-j1 two_rows:-j1,-r2 bundles:-r2 spokes_far:; do
  name=${family%%:*} words=$(echo "${family#*:}" | tr , ' ')
  : >"$dir/plain" && : >"$dir/paths"
  run=0
  while [ "$run" -lt "$runs" ]; do
    once "$dir/$name.txt" -p1000000000 >>"$dir/plain"
    # shellcheck disable=SC2086 # the words are meant to split
    once "$dir/$name.txt" -r1 -p1000000000 $words >>"$dir/paths"
    run=$((run + 1))
  done
  plain=$(sort -n "$dir/plain" | sed -n "$(((runs + 1) / 2))p")
  paths=$(sort -n "$dir/paths" | sed -n "$(((runs + 1) / 2))p")
  awk -v f="$name $words" -v a="$plain" -v b="$paths" -v limit="$limit" -v most="$most" 'BEGIN {
    r = b / (a > 0 ? a : 1)
    printf "%-19s default mode %7.1f ms, path mode %7.1f ms, ratio %.2f (limits %g and %d ms)\n", f, a / 1000, b / 1000, r, most, limit
    exit r > most || b / 1000 > limit }' || failed=1
done
exit $failed
