// Running a program as the host runs the command: in a working directory,
// with arguments, its standard streams caught in files, under a case's limits.
// One implementation for POSIX (process_posix.cpp), one for Windows
// (process_windows.cpp).
#ifndef VELDRAN_TESTS_E2E_PROCESS_H
#define VELDRAN_TESTS_E2E_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/case.h"

namespace e2e {

// What a run gave.
struct Outcome {
  int status = -1000;   // exit status as the parent sees it
  std::string out;      // standard output
  std::string err;      // standard error
  std::string failure;  // not empty: the run went wrong (not started, stopped at its time limit)
  std::string skip;     // not empty: why the run cannot be made here at all
};

// Returns the failure of a run stopped at its time limit of seconds.
inline std::string PastTimeLimit(int seconds) {
  return "the command ran past its time limit of " + std::to_string(seconds) + " s and was stopped";
}

// Runs program in dir with args under limits (hold, readonly-dir, fsize,
// timeout); its streams go through the files dir.stdout and dir.stderr.
// A program still running after limits.timeout seconds is killed.
Outcome RunProgram(const std::string& program, const fs::path& dir,
                   const std::vector<std::string>& args, const Limits& limits);

}  // namespace e2e

#endif
