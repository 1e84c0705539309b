// Case loading: a case folder checked and read, and the `.gen` mini-language
// that stands for large or repetitive files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sstream>

#include "e2e/case.h"
#include "support/files.h"

namespace e2e {

const char kDirectory[] = "<directory>";
const char kSymlink[] = "<symlink>";
const char kHardlink[] = "<hardlink>";
const char kFifo[] = "<fifo>";

namespace {

// --------------------------------------------------------- the .gen language

// Sorts files by their names as the file system compares them.
void SortByName(Files* files) {
  std::sort(files->begin(), files->end(), [](const auto& a, const auto& b) {
    return std::make_pair(NameKey(a.first), a.second) < std::make_pair(NameKey(b.first), b.second);
  });
}

// Returns a .gen line's TEXT with its escapes resolved.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n')
      out += '\n';
    else if (c == 'r')
      out += '\r';
    else if (c == 't')
      out += '\t';
    else if (c == 'x' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

// Returns the contents a .gen file describes: each line "COUNT TEXT" gives
// TEXT COUNT times; empty lines and lines from "#" on are notes. A line of
// another form is reported as a failure and gives nothing.
std::string Generate(const fs::path& path) {
  std::istringstream lines(ReadFile(path));
  std::string line, out;
  for (int number = 1; std::getline(lines, line); number++) {
    if (line.empty() || line[0] == '#') continue;
    size_t digits = 0;
    while (digits < line.size() && isdigit(static_cast<unsigned char>(line[digits]))) digits++;
    if (digits == 0 || digits > 9 || (digits < line.size() && line[digits] != ' ')) {
      ADD_FAILURE() << path.string() << " line " << number << ": \"COUNT TEXT\" expected";
      continue;
    }
    long count = std::stol(line.substr(0, digits));
    std::string unit = digits == line.size() ? "" : Unescape(line.substr(digits + 1));
    for (long i = 0; i < count; i++) out += unit;
  }
  return out;
}

// ------------------------------------------------------------------- entries
// Links and FIFOs, which git cannot keep in a case, stand in it as small files
// and compare as these texts followed by the link's target.

bool IsEntryFile(const fs::path& p) {
  return p.extension() == ".symlink" || p.extension() == ".hardlink" || p.extension() == ".fifo";
}

// Returns the name and compared text of a .symlink, .hardlink or .fifo file.
std::pair<std::string, std::string> CaseEntry(const fs::path& p) {
  std::string target = ReadFile(p);
  target = target.substr(0, target.find('\n'));
  std::string kind = p.extension() == ".fifo"      ? kFifo
                     : p.extension() == ".symlink" ? kSymlink
                                                   : kHardlink;
  return {p.stem().string(), kind + target};
}

// Returns a case's link target as a path the system can follow from work.
fs::path RealTarget(const fs::path& work, const std::string& target) {
  return target.rfind("outside/", 0) == 0 ? OutsideOf(work) / target.substr(8) : fs::path(target);
}

// Returns the text a link or FIFO in dir compares as; "" for other entries.
std::string EntryText(const fs::path& dir, const fs::directory_entry& entry) {
  if (entry.is_fifo()) return kFifo;
  if (!entry.is_symlink()) return "";
  std::string target = fs::read_symlink(entry.path()).string();
  std::string outside = OutsideOf(dir).string() + "/";
  if (target.rfind(outside, 0) == 0) target = "outside/" + target.substr(outside.size());
  return kSymlink + target;
}

// ------------------------------------------------------------------ checking

// The files a case folder may hold, and whether each is a folder.
const std::pair<const char*, bool> kCaseEntries[] = {
    {"about", false},          {"args", false},           {"status", false},
    {"status.windows", false}, {"stdout", false},         {"stdout.windows", false},
    {"stderr", false},         {"stderr.windows", false}, {"limits", false},
    {"limits.windows", false}, {"before", true},          {"after", true},
    {"after.windows", true},   {"outside", true},
};

// Adds a problem for every entry of the case folder that is not one of its
// known files, or is a file where a folder belongs or the other way round.
void CheckEntries(const fs::path& dir, std::vector<std::string>* problems) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    auto known = std::find_if(std::begin(kCaseEntries), std::end(kCaseEntries),
                              [&](const auto& e) { return name == e.first; });
    if (known == std::end(kCaseEntries))
      problems->push_back("unknown file \"" + name + "\" in the case folder");
    else if (entry.is_directory() != known->second)
      problems->push_back("\"" + name + "\" must be a " + (known->second ? "folder" : "file"));
  }
}

// Returns what is wrong with the case's about file, or "" when it is one
// line: what the case shows and why its expected outcome is right.
std::string AboutProblem(const fs::path& dir) {
  fs::path about = dir / "about";
  if (!fs::is_regular_file(about))
    return "no \"about\" file: one line saying what the case shows and why";
  std::string text = ReadFile(about);
  bool oneLine = text.size() > 1 && text.back() == '\n' &&
                 text.find_first_of("\r\n") == text.size() - 1 &&
                 text.find_first_not_of(" \t") < text.size() - 1;
  return oneLine ? "" : "\"about\" must be one line of text ending in a line end";
}

// Adds a problem when a status file holds anything but one whole number.
void CheckStatus(const fs::path& file, std::vector<std::string>* problems) {
  if (!fs::exists(file)) return;
  std::istringstream words(ReadFile(file));
  long status;
  std::string rest;
  if (!(words >> status) || words >> rest)
    problems->push_back("\"" + file.filename().string() + "\" must hold one whole number");
}

// Returns whether word is a whole number of 1 to 9 digits above 0, stored in *value.
bool ReadCount(const std::string& word, long* value) {
  if (word.empty() || word.size() > 9 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  *value = std::stol(word);
  return *value > 0;
}

}  // namespace

// ----------------------------------------------------------------- file sets

fs::path ForSystem(const fs::path& dir, const std::string& name) {
  fs::path windows = dir / (name + ".windows");
  return kWindows && fs::exists(windows) ? windows : dir / name;
}

Files CaseFiles(const fs::path& dir) {
  Files files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::path p = entry.path();
    if (entry.is_directory())
      files.emplace_back(p.filename().string(), kDirectory);
    else if (p.extension() == ".gen")
      files.emplace_back(p.stem().string(), Generate(p));
    else if (IsEntryFile(p))
      files.push_back(CaseEntry(p));
    else
      files.emplace_back(p.filename().string(), ReadFile(p));
  }
  SortByName(&files);
  return files;
}

Files DirFiles(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string bytes = EntryText(dir, entry);
    if (bytes.empty()) bytes = entry.is_directory() ? kDirectory : ReadFile(entry.path());
    files.emplace_back(entry.path().filename().string(), bytes);
  }
  SortByName(&files);
  return files;
}

fs::path OutsideOf(const fs::path& work) {
  return work.string() + ".outside";
}

bool MakeEntry(const fs::path& work, const std::string& name, const std::string& text) {
  auto is = [&](const std::string& kind) { return text.rfind(kind, 0) == 0; };
  fs::path path = work / name;
  std::error_code error;
  if (is(kSymlink))
    fs::create_symlink(RealTarget(work, text.substr(sizeof kSymlink - 1)), path, error);
  else if (is(kHardlink))
    fs::create_hard_link(RealTarget(work, text.substr(sizeof kHardlink - 1)), path, error);
#ifndef _WIN32
  else if (is(kFifo))
    error.assign(mkfifo(path.c_str(), 0644) == 0 ? 0 : errno, std::generic_category());
#endif
  else
    return false;
  if (error) ADD_FAILURE() << "cannot make " << name << ": " << error.message();
  return true;
}

bool BlessEntry(const fs::path& folder, const std::string& name, const std::string& text) {
  auto is = [&](const std::string& kind) { return text.rfind(kind, 0) == 0; };
  if (is(kFifo)) return WriteFile(folder / (name + ".fifo"), ""), true;
  if (is(kSymlink))
    return WriteFile(folder / (name + ".symlink"), text.substr(sizeof kSymlink - 1) + "\n"), true;
  return false;
}

std::string NameKey(std::string name) {
  if (kWindows)
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// ------------------------------------------------------------------ the case

Limits ParseLimits(const std::string& text, std::vector<std::string>* problems) {
  Limits limits;
  std::istringstream words(text);
  std::string key, value;
  long count = 0;
  while (words >> key) {
    if (key == "readonly-dir") {
      limits.readonlyDir = true;
    } else if (key == "hold" || key == "aged") {
      if (!(words >> value))
        problems->push_back("limits: \"" + key + "\" needs a file name");
      else
        (key == "hold" ? limits.hold : limits.aged).push_back(value);
    } else if (key == "closed") {
      if (words >> value && (value == "stdin" || value == "stdout" || value == "stderr"))
        limits.closed.push_back(value);
      else
        problems->push_back("limits: \"closed\" needs stdin, stdout or stderr");
    } else if (key == "stdout-readonly") {
      limits.stdoutReadonly = true;
    } else if (key == "posix-only") {
      if (!std::getline(words >> std::ws, limits.posixOnly) || limits.posixOnly.empty())
        problems->push_back("limits: \"posix-only\" needs its reason, to the end of the line");
    } else if (key == "fsize" || key == "timeout") {
      if (!(words >> value) || !ReadCount(value, &count))
        problems->push_back("limits: \"" + key + "\" needs a whole number above 0");
      else if (key == "fsize")
        limits.fsize = count;
      else
        limits.timeout = static_cast<int>(count);
    } else {
      problems->push_back("limits: unknown key \"" + key + "\"");
    }
  }
  return limits;
}

Case LoadCase(const fs::path& dir) {
  Case c;
  std::string name = dir.filename().string();
  if (!std::all_of(name.begin(), name.end(),
                   [](char ch) { return isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }))
    c.problems.push_back("a case folder's name may hold only letters, digits and \"_\"");
  CheckEntries(dir, &c.problems);
  c.aboutProblem = AboutProblem(dir);
  CheckStatus(dir / "status", &c.problems);
  CheckStatus(dir / "status.windows", &c.problems);
  if (fs::exists(dir / "args")) c.args = Lines(ReadFile(dir / "args"));
  for (const char* file : {"limits", "limits.windows"}) {
    Limits limits;
    if (fs::is_regular_file(dir / file)) limits = ParseLimits(ReadFile(dir / file), &c.problems);
    if (ForSystem(dir, "limits") == dir / file) c.limits = limits;
  }
  if (kWindows && c.limits.fsize > 0)
    c.problems.push_back("Windows cannot limit file sizes: the case needs a limits.windows");
  return c;
}

}  // namespace e2e
