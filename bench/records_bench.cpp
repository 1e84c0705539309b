// Microbenchmarks of one record read and one record written, beside the C
// library's strtod and snprintf doing the same work, for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "reader.h"
#include "record_text.h"
#include "writers.h"

namespace {

const char kSegment[] = " 100009.975285 50000.216861 100014.946691 50000.647242\n";

// One segment line taken from the file by the line reader and its four
// numbers read, over an exchange file in memory.
void ReadSegmentRecord(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 4096; i++) text += kSegment;
  LineReader lines = {text.data(), text.data() + text.size()};
  char buf[kLineBytes + 1];
  double v[4];
  for (auto _ : state) {
    size_t n = ReadLine(&lines, buf);
    if (n == 0) {
      lines.at = text.data();
      n = ReadLine(&lines, buf);
    }
    benchmark::DoNotOptimize(ScanReals(buf + 1, v, 4));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(ReadSegmentRecord);

void ScanSegmentWithStrtod(benchmark::State& state) {
  double v[4];
  for (auto _ : state) {
    char* p = const_cast<char*>(kSegment + 1);
    for (double& x : v) x = strtod(p, &p);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(ScanSegmentWithStrtod);

// One tick record taken through the output gate, and written with the
// others into the null device once the output is full.
void WriteSegmentRecord(benchmark::State& state) {
  FILE* null = fopen("/dev/null", "w");
  Output out;
  double x = 100009.975284999993;
  for (auto _ : state) {
    if (out.lines == kRecordLimit) {
      WriteOutput(null, out);
      out = Output{};
    }
    Tick(&out, x, 50000.216861000001, Across{0, 0, 4.971406, 0.430381});
    x += 1e-6;
  }
  fclose(null);
}
BENCHMARK(WriteSegmentRecord);

void WriteSegmentWithSnprintf(benchmark::State& state) {
  FILE* out = fopen("/dev/null", "w");
  double x = 100009.975284999993;
  char line[4096];
  for (auto _ : state) {
    int n = snprintf(line, sizeof line, " %.12f %.12f %.12f %.12f \n", x, 50000.216861000001,
                     x + 4.971406, 50000.647241999999);
    fwrite(line, 1, static_cast<size_t>(n), out);
    x += 1e-6;
  }
  fclose(out);
}
BENCHMARK(WriteSegmentWithSnprintf);

}  // namespace

BENCHMARK_MAIN();
