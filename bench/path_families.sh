#!/bin/sh
# Path mode's time against the default mode's on five drawings of 49000
# pieces each that a joining by pairs of nearby ends, or a search for
# repeats one piece against all, would take quadratic time on: circles in a
# column, concentric circles, short spokes from one point (beside a long line
# that sets the joining distance), one short line recorded 49000 times, and
# arcs between the same two points. Each file runs RUNS times (5 unless set)
# in each mode, in turn; the script prints the medians and their ratio and
# fails if path mode's median takes more than 10 times the default mode's.
#
# Usage: [RUNS=N] bench/path_families.sh [COMMAND]   (default build/veldran)
set -eu
command=$(realpath "${1:-build/veldran}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
n=49000

awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) printf "ci 0 %d 3\n", 10 * i }' >"$dir/column.txt"
awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) printf "ci 0 0 %.2f\n", 1 + 0.01 * i }' >"$dir/concentric.txt"
awk -v n=$n 'BEGIN { pi = atan2(0, -1); print "hq"; print " 0 0 1000000 1000000"
  for (i = 1; i < n; i++) printf " 0 0 %.9f %.9f\n", 2 * cos(2 * pi * i / n), 2 * sin(2 * pi * i / n) }' >"$dir/spokes.txt"
awk -v n=$n 'BEGIN { print "hq"; for (i = 0; i < n; i++) print " 0 0 1 0" }' >"$dir/repeated.txt"
awk -v n=$n 'BEGIN { pi = atan2(0, -1); print "hq"
  for (i = 0; i < n; i++) { c = 0.001 * (i + 1); r = sqrt(1 + c * c)
    printf "ci 0 %.6f %.12f %.12f %.12f 1 0\n", c, r, atan2(-c, 1) * 180 / pi, atan2(-c, -1) * 180 / pi } }' >"$dir/arcs.txt"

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
mkdir "$dir/work"
failed=0
for family in column concentric spokes repeated arcs; do
  : >"$dir/plain" && : >"$dir/paths"
  run=0
  while [ "$run" -lt "$runs" ]; do
    once "$dir/$family.txt" -p1000000000 >>"$dir/plain"
    once "$dir/$family.txt" -r1 -p1000000000 >>"$dir/paths"
    run=$((run + 1))
  done
  plain=$(sort -n "$dir/plain" | sed -n "$(((runs + 1) / 2))p")
  paths=$(sort -n "$dir/paths" | sed -n "$(((runs + 1) / 2))p")
  awk -v f=$family -v a="$plain" -v b="$paths" 'BEGIN {
    r = b / (a > 0 ? a : 1)
    printf "%-11s default mode %7.1f ms, path mode %7.1f ms, ratio %.2f (limit 10)\n", f, a / 1000, b / 1000, r
    exit r > 10 }' || failed=1
done
exit $failed
