// The option words and the settings they leave.
#include "options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "usage.h"

namespace {

// Returns the options that the words give, read as the command line is.
Options Read(std::vector<const char*> words) {
  std::vector<char*> argv = {const_cast<char*>("veldran")};
  for (const char* word : words) argv.push_back(const_cast<char*>(word));
  return ReadOptions(static_cast<int>(argv.size()), argv.data());
}

struct Settings {
  int iMode;
  double Period;
  int iDivN;
  double Amp;
  int isNUM;
  int isTest;
};

struct Row {
  std::vector<const char*> words;
  Settings want;
};

// Defaults: mode 1, pitch 150, 2 parts, Amp 1, no numbers, level 0.
const Row kRows[] = {
    {{}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-p200"}, {1, 200.0, 2, 1.0, 0, 0}},
    {{"-P200"}, {1, 200.0, 2, 1.0, 0, 0}},
    {{"/p200"}, {1, 200.0, 2, 1.0, 0, 0}},
    {{"-p150.5"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-p-5"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-p"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-p0"}, {1, 0.0, 2, 1.0, 0, 0}},
    {{"-p1234567890123456789012345678901234567890"}, {1, 2147483647.0, 2, 1.0, 0, 0}},
    {{"-a0.5"}, {1, 150.0, 2, 0.5, 0, 0}},
    {{"-a0.49"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-a"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-a2.5"}, {1, 150.0, 2, 2.5, 0, 0}},
    {{"-a25e-1"}, {1, 150.0, 2, 2.5, 0, 0}},
    {{"-d500"}, {1, 150.0, 500, 1.0, 0, 0}},
    {{"-d1"}, {1, 150.0, 1, 1.0, 0, 0}},
    {{"-d0"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-d501"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-d-4294967295"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-m2", "-m"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-m2", "-m0"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-m2", "-m-2"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-m2", "-mx"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-m2"}, {2, 150.0, 2, 1.0, 0, 0}},
    {{"-M7"}, {7, 150.0, 2, 1.0, 0, 0}},
    {{"-n1"}, {1, 150.0, 2, 1.0, 1, 0}},
    {{"-n1", "-n2"}, {1, 150.0, 2, 1.0, 1, 0}},
    {{"-n1", "-n0"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-n1", "-n"}, {1, 150.0, 2, 1.0, 1, 0}},
    {{"-t3", "-t"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-t34"}, {1, 150.0, 2, 1.0, 0, 3}},
    {{"-t6"}, {1, 150.0, 2, 1.0, 0, 6}},
    {{"-t2", "-t0"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-t2", "-t7"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-t2", "-tx"}, {1, 150.0, 2, 1.0, 0, 0}},
    {{"-b9", "-c", "-e12", "-g", "-h", "-o", "-s", "-u", "-w1"}, {1, 150.0, 2, 1.0, 0, 0}},
};

class OptionWords : public testing::TestWithParam<Row> {};

TEST_P(OptionWords, LeaveTheirSettings) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Options o = Read(GetParam().words);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  const Settings& want = GetParam().want;
  EXPECT_EQ(want.iMode, o.mode);
  EXPECT_EQ(want.Period, o.pitch);
  EXPECT_EQ(want.iDivN, o.parts);
  EXPECT_EQ(want.Amp, o.tickFactor);
  EXPECT_EQ(want.isNUM, o.numbered);
  EXPECT_EQ(want.isTest, o.level);
}

// Returns a row's test name: its words joined by "_", each without its leading "-", with a "/"
// spelt "slash_", a later "-" "minus" and a "." "point" ("none" for no words).
std::string RowName(const testing::TestParamInfo<Row>& row) {
  std::string name;
  for (const char* word : row.param.words) {
    if (!name.empty()) name += '_';
    for (const char* c = word; *c != '\0'; c++) {
      if (c == word && *c == '-') continue;
      if (*c == '/')
        name += "slash_";
      else if (*c == '-')
        name += "minus";
      else if (*c == '.')
        name += "point";
      else
        name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
  }
  return name.empty() ? "none" : name;
}

INSTANTIATE_TEST_SUITE_P(Words, OptionWords, testing::ValuesIn(kRows), RowName);

// Path mode's switch: 1 on, 2 on and through junctions, 0 off (text without digits reads as 0,
// as for -n), any other value or none leaves it; never refused. -j takes a finite distance of at
// least 0 and turns path mode on as -r1 does, unless an -r word is given: that alone says the mode.
TEST(PathOption, TakesZeroToTwoAndJoiningDistance) {
  const struct {
    std::vector<const char*> words;
    int isPath;
    double join;
  } rows[] = {
      {{"-r1"}, 1, -1},        {{"/R1"}, 1, -1},        {{"-r1", "-r0"}, 0, -1},
      {{"-r1", "-r2"}, 2, -1}, {{"-r1", "-r"}, 1, -1},  {{"-r1", "-rx"}, 0, -1},
      {{"-r2"}, 2, -1},        {{"-r2", "-r3"}, 2, -1}, {{"-r3"}, 0, -1},
      {{"-j0.5"}, 1, 0.5},     {{"/J2e-3"}, 1, 0.002},  {{"-j0"}, 1, 0},
      {{"-j5", "-jx"}, 1, 5},  {{"-j5", "-j-1"}, 1, 5}, {{"-jinf"}, 0, -1},
      {{"-j"}, 0, -1},         {{"-r0", "-j1"}, 0, 1},  {{"-j1", "-r0"}, 0, 1},
      {{"-j1", "-r2"}, 2, 1},  {{"-j1", "-r5"}, 0, 1},
  };
  for (const auto& row : rows) {
    testing::internal::CaptureStderr();
    Options o = Read(row.words);
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << row.words.back();
    EXPECT_EQ(row.isPath, o.pathMode) << row.words.back();
    EXPECT_EQ(row.join, o.joinDist) << row.words.back();
  }
}

// The path-mode options: what each leaves, and whether the words end in path mode. A value
// that does not read leaves its setting and does not ask for path mode; an -r word, whatever
// its value, decides path mode alone.
TEST(PathModeOptions, LeaveTheirSettings) {
  const struct {
    std::vector<const char*> words;
    int isPath;
    double unit, start;  // StaUnit, StaStart
    int reverse, curves, table;
    std::vector<double> extras;
  } rows[] = {
      {{"-k"}, 1, 1000, 0, 0, 0, 0, {}},
      {{"-K250.5"}, 1, 250.5, 0, 0, 0, 0, {}},
      {{"-k", "-k0"}, 1, 0, 0, 0, 0, 0, {}},
      {{"-k500", "-kx"}, 1, 500, 0, 0, 0, 0, {}},
      {{"-k500", "-k-1"}, 1, 500, 0, 0, 0, 0, {}},
      {{"-k500", "-kinf"}, 1, 500, 0, 0, 0, 0, {}},
      {{"-kx"}, 0, 0, 0, 0, 0, 0, {}},
      {{"-y65"}, 1, 0, 65, 0, 0, 0, {}},
      {{"/y-12.5"}, 1, 0, -12.5, 0, 0, 0, {}},
      {{"-y65", "-ynan"}, 1, 0, 65, 0, 0, 0, {}},
      {{"-y"}, 0, 0, 0, 0, 0, 0, {}},
      {{"-v1", "-v2"}, 1, 0, 0, 1, 0, 0, {}},
      {{"-v"}, 0, 0, 0, 0, 0, 0, {}},
      {{"-i1"}, 1, 0, 0, 0, 1, 0, {}},
      {{"-f1", "-f0"}, 1, 0, 0, 0, 0, 0, {}},
      {{"-fx"}, 1, 0, 0, 0, 0, 0, {}},
      {{"-f2", "-f3"}, 1, 0, 0, 0, 0, 2, {}},
      {{"-q250,40.5,100"}, 1, 0, 0, 0, 0, 0, {40.5, 100, 250}},
      {{"-q5,5,-2"}, 1, 0, 0, 0, 0, 0, {-2, 5}},
      {{"-q 5 , 7"}, 1, 0, 0, 0, 0, 0, {5, 7}},
      {{"-q1,2", "-q3"}, 1, 0, 0, 0, 0, 0, {3}},
      {{"-q1,2", "-q3,x"}, 1, 0, 0, 0, 0, 0, {1, 2}},
      {{"-q1,2", "-q3,"}, 1, 0, 0, 0, 0, 0, {1, 2}},
      {{"-q1,2", "-q3,,4"}, 1, 0, 0, 0, 0, 0, {1, 2}},
      {{"-q1,2", "-q3,inf"}, 1, 0, 0, 0, 0, 0, {1, 2}},
      {{"-q"}, 0, 0, 0, 0, 0, 0, {}},
      {{"-r0", "-k"}, 0, 1000, 0, 0, 0, 0, {}},
      {{"-f1", "-r0"}, 0, 0, 0, 0, 0, 1, {}},
      {{"-rx", "-v1"}, 0, 0, 0, 1, 0, 0, {}},
      {{"-r2", "-i1"}, 2, 0, 0, 0, 1, 0, {}},
      {{"-r", "-i1"}, 0, 0, 0, 0, 1, 0, {}},
      {{"-r1", "-k0"}, 1, 0, 0, 0, 0, 0, {}},
  };
  for (const auto& row : rows) {
    testing::internal::CaptureStderr();
    Options o = Read(row.words);
    std::string at = std::string(row.words.front()) + " .. " + row.words.back();
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << at;
    EXPECT_EQ(row.isPath, o.pathMode) << at;
    EXPECT_EQ(row.unit, o.labelUnit) << at;
    EXPECT_EQ(row.start, o.startChainage) << at;
    EXPECT_EQ(row.start != 0, o.hasStart) << at;
    EXPECT_EQ(row.reverse, o.reverse) << at;
    EXPECT_EQ(row.curves, o.curvePoints) << at;
    EXPECT_EQ(row.table, o.stationTable) << at;
    EXPECT_EQ(row.extras, o.extras) << at;
  }
}

// Width stakes take one width for both sides or two, left then right, each finite and 0 or
// more; the origin takes two finite coordinates, north then east. A word that does not read
// leaves both as they were and does not turn path mode on.
TEST(PathModeOptions, WidthsAndOriginReadWhole) {
  const struct {
    std::vector<const char*> words;
    int isPath;
    double left, right, north, east;
  } rows[] = {
      {{"-l3.5"}, 1, 3.5, 3.5, 0, 0},
      {{"/L2,3"}, 1, 2, 3, 0, 0},
      {{"-l2, 3", "-lx"}, 1, 2, 3, 0, 0},
      {{"-l0"}, 1, 0, 0, 0, 0},
      {{"-l-1"}, 0, 0, 0, 0, 0},
      {{"-l1,"}, 0, 0, 0, 0, 0},
      {{"-l1,2,3"}, 0, 0, 0, 0, 0},
      {{"-linf"}, 0, 0, 0, 0, 0},
      {{"-l"}, 0, 0, 0, 0, 0},
      {{"-r0", "-l3"}, 0, 3, 3, 0, 0},
      {{"--origin=100,-50.5"}, 1, 0, 0, 100, -50.5},
      {{"--origin=100,-50.5", "--origin=1"}, 1, 0, 0, 100, -50.5},
      {{"--origin=1,2,3"}, 0, 0, 0, 0, 0},
      {{"--origin=1,nan"}, 0, 0, 0, 0, 0},
      {{"--origin="}, 0, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    testing::internal::CaptureStderr();
    Options o = Read(row.words);
    std::string at = std::string(row.words.front()) + " .. " + row.words.back();
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << at;
    EXPECT_EQ(row.isPath, o.pathMode) << at;
    EXPECT_EQ(row.left, o.widthLeft) << at;
    EXPECT_EQ(row.right, o.widthRight) << at;
    EXPECT_EQ(row.north, o.originNorth) << at;
    EXPECT_EQ(row.east, o.originEast) << at;
  }
}

// --mark-gaps, a name alone, is a path-mode option like the letters.
TEST(PathModeOptions, MarkGapsIsANameAlone) {
  const struct {
    std::vector<const char*> words;
    int pathMode, markGaps;
  } rows[] = {
      {{"--mark-gaps"}, 1, 1},
      {{"--mark-gaps", "-r0"}, 0, 1},
      {{"-r2", "--mark-gaps"}, 2, 1},
      {{"/mark-gaps"}, 0, 0},  // a letter m with a value, as it was
  };
  for (const auto& row : rows) {
    Options o = Read(row.words);
    EXPECT_EQ(row.pathMode, o.pathMode) << row.words.front();
    EXPECT_EQ(row.markGaps, o.markGaps) << row.words.front();
  }
}

// The station interval is the pitch in label units; without labels, in drawing units.
TEST(PathModeOptions, StationIntervalIsThePitchInLabelUnits) {
  const struct {
    std::vector<const char*> words;
    double pitch;
  } rows[] = {{{"-k", "-p20000"}, 20},
              {{"-p20000", "-k"}, 20},
              {{"-p150"}, 150},
              {{"-k4", "-p30"}, 7.5},
              {{"-k0", "-p30"}, 30}};
  for (const auto& row : rows) {
    Options o = Read(row.words);
    EXPECT_EQ(row.pitch, o.stationPitch) << row.words.front();
  }
}

// A start chainage of 0 given is a start chainage given: mode 1 then counts from the station.
TEST(PathModeOptions, StartChainageZeroCountsAsGiven) {
  EXPECT_TRUE(Read({"-y0"}).hasStart);
}

// A list longer than the table keeps its first entries and says so once; a word of any length
// is read safely.
TEST(PathModeOptions, OverlongExtraListKeepsTheFirstEntries) {
  std::string word = "-q";
  for (int i = 150; i >= 1; i--) word += std::to_string(i) + (i > 1 ? "," : "");
  testing::internal::CaptureStderr();
  Options o = Read({word.c_str()});
  EXPECT_EQ("Extra stations: only the first 100 are kept \n",
            testing::internal::GetCapturedStderr());
  ASSERT_EQ(100u, o.extras.size());
  EXPECT_EQ(51, o.extras[0]);
  EXPECT_EQ(150, o.extras[99]);
  std::string huge = "-q" + std::string(100000, '1');  // too large to be finite: the list stays
  testing::internal::CaptureStderr();
  o = Read({word.c_str(), huge.c_str()});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(100u, o.extras.size());
  word = "-q7";
  for (int i = 0; i < 20000; i++) word += ",7";
  testing::internal::CaptureStderr();
  o = Read({word.c_str()});
  EXPECT_EQ("Extra stations: only the first 100 are kept \n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(std::vector<double>{7}, o.extras);
}

// Reads the words, into *read when given; returns what they printed, stdout then stderr.
std::pair<std::string, std::string> Printed(std::vector<const char*> words,
                                            Options* read = nullptr) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Options o = Read(words);
  if (read != nullptr) *read = o;
  std::string out = testing::internal::GetCapturedStdout();
  return {out, testing::internal::GetCapturedStderr()};
}

const char kTrace[] = "# --- command line option ---------------\n";
const char kIllegal[] = "\n illegal Option.\n";

TEST(OptionMessages, RefusedLettersAreReportedAndChangeNothing) {
  for (const char* word : {"-x", "-", "/", "--origin", "-z", "-9", "-?", "-\xE3", "--", "--mark",
                           "--mark-gaps1", "--mark-gaps=1", "--P"}) {
    Options o;
    auto [out, err] = Printed({"-p100", word}, &o);
    EXPECT_EQ("", out) << word;
    EXPECT_EQ(kIllegal, err) << word;
    EXPECT_EQ(100.0, o.pitch) << word;
  }
}

TEST(OptionMessages, TraceLineFollowsEveryWordFromLevelThreeOn) {
  EXPECT_EQ(std::make_pair(std::string(kTrace) + kTrace, std::string(kIllegal)),
            Printed({"-t3", "-x"}));
  EXPECT_EQ(std::make_pair(std::string(kTrace), std::string(kIllegal)), Printed({"-x", "-t3"}));
  EXPECT_EQ(std::make_pair(std::string(kTrace), std::string()), Printed({"-t6", "-t2"}));
  EXPECT_EQ(std::make_pair(std::string(), std::string()), Printed({"-t2", "-p5"}));
}

// Only these whole words ask for the usage or the version; every other word,
// -h among them, stays an option word as the host may pass it.
TEST(Requests, OnlyTheWholeWordsAsk) {
  for (const char* word : {"--help", "-?", "/?"}) EXPECT_EQ(kAskHelp, AskedFor(word)) << word;
  EXPECT_EQ(kAskVersion, AskedFor("--version"));
  for (const char* word : {"-h", "/h", "-H", "-help", "--HELP", "--help=1", "--helpx", "-?x", "/??",
                           "?", "--", "--versio", "--version2", "-v", "/version", ""})
    EXPECT_EQ(kAskNothing, AskedFor(word)) << word;
}

}  // namespace
