// File helpers shared by the tests: whole files read and written byte for byte,
// and a scratch folder of each test's own.
//
// A failure to read, write or make a folder is reported as a test failure where
// it happens, so that a test never goes on comparing against nothing.
#ifndef VELDRAN_TESTS_SUPPORT_FILES_H
#define VELDRAN_TESTS_SUPPORT_FILES_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// Returns the bytes of the file at path; reports a failure and returns "" when
// it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path.string();
    return "";
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();  // an empty file sets failbit on bytes only
  return bytes.str();
}

// Makes the file at path hold exactly bytes. Returns false, after reporting a
// failure, when it cannot.
inline bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path.string();
  return static_cast<bool>(out);
}

// Returns an empty folder for the running test, named after it under root (by
// default the scratch folder the build gives the tests), made afresh on each
// call. Tests that run at the same time never share one.
inline std::filesystem::path ScratchFolder(const std::filesystem::path& root
#ifdef VELDRAN_TEST_SCRATCH
                                           = VELDRAN_TEST_SCRATCH
#endif
) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test == nullptr ? "outside-a-test"
                                     : std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';  // parameterised tests' names hold slashes
  std::filesystem::path folder = root / name;
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (!error) std::filesystem::create_directories(folder, error);
  if (error)
    ADD_FAILURE() << "cannot make the scratch folder " << folder.string() << ": "
                  << error.message();
  return folder;
}

#endif
