// The preview reads each line as the command does: the command's own record reader and the
// preview's ParseRecords, given the same line, take the same segment or none.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "reader.h"
#include "run_state.h"
#include "svg_preview.h"
#include "test_files.h"

namespace veldran_svg {
namespace {

struct Seg {
  double x1, y1, x2, y2;
};

// Returns whether two segments hold the same values, NaN equal to NaN.
bool SameBits(const Seg& a, const Seg& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Returns the segment that the command's reader takes from file `line`, read just after a
// segment `before`; none if it takes none.
std::optional<Seg> CommandReads(const std::string& dir, const std::string& line,
                                const Seg& before) {
  std::string in = dir + "line.txt";
  EXPECT_TRUE(test_files::WriteBytes(in, line));
  // Read back as the command reads the exchange file: a text stream.
  std::string text;
  unsigned units = 0;
  std::FILE* f = std::fopen(in.c_str(), "r");
  EXPECT_TRUE(f != nullptr && ReadText(f, kRecordLimit, &text, &units) == 0) << dir;
  if (f != nullptr) std::fclose(f);
  run = RunState{};
  Drawing d;
  d.seg = ::Seg{before.x1, before.y1, before.x2, before.y2};
  // A pass that takes the segments to nothing: only the reading is looked at.
  Output echo;
  ReadPass(text, units, Options{}, &d,
           SegmentPass{[](void*, unsigned, const Drawing&) {}, nullptr, nullptr, true, &echo});
  if (d.segments == 0) return std::nullopt;
  return Seg{d.seg.x1, d.seg.y1, d.seg.x2, d.seg.y2};
}

// Returns `line` with its bytes outside printable ASCII shown as \xHH.
std::string Shown(const std::string& line) {
  std::string shown;
  for (unsigned char c : line) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return shown;
}

enum Outcome {
  kSegment,     // both take `seg` from the line alone
  kNone,        // neither takes a segment
  kFromBefore,  // the command fills in a missing value from the segment before; no preview
  kUndrawable,  // the command takes a segment from the line alone that cannot be drawn
};

struct Row {
  std::string line;
  Outcome outcome;
  Seg seg = {};
};

const std::string kCut = " 1 2 3" + std::string(246, ' ');  // 252 bytes: what follows is cut
const Row kRows[] = {
    {" 1 2 3 4\n", kSegment, {1, 2, 3, 4}},
    {" 1 2 3 4\r\n", kSegment, {1, 2, 3, 4}},
    {" 1 2 3 4", kSegment, {1, 2, 3, 4}},  // the last line, without its line end
    {"   1\t2\v3\f4 \n", kSegment, {1, 2, 3, 4}},
    {"\t1 2 3 4\n", kNone},  // a tab first is no segment
    {"\t 1 2 3 4\n", kNone},
    {"1 2 3 4\n", kNone},
    {" 0x10 -0x1p-2 0x1.8p1 0XAp0\n", kSegment, {16, -0.25, 3, 10}},
    {" +1 +2.5 +3e1 +4.\n", kSegment, {1, 2.5, 30, 4}},
    {" .5 -.5 5. 1E-1\n", kSegment, {0.5, -0.5, 5, 0.1}},
    {" 1 2 3 4junk\n", kSegment, {1, 2, 3, 4}},
    {" 1 2 3 4 5 6\n", kSegment, {1, 2, 3, 4}},
    {" 1 2 3 4,5\n", kSegment, {1, 2, 3, 4}},
    {" 1 1 1 1\n", kNone},  // no length
    {" 1 2 3\n", kFromBefore},
    {" 1 2 3x 4\n", kFromBefore},
    {" 1,5 2 3 4\n", kFromBefore},
    {" \n", kFromBefore},
    {std::string(" 1 2\0 3 4\n", 10), kFromBefore},  // a NUL byte ends the record's text
    {kCut + "456\n", kSegment, {1, 2, 3, 45}},       // one read takes 254 bytes
    {kCut + "  4\n", kFromBefore},
    {std::string(254, 'x') + " 5 6 7 8\n", kNone},  // the rest of a long line is no record
    {" nan 0 1 1\n", kUndrawable},
    {" 0 -inf 1 1\n", kUndrawable},
    {" 1e999 0 1 1\n", kUndrawable},
    {" 1e301 0 1 1\n", kUndrawable},
    {" 0x1p1000 0 1 1\n", kUndrawable},
};

TEST(SameReading, PreviewAndCommandTakeTheSameSegmentFromEachLine) {
  const std::string dir = test_files::ScratchDir();
  const Seg kBeforeA = {10, 20, 30, 40}, kBeforeB = {-5, -6, -7, -8};
  for (const Row& row : kRows) {
    SCOPED_TRACE(Shown(row.line));
    std::optional<Seg> a = CommandReads(dir, row.line, kBeforeA);
    std::optional<Seg> b = CommandReads(dir, row.line, kBeforeB);
    bool alone = a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
    std::vector<Segment> drawn = ParseRecords(row.line).segments;
    switch (row.outcome) {
      case kSegment:
        ASSERT_TRUE(alone && a);
        EXPECT_TRUE(SameBits(*a, row.seg));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(SameBits(*a, {drawn[0].a.x, drawn[0].a.y, drawn[0].b.x, drawn[0].b.y}));
        break;
      case kNone:
        EXPECT_TRUE(!a && !b);
        EXPECT_EQ(drawn.size(), 0u);
        break;
      case kFromBefore:
        EXPECT_FALSE(alone);
        EXPECT_EQ(drawn.size(), 0u);
        break;
      case kUndrawable:
        EXPECT_TRUE(alone && a);
        EXPECT_EQ(drawn.size(), 0u);
        break;
    }
  }
}

}  // namespace
}  // namespace veldran_svg
