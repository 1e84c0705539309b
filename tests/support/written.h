// The command's units called in process, their output caught in a file.
#ifndef VELDRAN_TESTS_SUPPORT_WRITTEN_H
#define VELDRAN_TESTS_SUPPORT_WRITTEN_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "files.h"
#include "output.h"
#include "run_state.h"

// Runs write against a fresh run state and a fresh output, then writes the
// output to a file by name in the test's scratch folder. Returns the bytes
// written, or reports a failure when the file cannot be made, written or
// closed. The file is binary, so that a line end is one byte on every system.
inline std::string Written(const std::function<void(Output*)>& write) {
  run = RunState{};
  Output out;
  write(&out);
  std::string path = (ScratchFolder() / "JWC_TEMP.$$$").string();
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) {
    ADD_FAILURE() << "cannot make " << path;
    return "<no work file>";
  }
  if (WriteOutput(f, out) != 0) ADD_FAILURE() << "cannot write " << path;
  if (fclose(f) != 0) ADD_FAILURE() << "cannot close " << path;
  return ReadFile(path);
}

#endif
