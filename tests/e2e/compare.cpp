// Comparing and blessing. On Windows a case's common files are read with the
// Windows C runtime's text rules (see tests/e2e_test.cpp) unless the case
// gives .windows overrides, which are taken as they are.
#include "e2e/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/files.h"

namespace e2e {

namespace {

// -------------------------------------------------------------- expectations

std::string Optional(const fs::path& path, const std::string& otherwise) {
  return fs::exists(path) ? ReadFile(path) : otherwise;
}

// Returns text as a Windows text stream writes it: "\r\n" for each "\n" that
// does not already follow a "\r".
std::string TextLineEnds(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Returns the expected exit status of the case as the parent sees it.
int ExpectedStatus(const fs::path& dir) {
  int status = std::stoi(Optional(ForSystem(dir, "status"), "0"));
  return kWindows ? status : status & 0xff;
}

// Returns the expected text of a standard stream ("stdout" or "stderr").
std::string ExpectedStream(const fs::path& dir, const std::string& name) {
  fs::path file = ForSystem(dir, name);
  std::string text = Optional(file, "");
  return kWindows && file.extension() != ".windows" ? TextLineEnds(text) : text;
}

// Returns the files the working directory must hold afterwards. On Windows an
// after/ file with the bytes of a before/ file is one the command left alone.
Files ExpectedFiles(const fs::path& dir) {
  if (kWindows && fs::exists(dir / "after.windows")) return CaseFiles(dir / "after.windows");
  Files after = CaseFiles(dir / "after");
  if (!kWindows) return after;
  Files before = CaseFiles(dir / "before");
  for (auto& [name, bytes] : after) {
    bool untouched = std::any_of(before.begin(), before.end(),
                                 [&](const auto& file) { return file.second == bytes; });
    if (!untouched) bytes = TextLineEnds(bytes);
  }
  return after;
}

// ----------------------------------------------------------------- comparing

// Returns a line with its "\r" bytes visible.
std::string Shown(const std::string& line) {
  std::string shown;
  for (char c : line) shown += c == '\r' ? std::string("\\r") : std::string(1, c);
  return shown;
}

// Fails with the first line where two texts differ.
void ExpectSame(const std::string& what, const std::string& want, const std::string& got) {
  if (want == got) return;
  auto a = Lines(want), b = Lines(got);
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  ADD_FAILURE() << what << " differs at line " << i + 1 << " (" << a.size() << " lines wanted, "
                << b.size() << " got)\n  want: " << (i < a.size() ? Shown(a[i]) : "<end>")
                << "\n  got:  " << (i < b.size() ? Shown(b[i]) : "<end>");
}

// ------------------------------------------------------------------ blessing

// Makes the folder after hold the files left in work; .gen files stay.
void BlessAfter(const fs::path& after, const fs::path& work) {
  fs::create_directories(after);
  for (const auto& entry : fs::directory_iterator(after))
    if (entry.path().extension() != ".gen") fs::remove_all(entry.path());
  for (const auto& [name, bytes] : DirFiles(work)) {
    if (BlessEntry(after, name, bytes)) continue;
    if (bytes == kDirectory) {
      fs::create_directories(after / name);
      WriteFile(after / name / ".keep", "");
    } else if (!fs::exists(after / (name + ".gen"))) {
      WriteFile(after / name, bytes);
    }
  }
}

// Writes the .windows files where the run differs from the common files.
void BlessWindows(const fs::path& dir, const fs::path& work, const Outcome& run) {
  auto bless = [&](const std::string& name, const std::string& got, auto expected) {
    fs::path file = dir / (name + ".windows");
    fs::remove_all(file);
    if (got != expected()) WriteFile(file, got);
  };
  bless("status", std::to_string(run.status) + "\n",
        [&] { return std::to_string(ExpectedStatus(dir)) + "\n"; });
  bless("stdout", run.out, [&] { return ExpectedStream(dir, "stdout"); });
  bless("stderr", run.err, [&] { return ExpectedStream(dir, "stderr"); });
  fs::remove_all(dir / "after.windows");
  if (DirFiles(work) != ExpectedFiles(dir)) BlessAfter(dir / "after.windows", work);
}

}  // namespace

void Compare(const fs::path& dir, const fs::path& work, const Outcome& run) {
  EXPECT_EQ(ExpectedStatus(dir), run.status) << "exit status";
  ExpectSame("stdout", ExpectedStream(dir, "stdout"), run.out);
  ExpectSame("stderr", ExpectedStream(dir, "stderr"), run.err);
  auto wantFiles = ExpectedFiles(dir), gotFiles = DirFiles(work);
  std::string wantNames, gotNames;
  for (const auto& f : wantFiles) wantNames += NameKey(f.first) + " ";
  for (const auto& f : gotFiles) gotNames += NameKey(f.first) + " ";
  ASSERT_EQ(wantNames, gotNames) << "files left in the directory";
  for (size_t i = 0; i < wantFiles.size(); i++)
    ExpectSame(wantFiles[i].first, wantFiles[i].second, gotFiles[i].second);
  if (fs::exists(dir / "outside")) {
    EXPECT_EQ(CaseFiles(dir / "outside"), DirFiles(OutsideOf(work))) << "written outside";
  }
}

void Bless(const fs::path& dir, const fs::path& work, const Outcome& run) {
  if (kWindows) return BlessWindows(dir, work, run);
  WriteFile(dir / "status", std::to_string(static_cast<signed char>(run.status)) + "\n");
  if (!run.out.empty() || fs::exists(dir / "stdout")) WriteFile(dir / "stdout", run.out);
  if (!run.err.empty() || fs::exists(dir / "stderr")) WriteFile(dir / "stderr", run.err);
  BlessAfter(dir / "after", work);
}

}  // namespace e2e
