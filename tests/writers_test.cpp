// The output records, byte for byte, and the output limit.
#include "writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "drawing.h"
#include "support/written.h"

namespace {

TEST(Marks, HaveTheirExactFormats) {
  // Written returns the whole file, so the space before the line end and the number of decimals
  // are compared too.
  EXPECT_EQ(" 0.000000000000 0.000000000000 1.500000000000 -2.000000000000 \n",
            Written([](Output* out) {
              Tick(out, 0, 0, Across{0, 0, 1.5, -2});
            }));
  EXPECT_EQ("pt 150.000000000000 -0.250000000000 \n",
            Written([](Output* out) { Point(out, 150, -0.25); }));
  // The last argument is not written as it stands: 1.0 gives the radius 1.5.
  EXPECT_EQ("ci 1.000000000000 2.000000000000 1.500000000000 \n",
            Written([](Output* out) { OriginCircle(out, 1, 2, 1.0); }));
  EXPECT_EQ("ch 10.000000 22.500000 3 0 \"7\n",
            Written([](Output* out) { Number(out, 10, 22.5, 7); }));
  // The bytes above 0x7F must come out unconverted; in the literal, the space after \xB7 ends the
  // hex escape.
  EXPECT_EQ("ch 0.000000 2.000000 3 0 \"\x90\xFC\x92\xB7 ok\n",
            Written([](Output* out) { Text(out, 0, 2, "\x90\xFC\x92\xB7 ok"); }));
  EXPECT_EQ("cn1 \n", Written([](Output* out) { TextType(out, 1); }));
}

// At 12 decimals 1e308 takes 309 digits before the point, 322 characters without a sign, so a line
// buffer sized for ordinary coordinates would cut the record short.
TEST(Marks, HugeCoordinatesAreWrittenWhole) {
  std::string line = Written([](Output* out) {
    Tick(out, 0, 0, Across{-1e308, 1e308, 1e308, -1e308});
  });
  const char* p = line.c_str();
  char* end;
  for (double want : {-1e308, 1e308, 1e308, -1e308}) {
    // strtod skips the leading space and leaves end just past the number, so each turn reads the
    // next value and what is left at the end is the record's tail.
    EXPECT_EQ(want, strtod(p, &end));
    p = end;
  }
  EXPECT_STREQ(" \n", p);
}

struct Restore {
  const char* name;  // the test's name
  // A plain function pointer, so the lambdas in the table can capture nothing.
  void (*set)(FirstSeen* f);
  const char* want;
};

// Each row changes only the fields it names in a fresh FirstSeen. The rows pin both sides of each
// cut-off: text type 10 and pen 9 are written, 11 and 10 are dropped, while a negative text type
// still goes out. Group and layer are written in hex, 10 as a and 15 as f, and -1 as its unsigned
// 32-bit form.
const Restore kRestores[] = {
    {"NothingMet", [](FirstSeen*) {}, "lg14\nly14\nlt20\nlc20\n"},
    {"TextTypeZeroWithSizes",
     [](FirstSeen* f) {
       f->textType = 0, f->textWidth = 2.5, f->textHeight = 2.5, f->textSpacing = 0,
       f->textColour = 1;
     },
     "cn0 2.500000, 2.500000, 0.000000, 1\nlg14\nly14\nlt20\nlc20\n"},
    {"TextType10", [](FirstSeen* f) { f->textType = 10; }, "cn10\nlg14\nly14\nlt20\nlc20\n"},
    {"TextType11Dropped", [](FirstSeen* f) { f->textType = 11; }, "lg14\nly14\nlt20\nlc20\n"},
    {"TextTypeNegative", [](FirstSeen* f) { f->textType = -3; }, "cn-3\nlg14\nly14\nlt20\nlc20\n"},
    {"Pn9", [](FirstSeen* f) { f->pen = 9; }, "lg14\nly14\nlt20\nlc20\npn9\n"},
    {"Pn10Dropped", [](FirstSeen* f) { f->pen = 10; }, "lg14\nly14\nlt20\nlc20\n"},
    {"GroupAndLayerInHex",
     [](FirstSeen* f) { f->group = 10, f->layer = 15, f->lineType = 2, f->lineColour = 7; },
     "lga\nlyf\nlt2\nlc7\n"},
    {"NegativeGroup", [](FirstSeen* f) { f->group = -1; }, "lgffffffff\nly14\nlt20\nlc20\n"},
};

class Restores : public testing::TestWithParam<Restore> {};

TEST_P(Restores, SetTheFirstSeenAttributesBack) {
  EXPECT_EQ(GetParam().want, Written([](Output* out) {
              FirstSeen first;
              GetParam().set(&first);
              RestoreRecords(out, first);
            }));
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FirstSeen, Restores, testing::ValuesIn(kRestores),
                         [](const testing::TestParamInfo<Restore>& row) { return row.param.name; });

TEST(OutputLimit, ARecordPastTheLimitIsNotTakenAndStopsTheOutput) {
  EXPECT_EQ("", Written([](Output* out) {
              out->lines = kRecordLimit - 3;
              RestoreRecords(out, FirstSeen{});  // four line ends: one too many
              EXPECT_TRUE(out->isStopped);
              // With the count back at 0 there is room again, so only isStopped can hold the next
              // record back.
              out->lines = 0;
              TextType(out, 1);  // nothing more once stopped
            }));
  EXPECT_EQ("lg14\nly14\nlt20\nlc20\n", Written([](Output* out) {
              // The same four line ends now land exactly on the limit, which is still allowed.
              out->lines = kRecordLimit - 4;
              RestoreRecords(out, FirstSeen{});
              EXPECT_FALSE(out->isStopped);
              EXPECT_EQ(kRecordLimit, out->lines);
            }));
}

// Every record counts its line ends, a text's own among them; the text type
// and the restore records are no marks.
TEST(OutputLimit, CountsTheLineEndsAndTheMarks) {
  std::string bytes = Written([](Output* out) {
    TextType(out, 1);
    Tick(out, 0, 0, Across{0, 0, 1, 1});
    Point(out, 1, 1);
    Text(out, 0, 0, "two\nlines");
    RestoreRecords(out, FirstSeen{});
    // The tick, the point and the text are the three marks; the line ends are 1 + 1 + 1 + 2 + 4 =
    // 9.
    EXPECT_EQ(3u, out->marks);
    EXPECT_EQ(9u, out->lines);
  });
  EXPECT_EQ(9, std::count(bytes.begin(), bytes.end(), '\n'));
}

// The records come out in the order taken, across the blocks that hold them
// and the writer's buffers, a run of bytes larger than a buffer among them.
TEST(OutputLimit, KeepsTheOrderOfManyRecords) {
  std::string want;
  std::string bytes = Written([&](Output* out) {
    for (int k = 0; k < 20000; k++) {
      Number(out, k, 0.5, k);
      want += "ch " + std::to_string(k) + ".000000 0.500000 3 0 \"" + std::to_string(k) + "\n";
      // Raw bytes alternate with formatted records, so a run that overtook its neighbours would
      // show; the one at 7000 is 70001 bytes long.
      std::string echo =
          k == 7000 ? std::string(70000, 'x') + "\n" : "# kept " + std::to_string(k) + "\n";
      Out(out, echo.data(), echo.size());
      want += echo;
    }
  });
  EXPECT_EQ(want, bytes);
}

TEST(OutputLimit, AFailingWriteIsReported) {
  Output out;
  Point(&out, 1, 2);
  std::string path = (ScratchFolder() / "read_only.txt").string();
  // Opening with "rb" needs a file that exists, and the stream it gives refuses writes.
  WriteFile(path, "");
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, WriteOutput(f, out));
  fclose(f);
}

}  // namespace
