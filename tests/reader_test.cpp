// The record reader called in process on small exchange files.
#include "reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run_state.h"
#include "support/files.h"

namespace {

// Reads records as one pass does. Returns 1 and the picked point, or 0 and (0, 0).
struct Picked {
  int found;
  double x, y;
};
Picked PickedAfter(const std::string& records) {
  run = RunState{};
  Drawing d;
  Output out;
  ReadPass(records, 0, Options{}, &d,
           SegmentPass{[](void*, unsigned, const Drawing&) {}, nullptr, nullptr, false, &out});
  Picked got = {0, 0, 0};
  got.found = PickedPoint(d, &got.x, &got.y);
  return got;
}

// A slot counts once a point record (kind blank, +, - or /) stored into it; the last record for
// a slot wins; the lowest slot that counts is the picked point.
TEST(PickedPoint, IsTheLowestSlotAPointRecordStoredInto) {
  const struct {
    const char* records;
    Picked want;
  } rows[] = {
      {"", {0, 0, 0}},
      {"hp1 5 6\n", {1, 5, 6}},
      {"hp2+ 7 8\nhp1- 1 2\n", {1, 1, 2}},
      {"hp3/ 3 4\n", {1, 3, 4}},
      {"hp1 5 6\nhp1+ 9 10\n", {1, 9, 10}},
      {"hp1 5 6\nhp0 x\n", {1, 5, 6}},
      {"hp1 5 6\nhp1 7\n", {1, 7, 6}},
      {"hp4 1 1\nhp9 2 2\n", {0, 0, 0}},
      {"hp1ln 5 6\nhp1l 5 6\nhp1x 5 6\nhp1*5 6\n", {0, 0, 0}},
      {"hp1ln 5 6\nhp2 -3 4\n", {1, -3, 4}},
  };
  for (const auto& row : rows) {
    Picked got = PickedAfter(row.records);
    EXPECT_EQ(row.want.found, got.found) << row.records;
    EXPECT_EQ(row.want.x, got.x) << row.records;
    EXPECT_EQ(row.want.y, got.y) << row.records;
  }
}

}  // namespace
