#!/bin/sh
# Path mode's time against the default mode's on the same 49000-piece drawing.
#
# The drawing holds 490 kerbs of 100 pieces each (lines and circular arcs in
# turn), every piece in a random place in the file and lines at random end
# first, as a drawing program writes a selection drawn in pieces over time.
# Both modes run on it RUNS times each (11 unless set), in turn, and path
# mode once more without texts to place (no numbers, --no-summary), which
# shows the joining and the walk alone; the script prints the median and the
# least time of each and their ratios, and fails if path mode's median
# without texts takes more than 1.5 times the default mode's.
#
# Usage: [RUNS=N] bench/path_mode.sh [COMMAND]   (default build/veldran)
# The release build of `cmake --workflow --preset bench`, build-bench/veldran,
# is the one the README's figures come from.
set -eu
command=$(realpath "${1:-build/veldran}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

sh "$(dirname "$0")/kerbs.sh" >"$dir/drawing.txt"

# Prints the wall time in microseconds of one run of the command with the
# options given.
once() {
  cp "$dir/drawing.txt" "$dir/jwc_temp.txt"
  start=$(date +%s%N)
  (cd "$dir" && "$command" "$@" >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# The two modes take turns, so that a busy moment of the machine falls on
# both.
runs=${RUNS:-11}
: >"$dir/plain" && : >"$dir/paths" && : >"$dir/bare"
run=0
while [ "$run" -lt "$runs" ]; do
  once -p150 -n1 >>"$dir/plain"
  once -r1 -p150 --no-summary >>"$dir/bare"
  once -r1 -p150 -n1 >>"$dir/paths"
  run=$((run + 1))
done

lines=$(wc -l <"$dir/drawing.txt")
marks=$(grep -c '^pt' "$dir/JWC_TEMP.TXT")
echo "drawing: $lines lines; path mode marked $marks divisions"
sort -n "$dir/plain" >"$dir/plain.sorted" && sort -n "$dir/paths" >"$dir/paths.sorted"
sort -n "$dir/bare" >"$dir/bare.sorted"
paste "$dir/plain.sorted" "$dir/paths.sorted" "$dir/bare.sorted" | awk -v runs="$runs" '
  { plain[NR] = $1; paths[NR] = $2; bare[NR] = $3 }
  END {
    m = int((runs + 1) / 2)
    d = plain[m] > 0 ? plain[m] : 1
    printf "default mode: median %.1f ms, least %.1f ms\n", plain[m] / 1000, plain[1] / 1000
    printf "path mode:    median %.1f ms, least %.1f ms (%d runs each)\n", paths[m] / 1000, paths[1] / 1000, runs
    printf "  no texts:   median %.1f ms, least %.1f ms\n", bare[m] / 1000, bare[1] / 1000
    printf "ratio: median %.2f; without texts %.2f (limit 1.50 on the median)\n", paths[m] / d, bare[m] / d
    exit bare[m] / d > 1.5
  }'
