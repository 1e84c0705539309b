// The division walk called in process, for states no exchange file reaches.
#include "chains.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

#include "run_state.h"
#include "support/written.h"

namespace {

// No segment is long enough to make a chain of 1e308, but the summary text
// must hold any length the chain table can: one pitch of DBL_MAX in mode 2
// writes it at the chain's first segment.
TEST(SummaryText, IsComposedWholeForTheLargestLength) {
  std::string text = Written([](Output* out) {
    Options o;
    o.mode = 2;
    o.pitch = DBL_MAX;
    ChainFinder found;
    found.count = 1;
    found.chains[1].first = 7;
    found.chains[1].length = DBL_MAX;
    ChainWalk walk;
    walk.found = &found, walk.pitch = DBL_MAX;
    Drawing d;
    d.seg.x2 = 1;
    EXPECT_EQ(0, WalkSegment(&walk, 7, o, d, out));
  });
  std::string head = "ch 0.000000 2.000000 3 0 \"\x90\xFC\x92\xB7(";
  ASSERT_EQ(head, text.substr(0, head.size()));
  char* end;
  EXPECT_EQ(DBL_MAX, strtod(text.c_str() + head.size(), &end));
  std::string middle = ") = (1 x ";
  ASSERT_EQ(middle, std::string(end, middle.size()));
  EXPECT_EQ(DBL_MAX, strtod(end + middle.size(), &end));
  EXPECT_EQ(std::string(") + (0.000000)\n"), std::string(end, 15));
}

}  // namespace
