// Running a program on POSIX: fork, set the case's limits in the child, exec,
// and wait no longer than the case's time limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "e2e/process.h"
#include "support/files.h"

namespace e2e {

namespace {

const uid_t kNobody = 65534;  // user and group nobody

// ---------------------------------------------------------------- held files

// A file kept open for reading while the program runs, as by another program.
struct Held {
  int fd;
  explicit Held(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~Held() {
    if (fd >= 0) close(fd);
  }
};

// ------------------------------------------------ a copy for the user nobody

// A folder of its own, open to all, with a copy of the program in it that the
// user nobody can run; removed with everything in it when done.
struct NobodysCopy {
  fs::path folder;
  std::string program;
  ~NobodysCopy() {
    std::error_code ignored;  // a copy left in a temporary folder harms nothing
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

// Returns whether others (neither owner nor group) may pass through every
// folder from the root down to path, and run programs there.
bool OthersCanRunIn(const fs::path& path) {
  struct statvfs volume;
  if (statvfs(path.c_str(), &volume) != 0 || (volume.f_flag & ST_NOEXEC) != 0) return false;
  for (fs::path part = fs::absolute(path);; part = part.parent_path()) {
    struct stat st;
    if (stat(part.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (part == part.parent_path()) return true;
  }
}

// Makes *copy a copy of program in a new folder under the first temporary
// folder that others can reach. Returns "", or why no such copy can be made.
std::string MakeNobodysCopy(const std::string& program, NobodysCopy* copy) {
  std::vector<fs::path> places = {"/tmp", "/var/tmp"};
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (!error) places.insert(places.begin(), temp);
  for (const fs::path& place : places) {
    if (!OthersCanRunIn(place)) continue;
    std::string folder = (place / "veldran-e2e-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) continue;
    copy->folder = folder;
    fs::path target = copy->folder / fs::path(program).filename();
    if (chmod(folder.c_str(), 0755) == 0 && fs::copy_file(program, target, error) &&
        chmod(target.c_str(), 0755) == 0) {
      copy->program = target.string();
      return "";
    }
    fs::remove_all(copy->folder, error);
    copy->folder.clear();
  }
  return "the case runs the command as the user nobody, and no temporary folder ($TMPDIR, "
         "/tmp, /var/tmp) lets nobody run a copy of it";
}

// ----------------------------------------------------------------- the child

// Everything the child needs, made before the fork.
struct Launch {
  std::string program, dir, out, err;
  std::vector<std::string> words;  // program, then the arguments
  long fsize;                      // > 0: most bytes a file may grow to
  bool asNobody;                   // run as the user nobody
  bool stdoutReadonly;             // standard output open for reading only
  std::vector<int> closedFds;      // standard streams closed at the start
};

// Returns the launch of program in dir with args under limits. Permissions
// stop nothing for root: a case whose folder may not be written then runs as
// nobody.
Launch LaunchOf(const std::string& program, const fs::path& dir,
                const std::vector<std::string>& args, const Limits& limits) {
  Launch launch = {program,
                   dir.string(),
                   dir.string() + ".stdout",
                   dir.string() + ".stderr",
                   {program},
                   limits.fsize,
                   limits.readonlyDir && geteuid() == 0,
                   limits.stdoutReadonly,
                   {}};
  launch.words.insert(launch.words.end(), args.begin(), args.end());
  for (const auto& name : limits.closed)
    launch.closedFds.push_back(name == "stdin" ? 0 : name == "stdout" ? 1 : 2);
  return launch;
}

// The steps of the child's set-up, as reported when one fails.
const char* const kSteps[] = {"enter the working directory", "open the output files",
                              "set the file size limit", "become the user nobody", "start"};

// Gives the child's standard streams the case's conditions: standard output
// open for reading only, streams closed. Returns whether that worked.
bool SetStreams(const Launch& launch) {
  if (launch.stdoutReadonly) {
    int readOnly = ::open("/dev/null", O_RDONLY);
    if (readOnly < 0 || dup2(readOnly, 1) != 1) return false;
  }
  for (int fd : launch.closedFds)
    if (close(fd) != 0) return false;
  return true;
}

// Sets up the child and starts the program in it. A step that fails is written
// to report (its index, then errno) before the child ends with status 127.
[[noreturn]] void BecomeProgram(const Launch& launch, char* const argv[], int report) {
  int step = 0;
  if (chdir(launch.dir.c_str()) == 0) {
    step = 1;
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0 && out >= 0 && err >= 0 && dup2(in, 0) == 0 && dup2(out, 1) == 1 &&
        dup2(err, 2) == 2 && SetStreams(launch)) {
      step = 2;
      rlim_t size = static_cast<rlim_t>(launch.fsize);
      rlimit limit = {size, size};
      // A write past the limit then fails, as on a full disk, instead of a signal.
      if (launch.fsize == 0 ||
          (signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0)) {
        step = 3;
        if (!launch.asNobody || (setgid(kNobody) == 0 && setuid(kNobody) == 0)) {
          step = 4;
          execv(launch.program.c_str(), argv);
        }
      }
    }
  }
  int failure[2] = {step, errno};
  ssize_t written = write(report, failure, sizeof failure);
  _exit(written == sizeof failure ? 127 : 126);
}

// ---------------------------------------------------------------- the parent

// Starts the child. Returns its process id, or -1 with *failure saying why.
pid_t Start(const Launch& launch, std::string* failure) {
  std::vector<char*> argv;
  for (const auto& word : launch.words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe(report) != 0 || fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0) {
    *failure = std::string("cannot make a pipe: ") + strerror(errno);
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) BecomeProgram(launch, argv.data(), report[1]);
  close(report[1]);
  int reported[2];
  // Nothing arrives once exec has closed the pipe: the program runs.
  ssize_t got = pid < 0 ? 0 : read(report[0], reported, sizeof reported);
  close(report[0]);
  if (pid < 0) *failure = std::string("cannot fork: ") + strerror(errno);
  if (got == sizeof reported) {
    *failure = std::string("cannot ") + kSteps[reported[0]] + " for " + launch.program +
               (launch.asNobody ? " as the user nobody: " : ": ") + strerror(reported[1]);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Waits for the child pid for at most seconds and kills it after that.
// Returns "" with *status set when it ended by itself, or what went wrong.
std::string WaitWithin(pid_t pid, int seconds, int* status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wstatus = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done < 0 && errno != EINTR) return std::string("cannot wait: ") + strerror(errno);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return PastTimeLimit(seconds);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return "";
}

}  // namespace

// ------------------------------------------------------------------- running

Outcome RunProgram(const std::string& program, const fs::path& dir,
                   const std::vector<std::string>& args, const Limits& limits) {
  Outcome run;
  std::vector<std::unique_ptr<Held>> held;
  for (const auto& name : limits.hold) {
    held.push_back(std::make_unique<Held>(dir / name));
    if (held.back()->fd < 0) run.failure = "cannot hold " + name + " open";
  }
  // The user nobody runs a copy that it can reach wherever the build tree lies.
  Launch launch = LaunchOf(program, dir, args, limits);
  NobodysCopy copy;
  if (launch.asNobody) run.skip = MakeNobodysCopy(program, &copy);
  if (!run.failure.empty() || !run.skip.empty()) return run;
  if (launch.asNobody) launch.program = launch.words[0] = copy.program;
  pid_t pid = Start(launch, &run.failure);
  if (pid < 0) return run;
  run.failure = WaitWithin(pid, limits.timeout, &run.status);
  run.out = ReadFile(launch.out);
  run.err = ReadFile(launch.err);
  return run;
}

}  // namespace e2e
