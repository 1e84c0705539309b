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
//             the command then runs as the unprivileged user nobody);
//             "hold NAME": the file NAME is kept open for reading during the
//             run, as by another program (on Windows sharing read, write and
//             delete);
//             "closed STREAM": the command starts with stdin, stdout or stderr
//             closed; "stdout-readonly": its standard output cannot be
//             written; "posix-only REASON": the case cannot run on Windows,
//             and is skipped there saying REASON
// A file NAME.gen in before/ or after/ stands for the file NAME, made from
// lines "COUNT TEXT": TEXT (with \n, \r, \t, \\ and \xHH escapes) COUNT times.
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
// differs from the rules above); read the result before committing it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

using Files = std::vector<std::pair<std::string, std::string>>;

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
// The name files are listed and compared by: on Windows the case of letters
// does not tell two names apart.
std::string NameKey(std::string name) {
  if (kWindows)
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void SortByName(Files* files) {
  std::sort(files->begin(), files->end(), [](const auto& a, const auto& b) {
    return std::make_pair(NameKey(a.first), a.second) < std::make_pair(NameKey(b.first), b.second);
  });
}

// ---------------------------------------------------------------- entries
// Links and FIFOs, which git cannot keep in a case, stand in it as small files
// and compare as these texts followed by the link's target.

const char kSymlink[] = "<symlink>";
const char kHardlink[] = "<hardlink>";
const char kFifo[] = "<fifo>";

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

// The folder beside the working directory that "outside/" targets name.
fs::path OutsideOf(const fs::path& work) {
  return work.string() + ".outside";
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

// Makes the entry name in work that a case's text stands for. Returns false
// for a file's text.
bool MakeEntry(const fs::path& work, const std::string& name, const std::string& text) {
  auto is = [&](const std::string& kind) { return text.rfind(kind, 0) == 0; };
  fs::path path = work / name;
  if (is(kSymlink))
    fs::create_symlink(RealTarget(work, text.substr(sizeof kSymlink - 1)), path);
  else if (is(kHardlink))
    fs::create_hard_link(RealTarget(work, text.substr(sizeof kHardlink - 1)), path);
#ifndef _WIN32
  else if (is(kFifo))
    EXPECT_EQ(0, mkfifo(path.c_str(), 0644)) << "cannot make the FIFO " << name;
#endif
  else
    return false;
  return true;
}

// Writes the case file that stands for an entry's text into folder.
bool BlessEntry(const fs::path& folder, const std::string& name, const std::string& text) {
  auto is = [&](const std::string& kind) { return text.rfind(kind, 0) == 0; };
  if (is(kFifo)) return WriteFile(folder / (name + ".fifo"), ""), true;
  if (is(kSymlink))
    return WriteFile(folder / (name + ".symlink"), text.substr(sizeof kSymlink - 1) + "\n"), true;
  return false;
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

// Returns the files left in a directory, by name; a folder reads as
// kDirectory.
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
  long fsize = 0;                   // > 0: most bytes a file may grow to
  bool readonlyDir = false;         // the working directory may not be written
  std::vector<std::string> hold;    // files kept open during the run
  std::vector<std::string> closed;  // standard streams closed at the start
  bool stdoutReadonly = false;      // standard output cannot be written
  std::string posixOnly;            // why the case cannot run on Windows
};

// Returns the limits a case's limits file asks for.
Limits ReadLimits(const std::string& text) {
  Limits limits;
  std::istringstream words(text);
  std::string key;
  while (words >> key) {
    if (key == "fsize") words >> limits.fsize;
    if (key == "readonly-dir") limits.readonlyDir = true;
    if (key == "hold") limits.hold.emplace_back(), words >> limits.hold.back();
    if (key == "closed") limits.closed.emplace_back(), words >> limits.closed.back();
    if (key == "stdout-readonly") limits.stdoutReadonly = true;
    if (key == "posix-only") std::getline(words >> std::ws, limits.posixOnly);
  }
  return limits;
}

std::string CommandPath() {
  const char* command = getenv("VELDRAN_COMMAND");
  return command != nullptr ? command : VELDRAN_COMMAND;
}

#ifdef _WIN32

// Quotes one argument so that the child's C runtime reads it back unchanged:
// backslashes are literal except before a quote, where each one is doubled.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// A file kept open for reading while the command runs.
struct Held {
  HANDLE handle;
  explicit Held(const fs::path& path)
      : handle(CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Held() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  bool open() const { return handle != INVALID_HANDLE_VALUE; }
};

// Runs the command in dir with args, its streams redirected into files.
// Returns its exit code and its streams.
Outcome RunCommand(const fs::path& dir, const std::vector<std::string>& args,
                   const Limits& limits) {
  fs::path outPath = dir.string() + ".stdout", errPath = dir.string() + ".stderr";
  std::string program = fs::path(CommandPath()).make_preferred().string();
  std::string line = Quoted(program);
  for (const auto& a : args) line += " " + Quoted(a);
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  auto create = [&](const wchar_t* name, DWORD access, DWORD how) {
    return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, how,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
  start.hStdOutput = create(outPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  start.hStdError = create(errPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  if (limits.stdoutReadonly) {
    CloseHandle(start.hStdOutput);
    start.hStdOutput = create(outPath.c_str(), GENERIC_READ, CREATE_ALWAYS);
  }
  HANDLE* streams[] = {&start.hStdInput, &start.hStdOutput, &start.hStdError};
  for (const auto& name : limits.closed) {
    HANDLE* h = streams[name == "stdin" ? 0 : name == "stdout" ? 1 : 2];
    CloseHandle(*h);
    *h = nullptr;
  }
  PROCESS_INFORMATION child = {};
  BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                fs::path(dir).make_preferred().string().c_str(), &start, &child);
  DWORD error = GetLastError();
  for (HANDLE* h : streams)
    if (*h != nullptr) CloseHandle(*h);
  Outcome run = {-1000, "", ""};
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << " (error " << error << ")";
    return run;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  run.status = static_cast<int>(code);  // main's -1 is 4294967295
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

#else

// A file kept open for reading while the command runs.
struct Held {
  int fd;
  explicit Held(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~Held() {
    if (fd >= 0) close(fd);
  }
  bool open() const { return fd >= 0; }
};

// Runs the command in dir with args under the limits. Returns its exit status
// (as the low byte) and its streams.
Outcome RunCommand(const fs::path& dir, const std::vector<std::string>& args,
                   const Limits& limits) {
  fs::path outPath = dir.string() + ".stdout", errPath = dir.string() + ".stderr";
  std::string program = CommandPath();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.stdoutReadonly) dup2(::open("/dev/null", O_RDONLY), 1);
    for (const auto& name : limits.closed) close(name == "stdin" ? 0 : name == "stdout" ? 1 : 2);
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

#endif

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

std::string Optional(const fs::path& path, const std::string& otherwise) {
  return fs::exists(path) ? ReadFile(path) : otherwise;
}

// Returns the case's file name, or on Windows its override name.windows when
// there is one.
fs::path ForSystem(const fs::path& dir, const std::string& name) {
  fs::path windows = dir / (name + ".windows");
  return kWindows && fs::exists(windows) ? windows : dir / name;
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

// Returns the files the working directory must hold afterwards.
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

void Bless(const fs::path& dir, const fs::path& work, const Outcome& run) {
  if (kWindows) {
    // Overrides only where the outcome is not what the common files predict.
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
    return;
  }
  WriteFile(dir / "status", std::to_string(static_cast<signed char>(run.status)) + "\n");
  if (!run.out.empty() || fs::exists(dir / "stdout")) WriteFile(dir / "stdout", run.out);
  if (!run.err.empty() || fs::exists(dir / "stderr")) WriteFile(dir / "stderr", run.err);
  BlessAfter(dir / "after", work);
}

class Case : public testing::TestWithParam<std::string> {};

TEST_P(Case, Run) {
  fs::path dir = fs::path(VELDRAN_CASES) / GetParam();
  fs::path work = fs::path(VELDRAN_SCRATCH) / GetParam();
  Limits limits = ReadLimits(Optional(ForSystem(dir, "limits"), ""));
  if (kWindows && !limits.posixOnly.empty()) GTEST_SKIP() << "posix-only: " << limits.posixOnly;
  fs::remove_all(work);
  fs::create_directories(work);
  fs::remove_all(OutsideOf(work));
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
  std::vector<std::string> args = Lines(Optional(dir / "args", ""));
  if (kWindows) {
    ASSERT_EQ(0, limits.fsize)
        << "Windows cannot limit file sizes: the case needs a limits.windows";
  }
  if (limits.readonlyDir) fs::permissions(work, fs::perms::owner_write, fs::perm_options::remove);
  std::vector<std::unique_ptr<Held>> held;
  for (const auto& name : limits.hold) {
    held.push_back(std::make_unique<Held>(work / name));
    ASSERT_TRUE(held.back()->open()) << "cannot hold " << name;
  }

  Outcome run = RunCommand(work, args, limits);
  held.clear();
  if (limits.readonlyDir) fs::permissions(work, fs::perms::owner_write, fs::perm_options::add);
  if (getenv("VELDRAN_BLESS") != nullptr) return Bless(dir, work, run);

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
