// The built command under a system-call tracer that makes one call on the
// work file fail, or that watches the calls on it: failures that no disk
// gives on demand, and an order that no file left behind shows.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

struct Fault {
  const char* name;    // the test's name
  const char* inject;  // strace's -e option that makes the call fail
  const char* err;     // the message the run gives
  bool resultLeft;     // the whole result stays in the work file
  const char* args;    // the command's options
  int files;           // files left in the folder
};

const Fault kFaults[] = {
    {"fsync_of_the_work_file", "inject=fsync:error=EIO", "Cannot write file: JWC_TEMP.$$$ \n",
     false, "", 1},
    {"final_rename", "inject=rename,renameat,renameat2:error=EACCES",
     "Cannot write file: JWC_TEMP.TXT \n", true, "", 2},
    // The station table waits under its working name for the result: it stays beside the
    // result left in the work file, and no table stands beside the host's records.
    {"final_rename_before_the_station_table", "inject=rename,renameat,renameat2:error=EACCES",
     "Cannot write file: JWC_TEMP.TXT \n", true, "-r1 -f1", 3},
    // The first close of the work file is the result's, after its sync.
    {"close_of_the_work_file", "inject=close:error=EIO:when=1",
     "Cannot write file: JWC_TEMP.$$$ \n", false, "", 1},
    // A diagnostic run keeps its result in the work file: one whose write fails leaves none.
    {"write_of_a_diagnostic_result", "inject=write:error=ENOSPC:when=1",
     "Cannot write file: JWC_TEMP.$$$ \n", false, "-t1", 1},
};

class FileCallFails : public testing::TestWithParam<Fault> {};

// A call that fails or tells something unusual, and what the run makes of it.
struct Outcome {
  const char* name;    // the test's name
  const char* traced;  // the file whose calls strace sees, or "" for every call
  const char* inject;  // strace's -e option that changes the call
  const char* args;    // the command's options
  int status;          // the exit status
  const char* err;     // the whole standard error
  bool marked;         // JWC_TEMP.TXT holds a result; else the drawing as it came
  bool table;          // a station table is left beside it
  bool longDrawing;    // the drawing is LongDrawing(), whose result passes one buffer's worth
};

const char kNotLocked[] =
    "Not locked: no run can lock this folder, so runs here at once are not kept apart \n";

const Outcome kOutcomes[] = {
    // A name that cannot even be looked at may hold anything: it is not taken for a missing one.
    {"host_name_that_cannot_be_looked_at", "jwc_temp.txt",
     "inject=lstat,newfstatat,statx:error=EIO:when=1", "", 1, "Not a plain file: jwc_temp.txt \n",
     false, false, false},
    // The host's file gone between looking and renaming: the run marks JWC_TEMP.TXT instead.
    {"host_file_gone_before_its_rename", "jwc_temp.txt", "inject=rename:error=ENOENT", "", 0, "",
     true, false, false},
    // A standard input the shell closed ("0<&-" among the options) that cannot be put on the
    // null device: the run ends before it touches a file, and says why.
    {"null_device_for_a_closed_stream", "/dev/null", "inject=openat:error=ENFILE", "0<&-", 1,
     "Cannot open file: /dev/null \n", false, false, false},
    // A file system that keeps no locks at all: the run goes on, saying so.
    {"folder_keeps_no_locks", "", "inject=flock:error=ENOLCK", "", 0, kNotLocked, true, false,
     false},
    // The station table takes its name after the result: where it cannot, the result stays in
    // place and the whole table under its working name, for the next start to put in place.
    {"station_table_rename", "veldran_stations.$$$", "inject=rename:error=EACCES", "-r1 -f1", 1,
     "Cannot write file: veldran_stations.csv \n", true, false, false},
    // The station table must be whole before the result may replace the drawing.
    {"station_table_sync", "veldran_stations.$$$", "inject=fsync:error=EIO", "-r1 -f1", 1,
     "Cannot write file: veldran_stations.csv \n", false, false, false},
    {"station_table_close", "veldran_stations.$$$", "inject=close:error=EIO", "-r1 -f1", 1,
     "Cannot write file: veldran_stations.csv \n", false, false, false},
    // A drawing that cannot be read is no drawing to mark.
    {"drawing_unreadable", "JWC_TEMP.TXT", "inject=read:error=EIO", "", 1,
     "Cannot read file: JWC_TEMP.TXT \n", false, false, false},
    // A work file that cannot be made leaves the drawing as it came.
    {"work_file_cannot_be_made", "JWC_TEMP.$$$", "inject=openat:error=EACCES", "", 255,
     "Cannot open file: JWC_TEMP.$$$ \n", false, false, false},
    // A write of the result that fails at its first bytes, a buffer's worth before its end.
    {"work_file_write_during_the_passes", "JWC_TEMP.$$$", "inject=write:error=ENOSPC:when=1", "", 1,
     "Cannot write file: JWC_TEMP.$$$ \n", false, false, true},
    // One lost write leaves the table short even when the writes after it succeed.
    {"station_table_one_write", "veldran_stations.$$$", "inject=write,writev:error=ENOSPC:when=1",
     "-r1 -f1", 1, "Cannot write file: veldran_stations.csv \n", false, false, false},
};

class FileCallTells : public testing::TestWithParam<Outcome> {};

#ifndef _WIN32

const char kDrawing[] = "hq\n 0 0 200 0\n 200 0 200 175\n";

// Returns kDrawing with comments enough that the result is written out while the passes run.
std::string LongDrawing() {
  std::string text = kDrawing;
  for (int i = 0; i < 300; i++) text += "# a comment the result carries through both passes\n";
  return text;
}
const char kWork[] = "JWC_TEMP.$$$";

// Returns "" when strace can trace a program here, else why it cannot; its
// own messages go into the folder root.
std::string WhyNoTracer(const fs::path& root) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return "strace is not installed";
  fs::path err = root / "strace-probe.stderr";
  std::string line = "strace -o /dev/null true 2>'" + err.string() + "'";
  if (std::system(line.c_str()) != 0) return "tracing is not allowed here: " + ReadFile(err);
  return "";
}

struct Traced {
  int status = -1;
  std::string err;    // the command's standard error
  std::string trace;  // the calls on the work file
};

// Runs the command on kDrawing in a fresh folder dir (a path without links,
// as the tracer names open files) under strace, which sees only the calls on
// the file traced (all calls when it is "") and is given the further options;
// the command gets args.
Traced RunTraced(const fs::path& dir, const std::string& options, const std::string& args = "",
                 const std::string& traced = kWork, const std::string& drawing = kDrawing) {
  WriteFile(dir / "jwc_temp.txt", drawing);
  fs::path trace = dir.string() + ".trace", err = dir.string() + ".stderr";
  std::string only;
  if (!traced.empty()) only = " -P '" + traced + "' -P '" + (dir / traced).string() + "'";
  // The leak checker of a sanitized build cannot work under a tracer.
  std::string line = "cd '" + dir.string() +
                     "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -o '" +
                     trace.string() + "'" + only + " " + options + " '" + VELDRAN_COMMAND + "' " +
                     args + " 2>'" + err.string() + "'";
  int wstatus = std::system(line.c_str());
  Traced t;
  t.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // The tracer's note on a traced name that is there already is its own.
  t.err = std::regex_replace(ReadFile(err), std::regex("strace: Requested path .*\n"), "");
  t.trace = ReadFile(trace);
  return t;
}

// ---------------------------------------------------------------- faults

TEST_P(FileCallFails, TheRunFailsSayingSoAndTheHostsRecordsStay) {
  fs::path root = fs::canonical(ScratchFolder(VELDRAN_SCRATCH));
  std::string why = WhyNoTracer(root);
  if (!why.empty()) GTEST_SKIP() << why;
  const Fault& fault = GetParam();
  fs::path clean = root / "clean", dir = root / "faulty";
  fs::create_directories(clean);
  fs::create_directories(dir);
  ASSERT_EQ(0, RunTraced(clean, "-e trace=none", fault.args).status);
  std::string result = ReadFile(clean / "JWC_TEMP.TXT");

  Traced t = RunTraced(dir, std::string("-e trace=all -e ") + fault.inject, fault.args);
  EXPECT_EQ(1, t.status) << t.trace;
  EXPECT_EQ(fault.err, t.err);
  EXPECT_EQ(kDrawing, ReadFile(dir / "JWC_TEMP.TXT"));
  EXPECT_EQ(fault.resultLeft, fs::exists(dir / kWork));
  if (fault.resultLeft && fs::exists(dir / kWork)) {
    EXPECT_EQ(result, ReadFile(dir / kWork));
  }
  EXPECT_EQ(fault.files, std::distance(fs::directory_iterator(dir), {})) << "no other file is left";
  EXPECT_FALSE(fs::exists(dir / "veldran_stations.csv")) << "no table beside the host's records";
}

TEST_P(FileCallTells, TheRunSaysWhatHappenedAndKeepsTheRightFiles) {
  fs::path root = fs::canonical(ScratchFolder(VELDRAN_SCRATCH));
  std::string why = WhyNoTracer(root);
  if (!why.empty()) GTEST_SKIP() << why;
  const Outcome& o = GetParam();
  fs::path dir = root / "run";
  fs::create_directories(dir);
  std::string given = o.longDrawing ? LongDrawing() : kDrawing;
  // What the run marks where the host's file is gone.
  WriteFile(dir / "JWC_TEMP.TXT", given);
  Traced t = RunTraced(dir, std::string("-e trace=all -e ") + o.inject, o.args, o.traced, given);
  EXPECT_EQ(o.status, t.status) << t.trace;
  EXPECT_EQ(o.err, t.err);
  std::string drawing = ReadFile(dir / "JWC_TEMP.TXT");
  if (o.marked) {
    EXPECT_EQ(0u, drawing.rfind("cn1 \n", 0)) << drawing;
  } else {
    EXPECT_EQ(given, drawing);
  }
  EXPECT_EQ(o.table, fs::exists(dir / "veldran_stations.csv"));
  // Only a whole table waits under its working name, beside its result.
  bool waiting = o.marked && !o.table && std::string(o.args).find("-f1") != std::string::npos;
  EXPECT_EQ(waiting, fs::exists(dir / "veldran_stations.$$$")) << "no table is left half made";
}

// ---------------------------------------------------------------- order

TEST(Trace, NothingIsWrittenToTheWorkFileAfterItsSync) {
  fs::path root = fs::canonical(ScratchFolder(VELDRAN_SCRATCH));
  std::string why = WhyNoTracer(root);
  if (!why.empty()) GTEST_SKIP() << why;
  fs::path dir = root / "run";
  fs::create_directories(dir);
  Traced t = RunTraced(dir, "-e trace=write,writev,pwrite64,pwritev,pwritev2,fsync,fdatasync");
  ASSERT_EQ(0, t.status) << t.err;
  // The last buffered bytes go out before the sync, not when the file closes.
  const std::regex write(R"(^\d+ +p?writev?\d*\()");
  std::istringstream lines(t.trace);
  bool synced = false;
  for (std::string text; std::getline(lines, text);) {
    if (text.find("fsync(") != std::string::npos) synced = true;
    EXPECT_FALSE(synced && std::regex_search(text, write)) << "after the sync: " << text;
  }
  EXPECT_TRUE(synced) << t.trace;
}

#else

TEST_P(FileCallFails, TheRunFailsSayingSoAndTheHostsRecordsStay) {
  GTEST_SKIP() << "no system-call tracer on Windows";
}

TEST_P(FileCallTells, TheRunSaysWhatHappenedAndKeepsTheRightFiles) {
  GTEST_SKIP() << "no system-call tracer on Windows";
}

TEST(Trace, NothingIsWrittenToTheWorkFileAfterItsSync) {
  GTEST_SKIP() << "no system-call tracer on Windows";
}

#endif

INSTANTIATE_TEST_SUITE_P(Faults, FileCallFails, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Faults, FileCallTells, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<Outcome>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
