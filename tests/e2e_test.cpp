// End-to-end cases: the built command run the way the host runs it.
//
// Every folder under tests/cases is one case:
//   before/   files put into a fresh working directory (usually jwc_temp.txt)
//   after/    every file the directory must hold afterwards, byte for byte
//   args      the command-line arguments, one a line (optional)
//   status    the exit status the command returns, e.g. 0, 1 or -1 (default 0)
//   stdout    expected standard output (default empty)
//   stderr    expected standard error (default empty)
//   limits    "fsize N": the command may write files of at most N bytes;
//             "readonly-dir": the working directory is not writable (as root
//             the command then runs as the unprivileged user nobody)
// A file NAME.gen in before/ or after/ stands for the file NAME, made from
// lines "COUNT TEXT": TEXT (with \n, \r, \t, \\ and \xHH escapes) COUNT times.
// A folder there (git keeps it by a file ".keep" inside) stands for an empty
// folder of that name.
//
// VELDRAN_BLESS=1 writes what the command did into the case instead of
// comparing; read the result before committing it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.flush()) << "cannot write " << path;
}

// Returns the text of a .gen file's TEXT with its escapes resolved.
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
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

// Returns the contents a .gen file describes.
std::string Generate(const fs::path& path) {
  std::istringstream lines(ReadFile(path));
  std::string line, out;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find(' ');
    long count = std::stol(line.substr(0, space));
    std::string unit = space == std::string::npos ? "" : Unescape(line.substr(space + 1));
    for (long i = 0; i < count; i++) out += unit;
  }
  return out;
}

const char kDirectory[] = "<directory>";

// Returns the files of a case's before/ or after/ folder, by name.
std::vector<std::pair<std::string, std::string>> CaseFiles(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::path p = entry.path();
    if (entry.is_directory())
      files.emplace_back(p.filename().string(), kDirectory);
    else if (p.extension() == ".gen")
      files.emplace_back(p.stem().string(), Generate(p));
    else
      files.emplace_back(p.filename().string(), ReadFile(p));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Returns the files left in a directory, by name; a folder reads as
// kDirectory.
std::vector<std::pair<std::string, std::string>> DirFiles(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string bytes = entry.is_directory() ? kDirectory : ReadFile(entry.path());
    files.emplace_back(entry.path().filename().string(), bytes);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status;
  std::string out, err;
};

struct Limits {
  long fsize = 0;            // > 0: most bytes a file may grow to
  bool readonlyDir = false;  // the working directory may not be written
};

// Returns the limits a case's limits file asks for.
Limits ReadLimits(const std::string& text) {
  Limits limits;
  std::istringstream words(text);
  std::string key;
  while (words >> key) {
    if (key == "fsize") words >> limits.fsize;
    if (key == "readonly-dir") limits.readonlyDir = true;
  }
  return limits;
}

// Runs the command in dir with args under the limits. Returns its exit status
// (as the low byte) and its streams.
Outcome RunCommand(const fs::path& dir, const std::vector<std::string>& args,
                   const Limits& limits) {
  fs::path outPath = dir.string() + ".stdout", errPath = dir.string() + ".stderr";
  const char* command = getenv("VELDRAN_COMMAND");
  std::string program = command != nullptr ? command : VELDRAN_COMMAND;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.fsize > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails, as on a full disk
      rlim_t size = static_cast<rlim_t>(limits.fsize);
      rlimit limit = {size, size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Permissions stop nothing for root: become nobody.
    if (limits.readonlyDir && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

// Fails with the first line where two texts differ.
void ExpectSame(const std::string& what, const std::string& want, const std::string& got) {
  if (want == got) return;
  auto a = Lines(want), b = Lines(got);
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  ADD_FAILURE() << what << " differs at line " << i + 1 << " (" << a.size() << " lines wanted, "
                << b.size() << " got)\n  want: " << (i < a.size() ? a[i] : "<end>")
                << "\n  got:  " << (i < b.size() ? b[i] : "<end>");
}

std::string Optional(const fs::path& path, const std::string& otherwise) {
  return fs::exists(path) ? ReadFile(path) : otherwise;
}

void Bless(const fs::path& dir, const fs::path& work, const Outcome& run) {
  WriteFile(dir / "status", std::to_string(static_cast<signed char>(run.status)) + "\n");
  if (!run.out.empty() || fs::exists(dir / "stdout")) WriteFile(dir / "stdout", run.out);
  if (!run.err.empty() || fs::exists(dir / "stderr")) WriteFile(dir / "stderr", run.err);
  fs::create_directories(dir / "after");
  for (const auto& entry : fs::directory_iterator(dir / "after"))
    if (entry.path().extension() != ".gen") fs::remove_all(entry.path());
  for (const auto& [name, bytes] : DirFiles(work)) {
    if (bytes == kDirectory) {
      fs::create_directories(dir / "after" / name);
      WriteFile(dir / "after" / name / ".keep", "");
    } else if (!fs::exists(dir / "after" / (name + ".gen"))) {
      WriteFile(dir / "after" / name, bytes);
    }
  }
}

class Case : public testing::TestWithParam<std::string> {};

TEST_P(Case, Run) {
  fs::path dir = fs::path(VELDRAN_CASES) / GetParam();
  fs::path work = fs::path(VELDRAN_SCRATCH) / GetParam();
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& [name, bytes] : CaseFiles(dir / "before")) {
    if (bytes == kDirectory)
      fs::create_directory(work / name);
    else
      WriteFile(work / name, bytes);
  }
  std::vector<std::string> args = Lines(Optional(dir / "args", ""));
  Limits limits = ReadLimits(Optional(dir / "limits", ""));
  if (limits.readonlyDir) fs::permissions(work, fs::perms::owner_write, fs::perm_options::remove);

  Outcome run = RunCommand(work, args, limits);
  fs::permissions(work, fs::perms::owner_write, fs::perm_options::add);
  if (getenv("VELDRAN_BLESS") != nullptr) return Bless(dir, work, run);

  int want = std::stoi(Optional(dir / "status", "0"));
  EXPECT_EQ(want & 0xff, run.status) << "exit status";
  ExpectSame("stdout", Optional(dir / "stdout", ""), run.out);
  ExpectSame("stderr", Optional(dir / "stderr", ""), run.err);
  auto wantFiles = CaseFiles(dir / "after"), gotFiles = DirFiles(work);
  std::string wantNames, gotNames;
  for (const auto& f : wantFiles) wantNames += f.first + " ";
  for (const auto& f : gotFiles) gotNames += f.first + " ";
  ASSERT_EQ(wantNames, gotNames) << "files left in the directory";
  for (size_t i = 0; i < wantFiles.size(); i++)
    ExpectSame(wantFiles[i].first, wantFiles[i].second, gotFiles[i].second);
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VELDRAN_CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
