// The built command's files under another run, a system-call trace and the
// host's permission bits: what the case table cannot show, as it runs one
// command at a time and looks only at what is left.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Returns an empty working folder of the test's own name.
fs::path Folder(const std::string& name) {
  fs::path dir = fs::path(VELDRAN_SCRATCH) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Returns every file in dir by name, with its bytes; one that a run holds
// open without sharing it (the lock file on Windows) lists as "<held>".
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    bool readable = static_cast<bool>(std::ifstream(entry.path(), std::ios::binary));
    files[entry.path().filename().string()] = readable ? ReadFile(entry.path()) : "<held>";
  }
  return files;
}

// An exchange file whose run takes a while: a chain, then many comments.
std::string BusyDrawing() {
  std::string text = "hq\n 0 0 200 0\n 200 0 200 175\n";
  for (int i = 0; i < 40000; i++) text += "# comment kept through both passes\n";
  return text;
}

const char kWork[] = "JWC_TEMP.$$$";
#ifdef _WIN32
const char kBusy[] = "Busy: another run is working in this folder \r\n";  // a text stream
#else
const char kBusy[] = "Busy: another run is working in this folder \n";
#endif

// ---------------------------------------------------------------- processes

#ifdef _WIN32

struct Child {
  PROCESS_INFORMATION info = {};
};

// Starts the command in dir with the options args (words split at blanks),
// its standard error into the file err.
Child Start(const fs::path& dir, const fs::path& err, const std::string& args = "") {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdError = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Child child;
  std::wstring program = fs::path(VELDRAN_COMMAND).make_preferred().wstring();
  std::wstring line = L"\"" + program + L"\" " + fs::path(args).wstring();
  EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             dir.c_str(), &start, &child.info))
      << "cannot start the command";
  CloseHandle(start.hStdError);
  return child;
}

bool Running(const Child& child) {
  return WaitForSingleObject(child.info.hProcess, 0) == WAIT_TIMEOUT;
}

void Pause(const Child& child) {
  SuspendThread(child.info.hThread);
  // Asking for its registers waits until the thread has stopped.
  CONTEXT registers = {};
  registers.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(child.info.hThread, &registers);
}

void Resume(const Child& child) {
  ResumeThread(child.info.hThread);
}

int Wait(const Child& child) {
  WaitForSingleObject(child.info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.info.hProcess, &code);
  CloseHandle(child.info.hThread);
  CloseHandle(child.info.hProcess);
  return static_cast<int>(code);
}

#else

struct Child {
  pid_t pid = -1;
  int status = -1;  // set once it has ended
};

const uid_t kNobody = 65534;  // user and group nobody
bool runAsNobody = false;     // the commands started run as the user nobody

Child Start(const fs::path& dir, const fs::path& err, const std::string& args = "") {
  std::vector<std::string> words;
  std::istringstream split(args);
  for (std::string word; split >> word;) words.push_back(word);
  std::vector<char*> argv = {const_cast<char*>(VELDRAN_COMMAND)};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (runAsNobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(125);
    execv(VELDRAN_COMMAND, argv.data());
    _exit(127);
  }
  return child;
}

void Ended(Child* child, int wstatus) {
  child->status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

bool Running(Child& child) {
  int wstatus;
  if (child.status < 0 && waitpid(child.pid, &wstatus, WNOHANG) == child.pid)
    Ended(&child, wstatus);
  return child.status < 0;
}

// Stops the child and waits until it has stopped (or ended).
void Pause(Child& child) {
  kill(child.pid, SIGSTOP);
  int wstatus;
  if (waitpid(child.pid, &wstatus, WUNTRACED) == child.pid && !WIFSTOPPED(wstatus))
    Ended(&child, wstatus);
}

void Resume(const Child& child) {
  kill(child.pid, SIGCONT);
}

int Wait(Child& child) {
  while (Running(child)) usleep(1000);
  return child.status;
}

#endif

// Runs the command in dir with args to its end. Returns its status; *err gets
// its standard error.
int RunToEnd(const fs::path& dir, std::string* err, const std::string& args = "") {
  fs::path errPath = dir.string() + ".stderr";
  Child child = Start(dir, errPath, args);
  int status = Wait(child);
  *err = ReadFile(errPath);
  return status;
}

// Starts the command in dir and stops it while it works there: the work file
// exists and the host's file is not yet replaced. Returns false when the run
// ended before it could be caught.
bool StartAndCatch(const fs::path& dir, Child* child) {
  *child = Start(dir, dir.string() + ".first.stderr");
  while (Running(*child)) {
    if (!fs::exists(dir / kWork)) continue;
    Pause(*child);
    // Still there once stopped: the run has not replaced the host's file.
    if (fs::exists(dir / kWork)) return true;
    Resume(*child);
  }
  return false;
}

// ---------------------------------------------------------------- two runs

TEST(TwoRuns, TheSecondIsRefusedAndTheFirstLeavesTheOneResult) {
  fs::path alone = Folder("two_runs_alone");
  WriteFile(alone / "jwc_temp.txt", BusyDrawing());
  std::string err;
  ASSERT_EQ(0, RunToEnd(alone, &err)) << err;
  std::string result = ReadFile(alone / "JWC_TEMP.TXT");

  fs::path dir = Folder("two_runs");
  Child first;
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; attempt++) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(dir / "jwc_temp.txt", BusyDrawing());
    caught = StartAndCatch(dir, &first);
    if (!caught) Wait(first);
  }
  ASSERT_TRUE(caught) << "the first run always ended before it could be stopped";

  auto before = Listing(dir);
  std::string secondErr;
  int second = RunToEnd(dir, &secondErr);
  auto after = Listing(dir);
  Resume(first);
  int firstStatus = Wait(first);

  EXPECT_EQ(1, second) << "the second run";
  EXPECT_EQ(kBusy, secondErr);
  EXPECT_TRUE(before == after) << "the second run touched the folder";
  EXPECT_EQ(0, firstStatus) << ReadFile(dir.string() + ".first.stderr");
  auto left = Listing(dir);
  ASSERT_EQ(1u, left.size()) << "only the result is left";
  EXPECT_TRUE(left.begin()->second == result) << "the result is the first run's alone";
}

// ---------------------------------------------------------------- two starts

TEST(TwoStarts, TheSecondLeavesTheFirstsResultAsItIs) {
  fs::path dir = Folder("two_starts");
  // A comment longer than one line unit, a text type 0 and a pn value: the
  // result's longest line, and its longest tail of restore records.
  std::string drawing =
      "hq\n#" + std::string(300, 'k') + "\ncn0 2 2 0 1\npn3\nlc4\n 0 0 200 0\n 200 0 200 175\n";
  WriteFile(dir / "jwc_temp.txt", drawing);
  std::string err;
  ASSERT_EQ(0, RunToEnd(dir, &err)) << err;
  std::string result = ReadFile(dir / "JWC_TEMP.TXT");
  ASSERT_NE(std::string::npos, result.find("pt 150.")) << "the first run marked the chain";
  EXPECT_EQ(0, RunToEnd(dir, &err));
#ifdef _WIN32
  EXPECT_EQ("Nothing marked: JWC_TEMP.TXT already holds a result and no new jwc_temp.txt came \r\n",
            err);
#else
  EXPECT_EQ("Nothing marked: JWC_TEMP.TXT already holds a result and no new jwc_temp.txt came \n",
            err);
#endif
  EXPECT_TRUE(ReadFile(dir / "JWC_TEMP.TXT") == result) << "the second start changed the result";
  EXPECT_EQ(1u, Listing(dir).size()) << "only the result is left";
}

// ---------------------------------------------------------------- brief holds

#ifdef _WIN32

// A scanner or an indexer holds a file it saw written for a moment: the run
// waits for it rather than fail. The host's file is held first without any
// sharing, then sharing all but deleting, which refuse a renaming in
// different words.
TEST(BriefHolds, ARunWaitsForAFileAnotherProgramHoldsForAMoment) {
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    fs::path dir = Folder("brief_hold_" + std::to_string(share));
    WriteFile(dir / "jwc_temp.txt", "hq\n 0 0 200 0\n 200 0 200 175\n");
    HANDLE held = CreateFileW((dir / "jwc_temp.txt").c_str(), GENERIC_READ, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    Child child = Start(dir, dir.string() + ".stderr");
    // Let go a moment after the run has locked the folder, about to rename the file.
    while (Running(child) && !fs::exists(dir / "JWC_LOCK.$$$")) Sleep(1);
    Sleep(200);
    CloseHandle(held);
    EXPECT_EQ(0, Wait(child)) << share << ": " << ReadFile(dir.string() + ".stderr");
    EXPECT_NE(std::string::npos, ReadFile(dir / "JWC_TEMP.TXT").find("pt 150.")) << share;
  }
}

#else

TEST(BriefHolds, ARunWaitsForAFileAnotherProgramHoldsForAMoment) {
  GTEST_SKIP() << "a POSIX program's open file never keeps it from being renamed";
}

#endif

#ifndef _WIN32

// ---------------------------------------------------------------- trace

// Runs a shell command line. Returns true when it succeeded.
bool Ran(const std::string& line) {
  return std::system(line.c_str()) == 0;
}

TEST(Trace, WorkFileIsOnTheDiskBeforeItReplacesTheExchangeFile) {
  if (!Ran("command -v strace >/dev/null 2>&1")) GTEST_SKIP() << "strace is not installed";
  fs::path dir = Folder("trace");
  WriteFile(dir / "jwc_temp.txt", "hq\n 0 0 200 0\n 200 0 200 175\n");
  fs::path trace = dir.string() + ".trace", err = dir.string() + ".strace-err";
  // The leak checker of a sanitized build cannot work under a tracer.
  std::string line =
      "cd '" + dir.string() + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -o '" +
      trace.string() + "' -e trace=openat,open,fsync,fdatasync,rename,renameat,renameat2,close '" +
      VELDRAN_COMMAND + "' 2>'" + err.string() + "'";
  if (!Ran(line) || !fs::exists(dir / "JWC_TEMP.TXT"))
    GTEST_SKIP() << "tracing is not allowed here: " << ReadFile(err);

  // Each step, in the order it must come: the work file made fresh for the
  // passes, synced, closed, renamed over the exchange file, the folder synced.
  std::istringstream lines(ReadFile(trace));
  std::string fd, dirFd, text;
  int step = 0;
  std::smatch m;
  const std::regex fresh(R"(open(at)?\(.*"JWC_TEMP\.\$\$\$", [^)]*O_EXCL[^)]*\) = (\d+))");
  const std::regex folder(R"(open(at)?\(.*"\.", [^)]*O_DIRECTORY[^)]*\) = (\d+))");
  const std::regex replace(R"(rename(at2?)?\(.*"JWC_TEMP\.\$\$\$", .*"JWC_TEMP\.TXT".*\) = 0)");
  // strace pads the result to a column: "fsync(4)      = 0".
  auto succeeded = [&](const std::string& call) {
    return text.find(" " + call + " ") != std::string::npos && text.size() > 4 &&
           text.compare(text.size() - 4, 4, " = 0") == 0;
  };
  while (std::getline(lines, text)) {
    if (std::regex_search(text, m, fresh)) fd = m[2], step = 1;
    if (std::regex_search(text, m, folder)) dirFd = m[2];
    if (step == 1 && succeeded("fsync(" + fd + ")")) step = 2;
    if (step == 2 && succeeded("close(" + fd + ")")) step = 3;
    if (step == 3 && std::regex_search(text, replace)) step = 4;
    if (step == 4 && succeeded("fsync(" + dirFd + ")")) step = 5;
  }
  EXPECT_EQ(5, step) << "steps seen in order: 1 made, 2 synced, 3 closed, 4 renamed, 5 folder "
                        "synced; trace in "
                     << trace;
}

// ---------------------------------------------------------------- killed runs

// Runs the command in dir with args under strace, killed at its n-th call of
// syscall. Returns "" when it was, or why it could not be done here.
std::string KilledAt(const fs::path& dir, const std::string& syscall, int n,
                     const std::string& args = "") {
  fs::path trace = dir.string() + ".trace", err = dir.string() + ".strace-err";
  std::string line = "cd '" + dir.string() +
                     "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -o '" +
                     trace.string() + "' -e trace=" + syscall + " -e inject=" + syscall +
                     ":signal=KILL:when=" + std::to_string(n) + " '" + VELDRAN_COMMAND + "' " +
                     args + " 2>'" + err.string() + "'";
  std::system(line.c_str());
  if (fs::exists(trace) && ReadFile(trace).find("+++ killed by SIGKILL") != std::string::npos)
    return "";
  return ReadFile(err);
}

// Makes the file path last written an hour before now, as a copy that keeps
// an older drawing's time (cp -p, Windows' copy) or a clock set back leaves it.
void Age(const fs::path& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Whatever the times of the drawing and of the result beside it, a kill at
// any renaming leaves the new drawing where the next start marks it.
TEST(KilledRuns, TheNextStartMarksTheDrawingWhereverAKillLeftIt) {
  if (!Ran("command -v strace >/dev/null 2>&1")) GTEST_SKIP() << "strace is not installed";
  const std::string drawing = "hq\n#new selection\n 0 0 200 0\n 200 0 200 175\n";
  const std::string older = "cn1 \n#old selection\nlg14\nly14\nlt20\nlc5\n";
  fs::path alone = Folder("killed_alone");
  WriteFile(alone / "jwc_temp.txt", drawing);
  std::string err;
  ASSERT_EQ(0, RunToEnd(alone, &err)) << err;
  std::string result = ReadFile(alone / "JWC_TEMP.TXT");
  // The three renamings of the host's file, then the result's over it.
  for (const char* aged : {"JWC_TEMP.TXT", "jwc_temp.txt"}) {
    for (int n = 1; n <= 4; n++) {
      std::string what = std::string(aged) + " aged, killed at rename " + std::to_string(n);
      fs::path dir = Folder("killed_at_rename_" + std::to_string(n));
      WriteFile(dir / "JWC_TEMP.TXT", older);
      WriteFile(dir / "jwc_temp.txt", drawing);
      Age(dir / aged);
      std::string why = KilledAt(dir, "rename", n);
      if (!why.empty()) GTEST_SKIP() << "strace cannot kill the command here: " << why;
      EXPECT_EQ(0, RunToEnd(dir, &err)) << what << ": " << err;
      auto left = Listing(dir);
      EXPECT_EQ(1u, left.size()) << what << ": only the result is left";
      EXPECT_TRUE(left["JWC_TEMP.TXT"] == result) << what << ": the result";
    }
  }
}

// Returns the names of the system calls a run makes, in order, each with its
// count so far (as strace's when= counts them), from its lock on: the calls
// before it touch no file of the folder. Empty when it cannot be traced.
std::vector<std::pair<std::string, int>> CallsOf(const fs::path& dir, const std::string& args) {
  fs::path trace = dir.string() + ".calls";
  std::string line = "cd '" + dir.string() +
                     "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -o '" +
                     trace.string() + "' '" + VELDRAN_COMMAND + "' " + args + " 2>/dev/null";
  std::vector<std::pair<std::string, int>> calls;
  if (!Ran(line)) return calls;
  std::istringstream lines(ReadFile(trace));
  std::map<std::string, int> seen;
  bool locked = false;
  const std::regex call(R"(^([a-z_0-9]+)\()");
  std::smatch m;
  for (std::string text; std::getline(lines, text);) {
    if (!std::regex_search(text, m, call)) continue;
    int n = ++seen[m[1]];
    locked |= m[1] == "flock";
    if (locked) calls.emplace_back(m[1], n);
  }
  return calls;
}

// A stations run with its SIMA file and curve table after an earlier one,
// killed at each of its system calls: at no point does a table stand beside
// a drawing without its marks, and the next start leaves the new result with
// its own files.
TEST(KilledRuns, AStationsRunKilledAtAnyCallLeavesNoTableBesideAnUnmarkedDrawing) {
  if (!Ran("command -v strace >/dev/null 2>&1")) GTEST_SKIP() << "strace is not installed";
  const std::string args = "-r1 -m1 -p100 -k -i1 -f2";
  const std::string earlier = "hq\n 0 0 300 0\nci 300 100 100 -90 0 1 0\n";
  const std::string drawing = "hq\n#new selection\n 0 0 200 0\nci 200 100 100 -90 0 1 0\n";
  // What a whole run leaves in a folder of its own.
  auto complete = [&](const std::string& name, const std::string& text) {
    fs::path dir = Folder(name);
    WriteFile(dir / "jwc_temp.txt", text);
    std::string err;
    EXPECT_EQ(0, RunToEnd(dir, &err, args)) << err;
    return Listing(dir);
  };
  const auto before = complete("stations_earlier", earlier),
             after = complete("stations_new", drawing);
  ASSERT_EQ(4u, after.size()) << "the result, the station table, the SIMA file, the curve table";
  // The earlier run's files, and the new drawing copied with an older time.
  auto plant = [&](const fs::path& dir) {
    for (const auto& [name, bytes] : before) WriteFile(dir / name, bytes);
    WriteFile(dir / "jwc_temp.txt", drawing);
    Age(dir / "jwc_temp.txt");
  };
  fs::path traced = Folder("stations_traced");
  plant(traced);
  auto calls = CallsOf(traced, args);
  if (calls.empty()) GTEST_SKIP() << "tracing is not allowed here";
  int kills = 0;
  for (const auto& [name, n] : calls) {
    std::string what = "killed at " + name + " " + std::to_string(n);
    fs::path dir = Folder("stations_killed");
    plant(dir);
    if (!KilledAt(dir, name, n, args).empty()) continue;  // the run never got there
    kills++;
    // Each file under its final name is the one of the result beside it.
    auto left = Listing(dir);
    const auto* of = left["JWC_TEMP.TXT"] == before.at("JWC_TEMP.TXT")  ? &before
                     : left["JWC_TEMP.TXT"] == after.at("JWC_TEMP.TXT") ? &after
                                                                        : nullptr;
    for (const char* table : {"veldran_stations.csv", "veldran_stations.sim", "veldran_curves.csv"})
      if (left.count(table) > 0) {
        EXPECT_TRUE(of != nullptr && of->count(table) > 0 && of->at(table) == left[table])
            << what << ": " << table << " beside another drawing";
      }
    std::string err;
    EXPECT_EQ(0, RunToEnd(dir, &err, args)) << what << ": " << err;
    EXPECT_TRUE(Listing(dir) == after) << what << ": the next start leaves the new result's files";
  }
  RecordProperty("kill_points", kills);
  EXPECT_GT(kills, 40) << "kill points reached";
}

// ---------------------------------------------------------------- unreadable folders

// Permissions stop nothing for root: as root, the commands of a test run as
// the user nobody while it lasts.
struct AsOthers {
  bool can = true;  // false: nobody cannot start the command where it was built
  AsOthers() {
    if (geteuid() != 0) return;
    runAsNobody = true;
    fs::path dir = Folder("nobody_can_run");
    fs::permissions(dir, fs::perms::all);
    std::string err;
    can = RunToEnd(dir, &err) == 255;  // no exchange file: it ran
  }
  ~AsOthers() { runAsNobody = false; }
};

// Makes dir a folder that may be entered and written but not read, as one
// that cannot be locked itself, while it lasts.
struct Unreadable {
  fs::path dir;
  explicit Unreadable(const fs::path& d) : dir(d) { chmod(dir.c_str(), 0333); }
  ~Unreadable() { chmod(dir.c_str(), 0755); }
};

TEST(UnreadableFolder, TheLockGoesThroughALockFileThatASecondRunRespects) {
  AsOthers others;
  if (!others.can) GTEST_SKIP() << "the user nobody cannot run the command here";
  fs::path dir = Folder("unreadable");
  Child first;
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; attempt++) {
    chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(dir / "jwc_temp.txt", BusyDrawing());
    chmod(dir.c_str(), 0333);
    caught = StartAndCatch(dir, &first);
    if (!caught) Wait(first);
  }
  Unreadable unreadable(dir);
  ASSERT_TRUE(caught) << "the first run always ended before it could be stopped";
  std::string err;
  EXPECT_EQ(1, RunToEnd(dir, &err)) << "the second run";
  EXPECT_EQ(kBusy, err);
  Resume(first);
  EXPECT_EQ(0, Wait(first)) << ReadFile(dir.string() + ".first.stderr");
  chmod(dir.c_str(), 0755);
  auto left = Listing(dir);
  EXPECT_EQ(1u, left.size()) << "only the result is left, the lock file gone";
  EXPECT_NE(std::string::npos, left["JWC_TEMP.TXT"].find("pt 150.")) << "the result";
}

TEST(UnreadableFolder, ALockFileThatCannotBeOpenedIsRefused) {
  AsOthers others;
  if (!others.can) GTEST_SKIP() << "the user nobody cannot run the command here";
  const std::string drawing = "hq\n 0 0 200 0\n 200 0 200 175\n";
  const std::string refused = "Cannot lock the folder: JWC_LOCK.$$$ cannot be opened \n";
  struct Row {
    const char* what;
    std::function<bool(const fs::path& lock)> plant;
    int status;
    const char* err;  // nullptr: any note the run makes
  };
  const Row rows[] = {
      {"left_by_a_killed_run", [](const fs::path& lock) { return WriteFile(lock, ""); }, 0,
       nullptr},
      {"link", [](const fs::path& lock) { return symlink("../outside.txt", lock.c_str()) == 0; }, 1,
       refused.c_str()},
      {"folder", [](const fs::path& lock) { return fs::create_directory(lock); }, 1,
       refused.c_str()},
      // One every user may open: only its kind refuses it.
      {"fifo",
       [](const fs::path& lock) {
         return mkfifo(lock.c_str(), 0666) == 0 && chmod(lock.c_str(), 0666) == 0;
       },
       1, refused.c_str()},
      {"unreadable",
       [](const fs::path& lock) { return WriteFile(lock, "") && chmod(lock.c_str(), 0) == 0; }, 1,
       refused.c_str()},
  };
  for (const Row& row : rows) {
    fs::path dir = Folder(std::string("unreadable_lock/") + row.what);
    WriteFile(dir.parent_path() / "outside.txt", drawing);
    WriteFile(dir / "jwc_temp.txt", drawing);
    ASSERT_TRUE(row.plant(dir / "JWC_LOCK.$$$")) << row.what;
    // A killed run of the same user left it: nobody's, as the runs are.
    if (runAsNobody && row.status == 0) lchown((dir / "JWC_LOCK.$$$").c_str(), kNobody, kNobody);
    std::string err;
    int status;
    {
      Unreadable unreadable(dir);
      status = RunToEnd(dir, &err);
    }
    EXPECT_EQ(row.status, status) << row.what << ": " << err;
    if (row.err != nullptr) {
      EXPECT_EQ(row.err, err) << row.what;
    }
    EXPECT_EQ(drawing, ReadFile(dir.parent_path() / "outside.txt")) << row.what;
    bool lockLeft = fs::exists(fs::symlink_status(dir / "JWC_LOCK.$$$"));
    EXPECT_EQ(row.status != 0, lockLeft) << row.what << ": the lock file";
    EXPECT_EQ(row.status != 0, fs::exists(dir / "jwc_temp.txt")) << row.what << ": the drawing";
  }
}

TEST(UnreadableFolder, WhereNoLockCanBeMadeTheRunSaysSo) {
  AsOthers others;
  if (!others.can) GTEST_SKIP() << "the user nobody cannot run the command here";
  fs::path dir = Folder("unlockable");
  WriteFile(dir / "JWC_TEMP.TXT", "hq\n");
  std::string err;
  int status;
  {
    Unreadable unreadable(dir);
    chmod(dir.c_str(), 0111);  // nothing can be made in it either
    status = RunToEnd(dir, &err);
  }
  EXPECT_EQ(255, status);
  EXPECT_EQ(
      "Not locked: no run can lock this folder, so runs here at once are not kept apart \n"
      "Cannot open file: JWC_TEMP.$$$ \n",
      err);
}

// ---------------------------------------------------------------- no files

// Makes a socket bound at path. Returns false when it cannot.
bool MakeSocket(const fs::path& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

// Returns what stands under path, as the test compares it: its kind, and a
// link's target.
std::string EntryText(const fs::path& path) {
  fs::file_status status = fs::symlink_status(path);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
  return std::to_string(static_cast<int>(status.type()));
}

TEST(NotPlainFiles, AHostNameThatIsNoFileIsRefusedAndTheDrawingStays) {
  struct Row {
    const char* what;
    std::function<bool(const fs::path& dir)> plant;  // makes jwc_temp.txt in dir
  };
  auto link = [](const char* target) {
    return [target](const fs::path& dir) {
      return symlink(target, (dir / "jwc_temp.txt").c_str()) == 0;
    };
  };
  const Row rows[] = {
      {"fifo",
       [](const fs::path& dir) { return mkfifo((dir / "jwc_temp.txt").c_str(), 0644) == 0; }},
      {"socket", [](const fs::path& dir) { return MakeSocket(dir / "jwc_temp.txt"); }},
      {"folder", [](const fs::path& dir) { return fs::create_directory(dir / "jwc_temp.txt"); }},
      {"device_link", link("/dev/zero")},
      {"dangling_link", link("nowhere")},
      {"link_loop",
       [](const fs::path& dir) {
         return symlink("loop", (dir / "jwc_temp.txt").c_str()) == 0 &&
                symlink("jwc_temp.txt", (dir / "loop").c_str()) == 0;
       }},
      {"folder_link",
       [](const fs::path& dir) {
         return fs::create_directory(dir / "sub") &&
                symlink("sub", (dir / "jwc_temp.txt").c_str()) == 0;
       }},
      {"outside_file_link", link("../outside.txt")},
  };
  const std::string drawing = "hq\n 0 0 200 0\n 200 0 200 175\n";
  for (const Row& row : rows) {
    fs::path dir = Folder(std::string("not_plain/") + row.what);
    WriteFile(dir.parent_path() / "outside.txt", drawing);
    WriteFile(dir / "JWC_TEMP.TXT", drawing);
    ASSERT_TRUE(row.plant(dir)) << row.what << ": cannot plant it";
    std::string planted = EntryText(dir / "jwc_temp.txt");
    std::string err;
    EXPECT_EQ(1, RunToEnd(dir, &err)) << row.what;
    EXPECT_EQ("Not a plain file: jwc_temp.txt \n", err) << row.what;
    // Read only what is still a file: a FIFO moved in its place would block.
    bool file = fs::is_regular_file(fs::symlink_status(dir / "JWC_TEMP.TXT"));
    EXPECT_TRUE(file && ReadFile(dir / "JWC_TEMP.TXT") == drawing) << row.what << ": the drawing";
    EXPECT_EQ(planted, EntryText(dir / "jwc_temp.txt")) << row.what << ": the planted entry";
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kWork))) << row.what << ": no work file";
  }
}

// ---------------------------------------------------------------- permissions

TEST(Permissions, TheResultKeepsTheBitsOfTheHostsFile) {
  // Bits no umask gives a new file, execute bits among them.
  for (mode_t bits : {0604u, 0751u}) {
    fs::path dir = Folder("permissions/" + std::to_string(bits));
    WriteFile(dir / "jwc_temp.txt", "hq\n 0 0 200 0\n 200 0 200 175\n");
    ASSERT_EQ(0, chmod((dir / "jwc_temp.txt").c_str(), bits));
    std::string err;
    ASSERT_EQ(0, RunToEnd(dir, &err)) << err;
    struct stat st;
    ASSERT_EQ(0, stat((dir / "JWC_TEMP.TXT").c_str(), &st));
    EXPECT_EQ(bits, st.st_mode & 0777u);
    EXPECT_NE(std::string::npos, ReadFile(dir / "JWC_TEMP.TXT").find("cn1 ")) << "the result";
  }
}

#else

TEST(Trace, WorkFileIsOnTheDiskBeforeItReplacesTheExchangeFile) {
  GTEST_SKIP() << "no system-call tracer on Windows";
}

TEST(KilledRuns, TheNextStartMarksTheDrawingWhereverAKillLeftIt) {
  GTEST_SKIP() << "no system-call tracer on Windows; the case table plants what a kill leaves";
}

TEST(Permissions, TheResultKeepsTheBitsOfTheHostsFile) {
  GTEST_SKIP() << "Windows files have no permission bits to keep";
}

#endif

}  // namespace
