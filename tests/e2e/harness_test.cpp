// The harness's own tests: a faulty case fails, naming its fault, and only for
// it. Each folder in tests/e2e/faulty_cases is a passing case but for one fault.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/case.h"
#include "e2e/run_case.h"

namespace {

namespace fs = std::filesystem;

struct Fault {
  const char* folder;   // under tests/e2e/faulty_cases; also the test's name
  const char* message;  // what the one failure must say
  bool hangs;           // run the stand-in that never ends in place of the command
};

const Fault kFaults[] = {
    {"hangs", "ran past its time limit of 1 s and was stopped", true},
    {"misspelt_limit", "limits: unknown key \"readonly_dir\"", false},
    {"stray_file", "unknown file \"stdout.windws\" in the case folder", false},
    {"no_about", "no \"about\" file", false},
    {"about_of_two_lines", "\"about\" must be one line", false},
};

class FaultyCase : public testing::TestWithParam<Fault> {};

TEST_P(FaultyCase, FailsNamingItsFault) {
  const Fault& fault = GetParam();
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter catcher(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    e2e::RunCase(fs::path(VELDRAN_FAULTY_CASES) / fault.folder,
                 fs::path(VELDRAN_SCRATCH) / "faulty" / fault.folder,
                 fault.hangs ? VELDRAN_STAND_IN : VELDRAN_COMMAND);
  }
  std::vector<std::string> failures;
  for (int i = 0; i < results.size(); i++)
    if (results.GetTestPartResult(i).failed())
      failures.push_back(results.GetTestPartResult(i).message());
  ASSERT_EQ(1u, failures.size()) << "failures: " << testing::PrintToString(failures);
  EXPECT_NE(std::string::npos, failures[0].find(fault.message)) << failures[0];
}

INSTANTIATE_TEST_SUITE_P(Harness, FaultyCase, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return std::string(info.param.folder);
                         });

// Every key with its value is read; a key without a fitting value is refused.
TEST(Limits, AreReadWithTheirValuesOrRefused) {
  std::vector<std::string> problems;
  e2e::Limits limits = e2e::ParseLimits(
      "fsize 500\nhold jwc_temp.txt\nreadonly-dir\ntimeout 5\nclosed stdin\nstdout-readonly\n"
      "posix-only no FIFOs there\naged JWC_TEMP.TXT\n",
      &problems);
  EXPECT_EQ(std::vector<std::string>{}, problems);
  EXPECT_EQ(500, limits.fsize);
  EXPECT_EQ(std::vector<std::string>{"jwc_temp.txt"}, limits.hold);
  EXPECT_EQ(std::vector<std::string>{"JWC_TEMP.TXT"}, limits.aged);
  EXPECT_TRUE(limits.readonlyDir);
  EXPECT_EQ(5, limits.timeout);
  EXPECT_EQ(std::vector<std::string>{"stdin"}, limits.closed);
  EXPECT_TRUE(limits.stdoutReadonly);
  EXPECT_EQ("no FIFOs there", limits.posixOnly);
  EXPECT_EQ(60, e2e::ParseLimits("", &problems).timeout);
  for (const char* text : {"fsize", "fsize -1", "timeout 0", "timeout 1.5", "timeout 10s", "hold",
                           "aged", "closed", "closed stdio", "posix-only"}) {
    problems.clear();
    e2e::ParseLimits(text, &problems);
    EXPECT_EQ(1u, problems.size()) << text;
  }
}

}  // namespace
