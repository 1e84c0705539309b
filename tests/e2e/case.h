// An end-to-end case as its folder gives it (the format is described at the
// top of tests/e2e_test.cpp): loaded, checked, and its file sets expanded.
#ifndef VELDRAN_TESTS_E2E_CASE_H
#define VELDRAN_TESTS_E2E_CASE_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

// A folder's files by name, in name order; a folder inside reads as kDirectory,
// a symbolic link as kSymlink and its target, a hard link made from a case as
// kHardlink and its target, a FIFO as kFifo.
using Files = std::vector<std::pair<std::string, std::string>>;
extern const char kDirectory[], kSymlink[], kHardlink[], kFifo[];

// What a case's limits file asks for.
struct Limits {
  long fsize = 0;                   // > 0: most bytes a file may grow to
  bool readonlyDir = false;         // the working directory may not be written
  std::vector<std::string> hold;    // files kept open during the run
  std::vector<std::string> aged;    // files last written an hour before the others
  int timeout = 60;                 // seconds the command may run before it is stopped
  std::vector<std::string> closed;  // standard streams closed at the start
  bool stdoutReadonly = false;      // standard output cannot be written
  std::string posixOnly;            // why the case cannot run on Windows
};

// One case, ready to run unless problems holds something.
struct Case {
  std::vector<std::string> args;      // command-line arguments
  Limits limits;                      // for this system: limits.windows on Windows, if there
  std::vector<std::string> problems;  // why the folder is no valid case; it is not run then
  std::string aboutProblem;           // what is wrong with its about file, if anything
};

// Returns the case in dir, with every fault of its folder in problems but
// that of its about file.
Case LoadCase(const fs::path& dir);

// Returns the limits that text asks for; each fault goes into problems.
Limits ParseLimits(const std::string& text, std::vector<std::string>* problems);

// Returns the case's file name, or on Windows its override name.windows when
// there is one.
fs::path ForSystem(const fs::path& dir, const std::string& name);

// Returns the files that a before/ or after/ folder stands for (.gen files
// expanded, a folder holding ".keep" as an empty folder); none if it is absent.
Files CaseFiles(const fs::path& dir);

// Returns the files a working directory holds after a run.
Files DirFiles(const fs::path& dir);

// Returns the folder beside the working directory work that stands for a
// case's outside/ folder, which link targets "outside/X" name.
fs::path OutsideOf(const fs::path& work);

// Makes the link or FIFO name in work that a case file's text stands for.
// Returns false, making nothing, for the text of a plain file or folder.
bool MakeEntry(const fs::path& work, const std::string& name, const std::string& text);

// Writes into folder the case file that stands for a link or FIFO's text.
// Returns false, writing nothing, for the text of a plain file or folder.
bool BlessEntry(const fs::path& folder, const std::string& name, const std::string& text);

// Returns a file name as names are compared: on Windows without regard to
// the case of letters.
std::string NameKey(std::string name);

// Returns text's lines, without their "\n".
std::vector<std::string> Lines(const std::string& text);

}  // namespace e2e

#endif
