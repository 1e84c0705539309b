// Files for the preview's tests: a scratch folder of each test's own, and whole files read and
// written as bytes.
#ifndef VELDRAN_SVG_TESTS_TEST_FILES_H_
#define VELDRAN_SVG_TESTS_TEST_FILES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_files {

// Returns true and sets `*bytes` to the content of file `path`; false if it cannot be read.
inline bool ReadBytes(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return true;
}

// Returns the content of file `path`, "" if it cannot be read.
inline std::string BytesOf(const std::string& path) {
  std::string bytes;
  return ReadBytes(path, &bytes) ? bytes : std::string();
}

// Returns true when `bytes` was written whole to file `path`.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

// Returns an empty folder of the running test's own, ending in a separator, so that tests
// running at once never share a file.
inline std::string ScratchDir() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(VELDRAN_SVG_SCRATCH) /
                              (std::string(test->test_suite_name()) + "." + test->name());
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  return (dir / "").string();
}

}  // namespace test_files

#endif  // VELDRAN_SVG_TESTS_TEST_FILES_H_
