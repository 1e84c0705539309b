// The command's units called in process, their output caught in a file.
#ifndef VELDRAN_TESTS_SUPPORT_WRITTEN_H
#define VELDRAN_TESTS_SUPPORT_WRITTEN_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "files.h"
#include "run_state.h"

// Runs write against a fresh run state whose work file is a file by name in
// the test's scratch folder. Returns the bytes it wrote, or reports a failure
// when the file cannot be made or closed. The file is binary, so that a line
// end is one byte on every system.
inline std::string Written(const std::function<void()>& write) {
  run = RunState{};
  std::string path = (ScratchFolder() / "JWC_TEMP.$$$").string();
  run.fpw = fopen(path.c_str(), "wb");
  if (run.fpw == nullptr) {
    ADD_FAILURE() << "cannot make " << path;
    return "<no work file>";
  }
  write();
  int closed = fclose(run.fpw);
  run.fpw = nullptr;
  if (closed != 0) ADD_FAILURE() << "cannot close " << path;
  return ReadFile(path);
}

#endif
