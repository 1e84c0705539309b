// End-to-end cases: the built command run the way the host runs it.
//
// Every folder under tests/cases is one case, its folder name the test's name
// (Cases/Case.Run/NAME, so `ctest -R NAME` selects it). A case folder holds:
//   about     one line: what the case shows and why the expected outcome is
//             right (required)
//   before/   files put into a fresh working directory (usually jwc_temp.txt)
//   after/    every file the directory must hold afterwards, byte for byte
//   args      the command-line arguments, one a line (optional)
//   status    the exit status the command returns, e.g. 0, 1 or -1 (default 0)
//   stdout    expected standard output (default empty)
//   stderr    expected standard error (default empty)
//   limits    the conditions of the run, any of:
//             "fsize N": the command may write files of at most N bytes;
//             "readonly-dir": the working directory is not writable (as root
//             the command then runs as the unprivileged user nobody, from a
//             copy of it in a temporary folder that nobody can reach);
//             "hold NAME": the file NAME is kept open for reading during the
//             run, as by another program (on Windows sharing read, write and
//             delete); "aged NAME": the file NAME was last written an hour
//             before the others of before/ (which are written in name order);
//             "closed STREAM": the command starts with stdin, stdout or
//             stderr closed; "stdout-readonly": its standard output cannot
//             be written; "posix-only REASON": the case cannot run on
//             Windows, and is skipped there saying REASON;
//             "timeout N": the command is stopped after N seconds instead of
//             the default 60, and the case fails, saying so
//   outside/  files that links in before/ may point to (see below)
// and nothing else: any other file in the folder, an unknown limits key or a
// limit without its value fails the case, naming it, without running it.
// A file NAME.gen in before/ or after/ stands for the file NAME, made from
// lines "COUNT TEXT": TEXT (with \n, \r, \t, \\ and \xHH escapes) COUNT times;
// empty lines and lines that begin with "#" are notes.
// A folder there (git keeps it by a file ".keep" inside) stands for an empty
// folder of that name. NAME.symlink holding TARGET stands for a symbolic link
// NAME (in after/ its TARGET is compared too), NAME.hardlink holding TARGET
// for a hard link (before/ only), an empty NAME.fifo for a FIFO. A TARGET
// "outside/X" is X in the case's folder outside/, copied beside the working
// directory; afterwards that folder must hold exactly what outside/ holds.
//
// On Windows (the cross build, run under Wine) the harness runs the same
// cases and expects what the Windows C runtime makes of them:
//   - files are text streams: in stdout, stderr and every after/ file the
//     command wrote, each "\n" not already preceded by "\r" is expected as
//     "\r\n" (a "\r\n" of the host's file is read as a line end and written
//     back as one). An after/ file with the bytes of a before/ file is one
//     the command left alone and is expected as it is;
//   - file names are compared without regard to case, as the file system
//     treats them;
//   - status -1 is the exit code 4294967295 (on POSIX the parent sees 255).
// Where Windows behaves otherwise the case says how, in files used on Windows
// in place of their counterparts and compared as they are: status.windows,
// stdout.windows, stderr.windows, after.windows/ (the whole folder) and
// limits.windows. Windows cannot limit the size of a file: a case whose
// limits hold "fsize" needs a limits.windows. "readonly-dir" gives the folder
// the read-only attribute there, which Windows ignores for folders.
//
// VELDRAN_BLESS=1 writes what the command did into the case instead of
// comparing (on Windows: into the .windows files, only where the outcome
// differs from the rules above), also for a case that has no about file yet;
// read the result, and write the about line, before committing it.
//
// The harness itself: tests/e2e/ (case loading, running, comparing) and its
// own tests, on faulty case folders in tests/e2e/faulty_cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/case.h"
#include "e2e/compare.h"
#include "e2e/process.h"
#include "e2e/run_case.h"
#include "support/files.h"

namespace e2e {

namespace {

// Makes work a fresh working directory holding the files of the case's before/.
void PrepareWork(const fs::path& dir, const fs::path& work) {
  std::error_code error;
  if (fs::exists(work))  // a run that was cut short may have left it read-only
    fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(work, error);
  if (!error) fs::create_directories(work, error);
  if (error) ADD_FAILURE() << "cannot make " << work.string() << ": " << error.message();
  fs::remove_all(OutsideOf(work), error);
  for (const auto& [name, bytes] : CaseFiles(dir / "outside")) {
    fs::create_directories(OutsideOf(work));
    WriteFile(OutsideOf(work) / name, bytes);
  }
  for (const auto& [name, bytes] : CaseFiles(dir / "before")) {
    if (MakeEntry(work, name, bytes)) continue;
    if (bytes == kDirectory)
      fs::create_directory(work / name);
    else
      WriteFile(work / name, bytes);
  }
}

}  // namespace

void RunCase(const fs::path& dir, const fs::path& work, const std::string& program) {
  Case c = LoadCase(dir);
  for (const auto& problem : c.problems)
    ADD_FAILURE() << dir.filename().string() << ": " << problem;
  if (!c.aboutProblem.empty()) ADD_FAILURE() << dir.filename().string() << ": " << c.aboutProblem;
  // A new case may be blessed before its about line is written, but fails until it is.
  bool blessing = getenv("VELDRAN_BLESS") != nullptr;
  if (!c.problems.empty() || (!c.aboutProblem.empty() && !blessing)) return;
  if (kWindows && !c.limits.posixOnly.empty()) GTEST_SKIP() << "posix-only: " << c.limits.posixOnly;
  PrepareWork(dir, work);
  for (const auto& name : c.limits.aged) {
    std::error_code error;
    fs::last_write_time(work / name, fs::last_write_time(work / name) - std::chrono::hours(1),
                        error);
    if (error) ADD_FAILURE() << "cannot age " << name << ": " << error.message();
  }
  // Readable and enterable by all, so that the user nobody can work in it.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  if (c.limits.readonlyDir) fs::permissions(work, readOnly);
  Outcome run = RunProgram(program, work, c.args, c.limits);
  if (c.limits.readonlyDir) fs::permissions(work, fs::perms::owner_write, fs::perm_options::add);
  if (!run.skip.empty()) GTEST_SKIP() << run.skip;
  if (!run.failure.empty()) {
    ADD_FAILURE() << run.failure;
    return;
  }
  if (blessing) return Bless(dir, work, run);
  Compare(dir, work, run);
}

}  // namespace e2e

namespace {

namespace fs = std::filesystem;

// Returns the command under test: VELDRAN_COMMAND from the environment, or
// else the one built.
std::string CommandPath() {
  const char* command = getenv("VELDRAN_COMMAND");
  return command != nullptr ? command : VELDRAN_COMMAND;
}

class Case : public testing::TestWithParam<std::string> {};

TEST_P(Case, Run) {
  e2e::RunCase(fs::path(VELDRAN_CASES) / GetParam(), fs::path(VELDRAN_SCRATCH) / GetParam(),
               CommandPath());
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VELDRAN_CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder name with other characters than letters, digits and "_" cannot be
// a test name: it is listed with them replaced, and fails.
INSTANTIATE_TEST_SUITE_P(Cases, Case, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
