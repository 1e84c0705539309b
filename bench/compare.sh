#!/usr/bin/env bash
# The speed benchmark: the command against the floor program on the large
# exchange file (one chain of 49000 touching segments, -m1 -p20 -n1), run in
# turn RUNS times each (21 unless set), on Linux and for the Windows build
# under Wine, where both programs are built with MinGW-w64; then the
# microbenchmarks of one record read and written.
#   cmake --workflow --preset bench      (runs: bench/compare.sh build-bench ...)
# Usage: bench/compare.sh LINUX_BUILD_DIR [RECORDS_BENCH]
set -euo pipefail
build=$(cd "$1" && pwd)
records_bench=${2:-}
runs=${RUNS:-21}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$build/bench/work
mkdir -p "$work"

echo "== Linux: the command against the floor program"
"$build/bench/make_chain" "$work/chain.txt"
"$build/bench/compare" "$runs" "$work/run" "$work/chain.txt" "$build/veldran" "$build/bench/floor"

if [ -n "$records_bench" ]; then
  echo "== Linux: one record read and written"
  "$records_bench" --benchmark_min_time=0.2
fi

echo "== Windows under Wine: the command against the floor program"
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "skipped: MinGW-w64 or Wine is not installed"
  exit 0
fi
cd "$source_dir"
cmake --preset bench-windows >/dev/null
wbuild=$source_dir/build-bench-windows
cmake --build "$wbuild" -j "$(nproc)" --target veldran make_chain floor compare wine_prefix >/dev/null
unset DISPLAY
export WINEDEBUG=-all WINEPREFIX=$wbuild/wine-prefix
cd "$wbuild"
# Made by the Windows generator, the file has the CR LF line ends of the host's.
wine bench/make_chain.exe bench/chain.txt
wine bench/compare.exe "$runs" bench/run bench/chain.txt veldran.exe bench/floor.exe
